// The application variables in a profile's "variables" group: defaults for
// what the group lacks, round trips of every saved variable, damaged entries
// that fall back alone, the first-run template and the key rule.

#include "SavedSysVarsTestValues.h"

#include "sysvars/CHmAppSysVarsAccess.h"
#include "sysvars/CHmSavedSysVars.h"

#include "settings/CHmProfilePaths.h"
#include "settings/CHmSettingsImpl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The variables with the registry setters the host services would have: the
// ordinary set path, refusals raised.
class TableOwner : public CHmSavedSysVarsOwner
{
public:
    // A live reference, not a copy: what the loader writes straight into the struct is what Held()
    // reads back afterwards.
    CHmAppSysVars& GetAppSysVars() override { return vars; }
    // Logs the call before it is carried out, so a value that SetAppValue refuses by throwing
    // still leaves its entry in setterCalls. The id must be one of the table's, since the lookup
    // result is used unchecked.
    void SetSysVar(HmSysVarId id, const CHmSysVarValue& value) override
    {
        const CHmSysVarInfo* info = HmFindSysVarById(id);
        setterCalls.push_back(std::string(info->name) + "=" + ToText(value));
        SetAppValue(vars, info->name, value);
    }
    CHmSysVarValue GetSysVar(HmSysVarId id) const override
    {
        CHmSysVarValue value;
        HmReadAppSysVar(vars, id, value);
        return value;
    }
    CHmString MapCommandVariableName(const CHmString& name) const override
    {
        // An empty std::function throws when called, so an owner without a map has to hand the
        // name back unchanged.
        return map ? map(name) : name;
    }

    // Compares as text, so one form serves every type. Strings come back inside quotes: Plan_ is
    // held as "\"Plan_\"", a number such as 7 as plain "7".
    std::string Held(const char* name) { return ToText(AppValue(vars, name)); }

    CHmAppSysVars vars;
    std::vector<std::string> setterCalls;
    // Left empty by the tests that do not care about keys; KeysFollowTheNameMap sets it before
    // loading.
    std::function<CHmString(const CHmString&)> map;
};

// Tests arrange a profile file, load it into a TableOwner and look at the owner, or save an owner
// and look at the file through a new store. Nothing but the file carries values from one owner to
// the next, which is what makes the round trips meaningful.
class SavedSysVars : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = OrlixTest::MakeFolder(QStringLiteral("saved")); }

    // Only builds the path; the file need not exist.
    QString File() const { return m_folder + QStringLiteral("/profile.xml"); }

    // A store on the file as it is on disk now.
    std::unique_ptr<CHmSettingsImpl> Store()
    {
        // Each call builds a new object, so nothing a former store held in memory can answer for
        // the file. The tests put a saving store in a block of its own, which destroys it before
        // the file is read again.
        return std::make_unique<CHmSettingsImpl>(kUserDataLocation, File(), false);
    }

    void WriteVariables(const QString& settingElements)
    {
        // Truncation replaces the whole profile, so a second call in one test leaves nothing of
        // the first. The elements go in unescaped and must already be valid XML. The QFile closes
        // when the function returns, before a store can be opened on the file.
        QFile file(File());
        // In a helper an ASSERT leaves only the helper: the failure is recorded, but the calling
        // test runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n"
                                  "<group name=\"variables\">\n%1</group>\n</settings>\n")
                       .arg(settingElements)
                       .toUtf8());
    }

    std::vector<CHmSavedSysVarProblem> Load(TableOwner& owner)
    {
        // The store lives only for this call. Tests that need to see what loading did to the store
        // itself open one and call the loader on it directly.
        auto store = Store();
        return CHmSavedSysVars(owner).Load(*store);
    }

    // Doubles as the existing folder that OtherValidValue hands to variables whose rule demands
    // one, so it has to stay in place for the whole test.
    QString m_folder;
    // Declared before the scope that refers to it: members are built in this order and destroyed
    // in reverse, so the environment outlives the scope.
    CHmRecordingSysVarEnvironment m_environment;
    CHmSysVarEnvironmentScope m_scope{m_environment};
};

