/*
 * Starts the built program as separate processes and checks which of them opens a drawing: the one
 * just started, or one already running on the same runtime folder. Instance wraps a process and
 * collects its standard error, where the tests look for what the program reports. Processes meet
 * through a socket in the runtime folder, so each test that starts them takes a folder of its own.
 * Where a second start is to meet a running instance, the test first waits for that instance's
 * "new drawing" line. Two tests check the socket's name and the folder's privacy directly, without
 * a process.
 */
#include "AppTestSupport.h"
#include "NamedPipe.h"
#include "TestEnvironment.h"
#include "app/CHmBatchRun.h"
#include "app/CHmSingleApplication.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {


// An instance of the program with a runtime folder of the test's own.
class Instance
{
public:
    Instance(const QString& runtime, bool quitAfterStart)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // The rest of the environment is the test's own, so a value set there would reach the
        // child. Removed first, the variable is present only if this instance asks for it;
        // otherwise an instance meant to stay would quit.
        environment.remove(QStringLiteral("ORLIX_QUIT_AFTER_START"));
        if (quitAfterStart)
            environment.insert(QStringLiteral("ORLIX_QUIT_AFTER_START"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        // waitForReadyRead watches only the current read channel, which is standard output by
        // default. Without this line WaitFor would not wake when a message arrives.
        m_process.setReadChannel(QProcess::StandardError);
    }
    ~Instance()
    {
        // A failed ASSERT leaves a test at once, with its processes still running. They are killed
        // rather than asked to end, so that a hanging one cannot outlive its test.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // The arguments go as a list and through no shell, so blanks, quotes and line breaks in a name
    // reach the program as they are.
    void Start(const QStringList& arguments) { m_process.start(QStringLiteral(ORLIX_EXECUTABLE), arguments); }
    // True once the process wrote the text to standard error.
    bool WaitFor(const QString& text, int milliseconds = 60000)
    {
        // One deadline covers the whole wait; output that does not hold the text does not start
        // the time anew.
        QDeadlineTimer deadline(milliseconds);
        while (!Errors().contains(text)) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return Errors().contains(text);
            // At least 1 ms is passed on: the time left may have run down to 0 since the check
            // above, and a negative value would wait without limit.
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        return true;
    }
    // Reading empties the process's buffer, so each piece is appended to what came before. A
    // message split over two reads is still found, one that came earlier satisfies WaitFor at
    // once, and a count covers the whole run.
    QString Errors()
    {
        m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_errors;
    }
    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
    QString m_errors;
};

// Leaves the folder with mode 0700, the mode the test of IsPrivateFolder expects to be accepted
// for the user's own folder.
QString RuntimeFolder(const char* name)
{
    const QString folder = OrlixTest::MakeFolder(QString::fromLatin1(name));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

// The plain form of the name, with the blank of the id as an underscore: user 1000 with
// /run/user/1000 gives /run/user/1000/orlix-1000-CAD_Application. It holds only while the folder's
// path is short enough for that form.
QString SocketPath(const QString& runtime)
{
    return QStringLiteral("%1/orlix-%2-CAD_Application").arg(runtime).arg(::getuid());
}

TEST(HandOver, TheSocketIsNamedInsideTheRuntimeFolderOrNowhere)
{
    // The plain name adds 27 characters, "/orlix-1000-CAD_Application", to the folder: 14 + 27 =
    // 41 here, well within the limit of 107.
    const QString shallow = QStringLiteral("/run/user/1000");
    // 86 characters: the plain name would make 113, but "/orlix-" ends at 93 and leaves 14 for a
    // short form.
    const QString deep = QStringLiteral("/work/") + QString(80, QLatin1Char('d'));
    // 106 characters: "/orlix-" alone would take the path to 113, so no name in this folder can
    // fit.
    const QString tooDeep = QStringLiteral("/work/") + QString(100, QLatin1Char('d'));
    const QString id = QStringLiteral("CAD Application");
    EXPECT_EQ(CHmSingleApplication::MakeServerName(shallow, 1000, id), shallow + QStringLiteral("/orlix-1000-CAD_Application"));
    // Too long for the plain name: a short one in the same folder, the same
    // for every start of the id, another for another id.
    const QString inDeep = CHmSingleApplication::MakeServerName(deep, 1000, id);
    EXPECT_TRUE(inDeep.startsWith(deep + QStringLiteral("/orlix-"))) << inDeep.toStdString();
    // A Unix socket address on Linux holds 108 bytes, the closing null included. The limit is in
    // bytes, hence the size of the encoded name and not of the QString.
    EXPECT_LE(QFile::encodeName(inDeep).size(), 107);
    EXPECT_EQ(inDeep, CHmSingleApplication::MakeServerName(deep, 1000, id));
    EXPECT_NE(inDeep, CHmSingleApplication::MakeServerName(deep, 1000, QStringLiteral("Other")));
    // Never another folder: no socket at all.
    EXPECT_EQ(CHmSingleApplication::MakeServerName(tooDeep, 1000, id), QString());
}

TEST(HandOver, OnlyAFolderOfTheUsersOwnThatNoOtherMayWriteIsPrivate)
{
    const QString base = OrlixTest::MakeFolder(QStringLiteral("private-folders"));
    const QString own = base + QStringLiteral("/own");
    const QString shared = base + QStringLiteral("/shared");
    const QString groupWritable = base + QStringLiteral("/group");
    const QString link = base + QStringLiteral("/link");
    const QString file = base + QStringLiteral("/file");
    // The modes are set by chmod afterwards, since the mode a folder is created with depends on
    // the umask of whoever runs the test.
    for (const QString& folder : {own, shared, groupWritable})
        ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(own).constData(), 0700);
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    ::chmod(QFile::encodeName(groupWritable).constData(), 0770);
    // The link leads to the folder that is accepted under its own name, so its refusal below is
    // due to the link alone.
    ASSERT_TRUE(QFile::link(own, link));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Case
    {
        QString folder;
        uint user;
        bool privateFolder;
    };
    // Asking for user id + 1 makes the test's own folder a stranger's, without the rights a change
    // of owner would need. The mode 01777 folder shows that the sticky bit does not make up for
    // write access by others.
    const Case cases[] = {
        {own, ::getuid(), true},
        {own, ::getuid() + 1, false},
        {shared, ::getuid(), false},
        {groupWritable, ::getuid(), false},
        {link, ::getuid(), false},
        {file, ::getuid(), false},
        {base + QStringLiteral("/missing"), ::getuid(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHmSingleApplication::IsPrivateFolder(c.folder, c.user), c.privateFolder) << c.folder.toStdString();
}

TEST(HandOver, ASecondStartWithADrawingHandsItToTheRunningInstance)
{
    const QString runtime = RuntimeFolder("runtime-handover");
    // Left over from a run that ended without cleaning up.
    QFile leftOver(SocketPath(runtime));
    // An ordinary file now occupies the path the first instance wants to listen on. The hand-over
    // below works only if that instance gets it out of the way.
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();

    Instance first(runtime, false);
    first.Start({});
    ASSERT_TRUE(first.WaitFor(QStringLiteral("Orlix: new drawing"))) << first.Errors().toStdString();

    const QString kSample = AppTest::PrivateSample(QStringLiteral("handover-sample"));
    Instance second(runtime, false);
    second.Start({kSample});
    // The second instance was not told to quit after its start, so ending by itself already shows
    // that it did not stay as an instance of its own.
    ASSERT_TRUE(second.Process().waitForFinished(30000));
    EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.Process().exitCode(), 0);
    EXPECT_TRUE(second.Errors().contains(QStringLiteral("handed %1 over").arg(kSample))) << second.Errors().toStdString();
    EXPECT_FALSE(second.Errors().contains(QStringLiteral("Orlix: opened")));

    EXPECT_TRUE(first.WaitFor(QStringLiteral("Orlix: opened ") + kSample)) << first.Errors().toStdString();
    // A termination request ends the first instance as its close box would.
    first.Process().terminate();
    ASSERT_TRUE(first.Process().waitForFinished(30000));
    // A process that SIGTERM simply killed would be reported as CrashExit. NormalExit with code 0
    // means the program took the request and closed down itself.
    EXPECT_EQ(first.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.Process().exitCode(), 0) << first.Errors().toStdString();
    EXPECT_FALSE(QFile::exists(SocketPath(runtime)));
}

// Starts with drawings at the same moment, none running yet, make one
// instance: a start that found nobody listening keeps the others waiting
// until it listens, so none of them misses it and runs as a second instance.
TEST(HandOver, StartsAtOnceWithDrawingsMakeOneInstanceThatOpensThemAll)
{
    const QString runtime = RuntimeFolder("runtime-at-once");
    const QString sample = AppTest::PrivateSample(QStringLiteral("at-once-sample"));
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("at-once"));
    constexpr int kStarts = 3;
    std::vector<QString> drawings;
    std::vector<std::unique_ptr<Instance>> starts;
    for (int i = 0; i < kStarts; ++i) {
        drawings.push_back(folder + QStringLiteral("/drawing%1.dxf").arg(i));
        // Each start gets a copy under its own name, so that the "opened" lines can be told apart.
        ASSERT_TRUE(QFile::copy(sample, drawings.back()));
        starts.push_back(std::make_unique<Instance>(runtime, false));
    }
    // Started in a loop of its own, after all copying is done, to bring the starts as close
    // together as possible.
    for (int i = 0; i < kStarts; ++i)
        starts[size_t(i)]->Start({drawings[size_t(i)]});

    // All but one hand their drawing over and end.
    QDeadlineTimer deadline(60000);
    const auto running = [&] {
        int count = 0;
        for (const auto& start : starts)
            count += start->Process().state() != QProcess::NotRunning ? 1 : 0;
        return count;
    };
    // No event loop runs here, so state() changes only inside a wait call. The short waits give
    // each process its turn; a long one could be spent entirely on the instance that stays.
    while (running() > 1 && !deadline.hasExpired())
        for (const auto& start : starts)
            start->Process().waitForFinished(50);
    // Two left would mean a second instance, and with none left the pointer below would stay null.
    ASSERT_EQ(running(), 1);
    Instance* instance = nullptr;
    for (const auto& start : starts) {
        if (start->Process().state() != QProcess::NotRunning) {
            instance = start.get();
            continue;
        }
        EXPECT_EQ(start->Process().exitCode(), 0) << start->Errors().toStdString();
        EXPECT_TRUE(start->Errors().contains(QStringLiteral("handed"))) << start->Errors().toStdString();
        EXPECT_FALSE(start->Errors().contains(QStringLiteral("Orlix: opened"))) << start->Errors().toStdString();
    }
    // Which start wins is open, so all three names are expected of the one that stayed: its own
    // drawing and the two handed to it, in whatever order they came.
    for (const QString& drawing : drawings) {
        EXPECT_TRUE(instance->WaitFor(QStringLiteral("Orlix: opened ") + drawing))
            << drawing.toStdString() << "\n" << instance->Errors().toStdString();
    }

    instance->Process().terminate();
    ASSERT_TRUE(instance->Process().waitForFinished(30000));
    EXPECT_EQ(instance->Process().exitCode(), 0) << instance->Errors().toStdString();
    EXPECT_FALSE(QFile::exists(SocketPath(runtime)));
}

TEST(HandOver, AStartWithoutADrawingRunsAsItsOwnInstance)
{
    const QString runtime = RuntimeFolder("runtime-own");
    Instance first(runtime, false);
    first.Start({});
    ASSERT_TRUE(first.WaitFor(QStringLiteral("Orlix: new drawing"))) << first.Errors().toStdString();

    // It shares the runtime folder and could reach the first instance; only the missing drawing
    // keeps it apart. It must be told to quit, as nothing else would end it.
    Instance second(runtime, true);
    second.Start({});
    ASSERT_TRUE(second.Process().waitForFinished(60000));
    EXPECT_EQ(second.Process().exitCode(), 0);
    EXPECT_TRUE(second.Errors().contains(QStringLiteral("Orlix: new drawing"))) << second.Errors().toStdString();

    first.Process().terminate();
    ASSERT_TRUE(first.Process().waitForFinished(30000));
    EXPECT_EQ(first.Process().exitCode(), 0);
    // Still one: the second start did not make the running instance create another drawing.
    EXPECT_EQ(first.Errors().count(QStringLiteral("Orlix: new drawing")), 1);
}

TEST(HandOver, WithNoRunningInstanceTheDrawingOpensHere)
{
    const QString runtime = RuntimeFolder("runtime-alone");
    const QString kSample = AppTest::PrivateSample(QStringLiteral("alone-sample"));
    Instance alone(runtime, true);
    alone.Start({kSample});
    ASSERT_TRUE(alone.Process().waitForFinished(60000));
    EXPECT_EQ(alone.Process().exitCode(), 0);
    EXPECT_TRUE(alone.Errors().contains(QStringLiteral("Orlix: opened ") + kSample)) << alone.Errors().toStdString();
}

// What a second start hands over arrives name for name: blanks, line breaks
// and quotes included. What is no drawing (a named pipe, a text file, a
// folder) is only reported, and the running instance goes on answering.
TEST(HandOver, EveryNameArrivesExactlyAndWhatIsNoDrawingIsOnlyReported)
{
    const QString runtime = RuntimeFolder("runtime-names");
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("handover-names"));
    // The pipe and the text file both end in .dxf, so their refusal must come from what they are
    // and not from their suffix.
    const QString pipe = OrlixTest::MakeNamedPipe(QStringLiteral("handover-pipe"), QStringLiteral("pipe.dxf"));
    ASSERT_FALSE(pipe.isEmpty());
    const QString text = folder + QStringLiteral("/notes.dxf");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just some notes\n");
    }
    const QString sample = AppTest::PrivateSample(QStringLiteral("handover-names-sample"));
    // Names the quoted form lost or split: two blanks, a line break, quotes.
    const QString drawings[] = {
        folder + QStringLiteral("/a  b.dxf"),
        folder + QStringLiteral("/line\nbreak.dxf"),
        folder + QStringLiteral("/x\" \"y.dxf"),
    };
    for (const QString& drawing : drawings)
        ASSERT_TRUE(QFile::copy(sample, drawing)) << drawing.toStdString();

