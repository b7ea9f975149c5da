/*
 * Tests bit 21 of the debug mode and sets the window's tablet tracking to match, which also clears
 * it when the bit is off.
 */
#include "app/CHmTabletSupport.h"

#include <QWidget>

namespace {

const int32_t kTabletSupportBit = int32_t(1) << 21;

} // namespace

bool IsTabletSupportRequested(int32_t debugMode)
{
    return (debugMode & kTabletSupportBit) != 0;
}

bool ApplyTabletSupport(QWidget* window, int32_t debugMode)
{
    if (!window)
        return false;
    const bool on = IsTabletSupportRequested(debugMode);
    window->setAttribute(Qt::WA_TabletTracking, on);
    return on;
}
