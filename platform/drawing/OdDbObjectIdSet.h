#pragma once

// A set of object ids in one flat table (open addressing, linear probing).
// A selection of a whole drawing holds a million ids: a node-based hash set
// makes a million allocations for them and reads a scattered node for each
// test. The ids are only compared, never followed: an id made from a number
// (OdDbObjectId::fromOldId) is as good a member as any.

#include "drawing/OdDbObjectId.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class OdDbObjectIdSet
{
public:
    // True when the id was not a member.
    bool insert(const OdDbObjectId& id)
    {
        const std::uintptr_t key = keyOf(id);
        if ((m_used + 1) * 4 > m_slots.size() * 3)
            grow();
        size_t at = slotOf(key);
        size_t reuse = kNone;
        for (;; at = (at + 1) & (m_slots.size() - 1)) {
            const std::uintptr_t slot = m_slots[at];
            if (slot == key)
                return false;
            if (slot == kGone && reuse == kNone)
                reuse = at;
            if (slot == kEmpty)
                break;
        }
        if (reuse != kNone) {
            m_slots[reuse] = key;
        } else {
            m_slots[at] = key;
            ++m_used;
        }
        ++m_size;
        return true;
    }

    bool contains(const OdDbObjectId& id) const { return find(keyOf(id)) != kNone; }

    // True when the id was a member.
    bool erase(const OdDbObjectId& id)
    {
        const size_t at = find(keyOf(id));
        if (at == kNone)
            return false;
        m_slots[at] = kGone;
        --m_size;
        return true;
    }

    void clear()
    {
        m_slots.clear();
        m_used = 0;
        m_size = 0;
    }

    // Room for that many members without growing.
    void reserve(size_t count)
    {
        if ((count + 1) * 4 > m_slots.size() * 3)
            rehash(capacityFor(count));
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    // Slot values: an id's stub address, shifted by one so that the null
    // id has a place too; 0 is a free slot, 1 a slot whose member left.
    static constexpr std::uintptr_t kEmpty = 0;
    static constexpr std::uintptr_t kGone = 1;
    static constexpr size_t kNone = ~size_t(0);

    static std::uintptr_t keyOf(const OdDbObjectId& id)
    {
        return (reinterpret_cast<std::uintptr_t>(id.stub()) << 1) | 2;
    }

    size_t slotOf(std::uintptr_t key) const
    {
        // Records lie 32 bytes apart: the low bits say little.
        const uint64_t mixed = uint64_t(key >> 5) * 0x9E3779B97F4A7C15ull;
        return size_t(mixed >> 20) & (m_slots.size() - 1);
    }

    size_t find(std::uintptr_t key) const
    {
        if (m_size == 0)
            return kNone;
        for (size_t at = slotOf(key);; at = (at + 1) & (m_slots.size() - 1)) {
            if (m_slots[at] == key)
                return at;
            if (m_slots[at] == kEmpty)
                return kNone;
        }
    }

    static size_t capacityFor(size_t count)
    {
        size_t capacity = 16;
        while ((count + 1) * 4 > capacity * 3)
            capacity *= 2;
        return capacity;
    }

    void grow() { rehash(capacityFor(m_size * 2 + 1)); }

    void rehash(size_t capacity)
    {
        std::vector<std::uintptr_t> old(capacity, kEmpty);
        old.swap(m_slots);
        m_used = 0;
        for (std::uintptr_t key : old) {
            if (key == kEmpty || key == kGone)
                continue;
            size_t at = slotOf(key);
            while (m_slots[at] != kEmpty)
                at = (at + 1) & (m_slots.size() - 1);
            m_slots[at] = key;
            ++m_used;
        }
    }

    std::vector<std::uintptr_t> m_slots;
    // Slots taken by members or by members that left.
    size_t m_used = 0;
    size_t m_size = 0;
};
