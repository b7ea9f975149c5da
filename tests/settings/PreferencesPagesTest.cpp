/*
 * Checks the properties of the preference pages against their defaults, against what is written to
 * a settings file and against what is read back. The tables of properties drive the first tests:
 * FOR_EACH_PAGE walks the pages, and a row macro turns each table entry into a setter call or an
 * expectation. A counter n gives each entry its own number, so passes that write and passes that
 * compare must start from the same n and visit the pages in the same order. The later tests spell
 * out single values, stored forms and the choice of plot settings by hand.
 */
#include "PreferencesTestSupport.h"

#include "settings/CHmPreferencesImpl.h"

#include <gtest/gtest.h>

#include <type_traits>

using PreferencesTest::Plain;
using PreferencesTest::RecordingEnvironment;
using PreferencesTest::StoreFile;

namespace {

// A value unlike the property's default and unlike every other property's
// sample, so a value read from the wrong key or group shows.
template <class Kind>
struct Sample;
// With only two values to choose from, a flag takes the opposite of its default and ignores the
// number. A flag that isn't stored or loaded therefore shows up as its default.
template <>
struct Sample<HmPreferenceKind::Flag>
{
    static bool Make(int, bool fallback) { return !fallback; }
};
template <>
struct Sample<HmPreferenceKind::Int>
{
    static int32_t Make(int n, int32_t) { return 1000 + n; }
};
// The number goes into red and its complement into green, so n = 5 gives the channels 5, 250 and
// 128.
template <>
struct Sample<HmPreferenceKind::Colour>
{
    static int32_t Make(int n, int32_t) { return HmPreferenceRgb(n, 255 - n, 128); }
};
template <>
struct Sample<HmPreferenceKind::Code>
{
    // Negative as 16 bits: held and written zero-extended.
    static int16_t Make(int n, int) { return int16_t(-2 - n); }
};
// Steps of a quarter are exact in binary, so these values can be compared for equality after a
// trip through text; n = 1 gives -1.75.
template <>
struct Sample<HmPreferenceKind::Real>
{
    static double Make(int n, double) { return -1.5 - 0.25 * n; }
};
// Values just above 2 to the power 62 don't fit 32 bits, and a double can't tell neighbours apart
// at that size. A path through either type would lose the number n.
template <>
struct Sample<HmPreferenceKind::Handle>
{
    static int64_t Make(int n, int) { return (int64_t(1) << 62) + n; }
};
// Letters outside ASCII and the characters that XML must escape are part of each text, so encoding
// and escaping are tested along with the key.
template <>
struct Sample<HmPreferenceKind::Text>
{
    static CHmString Make(int n, const char*) { return QStringLiteral("ä ✓ <&>\" %1").arg(n); }
};

// The value as it stands in the settings store, in the form the store was given.
template <class Kind>
auto Stored(CHmSettingsImpl& store, const QString& group, const QString& key)
{
    // The branch is chosen at compile time, which lets one function return a different type per
    // kind. Flags, integers, colours and codes all share the last branch, because the store holds
    // them as plain integers.
    if constexpr (std::is_same_v<Kind, HmPreferenceKind::Real>)
        return store.GetDoubleValue(group, key);
    else if constexpr (std::is_same_v<Kind, HmPreferenceKind::Handle>)
        return int64_t(store.GetLongLongValue(group, key));
    else if constexpr (std::is_same_v<Kind, HmPreferenceKind::Text>)
        return store.GetStringValue(group, key).toStdString();
    else
        return store.GetIntValue(group, key);
}

// Gives the expected side for Stored. A flag becomes 1 or 0; a code is widened without its sign,
// so -3 becomes 65533; other kinds only pass through Plain, which turns texts into std::string.
template <class Kind, class Value>
auto AsStored(const Value& value)
{
    if constexpr (std::is_same_v<Kind, HmPreferenceKind::Flag>)
        return value ? 1 : 0;
    else if constexpr (std::is_same_v<Kind, HmPreferenceKind::Code>)
        return int(uint16_t(value));
    else
        return Plain(value);
}

// Converts a default as written in the table to the property's own type, so that both sides of the
// comparison in EXPECT_DEFAULT have the same type.
template <class Kind, class Default>
typename Kind::Value DefaultOf(const Default& fallback)
{
    return typename Kind::Value(fallback);
}

} // namespace

