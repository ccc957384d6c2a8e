#pragma once

#include <QString>
#include <QStringList>

// The names under which coded operation fields ("cutDirection",
// "whichSide", "pocketMethod", ...) are read and written by name, as the
// remote interface exchanges them ("climb", "inside", "raster").
namespace Core_OperationValueNames {

// The name of value for the field key; empty for an uncoded key or an
// unknown value.
QString Name(const QString &key, int value);
// The value named name for key; false when the key or name is unknown.
bool Value(const QString &key, const QString &name, int &value);
// Whether key is a coded field.
bool IsCoded(const QString &key);

} // namespace Core_OperationValueNames
