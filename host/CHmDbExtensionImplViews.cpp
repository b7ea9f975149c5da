// The database hook's pictures of a view, handed to the drawing library as
// raster images that keep their QImage.

#include "host/CHmDbExtensionImpl.h"
#include "host/CHmRasterImage.h"
#include "host/CHmViewImage.h"

#include "drawing/OdError.h"
#include "kernel/CHmPreferences.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"

namespace {

OdGiRasterImagePtr RasterImageOf(const QImage& picture)
{
    CHmRasterImagePtr image = CHmRasterImage::createObject();
    image->setImage(picture, CHmRasterImage::kShare);
    return OdGiRasterImagePtr(image.get());
}

// The display options of the active profile; null before the profiles exist.
CHmPreferencesDisplay* ActiveDisplayOptions()
{
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    CHmPreferences* preferences = profile ? profile->GetPreferences() : nullptr;
    return preferences ? preferences->GetDisplay() : nullptr;
}

} // namespace

OdGiRasterImagePtr CHmDbExtensionImpl::RenderViewWithGDIContext(OdDbDatabase* db, int32_t width, int32_t height)
{
    QImage picture;
    // A database on screen is pictured as it is shown, whatever size is asked.
    if (db && m_screenPicture)
        picture = m_screenPicture(db);
    if (picture.isNull())
        picture = CHmViewImage::RenderViewWithGDIContext(db, width, height);
    return RasterImageOf(picture);
}

OdGiRasterImagePtr CHmDbExtensionImpl::RenderViewToImage(OdDbDatabase* db, int32_t width, int32_t height)
{
    // Through the virtual table, so a subclass's plain picture is the one
    // that gets thickened.
    OdGiRasterImagePtr plain = RenderViewWithGDIContext(db, width, height);
    CHmRasterImagePtr source = CHmRasterImage::cast(plain.get());
    if (source.isNull())
        throw OdError_NotThatKindOfClass(plain.isNull() ? nullptr : plain->isA(), CHmRasterImage::desc());
    return RasterImageOf(
        CHmViewImage::PaletteImageOf(source->image(), db, width, height, ActiveDisplayOptions()));
}
