#pragma once

#include <QIconEnginePlugin>
#include <QString>

// The toolkit's entry into the icon-engine plug-in: an engine for every icon
// file with the suffix png, vsr or vsv, and for streamed icons whose engine
// key is "VelsparIconEngine". Built only into the plug-in library, which
// exports nothing but the toolkit's two plug-in entry points.
class VelsparIconEnginePlugin : public QIconEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QIconEngineFactoryInterface" FILE
                          "VelsparIconEnginePlugin.json")

public:
    explicit VelsparIconEnginePlugin(QObject *parent = nullptr);

    QIconEngine *create(const QString &filename = QString()) override;

    // The application icons, drawn in their own colours whatever the theme.
    static bool _excludeFile(const QString &filename);
};
