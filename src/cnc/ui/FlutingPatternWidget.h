#pragma once

#include "operations/Cut_Flute.h"

#include <QByteArray>
#include <QSize>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLabel;
class QNumEntry;

// Edits a flute's entry and exit ramps (shape, and length as a percentage
// of the path or as a distance) and draws a dimensioned preview of the
// groove. The path it converts with is the nominal one of the preview, not
// the operation's real paths. Each widget remembers the inputs of its own
// last drawing and skips a redraw when they are unchanged.
class FlutingPatternWidget : public QWidget {
    Q_OBJECT

public:
    explicit FlutingPatternWidget(QWidget *parent = nullptr);

    void Configure();
    void Populate(const Cut_Flute &op);
    void Capture(Cut_Flute &op) const;
    void refreshFields();
    void refreshPreview(const cncToolDef &tool, float finalDepth);
    void setPathLength(float millimetres);

    float pathLength() const { return m_pathLength; }
    int previewDrawCount() const { return m_drawCount; }

    Cut_Flute::FLUTE entry;
    Cut_Flute::FLUTE exit;
    QComboBox *entryShape = nullptr;
    QComboBox *exitShape = nullptr;
    QComboBox *entryUnit = nullptr;
    QComboBox *exitUnit = nullptr;
    QNumEntry *entryValue = nullptr;
    QNumEntry *exitValue = nullptr;
    QLabel *flatPercent = nullptr;
    QLabel *preview = nullptr;

signals:
    void optionChanged();
    void valueEdited();

public slots:
    void onShapeChanged();
    void onRampTypeChanged();
    void onRampValueChanged();

private:
    void configureRampValueWidget(bool entrySide);
    void updateFluteLengths();
    void updateFlatPercent();

    struct DrawnInputs {
        Cut_Flute::FLUTE entry;
        Cut_Flute::FLUTE exit;
        float depth = -1.0f;
        QSize size;
        QByteArray toolHash;
        bool valid = false;
    };
    QGridLayout *m_grid = nullptr;
    DrawnInputs m_drawn;
    float m_pathLength = 1000.0f;
    int m_drawCount = 0;
};
