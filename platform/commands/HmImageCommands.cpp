#include "commands/HmImageCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbPdfUnderlay.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdDbUnderlayReference.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"

#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char16_t* const kImageDictionary = u"ACAD_IMAGE_DICT";

// The named dictionary of that name, open for write; made when the drawing
// has none.
OdDbDictionaryPtr NamedDictionary(OdDbDatabase* database, const OdString& name)
{
    OdDbDictionaryPtr named = database->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
    OdDbObjectId dictionaryId = named->getAt(name);
    if (dictionaryId.isNull())
        dictionaryId = named->setAt(name, OdDbDictionary::createObject().get());
    return dictionaryId.safeOpenObject(OdDb::kForWrite);
}

// base, numbered when the dictionary has an entry of that name already.
OdString FreeKey(const OdDbDictionary* dictionary, const QString& base)
{
    QString key = base;
    for (int n = 2; dictionary->has(OdString(key)); ++n)
        key = QStringLiteral("%1(%2)").arg(base).arg(n);
    return OdString(key);
}

// The definition of the file in the drawing's image dictionary, made when
// the drawing has none for it yet; a new one takes the file's base name,
// numbered when another file has that name already.
OdDbObjectId ImageDefinition(OdDbDatabase* database, const QString& path, const QSize& pixels)
{
    OdDbDictionaryPtr images = NamedDictionary(database, OdString(kImageDictionary));
    for (OdDbDictionaryIteratorPtr it = images->newIterator(); !it->done(); it->next()) {
        OdDbRasterImageDefPtr existing = OdDbRasterImageDef::cast(it->objectId().openObject());
        if (!existing.isNull() && existing->sourceFileName().qString() == path)
            return it->objectId();
    }
    OdDbRasterImageDefPtr definition = OdDbRasterImageDef::createObject();
    definition->setSourceFileName(OdString(path));
    definition->setSize(pixels.width(), pixels.height());
    return images->setAt(FreeKey(images.get(), QFileInfo(path).completeBaseName()), definition.get());
}

// The file a typed or chosen name names; empty when none is given or when
// it does not exist, which is told.
QFileInfo GivenFile(const CHmCommandSite& site, const QString& given)
{
    const QString path = HmGivenFileName(given);
    if (path.isEmpty())
        return QFileInfo();
    const QFileInfo file(path);
    if (!file.isFile()) {
        HmCommandPut(site.io, OdString(HmCommandText("Cannot find %1.").qString().arg(path)));
        return QFileInfo();
    }
    return file;
}

// The file the answer to the prompt names, as GivenFile.
QFileInfo AskedFile(const CHmCommandSite& site, const char* prompt)
{
    return GivenFile(site, site.io->getString(HmCommandText(prompt), OdEd::kInpArbitraryText).qString());
}

// The file the answer names, as AskedFile; the name comes from the file
// dialog while FILEDIA asks for it, else from the command line.
QFileInfo ChosenFile(const CHmCommandSite& site, const char* prompt, const char* caption, const QString& filter,
                     const char16_t* extension)
{
    return GivenFile(site, site.io->getFilePath(HmCommandText(prompt), OdEd::kFilePathForOpen, HmCommandText(caption),
                                                OdString(extension), OdString(), OdString(filter))
                               .qString());
}

void AttachImage(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const QFileInfo file = AskedFile(site, "Image file to attach: ");
    if (file.filePath().isEmpty())
        return;
    QImageReader reader(file.absoluteFilePath());
    const QSize pixels = reader.size();
    if (!pixels.isValid() || pixels.isEmpty()) {
        HmCommandPut(site.io, 
            OdString(HmCommandText("\"%1\" cannot be read as an image.").qString().arg(file.absoluteFilePath())));
        return;
    }
    const OdGePoint3d corner = site.io->getPoint(HmCommandText("Specify insertion point: "));
    const double width = site.io->getReal(
        OdString(HmCommandText("Specify image width <%1>: ").qString().arg(pixels.width())),
        OdEd::kInpRefuseZero | OdEd::kInpRefuseNegative, double(pixels.width()));
    const double rotation = HmAskRotation(site, corner, HmCommandText("Specify rotation angle <0>: "));

    const OdDbObjectId definition = ImageDefinition(site.database, file.absoluteFilePath(), pixels);
    const double height = width * pixels.height() / pixels.width();
    const OdGeVector3d along(std::cos(rotation), std::sin(rotation), 0.0);
    const OdGeVector3d up(-along.y, along.x, 0.0);
    OdDbRasterImagePtr image = OdDbRasterImage::createObject();
    OdDbBlockTableRecordPtr space = HmWorkingSpaceId(site.database).safeOpenObject(OdDb::kForWrite);
    space->appendOdDbEntity(image.get());
    image->setDatabaseDefaults();
    image->setImageDefId(definition);
    image->setImageSize(pixels.width(), pixels.height());
    image->setOrientation(corner, along * width, up * height);
}

