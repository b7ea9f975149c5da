/*
 * Builds the program's drawing database on the library's OdDbDatabase, adding undo records,
 * timers, reactors and space switching. An undo-recorded setter writes the value it replaces
 * before storing the new one; applyPartialUndo later recognises such a record by its identifier
 * and gives it to the installed replay, which calls the same setters and so produces the redo
 * record. WriteCommandUndoMarker divides that stream into groups by comparing each command name
 * with the last. The timer methods share m_userTimerStart and m_userTimerElapsed. rxInit must run
 * before createObject, and the two hooks serve all drawings of the process.
 */
#include "document/CHmDatabaseImpl.h"

#include "document/CHmDatabaseHistoryImpl.h"
#include "drawing/CHmGsModel.h"
#include "document/CHmDocumentImpl.h"
#include "document/CHmDatabaseUndoRecording.h"
#include "document/CHmRecentlyErasedImpl.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmSystemServices.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbFiler.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"

#include <algorithm>
#include <utility>

namespace {

// Set from rxInit to rxUninit and null outside that span; desc, isA and createObject all rely on
// it.
OdRxClass* g_class = nullptr;
// The parents this class registered because nobody had yet; given back with it.
bool g_registeredDatabaseBase = false;
bool g_registeredReactorBase = false;

CHmDatabaseImpl::ApplicationUndoReplay g_replay = nullptr;
CHmDatabaseImpl::PaperPointsProvider g_paperPoints = nullptr;

OdDbDate Now()
{
    return OdDbDate(OdDbDate::kInitUniversalTime);
}

// Opens the object for read and insists on its class; null when nothing opens.
template <class T>
OdSmartPtr<T> OpenAs(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject(OdDb::kForRead);
    if (object.isNull())
        return OdSmartPtr<T>();
    if (!object->isKindOf(T::desc()))
        throw OdError_NotThatKindOfClass(object->isA(), T::desc());
    return OdSmartPtr<T>(object.get());
}

} // namespace

// ---- run-time class ----

OdRxClass* CHmDatabaseImpl::desc()
{
    return g_class;
}

OdRxClass* CHmDatabaseImpl::isA() const
{
    return g_class;
}

OdSmartPtr<CHmDatabaseImpl> CHmDatabaseImpl::cast(const OdRxObject* object)
{
    return odrxCastTo<CHmDatabaseImpl>(object);
}

OdSmartPtr<CHmDatabaseImpl> CHmDatabaseImpl::createObject()
{
    return odrxCreateInstance<CHmDatabaseImpl>(g_class);
}

OdRxObjectPtr CHmDatabaseImpl::pseudoConstructor()
{
    return OdRxObjectImpl<CHmDatabaseImpl>::createObject();
}

void CHmDatabaseImpl::rxInit()
{
    if (g_class)
        throw OdError(eExtendedError);
    // The kernel's classes have no start-up of their own: the first class
    // that needs them registers them.
    const bool baseMissing = !CHmDatabase::desc();
    const bool reactorMissing = !CHmDatabaseReactor::desc();
    if (baseMissing)
        CHmDatabase::rxInit();
    if (reactorMissing)
        CHmDatabaseReactor::rxInit();
    // The parent must be registered by now, because its descriptor is passed in as the base of the
    // new class.
    g_class = newOdRxClass(OdString(u"CHmDatabaseImpl"), CHmDatabase::desc(), &CHmDatabaseImpl::pseudoConstructor);
    g_registeredDatabaseBase = baseMissing;
    g_registeredReactorBase = reactorMissing;
}

void CHmDatabaseImpl::rxUninit()
{
    if (!g_class)
        throw OdError(eNotInitializedYet);
    // Teardown runs in the reverse order of rxInit: the derived class goes before its parent, and
    // a parent that someone else registered stays.
    deleteOdRxClass(g_class);
    g_class = nullptr;
    if (g_registeredReactorBase)
        CHmDatabaseReactor::rxUninit();
    if (g_registeredDatabaseBase)
        CHmDatabase::rxUninit();
    g_registeredDatabaseBase = g_registeredReactorBase = false;
}

CHmDatabaseImpl::ApplicationUndoReplay CHmDatabaseImpl::SetApplicationUndoReplay(ApplicationUndoReplay replay)
{
    // The earlier hook is returned so that a caller can put it back; null uninstalls.
    return std::exchange(g_replay, replay);
}

CHmDatabaseImpl::PaperPointsProvider CHmDatabaseImpl::SetPaperPointsProvider(PaperPointsProvider provider)
{
    return std::exchange(g_paperPoints, provider);
}

