// What start-up puts in place for a run and takes away after it: the
// profiles, the crypt service, the add-on registry, the network manager and
// drawings of the real database.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "app/CHmApplicationRegistry.h"
#include "app/CHmNetworkAccessManagerImpl.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdRxDictionary.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmDrawingIO.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using AppTest::StartedServices;

// Looks the service up in the library's global dictionary on each call, so the answer follows
// registration and removal. The test below asks once while the services run and once after
// shutdown.
bool CryptServiceRegistered()
{
    return !odrxServiceDictionary()->getAt(OdString(u"OdCrypt")).isNull();
}

TEST(StartupWiring, TheRunHoldsItsServicesAndShutdownSavesAndReleasesThem)
{
    RegisterHmCommandModules();
    // The version names the per-user folder of the run.
    struct VersionScope
    {
        // The member initialiser runs before the constructor body, so this holds the version from
        // before the change. The destructor puts it back even when a failed ASSERT leaves the test
        // early.
        QString saved = QCoreApplication::applicationVersion();
        VersionScope() { QCoreApplication::setApplicationVersion(QStringLiteral("7.1.0")); }
        ~VersionScope() { QCoreApplication::setApplicationVersion(saved); }
    } version;
    // Declared outside the inner block so that it outlives the services, which are built with a
    // reference to it; the same goes for the message recorder.
    AppTest::FakeApplication application;
    AppTest::MessageRecorder messages;
    {
        // The inner block ends the life of the services before the saved profiles are looked for,
        // so those checks see only what a finished run left on disk.
        CHmSystemServicesImpl services(application);
        services.SetMessageBoxPresenter(messages.Presenter());
        services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        ASSERT_FALSE(services.IsExitRequested());
        EXPECT_NE(services.GetActiveProfile(), nullptr);
        EXPECT_NE(services.GetApplications(), nullptr);
        EXPECT_NE(services.GetNetworkAccessManager(), nullptr);
        EXPECT_TRUE(CryptServiceRegistered());
        // The default scale list was written for this version.
        const QString scaleList = services.GetScaleListPath();
        ASSERT_FALSE(scaleList.isEmpty());
        EXPECT_TRUE(QFile::exists(scaleList)) << scaleList.toStdString();
        // The path has to be fetched now: after shutdown there is no network manager left to ask.
        const QString proxyConfig = services.GetNetworkAccessManager()->GetProxyConfigPath();
        ASSERT_FALSE(proxyConfig.isEmpty());
        // With the file gone, finding it after shutdown proves that shutdown wrote it. A file left
        // by an earlier run would otherwise satisfy the check.
        QFile::remove(proxyConfig);

        // Called explicitly while the object still lives, so that the getters can be asked
        // afterwards and seen to give null.
        services.UninitializeDrawingLibrary();
        EXPECT_FALSE(CryptServiceRegistered());
        EXPECT_EQ(services.GetActiveProfile(), nullptr);
        EXPECT_EQ(services.GetApplications(), nullptr);
        EXPECT_EQ(services.GetNetworkAccessManager(), nullptr);
        // The proxy settings were written back.
        EXPECT_TRUE(QFile::exists(proxyConfig)) << proxyConfig.toStdString();
    }
    // The profiles were saved in the per-user folder.
    EXPECT_FALSE(AppTest::UserFiles(QStringLiteral("/Profiles/profile_fixed.xml")).isEmpty());
    EXPECT_FALSE(AppTest::UserFiles(QStringLiteral("/profile.xml")).isEmpty());
    // Drawings are placeholders again once the database is no longer wired.
    CHmString error;
    OdRxObjectPtr drawing = GetHmDrawingIO().createDrawing(CHmString(), error);
    // The cast gives null for an object of another class, which is how a placeholder is told from
    // a real database.
    EXPECT_TRUE(OdDbDatabase::cast(drawing.get()).isNull());
}

