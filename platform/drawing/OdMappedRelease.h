#pragma once

// A stream whose mapped block (OdStreamBuf::mapRemaining) is memory of its
// own, which a reader may give back as it passes: a large file read is then
// not held whole in memory beside the drawing made of it.

class OdMappedRelease
{
public:
    virtual ~OdMappedRelease() = default;
    // The reader of the block mapRemaining gave last needs none of its bytes
    // before upTo any more; they may be forgotten. The next mapRemaining
    // gives the stream's bytes afresh.
    virtual void releaseMapped(const char* upTo) = 0;
};