// ---- life cycle ----

CHmDatabaseImpl::CHmDatabaseImpl()
{
    // The file facts come first because getFilename uses them without a null test, so they must
    // exist before anything that may ask for the name.
    m_pFileData = std::make_unique<CHmFileData>();
    m_pRecentlyErased = std::make_unique<CHmRecentlyErasedImpl>();
    m_pRecentlyErased->Attach(this);
    m_pDatabaseHistory = std::make_unique<CHmDatabaseHistoryImpl>(this);
    InitDatabaseSysVarDefaults(*this);
    // The user timer starts with the drawing.
    const OdDbDate now = Now();
    // Stored through the free function rather than setTDUSRTIMER, so that a new drawing does not
    // begin with an undo record for its own timer.
    odDbSetTDUSRTIMER(this, now);
    m_userTimerStart = now;
    m_userTimerElapsed.setToZero();
}

CHmGsModelImpl* CHmDatabaseImpl::GetGraphicsModel()
{
    if (!m_pGraphicsModel)
        m_pGraphicsModel = std::make_unique<CHmGsModelImpl>(this);
    return m_pGraphicsModel.get();
}

CHmDatabaseImpl::~CHmDatabaseImpl()
{
    if (m_pFileData->IsOpenForWriting() && !m_pFileData->IsReadOnly())
        m_pFileData->SetOpenForWriting(false);
    // The recently erased set listens to this drawing: it goes while the
    // drawing is still whole.
    m_pRecentlyErased.reset();
    // Freed by hand because members die in reverse order of declaration: m_hmReactors would go
    // before the stacks, and removeReactor still needs it when a stack unregisters.
    m_pDatabaseHistory.reset();
    // Last of the three, so that the file name can still be asked for while the others shut down.
    m_pFileData.reset();
}

// ---- objects of the drawing ----

CHmRecentlyErased* CHmDatabaseImpl::GetRecentlyErased() const
{
    return m_pRecentlyErased.get();
}

CHmDatabaseHistory* CHmDatabaseImpl::GetHmDatabaseHistory() const
{
    return m_pDatabaseHistory.get();
}

void CHmDatabaseImpl::ForwardToFileData(bool inUse)
{
    m_pFileData->SetOpenForWriting(inUse);
}

// The ids form a set: marking one twice keeps a single entry, and unmarking an absent one does
// nothing. The result is the same on both paths, so it does not tell whether the set changed.
int CHmDatabaseImpl::MarkObjectId(const OdDbObjectId& id, bool mark)
{
    if (mark)
        m_markedIds.insert(id);
    else
        m_markedIds.erase(id);
    return 5100;
}

namespace {

template <class Matches>
CHmView* FindView(CHmDocument* document, Matches matches)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    CHmDisplayDevice* device = own ? own->GetHmDisplayDevice() : nullptr;
    if (!device)
        return nullptr;
    // The first matching window wins. A missing display device and a search without a match both
    // give null, so callers cannot tell them apart.
    for (const CHmViewWindow& window : device->GetViews())
        if (matches(window))
            return window.view;
    return nullptr;
}

} // namespace

CHmView* CHmDatabaseImpl::FindViewByWindowId(int windowNumber) const
{
    return FindView(OwnDocument(),
                    [windowNumber](const CHmViewWindow& window) { return window.windowNumber == windowNumber; });
}

CHmView* CHmDatabaseImpl::FindViewByWindowId(const OdDbObjectId& viewportId) const
{
    // Turned away before the search, since a null id would compare equal to that of a window
    // without a viewport object.
    if (viewportId.isNull())
        return nullptr;
    return FindView(OwnDocument(),
                    [&viewportId](const CHmViewWindow& window) { return window.viewportId == viewportId; });
}

bool CHmDatabaseImpl::IsActiveDocumentDatabase() const
{
    CHmDocument* active = HmActiveDocument();
    return active && active->GetHmDatabase() == static_cast<const OdRxObject*>(this);
}

OdString CHmDatabaseImpl::getFilename() const
{
    const OdString& name = m_pFileData->GetFileName();
    return name.isEmpty() ? OdDbDatabase::getFilename() : name;
}

// ---- reactors ----

void CHmDatabaseImpl::addReactor(OdDbDatabaseReactor* reactor)
{
    OdDbDatabase::addReactor(reactor);
    // The library keeps every reactor, while m_hmReactors takes only the program's own kind.
    // Nothing checks for duplicates, so a reactor added twice is listed twice.
    if (CHmDatabaseReactor* own = dynamic_cast<CHmDatabaseReactor*>(reactor))
        m_hmReactors.push_back(own);
}

