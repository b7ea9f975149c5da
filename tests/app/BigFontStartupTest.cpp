// Start-up registers the big fonts with their code pages, also when an
// essential module is missing and the start is to end; that end leaves later
// event loops running.

#include "AppTestSupport.h"

#include "app/CHmBigFonts.h"

#include "drawing/OdCharMapper.h"
#include "drawing/OdRxDynamicLinker.h"
#include "kernel/HmCommandExecution.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

namespace {

class BigFontStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterHmCommandModules();
        OdCharMapper::removeAllBigFonts();
    }
    void TearDown() override { RegisterHmCommandModules(); }

    AppTest::FakeApplication application;
    AppTest::MessageRecorder messages;
};

TEST_F(BigFontStartup, BigFontsAreRegisteredEvenWhenTheStartEnds)
{
    ASSERT_TRUE(odrxUnregisterModule(OdString(u"HMCurves")));
    CHmSystemServicesImpl services(application);
    services.SetMessageBoxPresenter(messages.Presenter());
    services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
    EXPECT_TRUE(services.IsExitRequested());
    // The start ended before any event loop ran: a later one still runs
    // until it is told to end.
    QEventLoop later;
    QTimer::singleShot(0, &later, [&later] { later.exit(7); });
    EXPECT_EQ(later.exec(), 7);

    const struct
    {
        const char* fileName;
        uint32_t windowsCodePage;
    } expected[] = {
        {"kanji-j1.shx", 932}, {"kanji-j2.shx", 932}, {"chineset.shx", 950},   {"fssim.shx", 936},
        {"kshp.shx", 949},     {"big_font.shx", 950}, {"japanese.shx", 932},   {"visiojp.shx", 932},
        {"ivextfont2.shx", 932}, {"@ivextfont2.shx", 932},
    };
    size_t count = 0;
    HmBigFontCodePages(count);
    EXPECT_EQ(count, sizeof(expected) / sizeof(expected[0]));
    for (const auto& font : expected) {
        SCOPED_TRACE(font.fileName);
        OdCodePageId id = CP_UNDEFINED;
        ASSERT_EQ(OdCharMapper::getCpByBigFont(OdString(font.fileName), id), eOk);
        uint32_t windows = 0;
        ASSERT_EQ(OdCharMapper::codepageIdToWindowsCodepage(id, windows), eOk);
        EXPECT_EQ(windows, font.windowsCodePage);
        EXPECT_TRUE(OdCharMapper::isDoubleByte(id));
    }
    services.UninitializeDrawingLibrary();
}

} // namespace
