#pragma once

// The automation object of one drawing's database: its model and paper
// space, its symbol tables, dictionaries and layouts as collections, a few
// header values, and the lookup of objects by handle and by ObjectID. There
// is one such object per open drawing, shared by every Document object that
// stands for it; it lets go of the drawing when the drawing goes, after
// which its members, and those of its collections and objects, answer
// E_FAIL.
//
// Objects are kept by handle, never by address: each collection and each
// object asks the drawing for its object again on every call. An ObjectID
// is a number from one table of the process, handed out the first time an
// object's ObjectID is read; it names that object of that drawing only.

#include "dispatch/CHmDispatch.h"
#include "drawing/OdDbObjectId.h"

#include <functional>
#include <map>
#include <memory>

class CHmCadDbItem;
class OdDbDatabase;

// Dispatch identifiers of the database members.
enum CHmCadDatabaseMember : int32_t
{
    kDbModelSpace = 1,
    kDbPaperSpace = 2,
    kDbBlocks = 3,
    kDbCopyObjects = 4,
    kDbGroups = 5,
    kDbDimStyles = 6,
    kDbLayers = 7,
    kDbLinetypes = 8,
    kDbDictionaries = 9,
    kDbRegisteredApplications = 10,
    kDbTextStyles = 11,
    kDbUserCoordinateSystems = 12,
    kDbViews = 13,
    kDbViewports = 14,
    kDbElevationModelSpace = 15,
    kDbElevationPaperSpace = 16,
    kDbLimits = 17,
    kDbHandleToObject = 18,
    kDbObjectIdToObject = 19,
    kDbLayouts = 20,
    kDbPlotConfigurations = 21,
    kDbPreferences = 22,
    kDbFileDependencies = 70,
    kDbSummaryInfo = 71,
    kDbSectionManager = 72,
    kDbMaterials = 73
};

// What a collection holds: the records of a symbol table, the entities of
// a block (model space, paper space, a block of the Blocks collection), or
// the entries of a dictionary.
enum class CHmCadCollectionKind
{
    kSymbolTable,
    kBlock,
    kDictionary
};

class CHmCadDatabase : public CHmDispatch
{
public:
    // The database object of a drawing, made on the first request; null
    // for no drawing.
    static CHmRefPtr<CHmCadDatabase> Of(OdDbDatabase* database);
    // The object whose ObjectID is that number, with the database object
    // it belongs to; null when the number names nothing (never handed out,
    // or its drawing is gone).
    static CHmCadDatabase* OwnerOfObjectId(int32_t objectId, OdUInt64& handle);

    const CHmMemberTable& Members() const override;
    // The drawing, null once it is gone.
    OdDbDatabase* Database() const { return m_database; }

    // The frame of every member of this object and its collections and
    // objects: E_FAIL once the drawing is gone or when the drawing library
    // raises an error, else the body's answer.
    HRESULT Guard(const std::function<HRESULT(OdDbDatabase&)>& body) const;
    // The same for a change of the drawing: made while no command runs in
    // it, the change is one undo step of its own, and a change that fails
    // leaves nothing of itself behind; made while a command runs, it is
    // part of that command's step.
    HRESULT Change(const std::function<HRESULT(OdDbDatabase&)>& body) const;

    // The automation object of a drawing object, the same one on every
    // request while anyone holds it: a collection for a table, a block
    // record or a dictionary, an item for anything else. Null for a null
    // or unknown id.
    CHmDispatchPtr ObjectFor(const OdDbObjectId& id);
    // An object made by ObjectFor is going.
    void Forget(OdUInt64 handle, const CHmCadDbItem* item);
    // The ObjectID of the object with that handle.
    int32_t ObjectIdOf(OdUInt64 handle);

    // The members.
    HRESULT Collection(int32_t member, CHmDispatchPtr* collection);
    HRESULT get_Elevation(bool paperSpace, double* elevation);
    HRESULT put_Elevation(bool paperSpace, double elevation);
    HRESULT get_Limits(CHmDispVariant* limits);
    HRESULT put_Limits(const CHmDispVariant& limits);
    HRESULT HandleToObject(QString handle, CHmDispatchPtr* object);
    HRESULT ObjectIdToObject(int32_t objectId, CHmDispatchPtr* object);
    // Copies of the entities given (args[0]) put into the space or block
    // args[1] (of this or another open drawing), or beside each entity; with
    // args[2] given the answer is the copies and the (entity, copy) pairs,
    // else the copies alone. Bad arguments add nothing.
    HRESULT CopyObjects(const CHmDispArgs& args, CHmDispVariant* result);

private:
    class Reactor;

    explicit CHmCadDatabase(OdDbDatabase* database);
    ~CHmCadDatabase() override;
    // The drawing is going: every collection and object lets go of it.
    void Unbind();

    OdDbDatabase* m_database;
    std::unique_ptr<Reactor> m_reactor;
    // The automation objects alive, by handle; each takes itself out when
    // it goes, so a client that walks a large drawing holds only what it
    // keeps.
    std::map<OdUInt64, CHmCadDbItem*> m_objects;
};

// A refusal with the word that goes with it (HmSetErrorText).
HRESULT HmCadRefuse(HRESULT code, const QString& text);

// The members of the database object.
const CHmMemberTable& HmCadDatabaseMembers();

// Adds to a Document's members every database member, each handing its
// call on to the database object that databaseOf gives for the Document.
void HmForwardDatabaseMembers(CHmMemberTable& documentMembers,
                              std::function<HRESULT(CHmDispatch& document, CHmDispatchPtr* database)> databaseOf);

// The drawing object an object handed out for this drawing stands for, by
// its ObjectID. E_INVALIDARG for the null object and for an object of
// another drawing; E_POINTER for an object that has no ObjectID.
HRESULT HmCadDrawingObjectOf(OdDbDatabase& database, const CHmDispVariant& given, OdDbObjectId& id);
