#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Translator;

// The registry of file formats: each format names its extensions (as
// registered, compared without regard to case) and whether it reads and
// writes. The formats built in are registered at the first use, in a fixed
// order; others register for their lifetime through Registration (tests, and
// formats that come with their own subsystem).
//
//   if (auto translator = TranslatorDescriptor::GetTranslatorFor("svg", true))
//       Shape *shapes = translator->Import(bytes, size);
class TranslatorDescriptor {
public:
    using Factory = std::function<std::unique_ptr<Translator>()>;
    enum class Role { ImportOnly, ExportOnly, ImportAndExport };

    TranslatorDescriptor(QString name, QStringList extensions, Role role, Factory factory);

    const QString &Name() const { return m_name; }
    const QStringList &Extensions() const { return m_extensions; }
    bool CanImport() const { return m_role != Role::ExportOnly; }
    bool CanExport() const { return m_role != Role::ImportOnly; }
    bool HandlesExtension(const QString &extension) const;

    // The registered formats in registration order.
    static QList<const TranslatorDescriptor *> All();

    // A new translator of the first registered format that takes the
    // extension (without its dot) in the asked direction; null for none.
    static std::unique_ptr<Translator> GetTranslatorFor(const QString &extension, bool forImport);

    // Raster formats read as images, not through a translator.
    static const QStringList &GetImageFormats();
    static bool IsImageFile(const QString &path);
    // Meshes, which the 3D model import reads.
    static const QStringList &GetModelFormats();
    // Circuit-board formats: their coordinates are the board's own.
    static const QStringList &GetGerberFormats();
    static const QStringList &GetDrillFormats();
    static bool UsesAbsoluteCoordinates(const QString &extension);

    // Keeps a format registered while it lives (after the built-in ones).
    class Registration {
    public:
        explicit Registration(TranslatorDescriptor descriptor);
        ~Registration();
        Registration(const Registration &) = delete;
        Registration &operator=(const Registration &) = delete;

    private:
        const TranslatorDescriptor *m_descriptor;
    };

    Factory factory;

private:
    QString m_name;
    QStringList m_extensions;
    Role m_role;
};
