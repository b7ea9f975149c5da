/*
 * Sets up a working document manager whose surroundings record what reaches them, so that a test
 * can compare lists of names. A creation goes from the test into the manager, which gets a
 * FakeDocument from FakeSite and sends a request list to DocInitProcessing; that calls the manager
 * back, and the drawing is bound through the site, which fires the notification LogReactor writes
 * down. FakeSite and FactsHostSite share one table of file facts. Fixture connects them with plain
 * pointers and installs the command executor and drawing reader, so its order of construction and
 * teardown matters.
 */
#pragma once

// A document manager with stand-ins around it: documents that only keep
// their number and drawing, a site that binds drawings and keeps their file
// facts, host services that read and make real drawings, system services
// that keep what the user is told, a command processing that plays the
// outside "._DOCINIT" command (or queues it), and a reactor that logs every
// notification with the documents' names.

#include "PrintingServices.h"

#include "document/CHmDocumentManagerImpl.h"
#include "kernel/CHmFileData.h"
#include "host/CHmHostAppServicesImpl.h"

#include "tests/sysvars/SysVarTestSupport.h"

#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDrawingIO.h"
#include "kernel/HmCommandExecution.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace DocumentManagerTest {

// number is -1 until the site's SetNumber is called, and database is empty until a drawing is
// bound, which lets a test tell a pending document from a finished one. GetFileName stays empty;
// file names in the log arrive as an argument of the notification.
class FakeDocument : public CHmDocument
{
public:
    int GetHmNumber() const override { return number; }
    OdRxObject* GetHmDatabase() override { return database.get(); }
    CHmString GetFileName() const override { return CHmString(); }
    CHmScriptEngine* GetHmScriptEngine() override { return nullptr; }
    CHmCommandContext* GetHmCommandContext() override { return nullptr; }
    QWidget* GetWidget() override { return nullptr; }
    QWidget* GetDocumentWindowWidget() override { return nullptr; }

    QString name;
    int number = -1;
    OdDbDatabasePtr database;
    bool activated = false;
    bool closed = false;
};

// The cast is unchecked: a document passed here has to be a FakeDocument, as are those from
// FakeSite::CreateDocument and the strangers the tests make.
inline QString NameOf(const CHmDocument* document)
{
    return document ? static_cast<const FakeDocument*>(document)->name : QStringLiteral("none");
}

// Writes every notification as "Name(document)" and can act inside one.
class LogReactor : public CHmDocumentManagerReactor
{
public:
    // The list is held by reference and has to outlive the reactor. Several reactors may share a
    // list, told apart by their prefix.
    explicit LogReactor(QStringList& log, const QString& prefix = QString()) : m_log(log), m_prefix(prefix) {}

    void DocumentCreateStarted(CHmDocument* d) override { Log("CreateStarted", d); }
    void DocumentCreated(CHmDocument* d) override { Log("Created", d); }
    void DocumentToBeDestroyed(CHmDocument* d) override { Log("ToBeDestroyed", d); }
    // The folder is cut off, so expected texts don't depend on the path. Without a file name, as
    // after a cancelled creation, the entry is just "Destroyed(D1)".
    void DocumentDestroyed(const CHmDocument* d, const CHmString& fileName) override
    {
        Log("Destroyed", d, QFileInfo(fileName.qstring()).fileName());
    }
    void DatabaseAttached(CHmDocument* d) override { Log("DatabaseAttached", d); }
    void DatabaseDetached(CHmDocument* d) override { Log("DatabaseDetached", d); }
    void DocumentToBeActivated(CHmDocument* d) override { Log("ToBeActivated", d); }
    void DocumentToBeDeactivated(CHmDocument* d) override { Log("ToBeDeactivated", d); }
    void DocumentActivated(CHmDocument* d) override { Log("Activated", d); }
    void DocumentCreateCanceled(CHmDocument* d) override { Log("CreateCanceled", d); }
    void DocumentBecameCurrent(CHmDocument* d) override { Log("BecameCurrent", d); }
    void DocumentPreOpen(CHmDocument* d, const CHmString& fileName, int, int flags) override
    {
        Log("PreOpen", d, QStringLiteral("%1 %2").arg(QFileInfo(fileName.qstring()).fileName()).arg(flags));
    }

