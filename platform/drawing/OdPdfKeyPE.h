#pragma once

// The protocol extension through which the PDF underlay module turns a
// rendered page into a raster image. The host registers its extension on
// OdDbPdfDefinition's class (addX with OdPdfKeyPE::desc()); the renderer asks
// that class for it and calls convertPageToImage with what it rendered.
//
// OdPdfKeyPE is the extension's protocol class; OdVI_PdfKeyPEImpl is the kind
// the renderer calls. Both are registered by whoever provides the extension
// (rxInit) before it is added, and removed after it is taken away.

#include "drawing/OdArray.h"
#include "drawing/OdGiRasterImage.h"
#include "drawing/OdResult.h"
#include "drawing/OdRxClass.h"

class OdPdfKeyPE : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdPdfKeyPE);
};
typedef OdSmartPtr<OdPdfKeyPE> OdPdfKeyPEPtr;

class OdVI_PdfKeyPEImpl : public OdPdfKeyPE
{
    ODRX_DECLARE_MEMBERS(OdVI_PdfKeyPEImpl);

    // Turns a rendered page into a raster image. On entry pixels holds height
    // rows of width pixels, 3 bytes each (blue, green, red), every row padded
    // to a multiple of 4 bytes; the page background is 254, 254, 254. The
    // array is at least width × height × 4 bytes long so that it can be
    // rewritten in place. backgroundColor holds the view background in its low
    // three bytes; displaySettings points at the underlay's four display bytes
    // (contrast, fade, monochrome, adjust for a dark background). The new
    // image is stored in image. Returns eOk, or a code that says why no image
    // was made.
    virtual OdResult convertPageToImage(OdUInt8Array& pixels, OdUInt32 width, OdUInt32 height,
                                        OdUInt32 backgroundColor, OdGiRasterImagePtr& image,
                                        const OdUInt8* displaySettings) = 0;
};
typedef OdSmartPtr<OdVI_PdfKeyPEImpl> OdVI_PdfKeyPEImplPtr;
