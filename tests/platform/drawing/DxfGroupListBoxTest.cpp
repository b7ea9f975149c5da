// An object's own group list sits behind one pointer: reading an object
// without a list allocates nothing, changes make the list, and a list given
// back empty frees it.

#include "drawing/OdDbLine.h"
#include "drawing/OdDxfGroupListBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using List = std::vector<OdDxfGroup>;

List threeGroups()
{
    return {OdDxfGroup::fromHandle(330, 0x1F), OdDxfGroup::fromString(100, QStringLiteral("AcDbEntity")),
            OdDxfGroup::fromPoint(10, 1.0, 2.0, 3.0)};
}

TEST(DxfGroupListBox, ReadingABoxWithoutAListAllocatesNothing)
{
    OdDxfGroupListBox box;
    EXPECT_EQ(box.size(), 0u);
    EXPECT_TRUE(box.empty());
    EXPECT_EQ(box.data(), nullptr);
    EXPECT_EQ(box.begin(), box.end());
    const OdDxfGroupListBox& constBox = box;
    EXPECT_EQ(constBox.begin(), constBox.end());
    EXPECT_TRUE(constBox.view().empty());
    int seen = 0;
    for (const OdDxfGroup& g : box)
        seen += g.code();
    EXPECT_EQ(seen, 0);
    box.clear();
    EXPECT_EQ(box.erase(box.begin(), box.end()), box.end());
    const List copied = box;
    EXPECT_TRUE(copied.empty());
    EXPECT_FALSE(box.holdsList());
}

// Each change, made on a box without a list, gives that list.
TEST(DxfGroupListBox, ChangesMakeTheListTheyNeed)
{
    const List three = threeGroups();
    struct Case
    {
        const char* name;
        std::function<void(OdDxfGroupListBox&)> change;
        List expected;
    };
    const std::vector<Case> cases = {
        {"push_back", [&](OdDxfGroupListBox& b) { b.push_back(three[0]); }, {three[0]}},
        {"insert at the start of no list", [&](OdDxfGroupListBox& b) { b.insert(b.begin(), three[1]); }, {three[1]}},
        {"insert a range at the end", [&](OdDxfGroupListBox& b) { b.insert(b.end(), three.begin(), three.end()); },
         three},
        {"insert in the middle",
         [&](OdDxfGroupListBox& b) {
             b = List{three[0], three[2]};
             b.insert(b.begin() + 1, three[1]);
         },
         three},
        {"erase one and a range",
         [&](OdDxfGroupListBox& b) {
             b = threeGroups();
             b.erase(b.begin());
             b.erase(b.begin() + 1, b.end());
         },
         {three[1]}},
        {"assign", [&](OdDxfGroupListBox& b) { b = threeGroups(); }, three},
        {"the list for changing", [&](OdDxfGroupListBox& b) { b.list().push_back(three[2]); }, {three[2]}},
        {"write through an index",
         [&](OdDxfGroupListBox& b) {
             b = List{three[0]};
             b[0] = three[1];
         },
         {three[1]}},
    };
    for (const Case& c : cases) {
        OdDxfGroupListBox box;
        c.change(box);
        EXPECT_TRUE(box.holdsList()) << c.name;
        EXPECT_EQ(box.view(), c.expected) << c.name;
        EXPECT_EQ(box.size(), c.expected.size()) << c.name;
        ASSERT_FALSE(box.empty()) << c.name;
        EXPECT_EQ(box.front(), c.expected.front()) << c.name;
        EXPECT_EQ(box.back(), c.expected.back()) << c.name;
    }
}

TEST(DxfGroupListBox, AListGivenBackEmptyIsFreed)
{
    OdDxfGroupListBox box;
    List other = threeGroups();
    // Lent and taken back, as the save and the display cache do.
    box.swap(other);
    EXPECT_TRUE(box.holdsList());
    EXPECT_EQ(box.view(), threeGroups());
    EXPECT_TRUE(other.empty());
    box.swap(other);
    EXPECT_FALSE(box.holdsList());
    EXPECT_EQ(other, threeGroups());

    // An empty list without room is not kept; one with room is.
    List none;
    box.swap(none);
    EXPECT_FALSE(box.holdsList());
    box = List();
    EXPECT_FALSE(box.holdsList());
    List room;
    room.reserve(4);
    box = std::move(room);
    EXPECT_TRUE(box.holdsList());
    box.reset();
    EXPECT_FALSE(box.holdsList());
}

TEST(DxfGroupListBox, CopiesAndMovesKeepTheirOwnLists)
{
    OdDxfGroupListBox box;
    box = threeGroups();
    OdDxfGroupListBox copy(box);
    copy.erase(copy.begin());
    EXPECT_EQ(box.size(), 3u);
    EXPECT_EQ(copy.size(), 2u);
    OdDxfGroupListBox moved(std::move(copy));
    EXPECT_EQ(moved.size(), 2u);
    OdDxfGroupListBox assigned;
    assigned = box;
    EXPECT_EQ(assigned.view(), box.view());
    OdDxfGroupListBox empty;
    OdDxfGroupListBox emptyCopy(empty);
    EXPECT_FALSE(emptyCopy.holdsList());
}

// The common object is kept small: a drawing of a million entities holds a
// million of them.
TEST(DxfGroupListBox, TheCommonObjectTakesFortyBytes)
{
    EXPECT_LE(sizeof(OdDbObject), 40u);
    EXPECT_EQ(sizeof(OdDbLine), sizeof(OdDbObject));
}

} // namespace
