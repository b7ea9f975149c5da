#pragma once

// A raster image that keeps the picture it was made from. Viewers read it as
// any pixel raster image (32-bit BGRA rows); the host reads the picture back
// unchanged, in its own format (a palette image stays one), with image().

#include "drawing/OdGiRasterImage.h"

#include <QtGui/QImage>

class CHmRasterImage : public OdGiPixelRasterImage
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<CHmRasterImage> cast(const OdRxObject* object);
    static OdSmartPtr<CHmRasterImage> createObject();

    // How the picture is taken: kShare keeps it as given (Qt shares the
    // pixels until one side changes them). The pixel rows are made from it
    // at once; a null picture makes the image empty.
    enum Mode : int { kShare = 4 };
    void setImage(const QImage& image, int mode = kShare);
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};
typedef OdSmartPtr<CHmRasterImage> CHmRasterImagePtr;
