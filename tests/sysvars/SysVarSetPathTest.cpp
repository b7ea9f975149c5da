// The set path of application variables: its order, its silence on an
// unchanged value, and that a refusal or a failing step leaves the rest
// undone.

#include "SysVarTestSupport.h"

#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Log = std::vector<std::string>;

class SysVarSetPathTest : public ::testing::Test
{
protected:
    // The log shows what the variable holds at each step.
    template <class V>
    void Watch(const V& variable)
    {
        environment.probe = [&variable] { return ToText(CHmSysVarValue(variable.value)); };
    }

    CHmAppSysVars vars;
    CHmRecordingSysVarEnvironment environment;
    CHmSysVarEnvironmentScope scope{environment};
};

} // namespace

TEST_F(SysVarSetPathTest, ChangeAnnouncesRecordsStoresAndAnnouncesAgainInThatOrder)
{
    auto& osmode = vars.m_OSMODE;
    Watch(osmode);
    OdInt16 libraryCopy = 37;

    osmode.Set(osmode, 0, &libraryCopy);

    EXPECT_EQ(Log({"will-change OSMODE holding 37", "undo 4521 holding 37", "changed OSMODE holding 0"}),
        environment.log);
    EXPECT_EQ(0, osmode.value);
    EXPECT_EQ(0, libraryCopy);
    ASSERT_EQ(1u, environment.undoValues.size());
    EXPECT_EQ(5003, environment.undoValues[0].GetResType());
    EXPECT_EQ(37, environment.undoValues[0].GetInt16());
}

// The undo record keeps the old value at the variable's own type.
TEST_F(SysVarSetPathTest, UndoRecordCarriesTheOldValueOfEachType)
{
    vars.m_ZMTEMPLATE.Set(vars.m_ZMTEMPLATE, OdString("metric.dwt"));
    vars.m_LWDISPSCALE.Set(vars.m_LWDISPSCALE, 0.3);
    vars.m_PREVIEW_WIDTH.Set(vars.m_PREVIEW_WIDTH, 4000000000u);
    vars.m_PREVIEW_WIDTH.Set(vars.m_PREVIEW_WIDTH, 7u);
    vars.m_AcisProxyMode.Set(vars.m_AcisProxyMode, OdInt8(0));

    ASSERT_EQ(5u, environment.undoValues.size());
    EXPECT_EQ(OdString("standard.dwt"), environment.undoValues[0].GetString());
    EXPECT_EQ(0.55, environment.undoValues[1].GetDouble());
    EXPECT_EQ(180u, environment.undoValues[2].GetUInt32());
    EXPECT_EQ(4000000000u, environment.undoValues[3].GetUInt32());
    EXPECT_EQ(1, environment.undoValues[4].GetInt8());
}

TEST_F(SysVarSetPathTest, ValueAlreadyHeldChangesNothingAndTellsNobody)
{
    OdInt16 libraryCopy = -5; // a copy that disagrees stays as it is
    vars.m_OSMODE.Set(vars.m_OSMODE, 37, &libraryCopy);
    EXPECT_EQ(-5, libraryCopy);

    // 0.0 and -0.0 are the same value: the stored +0.0 stays.
    vars.m_HPGAPTOL.Set(vars.m_HPGAPTOL, -0.0);
    EXPECT_FALSE(std::signbit(vars.m_HPGAPTOL.value));

    // Points within the global tolerance are the same point.
    vars.m_SCREENSIZE.value = OdGePoint2d(800.0, 600.0);
    EXPECT_TRUE(vars.m_SCREENSIZE.SetValue(vars.m_SCREENSIZE, OdGePoint2d(800.0, 600.0 + 1e-12), "SCREENSIZE", true));
    EXPECT_EQ(600.0, vars.m_SCREENSIZE.value.y);

    // Even a verdict of false does not matter then.
    EXPECT_TRUE(vars.m_PICKBOX.SetValue(vars.m_PICKBOX, 3, "PICKBOX", false));

    EXPECT_TRUE(environment.log.empty());
}

TEST_F(SysVarSetPathTest, TextsCompareByTheirUnitsWithCase)
{
    const OdString texts[] = {"Standard.dwt", "Standard.dwt ", " Standard.dwt"};
    for (const OdString& text : texts) {
        environment.log.clear();
        vars.m_ZMTEMPLATE.Set(vars.m_ZMTEMPLATE, text);
        EXPECT_EQ(3u, environment.log.size()) << text.qString().toStdString();
        EXPECT_EQ(text, vars.m_ZMTEMPLATE.value);
    }
}

