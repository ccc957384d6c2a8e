#pragma once

#include <QKeySequenceEdit>

// The hot-key editor of the preferences: styled active while it has focus
// and inactive otherwise, from the style's named sheets.
class QKeySequenceEditCustom : public QKeySequenceEdit {
    Q_OBJECT

public:
    explicit QKeySequenceEditCustom(QWidget *parent = nullptr);
    QKeySequenceEditCustom(const QKeySequence &sequence, QWidget *parent = nullptr);

    void InitStyles();
    // Finds the editor's inner line edit below object; true when found.
    bool FindLineEdit(QObject *object);
    QWidget *innerLineEdit() const { return m_lineEdit; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void restyle(const char *sheetName);

    QWidget *m_lineEdit = nullptr;
};
