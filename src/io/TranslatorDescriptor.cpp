#include "TranslatorDescriptor.h"

#include "document/Project.h"
#include "io/SVGTranslator.h"
#include "io/Translator.h"
#include "shapes/GroupShape.h"

#include <QBuffer>
#include <QFileInfo>

#include <mutex>

Translator::~Translator() = default;

namespace {

// SVG documents through the full SVG reader of this folder.
class SvgImportTranslator : public Translator {
public:
    QString GetName() const override { return QStringLiteral("SVG"); }
    Shape *Import(const char *data, qint64 size) override
    {
        SVGTranslator reader;
        return reader.Import(data, qsizetype(size));
    }
};

// The shapes of a project or shape-list file, all pages together, as one
// group; operations, layers' settings and the setup are not taken over.
class ProjectShapesTranslator : public Translator {
public:
    QString GetName() const override { return QStringLiteral("Project shapes"); }
    Shape *Import(const char *data, qint64 size) override
    {
        QByteArray bytes = QByteArray::fromRawData(data, qsizetype(size));
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return nullptr;
        Project source;
        if (!source.ReadImportPages(&buffer))
            return nullptr;
        auto *group = new GroupShape;
        while (source.PageCount() > 0) {
            Project::czPage page = source.TakePageAt(0);
            while (page.shapes && page.shapes->head) {
                auto *shape = static_cast<Shape *>(page.shapes->RemNode(page.shapes->head));
                group->AddShape(shape, true);
            }
            delete page.shapes;
        }
        if (!group->FirstChild()) {
            delete group;
            return nullptr;
        }
        return group;
    }
};

struct Registry {
    std::mutex mutex; // registrations may come and go from tests' threads
    QList<const TranslatorDescriptor *> formats;
};

Registry &registry()
{
    static Registry r;
    static const TranslatorDescriptor svg(QStringLiteral("SVG"), { QStringLiteral("svg") },
                                          TranslatorDescriptor::Role::ImportAndExport,
                                          [] { return std::make_unique<SvgImportTranslator>(); });
    static const TranslatorDescriptor project(
        QStringLiteral("Project"), { QStringLiteral("rane"), QStringLiteral("czrn2") },
        TranslatorDescriptor::Role::ImportOnly,
        [] { return std::make_unique<ProjectShapesTranslator>(); });
    static std::once_flag builtIns;
    std::call_once(builtIns, [] {
        r.formats.append(&svg);
        r.formats.append(&project);
    });
    return r;
}

bool listHolds(const QStringList &list, const QString &extension)
{
    return list.contains(extension, Qt::CaseInsensitive);
}

} // namespace

TranslatorDescriptor::TranslatorDescriptor(QString name, QStringList extensions, Role role,
                                           Factory make)
    : factory(std::move(make))
    , m_name(std::move(name))
    , m_extensions(std::move(extensions))
    , m_role(role)
{
}

bool TranslatorDescriptor::HandlesExtension(const QString &extension) const
{
    return listHolds(m_extensions, extension);
}

QList<const TranslatorDescriptor *> TranslatorDescriptor::All()
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    return r.formats;
}

std::unique_ptr<Translator> TranslatorDescriptor::GetTranslatorFor(const QString &extension,
                                                                   bool forImport)
{
    for (const TranslatorDescriptor *format : All()) {
        if (!format->HandlesExtension(extension))
            continue;
        if (forImport ? !format->CanImport() : !format->CanExport())
            continue;
        return format->factory ? format->factory() : nullptr;
    }
    return nullptr;
}

const QStringList &TranslatorDescriptor::GetImageFormats()
{
    static const QStringList formats { QStringLiteral("bmp"),  QStringLiteral("jpg"),
                                       QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("gif"),  QStringLiteral("tif"),
                                       QStringLiteral("tiff"), QStringLiteral("tga"),
                                       QStringLiteral("webp") };
    return formats;
}

bool TranslatorDescriptor::IsImageFile(const QString &path)
{
    return listHolds(GetImageFormats(), QFileInfo(path).suffix());
}

const QStringList &TranslatorDescriptor::GetModelFormats()
{
    static const QStringList formats { QStringLiteral("3mf"), QStringLiteral("amf"),
                                       QStringLiteral("obj"), QStringLiteral("off"),
                                       QStringLiteral("ply"), QStringLiteral("stl") };
    return formats;
}

const QStringList &TranslatorDescriptor::GetGerberFormats()
{
    static const QStringList formats {
        QStringLiteral("gbr"), QStringLiteral("ger"), QStringLiteral("gtl"), QStringLiteral("gbl"),
        QStringLiteral("gto"), QStringLiteral("gbo"), QStringLiteral("gts"), QStringLiteral("gbs"),
        QStringLiteral("gtp"), QStringLiteral("gbp"), QStringLiteral("gko"), QStringLiteral("gm1")
    };
    return formats;
}

const QStringList &TranslatorDescriptor::GetDrillFormats()
{
    static const QStringList formats { QStringLiteral("drl"), QStringLiteral("xln"),
                                       QStringLiteral("exc") };
    return formats;
}

bool TranslatorDescriptor::UsesAbsoluteCoordinates(const QString &extension)
{
    return listHolds(GetGerberFormats(), extension) || listHolds(GetDrillFormats(), extension);
}

TranslatorDescriptor::Registration::Registration(TranslatorDescriptor descriptor)
    : m_descriptor(new TranslatorDescriptor(std::move(descriptor)))
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    r.formats.append(m_descriptor);
}

TranslatorDescriptor::Registration::~Registration()
{
    {
        Registry &r = registry();
        const std::lock_guard lock(r.mutex);
        r.formats.removeOne(m_descriptor);
    }
    delete m_descriptor;
}
