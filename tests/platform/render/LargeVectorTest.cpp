// The display cache's large vectors: tables grown without writing their new
// elements, for threads to write, leave every other growth as it was.

#include "render/CHmLargeVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include <sys/mman.h>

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

namespace {

// How many of the pages of [from, to) are resident, to - from a whole
// number of pages.
size_t ResidentPages(uintptr_t from, uintptr_t to)
{
    std::vector<unsigned char> resident((to - from) / CHmLargeAllocator<char>::kPage);
    if (resident.empty())
        return 0;
    EXPECT_EQ(::mincore(reinterpret_cast<void*>(from), to - from, resident.data()), 0);
    return size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char page) { return page & 1; }));
}

} // namespace

// A table made to its size and written whole, in huge pages or plain ones,
// and a table set aside for more than it holds: once its spare room is
// given back, no page past the one its last element ends in is resident, up
// to the end of its mapping (a huge page's worth past its room, rounded, for
// the first), and it keeps every element. A table written after it grows
// into its room again.
TEST(LargeVector, SpareRoomGivenBackLeavesNoPageResidentPastTheElements)
{
    using Allocator = CHmLargeAllocator<uint64_t>;
    constexpr size_t kPage = Allocator::kPage;
    struct Case
    {
        const char* name;
        size_t room;   // elements set aside
        size_t count;  // elements written
    };
    const Case cases[] = {
        // 5 MB and a bit in huge pages: the last one is mostly beyond the room.
        {"made to its size, huge pages", (size_t(5) << 20) / 8 + 1000, (size_t(5) << 20) / 8 + 1000},
        {"set aside for more, huge pages", size_t(12) << 17, (size_t(3) << 17) + 77},
        {"made to its size, plain pages", (size_t(1) << 17) + 500, (size_t(1) << 17) + 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHmLargeVector<uint64_t> table;
        table.reserve(c.room);
        ASSERT_EQ(table.capacity(), c.room);
        for (size_t i = 0; i < c.count; ++i)
            table.push_back(i * 3 + 1);
        const size_t bytes = c.room * sizeof(uint64_t);
        const uintptr_t start = reinterpret_cast<uintptr_t>(table.data());
        const uintptr_t mapped
            = start + (bytes >= Allocator::kLarge ? Allocator::Rounded(bytes) : Allocator::PageRounded(bytes));
        const uintptr_t used = (start + c.count * sizeof(uint64_t) + kPage - 1) / kPage * kPage;
        CHmReleaseSpare(table);
        EXPECT_EQ(ResidentPages(used, mapped), 0u);
        EXPECT_EQ(ResidentPages(start, used), (used - start) / kPage);
        ASSERT_EQ(table.size(), c.count);
        bool kept = true;
        for (size_t i = 0; i < c.count; ++i)
            kept = kept && table[i] == i * 3 + 1;
        EXPECT_TRUE(kept);
        // Room given back is the table's still: written again, it reads back.
        const size_t more = std::min(c.room, c.count + 1000) - c.count;
        for (size_t i = 0; i < more; ++i)
            table.push_back(7);
        EXPECT_EQ(table.data(), reinterpret_cast<uint64_t*>(start));
        EXPECT_TRUE(std::all_of(table.begin() + std::ptrdiff_t(c.count), table.end(), [](uint64_t v) { return v == 7; }));
    }
}
