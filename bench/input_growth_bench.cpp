// Times the program on inputs that grow, each from outside, in a process of
// its own, so that an older build (ORLIX_BENCH_PROGRAM) is timed by the same
// program in turn with the new one:
//
// - attached drawings that fan out: fifteen drawings, each attaching the next
//   twice, opened at several levels (the top one has 2^14 ways down to the
//   last); and one drawing attaching one small file 2 000 times;
// - PLINE of 1 000, 2 000 and 4 000 points from a batch script;
// - one automation call (AddLightWeightPolyline, over a private session bus)
//   of 40 000, 200 000 and 1 000 000 vertices.
//
// Every figure is the run's seconds less those of the same run on a plain
// drawing (start-up and quit); a run that passes the cap (--cap seconds,
// 60 unless told) is stopped and shown as more than the cap, and the larger
// inputs of its kind are left out.
//
//   input_growth_bench [--cap S] [--folder F]

#include "BenchProcess.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#ifndef ORLIX_EXECUTABLE
// Used only when the build does not define the macro; main hands it to BenchProgram.
#define ORLIX_EXECUTABLE "orlix"
#endif

namespace {

// Seconds, set by --cap. Run and ServedProgram::Call derive their time limits from it, and Print
// shows it for a run that was stopped.
double g_cap = 60.0;

// A drawing with a line, attaching each (block name, file) given once at the origin.
void WriteAttaching(const QString& path, const std::vector<std::pair<QString, QString>>& references)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbSymbolTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    for (const auto& [name, file] : references) {
        // The block has to be in the table first: add returns the id that the reference below
        // points to, and the path is then written on the block's own BLOCK entity.
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OdString(name));
        const OdDbObjectId id = blocks->add(block.get());
        // As XATTACH marks the block: flag 4 and the path on its BLOCK entity.
        OdDbObjectPtr begin = block->blockBeginId().safeOpenObject(OdDb::kForWrite);
        begin->assertWriteEnabled();
        OdDxfGroupList& groups = begin->groupsForWrite();
        bool flagged = false, named = false;
        // Only the first group 70 and the first group 1 are replaced, in place. Or-ing in the 4
        // keeps flags already set, so a 2 becomes 6. Whichever group is absent is appended after
        // the loop.
        for (OdDxfGroup& g : groups) {
            if (g.code() == 70 && !flagged) {
                g = OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, g.toInt() | 4);
                flagged = true;
            } else if (g.code() == 1 && !named) {
                g = OdDxfGroup::fromString(1, file);
                named = true;
            }
        }
        if (!flagged)
            groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 4));
        if (!named)
            groups.push_back(OdDxfGroup::fromString(1, file));
        OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
        reference->setBlockTableRecord(id);
        model->appendOdDbEntity(reference);
    }
    // Every drawing gets this line, so one without references, such as plain.dxf or the last of
    // the fan, still has something in model space.
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(1, 1, 0));
    model->appendOdDbEntity(line);
    db->writeFile(OdString(path), OdDb::kDxf, OdDb::vAC1027);
}

