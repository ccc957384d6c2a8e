// Editing the arrangement's owners: merging or erasing selected faces,
// trimming edge runs out of outlines, and putting a saved owner list back.
// The geometry never changes; retired owners stay in the list (not alive) so
// owner indices stay valid for the tool's saved steps.

#include "PlanarArrangement.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Sets are walked in ascending order, so results do not depend on hashing.
QList<int> arrangementSortedValues(const QSet<int> &set)
{
    QList<int> list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QSet<int> arrangementValidIndices(const QSet<int> &set, qsizetype count)
{
    QSet<int> valid;
    for (const int i : set) {
        if (i >= 0 && i < count)
            valid.insert(i);
    }
    return valid;
}

} // namespace

bool PlanarArrangement::BordersSelection(int edge, const QSet<int> &selected) const
{
    return selected.contains(FaceOfHalfEdge(2 * edge))
        || selected.contains(FaceOfHalfEdge(2 * edge + 1));
}

PlanarArrangement::CommitResult PlanarArrangement::Commit(const QSet<int> &selected, bool makeArea)
{
    CommitResult result;
    // The outside (-1) or a stale face number is never part of a selection.
    const QSet<int> selection = arrangementValidIndices(selected, faces.size());
    if (selection.isEmpty())
        return result;

    const int ownersBefore = int(owners.size());
    for (int o = 0; o < ownersBefore; ++o) {
        const Owner &owner = owners[o];
        if (!owner.alive)
            continue;
        const bool hit = owner.faces.intersects(selection);
        const bool touches = std::any_of(owner.chainEdges.cbegin(), owner.chainEdges.cend(),
                                         [&](int e) { return BordersSelection(e, selection); });
        if (hit)
            result.areaHits.append(o);
        if (hit || touches)
            result.consumed.append(o);
    }

    QSet<int> keptEdges;
    for (int o = 0; o < ownersBefore; ++o) {
        if (owners[o].alive && !result.consumed.contains(o))
            keptEdges.unite(owners[o].edges);
    }

    QList<QSet<int>> remainingFaces;
    QList<QSet<int>> remainingChains;
    for (const int o : std::as_const(result.consumed)) {
        Owner &owner = owners[o];
        remainingFaces.append(owner.faces - selection);
        QSet<int> chains;
        for (const int e : std::as_const(owner.chainEdges)) {
            if (!BordersSelection(e, selection))
                chains.insert(e);
        }
        remainingChains.append(chains);
        owner.alive = false;
    }

    if (makeArea)
        AddAreaOwners(selection, -1, keptEdges, result);
    const QList<int> consumed = result.consumed;
    for (qsizetype i = 0; i < consumed.size(); ++i) {
        const qsizetype firstNew = owners.size();
        AddChainOwners(remainingChains[i], consumed[i], result);
        for (qsizetype k = firstNew; k < owners.size(); ++k)
            keptEdges.unite(owners[k].edges);
    }
    for (qsizetype i = 0; i < consumed.size(); ++i)
        AddAreaOwners(remainingFaces[i], consumed[i], keptEdges, result);
    UpdateEdgeOwners();

    // An untouched outline that borders the selection and whose every edge is
    // now drawn by other live owners as well would only repeat them. Its
    // faces must be covered by others too: a shape that fills the hole of a
    // merged area repeats the hole's outline but not its own area.
    for (int o = 0; o < ownersBefore; ++o) {
        Owner &owner = owners[o];
        if (!owner.alive || owner.edges.isEmpty())
            continue;
        bool borders = false;
        bool repeated = true;
        for (const int e : std::as_const(owner.edges)) {
            borders = borders || BordersSelection(e, selection);
            repeated = repeated && edges[e].owners.size() >= 2;
        }
        if (!borders || !repeated || !FacesCoveredByOthers(o))
            continue;
        owner.alive = false;
        for (const int e : std::as_const(owner.edges))
            edges[e].owners.removeAll(o);
        result.consumed.append(o);
    }
    UpdateRegions();
    return result;
}

