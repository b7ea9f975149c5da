// The host-application services as the store of the application variables:
// defaults at start, computed variables with and without a document, the
// library's copies of its registry variables, the setters with routines of
// their own, and the services the drawing library asks for.

#include "host/CHmHostAppServicesImpl.h"
#include "host/CHmHostAppServicesImplComputed.h"

#include "tests/sysvars/SavedSysVarsTestValues.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppProgressMeter.h"
#include "drawing/OdRxObjectImpl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QStandardPaths>

#include <set>

namespace {

// Sets application variables by name, reads them back as text and compares them with tables of
// expected results. Names are looked up in the variable table to get an id for the services, and a
// refused value is turned from an exception into the name it carries, so a table can list refusals
// as plain strings. Tests without a site cover the answers given when no document is open; others
// attach a fake program that supplies a document, a device size and a progress meter. The fake
// program and the recording environment can write to one log, which makes the order of their calls
// testable. The last tests call the text, path and file helpers without a services object.
class CountingMeter : public OdDbHostAppProgressMeter
{
public:
    void start(const OdString&) override {}
    void stop() override { ++stops; }
    void meterProgress() override {}
    void setLimit(int) override {}
    int stops = 0;
};

// A program with documents 1 and 2 open, document 1 current, and a display
// device of 800 by 600 pixels.
class FakeSite : public CHmHostAppServicesSite
{
public:
    // Keeps a reference to the log, so the list passed in must outlive the site.
    explicit FakeSite(std::vector<std::string>& log) : m_log(log) {}

    OdDbDatabase* GetActiveDatabase() override { return database.get(); }
    OdInt16 GetCurrentDocumentNumber() override { return current; }
    bool HasDocument(OdInt16 number) override { return documents.count(number) != 0; }
    bool ActivateDocument(OdInt16 number) override
    {
        m_log.push_back("activate " + std::to_string(number));
        current = number;
        return true;
    }
    bool GetActiveDeviceSize(int& width, int& height) override
    {
        width = 800;
        height = 600;
        return true;
    }
    bool GetRefEditName(OdString& name) override
    {
        name = refEditName;
        return true;
    }
    bool SetRefEditName(const OdString& name) override
    {
        refEditName = name;
        return true;
    }
    std::unique_ptr<OdDbHostAppProgressMeter> CreateProgressMeter() override
    {
        // Makes a new meter on each call. When a test gets the same meter twice, it is therefore
        // the services that kept it.
        return std::make_unique<CountingMeter>();
    }
    OdString GetProgramName() override { return OdString(u"Test Program"); }

    // Null until a test assigns it, and GetActiveDatabase then reports that there is no database.
    OdDbDatabasePtr database;
    std::set<OdInt16> documents{1, 2};
    OdInt16 current = 1;
    OdString refEditName;

private:
    std::vector<std::string>& m_log;
};

// Text warnings of the library, written down.
class RecordingServices : public CHmHostAppServicesImpl
{
public:
    using CHmHostAppServicesImpl::CHmHostAppServicesImpl;
    using CHmHostAppServicesImpl::warning;
    // An override hides the base class's other overloads of the same name. The using line above
    // keeps them callable, and the tests need them to pass an OdError with or without a group.
    void warning(const char*, const OdString& message) override { warnings.push_back(message.qString()); }
    std::vector<QString> warnings;
};

class HostAppServices : public ::testing::Test
{
protected:
    std::string Read(const char* name) const
    {
        // The name must be in the variable table, because the lookup result is dereferenced at
        // once.
        return ToText(services.GetSysVar(HmFindSysVarByName(OdString(name))->id));
    }
    void Set(const char* name, const CHmSysVarValue& value)
    {
        services.SetSysVar(HmFindSysVarByName(OdString(name))->id, value);
    }
    // The name the refusal carries, or empty when the set succeeded.
    std::string Refusal(const char* name, const CHmSysVarValue& value)
    {
        // Catches the invalid-value error alone; another exception leaves the function and fails
        // the test. The name returned can differ from the one that was set: SELECTBOX = 51 gives
        // "PICKBOX".
        try {
            Set(name, value);
        } catch (const OdError_InvalidSysvarValue& error) {
            return error.name().qString().toStdString();
        }
        return std::string();
    }