// Every page of a preferences object with its table and the group it is kept in.
#define FOR_EACH_PAGE(Object, Row) \
    VISIT_PAGE(Object, GetDisplay(), HM_PREFERENCES_DISPLAY, "preferences_display", Row) \
    VISIT_PAGE(Object, GetDrafting(), HM_PREFERENCES_DRAFTING, "preferences_drafting", Row) \
    VISIT_PAGE(Object, GetOpenSave(), HM_PREFERENCES_OPENSAVE, "preferences_opensave", Row) \
    VISIT_PAGE(Object, GetOutput(), HM_PREFERENCES_OUTPUT, "preferences_output", Row) \
    VISIT_PAGE(Object, GetModelSpacePlotSettings(), HM_PREFERENCES_PLOTSETTINGS, \
               "preferences_plotsettings_model", Row) \
    VISIT_PAGE(Object, GetPaperSpacePlotSettings(), HM_PREFERENCES_PLOTSETTINGS, \
               "preferences_plotsettings_paper", Row) \
    VISIT_PAGE(Object, GetSelection(), HM_PREFERENCES_SELECTION, "preferences_selection", Row) \
    VISIT_PAGE(Object, GetSystem(), HM_PREFERENCES_SYSTEM, "preferences_system", Row) \
    VISIT_PAGE(Object, GetUser(), HM_PREFERENCES_USER, "preferences_user", Row) \
    VISIT_PAGE(Object, GetEnterpoint(), HM_PREFERENCES_ENTERPOINT, "preferences_enterpoint", Row) \
    VISIT_PAGE(Object, GetMatrixToolbar(), HM_PREFERENCES_MATRIXTOOLBAR, "preferences_matrixtoolbar", Row) \
    VISIT_PAGE(Object, GetHatch(), HM_PREFERENCES_HATCH, "preferences_hatch", Row) \
    VISIT_PAGE(Object, GetPackAndGo(), HM_PREFERENCES_PACKANDGO, "preferences_packandgo", Row) \
    VISIT_PAGE(Object, GetTablet(), HM_PREFERENCES_TABLET, "preferences_tablet", Row)

// The braces give each page its own scope, so the names page and group can be used again for the
// next one. The table expands Row once per property, and the row macros find page and group here
// and n in the calling test. The casts to void keep the compiler quiet if a row uses neither name.
#define VISIT_PAGE(Object, Accessor, Table, Group, Row) \
    { \
        auto* page = (Object).Accessor; \
        const QString group = QStringLiteral(Group); \
        (void)page; \
        (void)group; \
        Table(Row) \
    }

// Meant to follow a << after an expectation: it names the group and key that failed, which the
// macro's single source line can't tell.
#define WHERE(Name) group.toStdString() << "/" #Name

// The counter is raised before use, so the first property gets 1. EXPECT_SAMPLE and EXPECT_STORED
// raise it the same way, once per row, and so arrive at the same sample for the same property as
// long as n starts from the same value.
#define SET_SAMPLE(Kind, Name, Default) \
    page->Set##Name(Sample<HmPreferenceKind::Kind>::Make(++n, Default));
