#pragma once

// The entity classes beyond the line, in registration order (a parent before
// its children), chained into ODDB_CLASS_LIST. Several classes share a DXF
// name (the polylines and their vertices, the dimensions, the block
// references); the last one listed with a name is what the name alone gives,
// and OdDbEntityClasses::classForGroups picks the right one from an
// entity's groups. A multiple insert is listed without its name (INSERT) so
// that the name alone means a block reference; it gives the name itself.
//
// X(class, parent, Creatable or Abstract, "DXF name", "application name")

#include <QString>

#include <vector>

class OdDxfGroup;
class OdRxClass;

#define ODDB_ENTITY_CLASS_LIST(X)                                                                   \
    X(OdDbXline, OdDbCurve, Creatable, "XLINE", "Drawing Library Classes")                               \
    X(OdDbRay, OdDbCurve, Creatable, "RAY", "Drawing Library Classes")                                   \
    X(OdDbCircle, OdDbCurve, Creatable, "CIRCLE", "Drawing Library Classes")                             \
    X(OdDbArc, OdDbCurve, Creatable, "ARC", "Drawing Library Classes")                                   \
    X(OdDbEllipse, OdDbCurve, Creatable, "ELLIPSE", "Drawing Library Classes")                           \
    X(OdDbPoint, OdDbEntity, Creatable, "POINT", "Drawing Library Classes")                              \
    X(OdDbPolyline, OdDbCurve, Creatable, "LWPOLYLINE", "Drawing Library Classes")                       \
    X(OdDbVertex, OdDbEntity, Abstract, "", "Drawing Library Classes")                                   \
    X(OdDb3dPolylineVertex, OdDbVertex, Creatable, "VERTEX", "Drawing Library Classes")                  \
    X(OdDbPolyFaceMeshVertex, OdDbVertex, Creatable, "VERTEX", "Drawing Library Classes")                \
    X(OdDbPolygonMeshVertex, OdDbVertex, Creatable, "VERTEX", "Drawing Library Classes")                 \
    X(OdDbFaceRecord, OdDbVertex, Creatable, "VERTEX", "Drawing Library Classes")                        \
    X(OdDb2dVertex, OdDbVertex, Creatable, "VERTEX", "Drawing Library Classes")                          \
    X(OdDb3dPolyline, OdDbCurve, Creatable, "POLYLINE", "Drawing Library Classes")                       \
    X(OdDbPolyFaceMesh, OdDbEntity, Creatable, "POLYLINE", "Drawing Library Classes")                    \
    X(OdDbPolygonMesh, OdDbEntity, Creatable, "POLYLINE", "Drawing Library Classes")                     \
    X(OdDb2dPolyline, OdDbCurve, Creatable, "POLYLINE", "Drawing Library Classes")                       \
    X(OdDbSpline, OdDbCurve, Creatable, "SPLINE", "Drawing Library Classes")                             \
    X(OdDbText, OdDbEntity, Creatable, "TEXT", "Drawing Library Classes")                                \
    X(OdDbAttributeDefinition, OdDbText, Creatable, "ATTDEF", "Drawing Library Classes")                 \
    X(OdDbAttribute, OdDbText, Creatable, "ATTRIB", "Drawing Library Classes")                           \
    X(OdDbMText, OdDbEntity, Creatable, "MTEXT", "Drawing Library Classes")                              \
    X(OdDbBlockReference, OdDbEntity, Creatable, "INSERT", "Drawing Library Classes")                    \
    X(OdDbMInsertBlock, OdDbBlockReference, Creatable, "", "Drawing Library Classes")                    \
    X(OdDbTable, OdDbBlockReference, Creatable, "ACAD_TABLE", "Drawing Library Classes")                 \
    X(OdDbDimension, OdDbEntity, Abstract, "", "Drawing Library Classes")                                \
    X(OdDbAlignedDimension, OdDbDimension, Creatable, "DIMENSION", "Drawing Library Classes")            \
    X(OdDb2LineAngularDimension, OdDbDimension, Creatable, "DIMENSION", "Drawing Library Classes")       \
    X(OdDb3PointAngularDimension, OdDbDimension, Creatable, "DIMENSION", "Drawing Library Classes")      \
    X(OdDbRadialDimension, OdDbDimension, Creatable, "DIMENSION", "Drawing Library Classes")             \
    X(OdDbDiametricDimension, OdDbDimension, Creatable, "DIMENSION", "Drawing Library Classes")          \
    X(OdDbOrdinateDimension, OdDbDimension, Creatable, "DIMENSION", "Drawing Library Classes")           \
    X(OdDbRotatedDimension, OdDbDimension, Creatable, "DIMENSION", "Drawing Library Classes")            \
    X(OdDbHatch, OdDbEntity, Creatable, "HATCH", "Drawing Library Classes")                              \
    X(OdDbTrace, OdDbEntity, Creatable, "TRACE", "Drawing Library Classes")                              \
    X(OdDbSolid, OdDbEntity, Creatable, "SOLID", "Drawing Library Classes")                              \
    X(OdDbFace, OdDbEntity, Creatable, "3DFACE", "Drawing Library Classes")                              \
    X(OdDbViewport, OdDbEntity, Creatable, "VIEWPORT", "Drawing Library Classes")                        \
    X(OdDbRasterImage, OdDbEntity, Creatable, "IMAGE", "ISM")                                      \
    X(OdDbWipeout, OdDbRasterImage, Creatable, "WIPEOUT", "WipeOut")                               \
    X(OdDbUnderlayReference, OdDbEntity, Abstract, "", "Drawing Library Classes")                       \
    X(OdDbPdfUnderlayReference, OdDbUnderlayReference, Creatable, "PDFUNDERLAY", "Drawing Library Classes")\
    X(OdDbDgnReference, OdDbUnderlayReference, Creatable, "DGNUNDERLAY", "Drawing Library Classes")     \
    X(OdDbOle2Frame, OdDbEntity, Creatable, "OLE2FRAME", "Drawing Library Classes")                      \
    X(OdDbMline, OdDbEntity, Creatable, "MLINE", "Drawing Library Classes")                              \
    X(OdDbLeader, OdDbCurve, Creatable, "LEADER", "Drawing Library Classes")                             \
    X(OdDbRegion, OdDbEntity, Creatable, "REGION", "Drawing Library Classes")                            \
    X(OdDb3dSolid, OdDbEntity, Creatable, "3DSOLID", "Drawing Library Classes")                          \
    X(OdDbBody, OdDbEntity, Creatable, "BODY", "Drawing Library Classes")

namespace OdDbEntityClasses {

// The class for an entity read under a DXF name that several classes share,
// from its subclass markers or, in files without markers, its flags: which
// polyline or vertex, which dimension, a multiple insert. Null when the name
// is not one of those (the name alone decides).
OdRxClass* classForGroups(const QString& dxfName, const std::vector<OdDxfGroup>& groups);
// Whether classForGroups may answer for that name: false when the name
// alone gives the class of every entity of it.
bool sharesDxfName(const QString& dxfName);

} // namespace OdDbEntityClasses
