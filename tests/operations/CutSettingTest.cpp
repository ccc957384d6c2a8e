#include "operations/CutSetting.h"

#include "operations/Cut_Kinds.h"

#include "document/LoadingErrors.h"
#include "document/OperationsManager.h"
#include "core/Globs.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

// Every kind that has a class, by its stored name.
const char *const kKindNames[] = { "Profile",
                                   "Pocket",
                                   "RestPocket",
                                   "Drill",
                                   "DogBoneSlot",
                                   "Chamfer",
                                   "FemalePocket",
                                   "MaleInlay",
                                   "Flute",
                                   "Surfacing",
                                   "Face",
                                   "Bore",
                                   "Relief",
                                   "Roughing",
                                   "Texturing",
                                   "V-Carving",
                                   "VCarveClear",
                                   "VCarveInlayPlug",
                                   "VCarveInlayPocket",
                                   "ThreadMilling" };

QByteArray OperationXml(const CutSetting &op)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartElement(QStringLiteral("Operation"));
    op.WriteTo(writer);
    writer.writeEndElement();
    return bytes;
}

// Reads the first "Operation" element of xml into op.
void ReadOperationXml(const QByteArray &xml, CutSetting *op)
{
    QXmlStreamReader reader(xml);
    ASSERT_TRUE(reader.readNextStartElement());
    CutSetting::ReadFrom(reader, op);
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

QStringList ChildNames(const QByteArray &xml)
{
    QStringList names;
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    while (reader.readNextStartElement()) {
        names.append(reader.name().toString());
        reader.skipCurrentElement();
    }
    return names;
}

// A value of the field's kind that differs from value.
QVariant Changed(const QString &key, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
        return value.toInt() + 1;
    case QMetaType::Float:
        return value.toFloat() + 1.5f;
    case QMetaType::QColor:
        return QColor(10, 20, 30);
    case QMetaType::QJsonObject:
        if (key == u"Tabs")
            return QJsonObject {
                { "Enabled", true }, { "Size", 7.5 }, { "Thickness", 1.5 }, { "Type", 2 }
            };
        return QJsonObject { { "Type", "Ball Mill" },
                             { "Diameter", 6.35 },
                             { "Name", "Changed tool" },
                             { "FluteCount", 3 } };
    case QMetaType::QString:
        return key == u"passEngagements" ? QStringLiteral("40,70.5,100")
                                         : QStringLiteral("Changed");
    default:
        ADD_FAILURE() << "no change known for " << key.toStdString();
        return value;
    }
}

// Sets every field of op away from its value and checks that it took.
void ChangeEveryField(CutSetting *op)
{
    const OperationSchema &schema = op->GetSchema();
    for (auto it = schema.cbegin(); it != schema.cend(); ++it) {
        const QVariant before = it.value()->ToVariant(op);
        it.value()->FromVariant(op, Changed(it.key(), before));
        EXPECT_NE(it.value()->ToVariant(op), before) << it.key().toStdString();
    }
}

void ExpectSameFields(const CutSetting &expected, const CutSetting &actual, const char *form)
{
    const OperationSchema &schema = expected.GetSchema();
    for (auto it = schema.cbegin(); it != schema.cend(); ++it)
        EXPECT_EQ(it.value()->ToVariant(&actual), it.value()->ToVariant(&expected))
            << form << " " << it.key().toStdString();
}

} // namespace

TEST(CutSettingTest, CncSchemaHasTheCommonFieldsInKeyOrder)
{
    const Cut_Cnc cnc;
    const QStringList expected
        = { "ToolDef",         "autoUseLayer",   "coolant",      "cutDirection", "cutEntryType",
            "depthOrder",      "doAutoUseLayer", "doOutput",     "feedRate",     "finalDepth",
            "finalDepth_pcnt", "name",           "paintColor",   "passDepth",    "plungeRate",
            "rampAngle",       "rampRate",       "spindleSpeed", "startDepth",   "startDepth_pcnt",
            "vacuum" };
    EXPECT_EQ(cnc.GetSchema().keys(), expected);
    // One schema per class, shared by every operation of it.
    EXPECT_EQ(&cnc.GetSchema(), &Cut_Cnc().GetSchema());
    EXPECT_EQ(&Cut_VCarveClear().GetSchema(), &Cut_Pocket().GetSchema());
    EXPECT_EQ(CutSetting().GetSchema().keys(),
              QStringList({ "ToolDef", "coolant", "doOutput", "name", "paintColor", "vacuum" }));
}

