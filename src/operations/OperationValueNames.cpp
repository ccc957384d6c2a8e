#include "OperationValueNames.h"

namespace Core_OperationValueNames {

namespace {

struct CodedName {
    int value;
    const char *name;
};

struct CodedField {
    const char *key;
    QList<CodedName> names;
};

const QList<CodedField> &CodedFields()
{
    static const QList<CodedName> ramps = { { 0, "plunge" }, { 1, "linear" }, { 2, "fall" },
                                            { 3, "arc" },    { 4, "ogee" },   { 5, "smooth" } };
    static const QList<CodedName> lengthTypes = { { 0, "percent" }, { 1, "length" } };
    static const QList<CodedField> fields = {
        { "cutDirection", { { 0, "climb" }, { 1, "conventional" } } },
        { "cutEntryType",
          { { 0, "plunge" }, { 1, "zigzag_ramp" }, { 2, "spiral" }, { 3, "helical" } } },
        { "whichSide", { { -1, "none" }, { 0, "on" }, { 1, "inside" }, { 2, "outside" } } },
        { "drillEntryType",
          { { 0, "plunge" }, { 1, "peck" }, { 2, "spot" }, { 3, "countersink" } } },
        { "drillRetractType", { { 0, "above_material" }, { 1, "above_cut" } } },
        { "style", { { 0, "inline" }, { 1, "side" }, { 2, "minimal" } } },
        { "pocketMethod", { { 0, "offset" }, { 1, "raster" } } },
        { "outlinePass", { { 0, "none" }, { 1, "before" }, { 2, "after" } } },
        { "entryShape", ramps },
        { "exitShape", ramps },
        { "entryLengthType", lengthTypes },
        { "exitLengthType", lengthTypes },
    };
    return fields;
}

const CodedField *Find(const QString &key)
{
    for (const CodedField &field : CodedFields()) {
        if (key == QLatin1String(field.key))
            return &field;
    }
    return nullptr;
}

} // namespace

QString Name(const QString &key, int value)
{
    if (const CodedField *field = Find(key)) {
        for (const CodedName &n : field->names) {
            if (n.value == value)
                return QString::fromLatin1(n.name);
        }
    }
    return QString();
}

bool Value(const QString &key, const QString &name, int &value)
{
    if (const CodedField *field = Find(key)) {
        for (const CodedName &n : field->names) {
            if (name == QLatin1String(n.name)) {
                value = n.value;
                return true;
            }
        }
    }
    return false;
}

bool IsCoded(const QString &key) { return Find(key) != nullptr; }

} // namespace Core_OperationValueNames
