// Entities other writers leave, drawn as their groups mean: rays and
// construction lines across every view, though they have no bounds of their
// own; the columns of a set kept as texts of their own at their column's
// place; meshes, multileaders and the dimensions kept as proxies by their
// shapes; and paragraph texts turned over that give no direction.

#include "RenderTestDrawing.h"
#include "RenderTestPictures.h"
#include "TestEnvironment.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmObjectSnap.h"
#include "render/CHmSelectionSet.h"
#include "render/CHmTextShape.h"
#include "render/CHmVectorPainter.h"
#include "render/CHmView.h"

#include "drawing/OdDbMText.h"
#include "drawing/OdDbProxyShapes.h"
#include "drawing/OdDbRay.h"
#include "drawing/OdDbXline.h"
#include "drawing/OdStreamBuf.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

using RenderTest::Drawing;

namespace {

OdGePoint3d At(double x, double y)
{
    return OdGePoint3d(x, y, 0.0);
}

const QRgb kXlineRed = qRgb(255, 0, 0);
const QRgb kRayGreen = qRgb(0, 255, 0);

// A rectangle from (0, 0) to (100, 60), a red construction line through
// (20, 10) at 45 degrees and a green ray straight up from (80, 10).
struct ConstructionDrawing
{
    Drawing d;
    std::vector<OdDbObjectId> rectangle;
    OdDbObjectId xline;
    OdDbObjectId ray;

    ConstructionDrawing()
    {
        rectangle = {d.Line(At(0, 0), At(100, 0)), d.Line(At(100, 0), At(100, 60)), d.Line(At(100, 60), At(0, 60)),
                     d.Line(At(0, 60), At(0, 0))};
        OdDbXlinePtr line = OdDbXline::createObject();
        line->setBasePoint(At(20, 10));
        line->setUnitDir(OdGeVector3d(1, 1, 0));
        xline = d.Append(line.get(), 1);
        OdDbRayPtr up = OdDbRay::createObject();
        up->setBasePoint(At(80, 10));
        up->setUnitDir(OdGeVector3d(0, 1, 0));
        ray = d.Append(up.get(), 3);
    }
};

// Pixels of the colour along the picture's border.
int inkOnBorder(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += (image.pixel(x, 0) | 0xFF000000u) == colour || (image.pixel(x, image.height() - 1) | 0xFF000000u) == colour;
    for (int y = 1; y + 1 < image.height(); ++y)
        count += (image.pixel(0, y) | 0xFF000000u) == colour || (image.pixel(image.width() - 1, y) | 0xFF000000u) == colour;
    return count;
}

int inkOfColour(const QImage& image, QRgb colour, const QRect& box)
{
    int count = 0;
    for (int y = std::max(0, box.top()); y <= std::min(image.height() - 1, box.bottom()); ++y)
        for (int x = std::max(0, box.left()); x <= std::min(image.width() - 1, box.right()); ++x)
            count += (image.pixel(x, y) | 0xFF000000u) == colour;
    return count;
}

// Pixels mostly of the colour's one channel (paper draws its lines
// smoothed: their pixels are tints of it).
int tintsOf(const QImage& image, QRgb colour, const QRect& box)
{
    int count = 0;
    for (int y = std::max(0, box.top()); y <= std::min(image.height() - 1, box.bottom()); ++y)
        for (int x = std::max(0, box.left()); x <= std::min(image.width() - 1, box.right()); ++x) {
            const QRgb p = image.pixel(x, y);
            const int channels[3] = {qRed(p), qGreen(p), qBlue(p)};
            const int wanted = qRed(colour) ? 0 : qGreen(colour) ? 1 : 2;
            bool tint = channels[wanted] > 150;
            for (int c = 0; c < 3; ++c)
                tint = tint && (c == wanted || channels[c] < channels[wanted] - 40);
            count += tint;
        }
    return count;
}

// A drawing of tests/look/author_drawings.py, written by ezdxf; prints its
// path. Of a set of columns kept as texts of their own, asked for: the
// set's first text moved after its columns ("set last"), or its last
// column left empty and framed ("empty framed last").
const char* const kAuthorDrawingScript = R"(
import sys
sys.path.insert(0, sys.argv[1])
import author_drawings
path = author_drawings.save(sys.argv[2], sys.argv[3])
if sys.argv[4:]:
    text = open(path).read()
    head = text.index("  0\nMTEXT\n")
    first = text.index("  0\nMTEXT\n", head + 1)
    end = text.index("  0\nENDSEC\n", first)
    if sys.argv[4] == "set last":
        text = text[:head] + text[first:end] + text[head:first] + text[end:]
    else:
        last = text.rindex("  0\nMTEXT\n", first, end)
        contents = text.index("  1\n", last)
        text = text[:contents] + "  1\n\n 90\n16\n" + text[text.index("\n", contents + 4) + 1:]
    open(path, "w").write(text)
print(path)
)";

