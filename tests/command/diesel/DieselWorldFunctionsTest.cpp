// The DIESEL functions that read outside the text: EDTIME pictures, TIME,
// GETENV (only what the program defines for it) and GETVAR on a real
// drawing, the application variables and a new default drawing.

#include "../../document/PrintingServices.h"
#include "DefaultApplicationVariables.h"
#include "DrawingOnlyDocument.h"

#include "command/diesel/CHmDIESELParser.h"
#include "command/diesel/HmDieselEnvironment.h"
#include "document/CHmDatabaseImpl.h"
#include "document/CHmDatabaseSysVarRegistration.h"
#include "sysvars/HmSysVarRegistration.h"

#include "drawing/OdDbDate.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmUtils.h"

#include <gtest/gtest.h>

#include <QDate>

#include <map>
#include <string>
#include <vector>

namespace {

// Turns DIESEL expressions into text and compares the text exactly, blanks included. Evaluate
// builds a fresh parser for each call, so nothing carries over between expressions inside the
// parser; what does carry over is the program-defined environment, which the GETENV test changes
// and cleans up. The EDTIME, TIME and GETENV tests pass a null document. The GETVAR tests need the
// fixture, which starts the drawing library, registers the system variables and lends its database
// to a document. The echo test builds its own parser, because Evaluate passes true for quiet.
std::string Evaluate(CHmDocument* document, const std::string& text)
{
    CHmDIESELParser parser(document, true);
    return parser.EvaluateDiesel(CHmString(text)).toStdString();
}

// The failure text of a known function given what it cannot take.
std::string Fail(const std::string& name)
{
    return " $(" + name + ",?" "?) ";
}

// One expression and the exact text it must give.
struct DieselCase
{
    std::string input;
    std::string result;
};

// Tuesday, 5 March 2024, 13:15:00 as a Julian date.
const std::string kAfternoon = "2460375.5520833333";
// The same day at midnight.
const std::string kMidnight = "2460375";

} // namespace

TEST(DieselEdtime, PicturesShowTheGivenDayAndTimeOfDay)
{
    // The fraction of the day counts from midnight: .5520833333 times 24 is 13.25, so 13:15, and
    // 2451545.5 is noon. A single M is the month while MM is minutes, hence 5/3/24 but 13:15.
    // Letters that form no code are copied, so Day becomes the day number followed by "ay". On the
    // 12-hour clock midnight shows as 12.
    const std::vector<DieselCase> cases = {
        {"$(edtime," + kAfternoon + ",DD.MO.YYYY)", "05.03.2024"},
        {"$(edtime," + kAfternoon + ",D/M/YY)", "5/3/24"},
        {"$(edtime," + kAfternoon + ",HH:MM AM/PM)", "01:15 PM"},
        {"$(edtime," + kAfternoon + ",HH:MM am/pm)", "01:15 pm"},
        // Only the four exact spellings make the clock a 12-hour one; the
        // letter follows the case of the code's first character.
        {"$(edtime," + kAfternoon + ",HH:MM Am/pM)", "13:15 Pm"},
        {"$(edtime," + kAfternoon + ",HH:MM)", "13:15"},
        {"$(edtime," + kAfternoon + ",H:MM:SS A/P)", "1:15:00 P"},
        {"$(edtime," + kAfternoon + ",H a/p)", "1 p"},
        {"$(edtime," + kAfternoon + ",\"DDDD, D MONTH\")", "Tuesday, 5 March"},
        {"$(edtime," + kAfternoon + ",ddd mon yyyy)", "Tue Mar 2024"},
        {"$(edtime," + kAfternoon + ",Day)", "5ay"},
        {"$(edtime," + kAfternoon + ",H:mm)", "13:15"},
        {"$(edtime," + kMidnight + ",H A/P)", "12 A"},
        {"$(edtime," + kMidnight + ",HH:MM:SS)", "00:00:00"},
        {"$(edtime,2451545.5,YYYY-MO-DD HH)", "2000-01-01 12"},
        {"$(edtime,2451545.5,H)", "12"},
        {"$(edtime,x,DD)", Fail("EDTIME")},
        {"$(edtime,1)", Fail("EDTIME")},
        {"$(edtime,-5,DD)", Fail("EDTIME")},
        {"$(edtime,1e300,DD)", Fail("EDTIME")},
        {"$(edtime,nan,DD)", Fail("EDTIME")},
        {"$(edtime," + kAfternoon + ",$(strfill,DDDD,30))", [] {
             // Thirty names of seven letters make 210 characters, which still fits. Fifty make 350
             // and give the overflow mark instead, although the picture itself has only 200
             // characters, so it is the result that is too long.
             std::string s;
             for (int i = 0; i < 30; ++i)
                 s += "Tuesday";
             return s;
         }()},
        {"$(edtime," + kAfternoon + ",$(strfill,DDDD,50))", " $(++)"},
    };
    // No document is needed, as the date comes from the expression itself.
    for (const DieselCase& c : cases)
        EXPECT_EQ(Evaluate(nullptr, c.input), c.result) << "input: " << c.input;
}