// Every defaulted entry's default is what a new operation of the kind holds,
// so a written field always reads back.
TEST(CutSettingTest, SchemaDefaultsAreTheNewOperationsValues)
{
    int kinds = 0;
    for (const char *kind : kKindNames) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CutSetting> op(CutSetting::fromType(QString::fromLatin1(kind)));
        ASSERT_TRUE(op);
        EXPECT_EQ(op->GetTypeAsText(), QString::fromLatin1(kind));
        const OperationSchema &schema = op->GetSchema();
        for (auto it = schema.cbegin(); it != schema.cend(); ++it) {
            if (it.value()->HasDefault())
                EXPECT_EQ(it.value()->DefaultVariant(), it.value()->ToVariant(op.get()))
                    << it.key().toStdString();
        }
        // A new operation writes only the fields without a default.
        for (const QString &name : ChildNames(OperationXml(*op)))
            EXPECT_FALSE(schema.value(name)->HasDefault()) << name.toStdString();
        ++kinds;
    }
    EXPECT_EQ(kinds, 20);
}

TEST(CutSettingTest, EveryKindRoundTripsWithEveryFieldChanged)
{
    int kinds = 0;
    for (const char *kind : kKindNames) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CutSetting> op(CutSetting::fromType(QString::fromLatin1(kind)));
        ChangeEveryField(op.get());

        const QByteArray xml = OperationXml(*op);
        EXPECT_EQ(ChildNames(xml), op->GetSchema().keys());
        std::unique_ptr<CutSetting> fromXml(CutSetting::fromType(QString::fromLatin1(kind)));
        ReadOperationXml(xml, fromXml.get());
        ExpectSameFields(*op, *fromXml, "xml");

        const QJsonObject json = op->toJson(false);
        EXPECT_FALSE(json.contains(QStringLiteral("shapes")));
        std::unique_ptr<CutSetting> fromJson(CutSetting::fromJson(json));
        ASSERT_TRUE(fromJson);
        EXPECT_EQ(fromJson->GetCutType(), op->GetCutType());
        ExpectSameFields(*op, *fromJson, "json");

        QMap<QString, QVariant> meta;
        op->SerializeMeta(meta);
        std::unique_ptr<CutSetting> fromMeta(CutSetting::InstanceMeta(meta));
        ASSERT_TRUE(fromMeta);
        ExpectSameFields(*op, *fromMeta, "meta");

        std::unique_ptr<CutSetting> copy(op->Copy());
        EXPECT_EQ(copy->GetCutType(), op->GetCutType());
        if (op->GetCutType() != CutSetting::Texturing) // its copy re-derives the final depth
            ExpectSameFields(*op, *copy, "copy");
        ++kinds;
    }
    EXPECT_EQ(kinds, 20);
}

TEST(CutSettingTest, NewProfileAndBoreWriteOnlyWhatTheyMust)
{
    Cut_Profile profile;
    EXPECT_EQ(ChildNames(OperationXml(profile)),
              QStringList({ "Tabs", "ToolDef", "coolant", "name", "paintColor", "vacuum" }));
    profile.whichSide = CutSide_Outside;
    EXPECT_TRUE(ChildNames(OperationXml(profile)).contains(QStringLiteral("whichSide")));

    Cut_Bore bore;
    bore.whichSide = CutSide_Outside;
    bore.Tabs.enabled = true;
    bore.useTrochoidal = true;
    const QStringList names = ChildNames(OperationXml(bore));
    for (const char *absent : { "whichSide", "cutEntryType", "Tabs", "useTrochoidal" })
        EXPECT_FALSE(names.contains(QLatin1String(absent))) << absent;
    Cut_Bore read;
    ReadOperationXml(OperationXml(bore), &read);
    EXPECT_EQ(read.whichSide, CutSide_Inside);
    EXPECT_EQ(read.cutEntryType, 2);
    EXPECT_FALSE(read.Tabs.enabled);
    EXPECT_FALSE(read.useTrochoidal);

    bore.cutEntryType = 1;
    ReadOperationXml(OperationXml(bore), &read);
    EXPECT_EQ(read.cutEntryType, 1);
    // The key is not in the bore's schema, so it cannot be set by key.
    read.ParseMeta(QStringLiteral("whichSide"), 2);
    EXPECT_EQ(read.whichSide, CutSide_Inside);
}

