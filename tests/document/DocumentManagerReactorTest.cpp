// The document-window reactor: frames made hidden when a document is
// announced, shown maximized or normal at the first activation, enabled for
// the active document and disabled for the others, removed with their
// documents, and the drawing's user timer restarted on the way. Driven by
// the document manager itself.

#include "DocumentManagerTestSupport.h"

#include "document/CHmDocumentManagerReactorImpl.h"

#include <gtest/gtest.h>

#include <set>

using namespace DocumentManagerTest;

namespace {

// Frames as the window manager would keep them, and a log of what was asked.
class FramesSite : public CHmDocumentManagerReactorImplSite
{
public:
    // The defaults are the state of a frame just made: hidden, not maximized, enabled. MakeFrame
    // assigns a fresh Frame, so nothing carries over under the same name.
    struct Frame
    {
        bool visible = false;
        bool maximized = false;
        bool enabled = true;
    };

    bool HasWindowManager() override { return mainWindow; }
    void MakeFrame(CHmDocument& document) override
    {
        frames[NameOf(&document)] = Frame();
        log << "MakeFrame " + NameOf(&document);
    }
    void RemoveFrame(const CHmDocument& document) override
    {
        // erase returns how many entries went, so a document without a frame writes nothing to the
        // log.
        if (frames.erase(NameOf(&document)))
            log << "RemoveFrame " + NameOf(&document);
        if (active == NameOf(&document))
            active.clear();
    }
    bool IsTopLevelMode() override { return topLevel; }
    bool HasActiveFrame() override { return frames.count(active) != 0; }
    // HasActiveFrame is tested first because operator[] would add a frame under a name that has
    // none.
    bool IsActiveFrameMaximized() override { return HasActiveFrame() && frames[active].maximized; }
    bool HasFrame(CHmDocument& document) override { return frames.count(NameOf(&document)) != 0; }
    bool IsFrameVisible(CHmDocument& document) override { return frames[NameOf(&document)].visible; }
    void ShowFrame(CHmDocument& document, Show show) override
    {
        // Any value but kMaximized clears the maximized flag; kNormal and the remaining kind
        // differ in the logged word alone.
        Frame& frame = frames[NameOf(&document)];
        frame.visible = true;
        frame.maximized = show == Show::kMaximized;
        const char* how = show == Show::kMaximized ? "maximized" : show == Show::kNormal ? "normal" : "plain";
        log << QStringLiteral("Show %1 %2").arg(NameOf(&document), QLatin1String(how));
    }
    // Enabling and activating change state without a log entry, so an empty log after a switch
    // means that no frame was made, shown or removed.
    void EnableFrame(CHmDocument& document, bool enable) override { frames[NameOf(&document)].enabled = enable; }
    void ActivateFrame(CHmDocument& document) override { active = NameOf(&document); }
    void PrepareDrawingWidget(CHmDocument& document, bool focus) override
    {
        if (focus)
            focused = NameOf(&document);
    }
    void RepaintDrawingWidget(CHmDocument&) override {}
    void RefreshLayoutButtons(CHmDocument&) override {}
    void ShrinkMemory(CHmDocument& document) override { shrunk << NameOf(&document); }
    void RestartUserTimer(OdRxObject* database) override
    {
        // Calls with a null database are not counted, so the totals in the tests stand for
        // restarts made for a drawing.
        if (database)
            ++timerRestarts;
    }
    void SettleFonts(OdRxObject*) override {}
    void FireModuleEvent(int event, OdRxObject*) override { moduleEvents.push_back(event); }
    void ClearPerformanceData() override { ++performanceClears; }
    // The document questions go to the real manager, so the reactor sees the list as it stands in
    // the middle of a notification.
    CHmDocument* GetActiveDocument() override { return manager->GetCurrentDocument(); }
    int GetDocumentCount() override { return manager->GetDocumentCount(); }

