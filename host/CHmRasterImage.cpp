#include "host/CHmRasterImage.h"

#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxObjectImpl.h"

#include <QtCore/QtEndian>

#include <cstring>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel rows are copied from 32-bit ARGB words byte by byte");

OdRxClass* CHmRasterImage::desc()
{
    // Made on first use, like the raster classes it derives from; a class
    // found registered already is taken as it is.
    static OdRxClass* const rxClass = [] {
        const OdString name("CHmRasterImage");
        if (OdRxClass* found = odrxFindClass(name))
            return found;
        return newOdRxClass(name, OdGiPixelRasterImage::desc(), nullptr);
    }();
    return rxClass;
}

OdRxClass* CHmRasterImage::isA() const
{
    return desc();
}

OdSmartPtr<CHmRasterImage> CHmRasterImage::cast(const OdRxObject* object)
{
    return odrxCastTo<CHmRasterImage>(object);
}

OdSmartPtr<CHmRasterImage> CHmRasterImage::createObject()
{
    return OdRxObjectImpl<CHmRasterImage>::createObject();
}

void CHmRasterImage::setImage(const QImage& image, int mode)
{
    if (mode != kShare)
        throw OdError(eNotImplementedYet);
    m_image = image;
    if (image.isNull()) {
        setPixelData(OdUInt8Array(), 0, 0, kBGRA32);
        return;
    }
    // 32-bit ARGB words read byte by byte on a little-endian machine are the
    // blue, green, red, alpha order of the pixel rows; rows of 4-byte pixels
    // carry no padding.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int rowBytes = argb.width() * 4;
    OdUInt8Array pixels;
    pixels.resize(unsigned(rowBytes) * unsigned(argb.height()));
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(pixels.asArrayPtr() + size_t(y) * size_t(rowBytes), argb.constScanLine(y), size_t(rowBytes));
    setPixelData(pixels, OdUInt32(argb.width()), OdUInt32(argb.height()), kBGRA32);
}
