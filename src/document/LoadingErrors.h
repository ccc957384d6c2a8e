#pragma once

#include <QString>
#include <QStringList>

// Warning texts that the project, shape, mesh, operation, tool and preference
// readers collect while a file is read. The open command shows them and
// empties the list. GUI thread only, like every read.
extern QStringList g_LoadingErrors;

namespace Core_LoadingErrors {

void Add(const QString &text);
// Adds text unless the list already holds it.
void AddOnce(const QString &text);

} // namespace Core_LoadingErrors
