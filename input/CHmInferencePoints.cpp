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

const char* const CHmInferencePointManager::HM_POINTS_LAYER = "HM_INFERENCE_POINTS_LAYER";
const char* const CHmInferencePointManager::HM_POINTS_XDATA_APP = "HM_INFERENCE_POINT";
const char* const CHmInferencePointManager::HM_INFERENCE_POINTS = "HM_INFERENCE_POINTS";

CHmInferencePointManager::~CHmInferencePointManager() = default;

void CHmInferencePointManagerImpl::RegisterDatabase(OdDbDatabase* db)
{
    if (db)
        m_points.emplace(db, std::vector<OdDbObjectId>());
}

void CHmInferencePointManagerImpl::UnregisterDatabase(OdDbDatabase* db)
{
    m_points.erase(db);
}

std::vector<OdDbObjectId> CHmInferencePointManagerImpl::Points(OdDbDatabase* db) const
{
    const auto it = m_points.find(db);
    return it == m_points.end() ? std::vector<OdDbObjectId>() : it->second;
}

bool CHmInferencePointManagerImpl::AddInferencePoint(OdDbDatabase* db, const OdGePoint3d& point)
{
    const auto it = m_points.find(db);
    if (it == m_points.end())
        return false;
    const OdString layerName(HM_POINTS_LAYER);
    OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbObjectId layerId = layers->getAt(layerName);
    OdDbLayerTableRecordPtr layer;
    if (layerId.isNull()) {
        layer = OdDbLayerTableRecord::createObject();
        layer->setName(layerName);
        layerId = layers->add(layer.get());
    } else {
        layer = OdDbLayerTableRecord::cast(layerId.openObject(OdDb::kForWrite).get());
    }
    if (!layer.isNull()) {
        layer->setIsFrozen(false);
        layer->setIsLocked(true);
        layer->setIsOff(false);
    }
    const OdString appName(HM_POINTS_XDATA_APP);
    OdDbSymbolTablePtr apps = db->getRegAppTableId().safeOpenObject(OdDb::kForWrite);
    if (!apps->has(appName)) {
        OdDbRegAppTableRecordPtr app = OdDbRegAppTableRecord::createObject();
        app->setName(appName);
        apps->add(app.get());
    }
    OdDbPointPtr entity = OdDbPoint::createObject();
    entity->setDatabaseDefaults(db);
    entity->setLayer(layerId);
    entity->setPosition(point);
    OdResBufPtr xdata = OdResBuf::newRb(1001, appName);
    entity->setXData(xdata.get());
    OdDbBlockTableRecordPtr space = db->getActiveLayoutBTRId().safeOpenObject(OdDb::kForWrite);
    it->second.push_back(space->appendOdDbEntity(entity.get()));
    return true;
}

void CHmInferencePointManagerImpl::OfferPoints(OdDbDatabase* db, CHmView*, CHmInputPointManager* manager)
{
    const auto it = m_points.find(db);
    if (it == m_points.end())
        return;
    for (const OdDbObjectId& id : it->second) {
        OdDbPointPtr entity = OdDbPoint::cast(id.openObject().get());
        if (entity.isNull() || entity->visibility() == OdDb::kInvisible)
            continue;
        if (manager)
            manager->AddOtrackBasePoint(entity->position());
    }
}

void CHmInferencePointManagerImpl::SetVisibility(OdDbDatabase* db, OdDb::Visibility visibility)
{
    const auto it = m_points.find(db);
    if (it == m_points.end())
        return;
    for (const OdDbObjectId& id : it->second)
        if (OdDbPointPtr entity = OdDbPoint::cast(id.openObject(OdDb::kForWrite).get()))
            entity->setVisibility(visibility);
}

void CHmInferencePointManagerImpl::ShowPoints(OdDbDatabase* db, CHmView* view, CHmInputPointManager* manager)
{
    SetVisibility(db, OdDb::kVisible);
    OfferPoints(db, view, manager);
}

void CHmInferencePointManagerImpl::HidePoints(OdDbDatabase* db)
{
    SetVisibility(db, OdDb::kInvisible);
}

bool CHmInferencePointManagerImpl::ErasePoints(OdDbDatabase* db)
{
    const auto it = m_points.find(db);
    if (it == m_points.end())
        return false;
    for (const OdDbObjectId& id : it->second)
        if (OdDbObjectPtr object = id.openObject(OdDb::kForWrite))
            object->erase();
    it->second.clear();
    OdDbDictionaryPtr named = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite).get());
    if (named.isNull())
        return true;
    const OdString dictionaryName(HM_INFERENCE_POINTS);
    OdDbDictionaryPtr points = OdDbDictionary::cast(named->getAt(dictionaryName, OdDb::kForWrite).get());
    if (points.isNull())
        return true;
    std::vector<std::pair<OdString, OdDbObjectId>> entries;
    for (OdDbDictionaryIteratorPtr entry = points->newIterator(); !entry->done(); entry->next())
        entries.emplace_back(entry->name(), entry->objectId());
    for (const auto& [name, id] : entries) {
        if (OdDbObjectPtr object = id.openObject(OdDb::kForWrite))
            object->erase();
        points->remove(name);
    }
    points->erase();
    return true;
}