// The definition of that page of the file in the drawing's PDF definitions,
// made when the drawing has none for it yet; a new one is named after the
// file and the page, numbered when another definition has that name.
OdDbObjectId PdfDefinition(OdDbDatabase* database, const QString& path, int page)
{
    OdDbDictionaryPtr definitions = NamedDictionary(database, OdString(OdDbPdfUnderlayDefinition::kDictionary));
    const QString item = QString::number(page);
    for (OdDbDictionaryIteratorPtr it = definitions->newIterator(); !it->done(); it->next()) {
        OdDbPdfUnderlayDefinitionPtr existing = OdDbPdfUnderlayDefinition::cast(it->objectId().openObject());
        if (!existing.isNull() && existing->sourceFileName().qString() == path
            && existing->itemName().qString() == item)
            return it->objectId();
    }
    OdDbPdfUnderlayDefinitionPtr definition = OdDbPdfUnderlayDefinition::createObject();
    definition->setSourceFileName(OdString(path));
    definition->setItemName(OdString(item));
    return definitions->setAt(
        FreeKey(definitions.get(), QStringLiteral("%1 - %2").arg(QFileInfo(path).completeBaseName(), item)),
        definition.get());
}

// PDFATTACH and -PDFATTACH: the PDF file, the page, then the page's lower
// left corner, scale factor and rotation. A file that is missing, is no
// readable PDF or has no such page is told and nothing is added. PDFATTACH
// takes the file from the file dialog while FILEDIA asks for it; -PDFATTACH
// always from the command line.
void AttachPdfFile(const CHmCommandSite& site, const QFileInfo& file)
{
    if (file.filePath().isEmpty())
        return;
    const QString absolute = file.absoluteFilePath();
    const int page = site.io->getInt(HmCommandText("Enter page number <1>: "),
                                     OdEd::kInpRefuseZero | OdEd::kInpRefuseNegative, 1);
    double width = 0.0, height = 0.0;
    const OdResult readable = odPdfPageSize(OdString(absolute), OdString(QString::number(page)), width, height);
    if (readable == eInvalidIndex) {
        HmCommandPut(site.io, OdString(HmCommandText("\"%1\" has no page %2.").qString().arg(absolute).arg(page)));
        return;
    }
    if (readable != eOk) {
        HmCommandPut(site.io,
                     OdString(HmCommandText("\"%1\" cannot be read as a PDF file.").qString().arg(absolute)));
        return;
    }
    const OdGePoint3d corner = site.io->getPoint(HmCommandText("Specify insertion point: "));
    const double scale = site.io->getReal(HmCommandText("Specify scale factor <1>: "),
                                          OdEd::kInpRefuseZero | OdEd::kInpRefuseNegative, 1.0);
    const double rotation = HmAskRotation(site, corner, HmCommandText("Specify rotation <0>: "));

    const OdDbObjectId definition = PdfDefinition(site.database, absolute, page);
    OdDbPdfUnderlayReferencePtr underlay = OdDbPdfUnderlayReference::createObject();
    OdDbBlockTableRecordPtr space = HmWorkingSpaceId(site.database).safeOpenObject(OdDb::kForWrite);
    space->appendOdDbEntity(underlay.get());
    underlay->setDatabaseDefaults();
    underlay->setDefinitionId(definition);
    underlay->setPosition(corner);
    underlay->setScaleFactors(scale);
    underlay->setRotation(rotation);
}

void AttachPdf(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const QString filter = QStringList{HmCommandText("PDF files (*.pdf)").qString(), QStringLiteral("*.pdf"),
                                       HmCommandText("All files (*)").qString(), QStringLiteral("*")}
                               .join(QLatin1Char('|'));
    AttachPdfFile(site, ChosenFile(site, "Path to PDF file to attach: ", "Select PDF File", filter, u"pdf"));
}

void AttachPdfTyped(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    AttachPdfFile(site, AskedFile(site, "Path to PDF file to attach: "));
}

