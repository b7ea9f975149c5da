#pragma once

// The selection sets a module holds through two-word names: each live set
// with its reference count. A set enters with one reference (its name handed
// out), SsAddRef adds one and every release takes one; the set goes when none
// is left, and from then on its name answers nothing anywhere. Names resolve
// only through this table, so a stale or forged name is refused.

#include "api/include/orlix_addon.h"

#include "drawing/OdDbObjectId.h"
#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdRxObject.h"

#include <QString>

#include <cstdint>
#include <map>
#include <unordered_set>
#include <vector>

class CZEBWrapper;
class CHmDocument;

// The members of one set, in the order they came in, each once.
// A pick set as the drawing's requests read one: a set handed to "Select
// objects" gives them its members.
class CZEBSelectionSet : public OdSelectionSet
{
public:
    explicit CZEBSelectionSet(CHmDocument* document) : m_document(document) {}
    OdUInt32 numEntities() const override { return OdUInt32(m_ids.size()); }
    bool isMember(const OdDbObjectId& id) const override { return IsMember(id); }
    OdSelectionSetIteratorPtr newIterator() const override;
    CHmDocument* Document() const { return m_document; }
    bool Append(const OdDbObjectId& id);
    bool Remove(const OdDbObjectId& id);
    bool IsMember(const OdDbObjectId& id) const { return m_members.count(id) != 0; }
    const std::vector<OdDbObjectId>& Ids() const { return m_ids; }
    void Clear();

private:
    CHmDocument* m_document;
    std::vector<OdDbObjectId> m_ids;
    std::unordered_set<OdDbObjectId> m_members;
};
typedef OdSmartPtr<CZEBSelectionSet> CZEBSelectionSetPtr;

class CZEBSelectionSets
{
public:
    CZEBSelectionSets() = default;
    CZEBSelectionSets(const CZEBSelectionSets&) = delete;
    CZEBSelectionSets& operator=(const CZEBSelectionSets&) = delete;

    static CZEBSelectionSetPtr Create(CHmDocument* document);

    // The set of a live name, else null.
    CZEBSelectionSet* Lookup(const ZebName* name) const;
    // Registers the set with one reference, or adds one; its name.
    ZebName Add(CZEBSelectionSet* set);
    // Takes one reference; the set goes with its last. -5001 for a set not here.
    int Release(CZEBSelectionSet* set);
    // 5100; -5001 when the name is not live.
    int AddRef(const ZebName* name);
    int Free(const ZebName* name);
    // Removes the entity from every live set that holds it: 5100 when one
    // did, else -5001.
    int RemoveEntityFromAll(const OdDbObjectId& id);
    // Every live set goes (the drawing is unbound).
    void FreeAll();
    std::size_t LiveCount() const { return m_order.size(); }
    // The live set at a position in the order of creation; null past the end.
    CZEBSelectionSet* At(std::size_t position) const
    {
        return position < m_order.size() ? m_order[position] : nullptr;
    }
    bool IsLive(const CZEBSelectionSet* set) const { return set && m_counts.count(set) != 0; }

private:
    struct Entry
    {
        CZEBSelectionSetPtr set;
        uint32_t count;
    };
    std::map<const CZEBSelectionSet*, Entry> m_counts;
    std::vector<CZEBSelectionSet*> m_order;
};

namespace ZebSelection {

// The options mask the plus and minus keys of a mode string ask for.
uint32_t OptionsMask(const QString& mode);

int SsGetW(CZEBWrapper& wrapper, const char16_t* mode, const void* first, const double* second,
           const zeb_resbufW* filter, ZebName* name);
int SsFree(CZEBWrapper& wrapper, const ZebName* set);
int SsAddRef(CZEBWrapper& wrapper, const ZebName* set);
int SsLength(CZEBWrapper& wrapper, const ZebName* set, int32_t* count);
int SsName(CZEBWrapper& wrapper, const ZebName* set, int32_t index, ZebName* entity);
int SsAdd(CZEBWrapper& wrapper, const ZebName* entity, const ZebName* set, ZebName* out);
int SsMemb(CZEBWrapper& wrapper, const ZebName* entity, const ZebName* set);
int SsDel(CZEBWrapper& wrapper, const ZebName* entity, const ZebName* set);
int SsRemoveFromAll(CZEBWrapper& wrapper, const ZebName* entity);
int SsEraseAll(CZEBWrapper& wrapper, const ZebName* set);
int IsEntityName(CZEBWrapper& wrapper, const ZebName* entity);
// Makes the set the document's pick-first set; none clears it.
int SetPickfirstSet(CZEBWrapper& wrapper, const ZebName* set);

} // namespace ZebSelection
