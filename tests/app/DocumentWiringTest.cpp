// The program on its document manager: the documents it makes and opens are
// of the document class with the program's database, parts and windows in
// the main window; opening runs through "._DOCINIT"; a drawing saves with a
// backup copy through its database; closing keeps numbers, the current
// document and the windows in step.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "app/CHmAppDocumentParts.h"
#include "command/CHmCommandContextImpl.h"
#include "command/CHmCommandsHistoryImpl.h"
#include "app/CHmAppDocumentSites.h"
#include "app/CHmScriptEngineImpl.h"
#include "document/CHmApplicationUndoRecord.h"
#include "document/CHmDatabaseImpl.h"
#include "document/CHmDocumentImpl.h"
#include "document/CHmDocumentManagerImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdError.h"
#include "host/CHmHostAppServicesImpl.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "render/CHmViewWidget.h"
#include "ui/CHmDocumentWindowImpl.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace {

// What the documents' command contexts say while their drawings are bound.
class AttachWatcher : public CHmDocumentManagerReactor
{
public:
    void DatabaseAttached(CHmDocument* document) override
    {
        CHmCommandContext* context = document->GetHmCommandContext();
        commands.push_back(context ? context->GetCurrentCommandName().qstring() : QString());
    }

    QStringList commands;
};

QByteArray Digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class DocumentWiring : public AppTest::StartedServices
{
protected:
    void SetUp() override
    {
        StartedServices::SetUp();
        frame = std::make_unique<AppTest::FakeMainFrame>();
        application.frame = frame.get();
        manager = services->GetDocumentManager();
        manager->AddReactor(&watcher);
        folder = OrlixTest::MakeFolder(QStringLiteral("wiring"));
    }
    void TearDown() override
    {
        manager->RemoveReactor(&watcher);
        manager->CloseAllDocuments();
        DeleteLaterNow();
        application.frame = nullptr;
        StartedServices::TearDown();
        frame.reset();
    }

    static void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CHmDocument* NewDrawing()
    {
        CHmString name;
        CHmString error;
        CHmDocument* document = manager->CreateNewDocument(CHmString(), 0, name, error);
        EXPECT_NE(document, nullptr) << error.toStdString();
        return document;
    }
    CHmDocument* Open(const QString& path, CHmString& error)
    {
        return manager->OpenDocumentFile(CHmString(path), CHmString(), CHmOpenDocumentOptions(), error);
    }
    QMdiSubWindow* FrameOf(CHmDocument* document)
    {
        QWidget* window = document ? document->GetDocumentWindowWidget() : nullptr;
        return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    }
    static void DrawLine(CHmDocument* document)
    {
        OdDbDatabase* db = OdDbDatabase::cast(document->GetHmDatabase()).get();
        ASSERT_NE(db, nullptr);
        OdDbBlockTableRecordPtr modelSpace =
            OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(0, 0, 0));
        line->setEndPoint(OdGePoint3d(10, 20, 0));
        modelSpace->appendOdDbEntity(line);
    }

    std::unique_ptr<AppTest::FakeMainFrame> frame;
    CHmDocumentManager* manager = nullptr;
    AttachWatcher watcher;
    QString folder;
};

TEST_F(DocumentWiring, ANewDrawingIsADocumentOfTheProgramWithItsWindowAndCurrent)
{
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);

    CHmDocumentImpl* impl = CHmDocumentImpl::From(document);
    ASSERT_NE(impl, nullptr);
    EXPECT_NE(dynamic_cast<CHmDatabaseImpl*>(document->GetHmDatabase()), nullptr);
    EXPECT_EQ(manager->GetCurrentDocument(), document);
    EXPECT_EQ(manager->GetDocumentCount(), 1);
    // The parts are the program's own.
    EXPECT_NE(dynamic_cast<CHmCommandContextImpl*>(document->GetHmCommandContext()), nullptr);
    EXPECT_NE(dynamic_cast<CHmScriptEngineImpl*>(document->GetHmScriptEngine()), nullptr);
    EXPECT_NE(dynamic_cast<CHmDocumentWindowImpl*>(impl->GetHmDocumentWindow()), nullptr);
    // Its drawing was made by "._DOCINIT".
    EXPECT_EQ(watcher.commands, QStringList({QStringLiteral("_DOCINIT")}));

    // Its window is shown in the main window's area, the active one, with a
    // drawing widget to draw in.
    QMdiSubWindow* shown = FrameOf(document);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(frame->area->subWindowList(), QList<QMdiSubWindow*>({shown}));
    EXPECT_EQ(frame->area->activeSubWindow(), shown);
    EXPECT_FALSE(shown->isHidden());
    EXPECT_TRUE(shown->isMaximized()) << "the only document's window fills the area";
    ASSERT_NE(document->GetWidget(), nullptr);
    EXPECT_TRUE(shown->isAncestorOf(document->GetWidget()));
    EXPECT_TRUE(document->GetDocumentWindowWidget()->isEnabled());
}