std::string Default(const CHmSysVarInfo& info)
{
    return ToText(info.Default());
}

} // namespace

TEST_F(SavedSysVars, EmptyGroupGivesEveryDefaultAndSetsEachRegistryVariableOnceWithIt)
{
    TableOwner owner;
    // Values left from another profile must not survive the load.
    for (const CHmSavedSysVar& entry : HmSavedSysVars())
        HmStoreAppSysVar(owner.vars, entry.info->id, OtherValidValue(*entry.info, m_folder));

    // A variable the profile lacks is no problem to report; the list is for entries that are there
    // and unusable.
    EXPECT_TRUE(Load(owner).empty());

    std::vector<std::string> expectedCalls;
    for (const CHmSavedSysVar& entry : HmSavedSysVars()) {
        EXPECT_EQ(Default(*entry.info), owner.Held(entry.info->name)) << entry.info->name;
        // Built in the order of HmSavedSysVars(), because the comparison below is between vectors
        // and so checks the order of the setter calls as well as their number.
        if (entry.info->save == HmSysVarSave::Registry)
            expectedCalls.push_back(std::string(entry.info->name) + "=" + Default(*entry.info));
    }
    // Pins the size of the registry group. Without it an empty group would match an empty call
    // list. Adding a registry variable, or moving one into or out of the group, means changing
    // this number.
    EXPECT_EQ(54u, expectedCalls.size());
    EXPECT_EQ(expectedCalls, owner.setterCalls);
}

TEST_F(SavedSysVars, SavedAndRegistryValuesComeBackLoadOnlyAndResetOnesDoNot)
{
    {
        TableOwner before;
        for (const CHmSavedSysVar& entry : HmSavedSysVars()) {
            const CHmSysVarValue other = OtherValidValue(*entry.info, m_folder);
            // A rule that lists a single value leaves no other valid one, and OtherValidValue then
            // gives the default back. For the remaining variables the values must differ, or the
            // round trip could not tell a loaded value from a default.
            const bool singleValue = entry.info->rule.kind == HmSysVarRuleKind::OneOf && entry.info->rule.count == 1;
            if (!singleValue) {
                ASSERT_NE(Default(*entry.info), ToText(other)) << entry.info->name;
            }
            ASSERT_TRUE(HmStoreAppSysVar(before.vars, entry.info->id, other));
        }
        auto store = Store();
        CHmSavedSysVars(before).Save(*store);
    }

    TableOwner after;
    // Storing and saving above may have logged too; only what the load announces is to be counted.
    m_environment.log.clear();
    EXPECT_TRUE(Load(after).empty());

    std::vector<std::string> notified;
    for (const CHmSavedSysVar& entry : HmSavedSysVars()) {
        const CHmSysVarInfo& info = *entry.info;
        // Load-only and reset variables were given other values as well, but those must not reach
        // the file, so the new owner has to show their defaults.
        const bool kept = info.save == HmSysVarSave::Saved || info.save == HmSysVarSave::Registry;
        // OtherValidValue depends only on the variable and the folder, so calling it again yields
        // the value that was stored before saving.
        const std::string expected = kept ? ToText(OtherValidValue(info, m_folder)) : Default(info);
        EXPECT_EQ(expected, after.Held(info.name)) << info.name;
        if (info.save == HmSysVarSave::Registry)
            notified.push_back(std::string("changed ") + info.name);
    }
    // Plain variables are written straight in: only the registry setters
    // announce their changes.
    std::vector<std::string> changed;
    // With a start position of 0, rfind can match only at the beginning of the line, which makes
    // this a prefix test.
    for (const std::string& line : m_environment.log)
        if (line.rfind("changed ", 0) == 0)
            changed.push_back(line);
    EXPECT_EQ(notified, changed);
}