    CHmDocumentManager* manager = nullptr;
    bool mainWindow = true;
    bool topLevel = false;
    std::map<QString, Frame> frames;
    QString active;
    QString focused;
    QStringList log;
    QStringList shrunk;
    std::vector<int> moduleEvents;
    int timerRestarts = 0;
    int performanceClears = 0;
};

// The base class has built the manager before this constructor runs. The reactor is added once
// windows exists and taken out in the destructor, while both it and the manager, which the base
// destroys later, are still alive.
class DocumentWindows : public Fixture
{
protected:
    DocumentWindows()
    {
        frames.manager = manager.get();
        manager->AddReactor(&windows);
    }
    ~DocumentWindows() override { manager->RemoveReactor(&windows); }

    FramesSite frames;
    CHmDocumentManagerReactorImpl windows{frames};
};

} // namespace

// With no frame active yet, the first drawing is shown maximized. The frame is made before it is
// shown, and the module event list holds a single 3 for the one creation.
TEST_F(DocumentWindows, FirstDrawingIsShownMaximizedAndTakesTheFocus)
{
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(frames.log, QStringList({"MakeFrame D1", "Show D1 maximized"}));
    EXPECT_EQ(frames.active, QStringLiteral("D1"));
    EXPECT_EQ(frames.focused, QStringLiteral("D1"));
    EXPECT_TRUE(frames.frames["D1"].enabled);
    EXPECT_EQ(frames.performanceClears, 1);
    EXPECT_EQ(frames.moduleEvents, std::vector<int>({3}));
    // Made, then activated.
    EXPECT_EQ(frames.timerRestarts, 2);
}

TEST_F(DocumentWindows, NextDrawingTakesTheStateOfTheActiveWindow)
{
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(frames.log.last(), QStringLiteral("Show D2 maximized"));

    // With a window in its normal state active, the next one is normal too.
    frames.frames["D2"].maximized = false;
    // D2 is the active frame and its maximized flag was just cleared by hand, so D3 comes up
    // normal although D1 is still maximized.
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(frames.log.last(), QStringLiteral("Show D3 normal"));

    // Switching: the one left is disabled and its display shrunk; a frame
    // already shown keeps its state.
    frames.log.clear();
    manager->SetCurrentDocument(manager->GetDocumentAt(0));
    EXPECT_TRUE(frames.log.isEmpty());
    EXPECT_FALSE(frames.frames["D3"].enabled);
    EXPECT_TRUE(frames.frames["D1"].enabled);
    EXPECT_EQ(frames.shrunk.last(), QStringLiteral("D3"));
    EXPECT_EQ(frames.focused, QStringLiteral("D1"));
}

TEST_F(DocumentWindows, TopLevelWindowsAreShownPlainly)
{
    // In this mode even the first window gets the plain kind, where the same call would otherwise
    // give maximized.
    frames.topLevel = true;
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(frames.log.last(), QStringLiteral("Show D1 plain"));
}

TEST_F(DocumentWindows, FramesGoWithTheirDocuments)
{
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(NewDrawing(), nullptr);
    manager->CloseDocument(manager->GetDocumentAt(0));
    EXPECT_EQ(frames.frames.count(QStringLiteral("D1")), 0u);
    // The two creations add a 3 each and the close adds the 4, in that order.
    EXPECT_EQ(frames.moduleEvents, std::vector<int>({3, 3, 4}));

    // A cancelled creation has no frame to remove.
    processing.mode = DocInitProcessing::Mode::kFail;
    frames.log.clear();
    EXPECT_EQ(NewDrawing(), nullptr);
    EXPECT_TRUE(frames.log.isEmpty());
}

// Making, showing and activating frames are skipped in this mode, yet the focus and the two timer
// restarts come out as they do with a window.
TEST_F(DocumentWindows, WithoutAMainWindowOnlyTheDrawingsAreLookedAfter)
{
    frames.mainWindow = false;
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_TRUE(frames.log.isEmpty());
    EXPECT_TRUE(frames.active.isEmpty());
    EXPECT_EQ(frames.focused, QStringLiteral("D1"));
    EXPECT_EQ(frames.timerRestarts, 2);
}
