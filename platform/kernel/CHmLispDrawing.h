#pragma once

// What the LISP engine asks of its document's drawing for the entity,
// selection-set, table and environment functions of the language. The add-on
// interface answers it with the code of its own operations, so a LISP routine
// and an add-on module see one drawing alike.
//
// Entities are named by their object ids; selection sets are objects the
// engine keeps in its values and hands back. A group-coded list is a chain
// whose items carry the DXF group code as their type and a value of the kind
// that code holds (an entity's list as the drawing keeps it, a filter, a table
// record). Results: 5100 done, -5001 refused or none, -5002 cancelled.

#include "drawing/OdDbObjectId.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdRxObject.h"

#include <QString>

#include <cstdint>

class CHmLispDrawing
{
public:
    enum { kDone = 5100, kRefused = -5001, kCancelled = -5002 };

    virtual ~CHmLispDrawing() = default;

    // The entity's list; with applications (a chain of names) its extended
    // data of those applications too. Null for no such entity.
    virtual OdResBufPtr EntGet(const OdDbObjectId& id, const OdResBuf* applications) = 0;
    // Changes the entity the list's -1 group names.
    virtual int EntMod(const OdResBuf* list) = 0;
    // Makes an entity (or the objects of a complex one) from the list; made
    // receives the new object.
    virtual int EntMake(const OdResBuf* list, OdDbObjectId& made) = 0;
    // Erases the entity, or brings it back when it is erased.
    virtual int EntDel(const OdDbObjectId& id) = 0;
    // The entity after id (null id: the first) of the current space.
    virtual int EntNext(const OdDbObjectId& id, OdDbObjectId& next) = 0;
    virtual int EntLast(OdDbObjectId& last) = 0;
    virtual int HandEnt(const QString& handle, OdDbObjectId& id) = 0;

    // A selection by mode (empty: the user selects). points holds what the
    // mode reads: one or two points for a window, crossing or a pick, the
    // points of a polygon or a fence. filter may be null.
    virtual int SsGet(const QString& mode, const OdResBuf* points, const OdResBuf* filter, OdRxObjectPtr& set) = 0;
    virtual int SsLength(const OdRxObject* set, int32_t& count) = 0;
    virtual int SsName(const OdRxObject* set, int32_t index, OdDbObjectId& id) = 0;
    // Adds the entity (null: none) to the set (null: a new one); out is the set.
    virtual int SsAdd(const OdDbObjectId& id, const OdRxObject* set, OdRxObjectPtr& out) = 0;
    virtual int SsDel(const OdDbObjectId& id, const OdRxObject* set) = 0;
    virtual int SsMemb(const OdDbObjectId& id, const OdRxObject* set) = 0;
    // Makes the set (null: none) the document's pick-first set.
    virtual int SsSetFirst(const OdRxObject* set) = 0;

    // The next record of a symbol table, or the record of a name; null for none.
    virtual OdResBufPtr TblNext(const QString& table, bool rewind) = 0;
    virtual OdResBufPtr TblSearch(const QString& table, const QString& name, bool next) = 0;

    // A value kept with the user's settings: a key "APPDATA/section/name"
    // addresses the environment file as add-ons do, any other key a value of
    // the user's own. A value is read whole. Refused with why (translated)
    // saying what kept it: a key the file cannot hold, a value too long, a
    // file that cannot be read or written; why stays empty for a value that
    // is not there.
    virtual int GetEnv(const QString& key, QString& value, QString& why) = 0;
    virtual int SetEnv(const QString& key, const QString& value, QString& why) = 0;

    // Distances and angles as text and back, in the drawing's units: a mode
    // or precision of -1 takes the drawing's (LUNITS, LUPREC, AUNITS,
    // AUPREC). Angles are in radians.
    virtual int RealToString(double value, int mode, int precision, QString& text) = 0;
    virtual int AngleToString(double angle, int mode, int precision, QString& text) = 0;
    virtual int StringToDistance(const QString& text, int mode, double& value) = 0;
    virtual int StringToAngle(const QString& text, int mode, double& angle) = 0;

    // The point (a displacement when asked) from one coordinate system into
    // another. Each system is one item: a 16-bit code (0 the world, 1 the
    // current user system, 2 the view's display, 3 the sheet's), an entity
    // (its own system) or a 3-D vector (the system of that normal).
    virtual int Trans(const OdGePoint3d& point, const OdResBuf* from, const OdResBuf* to, bool displacement,
                      OdGePoint3d& out) = 0;
    // The point the object snap modes ("end,mid", ...) find near the point
    // in the current view; both in the current user system.
    virtual int Osnap(const OdGePoint3d& point, const QString& modes, OdGePoint3d& out) = 0;
};
