// Bitmaps for modules: a file read through Qt's image readers (its format
// told by its content first, then by its name) becomes a number the module
// holds. A file that is missing or no image answers -5001 and the command
// line says why; the module's handle is left as it was.

#include "api/ZebBitmaps.h"

#include "api/CZEBWrapper.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSystemCalls.h"

#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>

namespace {

struct Bitmaps
{
    QHash<uint64_t, QImage> images;
    uint64_t last = 0;
};

Bitmaps& Table()
{
    static Bitmaps bitmaps;
    return bitmaps;
}

void Tell(CZEBWrapper& wrapper, const QString& text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(text), wrapper.GetDocument());
}

int Load(ZebApi api, const QString& file, uint64_t* image)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!image)
            return int(ZEB_RTERROR);
        QString why;
        QImage loaded;
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            why = QCoreApplication::translate("CHmAPIImpl", "the file is not there");
        } else {
            QImageReader reader(file);
            reader.setDecideFormatFromContent(true);
            loaded = reader.read();
            if (loaded.isNull())
                why = reader.errorString();
        }
        if (loaded.isNull()) {
            Tell(wrapper, QCoreApplication::translate("CHmAPIImpl", "The image \"%1\" cannot be loaded: %2.")
                              .arg(file, why));
            return int(ZEB_RTERROR);
        }
        Bitmaps& bitmaps = Table();
        bitmaps.images.insert(++bitmaps.last, loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        *image = bitmaps.last;
        return int(ZEB_RTNORM);
    });
}

} // namespace

QImage ZebBitmaps::Find(uint64_t handle)
{
    return Table().images.value(handle);
}

int Slot_LoadBitmapA(ZebApi api, const char* file, uint64_t* image)
{
    return Load(api, ZebSystem::Text(file), image);
}

int Slot_LoadBitmapW(ZebApi api, const zeb_wchar* file, uint64_t* image)
{
    return Load(api, ZebSystem::Text(file), image);
}

int Slot_ReleaseBitmap(ZebApi api, uint64_t image)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        return Table().images.remove(image) ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
    });
}

// Stretches the bitmap over the pixels (32 bits each, 0xAARRGGBB, stride
// pixels a row, the top row first), blended over what they hold by its
// alpha. -5001 for a handle not given out or pixels that are no image.
int Slot_DrawBitmap(ZebApi api, uint64_t image, uint32_t* pixels, int width, int height, int stride)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        const QImage bitmap = Table().images.value(image);
        // A row cannot hold more bytes than an int counts.
        if (bitmap.isNull() || !pixels || width < 1 || height < 1 || stride < width || stride > (1 << 28) / 4)
            return int(ZEB_RTERROR);
        QImage target(reinterpret_cast<uchar*>(pixels), width, height, qsizetype(stride) * 4,
                      QImage::Format_ARGB32);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, width, height), bitmap);
        return int(ZEB_RTNORM);
    });
}
