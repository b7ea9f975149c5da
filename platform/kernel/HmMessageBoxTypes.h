#pragma once

// Type bits of CHmSystemServices::MessageBox beyond the buttons and the icon.

// The second button (No, Cancel) is the default, and so the answer when
// nobody is there to click: for a question whose yes could do harm.
constexpr int kHmMbDefaultSecond = 0x100;
