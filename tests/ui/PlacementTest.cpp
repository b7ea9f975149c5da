/*
 * Checks how a palette's saved state and a window's saved rectangle come back. The first two tests
 * work on the encoded bytes alone and the third on the clamping of rectangles, while the last
 * sends an encoded state through a real dock widget and so relies on both. Positions are built
 * from, or checked against, the available area of the primary screen.
 */
#include "ui/CHmDockWidget.h"
#include "ui/CHmWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

TEST(PaletteState, IsNineteenBigEndianBytes)
{
    HmPlacement::PaletteState state;
    state.visible = true;
    state.x = 10;
    state.y = 20;
    state.width = 200;
    state.height = 300;
    state.onTop = true;
    const QByteArray bytes = HmPlacement::EncodePaletteState(state);
    // Visible gives 01, the next byte stays 00 here, then four numbers follow with the high byte
    // first: 10 is 0a, 20 is 14, 200 is c8 and 300 is 01 2c (256 + 44). The onTop byte closes the
    // row.
    EXPECT_EQ(bytes.toHex(' '), QByteArray("01 00 00 00 00 0a 00 00 00 14 00 00 00 c8 00 00 01 2c 01"));
    HmPlacement::PaletteState back;
    ASSERT_TRUE(HmPlacement::DecodePaletteState(bytes, back));
    EXPECT_EQ(back.width, 200);
    EXPECT_TRUE(back.onTop);
}

TEST(PaletteState, AStateOfAnotherLengthIsRefused)
{
    const QByteArray good = HmPlacement::EncodePaletteState({});
    // Lengths 0, 18, 20 and 400: one byte short and one byte long both count as another length.
    for (const QByteArray& bad : {QByteArray(), good.left(18), good + QByteArray(1, '\0'), QByteArray(400, '\x7f')}) {
        HmPlacement::PaletteState state;
        // A value no decoded state here would give, so a partly filled state shows up.
        state.width = 77;
        EXPECT_FALSE(HmPlacement::DecodePaletteState(bad, state)) << bad.size();
        EXPECT_EQ(state.width, 77) << "nothing of a refused state is taken";
    }
}

TEST(WindowPlacement, ComesBackOnAScreenThatIsPresent)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    const struct
    {
        QRect saved;
        const char* what;
    } cases[] = {
        {QRect(area.right() + 5000, area.bottom() + 5000, 300, 200), "on a screen that is gone"},
        {QRect(-90000, -90000, 300, 200), "far to the top left"},
        {QRect(area.left() + 10, area.top() + 10, area.width() * 4, area.height() * 4), "larger than the screen"},
        {QRect(area.left() + 10, area.top() + 10, 0, -5), "without a size"},
        {QRect(area.left() + 10, area.top() + 10, 300, 200), "already fine"},
    };
    for (const auto& c : cases) {
        const QRect placed = HmPlacement::ClampToScreens(c.saved);
        EXPECT_TRUE(area.contains(placed)) << c.what;
        EXPECT_GT(placed.width(), 0) << c.what;
        EXPECT_GT(placed.height(), 0) << c.what;
    }
    const QRect fine(area.left() + 10, area.top() + 10, 300, 200);
    // A rectangle that already fits must not be moved or resized at all.
    EXPECT_EQ(HmPlacement::ClampToScreens(fine), fine);
}

TEST(PaletteShell, AFloatingStateFromAnotherScreenLandsOnThisOne)
{
    QMainWindow window;
    auto* shell = new CHmDockWidgetWin(&window);
    window.addDockWidget(Qt::RightDockWidgetArea, shell);
    HmPlacement::PaletteState state;
    state.floating = true;
    state.x = 40000;
    state.y = 30000;
    state.width = 250;
    state.height = 400;
    EXPECT_TRUE(shell->RestoreState(HmPlacement::EncodePaletteState(state)));
    EXPECT_TRUE(shell->isFloating());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(shell->pos()));
    EXPECT_EQ(shell->maximumWidth(), 250) << "held at the saved size until the layout settles";
    // Five bytes are no state, and the refusal must reach the caller through the widget too.
    EXPECT_FALSE(shell->RestoreState(QByteArray(5, '\1')));
}
