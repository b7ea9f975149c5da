// The PostScript writer the plot and the print dialog use for a file named
// .ps: its pages carry their sizes in the structuring comments, and
// Ghostscript (where it is installed) prints its fills, clips, lines and
// texts where they were painted. A writer that is not finished leaves the
// file that was there.

#include "plot/CHmPlPostScriptProlog.h"
#include "plot/CHmPlPostScriptWriter.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// The tests here write small PostScript files and judge them in two ways: the bytes read back by
// ReadAll are searched for structuring comments and text, and the pixels rendered by Printed are
// compared with Near. A page is set up in a fixed order: size, painter begin, drawing, painter
// end, then Finish, which puts the file in place. Writers live in inner blocks, so they are
// destroyed before the file is read. A file that cannot be opened reads as empty, so the content
// checks fail on it.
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
    // The page number is part of the name, so printing page 2 does not overwrite the image of page
    // 1: pages.ps gives pages.ps-1.ppm and pages.ps-2.ppm.
    const QString out = path + QStringLiteral("-%1.ppm").arg(page);
    QProcess run;
    // Batch mode without pauses keeps the process from waiting for a key. Equal first and last
    // pages put a single page in the output, and at 72 dots an inch one pixel is one point.
    run.start(gs, {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                   QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=ppmraw"), QStringLiteral("-r72"),
                   QStringLiteral("-dFirstPage=%1").arg(page), QStringLiteral("-dLastPage=%1").arg(page),
                   QStringLiteral("-sOutputFile=") + out, path});
    // A timeout or a failing exit code gives a 1 by 1 image instead of a null one, so callers do
    // not mistake it for a missing Ghostscript and fail on the size.
    if (!run.waitForFinished(120000) || run.exitCode() != 0)
        return QImage(1, 1, QImage::Format_RGB32); // a page Ghostscript refused: no pixels to pass
    return QImage(out);
}

// The tolerance is for each channel by itself and leaves room for smoothed edges: a red of 200 is
// 55 away from 255 and passes, 195 is 60 away and does not.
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
        // Set before the painter begins, so that the first page starts with this size.
        writer.SetPageSize(QSizeF(100.0, 50.0));
        QPainter painter;
        ASSERT_TRUE(painter.begin(&writer));
        // Red over the whole page, clipped to its left half.
        painter.setClipRect(QRectF(0, 0, 141, 142));
        // The fill is 283 wide but the clip ends at 141, so red at x 240 would mean that the clip
        // was lost.
        painter.fillRect(QRectF(0, 0, 283, 142), Qt::red);
        // The line and the texts start at x 160, outside the clip, and would vanish if it stayed
        // on.
        painter.setClipping(false);
        // A thick blue line across the foot of the right half.
        painter.setPen(QPen(Qt::blue, 6));
        // A pen 6 wide centred on y 130 covers about 127 to 133, clear of the blank spot tested at
        // (240, 110).
        painter.drawLine(QPointF(160, 130), QPointF(270, 130));
        QFont font;
        font.setPixelSize(24);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Parentheses delimit strings in PostScript, so the ones in this text have to be escaped
        // in the file.
        painter.drawText(QPointF(160, 40), QStringLiteral("Plan (1)"));
        // Characters past Latin-1 go as their outlines.
        painter.drawText(QPointF(160, 90), QStringLiteral("\u03b1\u03b2\u03b3"));
        // A second page, square.
        writer.SetPageSize(QSizeF(50.0, 50.0));
        // The new size is given before the page break and applies to the page that follows. The
        // painter stays active across the break.
        ASSERT_TRUE(writer.NewPage());
        painter.fillRect(QRectF(20, 20, 40, 40), Qt::black);
        ASSERT_TRUE(painter.end());
        // The painter has to end first, so that the last page is complete when the file is
        // finished.
        ASSERT_TRUE(writer.Finish()) << writer.Error().toStdString();
    }
    const QByteArray text = ReadAll(path);
    ASSERT_TRUE(text.startsWith("%!PS-Adobe-3.0\n"));
    EXPECT_TRUE(text.contains("\n%%Pages: 2\n"));
    EXPECT_TRUE(text.contains("\n%%Page: 2 2\n"));
    // The sizes are rounded up to whole points: 100 mm is 283.46, giving 284, and 50 mm is 141.73,
    // giving 142.
    EXPECT_TRUE(text.contains("\n%%PageBoundingBox: 0 0 284 142\n"));
    EXPECT_TRUE(text.contains("\n%%PageBoundingBox: 0 0 142 142\n"));
    EXPECT_TRUE(text.contains("(Plan \\(1\\))")) << "the text is not written as searchable text";
    EXPECT_TRUE(text.trimmed().endsWith("%%EOF"));

    const QImage first = Printed(path, 1);
    if (first.isNull())
        GTEST_FAIL() << "Ghostscript printed no page (scripts/setup.sh installs it)";
    // Besides catching the 1 by 1 image of a refused page, these bounds keep the pixel reads below
    // inside the image: they go up to x 279 and y 130.
    ASSERT_GE(first.width(), 280);
    ASSERT_GE(first.height(), 140);
    EXPECT_TRUE(Near(first.pixel(40, 70), qRgb(255, 0, 0))) << "the fill is not painted inside its clip";
    EXPECT_TRUE(Near(first.pixel(240, 110), qRgb(255, 255, 255))) << "the fill spills past its clip";
    EXPECT_TRUE(Near(first.pixel(215, 130), qRgb(0, 0, 255))) << "the line is not drawn";
    int textInk = 0, greekInk = 0;
    // The rows 10 to 44 surround the baseline at 40 and the rows 62 to 94 the one at 90, so
    // neither count takes in the other text or the blue line.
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
        // Something is really painted, so the writer has output to discard when Finish is left
        // out.
        painter.fillRect(QRectF(0, 0, 100, 100), Qt::black);
        painter.end();
    }
    EXPECT_EQ(ReadAll(path), QByteArray("kept\n"));
}

