#pragma once

// The PDF pages module: Poppler, and the libraries it brings (NSS, image
// codecs), are loaded only when a PDF page is first measured or drawn, not
// by every start of the program. Its two functions are looked up by the
// names below; OdDbPdfUnderlayRender.cpp loads it.

class QImage;
class QString;

enum HmPdfPageResult : int {
    kHmPdfPageOk = 0,
    // Not a PDF that can be read, or a locked one.
    kHmPdfPageCantOpen = 1,
    // The document has no page of that (zero-based) index.
    kHmPdfPageNoSuchPage = 2,
    // The page was read but could not be drawn.
    kHmPdfPageNotDrawn = 3,
};

// The page's size in points (1/72 inch).
using HmPdfPageSizeFunction = int (*)(const QString& path, int pageIndex, double* width, double* height);
#define HM_PDF_PAGE_SIZE_NAME "orlixPdfPageSize"

// The page drawn at exactly width × height pixels on paper of the colour
// paperByte in each channel, without smoothing, in 3-byte blue, green, red
// order. Width 0 only reads the page.
using HmPdfDrawPageFunction = int (*)(const QString& path, int pageIndex, int width, int height, int paperByte,
                                      QImage* image);
#define HM_PDF_DRAW_PAGE_NAME "orlixPdfDrawPage"
