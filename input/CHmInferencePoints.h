#pragma once

// Inference points: points the user placed during input (a temporary
// tracking point) that later point requests may track from. They are kept
// per drawing as point entities on a locked layer of their own, tagged with
// extended data of their own application name, and are offered to a
// document's input-point manager as tracking base points.
//
// The system services keep one manager for the run (HmInferencePoints
// hands it out). The editor reactor registers each drawing as it
// is made and unregisters it before it goes, which may happen on any
// thread; the points themselves are worked on the thread of the drawings.

#include "drawing/OdDbObjectId.h"
#include "drawing/OdDbTypes.h"
#include "drawing/OdGe.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CHmInputPointManager;
class CHmView;
class OdDbDatabase;

class CHmInferencePointManager
{
public:
    static const char* const HM_POINTS_LAYER;
    static const char* const HM_POINTS_XDATA_APP;
    static const char* const HM_INFERENCE_POINTS;

    virtual ~CHmInferencePointManager();
    virtual bool AddInferencePoint(OdDbDatabase* db, const OdGePoint3d& point) = 0;
    // manager: where the points go as tracking base points (null: nowhere).
    virtual void OfferPoints(OdDbDatabase* db, CHmView* view, CHmInputPointManager* manager) = 0;
    virtual bool ErasePoints(OdDbDatabase* db) = 0;
    virtual void ShowPoints(OdDbDatabase* db, CHmView* view, CHmInputPointManager* manager) = 0;
    virtual void HidePoints(OdDbDatabase* db) = 0;
};

class CHmInferencePointManagerImpl : public CHmInferencePointManager
{
public:
    bool AddInferencePoint(OdDbDatabase* db, const OdGePoint3d& point) override;
    void OfferPoints(OdDbDatabase* db, CHmView* view, CHmInputPointManager* manager) override;
    bool ErasePoints(OdDbDatabase* db) override;
    void ShowPoints(OdDbDatabase* db, CHmView* view, CHmInputPointManager* manager) override;
    void HidePoints(OdDbDatabase* db) override;

    void RegisterDatabase(OdDbDatabase* db);
    void UnregisterDatabase(OdDbDatabase* db);
    bool IsRegistered(OdDbDatabase* db) const { return m_points.count(db) != 0; }
    std::vector<OdDbObjectId> Points(OdDbDatabase* db) const;

private:
    void SetVisibility(OdDbDatabase* db, OdDb::Visibility visibility);
    // The points of a registered drawing; null for any other.
    std::vector<OdDbObjectId>* Find(OdDbDatabase* db) const;

    mutable std::mutex m_mutex;
    std::map<OdDbDatabase*, std::vector<OdDbObjectId>> m_points;
};

// The manager the system services keep for the run; null outside it.
CHmInferencePointManagerImpl* HmInferencePoints();
// Made the run's manager by its keeper; null (from the same keeper) lets go
// of it. A keeper other than the current one changes nothing.
void HmSetInferencePoints(std::unique_ptr<CHmInferencePointManagerImpl> manager, const void* keeper);
