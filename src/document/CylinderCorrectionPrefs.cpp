#include "CylinderCorrectionPrefs.h"

#include "Core_ProjectXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>

namespace {

using CylinderField = Core_ProjectXml::ValueField;

std::array<CylinderField, 5> cylinderFields(const CylinderCorrectionPrefs &p)
{
    auto &m = const_cast<CylinderCorrectionPrefs &>(p);
    return { { { "Enabled", CylinderField::Bool, &m.Enabled },
               { "Axis", CylinderField::Int, &m.Axis },
               { "Diameter", CylinderField::Float, &m.Diameter },
               { "Focus", CylinderField::Float, &m.Focus },
               { "Convex", CylinderField::Bool, &m.Convex } } };
}

} // namespace

bool CylinderCorrectionPrefs::operator==(const CylinderCorrectionPrefs &o) const
{
    return Enabled == o.Enabled && Axis == o.Axis && Diameter == o.Diameter && Focus == o.Focus
        && Convex == o.Convex;
}

bool CylinderCorrectionPrefs::WriteTo(QXmlStreamWriter &writer) const
{
    const auto f = cylinderFields(*this);
    Core_ProjectXml::WriteValues(writer, f.data(), int(f.size()));
    return true;
}

bool CylinderCorrectionPrefs::ReadFrom(QXmlStreamReader &reader)
{
    const auto f = cylinderFields(*this);
    Core_ProjectXml::ReadValues(reader, f.data(), int(f.size()));
    return true;
}
