// Raster images explode into the lines of their outline while the hooks are
// installed, and have no explode of their own once the hooks are removed.

#include "host/CHmDbExtensionImplHooks.h"
#include "host/CHmRasterImageExplodeOverrule.h"

#include "drawing/OdDbLine.h"
#include "drawing/OdDbRasterImage.h"

#include <gtest/gtest.h>

#include <vector>

// An image class of an add-on, derived from the library's. Outside the
// anonymous namespace: its run-time members are not all used here.
class RasterExplodeDerivedImage : public OdDbRasterImage
{
    ODRX_DECLARE_MEMBERS(RasterExplodeDerivedImage);
};

ODRX_DEFINE_MEMBERS(RasterExplodeDerivedImage, OdDbRasterImage)

namespace {

using DerivedImage = RasterExplodeDerivedImage;

// A 100 by 50 pixel image 10 by 5 units large with its lower left corner at (1, 2).
template <class Image>
OdSmartPtr<Image> MakeImage()
{
    // Goes through the class's own createObject(), so the same helper serves the library class and
    // the derived one.
    OdSmartPtr<Image> image = Image::createObject();
    image->setImageSize(100, 50);
    // The two vectors span the whole image, not one pixel: (1, 2) + (10, 0) + (0, 5) puts the
    // opposite corner at (11, 7), which the frame test relies on.
    image->setOrientation(OdGePoint3d(1, 2, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, 5, 0));
    return image;
}

// The lines' end points, checked to be lines.
std::vector<std::pair<OdGePoint3d, OdGePoint3d>> Segments(const OdRxObjectPtrArray& pieces)
{
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> segments;
    for (const OdRxObjectPtr& piece : pieces) {
        OdDbLinePtr line = OdDbLine::cast(piece.get());
        // A helper that returns a value cannot use ASSERT, so a piece of another class is reported
        // and skipped. The returned list is then also shorter than the set of pieces.
        EXPECT_FALSE(line.isNull()) << "every piece is a line";
        if (!line.isNull())
            segments.emplace_back(line->startPoint(), line->endPoint());
    }
    return segments;
}

// Installs the hooks around each test. Overruling is a switch for the whole process, so its
// earlier state is put back for tests that run later.
class RasterImageExplode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before the hooks go in, because installing them leaves overruling switched on.
        wasOverruling = OdRxOverrule::isOverruling();
        InstallHmHooks();
    }
    void TearDown() override
    {
        // Also runs after a test that has already removed the hooks itself, so a second removal
        // has to be harmless.
        RemoveHmHooks();
        OdRxOverrule::setIsOverruling(wasOverruling);
    }
    bool wasOverruling = false;
};

TEST_F(RasterImageExplode, TheFrameBecomesFourLinesAroundTheImage)
{
    OdDbRasterImagePtr image = MakeImage<OdDbRasterImage>();
    OdRxObjectPtrArray pieces;
    ASSERT_EQ(image->explode(pieces), eOk);
    const auto segments = Segments(pieces);
    // Fatal, because the loop below indexes the vertices by the number of segments.
    ASSERT_EQ(segments.size(), 4u);
    OdGePoint3dArray vertices;
    image->getVertices(vertices);
    // Four corners give five vertices, as the first is repeated to close the outline. That is why
    // vertices[i + 1] is valid for the last segment, i = 3.
    ASSERT_EQ(vertices.size(), 5u);
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segments[i].first, vertices[i]);
        EXPECT_EQ(segments[i].second, vertices[i + 1]);
    }
    // They run round the frame (1, 2)-(11, 7).
    std::vector<OdGePoint3d> corners;
    for (const auto& s : segments)
        corners.push_back(s.first);
    // Counting the starting points leaves the first corner and the direction of travel open. With
    // four segments, one hit for each corner means that none is skipped or visited twice.
    for (const OdGePoint3d& corner : {OdGePoint3d(1, 2, 0), OdGePoint3d(11, 2, 0), OdGePoint3d(11, 7, 0),
                                      OdGePoint3d(1, 7, 0)})
        EXPECT_EQ(std::count(corners.begin(), corners.end(), corner), 1);
}