// That drawing read, edited as asked; null where ezdxf is missing.
OdDbDatabasePtr authorDrawing(const char* name, const char* edit = nullptr)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        return OdDbDatabasePtr();
    QStringList arguments{OrlixTest::DataPath(QStringLiteral("../look")), QString::fromLatin1(name),
                          OrlixTest::MakeFolder(QString::fromLatin1(name) + QString::fromLatin1(edit ? edit : ""))};
    if (edit)
        arguments << QString::fromLatin1(edit);
    const QString made = OrlixTest::RunPython(python, kAuthorDrawingScript, arguments);
    EXPECT_FALSE(made.startsWith(QLatin1String("failed"))) << made.toStdString();
    QFile file(made.trimmed());
    if (!file.open(QIODevice::ReadOnly))
        return OdDbDatabasePtr();
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdMemoryStream::createNew(file.readAll()));
    return db;
}

// The box of the item's text lines' picking corners.
OdGeExtents2d textLinesBox(const CHmDrawingCache& cache, const OdDbObjectId& id)
{
    OdGeExtents2d box;
    const int64_t index = cache.IndexOf(id);
    if (index < 0)
        return box;
    const CHmDrawingCache::Item& item = cache.ItemAt(uint32_t(index));
    for (uint32_t k = 0; k < item.primitiveCount; ++k) {
        const CHmDrawingCache::Primitive primitive = cache.PrimitiveAt(item.firstPrimitive + k);
        if (primitive.kind != CHmDrawingCache::kText)
            continue;
        const CHmDrawingCache::TextLine line = cache.Text(primitive);
        // Where its characters start on the baseline, and where they end.
        const CHmTextShape::Frame frame = line.Place(CHmTextShape::Advance(line.text, line.face));
        box.addPoint(frame.At(0.0, 0.0));
        box.addPoint(frame.At(CHmTextShape::Advance(line.text, line.face), 0.0));
    }
    return box;
}

} // namespace

TEST(ViewOtherWriters, RaysAndConstructionLinesCrossEveryViewAndStayOutOfTheExtents)
{
    ConstructionDrawing c;
    auto cache = std::make_shared<CHmDrawingCache>(c.d.db.get());
    OdGeExtents2d extents;
    ASSERT_TRUE(cache->Extents(extents));
    EXPECT_NEAR(extents.minPoint().x, 0.0, 1e-3);
    EXPECT_NEAR(extents.minPoint().y, 0.0, 1e-3);
    EXPECT_NEAR(extents.maxPoint().x, 100.0, 1e-3);
    EXPECT_NEAR(extents.maxPoint().y, 60.0, 1e-3);
    std::vector<uint32_t> rays;
    cache->RayItems(rays);
    EXPECT_EQ(rays.size(), 2u);

    CHmView view(cache);
    view.SetBackground(Qt::white);
    ASSERT_TRUE(view.SetDeviceSize(QSize(400, 300)));
    struct Case
    {
        const char* what;
        OdGePoint2d centre;
        double field;
    };
    // The extents, zoomed out far, panned far along the construction
    // line, and deep at a point far along it.
    const Case cases[] = {
        {"the extents", OdGePoint2d(50, 25), 80.0},
        {"zoomed out", OdGePoint2d(50, 25), 8000.0},
        {"panned along it", OdGePoint2d(5020, 5010), 80.0},
        {"deep far along it", OdGePoint2d(1e6 + 20, 1e6 + 10), 0.01},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(view.SetView(k.centre, k.field));
        const QImage image = view.Image().convertToFormat(QImage::Format_RGB32);
        // The construction line runs out of the picture at both of its ends.
        EXPECT_GE(inkOnBorder(image, kXlineRed), 2);
        if (std::string(k.what) == "deep far along it") {
            // Exactly through the view's centre, however far from its base.
            EXPECT_GT(inkOfColour(image, kXlineRed, QRect(196, 146, 9, 9)), 0);
        }
    }
    // The ray reaches the top of the picture from its base, and nothing of
    // it lies below its base.
    ASSERT_TRUE(view.SetView(OdGePoint2d(50, 25), 80.0));
    const QImage image = view.Image().convertToFormat(QImage::Format_RGB32);
    const QPointF base = view.WorldToDevice(OdGePoint3d(80, 10, 0));
    EXPECT_GT(inkOfColour(image, kRayGreen, QRect(int(base.x()) - 2, 0, 5, 3)), 0);
    EXPECT_EQ(inkOfColour(image, kRayGreen, QRect(0, int(base.y()) + 3, image.width(), image.height())), 0);
    // Zoom extents takes in the rectangle, not the lines without end.
    ASSERT_TRUE(view.ZoomExtents());
    const OdGeExtents2d shown = view.VisibleArea();
    EXPECT_LT(shown.maxPoint().x - shown.minPoint().x, 200.0);
}

