#pragma once

// Raster images handed between the drawing library and its host.
//
// OdGiRasterImage is what a viewer reads: its size in pixels, its pixel format
// and its rows of pixels, the top row first. OdGiPixelRasterImage is the kind
// that is filled from a pixel buffer with a format code; the buffer is kept as
// a shared copy of the caller's array, so no pixels are copied.
//
// Pixel format codes:
//   0  no pixels
//   5  4 bytes a pixel in the order blue, green, red, alpha (alpha not
//      premultiplied), rows without padding; a 32-bit ARGB word read on a
//      little-endian machine.
//
// Both classes are registered on first use and need no rxInit.

#include "drawing/OdArray.h"
#include "drawing/OdRxObject.h"

class OdGiRasterImage : public OdRxObject
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdGiRasterImage> cast(const OdRxObject* object);

    enum PixelFormat : int {
        kNoPixels = 0,
        kBGRA32 = 5
    };

    virtual OdUInt32 pixelWidth() const = 0;
    virtual OdUInt32 pixelHeight() const = 0;
    virtual int pixelFormat() const = 0;
    // Bytes from the start of one row to the start of the next.
    virtual OdUInt32 scanLineSize() const = 0;
    // The first byte of the top row; null when there are no pixels.
    virtual const OdUInt8* scanLines() const = 0;
};
typedef OdSmartPtr<OdGiRasterImage> OdGiRasterImagePtr;

class OdGiPixelRasterImage : public OdGiRasterImage
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdGiPixelRasterImage> cast(const OdRxObject* object);
    // A new, empty image (0 × 0, no pixels).
    static OdSmartPtr<OdGiPixelRasterImage> createObject();

    // Takes the pixels (a shared copy of the array). Only format 5 is known:
    // another code raises eNotImplementedYet, and an array shorter than
    // width × height × 4 bytes raises eBufferTooSmall. A width or height of 0
    // makes the image empty (0 × 0, format 0) whatever the array holds.
    void setPixelData(const OdUInt8Array& pixels, OdUInt32 width, OdUInt32 height, int format);

    OdUInt32 pixelWidth() const override { return m_width; }
    OdUInt32 pixelHeight() const override { return m_height; }
    int pixelFormat() const override { return m_format; }
    OdUInt32 scanLineSize() const override { return m_width * 4; }
    const OdUInt8* scanLines() const override;

private:
    OdUInt8Array m_pixels;
    OdUInt32 m_width = 0;
    OdUInt32 m_height = 0;
    int m_format = kNoPixels;
};
typedef OdSmartPtr<OdGiPixelRasterImage> OdGiPixelRasterImagePtr;