void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// Seconds of the run, or a negative number when it passed the cap (stopped)
// or failed.
double Run(const QString& program, const QString& home, const QStringList& arguments, bool* capped = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = BenchFreshEnvironment(home);
    environment.remove(QStringLiteral("ORLIX_QUIT_AFTER_START"));
    process.setProcessEnvironment(environment);
    // The program's error messages come through to the bench's own standard error, while its
    // standard output is dropped so that it does not mix with the table of figures.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // The limit is the cap plus 20 seconds, in milliseconds: 80 000 for the default of 60. The
    // result is also false when the program could not be started, so that case returns a negative
    // number too.
    const bool finished = process.waitForFinished(int(g_cap * 1000) + 20000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (capped)
        *capped = !finished;
    if (!finished) {
        // Waiting again after the kill reaps the process before the QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        return -1.0;
    }
    return seconds;
}

void Print(const char* what, double seconds, double base)
{
    // A negative time is the mark for a run without a figure. Otherwise the base is taken off and
    // the result held at zero, since a quick run may beat the plain one by chance: 1.95 s against
    // a base of 2.00 s prints 0.00. Callers that time only the work itself pass a base of 0.
    if (seconds < 0)
        std::printf("  %-44s > %.0f s (stopped)\n", what, g_cap);
    else
        std::printf("  %-44s %8.2f s\n", what, std::max(0.0, seconds - base));
    // Runs may take a minute or more, so each row is pushed out as soon as it is known, even into
    // a pipe.
    std::fflush(stdout);
}

// Writes fan0.dxf to fan14.dxf, where each drawing but the last attaches the next under two block
// names (fan3 has L3A and L3B, both naming fan4.dxf), then times opening the chain from several
// starting points. It needs exit.scr in the folder, which main writes beforehand.
void FanOut(const QString& program, const QString& folder, double base)
{
    std::printf("Attached drawings that fan out (each attaching the next twice):\n");
    const int count = 15;
    for (int i = 0; i < count; ++i) {
        std::vector<std::pair<QString, QString>> references;
        if (i + 1 < count)
            for (const char* side : {"A", "B"})
                references.emplace_back(QStringLiteral("L%1%2").arg(i).arg(QLatin1String(side)),
                                        QStringLiteral("fan%1.dxf").arg(i + 1));
        WriteAttaching(folder + QStringLiteral("/fan%1.dxf").arg(i), references);
    }
    const QString exitScript = folder + QStringLiteral("/exit.scr");
    // Goes from the shallowest start to the deepest, so that the break leaves out only larger
    // inputs. Starting at fan10 there are 4 levels below and 2^4 = 16 ways to the last drawing; at
    // fan0 there are 14 levels and 16 384 ways.
    for (int top : {10, 8, 6, 4, 3, 2, 1, 0}) {
        const int below = count - 1 - top;
        const QByteArray what = QStringLiteral("fan%1.dxf (%2 levels, 2^%2 ways)").arg(top).arg(below).toUtf8();
        const double seconds = Run(program, folder + QStringLiteral("/home"),
                                   {QStringLiteral("-b"), exitScript, folder + QStringLiteral("/fan%1.dxf").arg(top)});
        Print(what.constData(), seconds, base);
        if (seconds < 0)
            break;
    }
    // Grows the number of references instead of the depth: 2 000 differently named blocks all name
    // fan14.dxf, which attaches nothing itself. This run is made even when the loop above stopped
    // early.
    std::vector<std::pair<QString, QString>> many;
    for (int i = 0; i < 2000; ++i)
        many.emplace_back(QStringLiteral("R%1").arg(i), QStringLiteral("fan14.dxf"));
    WriteAttaching(folder + QStringLiteral("/many.dxf"), many);
    Print("2 000 references to one file", Run(program, folder + QStringLiteral("/home"),
                                                {QStringLiteral("-b"), exitScript, folder + QStringLiteral("/many.dxf")}),
          base);
}

void ScriptedPline(const QString& program, const QString& folder, double base)
{
    std::printf("PLINE from a batch script:\n");
    for (int points : {1000, 2000, 4000}) {
        // The points zigzag along rows of 100, three units apart, with rows five units apart:
        // point 101 is 3,6 and point 250 is 150,10. No two points coincide.
        QByteArray script = "_PLINE\n";
        for (int i = 0; i < points; ++i)
            script += QByteArray::number(i % 100 * 3) + ',' + QByteArray::number(i / 100 * 5 + (i % 2)) + '\n';
        // The empty line ends PLINE, and _EXIT then quits the program so that the run finishes by
        // itself.
        script += "\n_EXIT\n";
        const QString path = folder + QStringLiteral("/pline%1.scr").arg(points);
        WriteText(path, script);
        const QByteArray what = QStringLiteral("%1 points").arg(points).toUtf8();
        const double seconds = Run(program, folder + QStringLiteral("/home"), {QStringLiteral("-b"), path});
        Print(what.constData(), seconds, base);
        if (seconds < 0)
            break;
    }
}

// The automation server of a program on a private bus.
class ServedProgram
{
public:
    // Starts a bus, then the program on it, then connects and waits for the program's service
    // name. A failure does not throw: callers must ask Ready before they use Get or Call.
    ServedProgram(const QString& program, const QString& home)
    {
        m_bus.setProgram(QStringLiteral("dbus-daemon"));
        // With --nofork the daemon stays the child that m_bus holds, so the destructor's kill
        // reaches it. The address is printed to standard output, where the constructor reads it as
        // the first line.
        m_bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_bus.start();
        // Leaving here keeps m_connection null, which Ready and the destructor both check for.
        if (!m_bus.waitForReadyRead(10000))
            return;
        m_address = QString::fromLatin1(m_bus.readLine().trimmed());
        QProcessEnvironment environment = BenchFreshEnvironment(home);
        environment.remove(QStringLiteral("ORLIX_QUIT_AFTER_START"));
        // Points the program at the private bus, so it registers there and not on the user's
        // session.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_program.setProcessEnvironment(environment);
        m_program.setStandardOutputFile(QProcess::nullDevice());
        m_program.setStandardErrorFile(QProcess::nullDevice());
        m_program.start(program, QStringList());
        m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, QStringLiteral("bench")));
        QElapsedTimer waited;
        waited.start();
        // Asks every 50 ms for up to a minute. Running out of time ends the loop quietly, and
        // Ready then reports false.
        while (waited.elapsed() < 60000 && !m_connection->interface()->isServiceRegistered(kName).value())
            QThread::msleep(50);
    }
    ~ServedProgram()
    {
        // Qt keeps connections by name for the whole process. Without this, the next object asking
        // for "bench" would be given the old connection, to a bus that is gone.
        if (m_connection)
            QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
        // The program goes before the bus it is connected to.
        m_program.kill();
        m_program.waitForFinished();
        m_bus.kill();
        m_bus.waitForFinished();
    }
    bool Ready() const { return m_connection && m_connection->interface()->isServiceRegistered(kName).value(); }

    QVariant Get(const QString& path, const QString& member)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kName, path, kDispatch, QStringLiteral("Get"));
        call << member;
        const QDBusMessage reply = m_connection->call(call, QDBus::Block, 60000);
        // A reply without arguments gives an invalid QVariant, which turns into an empty string in
        // the callers.
        return reply.arguments().isEmpty() ? QVariant() : Unwrapped(reply.arguments().front());
    }
    // Seconds of the call; negative when it failed or passed the cap.
    double Call(const QString& path, const QString& member, const QVariant& argument)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kName, path, kDispatch, QStringLiteral("Call"));
        // The member's arguments travel as a list of variants, here always a list of one.
        call << member << QVariant::fromValue(QList<QDBusVariant>{QDBusVariant(argument)});
        QElapsedTimer timer;
        timer.start();
        // The message is marshalled when it is sent, so packing the argument is part of the time.
        // Passing the cap also comes back as an error message, so it takes the same path as a
        // refused call.
        const QDBusMessage reply = m_connection->call(call, QDBus::Block, int(g_cap * 1000));
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (reply.type() == QDBusMessage::ErrorMessage) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(reply.errorName()), qPrintable(reply.errorMessage()));
            return -1.0;
        }
        return seconds;
    }

