#pragma once

// What a view draws of entities this library keeps as proxies (their groups
// as the file gave them, written back unchanged): a subdivision mesh (MESH)
// by the faces of its first level, a multileader (MULTILEADER) by its
// context data, and the dimensions kept so (ARC_DIMENSION,
// LARGE_RADIAL_DIMENSION) by their blocks. Each reads the entity's groups
// by the meaning the DXF reference gives their codes, and answers false
// (nothing to draw) where they do not hold together.

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

class OdDbEntity;

// A mesh's vertices and faces, level 0 (AcDbSubDMesh: 92 vertex count, 10
// each vertex, 93 the face list's size, 90 its items: each face's vertex
// count, then its vertices' numbers).
struct OdDbMeshShape
{
    std::vector<OdGePoint3d> vertices;
    // Each face's vertex numbers, each within vertices.
    std::vector<std::vector<uint32_t>> faces;
};
bool odDbReadMeshShape(const OdDbEntity& entity, OdDbMeshShape& mesh);

// A multileader as its context data (300 "CONTEXT_DATA{" to 301) places it,
// with the entity's own leader settings. Colours are raw colour values
// (an OdCmEntityColor's), points and vectors in the world.
struct OdDbMLeaderShape
{
    struct Line
    {
        // From the arrow's end on (10 each, LEADER_LINE{ ... }).
        std::vector<OdGePoint3d> vertices;
        OdUInt32 colour = 0xC1000000u; // 92
    };
    struct Leader
    {
        std::vector<Line> lines;       // 304 "LEADER_LINE{" to 305
        bool hasLastPoint = false;     // 290
        OdGePoint3d lastPoint;         // 10: where the lines end at the landing
        OdGeVector3d dogleg = OdGeVector3d::kXAxis; // 11
        double doglegLength = 0.0;     // 40
        bool horizontal = true;        // 271: 0 the content beside the landing, 1 above or below
    };
    std::vector<Leader> leaders;       // 302 "LEADER{" to 303
    double scale = 1.0;                // context 40
    double arrowSize = 0.0;            // context 140, scaled
    // The entity's own: 170 leader type (0 none, 1 straight, 2 spline), 91
    // its colour, 290 landing shown, 291 dogleg shown, 342 the arrow's block.
    int leaderType = 1;
    OdUInt32 leaderColour = 0xC1000000u;
    bool landing = true;
    bool dogleg = true;
    OdDbObjectId arrowBlock;

    // Text content (context 290 = 1): 304 the text, 11 its normal, 340 its
    // style, 12 where it stands, 13 its direction, 41 its height (context,
    // scaled), 43 its width, 45 its line spacing, 90 its colour, 171 its
    // attachment point.
    bool hasText = false;
    QString text;
    OdGeVector3d textNormal = OdGeVector3d::kZAxis;
    OdDbObjectId textStyle;
    OdGePoint3d textLocation;
    OdGeVector3d textDirection = OdGeVector3d::kXAxis;
    double textHeight = 0.0;
    double textWidth = 0.0;
    double lineSpacing = 1.0;
    OdUInt32 textColour = 0xC1000000u;
    int attachment = 1;

    // Block content (context 296 = 1): 341 the block, 14 its normal, 15
    // where it stands, 16 its scale, 46 its rotation (radians), 93 its
    // colour.
    bool hasBlock = false;
    OdDbObjectId block;
    OdGeVector3d blockNormal = OdGeVector3d::kZAxis;
    OdGePoint3d blockPosition;
    OdGeVector3d blockScale = OdGeVector3d(1.0, 1.0, 1.0);
    double blockRotation = 0.0;
    OdUInt32 blockColour = 0xC1000000u;
};
bool odDbReadMLeaderShape(const OdDbEntity& entity, OdDbMLeaderShape& shape);

// The block a dimension kept as a proxy draws itself with (2 in its
// AcDbDimension section); null when it names none the drawing has.
OdDbObjectId odDbProxyDimensionBlock(const OdDbEntity& entity);

// The DXF name a proxy entity was read under ("MESH"); empty for any other
// entity.
QString odDbProxyDxfName(const OdDbEntity& entity);
