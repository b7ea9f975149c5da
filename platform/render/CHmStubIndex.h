#pragma once

// Index numbers by object stub, for the display cache's million-entity
// blocks: one flat table with open addressing, so that filling it takes no
// allocation per entry and dropping it frees one block. Entries are only
// added, changed and cleared all at once, as the cache needs.

#include <cstddef>
#include <cstdint>
#include <vector>

class OdDbStub;

class CHmStubIndex
{
public:
    // The value of the stub; null when it has none.
    const uint32_t* Find(const OdDbStub* key) const
    {
        if (!key || m_slots.empty())
            return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.key == key)
                return &slot.value;
            if (!slot.key)
                return nullptr;
        }
    }

    // A null key is ignored.
    void Set(const OdDbStub* key, uint32_t value)
    {
        if (!key)
            return;
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            Grow(m_size + 1);
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.key == key) {
                slot.value = value;
                return;
            }
            if (!slot.key) {
                slot.key = key;
                slot.value = value;
                ++m_size;
                return;
            }
        }
    }

    void Reserve(size_t count)
    {
        if ((count + 1) * 4 > m_slots.size() * 3)
            Grow(count);
    }

    void Clear()
    {
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_mask = 0;
        m_size = 0;
    }

    size_t Size() const { return m_size; }
    size_t MemoryBytes() const { return m_slots.capacity() * sizeof(Slot); }

private:
    struct Slot
    {
        const OdDbStub* key = nullptr;
        uint32_t value = 0;
    };

    size_t Home(const OdDbStub* key) const
    {
        // Stubs are aligned: the low bits carry nothing; the multiply spreads the rest.
        const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(key)) >> 4;
        return size_t((bits * 0x9E3779B97F4A7C15ull) >> 20) & m_mask;
    }

    void Grow(size_t count)
    {
        size_t capacity = 16;
        while (capacity * 3 < (count + 1) * 4)
            capacity *= 2;
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.resize(capacity);
        m_mask = capacity - 1;
        m_size = 0;
        for (const Slot& slot : old)
            if (slot.key)
                Set(slot.key, slot.value);
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_size = 0;
};