    // Declared in this order so that the scope is in force before the services are built and ends
    // after they are destroyed.
    CHmRecordingSysVarEnvironment environment;
    CHmSysVarEnvironmentScope scope{environment};
    OdStaticRxObject<RecordingServices> services;
};

// Names the stored type outright, because the integer types and bool convert into one another. The
// type counts as well as the value: OSMODE takes the short 5 but refuses the text "5".
CHmSysVarValue Short(OdInt16 value)
{
    return CHmSysVarValue(std::in_place_type<OdInt16>, value);
}

CHmSysVarValue Long(OdInt32 value)
{
    return CHmSysVarValue(std::in_place_type<OdInt32>, value);
}

CHmSysVarValue Flag(bool value)
{
    return CHmSysVarValue(std::in_place_type<bool>, value);
}

CHmSysVarValue Text(const char* value)
{
    return CHmSysVarValue(std::in_place_type<OdString>, OdString(value));
}

// ToText puts quotes around strings, so expected texts need them too; an empty string reads as two
// quote characters.
std::string Quoted(const QString& text)
{
    return '"' + text.toStdString() + '"';
}

} // namespace

// Before any profile is loaded every plain variable reads its default, and
// with no profile, document or window the computed ones answer without them.
TEST_F(HostAppServices, FreshServicesReadTheDefaultsAndComputedValuesWithoutADocument)
{
    // Computed variables missing from this table are still counted in the loop. PLATFORM,
    // ROAMABLEROOTPREFIX and MEMORYSIZE depend on the machine and are checked by their form or
    // range afterwards.
    const std::map<std::string, std::string> computed = {
        {"DCTCUST", "\"\""}, {"DCTMAIN", "\"\""}, {"FONTMAP", "\"\""}, {"MTEXTED", "\"\""},
        {"TEMPPREFIX", "\"\""}, {"CADPREFIX", "\"\""}, {"CPROFILE", "\"\""}, {"REFEDITNAME", "\"\""},
        {"DIMFIT", "0"}, {"TEXTED", "2"}, {"SELECTBOX", "3"}, {"OSNAPHATCH", "0"}, {"UOSNAP", "1"},
        {"ACTDB", "-1"}, {"CLEANSCREENSTATE", "0"}, {"OPMSTATE", "0"}, {"VPMAXIMIZEDSTATE", "0"},
        {"CLISTATE", "0"}, {"ACTRECORDERSTATE", "0"}, {"SCREENSIZE", ToText(OdGePoint2d(0.0, 0.0))},
        {"LOCALE", Quoted(QLocale::system().name())},
        {"MYDOCUMENTSPREFIX", Quoted(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))},
        {"PRODUCT", "\"Orlix\""}, {"PROGRAM", "\"Orlix\""},
    };
    int computedSeen = 0;
    for (const CHmSysVarInfo& info : HmSysVarInfos()) {
        if (!info.IsApplicationVariable())
            continue;
        const std::string held = ToText(services.GetSysVar(info.id));
        if (!info.IsComputed()) {
            EXPECT_EQ(ToText(info.Default()), held) << info.name;
            continue;
        }
        ++computedSeen;
        const auto expected = computed.find(info.name);
        if (expected != computed.end()) {
            EXPECT_EQ(expected->second, held) << info.name;
        }
    }
    // The loop passes over a computed variable that has no expected value, so this count is what
    // reveals one added to or dropped from the variable table.
    EXPECT_EQ(27, computedSeen);
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with this prefix.
    EXPECT_EQ(0, Read("PLATFORM").rfind("\"Linux Version ", 0)) << Read("PLATFORM");
    // The data folder with its separator, or nothing at all without one:
    // never a lone separator naming the root.
    const QString roamable = services.getROAMABLEROOTPREFIX().qString();
    EXPECT_NE(QStringLiteral("/"), roamable);
    EXPECT_TRUE(roamable.isEmpty() || roamable.endsWith(QLatin1Char('/'))) << roamable.toStdString();
    EXPECT_GT(services.getMEMORYSIZE(), 0);
}

