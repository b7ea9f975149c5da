#pragma once

// The input-point manager of a document: what the input machinery knows
// about the cursor while requests wait. It keeps the trackers that follow
// the cursor, the hit-test information of the last event, the points of the
// running request (primary: the cursor's world point; base: where a rubber
// line starts; the snap and tracking points found from them), the object
// snap, tracking and ortho switches with the running snap modes, the
// working plane, the selection set of the document and the parameter
// parser that holds queued input.
//
// The final point a pick becomes (GetFinalPoint): the object-snap point when
// snapping found one, else the tracking point, else the primary point, held
// horizontal or vertical from the base point when ortho is on, or drawn onto
// the nearest polar tracking ray from the base point when polar tracking is
// on and the cursor is within the aperture of that ray.

#include "render/CHmHitTestInfo.h"
#include "render/CHmObjectSnap.h"
#include "render/CHmSelectionSet.h"

#include "drawing/OdGe.h"
#include "kernel/CHmDocumentParts.h"
#include "drawing/OdGeMatrix3d.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QTimer>

#include <cmath>
#include <memory>
#include <vector>

class CHmDocument;
class CHmExpressionParser;
class CHmTracker;
class CHmView;
class QEvent;
class QPainter;

// A line object tracking runs along: through an acquired point (the
// line's construction point) in a direction of the drawing's axes.
struct CHmTrackingCurve
{
    OdGePoint3d point;
    OdGeVector3d direction;
};

// A grip of a selected object: the object, which of its grip points, and
// where that point is.
struct CHmGripPoint
{
    OdDbObjectId id;
    size_t index = 0;
    OdGePoint3d point;
};

// The selection of one input request: the engine it selects into.
class CHmInputContext
{
public:
    virtual ~CHmInputContext();
    // The engine the request selects into (null while not selecting).
    virtual CHmSelectionSetImplPrivate* SelectEntities();
    // The request is over; the context lets go of what it holds.
    virtual void FinalRelease();
};

class CHmInputPointManager
{
public:
    virtual ~CHmInputPointManager();

    virtual CHmExpressionParser* GetParameterParser() const = 0;
    virtual void SetPending(bool pending) = 0;
    virtual bool IsPending() const = 0;

    // flag: eager trackers are updated first.
    virtual void AddTracker(CHmTracker* tracker, bool eager) = 0;
    virtual void RemoveTracker(CHmTracker* tracker) = 0;
    virtual void UpdateTrackers(QEvent* event) = 0;

    virtual CHmHitTestInfo& GetHitTestInfo() = 0;
    virtual void InitializeHitTestInfo(CHmView* view, QEvent* event) = 0;

    virtual OdGePoint3d GetPrimaryPoint() const = 0;
    // computeSnap: work out the snap point for the new point at once.
    virtual void SetPrimaryPoint(const OdGePoint3d& point, bool computeSnap) = 0;
    // False when there is no base point.
    virtual bool GetBasePoint(OdGePoint3d& point) const = 0;
    // Null clears the base point.
    virtual void SetBasePoint(const OdGePoint3d* point) = 0;
    virtual OdGePoint3d GetRubberLinePoint() const = 0;
    // The snap point of the primary point: with compute, worked out now;
    // else as last found. Not found: result.found is false.
    virtual CHmObjectSnap::Result GetOsnapPoint(bool compute) = 0;
    virtual void SetOsnapPoint(const CHmObjectSnap::Result& snap) = 0;
    virtual bool GetOtrackPoint(OdGePoint3d& point) const = 0;
    // The tracking point and the tracking lines it lies on: how many (0 when
    // the cursor is near none). With two, the point is where they cross.
    virtual int GetOtrackPointAndCurves(OdGePoint3d& point, CHmTrackingCurve& first,
                                        CHmTrackingCurve& second) const = 0;
    virtual void AddOtrackBasePoint(const OdGePoint3d& point) = 0;

