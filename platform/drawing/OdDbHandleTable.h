#pragma once

// The records of a database by handle, for the handles that are mostly dense
// from 1 up. Entries not set are null. Growing the table within the room set
// aside writes nothing: the room comes cleared from the heap (calloc, which
// clears only memory it reuses, not fresh pages of the system), where a
// vector would write a null into each entry, a million of them and more for
// a large drawing, on the thread that reads its file.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

class OdDbStub;

class OdDbHandleTable
{
public:
    OdDbHandleTable() = default;
    OdDbHandleTable(const OdDbHandleTable&) = delete;
    OdDbHandleTable& operator=(const OdDbHandleTable&) = delete;
    ~OdDbHandleTable() { std::free(m_entries); }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    // Only below size().
    OdDbStub*& operator[](std::size_t handle) { return m_entries[handle]; }
    OdDbStub* operator[](std::size_t handle) const { return m_entries[handle]; }

    // Room for that many entries, those beyond size() null.
    void reserve(std::size_t capacity)
    {
        if (capacity <= m_capacity)
            return;
        auto* larger = static_cast<OdDbStub**>(std::calloc(capacity, sizeof(OdDbStub*)));
        if (!larger)
            throw std::bad_alloc();
        if (m_size > 0)
            std::memcpy(larger, m_entries, m_size * sizeof(OdDbStub*));
        std::free(m_entries);
        m_entries = larger;
        m_capacity = capacity;
    }
    // At least size entries, those added null.
    void growTo(std::size_t size)
    {
        if (size <= m_size)
            return;
        reserve(size);
        m_size = size;
    }
    void clear()
    {
        std::free(m_entries);
        m_entries = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

private:
    // Every entry from m_size to m_capacity is null: none is written there.
    OdDbStub** m_entries = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
