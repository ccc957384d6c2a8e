#include "ToolPosition.h"

#include <QDebug>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

constexpr const char *toolPositionAxisKeys[ToolPosition::AxisCount] = { "x", "y", "z", "u" };

bool toolPositionMergeAxis(std::optional<float> &mine, const std::optional<float> &theirs)
{
    // NaN != NaN, so a NaN is always taken as a change.
    if (!theirs || (mine && *mine == *theirs))
        return false;
    mine = theirs;
    return true;
}

} // namespace

ToolPosition::ToolPosition(float xValue, float yValue)
    : x(xValue)
    , y(yValue)
{
}

ToolPosition::ToolPosition(float xValue, float yValue, float zValue)
    : x(xValue)
    , y(yValue)
    , z(zValue)
{
}

ToolPosition::ToolPosition(float xValue, float yValue, float zValue, float uValue)
    : x(xValue)
    , y(yValue)
    , z(zValue)
    , u(uValue)
{
}

bool ToolPosition::update(const ToolPosition &other)
{
    bool changed = false;
    for (int i = 0; i < AxisCount; ++i)
        changed |= toolPositionMergeAxis((*this)[i], other[i]);
    return changed;
}

void ToolPosition::reset()
{
    x.reset();
    y.reset();
    z.reset();
    u.reset();
}

std::optional<float> &ToolPosition::operator[](int index)
{
    return const_cast<std::optional<float> &>(std::as_const(*this)[index]);
}

const std::optional<float> &ToolPosition::operator[](int index) const
{
    switch (index) {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    case 3:
        return u;
    default:
        throw std::out_of_range("Invalid index provided");
    }
}

std::optional<float> &ToolPosition::operator[](char axis)
{
    return const_cast<std::optional<float> &>(std::as_const(*this)[axis]);
}

const std::optional<float> &ToolPosition::operator[](char axis) const
{
    const int index = axisIndex(axis);
    if (index < 0)
        throw std::out_of_range("Invalid axis requested");
    return (*this)[index];
}

int ToolPosition::axisIndex(char axis) noexcept
{
    switch (axis) {
    case 'x':
        return 0;
    case 'y':
        return 1;
    case 'z':
        return 2;
    case 'u':
        return 3;
    default:
        return -1;
    }
}

ToolPosition operator+(const ToolPosition &a, const ToolPosition &b)
{
    ToolPosition result;
    for (int i = 0; i < ToolPosition::AxisCount; ++i)
        result[i] = optionalSum(a[i], b[i]);
    return result;
}

ToolPosition operator-(const ToolPosition &a, const ToolPosition &b)
{
    ToolPosition result;
    for (int i = 0; i < ToolPosition::AxisCount; ++i)
        result[i] = optionalDifference(a[i], b[i]);
    return result;
}

std::optional<float> optionalSum(std::optional<float> a, std::optional<float> b)
{
    if (!a || !b)
        return std::nullopt;
    return *a + *b;
}

std::optional<float> optionalDifference(std::optional<float> a, std::optional<float> b)
{
    if (!a || !b)
        return std::nullopt;
    return *a - *b;
}

bool fequals(std::optional<float> a, std::optional<float> b, float tolerance)
{
    return a && b && std::fabs(*a - *b) < tolerance;
}

QJsonObject toolPositionToJson(const ToolPosition &position)
{
    QJsonObject object;
    for (int i = 0; i < ToolPosition::AxisCount; ++i) {
        if (position[i])
            object.insert(QLatin1String(toolPositionAxisKeys[i]), double(*position[i]));
    }
    return object;
}

ToolPosition toolPositionFromJson(const QJsonObject &object)
{
    ToolPosition position;
    for (int i = 0; i < ToolPosition::AxisCount; ++i) {
        const QJsonValue value = object.value(QLatin1String(toolPositionAxisKeys[i]));
        if (!value.isDouble())
            continue;
        // A value beyond float range would become infinite; refuse it rather
        // than send the machine there.
        const double stored = value.toDouble();
        if (!std::isfinite(stored) || std::fabs(stored) > std::numeric_limits<float>::max()) {
            qWarning().noquote() << QStringLiteral(
                                        "Ignoring non-finite %1 coordinate in a stored position.")
                                        .arg(QLatin1String(toolPositionAxisKeys[i]));
            continue;
        }
        const float axis = float(stored);
        position[i] = axis;
    }
    return position;
}
