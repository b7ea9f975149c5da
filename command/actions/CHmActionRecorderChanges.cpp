// What the recorder notes of changes that reach the drawing by other roads
// than prompts: objects appended and modified, variables changed, property
// changes made in a palette and layer changes made outside any command.

#include "command/actions/CHmActionRecorderImpl.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDimension.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionary.h"

namespace {

// The status stored with the answers recorded here, keywords and values alike.
constexpr int kValueGiven = 5100;

// The variable's value as users see it; null when it has no entry.
OdResBufPtr ReadVariable(const OdDbDatabase* database, const QString& name)
{
    // A variable without an entry, or with an entry that has no getter, gives null; SysVarChanged
    // tells the two cases apart by asking for the entry again.
    OdSysVarInfoPtr info = oddbSysVarInfo(OdString(name));
    if (info.isNull() || !info->m_getFunc)
        return OdResBufPtr();
    OdResBufPtr value = info->m_getFunc(database);
    // The getter returns the stored form; the mapping, where a variable has one, turns it into the
    // form users type and see.
    if (!value.isNull() && info->m_mapFunc)
        info->m_mapFunc(database, value.get(), OdSysVarInfo::kToUser);
    return value;
}

OdResBufPtr ObjectItem(const OdDbObjectId& id)
{
    // The type code 330 marks an item that holds an object id; AsTypedAnswer tests for the same
    // code to know which values to turn into names.
    OdResBufPtr item = OdResBuf::newRb(330);
    item->setObjectId(id);
    return item;
}

// The value of the variable read from the first selected object, when that
// object is of the class the variable asks for.
OdResBufPtr ReadObjectProperty(const OdDbObject* object, const QString& variable)
{
    const auto* entity = dynamic_cast<const OdDbEntity*>(object);
    // The two style variables need a certain class of object and are settled before the general
    // entity properties. With a line selected, DIMSTYLE gives null, and ModelessOperationEnded
    // then records nothing.
    if (variable == QLatin1String("DIMSTYLE")) {
        if (const auto* dimension = dynamic_cast<const OdDbDimension*>(object))
            return ObjectItem(dimension->dimensionStyle());
        return OdResBufPtr();
    }
    if (variable == QLatin1String("TEXTSTYLE")) {
        if (const auto* text = dynamic_cast<const OdDbText*>(object))
            return ObjectItem(text->textStyle());
        return OdResBufPtr();
    }
    if (!entity)
        return OdResBufPtr();
    if (variable == QLatin1String("CLAYER"))
        return ObjectItem(entity->layerId());
    if (variable == QLatin1String("CELTYPE"))
        return ObjectItem(entity->linetypeId());
    if (variable == QLatin1String("CELWEIGHT"))
        return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(entity->lineWeight()));
    if (variable == QLatin1String("CECOLOR"))
        return OdResBuf::newRb(OdResBuf::kRtColor, OdInt32(entity->color().colorIndex()));
    if (variable == QLatin1String("CPLOTSTYLE"))
        return OdResBuf::newRb(OdResBuf::kRtString, entity->plotStyleName());
    // Multilines and tables are not among the objects of this drawing
    // library: their styles have no object to be read from.
    return OdResBufPtr();
}

// The value as the command that changes the selected objects takes it when
// played back, typed at its prompt: a layer, line type or style by its
// name. A colour stays a colour item, which playback types as its number.
OdResBufPtr AsTypedAnswer(const OdResBufPtr& value)
{
    if (value.isNull())
        return value;
    if (value->restype() == 330) {
        // The id of a layer "Walls" becomes the string "Walls". If the id does not lead to a
        // symbol table record, the id item is passed on unchanged.
        OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(value->getObjectId().openObject().get());
        return record.isNull() ? value : OdResBuf::newRb(OdResBuf::kRtString, record->getName());
    }
    return value;
}

// "COLOR_VALUE" gives "COLOR"; anything else is no property operation.
bool PropertyKeyOf(const OdString& operation, CHmString& key)
{
    // Exactly two parts are asked for, in this letter case: "LAYER" has one part and "A_B_VALUE"
    // three, and both are refused. Whether the key is a known property is left to
    // MapPropertyToCommand.
    const QStringList parts = operation.qString().split(QLatin1Char('_'));
    if (parts.size() != 2 || parts[1] != QLatin1String("VALUE"))
        return false;
    key = CHmString(parts[0]);
    return true;
}

} // namespace

