// The PDF underlay renderer: draws a page with Poppler into the 3-byte padded
// pixel buffer and lets the registered OdVI_PdfKeyPEImpl extension make the
// raster image of it.

#include "drawing/OdArray.h"
#include "drawing/OdDbPdfUnderlay.h"
#include "drawing/OdPdfKeyPE.h"
#include "drawing/OdRxClass.h"

#include <poppler-qt6.h>

#include <QColor>
#include <QFileInfo>
#include <QImage>

#include <cstring>
#include <limits>
#include <memory>

namespace {

// The page background the extension recognises as paper: never a colour a
// page asks for by accident (white is 255, 255, 255).
const int kPaperByte = 254;

// The zero-based page index named by the item name, or -1 when it names none.
int pageIndexOf(const OdString& itemName)
{
    const QString text = itemName.qString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number >= 1 ? number - 1 : -1;
}

// The page drawn at exactly width × height pixels in 3-byte blue, green, red
// order, or a null image when Poppler could not draw it.
QImage drawPage(Poppler::Document& document, const Poppler::Page& page, int width, int height)
{
    document.setPaperColor(QColor(kPaperByte, kPaperByte, kPaperByte));
    // Smoothed edges would blend page colours with the paper into shades the
    // extension cannot tell from paper-coloured ink; underlays want them crisp.
    document.setRenderHint(Poppler::Document::Antialiasing, false);
    document.setRenderHint(Poppler::Document::TextAntialiasing, false);

    const QSizeF points = page.pageSizeF();
    if (!(points.width() > 0.0) || !(points.height() > 0.0))
        return QImage();
    const double xDpi = width * 72.0 / points.width();
    const double yDpi = height * 72.0 / points.height();
    QImage image = page.renderToImage(xDpi, yDpi, 0, 0, width, height);
    if (image.isNull())
        return image;
    // Rounding of the resolution may leave a pixel more or less.
    if (image.width() != width || image.height() != height)
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image.convertToFormat(QImage::Format_BGR888);
}

// The document and its page the item name names; results as odPdfRenderPage's.
OdResult openPage(const OdString& fileName, const OdString& itemName, std::unique_ptr<Poppler::Document>& document,
                  std::unique_ptr<Poppler::Page>& page)
{
    const int pageIndex = pageIndexOf(itemName);
    if (pageIndex < 0)
        return eInvalidInput;
    const QString path = fileName.qString();
    if (!QFileInfo(path).isFile())
        return eFileNotFound;
    document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return eCantOpenFile;
    if (pageIndex >= document->numPages())
        return eInvalidIndex;
    page = document->page(pageIndex);
    return page ? eOk : eInvalidIndex;
}

} // namespace

OdResult odPdfRenderPage(const OdDbPdfDefinition* definition, OdUInt32 width, OdUInt32 height,
                         OdUInt32 backgroundColor, const OdPdfUnderlayDisplaySettings& settings,
                         OdGiRasterImagePtr& image)
{
    image = nullptr;
    if (!definition || width == 0 || height == 0)
        return eInvalidInput;
    // The extension rewrites the buffer to 4 bytes a pixel in place, so it is
    // made that large; both factors are below 2^32, so the product of the two
    // fits 64 bits and the factor 4 is checked before it is applied.
    const OdUInt64 pixelCount = OdUInt64(width) * height;
    const OdUInt64 maxBytes = std::numeric_limits<OdUInt8Array::size_type>::max();
    if (pixelCount > maxBytes / 4)
        return eOutOfMemory;

    std::unique_ptr<Poppler::Document> document;
    std::unique_ptr<Poppler::Page> page;
    const OdResult opened = openPage(definition->sourceFileName(), definition->itemName(), document, page);
    if (opened != eOk)
        return opened;

    OdVI_PdfKeyPEImplPtr key = OdVI_PdfKeyPEImpl::cast(definition->queryX(OdPdfKeyPE::desc()));
    if (key.isNull())
        return eNotApplicable;

    const QImage drawn = drawPage(*document, *page, int(width), int(height));
    if (drawn.isNull())
        return eOutOfMemory;

    const size_t rowBytes = size_t(width) * 3;
    const size_t stride = (rowBytes + 3) / 4 * 4;
    OdUInt8Array pixels;
    pixels.resize(OdUInt8Array::size_type(pixelCount * 4));
    OdUInt8* data = pixels.asArrayPtr();
    for (OdUInt32 y = 0; y < height; ++y)
        std::memcpy(data + y * stride, drawn.constScanLine(int(y)), rowBytes);

    const OdUInt8 displayBytes[4] = {settings.contrast, settings.fade, settings.monochrome,
                                     settings.adjustForDarkBackground};
    const OdResult result =
        key->convertPageToImage(pixels, width, height, backgroundColor, image, displayBytes);
    if (result != eOk)
        image = nullptr;
    return result;
}

OdResult odPdfPageSize(const OdString& fileName, const OdString& itemName, double& width, double& height)
{
    width = height = 0.0;
    std::unique_ptr<Poppler::Document> document;
    std::unique_ptr<Poppler::Page> page;
    const OdResult opened = openPage(fileName, itemName, document, page);
    if (opened != eOk)
        return opened;
    const QSizeF points = page->pageSizeF();
    if (!(points.width() > 0.0) || !(points.height() > 0.0))
        return eCantOpenFile;
    width = points.width();
    height = points.height();
    return eOk;
}
