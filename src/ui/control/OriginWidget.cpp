#include "OriginWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QRadioButton>

namespace {

const QString kPaddedTitle = QStringLiteral("QGroupBox { padding-top: 4px; }");

} // namespace

OriginWidget::OriginWidget(QWidget *parent)
    : QFrame(parent)
    , m_layout(new QHBoxLayout(this))
    , m_group(new QGroupBox(this))
    , m_grid(new QGridLayout(m_group))
{
    qRegisterMetaType<ALIGN_H>("ALIGN_H");
    qRegisterMetaType<ALIGN_V>("ALIGN_V");
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OriginWidget"));
    resize(53, 56);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    m_layout->setObjectName(QStringLiteral("horizontalLayout"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(2, 0, 2, 0);
    m_group->setObjectName(QStringLiteral("grpOrigin"));
    m_layout->addWidget(m_group);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setSpacing(0);
    m_grid->setContentsMargins(0, 0, 0, 0);
    // Created in the form's order; placed by their reference point.
    struct Cell {
        const char *name;
        int row;
        int column;
    };
    const Cell cells[] = { { "rb_UM", 0, 1 }, { "rb_UL", 0, 0 }, { "rb_UR", 0, 2 },
                           { "rb_BM", 2, 1 }, { "rb_ML", 1, 0 }, { "rb_MR", 1, 2 },
                           { "rb_MM", 1, 1 }, { "rb_BL", 2, 0 }, { "rb_BR", 2, 2 } };
    for (const Cell &cell : cells) {
        auto *button = new QRadioButton(m_group);
        button->setObjectName(QLatin1String(cell.name));
        m_grid->addWidget(button, cell.row, cell.column);
        m_buttons[cell.row][cell.column] = button;
    }
    Retranslate();
    QMetaObject::connectSlotsByName(this);
    m_buttons[ALIGN_BOTTOM][ALIGN_LEFT]->setChecked(true);
    m_group->setStyleSheet(kPaddedTitle);
}

QRadioButton *OriginWidget::button(ALIGN_H alignH, ALIGN_V alignV) const
{
    if (alignH < 0 || alignH > 2 || alignV < 0 || alignV > 2)
        return nullptr;
    return m_buttons[alignV][alignH];
}

void OriginWidget::choose(ALIGN_H alignH, ALIGN_V alignV)
{
    m_alignH = alignH;
    m_alignV = alignV;
    emit originChanged(alignH, alignV);
}

void OriginWidget::on_rb_UR_clicked() { choose(ALIGN_RIGHT, ALIGN_TOP); }
void OriginWidget::on_rb_UM_clicked() { choose(ALIGN_HCENTER, ALIGN_TOP); }
void OriginWidget::on_rb_UL_clicked() { choose(ALIGN_LEFT, ALIGN_TOP); }
void OriginWidget::on_rb_MR_clicked() { choose(ALIGN_RIGHT, ALIGN_VCENTER); }
void OriginWidget::on_rb_MM_clicked() { choose(ALIGN_HCENTER, ALIGN_VCENTER); }
void OriginWidget::on_rb_ML_clicked() { choose(ALIGN_LEFT, ALIGN_VCENTER); }
void OriginWidget::on_rb_BR_clicked() { choose(ALIGN_RIGHT, ALIGN_BOTTOM); }
void OriginWidget::on_rb_BM_clicked() { choose(ALIGN_HCENTER, ALIGN_BOTTOM); }
void OriginWidget::on_rb_BL_clicked() { choose(ALIGN_LEFT, ALIGN_BOTTOM); }

void OriginWidget::SetOrigin(ALIGN_H alignH, ALIGN_V alignV)
{
    m_alignH = alignH;
    m_alignV = alignV;
    if (QRadioButton *match = button(alignH, alignV))
        match->setChecked(true);
}

void OriginWidget::GetOrigin(ALIGN_H &alignH, ALIGN_V &alignV) const
{
    alignH = m_alignH;
    alignV = m_alignV;
}

void OriginWidget::emitOriginSignal() { emit originChanged(m_alignH, m_alignV); }

void OriginWidget::SetTitle(const QString &title)
{
    m_group->setTitle(title);
    m_group->setStyleSheet(QString());
}

void OriginWidget::HideTitle()
{
    m_titleHidden = true;
    m_group->setTitle(QString());
    m_group->setStyleSheet(kPaddedTitle);
}

void OriginWidget::GoStealth()
{
    m_stealth = true;
    m_titleHidden = true;
    m_group->setTitle(QString());
    setFrameShape(QFrame::NoFrame);
}

void OriginWidget::Retranslate()
{
    setWindowTitle(tr("Frame"));
    m_group->setTitle(tr("Origin"));
    for (auto &row : m_buttons)
        for (QRadioButton *button : row)
            button->setText(QString());
    if (m_stealth)
        GoStealth();
    else if (m_titleHidden)
        HideTitle();
}
