#pragma once

// Item numbers by object stub, for the display cache's million-entity
// blocks: one flat table of numbers, so that filling it takes no allocation
// per entry and dropping it frees one block. A number's stub is read from
// the items themselves (anything with an id), so a slot holds the number
// alone. Entries are only added, renumbered and cleared all at once, as the
// cache needs.
//
// A block that holds most of its drawing's records (model space of a large
// drawing) has its index by the records' serial numbers. Its entities mostly
// come in the order the drawing made their records, so that their numbers
// follow their serial numbers in long runs: the index keeps the runs alone
// (a few bytes for a drawing read from a file). Entries that break the runs
// turn them into a table with one slot per record, looked up at once, in
// less room than open addressing needs. Other blocks have a table with open
// addressing, by the stub's address.

#include "drawing/OdDbStub.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class CHmStubIndex
{
public:
    // Records of consecutive serial numbers with consecutive item numbers.
    struct Run
    {
        uint32_t serial = 0;
        uint32_t number = 0;
        uint32_t count = 0;
    };

    // The number of the stub; -1 when it has none.
    template <class Items>
    int64_t Find(const OdDbStub* key, const Items& items) const
    {
        if (!key)
            return -1;
        if (m_byRuns) {
            const uint32_t serial = key->m_serial;
            // The last run starting at or before the serial number.
            const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), serial,
                                                [](uint32_t value, const Run& run) { return value < run.serial; });
            if (after == m_runs.begin())
                return -1;
            const Run& run = *(after - 1);
            if (serial - run.serial >= run.count)
                return -1;
            // A record of another drawing may have the same serial number.
            const uint32_t number = run.number + (serial - run.serial);
            return items[number].id.stub() == key ? int64_t(number) : -1;
        }
        if (m_slots.empty())
            return -1;
        if (m_bySerial) {
            // A record of another drawing may have the same serial number.
            const size_t serial = key->m_serial;
            const uint32_t slot = serial < m_slots.size() ? m_slots[serial] : kEmpty;
            return slot != kEmpty && items[slot].id.stub() == key ? int64_t(slot) : -1;
        }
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
        if (m_byRuns) {
            if (AddToRuns(m_runs, key, number) && m_runs.size() <= MostRuns(m_size + 1)) {
                ++m_size;
                return;
            }
            // Out of order, or runs too short to pay: a table of them all.
            // The run AddToRuns began for the entry goes; the table takes it.
            m_runs.pop_back();
            ToTable(m_size + 1, items);
            Set(key, number, items);
            return;
        }
        if (m_bySerial) {
            const size_t serial = key->m_serial;
            if (serial >= m_slots.size()) {
                const size_t room = std::max(serial + 1, m_slots.size() + m_slots.size() / 4);
                if (!Dense(room, m_size + 1)) {
                    ToAddresses(items);
                    Set(key, number, items);
                    return;
                }
                m_slots.resize(room, kEmpty);
            }
            uint32_t& slot = m_slots[serial];
            if (slot == kEmpty)
                ++m_size;
            slot = number;
            return;
        }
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
        if (m_bySerial) {
            // Each record has a slot of its own, which no other thread
            // writes; Reserve or TakeRuns made room for every record there
            // was. Never while the index is by runs (see TakeRuns).
            m_slots[key->m_serial] = number;
            return;
        }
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

    // Room for count entries, of stubs whose serial numbers are below
    // records (the records their drawing has): by serial number when the
    // index is empty and most of the records are to be in it.
    template <class Items>
    void Reserve(size_t count, size_t records, const Items& items)
    {
        if (m_size == 0 && Dense(records, count)) {
            // By runs until an entry breaks them.
            m_byRuns = true;
            m_bySerial = true;
            m_records = records;
            m_reserved = count;
            m_runs.clear();
            m_slots.clear();
            m_mask = 0;
            return;
        }
        if (m_byRuns)
            ToTable(count, items);
        if (m_bySerial && records > m_slots.size()) {
            if (Dense(records, count)) {
                m_slots.resize(records, kEmpty);
                return;
            }
            ToAddresses(items);
        }
        if (!m_bySerial && (count + 1) * 4 > m_slots.size() * 3)
            Grow(count, items);
    }

    void Clear()
    {
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_runs.clear();
        m_runs.shrink_to_fit();
        m_mask = 0;
        m_size = 0;
        m_bySerial = false;
        m_byRuns = false;
        m_records = 0;
        m_reserved = 0;
    }

    // Whether the index is by serial number, and by runs of them (for
    // tests).
    bool BySerial() const { return m_bySerial; }
    bool ByRuns() const { return m_byRuns; }

    // Adds the stub and its number to runs kept in the order numbers are
    // given (a thread's share of a fill). False when it breaks their order
    // (a serial number not beyond the last run's): runs then holds an empty
    // run at its end.
    static bool AddToRuns(std::vector<Run>& runs, const OdDbStub* key, uint32_t number)
    {
        const uint32_t serial = key->m_serial;
        if (!runs.empty()) {
            Run& last = runs.back();
            if (serial == last.serial + last.count && number == last.number + last.count) {
                ++last.count;
                return true;
            }
            if (serial < last.serial + last.count) {
                runs.push_back(Run{serial, number, 0});
                return false;
            }
        }
        runs.push_back(Run{serial, number, 1});
        return true;
    }

    // Takes the runs of a fill's threads, one thread's after another's, for
    // count entries, into an index by runs that holds none yet. When they
    // are out of order or too many, the index becomes a table instead, with
    // room for the count entries, and false says that each is to be set
    // (SetShared); AddSize counts them either way.
    template <class Items>
    bool TakeRuns(const std::vector<std::vector<Run>>& parts, size_t count, const Items& items)
    {
        if (!m_byRuns || m_size != 0)
            return false;
        std::vector<Run> runs;
        bool inOrder = true;
        for (const std::vector<Run>& part : parts) {
            for (const Run& run : part) {
                if (run.count == 0) {
                    inOrder = false;
                    break;
                }
                if (runs.empty()) {
                    runs.push_back(run);
                    continue;
                }
                Run& last = runs.back();
                if (run.serial < last.serial + last.count) {
                    inOrder = false;
                    break;
                }
                if (run.serial == last.serial + last.count && run.number == last.number + last.count)
                    last.count += run.count;
                else
                    runs.push_back(run);
            }
            if (!inOrder || runs.size() > MostRuns(count))
                break;
        }
        if (inOrder && runs.size() <= MostRuns(count)) {
            runs.shrink_to_fit();
            m_runs.swap(runs);
            return true;
        }
        ToTable(count, items);
        return false;
    }

    size_t Size() const { return m_size; }
    size_t MemoryBytes() const { return m_slots.capacity() * sizeof(uint32_t) + m_runs.capacity() * sizeof(Run); }

