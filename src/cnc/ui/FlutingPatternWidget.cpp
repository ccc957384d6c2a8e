#include "cnc/ui/FlutingPatternWidget.h"

#include "cnc/tools/cncFluteDraw.h"
#include "cnc/ui/CNCOperationWidget.h"

#include "core/Globs.h"
#include "core/UnitConv.h"
#include "ui/widgets/QNumEntry.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

bool sameRamp(const Cut_Flute::FLUTE &a, const Cut_Flute::FLUTE &b)
{
    return a.shape == b.shape && a.lengthType == b.lengthType && a.percent == b.percent
        && a.length == b.length;
}

} // namespace

FlutingPatternWidget::FlutingPatternWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FlutingPatternWidget"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(tr("Fluting Pattern"), this);
    outer->addWidget(group);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    auto *grid = new QGridLayout(group);
    m_grid = grid;
    entryShape = new QComboBox(this);
    entryShape->setObjectName(QStringLiteral("cbEntryShape"));
    exitShape = new QComboBox(this);
    exitShape->setObjectName(QStringLiteral("cbExitShape"));
    entryUnit = new QComboBox(this);
    entryUnit->setObjectName(QStringLiteral("cbEntryUnit"));
    exitUnit = new QComboBox(this);
    exitUnit->setObjectName(QStringLiteral("cbExitUnit"));
    entryValue = new QNumEntry(this);
    entryValue->setObjectName(QStringLiteral("neEntryValue"));
    exitValue = new QNumEntry(this);
    exitValue->setObjectName(QStringLiteral("neExitValue"));
    flatPercent = new QLabel(this);
    flatPercent->setObjectName(QStringLiteral("lblFlatPercent"));
    preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("lblFlutePreview"));
    preview->setMinimumSize(380, 100);
    preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    preview->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    grid->addWidget(new QLabel(tr("Entry"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Flat"), this), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(tr("Exit"), this), 0, 2);
    grid->addWidget(entryShape, 1, 0);
    grid->addWidget(new QLabel(tr("Line"), this), 1, 1, Qt::AlignCenter);
    grid->addWidget(exitShape, 1, 2);
    for (auto [value, unit, column] :
         { std::tuple { entryValue, entryUnit, 0 }, std::tuple { exitValue, exitUnit, 2 } }) {
        auto *pair = new QHBoxLayout;
        pair->addWidget(value, 1);
        pair->addWidget(unit);
        unit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        grid->addLayout(pair, 2, column);
        value->setToolTip(tr("Length of the ramp as percent or distance"));
        unit->setToolTip(tr("How the ramp distance is expressed - as a percent of total length, or "
                            "in real units"));
    }
    grid->addWidget(flatPercent, 2, 1, Qt::AlignCenter);
    grid->addWidget(preview, 3, 0, 1, 3, Qt::AlignTop | Qt::AlignHCenter);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    grid->setRowStretch(3, 1);

    const auto indexChanged = qOverload<int>(&QComboBox::currentIndexChanged);
    connect(entryShape, indexChanged, this, &FlutingPatternWidget::onShapeChanged);
    connect(exitShape, indexChanged, this, &FlutingPatternWidget::onShapeChanged);
    connect(entryUnit, indexChanged, this, &FlutingPatternWidget::onRampTypeChanged);
    connect(exitUnit, indexChanged, this, &FlutingPatternWidget::onRampTypeChanged);
    connect(entryValue, &QNumEntry::editingFinished, this,
            &FlutingPatternWidget::onRampValueChanged);
    connect(exitValue, &QNumEntry::editingFinished, this,
            &FlutingPatternWidget::onRampValueChanged);
}

void FlutingPatternWidget::Configure()
{
    static const char *const names[] = { "Ramp", "Fall", "Arc", "Ogee", "Smooth" };
    const QStringList texts { tr("Linear"), tr("Fall"), tr("Arc"), tr("Ogee"), tr("Smooth") };
    for (auto [combo, side] :
         { std::pair { entryShape, "Entry" }, std::pair { exitShape, "Exit" } }) {
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (int i = 0; i < 5; ++i) {
            const QString path = QStringLiteral(":/res/icons/flute/%1%2.png")
                                     .arg(QLatin1String(side), QLatin1String(names[i]));
            const QPixmap icon(path);
            if (icon.isNull()) {
                qDebug() << "Flute icon failed to load" << path;
                combo->addItem(texts[i], i + 1);
            } else {
                combo->addItem(QIcon(icon), texts[i], i + 1);
            }
        }
        combo->setCurrentIndex(1);
    }
    const bool metric = Globs::ContUnits()->type <= 1;
    for (QComboBox *unit : { entryUnit, exitUnit }) {
        const QSignalBlocker blocker(unit);
        unit->clear();
        unit->addItem(QStringLiteral("%"), 0);
        unit->addItem(metric ? tr("mm") : tr("in"), 1);
    }
    refreshFields();
}

void FlutingPatternWidget::Populate(const Cut_Flute &op)
{
    entry = op.entry;
    exit = op.exit;
    {
        const QSignalBlocker a(entryShape);
        const QSignalBlocker b(exitShape);
        const QSignalBlocker c(entryUnit);
        const QSignalBlocker d(exitUnit);
        CNCOperationWidget::setEnum(entryShape, entry.shape);
        CNCOperationWidget::setEnum(exitShape, exit.shape);
        CNCOperationWidget::setEnum(entryUnit, entry.lengthType);
        CNCOperationWidget::setEnum(exitUnit, exit.lengthType);
        configureRampValueWidget(true);
        configureRampValueWidget(false);
    }
    refreshFields();
}

void FlutingPatternWidget::Capture(Cut_Flute &op) const
{
    // A ramp's other form refers to the preview's nominal path, not to the
    // operation's paths; only the form the user chose is stored.
    for (auto [source, target] :
         { std::pair { &entry, &op.entry }, std::pair { &exit, &op.exit } }) {
        target->shape = source->shape;
        target->lengthType = source->lengthType;
        if (source->lengthType != 0)
            target->length = source->length;
        else
            target->percent = source->percent;
    }
}

void FlutingPatternWidget::configureRampValueWidget(bool entrySide)
{
    const Cut_Flute::FLUTE &ramp = entrySide ? entry : exit;
    QNumEntry *value = entrySide ? entryValue : exitValue;
    const QSignalBlocker blocker(value);
    if (ramp.lengthType != 0) {
        value->setMinMax(0.0f, m_pathLength, 0.1f, 2, QNumEntry::Millimetres);
        value->setMinMax(0.0f, m_pathLength / 25.4f, 0.01f, 3, QNumEntry::Inches);
        value->setUnits(Globs::ContUnits()->type > 1 ? QNumEntry::Inches : QNumEntry::Millimetres);
        value->setValue(ramp.length, QNumEntry::Millimetres);
    } else {
        value->setUnits(QNumEntry::Unitless);
        value->setMinMax(0.0f, 100.0f, 1.0f, 1, QNumEntry::Millimetres);
        value->setValue(ramp.percent);
    }
}

void FlutingPatternWidget::updateFluteLengths()
{
    entry.shape = entryShape->currentData().toInt();
    exit.shape = exitShape->currentData().toInt();
    entry.lengthType = entryUnit->currentData().toInt();
    exit.lengthType = exitUnit->currentData().toInt();
    auto read = [](QNumEntry *value, const Cut_Flute::FLUTE &ramp) {
        return ramp.lengthType != 0 ? value->value(QNumEntry::Millimetres) : value->value(false);
    };
    const float p = m_pathLength;
    const float entryRead = read(entryValue, entry);
    const float exitRead = read(exitValue, exit);
    const bool entryDistance = entry.lengthType != 0;
    const bool exitDistance = exit.lengthType != 0;
    if (!entryDistance && !exitDistance) {
        entry.percent = entryRead;
        exit.percent = exitRead;
        entry.length = entry.percent / 100.0f * p;
        exit.length = exit.percent / 100.0f * p;
    } else if (entryDistance && !exitDistance) {
        entry.length = entryRead;
        entry.percent = 0.0f;
        exit.percent = exitRead;
        exit.length = exit.percent / 100.0f * (p - entry.length);
    } else if (!entryDistance && exitDistance) {
        exit.length = exitRead;
        exit.percent = 0.0f;
        entry.percent = entryRead;
        entry.length = entry.percent / 100.0f * (p - exit.length);
    } else {
        entry.length = entryRead;
        exit.length = exitRead;
        entry.percent = 0.0f;
        exit.percent = 0.0f;
    }
}

void FlutingPatternWidget::updateFlatPercent()
{
    const float a = entry.shape != 0 ? entry.percent : 0.0f;
    const float b = exit.shape != 0 ? exit.percent : 0.0f;
    flatPercent->setText(QString::number(std::lround(100.0f - a - b)) + QLatin1Char('%'));
}

void FlutingPatternWidget::refreshFields()
{
    const bool entryOn = entryShape->currentData().toInt() != 0;
    const bool exitOn = exitShape->currentData().toInt() != 0;
    entryUnit->setEnabled(entryOn);
    entryValue->setEnabled(entryOn);
    exitUnit->setEnabled(exitOn);
    exitValue->setEnabled(exitOn);
    updateFlatPercent();
    updateFluteLengths();
}

void FlutingPatternWidget::onShapeChanged()
{
    refreshFields();
    emit optionChanged();
}

void FlutingPatternWidget::onRampTypeChanged()
{
    const bool entrySide = sender() == entryUnit;
    Cut_Flute::FLUTE &ramp = entrySide ? entry : exit;
    ramp.lengthType = (entrySide ? entryUnit : exitUnit)->currentData().toInt();
    configureRampValueWidget(entrySide);
    refreshFields();
    emit optionChanged();
}

void FlutingPatternWidget::onRampValueChanged()
{
    updateFluteLengths();
    const float p = m_pathLength;
    if (entry.length + exit.length - p > 0.01f && p > 0.0f) {
        const bool editedEntry = sender() == entryValue;
        const Cut_Flute::FLUTE &edited = editedEntry ? entry : exit;
        Cut_Flute::FLUTE &other = editedEntry ? exit : entry;
        QNumEntry *otherValue = editedEntry ? exitValue : entryValue;
        const float available = (p - edited.length) / p * 100.0f;
        const QSignalBlocker blocker(otherValue);
        if (other.lengthType != 0) {
            other.length = std::max(available, 0.1f / p * 100.0f) / 100.0f * p;
            otherValue->setValue(other.length, QNumEntry::Millimetres);
        } else {
            other.percent = std::max(available, 0.0f);
            otherValue->setValue(other.percent);
        }
    }
    configureRampValueWidget(true);
    configureRampValueWidget(false);
    refreshFields();
    emit valueEdited();
}

void FlutingPatternWidget::setPathLength(float millimetres)
{
    m_pathLength = millimetres;
    configureRampValueWidget(true);
    configureRampValueWidget(false);
    updateFluteLengths();
    refreshFields();
}

void FlutingPatternWidget::refreshPreview(const cncToolDef &tool, float finalDepth)
{
    QGridLayout *grid = m_grid;
    const int width = std::max(preview->minimumWidth(), grid ? grid->contentsRect().width() : 0);
    int height = grid ? grid->cellRect(3, 1).height() : preview->height();
    if (height <= 0 || double(width) / height < 0.75)
        height = int(width / 0.75);
    const QSize size(width, height);
    if (m_drawn.valid && sameRamp(m_drawn.entry, entry) && sameRamp(m_drawn.exit, exit)
        && m_drawn.depth == finalDepth && m_drawn.size == size && m_drawn.toolHash == tool.hash)
        return;
    m_drawn = { entry, exit, finalDepth, size, tool.hash, true };
    cncFluteDraw draw(tool, finalDepth, m_pathLength, entry, exit, size, devicePixelRatioF(), 10.0f,
                      4.0f);
    preview->setPixmap(QPixmap::fromImage(draw.draw()));
    ++m_drawCount;
    setPathLength(0.8f * draw.fluteLength());
    // The path just set rewrites the derived lengths; what is drawn stands for them too.
    m_drawn.entry = entry;
    m_drawn.exit = exit;
}
