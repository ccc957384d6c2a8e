#include "SvgPathParser.h"

#include "shapes/PathShape.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// A cursor over path data with the number grammar of SVG: signs, decimals,
// exponents, and separators of white space and at most one comma.
class SvgPathTokens {
public:
    explicit SvgPathTokens(QStringView data)
        : m_data(data)
    {
    }

    void skipSeparators()
    {
        while (m_pos < m_data.size() && (m_data[m_pos].isSpace() || m_data[m_pos] == u','))
            ++m_pos;
    }
    bool atEnd()
    {
        skipSeparators();
        return m_pos >= m_data.size();
    }
    // The next command letter, or a null character when a number follows.
    QChar peekCommand()
    {
        skipSeparators();
        if (m_pos >= m_data.size())
            return QChar();
        const QChar c = m_data[m_pos];
        return c.isLetter() && c != u'e' && c != u'E' ? c : QChar();
    }
    QChar takeCommand() { return m_data[m_pos++]; }
    bool numberFollows()
    {
        skipSeparators();
        if (m_pos >= m_data.size())
            return false;
        const QChar c = m_data[m_pos];
        return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
    }
    bool readNumber(float &value)
    {
        skipSeparators();
        const qsizetype start = m_pos;
        if (m_pos < m_data.size() && (m_data[m_pos] == u'-' || m_data[m_pos] == u'+'))
            ++m_pos;
        bool digits = false;
        while (m_pos < m_data.size() && m_data[m_pos].isDigit()) {
            ++m_pos;
            digits = true;
        }
        if (m_pos < m_data.size() && m_data[m_pos] == u'.') {
            ++m_pos;
            while (m_pos < m_data.size() && m_data[m_pos].isDigit()) {
                ++m_pos;
                digits = true;
            }
        }
        if (!digits)
            return false;
        if (m_pos < m_data.size() && (m_data[m_pos] == u'e' || m_data[m_pos] == u'E')) {
            qsizetype p = m_pos + 1;
            if (p < m_data.size() && (m_data[p] == u'-' || m_data[p] == u'+'))
                ++p;
            if (p < m_data.size() && m_data[p].isDigit()) {
                while (p < m_data.size() && m_data[p].isDigit())
                    ++p;
                m_pos = p;
            }
        }
        bool ok = false;
        const double parsed = m_data.mid(start, m_pos - start).toDouble(&ok);
        if (!ok || !std::isfinite(parsed) || std::fabs(parsed) > 3.0e38)
            return false;
        value = float(parsed);
        return true;
    }
    qsizetype position() const { return m_pos; }

private:
    QStringView m_data;
    qsizetype m_pos = 0;
};

// Builds the primitives in document coordinates and maps them once at the end.
class SvgPathBuilder {
public:
    void moveTo(const Point2 &p)
    {
        m_subpathStart = -1;
        m_current = p;
        m_pendingMove = true;
    }
    void lineTo(const Point2 &p)
    {
        const int from = startVertex();
        m_verts.append(VERT(p));
        m_prims.append(PRIM(PRIM_LINE, from, int(m_verts.size() - 1)));
        m_current = p;
    }
    void cubicTo(const Point2 &c1, const Point2 &c2, const Point2 &p)
    {
        const int from = startVertex();
        m_verts[from].SetOut(c1);
        VERT end(p);
        end.SetIn(c2);
        m_verts.append(end);
        m_prims.append(PRIM(PRIM_BEZIER, from, int(m_verts.size() - 1)));
        m_current = p;
    }
    // Closes onto the subpath's first vertex: the last vertex is merged into
    // it when they coincide, otherwise a closing line is added. A close with
    // nothing drawn since the last one (or since a move) changes nothing: the
    // merged vertex is gone and the closing line is there already.
    void close()
    {
        if (m_pendingMove || m_subpathStart < 0 || m_verts.size() - 1 == m_subpathStart) {
            m_current = m_subpathStart >= 0 ? m_verts[m_subpathStart].Pos() : m_current;
            return;
        }
        const int last = int(m_verts.size() - 1);
        const VERT &end = m_verts[last];
        if (end.vx == m_verts[m_subpathStart].vx && end.vy == m_verts[m_subpathStart].vy) {
            m_verts[m_subpathStart].SetIn(end.In());
            m_prims.last().p1 = m_subpathStart;
            m_verts.removeLast();
        } else {
            m_prims.append(PRIM(PRIM_LINE, last, m_subpathStart));
        }
        m_current = m_verts[m_subpathStart].Pos();
        m_pendingMove = true;
    }
    Point2 current() const { return m_current; }

    void appendTo(PathShape &path, const Matrix2 &transform) const
    {
        const int base = int(path.verts.size());
        for (VERT v : m_verts) {
            v.SetPos(transform.Map(v.Pos()));
            v.SetOut(transform.Map(v.Out()));
            v.SetIn(transform.Map(v.In()));
            path.verts.append(v);
        }
        for (PRIM p : m_prims) {
            p.p0 += base;
            p.p1 += base;
            path.prims.append(p);
        }
    }

private:
    int startVertex()
    {
        if (m_pendingMove || m_verts.isEmpty()) {
            m_verts.append(VERT(m_current));
            m_subpathStart = int(m_verts.size() - 1);
            m_pendingMove = false;
        }
        return int(m_verts.size() - 1);
    }

