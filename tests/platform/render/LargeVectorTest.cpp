// The display cache's large vectors: tables grown without writing their new
// elements, for threads to write, leave every other growth as it was.

#include "render/CHmLargeVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <thread>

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
// afterwards on the same thread, after a growth that failed, or on another
// thread meanwhile, has its new elements made as their type makes them.
// Sizes from the heap's blocks to blocks mapped in huge pages.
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

        // Another thread's growth while this one grows unwritten.
        CHmLargeVector<Numbered> other(count, Numbered{7, 2.0f});
        other.clear();
        table.assign(count, Numbered{7, 2.0f});
        table.clear();
        bool otherMade = false;
        {
            struct Hold
            {
                Hold() { t_hmGrowUnwritten = true; }
                ~Hold() { t_hmGrowUnwritten = false; }
            } hold;
            std::thread([&] {
                other.resize(count);
                otherMade = AllAre(other, 5, 0.5f);
            }).join();
            table.resize(count);
        }
        EXPECT_TRUE(otherMade) << "the other thread's growth makes its elements";
        EXPECT_TRUE(AllAre(table, 7, 2.0f));
    }
}
