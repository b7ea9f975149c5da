#pragma once

// Item numbers by object stub, for the display cache's million-entity
// blocks: one flat table of numbers with open addressing, so that filling it
// takes no allocation per entry and dropping it frees one block. A number's
// stub is read from the items themselves (anything with an id), so a slot
// holds the number alone. Entries are only added, renumbered and cleared
// all at once, as the cache needs.

#include <cstddef>
#include <cstdint>
#include <vector>

class OdDbStub;

class CHmStubIndex
{
public:
    // The number of the stub; -1 when it has none.
    template <class Items>
    int64_t Find(const OdDbStub* key, const Items& items) const
    {
        if (!key || m_slots.empty())
            return -1;
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            const uint32_t slot = m_slots[i];
            if (slot == kEmpty)
                return -1;
            if (items[slot].id.stub() == key)
                return int64_t(slot);
        }
    }

    // Gives the stub its number, which need not be among the items yet; a
    // null key is ignored.
    template <class Items>
    void Set(const OdDbStub* key, uint32_t number, const Items& items)
    {
        if (!key || number == kEmpty)
            return;
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            Grow(m_size + 1, items);
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            uint32_t& slot = m_slots[i];
            if (slot == kEmpty) {
                slot = number;
                ++m_size;
                return;
            }
            if (items[slot].id.stub() == key) {
                slot = number;
                return;
            }
        }
    }

    // As Set, from several threads at once: the room for every key set so
    // is reserved beforehand (Reserve), and none of them is in the table
    // yet. AddSize then counts them.
    //
    // The items must all hold their ids before the threads start, and no
    // thread may write an item's id meanwhile (the fill sets the numbers
    // once every item lies in place; its threads then write only other
    // fields of their own items). A slot another thread took is read as
    // that thread's exchange left it (acquire), and the id of the item it
    // names was written before any thread began: the plain read of
    // items[held] meets no write it could race with, and never sees a
    // half-written id.
    template <class Items>
    void SetShared(const OdDbStub* key, uint32_t number, const Items& items)
    {
        if (!key || number == kEmpty)
            return;
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            uint32_t held = kEmpty;
            if (__atomic_compare_exchange_n(&m_slots[i], &held, number, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
                return;
            if (items[held].id.stub() == key) {
                __atomic_store_n(&m_slots[i], number, __ATOMIC_RELEASE);
                return;
            }
        }
    }
    void AddSize(size_t added) { m_size += added; }

    template <class Items>
    void Reserve(size_t count, const Items& items)
    {
        if ((count + 1) * 4 > m_slots.size() * 3)
            Grow(count, items);
    }

    void Clear()
    {
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_mask = 0;
        m_size = 0;
    }

    size_t Size() const { return m_size; }
    size_t MemoryBytes() const { return m_slots.capacity() * sizeof(uint32_t); }

private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

    size_t Home(const OdDbStub* key) const
    {
        // Stubs are aligned: the low bits carry nothing; the multiply spreads the rest.
        const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(key)) >> 4;
        return size_t((bits * 0x9E3779B97F4A7C15ull) >> 20) & m_mask;
    }

    template <class Items>
    void Grow(size_t count, const Items& items)
    {
        size_t capacity = 16;
        while (capacity * 3 < (count + 1) * 4)
            capacity *= 2;
        std::vector<uint32_t> old(capacity, kEmpty);
        old.swap(m_slots);
        m_mask = capacity - 1;
        for (uint32_t slot : old)
            if (slot != kEmpty)
                for (size_t i = Home(items[slot].id.stub());; i = (i + 1) & m_mask)
                    if (m_slots[i] == kEmpty) {
                        m_slots[i] = slot;
                        break;
                    }
    }

    std::vector<uint32_t> m_slots;
    size_t m_mask = 0;
    size_t m_size = 0;
};