TEST(CutSettingTest, ValueFormsOfTheFields)
{
    Cut_Pocket pocket;
    pocket.feedRate = 0.1f;
    pocket.spindleSpeed = 1234567.0f;
    pocket.rampAngle = 0.0000001f;
    pocket.doOutput = false;
    const QString xml = QString::fromUtf8(OperationXml(pocket));
    EXPECT_TRUE(xml.contains(QStringLiteral("<feedRate Value=\"0.1\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<spindleSpeed Value=\"1.23457e+06\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<rampAngle Value=\"1e-07\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<doOutput Value=\"0\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<vacuum Value=\"0\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<paintColor r=\"255\" g=\"255\" b=\"255\"/>")));

    const OperationSchema &schema = pocket.GetSchema();
    schema.value(QStringLiteral("autoUseLayer"))->FromVariant(&pocket, 260);
    EXPECT_EQ(pocket.autoUseLayer, 4);
    schema.value(QStringLiteral("feedRate"))->FromVariant(&pocket, QStringLiteral("12.5"));
    EXPECT_EQ(pocket.feedRate, 12.5f);
    schema.value(QStringLiteral("feedRate"))->FromVariant(&pocket, QVariantList { 1, 2 });
    EXPECT_EQ(pocket.feedRate, 12.5f);
    schema.value(QStringLiteral("feedRate"))->FromVariant(&pocket, std::nan(""));
    EXPECT_EQ(pocket.feedRate, 12.5f);
    EXPECT_FALSE(schema.contains(QStringLiteral("FeedRate")));

    // JSON colours: a name, an array of three in range, an out-of-range one; others ignored.
    const struct {
        const char *name;
        QJsonValue json;
        QColor expected;
    } colours[] = {
        { "array", QJsonArray { 255, 0, 0 }, QColor(255, 0, 0) },
        { "text", QStringLiteral("#00ff00"), QColor(0, 255, 0) },
        { "two components", QJsonArray { 1, 2 }, QColor(1, 1, 1) },
        { "out of range", QJsonArray { 1, 2, 300 }, QColor() },
    };
    for (const auto &c : colours) {
        SCOPED_TRACE(c.name);
        Cut_Pocket op;
        op.paintColor = QColor(1, 1, 1);
        schema.value(QStringLiteral("paintColor"))
            ->ReadJson(&op, QJsonObject { { "paintColor", c.json } });
        EXPECT_EQ(op.paintColor, c.expected);
    }

    Cut_ThreadMilling thread;
    const OperationSchema &threadSchema = thread.GetSchema();
    threadSchema.value(QStringLiteral("passEngagements"))
        ->FromVariant(&thread, QStringLiteral("1,,2.5"));
    EXPECT_EQ(thread.passEngagements, QList<float>({ 1.0f, 2.5f }));
    threadSchema.value(QStringLiteral("passEngagements"))
        ->FromVariant(&thread, QStringLiteral("1,a"));
    EXPECT_EQ(thread.passEngagements, QList<float>({ 1.0f, 0.0f }));
    threadSchema.value(QStringLiteral("passEngagements"))
        ->ReadJson(&thread, QJsonObject { { "passEngagements", QJsonArray { 1, "x", 2 } } });
    EXPECT_EQ(thread.passEngagements, QList<float>({ 1.0f, 0.0f, 2.0f }));
}

