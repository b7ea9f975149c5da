// The DIESEL language: every function, quoting, the failure markers, the
// length limits and the nesting of EVAL, from a table of inputs and results;
// then random and cut-off inputs, which must end with a bounded result.

#include "command/diesel/CHmDIESELParser.h"
#include "command/diesel/HmDiesel.h"
#include "command/diesel/HmDieselEnvironment.h"

#include "drawing/OdRxDictionary.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/HmDieselHook.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Evaluate(const QString& text, bool* succeeded = nullptr)
{
    CHmDIESELParser parser(nullptr, true);
    const CHmString result = parser.EvaluateDiesel(CHmString(text));
    if (succeeded)
        *succeeded = parser.Succeeded();
    return result.toStdString();
}

std::string Repeated(char ch, int count)
{
    return std::string(size_t(count), ch);
}

// The failure text of a known function given what it cannot take.
std::string Fail(const std::string& name)
{
    return " $(" + name + ",?" "?) ";
}

struct DieselCase
{
    std::string input;
    std::string result;
};

void ExpectTable(const std::vector<DieselCase>& cases)
{
    for (const DieselCase& c : cases)
        EXPECT_EQ(Evaluate(QString::fromStdString(c.input)), c.result) << "input: " << c.input;
}

} // namespace

TEST(DieselEvaluator, ArithmeticAndComparisons)
{
    ExpectTable({
        {"$(+,1,2)", "3"},
        {"$(/,7,2)", "3.5"},
        {"$(-,5)", "5"},
        {"$(-,10,2,3)", "5"},
        {"$(*)", "1"},
        {"$(+)", "0"},
        {"$(-)", "0"},
        {"$(/)", "1"},
        {"$(*,2,3.5)", "7"},
        {"$(/,1,3)", "0.333333333333"},
        {"$(+,0.1,0.2)", "0.3"},
        {"$(+,-0.5,0.25)", "-0.25"},
        {"$(+, 2e3,0x10)", "2016"},
        {"$(/,1,0)", "inf"},
        {"$(+,1,x)", Fail("+")},
        {"$(=,0.1,0.10000000001)", "1"},
        {"$(=,1,1.001)", "0"},
        {"$(!=,0.1,0.10000000001)", "0"},
        {"$(!=,1,2)", "1"},
        {"$(<,1,1)", "0"},
        {"$(<,1,2)", "1"},
        {"$(>,2,1)", "1"},
        {"$(<=,1,1)", "1"},
        {"$(>=,1,2)", "0"},
        {"$(=,1)", Fail("=")},
        {"$(<,1,2,3)", Fail("<")},
        {"$(fix,3.9)", "3"},
        {"$(fix,-3.9)", "-3"},
        {"$(fix,1e20)", "-2147483648"},
        {"$(fix)", Fail("FIX")},
    });
}

TEST(DieselEvaluator, IntegerFunctionsReadDecimalHexAndOctal)
{
    ExpectTable({
        {"$(and,7,6)", "6"},
        {"$(and)", "1"},
        {"$(and,0x0F,012)", "10"},
        {"$(and,1.5)", "1"},
        {"$(or,1,2,4)", "7"},
        {"$(or)", "0"},
        {"$(xor,5,3)", "6"},
        {"$(xor)", "0"},
        {"$(or,-1,0)", "-1"},
        {"$(and,x)", Fail("AND")},
        {"$(if,1,yes,no)", "yes"},
        {"$(if,0,yes)", ""},
        {"$(if,0,yes,no)", "no"},
        {"$(if, 0x10,yes,no)", "yes"},
        {"$(if,x,yes,no)", Fail("IF")},
        {"$(if,1)", Fail("IF")},
        {"$(if,1,a,b,c)", Fail("IF")},
        // Only the chosen argument is evaluated.
        {"$(if,1,ok,$(foo))", "ok"},
        {"$(if,0,$(foo),ok)", "ok"},
        {"$(if,1,$(foo),ok)", Fail("IF")},
    });
}