bool CHmActionRecorderImpl::IsSelected() const
{
    // A missing document or selection set counts as nothing selected.
    CHmDocumentImpl* document = CHmDocumentImpl::From(m_document);
    CHmMainSelectionSet* selection = document ? document->GetMainSelectionSet() : nullptr;
    return selection && !selection->GetIds().empty();
}

bool CHmActionRecorderImpl::MapPropertyToCommand(const CHmString& key, PropertyCommand& mapped) const
{
    // With objects selected the change is replayed through a command that asks for a property
    // keyword; otherwise the variable's own name serves as the command and no keyword is needed.
    // For "COLOR" that is "_CHPROP" with "_COLOR", or plain "CECOLOR". The third column is also
    // the variable the value is read from, in both cases.
    static const struct
    {
        const char* key;
        const char* commandWhenSelected;
        const char* commandOtherwise;
        const char* keyword;
        int32_t inputKind;
    } table[] = {
        {"LINEWEIGHT", "_CHPROP", "CELWEIGHT", "_LINEWEIGHT", CHmUserInteraction::kInteger},
        {"COLOR", "_CHPROP", "CECOLOR", "_COLOR", CHmUserInteraction::kString},
        {"DIMSTYLE", "_OPTCHPROP", "DIMSTYLE", "_DIMSTYLE", CHmUserInteraction::kString},
        {"LAYER", "_CHPROP", "CLAYER", "_LAYER", CHmUserInteraction::kString},
        {"LINETYPE", "_CHPROP", "CELTYPE", "_LTYPE", CHmUserInteraction::kString},
        {"PLOTSTYLE", "_CHPROP", "CPLOTSTYLE", "_PLOTSTYLE", CHmUserInteraction::kString},
        {"RICHLINESTYLE", "_OPTCHPROP", "CMLSTYLE", "_RICHLINESTYLE", CHmUserInteraction::kString},
        {"TABLESTYLE", "_OPTCHPROP", "CTABLESTYLE", "_TABLESTYLE", CHmUserInteraction::kString},
        {"TEXTSTYLE", "_OPTCHPROP", "TEXTSTYLE", "_TEXTSTYLE", CHmUserInteraction::kString},
    };
    // The result depends on the selection at the moment of the call. For an unknown key, mapped is
    // left untouched.
    const bool selected = IsSelected();
    for (const auto& entry : table) {
        if (key.qstring() != QLatin1String(entry.key))
            continue;
        mapped.command = CHmString(selected ? entry.commandWhenSelected : entry.commandOtherwise);
        mapped.variable = CHmString(entry.commandOtherwise);
        mapped.keyword = selected ? CHmString(entry.keyword) : CHmString();
        mapped.inputKind = entry.inputKind;
        return true;
    }
    return false;
}

OdResBufPtr CHmActionRecorderImpl::ReadCurrentProperties(const CHmString& variable) const
{
    OdDbDatabase* database = Database();
    if (!database)
        return OdResBufPtr();
    // A variable without an entry gives null even when objects are selected, so no value is
    // recorded for it.
    OdSysVarInfoPtr info = oddbSysVarInfo(variable.toOdString());
    if (info.isNull())
        return OdResBufPtr();
    CHmDocumentImpl* document = CHmDocumentImpl::From(m_document);
    CHmMainSelectionSet* selection = document ? document->GetMainSelectionSet() : nullptr;
    if (!selection || selection->GetIds().empty()) {
        // The current colour is a colour, as an object's colour is.
        if (variable.qstring() == QLatin1String("CECOLOR"))
            return OdResBuf::newRb(OdResBuf::kRtColor, OdInt32(database->getCECOLOR().colorIndex()));
        return ReadVariable(database, variable.qstring());
    }
    // The first object speaks for the whole selection.
    OdDbObjectPtr first = selection->GetIds().front().openObject();
    OdResBufPtr value = first.isNull() ? OdResBufPtr() : ReadObjectProperty(first.get(), variable.qstring());
    // The mapping works on the value as read from the object, so it has to run before
    // AsTypedAnswer replaces an id by a name.
    if (!value.isNull() && info->m_mapFunc)
        info->m_mapFunc(database, value.get(), OdSysVarInfo::kToUser);
    return AsTypedAnswer(value);
}