    Instance first(runtime, false);
    first.Start({});
    ASSERT_TRUE(first.WaitFor(QStringLiteral("Orlix: new drawing"))) << first.Errors().toStdString();

    // Code 0 and "handed" are expected for the refused names too: the second start only passes the
    // name on, and the running instance judges it.
    const auto handOver = [&](const QString& name) {
        Instance second(runtime, false);
        second.Start({name});
        EXPECT_TRUE(second.Process().waitForFinished(30000)) << name.toStdString();
        EXPECT_EQ(second.Process().exitCode(), 0) << second.Errors().toStdString();
        EXPECT_TRUE(second.Errors().contains(QStringLiteral("handed"))) << second.Errors().toStdString();
    };
    struct Refused
    {
        QString name;
        const char* told;
    };
    // The messages differ from one another because WaitFor searches everything written so far; a
    // repeated one would be found from the case before.
    const Refused refused[] = {
        {pipe, "not a regular file"},
        {folder, "is a folder"},
        {text, "The file is not a DXF drawing."},
    };
    for (const Refused& r : refused) {
        handOver(r.name);
        EXPECT_TRUE(first.WaitFor(QLatin1String(r.told), 30000)) << r.name.toStdString() << "\n"
                                                                 << first.Errors().toStdString();
    }
    // These come after the refusals on purpose: each drawing that opens also shows that the
    // instance still answers.
    for (const QString& drawing : drawings) {
        handOver(drawing);
        EXPECT_TRUE(first.WaitFor(QStringLiteral("Orlix: opened ") + drawing, 30000))
            << drawing.toStdString() << "\n" << first.Errors().toStdString();
    }
    // Nothing stood in for what did not open.
    EXPECT_EQ(first.Errors().count(QStringLiteral("Orlix: new drawing")), 1) << first.Errors().toStdString();
    EXPECT_FALSE(first.Errors().contains(QStringLiteral("Orlix: opened ") + pipe));

