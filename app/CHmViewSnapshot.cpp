/*
 * Renders a drawing database to an image, either as its active view shows it or fitted round given
 * objects. CurrentView and FitView each fill a CHmViewDrawInfo with area, block and background,
 * and Render passes that on with the pixel size. The two CreateViewSnapshot methods join these
 * steps: one takes a database and objects from its caller, the other works on the current document
 * and turns to FitView when no active view can be read.
 */
#include "app/CHmViewSnapshot.h"

#include "app/CHmSystemServicesImpl.h"
#include "drawing/CHmHookInterfaces.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbRenderToImage.h"
#include "host/CHmViewImage.h"
#include "kernel/CHmDocument.h"
#include "document/CHmDocumentManagerImpl.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmProfile.h"

namespace {

// A view fitted round objects leaves this much room: the objects fill 1/1.2
// of the picture's limiting side.
constexpr double kFitScale = 1.2;

// A preference colour: red in the lowest byte, then green, then blue.
QColor PreferenceColour(int32_t value)
{
    // 0xFF8040 gives red 64, green 128 and blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Switches the database hook's snapshot extents on for its lifetime.
class SnapshotExtents
{
public:
    // Use one at a time: the destructor clears the hook's flag rather than restoring it, so an
    // inner object would end the effect for an outer one.
    SnapshotExtents() : m_hook(GetHmDbExtension())
    {
        if (m_hook)
            m_hook->SetSnapshotExtentsFlag(true);
    }
    ~SnapshotExtents()
    {
        if (m_hook)
            m_hook->SetSnapshotExtentsFlag(false);
    }
    SnapshotExtents(const SnapshotExtents&) = delete;
    SnapshotExtents& operator=(const SnapshotExtents&) = delete;

private:
    CHmDbExtension* m_hook;
};

CHmPreferencesDisplay* DisplayOf(CHmProfile* profile)
{
    CHmPreferences* preferences = profile ? profile->GetPreferences() : nullptr;
    return preferences ? preferences->GetDisplay() : nullptr;
}

} // namespace

namespace CHmViewSnapshot {

QColor Background(OdDbDatabase* db, CHmPreferencesDisplay* display)
{
    // A null database counts as a layout, so it gets the layout colour, or white without display
    // preferences.
    const bool model = db && db->getActiveLayoutBTRId() == db->getModelSpaceId();
    if (model)
        return display ? PreferenceColour(display->GetGraphicsWinModelBackgrndColor()) : QColor(Qt::black);
    return display ? PreferenceColour(display->GetGraphicsWinLayoutBackgrndColor()) : QColor(Qt::white);
}

bool CurrentView(OdDbDatabase* db, CHmPreferencesDisplay* display, CHmViewDrawInfo& info)
{
    OdGeExtents3d area;
    OdDbObjectId blockId;
    // On failure info is left untouched.
    if (!CHmViewImage::GetActiveView(db, area, blockId))
        return false;
    info.area = area;
    info.blockId = blockId;
    info.background = Background(db, display);
    return true;
}

CHmViewDrawInfo FitView(OdDbDatabase* db, const OdDbObjectIdArray& objects, CHmPreferencesDisplay* display)
{
    CHmViewDrawInfo info;
    info.background = Background(db, display);
    if (!db)
        return info;
    OdGeExtents3d extents;
    {
        // The enclosing block keeps the flag on just while extents are read and clears it on every
        // way out.
        SnapshotExtents snapshot;
        for (unsigned i = 0; i < objects.size(); ++i) {
            // Objects that cannot be opened or are not entities are skipped.
            OdDbEntityPtr entity = OdDbEntity::cast(objects[i].openObject().get());
            if (entity.isNull())
                continue;
            // The first entity decides the block that is drawn; the extents of later ones are
            // added even if they have another owner.
            if (info.blockId.isNull())
                info.blockId = entity->ownerId();
            OdGeExtents3d own;
            // An entity without valid extents adds nothing to the area but may already have set
            // the block.
            if (odDbGetEntityExtents(entity.get(), own, false) == eOk && own.isValidExtents())
                extents.addExt(own);
        }
    }
    if (info.blockId.isNull())
        info.blockId = db->getActiveLayoutBTRId();
    // Without valid extents info.area stays as constructed. Otherwise each corner moves away from
    // the centre: x from 0 to 10 has centre 5 and grows to -1 to 11, a width of 12.
    if (extents.isValidExtents()) {
        const OdGePoint3d low = extents.minPoint();
        const OdGePoint3d high = extents.maxPoint();
        const OdGePoint3d centre((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
        const auto grown = [&centre](const OdGePoint3d& point) {
            return OdGePoint3d(centre.x + (point.x - centre.x) * kFitScale, centre.y + (point.y - centre.y) * kFitScale,
                               centre.z + (point.z - centre.z) * kFitScale);
        };
        info.area = OdGeExtents3d(grown(low), grown(high));
    }
    return info;
}

QImage Render(OdDbDatabase* db, int32_t width, int32_t height, const CHmViewDrawInfo& info)
{
    if (!db || width < 1 || height < 1)
        return QImage();
    return odDbRenderToImage(db, info.area, QSize(width, height), info.background, info.blockId);
}

QImage Render(OdDbDatabase* db, int32_t width, int32_t height, const CHmViewDrawInfo& info,
              const OdDbObjectIdArray& objects)
{
    // An empty list selects the rendering call that takes no object list.
    if (objects.isEmpty())
        return Render(db, width, height, info);
    if (!db || width < 1 || height < 1)
        return QImage();
    return odDbRenderObjectsToImage(db, info.area, QSize(width, height), info.background, objects, info.blockId);
}

} // namespace CHmViewSnapshot

// ---- the services' snapshots ----------------------------------------------------------------

QImage CHmSystemServicesImpl::CreateViewSnapshot(int32_t width, int32_t height, OdDbDatabase* database,
                                                 const OdDbObjectIdArray& objects, const CHmViewDrawInfo* info)
{
    if (!database)
        return QImage();
    // A view given by the caller is used as it is; the objects then play no part in choosing the
    // area.
    const CHmViewDrawInfo view =
        info ? *info : CHmViewSnapshot::FitView(database, objects, DisplayOf(GetActiveProfile()));
    return CHmViewSnapshot::Render(database, width, height, view, objects);
}

QImage CHmSystemServicesImpl::CreateViewSnapshot(int32_t width, int32_t height)
{
    CHmDocument* document = m_documentManager ? m_documentManager->GetCurrentDocument() : nullptr;
    OdDbDatabase* db = document ? OdDbDatabase::cast(document->GetHmDatabase()).get() : nullptr;
    if (!db)
        return QImage();
    CHmPreferencesDisplay* display = DisplayOf(GetActiveProfile());
    CHmViewDrawInfo view;
    if (!CHmViewSnapshot::CurrentView(db, display, view)) {
        // No view to follow: everything the active layout holds, fitted.
        OdDbObjectIdArray all;
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(db->getActiveLayoutBTRId().openObject().get());
        if (!block.isNull())
            for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
                all.append(it->objectId());
        // An empty layout gives an empty list here; FitView then takes the active layout's block
        // and leaves the area as constructed.
        view = CHmViewSnapshot::FitView(db, all, display);
    }
    return CHmViewSnapshot::Render(db, width, height, view);
}
