/*
 * Checks how the program's command line becomes start-up settings, from raw text to a running
 * program. SplitCommandLine cuts a text into arguments, and CHmStartupSwitches then sorts such
 * arguments into switches, their values and a plain drawing name. With system services it also
 * looks up the named files and reports missing ones through a message box, which a recorder
 * catches here. The last three tests start the real program and read its exit code and standard
 * error, so they need the built executable.
 */
#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "app/CHmStartupSwitches.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Puts the program name in front, because SplitCommandLine returns the name it is given as the
// first argument, even for an empty text.
QList<QByteArray> Args(std::initializer_list<const char*> pieces)
{
    QList<QByteArray> list{QByteArray("orlix")};
    for (const char* piece : pieces)
        list.append(QByteArray(piece));
    return list;
}

struct SplitCase
{
    const char* text;
    QList<QByteArray> expected;
};

TEST(SplitCommandLine, SplitsAsTheTableSays)
{
    // A closing quote ends the argument, an opening one does not: ab"cd"ef gives abcd and ef.
    // Blanks between arguments count as one separator, but blanks at the end start one more, empty
    // argument. The backslashes are doubled once more for C++: the row written with four of them
    // is a text with two, which leaves one.
    const SplitCase cases[] = {
        {"a b", Args({"a", "b"})},
        // A trailing blank leaves an empty last argument.
        {"a ", Args({"a", ""})},
        {"", Args({""})},
        {"  a   b  ", Args({"a", "b", ""})},
        {"\"x y\"", Args({"x y"})},
        {"\"x y\" ", Args({"x y", ""})},
        {"ab\"cd\"ef", Args({"abcd", "ef"})},
        {"\"\"", Args({""})},
        // A backslash makes the next byte literal and is dropped.
        {"C:\\dir", Args({"C:dir"})},
        {"C:\\\\dir", Args({"C:\\dir"})},
        {"a\\ b", Args({"a b"})},
        {"\\\"q", Args({"\"q"})},
        {"\"a\\\"b\"", Args({"a\"b"})},
        {"-p \"My Profile\" x.dxf", Args({"-p", "My Profile", "x.dxf"})},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitCommandLine(QByteArray(c.text), QByteArray("orlix")), c.expected) << "text: [" << c.text << "]";
}

struct ScanCase
{
    const char* argument;
    // The code is 0 when the argument is not a switch.
    int code;
};

TEST(StartupSwitches, ScansSwitchNamesWithEitherPrefixInAnyCase)
{
    // The whole name after a single prefix has to match: -nolog is no short form of -nologo, -p
    // and -pl are different switches, and --p is none. The letters b and m both name the script.
    const ScanCase cases[] = {
        {"-b", CHmStartupSwitches::kScript},     {"/M", CHmStartupSwitches::kScript},
        {"-nologo", CHmStartupSwitches::kNoLogo}, {"/NoLogo", CHmStartupSwitches::kNoLogo},
        {"-p", CHmStartupSwitches::kProfile},    {"-pl", CHmStartupSwitches::kPl},
        {"-set", CHmStartupSwitches::kSet},      {"-ia", CHmStartupSwitches::kIgnoreAll},
        {"-SA", CHmStartupSwitches::kShowAll},   {"-i", CHmStartupSwitches::kMinimized},
        {"/d", CHmStartupSwitches::kDrawing},    {"-D", CHmStartupSwitches::kDrawing},
        {"-embedding", CHmStartupSwitches::kEmbedding}, {"-perfmon", CHmStartupSwitches::kPerfMon},
        {"-h", CHmStartupSwitches::kHidden},     {"-nossm", CHmStartupSwitches::kNoSsm},
        {"-recover", CHmStartupSwitches::kRecover}, {"/RECOVER", CHmStartupSwitches::kRecover},
        {"--p", 0}, {"p", 0}, {"-", 0}, {"-x", 0}, {"-nolog", 0}, {"", 0}, {"x.dxf", 0},
    };
    for (const ScanCase& c : cases)
        EXPECT_EQ(CHmStartupSwitches::ScanStartupSwitch(QString::fromLatin1(c.argument)), c.code) << c.argument;
}

