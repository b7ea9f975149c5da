#pragma once

// How the library reports the progress of a long operation (reading or
// writing a drawing) to the host: start with a caption, a limit of steps,
// one call per step, stop. The host services hand meters out
// (OdDbBaseHostAppServices::newProgressMeter) and take them back
// (releaseProgressMeter). Not reference-counted.
//
// Operations, in this order after the destructor: start, stop, meterProgress,
// setLimit.

#include "drawing/OdString.h"

class OdDbHostAppProgressMeter
{
public:
    virtual ~OdDbHostAppProgressMeter() = default;

    virtual void start(const OdString& displayString = OdString()) = 0;
    virtual void stop() = 0;
    // One step towards the limit.
    virtual void meterProgress() = 0;
    virtual void setLimit(int max) = 0;
};
