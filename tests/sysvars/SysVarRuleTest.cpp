// Validity rules of the variable table, case by case: the verdict of the rule,
// and what the set path of an application variable makes of it.

#include "SysVarTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace {

// Compares unequal to everything, itself included, which is why SetPathFollowsTheVerdict leaves
// such cases early.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Texts that stand for paths made at run time.
constexpr const char* kFolder = "<existing folder>";
// Like its two neighbours a mere key, which ValueOf swaps for the real path. A placeholder missing
// from m_paths would be tried literally as a path.
constexpr const char* kFile = "<existing file>";
constexpr const char* kMissing = "<missing folder>";

// Made-up object records: the test environment opens the first only.
constexpr double kOpenableId = 16;
// Never entered in the environment's set of ids that open.
constexpr double kUnopenableId = 32;

struct RuleCase
{
    const char* name;
    // A double holds every 32-bit integer exactly, so one field serves all numeric types, up to
    // 4294967295. It is ignored for text variables.
    double number;
    const char* text;
    bool accepted;
};

// Bounds are tried on the last accepted value and the first refused one, such as 50 and 51 for
// PICKBOX, so a limit that is off by one shows up. Lists are tried between their members too: 15
// and 21 pass for ACISOUTVER, 19 does not. A rule kind new to the variable table needs an accepted
// and a refused case here.
const RuleCase kCases[] = {
    // Ranges of integers, both ends included, at the variable's own width.
    {"PICKBOX", 0, nullptr, true},
    {"PICKBOX", 50, nullptr, true},
    {"PICKBOX", 51, nullptr, false},
    {"APERTURE", 0, nullptr, false},
    {"APERTURE", 1, nullptr, true},
    {"APERTURE", 50, nullptr, true},
    {"VSEDGEOVERHANG", -100, nullptr, true},
    {"VSEDGEOVERHANG", 100, nullptr, true},
    {"VSEDGEOVERHANG", -101, nullptr, false},
    {"RCLICKCONTEXTMENUTIME", 99, nullptr, false},
    {"RCLICKCONTEXTMENUTIME", 10000, nullptr, true},
    {"RCLICKCONTEXTMENUTIME", 10001, nullptr, false},
    {"CDEFAULTCOLOR", 16777215, nullptr, true},
    {"CDEFAULTCOLOR", 16777216, nullptr, false},
    {"CDEFAULTCOLOR", -1, nullptr, false},
    {"3DMSENSITIVITY", 150, nullptr, false},
    {"3DMSENSITIVITY", 200, nullptr, false},
    {"EXPERT", 5, nullptr, true},
    {"EXPERT", 6, nullptr, false},
    {"AcisProxyMode", 1, nullptr, true},
    {"AcisProxyMode", -1, nullptr, false},
    {"AcisProxyMode", 2, nullptr, false},
    {"PROXYSHOW", 2, nullptr, true},
    {"PROXYSHOW", 3, nullptr, false},
    {"CMDECHO", 2, nullptr, false},
    {"HPDRAWORDER", 4, nullptr, true},
    {"HPDRAWORDER", 5, nullptr, false},
    {"HPDRAWORDER", -1, nullptr, false},
    {"CMDACTIVE", 127, nullptr, true},
    {"CMDACTIVE", 128, nullptr, false},
    // At least a bound, up to the largest value of the type.
    {"OSMODE", 0, nullptr, true},
    {"OSMODE", 32767, nullptr, true},
    {"OSMODE", -1, nullptr, false},
    {"RASTERDPI", 100, nullptr, true},
    {"RASTERDPI", 32767, nullptr, true},
    {"RASTERDPI", 99, nullptr, false},
    {"MAXSORT", -32768, nullptr, false},
    // Exactly the listed values, nothing between them.
    {"ACISOUTVER", 15, nullptr, true},
    {"ACISOUTVER", 21, nullptr, true},
    {"ACISOUTVER", 31, nullptr, true},
    {"ACISOUTVER", 70, nullptr, true},
    {"ACISOUTVER", 0, nullptr, false},
    {"ACISOUTVER", 19, nullptr, false},
    {"ACISOUTVER", 22, nullptr, false},
    {"ACISOUTVER", 71, nullptr, false},
    {"DTTOOLAREA", 0, nullptr, true},
    {"DTTOOLAREA", 1, nullptr, false},
    {"DTTOOLAREASTYLE", -1, nullptr, false},
    // The lineweight list.
    {"LWDEFAULT", 0, nullptr, true},
    {"LWDEFAULT", 211, nullptr, true},
    {"LWDEFAULT", -3, nullptr, true},
    {"LWDEFAULT", 1, nullptr, false},
    {"LWDEFAULT", 10, nullptr, false},
    {"LWDEFAULT", 210, nullptr, false},
    {"LWDEFAULT", 212, nullptr, false},
    {"LWDEFAULT", -4, nullptr, false},
    // Reals: inclusive bounds, and never a NaN or an infinity.
    {"LWDISPSCALE", 0.1, nullptr, true},
    {"LWDISPSCALE", 1.0, nullptr, true},
    {"LWDISPSCALE", 0.09, nullptr, false},
    {"LWDISPSCALE", 1.01, nullptr, false},
    {"LWDISPSCALE", kNaN, nullptr, false},
    {"POLARANG", 0.0, nullptr, true},
    {"POLARANG", 360.0, nullptr, true},
    {"POLARANG", kInf, nullptr, false},
    {"HPANG", 6.283185307179586, nullptr, true},
    {"HPANG", 6.3, nullptr, false},
    {"HPANG", -0.001, nullptr, false},
    {"PANSCALE", 0.0, nullptr, true},
    {"PANSCALE", -0.5, nullptr, false},
    {"PANSCALE", kNaN, nullptr, false},
    {"ZOUTSCALE", kInf, nullptr, false},
    {"CIRCLERAD", 0.0, nullptr, true},
    {"CIRCLERAD", -0.001, nullptr, false},
    {"GFCLRLUM", -1e300, nullptr, true},
    {"GFCLRLUM", kNaN, nullptr, false},
    {"R12SaveDeviation", -kInf, nullptr, false},
    // Any value of the type.
    {"DRAGP1", -32768, nullptr, true},
    {"PREVIEW_WIDTH", 4294967295.0, nullptr, true},
    {"ATTREQ", 0, nullptr, true},
    {"MODEMACRO", 0, "$(getvar,clayer)", true},
    {"MODEMACRO", 0, "", true},
    {"LASTPOINT", -1e9, nullptr, true},
    {"LASTPOINT", kNaN, nullptr, false},
    {"SNAPBASE", kInf, nullptr, false},
    // A folder that exists now; the empty path is the working folder.
    {"SAVEFILEPATH", 0, kFolder, true},
    {"SAVEFILEPATH", 0, "", true},
    {"SAVEFILEPATH", 0, kMissing, false},
    {"SAVEFILEPATH", 0, kFile, false},
    // An object id that opens.
    {"CTAB", kOpenableId, nullptr, true},
    {"CTAB", kUnopenableId, nullptr, false},
    {"CTAB", 0, nullptr, false},
};

