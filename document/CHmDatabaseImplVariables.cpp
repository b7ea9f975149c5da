// The per-drawing variables of CHmDatabaseImpl: the typed accessors (one pair
// per row of the variable table), their reading rules, their set path and
// its notifications.

#include "document/CHmDatabaseImpl.h"

#include "document/CHmDatabaseUndoRecording.h"
#include "document/CHmDatabaseVariantConversion.h"
#include "document/CHmDocumentImpl.h"
#include "kernel/CHmFileData.h"
#include "host/CHmHostAppServicesImpl.h"
#include "host/CHmHostAppServicesImplSite.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmCommandToken.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmExpressionParser.h"
#include "kernel/CHmScriptEngine.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/CHmSystemServices.h"
#include "sysvars/HmDatabaseSysVarSlots.h"

#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbUndoSteps.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>

namespace {

// Null means that there is no editor, and the two functions below then do nothing.
OdEditorImplPtr Editor()
{
    OdRxEventPtr editor = odedEditor();
    if (editor.isNull())
        return OdEditorImplPtr();
    // Another class of editor is a wiring fault: the smart pointer's cast
    // raises OdError_NotThatKindOfClass.
    return OdEditorImplPtr(editor.get());
}

} // namespace

// ---- editor fan-out ----

void FireSysVarWillChange(OdDbDatabase* database, const OdString& name)
{
    if (OdEditorImplPtr editor = Editor(); !editor.isNull())
        editor->FireSysVarWillChange(database, name);
}

void FireSysVarChanged(OdDbDatabase* database, const OdString& name)
{
    if (OdEditorImplPtr editor = Editor(); !editor.isNull())
        editor->FireSysVarChanged(database, name);
}

// ---- database-reactor fan-out ----
//
// Over a snapshot of the list, so that a reactor that removes itself or
// another one does not upset the walk; a reactor removed by an earlier one of
// the same pass is not called, one added during the pass is first called in
// the next.

void CHmDatabaseImpl::FireDatabaseSysVarWillChange(CHmDatabaseReactorNotification willChange, const OdString& name)
{
    // The copy is walked while membership is tested in the live list. The test compares pointers
    // only, so a reactor that has left the list is not touched, even if it no longer exists. With
    // A, B and C registered, if A removes B, the pass goes from A straight to C.
    const std::vector<CHmDatabaseReactor*> snapshot = m_hmReactors;
    for (CHmDatabaseReactor* reactor : snapshot) {
        if (std::find(m_hmReactors.begin(), m_hmReactors.end(), reactor) == m_hmReactors.end())
            continue;
        // Each reactor gets both notices before the next reactor gets one: first the general
        // notice with the name, then the one for this variable.
        reactor->headerSysVarWillChange(this, name);
        (reactor->*willChange)(this);
    }
}

// Called after the store, so a reactor finds the new stored value here and the old one in the
// WillChange pass. The list is copied afresh, so a reactor added during the WillChange pass
// already takes part.
void CHmDatabaseImpl::FireDatabaseSysVarChanged(CHmDatabaseReactorNotification changed, const OdString& name)
{
    const std::vector<CHmDatabaseReactor*> snapshot = m_hmReactors;
    for (CHmDatabaseReactor* reactor : snapshot) {
        if (std::find(m_hmReactors.begin(), m_hmReactors.end(), reactor) == m_hmReactors.end())
            continue;
        reactor->headerSysVarChanged(this, name);
        (reactor->*changed)(this);
    }
}

void CHmDatabaseImpl::FireEditorSysVarWillChange(const OdString& name)
{
    FireSysVarWillChange(this, name);
}

void CHmDatabaseImpl::FireEditorSysVarChanged(const OdString& name)
{
    FireSysVarChanged(this, name);
}

// ---- the set path ----

template <class Variable>
bool CHmDatabaseImpl::SetDatabaseValue(Variable& variable, const typename Variable::ValueType& value,
                                       const CHmString& name, bool valid,
                                       CHmDatabaseReactorNotification willChange,
                                       CHmDatabaseReactorNotification changed)
{
    // Comes before the validity test: setting the value already held counts as success, even if
    // the test would refuse it, and causes no notice and no undo record.
    if (HmSysVarUnchanged(variable.value, value))
        return true;
    // A refused value returns before the first notice, so reactors never hear of a change that was
    // then turned down.
    if (!valid)
        return false;
    const OdString odName = name.toOdString();
    FireDatabaseSysVarWillChange(willChange, odName);
    FireEditorSysVarWillChange(odName);
    // Has to come before the assignment below, because the record takes the value still held. When
    // a variable goes from 2 to 5, the record carries 2.
    WriteSysVarUndoRecord(*this, OdInt16(Variable::kId), CHmResBufVariant(variable.value));
    variable.value = value;
    FireDatabaseSysVarChanged(changed, odName);
    FireEditorSysVarChanged(odName);
    return true;
}

