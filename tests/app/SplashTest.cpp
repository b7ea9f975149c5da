/*
 * Checks the blending of a translucent splash picture over a background, and the window that shows
 * the progress of a data refresh. The picture cases compare single pixels, first of a blended
 * image and then of a splash screen loaded from a saved PNG. Two of the progress cases build their
 * own manager and drive it in the order the window needs: step count and enabling first, then
 * ShowProgress, which creates the bar, then the steps and, in one of them, Finish. The last case
 * uses the shared instance, so what it changes there outlives the test.
 */
#include "app/CHmSplash.h"
#include "app/CHmSplashProgress.h"

#include "TestEnvironment.h"

#include <QLabel>
#include <QProgressBar>
#include <QSplashScreen>

#include <gtest/gtest.h>

namespace {

TEST(SplashPicture, TransparencyIsBlendedOverTheBackgroundWhereBothCover)
{
    QImage picture(3, 2, QImage::Format_ARGB32);
    // The fill is translucent and differs from the background, so a changed pixel in the second
    // row would show.
    picture.fill(qRgba(1, 2, 3, 40));
    picture.setPixel(0, 0, qRgba(10, 20, 30, 255)); // opaque: kept
    picture.setPixel(1, 0, qRgba(200, 100, 50, 0)); // clear: the background
    picture.setPixel(2, 0, qRgba(255, 0, 0, 128));  // half
    // The grab came back one row short: the second row is left as it was.
    QImage background(3, 1, QImage::Format_RGB32);
    background.fill(qRgb(0, 0, 255));

    const QImage blended = BlendSplashPicture(picture, background);
    ASSERT_EQ(blended.size(), picture.size());
    EXPECT_EQ(blended.pixel(0, 0), qRgba(10, 20, 30, 255));
    EXPECT_EQ(blended.pixel(1, 0), qRgba(0, 0, 255, 255));
    // Alpha 128 of 255 keeps 128 of the red and lets 127 of the blue through. The result is
    // opaque, as the background is already in it.
    EXPECT_EQ(blended.pixel(2, 0), qRgba(128, 0, 127, 255));
    EXPECT_EQ(blended.pixel(1, 1), qRgba(1, 2, 3, 40));
}

TEST(SplashPicture, ShowsWithoutADisplayToGrab)
{
    const QString path = OrlixTest::MakeFolder("splash") + "/splash.png";
    QImage picture(40, 20, QImage::Format_ARGB32);
    // An opaque picture keeps its colour over any background, so the expected pixel doesn't depend
    // on what a screen grab returns.
    picture.fill(qRgba(0, 128, 0, 255));
    ASSERT_TRUE(picture.save(path));

    QSplashScreen splash;
    ShowTranslucentSplash(&splash, path);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.pixmap().size(), QSize(40, 20));
    EXPECT_EQ(splash.pixmap().toImage().pixel(5, 5), qRgba(0, 128, 0, 255));
}

TEST(DataRefreshProgress, ShowsAndStepsOnlyOnceEnabled)
{
    CHmAppDataManager progress;
    progress.SetStepCount(4);
    progress.ShowProgress();
    progress.Step();
    EXPECT_FALSE(progress.isVisible());
    // The bar is not merely hidden: while the manager is disabled, ShowProgress creates none.
    EXPECT_EQ(progress.findChild<QProgressBar*>(), nullptr);
    EXPECT_EQ(progress.GetCurrentStep(), 1);

    progress.SetEnabled(true);
    progress.ShowProgress();
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.windowType(), Qt::SplashScreen);
    ASSERT_NE(progress.findChild<QLabel*>(), nullptr);
    EXPECT_EQ(progress.findChild<QLabel*>()->text(),
              "Application data is being updated. This can take some time.");
}

// A refresh of more steps than percent moves the bar as it goes and ends full.
TEST(DataRefreshProgress, MoreThanAHundredStepsStillAdvance)
{
    CHmAppDataManager progress;
    QSplashScreen splash;
    progress.SetSplashScreen(&splash);
    progress.SetEnabled(true);
    progress.SetStepCount(250);
    progress.ShowProgress();
    auto* bar = progress.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 0);

    // The percentage is steps * 100 / 250 rounded down: 2 steps are 0.8 and show 0, 3 are 1.2 and
    // show 1, 249 are 99.6 and show 99. Steps past the count, as with 260, stay at 100.
    const std::pair<int, int> afterSteps[] = {{2, 0}, {3, 1}, {125, 50}, {249, 99}, {250, 100}, {260, 100}};
    int done = 0;
    for (const auto& [steps, percent] : afterSteps) {
        // The step numbers are totals, so each round adds only the difference to the one before.
        while (done < steps) {
            progress.Step();
            ++done;
        }
        EXPECT_EQ(bar->value(), percent) << "after " << steps << " steps";
    }

    progress.Finish();
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.IsEnabled());
    // Finish also disables the manager, so the next refresh has to set its step count and enable
    // it again.
    EXPECT_EQ(progress.GetStepCount(), 1);
    EXPECT_EQ(progress.GetCurrentStep(), 1);
}

TEST(DataRefreshProgress, TheInstanceIsOneAndNeverQuitsTheProgram)
{
    CHmAppDataManager* instance = CHmAppDataManager::GetInstance();
    EXPECT_EQ(CHmAppDataManager::GetInstance(), instance);
    // With this attribute set, closing the progress as the last open window could end the
    // application.
    EXPECT_FALSE(instance->testAttribute(Qt::WA_QuitOnClose));
    instance->Finish(); // without a splash: closes and starts over
    EXPECT_EQ(instance->GetCurrentStep(), 1);
}

} // namespace
