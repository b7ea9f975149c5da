// The recording marker of a document's drawing view: it follows the mouse
// while the document's recorder records and is hidden otherwise.

#include "AppTestSupport.h"

#include "kernel/CHmDocumentParts.h"
#include "ui/CHmRecordingMarker.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Sends synthetic mouse events straight to the drawing view's widget and reads the marker's
// visibility and position after them. The single test takes one recorder from idle through
// recording to stopped, so its steps depend on their order.
class RecordingMarker : public AppTest::ServicesWithDocument
{
protected:
    RecordingMarker() : ServicesWithDocument(u"MARKERTESTS") {}

    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        OpenNewDrawing();
    }

    void MoveMouse(QWidget* view, const QPoint& at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the event before it returns, so the caller can check the marker at
        // once without running an event loop.
        QCoreApplication::sendEvent(view, &move);
    }
};

TEST_F(RecordingMarker, FollowsTheMouseOnlyWhileRecording)
{
    QWidget* view = document->GetWidget();
    ASSERT_NE(view, nullptr);
    auto* marker = view->findChild<CHmRecordingMarker*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(marker, nullptr) << "every drawing view has its marker";

    MoveMouse(view, QPoint(100, 100));
    EXPECT_TRUE(marker->isHidden()) << "nothing is recorded";

    CHmActionRecorder* recorder = document->GetHmActionRecorder();
    ASSERT_NE(recorder, nullptr);
    recorder->Start(false, 0);
    MoveMouse(view, QPoint(100, 100));
    EXPECT_FALSE(marker->isHidden());
    // The centre lies 15 pixels right of the pointer and 15 above it: 100 + 15 = 115, 100 - 15 =
    // 85.
    EXPECT_EQ(marker->geometry().center(), QPoint(115, 85));
    MoveMouse(view, QPoint(40, 60));
    EXPECT_EQ(marker->geometry().center(), QPoint(55, 45));
    EXPECT_TRUE(marker->testAttribute(Qt::WA_TransparentForMouseEvents)) << "picks reach the view";

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_TRUE(marker->isHidden());

    CHmActionRecordArray records;
    recorder->Stop(records);
    // The leave event has already hidden the marker, so only a new move can show that it stays
    // hidden after Stop.
    MoveMouse(view, QPoint(100, 100));
    EXPECT_TRUE(marker->isHidden());
}

} // namespace
