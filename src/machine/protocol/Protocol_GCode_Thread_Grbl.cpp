#include "Protocol_GCode_Thread_Grbl.h"

#include "Protocol_GCode_Base.h"
#include "machine/connection/AtofNoLocale.h"

#include <QStringList>

#include <cmath>

namespace {

// A reply number: the decimal point whatever the locale, and the whole item
// must be the number.
bool grblReadFloat(const QString &text, float &out)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    qsizetype i = 0;
    if (i < bytes.size() && (bytes[i] == '-' || bytes[i] == '+'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < bytes.size(); ++i) {
        if (bytes[i] >= '0' && bytes[i] <= '9')
            ++digits;
        else if (bytes[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (digits == 0 || digits > 30)
        return false;
    out = float(atof_no_locale(bytes.constData()));
    return std::isfinite(out);
}

} // namespace

Protocol_GCode_Thread_Grbl::Protocol_GCode_Thread_Grbl(Protocol_GCode_Base *protocol)
    : Protocol_GCode_Thread(protocol)
{
    RealtimeTable table { { char(0x18), 32 }, { '!', 8 },        { '~', 16 },
                          { '?', 6 },         { char(0x84), 1 }, { char(0x85), 1 },
                          { char(0xA0), 1 },  { char(0xA1), 1 } };
    for (int b = 0x90; b <= 0x9E; ++b)
        table.insert(char(b), 1);
    SetImmediateCommands(table);
}

QString Protocol_GCode_Thread_Grbl::CleanItem(QString item)
{
    if (item.startsWith(QLatin1Char(',')))
        item.remove(0, 1);
    else if (item.endsWith(QLatin1Char('>')))
        item.chop(1);
    return item;
}

QStringList Protocol_GCode_Thread_Grbl::StatusFields(const QByteArray &line)
{
    QString text = QString::fromUtf8(line).trimmed();
    if (text.startsWith(QLatin1Char('<')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('>')))
        text.chop(1);
    QStringList fields;
    if (text.contains(QLatin1Char('|'))) {
        fields = text.split(QLatin1Char('|'));
    } else {
        qsizetype at = text.indexOf(QLatin1String("mpos:"), 0, Qt::CaseInsensitive);
        if (at < 0)
            at = text.indexOf(QLatin1String("wpos:"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            fields << text.mid(at);
    }
    return fields;
}

const QMap<QByteArray, int> &Protocol_GCode_Thread_Grbl::statusStates()
{
    static const QMap<QByteArray, int> s_states {
        { "Idle", 1 }, { "Run", 2 },   { "Hold", 3 },  { "Jog", 4 },
        { "Home", 5 }, { "Alarm", 6 }, { "Check", 7 }, { "Sleep", 8 },
    };
    return s_states;
}

bool Protocol_GCode_Thread_Grbl::ParseFloatsInto(const QString &field, float *out)
{
    const qsizetype colon = field.indexOf(QLatin1Char(':'));
    if (field.isEmpty() || colon < 0)
        return false;
    QStringList items = field.mid(colon + 1).split(QLatin1Char(','));
    for (QString &item : items)
        item = CleanItem(item);
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    if (items.size() < 3)
        return false;
    float values[4] = {};
    const int count = int(std::min<qsizetype>(items.size(), 4));
    for (int i = 0; i < count; ++i)
        if (!grblReadFloat(items[i], values[i]))
            return false;
    for (int i = 0; i < count; ++i)
        out[i] = values[i];
    return true;
}

bool Protocol_GCode_Thread_Grbl::_parseProbeInto(const QString &body, float *out)
{
    const qsizetype colon = body.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    QStringList items = body.left(colon).split(QLatin1Char(','));
    if (items.size() < 2)
        return false;
    for (int i = 0; i < std::min<qsizetype>(items.size(), 4); ++i)
        if (!grblReadFloat(CleanItem(items[i]), out[i]))
            return false;
    const QStringList tail = body.mid(colon).split(QLatin1Char(','));
    if (!tail.isEmpty()) {
        bool ok = false;
        const int flag = tail.first().mid(1).toInt(&ok, 10);
        if (!ok)
            return false;
        out[4] = float(flag);
    }
    return true;
}

void Protocol_GCode_Thread_Grbl::ParseStatus(QByteArray &line)
{
    const QStringList fields = StatusFields(line);
    bool machine = false;
    bool work = false;
    bool offset = false;
    if (!fields.isEmpty()) {
        const QMap<QByteArray, int> &states = statusStates();
        for (auto it = states.cbegin(); it != states.cend(); ++it) {
            if (fields.first().startsWith(QLatin1String(it.key()), Qt::CaseInsensitive)) {
                machineState = it.value();
                break;
            }
        }
    }
    const bool inches = ControllerSettings().value(13, 0) > 0;
    auto scaled = [inches](float *values, bool parsed) {
        if (parsed && inches)
            for (int i = 0; i < 4; ++i)
                values[i] *= 25.4f;
        return parsed;
    };
    float *m = m_machine;
    float *w = m_work;
    float *c = m_offset;
    for (const QString &field : std::as_const(fields)) {
        if (field.startsWith(QLatin1String("mpos:"), Qt::CaseInsensitive)) {
            machine = scaled(m, ParseFloatsInto(field, m));
        } else if (field.startsWith(QLatin1String("wpos:"), Qt::CaseInsensitive)) {
            work = scaled(w, ParseFloatsInto(field, w));
        } else if (field.startsWith(QLatin1String("WCO:"), Qt::CaseInsensitive)) {
            offset = scaled(c, ParseFloatsInto(field, c));
            if (offset)
                m_offsetKnown = true;
        }
    }
    if (m_offsetKnown && machine && !work) {
        for (int i = 0; i < 4; ++i)
            w[i] = m[i] - c[i];
        work = true;
    } else if (m_offsetKnown && work && !machine) {
        for (int i = 0; i < 4; ++i)
            m[i] = w[i] + c[i];
        machine = true;
    } else if (!m_offsetKnown && machine && work) {
        for (int i = 0; i < 4; ++i)
            c[i] = m[i] - w[i];
        m_offsetKnown = true;
        offset = true;
    }
    auto transformed = [this](const float *v) {
        float x = protocol->xSign * v[0];
        float y = protocol->xSign * v[1];
        if (protocol->swapXY)
            std::swap(x, y);
        return ToolPosition(x, y, v[2], v[3]);
    };
    publishStatus(machine ? transformed(m) : ToolPosition(), work ? transformed(w) : ToolPosition(),
                  offset ? transformed(c) : ToolPosition());
    if (machineState.load() == 1) {
        bool configurationCurrent = true;
        checkDeviceOriginFromHomePos(configurationCurrent);
        if (!configurationCurrent)
            runOnProtocolThread(&Protocol_GCode_Base::ParseMachineConfiguration);
    }
}

void Protocol_GCode_Thread_Grbl::ParseProbe(QByteArray &line)
{
    QString body = QString::fromUtf8(line).trimmed();
    if (body.startsWith(QLatin1String("[PRB:")))
        body.remove(0, 5);
    if (body.endsWith(QLatin1Char(']')))
        body.chop(1);
    float values[5] = {};
    if (!_parseProbeInto(body, values) || values[4] <= 0)
        return;
    // Probe points follow the report units, as status positions do.
    const float scale = ControllerSettings().value(13, 0) > 0 ? 25.4f : 1.0f;
    PushToolPos(ToolPosition(values[0] * scale, values[1] * scale, values[2] * scale));
}

void Protocol_GCode_Thread_Grbl::ParseTLO(QByteArray &line)
{
    QString body = QString::fromUtf8(line).trimmed();
    if (body.startsWith(QLatin1String("[TLO:")))
        body.remove(0, 5);
    if (body.endsWith(QLatin1Char(']')))
        body.chop(1);
    float value = 0;
    if (grblReadFloat(body, value))
        publishToolLength(value);
}
