// Every kind of drawing another program writes, R12 to 2018: read, saved in
// its own version and in R12 and 2000, read back with the same entities, and
// read and audited by an independent reader (python3-ezdxf). Skipped where
// ezdxf is not installed.

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>


using namespace DbTest;

namespace {

// Reads each drawing of a generated folder, saves it in three versions, reads every saved copy
// back and compares the entity counts, then hands the copies to a Python script that checks them
// with another reader. A drawing or version that is refused is recorded and passed over, so one
// failure does not hide the rest. Each copy written adds one line to a list, and the script has to
// report that same number, so one that stops early cannot pass.
int total(const std::map<QString, int>& counts)
{
    int n = 0;
    for (const auto& c : counts)
        n += c.second;
    return n;
}

// Returns void because ASSERT_TRUE needs that. A failed open leaves only this function; the caller
// goes on with the test marked as failed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

} // namespace

TEST(DbDxfCorpusTest, EveryDrawingEzdxfWritesOpensSavesAndReadsBack)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    std::string why;
    const QString folder = makeEzdxfCorpus(python, QStringLiteral("dxf-corpus"), why);
    ASSERT_FALSE(folder.isEmpty()) << why;

    const QStringList files = QDir(folder).entryList({QStringLiteral("*.dxf")}, QDir::Files, QDir::Name);
    // A lower bound, so that a generator that writes few files or none does not let the loop pass
    // with little checked.
    ASSERT_GE(files.size(), 60);
    const QString saved = OrlixTest::MakeFolder(QStringLiteral("dxf-corpus-saved"));
    QStringList checks;
    struct Target
    {
        const char* suffix;
        OdDb::DwgVersion version;
    };
    const Target targets[] = {{"own", OdDb::kDHL_Unknown}, {"r12", OdDb::vAC1009}, {"2000", OdDb::vAC1015}};
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder + QLatin1Char('/') + name;
        OdDbDatabasePtr db;
        try {
            db = readDxf(readAll(path));
        } catch (const OdError& e) {
            ADD_FAILURE() << "refused: " << e.description().toStdString();
            continue;
        }
        // Counted before the first save, so the own-version and 2000 copies are compared with the
        // drawing as it was read.
        const std::map<QString, int> read = entityCounts(db);
        for (const Target& target : targets) {
            SCOPED_TRACE(target.suffix);
            QByteArray written;
            try {
                written = writeDxf(db, target.version);
            } catch (const OdError& e) {
                ADD_FAILURE() << "not saved: " << e.description().toStdString();
                continue;
            }
            OdDbDatabasePtr back;
            try {
                back = readDxf(written);
            } catch (const OdError& e) {
                ADD_FAILURE() << "the saved copy is refused: " << e.description().toStdString();
                continue;
            }
            const bool r12 = target.version == OdDb::vAC1009;
            // For R12 both sides are counted with the same flag, to compare like with like.
            const std::map<QString, int> expected = r12 ? entityCounts(db, true) : read;
            const std::map<QString, int> again = entityCounts(back, r12);
            EXPECT_EQ(describe(again), describe(expected));
            const QString out = saved + QLatin1Char('/') + QString(name).replace(QStringLiteral(".dxf"), QString())
                + QLatin1Char('_') + QLatin1String(target.suffix) + QStringLiteral(".dxf");
            writeFile(out, written);
            // The own-version and 2000 copies are checked against the source file, each under its
            // own word; the R12 copy is listed without the source, with the total number of
            // entities it must hold.
            if (target.version == OdDb::kDHL_Unknown)
                checks << QStringLiteral("same %1 %2").arg(path, out);
            else if (!r12)
                checks << QStringLiteral("like %1 %2").arg(path, out);
            else
                checks << QStringLiteral("reads %1 %2").arg(out).arg(total(entityCounts(back)));
        }
    }
    const QString listPath = saved + QStringLiteral("/checks.txt");
    writeFile(listPath, checks.join(QLatin1Char('\n')).toUtf8());
    QProcess check;
    // Puts the script's error output into the text shown when a check below fails.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(python, {dataPath(QStringLiteral("dxf/check_saved.py")), listPath});
    // Waits up to 600000 ms, ten minutes, for the whole list.
    ASSERT_TRUE(check.waitForFinished(600000));
    const QString output = QString::fromUtf8(check.readAll());
    EXPECT_EQ(check.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("checked %1").arg(checks.size()))) << output.toStdString();
}
