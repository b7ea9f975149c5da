#pragma once

// Entities: objects with graphics, owned by a block table record. The common
// properties (layer, linetype, colour, line weight, plot style, visibility)
// are in the AcDbEntity section; each entity class adds its own section.
//
// For entity classes: compose the default groups (parent first, then
// "100 AcDbXxx" and the class's groups), and read and write values with the
// OdDbObject group helpers, naming the class's subclass marker:
//
//   OdGePoint3d OdDbLine::startPoint() const { return getPoint3d(kMarker, 10); }
//   void OdDbLine::setStartPoint(const OdGePoint3d& p) { setPoint3d(kMarker, 10, p); }

#include "drawing/OdCmColor.h"
#include "drawing/OdCmTransparency.h"
#include "drawing/OdDbEntityGeometry.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdGeExtents3d.h"
#include "drawing/OdGeMatrix3d.h"

class OdDbCurvePath;
class OdDbEntity;
class OdGePlane;
typedef OdSmartPtr<OdDbEntity> OdDbEntityPtr;
typedef OdArray<OdRxObjectPtr> OdRxObjectPtrArray;

class OdDbEntity : public OdDbObject
{
    ODRX_DECLARE_MEMBERS(OdDbEntity);

public:
    static constexpr const char* kMarker = "AcDbEntity";

    // The block table record that owns the entity.
    OdDbObjectId blockId() const;

    OdCmColor color() const;
    void setColor(const OdCmColor& color, bool doSubents = true);
    OdInt16 colorIndex() const;
    void setColorIndex(OdInt16 index, bool doSubents = true);
    OdCmEntityColor entityColor() const;

    OdString layer() const;
    OdDbObjectId layerId() const;
    // eInvalidLayer-style OdError (eKeyNotFound) for a name the layer table lacks
    // when the entity is in a database.
    void setLayer(const OdString& layerName, bool doSubents = true);
    void setLayer(const OdDbObjectId& layerId, bool doSubents = true);

    OdString linetype() const;
    OdDbObjectId linetypeId() const;
    // The names layerId and linetypeId look up in their tables: the text of
    // the entity's group, the digits of a handle group, the default name
    // ("0", "ByLayer") without one. For readers that look names up in a
    // table of their own.
    QString layerSpelling() const;
    QString linetypeSpelling() const;
    void setLinetype(const OdString& linetypeName, bool doSubents = true);
    void setLinetype(const OdDbObjectId& linetypeId, bool doSubents = true);
    double linetypeScale() const;
    void setLinetypeScale(double scale, bool doSubents = true);

    OdDb::LineWeight lineWeight() const;
    void setLineWeight(OdDb::LineWeight weight, bool doSubents = true);

    // Group 440; by layer when the entity has none.
    OdCmTransparency transparency() const;
    // eInvalidInput for an error value.
    void setTransparency(const OdCmTransparency& transparency, bool doSubents = true);

    // "ByLayer", "ByBlock", or the name of the plot style the entity names.
    OdString plotStyleName() const;
    OdDb::PlotStyleNameType getPlotStyleNameId(OdDbObjectId& id) const;
    // "ByLayer" and "ByBlock" set those kinds; another name must be an entry of
    // the plot-style name dictionary (eKeyNotFound otherwise).
    void setPlotStyleName(const OdString& name, bool doSubents = true);
    void setPlotStyleName(OdDb::PlotStyleNameType type, const OdDbObjectId& id = OdDbObjectId(),
                          bool doSubents = true);

    OdDb::Visibility visibility() const;
    void setVisibility(OdDb::Visibility visibility, bool doSubents = true);

    // Whether the file marks the entity as in paper space (67).
    bool isInPaperSpace() const;

    // Current layer, colour, linetype, linetype scale, line weight and plot
    // style of the database (its own, or the one given when the entity is in
    // none).
    void setDatabaseDefaults();
    void setDatabaseDefaults(OdDbDatabase* db);