private:
    // Peels off variants nested to any depth and turns an object path into a plain string, so that
    // what Get returns can serve as the path of the next call.
    static QVariant Unwrapped(const QVariant& value)
    {
        if (value.canConvert<QDBusVariant>())
            return Unwrapped(value.value<QDBusVariant>().variant());
        if (value.canConvert<QDBusObjectPath>())
            return value.value<QDBusObjectPath>().path();
        return value;
    }

    static inline const QString kName = QStringLiteral("TRIV_AC_X.CadApplication");
    static inline const QString kDispatch = QStringLiteral("TRIV_AC_X.Dispatch");
    QProcess m_bus;
    QProcess m_program;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_connection;
};

void AutomationPolyline(const QString& program, const QString& folder)
{
    std::printf("One automation call, AddLightWeightPolyline:\n");
    // QtDBus can only marshal this list type once it is registered, so this comes before the first
    // Call.
    qDBusRegisterMetaType<QList<QDBusVariant>>();
    for (int vertices : {40000, 200000, 1000000}) {
        // A fresh bus and program for each size, so no earlier polyline is in the drawing. Their
        // start-up is not in the figure, because Call times only itself.
        ServedProgram served(program, folder + QStringLiteral("/home"));
        if (!served.Ready()) {
            std::printf("  the program's automation server did not come up\n");
            return;
        }
        const QString document = served.Get(QStringLiteral("/Application"), QStringLiteral("ActiveDocument")).toString();
        const QString space = served.Get(document, QStringLiteral("ModelSpace")).toString();
        // Flat x, y pairs, two numbers a vertex: 1 000 000 vertices make 2 000 000 doubles, or 16
        // MB. Vertex 1234 lies at 234,1.
        QList<double> coordinates;
        coordinates.reserve(vertices * 2);
        for (int i = 0; i < vertices; ++i)
            coordinates << double(i % 1000) << double(i / 1000);
        const double seconds = served.Call(space, QStringLiteral("AddLightWeightPolyline"), QVariant::fromValue(coordinates));
        const QByteArray what = QStringLiteral("%1 vertices").arg(vertices).toUtf8();
        Print(what.constData(), seconds, 0.0);
        if (seconds < 0)
            break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QString folder = QDir::tempPath() + QStringLiteral("/orlix-input-growth-bench");
    const QStringList arguments = application.arguments();
    // An option counts only with a value after it; one standing last is passed over.
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--cap"))
            g_cap = arguments[++i].toDouble();
        else if (arguments[i] == QLatin1String("--folder"))
            folder = arguments[++i];
    }
    // Everything already in the folder is deleted, also when --folder names it, so the drawings,
    // scripts and home are those of this run.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString program = BenchProgram(ORLIX_EXECUTABLE);
    std::printf("Program: %s\n", qPrintable(program));

    // Both files must exist before the base run, and FanOut uses the same exit script again.
    WriteText(folder + QStringLiteral("/exit.scr"), "_EXIT\n");
    WriteAttaching(folder + QStringLiteral("/plain.dxf"), {});
    // Runs the same way as FanOut's drawings, with -b, the exit script and a file, so taking it
    // off leaves the cost of the attachments.
    const double base = Run(program, folder + QStringLiteral("/home"),
                            {QStringLiteral("-b"), folder + QStringLiteral("/exit.scr"), folder + QStringLiteral("/plain.dxf")});
    std::printf("Start-up and quit on a plain drawing: %.2f s (taken off the figures of runs)\n", base);

    FanOut(program, folder, base);
    ScriptedPline(program, folder, base);
    AutomationPolyline(program, folder);
    return 0;
}
