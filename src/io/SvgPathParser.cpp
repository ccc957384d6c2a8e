#include "SvgPathParser.h"

#include "core/BezierGeometry.h"
#include "shapes/PathShape.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Ends of a subpath closer than this after mapping are one vertex.
constexpr float SvgPathCloseToleranceMm = 0.001f;
// An arc whose end points are closer than this after mapping is drawn as a line.
constexpr double SvgArcMinChordMm = 0.01;
// Radii this many times the chord (without the large-arc flag) are a line.
constexpr double SvgArcFlatRadiusRatio = 10000.0;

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
    // An arc flag is one character, so "01" is two flags: editors write them
    // without separators, as the grammar allows.
    bool readFlag(bool &value)
    {
        skipSeparators();
        if (m_pos >= m_data.size() || (m_data[m_pos] != u'0' && m_data[m_pos] != u'1'))
            return false;
        value = m_data[m_pos++] == u'1';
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
        m_moves.append({ int(m_verts.size()), int(m_prims.size()) });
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
        appendRange(path, transform, 0, int(m_verts.size()), 0, int(m_prims.size()));
    }

    // One path per move that drew something. A path that ends within the
    // close tolerance of its start is closed: at a following move by merging
    // the end into the start, the last one by the path's own close rule.
    std::vector<std::unique_ptr<PathShape>> splitAtMoves(const Matrix2 &transform) const
    {
        std::vector<std::unique_ptr<PathShape>> paths;
        for (qsizetype i = 0; i < m_moves.size(); ++i) {
            const bool last = i + 1 == m_moves.size();
            const int vertEnd = last ? int(m_verts.size()) : m_moves[i + 1].first;
            const int primEnd = last ? int(m_prims.size()) : m_moves[i + 1].second;
            if (primEnd == m_moves[i].second)
                continue;
            auto path = std::make_unique<PathShape>();
            appendRange(*path, transform, m_moves[i].first, vertEnd, m_moves[i].second, primEnd);
            if (last) {
                path->Close(SvgPathCloseToleranceMm, false);
            } else {
                PRIM &end = path->prims.last();
                const int endVertex = end.p1;
                if (endVertex != 0 && endVertex == path->verts.size() - 1
                    && (path->verts[endVertex].Pos() - path->verts[0].Pos()).Length()
                        < SvgPathCloseToleranceMm) {
                    path->verts[0].SetIn(path->verts[endVertex].In());
                    // Every piece that met the merged end now meets the start.
                    for (PRIM &prim : path->prims) {
                        if (prim.p0 == endVertex)
                            prim.p0 = 0;
                        if (prim.p1 == endVertex)
                            prim.p1 = 0;
                    }
                    path->verts.removeLast();
                }
            }
            // Closing can fold away the only, zero-length piece of a subpath.
            if (path->prims.isEmpty())
                continue;
            path->SetFlags(ShapeFlag::ChangedMask | ShapeFlag::ContentChangedMask);
            paths.push_back(std::move(path));
        }
        return paths;
    }

private:
    void appendRange(PathShape &path, const Matrix2 &transform, int vertBegin, int vertEnd,
                     int primBegin, int primEnd) const
    {
        const int base = int(path.verts.size()) - vertBegin;
        for (int i = vertBegin; i < vertEnd; ++i) {
            VERT v = m_verts[i];
            v.SetPos(transform.Map(v.Pos()));
            v.SetOut(transform.Map(v.Out()));
            v.SetIn(transform.Map(v.In()));
            path.verts.append(v);
        }
        for (int i = primBegin; i < primEnd; ++i) {
            PRIM p = m_prims[i];
            p.p0 += base;
            p.p1 += base;
            path.prims.append(p);
        }
    }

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
    QList<std::pair<int, int>> m_moves; // vertex and primitive counts at each move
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

double svgSignedAngle(double ux, double uy, double vx, double vy)
{
    const double length = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
    const double cosine = length > 0.0 ? std::clamp((ux * vx + uy * vy) / length, -1.0, 1.0) : 1.0;
    const double angle = std::acos(cosine);
    return ux * vy - uy * vx < 0.0 ? -angle : angle;
}

