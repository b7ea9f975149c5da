// Seams of the documents as the running program fills them: the manager's
// walk over its documents, its resource-module stack reaching the optional
// user-interface module, and object ids a drawing marks to keep, which the
// program's database hook keeps out of a purge and counts.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "app/CHmModuleHolder.h"
#include "document/CHmDocumentManagerImpl.h"
#include "drawing/CHmHookInterfaces.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "kernel/CHmDocumentIterator.h"

#include <gtest/gtest.h>

namespace {

class DocumentSeams : public AppTest::ServicesWithDocument
{
protected:
    DocumentSeams() : ServicesWithDocument(u"DOCUMENTSEAMTESTS") {}
};

TEST_F(DocumentSeams, TheManagersIteratorWalksTheOpenDocumentsInOrder)
{
    OpenNewDrawing();
    CHmDocument* first = document;
    OpenNewDrawing();
    CHmDocument* second = document;

    std::vector<CHmDocument*> walked;
    CHmDocumentIteratorPtr it = manager->NewIterator();
    ASSERT_FALSE(it.isNull());
    for (; !it->Done(); it->Next())
        walked.push_back(it->GetHmDocument());
    EXPECT_EQ(walked, std::vector<CHmDocument*>({first, second}));
}

TEST_F(DocumentSeams, TheResourceModuleStackReachesTheUserInterfaceModule)
{
    CHmModuleHolder userInterface(QStringLiteral("libnosuchmodule.so"));
    // A nested start hands the holder over, as the program's start does.
    services->InitializeDrawingLibrary(nullptr, &userInterface, nullptr);
    auto& impl = services->GetDocumentManagerImpl();
    impl.PushResourceModule(42);
    EXPECT_EQ(userInterface.GetResourceModule(), quintptr(42));
    impl.PushDefaultResourceModule();
    EXPECT_EQ(userInterface.GetResourceModule(), CHmDocumentManagerImpl::kHmProgramResourceModule);
    impl.PopResourceModule();
    EXPECT_EQ(userInterface.GetResourceModule(), quintptr(42));
    impl.PopResourceModule();
    services->UninitializeDrawingLibrary();
}

TEST_F(DocumentSeams, MarkedObjectsAreKeptFromAPurgeAndCounted)
{
    OpenNewDrawing();
    OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject(OdDb::kForWrite).get());
    OdDbObjectIdArray ids;
    for (int i = 0; i < 3; ++i) {
        OdDbLinePtr line = OdDbLine::createObject();
        ids.push_back(space->appendOdDbEntity(line.get()));
    }
    EXPECT_EQ(database->MarkObjectId(ids[1], true), 5100);

    CHmDbExtension* hook = GetHmDbExtension();
    ASSERT_NE(hook, nullptr);
    int32_t counts[3] = {0, 0, 0};
    EXPECT_FALSE(hook->CountMarkedObjectIds(database, ids, counts));
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 0);

    OdDbObjectIdArray purged = ids;
    hook->ExcludeKeptObjectIds(database, purged);
    ASSERT_EQ(purged.size(), 2u);
    EXPECT_EQ(purged[0], ids[0]);
    EXPECT_EQ(purged[1], ids[2]);

    database->MarkObjectId(ids[1], false);
    purged = ids;
    hook->ExcludeKeptObjectIds(database, purged);
    EXPECT_EQ(purged.size(), 3u);
}

} // namespace
