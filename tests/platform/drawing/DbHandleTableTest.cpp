// The records of a database by handle: the table grows without writing its
// new entries, which read null until set, and a drawing read from a file
// finds each of its records by its handle, whatever the handles' layout.

#include "DbTestSupport.h"

#include "drawing/OdDbHandle.h"
#include "drawing/OdDbHandleTable.h"
#include "drawing/OdDbLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace DbTest;

namespace {

OdDbStub* fake(std::size_t n)
{
    return reinterpret_cast<OdDbStub*>(std::uintptr_t(n) * 16 + 16);
}

// Steps against a vector of the same entries: room set aside (reserve),
// growth within and past it, entries set and set back to null, cleared.
TEST(DbHandleTable, EntriesAddedAreNullAndThoseSetKeepTheirValuesAsTheTableGrows)
{
    struct Step
    {
        enum { kReserve, kGrow, kSet, kUnset, kClear } what;
        std::size_t n;
    };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"grown without room", {{Step::kGrow, 3}, {Step::kSet, 2}, {Step::kGrow, 5}, {Step::kSet, 4}, {Step::kGrow, 8}}},
        {"room first, grown within it",
         {{Step::kReserve, 200000}, {Step::kGrow, 65536}, {Step::kSet, 1}, {Step::kSet, 65535},
          {Step::kGrow, 131072}, {Step::kSet, 100000}, {Step::kGrow, 200000}}},
        {"grown past the room",
         {{Step::kReserve, 1000}, {Step::kGrow, 1000}, {Step::kSet, 999}, {Step::kGrow, 300000},
          {Step::kSet, 299999}, {Step::kGrow, 450000}}},
        {"set back to null, then grown",
         {{Step::kGrow, 70000}, {Step::kSet, 5}, {Step::kSet, 69999}, {Step::kUnset, 5}, {Step::kGrow, 140000}}},
        {"cleared and grown again",
         {{Step::kReserve, 100000}, {Step::kGrow, 100000}, {Step::kSet, 7}, {Step::kSet, 99999}, {Step::kClear, 0},
          {Step::kGrow, 50000}, {Step::kSet, 8}, {Step::kReserve, 120000}, {Step::kGrow, 120000}}},
        {"room of millions, mapped of its own, grown within and past it",
         {{Step::kReserve, 1500000}, {Step::kGrow, 1000000}, {Step::kSet, 0}, {Step::kSet, 262143},
          {Step::kSet, 999999}, {Step::kGrow, 1500000}, {Step::kSet, 1499999}, {Step::kGrow, 3000000},
          {Step::kSet, 2999999}, {Step::kUnset, 262143}, {Step::kClear, 0}, {Step::kGrow, 1200000},
          {Step::kSet, 1199999}}},
        {"smaller growth and room asked for change nothing",
         {{Step::kGrow, 10}, {Step::kSet, 9}, {Step::kGrow, 4}, {Step::kReserve, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OdDbHandleTable table;
        std::vector<OdDbStub*> model;
        for (const Step& step : c.steps) {
            switch (step.what) {
            case Step::kReserve:
                table.reserve(step.n);
                EXPECT_GE(table.capacity(), step.n);
                break;
            case Step::kGrow:
                table.growTo(step.n);
                if (step.n > model.size())
                    model.resize(step.n, nullptr);
                break;
            case Step::kSet:
                table[step.n] = fake(step.n);
                model[step.n] = fake(step.n);
                break;
            case Step::kUnset:
                table[step.n] = nullptr;
                model[step.n] = nullptr;
                break;
            case Step::kClear:
                table.clear();
                model.clear();
                EXPECT_EQ(table.capacity(), 0u);
                break;
            }
            ASSERT_EQ(table.size(), model.size());
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < model.size(); ++i)
                wrong += table[i] != model[i];
            ASSERT_EQ(wrong, 0u) << "entries unlike the vector's after a step";
        }
    }
}

// A drawing of lines with the handles given, in hexadecimal.
QByteArray linesWithHandles(const std::vector<unsigned long long>& handles)
{
    QByteArray dxf = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                     "  0\nSECTION\n  2\nENTITIES\n";
    for (const unsigned long long handle : handles)
        dxf += "  0\nLINE\n  5\n" + QByteArray::number(handle, 16).toUpper() + "\n  8\n0\n 10\n"
            + QByteArray::number(handle) + "\n 20\n0\n 30\n0\n 11\n0\n 21\n1\n 31\n0\n";
    return dxf + "  0\nENDSEC\n  0\nEOF\n";
}

// Each line of a file is found by its handle: handles dense from low up,
// with gaps, past the steps the table grows by, and far beyond the rest
// (kept apart from the table); handles no record has find nothing.
TEST(DbHandleTable, EachRecordReadIsFoundByItsHandleAndNoOtherIs)
{
    const auto run = [](unsigned long long from, std::size_t count, unsigned long long every) {
        std::vector<unsigned long long> handles;
        for (std::size_t i = 0; i < count; ++i)
            handles.push_back(from + i * every);
        return handles;
    };
    std::vector<unsigned long long> mixed = run(0x100, 1000, 1);
    for (const unsigned long long far : {0x10000000ull, 0x7FFFFFFFull, 0x3000ull})
        mixed.push_back(far);
    const struct
    {
        const char* name;
        std::vector<unsigned long long> handles;
    } cases[] = {
        {"dense", run(0x100, 70000, 1)},
        {"with gaps", run(0x100, 30000, 3)},
        {"past the steps of growth", run(0x20000, 20000, 7)},
        {"a few far beyond the rest", mixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OdDbDatabasePtr db = readDxf(linesWithHandles(c.handles));
        ASSERT_FALSE(db.isNull());
        std::size_t missing = 0;
        std::size_t wrong = 0;
        for (const unsigned long long handle : c.handles) {
            const OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(handle));
            if (id.isNull()) {
                ++missing;
                continue;
            }
            OdDbLinePtr line = OdDbLine::cast(id.openObject());
            wrong += line.isNull() || line->startPoint().x != double(handle);
        }
        EXPECT_EQ(missing, 0u);
        EXPECT_EQ(wrong, 0u);
        // Between two of the file's handles, and far past them all (the
        // records the database makes itself take the handles after the
        // file's last).
        std::vector<unsigned long long> absent = {c.handles.front() + 0x100000000ull};
        if (c.handles[1] > c.handles[0] + 1)
            absent.push_back(c.handles[0] + 1);
        for (const unsigned long long handle : absent)
            EXPECT_TRUE(db->getOdDbObjectId(OdDbHandle(handle)).isNull()) << std::hex << handle;
    }
}

} // namespace
