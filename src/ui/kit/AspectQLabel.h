#pragma once

#include <QLabel>
#include <QPixmap>

#include <functional>

// A label that keeps a height-to-width ratio (the aspect: height / width)
// and shows a picture scaled to its size, from a source pixmap, a pixmap
// already scaled by the caller, or a renderer called with the label's size.
class AspectQLabel : public QLabel {
public:
    using Renderer = std::function<QPixmap(QSize)>;

    explicit AspectQLabel(QWidget *parent);

    // Changes below 0.001 are ignored, so rounding never relays the form.
    void SetAspect(QSize size);
    void SetAspect(double aspect);
    double GetAspect() const { return m_aspect; }
    void setAspectDrivesLayout(bool on);

    void setSourcePixmap(const QPixmap &pixmap);
    void setPreScaledPixmap(const QPixmap &pixmap);
    void setResponsivePixmap(Renderer renderer);
    void rescalePixmap();

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double m_aspect = 0.5;
    QPixmap m_sourcePixmap;
    Renderer m_renderer;
};

// An aspect label that maps its points into picture coordinates and reports
// double clicks on the picture.
class InteractiveAspectQLabel : public AspectQLabel {
    Q_OBJECT

public:
    explicit InteractiveAspectQLabel(QWidget *parent = nullptr);

    // The point in pixels of the pixmap shown now, as drawn scaled to fit and
    // centred; (-1, -1) when none is shown.
    QPointF mapToImage(QPointF point) const;

signals:
    void imageDoubleClicked(QPointF imagePoint);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