// Every registry variable the library reads from its own copy: a set changes
// both, a refused one neither, and the library's own calls reach the
// variable.
TEST_F(HostAppServices, RegistryVariablesKeepTheLibraryCopyEqual)
{
    // Calls through this reference set variables as the library would. The getters qualified with
    // the base class name below skip the overrides and read the library's own copy.
    OdDbHostAppServices& library = services;
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("registry"));
// Expanded once for each registry row of the included table. It first sets a value other than the
// default, so a library copy that was not updated shows up, then restores the default from the
// library's side and checks both copies. Each variable therefore ends at its default, which the
// refusal checks below rely on.
#define HM_SYSVAR_REG(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                 \
    {                                                                                              \
        const CHmSysVarInfo& info = *HmFindSysVarById(ID);                                         \
        const CHmSysVarValue other = OtherValidValue(info, folder);                                \
        services.SetSysVar(HmSysVarId(ID), other);                                                 \
        EXPECT_EQ(ToText(other), ToText(CHmSysVarValue(services.OdDbHostAppServices::get##NAME()))) << #NAME; \
        library.set##NAME(HmSysVarTraits<HmSysVarId(ID)>::Default());                            \
        EXPECT_EQ(ToText(info.Default()), ToText(CHmSysVarValue(services.get##NAME()))) << #NAME;  \
        EXPECT_EQ(ToText(info.Default()), ToText(CHmSysVarValue(services.OdDbHostAppServices::get##NAME()))) << #NAME; \
    }
#include "kernel/HmSysVarTable.def"

    EXPECT_EQ("OSMODE", Refusal("OSMODE", Short(-1)));
    EXPECT_EQ(37, services.OdDbHostAppServices::getOSMODE());
    // NaN compares false with every bound, so a range test that only looks for values below the
    // minimum or above the maximum would let it through.
    EXPECT_EQ("LWDISPSCALE", Refusal("LWDISPSCALE", CHmSysVarValue(std::in_place_type<double>, std::nan(""))));
    EXPECT_EQ(0.55, services.OdDbHostAppServices::getLWDISPSCALE());
    EXPECT_EQ(&services, oddbCurrentHostAppServices());
}

TEST_F(HostAppServices, OsnapHatchReadsAndWritesBitZeroOfOsOptions)
{
    struct Case
    {
        OdInt32 osOptions;
        // The marker takes -1 out of use as a value to set, so the last row uses -5 to try a
        // negative one.
        OdInt32 set;           // -1: read only
        OdInt32 osOptionsAfter;
        OdInt32 read;
        const char* refusal;
    };
    // The bit is inverted: OSNAPHATCH reads 1 when bit zero of OSOPTIONS is clear. With OSOPTIONS
    // 3, setting OSNAPHATCH to 1 clears that bit and gives 2, so the other bit is kept. Refused
    // values leave OSOPTIONS as it was.
    const Case cases[] = {
        {0, -1, 0, 1, ""}, {1, -1, 1, 0, ""}, {2, -1, 2, 1, ""}, {3, -1, 3, 0, ""},
        {1, 1, 0, 1, ""},  {0, 1, 0, 1, ""},  {0, 0, 1, 0, ""},  {3, 1, 2, 1, ""},
        {2, 0, 3, 0, ""},  {1, 2, 1, 0, "OSNAPHATCH"}, {1, -5, 1, 0, "OSNAPHATCH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("OSOPTIONS " + std::to_string(c.osOptions) + ", OSNAPHATCH " + std::to_string(c.set));
        // Sets the starting value afresh for each row, so these rows do not depend on one another.
        services.setOSOPTIONS(c.osOptions);
        if (c.set != -1) {
            EXPECT_EQ(c.refusal, Refusal("OSNAPHATCH", Long(c.set)));
        }
        EXPECT_EQ(c.osOptionsAfter, services.getOSOPTIONS());
        EXPECT_EQ(c.read, services.getOSNAPHATCH());
    }
}

// The setters that hand their value on: what each changes, and that a value
// they cannot apply is an error naming the variable whose rule refused it.
TEST_F(HostAppServices, SettersWithRoutinesApplyTheValueOrRaiseTheError)
{
    struct Case
    {
        const char* name;
        CHmSysVarValue value;
        const char* refusal; // empty: applied
        std::vector<std::pair<const char*, std::string>> after;
    };
    // The rows run in order on the same services and build on earlier ones, so they cannot be
    // moved freely. TEXTED = 3 is refused and must leave the 1 set by the row before. UOSNAP = 1
    // turns on the PDF, DWF and DGN variables; switching PDFOSNAP off then makes them differ, and
    // UOSNAP reads 2.
    const std::vector<Case> cases = {
        {"TEXTED", Short(1), "", {{"TEXTED", "1"}, {"DTEXTED", "1"}}},
        {"TEXTED", Short(3), "TEXTED", {{"TEXTED", "1"}, {"DTEXTED", "1"}}},
        {"DTEXTED", Short(0), "", {{"TEXTED", "0"}}},
        {"UOSNAP", Short(0), "", {{"UOSNAP", "0"}, {"PDFOSNAP", "0"}, {"DWFOSNAP", "0"}, {"DGNOSNAP", "0"}}},
        {"UOSNAP", Short(5), "UOSNAP", {{"UOSNAP", "0"}, {"PDFOSNAP", "0"}}},
        {"UOSNAP", Short(1), "", {{"UOSNAP", "1"}, {"PDFOSNAP", "1"}, {"DWFOSNAP", "1"}, {"DGNOSNAP", "1"}}},
        {"PDFOSNAP", Flag(false), "", {{"UOSNAP", "2"}}},
        {"SELECTBOX", Long(7), "", {{"SELECTBOX", "7"}, {"PICKBOX", "7"}}},
        {"PICKBOX", Short(9), "", {{"SELECTBOX", "9"}}},
        {"SELECTBOX", Long(51), "PICKBOX", {{"PICKBOX", "9"}}},
        {"SELECTBOX", Long(65543), "PICKBOX", {{"PICKBOX", "9"}}},
        {"DIMFIT", Short(2), "DIMFIT", {{"DIMFIT", "0"}}},
        {"ACTDB", Short(1), "ACTDB", {{"ACTDB", "-1"}}},
        {"REFEDITNAME", Text("X"), "REFEDITNAME", {{"REFEDITNAME", "\"\""}}},
        {"DCTCUST", Text("my.cus"), "DCTCUST", {{"DCTCUST", "\"\""}}},
        {"MTEXTED", Text("vi"), "MTEXTED", {{"MTEXTED", "\"\""}}},
        {"PLATFORM", Text("DOS"), "PLATFORM", {}},
        {"OSMODE", Short(5), "", {{"OSMODE", "5"}}},
        {"OSMODE", Text("5"), "OSMODE", {{"OSMODE", "5"}}},
        {"ZMTEMPLATE", Text(""), "", {{"ZMTEMPLATE", "\"\""}}},
        {"LWDEFAULT", CHmSysVarValue(std::in_place_type<OdDb::LineWeight>, OdDb::LineWeight(17)), "LWDEFAULT", {}},
        {"SAVEFILEPATH", Text("/no/such/folder"), "SAVEFILEPATH", {{"SAVEFILEPATH", "\"\""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + ToText(c.value));
        // The value 65543 is 65536 + 7. Cut to 16 bits it would become 7, which PICKBOX accepts,
        // so its refusal shows that the full value is checked before it is narrowed.
        EXPECT_EQ(c.refusal, Refusal(c.name, c.value));
        for (const auto& [name, expected] : c.after)
            EXPECT_EQ(expected, Read(name)) << name;
    }
    // The computed value, not what a load wrote into the object, is read.
    EXPECT_EQ(-1, services.getACTDB());
    EXPECT_NE(QStringLiteral("DOS"), services.getPLATFORM().qString());
}

// With a document, the variables that need one take it from the program.
TEST_F(HostAppServices, DocumentVariablesFollowTheActiveDocument)
{
    // The site writes into the environment's own log, which puts change notices and document
    // activations in one sequence.
    std::vector<std::string>& log = environment.log;
    FakeSite site(log);
    site.database = services.createDatabase();
    services.SetSite(&site);

    services.setDIMFIT(1);
    // The value must reach the active database, not just the services. The refused 6 below has to
    // leave this 1 in place.
    EXPECT_EQ(1, site.database->dimfit());
    EXPECT_EQ(1, services.getDIMFIT());
    EXPECT_EQ("DIMFIT", Refusal("DIMFIT", Short(6)));
    EXPECT_EQ(1, site.database->dimfit());

    EXPECT_EQ("(800.000000,600.000000)", Read("SCREENSIZE"));

    EXPECT_EQ(1, services.getACTDB());
    // Emptied so that the comparison covers this one set, whatever the steps above have logged.
    log.clear();
    services.setACTDB(2);
    // The notice of the coming change must precede the activation, and the notice of the finished
    // change must follow it.
    EXPECT_EQ(std::vector<std::string>({"will-change ACTDB", "activate 2", "changed ACTDB"}), log);
    EXPECT_EQ(2, services.getACTDB());
    log.clear();
    // The site knows documents 1 and 2 only. The refusal has to come before the first notice, or
    // listeners would be told of a change that never happens.
    EXPECT_EQ("ACTDB", Refusal("ACTDB", Short(3)));
    EXPECT_TRUE(log.empty());

    services.setREFEDITNAME(OdString("block A"));
    EXPECT_EQ(QStringLiteral("block A"), services.getREFEDITNAME().qString());
}

TEST_F(HostAppServices, ServicesForTheDrawingLibrary)
{
    std::vector<std::string> log;
    FakeSite site(log);
    // Receives its site in the constructor, while the fixture's services have none, so both
    // situations can be compared in this test.
    OdStaticRxObject<RecordingServices> withSite(&site);

    // One meter for the whole run; giving it back stops it and keeps it.
    OdDbHostAppProgressMeter* meter = withSite.newProgressMeter();
    ASSERT_NE(nullptr, meter);
    withSite.releaseProgressMeter(meter);
    withSite.releaseProgressMeter(meter);
    EXPECT_EQ(meter, withSite.newProgressMeter());
    // Each of the two releases stops the meter, hence 2, and the request in between the checks
    // returned the same object. The cast holds because the fake site creates a CountingMeter.
    EXPECT_EQ(2, static_cast<CountingMeter*>(meter)->stops);
    EXPECT_EQ(services.newProgressMeter(), services.newProgressMeter());

    EXPECT_EQ(QStringLiteral("Test Program"), withSite.program().qString());
    EXPECT_EQ(withSite.program().qString(), withSite.product().qString());
    EXPECT_EQ(withSite.program().qString(), withSite.getPRODUCT().qString());

    EXPECT_EQ(QStringLiteral("OSMODE"), services.MapCommandVariableName(CHmString("OSMODE")).qstring());
    EXPECT_TRUE(services.MapCommandVariableName(CHmString()).isEmpty());

    // A variable these services do not hold raises an index error, not the invalid-value error
    // that Refusal catches.
    EXPECT_THROW(services.GetSysVar(HmSysVar_CMDECHO), OdError_InvalidIndex);
    EXPECT_THROW(services.SetSysVar(HmSysVar_CMDECHO, Short(0)), OdError_InvalidIndex);
}

// Errors of add-on applications: the architecture objects of earlier versions
// warn once with their text, their other errors not at all; everything else
// warns with its description.
TEST_F(HostAppServices, ErrorWarnings)
{
    const QString aecText = QStringLiteral("This drawing contains earlier version objects");
    struct Case
    {
        const char* application; // null: no context
        int number;
        OdResult code;
        const char* warning;     // null: none; else the start of the text
    };
    // The special text needs both the application name, compared without regard to case, and
    // number 1. Number 2 from the same application is silent, while number 1 from another gets the
    // general description. The second row expects the text again, so it is not held back after its
    // first use.
    const Case cases[] = {
        {"ArchBase", 1, eTxApplicationError, "This drawing contains earlier version objects"},
        {"aRCHbASE", 1, eTxApplicationError, "This drawing contains earlier version objects"},
        {"ArchBase", 2, eTxApplicationError, nullptr},
        {"Other", 1, eTxApplicationError, "Tx application error"},
        {nullptr, 0, eTxApplicationError, "Tx application error"},
        {nullptr, 0, eNotApplicable, "Not Applicable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.application ? c.application : "no context") + " " + std::to_string(c.number));
        // All rows share one services object, so warnings left from the row before would spoil the
        // count.
        services.warnings.clear();
        if (c.application)
            services.warning(OdError(c.code, OdErrorContext::createContext(c.number, OdString(c.application)).get()));
        else
            services.warning(OdError(c.code));
        if (!c.warning) {
            EXPECT_TRUE(services.warnings.empty());
            continue;
        }
        // Stops the test unless there is exactly one warning, which also makes the index 0 below
        // valid.
        ASSERT_EQ(1u, services.warnings.size());
        EXPECT_TRUE(services.warnings[0].startsWith(QString::fromUtf8(c.warning))) << services.warnings[0].toStdString();
    }
    services.warnings.clear();
    // The group name does not appear in the recorded text: this overload yields the description
    // alone.
    services.warning("group", OdError(eNotApplicable));
    EXPECT_EQ(std::vector<QString>({QStringLiteral("Not Applicable")}), services.warnings);
}

TEST(HostAppComputed, PlatformText)
{
    struct Case
    {
        const char* kernel;
        const char* version;
        const char* architecture;
        const char* text;
    };
    // The first two numbers of the version are kept, so 6.1.0-18-amd64 becomes 6.1. An
    // architecture without a short name drops the parentheses, as riscv64 does, while a version
    // without numbers empties the whole text.
    const Case cases[] = {
        {"linux", "6.1.0-18-amd64", "x86_64", "Linux Version 6.1 (x64)"},
        {"linux", "5.10.0", "i386", "Linux Version 5.10 (x86)"},
        {"linux", "6.6.20+rpt", "arm64", "Linux Version 6.6 (ARM)"},
        {"linux", "6.1", "riscv64", "Linux Version 6.1"},
        {"linux", "", "x86_64", ""},
        {"linux", "unknown", "x86_64", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.text),
                  HmPlatformText(QString::fromUtf8(c.kernel), QString::fromUtf8(c.version),
                                 QString::fromUtf8(c.architecture)).qString())
            << c.version << " " << c.architecture;
}

TEST(HostAppComputed, FolderPrefixes)
{
    // Trailing separators, backslash included, are reduced to a single slash. A path that is
    // nothing but a separator gives an empty prefix.
    EXPECT_EQ(QStringLiteral("/tmp/a/"), HmTempPrefix(CHmString("/tmp/a//")).qString());
    EXPECT_EQ(QStringLiteral("/tmp/a/"), HmTempPrefix(CHmString("/tmp/a\\")).qString());
    EXPECT_EQ(QString(), HmTempPrefix(CHmString("/")).qString());
    EXPECT_EQ(QString(), HmTempPrefix(CHmString()).qString());
    EXPECT_EQ(QStringLiteral("/data/"), HmRoamableRootPrefix(CHmString("/data")).qString());
    // Without a data folder there is no prefix, not the root.
    EXPECT_EQ(QString(), HmRoamableRootPrefix(CHmString()).qString());

    const QString a = OrlixTest::MakeFolder(QStringLiteral("prefix-a"));
    const QString b = OrlixTest::MakeFolder(QStringLiteral("prefix-b"));
    const QString missing = a + QStringLiteral("/missing");
    // Folders from the first list come before those of the second. Missing and empty entries are
    // dropped before joining, so no stray semicolon remains.
    EXPECT_EQ(a + QLatin1Char(';') + b,
              HmCadPrefix({CHmString(a), CHmString(missing)}, {CHmString(), CHmString(b)}).qString());
    EXPECT_EQ(QString(), HmCadPrefix({CHmString(missing)}, {}).qString());
}

TEST(HostAppFiles, ReadWholeFile)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("whole"));
    // Null means the path could not be read as a file, which covers a folder too. An empty file
    // gives a non-null, empty array instead, as size 0 below checks.
    EXPECT_EQ(nullptr, CHmHostAppServicesImpl::ReadWholeFile(CHmString(folder + QStringLiteral("/missing"))));
    EXPECT_EQ(nullptr, CHmHostAppServicesImpl::ReadWholeFile(CHmString(folder)));
    // Three of the sizes lie at and on either side of 1024, where a reader working in blocks of
    // that length could lose or repeat a byte; 5000 would span several blocks.
    for (int size : {0, 1, 1023, 1024, 1025, 5000}) {
        QByteArray bytes(size, '\0');
        // Since 7 and 256 share no factor, the pattern runs through all 256 byte values before it
        // repeats. The larger files thus hold zero bytes and line ends, which a text-mode read
        // could alter.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        const QString path = folder + QStringLiteral("/file%1").arg(size);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out buffered bytes before the file is read back by its path.
        file.close();
        const std::unique_ptr<QByteArray> read = CHmHostAppServicesImpl::ReadWholeFile(CHmString(path));
        ASSERT_NE(nullptr, read) << size;
        EXPECT_EQ(bytes, *read) << size;
    }
}
