// The add-on application registry and the document events as the program
// wires them: a drawing made in the program loads the start-up LISP
// applications into its own LISP engine, the loaded modules hear of modules
// and databases, messages for the add-on applications go through the
// document's add-on interface, and add-on modules load only from the
// program's folder.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "app/CHmAppServiceHosts.h"
#include "app/CHmApplicationRegistry.h"
#include "app/CHmApplicationRegistryRecord.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdRxDynamicLinker.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDocumentPartsFactory.h"
#include "kernel/CHmModuleEvents.h"
#include "lisp/HmLispModule.h"
#include "command/CVaVUVOKernelImpl.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

// Gives the path, or an empty string when the file cannot be opened. The file object closes on
// return, so the text is on disk before anyone loads it.
QString WriteLisp(const QString& folder, const QString& name, const QString& text)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text.toUtf8());
    return path;
}

class RegistryWiring : public AppTest::ServicesWithDocument
{
protected:
    RegistryWiring() : ServicesWithDocument(u"REGWIRETESTS") {}

    void SetUp() override
    {
        // Registered before the base set-up, so that the LISP module can already be found when the
        // services and documents are made.
        RegisterHmLispModule();
        ServicesWithDocument::SetUp();
        folder = OrlixTest::MakeFolder(QStringLiteral("registry-wiring"));
    }
    // The module goes with the test: a later test that wants none must find none.
    void TearDown() override
    {
        ServicesWithDocument::TearDown();
        odrxUnregisterModule(OdString(CVaVUVOModule::ModuleName()));
    }

    // Valid only once SetUp has made the services, since the pointer is not tested.
    CHmApplicationsImpl& Registry() { return *services->GetApplications(); }

    // A LISP function named with the prefix C: becomes a command without it, so C:FROMSTARTUP is
    // looked up as FROMSTARTUP. This shows that the file was really evaluated and not just marked
    // as loaded.
    bool Defined(const char16_t* name) const { return !odedRegCmds()->lookupCmd(OdString(name)).isNull(); }

    QString folder;
};

TEST_F(RegistryWiring, ANewDrawingLoadsTheStartupLispApplicationsIntoItsEngine)
{
    const QString startup = WriteLisp(folder, QStringLiteral("Start.lsp"),
                                      QStringLiteral("(defun C:FROMSTARTUP () (princ \"started\"))\n"));
    const QString byCommand = WriteLisp(folder, QStringLiteral("later.lsp"),
                                        QStringLiteral("(defun C:FROMCOMMAND () (princ))\n"));
    Registry().RegisterApplication(CHmString(startup))->SetReasons(CHmAppInfo::kReasonStartup);
    // Loaded by command only: not part of a document's start-up.
    Registry().RegisterApplication(CHmString(byCommand))->SetReasons(CHmAppInfo::kReasonCommand);
    // Must come before the drawing is opened: this is what lets documents load their start-up
    // applications, as the next test shows by leaving it out.
    services->LoadStartupApplications();

    OpenNewDrawing();
    EXPECT_TRUE(Defined(u"FROMSTARTUP"));
    EXPECT_FALSE(Defined(u"FROMCOMMAND"));
    CHmAppInfo* app = Registry().FindApplication(CHmString(startup));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetLoadState(), CHmAppInfo::kLoaded);
    std::vector<CHmAppInfo*> loaded;
    Registry().ListDocumentApplications(document, loaded);
    // Compares the whole list, so an application loaded by mistake, such as later.lsp, would fail
    // here as well.
    EXPECT_EQ(loaded, std::vector<CHmAppInfo*>{app});

    // A file that does not evaluate fails to load and says so by its state.
    const QString broken = WriteLisp(folder, QStringLiteral("broken.lsp"), QStringLiteral("(defun C:X ("));
    // The open parenthesis is never closed, so the text cannot be read. The record is still
    // returned, and its state is the only sign of the failure.
    CHmAppInfo* failed = Registry().LoadApplication(document, CHmString(broken));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->GetLoadState(), CHmAppInfo::kLoadFailed);
}