void CHmDatabaseImpl::removeReactor(OdDbDatabaseReactor* reactor)
{
    OdDbDatabase::removeReactor(reactor);
    // Takes out every entry of the reactor, however often it was added. The cast needs the whole
    // object: called from a base class destructor it would give null and leave the pointer in the
    // list.
    if (CHmDatabaseReactor* own = dynamic_cast<CHmDatabaseReactor*>(reactor))
        m_hmReactors.erase(std::remove(m_hmReactors.begin(), m_hmReactors.end(), own), m_hmReactors.end());
}

// ---- partial undo ----

void CHmDatabaseImpl::applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* objectClass)
{
    if (objectClass == OdDbDatabase::desc()) {
        // Reading the identifier moves the filer on, so the start is kept for handing an unclaimed
        // record back whole.
        const OdUInt64 start = undoFiler->tell();
        const OdInt16 id = undoFiler->rdInt16();
        // Identifiers from 4096 up are the program's. A record with 4491 goes to the replay with
        // the filer just after the identifier; one with 12 is rewound and left to the library.
        if (id >= OdInt16(kHmFirstApplicationUndoId)) {
            if (g_replay)
                g_replay(*this, id, undoFiler);
            // Returns with or without a replay installed, so that the library is not given an
            // identifier of the program's range.
            return;
        }
        undoFiler->seek(OdInt64(start), OdDb::kSeekFromStart);
    }
    OdDbDatabase::applyPartialUndo(undoFiler, objectClass);
}

// ---- command marker ----

namespace {

bool Contains(const CHmString& name, const char16_t* part)
{
    // Matches anywhere in the name and minds case, so "RTPAN" counts as a pan but "pan" does not.
    return name.qstring().contains(QString::fromUtf16(part));
}

// Zooms and pans that follow each other may share an undo group.
bool IsZoomOrPanCommand(const CHmString& name)
{
    return Contains(name, u"INTELLIZOOM") || Contains(name, u"INTELLI3DMOUSE") || Contains(name, u"PAN");
}

// A run of wheel zooms needs one marker only.
bool IsZoomCommand(const CHmString& name)
{
    return Contains(name, u"INTELLIZOOM") || Contains(name, u"INTELLI3DMOUSE");
}

} // namespace

void CHmDatabaseImpl::WriteCommandUndoMarker(const CHmString& commandName)
{
    // This bit of UNDOCTL turns the grouping on; while it is clear, every command starts an undo
    // record of its own.
    const bool grouping = (getUNDOCTL() & 0x10) != 0;
    // With grouping on, PAN after INTELLIZOOM adds its marker to the group in progress, a second
    // INTELLIZOOM in a row writes nothing, and LINE after either starts a new group. After
    // ClearLastCommandName the empty name matches nothing, so the next zoom starts a group too.
    if (grouping && IsZoomOrPanCommand(commandName) && IsZoomOrPanCommand(m_lastCommandName)) {
        if (IsZoomCommand(commandName) && IsZoomCommand(m_lastCommandName))
            return;
    } else {
        startUndoRecord();
    }
    // A command that changes nothing (refused, failed or cancelled at once)
    // leaves no undo step behind its name: in a group with nothing else yet,
    // the marker is the group's head.
    const bool fresh = isUndoGroupEmpty();
    // The emptiness of the group had to be asked before this call, since the marker itself fills
    // it.
    WriteCommandMarkerRecord(*this, commandName.toOdString(), true);
    if (fresh)
        markUndoGroupHead();
    m_lastCommandName = commandName;
}

// ---- header variables set with an undo record ----

bool CHmDatabaseImpl::setDWGCODEPAGE(OdCodePageId value)
{
    // Recording comes first because the getter must still give the old value. Going from A to B
    // records A; undoing calls this setter with A, which records B for the redo. The header
    // setters below keep the same order, and none of them filters out an equal value, so each call
    // leaves a record.
    WriteSysVarUndoRecord(*this, kHmUndoDWGCODEPAGE, CHmResBufVariant(getDWGCODEPAGE()));
    odDbSetDWGCODEPAGE(this, value);
    return true;
}

bool CHmDatabaseImpl::setTDUCREATE(const OdDbDate& value)
{
    WriteSysVarUndoRecord(*this, kHmUndoTDUCREATE, CHmResBufVariant(getTDUCREATE()));
    odDbSetTDUCREATE(this, value);
    return true;
}

