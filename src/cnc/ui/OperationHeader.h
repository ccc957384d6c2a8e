#pragma once

#include <QColor>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The top row of the operation form: name, output switch, paint colour,
// and the layer whose shapes the operation takes on its own.
class OperationHeader : public QWidget {
    Q_OBJECT

public:
    explicit OperationHeader(QWidget *parent = nullptr);

    void setPaintColor(const QColor &colour);
    QColor paintColor() const { return m_paintColor; }
    void setLayerIndex(int index);
    int layerIndex() const { return m_layerIndex; }

    static QIcon makeColorSwatch(const QColor &colour);

    QLineEdit *nameEdit = nullptr;
    QCheckBox *outputBox = nullptr;
    QPushButton *colorButton = nullptr;
    QCheckBox *autoUseLayerBox = nullptr;
    QPushButton *layerButton = nullptr;

public slots:
    void onPbColorClicked();
    void onPbLayerClicked();

private:
    QColor m_paintColor;
    int m_layerIndex = 0;
};
