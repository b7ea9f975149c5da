#pragma once

// VIEWPORT: a window of a paper-space layout onto model space: its centre,
// width and height on the sheet, and the view it shows (view centre and
// height in the view's own plane, target and direction).

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

class OdDbViewport : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbViewport);

public:
    static constexpr const char* kMarker = "AcDbViewport";

    OdGePoint3d centerPoint() const;
    void setCenterPoint(const OdGePoint3d& center);
    double width() const;
    // eInvalidInput (OdError) for a size that is not positive.
    void setWidth(double width);
    double height() const;
    void setHeight(double height);
    OdGePoint2d viewCenter() const;
    void setViewCenter(const OdGePoint2d& center);
    double viewHeight() const;
    void setViewHeight(double height);
    // Sets the view centre and height the way a drawing window's zoom and
    // pan do (OdDbViewState.h): as the window's state, with no undo record,
    // no modified mark and no notification, whatever the open state.
    void keepView(const OdGePoint2d& center, double height);
    OdGePoint3d viewTarget() const;
    void setViewTarget(const OdGePoint3d& target);
    OdGeVector3d viewDirection() const;
    void setViewDirection(const OdGeVector3d& direction);
    // The layers frozen in this viewport alone (331), those that exist.
    void getFrozenLayerList(OdDbObjectIdArray& layers) const;
    double twistAngle() const;
    void setTwistAngle(double angle);
    double lensLength() const;
    void setLensLength(double length);
    // Sheet units per model unit: height / viewHeight.
    double customScale() const;

    // On: shown (a positive status); the status also orders viewports.
    bool isOn() const;
    void setOn();
    void setOff();
    // The viewport's number (1 for a layout's overall viewport); 0 when
    // not yet numbered.
    OdInt16 number() const;
    void setNumber(OdInt16 number);
    OdInt16 status() const;
    void setStatus(OdInt16 status);
    // Whether the model is cut at the outline of another entity of the
    // sheet (a closed polyline, a circle, an ellipse, a spline) rather than
    // at the viewport's rectangle: the status flag 0x10000 with that
    // entity named (340).
    bool isNonRectClipOn() const;
    OdDbObjectId nonRectClipEntityId() const;

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // Moves and scales the viewport on the sheet (the view does not change).
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // The border; none while the viewport is cut at another entity's
    // outline, which is drawn as that entity.
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbViewport> OdDbViewportPtr;
