#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <cstdint>

class FieldWarning;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QNumEntry;

// A set of operation kinds: bit n stands for CutSetting::CutType n.
using CutMask = uint64_t;
constexpr CutMask CutMaskOf(int kind) { return CutMask(1) << (unsigned(kind) % 64); }
// Every kind 0 to 20 but Image (19).
constexpr CutMask CutMaskAllKinds = 0x17ffff;

// One registered form row: its input, caption, optional mark and kinds.
struct FeldPaar {
    FeldPaar() = default;
    FeldPaar(QWidget *w, QLabel *l, CutMask m, FieldWarning *f)
        : widget(w)
        , label(l)
        , warning(f)
        , mask(m)
    {
    }
    QWidget *widget = nullptr;
    QLabel *label = nullptr;
    FieldWarning *warning = nullptr;
    CutMask mask = 0;
};

// The base of the operation forms: places labelled rows in grids, remembers
// for each input its caption, mark and the kinds that show it, and shows,
// hides, enables and captions whole rows. Its static helpers put distance,
// depth and feed inputs into the display units (stored values are mm and
// mm/s). The map does not own the widgets; the captions it makes are its
// children.
class CNCWidgetHelper : public QWidget {
    Q_OBJECT

public:
    explicit CNCWidgetHelper(QWidget *parent = nullptr);

    QLabel *addFieldAtRow(int row, const QString &caption, QWidget *widget, QGridLayout *grid,
                          CutMask mask, const QString &tooltip = QString(),
                          FieldWarning *warning = nullptr);
    QLabel *addField(const QString &caption, QWidget *widget, QGridLayout *grid, CutMask mask,
                     const QString &tooltip = QString(), FieldWarning *warning = nullptr);
    // Inserts the row below the anchor's row, moving later rows down one.
    QLabel *addFieldAfter(QWidget *anchor, const QString &caption, QWidget *widget,
                          QGridLayout *grid, CutMask mask, const QString &tooltip = QString(),
                          FieldWarning *warning = nullptr);
    QLabel *addFieldPair(const QString &caption, QWidget *first, QWidget *second, QGridLayout *grid,
                         CutMask mask, const QString &tooltip = QString(),
                         FieldWarning *warning = nullptr);
    QLabel *addPreview(const QString &caption, QLabel *imageLabel, QGridLayout *grid, CutMask mask);

    bool isFieldVisibleFor(QWidget *widget, int kind) const;
    void setFieldVisible(QWidget *widget, bool visible, bool warningOn);
    void setFieldEnabled(QWidget *widget, bool enabled);
    void setFieldLabelText(QWidget *widget, const QString &text);
    void setFieldToolTip(QWidget *widget, const QString &text);

    // The row of a registered input; null pointers when it is not registered.
    FeldPaar field(QWidget *widget) const { return m_fields.value(widget); }
    // The first registered input whose caption reads caption (the first of a
    // pair), or null.
    QWidget *fieldByCaption(const QString &caption) const;
    QList<FeldPaar> fields() const { return m_fields.values(); }

    static void ConfigureAsDist(QNumEntry *entry, float minMm, float maxMm, float minIn,
                                float maxIn, int decimals);
    static void ConfigureAsDist(const QList<QNumEntry *> &entries, float maxMm, float maxIn);
    static void ConfigureAsDepth(QNumEntry *entry, float maxMm, float maxIn);
    static void ConfigureAsDepth(const QList<QNumEntry *> &entries, float maxMm, float maxIn);
    static void ConfigureAsFeed(QDoubleSpinBox *spin);
    static void ConfigureAsFeed(const QList<QDoubleSpinBox *> &spins);
    // The project's percentage base (MaxDepth / 100) on entry, when a project is open.
    static void SetDepthPercentBase(QNumEntry *entry);
    static void SetDist(QNumEntry *entry, float millimetres);
    static float GetDist(QNumEntry *entry);
    static void SetFeed(QDoubleSpinBox *spin, float millimetresPerSecond);
    static float GetFeed(const QDoubleSpinBox *spin);
    // Whether the control units show inches (codes above 1).
    static bool InchDisplay();
    // " mm" or " in": the distance suffix of the control units.
    static QString DistSuffix();

protected:
    QMap<QWidget *, FeldPaar> m_fields;
    CutMask m_allKinds = CutMaskAllKinds;
};
