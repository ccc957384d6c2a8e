#include "nesting/collision/io/json/ExtJson.h"

#include "nesting/collision/util/FloatText.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace quorrin::io::json {

namespace spp = probs::spp::io::ext_repr;
using namespace ext_repr;

namespace {

// Thrown inside the mapping, turned into an error value at its entry points.
struct ReadFailure {
    std::string message;
    std::size_t offset = 0;
};

[[noreturn]] void fail(std::string message, std::size_t offset)
{
    throw ReadFailure { std::move(message), offset };
}

// Where a value comes from decides how an array longer than its record
// fails: read straight from the text it is content after the record's end,
// read from kept values a length error counting every value.
enum class Source { Text, Kept };

std::string tooDeepMessage()
{
    return "nesting deeper than " + std::to_string(MaxNestingDepth) + " levels";
}

void checkDepth(const Value &v)
{
    if (v.kind == Value::Kind::TooDeep)
        fail(tooDeepMessage(), v.end);
}

[[noreturn]] void typeError(const Value &v, const std::string &expected)
{
    checkDepth(v);
    fail("invalid type: " + v.describe() + ", expected " + expected, v.end);
}

float readFloat(const Value &v)
{
    switch (v.kind) {
    case Value::Kind::Unsigned:
        return static_cast<float>(v.unsigned_value);
    case Value::Kind::Signed:
        return static_cast<float>(v.signed_value);
    case Value::Kind::Float: {
        // Past the 32-bit range (from halfway to the next power on) is an
        // infinity; the plain conversion would be undefined there.
        constexpr double Overflow = 3.4028235677973366e38; // largest float + half its ulp
        constexpr float Infinity = std::numeric_limits<float>::infinity();
        if (std::fabs(v.float_value) >= Overflow)
            return v.float_value > 0 ? Infinity : -Infinity;
        return static_cast<float>(v.float_value);
    }
    default:
        typeError(v, "a float");
    }
}

std::uint64_t readUnsigned(const Value &v)
{
    if (v.kind == Value::Kind::Unsigned)
        return v.unsigned_value;
    if (v.kind == Value::Kind::Signed) {
        if (v.signed_value == 0)
            return 0;
        fail("invalid value: " + v.describe() + ", expected an unsigned integer", v.end);
    }
    typeError(v, "an unsigned integer");
}

std::string readString(const Value &v)
{
    if (v.kind != Value::Kind::String)
        typeError(v, "a string");
    return v.text;
}

template<typename F> auto readList(const Value &v, const char *what, F &&readElement)
{
    if (v.kind != Value::Kind::Array)
        typeError(v, std::string("a list of ") + what);
    std::vector<decltype(readElement(v))> out;
    out.reserve(v.array.size());
    for (const Value &element : v.array)
        out.push_back(readElement(element));
    return out;
}

[[noreturn]] void lengthError(const Value &v, std::size_t found, const std::string &expected)
{
    fail("invalid length " + std::to_string(found) + ", expected " + expected, v.end);
}

[[noreturn]] void trailingContent(const Value &v, const std::string &record)
{
    // The offset of the first extra value: where a streaming read would stop.
    fail("trailing content after " + record, v.end);
}

ExtPoint readPoint(const Value &v, Source source)
{
    if (v.kind != Value::Kind::Array)
        typeError(v, "a point [x, y]");
    const std::size_t n = v.array.size();
    const float x = n > 0 ? readFloat(v.array[0]) : 0.0f;
    const float y = n > 1 ? readFloat(v.array[1]) : 0.0f;
    if (n < 2 || (n > 2 && source == Source::Kept))
        lengthError(v, n, "a point of 2 floats");
    if (n > 2)
        trailingContent(v.array[2], "a point of 2 floats");
    return { x, y };
}

struct Field {
    const char *key;
    bool required;
};

enum class Forms { ObjectOnly, ObjectOrArray };

template<std::size_t N> struct RecordSpec {
    const char *name;
    std::array<Field, N> fields;
    Forms forms;
};

// Reads object entries (already selected) by the record's keys, in file order.
template<std::size_t N, typename F>
void readEntries(std::span<const Value::Entry *const> entries, std::size_t end,
                 const RecordSpec<N> &spec, F &&onField)
{
    std::array<bool, N> seen {};
    for (const Value::Entry *entry : entries) {
        for (std::size_t i = 0; i < N; ++i) {
            if (entry->key != spec.fields[i].key)
                continue;
            if (seen[i])
                fail(std::string("duplicate key \"") + entry->key + "\" in " + spec.name,
                     entry->key_end);
            seen[i] = true;
            onField(i, entry->value);
            break;
        }
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (!seen[i] && spec.fields[i].required)
            fail(std::string("missing key \"") + spec.fields[i].key + "\" in " + spec.name, end);
    }
}

std::vector<const Value::Entry *> allEntries(const Value &v)
{
    std::vector<const Value::Entry *> entries;
    entries.reserve(v.object.size());
    for (const Value::Entry &entry : v.object)
        entries.push_back(&entry);
    return entries;
}

template<std::size_t N, typename F>
void readRecord(const Value &v, const RecordSpec<N> &spec, Source source, F &&onField)
{
    if (v.kind == Value::Kind::Object) {
        readEntries(allEntries(v), v.end, spec, onField);
        return;
    }
    if (v.kind != Value::Kind::Array || spec.forms != Forms::ObjectOrArray)
        typeError(v, spec.name);
    std::size_t needed = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (spec.fields[i].required)
            needed = i + 1;
    }
    const std::size_t n = v.array.size();
    for (std::size_t i = 0; i < std::min(n, N); ++i)
        onField(i, v.array[i]);
    const std::string expected = std::string(spec.name) + " of " + std::to_string(N) + " values";
    if (n < needed || (n > N && source == Source::Kept))
        lengthError(v, n, expected);
    if (n > N)
        trailingContent(v.array[N], expected);
}

