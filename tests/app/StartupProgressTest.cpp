// The program's start-up drives the data-refresh progress object: the
// per-user data refresh of the profiles steps it to the end and its finish
// repaints the splash and lets it go.

#include "AppTestSupport.h"

#include "app/CHmSplashProgress.h"

#include <QEvent>
#include <QProgressBar>
#include <QSplashScreen>

#include <gtest/gtest.h>

namespace {

// Counts the paint events of the splash.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

    int paints = 0;
};

class StartupProgress : public AppTest::StartedServices
{
protected:
    void SetUp() override
    {
        QPixmap picture(40, 20);
        picture.fill(Qt::darkGreen);
        splash.setPixmap(picture);
        splash.show();
        splash.installEventFilter(&watcher);
        progress = CHmAppDataManager::GetInstance();
        if (auto* bar = progress->findChild<QProgressBar*>())
            bar->setValue(0);
        progress->SetSplashScreen(&splash);
        progress->SetEnabled(true);
        StartedServices::SetUp();
    }
    void TearDown() override
    {
        StartedServices::TearDown();
        progress->Finish();
    }

    QSplashScreen splash;
    PaintCounter watcher;
    CHmAppDataManager* progress = nullptr;
};

TEST_F(StartupProgress, TheDataRefreshStepsToTheEndAndRepaintsTheSplash)
{
    // The bar keeps where the last step left it.
    auto* bar = progress->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_GT(watcher.paints, 0);
    EXPECT_EQ(progress->GetSplashScreen(), nullptr);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(progress->IsEnabled());
}

} // namespace