    QList<VERT> m_verts;
    QList<PRIM> m_prims;
    Point2 m_current;
    int m_subpathStart = -1;
    bool m_pendingMove = true;
};

bool svgPathFail(QString *errorMessage, const QString &message)
{
    if (errorMessage)
        *errorMessage = message;
    return false;
}

} // namespace

bool SvgPathParser::Parse(QStringView data, const Matrix2 &transform, PathShape &path,
                          QString *errorMessage)
{
    SvgPathTokens tokens(data);
    SvgPathBuilder builder;
    QChar command;
    QChar previous;
    Point2 lastControl; // reflected by the smooth curve commands
    bool first = true;
    while (!tokens.atEnd()) {
        const QChar next = tokens.peekCommand();
        if (!next.isNull()) {
            command = tokens.takeCommand();
        } else if (command.isNull() || command == u'Z' || command == u'z') {
            return svgPathFail(errorMessage,
                               QCoreApplication::translate("SvgPathParser",
                                                           "Path data has a number without a "
                                                           "command at position %1.")
                                   .arg(tokens.position()));
        }
        if (first && command != u'M' && command != u'm')
            return svgPathFail(errorMessage,
                               QCoreApplication::translate(
                                   "SvgPathParser", "Path data does not start with a move."));
        first = false;
        const bool relative = command.isLower();
        const Point2 origin = relative ? builder.current() : Point2(0.0f, 0.0f);
        const char op = char(command.toUpper().toLatin1());
        float v[6] = {};
        auto readArgs = [&](int count) {
            for (int i = 0; i < count; ++i)
                if (!tokens.readNumber(v[i]))
                    return false;
            return true;
        };
        auto at = [&](int i) { return Point2(origin.x + v[i], origin.y + v[i + 1]); };
        bool ok = true;
        switch (op) {
        case 'M':
            ok = readArgs(2);
            if (ok)
                builder.moveTo(at(0));
            // Further pairs after a move are lines.
            command = relative ? QChar(u'l') : QChar(u'L');
            break;
        case 'L':
            ok = readArgs(2);
            if (ok)
                builder.lineTo(at(0));
            break;
        case 'H':
            ok = readArgs(1);
            if (ok)
                builder.lineTo(Point2(origin.x + v[0], builder.current().y));
            break;
        case 'V':
            ok = readArgs(1);
            if (ok)
                builder.lineTo(Point2(builder.current().x, origin.y + v[0]));
            break;
        case 'C':
            ok = readArgs(6);
            if (ok) {
                lastControl = at(2);
                builder.cubicTo(at(0), at(2), at(4));
            }
            break;
        case 'S': {
            ok = readArgs(4);
            if (ok) {
                const Point2 p = builder.current();
                const bool smooth = previous == u'C' || previous == u'S';
                const Point2 c1
                    = smooth ? Point2(2 * p.x - lastControl.x, 2 * p.y - lastControl.y) : p;
                lastControl = at(0);
                builder.cubicTo(c1, at(0), at(2));
            }
            break;
        }
        case 'Q':
        case 'T': {
            ok = readArgs(op == 'Q' ? 4 : 2);
            if (ok) {
                const Point2 p0 = builder.current();
                Point2 q;
                Point2 end;
                if (op == 'Q') {
                    q = at(0);
                    end = at(2);
                } else {
                    const bool smooth = previous == u'Q' || previous == u'T';
                    q = smooth ? Point2(2 * p0.x - lastControl.x, 2 * p0.y - lastControl.y) : p0;
                    end = at(0);
                }
                lastControl = q;
                // A quadratic is the cubic with controls two thirds of the way to q.
                const Point2 c1(p0.x + 2.0f / 3.0f * (q.x - p0.x),
                                p0.y + 2.0f / 3.0f * (q.y - p0.y));
                const Point2 c2(end.x + 2.0f / 3.0f * (q.x - end.x),
                                end.y + 2.0f / 3.0f * (q.y - end.y));
                builder.cubicTo(c1, c2, end);
            }
            break;
        }
        case 'Z':
            builder.close();
            break;
        default:
            return svgPathFail(
                errorMessage,
                QCoreApplication::translate("SvgPathParser",
                                            "Path data uses the unsupported command \"%1\".")
                    .arg(command));
        }
        if (!ok)
            return svgPathFail(errorMessage,
                               QCoreApplication::translate("SvgPathParser",
                                                           "Path data has a missing or bad number "
                                                           "at position %1.")
                                   .arg(tokens.position()));
        previous = command.toUpper();
        if (op == 'M')
            previous = QChar(u'M');
    }
    builder.appendTo(path, transform);
    path.SetFlags(ShapeFlag::ChangedMask | ShapeFlag::ContentChangedMask);
    return true;
}