// Labels failures only. std::to_string prints six decimals, so 0.09 appears as 0.090000.
std::string Describe(const RuleCase& c)
{
    return std::string(c.name) + " = " + (c.text ? std::string("\"") + c.text + "\"" : std::to_string(c.number));
}

class SysVarRuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString folder = OrlixTest::MakeFolder("rules");
        QFile file(folder + "/plain.txt");
        // A fatal failure in SetUp keeps the test body from running, so no case is judged against
        // a missing file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The third path is only named, never created.
        m_paths = {{kFolder, folder}, {kFile, file.fileName()}, {kMissing, folder + "/not-there"}};
        // No object lies behind the address 16; being in this set is what makes the id open.
        environment.openable.insert(reinterpret_cast<OdDbStub*>(uintptr_t(kOpenableId)));
    }

    // Turns a case into a value of the variable's own type, so the verdict is about the rule and
    // not about a type mismatch.
    CHmSysVarValue ValueOf(const CHmSysVarInfo& info, const RuleCase& c) const
    {
        // A null text must not reach find(), which would build a std::string key from it.
        const auto path = c.text ? m_paths.find(c.text) : m_paths.end();
        // Kept in a local because MakeValue is handed a bare pointer into it.
        const QByteArray text = path != m_paths.end() ? path->second.toUtf8() : QByteArray(c.text);
        return MakeValue(info.type, c.number, c.text ? text.constData() : nullptr);
    }

    // Has to come before the scope that refers to it, so that it is destroyed after it.
    CHmRecordingSysVarEnvironment environment;
    CHmSysVarEnvironmentScope scope{environment};

private:
    std::map<std::string, QString> m_paths;
};

} // namespace

TEST_F(SysVarRuleTest, EachCaseGetsItsVerdict)
{
    for (const RuleCase& c : kCases) {
        const CHmSysVarInfo* info = HmFindSysVarByName(OdString(c.name));
        // A misspelt name in the case table ends the test here instead of being dereferenced.
        ASSERT_NE(nullptr, info) << c.name;
        EXPECT_EQ(c.accepted, HmSysVarAccepts(*info, ValueOf(*info, c))) << Describe(c);
    }
}