// --- shapes -------------------------------------------------------------

constexpr std::array<const char *, 4> ShapeKinds { "rectangle", "simple_polygon", "polygon",
                                                   "multi_polygon" };

std::size_t shapeKindByName(const std::string &name, const Value &at)
{
    for (std::size_t i = 0; i < ShapeKinds.size(); ++i) {
        if (name == ShapeKinds[i])
            return i;
    }
    fail("unknown variant \"" + name
             + "\", expected one of \"rectangle\", \"simple_polygon\", \"polygon\", "
               "\"multi_polygon\"",
         at.end);
}

ExtSPolygon readSPolygon(const Value &v)
{
    if (v.kind != Value::Kind::Array)
        typeError(v, "ExtSPolygon");
    ExtSPolygon ring;
    ring.points.reserve(v.array.size());
    for (const Value &p : v.array)
        ring.points.push_back(readPoint(p, Source::Kept));
    return ring;
}

ExtPolygon readPolygon(const Value &v)
{
    static const RecordSpec<2> spec { "ExtPolygon",
                                      { { { "outer", true }, { "inner", false } } },
                                      Forms::ObjectOrArray };
    ExtPolygon polygon;
    readRecord(v, spec, Source::Kept, [&](std::size_t i, const Value &field) {
        if (i == 0)
            polygon.outer = readSPolygon(field);
        else
            polygon.inner = readList(field, "ExtSPolygon", readSPolygon);
    });
    return polygon;
}

ExtRectangle readRectangle(const Value &v)
{
    static const RecordSpec<4> spec {
        "Rectangle data",
        { { { "x_min", true }, { "y_min", true }, { "width", true }, { "height", true } } },
        Forms::ObjectOnly
    };
    ExtRectangle rect;
    readRecord(v, spec, Source::Kept, [&](std::size_t i, const Value &field) {
        float *targets[] = { &rect.x_min, &rect.y_min, &rect.width, &rect.height };
        *targets[i] = readFloat(field);
    });
    return rect;
}

ExtShape readShapeData(std::size_t kind, const Value &v)
{
    switch (kind) {
    case 0:
        return readRectangle(v);
    case 1:
        return readSPolygon(v);
    case 2:
        return readPolygon(v);
    default:
        return readList(v, "ExtPolygon", readPolygon);
    }
}

// The object form of a tag: a name, or {"name": null} / {"name": {}}.
std::size_t readObjectTag(const Value &v)
{
    if (v.kind == Value::Kind::String)
        return shapeKindByName(v.text, v);
    if (v.kind == Value::Kind::Object) {
        if (v.object.size() != 1)
            fail("invalid value: object with " + std::to_string(v.object.size())
                     + " entries, expected a single shape kind",
                 v.end);
        const Value::Entry &entry = v.object[0];
        const std::size_t kind = shapeKindByName(entry.key, v);
        const Value &unit = entry.value;
        if (!(unit.kind == Value::Kind::Null
              || (unit.kind == Value::Kind::Object && unit.object.empty())))
            typeError(unit, "null or an empty object");
        return kind;
    }
    typeError(v, "a shape kind");
}