TEST_F(RasterImageExplode, AClippedImageExplodesAlongItsBoundary)
{
    OdDbRasterImagePtr image = MakeImage<OdDbRasterImage>();
    // A triangle in pixel coordinates.
    ASSERT_EQ(image->setClipBoundary(OdDbRasterImage::kPoly,
                                     OdGePoint2dArray{{0, 0}, {50, 0}, {0, 25}}),
              eOk);
    // Three points without a repeated first one must still give three lines, so the closing side
    // from (0, 25) back to (0, 0) is included.
    OdRxObjectPtrArray pieces;
    ASSERT_EQ(image->explode(pieces), eOk);
    EXPECT_EQ(Segments(pieces).size(), 3u);
}

TEST_F(RasterImageExplode, TheLinesAreNewAndCarryNothingButTheirPoints)
{
    OdDbRasterImagePtr image = MakeImage<OdDbRasterImage>();
    // Colour and linetype scale are set on the image so that a property copied to the lines would
    // show up against the plain line below.
    image->setColorIndex(1);
    image->setLinetypeScale(4);
    OdRxObjectPtrArray pieces;
    // Appended after what the set held.
    pieces.append(OdRxObjectPtr(OdDbLine::createObject().get()));
    ASSERT_EQ(image->explode(pieces), eOk);
    // One line was there before and four are added. The loop starts at 1 to leave out the earlier
    // one.
    ASSERT_EQ(pieces.size(), 5u);
    // A freshly created line supplies the expected values, so the test does not depend on what the
    // defaults are.
    const OdDbLinePtr plain = OdDbLine::createObject();
    for (unsigned int i = 1; i < pieces.size(); ++i) {
        OdDbLinePtr line = OdDbLine::cast(pieces[i].get());
        EXPECT_EQ(line->database(), nullptr);
        EXPECT_EQ(line->colorIndex(), plain->colorIndex());
        EXPECT_DOUBLE_EQ(line->linetypeScale(), plain->linetypeScale());
    }
}

TEST_F(RasterImageExplode, ImagesOfDerivedClassesExplodeTooAndOtherEntitiesDoNot)
{
    // The class has to be registered before an object of it is made. The inner block releases the
    // image and its pieces before rxUninit() withdraws the class again.
    DerivedImage::rxInit();
    {
        OdSmartPtr<DerivedImage> derived = MakeImage<DerivedImage>();
        OdRxObjectPtrArray pieces;
        EXPECT_EQ(derived->explode(pieces), eOk);
        EXPECT_EQ(pieces.size(), 4u);
    }
    DerivedImage::rxUninit();

    OdDbLinePtr line = OdDbLine::createObject();
    OdRxObjectPtrArray pieces;
    // The refusal must also leave the caller's array untouched, which the next check covers.
    EXPECT_EQ(line->explode(pieces), eNotApplicable);
    EXPECT_TRUE(pieces.isEmpty());
    ASSERT_NE(GetHmRasterImageExplodeOverrule(), nullptr);
    EXPECT_FALSE(GetHmRasterImageExplodeOverrule()->isApplicable(line.get()));
    EXPECT_FALSE(GetHmRasterImageExplodeOverrule()->isApplicable(nullptr));
}

TEST_F(RasterImageExplode, InstalledOnceAndGoneWithTheHooks)
{
    // SetUp() has already installed the hooks, so this is a second installation. It must not
    // register a second overrule, hence the size of 1 below.
    InstallHmHooks();
    EXPECT_TRUE(OdRxOverrule::isOverruling());
    const OdRxOverruleArray installed = OdRxOverrule::overrulesOf(OdDbRasterImage::desc());
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].get(), GetHmRasterImageExplodeOverrule());

    // One removal is enough after two installations: they are not counted.
    RemoveHmHooks();
    EXPECT_EQ(GetHmRasterImageExplodeOverrule(), nullptr);
    EXPECT_TRUE(OdRxOverrule::overrulesOf(OdDbRasterImage::desc()).isEmpty());
    OdDbRasterImagePtr image = MakeImage<OdDbRasterImage>();
    EXPECT_FALSE(OdRxOverrule::hasOverrule(image.get(), OdDbTransformOverrule::desc()));
    OdRxObjectPtrArray pieces;
    EXPECT_EQ(image->explode(pieces), eNotApplicable) << "an image has no explode of its own";
    EXPECT_TRUE(pieces.isEmpty());
}

} // namespace