TEST(ViewOtherWriters, RaysAloneAreDrawnWithNothingElseInTheDrawing)
{
    Drawing d;
    OdDbXlinePtr line = OdDbXline::createObject();
    line->setBasePoint(At(0, 0));
    line->setUnitDir(OdGeVector3d(1, 0.5, 0));
    d.Append(line.get(), 1);
    auto cache = std::make_shared<CHmDrawingCache>(d.db.get());
    OdGeExtents2d extents;
    EXPECT_FALSE(cache->Extents(extents));
    CHmView view(cache);
    view.SetBackground(Qt::white);
    ASSERT_TRUE(view.SetDeviceSize(QSize(200, 100)));
    ASSERT_TRUE(view.SetView(OdGePoint2d(0, 0), 10.0));
    EXPECT_GE(inkOnBorder(view.Image().convertToFormat(QImage::Format_RGB32), kXlineRed), 2);
}

TEST(ViewOtherWriters, RaysArePickedAndSnappedLikeLines)
{
    ConstructionDrawing c;
    auto cache = std::make_shared<CHmDrawingCache>(c.d.db.get());
    CHmView view(cache);
    struct Case
    {
        const char* what;
        std::function<bool(CHmSelectionSetImplPrivate&)> select;
        std::vector<OdDbObjectId> expected;
    };
    const Case cases[] = {
        {"a point far along the construction line",
         [](auto& e) { return e.SelectByPoint(At(-4990, -5000.2), 0.5, nullptr, nullptr); }, {c.xline}},
        {"a point on the ray far up", [](auto& e) { return e.SelectByPoint(At(80.3, 900), 0.5, nullptr, nullptr); },
         {c.ray}},
        {"a point below the ray's base", [](auto& e) { return e.SelectByPoint(At(80, -50), 0.5, nullptr, nullptr); },
         {}},
        {"a crossing window over both, away from their bases",
         [](auto& e) { return e.SelectByCrossingWindow(At(75, 62), At(85, 75), nullptr); }, {c.xline, c.ray}},
        {"a window never holds one", [](auto& e) { return e.SelectByWindow(At(-1000, -1000), At(1000, 1000), nullptr); },
         c.rectangle},
        {"a fence across the ray", [&](auto& e) {
             OdArray<OdGePoint3d> fence;
             fence.push_back(At(70, 500));
             fence.push_back(At(90, 500));
             return e.SelectByFence(fence, nullptr);
         }, {c.ray}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CHmSelectionSetImplPrivate engine(cache);
        k.select(engine);
        std::vector<OdDbObjectId> got;
        for (uint32_t i = 0; i < engine.GetLength(); ++i)
            got.push_back(engine.GetId(i));
        std::sort(got.begin(), got.end());
        std::vector<OdDbObjectId> expected = k.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    }
    // "All" and "last" take them too, though they are no live items.
    CHmSelectionSetImplPrivate all(cache);
    EXPECT_TRUE(all.SelectAll());
    EXPECT_EQ(all.GetLength(), 6u);
    CHmSelectionSetImplPrivate last(cache);
    EXPECT_TRUE(last.SelectLast());
    ASSERT_EQ(last.GetLength(), 1u);
    EXPECT_EQ(last.GetId(0), c.ray);

    // Where they cross, far from where either is seen through the index.
    const CHmObjectSnap::Result crossing
        = CHmObjectSnap::Find(*cache, CHmObjectSnap::ModeBit(CHmObjectSnap::kIntersection), At(80.2, 70.1), 0.5);
    ASSERT_TRUE(crossing.found);
    EXPECT_NEAR(crossing.point.x, 80.0, 1e-6);
    EXPECT_NEAR(crossing.point.y, 70.0, 1e-6);
    const OdGePoint3d from = At(0, 100);
    const CHmObjectSnap::Result foot = CHmObjectSnap::Find(
        *cache, CHmObjectSnap::ModeBit(CHmObjectSnap::kPerpendicular), At(55.1, 45.2), 0.5, &from);
    ASSERT_TRUE(foot.found);
    EXPECT_NEAR(foot.point.x, 55.0, 1e-6);
    EXPECT_NEAR(foot.point.y, 45.0, 1e-6);
}

TEST(ViewOtherWriters, PaperShowsRaysCutAtItsClip)
{
    ConstructionDrawing c;
    auto cache = std::make_shared<CHmDrawingCache>(c.d.db.get());
    cache->SetForPaper(true);
    QImage page(300, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        // A sheet's viewport cuts what it shows at its border.
        painter.setClipRect(QRect(50, 40, 200, 120));
        CHmVectorPainter vectors(cache, false);
        // Ten pixels a millimetre: the thinnest line a pixel wide.
        vectors.SetPaperWeights(10.0, false);
        vectors.Paint(painter, QSizeF(page.size()), OdGePoint2d(50, 30), 2.0);
    }
    EXPECT_GT(tintsOf(page, kXlineRed, QRect(50, 40, 200, 120)), 100);
    EXPECT_GT(tintsOf(page, kRayGreen, QRect(50, 40, 200, 3)), 0);
    // Nothing outside the clip.
    EXPECT_EQ(RenderTest::Inked(page.copy(QRect(0, 0, 300, 38)), qRgb(255, 255, 255)), 0);
    EXPECT_EQ(RenderTest::Inked(page.copy(QRect(0, 162, 300, 38)), qRgb(255, 255, 255)), 0);
}

TEST(ViewOtherWriters, TheColumnsOfASetStandAtTheirPlacesAtTheSetsColumnWidth)
{
    // The set's first text before its columns, as writers leave them, and
    // after them: the cache meets them in either order.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "the set's first text last" : "the set's first text first");
        // Three static columns 20 wide and 2 apart from (0, 50), the later
        // two texts of their own whose width (41) is the whole set's, 64.
        OdDbDatabasePtr db = authorDrawing("author_mtext_linked_columns", reversed ? "set last" : nullptr);
        if (db.isNull())
            GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
        std::map<QString, OdDbObjectId> texts;
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
            OdDbMTextPtr text = OdDbMText::cast(it->objectId().openObject());
            if (!text.isNull())
                texts[QString(text->text()).section(QLatin1Char(' '), 0, 0)] = it->objectId();
        }
        ASSERT_EQ(texts.size(), 3u);
        CHmDrawingCache cache(db.get());
        const struct
        {
            const char* first;
            double left;
            double right;
        } columns[] = {{"First", 0.0, 20.0}, {"Second", 22.0, 42.0}, {"Third", 44.0, 64.0}};
        for (const auto& column : columns) {
            SCOPED_TRACE(column.first);
            const OdGeExtents2d box = textLinesBox(cache, texts[QString::fromLatin1(column.first)]);
            ASSERT_TRUE(box.isValidExtents());
            EXPECT_GE(box.minPoint().x, column.left - 0.5);
            EXPECT_LE(box.maxPoint().x, column.right + 0.5);
            // Wrapped to the column: more than one line.
            EXPECT_GT(box.maxPoint().y - box.minPoint().y, 2.0);
        }
        // The set moved moves its columns; erased, its columns stand alone
        // where they say, as wide as they say.
        {
            OdDbEntityPtr set = texts[QStringLiteral("First")].safeOpenObject(OdDb::kForWrite);
            set->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, -100, 0)));
        }
        cache.Refresh();
        EXPECT_LT(textLinesBox(cache, texts[QStringLiteral("Second")]).maxPoint().y, -40.0);
        {
            OdDbEntityPtr set = texts[QStringLiteral("First")].safeOpenObject(OdDb::kForWrite);
            set->erase();
        }
        cache.Refresh();
        const OdGeExtents2d alone = textLinesBox(cache, texts[QStringLiteral("Second")]);
        ASSERT_TRUE(alone.isValidExtents());
        EXPECT_GT(alone.minPoint().y, 40.0);
        EXPECT_GT(alone.maxPoint().x, 42.5);
    }
}

