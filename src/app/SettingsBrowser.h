#pragma once

#include "app/SettingsTable.h"

#include <QList>
#include <QString>
#include <QWidget>

class QEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QScrollArea;
class QVBoxLayout;
class SettingRow;

// The settings pages of a dialog: a search field, a sidebar of page names
// and one scrolling column of page headers and cards of rows. It stores
// nothing itself: the hosting dialog calls commit() on accept (and restarts
// when it returns true), revertLive() on cancel and refreshUnits() when the
// design units change; persistence goes through the rows' bindings.
//
//     auto *browser = new SettingsBrowser(dialog);
//     browser->setSections(pages);
//     ... on accept: if (browser->commit()) restart();
class SettingsBrowser : public QWidget {
    Q_OBJECT

public:
    struct Section {
        QWidget *header = nullptr;
        QFrame *card = nullptr;
        QListWidgetItem *item = nullptr;
        QList<SettingRow *> rows;
    };

    explicit SettingsBrowser(QWidget *parent = nullptr);
    ~SettingsBrowser() override;

    // Meant to be called once.
    void setSections(const QList<SettingsSection> &sections);
    // Lower-case AND of the words over each row's search text.
    void applyFilter(const QString &text);
    void scrollToSection(int index);
    void syncSidebarToScroll();
    // The first row with exactly this key; null for none or an empty key.
    SettingRow *row(const QString &key) const;
    // Commits every row; true once a restart row was committed.
    bool commit();
    void revertLive();
    void refreshUnits();
    void setSearchVisible(bool visible);
    void setSidebarVisible(bool visible);
    bool scrollListByWheel(QEvent *event);
    QString styleSheetForTheme() const;
    static QString dialogButtonStyleSheet();

    void setRestartRequested() { m_restartRequested = true; }
    const QList<Section> &sections() const { return m_sections; }
    QLineEdit *searchField() const { return m_search; }
    QListWidget *sidebar() const { return m_sidebar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QLabel *emptyLabel() const { return m_empty; }

signals:
    void valueChanged(SettingRow *row);

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateRowSeparators(const Section &section);
    void wireDependencies();

    QLineEdit *m_search = nullptr;
    QListWidget *m_sidebar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QLabel *m_empty = nullptr;
    QList<Section> m_sections;
    bool m_restartRequested = false;
    bool m_programmaticScroll = false;
};
