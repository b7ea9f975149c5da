#pragma once

// Action records: the remembered pieces of user work that an action macro
// holds as a tree (a command's record holds what was recorded while it ran).
// Commands, prompt answers and selections replay as command input; property
// changes are replayed on the pick-first selection.
//
// Records are reference-counted objects of the run-time type system; their
// classes are registered by the action-macro subsystem before any record is
// made (HmRegisterActionRecordClasses, command/actions).

#include "drawing/OdArray.h"
#include "drawing/OdDbHandle.h"
#include "drawing/OdGe.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdRxObject.h"
#include "kernel/CHmString.h"
#include "kernel/CHmVariant.h"

#include <cstdint>
#include <vector>

class CHmDocument;
class OdRxClass;

class CHmActionRecord : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(CHmActionRecord);

public:
    // True for the kinds replayed as command input: command, input and
    // selection records.
    virtual bool IsInteractive() const = 0;
    // The input that replays the record, or null.
    virtual OdResBufPtr BuildReplayInput() const = 0;
};
typedef OdSmartPtr<CHmActionRecord> CHmActionRecordPtr;
typedef OdArray<CHmActionRecordPtr> CHmActionRecordArray;

// A command that ran, with the records made while it ran.
class CHmUserCommand : public CHmActionRecord
{
    ODRX_DECLARE_MEMBERS(CHmUserCommand);

public:
    // String items (5005); null in a record not filled yet.
    virtual OdResBufPtr GetGlobalName() const = 0;
    virtual OdResBufPtr GetLocalName() const = 0;
    virtual const CHmActionRecordArray& GetChildren() const = 0;
    virtual CHmActionRecordArray& GetChildren() = 0;
};
typedef OdSmartPtr<CHmUserCommand> CHmUserCommandPtr;

// The answer to one prompt.
class CHmUserInteraction : public CHmActionRecord
{
    ODRX_DECLARE_MEMBERS(CHmUserInteraction);

public:
    enum InputKind
    {
        kPoint = 0,
        kAngle = 1,
        kDistance = 2,
        kOrientation = 3,
        kCorner = 4,
        kScaleFactor = 5,
        kString = 6,
        kKeyword = 7,
        kColor = 8,
        kInteger = 9,
        kReal = 10
    };

    virtual int32_t GetInputKind() const = 0;
    // 5100 value given, -5005 keyword, -5002 cancelled, -5001 error, or
    // another code the prompt returned.
    virtual int32_t GetReturnStatus() const = 0;
    // A new reference to the value given, or null.
    virtual OdResBufPtr GetResult() const = 0;
};
typedef OdSmartPtr<CHmUserInteraction> CHmUserInteractionPtr;

// One request for objects: its interactions (picks and selection modes with
// their points) and the objects it selected.
class CHmUserSelection : public CHmActionRecord
{
    ODRX_DECLARE_MEMBERS(CHmUserSelection);

public:
    enum SelectionKind
    {
        kSinglePick = 0,
        kNestedPick = 1,
        kSelectionSet = 2
    };

    virtual int32_t GetSelectionKind() const = 0;
    virtual int GetInteractionCount() const = 0;
    // These three raise OdError_InvalidIndex for an index out of range.
    virtual int32_t GetInteractionMode(int index) const = 0;
    // The selection-mode keyword of the interaction's mode ("_WINDOW" for 2),
    // empty for a single pick (0) and for a mode outside 1 to 12.
    virtual CHmString GetInteractionKeyword(int index) const = 0;
    virtual const OdArray<OdGePoint3d>& GetInteractionPoints(int index) const = 0;
    virtual const std::vector<OdUInt64>& GetObjectHandles() const = 0;
    virtual const std::vector<OdRxClass*>& GetObjectClasses() const = 0;
};
typedef OdSmartPtr<CHmUserSelection> CHmUserSelectionPtr;

// A change of one property of an object.
class CHmPropertyChanged : public CHmActionRecord
{
    ODRX_DECLARE_MEMBERS(CHmPropertyChanged);

public:
    virtual CHmString GetName() const = 0;
    virtual CHmString GetCategory() const = 0;
    // The new value and the tag handed back to the property's setter, loaded
    // in the document's context; empty when the bytes do not load.
    virtual CHmVariant GetValue(CHmDocument* document) const = 0;
    virtual CHmVariant GetTag(CHmDocument* document) const = 0;
    virtual OdRxClass* GetObjectClass() const = 0;
    virtual OdUInt64 GetObjectHandle() const = 0;
};
typedef OdSmartPtr<CHmPropertyChanged> CHmPropertyChangedPtr;

// What the recorder notes besides the user's input: objects appended and
// modified, variables changed and actions reported by add-on modules. They
// are neither saved in a macro file nor replayed.
class CHmObjectAdded : public CHmActionRecord
{
    ODRX_DECLARE_MEMBERS(CHmObjectAdded);

public:
    virtual OdRxClass* GetObjectClass() const = 0;
    // Every property of the object, as changes from nothing.
    virtual const CHmActionRecordArray& GetProperties() const = 0;
    // The properties that differ from those of a new object of the class.
    virtual const CHmActionRecordArray& GetNonDefaultProperties() const = 0;
    virtual OdUInt64 GetObjectHandle() const = 0;
};
typedef OdSmartPtr<CHmObjectAdded> CHmObjectAddedPtr;

class CHmObjectModified : public CHmActionRecord
{
    ODRX_DECLARE_MEMBERS(CHmObjectModified);

public:
    virtual OdRxClass* GetObjectClass() const = 0;
    // The properties changed, as property-change records.
    virtual const CHmActionRecordArray& GetChanges() const = 0;
    virtual OdUInt64 GetObjectHandle() const = 0;
};
typedef OdSmartPtr<CHmObjectModified> CHmObjectModifiedPtr;

class CHmSysVarChanged : public CHmActionRecord
{
    ODRX_DECLARE_MEMBERS(CHmSysVarChanged);

public:
    virtual CHmString GetName() const = 0;
    // A new reference to the new value, or null.
    virtual OdResBufPtr GetValue() const = 0;
};
typedef OdSmartPtr<CHmSysVarChanged> CHmSysVarChangedPtr;

// One data item of an action that an add-on module reports.
struct CHmCustomActionData
{
    CHmString name;
    CHmVariant value;
};

class CHmCustomAction : public CHmActionRecord
{
    ODRX_DECLARE_MEMBERS(CHmCustomAction);

public:
    // Who reported the action; borrowed.
    virtual const void* GetHandler() const = 0;
    virtual int GetDataCount() const = 0;
    // Raises OdError_InvalidIndex for an index out of range.
    virtual const CHmCustomActionData& GetData(int index) const = 0;
};
typedef OdSmartPtr<CHmCustomAction> CHmCustomActionPtr;
