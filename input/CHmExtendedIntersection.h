#pragma once

// The tracker of the intersection overrides ("_INTersection", "_APPint"):
// it finds where two curves meet even when they do not reach each other,
// extended in space (intersection) or extended and seen along the view's
// direction (apparent intersection). In the first stage it marks the curve
// under the cursor; once that curve is fixed (the first pick found no
// ordinary snap point) it intersects it with the curve under the cursor and
// offers the point nearest the cursor on screen as the snap point.

#include "kernel/CHmTracker.h"

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"

class CHmInputPointManagerImpl;
class CHmView;

class CHmUserIOExtendedIntersectionTracker : public CHmTracker
{
public:
    // lineTracker: the running request's tracker, updated and drawn first
    // (may be null); mode: 6 (intersection) or 12 (apparent intersection).
    CHmUserIOExtendedIntersectionTracker(CHmTracker* lineTracker, int mode, CHmInputPointManagerImpl* manager);

    void SetFirstCurveFixed(bool fixed) { m_firstFixed = fixed; }
    bool IsFirstCurveFixed() const { return m_firstFixed; }
    bool IsFound() const { return m_found; }
    OdGePoint3d GetSnapPoint() const { return m_snapPoint; }
    // The first curve (null while none was found under the cursor).
    OdDbObjectId GetFirstPath() const { return m_firstPath; }
    OdDbObjectId GetSecondPath() const { return m_secondPath; }

    // The search at the manager's primary point in the view.
    void UpdateIntersection(CHmInputPointManagerImpl* manager, CHmView* view);

    // The only curve within the manager's aperture of point in the view;
    // null when there is none or more than one.
    static OdDbObjectId CurveUnderCursor(CHmInputPointManagerImpl* manager, CHmView* view, const OdGePoint3d& point);

    void Update(CHmHitTestInfo& info) override;
    void DrawTracker(QPainter& painter, const CHmHitTestInfo& info) override;
    void DrawNBTracker(QPainter& painter, const CHmHitTestInfo& info) override;
    QString GetName() const override { return QStringLiteral("CHmUserIOExtendedIntersectionTracker"); }

private:
    int m_mode;
    CHmTracker* m_lineTracker;
    CHmInputPointManagerImpl* m_manager;
    OdDbObjectId m_firstPath;
    OdDbObjectId m_secondPath;
    OdGePoint3d m_firstPick;
    OdGePoint3d m_lastPoint;
    bool m_firstFixed = false;
    bool m_found = false;
    OdGePoint3d m_snapPoint;
};