    // Called after logging, with the notification's name and document.
    std::function<void(const QString&, const CHmDocument*)> onNotification;

private:
    void Log(const char* what, const CHmDocument* d, const QString& extra = QString())
    {
        QString line = m_prefix + QLatin1String(what) + QLatin1Char('(') + NameOf(d);
        if (!extra.isEmpty())
            line += QLatin1Char(' ') + extra;
        // The line is in the log before the callback runs, so notifications caused inside the
        // callback are listed after the one that caused them.
        m_log << line + QLatin1Char(')');
        if (onNotification)
            onNotification(QLatin1String(what), d);
    }

    QStringList& m_log;
    QString m_prefix;
};

class FakeSite : public CHmDocumentManagerImplSite
{
public:
    explicit FakeSite(OdDbHostAppServices* host) : m_host(host) {}

    CHmDocumentPtr CreateDocument() override
    {
        OdSmartPtr<FakeDocument> document = OdRxObjectImpl<FakeDocument>::createObject();
        // made also counts documents whose creation is cancelled, so a name is not given twice,
        // unlike a number: with D1 to D3 open and D2 closed, the next drawing is D4 with D2's old
        // number 1.
        document->name = QStringLiteral("D%1").arg(++made);
        return CHmDocumentPtr(document.get());
    }
    void SetNumber(CHmDocument& document, uint16_t number) override { Fake(document).number = number; }
    void Activate(CHmDocument& document) override { Fake(document).activated = true; }
    void AttachDatabase(CHmDocument& document, const OdDbDatabasePtr& database) override
    {
        // The drawing is bound first, because the lookup by database has to find this document. A
        // document the manager doesn't hold gets its drawing without a notification.
        Fake(document).database = database;
        if (manager && manager->FindDocumentByDatabase(database.get()) == &document)
            manager->FireDatabaseAttached(&document);
    }
    void Close(CHmDocument& document) override
    {
        FakeDocument& fake = Fake(document);
        // DatabaseDetached goes out while the drawing is still bound, so reactors can reach it and
        // the lookup still finds the document. The pointer is released after that; a document
        // without a drawing skips the notification.
        if (!fake.database.isNull() && manager && manager->FindDocumentByDatabase(fake.database.get()) == &document)
            manager->FireDatabaseDetached(&document);
        fake.database = OdDbDatabasePtr();
        fake.closed = true;
    }
    void OnIdle(CHmDocument&) override {}
    QWidget* GetDocumentWindow(CHmDocument&) override { return nullptr; }
    void FireBeginQuiescentState(CHmDocument& document) override { quiescent << Fake(document).name; }
    // The first question about a drawing creates its default entry. A std::map keeps its elements
    // in place when others are added, so a pointer given out earlier stays valid.
    CHmFileData* GetFileData(OdRxObject* database) override { return database ? &facts[database] : nullptr; }
    void SetTitled(OdDbDatabase& database, bool value) override { titled[&database] = value; }
    OdDbHostAppServices* GetHostServices() override { return m_host; }
    bool GetForceOpenWithCtbPrintMode() override { return forceCtb; }
    void NotifyApps(int message, const CHmString& text) override
    {
        appMessages << QStringLiteral("%1 %2").arg(message).arg(QFileInfo(text.qstring()).fileName());
    }

    static FakeDocument& Fake(CHmDocument& document) { return static_cast<FakeDocument&>(document); }

    // Set by Fixture once the manager exists, since the site is built before it. While it is null,
    // AttachDatabase and Close skip their notifications.
    CHmDocumentManagerImpl* manager = nullptr;
    int made = 0;
    std::map<OdRxObject*, CHmFileData> facts;
    std::map<OdDbDatabase*, bool> titled;
    QStringList quiescent;
    QStringList appMessages;
    bool forceCtb = false;

private:
    OdDbHostAppServices* m_host;
};

// The host services' side: the file facts of a read go to the site's table.
class FactsHostSite : public CHmHostAppServicesSite
{
public:
    int MessageBox(const OdString& text, const OdString&, unsigned int) override
    {
        boxes << text.qString();
        return 1;
    }
    void SetDatabaseFileData(OdDbDatabase* database, const CHmFileData& data) override
    {
        // The host services are built before the site, so this pointer is null until Fixture's
        // constructor sets it.
        if (site)
            site->facts[database] = data;
    }

