/*
 * Exercises the system services through a recording host: module loading, file access, warnings,
 * the code page and messages. Each test gets a fresh host, its own module folder and a module
 * registered in the process, so loading can be observed without a real shared library. While that
 * module is being made it notes the status text and the assert handler in a global record, which
 * the tests read afterwards. Other global state, such as the current folder, the assert handler
 * and an environment variable, is restored or cleared by the code that changes it.
 */
#include "host/CODASystemServices.h"
#include "host/CODASystemServicesHost.h"

#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

// Starts with "Ready", so a test can tell whether the earlier text came back after a temporary
// one.
class RecordingStatusBar : public CODASystemServicesHost::StatusBar
{
public:
    QString message = QStringLiteral("Ready");
    QString second;
    QStringList texts; // every message text set, in order
    int repaints = 0;

    CHmString GetText(bool messageText) override { return messageText ? message : second; }
    void SetText(const CHmString& text, bool messageText) override
    {
        (messageText ? message : second) = text.qstring();
        if (messageText)
            texts << text.qstring();
    }
    void RepaintNow() override { ++repaints; }
    void StartProgress(const CHmString&) override {}
    void StopProgress() override {}
    void SetProgress(double) override {}
};

// Keeps what the services print and can act as a host without a status bar.
class RecordingHost : public CODASystemServicesHost
{
public:
    RecordingStatusBar bar;
    bool hasStatusBar = true;
    QStringList lines;

    void PrintLine(const CHmString& text) override { lines << text.qstring(); }
    OdCodePageId GetCodePage() override { return CP_UTF_8; }
    StatusBar* GetStatusBar() override { return hasStatusBar ? &bar : nullptr; }
};

// What the in-process test module saw of the world while it was being made.
struct LoadRecord
{
    // Counts how often the factory ran, which separates a real load from an answer out of the
    // cache.
    int loads = 0;
    QString statusWhileLoading;
    bool assertHandlerWhileLoading = false;
};
// Global because the factory is registered as a plain function pointer and has no other way to
// reach the fixture.
LoadRecord g_record;
RecordingHost* g_host = nullptr;

class TestModule : public OdRxModule
{
public:
    void initApp() override {}
    void uninitApp() override {}
};

OdRxModulePtr MakeTestModule()
{
    ++g_record.loads;
    g_record.statusWhileLoading = g_host ? g_host->bar.message : QString();
    // The handler can only be read by replacing it, so null is set for a moment and the value
    // obtained is put straight back.
    const OdAssertFuncPtr handler = odSetAssertFunc(nullptr);
    odSetAssertFunc(handler);
    g_record.assertHandlerWhileLoading = handler != nullptr;
    return OdRxModulePtr(OdRxObjectImpl<TestModule>::createObject());
}

// Does nothing. Its address serves to recognise the handler when it is read back.
void IgnoreAssert(const char*, const char*, int) {}

class SystemServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_record = LoadRecord();
        g_host = &host;
        modules = OrlixTest::MakeFolder(QStringLiteral("modules"));
        services = OdRxObjectImpl<CODASystemServices>::createObject(&host);
        // Set before any load, because relative module names are resolved against this folder.
        services->SetModuleFolder(modules);
        odrxRegisterModule("OrlixTestModule", &MakeTestModule);
    }
    void TearDown() override
    {
        odrxUnregisterModule("OrlixTestModule");
        // The host is a member and goes away with the fixture, so the global pointer must not
        // outlast it.
        g_host = nullptr;
    }

    QString Versioned(const QString& file) const { return modules + QLatin1Char('/') + file; }

    // Declared before the services, which are given its address. Members are destroyed in reverse
    // order, so the host outlives the fixture's reference to them.
    RecordingHost host;
    QString modules;
    OdSmartPtr<CODASystemServices> services;
};

