// A program that knows nothing of the application: Qt and a plug-in path.
// It draws one icon, given by file or as a streamed icon, in every mode and
// state and prints the colour at the centre of each pixmap:
//
//   iconengine_probe --plugins DIR [--window #rrggbb] [--folders DIR]
//                    (--icon FILE | --stream FILE) [--size N]
//
// --window sets the application palette's window colour first (what the
// engine's base theme reads); --folders publishes the icon folders a
// streamed icon may name, as the application does.
#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const auto option = [&arguments](const char *name) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };

    const QString plugins = option("--plugins");
    if (plugins.isEmpty()) {
        std::fprintf(stderr, "--plugins is needed\n");
        return 2;
    }
    QCoreApplication::addLibraryPath(plugins);
    if (!option("--window").isEmpty()) {
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, QColor(option("--window")));
        QGuiApplication::setPalette(palette);
    }
    if (!option("--folders").isEmpty())
        application.setProperty("VsIconEngine/IconFolders", QStringList { option("--folders") });

    QIcon icon;
    if (!option("--icon").isEmpty()) {
        icon = QIcon(option("--icon"));
    } else {
        QFile file(option("--stream"));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot open the stream\n");
            return 2;
        }
        QDataStream in(&file);
        in >> icon;
    }
    const int size = option("--size").isEmpty() ? 32 : option("--size").toInt();
    std::printf("%s\n", icon.isNull() ? "null" : "icon");
    for (int mode = 0; mode < 4; ++mode) {
        for (int state = 0; state < 2; ++state) {
            const QImage image
                = icon.pixmap(QSize(size, size), QIcon::Mode(mode), QIcon::State(state)).toImage();
            const QString colour = image.isNull()
                ? QStringLiteral("none")
                : image.pixelColor(image.width() / 2, image.height() / 2).name(QColor::HexArgb);
            std::printf("%d %d %s\n", mode, state, qPrintable(colour));
        }
    }
    return 0;
}
