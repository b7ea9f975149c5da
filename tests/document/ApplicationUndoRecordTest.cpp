// The application's undo record format: every kind written into a real
// drawing's undo stream comes back, through the drawing library's undo, as
// it was written; a drawing that records no undo gets nothing.

#include "ApplicationUndoTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdError.h"

#include <gtest/gtest.h>

using namespace ApplicationUndoTest;

namespace {

// Writes application undo records into a drawing, undoes them and compares what comes back. SetUp
// installs a reader that the drawing calls during undo and opens a group; a test then writes its
// records, and UndoAll closes the group and plays it back. The reader decodes each record it is
// handed and stores it in read, newest first, so the tests compare in reverse order of writing.
// The last test works on identifiers alone and needs no drawing.
struct Read
{
    OdRxClass* objectClass = nullptr;
    ApplicationUndoRecord::Record record;
    // False when the payload could not be decoded. The kind is set even then, to Unknown for an
    // identifier without a meaning.
    bool readable = false;
    // What the filer still held after the record.
    OdUInt64 left = 0;
};

class ApplicationUndoRecordTest : public ::testing::Test
{
protected:
    // Made before SetUp runs, so the reader can be attached before the first record is written.
    DrawingPtr db = Drawing::Create();
    std::vector<Read> read;

    void SetUp() override
    {
        // Runs inside db->undo(). The class arrives as an argument, while the identifier and the
        // payload are taken from the filer by Read.
        db->reader = [this](OdDbDwgFiler* filer, OdRxClass* objectClass) {
            Read r;
            r.objectClass = objectClass;
            r.record = ApplicationUndoRecord::Read(filer, r.readable);
            // The distance from here to the end is what Read left over: 0 when it took the whole
            // payload. The filer stays at the end, so the drawing finds nothing more to read in
            // this piece.
            const OdUInt64 at = filer->tell();
            filer->seek(0, OdDb::kSeekFromEnd);
            r.left = filer->tell() - at;
            read.push_back(std::move(r));
        };
        // Recording begins only with this call; a drawing without it takes no records, as the test
        // with the fresh drawing shows.
        db->startUndoRecord();
    }

    // Closes the group and undoes it: the records come back newest first.
    void UndoAll()
    {
        // Starting a new group closes the one that holds the test's records, so that one undo
        // covers them all.
        db->startUndoRecord();
        db->undo();
    }

    // Gives a real object id for records that carry ids. The append is undone along with the
    // test's records but does not reach the reader, so it does not count in read.
    OdDbObjectId AddLine()
    {
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        return space->appendOdDbEntity(OdDbLine::createObject());
    }
};

// One variable with the value as it is written and as it must come back. The two are kept apart
// because the stream takes a general value while the comparison needs the typed one.
struct VariableCase
{
    const char* what;
    OdInt16 id;
    ApplicationUndoRecord::Kind kind;
    CHmResBufVariant written;
    CHmSysVarValue expected;
};

// The odd milliseconds make a date that lost its fraction of a second compare unequal.
OdDbDate SomeDate()
{
    OdDbDate date;
    date.setDate(3, 14, 2021);
    date.setTime(9, 26, 53, 589);
    return date;
}

} // namespace

