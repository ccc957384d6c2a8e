#pragma once

// The declarative description of settings pages: a page (SettingsSection) is
// a title, an icon and rows (SettingEntry); a row names its control kind, its
// key, its texts, how it reads, writes and defaults its value
// (SettingBinding) and how it behaves while edited. The settings browser
// turns the description into widgets; each of its rows keeps its own copy of
// the entry, so the caller's list may go once the browser is filled.
//
//     SettingsTable::Spin("GridShade", 0, 255)
//         .Label(SettingsTable::Tr("Grid shade"))
//         .Suffix("%")
//         .Bind(SettingsTable::Pref(&Preferences::GridShade, &Preferences::GridShade));
//
// Factories and setters check nothing; the browser copes with odd limits.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>

class Preferences;
class QWidget;
class SettingRow;

// The control a row shows; stored as a 32-bit integer.
enum class SettingKind : int32_t {
    Check = 0, // check box, bool
    Slider = 1, // slider with a value label, int
    Spin = 2, // integer spin box, int
    DoubleSpin = 3, // floating-point spin box, double
    Distance = 4, // spin box in the design units, double millimetres
    FontHeight = 5, // numeric entry in millimetres or inches, double millimetres
    Choice = 6, // combo box, the chosen option's value
    Font = 7, // font combo box, the font's name
    Text = 8, // line edit, QString
    Action = 9, // push button, no value
    Custom = 10, // the entry factory's widget, no value
};

// One choice of a Choice row.
struct SettingOption {
    QString text; // shown and searched
    QVariant value; // the row's value while this choice is selected
};

// How a row reads, writes and defaults its value; any function may be empty.
struct SettingBinding {
    std::function<QVariant()> get;
    std::function<void(const QVariant &)> set;
    std::function<QVariant()> getDefault;
};

// One row of a settings page. A plain value: copies are independent.
struct SettingEntry {
    SettingKind kind = SettingKind::Check;
    QString key; // dependencies and lookups name it; never shown or searched
    QString label;
    QString description; // may be rich text
    SettingBinding binding;
    double minimum = 0.0;
    double maximum = 100.0;
    double step = 1.0;
    int32_t decimals = 2;
    QString suffix;
    QStringList ticks; // slider texts, from minimum upward
    bool liveOnRelease = false;
    int32_t maxLength = 0; // 0 or less: no limit
    QString validChars; // empty: any character
    QList<SettingOption> options;
    bool restart = false;
    bool enabled = true;
    bool fullWidth = false;
    std::function<bool()> visible;
    std::function<void(const QVariant &)> live;
    QVariant defaultValue;
    QString enabledWhenKey;
    std::function<bool(const QVariant &)> enabledWhen;
    std::function<QWidget *(SettingRow &)> customFactory;
    QString actionText;
    std::function<void(SettingRow &)> action;

    // Fluent setters: each changes its field and returns this entry.
    SettingEntry &Label(const QString &text);
    SettingEntry &Description(const QString &text);
    SettingEntry &Option(const QString &text, const QVariant &value);
    SettingEntry &Ticks(const QStringList &texts);
    SettingEntry &Suffix(const QString &text);
    SettingEntry &Step(double value);
    SettingEntry &MaxLength(int length);
    SettingEntry &ValidChars(const QString &characters);
    SettingEntry &Default(const QVariant &value);
    SettingEntry &Live(std::function<void(const QVariant &)> callback);
    SettingEntry &LiveOnRelease();
    SettingEntry &Restart();
    SettingEntry &Visible(std::function<bool()> predicate);
    SettingEntry &Enabled(bool on);
    SettingEntry &FullWidth();
    // An empty predicate enables the row while the controlling value is true.
    SettingEntry &EnabledWhen(const QString &controllingKey,
                              std::function<bool(const QVariant &)> predicate);
    SettingEntry &Bind(const SettingBinding &binding);
    // Leaves the entry without a default getter.
    SettingEntry &Bind(std::function<QVariant()> get, std::function<void(const QVariant &)> set);
};

// One settings page.
struct SettingsSection {
    QString title; // translated; also searched in each of its rows
    QString icon; // resource path; empty for none
    QList<SettingEntry> entries;
};

namespace SettingsTable {

// The text translated in the context "SettingsDialog"; empty for null.
QString Tr(const char *text, const char *disambiguation = nullptr);

SettingEntry Check(const QString &key);
SettingEntry Slider(const QString &key, int minimum, int maximum);
SettingEntry Spin(const QString &key, int minimum, int maximum);
SettingEntry DoubleSpin(const QString &key, double minimum, double maximum, double step,
                        int decimals);
// Limits, step and decimals in millimetres.
SettingEntry Distance(const QString &key, double minimum, double maximum, double step,
                      int decimals);
SettingEntry FontHeight(const QString &key);
SettingEntry Choice(const QString &key);
SettingEntry Font(const QString &key);
SettingEntry Text(const QString &key);
SettingEntry Action(const QString &key, const QString &text,
                    std::function<void(SettingRow &)> action);
SettingEntry Custom(const QString &key, std::function<QWidget *(SettingRow &)> factory);

// Preferences with their built-in defaults, made on first use.
const Preferences &PrefDefaults();

// Bindings to the live preferences (Globs::Prefs at the time a function
// runs, so a binding follows a replaced object). Data members report the
// default of a freshly built Preferences; accessor pairs have no default
// getter. A float travels as a double.
SettingBinding Pref(int Preferences::*member);
SettingBinding Pref(bool Preferences::*member);
SettingBinding Pref(QString Preferences::*member);
SettingBinding Pref(float Preferences::*member);
SettingBinding Pref(int (Preferences::*getter)(), void (Preferences::*setter)(int));
SettingBinding Pref(float (Preferences::*getter)(), void (Preferences::*setter)(float));
SettingBinding Pref(bool (Preferences::*getter)(), void (Preferences::*setter)(bool));

} // namespace SettingsTable
