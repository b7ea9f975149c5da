// The replay's adapter over a database class with a typed setter per
// variable: every per-drawing identifier the replay puts back reaches its
// own setter with a value of the setter's type, through the hook a
// database class calls with the identifier read; the ignored shadows reach
// none.

#include "ApplicationUndoTestSupport.h"

#include "document/CHmApplicationUndoTargetFor.h"

#include "sysvars/HmSysVarTable.h"

#include <gtest/gtest.h>

#include <map>

using namespace ApplicationUndoTest;

namespace {

// A drawing with the setters the database class has; each notes what it got.
class SetterDrawing : public OdDbDatabase
{
public:
    // Filled in the order the replay calls the setters. The value is kept in a CHmSysVarValue, so
    // the later comparison covers the type as well as the content.
    std::vector<std::pair<int, CHmSysVarValue>> calls;
    int clears = 0;
    std::unique_ptr<CHmDatabaseHistoryImpl> history;

    static OdSmartPtr<SetterDrawing> Create()
    {
        OdSmartPtr<SetterDrawing> drawing(new SetterDrawing, kOdRxObjAttach);
        drawing->initialize();
        drawing->history = std::make_unique<CHmDatabaseHistoryImpl>(drawing.get());
        return drawing;
    }
    // The history was made with a raw pointer to this drawing, so it goes first, while the
    // drawing's other members still stand.
    ~SetterDrawing() override { history.reset(); }

// Each table entry becomes a setter that notes its own identifier, and the trailing dots swallow
// the columns not needed here. A replay that picks the wrong setter is noted under the wrong
// identifier.
#define HM_SYSVAR_DB(NAME, ID, TYPE, ...)                                                          \
    bool set##NAME(const TYPE& value)                                                              \
    {                                                                                              \
        calls.emplace_back(ID, CHmSysVarValue(value));                                             \
        return true;                                                                               \
    }
// Shadow entries get the same noting setter, so a call to one the test does not expect upsets its
// count of calls.
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"

#define HEADER_SETTER(NAME, ID, TYPE)                                                              \
    bool set##NAME(const TYPE& value)                                                              \
    {                                                                                              \
        calls.emplace_back(ID, CHmSysVarValue(value));                                             \
        return true;                                                                               \
    }
    HEADER_SETTER(UCSORG, 4491, OdGePoint3d)
    HEADER_SETTER(UCSXDIR, 4492, OdGeVector3d)
    HEADER_SETTER(UCSYDIR, 4493, OdGeVector3d)
    HEADER_SETTER(DWGCODEPAGE, 4568, OdCodePageId)
    HEADER_SETTER(TDUCREATE, 4569, OdDbDate)
    HEADER_SETTER(TDUUPDATE, 4570, OdDbDate)
    HEADER_SETTER(TDINDWG, 4571, OdDbDate)
    HEADER_SETTER(TDUSRTIMER, 4572, OdDbDate)
    HEADER_SETTER(PSTYLEMODE, 4573, bool)
    HEADER_SETTER(PUCSORG, 4574, OdGePoint3d)
    HEADER_SETTER(PUCSXDIR, 4575, OdGeVector3d)
    HEADER_SETTER(PUCSYDIR, 4576, OdGeVector3d)
#undef HEADER_SETTER

    void ClearLastCommandName() { ++clears; }
    CHmDatabaseHistory* GetHmDatabaseHistory() const { return history.get(); }

    // As the database class does: the identifier first, then the hook.
    void applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* objectClass) override
    {
        // A fatal assertion leaves just this function, so a record of another class is dropped
        // here and shows up later as a missing call too.
        ASSERT_EQ(objectClass, OdDbDatabase::desc());
        // Reading the identifier moves the filer on to the value, which is where the hook takes
        // over.
        const OdInt16 id = filer->rdInt16();
        ASSERT_GE(id, 4096);
        HmReplayApplicationUndo(*this, id, filer);
    }

private:
    SetterDrawing() = default;
};

// A value of each type that differs from every default.
CHmSysVarValue SampleOf(HmSysVarType type)
{
    // The casts fix which alternative the variant holds. The 32-bit samples do not fit 16 bits:
    // 70000 cut to 16 bits would come back as 4464 and fail the comparison.
    switch (type) {
    case HmSysVarType::Bool: return true;
    case HmSysVarType::Int8: return OdInt8(-3);
    case HmSysVarType::Int16: return OdInt16(1234);
    case HmSysVarType::Int32: return OdInt32(-70000);
    case HmSysVarType::UInt32: return OdUInt32(70000);
    case HmSysVarType::Double: return 6.25;
    case HmSysVarType::String: return OdString(u"sample");
    case HmSysVarType::Point2d: return OdGePoint2d(1, 2);
    case HmSysVarType::LineWeight: return OdDb::kLnWt035;
    case HmSysVarType::ProxyImage: return OdDb::kProxyNotShow;
    case HmSysVarType::Point3d: return OdGePoint3d(1, 2, 3);
    case HmSysVarType::Vector3d: return OdGeVector3d(0, 0, 1);
    case HmSysVarType::ObjectId: return OdDbObjectId();
    case HmSysVarType::Date: return OdDbDate(2459000, 3600000);
    case HmSysVarType::CodePage: return CP_ANSI_1252;
    }
    // Reached by a type that no case names. Without a default label a compiler can still warn
    // about an enumerator that has no sample.
    return false;
}

CHmResBufVariant VariantOf(const CHmSysVarValue& value)
{
    // The generic lambda is instantiated for each alternative, so overload resolution picks the
    // CHmResBufVariant constructor for the type actually held.
    return std::visit([](const auto& v) { return CHmResBufVariant(v); }, value);
}

} // namespace

// Writes one undo record per variable identifier into a single group, undoes the group and
// compares the setter calls with what was written.
TEST(ApplicationUndoTarget, EveryPerDrawingIdentifierReachesItsOwnSetterWithItsType)
{
    OdSmartPtr<SetterDrawing> db = SetterDrawing::Create();
    db->startUndoRecord();
    std::map<int, CHmSysVarValue> expected;
    for (int id = 4097; id <= 4579; ++id) {
        const ApplicationUndoRecord::Kind kind = ApplicationUndoRecord::KindOf(OdInt16(id));
        // Identifiers in the range that are no variable are passed over, as are application
        // variables, which do not belong to a drawing.
        if (!ApplicationUndoRecord::IsVariable(kind) || kind == ApplicationUndoRecord::Kind::AppVariable)
            continue;
        const CHmSysVarValue value = SampleOf(*ApplicationUndoRecord::ValueTypeOf(OdInt16(id)));
        // Ignored shadows are written as well but not expected back, so the replay has to read and
        // drop them among the others.
        ASSERT_TRUE(ApplicationUndoRecord::WriteVariable(db.get(), OdInt16(id), VariantOf(value)));
        if (kind != ApplicationUndoRecord::Kind::IgnoredShadow)
            expected.emplace(id, value);
    }
    // Starting another record closes the group, so the one undo takes back everything written in
    // the loop.
    db->startUndoRecord();
    db->undo();

    // 33 program variables, 17 replayed shadows, 3 UCS and 9 header setters.
    EXPECT_EQ(expected.size(), 62u);
    ASSERT_EQ(db->calls.size(), expected.size());
    for (const auto& [id, value] : db->calls) {
        SCOPED_TRACE(id);
        ASSERT_EQ(expected.count(id), 1u);
        EXPECT_TRUE(expected.at(id) == value);
    }
    // A lower bound, because a record that reaches no setter may clear the name too.
    EXPECT_GE(db->clears, int(expected.size()));
}
