// The flat set of ids that selections keep: it answers as an ordinary set
// through inserts, erases, re-inserts over the places of erased members and
// growth, for ids of any value (the null id, ids made from numbers, which it
// must never follow).

#include "drawing/OdDbObjectIdSet.h"
#include "drawing/OdDbObjectId.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

OdDbObjectId idOf(OdUInt64 n)
{
    return OdDbObjectId::fromOldId(n * 32);
}

TEST(OdDbObjectIdSet, StepsAnswerAsTheyWouldOfAnOrdinarySet)
{
    struct Step
    {
        char operation; // i insert, e erase
        OdUInt64 id;    // 0: the null id
        bool changed;
    };
    const Step steps[] = {
        {'i', 1, true},  {'i', 1, false}, {'i', 0, true},  {'i', 0, false}, {'e', 2, false},
        {'e', 1, true},  {'e', 1, false}, {'i', 1, true},  {'e', 0, true},  {'i', 7, true},
    };
    OdDbObjectIdSet set;
    std::set<OdUInt64> expected;
    for (const Step& step : steps) {
        const OdDbObjectId id = step.id ? idOf(step.id) : OdDbObjectId();
        const bool changed = step.operation == 'i' ? set.insert(id) : set.erase(id);
        EXPECT_EQ(step.changed, changed) << step.operation << " " << step.id;
        if (step.operation == 'i')
            expected.insert(step.id);
        else
            expected.erase(step.id);
        EXPECT_EQ(expected.size(), set.size());
        for (OdUInt64 n = 0; n < 9; ++n)
            EXPECT_EQ(expected.count(n) != 0, set.contains(n ? idOf(n) : OdDbObjectId())) << n;
    }
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.contains(idOf(7)));
}

TEST(OdDbObjectIdSet, AMillionChangesKeepEveryAnswer)
{
    OdDbObjectIdSet set;
    std::set<OdUInt64> expected;
    std::mt19937_64 random(51);
    // Few distinct ids against many steps: erased places are taken again
    // and again, and the table grows and is rebuilt on the way.
    for (int round = 0; round < 1000000; ++round) {
        const OdUInt64 n = random() % (round < 500000 ? 300000 : 3000);
        if (random() % 3 == 0)
            EXPECT_EQ(expected.erase(n) != 0, set.erase(idOf(n)));
        else
            EXPECT_EQ(expected.insert(n).second, set.insert(idOf(n)));
    }
    EXPECT_EQ(expected.size(), set.size());
    size_t found = 0;
    for (OdUInt64 n = 0; n < 300000; ++n)
        found += set.contains(idOf(n)) ? 1 : 0;
    EXPECT_EQ(expected.size(), found);
    set.reserve(2000000);
    EXPECT_EQ(expected.size(), set.size());
    for (OdUInt64 n : expected)
        EXPECT_TRUE(set.contains(idOf(n)));
}

} // namespace
