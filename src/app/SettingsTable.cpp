#include "app/SettingsTable.h"

#include "core/Globs.h"
#include "settings/Preferences.h"

#include <QCoreApplication>

#include <utility>

SettingEntry &SettingEntry::Label(const QString &text)
{
    label = text;
    return *this;
}

SettingEntry &SettingEntry::Description(const QString &text)
{
    description = text;
    return *this;
}

SettingEntry &SettingEntry::Option(const QString &text, const QVariant &value)
{
    options.append(SettingOption { text, value });
    return *this;
}

SettingEntry &SettingEntry::Ticks(const QStringList &texts)
{
    ticks = texts;
    return *this;
}

SettingEntry &SettingEntry::Suffix(const QString &text)
{
    suffix = text;
    return *this;
}

SettingEntry &SettingEntry::Step(double value)
{
    step = value;
    return *this;
}

SettingEntry &SettingEntry::MaxLength(int length)
{
    maxLength = length;
    return *this;
}

SettingEntry &SettingEntry::ValidChars(const QString &characters)
{
    validChars = characters;
    return *this;
}

SettingEntry &SettingEntry::Default(const QVariant &value)
{
    defaultValue = value;
    return *this;
}

SettingEntry &SettingEntry::Live(std::function<void(const QVariant &)> callback)
{
    live = std::move(callback);
    return *this;
}

SettingEntry &SettingEntry::LiveOnRelease()
{
    liveOnRelease = true;
    return *this;
}

SettingEntry &SettingEntry::Restart()
{
    restart = true;
    return *this;
}

SettingEntry &SettingEntry::Visible(std::function<bool()> predicate)
{
    visible = std::move(predicate);
    return *this;
}

SettingEntry &SettingEntry::Enabled(bool on)
{
    enabled = on;
    return *this;
}

SettingEntry &SettingEntry::FullWidth()
{
    fullWidth = true;
    return *this;
}

SettingEntry &SettingEntry::EnabledWhen(const QString &controllingKey,
                                        std::function<bool(const QVariant &)> predicate)
{
    enabledWhenKey = controllingKey;
    if (predicate)
        enabledWhen = std::move(predicate);
    else
        enabledWhen = [](const QVariant &value) { return value.toBool(); };
    return *this;
}

SettingEntry &SettingEntry::Bind(const SettingBinding &newBinding)
{
    binding = newBinding;
    return *this;
}

SettingEntry &SettingEntry::Bind(std::function<QVariant()> get,
                                 std::function<void(const QVariant &)> set)
{
    binding.get = std::move(get);
    binding.set = std::move(set);
    binding.getDefault = nullptr;
    return *this;
}

namespace SettingsTable {

QString Tr(const char *text, const char *disambiguation)
{
    if (!text)
        return QString();
    return QCoreApplication::translate("SettingsDialog", text, disambiguation);
}

namespace {

SettingEntry make(SettingKind kind, const QString &key)
{
    SettingEntry entry;
    entry.kind = kind;
    entry.key = key;
    return entry;
}

SettingEntry makeRanged(SettingKind kind, const QString &key, double minimum, double maximum)
{
    SettingEntry entry = make(kind, key);
    entry.minimum = minimum;
    entry.maximum = maximum;
    return entry;
}

// T is what the member holds; Carrier what the value travels as.
template<class T, class Carrier = T> SettingBinding memberBinding(T Preferences::*member)
{
    SettingBinding binding;
    binding.get = [member]() -> QVariant {
        Preferences *prefs = Globs::Prefs();
        return prefs ? QVariant(Carrier(prefs->*member)) : QVariant();
    };
    binding.set = [member](const QVariant &value) {
        if (Preferences *prefs = Globs::Prefs())
            prefs->*member = T(value.value<Carrier>());
    };
    binding.getDefault
        = [member]() -> QVariant { return QVariant(Carrier(PrefDefaults().*member)); };
    return binding;
}

template<class T, class Carrier = T>
SettingBinding accessorBinding(T (Preferences::*getter)(), void (Preferences::*setter)(T))
{
    SettingBinding binding;
    binding.get = [getter]() -> QVariant {
        Preferences *prefs = Globs::Prefs();
        return prefs ? QVariant(Carrier((prefs->*getter)())) : QVariant();
    };
    binding.set = [setter](const QVariant &value) {
        if (Preferences *prefs = Globs::Prefs())
            (prefs->*setter)(T(value.value<Carrier>()));
    };
    return binding;
}

} // namespace

SettingEntry Check(const QString &key) { return make(SettingKind::Check, key); }

SettingEntry Slider(const QString &key, int minimum, int maximum)
{
    return makeRanged(SettingKind::Slider, key, minimum, maximum);
}

SettingEntry Spin(const QString &key, int minimum, int maximum)
{
    return makeRanged(SettingKind::Spin, key, minimum, maximum);
}

SettingEntry DoubleSpin(const QString &key, double minimum, double maximum, double step,
                        int decimals)
{
    SettingEntry entry = makeRanged(SettingKind::DoubleSpin, key, minimum, maximum);
    entry.step = step;
    entry.decimals = decimals;
    return entry;
}

SettingEntry Distance(const QString &key, double minimum, double maximum, double step, int decimals)
{
    SettingEntry entry = makeRanged(SettingKind::Distance, key, minimum, maximum);
    entry.step = step;
    entry.decimals = decimals;
    return entry;
}

SettingEntry FontHeight(const QString &key) { return make(SettingKind::FontHeight, key); }

SettingEntry Choice(const QString &key) { return make(SettingKind::Choice, key); }

SettingEntry Font(const QString &key) { return make(SettingKind::Font, key); }

SettingEntry Text(const QString &key) { return make(SettingKind::Text, key); }

SettingEntry Action(const QString &key, const QString &text,
                    std::function<void(SettingRow &)> action)
{
    SettingEntry entry = make(SettingKind::Action, key);
    entry.actionText = text;
    entry.action = std::move(action);
    return entry;
}

SettingEntry Custom(const QString &key, std::function<QWidget *(SettingRow &)> factory)
{
    SettingEntry entry = make(SettingKind::Custom, key);
    entry.customFactory = std::move(factory);
    return entry;
}

const Preferences &PrefDefaults()
{
    static const Preferences defaults;
    return defaults;
}

SettingBinding Pref(int Preferences::*member) { return memberBinding<int>(member); }

SettingBinding Pref(bool Preferences::*member) { return memberBinding<bool>(member); }

SettingBinding Pref(QString Preferences::*member) { return memberBinding<QString>(member); }

SettingBinding Pref(float Preferences::*member) { return memberBinding<float, double>(member); }

SettingBinding Pref(int (Preferences::*getter)(), void (Preferences::*setter)(int))
{
    return accessorBinding<int>(getter, setter);
}

SettingBinding Pref(float (Preferences::*getter)(), void (Preferences::*setter)(float))
{
    return accessorBinding<float, double>(getter, setter);
}

SettingBinding Pref(bool (Preferences::*getter)(), void (Preferences::*setter)(bool))
{
    return accessorBinding<bool>(getter, setter);
}

} // namespace SettingsTable
