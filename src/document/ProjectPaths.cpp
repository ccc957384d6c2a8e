#include "Project.h"

#include "Core_ProjectXml.h"
#include "LoadingErrors.h"

#include "shapes/PathShape.h"

#include <cmath>
#include <cstdlib>

namespace {

// Number tokens are short; a longer one is not a number of ours.
constexpr int PathTokenMaxLength = 31;

bool pathVertTerminator(char c) { return c == 'S' || c == 'T' || c == 'V' || c == 'c' || c == ' '; }
bool pathPrimTerminator(char c) { return c == ' ' || c == 'B' || c == 'L' || c == 'N' || c == 'V'; }

// Reads a float token at pos (advancing past it). Non-finite values become
// 0 and set nonFinite.
float pathReadFloat(const QByteArray &text, qsizetype &pos, bool &nonFinite)
{
    const qsizetype start = pos;
    while (pos < text.size() && !pathVertTerminator(text.at(pos)))
        ++pos;
    const qsizetype length = pos - start;
    if (length == 0 || length > PathTokenMaxLength)
        return 0.0f;
    char buffer[PathTokenMaxLength + 1];
    memcpy(buffer, text.constData() + start, size_t(length));
    buffer[length] = '\0';
    bool ok = false;
    const float value = QByteArrayView(buffer, length).toFloat(&ok);
    if (!ok) {
        // Leading numeric part, as the C conversion would take it.
        const float partial = std::strtof(buffer, nullptr);
        if (std::isfinite(partial))
            return partial;
        nonFinite = true;
        return 0.0f;
    }
    if (!std::isfinite(value)) {
        nonFinite = true;
        return 0.0f;
    }
    return value;
}

int32_t pathReadInt(const QByteArray &text, qsizetype &pos)
{
    const qsizetype start = pos;
    while (pos < text.size() && !pathPrimTerminator(text.at(pos)))
        ++pos;
    const qsizetype length = std::min<qsizetype>(pos - start, PathTokenMaxLength);
    char buffer[PathTokenMaxLength + 1];
    memcpy(buffer, text.constData() + start, size_t(length));
    buffer[length] = '\0';
    const long long value = std::strtoll(buffer, nullptr, 10);
    return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

void pathSkipSpace(const QByteArray &text, qsizetype &pos)
{
    if (pos < text.size() && text.at(pos) == ' ')
        ++pos;
}

} // namespace

void Project::ReadVertListFor(const QByteArray &text, PathShape *path, qint64 line)
{
    if (!path)
        return;
    QList<VERT> &verts = path->verts;
    VERT pending(0.0f, 0.0f);
    pending.c0x = pending.c1x = 0.0f;
    bool open = false;
    bool nonFinite = false;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        const char c = text.at(pos);
        if (c == 'S') {
            pending.sm = 1;
            ++pos;
        } else if (c == 'c') {
            if (pos + 1 >= n || (text.at(pos + 1) != '0' && text.at(pos + 1) != '1')) {
                ++pos;
                continue;
            }
            const char which = text.at(pos + 1);
            const char axis = pos + 2 < n ? text.at(pos + 2) : '\0';
            if (axis != 'x' && axis != 'y') {
                pos += 2;
                continue;
            }
            pos += 3;
            pathSkipSpace(text, pos);
            const float value = pathReadFloat(text, pos, nonFinite);
            if (which == '0')
                (axis == 'x' ? pending.c0x : pending.c0y) = value;
            else
                (axis == 'x' ? pending.c1x : pending.c1y) = value;
        } else if (c == 'V') {
            if (open) {
                if (verts.size() >= MaxPathVertices)
                    break;
                verts.append(pending);
                pending = VERT(0.0f, 0.0f);
                pending.c0x = pending.c1x = 0.0f;
            }
            ++pos;
            pathSkipSpace(text, pos);
            pending.vx = pathReadFloat(text, pos, nonFinite);
            pathSkipSpace(text, pos);
            pending.vy = pathReadFloat(text, pos, nonFinite);
            open = true;
        } else {
            ++pos;
        }
    }
    if (open && verts.size() < MaxPathVertices)
        verts.append(pending);
    if (nonFinite)
        Core_LoadingErrors::Add(
            QStringLiteral("Error: non-finite path coordinate replaced by 0 (line %1)").arg(line));
    if (pos < n)
        Core_LoadingErrors::Add(QStringLiteral("Error: path has more than %1 vertices (line %2)")
                                    .arg(MaxPathVertices)
                                    .arg(line));
}