template <HmSysVarId ID>
bool CHmDatabaseImpl::IsValidValue(const HmSysVarType_t<ID>& value) const
{
    if constexpr (std::is_same_v<HmSysVarType_t<ID>, OdDbObjectId>) {
        // An id is good when it opens for read, erased objects included.
        try {
            // An id that opens nothing and an id whose opening raises a library error both count
            // as invalid; the error does not leave this method.
            return !value.openObject(OdDb::kForRead, true).isNull();
        } catch (const OdError&) {
            return false;
        }
    } else {
        return CHmVariable<ID, HmSysVarType_t<ID>>::IsValid(value);
    }
}

// Picks one of three ways at compile time from the variable's traits: a plain store, the library's
// setter, or the checked path of SetDatabaseValue. False means that the value was refused and
// nothing was stored.
template <HmSysVarId ID, class Variable>
bool CHmDatabaseImpl::WriteVariable(Variable& variable, const HmSysVarType_t<ID>& value,
                                    CHmDatabaseReactorNotification willChange,
                                    CHmDatabaseReactorNotification changed)
{
    using Traits = HmSysVarTraits<ID>;
    const CHmString name(Traits::Name);
    if constexpr ((Traits::Flags & kSvDirectStore) != 0) {
        // This way has no validity test, no notice and no undo record.
        variable.value = value;
        return true;
    } else if constexpr (Traits::Storage == HmSysVarStorage::Shadow) {
        // The library's own setter, when it has one, does the whole change:
        // its undo and its notifications are its own.
        if (OdSysVarInfo::SetFunc setter = HmLibrarySysVarSlots(ID).setter) {
            // The setter takes a raw pointer, so the smart pointer keeps the buffer alive until
            // the call is over. IsValidValue is not asked on this way, and the result is true
            // whenever the setter returns.
            const OdResBufPtr buffer = CHmResBufVariant(value).GetResBuf();
            setter(this, buffer.get());
            return true;
        }
        return SetDatabaseValue(variable, value, name, IsValidValue<ID>(value), willChange, changed);
    } else {
        const bool valid = IsValidValue<ID>(value);
        if constexpr (ID == HmSysVar_UNDOCTL) {
            // A refused value switches nothing. Otherwise switched first:
            // turning undo off writes no record of the change, turning it
            // on writes one.
            if (!valid && !HmSysVarUnchanged(variable.value, value))
                return false;
            // With 0 recording stops; with 1 it runs without the one-step limit; with 3 it runs
            // and keeps one step. An unchanged value switches too, since the library's undo state
            // can differ from the value stored here.
            disableUndoRecording((value & 1) == 0);
            // Bit 2: undo keeps the newest step only.
            odDbKeepOneUndoStep(this, (value & 2) != 0);
        }
        const bool stored = SetDatabaseValue(variable, value, name, valid, willChange, changed);
        if constexpr (ID == HmSysVar_DIASTAT) {
            // A dialog dismissed by cancel ends the repeat of the command
            // that showed it, whether or not the value changed.
            if (value == 0) {
                CHmDocument* document = OwnDocument();
                if (CHmCommandContext* context = document ? document->GetHmCommandContext() : nullptr)
                    context->SetRepeatFlag(false);
            }
        }
        return stored;
    }
}

// ---- reading ----

CHmDocument* CHmDatabaseImpl::OwnDocument() const
{
    // The chain can end at each link: no services, no manager, or no document for this database.
    // Callers have to take null as a normal answer.
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    return manager ? manager->FindDocumentByDatabase(this) : nullptr;
}

OdInt16 CHmDatabaseImpl::ComputeUNDOCTL() const
{
    // Bits 8 and 1 follow the undo state at the moment of reading; the other bits come from the
    // stored value. With 1 stored, a block started and recording disabled, 1 becomes 9 and then 8.
    OdInt16 value = m_vars.m_UNDOCTL.value;
    value = isUndoBlockStarted() ? OdInt16(value | 8) : OdInt16(value & ~8);
    value = isUndoRecordingDisabled() ? OdInt16(value & ~1) : OdInt16(value | 1);
    return value;
}

