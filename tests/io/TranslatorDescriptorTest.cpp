#include "io/TranslatorDescriptor.h"

#include "TestSupport.h"
#include "io/Translator.h"
#include "shapes/GroupShape.h"

#include <QFile>

#include <memory>

namespace {

// Says which format made it.
class NamedTranslator : public Translator {
public:
    explicit NamedTranslator(QString name)
        : m_name(std::move(name))
    {
    }
    QString GetName() const override { return m_name; }
    Shape *Import(const char *, qint64) override { return nullptr; }

private:
    QString m_name;
};

TranslatorDescriptor::Factory makesNamed(const char *name)
{
    return [name] { return std::make_unique<NamedTranslator>(QLatin1String(name)); };
}

QString formatFor(const QString &extension, bool forImport)
{
    const std::unique_ptr<Translator> translator
        = TranslatorDescriptor::GetTranslatorFor(extension, forImport);
    return translator ? translator->GetName() : QStringLiteral("none");
}

TEST(TranslatorDescriptorTest, TheFirstFormatForTheExtensionAndDirectionIsMade)
{
    const TranslatorDescriptor::Registration writer(
        TranslatorDescriptor(QStringLiteral("Writer"), { QStringLiteral("abc") },
                             TranslatorDescriptor::Role::ExportOnly, makesNamed("Writer")));
    const TranslatorDescriptor::Registration first(TranslatorDescriptor(
        QStringLiteral("First"), { QStringLiteral("ABC"), QStringLiteral("abd") },
        TranslatorDescriptor::Role::ImportOnly, makesNamed("First")));
    const TranslatorDescriptor::Registration second(
        TranslatorDescriptor(QStringLiteral("Second"), { QStringLiteral("abc") },
                             TranslatorDescriptor::Role::ImportAndExport, makesNamed("Second")));

    struct Case {
        const char *extension;
        bool forImport;
        const char *format;
    };
    const Case cases[] = {
        { "svg", true, "SVG" },
        { "SVG", true, "SVG" },
        { "rane", true, "Project shapes" },
        { "CZRN2", true, "Project shapes" },
        { "abc", true, "First" },
        { "aBc", true, "First" },
        { "abd", true, "First" },
        { "abc", false, "Writer" },
        { "abd", false, "none" },
        { "czrn", true, "none" },
        { "", true, "none" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.extension) + (c.forImport ? " import" : " export"));
        EXPECT_EQ(formatFor(QLatin1String(c.extension), c.forImport), QLatin1String(c.format));
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST(TranslatorDescriptorTest, ARegistrationLastsAsLongAsItsHandle)
{
    const qsizetype before = TranslatorDescriptor::All().size();
    {
        const TranslatorDescriptor::Registration added(
            TranslatorDescriptor(QStringLiteral("Temporary"), { QStringLiteral("tmpx") },
                                 TranslatorDescriptor::Role::ImportOnly, makesNamed("Temporary")));
        EXPECT_EQ(TranslatorDescriptor::All().size(), before + 1);
        EXPECT_EQ(TranslatorDescriptor::All().last()->Name(), QStringLiteral("Temporary"));
    }
    EXPECT_EQ(TranslatorDescriptor::All().size(), before);
    EXPECT_EQ(formatFor(QStringLiteral("tmpx"), true), QStringLiteral("none"));
}

TEST(TranslatorDescriptorTest, FileKindsAreKnownByTheirSuffixInAnyCase)
{
    EXPECT_TRUE(TranslatorDescriptor::IsImageFile(QStringLiteral("/a/photo.JPG")));
    EXPECT_TRUE(TranslatorDescriptor::IsImageFile(QStringLiteral("scan.tiff")));
    EXPECT_FALSE(TranslatorDescriptor::IsImageFile(QStringLiteral("drawing.svg")));
    EXPECT_FALSE(TranslatorDescriptor::IsImageFile(QStringLiteral("jpg")));
    EXPECT_TRUE(TranslatorDescriptor::UsesAbsoluteCoordinates(QStringLiteral("GBR")));
    EXPECT_TRUE(TranslatorDescriptor::UsesAbsoluteCoordinates(QStringLiteral("drl")));
    EXPECT_FALSE(TranslatorDescriptor::UsesAbsoluteCoordinates(QStringLiteral("svg")));
}

TEST(TranslatorDescriptorTest, AProjectFileComesInAsOneGroupOfAllItsShapes)
{
    QFile file(QStringLiteral(OSTRANE_TEST_SOURCE_DIR "/../data/e2e/two-tools.rane"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::unique_ptr<Translator> translator
        = TranslatorDescriptor::GetTranslatorFor(QStringLiteral("rane"), true);
    ASSERT_TRUE(translator);
    std::unique_ptr<Shape> shapes(translator->Import(bytes.constData(), bytes.size()));
    ASSERT_TRUE(shapes);
    ASSERT_EQ(shapes->GetType(), ShapeType::Group);
    EXPECT_GE(static_cast<GroupShape *>(shapes.get())->GetChildCount(), 2);

    const QByteArray garbage("not a project");
    EXPECT_EQ(translator->Import(garbage.constData(), garbage.size()), nullptr);
}

} // namespace
