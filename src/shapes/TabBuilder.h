#pragma once

#include "core/Point2.h"

#include <QHash>
#include <QList>

class PathShape;
class Shape;

// Places automatic tabs along the outlines of a list of shapes, either at a
// fixed spacing (optionally with a minimum and a maximum number per outline)
// or as a fixed number per outline spread evenly. The tabs go into each
// shape's active list: the preview list while the shape previews tabs, so
// the tab wizard can show them and drop them again.
class TabBuilder {
public:
    TabBuilder() = default;
    ~TabBuilder();
    TabBuilder(const TabBuilder &) = delete;
    TabBuilder &operator=(const TabBuilder &) = delete;

    // Stores the settings and a copy of the list (the shapes are not owned).
    // useSpacing: tabs every `spacing` along an outline, with count the
    // least number per outline and maximumCount, when limitMaximum is set,
    // the most; otherwise count tabs per outline spread evenly. skipInner:
    // only outlines inside no other outline of the list get tabs.
    void SetupCNC(const QList<Shape *> &shapes, bool useSpacing, float spacing, int count,
                  int maximumCount, bool limitMaximum, bool skipInner);
    // Replaces the shapes' active tab lists by the generated tabs.
    void Generate();
    // Deletes the flattened outlines of the last Generate.
    void Release();

    // The flattened outlines of the last Generate (owned by the builder) and
    // the shape each came from.
    const QList<PathShape *> &Paths() const { return m_paths; }
    Shape *SourceOf(const PathShape *path) const { return m_pathSources.value(path, nullptr); }

private:
    // The tab points along a flat path (design coordinates): the first at
    // offset from its start (at the start for 0), then every spacing.
    static QList<Point2> TabPointsAlong(PathShape *path, float spacing, float offset,
                                        double length);

    QList<Shape *> m_shapes;
    QList<PathShape *> m_paths;
    QHash<const PathShape *, Shape *> m_pathSources;
    bool m_skipInner = false;
    bool m_useSpacing = true;
    float m_spacing = 50.0f;
    int m_count = -1;
    int m_maximumCount = -1;
    bool m_limitMaximum = false;
};

// Near the path's start the last tab is dropped unless at least a full
// spacing less this lies between it and the first tab (mm).
inline constexpr float TabWrapSlackMm = 0.001f;
