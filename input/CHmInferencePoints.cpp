/*
 * Keeps, for each registered drawing, a list of the point entities made as inference points, and
 * creates, shows, offers and erases them. A drawing must be registered before a point can be
 * added, and the map entry is what the other operations look up, so they do nothing useful for an
 * unknown drawing. Adding a point also prepares the layer and application name it depends on, and
 * erasing takes those away again. A single manager for the run is held at the end of the file,
 * together with the identity of whoever installed it.
 */
#include "input/CHmInferencePoints.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "render/CHmInputPointManager.h"

// AddInferencePoint creates the layer and the application name; the third name is that of a
// dictionary which ErasePoints removes if the drawing has one.
const char* const CHmInferencePointManager::HM_POINTS_LAYER = "HM_INFERENCE_POINTS_LAYER";
const char* const CHmInferencePointManager::HM_POINTS_XDATA_APP = "HM_INFERENCE_POINT";
const char* const CHmInferencePointManager::HM_INFERENCE_POINTS = "HM_INFERENCE_POINTS";

CHmInferencePointManager::~CHmInferencePointManager() = default;

void CHmInferencePointManagerImpl::RegisterDatabase(OdDbDatabase* db)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Registering a drawing twice is harmless: emplace leaves an existing list, and the points in
    // it, as they are.
    if (db)
        m_points.emplace(db, std::vector<OdDbObjectId>());
}

void CHmInferencePointManagerImpl::UnregisterDatabase(OdDbDatabase* db)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Only the list is dropped; the entities stay in the drawing. ErasePoints therefore has to run
    // before this, as it finds nothing afterwards.
    m_points.erase(db);
}

std::vector<OdDbObjectId>* CHmInferencePointManagerImpl::Find(OdDbDatabase* db) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_points.find(db);
    return it == m_points.end() ? nullptr : const_cast<std::vector<OdDbObjectId>*>(&it->second);
}

std::vector<OdDbObjectId> CHmInferencePointManagerImpl::Points(OdDbDatabase* db) const
{
    const std::vector<OdDbObjectId>* points = Find(db);
    // Callers get a copy, so later additions or erasures do not change what they hold. An
    // unregistered drawing gives an empty list, the same as one without points.
    return points ? *points : std::vector<OdDbObjectId>();
}

bool CHmInferencePointManagerImpl::AddInferencePoint(OdDbDatabase* db, const OdGePoint3d& point)
{
    std::vector<OdDbObjectId>* points = Find(db);
    if (!points)
        return false;
    const OdString layerName(HM_POINTS_LAYER);
    OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbObjectId layerId = layers->getAt(layerName);
    OdDbLayerTableRecordPtr layer;
    // The layer is made by the first point and reused by later ones.
    if (layerId.isNull()) {
        layer = OdDbLayerTableRecord::createObject();
        layer->setName(layerName);
        layerId = layers->add(layer.get());
    } else {
        layer = OdDbLayerTableRecord::cast(layerId.openObject(OdDb::kForWrite).get());
    }
    if (!layer.isNull()) {
        // The state is set again for each point, not just on creation, so a layer that was frozen,
        // unlocked or turned off in the meantime is put right.
        layer->setIsFrozen(false);
        layer->setIsLocked(true);
        layer->setIsOff(false);
    }
    const OdString appName(HM_POINTS_XDATA_APP);
    OdDbSymbolTablePtr apps = db->getRegAppTableId().safeOpenObject(OdDb::kForWrite);
    // The application name has to be in the drawing's table before extended data that refers to it
    // is attached.
    if (!apps->has(appName)) {
        OdDbRegAppTableRecordPtr app = OdDbRegAppTableRecord::createObject();
        app->setName(appName);
        apps->add(app.get());
    }
    OdDbPointPtr entity = OdDbPoint::createObject();
    entity->setDatabaseDefaults(db);
    // The defaults come first, because setting them afterwards would replace this layer with the
    // drawing's current one.
    entity->setLayer(layerId);
    entity->setPosition(point);
    // Group code 1001 carries the application name. The tag has no further values; the name alone
    // marks the point.
    OdResBufPtr xdata = OdResBuf::newRb(1001, appName);
    entity->setXData(xdata.get());
    OdDbBlockTableRecordPtr space = db->getActiveLayoutBTRId().safeOpenObject(OdDb::kForWrite);
    // The id exists only once the entity has been appended to the active layout's space, so the
    // list is filled last.
    points->push_back(space->appendOdDbEntity(entity.get()));
    return true;
}

void CHmInferencePointManagerImpl::OfferPoints(OdDbDatabase* db, CHmView*, CHmInputPointManager* manager)
{
    const std::vector<OdDbObjectId>* points = Find(db);
    if (!points)
        return;
    for (const OdDbObjectId& id : *points) {
        OdDbPointPtr entity = OdDbPoint::cast(id.openObject().get());
        // Points that no longer open as point entities are passed over, and so are hidden ones:
        // HidePoints thereby also stops them from being offered.
        if (entity.isNull() || entity->visibility() == OdDb::kInvisible)
            continue;
        if (manager)
            manager->AddOtrackBasePoint(entity->position());
    }
}

