/*
 * Puts back what the application's undo records hold when a drawing undoes or redoes. Apply checks
 * that a record belongs to the application, Replay reads it and those that directly follow, and
 * ApplyRecord sends each to the step for its kind. Drawing-side values go to the target; printing,
 * application variables and documents go through the site, which can be exchanged. The marker and
 * reference-edit steps also write a record with the opposite effect, so the same code serves undo
 * and redo.
 */
#include "document/CHmApplicationUndoReplay.h"

#include "document/CHmHistoryStacks.h"

#include "sysvars/CHmSavedSysVars.h"
#include "sysvars/HmSysVarTable.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbFiler.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabaseHistory.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>

namespace {

// Null means that the built-in site is used. The pointer is not owned: nothing here deletes it, so
// whoever sets it keeps the object alive until it is replaced.
CHmApplicationUndoSite* g_site = nullptr;

// Gives null both for a missing history and for a stack that is not a reference-edit one, so
// callers need a single check.
CHmRefEditHistory* RefEditStack(CHmDatabaseHistory* history, const char* name)
{
    if (!history)
        return nullptr;
    return dynamic_cast<CHmRefEditHistory*>(history->GetHistory(CHmString(name)));
}

// Accepts a null stack, so the result of RefEditStack can be passed straight in. Emptiness is
// tested before Top is called. The pointer refers to the entry inside the stack, not to a copy.
CHmRefEditSettings* TopOf(CHmRefEditHistory* stack)
{
    if (!stack || stack->IsEmpty())
        return nullptr;
    return dynamic_cast<CHmRefEditSettings*>(&stack->Top());
}

} // namespace

// ---- the drawing and the document ----

CHmApplicationUndoTarget::~CHmApplicationUndoTarget() = default;

// Without a database the answer is false, and the background chosen after an edit then becomes the
// layout one.
bool CHmApplicationUndoTarget::IsModelLayoutActive()
{
    OdDbDatabase* database = GetUndoDatabase();
    return database && database->getTILEMODE();
}

CHmRefEditUndoDocument::~CHmRefEditUndoDocument() = default;

// ---- the site ----

CHmApplicationUndoSite::~CHmApplicationUndoSite() = default;

void CHmApplicationUndoSite::Print(const CHmString& text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->Print(text, nullptr);
}

// Does nothing when the current host services do not own saved variables; the record then counts
// as applied without a change.
void CHmApplicationUndoSite::SetAppSysVar(HmSysVarId id, const CHmSysVarValue& value)
{
    if (auto* owner = dynamic_cast<CHmSavedSysVarsOwner*>(oddbCurrentHostAppServices()))
        owner->SetSysVar(id, value);
}

CHmRefEditUndoDocument* CHmApplicationUndoSite::FindDocument(OdDbDatabase* database)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    if (!manager)
        return nullptr;
    return dynamic_cast<CHmRefEditUndoDocument*>(manager->FindDocumentByDatabase(database));
}

CHmApplicationUndoSite& HmApplicationUndoSite()
{
    static CHmApplicationUndoSite fallback;
    return g_site ? *g_site : fallback;
}

// Returns the previous site, which may be null, so that a caller can put it back afterwards.
CHmApplicationUndoSite* HmSetApplicationUndoSite(CHmApplicationUndoSite* site)
{
    CHmApplicationUndoSite* previous = g_site;
    g_site = site;
    return previous;
}

// ---- the replay ----

CHmApplicationUndoReplay::CHmApplicationUndoReplay(CHmApplicationUndoTarget& target, CHmApplicationUndoSite& site)
    : m_target(target), m_site(site), m_database(target.GetUndoDatabase())
{
}

// The return value tells whether the record was taken. The last command name is cleared in either
// case, even for a record that is declined.
bool CHmApplicationUndoReplay::Apply(OdDbDwgFiler* filer, OdRxClass* objectClass)
{
    m_target.ClearLastCommandName();
    const OdUInt64 start = filer->tell();
    const OdInt16 id = filer->rdInt16();
    if (id < kHmFirstApplicationUndoId || objectClass != OdDbDatabase::desc()) {
        // Goes back to before the identifier, so that whoever handles the record next reads it
        // from its start.
        filer->seek(OdInt64(start), OdDb::kSeekFromStart);
        return false;
    }
    Replay(id, filer);
    return true;
}

// For a caller that has already read the identifier and established whose record it is; neither is
// checked again here.
void CHmApplicationUndoReplay::ApplyFromIdentifier(OdInt16 id, OdDbDwgFiler* filer)
{
    m_target.ClearLastCommandName();
    Replay(id, filer);
}