namespace {

// A fatal assertion needs a function returning void, and it leaves just this helper, not the
// calling test. The file is closed on return, before anything reads it.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(PostScriptWriter, APrologSectionIsReadByItsNameToTheNextSection)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("postscript-prolog"));
    const QString path = folder + QStringLiteral("/prolog.ps");
    // The sample mixes the awkward forms: Windows line ends, blanks around a name, an empty line
    // inside a section, a section with no lines, and a last line without an end.
    WriteFile(path, "% shared by no section\r\n"
                    "%%Section: first\r\n"
                    "/one 1 def\r\n"
                    "%%Section:  Stamp  \r\n"
                    "/two 2 def\r\n"
                    "\r\n"
                    "/three 3 def\r\n"
                    "%%Section: empty\r\n"
                    "%%Section: last\r\n"
                    "/four 4 def");
    struct Case
    {
        const char* section;
        bool found;
        QByteArray code;
    };
    // Names match whatever their case, line ends come back as a single newline, and the last line
    // gains one. An empty section and a missing one both give no code; the result tells them
    // apart.
    const Case cases[] = {
        {"first", true, "/one 1 def\n"},
        {"STAMP", true, "/two 2 def\n\n/three 3 def\n"},
        {"empty", true, ""},
        {"last", true, "/four 4 def\n"},
        {"missing", false, ""},
    };
    for (const Case& c : cases) {
        // Starting with text in the buffer shows that the call replaces it, even when the section
        // is not found.
        QByteArray code("left over");
        QString error;
        EXPECT_EQ(c.found, HmPlPostScriptProlog::ReadSection(path, QString::fromLatin1(c.section), code, error))
            << c.section;
        EXPECT_EQ(c.code, code) << c.section;
        EXPECT_EQ(c.found, error.isEmpty()) << c.section;
        if (!c.found) {
            EXPECT_TRUE(error.contains(QStringLiteral("no section \"missing\""))) << error.toStdString();
        }
    }
    // Neither a missing file nor a folder is read.
    for (const QString& name : {folder + QStringLiteral("/none.ps"), folder}) {
        QByteArray code;
        QString error;
        EXPECT_FALSE(HmPlPostScriptProlog::ReadSection(name, QStringLiteral("first"), code, error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(name))) << error.toStdString();
    }
}

TEST(PostScriptWriter, TheUsersPrologRunsBeforeThePagesAndLeavesTheStructureWhole)
{
    const QString path = OrlixTest::MakeFolder(QStringLiteral("postscript-user-prolog")) + QStringLiteral("/user.ps");
    // A stamp in the page's lower left corner, painted as each page ends;
    // its own end-of-prolog comment must not end the writer's prolog.
    const QByteArray stamp = "%%EndProlog\n"
                             "<< /EndPage { exch pop 2 ne { gsave 0 0 1 setrgbcolor 0 0 20 20 rectfill grestore true }\n"
                             "  { false } ifelse } bind >> setpagedevice\n";
    {
        CHmPlPostScriptWriter writer(path);
        writer.SetResolution(72);
        writer.SetPageSize(QSizeF(50.0, 50.0));
        // The stamp's procedure drops the page count and looks at the reason code: for any reason
        // but 2 it paints the blue square and returns true to print the page, otherwise it returns
        // false.
        writer.SetUserProlog(QStringLiteral("stamp"), stamp);
        QPainter painter;
        ASSERT_TRUE(painter.begin(&writer));
        painter.fillRect(QRectF(100, 10, 30, 30), Qt::black);
        ASSERT_TRUE(painter.end());
        ASSERT_TRUE(writer.Finish()) << writer.Error().toStdString();
    }
    const QByteArray text = ReadAll(path);
    const int prolog = text.indexOf("\n%%BeginProlog\n");
    // The newline on both sides matches a whole line, so the stamp's own comment, now behind a
    // percent sign and a blank, is not counted.
    const int end = text.indexOf("\n%%EndProlog\n");
    const int code = text.indexOf("<< /EndPage");
    EXPECT_EQ(1, text.count("\n%%EndProlog\n"));
    // A search that finds nothing gives -1, which breaks this chain at whichever place it occurs.
    EXPECT_TRUE(prolog >= 0 && prolog < code && code < end) << "the section is not in the prolog";
    EXPECT_TRUE(text.contains("\n% %%EndProlog\n"));

    const QImage page = Printed(path, 1);
    if (page.isNull())
        GTEST_FAIL() << "Ghostscript printed no page (scripts/setup.sh installs it)";
    ASSERT_NEAR(page.width(), 142, 2);
    // PostScript measures up from the lower left corner while image rows run down, so the stamp's
    // 20 points are the last rows of the image.
    EXPECT_TRUE(Near(page.pixel(5, page.height() - 5), qRgb(0, 0, 255))) << "the prolog's stamp is not printed";
    EXPECT_TRUE(Near(page.pixel(115, 25), qRgb(0, 0, 0))) << "the page's own fill is not printed";
    EXPECT_TRUE(Near(page.pixel(60, 60), qRgb(255, 255, 255)));
}