TEST_F(RegistryWiring, WithoutTheStartupMarkADrawingLoadsNothing)
{
    const QString startup = WriteLisp(folder, QStringLiteral("early.lsp"),
                                      QStringLiteral("(defun C:TOOEARLY () (princ))\n"));
    Registry().RegisterApplication(CHmString(startup))->SetReasons(CHmAppInfo::kReasonStartup);
    OpenNewDrawing();
    EXPECT_FALSE(Defined(u"TOOEARLY"));
}

// A module of the program that keeps the events it hears.
struct HeardEvent
{
    // One event as it was heard. The database is null when the event came without data, and it
    // serves only for comparing addresses.
    int event;
    bool aboutModule;
    OdRxObject* database;
};
// The linker creates the module through a factory, so a test has no instance to ask; the list is
// shared through this static instead. It outlives each test and has to be cleared before each step
// that is examined.
std::vector<HeardEvent>& Heard()
{
    static std::vector<HeardEvent> heard;
    return heard;
}

class ListeningModule : public CHmModule
{
public:
    void initApp() override {}
    void uninitApp() override {}
    void OnModuleEvent(int event, OdRxModule* module, const CHmEventData* data) override
    {
        // Comparing with this tells the module's own load and unload from events about other
        // modules.
        Heard().push_back({event, module == this, data ? data->database : nullptr});
    }
};

TEST_F(RegistryWiring, LoadedModulesHearOfTheirLoadAndOfDatabases)
{
    Heard().clear();
    odrxRegisterModule(OdString(u"HMLISTEN"),
                       [] { return OdRxModulePtr(OdRxObjectImpl<ListeningModule>::createObject()); });
    // The name has no folder and no file stands behind it: its base name matches the module
    // registered above.
    CHmAppInfo* module = Registry().RegisterApplication(CHmString("HMLISTEN.tx"));
    module->SetReasons(CHmAppInfo::kReasonStartup);
    services->LoadStartupApplications();
    ASSERT_EQ(module->GetLoadState(), CHmAppInfo::kLoaded);
    // Stops the test before the indexing below if fewer than two events came. Loading is announced
    // first, then initialisation.
    ASSERT_GE(Heard().size(), 2u);
    EXPECT_EQ(Heard()[0].event, CHmModuleEvents::kModuleLoaded);
    EXPECT_TRUE(Heard()[0].aboutModule);
    EXPECT_EQ(Heard()[1].event, CHmModuleEvents::kModuleInitialised);

    Heard().clear();
    OpenNewDrawing();
    // Kept as an address to compare with; the drawing is gone after the documents close, so it
    // must not be used as an object from then on.
    OdRxObject* drawing = document->GetHmDatabase();
    // Searches the whole list, because other events may come before or after the one for this
    // drawing.
    auto attached = std::find_if(Heard().begin(), Heard().end(), [&](const HeardEvent& e) {
        return e.event == CHmModuleEvents::kDatabaseAttached && e.database == drawing;
    });
    EXPECT_NE(attached, Heard().end());

    Heard().clear();
    // The documents close while the module is still loaded, so that it can hear the database being
    // detached.
    manager->CloseAllDocuments();
    document = nullptr;
    auto detached = std::find_if(Heard().begin(), Heard().end(), [&](const HeardEvent& e) {
        return e.event == CHmModuleEvents::kDatabaseDetached && e.database == drawing;
    });
    EXPECT_NE(detached, Heard().end());

    Heard().clear();
    // A null document unloads for the process, where start-up modules are loaded.
    EXPECT_TRUE(Registry().UnloadApplication(nullptr, CHmString("HMLISTEN.tx")));
    ASSERT_FALSE(Heard().empty());
    // The module hears of its own unloading, so the event has to be sent while the instance still
    // exists.
    EXPECT_EQ(Heard()[0].event, CHmModuleEvents::kModuleUnloading);
    EXPECT_TRUE(Heard()[0].aboutModule);
    odrxUnregisterModule(OdString(u"HMLISTEN"));
}