bool PlanarArrangement::FacesCoveredByOthers(int owner) const
{
    for (const int f : owners[owner].faces) {
        bool covered = false;
        for (qsizetype o = 0; o < owners.size() && !covered; ++o)
            covered = o != owner && owners[o].alive && owners[o].faces.contains(f);
        if (!covered)
            return false;
    }
    return true;
}

PlanarArrangement::CommitResult PlanarArrangement::Trim(const QList<int> &edgeList)
{
    CommitResult result;
    QSet<int> given;
    for (const int e : edgeList) {
        if (e >= 0 && e < edges.size())
            given.insert(e);
    }
    if (given.isEmpty())
        return result;
    for (qsizetype o = 0; o < owners.size(); ++o) {
        if (owners[o].alive && owners[o].edges.intersects(given))
            result.consumed.append(int(o));
    }
    QList<QSet<int>> remaining;
    for (const int o : std::as_const(result.consumed)) {
        remaining.append(owners[o].edges - given);
        owners[o].alive = false;
    }
    for (qsizetype i = 0; i < remaining.size(); ++i)
        AddChainOwners(remaining[i], result.consumed[i], result);
    UpdateEdgeOwners();
    UpdateRegions();
    return result;
}

void PlanarArrangement::RestoreOwners(const QList<Owner> &saved)
{
    owners = saved;
    UpdateEdgeOwners();
    UpdateRegions();
}

void PlanarArrangement::AddAreaOwners(const QSet<int> &faceSet, int origin, QSet<int> &keptEdges,
                                      CommitResult &result)
{
    QSet<int> remaining = arrangementValidIndices(faceSet, faces.size());
    const QList<int> order = arrangementSortedValues(remaining);
    const qsizetype halfEdgeCount = edges.size() * 2;
    for (const int seed : order) {
        if (!remaining.remove(seed))
            continue;
        QList<int> group { seed };
        QSet<int> inGroup { seed };
        for (qsizetype g = 0; g < group.size(); ++g) {
            for (const int l : std::as_const(faces[group[g]].loops)) {
                for (const int h : std::as_const(loops[l].halfEdges)) {
                    const int other = FaceOfHalfEdge(h ^ 1);
                    if (remaining.remove(other)) {
                        group.append(other);
                        inGroup.insert(other);
                    }
                }
            }
        }

        QList<int> boundary;
        QSet<int> onBoundary;
        for (const int f : std::as_const(group)) {
            for (const int l : std::as_const(faces[f].loops)) {
                for (const int h : std::as_const(loops[l].halfEdges)) {
                    if (!inGroup.contains(FaceOfHalfEdge(h ^ 1))) {
                        boundary.append(h);
                        onBoundary.insert(h);
                    }
                }
            }
        }

        // A group bounded only by outlines that other owners keep (another
        // shape inside the origin) is that other shape's, not the origin's.
        if (origin >= 0) {
            if (origin >= owners.size())
                continue;
            const QSet<int> &originEdges = owners[origin].edges;
            const bool ownBoundary = std::any_of(boundary.cbegin(), boundary.cend(), [&](int h) {
                return originEdges.contains(h / 2) && !keptEdges.contains(h / 2);
            });
            if (!ownBoundary)
                continue;
        }

        Owner owner;
        owner.faces = inGroup;
        owner.closed = true;
        QSet<int> traced;
        double largest = -std::numeric_limits<double>::max();
        for (const int start : std::as_const(boundary)) {
            if (traced.contains(start))
                continue;
            QList<int> walk;
            int current = start;
            for (;;) {
                walk.append(current);
                traced.insert(current);
                owner.edges.insert(current / 2);
                // Turn around the end vertex past the group's inner edges.
                int x = current;
                int found = -1;
                for (qsizetype step = 0; step <= halfEdgeCount; ++step) {
                    const int n = next[x];
                    if (onBoundary.contains(n)) {
                        found = n;
                        break;
                    }
                    x = n ^ 1;
                }
                if (found == -1 || found == start || walk.size() > boundary.size())
                    break;
                current = found;
            }
            QPolygonF polygon;
            for (const int h : std::as_const(walk))
                AppendHalfEdgePoints(h, polygon);
            const double twiceArea = ShoelaceSum(polygon);
            if (twiceArea > largest) {
                largest = twiceArea;
                owner.loops.prepend(walk);
            } else {
                owner.loops.append(walk);
            }
        }
        keptEdges.unite(owner.edges);
        result.added.append({ int(owners.size()), origin });
        owners.append(std::move(owner));
    }
}