bool CHmActionRecorderImpl::IsInAnonymousBlock(const OdDbObject* object)
{
    // Climbs from the object through its owners until an anonymous block, an object without owner
    // or the depth limit is reached. The object itself is tested first, so an anonymous block
    // record counts too. The three object handlers below use this to pass over such content, for
    // example the block that holds a dimension's graphics.
    OdDbObjectPtr current(const_cast<OdDbObject*>(object));
    // An ownership chain that loops is no block's.
    for (int depth = 0; !current.isNull() && depth < 64; ++depth) {
        if (const auto* block = dynamic_cast<const OdDbBlockTableRecord*>(current.get()))
            if (block->isAnonymous())
                return true;
        const OdDbObjectId owner = current->ownerId();
        if (owner.isNull())
            return false;
        current = owner.openObject();
    }
    return false;
}

// ---- variables ----------------------------------------------------------------------------

void CHmActionRecorderImpl::SysVarChanged(const OdDbDatabase* database, const OdString& name)
{
    if (!m_recordChanges || !IsOwnDatabase(database))
        return;
    OdResBufPtr value = ReadVariable(database, name.qString());
    // A name without an entry is no known variable and is ignored. A known one whose value cannot
    // be read is still recorded, without a value.
    if (value.isNull() && oddbSysVarInfo(name).isNull())
        return;
    // A drawing's variable is heard from the drawing and from the editor: the
    // second hearing of the same change makes no second record.
    const CHmActionRecordArray& list =
        !m_openCommands.empty() && !m_openCommands.back().isNull() ? m_openCommands.back()->GetChildren() : m_records;
    // Only the last record of the innermost open command, or of the top list when none is open, is
    // compared. Setting a variable to 1 and hearing it twice gives one record; setting it to 1, 2
    // and 1 again gives three.
    if (!list.empty())
        if (const auto* last = dynamic_cast<const CHmSysVarChanged*>(list.last().get()))
            if (last->GetName().qstring().compare(name.qString(), Qt::CaseInsensitive) == 0) {
                // Two missing values count as equal; a missing and a present one do not, and the
                // comparison of contents is reached only when both exist.
                const OdResBufPtr kept = last->GetValue();
                if (kept.isNull() == value.isNull() && (value.isNull() || *kept == *value))
                    return;
            }
    // kOdRxObjAttach hands the reference that new created to the smart pointer; without it the
    // count would be one too high and the record would never be freed.
    OdSmartPtr<CHmSysVarChangedImpl> record(new CHmSysVarChangedImpl(CHmString(name)), kOdRxObjAttach);
    record->SetValue(value.get());
    AddRecord(CHmActionRecordPtr(record.get()));
}

// ---- objects ------------------------------------------------------------------------------

void CHmActionRecorderImpl::ObjectAppended(const OdDbDatabase* database, const OdDbObject* object)
{
    if (!m_recordChanges || !object || !IsOwnDatabase(database) || IsInAnonymousBlock(object))
        return;
    AddRecord(CHmActionRecordPtr(new CHmObjectAddedImpl(object), kOdRxObjAttach));
}

void CHmActionRecorderImpl::ObjectOpenedForModify(const OdDbDatabase* database, const OdDbObject* object)
{
    // New objects are left out because ObjectAppended records them; a modification record beside
    // that would note the same object twice.
    if (!m_recordChanges || !object || !IsOwnDatabase(database) || object->isNewObject()
        || IsInAnonymousBlock(object))
        return;
    OdSmartPtr<CHmObjectModifiedImpl> record(new CHmObjectModifiedImpl(object), kOdRxObjAttach);
    // The snapshot has to be taken now, before the change: ObjectModified sees only the new state
    // and needs the old one to compare with. Snapshots wait in m_openObjects under the object's
    // id, in the order of opening.
    record->TakeSnapshot(object);
    m_openObjects[object->objectId()].push_back(record);
}

