// The paper extension of layouts: every layout of a drawing finds it while
// it is attached, it draws nothing and reports the drawing done, and the
// layouts lose it when it is taken away.

#include "document/CHmLayoutPaper.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class LayoutPaper : public ::testing::Test
{
protected:
    void SetUp() override { previous = OdDbLayout::desc()->addX(OdDbLayoutPaperPE::desc(), &paper); }
    void TearDown() override
    {
        OdDbLayout::desc()->delX(OdDbLayoutPaperPE::desc());
        if (!previous.isNull())
            OdDbLayout::desc()->addX(OdDbLayoutPaperPE::desc(), previous.get());
    }

    OdDbLayoutPtr LayoutOf(const OdDbObjectId& blockId)
    {
        OdDbBlockTableRecordPtr block = blockId.safeOpenObject();
        return block->getLayoutId().safeOpenObject();
    }

    OdStaticRxObject<CHmLayoutPaper> paper;
    OdRxObjectPtr previous;
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
};

TEST_F(LayoutPaper, EveryLayoutFindsTheExtension)
{
    for (const OdDbObjectId& blockId : {db->getModelSpaceId(), db->getPaperSpaceId()}) {
        OdDbLayoutPtr layout = LayoutOf(blockId);
        SCOPED_TRACE(layout->getLayoutName().qString().toStdString());
        EXPECT_EQ(OdDbLayoutPaperPE::cast(layout.get()).get(), &paper);
    }
    // A new layout in no drawing too: the extension belongs to the class.
    OdDbLayoutPtr loose = OdDbLayout::createObject();
    EXPECT_EQ(OdDbLayoutPaperPE::cast(loose.get()).get(), &paper);
    // Other classes do not.
    EXPECT_TRUE(OdDbLayoutPaperPE::cast(db.get()).isNull());
}

TEST_F(LayoutPaper, ItDrawsNothingAndReportsTheDrawingDone)
{
    using Draw = std::function<bool(CHmLayoutPaper&, const OdDbLayout*, OdGePoint3d*)>;
    const Draw operations[] = {
        [](CHmLayoutPaper& p, const OdDbLayout* l, OdGePoint3d* pts) { return p.drawPaper(l, nullptr, pts); },
        [](CHmLayoutPaper& p, const OdDbLayout* l, OdGePoint3d* pts) { return p.drawBorder(l, nullptr, pts); },
        [](CHmLayoutPaper& p, const OdDbLayout* l, OdGePoint3d* pts) { return p.drawMargins(l, nullptr, pts); },
    };
    OdDbLayoutPtr layout = LayoutOf(db->getPaperSpaceId());
    int index = 0;
    for (const Draw& draw : operations) {
        SCOPED_TRACE(index++);
        // Nothing to draw with and nothing to draw on: it must not touch either.
        EXPECT_TRUE(draw(paper, nullptr, nullptr));
        OdGePoint3d corners[4] = {{0, 0, 0}, {297, 0, 0}, {297, 210, 0}, {0, 210, 0}};
        EXPECT_TRUE(draw(paper, layout.get(), corners));
        EXPECT_EQ(corners[2], OdGePoint3d(297, 210, 0));
    }
}

TEST_F(LayoutPaper, TakenAwayItIsGoneFromEveryLayout)
{
    OdDbLayoutPtr layout = LayoutOf(db->getPaperSpaceId());
    OdRxObjectPtr removed = OdDbLayout::desc()->delX(OdDbLayoutPaperPE::desc());
    EXPECT_EQ(removed.get(), &paper);
    EXPECT_TRUE(OdDbLayoutPaperPE::cast(layout.get()).isNull());
    // As a static object it outlives every reference taken to it.
    EXPECT_EQ(paper.numRefs(), 1u);
}

} // namespace
