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
    X(OdDbXline, OdDbCurve, Creatable, "XLINE", "ObjectDBX Classes")                               \
    X(OdDbRay, OdDbCurve, Creatable, "RAY", "ObjectDBX Classes")                                   \
    X(OdDbCircle, OdDbCurve, Creatable, "CIRCLE", "ObjectDBX Classes")                             \
    X(OdDbArc, OdDbCurve, Creatable, "ARC", "ObjectDBX Classes")                                   \
    X(OdDbEllipse, OdDbCurve, Creatable, "ELLIPSE", "ObjectDBX Classes")                           \
    X(OdDbPoint, OdDbEntity, Creatable, "POINT", "ObjectDBX Classes")                              \
    X(OdDbPolyline, OdDbCurve, Creatable, "LWPOLYLINE", "ObjectDBX Classes")                       \
    X(OdDbVertex, OdDbEntity, Abstract, "", "ObjectDBX Classes")                                   \
    X(OdDb3dPolylineVertex, OdDbVertex, Creatable, "VERTEX", "ObjectDBX Classes")                  \
    X(OdDbPolyFaceMeshVertex, OdDbVertex, Creatable, "VERTEX", "ObjectDBX Classes")                \
    X(OdDbPolygonMeshVertex, OdDbVertex, Creatable, "VERTEX", "ObjectDBX Classes")                 \
    X(OdDbFaceRecord, OdDbVertex, Creatable, "VERTEX", "ObjectDBX Classes")                        \
    X(OdDb2dVertex, OdDbVertex, Creatable, "VERTEX", "ObjectDBX Classes")                          \
    X(OdDb3dPolyline, OdDbCurve, Creatable, "POLYLINE", "ObjectDBX Classes")                       \
    X(OdDbPolyFaceMesh, OdDbEntity, Creatable, "POLYLINE", "ObjectDBX Classes")                    \
    X(OdDbPolygonMesh, OdDbEntity, Creatable, "POLYLINE", "ObjectDBX Classes")                     \
    X(OdDb2dPolyline, OdDbCurve, Creatable, "POLYLINE", "ObjectDBX Classes")                       \
    X(OdDbSpline, OdDbCurve, Creatable, "SPLINE", "ObjectDBX Classes")                             \
    X(OdDbText, OdDbEntity, Creatable, "TEXT", "ObjectDBX Classes")                                \
    X(OdDbAttributeDefinition, OdDbText, Creatable, "ATTDEF", "ObjectDBX Classes")                 \
    X(OdDbAttribute, OdDbText, Creatable, "ATTRIB", "ObjectDBX Classes")                           \
    X(OdDbMText, OdDbEntity, Creatable, "MTEXT", "ObjectDBX Classes")                              \
    X(OdDbBlockReference, OdDbEntity, Creatable, "INSERT", "ObjectDBX Classes")                    \
    X(OdDbMInsertBlock, OdDbBlockReference, Creatable, "", "ObjectDBX Classes")                    \
    X(OdDbTable, OdDbBlockReference, Creatable, "ACAD_TABLE", "ObjectDBX Classes")                 \
    X(OdDbDimension, OdDbEntity, Abstract, "", "ObjectDBX Classes")                                \
    X(OdDbAlignedDimension, OdDbDimension, Creatable, "DIMENSION", "ObjectDBX Classes")            \
    X(OdDb2LineAngularDimension, OdDbDimension, Creatable, "DIMENSION", "ObjectDBX Classes")       \
    X(OdDb3PointAngularDimension, OdDbDimension, Creatable, "DIMENSION", "ObjectDBX Classes")      \
    X(OdDbRadialDimension, OdDbDimension, Creatable, "DIMENSION", "ObjectDBX Classes")             \
    X(OdDbDiametricDimension, OdDbDimension, Creatable, "DIMENSION", "ObjectDBX Classes")          \
    X(OdDbOrdinateDimension, OdDbDimension, Creatable, "DIMENSION", "ObjectDBX Classes")           \
    X(OdDbRotatedDimension, OdDbDimension, Creatable, "DIMENSION", "ObjectDBX Classes")            \
    X(OdDbHatch, OdDbEntity, Creatable, "HATCH", "ObjectDBX Classes")                              \
    X(OdDbTrace, OdDbEntity, Creatable, "TRACE", "ObjectDBX Classes")                              \
    X(OdDbSolid, OdDbEntity, Creatable, "SOLID", "ObjectDBX Classes")                              \
    X(OdDbFace, OdDbEntity, Creatable, "3DFACE", "ObjectDBX Classes")                              \
    X(OdDbViewport, OdDbEntity, Creatable, "VIEWPORT", "ObjectDBX Classes")                        \
    X(OdDbRasterImage, OdDbEntity, Creatable, "IMAGE", "ISM")                                      \
    X(OdDbOle2Frame, OdDbEntity, Creatable, "OLE2FRAME", "ObjectDBX Classes")                      \
    X(OdDbMline, OdDbEntity, Creatable, "MLINE", "ObjectDBX Classes")                              \
    X(OdDbLeader, OdDbCurve, Creatable, "LEADER", "ObjectDBX Classes")                             \
    X(OdDbRegion, OdDbEntity, Creatable, "REGION", "ObjectDBX Classes")                            \
    X(OdDb3dSolid, OdDbEntity, Creatable, "3DSOLID", "ObjectDBX Classes")                          \
    X(OdDbBody, OdDbEntity, Creatable, "BODY", "ObjectDBX Classes")

namespace OdDbEntityClasses {

// The class for an entity read under a DXF name that several classes share,
// from its subclass markers or, in files without markers, its flags: which
// polyline or vertex, which dimension, a multiple insert. Null when the name
// is not one of those (the name alone decides).
OdRxClass* classForGroups(const QString& dxfName, const std::vector<OdDxfGroup>& groups);

} // namespace OdDbEntityClasses