TEST(DieselEvaluator, TextFunctions)
{
    ExpectTable({
        {"$(eq,abc,abc)", "1"},
        {"$(eq,abc,ABC)", "0"},
        {"$(eq,a)", Fail("EQ")},
        {"$(index,1,a,b,c)", Fail("INDEX")},
        {"$(index,1,\"a,b,c\")", "b"},
        {"$(index,0,\"a,b,c\")", "a"},
        {"$(index,2,\"a,b,c\")", "c"},
        {"$(index,5,\"a,b,c\")", ""},
        {"$(index,-1,\"a,b\")", Fail("INDEX")},
        {"$(nth,1,a,b,c)", "b"},
        {"$(nth,0,a)", "a"},
        {"$(nth,3,a,b,c)", Fail("NTH")},
        {"$(nth,-1,a)", Fail("NTH")},
        {"$(nth,0,ok,$(foo))", "ok"},
        {"$(strfill,ab,3)", "ababab"},
        {"$(strfill,ab,0)", ""},
        {"$(strfill,ab,-4)", ""},
        {"$(strfill,abc,100)", " $(++)"},
        {"$(strfill,a,235)", Repeated('a', 235)},
        {"$(strfill,a,236)", " $(++)"},
        // Nothing to repeat ends at once, however large the count.
        {"$(strfill,,2000000000)", ""},
        {"$(strlen,abcdef)", "6"},
        {"$(strlen,)", "0"},
        {"$(strlen)", Fail("STRLEN")},
        {"$(substr,abcdef,2,3)", "bcd"},
        {"$(substr,abcdef,3)", "cdef"},
        {"$(substr,abc,4)", ""},
        {"$(substr,abc,0,1)", ""},
        {"$(substr,abc,1,0)", ""},
        {"$(substr,abc,2,99)", "bc"},
        {"$(substr,$(strfill,ab,30),50,2)", "ba"},
        {"$(substr,abc)", Fail("SUBSTR")},
        {"$(upper,abc)", "ABC"},
        {"$(upper,\xc3\xa4\xc3\xb6)", "\xc3\x84\xc3\x96"},
        {"$(upper,a,b)", Fail("UPPER")},
        {"$(time,1)", Fail("TIME")},
    });
}

TEST(DieselEvaluator, NamesQuotingAndMarkers)
{
    ExpectTable({
        {"plain text", "plain text"},
        {"$(upper,abc)$(foo)", "ABC $(FOO)?? "},
        {"$(UpPeR,abc)", "ABC"},
        {"$($(upper,strlen),abc)", "3"},
        {"$($(foo),abc)", "$?"},
        {"$(+,1,2", "$?"},
        {"x$(+,1,2", "x$?"},
        {"$(upper,(a,b)", "$?"},
        // The rest of the text after a marker is not evaluated.
        {"a$(foo)b$(+,1,2)", "a $(FOO)?? "},
        {"a$(+,1,x)b", "a" + Fail("+")},
        // Quotes are dropped; inside them "$(" and commas are plain text and
        // two quotes give one.
        {"\"$(+,1,2)\"", "$(+,1,2)"},
        {"\"a\"\"b\"", "a\"b"},
        {"say \"\"hi\"\"", "say hi"},
        {"\"open", "open"},
        {"$(upper,\"a,b\")", "A,B"},
        {"$(strlen,\"(\")", "1"},
        {"$(upper,(a,b))", "(A,B)"},
        // A call written in quotes, its own quotes doubled, survives one
        // evaluation as text and is evaluated on EVAL's second pass.
        {"$(upper,\"\"\"$(+,1,1)\"\"\")", "$(+,1,1)"},
        {"$(eval,\"\"\"$(+,1,1)\"\"\")", "2"},
        {"$(eval,\"$(+,1,1)\")", "2"},
        {"$(eval,abc)", "abc"},
        {"$(eval,a,b)", Fail("EVAL")},
        {"$(eval,\"\"\"$(foo)\"\"\")", Fail("EVAL")},
        // The name and nine arguments at most.
        {"$(+,1,1,1,1,1,1,1,1,1)", "9"},
        {"$(+,1,1,1,1,1,1,1,1,1,1)", "$?"},
    });
}

TEST(DieselEvaluator, NothingPassesTheLengthLimit)
{
    const int limit = CHmDIESELParser::kMaxText;
    ExpectTable({
        {Repeated('x', limit), Repeated('x', limit)},
        {Repeated('x', limit + 4), Repeated('x', limit) + " $(++)"},
        {Repeated('x', 230) + "$(strfill,y,6)", Repeated('x', 230) + "yyyyyy"},
        {Repeated('x', 230) + "$(strfill,y,10)z", Repeated('x', 230) + " $(++)"},
        // An argument list longer than the limit, name included.
        {"$(strlen," + Repeated('a', 230) + ")", "230"},
        {"$(strlen," + Repeated('a', 231) + ")", "$?"},
        // A repeated text may fill 235 characters, not one more.
        {"$(strfill,abcde,47)", [] {
             std::string s;
             for (int i = 0; i < 47; ++i)
                 s += "abcde";
             return s;
         }()},
        {"$(strfill,abcd,59)", " $(++)"},
    });

    bool succeeded = true;
    EXPECT_EQ(Evaluate(QString::fromStdString(Repeated('x', limit + 1)), &succeeded),
              Repeated('x', limit) + " $(++)");
    EXPECT_TRUE(succeeded) << "an overflow of literal text is no failure";
    Evaluate(QStringLiteral("$(strfill,abc,100)"), &succeeded);
    EXPECT_FALSE(succeeded);
}

TEST(DieselEvaluator, HookFunctionReportsSuccess)
{
    CHmString out;
    EXPECT_TRUE(EvaluateDieselText(nullptr, CHmString("$(+,2,2) items"), out, true));
    EXPECT_EQ(out, "4 items");
    EXPECT_FALSE(EvaluateDieselText(nullptr, CHmString("$(+,2,2) $(nope)"), out, true));
    EXPECT_EQ(out, "4  $(NOPE)?? ");
}