TEST(DieselEdtime, ZeroIsNowInLocalTime)
{
    // The date is taken before and after the call, so a run that crosses midnight passes with
    // either day.
    const QDate before = QDate::currentDate();
    const std::string shown = Evaluate(nullptr, "$(edtime,0,YYYY-MO-DD)");
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(shown == before.toString(Qt::ISODate).toStdString()
                || shown == after.toString(Qt::ISODate).toStdString())
        << shown;
}

TEST(DieselTime, GivesTheCurrentUniversalTimeStamp)
{
    // Two stamps bracket the call, so the value can be checked without knowing the exact moment.
    // Both are universal time; local stamps would miss by the zone offset.
    const OdTimeStamp before(OdTimeStamp::kInitUniversalTime);
    const std::string shown = Evaluate(nullptr, "$(time)");
    const OdTimeStamp after(OdTimeStamp::kInitUniversalTime);
    bool ok = false;
    // The whole text must parse as one integer. A failure text or a decimal point leaves ok false
    // and stops the test before the comparisons.
    const qint64 value = QString::fromStdString(shown).toLongLong(&ok);
    ASSERT_TRUE(ok) << shown;
    EXPECT_GE(value, qint64(before.packedValue()));
    EXPECT_LE(value, qint64(after.packedValue()));
}

TEST(DieselGetenv, ReadsOnlyWhatTheProgramDefines)
{
    // Whatever the process environment holds stays out of reach.
    qputenv("ORLIX_DIESEL_SECRET", "s3cret");
    // The brackets tell an empty result from a failure text: an undefined name gives nothing at
    // all, while a call without a name fails, as the last check shows.
    EXPECT_EQ(Evaluate(nullptr, "[$(getenv,ORLIX_DIESEL_SECRET)]"), "[]");
    EXPECT_EQ(Evaluate(nullptr, "[$(getenv,PATH)]"), "[]");
    EXPECT_EQ(Evaluate(nullptr, "[$(getenv,NOT_SET_ANYWHERE)]"), "[]");

    // This name is available without the test defining it, and is found in lower case.
    EXPECT_EQ(Evaluate(nullptr, "$(getenv,username)"), CHmUtilsBase::getUserName().toStdString());

    // The name is defined in mixed case and read in upper case and in quoted lower case, so the
    // look-up ignores case and quotes.
    ASSERT_TRUE(HmDefineDieselEnvironment(CHmString("OrlixSite"), CHmString("North")));
    // An empty name is refused and reported by the return value.
    EXPECT_FALSE(HmDefineDieselEnvironment(CHmString(""), CHmString("x")));
    EXPECT_EQ(Evaluate(nullptr, "$(getenv,ORLIXSITE)/$(getenv,\"orlixsite\")"), "North/North");
    // Defining a name again replaces its value. 235 characters is the longest value that comes
    // through whole.
    ASSERT_TRUE(HmDefineDieselEnvironment(CHmString("OrlixSite"), CHmString(std::string(235, 'v'))));
    EXPECT_EQ(Evaluate(nullptr, "$(getenv,orlixsite)"), std::string(235, 'v'));
    // One character more is still accepted by the definition; only the evaluation turns it into
    // the overflow mark. The leading "a" shows that text before the call is kept.
    ASSERT_TRUE(HmDefineDieselEnvironment(CHmString("OrlixSite"), CHmString(std::string(236, 'v'))));
    EXPECT_EQ(Evaluate(nullptr, "a$(getenv,orlixsite)"), "a $(++)");
    // The definitions outlive the parser, so the name is removed here to keep it from later tests.
    // Removal ignores case too.
    HmRemoveDieselEnvironment(CHmString("orlixsite"));
    EXPECT_EQ(Evaluate(nullptr, "[$(getenv,orlixsite)]"), "[]");
    EXPECT_EQ(Evaluate(nullptr, "$(getenv)"), Fail("GETENV"));
}