TEST_F(ApplicationUndoRecordTest, EveryVariableKindComesBackWithItsTypeAndValue)
{
    using Kind = ApplicationUndoRecord::Kind;
    // The id must belong to an object of this same drawing to survive the way through the stream.
    const OdDbObjectId line = AddLine();
    // The values are picked to show loss: a letter outside ASCII, a coordinate of 1e-9, an
    // unsigned 4000000000 that does not fit a signed 32-bit number, a negative 8-bit value. Zero,
    // false and the empty string must come back as values and not as nothing.
    const std::vector<VariableCase> cases = {
        {"program double", HmSysVar_CIRCLERAD, Kind::DrawingVariable, CHmResBufVariant(2.5), 2.5},
        {"program 16-bit", HmSysVar_CMDECHO, Kind::DrawingVariable, CHmResBufVariant(OdInt16(0)), OdInt16(0)},
        {"program string", HmSysVar_HPNAME, Kind::DrawingVariable, CHmResBufVariant(OdString(u"Net ü")),
         OdString(u"Net ü")},
        {"program point", HmSysVar_LASTPOINT, Kind::DrawingVariable,
         CHmResBufVariant(OdGePoint3d(1.5, -2, 1e-9)), OdGePoint3d(1.5, -2, 1e-9)},
        {"ERRNO, never written but read", HmSysVar_ERRNO, Kind::DrawingVariable, CHmResBufVariant(OdInt16(7)),
         OdInt16(7)},
        {"shadow object id", HmSysVar_CTAB, Kind::ShadowVariable, CHmResBufVariant(line), line},
        {"shadow flag", HmSysVar_GRIDMODE, Kind::ShadowVariable, CHmResBufVariant(true), true},
        {"shadow 2-D point", HmSysVar_GRIDUNIT, Kind::ShadowVariable, CHmResBufVariant(OdGePoint2d(0.5, 0.25)),
         OdGePoint2d(0.5, 0.25)},
        {"shadow 8-bit", HmSysVar_OLEFRAME, Kind::ShadowVariable, CHmResBufVariant(static_cast<signed char>(-2)),
         OdInt8(-2)},
        {"ignored shadow", HmSysVar_VIEWSIZE, Kind::IgnoredShadow, CHmResBufVariant(12.0), 12.0},
        {"ignored shadow date", HmSysVar_DATE, Kind::IgnoredShadow, CHmResBufVariant(SomeDate()), SomeDate()},
        {"UCS setter vector", HmSysVarUndo_UCSXDIR, Kind::HeaderVariable,
         CHmResBufVariant(OdGeVector3d(0, 1, 0)), OdGeVector3d(0, 1, 0)},
        {"header code page", 4568, Kind::HeaderVariable, CHmResBufVariant(CP_ANSI_1252), CP_ANSI_1252},
        {"header date", 4569, Kind::HeaderVariable, CHmResBufVariant(SomeDate()), SomeDate()},
        {"header flag", 4573, Kind::HeaderVariable, CHmResBufVariant(false), false},
        {"application 16-bit", HmSysVar_APERTURE, Kind::AppVariable, CHmResBufVariant(OdInt16(20)), OdInt16(20)},
        {"application flag", HmSysVar_APBOX, Kind::AppVariable, CHmResBufVariant(false), false},
        {"application double", HmSysVar_HPGAPTOL, Kind::AppVariable, CHmResBufVariant(0.125), 0.125},
        {"application 32-bit", HmSysVar_CDEFAULTCOLOR, Kind::AppVariable, CHmResBufVariant(OdInt32(16777215)),
         OdInt32(16777215)},
        {"application string", HmSysVar_AUTONEWNAME, Kind::AppVariable, CHmResBufVariant(OdString(u"")),
         OdString(u"")},
        {"registry unsigned", HmSysVar_MAXHATCHDENSITY, Kind::AppVariable,
         CHmResBufVariant(OdUInt32(4000000000u)), OdUInt32(4000000000u)},
        {"registry line weight", HmSysVar_LWDEFAULT, Kind::AppVariable, CHmResBufVariant(OdDb::kLnWt050),
         OdDb::kLnWt050},
        {"registry proxy image", HmSysVar_PROXYSHOW, Kind::AppVariable, CHmResBufVariant(OdDb::kProxyBoundingBox),
         OdDb::kProxyBoundingBox},
    };
    // All records go into one group. A refused write stops the test, as the sizes would no longer
    // match.
    for (const VariableCase& c : cases)
        ASSERT_TRUE(ApplicationUndoRecord::WriteVariable(db.get(), c.id, c.written)) << c.what;
    UndoAll();

    // Must hold before the loop, which uses the same index range for both lists.
    ASSERT_EQ(read.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // Pairs the newest record with the last case: with three cases, read[0] belongs to
        // cases[2].
        const VariableCase& c = cases[cases.size() - 1 - i];
        const Read& r = read[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(r.objectClass, OdDbDatabase::desc());
        EXPECT_EQ(r.record.id, c.id);
        EXPECT_EQ(r.record.kind, c.kind);
        EXPECT_TRUE(r.readable);
        EXPECT_EQ(r.left, 0u);
        ASSERT_TRUE(r.record.value.has_value());
        // The type is looked up by identifier, and the general value is then converted to it.
        const std::optional<HmSysVarType> type = ApplicationUndoRecord::ValueTypeOf(c.id);
        ASSERT_TRUE(type.has_value());
        // Checks the table itself: an expected value of another type would make the comparison
        // below meaningless.
        EXPECT_EQ(HmSysVarTypeOfValue(c.expected), *type);
        EXPECT_TRUE(HmSysVarValueOf(*r.record.value, *type) == c.expected);
    }
}

TEST_F(ApplicationUndoRecordTest, MarkersAndReferenceEditRecordsComeBackFieldByField)
{
    const OdDbObjectId a = AddLine();
    const OdDbObjectId b = AddLine();
    // The two markers, and likewise the two edit states, have opposite flags, so swapped or
    // constant fields would show.
    ApplicationUndoRecord::WriteCommandMarker(db.get(), CHmCommandUndoMarker{OdString(u"INTELLIZOOM"), true});
    ApplicationUndoRecord::WriteCommandMarker(db.get(), CHmCommandUndoMarker{OdString(u"_LINE"), false});
    ApplicationUndoRecord::WriteRefEditState(db.get(), CHmRefEditUndoState{true, false, OdString(u"DOOR"), {a, b}});
    ApplicationUndoRecord::WriteRefEditState(db.get(), CHmRefEditUndoState{false, true, OdString(), {}});
    // One id appears twice on purpose: order and repetition must both be kept.
    ApplicationUndoRecord::WriteRefEditWorkingSet(db.get(), CHmRefEditUndoWorkingSet{true, {b, a, b}});
    ApplicationUndoRecord::WriteRefEditBaseTranslation(db.get(), OdGeVector3d(10, -20, 0.5));
    UndoAll();

    // Six records were written, so read[i] is the one written at position 5 - i. The two added
    // lines are not among them.
    ASSERT_EQ(read.size(), 6u);
    for (const Read& r : read) {
        EXPECT_TRUE(r.readable);
        EXPECT_EQ(r.left, 0u) << r.record.id;
        // These kinds fill their own fields, and the variable value stays unset.
        EXPECT_FALSE(r.record.value.has_value());
    }
    // The base translation was written last and so comes first.
    EXPECT_EQ(read[0].record.kind, ApplicationUndoRecord::Kind::RefEditBaseTranslation);
    EXPECT_EQ(read[0].record.translation, OdGeVector3d(10, -20, 0.5));

    EXPECT_EQ(read[1].record.id, ApplicationUndoRecord::kRefEditWorkingSetId);
    EXPECT_TRUE(read[1].record.workingSet.remove);
    EXPECT_EQ(read[1].record.workingSet.ids, (OdDbObjectIdArray{b, a, b}));

    // The state written second of the two, with an empty name and no ids; empty parts must not
    // upset the reading of the fields around them.
    const CHmRefEditUndoState& ended = read[2].record.state;
    EXPECT_EQ(read[2].record.id, ApplicationUndoRecord::kRefEditStateId);
    EXPECT_FALSE(ended.first);
    EXPECT_TRUE(ended.stacksStay);
    EXPECT_TRUE(ended.name.isEmpty());
    EXPECT_TRUE(ended.ids.isEmpty());
    const CHmRefEditUndoState& active = read[3].record.state;
    EXPECT_TRUE(active.first);
    EXPECT_FALSE(active.stacksStay);
    EXPECT_EQ(active.name, OdString(u"DOOR"));
    EXPECT_EQ(active.ids, (OdDbObjectIdArray{a, b}));

    EXPECT_EQ(read[4].record.kind, ApplicationUndoRecord::Kind::CommandMarker);
    EXPECT_EQ(read[4].record.marker.name, OdString(u"_LINE"));
    EXPECT_FALSE(read[4].record.marker.undo);
    EXPECT_EQ(read[5].record.marker.name, OdString(u"INTELLIZOOM"));
    EXPECT_TRUE(read[5].record.marker.undo);
}

TEST_F(ApplicationUndoRecordTest, AnUnknownIdentifierLeavesItsPayloadUnread)
{
    // The identifiers cover the bare base, gaps between ranges and numbers past the last one in
    // use.
    for (OdInt16 id : {OdInt16(4096), OdInt16(4468), OdInt16(4512), OdInt16(4580), OdInt16(4600)}) {
        // Begin writes the head of a record and returns the filer for the payload, so a test can
        // store a record that the typed writers do not offer.
        OdDbDwgFiler* filer = ApplicationUndoRecord::Begin(db.get(), id);
        ASSERT_NE(filer, nullptr);
        filer->wrDouble(1.0);
        filer->wrInt32(3);
    }
    UndoAll();
    ASSERT_EQ(read.size(), 5u);
    for (const Read& r : read) {
        EXPECT_EQ(r.record.kind, ApplicationUndoRecord::Kind::Unknown) << r.record.id;
        EXPECT_FALSE(r.readable);
        // A double and a 32-bit integer make 8 + 4 = 12 bytes. All of them are left, since the
        // length of an unknown payload cannot be told.
        EXPECT_EQ(r.left, 12u);
    }
}

TEST_F(ApplicationUndoRecordTest, ADrawingThatRecordsNoUndoGetsNoRecord)
{
    // Switched off after a group was opened, so it is the switch that stops the records here.
    db->disableUndoRecording(true);
    EXPECT_FALSE(ApplicationUndoRecord::WriteVariable(db.get(), HmSysVar_CIRCLERAD, CHmResBufVariant(1.0)));
    EXPECT_FALSE(ApplicationUndoRecord::WriteCommandMarker(db.get(), CHmCommandUndoMarker{OdString(u"LINE"), true}));
    EXPECT_FALSE(WriteHeaderVarUndoRecord(db.get(), HmSysVarUndo_UCSORG, OdGePoint3d()));
    // Begin reports the same refusal as a null filer, which a caller must test before writing a
    // payload.
    EXPECT_EQ(ApplicationUndoRecord::Begin(db.get(), ApplicationUndoRecord::kRefEditBaseTranslationId), nullptr);
    db->disableUndoRecording(false);
    // Asked once recording is on again: the refused writes left nothing behind.
    EXPECT_FALSE(db->hasUndo());

    // Before recording has begun there is nothing to write into either.
    DrawingPtr fresh = Drawing::Create();
    // The fixture starts recording on its own drawing only; this one never had a group opened.
    EXPECT_FALSE(ApplicationUndoRecord::WriteVariable(fresh.get(), HmSysVar_CIRCLERAD, CHmResBufVariant(1.0)));
}

TEST(ApplicationUndoRecordKinds, IdentifiersFallIntoTheirRanges)
{
    using Kind = ApplicationUndoRecord::Kind;
    // Tests both sides of the borders where the kind changes, such as 4130 and 4131 or 4460 and
    // 4461. Numbers in a gap, below the base or negative must be Unknown.
    const std::vector<std::pair<int, Kind>> cases = {
        {4095, Kind::Unknown},          {4096, Kind::Unknown},         {4097, Kind::CommandMarker},
        {4098, Kind::DrawingVariable},  {4130, Kind::DrawingVariable}, {4131, Kind::AppVariable},
        {4460, Kind::AppVariable},      {4461, Kind::IgnoredShadow},   {4462, Kind::ShadowVariable},
        {4468, Kind::Unknown},          {4491, Kind::HeaderVariable},  {4493, Kind::HeaderVariable},
        {4497, Kind::IgnoredShadow},    {4502, Kind::IgnoredShadow},   {4503, Kind::ShadowVariable},
        {4511, Kind::ShadowVariable},   {4512, Kind::Unknown},         {4513, Kind::Unknown},
        {4514, Kind::AppVariable},      {4567, Kind::AppVariable},     {4568, Kind::HeaderVariable},
        {4576, Kind::HeaderVariable},   {4577, Kind::RefEditState},    {4578, Kind::RefEditWorkingSet},
        {4579, Kind::RefEditBaseTranslation}, {4580, Kind::Unknown},  {-1, Kind::Unknown},
    };
    for (const auto& [id, kind] : cases)
        EXPECT_EQ(ApplicationUndoRecord::KindOf(OdInt16(id)), kind) << id;

    // Every identifier that carries a variable knows the type of its value.
    for (int id = 4097; id <= 4579; ++id) {
        // The two functions must agree for the whole span from the command marker to the last
        // reference-edit record, gaps included. A variable without a type could not be read, not
        // even to skip it, which matters for the ignored shadows.
        const bool variable = ApplicationUndoRecord::IsVariable(ApplicationUndoRecord::KindOf(OdInt16(id)));
        EXPECT_EQ(ApplicationUndoRecord::ValueTypeOf(OdInt16(id)).has_value(), variable) << id;
    }
}
