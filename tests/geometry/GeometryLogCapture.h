#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the debug lines written while it lives.
class GeometryLogCapture {
public:
    GeometryLogCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&GeometryLogCapture::Handler);
    }
    ~GeometryLogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    GeometryLogCapture(const GeometryLogCapture &) = delete;
    GeometryLogCapture &operator=(const GeometryLogCapture &) = delete;
    const QStringList &Lines() const { return m_lines; }

private:
    static void Handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_lines)
            s_lines->append(message);
    }
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};
