/*
 * Turns a drawing into clipboard data and back. On the way out, DrawingOf builds a small database,
 * and Package writes it as DXF, adds pictures if one can be rendered, and describes it in JSON. On
 * the way in, ReadDrawing picks one drawing format, and ReadDxf checks the bytes before parsing
 * them. The table in Formats ties both directions together, and INSBASE carries the reference
 * point from DrawingOf to InsertionBase.
 */
#include "automation/ole/HmClipboardFormats.h"

#include "automation/ole/HmDrawingPicture.h"

#include "commands/HmEntityCopier.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdError.h"
#include "drawing/OdGeExtents3d.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdStreamBuf.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include <QCoreApplication>

#include <exception>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmClipboardFormats", text);
}

// The long side of the picture on the clipboard, in pixels.
constexpr int kPictureSide = 960;

// An ASCII DXF begins with group 0 and SECTION, and ends with group 0 and
// EOF; anything else (a binary drawing, cut-off or random bytes) is refused
// before the reader sees it.
bool LooksLikeWholeDxf(const QByteArray& bytes, QString& error)
{
    if (bytes.isEmpty()) {
        error = Tr("The clipboard holds no drawing data.");
        return false;
    }
    // The size is tested before any parsing, so memory for a database is not spent on data that
    // will be refused.
    if (bytes.size() > HmClipboardFormats::kMaxDrawingBytes) {
        error = Tr("The drawing data on the clipboard is too large.");
        return false;
    }
    // DWG files start with a version tag such as AC1027. They would fail the DXF test below
    // anyway; this gives the user the real reason.
    if (bytes.startsWith("AC10")) {
        error = Tr("The clipboard holds a DWG drawing, which this program does not read.");
        return false;
    }
    // Looking at 64 bytes from each end keeps the check cheap for any size. Trimming each line
    // accepts CRLF endings and padded group codes, so "  0\r" counts as "0".
    const QList<QByteArray> head = bytes.left(64).split('\n');
    // The outer trim drops the line break after EOF, which would otherwise leave an empty last
    // element. The slice may start in the middle of a line; that does no harm, as only the last
    // two lines are compared.
    const QList<QByteArray> tail = bytes.right(64).trimmed().split('\n');
    const bool opens = head.size() >= 2 && head[0].trimmed() == "0" && head[1].trimmed() == "SECTION";
    const bool closes = tail.size() >= 2 && tail[tail.size() - 2].trimmed() == "0" && tail.last().trimmed() == "EOF";
    if (!opens || !closes) {
        error = Tr("The drawing data on the clipboard is damaged or incomplete.");
        return false;
    }
    return true;
}

} // namespace

