#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QTabWidget;
class QTextBrowser;
class QVBoxLayout;
class QWidget;

// The form of the help dialog.
struct Ui_HelpDialog {
    QVBoxLayout *verticalLayout = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *tb_Hotkeys = nullptr;
    QTextBrowser *textBrowser_1 = nullptr;
    QWidget *tb_Notes = nullptr;
    QTextBrowser *textBrowser_2 = nullptr;
    QWidget *tb_About = nullptr;
    QTextBrowser *textBrowser_3 = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Mouse and keyboard gestures, usage notes and the About page with the
// notices of the components this build ships; optionally a language chooser
// that drives the main window's language actions.
class HelpDialog : public QDialog {
    Q_OBJECT

public:
    explicit HelpDialog(QWidget *parent);
    ~HelpDialog() override;

    void SetLanguageActions(const QList<QAction *> &actions);
    void ShowStartupNotes();
    void ShowAbout();
    void UpdateText();

    // One third-party component of this build and its licence page ("" for
    // none) in the licences folder.
    struct Notice {
        const char *name;
        const char *homePage;
        const char *text;
        const char *licenseFile;
    };
    static const QList<Notice> &Notices();
    // The application's directory followed by the install layout's licence
    // folder.
    static QString LicensesFolder();
    // The operating system, the running architecture and, when it differs,
    // the architecture the program was built for.
    static QString SystemText(const QString &product, const QString &running, const QString &built);

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui_HelpDialog *ui;
    QComboBox *cmbLanguage = nullptr;
    QLabel *lblLanguage = nullptr;
};