namespace {

// Read-only store for application variables. GetValue looks names up in upper case, so a key put
// into the map in any other spelling is never found. An absent name gives a null pointer, and a
// write throws.
class StoreVariables : public CHmAppVariables
{
public:
    std::map<QString, OdResBufPtr> values;
    OdResBufPtr GetValue(const OdString& name) const override
    {
        const auto found = values.find(name.qString().toUpper());
        return found == values.end() ? OdResBufPtr() : found->second;
    }
    void SetValue(const OdString& name, const OdResBuf*) override
    {
        throw OdError_InvalidSysvarValue(name);
    }
};

// The one open document, which is the active one.
class OneDocumentManager : public CHmDocumentManager
{
public:
    // Borrowed, not owned. Null means that no document is open, and then the count is 0 and index
    // 0 also gives null.
    CHmDocument* current = nullptr;
    CHmDocument* GetCurrentDocument() override { return current; }
    uint16_t GetDocumentCount() override { return current ? 1 : 0; }
    CHmDocument* GetDocumentAt(uint16_t index) override { return index == 0 ? current : nullptr; }
    CHmDocument* FindDocumentByDatabase(const OdRxObject*) override { return nullptr; }
    CHmDocument* FindDocumentByNumber(int) override { return nullptr; }
    // The null test comes first, as otherwise a null document would count as open whenever nothing
    // is current.
    bool IsOpen(const CHmDocument* document) override { return document && document == current; }
    void ActivateDocument(CHmDocument* document) override { current = document; }
    CHmDocument* OpenDocumentFile(const CHmString&, const CHmString&, const CHmOpenDocumentOptions&,
                                  CHmString&) override
    {
        return nullptr;
    }
    CHmDocument* CreateNewDocument(const CHmString&, int, CHmString&, CHmString&) override { return nullptr; }
    void CloseDocument(CHmDocument*) override {}
    void CloseAllDocuments() override {}
    void OnIdle() override {}
    void AddReactor(CHmDocumentManagerReactor*) override {}
    void RemoveReactor(CHmDocumentManagerReactor*) override {}
};

// Host services that add a variable store and a document manager to the printing ones. The tests
// set both through the public members and read what was printed from lines.
class VariableServices : public PrintingServices
{
public:
    StoreVariables variables;
    OneDocumentManager manager;
    CHmAppVariables* GetAppVariables() override { return &variables; }
    CHmDocumentManager* GetDocumentManager() override { return &manager; }
};

class DieselGetvar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the library first, then the database class, then the variables, and
        // only then a database of that class.
        odedInitialize();
        CHmDatabaseImpl::rxInit();
        RegisterSystemVariables(application, &HmDatabaseSysVarCallbacks);
        database = CHmDatabaseImpl::cast(oddbCreateDatabase(CHmDatabaseImpl::desc()));
        // The document gets a plain pointer; the fixture's smart pointer keeps the database alive.
        document.database = database.get();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. The borrowed pointer goes first, so the document never points
        // at a freed database.
        document.database = nullptr;
        // Released by hand, because the member itself is destroyed only after TearDown, when the
        // library is already shut down.
        database.release();
        UnregisterSystemVariables();
        CHmDatabaseImpl::rxUninit();
        odedUninitialize();
    }

    DefaultApplicationVariables application;
    CHmDatabaseImplPtr database;
    OdStaticRxObject<DrawingOnlyDocument> document;
};

} // namespace

TEST_F(DieselGetvar, ReadsTheDocumentsDrawingByName)
{
    // NET and 2.5 differ from the values of a new drawing, ANSI31 and 1, so a right answer must
    // come from this drawing.
    ASSERT_TRUE(database->setHPNAME(OdString(u"NET")));
    database->setLTSCALE(2.5);
    // Case, quotes and blanks around the name do not matter. A number comes back as text that
    // other functions can use: 2.5 times 2 gives 5. An unknown name, no name and two names all
    // give the same failure text.
    const std::vector<DieselCase> cases = {
        {"$(getvar,hpname)", "NET"},
        {"$(getvar,\"HPNAME\")", "NET"},
        {"$(getvar,\" hpname \")", "NET"},
        {"$(getvar,'hpname')", "NET"},
        {"$(getvar,ltscale)", "2.5"},
        {"$(*,$(getvar,ltscale),2)", "5"},
        {"$(getvar,lastpoint)", "0,0,0"},
        // A variable kept as an object id is shown by its name.
        {"$(getvar,ctab)", "Model"},
        {"$(getvar,nosuchvariable)", Fail("GETVAR")},
        {"$(getvar)", Fail("GETVAR")},
        {"$(getvar,a,b)", Fail("GETVAR")},
    };
    for (const DieselCase& c : cases)
        EXPECT_EQ(Evaluate(&document, c.input), c.result) << "input: " << c.input;
}

