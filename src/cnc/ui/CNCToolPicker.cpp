#include "cnc/ui/CNCToolPicker.h"

#include "cnc/tools/cncToolLibrary.h"
#include "ui/kit/Core_Prompt.h"

#include <QCoreApplication>
#include <QStringList>

namespace CNCToolPicker {
namespace {

Picker &installed()
{
    static Picker s_picker;
    return s_picker;
}

Choice pickFromLibrary(QWidget *parent, const Request &request)
{
    struct Entry {
        QString category;
        QString guid;
    };
    QStringList names;
    QList<Entry> entries;
    int current = 0;
    const cncToolLibrary &library = cncToolLibrary::Current();
    for (auto category = library.categories().cbegin(); category != library.categories().cend();
         ++category) {
        for (auto tool = category->tools.cbegin(); tool != category->tools.cend(); ++tool) {
            if (request.excludedTypes & (1u << unsigned(tool->type)))
                continue;
            if (tool.key() == request.preselectGuid)
                current = int(names.size());
            names << QStringLiteral("%1 / %2").arg(category.key(), tool->name);
            entries.append({ category.key(), tool.key() });
        }
    }
    Choice choice;
    const QString title = QCoreApplication::translate("CNCOperationWidget", "Select Tool");
    if (names.isEmpty())
        return choice;
    const std::optional<QString> picked = Core_Prompt::GetItem(
        parent, title, QCoreApplication::translate("CNCOperationWidget", "Tool"), names, current);
    if (!picked)
        return choice;
    const int index = int(names.indexOf(*picked));
    if (index < 0)
        return choice;
    choice.accepted = true;
    choice.category = entries[index].category;
    choice.guid = entries[index].guid;
    return choice;
}

} // namespace

Picker SetPicker(Picker picker)
{
    Picker previous = std::move(installed());
    installed() = std::move(picker);
    return previous;
}

Choice Pick(QWidget *parent, const Request &request)
{
    if (installed())
        return installed()(parent, request);
    return pickFromLibrary(parent, request);
}

} // namespace CNCToolPicker
