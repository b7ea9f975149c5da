/*
 * Builds chains of result buffers and checks that their values, links and reference counts behave,
 * then checks how group codes map to value types. Most chain tests start from mixedChain, whose
 * thirteen buffers hold a different kind of value nearly each, so one walk or one comparison
 * covers many kinds. A chain is owned from its head: a smart pointer holds the first buffer and
 * each buffer holds the next, while raw pointers only walk along it. The code table at the end is
 * independent of the chains and needs no shared state.
 */
#include "drawing/OdDxfCode.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdRxDictionary.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Makes an id from a number without any database. The factor 16 gives each small number its own
// aligned address, so fakeId(3) wraps address 48, while fakeId(0) would be a null id. No stub lies
// at that address, so such ids are only good for storing and comparing.
OdDbObjectId fakeId(uintptr_t n)
{
    return OdDbObjectId(reinterpret_cast<OdDbStub*>(n * 16));
}

// A command request of every kind of value, in the shape the command paths use.
OdResBufPtr mixedChain(const OdRxObject* selectionSet)
{
    OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtString, "_LINE");
    // A raw pointer is enough here, because head owns the chain through its links. setNext returns
    // the buffer it has just linked, so each assignment moves tail on to the new end.
    OdResBuf* tail = head;
    tail = tail->setNext(OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(1.5, -2.0, 3.25)));
    tail = tail->setNext(OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(-7)));
    tail = tail->setNext(OdResBuf::newRb(OdResBuf::kRtDouble, 0.1));
    tail = tail->setNext(OdResBuf::newRb(OdResBuf::kRtEntName, fakeId(3)));
    // Values that are set after construction need a named buffer first; the local smart pointer
    // keeps it alive until the chain takes its own reference.
    OdResBufPtr ss = OdResBuf::newRb(OdResBuf::kRtPickSet);
    ss->setPickSet(selectionSet);
    tail = tail->setNext(ss);
    OdResBufPtr big = OdResBuf::newRb(160);
    // The value needs more than 32 bits, so a path that cut it to 32 would give 0x23456789 and be
    // noticed.
    big->setInt64(0x123456789ALL);
    tail = tail->setNext(big);
    OdResBufPtr chunk = OdResBuf::newRb(310);
    // A zero byte comes first, so code that treated the bytes as a terminated string would lose
    // all three.
    chunk->setBinaryChunk(OdBinaryData{0x00, 0xFF, 0x7F});
    tail = tail->setNext(chunk);
    OdResBufPtr small = OdResBuf::newRb(280);
    small->setInt8(-3);
    tail = tail->setNext(small);
    tail = tail->setNext(OdResBuf::newRb(290, true));
    tail = tail->setNext(OdResBuf::newRb(OdResBuf::kRtText, OdString("Grüße, 図面")));
    OdResBufPtr handle = OdResBuf::newRb(5);
    handle->setHandle(OdDbHandle("2A"));
    tail = tail->setNext(handle);
    // The closing buffer carries a code but no value. It counts as a buffer like the others and is
    // the thirteenth.
    tail->setNext(OdResBuf::newRb(OdResBuf::kRtNone));
    return head;
}

