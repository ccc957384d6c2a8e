#include "GantryRotaryPrefs.h"

#include "Core_ProjectXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>

namespace {

using GantryField = Core_ProjectXml::ValueField;

std::array<GantryField, 7> gantryFields(const GantryRotaryPrefs &p)
{
    auto &m = const_cast<GantryRotaryPrefs &>(p);
    return { { { "Enabled", GantryField::Bool, &m.Enabled },
               { "Axis", GantryField::Int, &m.Axis },
               { "Diameter", GantryField::Float, &m.Diameter },
               { "StepsPerRotation", GantryField::Float, &m.StepsPerRotation },
               { "MirrorOutput", GantryField::Bool, &m.MirrorOutput },
               { "IsChuck", GantryField::Bool, &m.IsChuck },
               { "ObjectDiameter", GantryField::Float, &m.ObjectDiameter } } };
}

} // namespace

bool GantryRotaryPrefs::operator==(const GantryRotaryPrefs &o) const
{
    return Enabled == o.Enabled && Axis == o.Axis && Diameter == o.Diameter
        && StepsPerRotation == o.StepsPerRotation && MirrorOutput == o.MirrorOutput
        && IsChuck == o.IsChuck && ObjectDiameter == o.ObjectDiameter;
}

bool GantryRotaryPrefs::WriteTo(QXmlStreamWriter &writer) const
{
    const auto f = gantryFields(*this);
    Core_ProjectXml::WriteValues(writer, f.data(), int(f.size()));
    return true;
}

bool GantryRotaryPrefs::ReadFrom(QXmlStreamReader &reader)
{
    const auto f = gantryFields(*this);
    Core_ProjectXml::ReadValues(reader, f.data(), int(f.size()));
    return true;
}
