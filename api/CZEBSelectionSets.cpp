/*
 * Keeps the selection sets that add-on modules hold by two-word names and carries out the
 * interface's operations on them. A set pairs an ordered list of ids with a hash set of the same
 * ids; a registry, one per wrapper, counts the references to each set and turns a name back into a
 * set only while that set is live. The operations reset the call state, require a bound database,
 * resolve the names and answer ZEB_RTNORM or an error code, in some cases with an error number as
 * well. A new set is filled first and registered last, so a failed call hands out no name.
 */
#include "api/CZEBSelectionSets.h"

#include "api/CZEBWrapper.h"
#include "api/ZebFilter.h"
#include "api/ZebLists.h"
#include "api/ZebNames.h"
#include "api/ZebSsGetModes.h"

#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDatabase.h"
#include "render/CHmSelectionSet.h"

#include <algorithm>

// ---- one set -------------------------------------------------------------------------------

bool CZEBSelectionSet::Append(const OdDbObjectId& id)
{
    // The insertion into the hash set doubles as the duplicate test. False means nothing changed,
    // which SsAdd uses to decide whether there is something to take back.
    if (id.isNull() || !m_members.insert(id).second)
        return false;
    m_ids.push_back(id);
    return true;
}

bool CZEBSelectionSet::Remove(const OdDbObjectId& id)
{
    if (!m_members.erase(id))
        return false;
    // Both containers hold the same ids, so once the hash set gave one up the search here finds
    // it. Erasing from the vector keeps the order of the remaining members, and SsName indexes by
    // that order.
    m_ids.erase(std::find(m_ids.begin(), m_ids.end(), id));
    return true;
}

OdSelectionSetIteratorPtr CZEBSelectionSet::newIterator() const
{
    // A snapshot: a drawing's set of the members, walked in their order.
    OdDbObjectIdArray ids;
    for (const OdDbObjectId& id : m_ids)
        ids.push_back(id);
    return OdDbSelectionSet::createObject(nullptr, ids)->newIterator();
}

void CZEBSelectionSet::Clear()
{
    m_ids.clear();
    m_members.clear();
}

// ---- the live sets ----------------------------------------------------------------------------

CZEBSelectionSetPtr CZEBSelectionSets::Create(CHmDocument* document)
{
    // The set is not registered yet: it has no name, and it lives only as long as the caller's
    // smart pointer, until Add takes it in.
    return OdRxObjectImpl<CZEBSelectionSet>::createObject(document);
}

CZEBSelectionSet* CZEBSelectionSets::Lookup(const ZebName* name) const
{
    // Two zero words stand for no name, the same value the operations write to their outputs
    // before they do any work.
    if (!name || (name->words[0] == 0 && name->words[1] == 0))
        return nullptr;
    const OdRxObjectPtr named = ZebNames::SelectionSetOf(*name);
    // The pointer serves only as a key here. The set is reached through the registry's own entry,
    // so a pointer that is not registered is never followed.
    auto found = m_counts.find(static_cast<const CZEBSelectionSet*>(named.get()));
    return found == m_counts.end() ? nullptr : found->second.set.get();
}

ZebName CZEBSelectionSets::Add(CZEBSelectionSet* set)
{
    auto found = m_counts.find(set);
    if (found != m_counts.end()) {
        ++found->second.count;
    } else {
        // The entry's smart pointer keeps the set alive after the caller's own pointer is gone;
        // m_order holds plain pointers and relies on it.
        m_counts.emplace(set, Entry{CZEBSelectionSetPtr(set), 1});
        m_order.push_back(set);
    }
    return ZebNames::ForSelectionSet(set);
}