    first.Process().terminate();
    ASSERT_TRUE(first.Process().waitForFinished(30000));
    EXPECT_EQ(first.Process().exitCode(), 0) << first.Errors().toStdString();
}

// A named pipe named at start, as the drawing or as the script, is refused
// and the start goes on; the process ends as asked, without waiting on it.
// A batch run whose script could not be read has failed, quitting once
// started or not.
TEST(HandOver, APipeNamedAtStartIsRefusedAndTheStartGoesOn)
{
    const QString pipe = OrlixTest::MakeNamedPipe(QStringLiteral("start-pipe"), QStringLiteral("pipe.scr"));
    ASSERT_FALSE(pipe.isEmpty());
    struct Start
    {
        QStringList arguments;
        // Told on standard error; a script's refusal goes to the command line.
        const char* told;
        int exitCode;
    };
    // /dev/zero never ends, so a start that tried to read the whole script would not come back.
    // The batch runs have no text to look for on standard error; their exit code tells the
    // refusal.
    const Start starts[] = {
        {{pipe}, "not a regular file", 0},
        {{QStringLiteral("-b"), pipe}, nullptr, CHmBatchRun::kExitScriptFailed},
        {{QStringLiteral("-b"), QStringLiteral("/dev/zero")}, nullptr, CHmBatchRun::kExitScriptFailed},
    };
    const QString runtime = RuntimeFolder("runtime-start-pipe");
    for (const Start& start : starts) {
        const QStringList& arguments = start.arguments;
        Instance alone(runtime, true);
        alone.Start(arguments);
        // Only recorded, not asserted, so that a start stuck on the pipe can be released below
        // before the next case.
        const bool finished = alone.Process().waitForFinished(60000);
        EXPECT_TRUE(finished) << arguments.join(u' ').toStdString() << ": the start waited";
        if (!finished) {
            // Let the blocked open go on, so the process can be ended.
            QFile partner(pipe);
            partner.open(QIODevice::WriteOnly);
            continue;
        }
        EXPECT_EQ(alone.Process().exitCode(), start.exitCode) << alone.Errors().toStdString();
        if (start.told) {
            EXPECT_TRUE(alone.Errors().contains(QLatin1String(start.told))) << alone.Errors().toStdString();
        }
        // Expected of the failed batch runs as well: the refused script does not stop the start
        // from reaching its new drawing.
        EXPECT_TRUE(alone.Errors().contains(QStringLiteral("Orlix: new drawing"))) << alone.Errors().toStdString();
    }
}

} // namespace
