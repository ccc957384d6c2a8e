#pragma once

#include <QVBoxLayout>

class AspectQLabel;

// Holds one aspect label and gives it the largest centred rectangle of the
// label's aspect (height / width) inside the layout's rectangle.
class AspectFitLayout : public QVBoxLayout {
public:
    // A layout without parent; the owner installs it on the label's container.
    explicit AspectFitLayout(AspectQLabel *label);

    void setGeometry(const QRect &rect) override;

private:
    AspectQLabel *m_label = nullptr; // not owned
};
