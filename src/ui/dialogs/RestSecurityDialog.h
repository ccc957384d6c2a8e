#pragma once

#include <QDialog>

class AppApiManager;
class PendantApiManager;
class PerDeviceAppApiManager;
class RestApiManagerBase;
class QTreeWidget;
class QTreeWidgetItem;

// Lists the authorisations of the three REST APIs and lets the user reveal
// one secret at a time (masked otherwise) or revoke an authorisation.
class RestSecurityDialog : public QDialog {
    Q_OBJECT

public:
    // Null managers show no rows of their own.
    RestSecurityDialog(AppApiManager *appApi, PendantApiManager *pendantApi,
                       PerDeviceAppApiManager *perDeviceAppApi, QWidget *parent);

    static QString MaskedSecret();

private:
    void fill();
    void revealSelected();
    void revokeSelected();
    RestApiManagerBase *managerOf(const QTreeWidgetItem *item) const;

    QList<RestApiManagerBase *> m_managers; // one per group; null allowed; not owned
    QTreeWidget *m_list = nullptr;
};
