// The cut palette of the main window: its colours, its 32 layers, its
// buttons and what pressing one does.
#include "MainWindow.h"

#include "Core_CutPalette.h"
#include "Ui_MainWindow.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "document/OperationsManager.h"
#include "settings/Preferences.h"
#include "shapes/GroupShape.h"
#include "shapes/Shape.h"
#include "shapes/ShapeTypes.h"
#include "undo/UndoCutIndexRecords.h"
#include "undo/UndoSystem.h"
#include "ui/kit/Core_Message.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

namespace {

constexpr int PaletteSlots = 32;
constexpr int FirstToolSlot = 30;
constexpr int LayerKindCut = 1;
constexpr int LayerKindTool = 2;
constexpr int PaletteIconPx = 18;

bool hasManualTabs(Shape *shape)
{
    const bool preview = shape->HasFlag(ShapeFlag::tabsPreview);
    const bool manual
        = shape->HasFlag(preview ? ShapeFlag::previewCustomTabs : ShapeFlag::customTabs);
    if (manual && !shape->Tabs(false, false).isEmpty())
        return true;
    if (shape->GetType() == ShapeType::Group) {
        for (Shape *child : static_cast<GroupShape *>(shape)->GetAllChildren())
            if (hasManualTabs(child))
                return true;
    }
    return false;
}

} // namespace

void MainWindow::InitCutList()
{
    Core_CutPalette::SetActiveCutButton(-1);
    const Preferences *prefs = Globs::Prefs();
    if (prefs && prefs->UseThemeLayerPalette)
        Core_CutPalette::LoadThemeColors();
    else
        LoadDefaultCutColors();
    SetupCuts();
}

void MainWindow::SetupCuts()
{
    // The layers live for the whole run: projects point into them.
    qDeleteAll(m_paletteLayers);
    m_paletteLayers.clear();
    ENG.layers.clear();
    for (int slot = 0; slot < PaletteSlots; ++slot) {
        auto *layer = new Layer(slot, slot < FirstToolSlot ? LayerKindCut : LayerKindTool);
        layer->color = Core_CutPalette::PaletteColor(slot);
        m_paletteLayers.append(layer);
        ENG.layers.append(layer);
    }
    QList<QAction *> actions;
    for (QAction *action : m_ui->tbCutPalette->actions())
        if (!action->isSeparator())
            actions.append(action);
    Core_CutPalette::SetPaletteActions(actions);
    for (int slot = 0; slot < actions.size(); ++slot) {
        QAction *action = actions.at(slot);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, slot] { CutTriggered(slot); });
    }
    SetupCutColors();
}

void MainWindow::LoadThemeCutColors() { Core_CutPalette::LoadThemeColors(); }

void MainWindow::LoadDefaultCutColors() { Core_CutPalette::LoadPaletteFile(); }

void MainWindow::UpdateCutColors()
{
    for (int slot = 0; slot < std::min<int>(PaletteSlots, int(ENG.layers.size())); ++slot)
        if (Layer *layer = ENG.layers.at(slot))
            layer->color = Core_CutPalette::PaletteColor(slot);
    SetupCutColors();
}

void MainWindow::SetupCutColors()
{
    for (int slot = 0; slot < PaletteSlots; ++slot) {
        QAction *action = Core_CutPalette::PaletteAction(slot);
        if (!action)
            continue;
        const qreal ratio = devicePixelRatioF();
        QPixmap swatch(QSize(PaletteIconPx, PaletteIconPx) * ratio);
        swatch.setDevicePixelRatio(ratio);
        swatch.fill(Qt::transparent);
        {
            QPainter painter(&swatch);
            painter.setPen(QColor(64, 64, 64));
            painter.setBrush(Core_CutPalette::PaletteColor(slot));
            painter.drawRect(QRectF(0.5, 0.5, PaletteIconPx - 1, PaletteIconPx - 1));
        }
        action->setIcon(QIcon(swatch));
    }
}

void MainWindow::SetActiveCutButton(int slot) { Core_CutPalette::SetActiveCutButton(slot); }

void MainWindow::CutTriggered(int slot)
{
    if (paletteResetting)
        return;
    Layer *layer = Core_CutPalette::GetLayer(slot);
    QList<Shape *> shapes;
    for (Shape *shape : m_mainSelection.Shapes())
        if (!shape->HasFlag(ShapeFlag::locked))
            shapes.append(shape);

    const bool toolLayer = slot >= FirstToolSlot || (layer && layer->kind == LayerKindTool);
    if (toolLayer && !shapes.isEmpty()) {
        bool abandon = false;
        bool tabsAsked = false;
        for (Shape *shape : std::as_const(shapes)) {
            if (shape->GetType() == ShapeType::Bitmap) {
                abandon = true;
                break;
            }
            if (!ENG.operations->GetOperationsForShape(shape, false).isEmpty()) {
                Core_Message::ShowError(tr("Switch to Tool layer"),
                                        tr("One of the selected shapes is assigned to an "
                                           "Operation and cannot be added to a Tool layer."),
                                        false, false, this);
                abandon = true;
                break;
            }
            if (!tabsAsked && hasManualTabs(shape)) {
                tabsAsked = true;
                if (!Core_Message::ShowWarn(
                        tr("Switch to Tool layer"),
                        tr("You have manually placed tabs on the selected shapes and switching "
                           "to a Tool layer will cause those tabs to be lost. Are you sure?"),
                        true, false, this)) {
                    abandon = true;
                    break;
                }
            }
        }
        if (abandon) {
            paletteResetting = true;
            if (QAction *pressed = Core_CutPalette::PaletteAction(slot))
                pressed->setChecked(false);
            if (QAction *current
                = Core_CutPalette::PaletteAction(Core_CutPalette::ActiveCutButton()))
                current->setChecked(true);
            paletteResetting = false;
            return;
        }
    }
    Globs::Undo()->AddUndo(new UndoChangeCutIndex(Core_CutPalette::ActiveCutButton(), slot, shapes,
                                                  layer && layer->kind == LayerKindTool));
}