TEST_F(DieselGetvar, ShowsADrawingDateWithEdtime)
{
    OdTimeStamp stamp;
    // Month comes before day here, so this is 5 March, as the expected picture shows.
    stamp.setDate(3, 5, 2024);
    stamp.setTime(13, 15, 0, 0);
    odDbSetTDUPDATE(database.get(), stamp);
    // The date passes from one function to the other as text, so that text needs enough digits to
    // keep the minutes.
    EXPECT_EQ(Evaluate(&document, "$(edtime,$(getvar,tdupdate),DD.MO.YYYY HH:MM)"), "05.03.2024 13:15");
}

TEST_F(DieselGetvar, WithoutADocumentReadsANewDefaultDrawing)
{
    // With a null document the fixture's database is not handed to the parser; the name is trimmed
    // and matched without case here as well.
    EXPECT_EQ(Evaluate(nullptr, "$(getvar,ltscale)"), "1");
    EXPECT_EQ(Evaluate(nullptr, "$(getvar,\" LtScale \")"), "1");
}

TEST_F(DieselGetvar, FallsBackToTheApplicationVariables)
{
    VariableServices services;
    // A variable an add-on keeps in the application's store, not in the
    // variable dictionary.
    services.variables.values[QStringLiteral("ADDONMACRO")] =
        OdResBuf::newRb(OdResBuf::kRtString, OdString(u"$(getvar,hpname)"));
    // The stored text comes back as it is. GETVAR does not evaluate what it finds; only the added
    // eval runs it, which then reads the pattern name of the fixture's new drawing.
    EXPECT_EQ(Evaluate(&document, "$(getvar,addonmacro)"), "$(getvar,hpname)");
    EXPECT_EQ(Evaluate(&document, "$(eval,$(getvar,addonmacro))"), "ANSI31");
    // A name found neither in the drawing nor in the store fails like any unknown variable.
    EXPECT_EQ(Evaluate(&document, "$(getvar,notanappvariable)"), Fail("GETVAR"));
}

TEST_F(DieselGetvar, MenuEchoShowsInputAndResultOfLoudEvaluationsOnly)
{
    VariableServices services;
    services.manager.current = &document;
    // Replaces the stored value, so the test can switch the echo between evaluations.
    const auto menuEcho = [&](OdInt16 value) {
        services.variables.values[QStringLiteral("MENUECHO")] = OdResBuf::newRb(OdResBuf::kRtInt16, value);
    };
    const auto evaluate = [&](bool quiet) {
        CHmDIESELParser parser(&document, quiet);
        return parser.EvaluateDiesel(CHmString("$(upper,abc)")).toStdString();
    };

    // The echo depends on the value 8 and on a parser that is not quiet; this first evaluation is
    // quiet and prints nothing.
    menuEcho(8);
    EXPECT_EQ(evaluate(true), "ABC");
    EXPECT_TRUE(services.lines.isEmpty());
    EXPECT_EQ(evaluate(false), "ABC");
    // Three lines are printed: a heading, the input unchanged, and the result with its line end.
    EXPECT_EQ(services.lines, (QStringList{QStringLiteral("$M= input:"), QStringLiteral("$(upper,abc)"),
                                           QStringLiteral("$M= output:ABC\n")}));

    services.lines.clear();
    // 7 is not zero but lacks the bit 8, so a nonzero value alone does not switch the echo on.
    menuEcho(7);
    EXPECT_EQ(evaluate(false), "ABC");
    EXPECT_TRUE(services.lines.isEmpty());

    menuEcho(8);
    // The parser still has its own document and gives the result; only the echo needs an active
    // one.
    services.manager.current = nullptr;
    EXPECT_EQ(evaluate(false), "ABC");
    EXPECT_TRUE(services.lines.isEmpty()) << "nothing to print to without an active document";
}
