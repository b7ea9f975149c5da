#include "host/CHmPDFKey.h"

#include "drawing/OdColorAdjuster.h"
#include "drawing/OdDbPdfUnderlay.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxObjectImpl.h"

#include <algorithm>

namespace {

OdRxClass* g_desc = nullptr;

// Constructed at the first registration, destroyed at process exit.
OdStaticRxObject<CHmPDFKey>& instance()
{
    static OdStaticRxObject<CHmPDFKey> key;
    return key;
}

// The colour of the page background as the renderer paints it.
const OdUInt8 kPaper = 254;

// ---- lightness inversion ----------------------------------------------------
// The usual hue, saturation and lightness model, every component from 0 to 1.
// The bytes go in and come back in the same order, so which of them counts as
// red does not matter when only the lightness changes.

struct Hsl
{
    double h;
    double s;
    double l;
};

Hsl toHsl(OdUInt8 byte0, OdUInt8 byte1, OdUInt8 byte2)
{
    const double r = byte0 / 255.0;
    const double g = byte1 / 255.0;
    const double b = byte2 / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double d = max - min;
    Hsl hsl{0.0, 0.0, (max + min) / 2.0};
    if (d == 0.0)
        return hsl;
    hsl.s = hsl.l < 0.5 ? d / (max + min) : d / (2.0 - max - min);
    const double dR = ((max - r) / 6.0 + d / 2.0) / d;
    const double dG = ((max - g) / 6.0 + d / 2.0) / d;
    const double dB = ((max - b) / 6.0 + d / 2.0) / d;
    if (r == max)
        hsl.h = dB - dG;
    else if (g == max)
        hsl.h = 1.0 / 3.0 + dR - dB;
    else
        hsl.h = 2.0 / 3.0 + dG - dR;
    if (hsl.h < 0.0)
        hsl.h += 1.0;
    if (hsl.h > 1.0)
        hsl.h -= 1.0;
    return hsl;
}

double hueToComponent(double p, double q, double x)
{
    if (x < 0.0)
        x += 1.0;
    if (x > 1.0)
        x -= 1.0;
    if (6.0 * x < 1.0)
        return p + (q - p) * 6.0 * x;
    if (2.0 * x < 1.0)
        return q;
    if (3.0 * x < 2.0)
        return p + (q - p) * (2.0 / 3.0 - x) * 6.0;
    return p;
}

// Truncated toward zero, as the inversion of a grey of 254 relies on: its
// inverted lightness times 255 falls just below 1 and gives 0.
OdUInt8 toByte(double value)
{
    return OdUInt8(std::clamp(value, 0.0, 255.0));
}

void fromHsl(const Hsl& hsl, OdUInt8& byte0, OdUInt8& byte1, OdUInt8& byte2)
{
    if (hsl.s == 0.0) {
        byte0 = byte1 = byte2 = toByte(hsl.l * 255.0);
        return;
    }
    const double q = hsl.l < 0.5 ? hsl.l * (1.0 + hsl.s) : (hsl.l + hsl.s) - hsl.l * hsl.s;
    const double p = 2.0 * hsl.l - q;
    byte0 = toByte(255.0 * hueToComponent(p, q, hsl.h + 1.0 / 3.0));
    byte1 = toByte(255.0 * hueToComponent(p, q, hsl.h));
    byte2 = toByte(255.0 * hueToComponent(p, q, hsl.h - 1.0 / 3.0));
}

void invertLightness(OdUInt8* pixel)
{
    Hsl hsl = toHsl(pixel[0], pixel[1], pixel[2]);
    hsl.l = 1.0 - hsl.l;
    fromHsl(hsl, pixel[0], pixel[1], pixel[2]);
}

// A view background is dark when none of its three colour bytes reaches 128.
bool isDarkBackground(OdUInt32 backgroundColor)
{
    return (backgroundColor & 0x808080u) == 0;
}

// The new image the pixels are handed to. It has to be an image that takes a
// pixel buffer; anything else is refused after the pixels were converted.
OdGiRasterImagePtr newRasterImage()
{
    return OdGiPixelRasterImage::createObject();
}

} // namespace

// ---- run-time class and registration ------------------------------------------

OdRxClass* CHmPDFKey::desc()
{
    return g_desc;
}

OdRxClass* CHmPDFKey::isA() const
{
    return g_desc;
}

OdSmartPtr<CHmPDFKey> CHmPDFKey::cast(const OdRxObject* object)
{
    return odrxCastTo<CHmPDFKey>(object);
}

