// The four drawing-library hooks: installed and removed as a set, the
// database hook's kept state and answers, and the exception log.
#include "TestEnvironment.h"

#include "host/CHmDbExtensionImpl.h"
#include "host/CHmDbExtensionImplHooks.h"
#include "host/CHmRootExtensionImpl.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdError.h"
#include "kernel/CHmUtils.h"
#include "settings/CHmUserFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Checks the hooks handed to the drawing library: their installation and removal as a set, the
// values and answers of the database hook, and the file that receives exception reports. The
// install test works through the global getters, while the next two tests build a database hook on
// the stack and call it directly. The log tests share a fixture whose mode is read through a
// callback, so a test switches logging by assigning a field and then judges the result by the
// file's text or size. The last test builds a log without naming a folder, to learn the default
// place.
TEST(HookInstall, AllFourComeAndGoTogether)
{
    // The second round installs after a removal. Round one leaves the counter at 1, so reading 0
    // again shows that no state is carried over from the removed hook.
    for (int round = 0; round < 2; ++round) {
        InstallHmHooks();
        EXPECT_NE(GetHmDbExtension(), nullptr);
        EXPECT_NE(GetHmGeExtension(), nullptr);
        EXPECT_NE(GetHmDbRootExtension(), nullptr);
        EXPECT_NE(GetHmRootExtension(), nullptr);
        EXPECT_EQ(GetHmDbExtension(), GetHmDbExtensionImpl());
        EXPECT_EQ(GetHmDbExtensionImpl()->GetLibraryCounter(), 0);
        GetHmDbExtensionImpl()->IncrementLibraryCounter();
        RemoveHmHooks();
        EXPECT_EQ(GetHmDbExtension(), nullptr);
        EXPECT_EQ(GetHmGeExtension(), nullptr);
        EXPECT_EQ(GetHmDbRootExtension(), nullptr);
        EXPECT_EQ(GetHmRootExtension(), nullptr);
        EXPECT_EQ(GetHmDbExtensionImpl(), nullptr);
    }
    // Without hooks the library still measures what it knows and objects
    // still change: nothing dangles.
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true, OdDb::kMetric);
    OdDbObjectPtr layer = db->getLayerZeroId().safeOpenObject(OdDb::kForWrite);
    layer->assertWriteEnabled();
}

TEST(HookInstall, DatabaseHookKeepsTheLibrarysState)
{
    CHmDbExtensionImpl hook;
    EXPECT_FALSE(hook.GetLibraryFlag1());
    EXPECT_FALSE(hook.GetSnapshotExtentsFlag());
    hook.SetLibraryFlag1(true);
    hook.SetLibraryFlag2(true);
    hook.SetSnapshotExtentsFlag(true);
    // These two getters return references, so the assignment writes into the hook itself, and the
    // later calls read the stored values back.
    hook.GetSavingFlag() = true;
    hook.GetSavingFileName() = OdString("/tmp/a.dwg");
    hook.IncrementLibraryCounter();
    hook.IncrementLibraryCounter();
    EXPECT_TRUE(hook.GetLibraryFlag1());
    EXPECT_TRUE(hook.GetLibraryFlag2());
    EXPECT_TRUE(hook.GetSnapshotExtentsFlag());
    EXPECT_TRUE(hook.GetSavingFlag());
    EXPECT_EQ(hook.GetSavingFileName(), OdString("/tmp/a.dwg"));
    EXPECT_EQ(hook.GetLibraryCounter(), 2);
    hook.ResetLibraryCounter();
    EXPECT_EQ(hook.GetLibraryCounter(), 0);
}

TEST(HookInstall, DatabaseHookAnswers)
{
    CHmDbExtensionImpl hook;
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true, OdDb::kMetric);

    // Filled beforehand so that the check for an empty name proves the call clears its output even
    // when it answers false.
    OdString name("kept");
    EXPECT_FALSE(hook.GetDatabaseFileName(db.get(), name)) << "a new drawing has no file";
    EXPECT_TRUE(name.isEmpty());

    // The named-objects dictionary's entries must survive a purge, every
    // occurrence of them.
    OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject();
    OdDbDictionaryIteratorPtr it = named->newIterator();
    ASSERT_FALSE(it->done());
    const OdDbObjectId kept = it->objectId();
    const OdDbObjectId purgeable = db->getLayerZeroId();
    OdArray<OdDbObjectId> ids;
    ids.push_back(kept);
    ids.push_back(purgeable);
    ids.push_back(kept);
    // The result does not tell whether anything was removed: the array shrinks from {kept,
    // purgeable, kept} to {purgeable} while the call answers false.
    EXPECT_FALSE(hook.ExcludeKeptObjectIds(db.get(), ids));
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], purgeable);

    const QString fonts = QDir::cleanPath(CHmUtils::applicationDirPath().qstring() + QStringLiteral("/../Fonts"));
    EXPECT_EQ(hook.GetFontsFolder().qString(), fonts);

    EXPECT_TRUE(hook.GetLayoutActiveViewport(db.get(), true).isNull()) << "no view without a document";
    EXPECT_EQ(hook.ForwardToPlotSettingsValidatorEx(nullptr, nullptr, 0), eNotImplementedYet);
}