void PlanarArrangement::AddChainOwners(const QSet<int> &edgeSet, int origin, CommitResult &result)
{
    const QList<int> chainEdges
        = arrangementSortedValues(arrangementValidIndices(edgeSet, edges.size()));
    if (chainEdges.isEmpty())
        return;
    QMap<int, QList<int>> leaving; // vertex -> chain half-edges leaving it
    for (const int e : chainEdges) {
        leaving[edges[e].from].append(2 * e);
        leaving[edges[e].to].append(2 * e + 1);
    }

    QHash<int, int> partner;
    struct Candidate {
        double angle;
        int a;
        int b;
    };
    QList<Candidate> candidates;
    for (auto it = leaving.cbegin(); it != leaving.cend(); ++it) {
        const QList<int> &here = it.value();
        if (here.size() == 2) {
            partner.insert(here[0], here[1]);
            partner.insert(here[1], here[0]);
            continue;
        }
        candidates.clear();
        for (qsizetype i = 0; i < here.size(); ++i) {
            const DPoint2 da = TangentOf(here[i]).Normalized();
            for (qsizetype j = i + 1; j < here.size(); ++j) {
                const DPoint2 db = TangentOf(here[j]).Normalized();
                const double angle = std::acos(std::clamp(-da.Dot(db), -1.0, 1.0));
                if (angle < ArrangementChainTurnLimit)
                    candidates.append({ angle, here[i], here[j] });
            }
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate &x, const Candidate &y) { return x.angle < y.angle; });
        for (const Candidate &c : std::as_const(candidates)) {
            if (partner.contains(c.a) || partner.contains(c.b))
                continue;
            partner.insert(c.a, c.b);
            partner.insert(c.b, c.a);
        }
    }

    QSet<int> visited;
    QList<QList<int>> chains;
    for (auto it = leaving.cbegin(); it != leaving.cend(); ++it) {
        for (const int h : it.value()) {
            if (!partner.contains(h) && !visited.contains(h / 2))
                chains.append(TraceChain(h, partner, visited));
        }
    }
    for (const int e : chainEdges) {
        if (!visited.contains(e))
            chains.append(TraceChain(2 * e, partner, visited));
    }

    for (const QList<int> &chain : std::as_const(chains)) {
        Owner owner;
        for (const int h : chain)
            owner.edges.insert(h / 2);
        owner.loops = { chain };
        owner.closed = DestinationOf(chain.last()) == OriginOf(chain.first());
        if (owner.closed)
            owner.faces = EnclosedFaces(owner.edges);
        else
            owner.chainEdges = owner.edges;
        result.added.append({ int(owners.size()), origin });
        owners.append(std::move(owner));
    }
}

QList<int> PlanarArrangement::TraceChain(int start, const QHash<int, int> &partner,
                                         QSet<int> &visited) const
{
    QList<int> chain;
    int h = start;
    for (;;) {
        chain.append(h);
        visited.insert(h / 2);
        const auto found = partner.constFind(h ^ 1);
        if (found == partner.constEnd() || visited.contains(found.value() / 2))
            break;
        h = found.value();
    }
    return chain;
}