TEST_F(SavedSysVars, SaveWritesNeitherLoadOnlyNorResetVariablesAndKeepsUnknownKeys)
{
    WriteVariables(QStringLiteral("<setting name=\"EXPERT\" type=\"long\" value=\"4\"/>\n"
                                  "<setting name=\"SCREENMODE\" type=\"short\" value=\"1\"/>\n"
                                  "<setting name=\"MYOWNKEY\" type=\"QString\" value=\"mine\"/>\n"));
    TableOwner owner;
    EXPECT_TRUE(Load(owner).empty());
    // The entry is read, yet the save below must leave it alone: that is the load-only case.
    EXPECT_EQ("4", owner.Held("EXPERT"));
    // The profile says 1, but a reset variable ignores its entry and starts from its default, 3.
    EXPECT_EQ("3", owner.Held("SCREENMODE"));

    // Both new values differ from what the file holds (4 and 1), so a save that wrote either
    // variable would show in the checks below.
    owner.vars.m_EXPERT.value = 2;
    owner.vars.m_SCREENMODE.value = 0;
    {
        auto store = Store();
        CHmSavedSysVars(owner).Save(*store);
    }
    auto store = Store();
    const CHmString group("variables");
    // Still the 4 of the profile, not the 2 in memory.
    EXPECT_EQ(4, store->GetLongValue(group, "EXPERT"));
    EXPECT_EQ(1, store->GetShortValue(group, "SCREENMODE"));
    EXPECT_EQ(QStringLiteral("mine"), store->GetStringValue(group, "MYOWNKEY"));
    EXPECT_FALSE(store->Contains(group, "CPROFILE"));
    // The profile had no such entry and the test never touched the variable, so saving is not
    // limited to what was loaded or changed.
    EXPECT_TRUE(store->Contains(group, "MtMode"));
}