void CHmApplicationUndoReplay::Replay(OdInt16 id, OdDbDwgFiler* filer)
{
    // The end is found by seeking there and back, and the position must be restored before the
    // payload is read.
    const OdUInt64 here = filer->tell();
    filer->seek(0, OdDb::kSeekFromEnd);
    const OdUInt64 end = filer->tell();
    filer->seek(OdInt64(here), OdDb::kSeekFromStart);

    for (;;) {
        bool readable = false;
        const ApplicationUndoRecord::Record record = ApplicationUndoRecord::ReadPayload(filer, id, readable);
        // The place where the next record would start is unknown now, so the loop stops without
        // applying anything or looking ahead.
        if (!readable)
            return;
        ApplyRecord(record);

        // Another record of ours may follow when its writer did not open a
        // record of its own; anything else is left where it is.
        const OdUInt64 next = filer->tell();
        // The end is tested first so that nothing is read beyond it. With the end at 200 and a
        // record finishing at 120, the look ahead reads a head from 120; if it is foreign, the
        // filer goes back to 120. If it is ours, the filer already stands at its payload and id
        // holds the new identifier.
        if (next >= end || !NextRecordIsOurs(filer, id)) {
            filer->seek(OdInt64(next), OdDb::kSeekFromStart);
            return;
        }
    }
}

// On success the head has been consumed and id replaced. On false the filer may have moved, so the
// caller has to seek back itself.
bool CHmApplicationUndoReplay::NextRecordIsOurs(OdDbDwgFiler* filer, OdInt16& id)
{
    // Only a look ahead: bytes too few for a head end the reading quietly.
    try {
        if (filer->rdAddress() != OdDbDatabase::desc())
            return false;
        id = filer->rdInt16();
    } catch (const OdError&) {
        return false;
    }
    return id >= kHmFirstApplicationUndoId;
}

void CHmApplicationUndoReplay::ApplyRecord(const ApplicationUndoRecord::Record& record)
{
    using Kind = ApplicationUndoRecord::Kind;
    switch (record.kind) {
    case Kind::Unknown:
    // The value has already been read past, so dropping it here does not disturb the records
    // behind it.
    case Kind::IgnoredShadow:
        break;
    case Kind::CommandMarker:
        ApplyCommandMarker(record.marker);
        break;
    case Kind::DrawingVariable:
    case Kind::AppVariable:
    case Kind::ShadowVariable:
    case Kind::HeaderVariable:
        ApplyVariable(record);
        break;
    case Kind::RefEditState:
        ApplyRefEditState(record.state);
        break;
    case Kind::RefEditWorkingSet:
        ApplyRefEditWorkingSet(record.workingSet);
        break;
    case Kind::RefEditBaseTranslation:
        ApplyRefEditBaseTranslation(record.translation);
        break;
    }
}

void CHmApplicationUndoReplay::ApplyCommandMarker(const CHmCommandUndoMarker& marker)
{
    // Undo replays a group newest first and the marker opened the group, so
    // the line follows what the command changed.
    const char* text = marker.undo ? "\nUndo %1" : "\nRedo %1";
    // Undoing back to a mark replays many groups: one line per command
    // would flood the command line.
    if (!m_database->isUndoingBlock())
        m_site.Print(CHmString(QCoreApplication::translate("CHmDatabaseImpl", text).arg(QString(marker.name))));
    // The flag is flipped and the name kept: undoing LINE prints "Undo LINE" and stores a false
    // flag, so the redo prints "Redo LINE" and stores true again. This happens even when the
    // message is held back.
    ApplicationUndoRecord::WriteCommandMarker(m_database, CHmCommandUndoMarker{marker.name, !marker.undo});
}

void CHmApplicationUndoReplay::ApplyVariable(const ApplicationUndoRecord::Record& record)
{
    if (!record.value)
        return;
    // Application variables do not live in the drawing, so they go through the site, which takes a
    // typed value; a value that does not convert raises OdError.
    if (record.kind == ApplicationUndoRecord::Kind::AppVariable) {
        const std::optional<HmSysVarType> type = ApplicationUndoRecord::ValueTypeOf(record.id);
        if (type)
            m_site.SetAppSysVar(HmSysVarId(record.id), HmSysVarValueOf(*record.value, *type));
        return;
    }
    // The target receives the variant as it was stored, without a conversion here.
    m_target.RestoreSysVar(HmSysVarId(record.id), *record.value);
}

