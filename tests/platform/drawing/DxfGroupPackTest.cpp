// Entities read from a file keep their groups packed in the database's
// blocks: every kind of value comes back unchanged, an entity changed while
// open keeps its change, one only looked at gives its list back, and one
// that outlives its database keeps its groups.

#include "DbTestSupport.h"

#include "drawing/OdDbLine.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDxfGroupPack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <limits>

namespace {

std::vector<OdDxfGroup> everyKind()
{
    std::vector<OdDxfGroup> groups = {
        OdDxfGroup::fromHandle(330, 0x1F),
        OdDxfGroup::fromString(100, QStringLiteral("AcDbEntity")),
        OdDxfGroup::fromString(1, QString::fromUtf8("Grüße \xE2\x9C\x93")),
        OdDxfGroup::fromString(3, QString()),
        OdDxfGroup::fromBool(290, true),
        OdDxfGroup::fromInt8(280, -5),
        OdDxfGroup::fromInt16(62, -256),
        OdDxfGroup::fromInt32(90, std::numeric_limits<int32_t>::min()),
        OdDxfGroup::fromInt64(160, std::numeric_limits<int64_t>::max()),
        OdDxfGroup::fromDouble(40, -0.0),
        OdDxfGroup::fromDouble(41, std::numeric_limits<double>::quiet_NaN()),
        OdDxfGroup::fromHandle(5, std::numeric_limits<uint64_t>::max()),
        OdDxfGroup::fromBinary(310, QByteArray("\x00\x01\xFF", 3)),
        OdDxfGroup::fromPoint(10, 1.5, -2.25, 1e300),
        OdDxfGroup::fromPoint2d(11, 3.0, 4.0),
        // Zeros are left out, but a zero's sign is kept.
        OdDxfGroup::fromDouble(42, 0.0),
        OdDxfGroup::fromPoint(12, 0.0, 0.0, 0.0),
        OdDxfGroup::fromPoint(13, 5.0, 6.0, -0.0),
        OdDxfGroup::fromPoint2d(14, 0.0, -0.0),
        OdDxfGroup::fromDouble(43, 1e-320),
    };
    // Lines as a file gives them, going up and (for groups made in code) down.
    uint32_t line = 100000;
    for (OdDxfGroup& g : groups) {
        g.setLine(line);
        line = line == 7 ? 4000000000u : line + 2;
    }
    groups[5].setLine(7);
    groups[9].setLine(0);
    return groups;
}

TEST(DxfGroupPack, EveryKindOfValueComesBackAsItWas)
{
    const std::vector<OdDxfGroup> groups = everyKind();
    OdDxfGroupPack pack;
    const unsigned char* all = pack.pack(groups.data(), groups.size());
    const unsigned char* withoutThird = pack.pack(groups.data(), groups.size(), 2);
    std::vector<OdDxfGroup> back;
    pack.unpack(all, back);
    ASSERT_EQ(back.size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(back[i], groups[i]) << i;
        EXPECT_EQ(back[i].line(), groups[i].line()) << i;
    }
    std::vector<OdDxfGroup> shorter;
    pack.unpack(withoutThird, shorter);
    ASSERT_EQ(shorter.size(), groups.size() - 1);
    EXPECT_EQ(shorter[2], groups[3]);

    // Many objects fill several blocks; the first ones stay readable.
    std::vector<const unsigned char*> packed;
    for (int i = 0; i < 20000; ++i)
        packed.push_back(pack.pack(groups.data(), groups.size()));
    std::vector<OdDxfGroup> first;
    pack.unpack(packed.front(), first);
    std::vector<OdDxfGroup> last;
    pack.unpack(packed.back(), last);
    EXPECT_EQ(first, groups);
    EXPECT_EQ(last, groups);
}

TEST(DxfGroupPack, EachLaneKeepsItsOwnTexts)
{
    // Texts and byte chunks of many objects, packed in turn in every lane:
    // each list unpacks from its own lane's tables, across their blocks.
    OdDxfGroupPack pack;
    struct Packed
    {
        const unsigned char* at;
        std::vector<OdDxfGroup> groups;
    };
    std::vector<Packed> packed;
    for (int i = 0; i < 3000; ++i) {
        for (std::size_t lane = 0; lane < OdDxfGroupPack::kLanes; ++lane) {
            const QString text = QStringLiteral("text %1 of lane %2").arg(i).arg(lane);
            std::vector<OdDxfGroup> groups = {OdDxfGroup::fromString(1, text),
                                              OdDxfGroup::fromBinary(310, text.toUtf8()),
                                              OdDxfGroup::fromDouble(40, i + lane / 10.0)};
            packed.push_back({pack.packInLane(lane, groups.data(), groups.size()), groups});
        }
    }
    std::size_t wrong = 0;
    for (const Packed& p : packed) {
        std::vector<OdDxfGroup> back;
        pack.unpack(p.at, back);
        wrong += back == p.groups ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(DxfGroupPack, ChangedNumbersPointsAndLinesArePackedAnewAndNothingElse)
{
    const std::vector<OdDxfGroup> groups = everyKind();
    OdDxfGroupPack pack;
    // Texts kept in place too, at an odd and an even address.
    std::vector<OdDxfGroup> withTexts = groups;
    withTexts.push_back(OdDxfGroup::fromString(2, QString(QStringLiteral("own %1")).arg(7)));
    withTexts.push_back(OdDxfGroup::fromString(3, QString(QStringLiteral("own text %1")).arg(8)));
    const unsigned char* packed = pack.pack(withTexts.data(), withTexts.size());
    const auto changed = [&](const std::function<void(std::vector<OdDxfGroup>&)>& change) {
        std::vector<OdDxfGroup> list;
        pack.unpackBorrowed(packed, list);
        change(list);
        return list;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void(std::vector<OdDxfGroup>&)> change;
        bool repacked;
    };
    const std::vector<Case> cases = {
        {"nothing", [](std::vector<OdDxfGroup>&) {}, true},
        {"zeros become numbers and numbers zeros",
         [](std::vector<OdDxfGroup>& l) {
             l[15] = OdDxfGroup::fromDouble(42, 2.5);
             l[16] = OdDxfGroup::fromPoint(12, 1.0, 2.0, 3.0);
             l[13] = OdDxfGroup::fromPoint(10, 0.0, -0.0, 0.0);
             l[9] = OdDxfGroup::fromDouble(40, 0.0);
         },
         true},
        {"signs and odd numbers",
         [&](std::vector<OdDxfGroup>& l) {
             l[10] = OdDxfGroup::fromDouble(41, -0.0);
             l[19] = OdDxfGroup::fromDouble(43, nan);
             l[14] = OdDxfGroup::fromPoint2d(11, -1e-310, 1e308);
         },
         true},
        {"lines of groups written anew",
         [](std::vector<OdDxfGroup>& l) {
             for (size_t i = 4; i < l.size(); i += 3)
                 l[i].setLine(0);
             l[1].setLine(123456);
         },
         true},
        {"a text changed", [](std::vector<OdDxfGroup>& l) { l[2] = OdDxfGroup::fromString(1, QStringLiteral("x")); },
         false},
        {"a text kept in place changed",
         [](std::vector<OdDxfGroup>& l) { l.back() = OdDxfGroup::fromString(3, QStringLiteral("own text 9")); }, false},
        {"an integer changed", [](std::vector<OdDxfGroup>& l) { l[6] = OdDxfGroup::fromInt16(62, 3); }, false},
        {"a handle changed", [](std::vector<OdDxfGroup>& l) { l[0] = OdDxfGroup::fromHandle(330, 0x20); }, false},
        {"bytes changed", [](std::vector<OdDxfGroup>& l) { l[12] = OdDxfGroup::fromBinary(310, QByteArray("x")); },
         false},
        {"a point gains a Z", [](std::vector<OdDxfGroup>& l) { l[14] = OdDxfGroup::fromPoint(11, 3.0, 4.0, 1.0); },
         false},
        {"a code changed", [](std::vector<OdDxfGroup>& l) { l[9] = OdDxfGroup::fromDouble(48, 1.0); }, false},
        {"a group added", [](std::vector<OdDxfGroup>& l) { l.push_back(OdDxfGroup::fromDouble(40, 1.0)); }, false},
        {"a group taken away", [](std::vector<OdDxfGroup>& l) { l.pop_back(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<OdDxfGroup> list = changed(c.change);
        for (std::size_t lane = 0; lane < 2; ++lane) {
            const unsigned char* repacked = pack.repackValuesInLane(lane, packed, list.data(), list.size());
            ASSERT_EQ(repacked != nullptr, c.repacked);
            if (!repacked)
                continue;
            std::vector<OdDxfGroup> back;
            pack.unpack(repacked, back);
            ASSERT_EQ(back.size(), list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                EXPECT_EQ(back[i], list[i]) << i;
                EXPECT_EQ(back[i].line(), list[i].line()) << i;
            }
        }
    }
    // The groups packed first stay as they were.
    std::vector<OdDxfGroup> first;
    pack.unpack(packed, first);
    EXPECT_EQ(first, withTexts);
}

TEST(DxfGroupPack, AnyChangeButToByteChunksIsPackedAnewReferringToTheSameTexts)
{
    const std::vector<OdDxfGroup> groups = everyKind();
    OdDxfGroupPack pack;
    // Texts in the lane's table (shared, as pooled names are) and in place.
    const QString shared = QStringLiteral("Walls");
    std::vector<OdDxfGroup> withTexts = groups;
    withTexts.push_back(OdDxfGroup::fromString(8, shared));
    withTexts.push_back(OdDxfGroup::fromString(2, QString(QStringLiteral("own %1")).arg(7)));
    withTexts.push_back(OdDxfGroup::fromString(3, QString(QStringLiteral("own text %1")).arg(8)));
    const unsigned char* packed = pack.packInLane(3, withTexts.data(), withTexts.size());
    const auto changed = [&](const std::function<void(std::vector<OdDxfGroup>&)>& change) {
        std::vector<OdDxfGroup> list;
        pack.unpackBorrowed(packed, list);
        change(list);
        return list;
    };
    const auto insertAt = [](std::vector<OdDxfGroup>& l, std::size_t at, OdDxfGroup g) {
        l.insert(l.begin() + std::ptrdiff_t(at), std::move(g));
    };
    struct Case
    {
        const char* name;
        std::function<void(std::vector<OdDxfGroup>&)> change;
        bool repacked;
    };
    const std::vector<Case> cases = {
        {"nothing", [](std::vector<OdDxfGroup>&) {}, true},
        {"numbers, points and lines",
         [](std::vector<OdDxfGroup>& l) {
             l[15] = OdDxfGroup::fromDouble(42, 2.5);
             l[13] = OdDxfGroup::fromPoint(10, 0.0, -0.0, 0.0);
             l[1].setLine(0);
         },
         true},
        {"an integer changed", [](std::vector<OdDxfGroup>& l) { l[6] = OdDxfGroup::fromInt16(62, 3); }, true},
        {"a handle changed", [](std::vector<OdDxfGroup>& l) { l[0] = OdDxfGroup::fromHandle(330, 0x20); }, true},
        {"a colour added", [&](std::vector<OdDxfGroup>& l) { insertAt(l, 2, OdDxfGroup::fromInt16(62, 1)); }, true},
        {"groups taken away",
         [](std::vector<OdDxfGroup>& l) {
             l.erase(l.begin() + 6);
             l.erase(l.begin() + 2);
         },
         true},
        {"a text changed", [](std::vector<OdDxfGroup>& l) { l[2] = OdDxfGroup::fromString(1, QStringLiteral("x")); },
         true},
        {"a shared text changed",
         [](std::vector<OdDxfGroup>& l) { l[l.size() - 3] = OdDxfGroup::fromString(8, QStringLiteral("Doors")); }, true},
        {"a text made empty", [](std::vector<OdDxfGroup>& l) { l[2] = OdDxfGroup::fromString(1, QString()); }, true},
        {"a text kept in place changed",
         [](std::vector<OdDxfGroup>& l) { l.back() = OdDxfGroup::fromString(3, QStringLiteral("own text 9")); }, true},
        {"a text added before the others",
         [&](std::vector<OdDxfGroup>& l) { insertAt(l, 1, OdDxfGroup::fromString(430, QStringLiteral("Book$Red"))); },
         true},
        {"a point gains a Z", [](std::vector<OdDxfGroup>& l) { l[14] = OdDxfGroup::fromPoint(11, 3.0, 4.0, 1.0); },
         true},
        {"a byte chunk taken away", [](std::vector<OdDxfGroup>& l) { l.erase(l.begin() + 12); }, true},
        {"a byte chunk changed",
         [](std::vector<OdDxfGroup>& l) { l[12] = OdDxfGroup::fromBinary(310, QByteArray("x")); }, false},
        {"a byte chunk added",
         [](std::vector<OdDxfGroup>& l) { l.push_back(OdDxfGroup::fromBinary(310, QByteArray("\x00\x01\xFF", 3))); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<OdDxfGroup> list = changed(c.change);
        for (std::size_t lane : {std::size_t(0), std::size_t(3)}) {
            const unsigned char* repacked = pack.repackChangedInLane(lane, packed, list.data(), list.size());
            ASSERT_EQ(repacked != nullptr, c.repacked);
            if (!repacked)
                continue;
            std::vector<OdDxfGroup> back;
            pack.unpack(repacked, back);
            ASSERT_EQ(back.size(), list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                EXPECT_EQ(back[i], list[i]) << i;
                EXPECT_EQ(back[i].line(), list[i].line()) << i;
            }
            // Borrowed, the same again; and once more repacked from there.
            std::vector<OdDxfGroup> borrowed;
            pack.unpackBorrowed(repacked, borrowed);
            EXPECT_EQ(borrowed, list);
            const unsigned char* again = pack.repackChangedInLane(lane, repacked, borrowed.data(), borrowed.size());
            ASSERT_NE(again, nullptr);
            std::vector<OdDxfGroup> backAgain;
            pack.unpack(again, backAgain);
            EXPECT_EQ(backAgain, list);
        }
    }
    // The groups packed first stay as they were.
    std::vector<OdDxfGroup> first;
    pack.unpack(packed, first);
    EXPECT_EQ(first, withTexts);
}

// A text the group alone holds: the pack keeps its characters in place.
OdDxfGroup ownText(int code, const QString& text, uint32_t line)
{
    OdDxfGroup g = OdDxfGroup::fromString(code, QString(text.constData(), text.size()));
    g.setLine(line);
    return g;
}

TEST(DxfGroupPack, TextsOfEveryLengthAndEncodingComeBackExactly)
{
    const QString pieces[] = {
        QStringLiteral("a"),
        QString::fromUtf8("Ã¤"),              // Latin-1 beyond ASCII
        QString::fromUtf8("æå­"),  // CJK
        QString::fromUtf8("ð"),      // a surrogate pair
        QString(QChar(0)),                          // a NUL inside a text
        QString(QChar(0xD800)),                     // a lone surrogate, kept as it is
    };
    // Lengths about the bounds of a one- and two-byte length, odd and even
    // (the characters start at an even address whatever went before).
    const int lengths[] = {1, 2, 3, 127, 128, 129, 16383, 16384, 70001};
    std::vector<QString> texts;
    for (const QString& piece : pieces)
        for (const int length : lengths) {
            QString text;
            while (text.size() < length)
                text += piece;
            texts.push_back(text.left(length));
        }
    OdDxfGroupPack pack;
    for (const QString& text : texts) {
        // Each between groups of other kinds, on lines that follow on and
        // that do not, so texts stand at every offset.
        std::vector<OdDxfGroup> groups = {OdDxfGroup::fromInt16(70, 1), ownText(1, text, 12),
                                          OdDxfGroup::fromPoint2d(10, 1.0, 2.0), ownText(3, text, 20),
                                          ownText(1000, text, 23), OdDxfGroup::fromString(2, QString()),
                                          OdDxfGroup::fromString(4, QStringLiteral(""))};
        groups[0].setLine(10);
        groups[2].setLine(14);
        groups[5].setLine(25);
        groups[6].setLine(27);
        const std::vector<OdDxfGroup> expected = groups;
        const unsigned char* packed = pack.pack(groups.data(), groups.size());
        std::vector<OdDxfGroup> back;
        pack.unpack(packed, back);
        std::vector<OdDxfGroup> borrowed;
        pack.unpackBorrowed(packed, borrowed);
        for (const std::vector<OdDxfGroup>* read : {&back, &borrowed}) {
            ASSERT_EQ(read->size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ((*read)[i], expected[i]) << text.size() << " at " << i;
                EXPECT_EQ((*read)[i].line(), expected[i].line()) << i;
            }
            EXPECT_TRUE((*read)[1].toString() == text) << text.size();
        }
        // Unpacked to keep, a text without characters stays null or empty.
        EXPECT_TRUE(back[5].toString().isNull());
        EXPECT_FALSE(back[6].toString().isNull());
    }
}

TEST(DxfGroupPack, ListsPackedOnThreadsAtOnceComeBackOnAnother)
{
    // As the reading threads do: each packs texts of its own into its lane
    // while the others pack theirs; the joining thread unpacks them all.
    OdDxfGroupPack pack;
    constexpr int kPerLane = 4000;
    std::vector<std::vector<const unsigned char*>> packed(4);
    std::vector<std::thread> threads;
    for (std::size_t lane = 1; lane <= packed.size(); ++lane)
        threads.emplace_back([&pack, &packed, lane] {
            for (int i = 0; i < kPerLane; ++i) {
                const std::vector<OdDxfGroup> groups = {
                    ownText(1, QStringLiteral("Raum %1 \u00c4 %2").arg(i).arg(lane), 2),
                    OdDxfGroup::fromString(8, QStringLiteral("0")),
                    OdDxfGroup::fromDouble(40, i)};
                packed[lane - 1].push_back(pack.packInLane(lane, groups.data(), groups.size()));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::size_t wrong = 0;
    for (std::size_t lane = 1; lane <= packed.size(); ++lane)
        for (int i = 0; i < kPerLane; ++i) {
            std::vector<OdDxfGroup> back;
            pack.unpack(packed[lane - 1][std::size_t(i)], back);
            wrong += back.size() == 3 && back[0].toString() == QStringLiteral("Raum %1 \u00c4 %2").arg(i).arg(lane)
                    && back[2].toDouble() == i
                ? 0
                : 1;
        }
    EXPECT_EQ(wrong, 0u);
}

// A list like a line's as a file gives it: handle, owner, shared names,
// two points, on lines that follow on from line.
std::vector<OdDxfGroup> lineLike(uint64_t handle, double x, uint32_t line, const QString& layer)
{
    std::vector<OdDxfGroup> groups = {OdDxfGroup::fromHandle(5, handle),
                                      OdDxfGroup::fromHandle(330, 0x1F),
                                      OdDxfGroup::fromString(100, QStringLiteral("AcDbEntity")),
                                      OdDxfGroup::fromString(8, layer),
                                      OdDxfGroup::fromString(100, QStringLiteral("AcDbLine")),
                                      OdDxfGroup::fromPoint(10, x, x * 0.5, 0.0),
                                      OdDxfGroup::fromPoint(11, x + 1.25, -x, 0.0)};
    for (OdDxfGroup& g : groups) {
        g.setLine(line);
        line += g.kind() == OdDxfGroup::Kind::Point ? 6 : 2;
    }
    return groups;
}

TEST(DxfGroupPack, ListsOfOneShapeKeepItOnceAndEveryListComesBack)
{
    // Lists that share their codes and kinds keep them once in their lane;
    // lists too long to share them, and lists of a lane whose table of such
    // shapes is full, keep their own. Every one comes back exactly, packed,
    // repacked with new values and repacked after a change.
    const QString layer = QStringLiteral("Walls");
    OdDxfGroupPack pack;
    struct Packed
    {
        const unsigned char* at;
        std::vector<OdDxfGroup> groups;
    };
    std::vector<Packed> packed;
    constexpr int kLines = 20000;
    for (int i = 0; i < kLines; ++i) {
        std::vector<OdDxfGroup> groups = lineLike(0x100 + uint64_t(i), i * 1.75, 1000 + 18 * uint32_t(i), layer);
        packed.push_back({pack.pack(groups.data(), groups.size()), std::move(groups)});
    }
    // Lists packed one after another lie one after another in a block: four
    // doubles, two handles, three names by index, a line number and a lead
    // take 43 bytes, with no code nor header of a group on top.
    std::size_t largest = 0;
    for (int i = 1; i < kLines; ++i) {
        const std::ptrdiff_t size = packed[std::size_t(i)].at - packed[std::size_t(i) - 1].at;
        if (size > 0 && size < 1000)
            largest = std::max(largest, std::size_t(size));
    }
    EXPECT_EQ(largest, 43u);

    struct Case
    {
        const char* name;
        std::function<std::vector<OdDxfGroup>(int)> make;
        std::size_t lane;
    };
    const std::vector<Case> cases = {
        {"longer than a shape is kept for",
         [](int i) {
             std::vector<OdDxfGroup> groups = {OdDxfGroup::fromInt32(90, 200)};
             for (int v = 0; v < 200; ++v)
                 groups.push_back(OdDxfGroup::fromPoint2d(10, i + v, v == 7 ? 0.0 : -v));
             return groups;
         },
         1},
        {"a shape of its own each, past the lane's table",
         [&](int i) {
             std::vector<OdDxfGroup> groups = lineLike(0x9000 + uint64_t(i), i, 7, layer);
             groups.push_back(OdDxfGroup::fromInt16(1000 + i % 71, int16_t(i)));
             groups.push_back(OdDxfGroup::fromDouble(1040 + i / 71 % 31, i % 3 ? 0.0 : 1.5));
             groups.push_back(ownText(1000, QStringLiteral("x%1").arg(i), 0));
             return groups;
         },
         2},
        {"texts of their own at every parity",
         [](int i) {
             std::vector<OdDxfGroup> groups = {OdDxfGroup::fromInt8(280, int8_t(i)),
                                               ownText(1, QString(i % 5 + 1, QChar(u'a' + i % 26)), 3),
                                               OdDxfGroup::fromInt16(70, int16_t(i)),
                                               ownText(3, QStringLiteral("t%1").arg(i), 5)};
             return groups;
         },
         3},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 5000; ++i) {
            std::vector<OdDxfGroup> groups = c.make(i);
            const unsigned char* at = pack.packInLane(c.lane, groups.data(), groups.size());
            packed.push_back({at, std::move(groups)});
        }
    std::size_t wrong = 0;
    std::size_t wrongRepacked = 0;
    for (std::size_t k = 0; k < packed.size(); ++k) {
        const Packed& p = packed[k];
        std::vector<OdDxfGroup> back;
        pack.unpack(p.at, back);
        std::vector<OdDxfGroup> borrowed;
        pack.unpackBorrowed(p.at, borrowed);
        bool same = back == p.groups && borrowed == p.groups;
        for (std::size_t i = 0; same && i < back.size(); ++i)
            same = back[i].line() == p.groups[i].line() && borrowed[i].line() == p.groups[i].line();
        wrong += same ? 0 : 1;
        if (k % 7 != 0)
            continue;
        // Moved (a zero becomes a number in some: their shape changes), and
        // with a colour added.
        std::vector<OdDxfGroup> moved = p.groups;
        for (OdDxfGroup& g : moved)
            if (g.kind() == OdDxfGroup::Kind::Point)
                g = g.hasZ() ? OdDxfGroup::fromPoint(g.code(), g.x() + 1, g.y(), k % 2 ? g.z() + 1 : g.z())
                             : OdDxfGroup::fromPoint2d(g.code(), g.x() + 1, g.y());
        std::vector<OdDxfGroup> coloured = moved;
        coloured.insert(coloured.begin() + 1, OdDxfGroup::fromInt16(62, 3));
        const unsigned char* values = pack.repackValuesInLane(k % 8, p.at, moved.data(), moved.size());
        const unsigned char* changed = values ? pack.repackChangedInLane(k % 8, values, coloured.data(), coloured.size())
                                              : nullptr;
        std::vector<OdDxfGroup> movedBack;
        std::vector<OdDxfGroup> colouredBack;
        if (values)
            pack.unpack(values, movedBack);
        if (changed)
            pack.unpack(changed, colouredBack);
        wrongRepacked += movedBack == moved && colouredBack == coloured ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(wrongRepacked, 0u);
}

TEST(DxfGroupPack, ThreadsRepackingAtOnceAddEachNewShapeOnce)
{
    // As a change of every entity's colour on threads: lists of one lane
    // repacked with a group added, in lanes of their own at once, all come
    // to name the one new shape.
    const QString layer = QStringLiteral("0");
    OdDxfGroupPack pack;
    constexpr int kLists = 8000;
    std::vector<const unsigned char*> packed;
    for (int i = 0; i < kLists; ++i) {
        const std::vector<OdDxfGroup> groups = lineLike(0x100 + uint64_t(i), i, 40, layer);
        packed.push_back(pack.packInLane(5, groups.data(), groups.size()));
    }
    const std::size_t shapesBefore = pack.usage().shapes;
    const auto coloured = [&](int i) {
        std::vector<OdDxfGroup> groups = lineLike(0x100 + uint64_t(i), i, 40, layer);
        groups.insert(groups.begin() + 4, OdDxfGroup::fromInt16(62, 1));
        return groups;
    };
    constexpr std::size_t kThreads = 4;
    std::vector<const unsigned char*> repacked(kLists, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = int(t); i < kLists; i += int(kThreads)) {
                const std::vector<OdDxfGroup> groups = coloured(i);
                repacked[std::size_t(i)] =
                    pack.repackChangedInLane(t + 1, packed[std::size_t(i)], groups.data(), groups.size());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(pack.usage().shapes, shapesBefore + 1);
    std::size_t wrong = 0;
    for (int i = 0; i < kLists; ++i) {
        std::vector<OdDxfGroup> back;
        if (repacked[std::size_t(i)])
            pack.unpack(repacked[std::size_t(i)], back);
        wrong += back == coloured(i) ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0u);
}

QByteArray drawing()
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < 3; ++i) {
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(i, 0, 0));
            line->setEndPoint(OdGePoint3d(i, 10, 0));
            ms->appendOdDbEntity(line);
        }
    }
    return DbTest::writeDxf(db);
}

OdDbObjectId firstEntity(OdDbDatabase* db)
{
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    return ms->newIterator()->objectId();
}

TEST(DxfGroupPack, ReadEntitiesChangeLookAndOutliveTheirDrawing)
{
    const QByteArray dxf = drawing();
    OdDbDatabasePtr db = DbTest::readDxf(dxf);
    const OdDbObjectId id = firstEntity(db);
    OdDxfGroupList asRead;
    {
        OdDbLinePtr line = id.safeOpenObject();
        asRead = line->groups();
        EXPECT_EQ(line->endPoint(), OdGePoint3d(0, 10, 0));
    }
    // Looked at and closed: the same groups again, and the drawing writes
    // back as it was read.
    {
        OdDbLinePtr line = id.safeOpenObject();
        EXPECT_EQ(line->groups(), asRead);
    }
    EXPECT_EQ(DbTest::compareDxf(dxf, DbTest::writeDxf(db)), "");

    // A change made while open for write stays once closed.
    {
        OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
        line->setEndPoint(OdGePoint3d(7, 8, 9));
    }
    {
        OdDbLinePtr line = id.safeOpenObject();
        EXPECT_EQ(line->endPoint(), OdGePoint3d(7, 8, 9));
    }
    EXPECT_NE(DbTest::writeDxf(db).indexOf("\n 11\n7.0\n 21\n8.0\n 31\n9.0\n"), -1);

    // An entity held past its drawing's end keeps its groups.
    OdDbObjectPtr kept;
    {
        OdDbDatabasePtr other = DbTest::readDxf(dxf);
        kept = firstEntity(other).safeOpenObject();
    }
    EXPECT_EQ(kept->groups(), asRead);
}

} // namespace

namespace {

// The lists of the table below: each differs from the first in one thing,
// or in nothing but where its groups lie in the file or how a text is kept.
std::vector<std::vector<OdDxfGroup>> variantsOfEveryKind()
{
    const std::vector<OdDxfGroup> base = everyKind();
    std::vector<std::vector<OdDxfGroup>> lists = {base};
    // The same values on other lines.
    std::vector<OdDxfGroup> moved = base;
    for (OdDxfGroup& g : moved)
        g.setLine(g.line() + 10);
    lists.push_back(moved);
    // The same text shared (kept in a lane's table) rather than in place.
    std::vector<OdDxfGroup> pooled = base;
    static const QString shared = base[2].toString();
    pooled[2] = OdDxfGroup::fromString(1, shared);
    lists.push_back(pooled);
    // One value changed each: a text, an integer, a real's sign, a handle, a
    // byte chunk, a point's Z (zero and not), a 2-D point made 3-D.
    const std::vector<std::pair<size_t, OdDxfGroup>> changes = {
        {2, OdDxfGroup::fromString(1, QStringLiteral("Grüße"))},
        // Longer than a one-byte length, and of odd and even lengths.
        {2, OdDxfGroup::fromString(1, QString(300, QLatin1Char('w')))},
        {3, OdDxfGroup::fromString(3, QString(301, QLatin1Char('w')))},
        {6, OdDxfGroup::fromInt16(62, 7)},
        {9, OdDxfGroup::fromDouble(40, 0.0)},
        {11, OdDxfGroup::fromHandle(5, 0x20)},
        {12, OdDxfGroup::fromBinary(310, QByteArray("\x00\x01\xFE", 3))},
        {13, OdDxfGroup::fromPoint(10, 1.5, -2.25, 0.0)},
        {16, OdDxfGroup::fromPoint(12, 0.0, 0.0, 1.0)},
        {14, OdDxfGroup::fromPoint(11, 3.0, 4.0, 0.0)},
        {0, OdDxfGroup::fromHandle(331, 0x1F)},
    };
    for (const auto& change : changes) {
        std::vector<OdDxfGroup> changed = base;
        changed[change.first] = change.second;
        changed[change.first].setLine(base[change.first].line());
        lists.push_back(changed);
    }
    // A group fewer, and one more.
    std::vector<OdDxfGroup> shorter = base;
    shorter.pop_back();
    lists.push_back(shorter);
    std::vector<OdDxfGroup> longer = base;
    longer.push_back(OdDxfGroup::fromDouble(44, 2.0));
    lists.push_back(longer);
    // Reactors ahead of the subclass marker, as a group member has them.
    std::vector<OdDxfGroup> withReactors = base;
    withReactors.insert(withReactors.begin() + 1, {OdDxfGroup::fromString(102, QStringLiteral("{ACAD_REACTORS")),
                                                   OdDxfGroup::fromHandle(330, 0x2A),
                                                   OdDxfGroup::fromString(102, QStringLiteral("}"))});
    lists.push_back(withReactors);
    // The same ahead of the owner, and the owner not a handle.
    std::vector<OdDxfGroup> reactorsFirst = withReactors;
    std::rotate(reactorsFirst.begin(), reactorsFirst.begin() + 1, reactorsFirst.begin() + 4);
    lists.push_back(reactorsFirst);
    std::vector<OdDxfGroup> ownerAsText = base;
    ownerAsText[0] = OdDxfGroup::fromString(330, QStringLiteral("1F"));
    lists.push_back(ownerAsText);
    return lists;
}

} // namespace

TEST(DxfGroupPack, PackedListsCompareAndAreSearchedAsTheirUnpackedGroups)
{
    // Each list packed in two lanes; every pair compared in place must agree
    // with the unpacked lists compared, and a code looked for in place with
    // the unpacked groups searched.
    const std::vector<std::vector<OdDxfGroup>> lists = variantsOfEveryKind();
    OdDxfGroupPack pack;
    std::vector<const unsigned char*> packed;
    for (const std::vector<OdDxfGroup>& list : lists)
        for (const std::size_t lane : {std::size_t(0), std::size_t(5)})
            packed.push_back(pack.packInLane(lane, list.data(), list.size()));
    std::size_t unequalPairs = 0;
    for (std::size_t i = 0; i < packed.size(); ++i) {
        std::vector<OdDxfGroup> first;
        pack.unpack(packed[i], first);
        for (std::size_t j = 0; j < packed.size(); ++j) {
            std::vector<OdDxfGroup> second;
            pack.unpack(packed[j], second);
            const bool same = first == second;
            unequalPairs += same ? 0 : 1;
            EXPECT_EQ(pack.samePacked(packed[i], packed[j]), same) << i << " and " << j;
        }
        const std::vector<std::pair<int, int>> searches = {{102, 100}, {102, 1001}, {330, 100}, {310, 100},
                                                           {310, 1001}, {43, 1001}, {5, 330}, {999, 1001}};
        for (const auto& search : searches) {
            bool found = false;
            for (const OdDxfGroup& g : first) {
                if (g.code() == search.first) {
                    found = true;
                    break;
                }
                if (g.code() == search.second)
                    break;
            }
            EXPECT_EQ(pack.hasCode(packed[i], search.first, search.second), found)
                << i << ": " << search.first << " before " << search.second;
        }
    }
    // The owner read in place is the one the object finds in its groups,
    // or none is told where a brace block comes first.
    for (const std::vector<OdDxfGroup>& list : lists) {
        std::vector<OdDxfGroup> withOwner = list;
        withOwner.insert(withOwner.begin() + 1, OdDxfGroup::fromHandle(330, 0x77));
        for (const std::vector<OdDxfGroup>* groups : {&list, static_cast<const std::vector<OdDxfGroup>*>(&withOwner)}) {
            const unsigned char* at = pack.pack(groups->data(), groups->size());
            uint64_t owner = 99;
            const bool told = pack.leadingHandle(at, 330, owner);
            bool braceFirst = false;
            for (const OdDxfGroup& g : *groups) {
                if (g.code() == 330 || g.code() == 100 || g.code() == 1001)
                    break;
                if (g.code() == 102) {
                    braceFirst = true;
                    break;
                }
            }
            EXPECT_EQ(told, !braceFirst);
            if (told) {
                EXPECT_EQ(owner, OdDbObject::ownerHandleIn(groups->data(), groups->size()));
            }
        }
    }
    // The table holds both equal and unequal pairs.
    EXPECT_GT(unequalPairs, packed.size());
    EXPECT_LT(unequalPairs, packed.size() * packed.size() - packed.size());
}