// One damaged entry spoils nothing but itself, whether the store could not
// read it, the variable's type has no such value or its rule refuses it.
TEST_F(SavedSysVars, DamagedEntriesFallBackToTheirDefaultsAndTheRestLoad)
{
    // The two failures end alike, with the default in place, and differ only in the kind of
    // problem reported.
    enum Outcome
    {
        kLoads,
        kMalformed, // the default, reported as no value of the type
        kRefused    // the default, reported as refused by the rule
    };
    struct Entry
    {
        const char* name;
        // The type attribute of the XML element, which need not be the variable's own type:
        // PICKBOX is stored here as a QString, and GRIPSIZE loads its 7 from one.
        const char* type;
        const char* text;
        Outcome outcome;
        // In the form Held() returns, so strings carry their quotes.
        const char* loaded; // for kLoads
    };
    // "inf" and "nan" do parse as reals, so it is the rule that refuses them. The low 16 bits of
    // -2147483648 and the low 32 bits of 4294967296 are all zero: a loader that cut them down
    // would arrive at a plain 0 instead of noticing that the number does not fit.
    const Entry entries[] = {
        {"APERTURE", "short", "abc", kMalformed, nullptr},
        {"CURSORSIZE", "QString", "ten", kMalformed, nullptr},
        {"ZOOMFACTOR", "short", "500", kRefused, nullptr},
        {"ACISOUTVER", "short", "16", kRefused, nullptr},
        {"APBOX", "QString", "maybe", kMalformed, nullptr},
        {"POLARANG", "QString", "inf", kRefused, nullptr},
        {"OSMODE", "short", "-1", kRefused, nullptr},
        {"PICKBOX", "QString", "big", kMalformed, nullptr},
        {"LWDISPSCALE", "QString", "nan", kRefused, nullptr},
        {"LWDEFAULT", "int", "17", kRefused, nullptr},
        {"DXFPREC", "short", "8", kLoads, "8"},
        {"POLARDIST", "double", "2.5", kLoads, "2.5"},
        {"AUTONEWNAME", "QString", "Plan_", kLoads, "\"Plan_\""},
        {"GRIPSIZE", "QString", "7", kLoads, "7"},
        {"PICKFIRST", "QString", "off", kLoads, "0"},
        {"FONTALT", "QString", "txt.shx", kLoads, "\"txt.shx\""},
        // Numbers past what the stored type holds are no values of it either.
        {"3DMVELOCITY", "short", "-2147483648", kMalformed, nullptr},
        {"3DMOPTIONS", "short", "4294967296", kMalformed, nullptr},
        {"AFLAGS", "int", "99999999999", kMalformed, nullptr},
        {"HPOBJWARNING", "long", "4294967296", kMalformed, nullptr},
    };
    QString elements;
    for (const Entry& entry : entries)
        elements += QStringLiteral("<setting name=\"%1\" type=\"%2\" value=\"%3\"/>\n")
                        .arg(QLatin1String(entry.name), QLatin1String(entry.type), QLatin1String(entry.text));
    WriteVariables(elements);

    TableOwner owner;
    const std::vector<CHmSavedSysVarProblem> problems = Load(owner);

    auto problemText = [](const std::string& name, bool refused) {
        return name + (refused ? " refused" : " malformed");
    };
    std::vector<std::string> expectedProblems, actualProblems;
    for (const Entry& entry : entries) {
        const CHmSysVarInfo& info = *HmFindSysVarByName(OdString(entry.name));
        // Looks the name up without a check, so each name in the entries must exist in the
        // variable table.
        EXPECT_EQ(entry.outcome == kLoads ? std::string(entry.loaded) : Default(info), owner.Held(entry.name))
            << entry.name;
        if (entry.outcome != kLoads)
            expectedProblems.push_back(problemText(entry.name, entry.outcome == kRefused));
    }
    for (const CHmSavedSysVarProblem& problem : problems) {
        actualProblems.push_back(problemText(problem.name.qString().toStdString(),
                                             problem.kind == CHmSavedSysVarProblem::kRefused));
        EXPECT_TRUE(CHmSavedSysVars::Describe(problem).contains(problem.name.qString()));
        // The warning quotes what the profile holds.
        for (const Entry& entry : entries)
            if (problem.name == OdString(entry.name)) {
                // The text must arrive exactly as stored, even where it could not be read as the
                // element's declared type, such as "abc" for a short.
                EXPECT_EQ(problem.stored, QLatin1String(entry.text)) << entry.name;
                EXPECT_TRUE(CHmSavedSysVars::Describe(problem).contains(QLatin1String(entry.text))) << entry.name;
            }
    }
    // Sorted on both sides because the entries are not in the loader's order; what counts is that
    // each bad entry is reported once and no good one is.
    std::sort(expectedProblems.begin(), expectedProblems.end());
    std::sort(actualProblems.begin(), actualProblems.end());
    EXPECT_EQ(expectedProblems, actualProblems);
    // Every other variable loads normally.
    EXPECT_EQ("37", owner.Held("OSMODE"));
    // The profile has no entry for this variable, so 60 is its default, just as 37 is the default
    // OSMODE falls back to once its -1 is refused.
    EXPECT_EQ("60", owner.Held("3DMSENSITIVITY"));
}