// The kernel's hook is how LISP's menucmd and other lower layers reach DIESEL;
// a failure marker is still an answer there.
TEST(DieselEvaluator, KernelHookAnswersOnceRegistered)
{
    SetHmDieselEvaluator(nullptr);
    CHmString out("untouched");
    EXPECT_FALSE(::HmEvaluateDiesel(nullptr, CHmString("$(+,1,2)"), out));
    EXPECT_EQ(out, "untouched");
    RegisterHmDieselEvaluator();
    EXPECT_TRUE(::HmEvaluateDiesel(nullptr, CHmString("$(+,1,2)"), out));
    EXPECT_EQ(out, "3");
    EXPECT_TRUE(::HmEvaluateDiesel(nullptr, CHmString("$(nope)"), out));
    EXPECT_EQ(out, " $(NOPE)?? ");
    SetHmDieselEvaluator(nullptr);
}

namespace {

// A variable whose value is a text that evaluates itself through EVAL, and
// counts how often it was read: each read is one level of nesting.
int g_selfReads = 0;

OdResBufPtr GetSelfEvaluating(const OdDbDatabase*)
{
    ++g_selfReads;
    return OdResBuf::newRb(OdResBuf::kRtString, OdString(u"$(eval,$(getvar,dieselselftest))"));
}

class SelfEvaluatingVariable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        oddbSysVarDictionary()->putAt(OdString(u"DIESELSELFTEST"),
                                      OdRxObjectImpl<OdSysVarInfo>::createObject(&GetSelfEvaluating));
    }
    void TearDown() override { oddbSysVarDictionary()->remove(OdString(u"DIESELSELFTEST")); }
};

} // namespace

TEST_F(SelfEvaluatingVariable, EvalNestsThirtyTwoDeepAndThenFails)
{
    for (int run = 0; run < 2; ++run) {
        g_selfReads = 0;
        EXPECT_EQ(Evaluate(QStringLiteral("a$(eval,$(getvar,dieselselftest))b")), "a" + Fail("EVAL"));
        // The nesting count is back to zero after each evaluation.
        EXPECT_EQ(g_selfReads, CHmDIESELParser::kMaxEvalDepth) << "run " << run;
    }
    EXPECT_EQ(Evaluate(QStringLiteral("$(eval,$(eval,$(eval,$(+,1,1))))")), "2");
}

TEST(DieselEvaluator, RandomAndCutOffInputsEndWithABoundedResult)
{
    // Self-reproducing texts through the environment, so EVAL recurses.
    HmDefineDieselEnvironment(CHmString("DIESELLOOP"),
                              CHmString("$(eval,$(getenv,diesellop))$(eval,$(getenv,dieselloop))"));
    HmDefineDieselEnvironment(CHmString("DIESELLOP"), CHmString("$(eval,$(getenv,dieselloop))x"));

    const std::vector<std::string> fragments = {
        "$(", ")", ",", "\"", "\"\"", "(", "$", "+", "-", "*", "/", "=", "<", ">", "!=", "<=", ">=",
        "and", "eq", "eval", "fix", "if", "index", "nth", "or", "strfill", "strlen", "substr",
        "upper", "xor", "edtime", "getenv", "time", "getvar", "0", "1", "7", "-3", "0x1F", "2.5",
        "1e308", "nan", "abc", " ", "MONTH", "DD", "am/pm", "dieselloop", "ltscale", "999999999"};
    std::mt19937 random(20240305u);
    std::vector<std::string> inputs;
    for (int i = 0; i < 4000; ++i) {
        std::string text;
        const int pieces = int(random() % 40);
        for (int p = 0; p < pieces; ++p)
            text += fragments[random() % fragments.size()];
        inputs.push_back(text);
    }
    // Every well-formed call, cut at every position.
    const std::vector<std::string> whole = {
        "$(if,$(=,1,1),$(upper,\"a,b\"),$(strfill,x,9))",
        "$(eval,\"\"\"$(substr,$(strfill,ab,30),50,2)\"\"\")",
        "$(nth,2,a,$(index,1,\"p,q\"),$(edtime,2460375.5,DDDD D MONTH YYYY HH:MM am/pm))",
        "$(eval,$(getenv,dieselloop))"};
    for (const std::string& text : whole)
        for (size_t cut = 0; cut <= text.size(); ++cut)
            inputs.push_back(text.substr(0, cut));

    const int longest = CHmDIESELParser::kMaxText + 6;
    for (const std::string& input : inputs) {
        const std::string result = Evaluate(QString::fromStdString(input));
        ASSERT_LE(int(result.size()), longest) << "input: " << input;
    }
    HmRemoveDieselEnvironment(CHmString("DIESELLOOP"));
    HmRemoveDieselEnvironment(CHmString("DIESELLOP"));
}
