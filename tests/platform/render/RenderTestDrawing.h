/*
 * Fills an in-memory drawing database with entities, layers, line types and blocks in a call or
 * two each. The entity helpers of the struct create an object, set its geometry and pass it to one
 * shared routine that puts it in model space. The symbol helpers add a record to its table instead
 * and return an id, so a layer or block must be made before the entity that refers to it. The free
 * functions make loose entities, meant for the contents of a block.
 */
#pragma once

// Building small drawings for the render library's tests.

#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"

#include <initializer_list>

namespace RenderTest {

struct Drawing
{
    // Each instance owns its own database; the ids the helpers return belong to it. Creation must
    // supply model space and the symbol tables, because the helpers open them without making them.
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);

    // Takes a bare pointer, so the caller's smart pointer has to hold the entity until this
    // returns.
    OdDbObjectId Append(OdDbEntity* entity, int colour = -1, const OdDbObjectId& layer = OdDbObjectId())
    {
        // A negative colour leaves the entity's own setting alone. Zero is set, being a real index
        // (by block): -1 skips the call, 0 and 1 make it.
        if (colour >= 0)
            entity->setColorIndex(OdInt16(colour));
        if (!layer.isNull())
            entity->setLayer(layer);
        OdDbBlockTableRecordPtr modelSpace = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        return modelSpace->appendOdDbEntity(entity);
    }

    OdDbObjectId Line(const OdGePoint3d& from, const OdGePoint3d& to, int colour = -1,
                      const OdDbObjectId& layer = OdDbObjectId())
    {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(from);
        line->setEndPoint(to);
        return Append(line.get(), colour, layer);
    }

    OdDbObjectId Circle(const OdGePoint3d& center, double radius, int colour = -1)
    {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(center);
        circle->setRadius(radius);
        return Append(circle.get(), colour);
    }

    // The angles are in radians and run counter-clockwise, so 0 to M_PI is the upper half circle.
    OdDbObjectId Arc(const OdGePoint3d& center, double radius, double start, double end, int colour = -1)
    {
        OdDbArcPtr arc = OdDbArc::createObject();
        arc->setCenter(center);
        arc->setRadius(radius);
        arc->setStartAngle(start);
        arc->setEndAngle(end);
        return Append(arc.get(), colour);
    }

    OdDbObjectId Text(const OdGePoint3d& position, double height, const char* text, int colour = -1)
    {
        OdDbTextPtr entity = OdDbText::createObject();
        entity->setPosition(position);
        entity->setHeight(height);
        entity->setTextString(OdString(text));
        return Append(entity.get(), colour);
    }

    OdDbObjectId Point(const OdGePoint3d& position, int colour = -1)
    {
        OdDbPointPtr point = OdDbPoint::createObject();
        point->setPosition(position);
        return Append(point.get(), colour);
    }

    // A line type of dash lengths (positive dashes, negative gaps).
    OdDbObjectId Linetype(const char* name, std::initializer_list<double> lengths)
    {
        OdDbSymbolTablePtr linetypes = db->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
        OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
        linetype->setName(OdString(name));
        OdArray<double> dashes;
        for (double length : lengths)
            dashes.push_back(length);
        linetype->setDashes(dashes);
        // The line type is only registered here; no layer or entity uses it until the test assigns
        // the returned id.
        return linetypes->add(linetype);
    }

    OdDbObjectId Layer(const char* name, int colour, bool off = false, bool frozen = false)
    {
        OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OdString(name));
        // Set as given: a negative colour is not skipped here as it is in Append().
        layer->setColorIndex(OdInt16(colour));
        layer->setIsOff(off);
        layer->setIsFrozen(frozen);
        return layers->add(layer);
    }

    // A block of the entities, placed nowhere yet.
    OdDbObjectId Block(const char* name, std::initializer_list<OdDbEntityPtr> entities)
    {
        OdDbSymbolTablePtr table = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OdString(name));
        // The record joins the table before it gets its entities, and the id from this call is
        // what Insert() takes.
        const OdDbObjectId id = table->add(block);
        for (const OdDbEntityPtr& e : entities)
            block->appendOdDbEntity(e);
        return id;
    }

    OdDbObjectId Insert(const OdDbObjectId& block, const OdGePoint3d& position, double scale, int colour = -1)
    {
        OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
        reference->setBlockTableRecord(block);
        reference->setPosition(position);
        // One factor for all three axes keeps circles round: at scale 2 and position (10, 0, 0), a
        // block's point (1, 0, 0) lands at (12, 0, 0).
        reference->setScaleFactors(OdGeScale3d(scale, scale, scale));
        return Append(reference.get(), colour);
    }
};

// The line belongs to no database yet, so Block() can append it to its record; one already put in
// model space by Drawing::Line() would not do. The colour is required and set unconditionally.
inline OdDbEntityPtr NewLine(const OdGePoint3d& from, const OdGePoint3d& to, int colour)
{
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    line->setColorIndex(OdInt16(colour));
    return line;
}

inline OdDbEntityPtr NewCircle(const OdGePoint3d& center, double radius, int colour)
{
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(center);
    circle->setRadius(radius);
    circle->setColorIndex(OdInt16(colour));
    return circle;
}

} // namespace RenderTest
