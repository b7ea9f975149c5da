// List edits and single list items through the add-on table: records copy
// what they are given, a removed record goes alone, and a failed item does
// not stop the next one.
#include "AddOnTestSupport.h"

#include "api/CZEBWrapper.h"
#include "api/ZebMemory.h"
#include "document/CHmDocumentImpl.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

class AddOnListItems : public AddOnTest::Interface
{
protected:
    AddOnListItems() : Interface(u"ADDON_ITEM_TESTS") {}
    // Reads up to the ending zero and does not look at the type, so it may be called only for a
    // record that holds a string.
    static QString TextOf(const zeb_resbufW* rb)
    {
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(rb->resval.rstring));
    }
};

TEST_F(AddOnListItems, AppendRbCopiesTheValueAndLinksInWhereItIsToldAndRemoveRbTakesOneRecord)
{
    const size_t before = ZebMemory::LiveCount();
    const std::u16string first = u"first", second = u"second";
    zeb_resbufW* list = t.BuildListW(api, 1, reinterpret_cast<const zeb_wchar*>(first.c_str()), 70, 3, 0);
    ASSERT_NE(list, nullptr);
    zeb_resbufW* source = t.BuildListW(api, 3, reinterpret_cast<const zeb_wchar*>(second.c_str()), 0);
    const size_t live = ZebMemory::LiveCount();
    // The link passed in says where the record goes: it is put in front of whatever that link
    // pointed to. The first call lands between 1 and 70, the second becomes the new head, so the
    // types then run 3, 1, 3, 70.
    EXPECT_EQ(t.AppendRb(api, &list->rbnext, 3, &source->resval), ZEB_RTNORM);
    EXPECT_EQ(t.AppendRb(api, &list, 3, &source->resval), ZEB_RTNORM);
    // Two calls, each with one block for the record and one for its string, make four.
    EXPECT_EQ(ZebMemory::LiveCount(), live + 4) << "each record has a string of its own";
    // The source goes first, so the texts compared below can only come from the records' own
    // strings.
    t.RelRbW(api, source);
    ASSERT_EQ(list->restype, 3) << "given the head: first";
    EXPECT_EQ(TextOf(list), QStringLiteral("second"));
    ASSERT_EQ(list->rbnext->restype, 1);
    ASSERT_EQ(list->rbnext->rbnext->restype, 3) << "given the first record's link: after it";
    EXPECT_EQ(TextOf(list->rbnext->rbnext), QStringLiteral("second"));

    // The record is chosen by type and may stand in the middle. Its neighbours are joined again,
    // which leaves 3, 3, 70.
    EXPECT_EQ(t.RemoveRb(api, &list, 1), ZEB_RTNORM);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->restype, 3);
    ASSERT_NE(list->rbnext, nullptr) << "the rest of the list stays";
    EXPECT_EQ(list->rbnext->restype, 3);
    ASSERT_NE(list->rbnext->rbnext, nullptr);
    EXPECT_EQ(list->rbnext->rbnext->restype, 70);
    EXPECT_EQ(t.RemoveRb(api, &list, 999), ZEB_RTERROR);

    const std::u16string type = u"LINE";
    zeb_resbufW* named = t.BuildListW(api, ZEB_RTDXF0, reinterpret_cast<const zeb_wchar*>(type.c_str()), 0);
    const ZebName name{{7, 9}};
    // Turns a string record into a name record of type -1. The string it held has to be released
    // on the way, or the count at the end would be too high.
    EXPECT_EQ(t.SetResBufName(api, named, &name), ZEB_RTNORM);
    EXPECT_EQ(named->restype, -1);
    EXPECT_EQ(named->resval.rlname.words[0], 7u);
    EXPECT_EQ(t.RelRbW(api, named), ZEB_RTNORM);
    EXPECT_EQ(t.RelRbW(api, list), ZEB_RTNORM);
    EXPECT_EQ(ZebMemory::LiveCount(), before) << "nothing freed twice, nothing left behind";
}

TEST_F(AddOnListItems, EachItemBuilderMakesOneRecordOfItsCodeAndAFailureStopsOnlyItsCall)
{
    const std::u16string text = u"abc";
    const double point[3] = {1, 2, 3};
    const ZebName name{{1, 2}};
    struct Case
    {
        const char* what;
        // The builders capture by reference and run only in the loop below, so the text, the point
        // and the name must live as long as the table.
        std::function<int(zeb_resbufW**)> make;
        int code;
        int result;
    };
    // An item is refused when its code calls for another kind of value, as a string under 10 or an
    // empty item under 1. A null string under 3 is accepted, and it comes right after a refusal to
    // show that nothing of the failure is carried over.
    const Case cases[] = {
        {"string", [&](zeb_resbufW** out) { return t.AddStringItem(api, 1, reinterpret_cast<const zeb_wchar*>(text.c_str()), out); }, 1, 0},
        {"string under a point code", [&](zeb_resbufW** out) { return t.AddStringItem(api, 10, reinterpret_cast<const zeb_wchar*>(text.c_str()), out); }, 10, -1},
        {"binary", [&](zeb_resbufW** out) { return t.AddBinaryItem(api, 310, "\x01\x02", 2, out); }, 310, 0},
        {"short", [&](zeb_resbufW** out) { return t.AddShortItem(api, 70, 5, out); }, 70, 0},
        {"long", [&](zeb_resbufW** out) { return t.AddLongItem(api, 90, 70000, out); }, 90, 0},
        {"real", [&](zeb_resbufW** out) { return t.AddRealItem(api, 40, 2.5, out); }, 40, 0},
        {"point", [&](zeb_resbufW** out) { return t.AddPointItem(api, 10, point, out); }, 10, 0},
        {"name", [&](zeb_resbufW** out) { return t.AddNameItem(api, 330, &name, out); }, 330, 0},
        {"empty", [&](zeb_resbufW** out) { return t.AddEmptyItem(api, -3, out); }, -3, 0},
        {"empty under a string code", [&](zeb_resbufW** out) { return t.AddEmptyItem(api, 1, out); }, 1, -1},
        {"string after a failure", [&](zeb_resbufW** out) { return t.AddStringItem(api, 3, nullptr, out); }, 3, 0},
    };
    for (const Case& c : cases) {
        // An address that is not null and is never followed. After a refusal, the null found here
        // must have been written by the call.
        zeb_resbufW* item = reinterpret_cast<zeb_resbufW*>(uintptr_t(1));
        EXPECT_EQ(c.make(&item), c.result) << c.what;
        if (c.result != 0) {
            EXPECT_EQ(item, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_EQ(item->restype, c.code) << c.what;
        EXPECT_EQ(item->rbnext, nullptr) << c.what;
        EXPECT_EQ(t.RelRbW(api, item), ZEB_RTNORM) << c.what;
    }

    const std::u16string long600(600, u'x');
    zeb_resbufW* pieces = nullptr;
    // A text of 600 characters is cut into pieces of 250, 250 and 100. The full pieces before the
    // last carry code 3 and the last one carries 1, whatever code was passed in.
    ASSERT_EQ(t.AddStringItemChecked(api, 0, reinterpret_cast<const zeb_wchar*>(long600.c_str()), &pieces), 0);
    std::vector<std::pair<int, int>> seen;
    for (const zeb_resbufW* rb = pieces; rb; rb = rb->rbnext)
        seen.emplace_back(rb->restype, int(TextOf(rb).size()));
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 250}, {3, 250}, {1, 100}}));
    t.RelRbW(api, pieces);
}

} // namespace
