// Property snapshots and their differences, from which the recorder makes
// the records of objects appended and modified.

#include "command/actions/CHmActionRecordsImpl.h"
#include "command/actions/CHmChangeRecordsImpl.h"

#include "drawing/OdDbCircle.h"
#include "drawing/OdError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how two property snapshots are compared and what the snapshot of a circle holds, without
// a document or a running recorder. Snapshots are keyed by category and name, the comparison turns
// two of them into an array of change records, and Names flattens such an array to "category/name"
// strings so that a test can compare it whole, order included. A record that is no
// CHmPropertyChanged becomes "?", so it spoils the comparison instead of being passed over.
std::vector<std::string> Names(const CHmActionRecordArray& changes)
{
    std::vector<std::string> names;
    for (CHmActionRecordArray::size_type i = 0; i < changes.size(); ++i) {
        const auto* change = dynamic_cast<const CHmPropertyChanged*>(changes[i].get());
        names.push_back(change ? (change->GetCategory().qstring() + QLatin1Char('/') + change->GetName().qstring())
                                     .toStdString()
                               : std::string("?"));
    }
    return names;
}

TEST(PropertySnapshots, TheDifferenceHoldsChangedAndNewPropertiesInKeyOrder)
{
    CHmPropertySnapshot before;
    before[{QStringLiteral("Entity"), QStringLiteral("8")}] = CHmVariant(QStringLiteral("0"));
    before[{QStringLiteral("Circle"), QStringLiteral("40")}] = CHmVariant(1.0);
    before[{QStringLiteral("Circle"), QStringLiteral("39")}] = CHmVariant(0.5);
    CHmPropertySnapshot after = before;
    after[{QStringLiteral("Circle"), QStringLiteral("40")}] = CHmVariant(2.0);
    // Circle/39 is now in the earlier snapshot alone. The expected list has no entry for it: a
    // property that disappears yields no record.
    after.erase({QStringLiteral("Circle"), QStringLiteral("39")});
    // The same name in another category is another property.
    after[{QStringLiteral("Text"), QStringLiteral("40")}] = CHmVariant(1.0);

    const CHmActionRecordArray changes = DiffPropertySnapshots(nullptr, before, after);
    // Entity/8 is equal on both sides and left out. Circle/40 went from 1.0 to 2.0, and Text/40
    // has no counterpart in the earlier snapshot though its value equals the old Circle/40.
    EXPECT_EQ(Names(changes), (std::vector<std::string>{"Circle/40", "Text/40"}));
    const auto* radius = dynamic_cast<const CHmPropertyChanged*>(changes[0].get());
    EXPECT_EQ(radius->GetValue(nullptr).GetDouble(), 2.0);
    EXPECT_TRUE(DiffPropertySnapshots(nullptr, after, after).empty());
}

TEST(PropertySnapshots, ACircleShowsItsGroupsByClassSection)
{
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(OdGePoint3d(1, 2, 3));
    circle->setRadius(4);
    const CHmPropertySnapshot snapshot = TakePropertySnapshot(circle.get());
    const auto centre = snapshot.find({QStringLiteral("AcDbCircle"), QStringLiteral("10")});
    ASSERT_NE(centre, snapshot.end());
    EXPECT_EQ(centre->second.GetPoint3d().y, 2.0);
    const auto radius = snapshot.find({QStringLiteral("AcDbCircle"), QStringLiteral("40")});
    ASSERT_NE(radius, snapshot.end());
    EXPECT_EQ(radius->second.GetDouble(), 4.0);
    // Where the object sits is not one of its properties.
    for (const auto& entry : snapshot) {
        EXPECT_NE(entry.first.second, QStringLiteral("5"));
        EXPECT_NE(entry.first.second, QStringLiteral("330"));
    }
}

TEST(PropertySnapshots, ANewCircleDiffersFromTheDefaultsOnlyWhereItWasSet)
{
    HmRegisterActionRecordClasses();
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setRadius(4);
    const CHmObjectAddedImpl added(circle.get());
    // The radius is the one value set, so group 40 is the one difference. The full list must be
    // longer, since it also holds the groups still at their defaults.
    EXPECT_EQ(Names(added.GetNonDefaultProperties()), std::vector<std::string>{"AcDbCircle/40"});
    EXPECT_GT(added.GetProperties().size(), added.GetNonDefaultProperties().size());
    EXPECT_FALSE(added.IsInteractive());
    EXPECT_TRUE(added.BuildReplayInput().isNull());
    HmUnregisterActionRecordClasses();
}

TEST(PropertySnapshots, ACustomActionKeepsACopyOfItsData)
{
    std::vector<CHmCustomActionData> data = {{CHmString("a"), CHmVariant(int32_t(1))}};
    const CHmCustomActionImpl action(&data, data);
    // The action was given the address of this vector, so emptying it shows whether the action
    // still depends on it. The count must stay 1, and index 1, one past the end, must throw.
    data.clear();
    ASSERT_EQ(action.GetDataCount(), 1);
    EXPECT_EQ(action.GetData(0).name.qstring(), QStringLiteral("a"));
    EXPECT_THROW(action.GetData(1), OdError);
}

} // namespace