TEST_F(DocumentWiring, TheDrawingIsDrawnInItsWindowAndFollowsChanges)
{
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);
    auto* view = qobject_cast<CHmViewWidget*>(document->GetWidget());
    ASSERT_NE(view, nullptr) << "the document window shows the drawing's view";
    EXPECT_TRUE(FrameOf(document)->isAncestorOf(view));

    DrawLine(document);
    ASSERT_TRUE(view->View().ZoomExtents());
    view->View().SetDeviceSize(QSize(120, 120));
    const QImage image = view->View().Image();
    int drawn = 0;
    const QRgb background = view->View().Background().rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixel(x, y) != background;
    // The line from (0, 0) to (10, 20) fills the height of the view.
    EXPECT_GT(drawn, 100);
}

TEST_F(DocumentWiring, ADxfFileOpensThroughDocInitAndADwgOneLeavesNothing)
{
    CHmString error;
    const QString sample = AppTest::PrivateSample(QStringLiteral("docinit"));
    CHmDocument* opened = Open(sample, error);
    ASSERT_NE(opened, nullptr) << error.toStdString();
    EXPECT_EQ(watcher.commands, QStringList({QStringLiteral("_DOCINIT")}));
    EXPECT_NE(dynamic_cast<CHmDatabaseImpl*>(opened->GetHmDatabase()), nullptr);
    EXPECT_EQ(QDir::cleanPath(opened->GetFileName().qstring()), QDir::cleanPath(sample));
    EXPECT_EQ(frame->area->activeSubWindow(), FrameOf(opened));
    EXPECT_TRUE(messages.requests.empty());

    const QString dwg = folder + QStringLiteral("/plan.dwg");
    QFile file(dwg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("AC1032") + QByteArray(200, '\0'));
    file.close();
    EXPECT_EQ(Open(dwg, error), nullptr);
    DeleteLaterNow();
    EXPECT_EQ(messages.requests.size(), 1u);
    EXPECT_FALSE(error.isEmpty());
    // The half-made document is gone with whatever window it had; the DXF
    // stays current.
    EXPECT_EQ(manager->GetDocumentCount(), 1);
    EXPECT_EQ(manager->GetCurrentDocument(), opened);
    EXPECT_EQ(frame->area->subWindowList(), QList<QMdiSubWindow*>({FrameOf(opened)}));
}

TEST_F(DocumentWiring, AChangedDrawingSavesWithABackupOfTheOldFile)
{
    struct Case
    {
        const char* name;
        bool skipBackup;
    };
    for (const Case& c : {Case{"kept", false}, Case{"skipped", true}}) {
        SCOPED_TRACE(c.name);
        const QString path = AppTest::PrivateSample(QString::fromLatin1(c.name));
        const QString backup = QFileInfo(path).absolutePath() + QLatin1Char('/') + QFileInfo(path).completeBaseName()
            + QStringLiteral(".bak");
        QFile::remove(backup);
        const QByteArray before = Digest(path);

        CHmString error;
        CHmDocument* document = Open(path, error);
        ASSERT_NE(document, nullptr) << error.toStdString();
        CHmDatabase* database = HmDatabaseOf(document->GetHmDatabase());
        ASSERT_NE(database, nullptr);
        auto& claims = static_cast<CHmDocumentManagerImpl*>(manager)->GetFileClaims();
        EXPECT_TRUE(claims.IsClaimed(path));
        DrawLine(document);
        EXPECT_NE(database->getDBMOD(), 0) << "the drawn line is a change";

        ASSERT_TRUE(database->SaveWithBackup(nullptr, c.skipBackup));
        // Saved, the drawing holds no change that quitting would ask about.
        EXPECT_EQ(database->getDBMOD(), 0);
        EXPECT_NE(Digest(path), before);
        EXPECT_EQ(QFile::exists(backup), !c.skipBackup);
        if (!c.skipBackup) {
            EXPECT_EQ(Digest(backup), before) << "the backup is the file that was replaced";
        }
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
        EXPECT_TRUE(database->IsTitled());
        // The drawing's file is still this program's.
        EXPECT_TRUE(claims.IsClaimed(path));
        EXPECT_TRUE(messages.requests.empty());

        manager->CloseDocument(document);
        EXPECT_FALSE(claims.IsClaimed(path));
    }
}