bool CHmDatabaseImpl::setTDUUPDATE(const OdDbDate& value)
{
    WriteSysVarUndoRecord(*this, kHmUndoTDUUPDATE, CHmResBufVariant(getTDUUPDATE()));
    // This date also bounds the running stretch in getTDINDWG, so changing it can change the
    // editing time reported for the active drawing.
    odDbSetTDUUPDATE(this, value);
    return true;
}

bool CHmDatabaseImpl::setTDINDWG(const OdDbDate& value)
{
    WriteSysVarUndoRecord(*this, kHmUndoTDINDWG, CHmResBufVariant(getTDINDWG()));
    odDbSetTDINDWG(this, value);
    return true;
}

bool CHmDatabaseImpl::setTDUSRTIMER(const OdDbDate& value)
{
    WriteSysVarUndoRecord(*this, kHmUndoTDUSRTIMER, CHmResBufVariant(getTDUSRTIMER()));
    odDbSetTDUSRTIMER(this, value);
    // Keeps the session's timer in step with the header date: it counts from the given date with
    // nothing elapsed, also when the call comes from an undo or redo.
    m_userTimerStart = value;
    m_userTimerElapsed.setToZero();
    return true;
}

bool CHmDatabaseImpl::setPSTYLEMODE(bool value)
{
    WriteSysVarUndoRecord(*this, kHmUndoPSTYLEMODE, CHmResBufVariant(getPSTYLEMODE()));
    odDbSetPSTYLEMODE(this, value);
    return true;
}

bool CHmDatabaseImpl::setPUCSORG(const OdGePoint3d& value)
{
    WriteSysVarUndoRecord(*this, kHmUndoPUCSORG, CHmResBufVariant(getPUCSORG()));
    odDbSetPUCSORG(this, value);
    return true;
}

bool CHmDatabaseImpl::setPUCSXDIR(const OdGeVector3d& value)
{
    WriteSysVarUndoRecord(*this, kHmUndoPUCSXDIR, CHmResBufVariant(getPUCSXDIR()));
    odDbSetPUCSXDIR(this, value);
    return true;
}

bool CHmDatabaseImpl::setPUCSYDIR(const OdGeVector3d& value)
{
    WriteSysVarUndoRecord(*this, kHmUndoPUCSYDIR, CHmResBufVariant(getPUCSYDIR()));
    odDbSetPUCSYDIR(this, value);
    return true;
}

bool CHmDatabaseImpl::setUCSORG(const OdGePoint3d& value)
{
    // The three UCS setters use identifiers 4491 to 4493, apart from the header range above.
    // Origin and axes are recorded one by one, so undoing a whole UCS change takes three records.
    WriteSysVarUndoRecord(*this, OdInt16(HmSysVarUndo_UCSORG), CHmResBufVariant(getUCSORG()));
    odDbSetUCSORG(this, value);
    return true;
}

bool CHmDatabaseImpl::setUCSXDIR(const OdGeVector3d& value)
{
    WriteSysVarUndoRecord(*this, OdInt16(HmSysVarUndo_UCSXDIR), CHmResBufVariant(getUCSXDIR()));
    odDbSetUCSXDIR(this, value);
    return true;
}

bool CHmDatabaseImpl::setUCSYDIR(const OdGeVector3d& value)
{
    WriteSysVarUndoRecord(*this, OdInt16(HmSysVarUndo_UCSYDIR), CHmResBufVariant(getUCSYDIR()));
    odDbSetUCSYDIR(this, value);
    return true;
}

// ---- editing time and user timer ----

OdDbDate CHmDatabaseImpl::getTDINDWG() const
{
    OdDbDate total = OdDbDatabase::getTDINDWG();
    // Only the active drawing is being edited; any other one's editing time
    // is what it has stored (a zero here would be saved or recorded as its
    // time).
    if (!IsActiveDocumentDatabase())
        return total;
    const OdDbDate now = Now();
    const OdDbDate lastSave = getTDUUPDATE();
    // Time before the last save is left out, as is time before the timer start. With 2 hours
    // stored, a timer start at 9:00, a save at 10:00 and the clock at 10:30, the stretch is 30
    // minutes and the result 2 hours 30. A save from the day before would make it count from 9:00.
    const OdDbDate countFrom = lastSave > m_userTimerStart ? lastSave : m_userTimerStart;
    total += now - countFrom;
    return total;
}

OdDbDate CHmDatabaseImpl::getTDUSRTIMER() const
{
    // The stored date, for the active drawing and, rather than a zero that
    // would be saved or recorded as its value, for any other.
    return OdDbDatabase::getTDUSRTIMER();
}