// The add-on interface of a document as an add-on would see it: the messages
// it is asked to send.
class MessageWrapper : public CHmAddOnWrapper
{
public:
    // Keeps a reference to a list owned by the factory, so the messages remain readable after the
    // document has destroyed its wrapper. The factory must therefore outlive every wrapper it
    // makes.
    explicit MessageWrapper(std::vector<std::pair<int, QString>>& sent) : m_sent(sent) {}
    void BindDocument(CHmDocument*) override {}
    void ResetCallState() override {}
    int FireObjectEvent(int, const OdDbObjectId&) override { return 0; }
    OdDbObjectId GetWatchedObjectId() const override { return OdDbObjectId(); }
    void SetWatchedObjectId(const OdDbObjectId&) override {}
    void NotifyApps(int message, const CHmString* text) override
    {
        // A message without text is kept as an empty string, so the two cannot be told apart in
        // the list.
        m_sent.emplace_back(message, text ? text->qstring() : QString());
    }

private:
    std::vector<std::pair<int, QString>>& m_sent;
};

class MessageWrapperFactory : public CHmDocumentPartsFactory
{
public:
    std::unique_ptr<CHmAddOnWrapper> CreateAddOnWrapper(CHmDocument&) override
    {
        return std::make_unique<MessageWrapper>(sent);
    }
    std::vector<std::pair<int, QString>> sent;
};

TEST_F(RegistryWiring, DocumentMessagesReachTheAddOnInterface)
{
    MessageWrapperFactory factory;
    // Has to be in place before the drawing is opened, since the document gets its wrapper from
    // the registered factory. Being declared after the factory, it is destroyed before it.
    CHmDocumentPartsFactoryRegistration registration(factory);
    services->LoadStartupApplications();
    OpenNewDrawing();
    // Counts by code alone, so other messages do not disturb the checks, while a message sent
    // twice does.
    auto sent = [&](int code) {
        return std::count_if(factory.sent.begin(), factory.sent.end(),
                             [code](const std::pair<int, QString>& m) { return m.first == code; });
    };
    EXPECT_EQ(sent(1), 1) << "a new drawing was made";

    manager->CloseAllDocuments();
    document = nullptr;
    // Read after the document has closed, which works because the list belongs to the factory.
    EXPECT_EQ(sent(6), 1) << "the drawing is about to go";
}

TEST_F(RegistryWiring, AddOnModulesLoadOnlyFromTheProgramFolder)
{
    services->LoadStartupApplications();
    OpenNewDrawing();
    // A host made directly on the services lets the test see the result codes that the registry
    // would otherwise turn into load states.
    CHmAppRegistryHost host(*services, nullptr);
    EXPECT_TRUE(host.HasAddOnInterface(document));
    EXPECT_TRUE(host.AddOnInterfaceHasDatabase(document));
    // A path that leads outside the program's folder is refused with an error code.
    EXPECT_EQ(host.LoadAddOn(document, CHmString("/tmp/../usr/lib/tool.dll")), CHmApplicationRegistryHost::kAddOnError);

    // A module that was never loaded: the unload fails with the error number
    // the registry takes as "nothing to unload".
    database->setERRNO(0);
    EXPECT_EQ(host.UnloadAddOn(document, CHmString("tool.dll")), CHmApplicationRegistryHost::kAddOnError);
    // The number was set to 0 just before, so this value can only come from the failed unload. It
    // is kept in the drawing of the document that was asked.
    EXPECT_EQ(database->getERRNO(), CHmApplicationRegistryHost::kErrnoNotLoaded);

    // The same refusal seen through the registry: a record is made and returned, and the error
    // shows as kLoadFailed.
    CHmAppInfo* addOn = Registry().LoadApplication(document, CHmString(folder + QStringLiteral("/tool.dll")));
    ASSERT_NE(addOn, nullptr);
    EXPECT_EQ(addOn->GetLoadState(), CHmAppInfo::kLoadFailed);
}

} // namespace