TEST(OdResBufTest, MixedChainKeepsEveryValue)
{
    OdRxDictionaryPtr selectionSet = OdRxDictionary::createObject();
    OdResBufPtr chain = mixedChain(selectionSet);
    // Asserted rather than expected, because the walk below follows next() a fixed number of times
    // and would run off a shorter chain.
    ASSERT_EQ(chain->chainLength(), 13u);
    EXPECT_EQ(selectionSet->numRefs(), 2u); // the buffer holds the set

    // The tests below step through the buffers in exactly the order mixedChain links them; a
    // buffer added there needs a step here and a new length above.
    const OdResBuf* rb = chain;
    EXPECT_EQ(rb->restype(), 5005);
    EXPECT_EQ(rb->getString(), OdString("_LINE"));
    rb = rb->next();
    EXPECT_EQ(rb->valueKind(), OdResBuf::kPoint3d);
    EXPECT_EQ(rb->getPoint3d().z, 3.25);
    rb = rb->next();
    EXPECT_EQ(rb->getInt16(), -7);
    rb = rb->next();
    // The comparison is exact, with no tolerance, so the double must come back bit for bit
    // although 0.1 has no exact binary form.
    EXPECT_EQ(rb->getDouble(), 0.1);
    rb = rb->next();
    EXPECT_EQ(rb->getObjectId(), fakeId(3));
    rb = rb->next();
    EXPECT_EQ(rb->getPickSet().get(), selectionSet.get());
    rb = rb->next();
    EXPECT_EQ(rb->getInt64(), 0x123456789ALL);
    rb = rb->next();
    EXPECT_EQ(rb->getBinaryChunk(), (OdBinaryData{0x00, 0xFF, 0x7F}));
    rb = rb->next();
    EXPECT_EQ(rb->getInt8(), -3);
    rb = rb->next();
    EXPECT_TRUE(rb->getBool());
    rb = rb->next();
    EXPECT_EQ(rb->getString(), OdString("Grüße, 図面"));
    rb = rb->next();
    EXPECT_EQ(rb->getHandle().ascii(), OdString("2A"));
    rb = rb->next();
    EXPECT_EQ(rb->restype(), 5000);
    EXPECT_EQ(rb->valueKind(), OdResBuf::kNoValue);
    EXPECT_TRUE(rb->next().isNull());
    EXPECT_EQ(chain->last(), rb);

    // chain is the only owner of the head, so this frees all thirteen buffers, and with the pick
    // set buffer goes the second reference to the set. rb points into freed memory from here on.
    chain.release();
    EXPECT_EQ(selectionSet->numRefs(), 1u); // the whole chain let go
}

TEST(OdResBufTest, CopiedChainIsEqualAndIndependent)
{
    OdRxDictionaryPtr selectionSet = OdRxDictionary::createObject();
    OdResBufPtr original = mixedChain(selectionSet);
    OdResBufPtr copy = original->copyChain();
    EXPECT_NE(copy.get(), original.get());
    // Equality goes by the contents of the buffers, since the two chains have different heads.
    EXPECT_TRUE(OdResBuf::isEqualChain(original, copy));

    // Changing the copy leaves the original alone and breaks the equality.
    copy->next()->next()->setInt16(8);
    // Two steps from the head lie the point and then the 16-bit integer, which mixedChain set to
    // -7.
    EXPECT_EQ(original->next()->next()->getInt16(), -7);
    EXPECT_FALSE(OdResBuf::isEqualChain(original, copy));
}

TEST(OdResBufTest, ChainEqualityLooksAtCodeKindValueAndLength)
{
    struct Case
    {
        const char* what;
        std::function<void(OdResBuf*)> change;
    };
    // Each change touches one property and leaves the rest equal. The 32-bit -7 equals the 16-bit
    // one as a number and differs only in kind, and the point is off by 0.0000001 in z, so a
    // comparison with a coarser tolerance would miss it.
    const Case cases[] = {
        {"another code", [](OdResBuf* rb) { rb->next()->setRestype(5002); }},
        {"same number, other kind", [](OdResBuf* rb) { rb->next()->next()->setInt32(-7); }},
        {"another string", [](OdResBuf* rb) { rb->setString("_line"); }},
        {"a shorter chain", [](OdResBuf* rb) { rb->next()->next()->setNext(nullptr); }},
        {"a longer chain", [](OdResBuf* rb) { rb->last()->setNext(OdResBuf::newRb(5000)); }},
        {"another point", [](OdResBuf* rb) { rb->next()->setPoint3d(OdGePoint3d(1.5, -2.0, 3.2500001)); }},
        {"another byte", [](OdResBuf* rb) {
             OdResBuf* chunk = rb;
             // The search has no end test, so mixedChain must go on containing a buffer with code
             // 310.
             while (chunk->restype() != 310)
                 chunk = chunk->next();
             chunk->setBinaryChunk(OdBinaryData{0x00, 0xFF, 0x7E});
         }},
    };
    OdRxDictionaryPtr selectionSet = OdRxDictionary::createObject();
    const OdResBufPtr reference = mixedChain(selectionSet);
    for (const Case& c : cases) {
        // A fresh copy for every case keeps the changes from adding up, so a failure belongs to
        // the case it names.
        OdResBufPtr changed = reference->copyChain();
        c.change(changed);
        EXPECT_FALSE(OdResBuf::isEqualChain(reference, changed)) << c.what;
    }
    // A null head is a legal argument: two null chains are equal, and a null one differs from any
    // chain with buffers.
    EXPECT_TRUE(OdResBuf::isEqualChain(nullptr, nullptr));
    EXPECT_FALSE(OdResBuf::isEqualChain(reference, nullptr));
}