ExtShape readShape(const Value &v)
{
    if (v.kind == Value::Kind::Array) {
        if (v.array.size() != 2)
            lengthError(v, v.array.size(), "ExtShape of 2 values");
        const Value &tag = v.array[0];
        std::size_t kind = 0;
        if (tag.kind == Value::Kind::String) {
            kind = shapeKindByName(tag.text, tag);
        } else if (tag.kind == Value::Kind::Unsigned || tag.kind == Value::Kind::Signed) {
            const std::uint64_t index = readUnsigned(tag);
            if (index > 3)
                fail("invalid value: " + tag.describe() + ", expected a shape index 0 to 3",
                     tag.end);
            kind = index;
        } else {
            typeError(tag, "a shape kind");
        }
        return readShapeData(kind, v.array[1]);
    }
    if (v.kind != Value::Kind::Object)
        typeError(v, "ExtShape");

    std::optional<std::size_t> kind;
    const Value *pendingData = nullptr;
    std::optional<ExtShape> shape;
    for (const Value::Entry &entry : v.object) {
        const bool isType = entry.key == "type";
        if (!isType && entry.key != "data")
            continue;
        if (shape || (isType && kind) || (!isType && !kind && pendingData))
            fail("duplicate key \"" + entry.key + "\" in ExtShape", entry.key_end);
        if (isType) {
            kind = readObjectTag(entry.value);
            if (pendingData)
                shape = readShapeData(*kind, *pendingData);
        } else if (kind) {
            shape = readShapeData(*kind, entry.value);
        } else {
            pendingData = &entry.value;
        }
    }
    if (!shape)
        fail(kind ? "missing key \"data\" in ExtShape" : "missing key \"type\" in ExtShape", v.end);
    return std::move(*shape);
}

// --- items and instances ----------------------------------------------

ExtItem readBaseItem(std::span<const Value::Entry *const> entries, std::size_t end)
{
    static const RecordSpec<4> spec { "ExtItem",
                                      { { { "id", true },
                                          { "allowed_orientations", false },
                                          { "shape", true },
                                          { "min_quality", false } } },
                                      Forms::ObjectOnly };
    ExtItem item;
    readEntries(entries, end, spec, [&](std::size_t i, const Value &field) {
        switch (i) {
        case 0:
            item.id = readUnsigned(field);
            break;
        case 1:
            if (field.kind != Value::Kind::Null)
                item.allowed_orientations = readList(field, "floats", readFloat);
            break;
        case 2:
            item.shape = readShape(field);
            break;
        default:
            if (field.kind != Value::Kind::Null)
                item.min_quality = readUnsigned(field);
        }
    });
    return item;
}

// Keeps an entry of a record that shares its object with another; kept
// values are bound by the nesting limit.
void keepEntry(std::vector<const Value::Entry *> &kept, const Value::Entry &entry)
{
    if (entry.value.contains_too_deep())
        fail(tooDeepMessage(), entry.value.end);
    kept.push_back(&entry);
}

spp::ExtItem readSppItem(const Value &v)
{
    if (v.kind != Value::Kind::Object)
        typeError(v, "ExtItem");
    spp::ExtItem item;
    bool demandSeen = false;
    std::vector<const Value::Entry *> kept;
    for (const Value::Entry &entry : v.object) {
        if (entry.key == "demand") {
            if (demandSeen)
                fail("duplicate key \"demand\" in ExtItem", entry.key_end);
            demandSeen = true;
            item.demand = readUnsigned(entry.value);
        } else {
            keepEntry(kept, entry);
        }
    }
    if (!demandSeen)
        fail("missing key \"demand\" in ExtItem", v.end);
    item.base = readBaseItem(kept, v.end);
    return item;
}

const RecordSpec<3> InstanceSpec {
    "ExtSPInstance",
    { { { "name", true }, { "items", true }, { "strip_height", true } } },
    Forms::ObjectOrArray
};

void instanceField(spp::ExtSPInstance &instance, std::size_t i, const Value &field)
{
    switch (i) {
    case 0:
        instance.name = readString(field);
        break;
    case 1:
        instance.items = readList(field, "ExtItem", readSppItem);
        break;
    default:
        instance.strip_height = readFloat(field);
    }
}

spp::ExtSPInstance readInstance(const Value &v)
{
    spp::ExtSPInstance instance;
    readRecord(v, InstanceSpec, Source::Text,
               [&](std::size_t i, const Value &field) { instanceField(instance, i, field); });
    return instance;
}