namespace HmClipboardFormats {

// Built once on first use, so the returned reference stays valid for later calls. Reordering the
// drawing rows changes which data a paste prefers.
const std::vector<Format>& Formats()
{
    // The drawing formats come first: a paste takes the first it finds.
    static const std::vector<Format> formats = {
        {"Embed Source", "application/x-orlix-embed-source", Role::DrawingData},
        {"Orlix.r24", "application/x-orlix-r24", Role::ForeignDrawing},
        {"Orlix.r18", "application/x-orlix-r18", Role::ForeignDrawing},
        {"Orlix.r17", "application/x-orlix-r17", Role::ForeignDrawing},
        {"Orlix.r15", "application/x-orlix-r15", Role::ForeignDrawing},
        {"Orlix.r14", "application/x-orlix-r14", Role::ForeignDrawing},
        {"Enhanced Metafile", "image/svg+xml", Role::Picture},
        {"Windows Metafile", "image/png", Role::Picture},
        {"Object Descriptor", "application/x-orlix-object-descriptor+json", Role::Descriptor},
    };
    return formats;
}

// The match is exact, including case. The four helpers below look up their rows by name, so
// renaming a row without its helper makes that helper return an empty type.
QString MimeOf(const QString& formatName)
{
    for (const Format& format : Formats())
        if (formatName == QLatin1String(format.name))
            return QLatin1String(format.mime);
    return QString();
}

QString DrawingMime()
{
    return MimeOf(QStringLiteral("Embed Source"));
}

QString DescriptorMime()
{
    return MimeOf(QStringLiteral("Object Descriptor"));
}

QString SvgMime()
{
    return MimeOf(QStringLiteral("Enhanced Metafile"));
}

QString PngMime()
{
    return MimeOf(QStringLiteral("Windows Metafile"));
}

// The extents are taken from the copies, not from the source entities. Copies spanning (10, 20) to
// (50, 60) get the base (10, 20); if no copy has extents, the base is the origin.
OdDbDatabasePtr DrawingOf(OdDbDatabase* source, const OdDbObjectIdArray& ids)
{
    OdDbDatabasePtr drawing = oddbCreateDatabase();
    CHmEntityCopier copier(source, drawing.get());
    copier.CopyEntities(ids, drawing->getModelSpaceId());
    const OdGeExtents3d all = HmDrawingPicture::BlockExtents(drawing->getModelSpaceId());
    const OdGePoint3d base = all.isValidExtents() ? all.minPoint() : OdGePoint3d();
    drawing->setSysVar(OdString(u"INSBASE"), OdResBuf::newRb(OdResBuf::kRtPoint3d, base).get());
    return drawing;
}

QByteArray DxfOf(OdDbDatabase* drawing)
{
    OdMemoryStreamPtr stream = OdMemoryStream::createNew();
    drawing->writeFile(stream.get(), OdDb::kDxf);
    return stream->bytes();
}

void Package(OdDbDatabase* drawing, const QString& source, QMimeData& mime)
{
    mime.setData(DrawingMime(), DxfOf(drawing));
    const QSize dpi = HmDrawingPicture::ScreenResolution();
    const QImage picture = HmDrawingPicture::Render(drawing, HmDrawingPicture::PixelSizeFor(drawing, kPictureSide));
    // A failed rendering costs only the pictures: the drawing data is already set and the
    // descriptor still follows.
    if (!picture.isNull()) {
        mime.setData(SvgMime(), HmDrawingPicture::Svg(picture, dpi));
        mime.setData(PngMime(), HmDrawingPicture::Png(picture, dpi));
    }
    // What a receiver may show before it pastes: whose data, and how big.
    const QSize extent = HmDrawingPicture::Himetric(picture.size(), dpi.width(), dpi.height());
    // A picture of 960 by 480 pixels at 96 dpi gives cx 25400 and cy 12700, that is 254 by 127 mm.
    // Without a picture the pixel size is 0 by 0, and so is the extent at a valid resolution.
    const QJsonObject descriptor{
        {QStringLiteral("type"), QStringLiteral("Orlix Drawing")},
        {QStringLiteral("source"), source},
        {QStringLiteral("extent"), QJsonObject{{QStringLiteral("cx"), extent.width()},
                                                {QStringLiteral("cy"), extent.height()},
                                                {QStringLiteral("unit"), QStringLiteral("0.01 mm")}}},
    };
    mime.setData(DescriptorMime(), QJsonDocument(descriptor).toJson(QJsonDocument::Compact));
}

OdDbDatabasePtr ReadDxf(const QByteArray& bytes, QString& error)
{
    if (!LooksLikeWholeDxf(bytes, error))
        return OdDbDatabasePtr();
    // Parsing can still throw on data that passed the check, which saw only both ends. Either
    // handler fills `error` and falls through to the null return, so a partly read database never
    // reaches the caller.
    try {
        OdDbDatabasePtr drawing = oddbCreateDatabase(nullptr, false);
        OdMemoryStreamPtr stream = OdMemoryStream::createNew(bytes);
        drawing->readFile(stream.get());
        return drawing;
    } catch (const OdError& failure) {
        error = Tr("The drawing data on the clipboard cannot be read: %1")
                    .arg(failure.description().qString());
    } catch (const std::exception& failure) {
        error = Tr("The drawing data on the clipboard cannot be read: %1")
                    .arg(QString::fromLocal8Bit(failure.what()));
    }
    return OdDbDatabasePtr();
}

// The first drawing format present decides the result. If it is refused, later ones are not tried,
// and the reason from ReadDxf is passed on. Foreign formats go through the same DXF check as our
// own.
OdDbDatabasePtr ReadDrawing(const QMimeData* mime, QString& error)
{
    if (mime) {
        for (const Format& format : Formats()) {
            if (format.role != Role::DrawingData && format.role != Role::ForeignDrawing)
                continue;
            const QString type = QLatin1String(format.mime);
            if (mime->hasFormat(type))
                return ReadDxf(mime->data(type), error);
        }
    }
    error = Tr("The clipboard holds no drawing.");
    return OdDbDatabasePtr();
}

// Falls back to the origin when the variable is missing; a paste then shifts the entities by the
// full coordinates of the picked point.
OdGePoint3d InsertionBase(OdDbDatabase* drawing)
{
    OdResBufPtr base = drawing->getSysVar(OdString(u"INSBASE"));
    return base ? base->getPoint3d() : OdGePoint3d();
}

} // namespace HmClipboardFormats