TEST(OdResBufTest, GettersConvertBetweenRelatedKinds)
{
    // The sign survives widening: the 16-bit -1 reads as -1 and not as 65535, and any number other
    // than zero is expected to read as true.
    OdResBufPtr rb = OdResBuf::newRb(70, OdInt16(-1));
    EXPECT_EQ(rb->getInt32(), -1);
    EXPECT_EQ(rb->getDouble(), -1.0);
    EXPECT_TRUE(rb->getBool());
    rb->setDouble(2.75);
    // The fraction is cut off, not rounded: 2.75 gives 2, where rounding would give 3.
    EXPECT_EQ(rb->getInt16(), 2);
    rb->setBool(false);
    EXPECT_EQ(rb->getInt32(), 0);

    rb->setRestype(10);
    rb->setPoint2d(OdGePoint2d(4.0, 5.0));
    // The kind follows the setter that was used last, here the 2D one, and a 2D point read as 3D
    // gets zero for z.
    EXPECT_EQ(rb->valueKind(), OdResBuf::kPoint2d);
    EXPECT_EQ(rb->getPoint3d().z, 0.0);
    EXPECT_EQ(rb->getPoint3d().x, 4.0);
    rb->setVector3d(OdGeVector3d(0.0, 0.0, 1.0));
    // Reading in the other direction drops z, so the vector (0, 0, 1) becomes the point (0, 0).
    EXPECT_EQ(rb->getPoint2d().y, 0.0);

    // No value reads as zero, empty or null.
    OdResBufPtr empty = OdResBuf::newRb(5000);
    EXPECT_EQ(empty->getInt32(), 0);
    EXPECT_TRUE(empty->getString().isEmpty());
    EXPECT_TRUE(empty->getObjectId().isNull());
    EXPECT_TRUE(empty->getBinaryChunk().isEmpty());
}

// Conversion stops at related kinds. The text "5" is not parsed into a number, and the number 5 is
// not printed into a string; both reads must raise.
TEST(OdResBufTest, UnrelatedKindsRaiseInvalidResBuf)
{
    struct Case
    {
        const char* what;
        std::function<void()> read;
    };
    // The lambdas below capture these three by reference, so they have to stay in scope until the
    // loop has run.
    OdResBufPtr number = OdResBuf::newRb(5010, OdInt32(5));
    OdResBufPtr text = OdResBuf::newRb(5005, "5");
    OdResBufPtr id = OdResBuf::newRb(5006, fakeId(1));
    const Case cases[] = {
        {"string of an integer", [&] { number->getString(); }},
        {"point of a string", [&] { text->getPoint3d(); }},
        {"integer of a string", [&] { text->getInt32(); }},
        {"handle of an id", [&] { id->getHandle(); }},
        {"bytes of an id", [&] { id->getBinaryChunk(); }},
        {"id of a string", [&] { text->getObjectId(); }},
    };
    for (const Case& c : cases) {
        try {
            c.read();
            // ADD_FAILURE only records the failure and does not throw, so the loop goes on to the
            // remaining cases.
            ADD_FAILURE() << c.what << " did not raise";
        } catch (const OdError& e) {
            EXPECT_EQ(e.code(), eInvalidResBuf) << c.what;
        }
    }
}

