// The program's recent-files list fills itself: drawings opened through the
// document manager and drawings saved under a name go to its front, newest
// first, while a new drawing that was never saved is not recorded.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbDatabase.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmRecentFiles.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class RecentFilesWiring : public AppTest::StartedServices
{
protected:
    void SetUp() override
    {
        StartedServices::SetUp();
        application.frame = &frame;
        manager = services->GetDocumentManager();
        CHmProfile* fixed = services->GetProfileManager()->GetFixedProfile();
        recent = fixed ? fixed->GetRecentFiles() : nullptr;
        // A fatal failure here skips the test body but not TearDown, which uses manager; manager
        // must therefore be set before this line.
        ASSERT_NE(recent, nullptr);
        // The tests compare the complete list, so an entry left from before would fail them.
        recent->Clear();
    }
    void TearDown() override
    {
        // Documents close while the frame and the services still exist. The frame is a member of
        // this fixture, so the application's pointer to it is cleared as well before the base
        // class tears down.
        manager->CloseAllDocuments();
        application.frame = nullptr;
        StartedServices::TearDown();
    }

    QStringList Files() const
    {
        QStringList files;
        for (const CHmString& file : recent->GetFiles())
            files << file.qstring();
        return files;
    }

    AppTest::FakeMainFrame frame;
    CHmDocumentManager* manager = nullptr;
    CHmRecentFiles* recent = nullptr;
};

TEST_F(RecentFilesWiring, OpeningTwoDrawingsPutsBothAtTheTopNewestFirst)
{
    const QString first = AppTest::PrivateSample(QStringLiteral("recent-first"));
    const QString second = AppTest::PrivateSample(QStringLiteral("recent-second"));
    CHmString error;
    ASSERT_NE(manager->OpenDocumentFile(CHmString(first), CHmString(), CHmOpenDocumentOptions(), error), nullptr)
        << error.toStdString();
    ASSERT_NE(manager->OpenDocumentFile(CHmString(second), CHmString(), CHmOpenDocumentOptions(), error), nullptr)
        << error.toStdString();

    // The drawing opened last stands at index 0.
    EXPECT_EQ(Files(), QStringList({second, first}));
}

TEST_F(RecentFilesWiring, ANewDrawingIsRecordedOnlyOnceSavedUnderAName)
{
    CHmString name;
    CHmString error;
    CHmDocument* document = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(document, nullptr) << error.toStdString();
    EXPECT_TRUE(Files().isEmpty());

    const QString target = OrlixTest::MakeFolder(QStringLiteral("recent-saved")) + QStringLiteral("/saved.dxf");
    QFile::remove(target);
    CHmDatabase* database = HmDatabaseOf(document->GetHmDatabase());
    ASSERT_NE(database, nullptr);
    CHmFileData facts;
    // Name and type are changed on a copy, so the database's own file data stays as it was until
    // the save.
    facts.CopyFrom(*database->GetHmFileData());
    facts.SetFileName(OdString(target));
    facts.SetFileType(CHmFileData::kDxf);
    ASSERT_TRUE(database->SaveWithBackup(&facts, true));

    EXPECT_EQ(Files(), QStringList({target}));
}

} // namespace
