/*
 * Checks the two tables between numeric message box codes and Qt's buttons: a type value is split
 * into layout, default button and icon, and the clicked button is turned back into a number. No
 * box is shown; both functions are called directly.
 */
#include "app/CHmMessageBox.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase
{
    int type;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
};

TEST(MessageBoxMapping, TypeBitsChooseButtonsDefaultAndIcon)
{
    // The low four bits choose the buttons, the next hex digit the icon, and 0x100 the default. So
    // 0x134 splits into 4 for Yes and No, 0x30 for the warning icon and 0x100 for the second
    // button, No. In 0x24 the last part is missing, and Yes stays the default.
    const LayoutCase cases[] = {
        {0x00, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon},
        {0x01, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::NoIcon},
        {0x02, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Retry,
         QMessageBox::NoIcon},
        {0x03, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::NoIcon},
        {0x24, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::Question},
        {0x09, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
         QMessageBox::NoIcon},
        // Button values without a layout get Ok and no default.
        {0x05, QMessageBox::Ok, QMessageBox::NoButton, QMessageBox::NoIcon},
        {0x0F, QMessageBox::Ok, QMessageBox::NoButton, QMessageBox::NoIcon},
        {0x10, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical},
        {0x31, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Warning},
        {0x40, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Information},
        // Icon values without an icon change nothing, nor does bit 8 where
        // there is no second button.
        {0x50, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon},
        {0x120, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Question},
        // Bit 8 makes the second button the default.
        {0x134, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Warning},
        {0x101, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::NoIcon},
        {0x103, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, QMessageBox::NoIcon},
        {0x109, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Discard,
         QMessageBox::NoIcon},
    };
    for (const LayoutCase& c : cases) {
        const CHmMessageBoxLayout layout = HmMessageBoxLayoutFor(c.type);
        // Type values are printed in hex on failure, to match the rows above.
        EXPECT_EQ(layout.buttons, c.buttons) << std::hex << c.type;
        EXPECT_EQ(layout.defaultButton, c.defaultButton) << std::hex << c.type;
        EXPECT_EQ(layout.icon, c.icon) << std::hex << c.type;
    }
}

TEST(MessageBoxMapping, ClickedButtonGivesTheNumericResult)
{
    // Save and Discard share 6 and 7 with Yes and No, so the number alone does not tell the two
    // layouts apart. NoButton and Help, which have no number of their own, give 1 like Ok.
    const std::pair<QMessageBox::StandardButton, int> cases[] = {
        {QMessageBox::Ok, 1},   {QMessageBox::Cancel, 2}, {QMessageBox::Abort, 3},
        {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}, {QMessageBox::Yes, 6},
        {QMessageBox::Save, 6}, {QMessageBox::No, 7},     {QMessageBox::Discard, 7},
        {QMessageBox::NoButton, 1}, {QMessageBox::Help, 1},
    };
    for (const auto& [button, result] : cases)
        EXPECT_EQ(HmMessageBoxResultFor(button), result) << button;
}

} // namespace