// The elliptical arc from the current point to end as cubics, by the centre
// form of the arc; radii too small to reach end are scaled up.
void svgArcTo(SvgPathBuilder &builder, const Matrix2 &transform, double rx, double ry,
              double degrees, bool largeArc, bool sweep, const Point2 &end)
{
    const Point2 start = builder.current();
    if (start == end && !largeArc)
        return;
    const double chordMm = (transform.Map(end) - transform.Map(start)).Length();
    if (rx == 0.0 || ry == 0.0 || chordMm < SvgArcMinChordMm
        || (!largeArc && rx > SvgArcFlatRadiusRatio * chordMm
            && ry > SvgArcFlatRadiusRatio * chordMm)) {
        builder.lineTo(end);
        return;
    }
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const double phi = std::numbers::pi * degrees / 180.0;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const double dx = (double(start.x) - end.x) / 2.0;
    const double dy = (double(start.y) - end.y) / 2.0;
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;
    double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    for (int i = 0; i < 4 && lambda > 1.0; ++i) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
        lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    }
    const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double k = denominator > 0.0 ? std::sqrt(std::max(0.0, numerator / denominator)) : 0.0;
    if (largeArc == sweep)
        k = -k;
    const double cx1 = k * rx * y1 / ry;
    const double cy1 = -k * ry * x1 / rx;
    const double cx = cosPhi * cx1 - sinPhi * cy1 + (double(start.x) + end.x) / 2.0;
    const double cy = sinPhi * cx1 + cosPhi * cy1 + (double(start.y) + end.y) / 2.0;
    const double ux = (x1 - cx1) / rx;
    const double uy = (y1 - cy1) / ry;
    const double vx = (-x1 - cx1) / rx;
    const double vy = (-y1 - cy1) / ry;
    constexpr double opposite = 1e-8;
    const double theta1 = std::fabs(ux + 1.0) < opposite && std::fabs(uy) < opposite
        ? std::numbers::pi
        : svgSignedAngle(1.0, 0.0, ux, uy);
    double delta = std::fabs(ux + vx) < opposite && std::fabs(uy + vy) < opposite
        ? std::numbers::pi
        : svgSignedAngle(ux, uy, vx, vy);
    if (sweep && delta <= 0.0)
        delta += 2.0 * std::numbers::pi;
    else if (!sweep && delta >= 0.0)
        delta -= 2.0 * std::numbers::pi;

    QList<Point2> pieces;
    if (MakeBezierArc(Point2(0.0f, 0.0f), 1.0f, float(theta1), float(theta1 + delta), pieces) < 1) {
        qDebug() << "Zero length arc encountered during SVG import";
        qDebug() << "c:" << cx << cy << "as:" << theta1 << "dlt:" << delta;
        return;
    }
    for (Point2 &p : pieces) {
        const double x = p.x * rx;
        const double y = p.y * ry;
        p = Point2(float(cosPhi * x - sinPhi * y + cx), float(sinPhi * x + cosPhi * y + cy));
    }
    pieces.first() = start;
    pieces.last() = end;
    for (qsizetype i = 0; i + 3 < pieces.size(); i += 4)
        builder.cubicTo(pieces[i + 1], pieces[i + 2], pieces[i + 3]);
}

// Reads the commands into builder until the end or the first error; what was
// read before an error stays in the builder.
bool svgPathWalk(QStringView data, const Matrix2 &transform, SvgPathBuilder &builder,
                 QString *errorMessage)
{
    SvgPathTokens tokens(data);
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
        float v[7] = {};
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
                const Point2 p = builder.current();
                // A curve that stays on its start point draws nothing.
                if (!(at(0) == p && at(2) == p && at(4) == p))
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
                const Point2 c1(p0.x + 2.0f * (q.x - p0.x) / 3.0f,
                                p0.y + 2.0f * (q.y - p0.y) / 3.0f);
                const Point2 c2(end.x + 2.0f * (q.x - end.x) / 3.0f,
                                end.y + 2.0f * (q.y - end.y) / 3.0f);
                builder.cubicTo(c1, c2, end);
            }
            break;
        }
        case 'A': {
            bool largeArc = false;
            bool sweep = false;
            ok = readArgs(3) && tokens.readFlag(largeArc) && tokens.readFlag(sweep)
                && tokens.readNumber(v[3]) && tokens.readNumber(v[4]);
            if (ok)
                svgArcTo(builder, transform, v[0], v[1], v[2], largeArc, sweep,
                         Point2(origin.x + v[3], origin.y + v[4]));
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
    return true;
}

} // namespace

bool SvgPathParser::Parse(QStringView data, const Matrix2 &transform, PathShape &path,
                          QString *errorMessage)
{
    SvgPathBuilder builder;
    if (!svgPathWalk(data, transform, builder, errorMessage))
        return false;
    builder.appendTo(path, transform);
    path.SetFlags(ShapeFlag::ChangedMask | ShapeFlag::ContentChangedMask);
    return true;
}

std::vector<std::unique_ptr<PathShape>> SvgPathParser::ReadSubpaths(QStringView data,
                                                                    const Matrix2 &transform)
{
    SvgPathBuilder builder;
    svgPathWalk(data, transform, builder, nullptr);
    return builder.splitAtMoves(transform);
}
