#pragma once

// The system's PDF underlay key: turns a page the PDF underlay module rendered
// into a raster image with a transparent page background, the lightness
// inverted on dark view backgrounds when the underlay asks for it, and the
// underlay's colour adjustment applied.
//
// Start-up, after the drawing library is initialised and before the underlay
// modules are loaded:   CHmPDFKey::rxInitClasses(); CHmPDFKey::rxInit();
// Shutdown:              CHmPDFKey::rxUninit(); CHmPDFKey::rxUninitClasses();
//
// rxInit registers the one static instance as OdDbPdfDefinition's OdPdfKeyPE
// extension and remembers the extension it replaced; rxUninit puts that one
// back, so an extension installed before start-up is active again after
// shutdown.

#include "drawing/OdPdfKeyPE.h"

class CHmPDFKey : public OdVI_PdfKeyPEImpl
{
public:
    // The "CHmPDFKey" class; null while the key is not registered.
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<CHmPDFKey> cast(const OdRxObject* object);

    // Registers OdPdfKeyPE and OdVI_PdfKeyPEImpl (OdError 313 when one of them
    // is registered already).
    static void rxInitClasses();
    // Registers "CHmPDFKey" and adds the instance as OdDbPdfDefinition's
    // OdPdfKeyPE extension. OdError 313 when it is registered already.
    static void rxInit();
    // Removes the OdPdfKeyPE extension and restores the one it replaced, then
    // removes "CHmPDFKey". A foreign extension found there raises
    // OdError_NotThatKindOfClass (it stays removed, and so does nothing else);
    // OdError 254 when "CHmPDFKey" is not registered.
    static void rxUninit();
    // Removes OdVI_PdfKeyPEImpl and OdPdfKeyPE (OdError 254 when one of them is
    // not registered).
    static void rxUninitClasses();

    OdRxObjectPtr queryX(const OdRxClass* protocolClass) const override;

    // Rewrites pixels in place from 3 padded bytes to 4 bytes a pixel (blue,
    // green, red, alpha; paper-coloured 254, 254, 254 pixels get alpha 0) and
    // hands them to a new raster image of format 5. A buffer shorter than
    // width × height × 4 bytes is refused with eBufferTooSmall, untouched, and
    // image is left null. Uses no state of the object.
    OdResult convertPageToImage(OdUInt8Array& pixels, OdUInt32 width, OdUInt32 height,
                                OdUInt32 backgroundColor, OdGiRasterImagePtr& image,
                                const OdUInt8* displaySettings) override;

protected:
    CHmPDFKey() = default;
    ~CHmPDFKey() override = default;

private:
    // The extension OdDbPdfDefinition carried before this one, while this one
    // is registered.
    OdPdfKeyPEPtr m_previous;
};
