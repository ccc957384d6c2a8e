#include "LoadingErrors.h"

QStringList g_LoadingErrors;

namespace Core_LoadingErrors {

void Add(const QString &text) { g_LoadingErrors.append(text); }

void AddOnce(const QString &text)
{
    if (!g_LoadingErrors.contains(text))
        g_LoadingErrors.append(text);
}

} // namespace Core_LoadingErrors