// An entry of an external reference edits a block of the reference's own
// drawing; its id there is looked up afresh by name, since the reference may
// have been reloaded since.
OdDbObjectId CHmApplicationUndoReplay::EditedBlock(CHmRefEditSettings& entry, const OdString& name)
{
    if (!entry.IsXref() || entry.xrefBlockId == entry.blockId)
        return entry.blockId;
    OdDbBlockTableRecordPtr reference = OdDbBlockTableRecord::cast(entry.xrefBlockId.openObject().get());
    OdDbDatabase* xref = reference.isNull() ? nullptr : reference->xrefDatabase();
    if (!xref)
        return OdDbObjectId();
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(xref->getBlockTableId().openObject().get());
    if (table.isNull())
        return OdDbObjectId();
    // The fresh id is kept in the entry as well as returned, so later uses of the entry see the
    // current block.
    entry.blockId = table->getAt(name);
    return entry.blockId;
}

void CHmApplicationUndoReplay::ApplyRefEditState(const CHmRefEditUndoState& state)
{
    // Without a document, or with nothing on the stack the record works on,
    // there is no edit to restore or end: the record is dropped, with no
    // inverse, rather than touching an entry that is not there.
    CHmRefEditUndoDocument* document = m_site.FindDocument(m_database);
    CHmDatabaseHistory* history = m_target.GetUndoHistory();
    CHmRefEditHistory* live = RefEditStack(history, "REFEDIT");
    CHmRefEditHistory* kept = RefEditStack(history, "REFEDITUNDO");
    if (!document || !live || !kept)
        return;
    // Only first set with stacksStay clear takes the entry from the undo stack, because that edit
    // has ended and is to come back. In the other three combinations the entry is on the live
    // stack.
    const bool fromKept = state.first && !state.stacksStay;
    CHmRefEditSettings* entry = TopOf(fromKept ? kept : live);
    if (!entry)
        return;

    // Done before the entry changes stacks, so that it moves with its block id already refreshed.
    const OdDbObjectId editedBlock = EditedBlock(*entry, state.name);
    CHmRefEditUndoDocument::Background background = m_target.IsModelLayoutActive()
        ? CHmRefEditUndoDocument::Background::Model
        : CHmRefEditUndoDocument::Background::Layout;
    int redrawFirst = 0;
    int redrawSecond = 0;
    if (state.first != state.stacksStay) {
        // The edit becomes active again.
        if (!state.stacksStay) {
            // The entry points into the stack being popped, so it is pushed onto the other one
            // first.
            live->Push(*entry);
            kept->Pop();
        }
        m_site.SetAppSysVar(HmSysVar_REFEDITNAME, state.name);
        document->SetWorkingSet(state.ids);
        background = CHmRefEditUndoDocument::Background::RefEdit;
        redrawFirst = 8;
    } else {
        // The edit ends.
        m_site.SetAppSysVar(HmSysVar_REFEDITNAME, OdString());
        if (!state.stacksStay) {
            // Same order as above, in the other direction: push while the entry is still there,
            // then pop.
            kept->Push(*entry);
            live->Pop();
        }
        document->ClearWorkingSet();
        redrawSecond = 8;
    }
    document->SetBackground(background);
    document->RedrawEntities(OdDbObjectIdArray{editedBlock}, redrawFirst, redrawSecond);

    // Flipping first alone reverses the effect: first true with stacksStay false revives the edit
    // from the undo stack, and its inverse, false and false, ends it and moves it back.
    CHmRefEditUndoState inverse = state;
    inverse.first = !state.first;
    ApplicationUndoRecord::WriteRefEditState(m_database, inverse);
}

// Works on the live edit only; without one the record is dropped and no inverse is written.
void CHmApplicationUndoReplay::ApplyRefEditWorkingSet(const CHmRefEditUndoWorkingSet& set)
{
    CHmRefEditSettings* entry = TopOf(RefEditStack(m_target.GetUndoHistory(), "REFEDIT"));
    if (!entry)
        return;
    for (unsigned i = 0; i < set.ids.size(); ++i) {
        if (set.remove) {
            entry->RemoveObject(set.ids[i]);
        } else {
            // An erased object does not join the working set.
            if (!set.ids[i].openObject().isNull())
                entry->AppendObject(set.ids[i], false);
        }
    }
    CHmRefEditUndoWorkingSet inverse = set;
    inverse.remove = !set.remove;
    ApplicationUndoRecord::WriteRefEditWorkingSet(m_database, inverse);
}

void CHmApplicationUndoReplay::ApplyRefEditBaseTranslation(const OdGeVector3d& translation)
{
    CHmRefEditSettings* entry = TopOf(RefEditStack(m_target.GetUndoHistory(), "REFEDIT"));
    if (!entry)
        return;
    // Read before the new vector is set, because this old value is the payload of the inverse
    // record.
    const OdGeVector3d before = entry->GetBaseTranslation();
    entry->SetBaseTranslation(translation);
    ApplicationUndoRecord::WriteRefEditBaseTranslation(m_database, before);
}