struct ParseCase
{
    QStringList arguments;
    QString drawing;
    QString profile;
    // How many refusal messages parsing leaves behind, whatever their text.
    int errors;
};

TEST(StartupSwitches, ParsesValuesPlainArgumentsAndRefusals)
{
    // In "-p Work -d -h y.dxf" the switch d waits for a value, -h is refused with one message, and
    // y.dxf then becomes the drawing because d is still waiting.
    const ParseCase cases[] = {
        {{"orlix", "-d", "x.dxf"}, "x.dxf", "", 0},
        {{"orlix", "/D", "x.dxf"}, "x.dxf", "", 0},
        {{"orlix", "a.dxf", "b.dxf"}, "b.dxf", "", 0},
        // An empty plain argument replaces the drawing named before it.
        {{"orlix", "a.dxf", ""}, "", "", 0},
        // A switch is refused as a value; the switch waits for the next argument.
        {{"orlix", "-p", "-nologo", "Work"}, "", "Work", 1},
        {{"orlix", "-p", "Work", "-d", "-h", "y.dxf"}, "y.dxf", "Work", 1},
        // A switch with nothing after it stores nothing.
        {{"orlix", "a.dxf", "-d"}, "a.dxf", "", 0},
        {{"orlix", "-t"}, "", "", 0},
        // Unknown switches are plain arguments.
        {{"orlix", "-x"}, "-x", "", 0},
        // Values of switches nobody reads are consumed all the same.
        {{"orlix", "-t", "tv", "-c", "cv", "-v", "vv", "-set", "sv", "-w", "wv", "-pl", "plv"}, "", "", 0},
    };
    for (const ParseCase& c : cases) {
        CHmStartupSwitches switches(c.arguments);
        const QString joined = c.arguments.join(QLatin1Char(' '));
        EXPECT_EQ(switches.GetDrawingArgument().qstring(), c.drawing) << joined.toStdString();
        EXPECT_EQ(switches.GetProfileName().qstring(), c.profile) << joined.toStdString();
        ASSERT_EQ(int(switches.GetErrorMessages().size()), c.errors) << joined.toStdString();
    }
    // The refused switch is not carried out either: -nologo is reported as a bad value of p and
    // the flag stays off.
    CHmStartupSwitches refused({"orlix", "-p", "-nologo", "Work"});
    EXPECT_FALSE(refused.IsNoLogo());
    EXPECT_EQ(refused.GetErrorMessages().front().qstring(), QStringLiteral("Invalid arguments for parameter -nologo"));
}

TEST(StartupSwitches, SetsFlagsAndSplitsSupportPaths)
{
    // Ignore-all is the one flag here that is on by default; -sa turns it off.
    CHmStartupSwitches none({"orlix"});
    EXPECT_TRUE(none.IsIgnoreAll());
    EXPECT_FALSE(none.IsNoLogo() || none.IsStartMinimized() || none.IsStartHidden() || none.IsEmbedding()
                 || none.IsPerformanceMonitor() || none.IsBatchRun() || none.IsRecover());
    // An index of -1 means that no argument named a drawing.
    EXPECT_EQ(none.GetDrawingArgumentIndex(), -1);

    // The index counts the program name as 0 and includes switches and their values, so d.dxf is
    // number 11. The empty piece between the two semicolons of "a;b;;c" is dropped.
    CHmStartupSwitches flags({"orlix", "-h", "-i", "-nologo", "-embedding", "-perfmon", "-sa", "-s", "a;b;;c",
                              "-b", "run.scr", "d.dxf"});
    EXPECT_TRUE(flags.IsStartHidden());
    EXPECT_TRUE(flags.IsStartMinimized());
    EXPECT_TRUE(flags.IsNoLogo());
    EXPECT_TRUE(flags.IsEmbedding());
    EXPECT_TRUE(flags.IsPerformanceMonitor());
    EXPECT_FALSE(flags.IsIgnoreAll());
    EXPECT_EQ(flags.GetSupportPaths(), (std::vector<CHmString>{"a", "b", "c"}));
    EXPECT_EQ(flags.GetScriptFile().qstring(), QStringLiteral("run.scr"));
    EXPECT_EQ(flags.GetDrawingArgumentIndex(), 11);
    // Still a batch run once the script is taken to be played.
    flags.ClearScriptFile();
    EXPECT_TRUE(flags.IsBatchRun());

    // The later of the two switches decides: -sa turns ignore-all off and -ia turns it on again.
    EXPECT_TRUE(CHmStartupSwitches({"orlix", "-sa", "-ia"}).IsIgnoreAll());
    // A flag: the drawing after it stays the drawing.
    CHmStartupSwitches recover({"orlix", "-b", "fix.scr", "-recover", "damaged.dxf"});
    EXPECT_TRUE(recover.IsRecover());
    EXPECT_EQ(recover.GetDrawingArgument().qstring(), QStringLiteral("damaged.dxf"));
}

