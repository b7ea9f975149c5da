#pragma once

// The records of a database by handle, for the handles that are mostly dense
// from 1 up. Entries not set are null. Growing the table within the room set
// aside writes nothing: the room comes cleared from the heap (calloc, which
// clears only memory it reuses, not fresh pages of the system), where a
// vector would write a null into each entry, a million of them and more for
// a large drawing, on the thread that reads its file. Large room is mapped
// of its own in huge pages: the table is first read (a handle looked for)
// and then written (its record indexed) entry after entry, and in small
// pages each page of it cost two faults, thousands of them for a drawing of
// a million records; a huge page costs two as well, once in 2 MB.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "drawing/OdLargeBuffer.h"

class OdDbStub;

class OdDbHandleTable
{
public:
    OdDbHandleTable() = default;
    OdDbHandleTable(const OdDbHandleTable&) = delete;
    OdDbHandleTable& operator=(const OdDbHandleTable&) = delete;
    ~OdDbHandleTable() { release(m_entries, m_capacity); }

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
        OdDbStub** const larger = cleared(capacity);
        if (m_size > 0)
            std::memcpy(larger, m_entries, m_size * sizeof(OdDbStub*));
        release(m_entries, m_capacity);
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
        release(m_entries, m_capacity);
        m_entries = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

private:
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;
    // Room from this size on is mapped of its own, in huge pages.
    static constexpr std::size_t kMappedFrom = kHugePage;

    static bool mapped(std::size_t capacity) { return capacity >= kMappedFrom / sizeof(OdDbStub*); }
    static std::size_t mappedBytes(std::size_t capacity)
    {
        return (capacity * sizeof(OdDbStub*) + kHugePage - 1) / kHugePage * kHugePage;
    }

    // Room for capacity entries, all null: fresh pages of the system read
    // as zeros, and calloc clears only memory it reuses.
    static OdDbStub** cleared(std::size_t capacity)
    {
        if (capacity > std::size_t(-1) / sizeof(OdDbStub*) - kHugePage)
            throw std::bad_alloc();
        if (!mapped(capacity)) {
            auto* room = static_cast<OdDbStub**>(std::calloc(capacity, sizeof(OdDbStub*)));
            if (!room)
                throw std::bad_alloc();
            return room;
        }
        void* const room = odMapHugeAligned(mappedBytes(capacity));
        if (!room)
            throw std::bad_alloc();
        return static_cast<OdDbStub**>(room);
    }
    static void release(OdDbStub** room, std::size_t capacity)
    {
        if (!room)
            return;
        if (mapped(capacity))
            ::munmap(room, mappedBytes(capacity));
        else
            std::free(room);
    }

    // Every entry from m_size to m_capacity is null: none is written there.
    OdDbStub** m_entries = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