TEST(OdResBufTest, InsertAndSetNextRelinkTheChain)
{
    OdResBufPtr a = OdResBuf::newRb(1, "a");
    OdResBufPtr c = OdResBuf::newRb(1, "c");
    a->setNext(c);

    OdResBufPtr b1 = OdResBuf::newRb(1, "b1");
    b1->setNext(OdResBuf::newRb(1, "b2"));
    // The whole chain starting at b1 goes in, not just its first buffer: c must end up behind b2,
    // giving a, b1, b2, c. The return value is the first buffer inserted.
    EXPECT_EQ(a->insert(b1), b1.get());

    OdString joined;
    for (const OdResBuf* rb = a; rb; rb = rb->next())
        joined += rb->getString();
    EXPECT_EQ(joined, OdString("ab1b2c"));

    // Cutting the chain lets go of the rest.
    EXPECT_EQ(c->numRefs(), 2u);
    // Before the cut b1 is held by the local pointer and by a. Afterwards only the local one is
    // left, yet b1 still leads on to b2 and c.
    a->setNext(nullptr);
    EXPECT_EQ(a->chainLength(), 1u);
    EXPECT_EQ(b1->numRefs(), 1u);
    b1.release(); // the cut-off part was held only here
    // Releasing b1 freed b2 as well, and with it the link that held c, so only our own pointer to
    // c remains.
    EXPECT_EQ(c->numRefs(), 1u);
}

TEST(OdResBufTest, LongChainIsReleasedWithoutRecursion)
{
    OdResBufPtr head = OdResBuf::newRb(5010, OdInt32(0));
    OdResBuf* tail = head;
    // The head already holds 0, so counting from 1 gives 500000 buffers in all with 499999 in the
    // last.
    for (OdInt32 i = 1; i < 500000; ++i)
        tail = tail->setNext(OdResBuf::newRb(5010, i));
    EXPECT_EQ(head->chainLength(), 500000u);
    EXPECT_EQ(head->last()->getInt32(), 499999);
    head.release(); // would overflow the stack if released buffer by buffer recursively
    SUCCEED();
}

TEST(OdResBufTest, CloneCopiesOneBuffer)
{
    OdResBufPtr rb = OdResBuf::newRb(1000, "text");
    rb->setNext(OdResBuf::newRb(5000));
    OdResBufPtr copy = rb->clone();
    // Both comparisons look at the one buffer and ignore the link: rb has a successor and its copy
    // has none, yet they are equal. isEqualChain is the one that follows the links.
    EXPECT_TRUE(*copy == *rb);
    EXPECT_TRUE(copy->next().isNull());
    EXPECT_TRUE(copy->isEqualTo(rb));
}

