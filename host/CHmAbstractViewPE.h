#pragma once

// The application's view extensions: one per kind of object that has a view
// (a graphics view, a viewport entity, a viewport table record, a view table
// record). The system services keep one static instance of each and attach
// it to its class at start-up, in place of the library's own, and take them
// away at shutdown.
//
// The extents of what a drawing object's view shows are those of the
// drawing's model space (paper space for a paper-space view record), in the
// view's eye coordinates.

#include "drawing/OdAbstractViewPE.h"
#include "drawing/OdGsView.h"

// Told when the view extension has changed a graphics view, so that its
// window can redraw: a graphics view that wants to know answers queryX for
// this class with its gate.
class CHmGsViewGate : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(CHmGsViewGate);

public:
    virtual void OnViewChanged(OdGsView* view) = 0;
};
typedef OdSmartPtr<CHmGsViewGate> CHmGsViewGatePtr;

// For graphics views (OdGsView): the view's camera. A view offset moves the
// camera and its target sideways, since a graphics view centres its target.
class CHmAbstractViewPE : public OdAbstractViewPE
{
    ODRX_DECLARE_MEMBERS(CHmAbstractViewPE);

public:
    OdGePoint3d target(const OdRxObject* view) const override;
    OdGeVector3d direction(const OdRxObject* view) const override;
    OdGeVector3d upVector(const OdRxObject* view) const override;
    double fieldWidth(const OdRxObject* view) const override;
    double fieldHeight(const OdRxObject* view) const override;
    bool isPerspective(const OdRxObject* view) const override;
    double lensLength(const OdRxObject* view) const override;
    OdGeVector2d viewOffset(const OdRxObject* view) const override;
    RenderMode renderMode(const OdRxObject* view) const override;
    void setRenderMode(OdRxObject* view, RenderMode mode) const override;
    void setView(OdRxObject* view, const OdGePoint3d& target, const OdGeVector3d& direction,
                 const OdGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
                 const OdGeVector2d& viewOffset = OdGeVector2d()) const override;
    bool viewExtents(const OdRxObject* view, OdGeExtents3d& extents) const override;
};

// For paper-space viewport entities (OdDbViewport). The viewport's shape on
// the sheet fixes the field's proportions: setView shows at least the field
// asked for. The entity keeps no render mode or perspective (2-D optimised,
// parallel) and none of the drawing aids.
class CHmAbstractViewportPE : public OdDbAbstractViewportData
{
    ODRX_DECLARE_MEMBERS(CHmAbstractViewportPE);

public:
    OdGePoint3d target(const OdRxObject* viewport) const override;
    OdGeVector3d direction(const OdRxObject* viewport) const override;
    OdGeVector3d upVector(const OdRxObject* viewport) const override;
    double fieldWidth(const OdRxObject* viewport) const override;
    double fieldHeight(const OdRxObject* viewport) const override;
    bool isPerspective(const OdRxObject* viewport) const override;
    double lensLength(const OdRxObject* viewport) const override;
    OdGeVector2d viewOffset(const OdRxObject* viewport) const override;
    RenderMode renderMode(const OdRxObject* viewport) const override;
    void setRenderMode(OdRxObject* viewport, RenderMode mode) const override;
    void setView(OdRxObject* viewport, const OdGePoint3d& target, const OdGeVector3d& direction,
                 const OdGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
                 const OdGeVector2d& viewOffset = OdGeVector2d()) const override;
    bool viewExtents(const OdRxObject* viewport, OdGeExtents3d& extents) const override;
};

// What viewport and view table records share (OdDbAbstractViewTableRecord).
// Records keep no perspective flag: parallel.
class CHmAbstractViewTableRecordBasePE : public OdDbAbstractViewportData
{
public:
    OdGePoint3d target(const OdRxObject* record) const override;
    OdGeVector3d direction(const OdRxObject* record) const override;
    OdGeVector3d upVector(const OdRxObject* record) const override;
    double fieldWidth(const OdRxObject* record) const override;
    double fieldHeight(const OdRxObject* record) const override;
    bool isPerspective(const OdRxObject* record) const override;
    double lensLength(const OdRxObject* record) const override;
    OdGeVector2d viewOffset(const OdRxObject* record) const override;
    RenderMode renderMode(const OdRxObject* record) const override;
    void setRenderMode(OdRxObject* record, RenderMode mode) const override;
    void setView(OdRxObject* record, const OdGePoint3d& target, const OdGeVector3d& direction,
                 const OdGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
                 const OdGeVector2d& viewOffset = OdGeVector2d()) const override;
    bool viewExtents(const OdRxObject* record, OdGeExtents3d& extents) const override;
};

// For viewport table records (OdDbViewportTableRecord), with their grid and
// snap.
class CHmAbstractViewportTableRecordPE : public CHmAbstractViewTableRecordBasePE
{
    ODRX_DECLARE_MEMBERS(CHmAbstractViewportTableRecordPE);

public:
    bool isGridOn(const OdRxObject* record) const override;
    void setGridOn(OdRxObject* record, bool on) const override;
    OdGeVector2d gridIncrement(const OdRxObject* record) const override;
    void setGridIncrement(OdRxObject* record, const OdGeVector2d& increment) const override;
    bool isSnapOn(const OdRxObject* record) const override;
    void setSnapOn(OdRxObject* record, bool on) const override;
    OdGeVector2d snapIncrement(const OdRxObject* record) const override;
    void setSnapIncrement(OdRxObject* record, const OdGeVector2d& increment) const override;
};

// For view table records (OdDbViewTableRecord).
class CHmAbstractViewTableRecordPE : public CHmAbstractViewTableRecordBasePE
{
    ODRX_DECLARE_MEMBERS(CHmAbstractViewTableRecordPE);
};
