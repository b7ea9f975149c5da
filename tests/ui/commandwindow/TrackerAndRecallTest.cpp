// The command window and the main window working with the interactive input:
// tracker-update events and keys reach the trackers of the waiting request
// before the command line handles them.

#include "MainWindowTestSupport.h"

#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmTracker.h"
#include "render/CHmHitTestInfo.h"
#include "render/CHmInputPointManager.h"
#include "ui/commandwindow/HmUiServices.h"

#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using UiTest::MainWindowWithDrawing;

// Takes no action on an update, only noting its event type and key at the same index of two
// vectors, so a test can count afterwards what arrived.
class RecordingTracker : public CHmTracker
{
public:
    void Update(CHmHitTestInfo& info) override
    {
        types.push_back(int(info.EventType()));
        keys.push_back(info.Key());
    }
    std::vector<int> types;
    std::vector<int> keys;
};

class TrackersAndRecall : public MainWindowWithDrawing
{
protected:
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        pointManager = HmInputPointManager(document);
        ASSERT_NE(pointManager, nullptr);
        // The manager is handed the address of a fixture member, so TearDown() has to take the
        // tracker out again before the fixture is destroyed.
        pointManager->AddTracker(&tracker, false);
    }
    void TearDown() override
    {
        // TearDown() runs even when an assertion in SetUp() failed, and then the pointer may still
        // be null.
        if (pointManager)
            pointManager->RemoveTracker(&tracker);
        MainWindowWithDrawing::TearDown();
    }
    RecordingTracker tracker;
    CHmInputPointManager* pointManager = nullptr;
};

TEST_F(TrackersAndRecall, TrackerUpdateEventsOfAnOpenDrawingReachItsTrackers)
{
    ASSERT_NE(CHmDocumentImpl::From(document)->GetHmDisplayDevice(), nullptr);
    const struct
    {
        int type;
        bool told;
    } cases[] = {
        {1257, true}, {1258, false}, {1260, true}, {1261, true}, {1262, true}, {1263, true},
        {1264, true}, {1265, true},  {1266, true}, {1269, false}, {1270, true}, {1271, false},
    };
    for (const auto& each : cases) {
        // Emptied for each case, so that the count covers one posted event. Counting a single type
        // leaves room for other updates that arrive while the events are processed.
        tracker.types.clear();
        // The event queue takes ownership of the posted event and delivers it later, so the
        // tracker can be checked only after Settle().
        QCoreApplication::postEvent(mainWindow.get(), new CHmCustomEvent(document, each.type));
        Settle();
        EXPECT_EQ(std::count(tracker.types.begin(), tracker.types.end(), each.type), each.told ? 1 : 0) << each.type;
    }
    // An event of no drawing is dropped.
    tracker.types.clear();
    QCoreApplication::postEvent(mainWindow.get(), new CHmCustomEvent(nullptr, 1260));
    Settle();
    EXPECT_EQ(std::count(tracker.types.begin(), tracker.types.end(), 1260), 0);
}

TEST_F(TrackersAndRecall, KeysOfTheCommandLineReachTheTrackersFirst)
{
    Input()->setFocus();
    QTest::keyClick(Input(), Qt::Key_X);
    // Exactly one, so a key that was passed on to the trackers twice would fail here too.
    EXPECT_EQ(std::count(tracker.keys.begin(), tracker.keys.end(), int(Qt::Key_X)), 1);
    // The key was typed as well.
    EXPECT_TRUE(Input()->GetInputText().qstring().endsWith(QLatin1Char('x')));
}

} // namespace
