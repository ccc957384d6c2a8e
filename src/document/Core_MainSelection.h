#pragma once

#include <QList>

class Selection;
class Shape;

// The main selection as the engine folders reach it: the main window owns
// the Selection and publishes it here, so undo records and other non-widget
// code read and replace it without including the window. With nothing
// published (no window, as in most tests) reads are empty and replacing does
// nothing but notify.
namespace Core_MainSelection {

void Publish(Selection *selection);
void Withdraw(Selection *selection);
Selection *Get();
// A copy of the selected shapes in selection order.
QList<Shape *> Shapes();
// Makes the shapes the main selection (selected flags follow) and sends the
// selection-changed notification.
void Replace(const QList<Shape *> &shapes);

} // namespace Core_MainSelection