void CHmInferencePointManagerImpl::SetVisibility(OdDbDatabase* db, OdDb::Visibility visibility)
{
    const std::vector<OdDbObjectId>* points = Find(db);
    if (!points)
        return;
    for (const OdDbObjectId& id : *points)
        if (OdDbPointPtr entity = OdDbPoint::cast(id.openObject(OdDb::kForWrite).get()))
            entity->setVisibility(visibility);
}

void CHmInferencePointManagerImpl::ShowPoints(OdDbDatabase* db, CHmView* view, CHmInputPointManager* manager)
{
    // The points must be visible before they are offered, since OfferPoints skips invisible ones.
    SetVisibility(db, OdDb::kVisible);
    OfferPoints(db, view, manager);
}

void CHmInferencePointManagerImpl::HidePoints(OdDbDatabase* db)
{
    SetVisibility(db, OdDb::kInvisible);
}

bool CHmInferencePointManagerImpl::ErasePoints(OdDbDatabase* db)
{
    std::vector<OdDbObjectId>* points = Find(db);
    if (!points)
        return false;
    // Noted before the list is cleared, because it decides below whether the layer and the
    // application name are to be removed.
    const bool made = !points->empty();
    for (const OdDbObjectId& id : *points)
        if (OdDbObjectPtr object = id.openObject(OdDb::kForWrite))
            object->erase();
    points->clear();
    // The layer and the application name came with the points and go with
    // them, so the saved drawing holds none of it; a layer someone made
    // current stays.
    if (made) {
        OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject();
        const OdString layerName(HM_POINTS_LAYER);
        const OdDbObjectId layerId = layers->getAt(layerName);
        OdResBufPtr current;
        try {
            // If the variable cannot be read, current stays null and the layer counts as not
            // current.
            current = db->getSysVar(OdString(u"CLAYER"));
        } catch (const OdError&) {
        }
        // Layer names do not depend on case, so the comparison ignores it.
        const bool isCurrent = !current.isNull() && current->getString().qString().compare(
                                                        layerName.qString(), Qt::CaseInsensitive) == 0;
        if (!layerId.isNull() && !isCurrent)
            if (OdDbObjectPtr layer = layerId.openObject(OdDb::kForWrite))
                layer->erase();
        OdDbSymbolTablePtr apps = db->getRegAppTableId().safeOpenObject();
        const OdDbObjectId appId = apps->getAt(OdString(HM_POINTS_XDATA_APP));
        if (!appId.isNull())
            if (OdDbObjectPtr app = appId.openObject(OdDb::kForWrite))
                app->erase();
    }
    // The dictionary is looked for even when the list was empty, so one already in the drawing
    // goes too. From here on the result is true whether or not there is a dictionary.
    OdDbDictionaryPtr named = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite).get());
    if (named.isNull())
        return true;
    const OdString dictionaryName(HM_INFERENCE_POINTS);
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(named->getAt(dictionaryName, OdDb::kForWrite).get());
    if (dictionary.isNull())
        return true;
    // Names and ids are gathered first, because removing entries while the iterator walks the
    // dictionary would change it underfoot.
    std::vector<std::pair<OdString, OdDbObjectId>> entries;
    for (OdDbDictionaryIteratorPtr entry = dictionary->newIterator(); !entry->done(); entry->next())
        entries.emplace_back(entry->name(), entry->objectId());
    for (const auto& [name, id] : entries) {
        if (OdDbObjectPtr object = id.openObject(OdDb::kForWrite))
            object->erase();
        dictionary->remove(name);
    }
    // The dictionary itself goes last, after its entries have been erased and taken out.
    dictionary->erase();
    return true;
}

namespace {

struct KeptManager
{
    std::unique_ptr<CHmInferencePointManagerImpl> manager;
    const void* keeper = nullptr;
};

KeptManager& Kept()
{
    // Built on the first call, so it is ready even if asked for during start-up; until a manager
    // is installed the pointer is null.
    static KeptManager kept;
    return kept;
}

} // namespace

CHmInferencePointManagerImpl* HmInferencePoints()
{
    return Kept().manager.get();
}

void HmSetInferencePoints(std::unique_ptr<CHmInferencePointManagerImpl> manager, const void* keeper)
{
    KeptManager& kept = Kept();
    if (!manager) {
        // Only the keeper that installed the present manager can remove it. If A installs one and
        // B then replaces it, a later null from A is ignored and B's manager stays.
        if (kept.keeper == keeper) {
            kept.manager.reset();
            kept.keeper = nullptr;
        }
        return;
    }
    // A new manager is accepted from any keeper and destroys the previous one, so pointers
    // obtained earlier from HmInferencePoints must not be used after this.
    kept.manager = std::move(manager);
    kept.keeper = keeper;
}