// Tries the text parser by itself, with no store and no rule: 211 is taken as a line weight
// because the type can hold it, whatever a variable's rule may say.
TEST(SavedSysVarText, ParsesOnlyWhatTheTypeCanHold)
{
    struct Case
    {
        HmSysVarType type;
        const char* text;
        const char* parsed; // null: no value of the type
    };
    // Blanks around a number are dropped, but those in a string are kept. Only decimal notation
    // counts, so "0x10" is no integer. Limits are those of the type: 32768 is one too many for 16
    // bits. 0.55 comes out as 0.55000000000000004 because the text form shows 17 significant
    // digits of the nearest double. Points and proxy images have no text form that is taken.
    const Case cases[] = {
        {HmSysVarType::Bool, "ON", "1"},      {HmSysVarType::Bool, "on", "1"},
        {HmSysVarType::Bool, "1", "1"},       {HmSysVarType::Bool, "True", "1"},
        {HmSysVarType::Bool, "OFF", "0"},     {HmSysVarType::Bool, "0", "0"},
        {HmSysVarType::Bool, "false", "0"},   {HmSysVarType::Bool, "yes", nullptr},
        {HmSysVarType::Bool, "", nullptr},    {HmSysVarType::Int16, " 12 ", "12"},
        {HmSysVarType::Int16, "-32768", "-32768"}, {HmSysVarType::Int16, "32768", nullptr},
        {HmSysVarType::Int16, "1.5", nullptr}, {HmSysVarType::Int16, "0x10", nullptr},
        {HmSysVarType::Int8, "127", "127"},   {HmSysVarType::Int8, "200", nullptr},
        {HmSysVarType::Int32, "-5", "-5"},    {HmSysVarType::UInt32, "4000000000", "4000000000"},
        {HmSysVarType::UInt32, "-1", nullptr}, {HmSysVarType::LineWeight, "211", "211"},
        {HmSysVarType::ProxyImage, "x", nullptr}, {HmSysVarType::Double, "0.55", "0.55000000000000004"},
        {HmSysVarType::Double, "1e3", "1000"}, {HmSysVarType::Double, "one", nullptr},
        {HmSysVarType::String, "", "\"\""},   {HmSysVarType::String, " a b ", "\" a b \""},
        {HmSysVarType::Point2d, "1,2", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<CHmSysVarValue> value = HmParseSavedSysVar(c.type, QString::fromUtf8(c.text));
        SCOPED_TRACE(std::string(HmSysVarTypeName(c.type)) + " \"" + c.text + "\"");
        // Fatal on purpose: past this line a value implies a non-null expected text, which the
        // comparison below relies on.
        ASSERT_EQ(c.parsed != nullptr, value.has_value());
        if (value) {
            // The text alone would not do: 12 held as 32 bits prints just like 12 held as 16 bits.
            EXPECT_EQ(c.type, HmSysVarTypeOfValue(*value));
            EXPECT_EQ(c.parsed, ToText(*value));
        }
    }
}

TEST_F(SavedSysVars, FirstRunMarkChoosesTheTemplateOnceThroughTheSetter)
{
    WriteVariables(QStringLiteral("<setting name=\"ZMTEMPLATE\" type=\"QString\" value=\"mine.dwt\"/>\n"
                                  "<setting name=\"firstrun\" type=\"QString\" value=\"\"/>\n"));
    TableOwner owner;
    {
        auto store = Store();
        EXPECT_TRUE(CHmSavedSysVars(owner).Load(*store).empty());
        // Loading takes the mark out of the store, and the save below carries that to the file. If
        // the mark stayed, each later load would choose the template again.
        EXPECT_FALSE(store->Contains("variables", "firstrun"));
        CHmSavedSysVars(owner).Save(*store);
    }
    // The expectation follows the locale of the machine, so the test holds on any system. The
    // profile has no template settings of its own, which leaves the two built-in names.
    const bool imperial = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    const std::string chosen = imperial ? "\"standard.dwt\"" : "\"standardiso.dwt\"";
    EXPECT_EQ(chosen, owner.Held("ZMTEMPLATE"));
    // The choice is the last setter call, after the registry variables have been set, so it
    // replaces the saved mine.dwt.
    EXPECT_EQ("ZMTEMPLATE=" + chosen, owner.setterCalls.back());

    owner.vars.m_ZMTEMPLATE.value = OdString("later.dwt");
    {
        auto store = Store();
        CHmSavedSysVars(owner).Save(*store);
    }
    // With the mark gone, a new owner gets later.dwt from the profile instead of a fresh choice.
    TableOwner next;
    EXPECT_TRUE(Load(next).empty());
    EXPECT_EQ("\"later.dwt\"", next.Held("ZMTEMPLATE"));
}

TEST_F(SavedSysVars, TemplateFollowsTheMeasurementSystemAndTheOpenSavePage)
{
    struct Case
    {
        // Passed in rather than taken from the system, so all three systems are tried on any
        // machine. Only the US one leads to the imperial template; the UK one gets the metric
        // default.
        QLocale::MeasurementSystem measurement;
        const char* metric;   // null: not on the page
        const char* imperial; // null: not on the page
        const char* chosen;
    };
    const Case cases[] = {
        {QLocale::MetricSystem, nullptr, nullptr, "standardiso.dwt"},
        {QLocale::ImperialUSSystem, nullptr, nullptr, "standard.dwt"},
        {QLocale::ImperialUKSystem, nullptr, nullptr, "standardiso.dwt"},
        {QLocale::MetricSystem, "m.dwt", "i.dwt", "m.dwt"},
        {QLocale::ImperialUSSystem, "m.dwt", "i.dwt", "i.dwt"},
        {QLocale::ImperialUSSystem, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        // Every case starts without a profile, so a template setting of the case before cannot
        // decide this one.
        QFile::remove(File());
        auto store = Store();
        if (c.metric)
            store->SetStringValue("Preferences_OpenSave", "MetricTemplate", QString::fromUtf8(c.metric));
        if (c.imperial)
            store->SetStringValue("Preferences_OpenSave", "ImperialTemplate", QString::fromUtf8(c.imperial));
        EXPECT_EQ(QString::fromUtf8(c.chosen),
                  CHmSavedSysVars::ChooseDefaultTemplate(*store, c.measurement).qString());
        store->RemoveGroup("Preferences_OpenSave");
    }
}

// The loader takes the mapped key first and the plain name after it; the
// saver writes the mapped key, or the plain name when the map says "NoOp".
TEST_F(SavedSysVars, KeysFollowTheNameMap)
{
    WriteVariables(QStringLiteral("<setting name=\"OSMODE\" type=\"short\" value=\"7\"/>\n"
                                  "<setting name=\"APERTURE\" type=\"short\" value=\"20\"/>\n"
                                  "<setting name=\"MAPPED_APERTURE\" type=\"short\" value=\"30\"/>\n"));
    TableOwner owner;
    // The return type is spelled out because the branches return different types, which a lambda
    // cannot deduce.
    owner.map = [](const CHmString& name) -> CHmString {
        if (name.qstring() == QLatin1String("OSMODE") || name.qstring() == QLatin1String("APERTURE"))
            return QStringLiteral("MAPPED_") + name.qstring();
        // In lower case, unlike the "NoOp" above, so the test also shows that case does not
        // matter.
        if (name.qstring() == QLatin1String("PICKBOX"))
            return QStringLiteral("noop");
        return name;
    };
    EXPECT_TRUE(Load(owner).empty());
    // MAPPED_OSMODE is missing from the profile, so the plain name is used. APERTURE has both
    // keys, and the mapped 30 wins over the plain 20.
    EXPECT_EQ("7", owner.Held("OSMODE"));
    EXPECT_EQ("30", owner.Held("APERTURE"));

    owner.vars.m_PICKBOX.value = 9;
    {
        auto store = Store();
        CHmSavedSysVars(owner).Save(*store);
    }
    auto store = Store();
    // Loaded from the plain key but saved under the mapped one: a save moves the value to its
    // mapped name.
    EXPECT_EQ(7, store->GetShortValue("variables", "MAPPED_OSMODE"));
    EXPECT_EQ(9, store->GetShortValue("variables", "PICKBOX"));
    // The marker must not be taken for a key, or every variable mapped to it would share one
    // entry.
    EXPECT_FALSE(store->Contains("variables", "noop"));
}

// Profiles of earlier releases saved a few variables under their former names
// (a leading "A"); those values load under today's names, and today's name wins
// when a profile holds both.
TEST_F(SavedSysVars, ValuesSavedUnderFormerNamesLoadUnderTheirNames)
{
    const QString former = QStringLiteral("A") + QStringLiteral("CADLSPASDOC");
    WriteVariables(QStringLiteral("<setting name=\"%1\" type=\"QString\" value=\"false\"/>\n").arg(former));
    TableOwner owner;
    EXPECT_TRUE(Load(owner).empty());
    EXPECT_EQ("0", owner.Held("CADLSPASDOC"));

    // The two entries disagree, so the result tells which was used: 1 can only come from today's
    // name, as the former one says false.
    WriteVariables(QStringLiteral("<setting name=\"%1\" type=\"QString\" value=\"false\"/>\n"
                                  "<setting name=\"CADLSPASDOC\" type=\"QString\" value=\"true\"/>\n")
                       .arg(former));
    TableOwner both;
    EXPECT_TRUE(Load(both).empty());
    EXPECT_EQ("1", both.Held("CADLSPASDOC"));
}
