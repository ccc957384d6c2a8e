#pragma once

#include <QLabel>
#include <QString>

class QPixmap;

// The mark at the end of a form row: a warning or a critical icon whose
// tooltip says why, or a blank of the same size so the row keeps its place.
// The three pictures are shared by every living mark and made again once
// none is left (the theme may have changed by then).
class FieldWarning : public QLabel {
    Q_OBJECT

public:
    enum State { New = 0, ShowingNothing = 1, ShowingIcon = 2 };

    explicit FieldWarning(QWidget *parent = nullptr);
    explicit FieldWarning(const QString &message, QWidget *parent = nullptr);
    ~FieldWarning() override;

    // Chooses the icon used the next time the mark is shown.
    void setWarningType(bool critical);
    void setMessage(const QString &text);
    void setWarningVisible(bool on);

    bool isCritical() const { return m_critical; }
    bool isWarningShown() const { return m_state == ShowingIcon; }
    State state() const { return m_state; }
    QString message() const { return m_message; }

    static int livingCount() { return s_initCount; }

private:
    void InitializeImages();
    void ReleaseImages();

    QString m_message;
    State m_state = New;
    bool m_critical = false;

    static QPixmap *s_warnMap;
    static QPixmap *s_errMap;
    static QPixmap *s_noWarnMap;
    static int s_initCount;
};