void CHmDatabaseImpl::RestartUserTimer()
{
    if (!IsActiveDocumentDatabase())
        return;
    const OdDbDate now = Now();
    // The restart stores the time in a header variable, which the document
    // takes for a change of the drawing; it is the session's bookkeeping, not
    // an edit, so the drawing's change record stays as it was.
    const OdInt16 changes = getDBMOD();
    // The free function bypasses setTDUSRTIMER, so the restart writes no undo record for the timer
    // date.
    odDbSetTDUSRTIMER(this, now);
    setDBMOD(changes);
    m_userTimerStart = now;
    m_userTimerElapsed.setToZero();
}

void CHmDatabaseImpl::setUSRTIMER(bool on)
{
    OdDbDatabase::setUSRTIMER(on);
    const OdDbDate now = Now();
    if (on) {
        odDbSetTDUSRTIMER(this, now);
        // Moves the start back by the time already counted, so the timer goes on where it stopped.
        // With 40 seconds elapsed and switched on at 12:00:00, the start becomes 11:59:20, and ten
        // seconds later 50 seconds have elapsed.
        m_userTimerStart = now - m_userTimerElapsed;
    } else {
        m_userTimerElapsed = now - m_userTimerStart;
    }
}

const OdTimeStamp& CHmDatabaseImpl::GetUserTimerElapsed()
{
    // Refreshed only while the timer runs; a stopped one keeps the figure setUSRTIMER froze. The
    // result refers to the member itself, so copy it if it must outlast the next timer call.
    if (getUSRTIMER())
        m_userTimerElapsed = Now() - m_userTimerStart;
    return m_userTimerElapsed;
}

// ---- spaces and paper ----

void CHmDatabaseImpl::setTILEMODE(bool tileMode)
{
    // setCurrentLayout below comes back here through the virtual setter. The nested call must go
    // straight to the library, or it would start another layout switch instead of storing the
    // value.
    if (m_switchingSpace) {
        OdDbDatabase::setTILEMODE(tileMode);
        return;
    }
    if (tileMode == getTILEMODE())
        return;
    // True leads to the layout of model space, false to that of paper space. If the block or its
    // layout cannot be opened, the mode stays as it is, without an error.
    OdDbBlockTableRecordPtr block = OpenAs<OdDbBlockTableRecord>(tileMode ? getModelSpaceId() : getPaperSpaceId());
    if (block.isNull())
        return;
    OdDbLayoutPtr layout = OpenAs<OdDbLayout>(block->getLayoutId());
    if (layout.isNull())
        return;
    const OdDbObjectId layoutId = layout->objectId();
    // Both objects are closed before the switch, since holding them open for read could keep the
    // library from opening them for write.
    layout.release();
    block.release();
    m_switchingSpace = true;
    try {
        setCurrentLayout(layoutId);
    } catch (...) {
        // Without this reset a failed switch would leave the flag set, and later calls would skip
        // the layout change.
        m_switchingSpace = false;
        throw;
    }
    m_switchingSpace = false;
}

bool CHmDatabaseImpl::PaperBox(OdGePoint2d& minPoint, OdGePoint2d& maxPoint) const
{
    OdDbBlockTableRecordPtr block = OpenAs<OdDbBlockTableRecord>(getPaperSpaceId());
    if (block.isNull() || !g_paperPoints)
        return false;
    OdArray<OdGePoint2d> points;
    if (!g_paperPoints(this, block->getLayoutId(), points) || points.isEmpty())
        return false;
    // Starts from an inverted box, so that the first point sets all four bounds. Points (0, 0) and
    // (420, 297) give exactly those corners. The list is known not to be empty here, so the
    // starting values do not reach the caller.
    minPoint.set(1e20, 1e20);
    maxPoint.set(-1e20, -1e20);
    for (const OdGePoint2d& point : points) {
        minPoint.x = std::min(minPoint.x, point.x);
        minPoint.y = std::min(minPoint.y, point.y);
        maxPoint.x = std::max(maxPoint.x, point.x);
        maxPoint.y = std::max(maxPoint.y, point.y);
    }
    return true;
}

OdGePoint2d CHmDatabaseImpl::getPLIMMIN() const
{
    OdGePoint2d minPoint, maxPoint;
    // The box is worked out anew at each call, so the limits follow the current paper; getPLIMMAX
    // does the same for the other corner.
    return PaperBox(minPoint, maxPoint) ? minPoint : OdDbDatabase::getPLIMMIN();
}

OdGePoint2d CHmDatabaseImpl::getPLIMMAX() const
{
    OdGePoint2d minPoint, maxPoint;
    return PaperBox(minPoint, maxPoint) ? maxPoint : OdDbDatabase::getPLIMMAX();
}
