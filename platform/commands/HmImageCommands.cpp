#include "commands/HmImageCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"

#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace {

const char16_t* const kImageDictionary = u"ACAD_IMAGE_DICT";

// The definition of the file in the drawing's image dictionary, made when
// the drawing has none for it yet; a new one takes the file's base name,
// numbered when another file has that name already.
OdDbObjectId ImageDefinition(OdDbDatabase* database, const QString& path, const QSize& pixels)
{
    OdDbDictionaryPtr named = database->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
    OdDbObjectId dictionaryId = named->getAt(OdString(kImageDictionary));
    if (dictionaryId.isNull())
        dictionaryId = named->setAt(OdString(kImageDictionary), OdDbDictionary::createObject().get());
    OdDbDictionaryPtr images = dictionaryId.safeOpenObject(OdDb::kForWrite);
    for (OdDbDictionaryIteratorPtr it = images->newIterator(); !it->done(); it->next()) {
        OdDbRasterImageDefPtr existing = OdDbRasterImageDef::cast(it->objectId().openObject());
        if (!existing.isNull() && existing->sourceFileName().qString() == path)
            return it->objectId();
    }
    const QString base = QFileInfo(path).completeBaseName();
    QString key = base;
    for (int n = 2; images->has(OdString(key)); ++n)
        key = QStringLiteral("%1(%2)").arg(base).arg(n);
    OdDbRasterImageDefPtr definition = OdDbRasterImageDef::createObject();
    definition->setSourceFileName(OdString(path));
    definition->setSize(pixels.width(), pixels.height());
    return images->setAt(OdString(key), definition.get());
}

void AttachImage(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const QString given =
        site.io->getString(HmCommandText("Image file to attach: "), OdEd::kInpArbitraryText).qString();
    const QString path = HmGivenFileName(given);
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    if (!file.isFile()) {
        HmCommandPut(site.io, OdString(HmCommandText("Cannot find %1.").qString().arg(path)));
        return;
    }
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
    const double rotation =
        site.io->getAngleFrom(corner, HmCommandText("Specify rotation angle <0>: "), OdEd::kInpDefault, 0.0);

    const OdDbObjectId definition = ImageDefinition(site.database, file.absoluteFilePath(), pixels);
    const double height = width * pixels.height() / pixels.width();
    const OdGeVector3d along(std::cos(rotation), std::sin(rotation), 0.0);
    const OdGeVector3d up(-along.y, along.x, 0.0);
    OdDbRasterImagePtr image = OdDbRasterImage::createObject();
    OdDbBlockTableRecordPtr space = site.database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    space->appendOdDbEntity(image.get());
    image->setDatabaseDefaults();
    image->setImageDefId(definition);
    image->setImageSize(pixels.width(), pixels.height());
    image->setOrientation(corner, along * width, up * height);
}

} // namespace

void RegisterHmImageCommands(OdEdCommandStack* stack)
{
    static const CHmCommandEntry commands[] = {
        {u"_-ATTACHIMAGE", u"-ATTACHIMAGE", 0, &AttachImage},
    };
    HmAddCommands(stack, commands);
}