void Project::ReadPrimListFor(const QByteArray &text, PathShape *path, qint64 line)
{
    if (!path)
        return;
    QList<PRIM> &prims = path->prims;
    const int n = int(path->verts.size());
    if (text == "LineOpen") {
        prims.reserve(prims.size() + std::max(n - 1, 0));
        for (int i = 0; i + 1 < n; ++i)
            prims.append(PRIM(PRIM_LINE, i, i + 1));
        return;
    }
    if (text == "LineClosed") {
        // No vertices, no primitives: a line (-1, 0) would index nothing.
        if (n == 0)
            return;
        prims.reserve(prims.size() + n);
        for (int i = 1; i < n; ++i)
            prims.append(PRIM(PRIM_LINE, i - 1, i));
        prims.append(PRIM(PRIM_LINE, n - 1, 0));
        return;
    }
    qsizetype pos = 0;
    const qsizetype size = text.size();
    bool capped = false;
    while (pos < size) {
        const char c = text.at(pos);
        if (c != 'B' && c != 'L') {
            ++pos;
            continue;
        }
        ++pos;
        pathSkipSpace(text, pos);
        const int32_t p0 = pathReadInt(text, pos);
        pathSkipSpace(text, pos);
        const int32_t p1 = pathReadInt(text, pos);
        if (prims.size() >= MaxPathPrimitives) {
            capped = true;
            break;
        }
        prims.append(PRIM(c == 'B' ? PRIM_BEZIER : PRIM_LINE, p0, p1));
    }
    if (capped)
        Core_LoadingErrors::Add(QStringLiteral("Error: path has more than %1 primitives (line %2)")
                                    .arg(MaxPathPrimitives)
                                    .arg(line));
}

bool Project::DropBadPrimitives(PathShape *path, qint64 line)
{
    if (!path)
        return false;
    const int n = int(path->verts.size());
    bool bad = false;
    for (const PRIM &p : std::as_const(path->prims)) {
        if (p.p0 < 0 || p.p0 >= n || p.p1 < 0 || p.p1 >= n) {
            bad = true;
            break;
        }
    }
    if (!bad)
        return false;
    QList<PRIM> kept;
    kept.reserve(path->prims.size());
    for (const PRIM &p : std::as_const(path->prims)) {
        if (p.p0 >= 0 && p.p0 < n && p.p1 >= 0 && p.p1 < n)
            kept.append(p);
    }
    static_cast<QList<PRIM> &>(path->prims) = kept;
    Core_LoadingErrors::Add(QStringLiteral("Error: prim uses bad vert index (line %1)").arg(line));
    return true;
}

QString Project::VertListText(const QList<VERT> &verts)
{
    using Core_ProjectXml::RealG8;
    QString text;
    text.reserve(verts.size() * 25);
    for (const VERT &v : verts) {
        text += QLatin1Char('V');
        text += RealG8(v.vx);
        text += QLatin1Char(' ');
        text += RealG8(v.vy);
        if (v.c0x != 0.0f)
            text += QLatin1String("c0x") + RealG8(v.c0x);
        if (v.c0y != 0.0f)
            text += QLatin1String("c0y") + RealG8(v.c0y);
        if (v.c1x != 0.0f)
            text += QLatin1String("c1x") + RealG8(v.c1x);
        if (v.c1y != 0.0f)
            text += QLatin1String("c1y") + RealG8(v.c1y);
        if (v.sm)
            text += QLatin1Char('S');
    }
    return text;
}

QString Project::PrimListText(const QList<PRIM> &prims, int vertexCount)
{
    const int n = int(prims.size());
    auto allChained = [&]() {
        for (int i = 0; i < n; ++i) {
            const PRIM &p = prims.at(i);
            if (p.T != PRIM_LINE)
                return false;
            // Exact indices: the direction-blind PRIM comparison is not wanted here.
            const bool last = i == n - 1;
            if (p.p0 != i || (!last && p.p1 != i + 1))
                return false;
        }
        return true;
    };
    if (n >= 1 && vertexCount == n && allChained() && prims.at(n - 1).p1 == 0)
        return QStringLiteral("LineClosed");
    if (vertexCount == n + 1 && allChained() && (n == 0 || prims.at(n - 1).p1 == n))
        return QStringLiteral("LineOpen");
    QString text;
    text.reserve(n * 8);
    for (const PRIM &p : prims) {
        if (p.T == PRIM_LINE)
            text += QLatin1Char('L');
        else if (p.T == PRIM_BEZIER)
            text += QLatin1Char('B');
        text += QString::number(p.p0);
        text += QLatin1Char(' ');
        text += QString::number(p.p1);
    }
    return text;
}
