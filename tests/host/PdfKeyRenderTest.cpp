// A real one-page PDF through the whole path: the underlay renderer draws the
// page with Poppler and the registered key turns it into a raster image.

#include "host/CHmPDFKey.h"

#include "drawing/OdDbPdfUnderlay.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <array>

namespace {

using Bytes4 = std::array<OdUInt8, 4>;

// Side of the rendered image in pixels. The middle half of the page then runs from about pixel 10
// to 30, which puts (1, 1) on paper and (20, 20) on ink.
const OdUInt32 kSize = 40;

// One square page with a black square over its middle half; nothing else is
// painted, so the rest is paper.
QString writeOnePagePdf(const QString& folder)
{
    const QString path = folder + QStringLiteral("/square.pdf");
    QPdfWriter writer(path);
    // Page size and margins are set before the painter begins, since the first page takes its
    // layout from them. Without margins, width() and height() below cover the whole page and the
    // square lies in its true middle.
    writer.setPageSize(QPageSize(QSizeF(72, 72), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const int w = writer.width();
    const int h = writer.height();
    painter.fillRect(w / 4, h / 4, w / 2, h / 2, Qt::black);
    // Ending the painter completes the document, so the file is ready to be read once the path is
    // returned.
    painter.end();
    return path;
}

// Steps down by the image's own scan line size: in a 40-pixel image with 160-byte rows, (1, 1)
// starts at byte 164. The coordinates must lie inside the image, as they are not checked.
Bytes4 pixelAt(const OdGiRasterImage& image, OdUInt32 x, OdUInt32 y)
{
    const OdUInt8* p = image.scanLines() + y * image.scanLineSize() + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Each test gets a registered key and a definition pointing at page 1 of a freshly written PDF.
// The base classes are registered before the key that derives from them, and removal goes the
// other way round.
class PdfKeyRender : public testing::Test
{
protected:
    void SetUp() override
    {
        CHmPDFKey::rxInitClasses();
        CHmPDFKey::rxInit();
        m_folder = OrlixTest::MakeFolder(QStringLiteral("pdf-underlay"));
        m_definition = OdDbPdfDefinition::createObject();
        m_definition->setSourceFileName(writeOnePagePdf(m_folder));
        m_definition->setItemName(OdString("1"));
    }

    void TearDown() override
    {
        // The last test removes the key itself, and removing it a second time would throw, so the
        // key is removed only if its class is still there.
        if (CHmPDFKey::desc())
            CHmPDFKey::rxUninit();
        CHmPDFKey::rxUninitClasses();
    }

    // Every pixel is either paper or ink; returns how many are ink.
    static int countInk(const OdGiRasterImage& image, Bytes4 paper, Bytes4 ink)
    {
        int inkCount = 0;
        for (OdUInt32 y = 0; y < image.pixelHeight(); ++y) {
            for (OdUInt32 x = 0; x < image.pixelWidth(); ++x) {
                const Bytes4 pixel = pixelAt(image, x, y);
                // The comparison is exact: a blended pixel on the edge of the square would be
                // neither ink nor paper and would fail the test.
                if (pixel == ink)
                    ++inkCount;
                else
                    EXPECT_EQ(pixel, paper) << "at " << x << ", " << y;
            }
        }
        return inkCount;
    }

    QString m_folder;
    OdDbPdfDefinitionPtr m_definition;
};

} // namespace

TEST_F(PdfKeyRender, APageRendersWithATransparentBackground)
{
    OdGiRasterImagePtr image;
    ASSERT_EQ(odPdfRenderPage(m_definition, kSize, kSize, 0xFFFFFF, {}, image), eOk);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image->pixelWidth(), kSize);
    EXPECT_EQ(image->pixelHeight(), kSize);
    EXPECT_EQ(image->pixelFormat(), OdGiRasterImage::kBGRA32);

    // Unpainted paper arrives as 254 rather than 255, the one value the key makes transparent. The
    // white background and the default settings leave the colours as they were drawn.
    const Bytes4 paper = {254, 254, 254, 0};
    const Bytes4 ink = {0, 0, 0, 255};
    EXPECT_EQ(pixelAt(*image, 1, 1), paper);
    EXPECT_EQ(pixelAt(*image, kSize / 2, kSize / 2), ink);
    // The middle half of each side: about 20 × 20 pixels.
    const int inkCount = countInk(*image, paper, ink);
    // Allows the 20-pixel side to be off by two either way, that is 324 to 484 pixels of ink.
    EXPECT_GE(inkCount, 18 * 18);
    EXPECT_LE(inkCount, 22 * 22);
}

TEST_F(PdfKeyRender, ADarkBackgroundInvertsTheLightnessWhenAsked)
{
    OdPdfUnderlayDisplaySettings settings;
    settings.adjustForDarkBackground = 1;
    OdGiRasterImagePtr image;
    ASSERT_EQ(odPdfRenderPage(m_definition, kSize, kSize, 0x000000, settings, image), eOk);
    ASSERT_FALSE(image.isNull());

    // Black ink turns white. Paper at 254 has an inverted lightness just below 1/255, which is cut
    // to 0, and keeps its alpha of 0; so here paper differs from opaque black only in alpha.
    const Bytes4 paper = {0, 0, 0, 0};
    const Bytes4 ink = {255, 255, 255, 255};
    EXPECT_EQ(pixelAt(*image, 1, 1), paper);
    EXPECT_EQ(pixelAt(*image, kSize / 2, kSize / 2), ink);
    EXPECT_GE(countInk(*image, paper, ink), 18 * 18);
}

TEST_F(PdfKeyRender, WhatCannotBeRenderedIsReportedWithoutAnImage)
{
    // The inner block closes the file, so its text is on disk before the renderer opens it.
    const QString notPdf = m_folder + QStringLiteral("/not.pdf");
    {
        QFile file(notPdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text, not a document\n");
    }
    struct Case
    {
        const char* what;
        QString file;
        const char* item;
        OdUInt32 width;
        OdUInt32 height;
        OdResult expected;
    };
    const QString pdf = m_definition->sourceFileName();
    // The item name is a page number counted from 1, so "0" is bad input while "2" is a valid
    // number with no page behind it. The oversized case needs 0x10000 × 0x10000 × 4 = 2^34 bytes,
    // a product that wraps to 0 in 32 bits.
    const Case cases[] = {
        {"empty item is page 1", pdf, "", 8, 8, eOk},
        {"no such page", pdf, "2", 8, 8, eInvalidIndex},
        {"page 0", pdf, "0", 8, 8, eInvalidInput},
        {"not a page number", pdf, "cover", 8, 8, eInvalidInput},
        {"missing file", m_folder + QStringLiteral("/missing.pdf"), "1", 8, 8, eFileNotFound},
        {"not a PDF", notPdf, "1", 8, 8, eCantOpenFile},
        {"no width", pdf, "1", 0, 8, eInvalidInput},
        {"more bytes than an array holds", pdf, "1", 0x10000, 0x10000, eOutOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdDbPdfDefinitionPtr definition = OdDbPdfDefinition::createObject();
        definition->setSourceFileName(c.file);
        definition->setItemName(OdString(c.item));
        // Begins with an image in place, so that a null pointer after a failure shows the renderer
        // cleared it.
        OdGiRasterImagePtr image = OdGiPixelRasterImage::createObject();
        EXPECT_EQ(odPdfRenderPage(definition, c.width, c.height, 0xFFFFFF, {}, image),
                  c.expected);
        EXPECT_EQ(image.isNull(), c.expected != eOk);
    }

    // The definition still names a good page, so the error below can only come from the missing
    // key.
    CHmPDFKey::rxUninit();
    OdGiRasterImagePtr image;
    EXPECT_EQ(odPdfRenderPage(m_definition, 8, 8, 0xFFFFFF, {}, image), eNotApplicable);
    EXPECT_TRUE(image.isNull());
}