class DatabaseDocuments : public StartedServices
{
protected:
    CHmDocument* Open(const QString& path, CHmString& error)
    {
        // A failed open gives null and leaves the reason in error.
        return services->GetDocumentManager()->OpenDocumentFile(path, CHmString(), CHmOpenDocumentOptions(), error);
    }
};

TEST_F(DatabaseDocuments, NewAndOpenedDrawingsAreDatabases)
{
    CHmString fileName;
    CHmString error;
    CHmDocument* created = services->GetDocumentManager()->CreateNewDocument(CHmString(), 0, fileName, error);
    ASSERT_NE(created, nullptr) << error.toStdString();
    EXPECT_FALSE(OdDbDatabase::cast(created->GetHmDatabase()).isNull());

    CHmDocument* opened = Open(AppTest::PrivateSample(QStringLiteral("opened")), error);
    ASSERT_NE(opened, nullptr) << error.toStdString();
    OdDbDatabasePtr database = OdDbDatabase::cast(opened->GetHmDatabase());
    ASSERT_FALSE(database.isNull());
    EXPECT_FALSE(database->getModelSpaceId().isNull());
}

TEST_F(DatabaseDocuments, ADwgFileIsRefusedWithOneMessage)
{
    const QString path = OrlixTest::MakeFolder(QStringLiteral("dwg")) + QStringLiteral("/plan.dwg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Six bytes of DWG version tag followed by 200 zero bytes: the file starts like a DWG drawing
    // but holds nothing that could be read as one.
    file.write(QByteArray("AC1032") + QByteArray(200, '\0'));
    // Closing flushes the buffered bytes, so the manager finds the whole file on disk.
    file.close();

    CHmString error;
    EXPECT_EQ(Open(path, error), nullptr);
    // A refused file must leave no half-opened document behind, neither counted nor current.
    EXPECT_EQ(services->GetDocumentManager()->GetDocumentCount(), 0);
    EXPECT_EQ(services->GetDocumentManager()->GetCurrentDocument(), nullptr);
    // The document manager refuses it by its content before anything reads
    // it, and tells the user once; the error is what the user was told.
    ASSERT_EQ(messages.requests.size(), 1u);
    // The whole sentence is compared, beginning with the full path, so a change of wording has to
    // be made here too.
    EXPECT_EQ(messages.requests[0].text, CHmString(path + QStringLiteral(" is a DWG drawing. This program reads and "
                                                                         "writes DXF drawings only; save the drawing "
                                                                         "as DXF first.")));
    EXPECT_EQ(error, messages.requests[0].text);
}

// Runs the built program as a separate process, once for each drawing, and judges it by its exit
// code and by what it writes to standard error.
TEST(StartupWiring, TheProgramOpensADxfDrawingAndRefusesADwgOne)
{
    const QString dwg = OrlixTest::MakeFolder(QStringLiteral("dwgrun")) + QStringLiteral("/plan.dwg");
    QFile file(dwg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("AC1032") + QByteArray(200, '\0'));
    file.close();

    struct Case
    {
        QString drawing;
        bool opens;
    };
    for (const Case& c : {Case{AppTest::PrivateSample(QStringLiteral("dxfrun")), true}, Case{dwg, false}}) {
        QProcess orlix;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt's offscreen platform lets the program start on a machine without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Nobody closes the window in this run, so the program has to end by itself; otherwise the
        // wait below gives up after 60 seconds.
        environment.insert(QStringLiteral("ORLIX_QUIT_AFTER_START"), QStringLiteral("1"));
        orlix.setProcessEnvironment(environment);
        orlix.start(QStringLiteral(ORLIX_EXECUTABLE), {c.drawing});
        ASSERT_TRUE(orlix.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(orlix.readAllStandardError());
        // Zero is expected in both cases: refusing a drawing is not a failure of the program.
        EXPECT_EQ(orlix.exitCode(), 0) << errors.toStdString();
        // Two truth values are compared, so the DXF run must print the line and the DWG run must
        // not.
        EXPECT_EQ(errors.contains(QStringLiteral("Orlix: opened ") + c.drawing), c.opens) << errors.toStdString();
    }
}

} // namespace