TEST_F(DocumentWiring, ClosingTheMiddleOfThreeKeepsTheCurrentOneAndItsWindow)
{
    CHmDocument* first = NewDrawing();
    CHmDocument* middle = NewDrawing();
    CHmDocument* last = NewDrawing();
    ASSERT_TRUE(first && middle && last);
    EXPECT_EQ(first->GetHmNumber(), 0);
    EXPECT_EQ(middle->GetHmNumber(), 1);
    EXPECT_EQ(last->GetHmNumber(), 2);
    ASSERT_EQ(manager->GetCurrentDocument(), last);
    QMdiSubWindow* lastFrame = FrameOf(last);
    ASSERT_EQ(frame->area->activeSubWindow(), lastFrame);

    manager->CloseDocument(middle);
    DeleteLaterNow();
    EXPECT_EQ(manager->GetDocumentCount(), 2);
    EXPECT_EQ(manager->GetDocumentAt(0), first);
    EXPECT_EQ(manager->GetDocumentAt(1), last);
    EXPECT_EQ(manager->GetCurrentDocument(), last);
    EXPECT_EQ(frame->area->subWindowList(), QList<QMdiSubWindow*>({FrameOf(first), lastFrame}));
    EXPECT_EQ(frame->area->activeSubWindow(), lastFrame);

    // The freed number is the next one given.
    CHmDocument* again = NewDrawing();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetHmNumber(), 1);
    EXPECT_EQ(manager->FindDocumentByNumber(1), again);

    // Making another document current brings its window to the front; only
    // the current document's window takes input.
    manager->SetCurrentDocument(first);
    EXPECT_EQ(frame->area->activeSubWindow(), FrameOf(first));
    EXPECT_TRUE(first->GetDocumentWindowWidget()->isEnabled());
    EXPECT_FALSE(again->GetDocumentWindowWidget()->isEnabled());
    EXPECT_FALSE(last->GetDocumentWindowWidget()->isEnabled());

    // The user picking a window makes its document current.
    frame->area->setActiveSubWindow(lastFrame);
    EXPECT_EQ(manager->GetCurrentDocument(), last);
    EXPECT_TRUE(last->GetDocumentWindowWidget()->isEnabled());
    EXPECT_FALSE(first->GetDocumentWindowWidget()->isEnabled());
}

TEST_F(DocumentWiring, TheCloseBoxOfAWindowAsksTheMainWindowToCloseItsDocument)
{
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);
    QMdiSubWindow* shown = FrameOf(document);
    ASSERT_NE(shown, nullptr);

    EXPECT_FALSE(shown->close());
    QCoreApplication::sendPostedEvents(frame.get(), kHmEventCloseDocument);
    // The document manager decides; until then document and window stay.
    EXPECT_EQ(frame->Count(kHmEventCloseDocument), 1);
    EXPECT_TRUE(manager->IsOpen(document));
    EXPECT_EQ(FrameOf(document), shown);
    EXPECT_FALSE(shown->isHidden());

    // Closing the document takes its window out of the area.
    manager->CloseDocument(document);
    DeleteLaterNow();
    EXPECT_TRUE(frame->area->subWindowList().isEmpty());
}

} // namespace

TEST_F(DocumentWiring, TheRefEditNameIsTheCurrentDrawingsAndComesBackThroughUndo)
{
    CHmHostAppServicesImpl* host = services->GetHostAppServices();
    ASSERT_NE(host, nullptr);
    // Without a drawing there is no edit to name.
    EXPECT_TRUE(host->getREFEDITNAME().isEmpty());
    EXPECT_THROW(host->setREFEDITNAME(OdString(u"DOOR")), OdError);

    CHmDocument* first = NewDrawing();
    ASSERT_NE(first, nullptr);
    OdDbDatabase* db = OdDbDatabase::cast(first->GetHmDatabase()).get();
    ASSERT_NE(db, nullptr);
    auto* firstImpl = dynamic_cast<CHmDocumentImpl*>(first);
    ASSERT_NE(firstImpl, nullptr);

    // As the in-place edit starts: the old name goes into the undo, then the
    // new one is set.
    db->startUndoRecord();
    ASSERT_TRUE(ApplicationUndoRecord::WriteVariable(db, HmSysVar_REFEDITNAME, CHmResBufVariant(host->getREFEDITNAME())));
    host->setREFEDITNAME(OdString(u"DOOR"));
    EXPECT_EQ(host->getREFEDITNAME(), OdString(u"DOOR"));
    EXPECT_TRUE(firstImpl->IsInRefEdit());

    // Another drawing has no edit of its own; coming back shows the first's.
    CHmDocument* second = NewDrawing();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(host->getREFEDITNAME().isEmpty());
    manager->ActivateDocument(first);
    ASSERT_EQ(manager->GetCurrentDocument(), first);
    EXPECT_EQ(host->getREFEDITNAME(), OdString(u"DOOR"));

    // Undo sets the old name back through the host services.
    db->startUndoRecord();
    EXPECT_NO_THROW(db->undo());
    EXPECT_TRUE(host->getREFEDITNAME().isEmpty());
    EXPECT_FALSE(firstImpl->IsInRefEdit());
}