private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

    // A table of slots for so many serial numbers holding so many entries
    // takes no more room than open addressing would, or little.
    static bool Dense(size_t serials, size_t entries) { return serials <= entries * 2 + 4096; }
    // The most runs kept for so many entries: a sixteenth of them, and a
    // few more for small blocks.
    static size_t MostRuns(size_t entries) { return entries / 16 + 1024; }

    // The runs become a table (by serial number while dense, else by
    // address) with room for count entries, holding what they held.
    template <class Items>
    void ToTable(size_t count, const Items& items)
    {
        std::vector<Run> runs;
        runs.swap(m_runs);
        m_byRuns = false;
        size_t serials = m_records;
        for (const Run& run : runs)
            serials = std::max<size_t>(serials, size_t(run.serial) + run.count);
        const size_t entries = std::max({count, m_size, m_reserved});
        if (Dense(serials, entries)) {
            m_bySerial = true;
            m_slots.assign(std::max<size_t>(serials, 1), kEmpty);
            for (const Run& run : runs)
                for (uint32_t k = 0; k < run.count; ++k)
                    m_slots[size_t(run.serial) + k] = run.number + k;
            return;
        }
        m_bySerial = false;
        m_slots.clear();
        m_size = 0;
        Grow(entries + 1, items);
        for (const Run& run : runs)
            for (uint32_t k = 0; k < run.count; ++k)
                Set(items[run.number + k].id.stub(), run.number + k, items);
    }

    // The table by serial number becomes one by address.
    template <class Items>
    void ToAddresses(const Items& items)
    {
        std::vector<uint32_t> numbers;
        numbers.reserve(m_size);
        for (uint32_t slot : m_slots)
            if (slot != kEmpty)
                numbers.push_back(slot);
        Clear();
        Grow(numbers.size() + 1, items);
        for (uint32_t number : numbers)
            Set(items[number].id.stub(), number, items);
    }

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
    // Slots by the stubs' serial numbers rather than by address.
    bool m_bySerial = false;
    // By serial number, in runs (m_runs, in the order of their serial
    // numbers) rather than slots.
    bool m_byRuns = false;
    std::vector<Run> m_runs;
    // The records the drawing had when the index was made (the room of a
    // table by serial number), and the entries it was made for.
    size_t m_records = 0;
    size_t m_reserved = 0;
};