OdInt16 CHmDatabaseImpl::ComputeCMDACTIVE() const
{
    CHmDocument* document = OwnDocument();
    if (!document)
        return 0;
    // The conditions are independent bits. A transparent command inside an ordinary one, while a
    // script runs, gives 1 + 2 + 4 = 7.
    OdInt16 value = 0;
    CHmCommandContext* context = document->GetHmCommandContext();
    // A LISP expression typed at the prompt is on the stack too, but it is no
    // command: at idle it reads 0, so that a loop waiting for the command it
    // started ends.
    if (context && !context->IsIdle()) {
        // One entry that counts is enough, so the depth of the stack does not change the value.
        // Entries without a token or a command, and commands registered from LISP, are passed
        // over.
        for (int i = 0; i < context->GetCommandDepth(); ++i) {
            const CHmCommandToken* token = context->GetCommandAt(i);
            if (token && token->GetCommand() && !token->IsLISPRegisteredCommand()) {
                value |= 1;
                break;
            }
        }
        if (context->IsTransparentActive())
            value |= 2;
        if (CHmScriptEngine* script = document->GetHmScriptEngine(); script && script->IsRunning())
            value |= 4;
        // Active LISP alone does not set bit 32: an execution context must be active too, and in
        // command mode.
        const CHmExecutionContext* execution = CHmExecutionContext::GetActiveHmExecutionContext();
        if (context->IsLISPActive() && execution && execution->GetExecutionMode() == CHmExecutionContext::kCommand)
            value |= 32;
    }
    // Stands outside the idle test, so a modal window sets bit 8 even when no command runs. The
    // cast makes sure that the application is a GUI one before its windows are asked for.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::modalWindow())
        value |= 8;
    return value;
}

OdString CHmDatabaseImpl::ComputeCMDNAMES() const
{
    CHmDocument* document = OwnDocument();
    CHmCommandContext* context = document ? document->GetHmCommandContext() : nullptr;
    return context ? context->GetActiveCommandNames().toOdString() : OdString();
}

OdString CHmDatabaseImpl::ComputePREVCMD() const
{
    CHmDocumentImpl* document = CHmDocumentImpl::From(OwnDocument());
    CHmCommandsHistory* history = document ? document->GetCommandsHistory() : nullptr;
    if (!history)
        return OdString();
    // Read from the list: asking for the last command would also move the
    // history's recall back to the newest entry.
    const std::vector<CHmString> commands = history->GetCommands();
    // The newest command is the last of the list; an empty history reads as an empty string.
    return commands.empty() ? OdString() : commands.back().toOdString();
}

OdInt16 CHmDatabaseImpl::ComputeOPENFORMATVERSION() const
{
    if (!OwnDocument())
        return 0;
    // The file type decides which of two version values is returned, so the number has to be read
    // together with that type.
    return m_pFileData->GetFileType() == CHmFileData::kQdx ? OdInt16(m_pFileData->GetQdxVersion())
                                                            : OdInt16(m_pFileData->GetFileVersion());
}

OdString CHmDatabaseImpl::ComputeDWGNAME() const
{
    return OdString(QFileInfo(m_pFileData->GetFileName().qString()).fileName());
}

