#pragma once

#include "cnc/tools/CNCProjectSetup.h"

#include <QDialog>

class QDoubleSpinBox;

// The project setup: the stock's width, height and thickness, in
// millimetres. In new-project mode it starts from the defaults and the caller
// makes the new project from the result; in edit mode it starts from the
// open project's setup. Accepted is 1, cancelled 0.
class ProjectSetupDialog : public QDialog {
    Q_OBJECT

public:
    enum class Mode { NewProject, Edit, PageSetupOnly };

    ProjectSetupDialog(Mode mode, const CNCProjectSetup &start, QWidget *parent);

    Mode mode() const { return m_mode; }
    // The start setup with the entered sizes.
    CNCProjectSetup result() const;

private:
    Mode m_mode;
    CNCProjectSetup m_start;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QDoubleSpinBox *m_thickness = nullptr;
};
