#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QHBoxLayout;
class QPushButton;
class QTextBrowser;
class QVBoxLayout;

// The form of the licence agreement viewer.
struct Ui_EULAViewer {
    QVBoxLayout *verticalLayout = nullptr;
    QTextBrowser *txtEULA = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *pbSave = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Shows the end-user licence agreement, saves it as HTML, and records in the
// preferences the digest of the text the user accepted, so a changed text is
// asked for again.
class EULAViewer : public QDialog {
    Q_OBJECT

public:
    explicit EULAViewer(QWidget *parent);
    ~EULAViewer() override;

    void LoadEULA();

    QString eulaText;
    QString eulaFile;
    // Base64 of the MD5 digest of the text in UTF-8.
    QString eulaHash;
    bool alreadyAccepted = false;

public slots:
    void on_pbSave_clicked();
    void on_buttonBox_accepted();

private:
    Ui_EULAViewer *ui;
};