    virtual void EnableOsnapCalculation(bool enable) = 0;
    virtual bool IsOsnapCalculationEnabled() const = 0;
    virtual void EnableOtrackCalculation(bool enable) = 0;
    virtual bool IsOtrackCalculationEnabled() const = 0;
    virtual void EnableOrthoCalculation(bool enable) = 0;
    virtual bool IsOrthoCalculationEnabled() const = 0;
    // Polar tracking: rays from the base point at every multiple of the
    // increment (radians, measured in the working plane from its x axis).
    virtual void EnablePolarCalculation(bool enable) = 0;
    virtual bool IsPolarCalculationEnabled() const = 0;
    virtual void SetPolarIncrement(double radians) = 0;
    virtual int GetCurrentOSMODE() const = 0;
    virtual void SetCurrentOSMODE(int osmode) = 0;

    // The working plane by its origin and axes; the axes are made unit
    // length and y square to x. False (no change) for parallel axes.
    virtual bool SetWorkingPlane(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                 const OdGeVector3d& yAxis) = 0;
    virtual void GetWorkingPlaneSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis,
                                       OdGeVector3d& zAxis) const = 0;
    virtual OdGeMatrix3d WorldToWorkingPlaneMatrix() const = 0;

    virtual CHmSelectionSetImplPrivate* GetSelectionSet() = 0;
    virtual void AddInputContextReactor(CHmInputContextReactor* reactor) = 0;
    virtual void RemoveInputContextReactor(CHmInputContextReactor* reactor) = 0;

    virtual OdGePoint3d GetFinalPoint() = 0;
};

class CHmInputPointManagerImpl : public QObject, public CHmInputPointManager
{
    Q_OBJECT

public:
    explicit CHmInputPointManagerImpl(CHmDocument* document = nullptr, QObject* parent = nullptr);
    ~CHmInputPointManagerImpl() override;

    CHmDocument* GetDocument() const { return m_document; }
    // The view picks and snaps work in (the document's active view).
    void SetActiveView(CHmView* view);
    CHmView* GetActiveView() const { return m_view; }
    void SetParameterParser(CHmExpressionParser* parser) { m_parser = parser; }
    // The aperture of object snap and the pick box, in device pixels.
    void SetApertureSize(int pixels);
    int GetApertureSize() const { return m_aperture; }
    // The trackers in the order they are updated.
    std::vector<CHmTracker*> Trackers() const;
    const std::vector<CHmInputContextReactor*>& InputContextReactors() const { return m_reactors; }

