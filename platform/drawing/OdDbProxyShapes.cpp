/*
 * Reads what a view needs to draw a mesh, a multileader or a dimension straight from the DXF
 * groups of an entity. Each reader finds the section under its subclass marker with shapeSection
 * and then walks that range from front to back, as the meaning of a code depends on where it
 * stands. The mesh and multileader readers clear their output first, but a false answer can leave
 * it partly filled, so it must not be used then. Handles become ids through the entity's own
 * database.
 */
#include "drawing/OdDbProxyShapes.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntityUtil.h"
#include "drawing/OdDbHandle.h"
#include "drawing/OdDbProxy.h"

#include <cmath>

namespace {

// The groups of the entity's shapeSection under the marker: [begin, end), up to
// the next marker or the extended data. False when it has none.
bool shapeSection(const OdDxfGroupList& list, const char* marker, size_t& begin, size_t& end)
{
    const QLatin1String name(marker);
    for (size_t i = 0; i < list.size(); ++i) {
        // Group 1001 opens the extended data, whose groups belong to applications, so the search
        // ends there.
        if (list[i].code() == 1001)
            return false;
        if (list[i].code() != 100 || list[i].toString() != name)
            continue;
        begin = i + 1;
        end = begin;
        while (end < list.size() && list[end].code() != 100 && list[end].code() != 1001)
            ++end;
        return true;
    }
    return false;
}

OdGePoint3d shapePoint(const OdDxfGroup& g)
{
    return OdGePoint3d(g.x(), g.y(), g.z());
}

OdGeVector3d shapeVector(const OdDxfGroup& g)
{
    return OdGeVector3d(g.x(), g.y(), g.z());
}

bool finitePoint(const OdGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Gives a null id for handle 0 or for an entity that is in no database.
OdDbObjectId shapeHandleId(const OdDbEntity& entity, const OdDxfGroup& g)
{
    OdDbDatabase* db = entity.database();
    const OdUInt64 handle = g.toHandle();
    return db && handle ? db->getOdDbObjectId(OdDbHandle(handle)) : OdDbObjectId();
}

bool isBraceText(const OdDxfGroup& g, const char* text)
{
    return g.kind() == OdDxfGroup::Kind::String && g.toString() == QLatin1String(text);
}

} // namespace

QString odDbProxyDxfName(const OdDbEntity& entity)
{
    const OdDbProxyEntity* proxy = dynamic_cast<const OdDbProxyEntity*>(&entity);
    return proxy ? QString(proxy->originalDxfName()).toUpper() : QString();
}

bool odDbReadMeshShape(const OdDbEntity& entity, OdDbMeshShape& mesh)
{
    mesh = OdDbMeshShape();
    const OdDxfGroupList& list = entity.groups();
    size_t begin = 0;
    size_t end = 0;
    if (!shapeSection(list, "AcDbSubDMesh", begin, end))
        return false;
    size_t i = begin;
    while (i < end && list[i].code() != 92)
        ++i;
    if (i >= end)
        return false;
    const int64_t count = list[i++].toInt();
    // A count larger than the groups left is refused before any vertex is read, so the loop below
    // can index list[i] without testing end.
    if (count <= 0 || int64_t(end - i) < count)
        return false;
    for (int64_t k = 0; k < count; ++k, ++i) {
        // One vertex of another code or with a non-finite coordinate fails the whole mesh:
        // skipping it would shift the numbers the faces refer to.
        if (list[i].code() != 10 || list[i].kind() != OdDxfGroup::Kind::Point || !finitePoint(shapePoint(list[i])))
            return false;
        mesh.vertices.push_back(shapePoint(list[i]));
    }
    while (i < end && list[i].code() != 93)
        ++i;
    if (i >= end)
        return false;
    // The face list: as many items (90) as 93 says, each face its count
    // and then its vertices.
    int64_t items = list[i++].toInt();
    // items counts the 90 groups still due, the faces' own counts included. With 93 = 9 and the
    // items 4 0 1 2 3 3 0 1 2, the first face takes it from 9 to 4 and the second from 4 to 0. A
    // group of another code ends the list early, and the faces read so far are kept.
    while (items > 0 && i < end && list[i].code() == 90) {
        const int64_t corners = list[i++].toInt();
        --items;
        if (corners < 0 || corners > items)
            return false;
        std::vector<uint32_t> face;
        for (int64_t c = 0; c < corners; ++c, ++i, --items) {
            if (i >= end || list[i].code() != 90)
                return false;
            const int64_t vertex = list[i].toInt();
            if (vertex < 0 || vertex >= count)
                return false;
            face.push_back(uint32_t(vertex));
        }
        // A face of fewer than two corners has no edge to draw and is dropped.
        if (face.size() >= 2)
            mesh.faces.push_back(std::move(face));
    }
    return !mesh.faces.empty();
}

// Steps through the groups as a state machine: level says which braces the current group is
// inside, and content whether the context is giving text or block data. The codes repeat, so
// neither can be left out: 40 is the scale in the context but the dogleg's length in a leader, and
// 290 is the landing, the text flag or the last point's flag depending on the level.
bool odDbReadMLeaderShape(const OdDbEntity& entity, OdDbMLeaderShape& shape)
{
    shape = OdDbMLeaderShape();
    const OdDxfGroupList& list = entity.groups();
    size_t begin = 0;
    size_t end = 0;
    if (!shapeSection(list, "AcDbMLeader", begin, end))
        return false;
    enum Level { kEntity, kContext, kLeader, kLine } level = kEntity;
    enum Content { kNone, kText, kBlock } content = kNone;
    bool contextRead = false;
    for (size_t i = begin; i < end; ++i) {
        const OdDxfGroup& g = list[i];
        const int code = g.code();
        switch (level) {
        case kEntity:
            if (code == 300 && isBraceText(g, "CONTEXT_DATA{")) {
                level = kContext;
                continue;
            }
            // The entity's own leader settings follow its context data.
            if (!contextRead)
                continue;
            if (code == 170)
                shape.leaderType = int(g.toInt());
            else if (code == 91)
                shape.leaderColour = OdUInt32(g.toInt());
            else if (code == 290)
                shape.landing = g.toInt() != 0;
            else if (code == 291)
                shape.dogleg = g.toInt() != 0;
            else if (code == 342)
                shape.arrowBlock = shapeHandleId(entity, g);
            continue;
        case kContext:
            // The start of a leader and the end of the context are tested ahead of the content, so
            // text or block data cannot swallow them.
            if (code == 302 && isBraceText(g, "LEADER{")) {
                shape.leaders.emplace_back();
                level = kLeader;
                // Cleared so that codes after the leader's end are read as the context's, not as
                // more text or block data.
                content = kNone;
                continue;
            }
            if (code == 301) {
                level = kEntity;
                contextRead = true;
                continue;
            }
            if (content == kText) {
                // A continue here goes on to the next group and stays in the text, while break
                // only leaves this inner switch. A code that is not the text's therefore ends the
                // content and is then tried below as one of the context: 296 = 1 after text ends
                // it and starts the block content.
                switch (code) {
                case 304: shape.text = g.toString(); continue;
                case 11: shape.textNormal = shapeVector(g); continue;
                case 340: shape.textStyle = shapeHandleId(entity, g); continue;
                case 12: shape.textLocation = shapePoint(g); continue;
                case 13: shape.textDirection = shapeVector(g); continue;
                case 43: shape.textWidth = g.toDouble(); continue;
                case 45: shape.lineSpacing = g.toDouble(); continue;
                case 90: shape.textColour = OdUInt32(g.toInt()); continue;
                case 171: shape.attachment = int(g.toInt()); continue;
                case 42: case 44: case 91: case 92: case 141: case 142: case 143: case 144: case 170: case 172:
                case 173: case 291: case 292: case 293: case 294: case 295:
                    continue;
                default:
                    content = kNone;
                    break;
                }
            } else if (content == kBlock) {
                switch (code) {
                case 341: shape.block = shapeHandleId(entity, g); continue;
                case 14: shape.blockNormal = shapeVector(g); continue;
                case 15: shape.blockPosition = shapePoint(g); continue;
                case 16: shape.blockScale = shapeVector(g); continue;
                case 46: shape.blockRotation = g.toDouble(); continue;
                case 93: shape.blockColour = OdUInt32(g.toInt()); continue;
                case 47:
                    continue;
                default:
                    content = kNone;
                    break;
                }
            }
            if (code == 40)
                shape.scale = g.toDouble();
            else if (code == 41)
                shape.textHeight = g.toDouble();
            else if (code == 140)
                shape.arrowSize = g.toDouble();
            else if (code == 290 && g.toInt() == 1) {
                shape.hasText = true;
                content = kText;
            } else if (code == 296 && g.toInt() == 1) {
                shape.hasBlock = true;
                content = kBlock;
            }
            continue;
        case kLeader: {
            // This level is entered only after a leader has been appended, so back() has an
            // element; the line level below relies on the same order.
            OdDbMLeaderShape::Leader& leader = shape.leaders.back();
            if (code == 304 && isBraceText(g, "LEADER_LINE{")) {
                leader.lines.emplace_back();
                level = kLine;
            } else if (code == 303) {
                level = kContext;
            } else if (code == 290) {
                leader.hasLastPoint = g.toInt() != 0;
            } else if (code == 10) {
                leader.lastPoint = shapePoint(g);
            } else if (code == 11) {
                leader.dogleg = shapeVector(g);
            } else if (code == 40) {
                leader.doglegLength = g.toDouble();
            } else if (code == 271) {
                leader.horizontal = g.toInt() == 0;
            }
            continue;
        }
        case kLine: {
            OdDbMLeaderShape::Line& line = shape.leaders.back().lines.back();
            if (code == 305)
                level = kLeader;
            else if (code == 10 && finitePoint(shapePoint(g)))
                line.vertices.push_back(shapePoint(g));
            else if (code == 92)
                line.colour = OdUInt32(g.toInt());
            continue;
        }
        }
    }
    // Context data that never reaches its 301 is refused. Leaders are not required: text or a
    // block alone is enough to draw.
    if (!contextRead || !std::isfinite(shape.scale))
        return false;
    return !shape.leaders.empty() || shape.hasText || shape.hasBlock;
}

// The first non-empty name in group 2 decides. Without a database there is no block table to look
// in, and the id is null.
OdDbObjectId odDbProxyDimensionBlock(const OdDbEntity& entity)
{
    const OdDxfGroupList& list = entity.groups();
    size_t begin = 0;
    size_t end = 0;
    OdDbDatabase* db = entity.database();
    if (!db || !shapeSection(list, "AcDbDimension", begin, end))
        return OdDbObjectId();
    for (size_t i = begin; i < end; ++i)
        if (list[i].code() == 2 && !list[i].toString().isEmpty())
            return OdDbEntityUtil::recordId(db->getBlockTableId(), OdString(list[i].toString()));
    return OdDbObjectId();
}
