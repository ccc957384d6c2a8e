#pragma once

#include "undo/UndoNode.h"

#include "core/Point2.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class CutSetting;
class Layer;
class Shape;
class UndoChangeCutSetting_cnc;

// Records of operation priorities and settings, shape tabs, the material
// height and layer flags. Shapes, operations and layers belong to the
// project, the operations manager and the palette.

// Sets the priorities of several operations at once.
class UndoChangeCutPriority_Bulk : public UndoNode {
public:
    UndoChangeCutPriority_Bulk(const QList<CutSetting *> &ops, const QList<int> &priorities);
    QString GetName() const override { return QStringLiteral("Sort Layer Order"); }
    void Undo() override;
    void Redo() override;

private:
    void apply(const QList<int> &priorities);

    QList<CutSetting *> m_ops;
    QList<int> m_new;
    QList<int> m_old;
};

// Exchanges an operation's settings with held ones: all of them (the whole
// kind) or, partially, output flags, colour, vacuum, coolant and tool.
class UndoReplaceCutSetting : public UndoNode {
public:
    UndoReplaceCutSetting(CutSetting *op, const CutSetting &source, bool partial);
    ~UndoReplaceCutSetting() override;
    QString GetName() const override { return QStringLiteral("Change cut settings"); }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    void Swap();

private:
    CutSetting *m_op;
    std::unique_ptr<CutSetting> m_held;
    bool m_partial;
};

// One tab edit of a shape; enabling or disabling the operation's tabs
// travels with it.
class UndoChangeTabs : public UndoNode {
public:
    enum TABCHANGE : int32_t {
        AddTab = 0,
        RemoveTab = 1,
        RemoveAll = 2,
        SetAuto = 3,
        SetManual = 4,
        Backup = 5,
        Wizard = 6,
    };

    UndoChangeTabs(Shape *shape, TABCHANGE change, const Point2 &point = Point2(),
                   bool unused = false);
    UndoChangeTabs(Shape *shape, const QList<Point2> &tabs);
    ~UndoChangeTabs() override;
    QString GetName() const override;
    void Undo() override;
    void Redo() override;
    void EnableTabs(bool enabled);

private:
    Shape *m_shape;
    QList<Point2> m_oldTabs;
    bool m_manualBefore;
    Point2 m_point;
    TABCHANGE m_change;
    QList<Point2> m_wizardTabs;
    std::unique_ptr<UndoChangeCutSetting_cnc> m_nested;
};

// Switches shapes between automatic and manual tabs.
class UndoChangeTabType : public UndoNode {
public:
    UndoChangeTabType(const QList<Shape *> &shapes, bool automatic);
    QString GetName() const override { return QStringLiteral("Change tab type"); }
    void Undo() override;
    void Redo() override;

private:
    QList<Shape *> m_shapes;
    bool m_automatic;
    bool m_oldAutomatic;
    QMap<Shape *, QList<Point2>> m_savedTabs;
};

class UndoEditMaterialHeight : public UndoNode {
public:
    UndoEditMaterialHeight(float newHeightMm, float oldHeightMm);
    QString GetName() const override { return QStringLiteral("Set Material Height"); }
    void Undo() override { apply(m_old); }
    void Redo() override { apply(m_new); }

private:
    static void apply(float heightMm);

    float m_old;
    float m_new;
};

// A layer's hidden (0) or fade (1) flag.
class UndoChangeLayer : public UndoNode {
public:
    enum LAY_PROP : int32_t { Hide = 0, Fade = 1 };
    UndoChangeLayer(Layer *layer, LAY_PROP property, bool value);
    QString GetName() const override;
    void Undo() override { ApplyValue(m_old); }
    void Redo() override { ApplyValue(m_new); }
    void ApplyValue(bool value);

private:
    Layer *m_layer;
    LAY_PROP m_property;
    bool m_old = false;
    bool m_new;
};
