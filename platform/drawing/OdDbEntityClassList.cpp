/*
 * Chooses the runtime class of an entity whose DXF name is shared by several classes: polylines,
 * their vertices, dimensions and block inserts. classForGroups sends each of the four names to its
 * own chooser. A chooser looks for subclass markers first and only without a known one falls back
 * to numeric groups: the flags in group 70, or the row and column counts of an insert. Nothing is
 * stored between calls, so the answer depends on the name and the groups alone.
 */
#include "drawing/OdDbEntityClassList.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDxfGroup.h"

namespace {

// The first group of the code before any subclass marker that follows the
// entity's own markers; files without markers have their groups in one run.
const OdDxfGroup* firstOf(const std::vector<OdDxfGroup>& groups, int code)
{
    // Scans from the start of the list, so file order decides when a code occurs twice. The
    // pointer refers into the caller's vector and is valid only while that vector is unchanged.
    for (const OdDxfGroup& g : groups)
        if (g.code() == code)
            return &g;
    return nullptr;
}

// Compares the whole text of each 100 group, case included, so "AcDbPolygonMesh" is not found in
// an entity that only has "AcDbPolygonMeshVertex".
bool hasMarker(const std::vector<OdDxfGroup>& groups, const char* marker)
{
    for (const OdDxfGroup& g : groups)
        if (g.code() == 100 && g.toString() == QLatin1String(marker))
            return true;
    return false;
}

int flagsOf(const std::vector<OdDxfGroup>& groups)
{
    // The flags after the entity's own marker (AcDbEntity has no 70).
    const OdDxfGroup* g = firstOf(groups, 70);
    // A missing group 70 counts as 0, which leads each chooser to its last choice: 2D polyline, 2D
    // vertex or rotated dimension.
    return g ? int(g->toInt()) : 0;
}

OdRxClass* polylineClass(const std::vector<OdDxfGroup>& groups)
{
    if (hasMarker(groups, "AcDb3dPolyline"))
        return ODDB_CLASS_DESC(OdDb3dPolyline);
    if (hasMarker(groups, "AcDbPolyFaceMesh"))
        return ODDB_CLASS_DESC(OdDbPolyFaceMesh);
    if (hasMarker(groups, "AcDbPolygonMesh"))
        return ODDB_CLASS_DESC(OdDbPolygonMesh);
    if (hasMarker(groups, "AcDb2dPolyline"))
        return ODDB_CLASS_DESC(OdDb2dPolyline);
    // No known marker: the bits are tested from 64 down to 8, and the first one set wins. Flags of
    // 9 (8 + 1) fail the tests for 64 and 16 and give a 3D polyline; flags of 1 give a 2D
    // polyline.
    const int flags = flagsOf(groups);
    if (flags & 64)
        return ODDB_CLASS_DESC(OdDbPolyFaceMesh);
    if (flags & 16)
        return ODDB_CLASS_DESC(OdDbPolygonMesh);
    if (flags & 8)
        return ODDB_CLASS_DESC(OdDb3dPolyline);
    return ODDB_CLASS_DESC(OdDb2dPolyline);
}

OdRxClass* vertexClass(const std::vector<OdDxfGroup>& groups)
{
    if (hasMarker(groups, "AcDbFaceRecord"))
        return ODDB_CLASS_DESC(OdDbFaceRecord);
    if (hasMarker(groups, "AcDbPolyFaceMeshVertex"))
        return ODDB_CLASS_DESC(OdDbPolyFaceMeshVertex);
    if (hasMarker(groups, "AcDbPolygonMeshVertex"))
        return ODDB_CLASS_DESC(OdDbPolygonMeshVertex);
    if (hasMarker(groups, "AcDb3dPolylineVertex"))
        return ODDB_CLASS_DESC(OdDb3dPolylineVertex);
    if (hasMarker(groups, "AcDb2dVertex"))
        return ODDB_CLASS_DESC(OdDb2dVertex);
    // The pair 128 and 64 has to be tested before either bit alone. 192 (128 + 64) is a polyface
    // mesh vertex, 128 without 64 a face record, and 64 without 128 a polygon mesh vertex.
    const int flags = flagsOf(groups);
    if ((flags & 128) && (flags & 64))
        return ODDB_CLASS_DESC(OdDbPolyFaceMeshVertex);
    if (flags & 128)
        return ODDB_CLASS_DESC(OdDbFaceRecord);
    if (flags & 64)
        return ODDB_CLASS_DESC(OdDbPolygonMeshVertex);
    if (flags & 32)
        return ODDB_CLASS_DESC(OdDb3dPolylineVertex);
    return ODDB_CLASS_DESC(OdDb2dVertex);
}

OdRxClass* dimensionClass(const std::vector<OdDxfGroup>& groups)
{
    // Must come before the aligned test: in DXF a rotated dimension carries the
    // AcDbAlignedDimension marker too and would otherwise be taken for an aligned one.
    if (hasMarker(groups, "AcDbRotatedDimension"))
        return ODDB_CLASS_DESC(OdDbRotatedDimension);
    if (hasMarker(groups, "AcDbAlignedDimension"))
        return ODDB_CLASS_DESC(OdDbAlignedDimension);
    if (hasMarker(groups, "AcDb2LineAngularDimension"))
        return ODDB_CLASS_DESC(OdDb2LineAngularDimension);
    if (hasMarker(groups, "AcDb3PointAngularDimension"))
        return ODDB_CLASS_DESC(OdDb3PointAngularDimension);
    if (hasMarker(groups, "AcDbDiametricDimension"))
        return ODDB_CLASS_DESC(OdDbDiametricDimension);
    if (hasMarker(groups, "AcDbRadialDimension"))
        return ODDB_CLASS_DESC(OdDbRadialDimension);
    if (hasMarker(groups, "AcDbOrdinateDimension"))
        return ODDB_CLASS_DESC(OdDbOrdinateDimension);
    // Only the low three bits hold the kind; higher bits are masked off. 162 (128 + 32 + 2) gives
    // 2, a two-line angular dimension. 0 and the unlisted 7 give a rotated dimension.
    switch (flagsOf(groups) & 7) {
    case 1:
        return ODDB_CLASS_DESC(OdDbAlignedDimension);
    case 2:
        return ODDB_CLASS_DESC(OdDb2LineAngularDimension);
    case 3:
        return ODDB_CLASS_DESC(OdDbDiametricDimension);
    case 4:
        return ODDB_CLASS_DESC(OdDbRadialDimension);
    case 5:
        return ODDB_CLASS_DESC(OdDb3PointAngularDimension);
    case 6:
        return ODDB_CLASS_DESC(OdDbOrdinateDimension);
    default:
        return ODDB_CLASS_DESC(OdDbRotatedDimension);
    }
}

OdRxClass* insertClass(const std::vector<OdDxfGroup>& groups)
{
    if (hasMarker(groups, "AcDbMInsertBlock"))
        return ODDB_CLASS_DESC(OdDbMInsertBlock);
    // This marker settles the matter before the counts are looked at, so an insert that has it
    // stays a plain reference whatever its groups 70 and 71 say.
    if (hasMarker(groups, "AcDbBlockReference"))
        return ODDB_CLASS_DESC(OdDbBlockReference);
    // Old files: more than one row or column makes a multiple insert.
    for (const OdDxfGroup& g : groups)
        if ((g.code() == 70 || g.code() == 71) && g.toInt() > 1)
            return ODDB_CLASS_DESC(OdDbMInsertBlock);
    return ODDB_CLASS_DESC(OdDbBlockReference);
}

} // namespace

namespace OdDbEntityClasses {

OdRxClass* classForGroups(const QString& dxfName, const std::vector<OdDxfGroup>& groups)
{
    // Runs before any class descriptor is returned, for unshared names as well.
    OdDbClasses::ensure();
    if (dxfName == QLatin1String("POLYLINE"))
        return polylineClass(groups);
    if (dxfName == QLatin1String("VERTEX"))
        return vertexClass(groups);
    if (dxfName == QLatin1String("DIMENSION"))
        return dimensionClass(groups);
    if (dxfName == QLatin1String("INSERT"))
        return insertClass(groups);
    return nullptr;
}

bool sharesDxfName(const QString& dxfName)
{
    // Keep these names in step with the tests in classForGroups: a name added there but not here
    // would be reported as settled by the name alone.
    return dxfName == QLatin1String("POLYLINE") || dxfName == QLatin1String("VERTEX")
        || dxfName == QLatin1String("DIMENSION") || dxfName == QLatin1String("INSERT");
}

} // namespace OdDbEntityClasses