// The PDF underlay the user picks; null when nothing or no underlay is
// picked (which is told).
OdDbPdfUnderlayReferencePtr PickedUnderlay(const CHmCommandSite& site)
{
    OdDbSelectionSetPtr picked;
    try {
        picked = site.io->select(HmCommandText("Select PDF to clip: "), OdEd::kSelSinglePass);
    } catch (const OdEdEmptyInput&) {
        return OdDbPdfUnderlayReferencePtr();
    }
    if (picked.isNull() || picked->numEntities() == 0)
        return OdDbPdfUnderlayReferencePtr();
    for (const OdDbObjectId& id : picked->objectIdArray()) {
        OdDbPdfUnderlayReferencePtr underlay = OdDbPdfUnderlayReference::cast(id.openObject(OdDb::kForWrite).get());
        if (!underlay.isNull())
            return underlay;
    }
    HmCommandPut(site.io, HmCommandText("The object is not a PDF underlay."));
    return OdDbPdfUnderlayReferencePtr();
}

// A new boundary in the underlay's own units: the corners of a rectangle,
// or a polygon of three points or more (Enter ends it, Undo takes back the
// last point). Empty when the user gives too few points.
OdGePoint2dArray AskedBoundary(const CHmCommandSite& site, const OdDbPdfUnderlayReference& underlay)
{
    OdGePoint2dArray own;
    const int type = site.io->getKeyword(HmCommandText("Enter clipping type [Polygonal/Rectangular] <Rectangular>: "),
                                         OdString(u"Polygonal Rectangular"), 1);
    if (type == 1) {
        const OdGePoint3d first = site.io->getPoint(HmCommandText("Specify first corner point: "));
        const OdGePoint3d second = site.io->getPointFrom(first, HmCommandText("Specify opposite corner point: "));
        const OdGePoint2d a = underlay.toUnderlay(first);
        const OdGePoint2d b = underlay.toUnderlay(second);
        if (a.x == b.x || a.y == b.y) {
            HmCommandPut(site.io, HmCommandText("The rectangle has no area; the boundary is not changed."));
            return own;
        }
        own.push_back(OdGePoint2d(std::min(a.x, b.x), std::min(a.y, b.y)));
        own.push_back(OdGePoint2d(std::max(a.x, b.x), std::max(a.y, b.y)));
        return own;
    }
    std::vector<OdGePoint3d> points{site.io->getPoint(HmCommandText("Specify first point: "))};
    for (;;) {
        try {
            points.push_back(site.io->getPointFrom(points.back(), HmCommandText("Specify next point or [Undo]: "),
                                                   OdEd::kInpDefault, nullptr, OdString(u"Undo")));
        } catch (const OdEdKeyword&) {
            if (points.size() > 1)
                points.pop_back();
        } catch (const OdEdEmptyInput&) {
            break;
        }
    }
    if (points.size() < 3) {
        HmCommandPut(site.io, HmCommandText("A polygon needs three points; the boundary is not changed."));
        return own;
    }
    for (const OdGePoint3d& point : points)
        own.push_back(underlay.toUnderlay(point));
    return own;
}

// PDFCLIP: shows a picked PDF underlay only inside a boundary (New
// boundary), switches the boundary on or off, or deletes it.
void ClipPdf(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    OdDbPdfUnderlayReferencePtr underlay = PickedUnderlay(site);
    if (underlay.isNull())
        return;
    const bool hasBoundary = underlay->clipBoundary().size() >= 2;
    const int option = site.io->getKeyword(
        HmCommandText("Enter PDF clipping option [ON/OFF/Delete/New boundary] <New boundary>: "),
        OdString(u"ON OFF Delete New"), 3);
    if (option == 0 || option == 1) {
        if (!hasBoundary) {
            HmCommandPut(site.io, HmCommandText("The PDF underlay has no clip boundary."));
            return;
        }
        const int flags = underlay->flags();
        underlay->setFlags(option == 0 ? (flags | OdDbPdfUnderlayReference::kClipped)
                                       : (flags & ~OdDbPdfUnderlayReference::kClipped));
        return;
    }
    if (option == 2) {
        underlay->setClipBoundary(OdGePoint2dArray());
        return;
    }
    if (hasBoundary
        && site.io->getKeyword(HmCommandText("Delete old boundary? [Yes/No] <Yes>: "), OdString(u"Yes No"), 0) == 1)
        return;
    const OdGePoint2dArray boundary = AskedBoundary(site, *underlay);
    if (!boundary.empty())
        underlay->setClipBoundary(boundary);
}

} // namespace

void RegisterHmImageCommands(OdEdCommandStack* stack)
{
    static const CHmCommandEntry commands[] = {
        {u"_-ATTACHIMAGE", u"-ATTACHIMAGE", 0, &AttachImage},
        {u"_PDFATTACH", u"PDFATTACH", 0, &AttachPdf},
        {u"_-PDFATTACH", u"-PDFATTACH", 0, &AttachPdfTyped},
        {u"_PDFCLIP", u"PDFCLIP", OdEdCommand::kUsesPickfirst, &ClipPdf},
    };
    HmAddCommands(stack, commands);
}
