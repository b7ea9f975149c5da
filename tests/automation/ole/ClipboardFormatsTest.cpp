// Drawings through the clipboard's formats: the format table, the drawing
// data written and read back, what a paste refuses, and the picture's size,
// pixels and side effects.

#include "RenderTestDrawing.h"

#include "automation/ole/HmClipboardFormats.h"
#include "automation/ole/HmDrawingPicture.h"

#include "drawing/OdDbCircle.h"
#include "drawing/OdDbLine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

namespace {

namespace Formats = HmClipboardFormats;
namespace Picture = HmDrawingPicture;

// Collects the entities of a drawing's model space in the order of its iterator. The read-back
// test relies on that order when it takes entity 0 as the line and entity 1 as the circle.
std::vector<OdDbEntityPtr> ModelSpace(OdDbDatabase* db)
{
    std::vector<OdDbEntityPtr> entities;
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        entities.push_back(it->entity());
    return entities;
}

// A drawing with known extents for the copy tests. The line spans X 10 to 110 at Y 20 and the
// circle reaches from Y 20 to 70, so the lower left corner of both together is (10,20).
struct TwoEntities : RenderTest::Drawing
{
    OdDbObjectIdArray ids;
    TwoEntities()
    {
        // The ids go in as line, then circle, and the copy is expected to keep that order.
        ids.push_back(Line(OdGePoint3d(10, 20, 0), OdGePoint3d(110, 20, 0), 1));
        ids.push_back(Circle(OdGePoint3d(60, 45, 0), 25, 3));
    }
};

TEST(ClipboardFormats, EveryFormatNameHasItsOwnMimeType)
{
    // The last two rows expect an empty text: a name without an entry has no type, and "embed
    // source" shows that the lookup minds upper and lower case.
    const struct {
        const char* name;
        const char* mime;
    } cases[] = {
        {"Embed Source", "application/x-orlix-embed-source"},
        {"Orlix.r14", "application/x-orlix-r14"},
        {"Orlix.r15", "application/x-orlix-r15"},
        {"Orlix.r17", "application/x-orlix-r17"},
        {"Orlix.r18", "application/x-orlix-r18"},
        {"Orlix.r24", "application/x-orlix-r24"},
        {"Enhanced Metafile", "image/svg+xml"},
        {"Windows Metafile", "image/png"},
        {"Object Descriptor", "application/x-orlix-object-descriptor+json"},
        {"Bitmap", ""},
        {"embed source", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formats::MimeOf(QString::fromLatin1(c.name)), QString::fromLatin1(c.mime)) << c.name;
    // A set drops duplicates, so its size equals the table's only if no two formats share a type.
    // Two formats with one type would overwrite each other in the clipboard data.
    QSet<QString> mimes;
    for (const Formats::Format& format : Formats::Formats())
        mimes.insert(QString::fromLatin1(format.mime));
    EXPECT_EQ(size_t(mimes.size()), Formats::Formats().size());
}

TEST(ClipboardFormats, CopiedEntitiesReadBackWithTheirBase)
{
    TwoEntities source;
    // The chosen entities first become a drawing of their own, and that drawing, not the source,
    // is what gets packaged and read back.
    OdDbDatabasePtr clip = Formats::DrawingOf(source.db.get(), source.ids);
    QMimeData mime;
    Formats::Package(clip.get(), QStringLiteral("first.dxf"), mime);
    // One call to Package has to offer the drawing, both picture forms and the descriptor
    // together.
    for (const QString& type : {Formats::DrawingMime(), Formats::SvgMime(), Formats::PngMime(), Formats::DescriptorMime()})
        EXPECT_TRUE(mime.hasFormat(type)) << type.toStdString();

    QString error;
    OdDbDatabasePtr back = Formats::ReadDrawing(&mime, error);
    // Stops here on failure, since the lines below use the drawing. The reason given by
    // ReadDrawing goes into the test output.
    ASSERT_FALSE(back.isNull()) << error.toStdString();
    const std::vector<OdDbEntityPtr> entities = ModelSpace(back.get());
    ASSERT_EQ(entities.size(), 2u);
    OdDbLinePtr line = OdDbLine::cast(entities[0].get());
    OdDbCirclePtr circle = OdDbCircle::cast(entities[1].get());
    ASSERT_FALSE(line.isNull());
    ASSERT_FALSE(circle.isNull());
    EXPECT_EQ(line->startPoint(), OdGePoint3d(10, 20, 0));
    EXPECT_EQ(line->endPoint(), OdGePoint3d(110, 20, 0));
    EXPECT_EQ(circle->center(), OdGePoint3d(60, 45, 0));
    EXPECT_DOUBLE_EQ(circle->radius(), 25.0);
    EXPECT_EQ(circle->colorIndex(), 3);
    // The base is the lower left corner of what was copied.
    EXPECT_EQ(Formats::InsertionBase(back.get()), OdGePoint3d(10, 20, 0));

    const QJsonObject descriptor = QJsonDocument::fromJson(mime.data(Formats::DescriptorMime())).object();
    EXPECT_EQ(descriptor.value(QStringLiteral("source")).toString(), QStringLiteral("first.dxf"));
    QImage png;
    ASSERT_TRUE(png.loadFromData(mime.data(Formats::PngMime()), "PNG"));
    const QSize dpi = Picture::ScreenResolution();
    // The expected extent is worked out from the PNG that was really packaged and the screen's
    // resolution, so the test does not depend on one fixed picture size.
    const QSize extent = Picture::Himetric(png.size(), dpi.width(), dpi.height());
    const QJsonObject size = descriptor.value(QStringLiteral("extent")).toObject();
    EXPECT_EQ(size.value(QStringLiteral("cx")).toInt(), extent.width());
    EXPECT_EQ(size.value(QStringLiteral("cy")).toInt(), extent.height());
    // Himetric units are hundredths of a millimetre, hence the division by 100: an extent of 25400
    // would be written as 254mm.
    EXPECT_TRUE(mime.data(Formats::SvgMime()).contains(QStringLiteral("width=\"%1mm\"").arg(extent.width() / 100.0).toUtf8()));
}

TEST(ClipboardFormats, DataThatIsNoWholeDrawingIsRefusedWithAReason)
{
    TwoEntities source;
    // A good DXF text, from which the cut and damaged cases below are made.
    const QByteArray dxf = Formats::DxfOf(Formats::DrawingOf(source.db.get(), source.ids).get());
    QByteArray random(4096, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(50);
    for (char& byte : random)
        byte = char(generator.bounded(256));
    QByteArray damaged = dxf;
    // Whole at both ends, nonsense inside.
    damaged.replace(dxf.size() / 3, dxf.size() / 3, QByteArray(dxf.size() / 3, 'x'));
    // The DWG row gives its length of 10 explicitly, because the four zero bytes after the
    // six-character version tag would otherwise end the text early.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"random", random},
        {"cut off", dxf.left(dxf.size() / 2)},
        {"only the end", dxf.right(200)},
        {"a DWG", QByteArray("AC1032\0\0\0\0", 10) + random},
        {"damaged inside", damaged},
        {"an address", QByteArray("\x10\x20\x30\x40", 4)},
    };
    for (const auto& c : cases) {
        // Fresh data and a fresh error text for each row, so a message left by an earlier row
        // cannot satisfy the check below.
        QMimeData mime;
        mime.setData(Formats::DrawingMime(), c.bytes);
        QString error;
        EXPECT_TRUE(Formats::ReadDrawing(&mime, error).isNull()) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    QMimeData nothing;
    // Plain text that happens to be a command name is not taken for a drawing, and the user is
    // told that there is none.
    nothing.setText(QStringLiteral("LINE"));
    QString error;
    EXPECT_TRUE(Formats::ReadDrawing(&nothing, error).isNull());
    EXPECT_EQ(error, QStringLiteral("The clipboard holds no drawing."));
}

TEST(ClipboardFormats, AForeignDrawingFormatIsReadWhenItIsDxf)
{
    TwoEntities source;
    QMimeData mime;
    // The bytes lie under one versioned name only and are DXF whatever that name suggests, so the
    // reader has to go by the content.
    mime.setData(Formats::MimeOf(QStringLiteral("Orlix.r18")),
                 Formats::DxfOf(Formats::DrawingOf(source.db.get(), source.ids).get()));
    QString error;
    OdDbDatabasePtr back = Formats::ReadDrawing(&mime, error);
    ASSERT_FALSE(back.isNull()) << error.toStdString();
    EXPECT_EQ(ModelSpace(back.get()).size(), 2u);
}

TEST(DrawingPicture, HimetricSizesFollowTheResolution)
{
    // The size is pixels * 2540 / dpi, rounded to the nearest whole number for each axis on its
    // own: 100 pixels at 72 dpi are 3527.8, so 3528, and at 120 dpi 2116.7, so 2117.
    const struct {
        QSize pixels;
        int dpiX, dpiY;
        QSize himetric;
    } cases[] = {
        {{960, 480}, 96, 96, {25400, 12700}},
        {{96, 72}, 96, 72, {2540, 2540}},
        {{1, 1}, 96, 96, {26, 26}},
        {{100, 100}, 72, 120, {3528, 2117}},
        {{0, 0}, 96, 96, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Picture::Himetric(c.pixels, c.dpiX, c.dpiY), c.himetric) << c.pixels.width();
    // A resolution of 0 gives an empty size instead of a division by zero.
    EXPECT_TRUE(Picture::Himetric({960, 480}, 0, 96).isEmpty());
}

TEST(DrawingPicture, ShowsTheExtentsOnWhiteAndLeavesTheDrawingAsItWas)
{
    RenderTest::Drawing d;
    d.Line(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), 1);
    d.Line(OdGePoint3d(0, 50, 0), OdGePoint3d(100, 50, 0), 5);
    // Keeps the whole drawing as DXF text, to be compared after rendering.
    const QByteArray before = Formats::DxfOf(d.db.get());

    // The lines span 100 by 50 units, so a width of 960 pixels leads to a height of 480.
    const QSize pixels = Picture::PixelSizeFor(d.db.get(), 960);
    EXPECT_EQ(pixels, QSize(960, 480));
    const QImage picture = Picture::Render(d.db.get(), pixels);
    ASSERT_EQ(picture.size(), pixels);
    // Setting the alpha bits leaves only the colour to compare. The first pixel lies in the left
    // margin and the second halfway between the two lines.
    EXPECT_EQ(picture.pixel(2, 240) | 0xFF000000, qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(480, 240) | 0xFF000000, qRgb(255, 255, 255));
    // With the 2 % margin the lines lie about 4.7 pixels inside the edges.
    const auto inkedRow = [&picture](int from, int to, QRgb colour) {
        // Searches a band of ten rows in the middle column, so the test does not hang on the exact
        // row a line is rounded to.
        for (int y = from; y <= to; ++y)
            if ((picture.pixel(480, y) | 0xFF000000) == colour)
                return true;
        return false;
    };
    // Picture rows count downwards while drawing Y counts upwards, so the line at Y 0 is looked
    // for in the last rows.
    EXPECT_TRUE(inkedRow(470, 479, qRgb(255, 0, 0))) << "the red line at the bottom";
    EXPECT_TRUE(inkedRow(0, 9, qRgb(0, 0, 255))) << "the blue line at the top";

    EXPECT_EQ(Formats::DxfOf(d.db.get()), before) << "the picture changed the drawing";
    // No drawing, no size and, below, a drawing without entities each give a null picture rather
    // than a blank white one.
    EXPECT_TRUE(Picture::Render(nullptr, pixels).isNull());
    EXPECT_TRUE(Picture::Render(d.db.get(), QSize()).isNull());
    RenderTest::Drawing empty;
    EXPECT_TRUE(Picture::Render(empty.db.get(), pixels).isNull());
}

} // namespace