// Bad values from a file give the reader's warning with the line number, the
// field's default, and never stop the read.
TEST(CutSettingTest, BadFieldValuesWarnAndReadingGoesOn)
{
    const struct {
        const char *name;
        const char *element;
        const char *warning;
        std::function<bool(const Cut_Pocket &)> holds;
    } cases[] = {
        { "legacy text form", "<feedRate>1500</feedRate>",
          "Line 2 : Unsupported XML tag format for 'feedRate'",
          [](const Cut_Pocket &p) { return p.feedRate == 1500.0f; } },
        { "legacy text that is no number", "<feedRate>fast</feedRate>",
          "Line 2 : Unsupported XML format and value for 'feedRate' = 'fast'",
          [](const Cut_Pocket &p) { return p.feedRate == 100.0f; } },
        { "bool word", "<doOutput Value=\"yes\"/>",
          "Line 2 : Could not convert XML Attrib 'doOutput' = 'yes' to Bool",
          [](const Cut_Pocket &p) { return p.doOutput; } },
        { "int too large", "<pocketMethod Value=\"3000000000\"/>",
          "Line 2 : Could not convert XML Attrib 'pocketMethod' = '3000000000' to Int",
          [](const Cut_Pocket &p) { return p.pocketMethod == 0; } },
        { "int with letters", "<outlinePass Value=\"12abc\"/>",
          "Line 2 : Could not convert XML Attrib 'outlinePass' = '12abc' to Int",
          [](const Cut_Pocket &p) { return p.outlinePass == 2; } },
        { "not a number", "<stepOver Value=\"nan\"/>",
          "Line 2 : Could not convert XML Attrib 'stepOver' = 'nan' to Float",
          [](const Cut_Pocket &p) { return p.stepOver == 0.5f; } },
        { "infinite", "<feedRate Value=\"inf\"/>",
          "Line 2 : Could not convert XML Attrib 'feedRate' = 'inf' to Float",
          [](const Cut_Pocket &p) { return p.feedRate == 100.0f; } },
        { "beyond the field's limits", "<passDepth Value=\"1e30\"/>",
          "Line 2 : Could not convert XML Attrib 'passDepth' = '1e30' to Float",
          [](const Cut_Pocket &p) { return p.passDepth == 0.0f; } },
        { "colour component", "<paintColor r=\"10\" g=\"x\"/>",
          "Line 2 : Could not convert XML tag 'paintColor' to rgb color",
          [](const Cut_Pocket &p) { return !p.paintColor.isValid(); } },
        { "markup in a value", "<feedRate Value=\"%1&lt;b&gt;\"/>",
          "Line 2 : Could not convert XML Attrib 'feedRate' = '%1<b>' to Float",
          [](const Cut_Pocket &p) { return p.feedRate == 100.0f; } },
    };
    int ran = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        g_LoadingErrors.clear();
        const QByteArray xml = QByteArray("<Doc><Operation type=\"Pocket\">\n") + c.element
            + "\n<rasterAngle Value=\"3\"/><Unknown><x/></Unknown><name Value=\"after\"/>\n"
            + "</Operation><Operation type=\"Drill\"/></Doc>";
        Cut_Pocket op;
        QXmlStreamReader reader(xml);
        ASSERT_TRUE(reader.readNextStartElement());
        ASSERT_TRUE(reader.readNextStartElement());
        CutSetting::ReadFrom(reader, &op);
        EXPECT_EQ(g_LoadingErrors, QStringList(QString::fromUtf8(c.warning)));
        EXPECT_TRUE(c.holds(op));
        EXPECT_EQ(op.name, QStringLiteral("after"));
        EXPECT_EQ(op.rasterAngle, 3.0f);
        // The element behind the operation is reached normally.
        EXPECT_TRUE(reader.readNextStartElement());
        EXPECT_EQ(reader.attributes().value(QStringLiteral("type")), QStringLiteral("Drill"));
        ++ran;
    }
    EXPECT_EQ(ran, 10);
    g_LoadingErrors.clear();
}

TEST(CutSettingTest, UnknownKindsAreSkippedAndNewOperationsRegistered)
{
    OperationsManager *manager = Globs::Operations();
    ASSERT_TRUE(manager);
    const QByteArray xml = "<Doc><Operation type=\"Image\"><feedRate Value=\"1\"/></Operation>"
                           "<Operation type=\"VCarve\"/>"
                           "<Operation type=\"V-Carving\" Shapes=\"3  7 x 12\"><cutEntryType "
                           "Value=\"1\"/></Operation></Doc>";
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    QList<CutSetting *> read;
    while (reader.readNextStartElement())
        read.append(CutSetting::ReadFrom(reader, nullptr));
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0], nullptr);
    EXPECT_EQ(read[1], nullptr);
    ASSERT_TRUE(read[2]);
    EXPECT_EQ(read[2]->GetCutType(), CutSetting::VCarve);
    EXPECT_EQ(static_cast<Cut_VCarve *>(read[2])->cutEntryType, 1);
    EXPECT_EQ(read[2]->shapeIds, QList<int32_t>({ 3, 7, 12 }));
    EXPECT_TRUE(manager->IsMember(read[2]));
    manager->RemoveOperation(read[2]);
    delete read[2];

    EXPECT_EQ(CutSetting::fromJson(QJsonObject { { "name", "x" } }), nullptr);
    std::unique_ptr<CutSetting> pocket(
        CutSetting::fromJson(QJsonObject { { "type", "Pocket" }, { "shapes", "" } }));
    ASSERT_TRUE(pocket);
    EXPECT_TRUE(pocket->shapeIds.isEmpty());
    EXPECT_EQ(pocket->toJson(true).value(QStringLiteral("shapes")), QJsonValue(QString()));
    for (const char *unknown : { "VCarve", "profile", "Image", "" })
        EXPECT_EQ(CutSetting::fromType(QString::fromLatin1(unknown)), nullptr) << unknown;
}