OdString CHmDatabaseImpl::ComputeDWGPREFIX() const
{
    QString folder;
    // canonicalPath gives an empty string when the file does not exist, so a titled drawing whose
    // file is gone also falls back to the support paths below.
    if (getDWGTITLED())
        folder = QFileInfo(m_pFileData->GetFileName().qString()).canonicalPath();
    if (folder.isEmpty()) {
        // Another class of host, no profile files or an empty path list each leave the folder
        // empty, and the result is then an empty string without a separator.
        CHmHostAppServicesImpl* host = dynamic_cast<CHmHostAppServicesImpl*>(oddbCurrentHostAppServices());
        CHmSystemFiles* files = host ? host->GetSite().GetCurrentProfileFiles() : nullptr;
        if (files) {
            const std::vector<CHmString> paths = files->GetSupportPaths();
            if (!paths.empty())
                folder = QFileInfo(paths.front().qstring()).canonicalPath();
        }
    }
    folder = QDir::toNativeSeparators(folder);
    if (!folder.isEmpty() && !folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return OdString(folder);
}

// Unlike the plain Shadow read in ReadVariable, this turns a library error into false instead of
// letting it reach the caller. The stored value serves only when the library has no getter, not
// after an error.
bool CHmDatabaseImpl::ComputeLibraryFlag(HmSysVarId id, bool stored) const
{
    const OdSysVarInfo::GetFunc getter = HmLibrarySysVarSlots(id).getter;
    if (!getter)
        return stored;
    try {
        const OdResBufPtr buffer = getter(this);
        return CHmResBufVariant(buffer.get(), const_cast<CHmDatabaseImpl*>(this)).GetBool();
    } catch (const OdError&) {
        return false;
    }
}

// The first matching branch wins, so the variables named one by one must stand before the Shadow
// test; after it, one with Shadow storage would be read from the library instead of being
// computed.
template <HmSysVarId ID, class Variable>
HmSysVarType_t<ID> CHmDatabaseImpl::ReadVariable(const Variable& variable) const
{
    using T = HmSysVarType_t<ID>;
    if constexpr (ID == HmSysVar_UNDOCTL)
        return ComputeUNDOCTL();
    else if constexpr (ID == HmSysVar_CMDACTIVE)
        return ComputeCMDACTIVE();
    else if constexpr (ID == HmSysVar_CMDNAMES)
        return ComputeCMDNAMES();
    else if constexpr (ID == HmSysVar_PREVCMD)
        return ComputePREVCMD();
    else if constexpr (ID == HmSysVar_OPENFORMATVERSION)
        return ComputeOPENFORMATVERSION();
    else if constexpr (ID == HmSysVar_DWGNAME)
        return ComputeDWGNAME();
    else if constexpr (ID == HmSysVar_DWGPREFIX)
        return ComputeDWGPREFIX();
    else if constexpr (ID == HmSysVar_DWGTITLED)
        return m_bTitled;
    else if constexpr (ID == HmSysVar_GRIDMODE || ID == HmSysVar_SNAPMODE)
        return ComputeLibraryFlag(ID, variable.value);
    else if constexpr (HmSysVarTraits<ID>::Storage == HmSysVarStorage::Shadow) {
        // The library's accessor when it has one; the stand-by value otherwise.
        const OdSysVarInfo::GetFunc getter = HmLibrarySysVarSlots(ID).getter;
        if (!getter)
            return variable.value;
        // The smart pointer holds the library's buffer until the conversion to the variable's own
        // type is done.
        const OdResBufPtr buffer = getter(this);
        return HmDatabaseValueFromVariant<T>(CHmResBufVariant(buffer.get(), const_cast<CHmDatabaseImpl*>(this)));
    } else {
        return variable.value;
    }
}

// ---- the typed accessors, one pair per row ----

#define HM_SYSVAR_DB(NAME, ID, TYPE, ...)                                                          \
    TYPE CHmDatabaseImpl::get##NAME() const { return ReadVariable<HmSysVar_##NAME>(m_vars.m_##NAME); } \
    bool CHmDatabaseImpl::set##NAME(HmSysVarParam_t<TYPE> value)                                  \
    {                                                                                              \
        return WriteVariable<HmSysVar_##NAME>(m_vars.m_##NAME, value,                              \
                                              &CHmDatabaseReactor::headerSysVar_##NAME##_WillChange, \
                                              &CHmDatabaseReactor::headerSysVar_##NAME##_Changed); \
    }
// Both kinds of row get the same pair of accessors; what sets them apart is decided inside
// ReadVariable and WriteVariable from the row's storage.
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"

// True means that the id is known, not that the value was taken: the setters' own results are
// dropped. Values go through the ordinary setters, so their checks, notices and undo records apply
// here as well.
bool CHmDatabaseImpl::SetSysVarById(OdInt16 id, const CHmResBufVariant& value)
{
    switch (id) {
// Each row becomes a case that converts the variant to the row's type before the set. Two rows
// with the same id would not compile.
#define HM_SYSVAR_DB(NAME, ID, TYPE, ...)                                                          \
    case ID:                                                                                       \
        set##NAME(HmDatabaseValueFromVariant<TYPE>(value));                                        \
        return true;
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"
    // From here on the ids are listed by hand, each with the variant getter that fits the type of
    // its setter.
    case HmSysVarUndo_UCSORG: setUCSORG(value.GetPoint3d()); return true;
    case HmSysVarUndo_UCSXDIR: setUCSXDIR(value.GetVector3d()); return true;
    case HmSysVarUndo_UCSYDIR: setUCSYDIR(value.GetVector3d()); return true;
    case kHmUndoDWGCODEPAGE: setDWGCODEPAGE(value.GetCodePage()); return true;
    case kHmUndoTDUCREATE: setTDUCREATE(value.GetDate()); return true;
    case kHmUndoTDUUPDATE: setTDUUPDATE(value.GetDate()); return true;
    case kHmUndoTDINDWG: setTDINDWG(value.GetDate()); return true;
    case kHmUndoTDUSRTIMER: setTDUSRTIMER(value.GetDate()); return true;
    case kHmUndoPSTYLEMODE: setPSTYLEMODE(value.GetBool()); return true;
    case kHmUndoPUCSORG: setPUCSORG(value.GetPoint3d()); return true;
    case kHmUndoPUCSXDIR: setPUCSXDIR(value.GetVector3d()); return true;
    case kHmUndoPUCSYDIR: setPUCSYDIR(value.GetVector3d()); return true;
    default: return false;
    }
}

bool CHmDatabaseImpl::SetLastPointDirect(const OdGePoint3d& point)
{
    // Goes past WriteVariable: no validity test, no notice and no undo record.
    m_vars.m_LASTPOINT.value = point;
    return true;
}

void InitDatabaseSysVarDefaults(CHmDatabaseImpl& database)
{
    CHmDbSysVars& vars = database.SysVars();
// The defaults are assigned straight to the fields, so no reactor is told and no undo record is
// written. Run on a database in use, this would overwrite its current values silently.
#define HM_SYSVAR_DB(NAME, ...) vars.m_##NAME.value = HmSysVarTraits<HmSysVar_##NAME>::Default();
#include "kernel/HmSysVarTable.def"
}

// ---- variables the library keeps, reached by name ----

OdString CHmDatabaseImpl::GetUserString(const char16_t* name) const
{
    // A variable for which the library returns no buffer reads as an empty string, so a caller
    // cannot tell it from one that is set to an empty string.
    const OdResBufPtr value = getSysVar(OdString(name));
    return value.isNull() ? OdString() : value->getString();
}

bool CHmDatabaseImpl::SetUserString(const char16_t* name, const OdString& value)
{
    // The code goes with the type of the value: 5005 for a string here, 5003 for the 16-bit
    // integer in setBINDTYPE.
    const OdResBufPtr buffer = OdResBuf::newRb(5005, value);
    // The library makes the whole change and no field of m_vars is touched. The true that follows
    // is unconditional and tells only that the call returned.
    setSysVar(OdString(name), buffer.get());
    return true;
}

OdString CHmDatabaseImpl::getUSERS1() const { return GetUserString(u"USERS1"); }
bool CHmDatabaseImpl::setUSERS1(const OdString& value) { return SetUserString(u"USERS1", value); }
OdString CHmDatabaseImpl::getUSERS2() const { return GetUserString(u"USERS2"); }
bool CHmDatabaseImpl::setUSERS2(const OdString& value) { return SetUserString(u"USERS2", value); }
OdString CHmDatabaseImpl::getUSERS3() const { return GetUserString(u"USERS3"); }
bool CHmDatabaseImpl::setUSERS3(const OdString& value) { return SetUserString(u"USERS3", value); }
OdString CHmDatabaseImpl::getUSERS4() const { return GetUserString(u"USERS4"); }
bool CHmDatabaseImpl::setUSERS4(const OdString& value) { return SetUserString(u"USERS4", value); }
OdString CHmDatabaseImpl::getUSERS5() const { return GetUserString(u"USERS5"); }
bool CHmDatabaseImpl::setUSERS5(const OdString& value) { return SetUserString(u"USERS5", value); }

OdInt16 CHmDatabaseImpl::getBINDTYPE() const
{
    // Read by name on each call, with no copy kept here; without a buffer from the library the
    // value is 0.
    const OdResBufPtr value = getSysVar(OdString(u"BINDTYPE"));
    return value.isNull() ? OdInt16(0) : value->getInt16();
}

bool CHmDatabaseImpl::setBINDTYPE(OdInt16 value)
{
    const OdResBufPtr buffer = OdResBuf::newRb(5003, value);
    setSysVar(OdString(u"BINDTYPE"), buffer.get());
    return true;
}
