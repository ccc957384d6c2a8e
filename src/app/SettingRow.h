#pragma once

#include "app/SettingsTable.h"

#include <QFrame>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QLabel;
class QSlider;
class QToolButton;
class SettingsBrowser;

// One row of the settings browser: title, optional description, the control
// of the entry's kind and a reset button. It reads its value through the
// binding when built, marks itself ("modified" property, reset button) while
// the value is off its default, hands edits to the entry's live callback at
// once, and writes through the binding only on commit. Distances are held in
// millimetres and shown in the design units.
class SettingRow : public QFrame {
    Q_OBJECT

public:
    SettingRow(const SettingEntry &entry, SettingsBrowser *browser, QWidget *parent = nullptr);

    // Custom rows set this from their factory: commit then runs it instead
    // of the binding's setter.
    std::function<void()> onCommit;

    const SettingEntry &entry() const { return m_entry; }
    QWidget *control() const { return m_control; }
    QToolButton *resetButton() const { return m_resetButton; }
    QString searchText() const { return m_searchText; }
    QVariant initialValue() const { return m_initialValue; }

    QVariant value() const;
    // Counts as one edit, unless the row is setting its own control.
    void setValue(const QVariant &value);
    QVariant defaultValue() const;
    bool isModified() const;
    bool isChanged() const;
    void commit();
    void revertLive();
    void refreshUnits();
    void requestRestart();
    void setControlEnabled(bool enabled);
    void setDescription(const QString &text);
    void addSearchText(const QString &text);
    // Every term (lower case) occurs in the search text.
    bool matches(const QStringList &terms) const;

    // Numbers compare as floats, so a float setting equals its spin box.
    static bool valuesEqual(const QVariant &a, const QVariant &b);

signals:
    void changed(SettingRow *row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onControlChanged();
    void updateModified();
    void updateSliderLabel();
    void buildControl();
    void routeWheelToList();
    void buildSearchText();
    bool isInches() const;

    SettingEntry m_entry;
    SettingsBrowser *m_browser = nullptr;
    QVariant m_initialValue;
    QString m_searchText;
    float m_distanceMm = 0.0f;
    bool m_updating = false;
    bool m_sliderDragging = false;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_sliderValue = nullptr;
    QSlider *m_slider = nullptr;
    QWidget *m_control = nullptr;
    QToolButton *m_resetButton = nullptr;
};