TEST(CutSettingTest, KindNamesAndTabs)
{
    EXPECT_EQ(CutSetting::TypeToText(19), QStringLiteral("Image"));
    EXPECT_TRUE(CutSetting::TypeToName(99).isEmpty());
    EXPECT_EQ(CutSetting::TypeToName(4), QStringLiteral("Dogbone Slot"));
    EXPECT_EQ(CutSetting::TypeToName(20), QStringLiteral("Thread Milling"));
    EXPECT_EQ(DitherModeToString(Dither_DotMode), QStringLiteral("Dot Mode"));
    EXPECT_TRUE(DitherModeToString(DitherMode(13)).isEmpty());
    EXPECT_EQ(DitherModeFromString(QStringLiteral("3DSlice")), Dither_3DSlice);
    EXPECT_EQ(DitherModeFromString(QStringLiteral("stucki")), Dither_Threshold);

    Cut_Bore bore;
    EXPECT_FALSE(bore.CanHaveTabs());
    bore.Tabs.enabled = true;
    EXPECT_FALSE(bore.tabsEnabled());
    Cut_MaleInlay inlay;
    inlay.ForceTabState(true);
    EXPECT_TRUE(inlay.tabsEnabled());
    Cut_Pocket pocket;
    pocket.ForceTabState(true);
    EXPECT_FALSE(pocket.tabsEnabled());

    CutSetting plain;
    plain.doOutput = false;
    plain.vacuum = true;
    plain.paintColor = Qt::red;
    plain.name = QStringLiteral("kept");
    std::unique_ptr<CutSetting> copy(plain.Copy());
    EXPECT_FALSE(copy->doOutput);
    EXPECT_TRUE(copy->vacuum);
    EXPECT_EQ(copy->paintColor, QColor(Qt::red));
    EXPECT_TRUE(copy->name.isEmpty());
    EXPECT_EQ(copy->GetCutType(), CutSetting::NoKind);
}

TEST(CutSettingTest, TabsForms)
{
    CNCTabs tabs;
    tabs.enabled = true;
    tabs.thickness = 2.0f;
    QByteArray bytes;
    {
        QXmlStreamWriter writer(&bytes);
        writer.writeStartElement(QStringLiteral("Tabs"));
        tabs.WriteTo(writer);
        writer.writeEndElement();
    }
    EXPECT_EQ(ChildNames(bytes), QStringList({ "Enabled", "Thickness", "TabType" }));
    QXmlStreamReader reader(bytes);
    reader.readNextStartElement();
    CNCTabs read;
    read.ReadFrom(reader);
    EXPECT_EQ(read, tabs);

    QXmlStreamReader empty("<Tabs/>");
    empty.readNextStartElement();
    CNCTabs fromEmpty;
    fromEmpty.ReadFrom(empty);
    EXPECT_EQ(fromEmpty, CNCTabs());

    // A JSON object without "Size" keeps tabs their default length.
    CNCTabs json;
    json.parseJSON(QJsonObject());
    EXPECT_EQ(json.size, 5.0f);
    EXPECT_FALSE(json.enabled);
    EXPECT_EQ(json.thickness, 0.0f);
    json.parseJSON(tabs.toJSON());
    EXPECT_EQ(json, tabs);
}

// The operation's own tool keeps one GUID, so writing twice gives the same text.
TEST(CutSettingTest, SavingTwiceWritesTheSameTool)
{
    Cut_Pocket pocket;
    EXPECT_FALSE(pocket.tool.guid.isEmpty());
    EXPECT_EQ(OperationXml(pocket), OperationXml(pocket));
}