OdRxObjectPtr CHmPDFKey::queryX(const OdRxClass* protocolClass) const
{
    if (protocolClass && protocolClass == g_desc)
        return OdRxObjectPtr(this);
    if (g_desc) {
        OdRxObjectPtr extension = g_desc->getX(protocolClass);
        if (!extension.isNull())
            return extension;
    }
    return OdVI_PdfKeyPEImpl::queryX(protocolClass);
}

void CHmPDFKey::rxInitClasses()
{
    OdPdfKeyPE::rxInit();
    OdVI_PdfKeyPEImpl::rxInit();
}

void CHmPDFKey::rxInit()
{
    CHmPDFKey& key = instance();
    // Registering first: a second registration fails before the extension
    // slot is touched, so the remembered extension is not lost.
    g_desc = newOdRxClass(OdString("CHmPDFKey"), OdVI_PdfKeyPEImpl::desc());
    key.m_previous = OdDbPdfDefinition::desc()->addX(OdPdfKeyPE::desc(), &key);
}

void CHmPDFKey::rxUninit()
{
    OdRxObjectPtr removed = OdDbPdfDefinition::desc()->delX(OdPdfKeyPE::desc());
    if (!removed.isNull()) {
        // Not a CHmPDFKey: OdError_NotThatKindOfClass.
        OdSmartPtr<CHmPDFKey> key = removed;
        OdDbPdfDefinition::desc()->addX(OdPdfKeyPE::desc(), key->m_previous);
        key->m_previous = nullptr;
    }
    deleteOdRxClass(g_desc);
    g_desc = nullptr;
}

void CHmPDFKey::rxUninitClasses()
{
    OdVI_PdfKeyPEImpl::rxUninit();
    OdPdfKeyPE::rxUninit();
}

// ---- the conversion -------------------------------------------------------------

OdResult CHmPDFKey::convertPageToImage(OdUInt8Array& pixels, OdUInt32 width, OdUInt32 height,
                                       OdUInt32 backgroundColor, OdGiRasterImagePtr& image,
                                       const OdUInt8* displaySettings)
{
    static const OdUInt8 kNoSettings[4] = {0, 0, 0, 0};
    const OdUInt8* settings = displaySettings ? displaySettings : kNoSettings;

    // The output needs width × height × 4 bytes. Both factors are below 2^32,
    // so the product of the two fits 64 bits; the factor 4 is checked against
    // the buffer before it is applied, so no size can wrap around to a small
    // one and let the walk below write past the end.
    const OdUInt64 pixelCount = OdUInt64(width) * height;
    if (pixelCount > OdUInt64(pixels.size()) / 4) {
        image = nullptr;
        return eBufferTooSmall;
    }

    const OdColorAdjuster adjuster(settings[2], settings[0], settings[1]);
    const bool adjust = adjuster.isNeedToCompute();
    const bool invert = settings[3] != 0 && isDarkBackground(backgroundColor);

    // Each input row is padded to a multiple of 4 bytes; the output has none.
    const size_t pad = (4 - (size_t(width) * 3) % 4) % 4;
    const size_t sourceStride = size_t(width) * 3 + pad;
    const size_t destinationStride = size_t(width) * 4;

    // Backwards from the last pixel: every output pixel lies at least as far
    // from the start as its input pixel, so no input still to be read is
    // overwritten. The non-const access makes a shared buffer our own first.
    if (pixelCount != 0) {
        OdUInt8* data = pixels.asArrayPtr();
        for (size_t row = height; row-- > 0;) {
            const OdUInt8* sourceRow = data + row * sourceStride;
            OdUInt8* destinationRow = data + row * destinationStride;
            for (size_t column = width; column-- > 0;) {
                const OdUInt8* source = sourceRow + column * 3;
                OdUInt8* pixel = destinationRow + column * 4;
                const OdUInt8 b0 = source[0];
                const OdUInt8 b1 = source[1];
                const OdUInt8 b2 = source[2];
                pixel[0] = b0;
                pixel[1] = b1;
                pixel[2] = b2;
                pixel[3] = b0 == kPaper && b1 == kPaper && b2 == kPaper ? 0 : 255;
                if (invert)
                    invertLightness(pixel);
                if (adjust)
                    adjuster.computeShadedColorRGB(pixel[2], pixel[1], pixel[0]);
            }
        }
    }

    image = newRasterImage();
    OdSmartPtr<OdGiPixelRasterImage> target = OdGiPixelRasterImage::cast(image.get());
    if (target.isNull())
        throw OdError_NotThatKindOfClass(image.isNull() ? nullptr : image->isA(),
                                         OdGiPixelRasterImage::desc());
    target->setPixelData(pixels, width, height, OdGiRasterImage::kBGRA32);
    return eOk;
}
