#include "Project.h"

#include "Core_ProjectXml.h"
#include "ProjectFileState.h"

#include "settings/Preferences.h"
#include "core/Globs.h"
#include "core/MinList.h"
#include "shapes/Shape.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Core_ProjectXml;

namespace {

bool shapeListRootAccepted(QStringView name)
{
    return name == u"CorvaneShapes" || name == u"OstraneShapes" || name == u"CorvaneProject"
        || name == u"OstraneProject";
}

} // namespace

void Project::WriteShapesTo(QIODevice *device, const QList<Shape *> &shapes)
{
    ReShare();
    prepareWriteTables(shapes);
    QXmlStreamWriter w(device);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    const Preferences *prefs = Globs::Prefs();
    w.writeStartElement(QStringLiteral("OstraneShapes"));
    w.writeAttribute(QStringLiteral("FormatVersion"), QString::number(formatVersion));
    w.writeAttribute(QStringLiteral("MirrorX"),
                     prefs && prefs->MirrorX ? QStringLiteral("True") : QStringLiteral("False"));
    w.writeAttribute(QStringLiteral("MirrorY"),
                     prefs && prefs->MirrorY ? QStringLiteral("True") : QStringLiteral("False"));
    w.writeAttribute(QStringLiteral("WriterLine"), QStringLiteral("Ostrane"));
    ClearAssociationLists();
    GenerateAssociationIndices();
    BuildArrayIndexMap();
    for (Shape *shape : shapes)
        WriteShapeTo(shape, int(formatVersion), w, QStringLiteral("Shape"), true);
    associationIndices.clear();
    loadedShapeIds.clear();
    loadedShapeLinks.clear();
    fileState().meshIds.clear();
    ClearAssociationLists();
    w.writeEndElement();
    w.writeEndDocument();
    fileState().pathShareIds.clear();
}

bool Project::ReadShapesFrom(QIODevice *device, bool updateRefs)
{
    QElapsedTimer timer;
    timer.start();
    QXmlStreamReader r(device);
    ProjectFileState &st = fileState();
    st.readOpIndex.clear();
    if (!r.readNextStartElement() || !shapeListRootAccepted(r.name()))
        return false;
    const QXmlStreamAttributes a = r.attributes();
    readDocumentRoot(a, MirrorFromRoot::Read);
    beginRead();
    while (r.readNextStartElement()) {
        if (r.name() != u"Shape") {
            r.skipCurrentElement();
            continue;
        }
        if (Shape *shape = ReadShapeFrom(r, nullptr))
            AddShape(shape, updateRefs);
    }
    FinalizeShapeAssociations();
    endRead();
    if (MinList *list = PageShapes(currentPage))
        FinalizeAssociations(*list);
    ClearAssociationLists();
    FinalizeVArrays();
    qDebug() << "ReadShapes:" << timer.elapsed() << "ms";
    return true;
}

bool Project::ReadImportPages(QIODevice *device)
{
    QXmlStreamReader r(device);
    ProjectFileState &st = fileState();
    st.readOpIndex.clear();
    if (!r.readNextStartElement() || !shapeListRootAccepted(r.name()))
        return false;
    const QXmlStreamAttributes a = r.attributes();
    readDocumentRoot(a, MirrorFromRoot::Ignore);
    beginRead();
    ensureOnePage();
    currentPage = 0;
    if (a.hasAttribute(QLatin1StringView("Page0Name")))
        pages[0].name = a.value(QLatin1StringView("Page0Name")).toString();
    while (r.readNextStartElement()) {
        if (r.name() != u"Shape") {
            r.skipCurrentElement();
            continue;
        }
        if (r.attributes().value(QLatin1StringView("Type")) == u"Group"
            && r.attributes().value(QLatin1StringView("SubType")) == u"Page") {
            readPageElement(r, false);
        } else if (Shape *shape = ReadShapeFrom(r, nullptr)) {
            AddShape(shape, false);
        }
    }
    FinalizeShapeAssociations();
    for (const czPage &page : std::as_const(pages)) {
        if (page.shapes)
            FinalizeAssociations(*page.shapes);
    }
    FinalizeVArrays();
    ClearAssociationLists();
    endRead();
    return true;
}