class ExceptionLog : public ::testing::Test
{
protected:
    QString Read() const
    {
        QFile file(log.LogFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The order of these fields matters. Members are built in the order they are declared, and the
    // log takes the folder as it is built, so the folder must come before it.
    int32_t debugMode = CHmRootExtensionImpl::kLogExceptionsBit;
    QString folder = OrlixTest::MakeFolder(QStringLiteral("exception-log"));
    CHmRootExtensionImpl log{[this] { return debugMode; }, folder, 300};
    const OdString message{QStringLiteral("Zugriff verweigert: Äpfel")};
    const OdString line{QStringLiteral("12")};
};

TEST_F(ExceptionLog, OneUtf8RecordPerReportWhenTheBitIsSet)
{
    log.LogException(&message, nullptr, &line);
    const QString text = Read();
    ASSERT_TRUE(text.endsWith(QStringLiteral("\tLine 12\tZugriff verweigert: Äpfel\n"))) << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('\n')), 1);
    EXPECT_FALSE(text.startsWith(QLatin1Char('\t'))) << "the record starts with the date and time";

    const OdString file(QStringLiteral("db.cpp"));
    log.LogException(&message, &file, nullptr);
    EXPECT_TRUE(Read().endsWith(QStringLiteral("\tFile db.cpp\tZugriff verweigert: Äpfel\n")));

    const qint64 size = QFileInfo(log.LogFilePath()).size();
    // 63 sets the six bits below 64 and leaves 64 itself clear, so a check for any nonzero mode
    // would wrongly write here.
    for (int32_t mode : {0, 63}) {
        debugMode = mode;
        log.LogException(&message, nullptr, &line);
        EXPECT_EQ(QFileInfo(log.LogFilePath()).size(), size) << "DEBUGMODE " << mode;
    }
    debugMode = 64;
    // Logging is on again, so the unchanged size now comes from the null message and the success
    // code, not from the mode.
    log.LogException(nullptr, nullptr, &line);
    const OdError success(eOk);
    log.ReportError(&success, nullptr, nullptr);
    EXPECT_EQ(QFileInfo(log.LogFilePath()).size(), size);
    const OdError failure(eInvalidInput);
    log.ReportError(&failure, nullptr, nullptr);
    EXPECT_GT(QFileInfo(log.LogFilePath()).size(), size);
}

TEST_F(ExceptionLog, NeverGrowsPastItsCap)
{
    // One record takes at least 36 bytes even without its date: 9 for the line field with its
    // tabs, 26 for the message in UTF-8 and 1 for the newline. Forty would need 1440 bytes, far
    // beyond the cap of 300.
    for (int i = 0; i < 40; ++i) {
        log.LogException(&message, nullptr, &line);
        ASSERT_LE(QFileInfo(log.LogFilePath()).size(), 300);
    }
    EXPECT_TRUE(Read().endsWith(QStringLiteral("Äpfel\n")));
}

TEST_F(ExceptionLog, RefusesALinkInItsPlace)
{
    const QString target = OrlixTest::MakeFolder(QStringLiteral("elsewhere")) + QStringLiteral("/victim.txt");
    {
        QFile victim(target);
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("untouched");
    }
    // Creating the link fails if the path exists, so a result of 0 also shows that building the
    // log has not yet created its file.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(log.LogFilePath()).constData()), 0);
    log.LogException(&message, nullptr, &line);
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("untouched"));
}

TEST(ExceptionLogPlace, IsThePerUserDataFolder)
{
    const CHmRootExtensionImpl log([] { return 64; });
    const QString perUser = GetUserDataFolder(false, true, false).qstring();
    ASSERT_FALSE(perUser.isEmpty());
    EXPECT_EQ(QFileInfo(log.LogFilePath()).absolutePath(), QFileInfo(perUser).absoluteFilePath());
    EXPECT_EQ(QFileInfo(log.LogFilePath()).fileName(), QStringLiteral("ivos_exceptions.log"));
}

} // namespace