    CHmExpressionParser* GetParameterParser() const override { return m_parser; }
    void SetPending(bool pending) override { m_pending = pending; }
    bool IsPending() const override { return m_pending; }
    void AddTracker(CHmTracker* tracker, bool eager) override;
    void RemoveTracker(CHmTracker* tracker) override;
    void UpdateTrackers(QEvent* event) override;
    CHmHitTestInfo& GetHitTestInfo() override { return m_hitTest; }
    void InitializeHitTestInfo(CHmView* view, QEvent* event) override;
    // See CHmHitTestInfoImpl::PlaceCursor.
    void PlaceHitTestCursor(const QPointF* device) { m_hitTest.PlaceCursor(device); }
    OdGePoint3d GetPrimaryPoint() const override { return m_primary; }
    void SetPrimaryPoint(const OdGePoint3d& point, bool computeSnap) override;
    bool GetBasePoint(OdGePoint3d& point) const override;
    void SetBasePoint(const OdGePoint3d* point) override;
    OdGePoint3d GetRubberLinePoint() const override;
    CHmObjectSnap::Result GetOsnapPoint(bool compute) override;
    void SetOsnapPoint(const CHmObjectSnap::Result& snap) override { m_snap = snap; }
    bool GetOtrackPoint(OdGePoint3d& point) const override;
    int GetOtrackPointAndCurves(OdGePoint3d& point, CHmTrackingCurve& first, CHmTrackingCurve& second) const override;
    void AddOtrackBasePoint(const OdGePoint3d& point) override;
    void EnableOsnapCalculation(bool enable) override { m_osnapEnabled = enable; }
    bool IsOsnapCalculationEnabled() const override { return m_osnapEnabled; }
    void EnableOtrackCalculation(bool enable) override { m_otrackEnabled = enable; }
    bool IsOtrackCalculationEnabled() const override { return m_otrackEnabled; }
    void EnableOrthoCalculation(bool enable) override { m_orthoEnabled = enable; }
    bool IsOrthoCalculationEnabled() const override { return m_orthoEnabled; }
    void EnablePolarCalculation(bool enable) override { m_polarEnabled = enable; }
    bool IsPolarCalculationEnabled() const override { return m_polarEnabled; }
    void SetPolarIncrement(double radians) override { m_polarIncrement = radians; }
    int GetCurrentOSMODE() const override { return m_osmode; }
    void SetCurrentOSMODE(int osmode) override { m_osmode = osmode; }
    bool SetWorkingPlane(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis) override;
    void GetWorkingPlaneSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis,
                               OdGeVector3d& zAxis) const override;
    OdGeMatrix3d WorldToWorkingPlaneMatrix() const override;
    CHmSelectionSetImplPrivate* GetSelectionSet() override { return &m_selection; }
    void AddInputContextReactor(CHmInputContextReactor* reactor) override;
    void RemoveInputContextReactor(CHmInputContextReactor* reactor) override;
    OdGePoint3d GetFinalPoint() override;

    // The tracker that takes the view's events after those of the running
    // request: the document's main tracker (null: none).
    void SetDefaultTracker(CHmTracker* tracker) { m_defaultTracker = tracker; }
    CHmTracker* GetDefaultTracker() const { return m_defaultTracker; }
    // Asked while a long redraw of the document's drawing runs: whether to
    // cut it short. The default tracker decides; without one, never.
    bool CheckRegenAbort();

    // The grip the cursor is on (the hot grip), or null.
    const CHmGripPoint* GetGripPoint() const { return m_hasGrip ? &m_grip : nullptr; }
    // Null: the cursor is on no grip.
    void SetGripPoint(const CHmGripPoint* grip);

    // A mouse button went down on the view: while it stays down, the default
    // tracker is sent a continuous event every interval (ms; the style's
    // press-and-hold time when not given), the first one interval after the
    // press. Stopped by StopContinuousEventTimer and when the button is up.
    void StartContinuousEventTimer(Qt::MouseButton button, const QPointF& device, int interval = 0);
    void StopContinuousEventTimer();
    bool IsContinuousEventTimerActive() const { return m_continuous.isActive(); }

    // Draws the trackers of every manager working in the view over its
    // picture (the view's widget calls it when it paints).
    static void DrawTrackersOn(const CHmView& view, QPainter& painter);

private:
    // The primary point on the nearest polar ray; false when polar tracking
    // is off, there is no base point or the cursor is off every ray.
    bool GetPolarPoint(OdGePoint3d& point) const;
    // The continuous timer fired.
    void SendContinuousEvent();

    struct Entry
    {
        CHmTracker* tracker;
        bool eager;
    };

    CHmDocument* m_document;
    CHmView* m_view = nullptr;
    CHmExpressionParser* m_parser = nullptr;
    bool m_pending = false;
    std::vector<Entry> m_trackers;
    CHmHitTestInfoImpl m_hitTest;
    OdGePoint3d m_primary;
    bool m_hasBase = false;
    OdGePoint3d m_base;
    CHmObjectSnap::Result m_snap;
    std::vector<OdGePoint3d> m_otrackBases;
    bool m_osnapEnabled = true;
    bool m_otrackEnabled = false;
    bool m_orthoEnabled = false;
    bool m_polarEnabled = false;
    double m_polarIncrement = M_PI / 2.0;
    int m_osmode = 0;
    int m_aperture = 10;
    OdGePoint3d m_planeOrigin;
    OdGeVector3d m_planeX = OdGeVector3d(1.0, 0.0, 0.0);
    OdGeVector3d m_planeY = OdGeVector3d(0.0, 1.0, 0.0);
    CHmSelectionSetImplPrivate m_selection;
    std::vector<CHmInputContextReactor*> m_reactors;
    CHmTracker* m_defaultTracker = nullptr;
    bool m_hasGrip = false;
    CHmGripPoint m_grip;
    QTimer m_continuous;
    Qt::MouseButton m_continuousButton = Qt::NoButton;
    QPointF m_continuousAt;
};
