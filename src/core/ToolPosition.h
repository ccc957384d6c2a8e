#pragma once

// A machine position of up to four axes (x, y, z and the rotary u), any of
// which may be unknown; the frames it can be expressed in; and its JSON form.

#include <QJsonObject>

#include <optional>

// The frame a position is expressed in. Machine = workpiece + work offset.
enum OriginType : int {
    OriginRelative = 0, // offset from the tool's present position
    OriginMachine = 1,
    OriginWorkpiece = 2,
};

class ToolPosition {
public:
    static constexpr int AxisCount = 4;

    ToolPosition() = default;
    ToolPosition(float x, float y);
    ToolPosition(float x, float y, float z);
    ToolPosition(float x, float y, float z, float u);

    // Merges the present axes of other into this one; absent axes of other
    // leave ours alone. Exact comparison, so a NaN always counts as a change.
    bool update(const ToolPosition &other);
    void reset();
    bool isEmpty() const { return !x && !y && !z && !u; }

    // Axis 0..3 = x, y, z, u. Any other index or letter throws
    // std::out_of_range ("Invalid index provided" / "Invalid axis requested").
    std::optional<float> &operator[](int index);
    const std::optional<float> &operator[](int index) const;
    std::optional<float> &operator[](char axis);
    const std::optional<float> &operator[](char axis) const;

    // The index of an axis letter, or -1: lets callers check a letter from
    // outside input without risking the exception.
    static int axisIndex(char axis) noexcept;

    bool operator==(const ToolPosition &other) const = default;

    std::optional<float> x;
    std::optional<float> y;
    std::optional<float> z;
    std::optional<float> u;
};

// Axis by axis; an axis of the result is present only when present in both.
ToolPosition operator+(const ToolPosition &a, const ToolPosition &b);
ToolPosition operator-(const ToolPosition &a, const ToolPosition &b);

// Sum and difference of optional values, present only when both are.
std::optional<float> optionalSum(std::optional<float> a, std::optional<float> b);
std::optional<float> optionalDifference(std::optional<float> a, std::optional<float> b);
// True only when both are present and |a - b| < tolerance (strictly).
bool fequals(std::optional<float> a, std::optional<float> b, float tolerance);

// Present axes only, as JSON numbers under "x", "y", "z", "u".
QJsonObject toolPositionToJson(const ToolPosition &position);
// An axis is present only when its key holds a finite number; anything else
// leaves it absent, so merging the result never overwrites a stored value
// with a made-up one.
ToolPosition toolPositionFromJson(const QJsonObject &object);