// --- solutions ----------------------------------------------------------

ExtTransformation readTransformation(const Value &v, Source source)
{
    static const RecordSpec<2> spec { "ExtTransformation",
                                      { { { "rotation", true }, { "translation", true } } },
                                      Forms::ObjectOrArray };
    ExtTransformation t;
    readRecord(v, spec, source, [&](std::size_t i, const Value &field) {
        if (i == 0)
            t.rotation = readFloat(field);
        else
            t.translation = readPoint(field, source);
    });
    return t;
}

ExtPlacedItem readPlacedItem(const Value &v)
{
    static const RecordSpec<2> spec { "ExtPlacedItem",
                                      { { { "item_id", true }, { "transformation", true } } },
                                      Forms::ObjectOrArray };
    ExtPlacedItem placed;
    readRecord(v, spec, Source::Text, [&](std::size_t i, const Value &field) {
        if (i == 0)
            placed.item_id = readUnsigned(field);
        else
            placed.transformation = readTransformation(field, Source::Text);
    });
    return placed;
}

ExtLayout readLayout(const Value &v)
{
    static const RecordSpec<3> spec {
        "ExtLayout",
        { { { "container_id", true }, { "placed_items", true }, { "density", true } } },
        Forms::ObjectOrArray
    };
    ExtLayout layout;
    readRecord(v, spec, Source::Text, [&](std::size_t i, const Value &field) {
        if (i == 0)
            layout.container_id = readUnsigned(field);
        else if (i == 1)
            layout.placed_items = readList(field, "ExtPlacedItem", readPlacedItem);
        else
            layout.density = readFloat(field);
    });
    return layout;
}

spp::ExtSPSolution readSolution(const Value &v)
{
    static const RecordSpec<4> spec { "ExtSPSolution",
                                      { { { "strip_width", true },
                                          { "layout", true },
                                          { "density", true },
                                          { "run_time_sec", true } } },
                                      Forms::ObjectOrArray };
    spp::ExtSPSolution solution;
    readRecord(v, spec, Source::Text, [&](std::size_t i, const Value &field) {
        switch (i) {
        case 0:
            solution.strip_width = readFloat(field);
            break;
        case 1:
            solution.layout = readLayout(field);
            break;
        case 2:
            solution.density = readFloat(field);
            break;
        default:
            solution.run_time_sec = readUnsigned(field);
        }
    });
    return solution;
}

// A solution file: "solution" read directly, the instance from the rest.
SppDocument readSolutionFile(const Value &v)
{
    SppDocument document;
    bool solutionSeen = false;
    std::vector<const Value::Entry *> kept;
    for (const Value::Entry &entry : v.object) {
        if (entry.key == "solution") {
            if (solutionSeen)
                fail("duplicate key \"solution\" in the solution file", entry.key_end);
            solutionSeen = true;
            document.solution = readSolution(entry.value);
        } else {
            keepEntry(kept, entry);
        }
    }
    readEntries(kept, v.end, InstanceSpec, [&](std::size_t i, const Value &field) {
        instanceField(document.instance, i, field);
    });
    return document;
}

bool hasSolutionKey(const Value &v)
{
    if (v.kind != Value::Kind::Object)
        return false;
    for (const Value::Entry &entry : v.object) {
        if (entry.key == "solution")
            return true;
    }
    return false;
}

template<typename T, typename Read> util::Result<T> readDocument(std::string_view text, Read &&read)
{
    auto value = parse(text);
    if (!value)
        return value.take_error();
    try {
        return read(value.value());
    } catch (const ReadFailure &failure) {
        return util::Error(failure.message + " at " + position_text(text, failure.offset));
    }
}

// --- writing -----------------------------------------------------------

// An infinity is written as a literal beyond the 32-bit range, which reads
// back as the same infinity.
std::string number(float value)
{
    if (std::isnan(value))
        return "null";
    if (std::isinf(value))
        return value > 0 ? "1e39" : "-1e39";
    return util::float_text(value);
}

