// The display cache's large vectors: tables grown without writing their new
// elements, for threads to write, leave every other growth as it was.

#include "render/CHmLargeVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace {

struct Numbered
{
    uint32_t number = 5;
    float width = 0.5f;
};

bool AllAre(const CHmLargeVector<Numbered>& table, uint32_t number, float width)
{
    for (const Numbered& entry : table)
        if (entry.number != number || entry.width != width)
            return false;
    return true;
}

} // namespace

// Grown unwritten, a table holds what its memory held; a table grown
// afterwards, or after a growth that failed, has its new elements made as
// their type makes them. Sizes from the heap's blocks to blocks mapped in
// huge pages.
TEST(LargeVector, OnlyATableGrownUnwrittenLeavesItsNewElementsAsTheMemoryHeldThem)
{
    for (const size_t count : {size_t(100), size_t(100000), size_t(1000000)}) {
        SCOPED_TRACE(count);
        CHmLargeVector<Numbered> table(count, Numbered{7, 2.0f});
        table.resize(0);
        CHmGrowUnwritten(table, count);
        ASSERT_EQ(table.size(), count);
        EXPECT_TRUE(AllAre(table, 7, 2.0f)) << "the room the table had, not written again";

        table.clear();
        table.resize(count);
        EXPECT_TRUE(AllAre(table, 5, 0.5f)) << "a growth after it makes its elements";

        table.assign(count, Numbered{7, 2.0f});
        table.clear();
        EXPECT_THROW(CHmGrowUnwritten(table, table.max_size() + 1), std::length_error);
        table.resize(count);
        EXPECT_TRUE(AllAre(table, 5, 0.5f)) << "a growth after a failed one makes its elements";

        // The elements a table held before it grew unwritten stay, in room
        // it had and in room it takes anew; it shrinks as resize shrinks.
        table.assign(count / 2, Numbered{3, 4.0f});
        table.reserve(count);
        CHmGrowUnwritten(table, count);
        ASSERT_EQ(table.size(), count);
        EXPECT_TRUE(std::all_of(table.begin(), table.begin() + std::ptrdiff_t(count / 2),
                                [](const Numbered& e) { return e.number == 3 && e.width == 4.0f; }));
        table.shrink_to_fit();
        CHmGrowUnwritten(table, count * 2 + 1);
        ASSERT_EQ(table.size(), count * 2 + 1);
        EXPECT_TRUE(std::all_of(table.begin(), table.begin() + std::ptrdiff_t(count / 2),
                                [](const Numbered& e) { return e.number == 3 && e.width == 4.0f; }))
            << "kept where the table took new room";
        CHmGrowUnwritten(table, 2);
        ASSERT_EQ(table.size(), 2u);
        EXPECT_EQ(table[1].number, 3u);
    }
}

// Every other growth of a large table makes its new elements, from room
// that held something else: by resize, with a value, by insert, one at a
// time, and copied into another table.
TEST(LargeVector, OtherGrowthMakesEveryNewElement)
{
    constexpr size_t kCount = 300000;
    using Grow = void (*)(CHmLargeVector<Numbered>&);
    const std::pair<const char*, Grow> growths[] = {
        {"resize", [](CHmLargeVector<Numbered>& t) { t.resize(kCount); }},
        {"resize with a value", [](CHmLargeVector<Numbered>& t) { t.resize(kCount, Numbered{}); }},
        {"insert", [](CHmLargeVector<Numbered>& t) { t.insert(t.end(), kCount, Numbered{}); }},
        {"one at a time",
         [](CHmLargeVector<Numbered>& t) {
             for (size_t i = 0; i < kCount; ++i)
                 t.emplace_back();
         }},
        {"copied",
         [](CHmLargeVector<Numbered>& t) {
             const CHmLargeVector<Numbered> made(kCount);
             t = made;
         }},
    };
    for (const auto& [name, grow] : growths) {
        SCOPED_TRACE(name);
        CHmLargeVector<Numbered> table(kCount, Numbered{7, 2.0f});
        table.clear();
        grow(table);
        ASSERT_EQ(table.size(), kCount);
        EXPECT_TRUE(AllAre(table, 5, 0.5f));
    }
}
