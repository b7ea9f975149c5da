#pragma once

// The big fonts shipped or commonly named by drawings, with the code pages
// their shape numbers are in. Registered once at start-up, after the
// modules are loaded (also when an essential one is missing).

#include "drawing/OdCodePage.h"

#include <cstddef>

struct CHmBigFontCodePage
{
    const char* fileName;
    OdCodePageId codePage;
};

// The table, in registration order.
const CHmBigFontCodePage* HmBigFontCodePages(size_t& count);

void RegisterBigFontCodePages();