// Guards the case table: a rule kind the table uses and no case tries would
// go untested.
TEST_F(SysVarRuleTest, EveryRuleKindOfTheTableIsTriedBothWays)
{
    std::map<HmSysVarRuleKind, std::pair<int, int>> tried; // accepted, refused
    // Enters each kind with zero counts before any case is seen. Without this, a kind that no case
    // tries would be missing from the map and pass unnoticed. Variables sharing a kind add
    // nothing, as emplace leaves an existing entry alone.
    for (const CHmSysVarInfo& info : HmSysVarInfos())
        tried.emplace(info.rule.kind, std::pair<int, int>(0, 0));
    for (const RuleCase& c : kCases) {
        const CHmSysVarInfo* info = HmFindSysVarByName(OdString(c.name));
        ASSERT_NE(nullptr, info);
        auto& counts = tried[info->rule.kind];
        (c.accepted ? counts.first : counts.second)++;
    }
    for (const auto& [kind, counts] : tried) {
        EXPECT_GT(counts.first, 0) << "no accepted case for rule kind " << int(kind);
        EXPECT_GT(counts.second, 0) << "no refused case for rule kind " << int(kind);
    }
}

// OSMODE holds 16 bits, and 5 is within its rule, yet a 32-bit 5 is refused: the type must match
// exactly, with no conversion on the way.
TEST_F(SysVarRuleTest, ValueOfAnotherTypeIsRefused)
{
    const CHmSysVarInfo* osmode = HmFindSysVarByName(u"OSMODE");
    ASSERT_NE(nullptr, osmode);
    EXPECT_TRUE(HmSysVarAccepts(*osmode, CHmSysVarValue(OdInt16(5))));
    EXPECT_FALSE(HmSysVarAccepts(*osmode, CHmSysVarValue(OdInt32(5))));
    EXPECT_FALSE(HmSysVarAccepts(*osmode, CHmSysVarValue(OdString("5"))));
}

// Accepted values are stored; refused ones raise the error naming the
// variable and change nothing; a refused value the variable already holds (a
// hand-edited profile loaded it) is taken silently.
TEST_F(SysVarRuleTest, SetPathFollowsTheVerdict)
{
    for (const RuleCase& c : kCases) {
        const CHmSysVarInfo* info = HmFindSysVarByName(OdString(c.name));
        ASSERT_NE(nullptr, info);
        // The other variables have no place in CHmAppSysVars, so this path cannot set them.
        if (!info->IsApplicationVariable())
            continue;
        SCOPED_TRACE(Describe(c));
        // New for every case, so an accepted value cannot linger and turn a later refusal into the
        // "already held" case.
        CHmAppSysVars vars;
        const CHmSysVarValue value = ValueOf(*info, c);
        // The environment is shared by all cases, and accepted ones may have logged their change.
        environment.log.clear();

        if (c.accepted) {
            EXPECT_NO_THROW(SetAppValue(vars, c.name, value));
            EXPECT_EQ(ToText(value), ToText(AppValue(vars, c.name)));
            continue;
        }

        const CHmSysVarValue before = AppValue(vars, c.name);
        try {
            SetAppValue(vars, c.name, value);
            // Not fatal, so the checks below still show what the wrongly accepted value did to the
            // variable.
            ADD_FAILURE() << "accepted";
        } catch (const OdError_InvalidSysvarValue& error) {
            EXPECT_EQ(std::string(info->name), error.name().qString().toStdString());
        }
        EXPECT_EQ(ToText(before), ToText(AppValue(vars, c.name)));
        // A refusal must not announce a change either.
        EXPECT_TRUE(environment.log.empty());

        // The type is asked first because std::get throws when the variant holds something else.
        const bool isNaN = std::holds_alternative<double>(value) && std::isnan(std::get<double>(value));
        if (isNaN)
            continue; // a NaN equals nothing, not even itself
        // Puts the invalid value in without the rule check. For PICKBOX = 51, the set above throws
        // and keeps the old value; once 51 has been stored here, setting 51 again passes, as
        // nothing would change.
        StoreAppValue(vars, c.name, value);
        EXPECT_NO_THROW(SetAppValue(vars, c.name, value)) << "equal but invalid";
        // Setting an equal value is no change, so nothing is announced.
        EXPECT_TRUE(environment.log.empty());
    }
}

TEST(SysVarFolderRule, FolderExistsAnswersForTheFileSystemNow)
{
    const QString folder = OrlixTest::MakeFolder("now");
    EXPECT_TRUE(FolderExists(CHmString(folder)));
    // A trailing slash does not matter.
    EXPECT_TRUE(IsValidFolder(OdString(folder + "/")));
    // Removes the folder between two questions about it: an answer remembered from the first would
    // now be wrong.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_FALSE(IsValidFolder(OdString(folder)));
}