// Runs with another current folder, restoring the old one.
class CurrentFolder
{
public:
    // The current folder belongs to the whole process. Restoring it in the destructor also covers
    // a test that a failed ASSERT ends early.
    explicit CurrentFolder(const QString& folder) : m_previous(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

TEST_F(SystemServices, VersionedModuleNames)
{
    // Relative names belong to the module folder, wherever the process stands.
    CurrentFolder elsewhere(OrlixTest::MakeFolder(QStringLiteral("elsewhere")));
    // The version goes before the last dot, so "a.b.tx" becomes "a.b_3.08_9.tx". Relative names
    // gain the module folder and absolute ones keep their own. A name that already carries the
    // version is returned as it is, without a folder even when it is bare.
    const struct
    {
        QString given;
        QString versioned;
    } cases[] = {
        {QStringLiteral("HMGripPoints.tx"), Versioned(QStringLiteral("HMGripPoints_3.08_9.tx"))},
        {QStringLiteral("sub/Ext.tx"), Versioned(QStringLiteral("sub/Ext_3.08_9.tx"))},
        {QStringLiteral("/opt/mods/a.b.tx"), QStringLiteral("/opt/mods/a.b_3.08_9.tx")},
        // No suffix: the dot is written all the same.
        {QStringLiteral("/opt/mods/Ext"), QStringLiteral("/opt/mods/Ext_3.08_9.")},
        // Already versioned: unchanged, a bare name included.
        {QStringLiteral("/bin/TD_DynBlocks_3.08_9.tx"), QStringLiteral("/bin/TD_DynBlocks_3.08_9.tx")},
        {QStringLiteral("TD_DynBlocks_3.08_9.tx"), QStringLiteral("TD_DynBlocks_3.08_9.tx")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services->MakeVersionedModuleName(c.given).qString(), c.versioned) << c.given.toStdString();
}

TEST_F(SystemServices, LoadsARegisteredModuleOnceWithTheStatusTextShownMeanwhile)
{
    // A known handler is installed so the test can see that it is switched off during the load and
    // put back afterwards.
    odSetAssertFunc(&IgnoreAssert);
    OdRxModule* module = services->loadModule("OrlixTestModule.tx", false);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(g_record.loads, 1);
    EXPECT_EQ(g_record.statusWhileLoading,
              QStringLiteral("Loading %1...").arg(Versioned(QStringLiteral("OrlixTestModule_3.08_9.tx"))));
    EXPECT_FALSE(g_record.assertHandlerWhileLoading);
    // Does two jobs: the value returned proves that the handler was restored, and the call removes
    // it again for later tests.
    EXPECT_EQ(odSetAssertFunc(nullptr), &IgnoreAssert);
    EXPECT_EQ(host.bar.message, QStringLiteral("Ready"));
    // One repaint shows the loading text, the other the restored one.
    EXPECT_EQ(host.bar.repaints, 2);

    // The same versioned name again: the first answer, no load, no text.
    const QStringList textsBefore = host.bar.texts;
    // The comparison of texts shows that an answer from the cache does not touch the status bar
    // either.
    EXPECT_EQ(services->loadModule("OrlixTestModule.tx"), module);
    EXPECT_EQ(g_record.loads, 1);
    EXPECT_EQ(host.bar.texts, textsBefore);

    // Names differing in case are different files here: a second load.
    OdRxModule* other = services->loadModule("ORLIXTESTMODULE.tx");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, module);
    EXPECT_EQ(g_record.loads, 2);

    services->unloadModule(other);
    services->unloadModule(module);
}

TEST_F(SystemServices, LoadsWithoutStatusTextWhenThereIsNoStatusBar)
{
    host.hasStatusBar = false;
    OdRxModule* module = services->loadModule("OrlixTestModule.tx");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(g_record.statusWhileLoading, QStringLiteral("Ready")); // never replaced
    EXPECT_TRUE(host.bar.texts.isEmpty());
    services->unloadModule(module);

    // Services made without any host must load as well, not only those whose host lacks a status
    // bar.
    OdSmartPtr<CODASystemServices> alone = OdRxObjectImpl<CODASystemServices>::createObject();
    alone->SetModuleFolder(modules);
    module = alone->loadModule("OrlixTestModule.tx");
    EXPECT_NE(module, nullptr);
    alone->unloadModule(module);
}

TEST_F(SystemServices, AFailedLoadIsRememberedAndNotRetried)
{
    // The quiet miss is stored under the versioned name. Registering the module afterwards
    // therefore changes nothing, and the load count stays at 0.
    EXPECT_EQ(services->loadModule("OrlixLateModule.tx"), nullptr);
    odrxRegisterModule("OrlixLateModule", &MakeTestModule);
    EXPECT_EQ(services->loadModule("OrlixLateModule.tx"), nullptr);
    EXPECT_EQ(g_record.loads, 0);
    odrxUnregisterModule("OrlixLateModule");
}

TEST_F(SystemServices, UnloadingForgetsTheModuleWhateverNameItWasLoadedUnder)
{
    // The module calls itself "OrlixTestModule", which does not lead back to
    // the versioned name of "OrlixTestModule.tx".
    OdRxModule* first = services->loadModule("OrlixTestModule.tx");
    ASSERT_NE(first, nullptr);
    // Has to drop the cache entry by the module itself, not by a name worked out from it. If the
    // entry stayed, the next load would return the old pointer and the count would remain 1.
    services->unloadModule(first);

    OdRxModule* second = services->loadModule("OrlixTestModule.tx");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g_record.loads, 2);
    services->unloadModule(second);
}

TEST_F(SystemServices, SharedObjectsComeOnlyFromTheModuleFolderByAbsolutePath)
{
    // Not a loadable library: an attempt to load it fails with eCantOpenFile,
    // a refusal that never tries answers eFileNotFound.
    const QString outside = OrlixTest::MakeFolder(QStringLiteral("outside"));
    // The same file lies in both folders, so a different answer can only come from where the name
    // leads and not from whether the file exists.
    for (const QString& folder : {modules, outside}) {
        QFile junk(folder + QStringLiteral("/Junk_3.08_9.tx"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a library");
    }
    CurrentFolder standingOutside(outside);

    // The path through "/../outside" begins with the module folder but ends up elsewhere, so
    // comparing the beginning of the unresolved text would not be enough to refuse it.
    const struct
    {
        QString name;
        OdResult code;
    } cases[] = {
        {modules + QStringLiteral("/Junk.tx"), eCantOpenFile},
        {QStringLiteral("Junk.tx"), eCantOpenFile}, // resolved in the module folder
        {outside + QStringLiteral("/Junk.tx"), eFileNotFound},
        {modules + QStringLiteral("/../outside/Junk.tx"), eFileNotFound},
        // A bare versioned name stays bare and is never handed to the system's search.
        {QStringLiteral("Junk_3.08_9.tx"), eFileNotFound},
    };
    for (const auto& c : cases) {
        // Fresh services each time: several names lead to one versioned name.
        services = OdRxObjectImpl<CODASystemServices>::createObject(&host);
        services->SetModuleFolder(modules);
        // The second attempt must raise the same error again. This differs from the quiet failure,
        // which is remembered.
        for (int attempt = 0; attempt < 2; ++attempt) { // an error leaves no cache entry
            try {
                services->loadModule(c.name, false);
                ADD_FAILURE() << "no error for " << c.name.toStdString();
            } catch (const OdError& error) {
                EXPECT_EQ(error.code(), c.code) << c.name.toStdString();
            }
        }
        // With true as the second argument the same failure gives a null pointer and no exception.
        EXPECT_EQ(services->loadModule(c.name, true), nullptr) << c.name.toStdString();
    }
    // The status text came back after every load, failed ones included.
    EXPECT_EQ(host.bar.message, QStringLiteral("Ready"));

    // A folder the user names for modules is tried, by path or by bare name.
    qputenv("ORLIX_MODULE_PATH", QFile::encodeName(outside));
    for (const QString& name : {outside + QStringLiteral("/Junk.tx"), QStringLiteral("Elsewhere.tx")}) {
        // This file is created only in the outside folder. The error eCantOpenFile for the bare
        // name therefore shows that the search went on from the module folder to the one named by
        // the user.
        if (name.startsWith(QLatin1String("Else"))) {
            QFile junk(outside + QStringLiteral("/Elsewhere_3.08_9.tx"));
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write("not a library");
        }
        services = OdRxObjectImpl<CODASystemServices>::createObject(&host);
        services->SetModuleFolder(modules);
        try {
            services->loadModule(name, false);
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const OdError& error) {
            EXPECT_EQ(error.code(), eCantOpenFile) << name.toStdString();
        }
    }
    qunsetenv("ORLIX_MODULE_PATH");
}

TEST_F(SystemServices, CreateFileOpensStreamsAndReportsFailuresByCode)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("streams"));
    const OdString path = folder + QStringLiteral("/data.bin");

    // An empty name has its own code. A file that does not exist and a folder that does not exist
    // both give eCantOpenFile, even when the file was to be created.
    const struct
    {
        OdString name;
        Oda::FileAccessMode access;
        Oda::FileCreationDisposition creation;
        OdResult code;
    } failures[] = {
        {OdString(), Oda::kFileRead, Oda::kOpenExisting, eNoFilename},
        {path, Oda::kFileRead, Oda::kOpenExisting, eCantOpenFile},
        {folder + QStringLiteral("/missing/x.bin"), Oda::kFileWrite, Oda::kCreateAlways, eCantOpenFile},
    };
    for (const auto& f : failures) {
        try {
            services->createFile(f.name, f.access, Oda::kShareDenyNo, f.creation);
            ADD_FAILURE() << "opened " << f.name.qString().toStdString();
        } catch (const OdError& error) {
            EXPECT_EQ(error.code(), f.code) << f.name.qString().toStdString();
        }
    }
    // The failed attempt to read must not have left an empty file behind.
    EXPECT_FALSE(QFile::exists(path));

    {
        OdStreamBufPtr out = services->createFile(path, Oda::kFileWrite, Oda::kShareDenyNo, Oda::kCreateAlways);
        ASSERT_FALSE(out.isNull());
        // The caller must hold the only reference. With another one left over, the stream would
        // stay open beyond this block and the bytes might not be on disk when they are read back.
        EXPECT_EQ(out->numRefs(), 1u);
        out->putBytes("abc", 3);
    }
    OdStreamBufPtr in = services->createFile(path, Oda::kFileRead, Oda::kShareDenyNo, Oda::kOpenExisting);
    // Fatal, because the next step reads exactly three bytes.
    ASSERT_EQ(in->length(), 3u);
    char bytes[3] = {};
    in->getBytes(bytes, 3);
    EXPECT_EQ(QByteArray(bytes, 3), QByteArray("abc"));
}

TEST_F(SystemServices, AccessFileProbesWithoutCreatingOrTruncating)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("access"));
    const QString existing = folder + QStringLiteral("/existing.dxf");
    const QString missing = folder + QStringLiteral("/missing.dxf");
    const QString noFolder = folder + QStringLiteral("/nofolder/x.dxf");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0\nEOF\n");
    }
    const int read = int(Oda::kFileRead);
    const int write = int(Oda::kFileWrite);
    // Reading needs an existing file. Writing also accepts a name that could be created, so the
    // missing file passes for write in an existing folder but fails for read and write together.
    // Mode 0 asks only whether the file exists, extra bits do not spoil a positive answer, and a
    // folder does not count as a file.
    const struct
    {
        QString name;
        int mode;
        bool expected;
    } cases[] = {
        {existing, read, true},       {existing, write, true},     {existing, read | write, true},
        {existing, 0, true},          {existing, read | 0x1234, true},
        {missing, read, false},       {missing, write, true},      {missing, read | write, false},
        {missing, 0, false},
        {noFolder, read, false},      {noFolder, write, false},
        {folder, read, false},        {folder, write, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(services->accessFile(c.name, c.mode), c.expected)
            << c.name.toStdString() << " mode " << std::hex << c.mode;
    }
    // The positive answer for writing to this name must not have come from creating it.
    EXPECT_FALSE(QFile::exists(missing));
    // "0\nEOF\n" is six bytes, so probing for write access has not truncated the file.
    EXPECT_EQ(QFileInfo(existing).size(), 6);
}

