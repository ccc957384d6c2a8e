#include "EditWindow.h"

EditWindow::EditWindow(QWidget *parent)
    : QWidget(parent)
{
    // The view paints every pixel itself; the form turns filling back on
    // for the white page behind it.
    setMouseTracking(true);
    setAutoFillBackground(false);
}
