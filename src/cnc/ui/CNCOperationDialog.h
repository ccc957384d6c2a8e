#pragma once

#include <QDialog>

class CNCOperationWidget;
class CutSetting;
class QDialogButtonBox;
class QLabel;
class QShowEvent;

// What the callers of the operation editor rely on: a page made for the
// operation's kind and a way to write the edited values into their copy.
class CNCOperationDialog_Interface {
public:
    virtual ~CNCOperationDialog_Interface() = default;
    virtual CNCOperationWidget *CreateWidgetFor(CutSetting *op) = 0;
    virtual void ApplyResult(CutSetting *target);

protected:
    CNCOperationWidget *m_page = nullptr;
};

// The modal editor of one CNC operation. It edits nothing itself: the page
// of the operation's kind shows the operation, and on acceptance the caller
// copies the operation and lets ApplyResult write the page into the copy.
// OK first captures into a scratch copy and asks generation's checks; a
// refusal keeps the dialog open with the message at the row concerned.
//
//     CNCOperationDialog dialog(this);
//     dialog.Init(op);
//     if (Core_Prompt::RunModal(&dialog) == QDialog::Accepted) {
//         std::unique_ptr<CutSetting> edited(op->Copy());
//         dialog.ApplyResult(edited.get());
//     }
class CNCOperationDialog : public QDialog, public CNCOperationDialog_Interface {
    Q_OBJECT

public:
    explicit CNCOperationDialog(QWidget *parent = nullptr);

    void Init(CutSetting *op);
    CNCOperationWidget *CreateWidgetFor(CutSetting *op) override;

    CNCOperationWidget *page() const { return m_page; }
    QDialogButtonBox *buttonBox() const { return m_buttons; }
    // Generation's refusal of the last OK, empty when none.
    QString engineMessage() const;

    static QString TitleFor(int cutType);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    CutSetting *m_op = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QLabel *m_engineMessage = nullptr;
};