std::string quoted(const std::string &text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string pointText(const ExtPoint &p)
{
    return "[" + number(p.first) + ", " + number(p.second) + "]";
}

std::string ringText(const ExtSPolygon &ring)
{
    std::string out = "[";
    for (std::size_t i = 0; i < ring.points.size(); ++i)
        out += (i ? ", " : "") + pointText(ring.points[i]);
    return out + "]";
}

std::string polygonText(const ExtPolygon &polygon)
{
    std::string out = "{\"outer\": " + ringText(polygon.outer) + ", \"inner\": [";
    for (std::size_t i = 0; i < polygon.inner.size(); ++i)
        out += (i ? ", " : "") + ringText(polygon.inner[i]);
    return out + "]}";
}

std::string shapeText(const ExtShape &shape)
{
    std::string data;
    if (const auto *r = std::get_if<ExtRectangle>(&shape)) {
        data = "{\"x_min\": " + number(r->x_min) + ", \"y_min\": " + number(r->y_min)
            + ", \"width\": " + number(r->width) + ", \"height\": " + number(r->height) + "}";
    } else if (const auto *ring = std::get_if<ExtSPolygon>(&shape)) {
        data = ringText(*ring);
    } else if (const auto *polygon = std::get_if<ExtPolygon>(&shape)) {
        data = polygonText(*polygon);
    } else {
        const auto &multi = std::get<ExtMultiPolygon>(shape);
        data = "[";
        for (std::size_t i = 0; i < multi.size(); ++i)
            data += (i ? ", " : "") + polygonText(multi[i]);
        data += "]";
    }
    return std::string("{\"type\": \"") + ShapeKinds[shape.index()] + "\", \"data\": " + data + "}";
}

std::string itemText(const spp::ExtItem &item)
{
    std::string out = "{\"id\": " + std::to_string(item.base.id)
        + ", \"demand\": " + std::to_string(item.demand);
    if (item.base.allowed_orientations) {
        out += ", \"allowed_orientations\": [";
        const auto &angles = *item.base.allowed_orientations;
        for (std::size_t i = 0; i < angles.size(); ++i)
            out += (i ? ", " : "") + number(angles[i]);
        out += "]";
    }
    if (item.base.min_quality)
        out += ", \"min_quality\": " + std::to_string(*item.base.min_quality);
    return out + ", \"shape\": " + shapeText(item.base.shape) + "}";
}

std::string solutionText(const spp::ExtSPSolution &solution)
{
    std::string out = "{\"strip_width\": " + number(solution.strip_width)
        + ",\n    \"layout\": {\"container_id\": " + std::to_string(solution.layout.container_id)
        + ", \"placed_items\": [";
    const auto &placed = solution.layout.placed_items;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        out += (i ? ",\n      " : "\n      ");
        out += "{\"item_id\": " + std::to_string(placed[i].item_id)
            + ", \"transformation\": {\"rotation\": " + number(placed[i].transformation.rotation)
            + ", \"translation\": " + pointText(placed[i].transformation.translation) + "}}";
    }
    out += "], \"density\": " + number(solution.layout.density) + "},\n";
    out += "    \"density\": " + number(solution.density)
        + ", \"run_time_sec\": " + std::to_string(solution.run_time_sec) + "}";
    return out;
}

} // namespace

util::Result<SppDocument> read_spp_document(std::string_view text)
{
    return readDocument<SppDocument>(text, [](const Value &v) {
        if (hasSolutionKey(v))
            return readSolutionFile(v);
        return SppDocument { readInstance(v), std::nullopt };
    });
}

util::Result<spp::ExtSPInstance> read_ext_sp_instance(std::string_view text)
{
    return readDocument<spp::ExtSPInstance>(text, readInstance);
}

util::Result<spp::ExtSPSolution> read_ext_sp_solution(std::string_view text)
{
    return readDocument<spp::ExtSPSolution>(text, readSolution);
}

util::Result<ExtItem> read_ext_item(std::string_view text)
{
    return readDocument<ExtItem>(text, [](const Value &v) {
        if (v.kind != Value::Kind::Object)
            typeError(v, "ExtItem");
        return readBaseItem(allEntries(v), v.end);
    });
}

util::Result<ExtShape> read_ext_shape(std::string_view text)
{
    return readDocument<ExtShape>(text, readShape);
}

util::Result<ExtTransformation> read_ext_transformation(std::string_view text)
{
    return readDocument<ExtTransformation>(
        text, [](const Value &v) { return readTransformation(v, Source::Text); });
}

std::string write_spp_document(const SppDocument &document)
{
    std::string out = "{\n  \"name\": " + quoted(document.instance.name) + ",\n  \"items\": [";
    const auto &items = document.instance.items;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? ",\n    " : "\n    ") + itemText(items[i]);
    out += "\n  ],\n  \"strip_height\": " + number(document.instance.strip_height);
    if (document.solution)
        out += ",\n  \"solution\": " + solutionText(*document.solution);
    return out + "\n}\n";
}

} // namespace quorrin::io::json