    FakeSite* site = nullptr;
    QStringList boxes;
};

// The user is told through message boxes; they are kept here.
class TellingServices : public PrintingServices
{
public:
    int MessageBox(const CHmString& text, const CHmString& caption, int) override
    {
        // Text and caption are added together, so the same index in both lists belongs to one box.
        boxes << text.qstring();
        captions << caption.qstring();
        return kIdOk;
    }
    CHmDocumentManager* GetDocumentManager() override { return manager; }

    QStringList boxes;
    QStringList captions;
    CHmDocumentManager* manager = nullptr;
};

// Plays the command module's "._DOCINIT": reads the request list and calls
// the manager back in the request's document. It can instead queue the
// request (answering as a queued request does) or fail it.
class DocInitProcessing : public CHmCommandExecutor
{
public:
    enum class Mode
    {
        kRun,
        kQueue,
        kFail
    };

    OdResBufPtr ExecuteResBufList(bool, CHmDocument* document,
                                  const CHmSystemServices::CHmExpressionParserData* options,
                                  OdResBuf* request) override
    {
        // The request is recorded before the mode is looked at, so queued and failed ones can be
        // examined as well. Each item is kept as its own copy, which a test can read by index.
        Request seen;
        for (const OdResBuf* item = request; item; item = item->next().get())
            seen.items.push_back(item->copyChain());
        seen.document = document;
        seen.historyDisabled = options && options->disableHistory;
        requests.push_back(seen);
        switch (mode) {
        case Mode::kQueue:
            // kRtNone is neither the error result nor the 5100 of a finished request, so the
            // manager can tell that the work is still to come and returns the pending document.
            return OdResBuf::newRb(OdResBuf::kRtNone);
        case Mode::kFail:
            return HmErrorResult();
        case Mode::kRun:
            break;
        }
        return Run(requests.back());
    }

    // Runs the oldest queued request, as the command processing does once
    // the document stops waiting.
    OdResBufPtr RunQueued()
    {
        // The front entry is taken, so a test has to clear requests answered earlier before it
        // queues one. With no request the answer is the error result.
        return requests.empty() ? HmErrorResult() : Run(requests.front());
    }

    struct Request
    {
        std::vector<OdResBufPtr> items;
        CHmDocument* document = nullptr;
        bool historyDisabled = false;

        // A missing item gives -9999, an empty text or type 0 instead of a read past the end.
        // -9999 can't be confused with the -1 and 0 that tests expect.
        int Int(size_t i) const { return i < items.size() ? int(items[i]->getInt32()) : -9999; }
        QString Text(size_t i) const { return i < items.size() ? items[i]->getString().qString() : QString(); }
        int Type(size_t i) const { return i < items.size() ? items[i]->restype() : 0; }
    };

    Mode mode = Mode::kRun;
    std::vector<Request> requests;
    CHmDocumentManager* manager = nullptr;

private:
    // Item 1 chooses the branch. The callback carries its own request code, kHmDocInitReadFile or
    // kHmDocInitMakeNew, and names the request's document, so the manager fills the document
    // already announced instead of sending another request. When no branch applies, made stays
    // null and the answer is the error result.
    OdResBufPtr Run(const Request& r)
    {
        CHmDocument* made = nullptr;
        if (r.Int(1) == kHmDocInitOpen) {
            CHmOpenDocumentOptions options;
            options.requestCode = kHmDocInitReadFile;
            options.flags = r.Int(5);
            options.document = r.document;
            const OdCodePageId page = OdCodePageId(r.Int(4));
            // A negative item 4 stands for no code page: page is still computed, but null is
            // passed in its place.
            made = manager->OpenDocumentFile(CHmString(r.Text(8)), r.Int(4) < 0 ? nullptr : &page, options,
                                             OdString(r.Text(6)));
        } else if (r.Int(1) >= kHmOpenShort && r.Int(1) <= kHmOpenShort36) {
            CHmOpenDocumentOptions options;
            options.requestCode = kHmDocInitReadFile;
            options.document = r.document;
            options.value = r.Int(3);
            // Without a string in item 4 nothing is opened, and the request ends in the error
            // result.
            if (r.Type(4) == OdResBuf::kRtString)
                made = manager->OpenDocumentFile(CHmString(r.Text(4)), nullptr, options, OdString());
        } else if (r.Int(1) == kHmDocInitNew) {
            CHmNewDocumentOptions options;
            options.requestCode = kHmDocInitMakeNew;
            options.units = r.Int(5);
            options.document = r.document;
            made = manager->CreateNewDocument(CHmString(r.Text(8)), options, OdString(r.Text(6)),
                                              CHmString(r.Text(7)));
        }
        return made ? OdResBuf::newRb(5100) : HmErrorResult();
    }
};

