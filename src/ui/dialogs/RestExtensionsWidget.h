#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;

// The settings panel of the REST API extensions: whether other computers
// may reach the API, the authorisations granted so far, and the API's
// documentation.
class RestExtensionsWidget : public QWidget {
    Q_OBJECT

public:
    explicit RestExtensionsWidget(QWidget *parent = nullptr);

private:
    void onManageAuth();

    QCheckBox *m_allowNetwork = nullptr;
    QPushButton *m_manageAuth = nullptr;
    QPushButton *m_viewDocs = nullptr;
};