void CHmActionRecorderImpl::ObjectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    if (!object || !IsOwnDatabase(database) || object->isNewObject())
        return;
    auto found = m_openObjects.find(object->objectId());
    // No snapshot is waiting when the object was opened while changes were not recorded, so there
    // is nothing to compare with.
    if (found == m_openObjects.end())
        return;
    // The oldest snapshot is paired first: after two openings, the first ObjectModified takes the
    // first snapshot and the second takes the other. It is copied out before the erasing, which
    // may remove the whole map entry.
    OdSmartPtr<CHmObjectModifiedImpl> record = found->second.front();
    found->second.erase(found->second.begin());
    if (found->second.empty())
        m_openObjects.erase(found);
    // Tested only after the snapshot has left the queue. If recording stopped in between, a
    // snapshot left behind would be paired with a later change of the same object.
    if (!m_recordChanges || IsInAnonymousBlock(object))
        return;
    record->ComputeChanges(object);
    AddRecord(CHmActionRecordPtr(record.get()));
}

// ---- property controls --------------------------------------------------------------------

void CHmActionRecorderImpl::ModelessOperationWillStart(const OdString& operation)
{
    CHmString key;
    PropertyCommand mapped;
    if (!PropertyKeyOf(operation, key) || !MapPropertyToCommand(key, mapped))
        return;
    // The command stays open until ModelessOperationEnded, so that what is recorded meanwhile can
    // become part of it. For "COLOR_VALUE" with a selection it is "_CHPROP", given the keyword
    // "_COLOR" at once, and then an input waits for the value.
    m_openCommands.push_back(OdSmartPtr<CHmUserCommandImpl>(
        new CHmUserCommandImpl(mapped.command, mapped.command, false), kOdRxObjAttach));
    if (!mapped.keyword.isEmpty())
        RecordAnswer(CHmUserInteraction::kKeyword, kValueGiven, mapped.keyword);
    BeginInput(mapped.inputKind);
}

void CHmActionRecorderImpl::ModelessOperationEnded(const OdString& operation)
{
    const bool selected = IsSelected();
    CHmString key;
    PropertyCommand mapped;
    if (!PropertyKeyOf(operation, key) || !MapPropertyToCommand(key, mapped))
        return;
    // An end without a start that opened a command and an input has nothing to complete.
    if (m_openCommands.empty() || m_pendingInputs.empty())
        return;
    // Both references are taken before the entries are popped, since the records are still needed
    // after that.
    OdSmartPtr<CHmUserCommandImpl> command = m_openCommands.back();
    OdSmartPtr<CHmUserInteractionImpl> input = m_pendingInputs.back();
    command->SetRestoreSelection(selected);
    // The operation's name carries no value, so it is read back from the drawing now that the
    // change has been made.
    OdResBufPtr value = ReadCurrentProperties(mapped.variable);
    m_pendingInputs.pop_back();
    // Without a value there is nothing to play back, so the command is dropped along with the
    // keyword it was given. This happens for "TABLESTYLE_VALUE" with objects selected, as
    // ReadObjectProperty has no case for CTABLESTYLE.
    if (value.isNull()) {
        m_openCommands.pop_back();
        return;
    }
    OdResBufPtr copy = OdResBuf::newRb(value->restype());
    copy->copyFrom(value.get());
    // The answer is a single item; without this cut it could still point to whatever followed the
    // value in a chain.
    copy->setNext(nullptr);
    input->SetReturnStatus(kValueGiven);
    input->SetResult(copy);
    AddRecord(CHmActionRecordPtr(input.get()));
    // With a selection the answers stand in the order keyword, value, empty keyword; a variable
    // set directly has the value alone.
    if (!mapped.keyword.isEmpty())
        RecordAnswer(CHmUserInteraction::kKeyword, kValueGiven, CHmString());
    // Popped before it is added, so that the command is no longer the innermost open one when its
    // own record is filed.
    m_openCommands.pop_back();
    AddRecord(CHmActionRecordPtr(command.get()));
}
