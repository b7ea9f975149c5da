#pragma once

// Selection sets: the objects a selection request returns, each with the way
// it was selected. OdDbSelectionSet::createObject gives the library's own set;
// the application's selection engine implements the same interface.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdRxObject.h"

class OdDbDatabase;

// How one object came into a set.
class OdDbSelectionMethod : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdDbSelectionMethod);

public:
    enum Mode {
        kUnknown = 0,
        kByPoint,
        kByWindow,
        kByCrossing,
        kByFence,
        kByWindowPolygon,
        kByCrossingPolygon,
        kByPrevious,
        kByLast,
        kByAll,
        kByPickfirst,
        kByProgram
    };
    static OdSmartPtr<OdDbSelectionMethod> createObject(Mode mode);

    OdDbSelectionMethod() = default;
    explicit OdDbSelectionMethod(Mode mode) : m_mode(mode) {}
    virtual Mode mode() const { return m_mode; }

private:
    Mode m_mode = kUnknown;
};
typedef OdSmartPtr<OdDbSelectionMethod> OdDbSelectionMethodPtr;

class OdSelectionSetIterator : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdSelectionSetIterator);

public:
    virtual bool done() const = 0;
    // False when the walk has now finished.
    virtual bool next() = 0;
    virtual OdDbObjectId objectId() const = 0;
    // Null when the set was not told.
    virtual OdDbSelectionMethodPtr method() const = 0;
};
typedef OdSmartPtr<OdSelectionSetIterator> OdSelectionSetIteratorPtr;

class OdSelectionSet : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdSelectionSet);

public:
    virtual OdUInt32 numEntities() const = 0;
    virtual bool isMember(const OdDbObjectId& id) const = 0;
    // Walks a snapshot in the order the objects were added.
    virtual OdSelectionSetIteratorPtr newIterator() const = 0;
};
typedef OdSmartPtr<OdSelectionSet> OdSelectionSetPtr;

class OdDbSelectionSet : public OdSelectionSet
{
    ODRX_DECLARE_MEMBERS(OdDbSelectionSet);

public:
    // A new empty set of objects of the database (borrowed: the set must not
    // outlive it). The database may be null.
    static OdSmartPtr<OdDbSelectionSet> createObject(const OdDbDatabase* database);
    // A set of these objects, in this order, without methods; each must be
    // a different non-null id (a selection made by the program hands over
    // its members so). The array is shared, not copied, and the members'
    // set for isMember is made only when first asked for.
    static OdSmartPtr<OdDbSelectionSet> createObject(const OdDbDatabase* database, const OdDbObjectIdArray& distinct);

    virtual OdDbDatabase* database() const = 0;
    // Adding an object that is a member already changes nothing; a null id
    // raises OdError eNullObjectId.
    virtual void append(const OdDbObjectId& id, const OdDbSelectionMethod* method = nullptr) = 0;
    virtual void append(const OdDbObjectIdArray& ids, const OdDbSelectionMethod* method = nullptr);
    // Removing an object that is no member does nothing.
    virtual void remove(const OdDbObjectId& id) = 0;
    virtual void remove(const OdDbObjectIdArray& ids);
    virtual void clear() = 0;
    // The members in the order they were added.
    virtual OdDbObjectIdArray objectIdArray() const = 0;
    // Null when the id is no member or came without a method.
    virtual OdDbSelectionMethodPtr method(const OdDbObjectId& id) const = 0;
};
typedef OdSmartPtr<OdDbSelectionSet> OdDbSelectionSetPtr;

// The members of a pick set of any kind (a drawing's selection set, a set a
// program holds by name), in their order; false when the object is no pick
// set.
bool odGetSelectionSetIds(const OdRxObject* object, OdDbObjectIdArray& ids);
