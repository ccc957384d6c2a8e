#include "GalvoRotaryPrefs.h"

#include "Core_ProjectXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>

namespace {

using GalvoField = Core_ProjectXml::ValueField;

// In the order the record is written.
std::array<GalvoField, 22> galvoFields(const GalvoRotaryPrefs &p)
{
    auto &m = const_cast<GalvoRotaryPrefs &>(p);
    return { { { "Enabled", GalvoField::Bool, &m.enabled },
               { "diameter", GalvoField::Float, &m.diameter },
               { "objDiameter", GalvoField::Float, &m.objDiameter },
               { "isChuck", GalvoField::Bool, &m.isChuck },
               { "splitByShape", GalvoField::Bool, &m.splitByShape },
               { "runWholeSlice", GalvoField::Bool, &m.runWholeSlice },
               { "splitSize", GalvoField::Float, &m.splitSize },
               { "splitOverlap", GalvoField::Float, &m.splitOverlap },
               { "maxShapeSize", GalvoField::Float, &m.maxShapeSize },
               { "outputCenter", GalvoField::Float, &m.outputCenter },
               { "axis", GalvoField::Int, &m.axis },
               { "stepsPerUnit", GalvoField::Float, &m.stepsPerUnit },
               { "minSpeed", GalvoField::Int, &m.minSpeed },
               { "maxSpeed", GalvoField::Int, &m.maxSpeed },
               { "accelTimeMs", GalvoField::Int, &m.accelTimeMs },
               { "returnSpeed", GalvoField::Int, &m.returnSpeed },
               { "homeSpeed", GalvoField::Int, &m.homeSpeed },
               { "homeTimeout", GalvoField::Int, &m.homeTimeout },
               { "isRotary", GalvoField::Bool, &m.isRotary },
               { "reverseDirection", GalvoField::Bool, &m.reverseDirection },
               { "doReturn", GalvoField::Bool, &m.doReturn },
               { "doHome", GalvoField::Bool, &m.doHome } } };
}

} // namespace

bool GalvoRotaryPrefs::operator==(const GalvoRotaryPrefs &o) const
{
    return enabled == o.enabled && axis == o.axis && axisExtra == o.axisExtra
        && stepsPerUnit == o.stepsPerUnit && minSpeed == o.minSpeed && maxSpeed == o.maxSpeed
        && accelTimeMs == o.accelTimeMs && returnSpeed == o.returnSpeed && homeSpeed == o.homeSpeed
        && homeTimeout == o.homeTimeout && isRotary == o.isRotary
        && reverseDirection == o.reverseDirection && doReturn == o.doReturn && doHome == o.doHome
        && diameter == o.diameter && objDiameter == o.objDiameter && isChuck == o.isChuck
        && splitByShape == o.splitByShape && runWholeSlice == o.runWholeSlice
        && splitSize == o.splitSize && splitOverlap == o.splitOverlap
        && maxShapeSize == o.maxShapeSize && outputCenter == o.outputCenter;
}

bool GalvoRotaryPrefs::WriteTo(QXmlStreamWriter &writer) const
{
    const auto f = galvoFields(*this);
    Core_ProjectXml::WriteValues(writer, f.data(), int(f.size()));
    return true;
}

bool GalvoRotaryPrefs::ReadFrom(QXmlStreamReader &reader)
{
    const auto f = galvoFields(*this);
    Core_ProjectXml::ReadValues(reader, f.data(), int(f.size()));
    return true;
}
