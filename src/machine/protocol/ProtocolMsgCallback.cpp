#include "ProtocolMsgCallback.h"

void ProtocolMsgCallback::ProtocolMessage(int kind, const QByteArray &data)
{
    ProtocolMessage(kind, EscapeUnprintable(data));
}

QString ProtocolMsgCallback::EscapeUnprintable(const QByteArray &data)
{
    QString result;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data.at(i));
        if (byte >= 0x20 && byte <= 0x7E)
            continue;
        result += QString::fromUtf8(data.constData() + runStart, i - runStart);
        if (byte == 0x0A)
            result += QLatin1Char('\n');
        else if (byte == 0x09)
            result += QLatin1Char('\t');
        else
            result += QStringLiteral("\\x")
                + QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        runStart = i + 1;
    }
    result += QString::fromUtf8(data.constData() + runStart, data.size() - runStart);
    return result;
}
