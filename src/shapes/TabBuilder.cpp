#include "TabBuilder.h"

#include "shapes/OutputTolerance.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include "geometry/PathTree.h"
#include "geometry/PathWalker.h"
#include "shapes/ShapeWorldTransform.h"

#include <cmath>
#include <memory>

TabBuilder::~TabBuilder() { Release(); }

void TabBuilder::SetupCNC(const QList<Shape *> &shapes, bool useSpacing, float spacing, int count,
                          int maximumCount, bool limitMaximum, bool skipInner)
{
    Release();
    m_shapes = shapes;
    m_useSpacing = useSpacing;
    m_spacing = spacing;
    m_count = count;
    m_maximumCount = maximumCount;
    m_limitMaximum = limitMaximum;
    m_skipInner = skipInner;
}

void TabBuilder::Release()
{
    qDeleteAll(m_paths);
    m_paths.clear();
    m_pathSources.clear();
}

void TabBuilder::Generate()
{
    for (Shape *shape : std::as_const(m_shapes)) {
        if (shape)
            (shape->HasFlag(ShapeFlag::tabsPreview) ? shape->previewTabs : shape->tabs).clear();
    }
    if (m_useSpacing ? !(m_spacing > 0.0f) : m_count < 1)
        return;

    Release();
    const float tolerance = OutputToleranceMm();
    for (Shape *shape : std::as_const(m_shapes)) {
        if (!shape)
            continue;
        QList<PathShape *> flat;
        shape->Flatten(flat, tolerance, Matrix2::ident);
        for (PathShape *path : std::as_const(flat)) {
            m_pathSources.insert(path, shape);
            m_paths.append(path);
        }
    }

    std::unique_ptr<PathTree> tree;
    if (m_skipInner) {
        tree = std::make_unique<PathTree>();
        tree->BuildFrom(QList<Shape *>(m_paths.cbegin(), m_paths.cend()), false, false, false,
                        nullptr, 0, 0);
    }

    for (PathShape *path : std::as_const(m_paths)) {
        Shape *source = m_pathSources.value(path);
        QList<Point2> points;
        const PathTree::INFO *entry = tree ? tree->Find(path) : nullptr;
        if (!(entry && entry->depth > 0)) {
            const double length = path->Length(nullptr);
            double spacing = m_spacing;
            double offset = 0.0;
            // A forced spacing spreads the tabs evenly, half a spacing from the start.
            const auto spreadEvenly = [&](int tabs) {
                spacing = length / tabs;
                offset = spacing / 2.0;
                return spacing > 0.0;
            };
            if (!m_useSpacing) {
                if (!spreadEvenly(m_count))
                    continue;
            } else if (m_count > 1 || m_limitMaximum) {
                if (m_count > std::floor(length / spacing)) {
                    if (m_count > 0 && !spreadEvenly(m_count))
                        continue;
                } else if (m_limitMaximum && m_maximumCount < std::ceil(length / spacing)) {
                    if (m_maximumCount >= 1 && !spreadEvenly(m_maximumCount))
                        continue;
                }
            }
            points = TabPointsAlong(path, float(spacing), float(offset), length);
        }

        const Matrix2 toShape = GetShapeWorldTransform(source).Inverse();
        const bool preview = source->HasFlag(ShapeFlag::tabsPreview);
        QList<Point2> &list = preview ? source->previewTabs : source->tabs;
        for (const Point2 &p : std::as_const(points))
            list.append(toShape.Map(p));
        source->ClearFlags((preview ? ShapeFlag::previewCustomTabs : ShapeFlag::customTabs)
                           | ShapeFlag::tabsDirty);
    }
}

QList<Point2> TabBuilder::TabPointsAlong(PathShape *path, float spacing, float offset,
                                         double length)
{
    QList<Point2> points;
    PathWalker walker;
    walker.SetShape(path);
    float lastDistance = 0.0f;
    if (offset == 0.0f) {
        Point2 start;
        walker.GetPoint(start);
        points.append(start);
    }
    if (!walker.AdvanceBy(offset > 0.0f ? offset : spacing, false))
        return points;
    for (;;) {
        Point2 p;
        walker.GetPoint(p);
        points.append(p);
        lastDistance = walker.walkedDist;
        const int index = walker.primIndex;
        const float t = walker.primT;
        const float inPrim = walker.primDist;
        if (!walker.AdvanceBy(spacing, false))
            break;
        // A spacing too small to move the cursor would repeat the point forever.
        if (walker.primIndex == index && walker.primT == t && walker.primDist == inPrim)
            break;
    }
    // The last tab would sit closer to the first than one spacing across the start.
    if (points.size() >= 2
        && double(spacing) > double(offset) + (length - double(lastDistance)) + TabWrapSlackMm)
        points.removeLast();
    return points;
}
