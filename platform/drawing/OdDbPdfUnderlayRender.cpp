// The PDF underlay renderer: draws a page with Poppler (in the PDF pages
// module, loaded when first needed) into the 3-byte padded pixel buffer and
// lets the registered OdVI_PdfKeyPEImpl extension make the raster image of it.

#include "drawing/HmPdfPages.h"
#include "drawing/OdArray.h"
#include "drawing/OdDbPdfUnderlay.h"
#include "drawing/OdPdfKeyPE.h"
#include "drawing/OdRxClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>

#include <cstring>
#include <limits>
#include <mutex>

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

// The PDF pages module's functions, loaded on the first call: from beside
// the program, else from where the build put it. Null when it cannot be
// loaded.
struct PdfPages
{
    HmPdfPageSizeFunction pageSize = nullptr;
    HmPdfDrawPageFunction drawPage = nullptr;

    static const PdfPages& Get()
    {
        static PdfPages pages;
        static std::once_flag loaded;
        std::call_once(loaded, [] {
            QStringList places;
            if (QCoreApplication::instance())
                places << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(ORLIX_PDF_PAGES_NAME));
            places << QStringLiteral(ORLIX_PDF_PAGES_BUILT);
            for (const QString& place : places) {
                QLibrary module(place);
                if (!QFileInfo(place).isFile() || !module.load())
                    continue;
                pages.pageSize = reinterpret_cast<HmPdfPageSizeFunction>(module.resolve(HM_PDF_PAGE_SIZE_NAME));
                pages.drawPage = reinterpret_cast<HmPdfDrawPageFunction>(module.resolve(HM_PDF_DRAW_PAGE_NAME));
                if (pages.pageSize && pages.drawPage)
                    return; // kept loaded until the program ends
                pages = PdfPages();
                module.unload();
            }
        });
        return pages;
    }
};

// The checks every page's reading starts with: the item names a page and the
// file is there; the index of the page when eOk.
OdResult checkPage(const OdString& fileName, const OdString& itemName, int& pageIndex)
{
    pageIndex = pageIndexOf(itemName);
    if (pageIndex < 0)
        return eInvalidInput;
    if (!QFileInfo(fileName.qString()).isFile())
        return eFileNotFound;
    // Without the module no PDF can be read.
    return PdfPages::Get().drawPage ? eOk : eCantOpenFile;
}

OdResult resultOf(int page)
{
    switch (page) {
    case kHmPdfPageOk:
        return eOk;
    case kHmPdfPageNoSuchPage:
        return eInvalidIndex;
    case kHmPdfPageNotDrawn:
        return eOutOfMemory;
    default:
        return eCantOpenFile;
    }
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

    int pageIndex = 0;
    const OdResult checked = checkPage(definition->sourceFileName(), definition->itemName(), pageIndex);
    if (checked != eOk)
        return checked;
    const QString path = definition->sourceFileName().qString();
    const PdfPages& pages = PdfPages::Get();

    // A page that cannot be read says so before a missing extension does.
    OdVI_PdfKeyPEImplPtr key = OdVI_PdfKeyPEImpl::cast(definition->queryX(OdPdfKeyPE::desc()));
    if (key.isNull()) {
        const OdResult opened = resultOf(pages.drawPage(path, pageIndex, 0, 0, kPaperByte, nullptr));
        return opened != eOk ? opened : eNotApplicable;
    }

    QImage drawn;
    const OdResult opened = resultOf(pages.drawPage(path, pageIndex, int(width), int(height), kPaperByte, &drawn));
    if (opened != eOk)
        return opened;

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
    int pageIndex = 0;
    const OdResult checked = checkPage(fileName, itemName, pageIndex);
    if (checked != eOk)
        return checked;
    double pointsWide = 0.0;
    double pointsHigh = 0.0;
    const OdResult opened = resultOf(PdfPages::Get().pageSize(fileName.qString(), pageIndex, &pointsWide, &pointsHigh));
    if (opened != eOk)
        return opened;
    if (!(pointsWide > 0.0) || !(pointsHigh > 0.0))
        return eCantOpenFile;
    width = pointsWide;
    height = pointsHigh;
    return eOk;
}