TEST(StartupSwitches, ResolvesTheDrawingOnceAndReportsAMissingOneOnce)
{
    // The services are declared last and so destroyed first, before the application and the
    // recorder they were given.
    AppTest::FakeApplication application;
    AppTest::MessageRecorder messages;
    CHmSystemServicesImpl services(application);
    services.SetMessageBoxPresenter(messages.Presenter());

    const QString folder = OrlixTest::MakeFolder(QStringLiteral("switches"));
    const QString drawing = folder + QStringLiteral("/plan.dxf");
    QFile file(drawing);
    // Opening for writing creates the file; it stays empty, as the lookup needs only that it
    // exists.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    CHmStartupSwitches found({"orlix", drawing}, &services);
    EXPECT_EQ(found.GetDrawingFile().qstring(), drawing);
    EXPECT_TRUE(messages.requests.empty());

    const QString missing = folder + QStringLiteral("/gone.dxf");
    // The same missing path serves as script and as drawing, so the two messages below show that
    // each lookup reports for itself.
    CHmStartupSwitches lost({"orlix", "-b", missing, missing}, &services);
    EXPECT_TRUE(lost.GetDrawingFile().isEmpty());
    // Asked a second time on purpose: the result is still empty, and the count below stays at one
    // message.
    EXPECT_TRUE(lost.GetDrawingFile().isEmpty());
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].caption.qstring(), QStringLiteral("Error"));
    EXPECT_EQ(messages.requests[0].text.qstring(), QStringLiteral("Cannot find drawing %1.").arg(missing));
    EXPECT_TRUE(lost.GetScriptFile().isEmpty());
    ASSERT_EQ(messages.requests.size(), 2u);
    EXPECT_EQ(messages.requests[1].text.qstring(), QStringLiteral("Cannot find script %1").arg(missing));

    // Without the services the value is given back as it is.
    CHmStartupSwitches alone({"orlix", missing});
    EXPECT_EQ(alone.GetDrawingFile().qstring(), missing);
}

// A named script makes a batch run, found or not; the first drawing takes
// it once.
TEST(StartupSwitches, ANamedScriptMakesABatchRunAndIsTakenOnce)
{
    AppTest::FakeApplication application;
    AppTest::MessageRecorder messages;
    CHmSystemServicesImpl services(application);
    services.SetMessageBoxPresenter(messages.Presenter());
    const QString script = OrlixTest::MakeFolder(QStringLiteral("taken")) + QStringLiteral("/run.scr");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    CHmStartupSwitches none({"orlix", "plan.dxf"}, &services);
    EXPECT_FALSE(none.IsBatchRun());
    // An absent value means there is no script to take, which differs from the present but empty
    // one that a missing script gives further down.
    EXPECT_FALSE(none.TakeScriptFile().has_value());

    CHmStartupSwitches found({"orlix", "-b", script}, &services);
    EXPECT_TRUE(found.IsBatchRun());
    EXPECT_EQ(found.TakeScriptFile(), std::optional<CHmString>(CHmString(script)));
    EXPECT_FALSE(found.TakeScriptFile().has_value());
    // Taking the script also empties what GetScriptFile returns.
    EXPECT_TRUE(found.GetScriptFile().isEmpty());

    // The suffix makes a path that does not exist. The first take still yields a value, an empty
    // one, so a caller can tell that a script was named; the second yields none.
    CHmStartupSwitches lost({"orlix", "-m", script + QStringLiteral(".gone")}, &services);
    EXPECT_TRUE(lost.IsBatchRun());
    EXPECT_EQ(lost.TakeScriptFile(), std::optional<CHmString>(CHmString()));
    EXPECT_FALSE(lost.TakeScriptFile().has_value());

    // Clearing before the first take counts as taken.
    CHmStartupSwitches cleared({"orlix", "-b", script}, &services);
    cleared.ClearScriptFile();
    EXPECT_FALSE(cleared.TakeScriptFile().has_value());
}