TEST(ViewOtherWriters, AnEmptyColumnOfASetFramesItsColumnAlone)
{
    // The set's last column, from x = 44 to 64, a text of its own with
    // nothing in it and a frame: the frame runs round that column, not
    // round the whole width (64) the text gives itself.
    OdDbDatabasePtr db = authorDrawing("author_mtext_linked_columns", "empty framed last");
    if (db.isNull())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    CHmDrawingCache cache(db.get());
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    int framed = 0;
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
        OdDbMTextPtr text = OdDbMText::cast(it->objectId().openObject());
        if (text.isNull() || !text->showBorders())
            continue;
        ++framed;
        EXPECT_TRUE(QString(text->contents()).isEmpty());
        const int64_t index = cache.IndexOf(it->objectId());
        ASSERT_GE(index, 0);
        const CHmDrawingCache::Item& item = cache.ItemAt(uint32_t(index));
        ASSERT_TRUE(item.alive) << "the frame is not drawn";
        // Half a text height of border beyond the column's sides.
        EXPECT_NEAR(item.bounds.minX, 44.0 - 1.25, 0.01);
        EXPECT_NEAR(item.bounds.maxX, 64.0 + 1.25, 0.01);
    }
    EXPECT_EQ(framed, 1);
}

TEST(ViewOtherWriters, ProxiesAndTurnedOverTextsAreDrawnAsTheirGroupsSay)
{
    // Each kind by its DXF name, as drawn in its drawing's cache.
    std::map<QString, CHmBox> bounds;
    std::map<QString, std::vector<CHmDrawingCache::TextLine>> lines;
    std::map<QString, int> curves;
    for (const char* name : {"author_mtext_turned_over", "author_mesh_and_multileader",
                             "author_arc_and_radius_dimensions"}) {
        OdDbDatabasePtr db = authorDrawing(name);
        if (db.isNull())
            GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
        CHmDrawingCache cache(db.get());
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
            OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObject());
            const QString kind = QString(entity->dxfName()).toUpper();
            const int64_t index = cache.IndexOf(it->objectId());
            ASSERT_GE(index, 0) << kind.toStdString();
            const CHmDrawingCache::Item& item = cache.ItemAt(uint32_t(index));
            EXPECT_TRUE(item.alive) << kind.toStdString() << " is not drawn";
            CHmBox& box = bounds[kind];
            box = box.IsValid() ? CHmBox{std::min(box.minX, item.bounds.minX), std::min(box.minY, item.bounds.minY),
                                         std::max(box.maxX, item.bounds.maxX), std::max(box.maxY, item.bounds.maxY)}
                                : item.bounds;
            for (uint32_t k = 0; k < item.primitiveCount; ++k) {
                const CHmDrawingCache::Primitive primitive = cache.PrimitiveAt(item.firstPrimitive + k);
                if (primitive.kind == CHmDrawingCache::kText)
                    lines[kind].push_back(cache.Text(primitive));
                curves[kind] += primitive.kind == CHmDrawingCache::kCurve;
            }
        }
    }
    const CHmBox mesh = bounds["MESH"];
    EXPECT_NEAR(mesh.minX, 0.0, 1e-3);
    EXPECT_NEAR(mesh.maxX, 80.0, 1e-3);
    EXPECT_NEAR(mesh.maxY, 30.0, 1e-3);
    // The leaders from their arrows, at (110, 10) and at (100, -30), to the
    // text after its landing and to the block (a circle and a line).
    const CHmBox leader = bounds["MULTILEADER"];
    EXPECT_NEAR(leader.minX, 100.0, 0.5);
    EXPECT_NEAR(leader.minY, -30.0, 0.5);
    EXPECT_GT(leader.maxX, 150.0);
    EXPECT_FALSE(lines["MULTILEADER"].empty()) << "the multileader shows no text";
    EXPECT_EQ(curves["MULTILEADER"], 1) << "the multileader's block is not drawn";
    // The arc length dimension's arc, 45 from the arc's centre at (50, 50).
    EXPECT_GT(bounds["ARC_DIMENSION"].maxY, 94.0);
    // The jogged radius dimensions reach the circle round (150, 50) of
    // radius 35 on both sides, at 30 and 200 degrees.
    const CHmBox radial = bounds["LARGE_RADIAL_DIMENSION"];
    EXPECT_NEAR(radial.maxX, 150.0 + 35.0 * std::cos(M_PI / 6.0), 0.5);
    EXPECT_NEAR(radial.minX, 150.0 + 35.0 * std::cos(200.0 * M_PI / 180.0), 0.5);
    // The text turned over runs along +X from its point, its up -Y.
    ASSERT_FALSE(lines["MTEXT"].empty()) << "the text turned over is not drawn";
    for (const CHmDrawingCache::TextLine& line : lines["MTEXT"]) {
        EXPECT_GT(line.xAxis.x, 0.0);
        EXPECT_LT(line.yAxis.y, 0.0);
        EXPECT_GE(line.origin.x, 49.9);
    }
    EXPECT_GE(bounds["MTEXT"].minX, 49.0);
}