    // Geometry. The base has none: eInvalidExtents / eNotApplicable.
    virtual OdResult getGeomExtents(OdGeExtents3d& extents) const;
    virtual OdResult transformBy(const OdGeMatrix3d& transform);
    virtual OdResult getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark, const OdGePoint3d& pickPoint,
                                    const OdGePoint3d& lastPoint, const OdGeMatrix3d& viewXform,
                                    OdGePoint3dArray& snapPoints) const;
    virtual OdResult intersectWith(const OdDbEntity* entity, OdDb::Intersect intType, OdGePoint3dArray& points,
                                   OdGsMarker thisGsMarker = 0, OdGsMarker otherGsMarker = 0) const;
    virtual OdResult intersectWith(const OdDbEntity* entity, OdDb::Intersect intType, const OdGePlane& projPlane,
                                   OdGePoint3dArray& points, OdGsMarker thisGsMarker = 0,
                                   OdGsMarker otherGsMarker = 0) const;
    virtual bool isPlanar() const;
    virtual OdResult getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const;
    // The entity's geometry as world-space curves (OdDbCurvePath.h); false
    // when it has none.
    virtual bool getCurvePath(OdDbCurvePath& path) const;
    // Draws the entity's curves (as chains of short lines), or the box of
    // its extents when it has no curves (a text, an image): enough for the
    // previews of commands that move or copy it.
    bool worldDraw(OdGiWorldDraw* worldDraw) const override;
    // Appends the simpler entities that stand for this one, made new and in no
    // database; explode overrules (OdDbTransformOverrule.h) are asked first.
    OdResult explode(OdRxObjectPtrArray& entitySet) const;

    void composeDefaultGroups(OdDxfGroupList& groups) const override;
    GroupOrder groupOrder(const QString& marker) const override;

    // ---- complex entities ----
    // The sub-entities written after this entity (attributes of a block
    // reference, vertices of a polyline), in order, and the closing
    // sequence end; for the classes that have them.
    OdDbObjectIdArray subentityIds(bool skipErased = true) const;
    OdDbObjectId sequenceEndId() const;

protected:
    friend class OdDbTransformOverrule;
    // The entity's own explode; the base has none: eNotApplicable.
    virtual OdResult subExplode(OdRxObjectPtrArray& entitySet) const;
    // Class-specific defaults after the common ones.
    virtual void subSetDatabaseDefaults(OdDbDatabase* db);
    // Appends a sub-entity that is in no database (made when missing: the
    // sequence end); the entity must be in a database.
    OdDbObjectId appendSubentity(OdDbEntity* subentity);

    // Puts a value of the AcDbEntity section in its usual place.
    void putEntityGroup(OdDxfGroup group);

private:
    // The record of the database's table (an OdDbDatabaseImpl::Table) that
    // the entity's name group of that code names, or defaultName without it.
    OdDbObjectId recordNamedBy(int table, int code, const QString& defaultName) const;
    QString nameSpelling(int code, const QString& defaultName) const;
};

// Opens each entity for write in turn and transforms it, with the same
// undo records, notifications and results as calling transformBy on each;
// the new groups of the common kinds (lines, circles, arcs, texts,
// lightweight polylines, points) bound to packed groups are worked out on
// several threads first. Entities that are not in a database are skipped.
void odDbTransformEntities(const OdDbObjectIdArray& ids, const OdGeMatrix3d& transform);

class OdDbCurve : public OdDbEntity
{
    ODRX_DECLARE_MEMBERS(OdDbCurve);

public:
    virtual bool isClosed() const;
    virtual bool isPeriodic() const;
    virtual OdResult getStartParam(double& startParam) const;
    virtual OdResult getEndParam(double& endParam) const;
    virtual OdResult getStartPoint(OdGePoint3d& startPoint) const;
    virtual OdResult getEndPoint(OdGePoint3d& endPoint) const;
    virtual OdResult getPointAtParam(double param, OdGePoint3d& pointOnCurve) const;
    virtual OdResult getParamAtPoint(const OdGePoint3d& pointOnCurve, double& param) const;
    virtual OdResult getDistAtParam(double param, double& dist) const;
    virtual OdResult getParamAtDist(double dist, double& param) const;
    virtual OdResult getDistAtPoint(const OdGePoint3d& pointOnCurve, double& dist) const;
    virtual OdResult getPointAtDist(double dist, OdGePoint3d& pointOnCurve) const;
    virtual OdResult getFirstDeriv(double param, OdGeVector3d& firstDeriv) const;
    virtual OdResult getFirstDeriv(const OdGePoint3d& pointOnCurve, OdGeVector3d& firstDeriv) const;
    virtual OdResult getSecondDeriv(double param, OdGeVector3d& secondDeriv) const;
    virtual OdResult getSecondDeriv(const OdGePoint3d& pointOnCurve, OdGeVector3d& secondDeriv) const;
    virtual OdResult getClosestPointTo(const OdGePoint3d& givenPoint, OdGePoint3d& pointOnCurve,
                                       bool extend = false) const;
    virtual OdResult getClosestPointTo(const OdGePoint3d& givenPoint, const OdGeVector3d& direction,
                                       OdGePoint3d& pointOnCurve, bool extend = false) const;
    virtual OdResult getArea(double& area) const;
};
typedef OdSmartPtr<OdDbCurve> OdDbCurvePtr;

// SEQEND: closes the sub-entities of a block reference or polyline.
class OdDbSequenceEnd : public OdDbEntity
{
    ODRX_DECLARE_MEMBERS(OdDbSequenceEnd);
};
typedef OdSmartPtr<OdDbSequenceEnd> OdDbSequenceEndPtr;