TEST_F(SystemServices, FileFacts)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("facts"));
    const QString full = folder + QStringLiteral("/full.dxf");
    const QString empty = folder + QStringLiteral("/empty.dxf");
    // Given in UTC, so the expected number of seconds does not depend on the time zone of the
    // machine.
    const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    {
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12345");
        // Closed first so that the content is written out. The time is set on a newly opened file,
        // where no pending write can move it again.
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        QFile blank(empty);
        ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(services->getFileSize(full), 5);
    EXPECT_EQ(services->getFileSize(empty), 0);
    EXPECT_EQ(services->getFileMTime(full), modified.toSecsSinceEpoch());
    // The test sets no creation time of its own, so it only asks for a plausible value.
    EXPECT_GT(services->getFileCTime(full), 0);

    const OdString missing = folder + QStringLiteral("/missing.dxf");
    // A size of -1 keeps a file that does not exist apart from an empty one, which gives 0.
    EXPECT_EQ(services->getFileSize(missing), -1);
    EXPECT_EQ(services->getFileMTime(missing), -1);
    EXPECT_EQ(services->getFileCTime(missing), -1);
}

TEST_F(SystemServices, WarningsReachTheCommandLineFilteredRewordedAndEscaped)
{
    // The group filter respects case: "FNTSUBST" is dropped and "fntsubst" gets through. A null or
    // empty group does not filter. Printed text has AUDIT turned into CHECK, loses the prefix of
    // class names (AcDbCircle becomes Circle), has its markup characters escaped and ends with a
    // line break.
    const struct
    {
        const char* group;
        const char* message;
        const char* printed; // null: nothing printed
    } cases[] = {
        {"FNTSUBST", "Font txt substituted", nullptr},
        {"fntsubst", "Font txt substituted", "Font txt substituted\n"},
        {nullptr, "plain", "plain\n"},
        {"", "plain", "plain\n"},
        {"OTHER", "AUDIT found 2 errors in AcDbCircle", "CHECK found 2 errors in Circle\n"},
        {nullptr, "Font <b>x</b> & \"y\"", "Font &lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;\n"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so that the comparison also catches a warning printed twice.
        host.lines.clear();
        services->warning(c.group, c.message);
        if (c.printed)
            EXPECT_EQ(host.lines, QStringList{QString::fromUtf8(c.printed)}) << c.message;
        else
            EXPECT_TRUE(host.lines.isEmpty()) << c.message;
    }

    host.lines.clear();
    // The form without a group must print in the same way, line break included.
    services->warning(OdString("no group"));
    EXPECT_EQ(host.lines, QStringList{QStringLiteral("no group\n")});

    services->SetHost(nullptr);
    services->warning(nullptr, "nobody listens"); // nothing to print to, no failure
}

TEST_F(SystemServices, CodePageMessagesAndTheLastSlots)
{
    EXPECT_EQ(services->systemCodePage(), CP_UTF_8);
    EXPECT_EQ(services->formatMsg(450, 3).qString(), QStringLiteral("Sheet 3"));
    EXPECT_EQ(services->reserved1(), 3);
    EXPECT_EQ(services->reserved2(), 3);
    // The code page came from the host until now. Without one the services fall back to a fixed
    // value and do not fail.
    services->SetHost(nullptr);
    EXPECT_EQ(services->systemCodePage(), CP_ANSI_1252);
}

} // namespace