TEST(StartupSwitches, OrlixArgsReplacesTheCommandLine)
{
    const QString drawing = AppTest::PrivateSample(QStringLiteral("orlixargs"));
    QProcess orlix;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORLIX_QUIT_AFTER_START"), QStringLiteral("1"));
    // The quotes keep the profile name and the drawing's path whole when the text is split, so p
    // gets "Work Place" as its single value.
    environment.insert(QStringLiteral("OrlixArgs"), QStringLiteral("-p \"Work Place\" \"%1\"").arg(drawing));
    orlix.setProcessEnvironment(environment);
    // The process arguments name a drawing that does not exist; they are not read.
    orlix.start(QStringLiteral(ORLIX_EXECUTABLE), {QStringLiteral("/nowhere/missing.dxf")});
    ASSERT_TRUE(orlix.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(orlix.readAllStandardError());
    EXPECT_EQ(orlix.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Orlix: opened ") + drawing)) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("missing.dxf"))) << errors.toStdString();
    // A profile that the switch p names but that does not exist is not made:
    // the run used, and saved, the current one.
    EXPECT_TRUE(AppTest::UserFiles(QStringLiteral("/Profiles/Work Place/profile.xml")).isEmpty());
    // The run has to leave some profile file, so the empty result above cannot come from a run
    // that saved none.
    EXPECT_FALSE(AppTest::UserFiles(QStringLiteral("/profile.xml")).isEmpty());
}

TEST(StartupSwitches, AScriptNamedAtStartRunsInTheFirstDrawing)
{
    // The script ends the run itself: nothing else would.
    const QString script = OrlixTest::MakeFolder(QStringLiteral("startscript")) + QStringLiteral("/end run.scr");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; ends the run\n_EXIT\n");
    // Closing writes out the buffered text before the program reads the script.
    file.close();

    const AppTest::ScriptRun run = AppTest::RunScriptThroughProgram(script, 60000);
    ASSERT_TRUE(run.finished) << "the script did not end the run";
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Orlix: new drawing"))) << run.errors.toStdString();
}

TEST(StartupSwitches, PerfmonPrintsTheStartupTimers)
{
    QProcess orlix;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORLIX_QUIT_AFTER_START"), QStringLiteral("1"));
    orlix.setProcessEnvironment(environment);
    // No drawing is named, so the switch must not be taken for one: the run has to start with a
    // new drawing.
    orlix.start(QStringLiteral(ORLIX_EXECUTABLE), {QStringLiteral("-perfmon")});
    ASSERT_TRUE(orlix.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(orlix.readAllStandardError());
    EXPECT_EQ(orlix.exitCode(), 0) << errors.toStdString();
    // A new drawing was open when the window closed.
    EXPECT_TRUE(errors.contains(QStringLiteral("Orlix: new drawing"))) << errors.toStdString();
    // Only the presence of each label is checked, not its order or time. The list reaches from
    // start-up to the release of the drawing library, so the timers must still be printed at the
    // end of the run.
    for (const char* label : {"main: startup", "main: application.initialize", "main: InitializeDWGDirect",
                              "main: pMainWindow", "main: pMainWindow->show", "main: MainFrameDestroyed",
                              "main: UninitializeDrawingLibrary"})
        EXPECT_TRUE(errors.contains(QLatin1String(label))) << label << "\n" << errors.toStdString();
}

} // namespace