int CZEBSelectionSets::Release(CZEBSelectionSet* set)
{
    auto found = m_counts.find(set);
    if (!set || found == m_counts.end())
        return ZEB_RTERROR;
    // With a count of 2 the first release leaves 1 and stops here; the second reaches 0 and goes
    // on to remove the set.
    if (--found->second.count > 0)
        return ZEB_RTNORM;
    // Keeps the set alive until it is out of both lists.
    const CZEBSelectionSetPtr last = found->second.set;
    m_counts.erase(found);
    m_order.erase(std::find(m_order.begin(), m_order.end(), set));
    ZebNames::ForgetSelectionSet(set);
    // Whoever still holds a smart pointer to the set sees it empty from now on.
    last->Clear();
    return ZEB_RTNORM;
}

int CZEBSelectionSets::AddRef(const ZebName* name)
{
    CZEBSelectionSet* set = Lookup(name);
    if (!set)
        return ZEB_RTERROR;
    // Lookup has just found the set in m_counts, so the subscript cannot create a new entry.
    ++m_counts[set].count;
    return ZEB_RTNORM;
}

int CZEBSelectionSets::Free(const ZebName* name)
{
    // A name that is not live gives a null set, which Release answers with ZEB_RTERROR.
    return Release(Lookup(name));
}

int CZEBSelectionSets::RemoveEntityFromAll(const OdDbObjectId& id)
{
    bool held = false;
    for (CZEBSelectionSet* set : m_order)
        held = set->Remove(id) || held;
    return held ? ZEB_RTNORM : ZEB_RTERROR;
}

// Reference counts are disregarded: names still held by modules go dead. The map is cleared last
// because its smart pointers keep the sets alive while the loop uses the plain ones.
void CZEBSelectionSets::FreeAll()
{
    for (CZEBSelectionSet* set : m_order) {
        ZebNames::ForgetSelectionSet(set);
        set->Clear();
    }
    m_order.clear();
    m_counts.clear();
}

CZEBSelectionSets& CZEBWrapper::SelectionSets()
{
    // Made on first use, so a wrapper that never touches selection sets has no registry.
    if (!m_selectionSets)
        m_selectionSets = std::make_unique<CZEBSelectionSets>();
    return *m_selectionSets;
}

// ---- the interface operations -----------------------------------------------------------------

