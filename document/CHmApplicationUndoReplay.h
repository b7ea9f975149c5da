#pragma once

// Undo and redo of the application's own undo records
// (document/CHmApplicationUndoRecord.h): the drawing library hands every
// partial-undo record of a database to the database's applyPartialUndo,
// which gives it to CHmApplicationUndoReplay. The replay applies the
// application's records and writes their inverse, so that undo and redo
// alternate; any other record is left to the drawing library.
//
// What a record needs is reached through two interfaces:
// - CHmApplicationUndoTarget, the drawing (the database class implements
//   it): the typed setters of its own variables, its last command name and
//   its history stacks;
// - CHmApplicationUndoSite, the rest of the program: the command line, the
//   application variables' setters and the document of a drawing. The
//   default one uses the system services and the host services; a different
//   one can be registered (tests, or a program run without windows).
//
// Variables are put back through their setters, and it is the setter that
// records the inverse (the value it replaces); the replay itself writes the
// inverse of command markers and reference-edit records.

#include "document/CHmApplicationUndoRecord.h"

#include "drawing/OdDbObjectId.h"
#include "kernel/CHmString.h"

class CHmDatabaseHistory;
class CHmDocument;
class CHmRefEditSettings;
class OdDbDatabase;
class OdDbDwgFiler;
class OdRxClass;

// The drawing side of the replay.
class CHmApplicationUndoTarget
{
public:
    virtual ~CHmApplicationUndoTarget();

    // The drawing whose undo stream the records come from and go to.
    virtual OdDbDatabase* GetUndoDatabase() = 0;

    // Puts a variable of the drawing back through its typed setter (the
    // per-drawing program variables 4098-4130, ERRNO and DBMOD included, the
    // replayed shadows, the UCS setters 4491-4493 and the header setters
    // 4568-4576), converting the value to the setter's type
    // (HmSysVarValueOf helps). The setter takes its whole set path, undo
    // record of the replaced value included. False when the identifier has
    // no setter here; a refused value is the setter's business.
    virtual bool RestoreSysVar(HmSysVarId id, const CHmResBufVariant& value) = 0;

    // Every replay call empties it, so that the first zoom or pan after an
    // undo or redo opens a new undo group.
    virtual void ClearLastCommandName() = 0;

    // The drawing's history stacks ("REFEDIT", "REFEDITUNDO"); null when it
    // keeps none, which skips the reference-edit records.
    virtual CHmDatabaseHistory* GetUndoHistory() = 0;

    // Whether the model layout is the drawing's active one. The default
    // reads TILEMODE.
    virtual bool IsModelLayoutActive();
};

// What a reference-edit record changes in the document of its drawing. The
// document class implements it; the site finds it for a drawing.
class CHmRefEditUndoDocument
{
public:
    enum class Background { Model, Layout, RefEdit };

    virtual ~CHmRefEditUndoDocument();

    // The working selection set becomes exactly these objects.
    virtual void SetWorkingSet(const OdDbObjectIdArray& ids) = 0;
    virtual void ClearWorkingSet() = 0;
    // The display device's background: the display preference of that name
    // in the current profile.
    virtual void SetBackground(Background background) = 0;
    // Redraws the entities with the pair of highlight switches given.
    virtual void RedrawEntities(const OdDbObjectIdArray& ids, int first, int second) = 0;
};

// The rest of the program, as the replay sees it.
class CHmApplicationUndoSite
{
public:
    CHmApplicationUndoSite() = default;
    CHmApplicationUndoSite(const CHmApplicationUndoSite&) = delete;
    CHmApplicationUndoSite& operator=(const CHmApplicationUndoSite&) = delete;
    virtual ~CHmApplicationUndoSite();

    // A line for the current document's command window; the default prints
    // through the system services, nothing without them.
    virtual void Print(const CHmString& text);
    // Sets an application variable through its setter on the host services
    // (which records the replaced value in the active drawing); the value is
    // of the variable's type. The default uses the current host services and
    // does nothing when they keep no application variables.
    virtual void SetAppSysVar(HmSysVarId id, const CHmSysVarValue& value);
    // The document of a drawing, as far as reference edits go; null when the
    // drawing has none. The default asks the system services' document
    // manager.
    virtual CHmRefEditUndoDocument* FindDocument(OdDbDatabase* database);
};

// The registered site; the default one when none is registered.
CHmApplicationUndoSite& HmApplicationUndoSite();
// Registers a site (borrowed) and returns the one it replaces, null meaning
// the default. Null restores the default.
CHmApplicationUndoSite* HmSetApplicationUndoSite(CHmApplicationUndoSite* site);

class CHmApplicationUndoSiteScope
{
public:
    explicit CHmApplicationUndoSiteScope(CHmApplicationUndoSite& site)
        : m_previous(HmSetApplicationUndoSite(&site))
    {
    }
    ~CHmApplicationUndoSiteScope() { HmSetApplicationUndoSite(m_previous); }
    CHmApplicationUndoSiteScope(const CHmApplicationUndoSiteScope&) = delete;
    CHmApplicationUndoSiteScope& operator=(const CHmApplicationUndoSiteScope&) = delete;

private:
    CHmApplicationUndoSite* m_previous;
};

class CHmApplicationUndoReplay
{
public:
    explicit CHmApplicationUndoReplay(CHmApplicationUndoTarget& target,
                                      CHmApplicationUndoSite& site = HmApplicationUndoSite());

    // One partial-undo record of the database, the filer just after its
    // class address. Returns false when the record is not the application's
    // (another class, or an identifier below 4096): the filer is then back
    // where it was, and the caller hands it to OdDbDatabase::applyPartialUndo.
    //
    // Otherwise the records in the filer are applied in order: a filer holds
    // one record, or several when their writer opened only one. Every known
    // record's payload is read, also where nothing is applied, so that the
    // next one starts in the right place; an unknown identifier (or a damaged
    // value) ends the reading, since nothing says where its payload ends.
    // Errors of setters, of the filer or of the drawing library pass through.
    bool Apply(OdDbDwgFiler* filer, OdRxClass* objectClass);

    // The same for a caller that has read the identifier of a record of the
    // database class already and found it to be the application's (4096 or
    // more); the filer stands after the identifier.
    void ApplyFromIdentifier(OdInt16 id, OdDbDwgFiler* filer);

private:
    void Replay(OdInt16 id, OdDbDwgFiler* filer);
    // Reads the head of a record that follows in the same filer; true, with
    // its identifier, when it is the application's.
    static bool NextRecordIsOurs(OdDbDwgFiler* filer, OdInt16& id);
    void ApplyRecord(const ApplicationUndoRecord::Record& record);
    void ApplyCommandMarker(const CHmCommandUndoMarker& marker);
    void ApplyVariable(const ApplicationUndoRecord::Record& record);
    void ApplyRefEditState(const CHmRefEditUndoState& state);
    void ApplyRefEditWorkingSet(const CHmRefEditUndoWorkingSet& set);
    void ApplyRefEditBaseTranslation(const OdGeVector3d& translation);
    OdDbObjectId EditedBlock(CHmRefEditSettings& entry, const OdString& name);

    CHmApplicationUndoTarget& m_target;
    CHmApplicationUndoSite& m_site;
    OdDbDatabase* m_database;
};
