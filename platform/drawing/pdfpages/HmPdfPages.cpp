// The PDF pages module (see HmPdfPages.h): reads and draws PDF pages with
// Poppler.

#include "drawing/HmPdfPages.h"

#include <poppler-qt6.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>

namespace {

// Gives one of the kHmPdfPage codes; a document that needs a password counts as one that cannot be
// opened. Callers declare the document before the page, so that the page is destroyed first.
int openPage(const QString& path, int pageIndex, std::unique_ptr<Poppler::Document>& document,
             std::unique_ptr<Poppler::Page>& page)
{
    document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return kHmPdfPageCantOpen;
    if (pageIndex < 0 || pageIndex >= document->numPages())
        return kHmPdfPageNoSuchPage;
    page = document->page(pageIndex);
    return page ? kHmPdfPageOk : kHmPdfPageNoSuchPage;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int orlixPdfPageSize(const QString& path, int pageIndex,
                                                                       double* width, double* height)
{
    std::unique_ptr<Poppler::Document> document;
    std::unique_ptr<Poppler::Page> page;
    const int opened = openPage(path, pageIndex, document, page);
    if (opened != kHmPdfPageOk)
        return opened;
    // In points of 1/72 inch. The outputs are written only on success.
    const QSizeF points = page->pageSizeF();
    *width = points.width();
    *height = points.height();
    return kHmPdfPageOk;
}

extern "C" __attribute__((visibility("default"))) int orlixPdfDrawPage(const QString& path, int pageIndex, int width,
                                                                       int height, int paperByte, QImage* image)
{
    std::unique_ptr<Poppler::Document> document;
    std::unique_ptr<Poppler::Page> page;
    const int opened = openPage(path, pageIndex, document, page);
    // A width of 0 or less asks only whether the page can be opened: the answer is kHmPdfPageOk
    // and image stays untouched.
    if (opened != kHmPdfPageOk || width <= 0)
        return opened;
    document->setPaperColor(QColor(paperByte, paperByte, paperByte));
    // Smoothed edges would blend page colours with the paper into shades the
    // extension cannot tell from paper-coloured ink; underlays want them crisp.
    document->setRenderHint(Poppler::Document::Antialiasing, false);
    document->setRenderHint(Poppler::Document::TextAntialiasing, false);

    const QSizeF points = page->pageSizeF();
    // Written as negated comparisons so that a NaN size is refused too; the divisions below need
    // sizes above zero.
    if (!(points.width() > 0.0) || !(points.height() > 0.0))
        return kHmPdfPageNotDrawn;
    // A page 612 points wide drawn 1224 pixels wide gets 1224 * 72 / 612 = 144 dpi. Each axis has
    // its own resolution, so the page is stretched to the size asked for, whatever its
    // proportions.
    const double xDpi = width * 72.0 / points.width();
    const double yDpi = height * 72.0 / points.height();
    QImage drawn = page->renderToImage(xDpi, yDpi, 0, 0, width, height);
    if (drawn.isNull())
        return kHmPdfPageNotDrawn;
    // Rounding of the resolution may leave a pixel more or less.
    if (drawn.width() != width || drawn.height() != height)
        drawn = drawn.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    *image = drawn.convertToFormat(QImage::Format_BGR888);
    return image->isNull() ? kHmPdfPageNotDrawn : kHmPdfPageOk;
}