TEST(OdDxfCodeTest, GroupCodesClassify)
{
    // Pairs a group code with two answers: fine is what _getType must return, value what getType
    // must return. The second merges types that are stored alike, so 8 is LayerName but String, 50
    // is Angle but Double, and 330 is SoftPointerId but ObjectId.
    struct Case
    {
        int code;
        OdDxfCode::Type fine;
        OdDxfCode::Type value;
    };
    const Case cases[] = {
        {0, OdDxfCode::Name, OdDxfCode::String},
        {1, OdDxfCode::String, OdDxfCode::String},
        {5, OdDxfCode::Handle, OdDxfCode::Handle},
        {8, OdDxfCode::LayerName, OdDxfCode::String},
        {10, OdDxfCode::Point, OdDxfCode::Point},
        {20, OdDxfCode::Double, OdDxfCode::Double},
        {39, OdDxfCode::Double, OdDxfCode::Double},
        {40, OdDxfCode::Double, OdDxfCode::Double},
        {50, OdDxfCode::Angle, OdDxfCode::Double},
        {62, OdDxfCode::Integer16, OdDxfCode::Integer16},
        {70, OdDxfCode::Integer16, OdDxfCode::Integer16},
        {90, OdDxfCode::Integer32, OdDxfCode::Integer32},
        {100, OdDxfCode::String, OdDxfCode::String},
        {102, OdDxfCode::String, OdDxfCode::String},
        {105, OdDxfCode::Handle, OdDxfCode::Handle},
        {160, OdDxfCode::Integer64, OdDxfCode::Integer64},
        {210, OdDxfCode::Point, OdDxfCode::Point},
        {280, OdDxfCode::Integer8, OdDxfCode::Integer8},
        {290, OdDxfCode::Bool, OdDxfCode::Bool},
        {310, OdDxfCode::BinaryChunk, OdDxfCode::BinaryChunk},
        {320, OdDxfCode::Handle, OdDxfCode::Handle},
        {330, OdDxfCode::SoftPointerId, OdDxfCode::ObjectId},
        {340, OdDxfCode::HardPointerId, OdDxfCode::ObjectId},
        {350, OdDxfCode::SoftOwnershipId, OdDxfCode::ObjectId},
        {360, OdDxfCode::HardOwnershipId, OdDxfCode::ObjectId},
        {370, OdDxfCode::Integer16, OdDxfCode::Integer16},
        {390, OdDxfCode::HardPointerId, OdDxfCode::ObjectId},
        {420, OdDxfCode::Integer32, OdDxfCode::Integer32},
        {450, OdDxfCode::Integer32, OdDxfCode::Integer32},
        {460, OdDxfCode::Double, OdDxfCode::Double},
        {470, OdDxfCode::String, OdDxfCode::String},
        {480, OdDxfCode::Handle, OdDxfCode::Handle},
        {999, OdDxfCode::String, OdDxfCode::String},
        {1000, OdDxfCode::String, OdDxfCode::String},
        {1003, OdDxfCode::LayerName, OdDxfCode::String},
        {1004, OdDxfCode::BinaryChunk, OdDxfCode::BinaryChunk},
        {1005, OdDxfCode::Handle, OdDxfCode::Handle},
        {1010, OdDxfCode::Point, OdDxfCode::Point},
        {1040, OdDxfCode::Double, OdDxfCode::Double},
        {1070, OdDxfCode::Integer16, OdDxfCode::Integer16},
        {1071, OdDxfCode::Integer32, OdDxfCode::Integer32},
        {-1, OdDxfCode::ObjectId, OdDxfCode::ObjectId},
        {-3, OdDxfCode::Unknown, OdDxfCode::Unknown},
        {5001, OdDxfCode::Double, OdDxfCode::Double},
        {5003, OdDxfCode::Integer16, OdDxfCode::Integer16},
        {5005, OdDxfCode::String, OdDxfCode::String},
        {5006, OdDxfCode::ObjectId, OdDxfCode::ObjectId},
        {5009, OdDxfCode::Point, OdDxfCode::Point},
        {5010, OdDxfCode::Integer32, OdDxfCode::Integer32},
        {5000, OdDxfCode::Unknown, OdDxfCode::Unknown},
        {5007, OdDxfCode::Unknown, OdDxfCode::Unknown},
        {80, OdDxfCode::Unknown, OdDxfCode::Unknown},
        {1072, OdDxfCode::Unknown, OdDxfCode::Unknown},
    };
    for (const Case& c : cases) {
        // The code is printed with a failure, since the rows carry no other label.
        EXPECT_EQ(OdDxfCode::_getType(c.code), c.fine) << c.code;
        EXPECT_EQ(OdDxfCode::getType(c.code), c.value) << c.code;
    }
    // The numbering callers rely on.
    EXPECT_EQ(int(OdDxfCode::BinaryChunk), 10);
    // Pinning a low and a high enumerator shows up an insertion that shifts the values after it.
    EXPECT_EQ(int(OdDxfCode::HardOwnershipId), 17);
}

} // namespace