// A NaN never counts as unchanged, so with a true verdict it takes the whole
// path every time; the rules refuse it, so no setter gives it that verdict.
TEST_F(SysVarSetPathTest, NaNTakesTheWholePathWhenLetThrough)
{
    const double nan = std::nan("");
    EXPECT_TRUE(vars.m_GFCLRLUM.SetValue(vars.m_GFCLRLUM, nan, "GFCLRLUM", true));
    EXPECT_TRUE(vars.m_GFCLRLUM.SetValue(vars.m_GFCLRLUM, nan, "GFCLRLUM", true));
    EXPECT_EQ(6u, environment.log.size());
    EXPECT_THROW(vars.m_GFCLRLUM.Set(vars.m_GFCLRLUM, nan), OdError_InvalidSysvarValue);
    EXPECT_EQ(6u, environment.log.size());
}

TEST_F(SysVarSetPathTest, RefusalRaisesTheNamedErrorAndLeavesEverythingAsItWas)
{
    OdInt16 libraryCopy = 3;
    try {
        vars.m_PICKBOX.Set(vars.m_PICKBOX, 51, &libraryCopy);
        FAIL() << "51 accepted";
    } catch (const OdError_InvalidSysvarValue& error) {
        EXPECT_EQ(OdString("PICKBOX"), error.name());
    }
    EXPECT_EQ(3, vars.m_PICKBOX.value);
    EXPECT_EQ(3, libraryCopy);
    EXPECT_TRUE(environment.log.empty());

    // The raw path answers false the same way, raising nothing.
    EXPECT_FALSE(vars.m_PICKBOX.SetValue(vars.m_PICKBOX, 51, "PICKBOX", false, &libraryCopy));
    EXPECT_EQ(3, vars.m_PICKBOX.value);
    EXPECT_TRUE(environment.log.empty());
}

TEST_F(SysVarSetPathTest, ComputedVariablesWithoutARoutineAreReadOnly)
{
    for (const CHmSysVarInfo& info : HmSysVarInfos()) {
        if (!info.IsApplicationVariable() || !info.RefusesSet())
            continue;
        SCOPED_TRACE(info.name);
        const CHmSysVarValue held = AppValue(vars, info.name);
        // Neither a new value nor the one the object holds gets through.
        for (const CHmSysVarValue& value : {MakeValue(info.type, 1, "x"), held}) {
            try {
                SetAppValue(vars, info.name, value);
                ADD_FAILURE() << "accepted " << ToText(value);
            } catch (const OdError_InvalidSysvarValue& error) {
                EXPECT_EQ(std::string(info.name), error.name().qString().toStdString());
            }
        }
        EXPECT_EQ(ToText(held), ToText(AppValue(vars, info.name)));
    }
    EXPECT_TRUE(environment.log.empty());
}

TEST_F(SysVarSetPathTest, FailingNotificationOrRecordLeavesTheOldValue)
{
    Watch(vars.m_OSMODE);
    environment.throwOnWillChange = true;
    EXPECT_THROW(vars.m_OSMODE.Set(vars.m_OSMODE, 1), OdError);
    EXPECT_EQ(37, vars.m_OSMODE.value);
    EXPECT_EQ(Log({"will-change OSMODE holding 37"}), environment.log);

    environment.log.clear();
    environment.throwOnWillChange = false;
    environment.throwOnUndo = true;
    OdInt16 libraryCopy = 37;
    EXPECT_THROW(vars.m_OSMODE.Set(vars.m_OSMODE, 1, &libraryCopy), OdError);
    EXPECT_EQ(37, vars.m_OSMODE.value);
    EXPECT_EQ(37, libraryCopy);
    EXPECT_EQ(Log({"will-change OSMODE holding 37"}), environment.log);
}

namespace {

class SysVarReactor : public OdEditorReactor
{
public:
    Log log;
    void sysVarWillChange(OdDbDatabase* database, const OdString& name) override
    {
        log.push_back(std::string(database ? "drawing " : "") + "will-change " + name.qString().toStdString());
    }
    void sysVarChanged(OdDbDatabase* database, const OdString& name) override
    {
        log.push_back(std::string(database ? "drawing " : "") + "changed " + name.qString().toStdString());
    }
};

} // namespace

// Without an environment of its own the set path tells the editor's
// reactors, with no database for an application variable; with no editor it
// still stores.
TEST(SysVarDefaultEnvironment, EditorReactorsHearApplicationVariableChanges)
{
    CHmAppSysVars vars;
    vars.m_OSMODE.Set(vars.m_OSMODE, 5);
    EXPECT_EQ(5, vars.m_OSMODE.value);

    odedInitialize();
    OdStaticRxObject<SysVarReactor> reactor;
    OdEditorImplPtr(odedEditor())->addReactor(&reactor);
    vars.m_OSMODE.Set(vars.m_OSMODE, 7);
    vars.m_OSMODE.Set(vars.m_OSMODE, 7);
    OdEditorImplPtr(odedEditor())->removeReactor(&reactor);
    odedUninitialize();

    EXPECT_EQ(Log({"will-change OSMODE", "changed OSMODE"}), reactor.log);
    EXPECT_EQ(7, vars.m_OSMODE.value);
}
