#pragma once

// Whether the Escape key is held down now while a window of the program has
// the focus, asked of the X server itself: it answers while a long operation
// keeps the event loop from reading the keys. False without an X display.
bool HmIsEscapeKeyDown();
