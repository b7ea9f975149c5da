// The PostScript writer the plot and the print dialog use for a file named
// .ps: its pages carry their sizes in the structuring comments, and
// Ghostscript (where it is installed) prints its fills, clips, lines and
// texts where they were painted. A writer that is not finished leaves the
// file that was there.

#include "plot/CHmPlPostScriptWriter.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One page as Ghostscript prints it at 72 dots to the inch; null without
// Ghostscript.
QImage Printed(const QString& path, int page)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        return QImage();
    const QString out = path + QStringLiteral("-%1.ppm").arg(page);
    QProcess run;
    run.start(gs, {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                   QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=ppmraw"), QStringLiteral("-r72"),
                   QStringLiteral("-dFirstPage=%1").arg(page), QStringLiteral("-dLastPage=%1").arg(page),
                   QStringLiteral("-sOutputFile=") + out, path});
    if (!run.waitForFinished(120000) || run.exitCode() != 0)
        return QImage(1, 1, QImage::Format_RGB32); // a page Ghostscript refused: no pixels to pass
    return QImage(out);
}

bool Near(QRgb pixel, QRgb colour)
{
    return std::abs(qRed(pixel) - qRed(colour)) < 60 && std::abs(qGreen(pixel) - qGreen(colour)) < 60
        && std::abs(qBlue(pixel) - qBlue(colour)) < 60;
}

} // namespace

TEST(PostScriptWriter, PagesHoldTheirFillsClipsLinesAndTextsAtTheirSizes)
{
    const QString path = OrlixTest::MakeFolder(QStringLiteral("postscript")) + QStringLiteral("/pages.ps");
    {
        CHmPlPostScriptWriter writer(path);
        writer.SetTitle(QStringLiteral("Pages"));
        // One dot a point: 100 by 50 mm is about 283 by 142 dots.
        writer.SetResolution(72);
        writer.SetPageSize(QSizeF(100.0, 50.0));
        QPainter painter;
        ASSERT_TRUE(painter.begin(&writer));
        // Red over the whole page, clipped to its left half.
        painter.setClipRect(QRectF(0, 0, 141, 142));
        painter.fillRect(QRectF(0, 0, 283, 142), Qt::red);
        painter.setClipping(false);
        // A thick blue line across the foot of the right half.
        painter.setPen(QPen(Qt::blue, 6));
        painter.drawLine(QPointF(160, 130), QPointF(270, 130));
        QFont font;
        font.setPixelSize(24);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(160, 40), QStringLiteral("Plan (1)"));
        // Characters past Latin-1 go as their outlines.
        painter.drawText(QPointF(160, 90), QStringLiteral("\u03b1\u03b2\u03b3"));
        // A second page, square.
        writer.SetPageSize(QSizeF(50.0, 50.0));
        ASSERT_TRUE(writer.NewPage());
        painter.fillRect(QRectF(20, 20, 40, 40), Qt::black);
        ASSERT_TRUE(painter.end());
        ASSERT_TRUE(writer.Finish()) << writer.Error().toStdString();
    }
    const QByteArray text = ReadAll(path);
    ASSERT_TRUE(text.startsWith("%!PS-Adobe-3.0\n"));
    EXPECT_TRUE(text.contains("\n%%Pages: 2\n"));
    EXPECT_TRUE(text.contains("\n%%Page: 2 2\n"));
    EXPECT_TRUE(text.contains("\n%%PageBoundingBox: 0 0 284 142\n"));
    EXPECT_TRUE(text.contains("\n%%PageBoundingBox: 0 0 142 142\n"));
    EXPECT_TRUE(text.contains("(Plan \\(1\\))")) << "the text is not written as searchable text";
    EXPECT_TRUE(text.trimmed().endsWith("%%EOF"));

    const QImage first = Printed(path, 1);
    if (first.isNull())
        GTEST_SKIP() << "Ghostscript is not installed: the pages are not printed";
    ASSERT_GE(first.width(), 280);
    ASSERT_GE(first.height(), 140);
    EXPECT_TRUE(Near(first.pixel(40, 70), qRgb(255, 0, 0))) << "the fill is not painted inside its clip";
    EXPECT_TRUE(Near(first.pixel(240, 110), qRgb(255, 255, 255))) << "the fill spills past its clip";
    EXPECT_TRUE(Near(first.pixel(215, 130), qRgb(0, 0, 255))) << "the line is not drawn";
    int textInk = 0, greekInk = 0;
    for (int y = 10; y < 45; ++y)
        for (int x = 160; x < 280; ++x)
            textInk += qGray(first.pixel(x, y)) < 128;
    for (int y = 62; y < 95; ++y)
        for (int x = 160; x < 240; ++x)
            greekInk += qGray(first.pixel(x, y)) < 128;
    EXPECT_GT(textInk, 50) << "the Latin text is not printed";
    EXPECT_GT(greekInk, 30) << "the Greek text is not printed";
    const QImage second = Printed(path, 2);
    ASSERT_FALSE(second.isNull());
    EXPECT_NEAR(second.width(), 142, 2);
    EXPECT_TRUE(Near(second.pixel(40, 40), qRgb(0, 0, 0))) << "the second page's square is not filled";
    EXPECT_TRUE(Near(second.pixel(100, 100), qRgb(255, 255, 255)));
}

TEST(PostScriptWriter, AWriterThatIsNotFinishedLeavesTheFileThatWasThere)
{
    const QString path = OrlixTest::MakeFolder(QStringLiteral("postscript-kept")) + QStringLiteral("/kept.ps");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
    }
    {
        CHmPlPostScriptWriter writer(path);
        writer.SetPageSize(QSizeF(50.0, 50.0));
        QPainter painter;
        ASSERT_TRUE(painter.begin(&writer));
        painter.fillRect(QRectF(0, 0, 100, 100), Qt::black);
        painter.end();
    }
    EXPECT_EQ(ReadAll(path), QByteArray("kept\n"));
}