#define EXPECT_SAMPLE(Kind, Name, Default) \
    EXPECT_EQ(Plain(page->Get##Name()), Plain(Sample<HmPreferenceKind::Kind>::Make(++n, Default))) \
        << WHERE(Name);
#define EXPECT_DEFAULT(Kind, Name, Default) \
    EXPECT_EQ(Plain(page->Get##Name()), Plain(DefaultOf<HmPreferenceKind::Kind>(Default))) << WHERE(Name);
// Asks the store directly rather than a page. A key misspelled alike in saving and loading would
// pass a round trip, but not this check.
#define EXPECT_STORED(Kind, Name, Default) \
    EXPECT_EQ(Stored<HmPreferenceKind::Kind>(store, group, QStringLiteral(#Name)), \
              AsStored<HmPreferenceKind::Kind>(Sample<HmPreferenceKind::Kind>::Make(++n, Default))) \
        << WHERE(Name);

TEST(PreferencesPages, EveryValueFallsBackToItsDefaultWhenTheGroupsAreMissing)
{
    CHmPreferencesImpl preferences;
    FOR_EACH_PAGE(preferences, EXPECT_DEFAULT)

    // Values set beforehand show whether the load really gives every key.
    int n = 0;
    FOR_EACH_PAGE(preferences, SET_SAMPLE)
    StoreFile file(QStringLiteral("empty-groups"));
    // The file has no groups yet, so each sample set above has to give way to its default. A
    // property that the load skips would keep its sample.
    preferences.LoadPreferences(&file.Store());
    FOR_EACH_PAGE(preferences, EXPECT_DEFAULT)
}

TEST(PreferencesPages, EveryValueIsWrittenToItsGroupAndReadBack)
{
    StoreFile file(QStringLiteral("round-trip"));
    {
        // The object that wrote the values goes out of scope before anything is read, so the
        // values below can come only from the file.
        CHmPreferencesImpl written;
        int n = 0;
        FOR_EACH_PAGE(written, SET_SAMPLE)
        written.SavePreferences(&file.Store());
    }
    // Each value in its page's group, under its own name, as an integer, a
    // real or a text.
    CHmSettingsImpl& store = file.Reopen();
    // A fresh object starts with defaults, which differ from the samples, so a value that isn't
    // loaded can't pass for one that is.
    CHmPreferencesImpl read;
    int n = 0;
    FOR_EACH_PAGE(read, EXPECT_STORED)

    read.LoadPreferences(&store);
    // The stored check has used up the count. Starting again from zero pairs each property with
    // the sample it was given.
    n = 0;
    FOR_EACH_PAGE(read, EXPECT_SAMPLE)
}

TEST(PreferencesPages, DefaultsOfANewProfile)
{
    // The expected values are written out here instead of taken from the tables, so a default
    // changed in a table by mistake is noticed.
    StoreFile file(QStringLiteral("new-profile"));
    CHmPreferencesImpl preferences;
    preferences.LoadPreferences(&file.Store());

    CHmPreferencesDisplay* display = preferences.GetDisplay();
    EXPECT_EQ(Plain(display->GetTextFont()), "Courier");
    EXPECT_EQ(display->GetTextFontSize(), 10);
    EXPECT_EQ(display->GetHistoryLines(), 400);
    EXPECT_EQ(display->GetModelCrosshairColor(), 16777215);
    // Red sits in the lowest byte, then green, then blue: 255 is pure red, 65280 is 0x00FF00 and
    // so pure green, and 16711680 is 0xFF0000 and so pure blue.
    EXPECT_EQ(display->GetCrosshairXAxisColor(), 255);
    EXPECT_EQ(display->GetCrosshairYAxisColor(), 65280);
    EXPECT_EQ(display->GetCrosshairZAxisColor(), 16711680);
    EXPECT_EQ(display->GetRefeditBackgrndColor(), 5987163);
    EXPECT_EQ(display->GetPropertiesWindowDisplayMode(), 2);

    CHmPreferencesSystem* system = preferences.GetSystem();
    EXPECT_TRUE(system->GetStoreSQLIndex() && system->GetCheckBackBufferIssues()
                && system->GetCheckForVantelUpdates() && system->GetDisplayOLEScale()
                && system->GetScaleListIsMetric());
    // The negated chain of "or" demands that each of these flags is false. A failure doesn't tell
    // which one was true.
    EXPECT_FALSE(system->GetTablesReadOnly() || system->GetEnableStartupDialog() || system->GetBeepOnError()
                 || system->GetShowWarningMessages() || system->GetUsePerformanceMonitor()
                 || system->GetLoadMFCUI() || system->GetTopLevelMode() || system->Get3DMousePlugged()
                 || system->GetPrintDialogQuickPreview() || system->GetScaleListRstDlgUseSystem());

    CHmPreferencesUser* user = preferences.GetUser();
    EXPECT_EQ(Plain(user->GetToggleLanguages()), "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
    // The count together with the first and last name catches an entry lost, added or moved at
    // either end without repeating the whole list.
    const QStringList properties = user->GetDrawingProperties().qstring().split(QLatin1Char(';'));
    EXPECT_EQ(properties.size(), 35);
    EXPECT_EQ(properties.first().toStdString(), "Description");
    EXPECT_EQ(properties.last().toStdString(), "Source");
    EXPECT_EQ(user->GetKeepPaperUnits(), -1);
    EXPECT_EQ(user->GetSCMTimeValue(), 250);
    EXPECT_EQ(preferences.GetOpenSave()->GetSaveAsType(), 36);
    EXPECT_EQ(Plain(preferences.GetOpenSave()->GetTempFileExtension()), "zq$");

    // The casts give both pages their common base type; a braced list in a range loop needs
    // elements of one type.
    for (CHmPreferencesPlotSettings* plot :
         {static_cast<CHmPreferencesPlotSettings*>(preferences.GetModelSpacePlotSettings()),
          static_cast<CHmPreferencesPlotSettings*>(preferences.GetPaperSpacePlotSettings())}) {
        EXPECT_EQ(plot->GetCustomPrintScaleNumerator(), 1.0);
        EXPECT_EQ(plot->GetCustomPrintScaleDenominator(), 1.0);
        EXPECT_TRUE(plot->GetUseStandardScale() && plot->GetPlotCentered() && plot->GetPrintLineweights()
                    && plot->GetPrintToFile() && plot->GetPlotPlotStyles());
        EXPECT_EQ(plot->GetPlotWindowAreaXMax(), 0.0);
        EXPECT_EQ(plot->GetPrintOffsetY(), 0.0);
        EXPECT_EQ(plot->GetPlotViewHandle(), 0);
    }
    EXPECT_EQ(Plain(preferences.GetTablet()->GetSectEighthRight()), "0,0");
    EXPECT_EQ(preferences.GetMatrixToolbar()->GetPreferredColumnCount(), 1);
    EXPECT_TRUE(preferences.GetMatrixToolbar()->GetExtendedView());
    EXPECT_EQ(preferences.GetHatch()->GetDefaultGradientColor(), 1);
    EXPECT_TRUE(preferences.GetPackAndGo()->GetIncludePrintConfigs());
}

// These four were once read and never written, so a changed value was lost at
// the next start.
TEST(PreferencesPages, OnceUnwrittenKeysAreWrittenUnderTheirNames)
{
    StoreFile file(QStringLiteral("unwritten"));
    {
        CHmPreferencesImpl preferences;
        preferences.GetDisplay()->SetRefeditBackgrndColor(HmPreferenceRgb(1, 2, 3));
        preferences.GetSystem()->SetUsePerformanceMonitor(true);
        preferences.GetSystem()->SetUseDefaultFileLocationSetting(7);
        preferences.GetSystem()->Set3DMousePlugged(true);
        preferences.SavePreferences(&file.Store());
    }
    // Reopening closes the store that was saved to, which writes its changes to the file, and then
    // reads them from there.
    CHmSettingsImpl& store = file.Reopen();
    // The channels 1, 2 and 3 are packed with red lowest: 1 + 2 * 256 + 3 * 65536 is 0x030201.
    EXPECT_EQ(store.GetIntValue(QStringLiteral("preferences_display"), QStringLiteral("RefeditBackgrndColor")),
              0x030201);
    const QString system = QStringLiteral("preferences_system");
    EXPECT_EQ(store.GetIntValue(system, QStringLiteral("UsePerformanceMonitor")), 1);
    EXPECT_EQ(store.GetIntValue(system, QStringLiteral("UseDefaultFileLocationSetting")), 7);
    EXPECT_EQ(store.GetIntValue(system, QStringLiteral("3DMousePlugged")), 1);
}

TEST(PreferencesPages, StoredValuesAreTakenAsTheStoreGivesThem)
{
    StoreFile file(QStringLiteral("stored"));
    CHmSettingsImpl& store = file.Store();
    const QString display = QStringLiteral("preferences_display");
    // These values are ones a page wouldn't write itself: a flag of 2, text in place of a number,
    // a key without a property, and a code beyond 16 bits.
    store.SetIntValue(display, QStringLiteral("DisplayScrollBars"), 2);
    store.SetStringValue(display, QStringLiteral("HistoryLines"), QStringLiteral("many"));
    store.SetStringValue(display, QStringLiteral("Unknown"), QStringLiteral("kept"));
    store.SetIntValue(QStringLiteral("preferences_packandgo"), QStringLiteral("PackageType"), 70000);
    store.SetStringValue(QStringLiteral("preferences_opensave"), QStringLiteral("metrictemplate"),
                         QStringLiteral("metric.dwt"));

    CHmPreferencesImpl preferences;
    preferences.LoadPreferences(&store);
    CHmPreferencesDisplay* page = preferences.GetDisplay();
    EXPECT_TRUE(page->GetDisplayScrollBars());
    EXPECT_EQ(page->GetHistoryLines(), 0) << "text that is no number";
    EXPECT_EQ(page->GetTextFontSize(), 10) << "a key missing from an existing group";
    // Only the low 16 bits reach the getter: 70000 - 65536 = 4464. The full number is kept for
    // saving, as checked below.
    EXPECT_EQ(preferences.GetPackAndGo()->GetPackageType(), int16_t(70000 & 0xFFFF));
    EXPECT_EQ(Plain(preferences.GetOpenSave()->GetMetricTemplate()), "metric.dwt");

    StoreFile copy(QStringLiteral("stored-copy"));
    // The unknown key is put into the second file by hand, since the check is that saving leaves
    // alone what it doesn't know, not that it carries such keys over.
    copy.Store().SetStringValue(display, QStringLiteral("Unknown"), QStringLiteral("kept"));
    preferences.SavePreferences(&copy.Store());
    CHmSettingsImpl& saved = copy.Reopen();
    // Values that no setter touched are written as they were read, so 2 isn't reduced to 1 and
    // 70000 isn't cut to 4464.
    EXPECT_EQ(saved.GetIntValue(display, QStringLiteral("DisplayScrollBars")), 2);
    EXPECT_EQ(saved.GetIntValue(QStringLiteral("preferences_packandgo"), QStringLiteral("PackageType")), 70000);
    EXPECT_EQ(saved.GetStringValue(display, QStringLiteral("Unknown")).toStdString(), "kept");

    // A setter replaces what was read.
    page->SetDisplayScrollBars(true);
    preferences.GetPackAndGo()->SetPackageType(int16_t(-1));
    preferences.SavePreferences(&saved);
    EXPECT_EQ(saved.GetIntValue(display, QStringLiteral("DisplayScrollBars")), 1);
    // Once set, the code is written from its 16 bits without a sign, so -1 becomes 65535, while
    // the getter still returns -1.
    EXPECT_EQ(saved.GetIntValue(QStringLiteral("preferences_packandgo"), QStringLiteral("PackageType")), 65535);
    EXPECT_EQ(preferences.GetPackAndGo()->GetPackageType(), int16_t(-1));
}

TEST(PreferencesPages, AZeroViewHandleIsWrittenAsA64BitInteger)
{
    StoreFile file(QStringLiteral("handle"));
    CHmPreferencesImpl preferences;
    // Zero would fit any integer type. The stored type must follow the property and not the size
    // of its value.
    preferences.GetModelSpacePlotSettings()->SetPlotViewHandle(int64_t(0));
    preferences.SavePreferences(&file.Store());
    CHmSettingsImpl& store = file.Reopen();
    const QString group = QStringLiteral("preferences_plotsettings_model");
    EXPECT_EQ(store.GetValueType(group, QStringLiteral("PlotViewHandle")), int(CHmSettings::kInt64));
    EXPECT_EQ(store.GetLongLongValue(group, QStringLiteral("PlotViewHandle")), 0);
}

TEST(PreferencesPages, ProfilesHoldPagesOfTheirOwn)
{
    CHmPreferencesImpl first;
    CHmPreferencesImpl second;
    // Checks two kinds of separation: between preference objects, and between the model and paper
    // pages of one object, which are built from the same table.
    first.GetDisplay()->SetHistoryLines(5);
    first.GetModelSpacePlotSettings()->SetPlotRotation(2);
    EXPECT_EQ(second.GetDisplay()->GetHistoryLines(), 400);
    EXPECT_EQ(first.GetPaperSpacePlotSettings()->GetPlotRotation(), 0);
}

TEST(PreferencesPages, PlotSettingsFollowTheCurrentLayout)
{
    using Space = CHmPreferencesEnvironment::LayoutSpace;
    CHmPreferencesImpl preferences;
    CHmPreferencesPlotSettings* model = preferences.GetModelSpacePlotSettings();
    CHmPreferencesPlotSettings* paper = preferences.GetPaperSpacePlotSettings();
    // This has to come before the environment is created, since from then on the layout it reports
    // decides the page.
    EXPECT_EQ(preferences.GetPlotSettings(), model) << "no application around";

    const struct
    {
        // Without a drawing the model page is the answer, as it is without an application; only a
        // paper layout selects the other page.
        Space layout;
        CHmPreferencesPlotSettings* page;
    } cases[] = {{Space::NoDrawing, model}, {Space::Model, model}, {Space::Paper, paper}};
    RecordingEnvironment environment;
    for (const auto& test : cases) {
        environment.layout = test.layout;
        EXPECT_EQ(preferences.GetPlotSettings(), test.page) << int(test.layout);
    }
}
