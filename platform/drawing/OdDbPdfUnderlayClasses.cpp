// Run-time classes of the PDF underlay definition, the key extension classes
// and the raster images.

#include "drawing/OdDbPdfUnderlay.h"
#include "drawing/OdError.h"
#include "drawing/OdGiRasterImage.h"
#include "drawing/OdPdfKeyPE.h"
#include "drawing/OdRxClass.h"

namespace {

// The library's own classes exist from their first use, so that a host can
// hang extensions on them before any module is loaded. A class that is found
// registered already (by an earlier use) is taken as it is.
OdRxClass* libraryClass(const char* name, OdRxClass* parent, OdPseudoConstructorType constructor)
{
    const OdString className(name);
    if (OdRxClass* found = odrxFindClass(className))
        return found;
    return newOdRxClass(className, parent, constructor);
}

} // namespace

#define PDF_UNDERLAY_LIBRARY_CLASS(ClassName, ParentDesc, Constructor)                             \
    OdRxClass* ClassName::desc()                                                                   \
    {                                                                                              \
        static OdRxClass* const rxClass = libraryClass(#ClassName, ParentDesc, Constructor);      \
        return rxClass;                                                                            \
    }                                                                                              \
    ODRX_DEFINE_ISA_CAST(ClassName)

PDF_UNDERLAY_LIBRARY_CLASS(OdDbPdfDefinition, OdRxObject::desc(),
                           &odrxPseudoConstructor<OdDbPdfDefinition>)
PDF_UNDERLAY_LIBRARY_CLASS(OdGiRasterImage, OdRxObject::desc(), nullptr)
PDF_UNDERLAY_LIBRARY_CLASS(OdGiPixelRasterImage, OdGiRasterImage::desc(),
                           &odrxPseudoConstructor<OdGiPixelRasterImage>)

#undef PDF_UNDERLAY_LIBRARY_CLASS

OdDbPdfDefinitionPtr OdDbPdfDefinition::createObject()
{
    return OdRxObjectImpl<OdDbPdfDefinition>::createObject();
}

OdGiPixelRasterImagePtr OdGiPixelRasterImage::createObject()
{
    return OdRxObjectImpl<OdGiPixelRasterImage>::createObject();
}

void OdGiPixelRasterImage::setPixelData(const OdUInt8Array& pixels, OdUInt32 width,
                                        OdUInt32 height, int format)
{
    if (format != kBGRA32)
        throw OdError(eNotImplementedYet);
    if (width == 0 || height == 0) {
        m_pixels.clear();
        m_width = m_height = 0;
        m_format = kNoPixels;
        return;
    }
    // Both factors are below 2^32, so their product fits 64 bits; the factor 4
    // is checked before it is applied.
    const OdUInt64 count = OdUInt64(width) * height;
    if (count > OdUInt64(pixels.size()) / 4)
        throw OdError(eBufferTooSmall);
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_format = format;
}

const OdUInt8* OdGiPixelRasterImage::scanLines() const
{
    return m_format == kNoPixels ? nullptr : m_pixels.asArrayPtr();
}

// Registered by the host that provides the extension, not on first use: the
// host decides when the protocol exists.
ODRX_DEFINE_ABSTRACT_MEMBERS(OdPdfKeyPE, OdRxObject)
ODRX_DEFINE_ABSTRACT_MEMBERS(OdVI_PdfKeyPEImpl, OdPdfKeyPE)