// Everything wired: the manager, its site, the host services reading real
// drawings, the services, the command processing and a log reactor.
class Fixture : public ::testing::Test
{
protected:
    Fixture()
    {
        // The manager takes ownership of the site, so the address is kept before the move. The
        // other objects get the manager's address afterwards and don't own it.
        auto fakeSite = std::make_unique<FakeSite>(&host);
        site = fakeSite.get();
        manager = std::make_unique<CHmDocumentManagerImpl>(std::move(fakeSite));
        site->manager = manager.get();
        hostSite.site = site;
        services.manager = manager.get();
        processing.manager = manager.get();
        SetHmCommandExecutor(&processing);
        // The program's drawing reader: the host services read the file.
        CHmDrawingIO io;
        // The reader reports failure by an error text and a null pointer, so an OdError thrown by
        // the host services is turned into these here and does not travel on through the manager.
        io.readDrawing = [this](const CHmString& fileName, const CHmString&, CHmString& error) -> OdRxObjectPtr {
            try {
                return OdRxObjectPtr(host.readFile(fileName.toOdString()).get());
            } catch (const OdError& failure) {
                error = CHmString(failure.description().qString());
                return OdRxObjectPtr();
            }
        };
        SetHmDrawingIO(io);
        manager->AddReactor(&reactor);
    }
    ~Fixture() override
    {
        manager->RemoveReactor(&reactor);
        // The manager is destroyed explicitly at this point. As a member it would outlive reactor
        // and log, which are declared after it, and would end after the drawing reader and the
        // executor had been taken away.
        manager.reset();
        ResetHmDrawingIO();
        SetHmCommandExecutor(nullptr);
    }

    // A fixture copied into the test folder under the name given.
    QString Place(const QString& fixture, const QString& name)
    {
        const QString path = QDir(folder).filePath(name);
        // QFile::copy does not overwrite, so a file of this name has to go first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(OrlixTest::DataPath(fixture), path)) << fixture.toStdString();
        // A copy takes on the permissions of its source, so a read-only fixture would otherwise
        // give a read-only file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    QString PlaceBytes(const QByteArray& bytes, const QString& name)
    {
        const QString path = QDir(folder).filePath(name);
        // The QFile closes when the function returns, so the bytes are written out before the
        // caller uses the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    CHmDocument* NewDrawing()
    {
        // The empty file name makes the manager choose one, Drawing1.dxf for the first drawing.
        return manager->CreateNewDocument(CHmString(), kHmNewMetric, OdString(), CHmString());
    }
    QStringList TakeLog()
    {
        QStringList taken = log;
        log.clear();
        return taken;
    }

    // Members are constructed in this order and destroyed in reverse: environment comes before its
    // scope, hostSite before host and log before reactor, because the later one of each pair takes
    // a pointer or reference to the earlier.
    CHmRecordingSysVarEnvironment environment;
    CHmSysVarEnvironmentScope scope{environment};
    FactsHostSite hostSite;
    OdStaticRxObject<CHmHostAppServicesImpl> host{&hostSite};
    TellingServices services;
    DocInitProcessing processing;
    FakeSite* site = nullptr;
    std::unique_ptr<CHmDocumentManagerImpl> manager;
    QStringList log;
    LogReactor reactor{log};
    QString folder = OrlixTest::MakeFolder(QStringLiteral("docmgr"));
};

} // namespace DocumentManagerTest