namespace ZebSelection {

namespace {

// Also set for a valid entity that is not a member of the set asked about, as in SsMemb.
constexpr int kErrnoBadName = 2;
constexpr int kErrnoBadIndex = 88;
constexpr int kErrnoHookRefused = 94;

// A null pointer and two zero words both count as none. SsAdd still tells them apart for its set
// name, where only the null pointer asks for a new set.
bool IsNone(const ZebName* name)
{
    return !name || (name->words[0] == 0 && name->words[1] == 0);
}

// The drawing's block the user works in now.
OdDbObjectId ActiveSpace(CZEBWrapper& wrapper)
{
    CHmDatabase* db = wrapper.GetDatabase();
    return db ? db->getActiveLayoutBTRId() : OdDbObjectId();
}

std::vector<OdDbObjectId> EntitiesOf(const OdDbObjectId& space)
{
    std::vector<OdDbObjectId> ids;
    OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(space.openObject().get());
    // A space that does not open gives an empty list, not an error of its own; SsGetW then fails
    // because its set stays empty.
    if (record.isNull())
        return ids;
    for (OdDbStub* stub : record->entityStubs()) {
        const OdDbObjectId id(stub);
        if (!id.isErased())
            ids.push_back(id);
    }
    return ids;
}

// The key as the mode string holds it, with or without its underscore.
bool Has(const QString& mode, const char* key)
{
    // The search is case-sensitive, so OptionsMask turns the mode to upper case before it asks.
    return mode.contains(QLatin1String(key));
}

// The selection a mode string asks for without the user: the candidates,
// or false for a mode that needs the user or points.
bool Candidates(CZEBWrapper& wrapper, const QString& mode, std::vector<OdDbObjectId>& ids, bool& dropFilter)
{
    const QString key = ModeKey(mode);
    // For "A" the caller adds the candidates without testing them against the filter.
    dropFilter = key == QLatin1String("A");
    if (key == QLatin1String("X") || key == QLatin1String("A")) {
        ids = EntitiesOf(ActiveSpace(wrapper));
        // "X" lists the space as the drawing holds it; "A" is the user's
        // ALL, which never takes a sheet's own viewport (it stands for the
        // paper).
        if (key == QLatin1String("A"))
            ids.erase(std::remove_if(ids.begin(), ids.end(),
                                     [](const OdDbObjectId& id) { return odDbIsOverallViewport(id); }),
                      ids.end());
        return true;
    }
    if (key == QLatin1String("L")) {
        // The last object drawn: a sheet's own viewport, which the sheet
        // gets when first shown (after what it held), is never drawn.
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(ActiveSpace(wrapper).openObject().get());
        // True with no candidates: the mode was understood, so SsGetW must not turn to user input.
        if (record.isNull())
            return true;
        const std::vector<OdDbStub*>& stubs = record->entityStubs();
        // Walks from the newest entry back. With a line, an erased circle and the sheet's own
        // viewport in that order, the line is taken.
        for (auto it = stubs.rbegin(); it != stubs.rend(); ++it) {
            const OdDbObjectId id(*it);
            if (!id.isErased() && !odDbIsOverallViewport(id)) {
                ids.push_back(id);
                break;
            }
        }
        return true;
    }
    if (key == QLatin1String("P")) {
        // A previous set a program made of "X" may hold a sheet's own
        // viewport: taken again as the user's Previous, it is left out.
        const OdDbObjectIdArray previous = CHmSelectionSetImplPrivate::Previous(wrapper.GetDatabase());
        for (const OdDbObjectId& id : previous)
            if (!id.isErased() && !odDbIsOverallViewport(id))
                ids.push_back(id);
        return true;
    }
    // Any other key leaves the selection to SelectThroughInput.
    return false;
}

// Whether the entity belongs to the active space (a vertex or attribute
// through the entity that holds it).
bool InActiveSpace(CZEBWrapper& wrapper, const OdDbEntity* entity)
{
    OdDbObjectId owner = entity->ownerId();
    const QString type = entity->dxfName().qString();
    if (type == QLatin1String("ATTRIB") || type == QLatin1String("VERTEX")) {
        OdDbObjectPtr holder = owner.openObject();
        // One step up is enough: a vertex belongs to its polyline, and the polyline belongs to the
        // space.
        owner = holder.isNull() ? OdDbObjectId() : holder->ownerId();
    }
    // Without the null test, an entity with no owner would match when there is no active space
    // either, as both ids would be null.
    return !owner.isNull() && owner == ActiveSpace(wrapper);
}

// Starts a call on a named set: the set when a drawing is bound and the
// name is live, else null (ERRNO 2 for a name that is not live).
CZEBSelectionSet* LiveSet(CZEBWrapper& wrapper, const ZebName* name)
{
    wrapper.ResetCallState();
    if (!wrapper.GetDatabase())
        return nullptr;
    CZEBSelectionSet* set = wrapper.SelectionSets().Lookup(name);
    if (!set)
        wrapper.SetErrno(kErrnoBadName);
    return set;
}

} // namespace

// Plus keys build a small mask from what they name; minus keys take bits out of a full one. The
// first plus key found in the order #, A, M, L, P decides the branch, and once a plus key is
// present the minus keys have no effect. An empty mode gives 0x7F1FF.
uint32_t OptionsMask(const QString& given)
{
    const QString mode = given.toUpper();
    const bool hashMinus = Has(mode, "-#");
    // Wins over every other key in the string.
    if (Has(mode, "+#"))
        return 0x5B10A;
    const bool plusM = Has(mode, "+M");
    const bool plusL = Has(mode, "+L");
    const bool plusP = Has(mode, "+P");
    // Each branch adds the keys tested after it, so combinations do not depend on their order in
    // the string: "+A+L" and "+L+A" both give 0x5300A.
    if (Has(mode, "+A"))
        return 0x53008 | (plusM ? 0x4000 : 0) | (plusL ? 2 : 0) | (plusP ? 0x8000 : 0);
    // "+M+P" gives 0x57000 | 0x8000 = 0x5F000.
    if (plusM)
        return 0x57000 | (plusL ? 2 : 0) | (plusP ? 0x8000 : 0);
    if (plusL)
        return 0x53002 | (plusP ? 0x8000 : 0);
    if (plusP)
        return 0x5B000;
    // From here on no plus key is present. "-L" and "-#" both leave out bit 2, so "-L" alone ends
    // at 0x7F1FD.
    uint32_t mask = (Has(mode, "-L") || hashMinus) ? 0x53001 : 0x53003;
    mask |= 4;
    // "-B" governs two bits, this one and 0x20000 further down: alone it turns 0x7F1FF into
    // 0x5F1EF.
    if (!Has(mode, "-B"))
        mask |= 0x10;
    if (!Has(mode, "-A") && !hashMinus)
        mask |= 8;
    mask |= 0xE0;
    // "-#" also leaves out 8, 0x100 and 0x4000, and ends at 0x7B0F5.
    if (!hashMinus)
        mask |= 0x100;
    if (!Has(mode, "-M") && !hashMinus)
        mask |= 0x4000;
    mask |= 0x8000;
    if (!Has(mode, "-B"))
        mask |= 0x20000;
    return mask;
}

int SsGetW(CZEBWrapper& wrapper, const char16_t* modeText, const void* first, const double* second,
           const zeb_resbufW* filter, ZebName* name)
{
    wrapper.ResetCallState();
    // Cleared before the first refusal, so a failed call leaves no old name in the caller's
    // variable.
    if (name)
        *name = ZebName{{0, 0}};
    if (!wrapper.GetDatabase() || !name)
        return ZEB_RTERROR;
    const QString mode = modeText ? QString::fromUtf16(modeText).toUpper() : QString();
    std::vector<OdDbObjectId> candidates;
    bool dropFilter = false;
    // Still unregistered: each early return below lets the smart pointer drop it.
    CZEBSelectionSetPtr set = CZEBSelectionSets::Create(wrapper.GetDocument());
    if (Candidates(wrapper, mode, candidates, dropFilter)) {
        for (const OdDbObjectId& id : candidates) {
            const ZebName entity = ZebNames::ForObject(id);
            // The filter is applied here only to candidates found without the user; for input it
            // is handed to SelectThroughInput instead.
            if (dropFilter || ZebFilter::Matches(wrapper, &entity, filter))
                set->Append(id);
        }
    } else {
        // The user selects, or the points given do.
        const int result = SelectThroughInput(wrapper, mode, first, second, filter, candidates);
        // The code goes back unchanged, so the caller can tell its different outcomes apart.
        if (result != ZEB_RTNORM)
            return result;
        for (const OdDbObjectId& id : candidates)
            set->Append(id);
    }
    // Nothing selected is a failure, not an empty set; the name stays two zero words.
    if (set->Ids().empty())
        return ZEB_RTERROR;
    // A malformed filter passes nothing; what matched is not taken for an error.
    wrapper.SetErrno(0);
    *name = wrapper.SelectionSets().Add(set.get());
    return ZEB_RTNORM;
}

int SsFree(CZEBWrapper& wrapper, const ZebName* set)
{
    wrapper.ResetCallState();
    return wrapper.GetDatabase() ? wrapper.SelectionSets().Free(set) : int(ZEB_RTERROR);
}

int SsAddRef(CZEBWrapper& wrapper, const ZebName* set)
{
    wrapper.ResetCallState();
    return wrapper.GetDatabase() ? wrapper.SelectionSets().AddRef(set) : int(ZEB_RTERROR);
}

int SsLength(CZEBWrapper& wrapper, const ZebName* name, int32_t* count)
{
    if (count)
        *count = 0;
    // Looked up before the count pointer is tested, so a dead name sets its error number in either
    // case.
    CZEBSelectionSet* set = LiveSet(wrapper, name);
    if (!set || !count)
        return ZEB_RTERROR;
    *count = int32_t(set->Ids().size());
    return ZEB_RTNORM;
}

int SsName(CZEBWrapper& wrapper, const ZebName* name, int32_t index, ZebName* entity)
{
    if (entity)
        *entity = ZebName{{0, 0}};
    CZEBSelectionSet* set = LiveSet(wrapper, name);
    if (!set || !entity)
        return ZEB_RTERROR;
    // In a set of 3 members the valid indexes are 0 to 2; -1 and 3 are both refused.
    if (index < 0 || std::size_t(index) >= set->Ids().size()) {
        wrapper.SetErrno(kErrnoBadIndex);
        return ZEB_RTERROR;
    }
    *entity = ZebNames::ForObject(set->Ids()[std::size_t(index)]);
    return ZEB_RTNORM;
}

// A null set name makes a new set, otherwise the named one is extended. With no entity given, the
// new set stays empty or the named one stays as it is.
int SsAdd(CZEBWrapper& wrapper, const ZebName* entityName, const ZebName* setName, ZebName* out)
{
    wrapper.ResetCallState();
    if (!wrapper.GetDatabase() || !out)
        return ZEB_RTERROR;
    // The caller may pass one variable as both input and output; clearing it then would destroy
    // the set name before it is read.
    if (out != setName)
        *out = ZebName{{0, 0}};
    // Two zero words are a dead name, not a request for a new set.
    if (setName && IsNone(setName))
        return ZEB_RTERROR;
    OdDbObjectId id;
    if (!IsNone(entityName)) {
        id = ZebNames::ObjectOf(*entityName);
        if (id.isNull()) {
            wrapper.SetErrno(kErrnoBadName);
            return ZEB_RTERROR;
        }
    }
    OdDbEntityPtr entity;
    if (!id.isNull()) {
        entity = OdDbEntity::cast(id.openObject().get());
        // Only entities of the space the user works in can be added.
        if (entity.isNull() || !InActiveSpace(wrapper, entity.get()))
            return ZEB_RTERROR;
    }
    CZEBSelectionSet* set = nullptr;
    // Owns a new set until it is registered, and drops it when the hooks refuse the entity.
    CZEBSelectionSetPtr made;
    if (setName) {
        set = wrapper.SelectionSets().Lookup(setName);
        if (!set)
            return ZEB_RTERROR;
        *out = *setName;
    } else {
        made = CZEBSelectionSets::Create(wrapper.GetDocument());
        set = made.get();
    }
    if (!id.isNull()) {
        // False when the entity was a member before. The hooks run all the same, but a refusal
        // then leaves the old membership alone.
        const bool added = set->Append(id);
        if (wrapper.RunSelectHooks(id) != ZEB_RTNORM) {
            // A refused entity does not stay; a new set is not handed out.
            if (added)
                set->Remove(id);
            wrapper.SetErrno(kErrnoHookRefused);
            return ZEB_RTERROR;
        }
    }
    // Registered only after the hooks agreed, so a refused call leaves no live set behind.
    if (made)
        *out = wrapper.SelectionSets().Add(made.get());
    return ZEB_RTNORM;
}

int SsMemb(CZEBWrapper& wrapper, const ZebName* entity, const ZebName* name)
{
    CZEBSelectionSet* set = LiveSet(wrapper, name);
    if (!set)
        return ZEB_RTERROR;
    // Erased entities resolve too, so a member erased since it was added can still be found and,
    // through SsDel, removed.
    const OdDbObjectId id = IsNone(entity) ? OdDbObjectId() : ZebNames::ObjectOrErasedOf(*entity);
    if (id.isNull())
        return ZEB_RTERROR;
    if (!set->IsMember(id)) {
        wrapper.SetErrno(kErrnoBadName);
        return ZEB_RTERROR;
    }
    return ZEB_RTNORM;
}

int SsDel(CZEBWrapper& wrapper, const ZebName* entity, const ZebName* name)
{
    const int member = SsMemb(wrapper, entity, name);
    if (member != ZEB_RTNORM)
        return member;
    // SsMemb has just proved that the set is live and the entity is its member, so the lookup
    // needs no test of its own.
    wrapper.SelectionSets().Lookup(name)->Remove(ZebNames::ObjectOrErasedOf(*entity));
    return ZEB_RTNORM;
}

int SsRemoveFromAll(CZEBWrapper& wrapper, const ZebName* entity)
{
    wrapper.ResetCallState();
    const OdDbObjectId id = IsNone(entity) ? OdDbObjectId() : ZebNames::ObjectOrErasedOf(*entity);
    if (!wrapper.GetDatabase() || id.isNull())
        return ZEB_RTERROR;
    // The error number is set only when no live set held the entity; one hit is enough for
    // success.
    const int result = wrapper.SelectionSets().RemoveEntityFromAll(id);
    if (result != ZEB_RTNORM)
        wrapper.SetErrno(kErrnoBadName);
    return result;
}

int SsEraseAll(CZEBWrapper& wrapper, const ZebName* name)
{
    CZEBSelectionSet* set = LiveSet(wrapper, name);
    if (!set)
        return ZEB_RTERROR;
    // One undo record for the erase, which U takes back: the history stays.
    wrapper.StartUndoRecord();
    for (const OdDbObjectId& id : set->Ids()) {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        // An object that no longer opens is passed over; one that is no entity or cannot be erased
        // ends the call before the set is cleared.
        if (object.isNull())
            continue;
        if (!OdDbEntity::cast(object.get()) || object->erase(true) != eOk)
            return ZEB_RTERROR;
    }
    // The set is empty now but still live: its name stays valid until it is freed.
    set->Clear();
    return ZEB_RTNORM;
}

int SetPickfirstSet(CZEBWrapper& wrapper, const ZebName* name)
{
    wrapper.ResetCallState();
    CHmDocumentImpl* document = CHmDocumentImpl::From(wrapper.GetDocument());
    CHmMainSelectionSet* pickfirst = document ? document->GetMainSelectionSet() : nullptr;
    if (!wrapper.GetDatabase() || !pickfirst)
        return ZEB_RTERROR;
    // Only a live name: a freed or forged one must not reach a set.
    CZEBSelectionSet* set = nullptr;
    if (!IsNone(name)) {
        set = wrapper.SelectionSets().Lookup(name);
        if (!set)
            return ZEB_RTERROR;
    }
    // Cleared only after the name was checked, so a refused name leaves the present pick-first set
    // untouched.
    pickfirst->Clear();
    if (set)
        for (const OdDbObjectId& id : set->Ids())
            if (!id.isErased())
                pickfirst->Append(id, false);
    zeb_resbufW* value = nullptr;
    const short changed = 1;
    if (ZebLists::AppendW(value, ZEB_RTSHORT, &changed))
        wrapper.NotifyAppsW(12, value);
    // The list was built for this one notification and is released whether or not the notification
    // went out.
    ZebLists::RelRbW(value);
    return ZEB_RTNORM;
}

int IsEntityName(CZEBWrapper& wrapper, const ZebName* name)
{
    wrapper.ResetCallState();
    if (!wrapper.GetDatabase())
        return ZEB_RTERROR;
    if (IsNone(name)) {
        wrapper.SetErrno(kErrnoBadName);
        return ZEB_RTERROR;
    }
    const OdDbObjectId id = ZebNames::ObjectOrErasedOf(*name);
    // A name that resolves to nothing fails here without an error number being set, unlike a null
    // name or an erased entity.
    if (id.isNull())
        return ZEB_RTERROR;
    // The erased state is tested first, so an erased object is not opened for the type check.
    if (id.isErased() || OdDbEntity::cast(id.openObject().get()).isNull()) {
        wrapper.SetErrno(kErrnoBadName);
        return ZEB_RTERROR;
    }
    return ZEB_RTNORM;
}

} // namespace ZebSelection
