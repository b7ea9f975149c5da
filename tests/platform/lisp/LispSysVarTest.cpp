/*
 * Runs getvar, setvar, rtos and distof against a real drawing database. The engine is attached to
 * a kernel that hands out a document, and the document points to the database, so expressions run
 * in the engine's interpreter reach the drawing through that chain. Each test starts with a new
 * database and therefore with its default variable values.
 */
#include "LispTestSupport.h"

#include "lisp/CHmLispEngineImpl.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdSysVarDictionary.h"

#include <gtest/gtest.h>

using namespace HmLisp;

namespace {

// getvar and setvar on a real drawing, through the variable dictionary.
class LispSysVarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = hostServices.createDatabase(true, OdDb::kEnglish);
        document.database = db.get();
        kernel.document = &document;
        engine.Attach(&kernel);
        engine.Interpreter().SetOutput([this](const QString& text) { output += text; });
    }

    // Works like Show in the evaluator test, but on the interpreter that the engine owns.
    QString Run(const char* text)
    {
        try {
            return Prin1(engine.Interpreter().EvaluateAll(QString::fromUtf8(text)));
        } catch (const Error& error) {
            return QStringLiteral("error: ") + error.message;
        }
    }

    // Members are destroyed in reverse order, so the engine goes before the kernel and document,
    // and the database before the host services that created it.
    OdStaticRxObject<OdDbHostAppServices2> hostServices;
    OdDbDatabasePtr db;
    OdStaticRxObject<DrawingOnlyDocument> document;
    RecordingLispKernel kernel;
    CHmLispEngineImpl engine;
    QString output;
};

TEST_F(LispSysVarTest, ReadsVariablesInTheirTypes)
{
    // Variable names are found whatever their case, and an unknown name gives nil, not an error.
    EXPECT_EQ(Run("(getvar \"ltscale\")"), QStringLiteral("1.0"));
    EXPECT_EQ(Run("(type (getvar \"ORTHOMODE\"))"), QStringLiteral("INT"));
    EXPECT_EQ(Run("(getvar \"CLAYER\")"), QStringLiteral("\"0\""));
    EXPECT_EQ(Run("(getvar \"INSBASE\")"), QStringLiteral("(0.0 0.0 0.0)"));
    EXPECT_EQ(Run("(getvar \"NO_SUCH_VARIABLE\")"), QStringLiteral("nil"));
}

TEST_F(LispSysVarTest, SetsVariablesThroughTheDrawing)
{
    // setvar answers the value as it was given, the integer 2, while the drawing stores the real
    // 2.0.
    EXPECT_EQ(Run("(setvar \"LTSCALE\" 2)"), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(db->getSysVar(OdString(u"LTSCALE"))->getDouble(), 2.0);
    EXPECT_EQ(Run("(setvar \"orthomode\" 1) (getvar \"ORTHOMODE\")"), QStringLiteral("1"));
    // A two-number point is accepted and gets 0 as its Z.
    EXPECT_EQ(Run("(setvar \"INSBASE\" '(1 2)) (getvar \"INSBASE\")"), QStringLiteral("(1.0 2.0 0.0)"));
    EXPECT_EQ(Run("(setvar \"HYPERLINKBASE\" \"note\") (getvar \"HYPERLINKBASE\")"), QStringLiteral("\"note\""));
}

TEST_F(LispSysVarTest, RefusedValuesLeaveTheVariableAlone)
{
    // 70000 is an integer but does not fit in 16 bits, and four numbers are no point. DWGNAME is
    // refused although a string is given.
    const struct
    {
        const char* expression;
        const char* error;
    } cases[] = {
        {"(setvar \"ORTHOMODE\" 1.5)", "error: variable setting rejected: \"ORTHOMODE\" 1.5"},
        {"(setvar \"ORTHOMODE\" \"1\")", "error: variable setting rejected: \"ORTHOMODE\" \"1\""},
        {"(setvar \"ORTHOMODE\" 70000)", "error: variable setting rejected: \"ORTHOMODE\" 70000"},
        {"(setvar \"LTSCALE\" \"big\")", "error: variable setting rejected: \"LTSCALE\" \"big\""},
        {"(setvar \"INSBASE\" '(1 2 3 4))", "error: variable setting rejected: \"INSBASE\" (1 2 3 4)"},
        {"(setvar \"NO_SUCH_VARIABLE\" 1)", "error: variable setting rejected: \"NO_SUCH_VARIABLE\" 1"},
        {"(setvar \"DWGNAME\" \"x.dxf\")", "error: variable setting rejected: \"DWGNAME\" \"x.dxf\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.expression), QString::fromUtf8(c.error)) << c.expression;
    EXPECT_EQ(Run("(getvar \"ORTHOMODE\")"), QStringLiteral("0"));
    EXPECT_EQ(Run("(getvar \"LTSCALE\")"), QStringLiteral("1.0"));
}

TEST_F(LispSysVarTest, UnitsOfTheDrawingFormatDistances)
{
    EXPECT_EQ(Run("(rtos 1.23456)"), QStringLiteral("\"1.2346\""));
    // LUPREC 3 allows eighths, so 2.625 is written as 2 5/8; distof without a mode reads in the
    // same units.
    Run("(setvar \"LUNITS\" 5) (setvar \"LUPREC\" 3)");
    EXPECT_EQ(Run("(rtos 2.625)"), QStringLiteral("\"2 5/8\""));
    EXPECT_EQ(Run("(distof \"2 5/8\")"), QStringLiteral("2.625"));
}

TEST_F(LispSysVarTest, WithoutADrawingVariablesAreAbsent)
{
    // The drawing is taken away after the engine was attached, so the lookup must cope with a null
    // database at call time.
    document.database = nullptr;
    EXPECT_EQ(Run("(getvar \"LTSCALE\")"), QStringLiteral("nil"));
    EXPECT_EQ(Run("(setvar \"LTSCALE\" 2)"), QStringLiteral("error: variable setting rejected: \"LTSCALE\" 2"));
}

} // namespace
