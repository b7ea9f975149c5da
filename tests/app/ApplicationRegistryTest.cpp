/*
 * Checks how the registry turns file paths into application records, loads and unloads them for a
 * document or for the process, and passes on document events. Tests give each record reasons that
 * decide when it loads, drive the registry through its calls, and then compare record states, the
 * per-document lists and the lines the host wrote in its log. The order of calls matters: start-up
 * reasons take effect from LoadRegisteredApplications until UnloadAllApplications. Several tests
 * clear the log between steps, so that a comparison sees the calls of the last step alone.
 */
#include "app/CHmApplicationRegistry.h"

#include "ApplicationRegistryTestHost.h"

#include "drawing/OdRxDynamicLinker.h"
#include "drawing/OdRxObjectImpl.h"
#include "settings/CHmSettingsImpl.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using ApplicationRegistryTest::RecordingHost;

namespace {

class ApplicationRegistry : public ::testing::Test
{
protected:
    // A new record starts with kReasonLoad, so the reasons given here replace that default rather
    // than add to it. The registry does not look at reasons while registering, which is why they
    // can be set afterwards.
    CHmAppInfoImpl* Register(const QString& path, int reasons)
    {
        CHmAppInfoImpl* app = registry.RegisterApplication(path);
        app->SetReasons(reasons);
        return app;
    }
    // Gives the names in the order the registry lists them; a null document asks for the
    // applications of the process. Names are in upper case whatever the path was, so
    // "/l/start.lsp" appears as "START.LSP".
    QStringList DocumentApps(CHmDocument* document)
    {
        std::vector<CHmAppInfo*> apps;
        registry.ListDocumentApplications(document, apps);
        QStringList names;
        for (CHmAppInfo* app : apps)
            names << app->GetName().qstring();
        return names;
    }

    // Declared before the registry, which is handed its address: members are destroyed in reverse
    // order, so the host outlives the registry that calls it.
    RecordingHost host;
    CHmApplicationsImpl registry{&host};
};

// The last extension decides the type, in any letter case: "Draw.beta.lsp" is LISP although it has
// two dots. Both slash and backslash end the folder part, and only the name is put in upper case;
// the file name stays as it was given.
TEST(ApplicationRecord, TypeAndNameFollowThePath)
{
    struct Case
    {
        const char* path;
        int type;
        const char* name;
    };
    const Case cases[] = {
        {"C:/tools/Draw.beta.lsp", CHmAppInfo::kTypeLisp, "DRAW.BETA.LSP"},
        {"C:/x/Tools.Mnl", CHmAppInfo::kTypeLisp, "TOOLS.MNL"},
        {"C:\\mods\\MyMod.TX", CHmAppInfo::kTypeTx, "MYMOD.TX"},
        {"/opt/addons/geo.dll", CHmAppInfo::kTypeDll, "GEO.DLL"},
        {"C:/x/app.vlx", CHmAppInfo::kTypeNone, "APP.VLX"},
        {"/opt/addons/noext", CHmAppInfo::kTypeNone, "NOEXT"},
    };
    RecordingHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CHmAppInfoImpl app(host, c.path);
        EXPECT_EQ(app.GetType(), c.type);
        EXPECT_EQ(app.GetName(), c.name);
        EXPECT_EQ(app.GetFileName(), c.path);
        EXPECT_EQ(app.GetReasons(), CHmAppInfo::kReasonLoad);
        EXPECT_EQ(app.GetLoadState(), CHmAppInfo::kNotLoaded);
    }
    // Nothing can load a file of no known kind.
    CHmAppInfoImpl vlx(host, "C:/x/app.vlx");
    EXPECT_FALSE(vlx.Load(host.Document(0)));
    // The attempt leaves a mark: the state moves from kNotLoaded to kLoadFailed, so a file that
    // was refused can be told from one that was not tried.
    EXPECT_EQ(vlx.GetLoadState(), CHmAppInfo::kLoadFailed);
}

TEST(ApplicationRecord, ReasonsTextsKeepEveryBitAndRefuseUnknownWords)
{
    // Each reason is one bit, and the words are joined from the lowest bit up: 6 is 2 + 4 and
    // reads "STARTUP|COMMAND", while 63 sets all six bits.
    struct Case
    {
        int reasons;
        const char* text;
    };
    const Case written[] = {
        {1, "PROXY"},
        {2, "STARTUP"},
        {4, "COMMAND"},
        {8, "LOAD"},
        {16, "DISABLE"},
        {32, "TRANSPARENT"},
        {6, "STARTUP|COMMAND"},
        {63, "PROXY|STARTUP|COMMAND|LOAD|DISABLE|TRANSPARENT"},
    };
    for (const Case& c : written) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CHmAppInfoImpl::ReasonsToText(c.reasons), c.text);
        EXPECT_EQ(CHmAppInfoImpl::TextToReasons(c.text), c.reasons);
    }
    // One bad word spoils the whole text: "STARTUP|BOGUS" gives kReasonDisable and not the
    // start-up bit it also names. Case counts, and a trailing bar leaves an empty word, which is
    // unknown too.
    for (const char* unknown : {"", "startup", "STARTUP|", "STARTUP|BOGUS", "STARTUP COMMAND"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(CHmAppInfoImpl::TextToReasons(unknown), CHmAppInfo::kReasonDisable);
    }
    EXPECT_EQ(CHmAppInfoImpl::TextToType("TX"), CHmAppInfo::kTypeTx);
    // Type words are matched with their case, unlike the extension of a path, where ".TX" and
    // ".tx" mean the same.
    EXPECT_EQ(CHmAppInfoImpl::TextToType("tx"), CHmAppInfo::kTypeNone);
    EXPECT_EQ(CHmAppInfoImpl::TypeToText(CHmAppInfo::kTypeListed), "");
}

TEST_F(ApplicationRegistry, FindsByFileNameOrModulesByTheirName)
{
    CHmAppInfoImpl* module = Register("C:/mods/MyMod.tx", CHmAppInfo::kReasonLoad);
    CHmAppInfoImpl* lisp = Register("C:/l/mymod.lsp", CHmAppInfo::kReasonLoad);

    // Both records have the base name "mymod", but only a TX module answers to its bare name, with
    // or without the extension. The LISP file is found by its full path in any case, and
    // "mymod.lsp" alone finds nothing.
    EXPECT_EQ(registry.FindApplication("mymod"), module);
    EXPECT_EQ(registry.FindApplication("MYMOD.TX"), module);
    EXPECT_EQ(registry.FindApplication("c:/L/MYMOD.LSP"), lisp);
    EXPECT_EQ(registry.FindApplication("mymod.lsp"), nullptr);
    // An index outside 0 to GetCount() - 1 gives null at either end; with two records, 2 is the
    // first one past the end.
    EXPECT_EQ(registry.GetAt(-1), nullptr);
    EXPECT_EQ(registry.GetAt(registry.GetCount()), nullptr);
    EXPECT_EQ(registry.GetAt(1), lisp);

    // The filter is a run of description and pattern pairs, each part ended by an ampersand, with
    // one more ampersand to close the list.
    EXPECT_EQ(registry.GetFileDialogFilter(),
              "All supported Formats (*.lsp;*.mnl;*.dll;*.tx)&*.lsp;*.mnl;*.dll;*.tx&"
              "Lisp Files (*.lsp *.mnl)&*.lsp;*.mnl&ZEB Dll Files (*.dll)&*.dll&"
              "Orlix TX Files (*.tx)&*.tx&&");
    EXPECT_EQ(registry.GetFileTypeDescription("a/b.FAS"), "Lisp file");
    // An extension without a description of its own is returned as written, case included.
    EXPECT_EQ(registry.GetFileTypeDescription("a/b.Zip"), "Zip");
}

TEST_F(ApplicationRegistry, LoadingByFileWorksBeforeStartAndRegistersUnknownFilesAsLoadedByCommand)
{
    host.failing << "/l/broken.lsp";
    CHmDocument* doc = host.Document(0);

    CHmAppInfo* broken = registry.LoadApplication(doc, "/l/broken.lsp");
    EXPECT_EQ(broken->GetReasons(), CHmAppInfo::kReasonCommand);
    EXPECT_EQ(broken->GetLoadState(), CHmAppInfo::kLoadFailed);
    // The path in other letters finds the same record, so the count stays at 1. A failed load does
    // not block another try: the log below holds two LoadLisp lines, both with the path as first
    // registered.
    EXPECT_EQ(registry.LoadApplication(doc, "/L/BROKEN.LSP"), broken);
    EXPECT_EQ(registry.GetCount(), 1);
    // A document lists an application it tried to load even when the load failed, until it is
    // unloaded.
    EXPECT_EQ(DocumentApps(doc), QStringList{"BROKEN.LSP"});

    // LISP for the process loads nothing and counts as loaded.
    CHmAppInfo* tool = registry.LoadApplication(nullptr, "/l/tool.lsp");
    EXPECT_EQ(tool->GetLoadState(), CHmAppInfo::kLoaded);

    EXPECT_FALSE(registry.UnloadApplication(doc, "/l/unknown.lsp"));
    // Unloading LISP only takes it off the document's list and succeeds even after a failed load;
    // the log shows no call to the host for it.
    EXPECT_TRUE(registry.UnloadApplication(doc, "/l/broken.lsp"));
    EXPECT_TRUE(DocumentApps(doc).isEmpty());
    EXPECT_EQ(host.log, (QStringList{"LoadLisp doc0 /l/broken.lsp", "LoadLisp doc0 /l/broken.lsp"}));
}

TEST_F(ApplicationRegistry, ProfileChangesAndDocumentClosesActOnlyBetweenStartAndEnd)
{
    Register("/l/start.lsp", CHmAppInfo::kReasonStartup);
    Register("/l/other.lsp", CHmAppInfo::kReasonLoad);
    host.open = {host.Document(0), host.Document(1)};

    registry.ProfileBecameCurrent("p");
    registry.DocumentToBeDestroyed(host.Document(0));
    // The profile change before the start left no line, yet message 6 for the closing document is
    // sent even then.
    EXPECT_EQ(host.log, QStringList{"NotifyApps 6 doc0 /drawings/doc0.dxf"});
    host.log.clear();

    registry.LoadRegisteredApplications();
    registry.ProfileBecameCurrent("p");
    // Each open document gets the application once, in the order of host.open. The other file is
    // registered with kReasonLoad and is left out.
    EXPECT_EQ(host.log, (QStringList{"LoadLisp doc0 /l/start.lsp", "LoadLisp doc1 /l/start.lsp"}));
    EXPECT_EQ(DocumentApps(host.Document(1)), QStringList{"START.LSP"});

    host.log.clear();
    registry.DocumentToBeDestroyed(host.Document(1));
    // By now the document is gone, so its file name has to be passed in, and message 7 goes to the
    // process instead of to a document.
    registry.DocumentDestroyed(host.Document(1), "/drawings/doc1.dxf");
    EXPECT_EQ(host.log, (QStringList{"NotifyApps 6 doc1 /drawings/doc1.dxf",
                                     "NotifyApps 7 process /drawings/doc1.dxf"}));
    EXPECT_TRUE(DocumentApps(host.Document(1)).isEmpty());
    EXPECT_EQ(DocumentApps(host.Document(0)), QStringList{"START.LSP"});

    registry.UnloadAllApplications();
    host.log.clear();
    registry.ProfileBecameCurrent("p");
    EXPECT_TRUE(host.log.isEmpty());
}

// The error number that excuses a failed unload belongs to the document the
// unload was asked for, whichever document is active.
TEST_F(ApplicationRegistry, UnloadFailureIsJudgedByTheDocumentItWasAskedFor)
{
    struct Case
    {
        const char* what;
        int askedErrno;
        int activeErrno;
        bool unloaded;
    };
    // The host reports every unload as failed here, so the error number alone decides: 51 on the
    // asked document turns the failure into success, while 51 on the active one changes nothing.
    const Case cases[] = {
        {"asked document never had it", 51, 0, true},
        {"only the active document never had it", 0, 51, false},
        {"neither", 7, 7, false},
    };
    CHmDocument* asked = host.Document(0);
    host.active = host.Document(1);
    host.unloadFails = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hides the registry of the fixture, so each case starts with no records and the load
        // state of one case cannot reach the next.
        CHmApplicationsImpl registry(&host);
        registry.LoadApplication(asked, "/x/geo.dll");
        host.errnos[asked] = c.askedErrno;
        host.errnos[host.active] = c.activeErrno;
        EXPECT_EQ(registry.UnloadApplication(asked, "/x/geo.dll"), c.unloaded);
        EXPECT_EQ(registry.FindApplication("/x/geo.dll")->GetLoadState(),
                  c.unloaded ? CHmAppInfo::kNotLoaded : CHmAppInfo::kLoaded);
    }
}

TEST(ApplicationRegistryText, DrawingAutoloadNamesAreEscapedIntoOneStringLiteral)
{
    // Each backslash and each quote gains a backslash in front, so a\"b becomes a\\\"b. Without
    // this the third value would close the string early and its command call would be evaluated as
    // code.
    struct Case
    {
        const char* value;
        const char* expression;
    };
    const Case cases[] = {
        {"base.lsp", R"((load "base.lsp"))"},
        {R"(C:\lisp\start.lsp)", R"((load "C:\\lisp\\start.lsp"))"},
        {R"(x") (command "_erase" "_all" "") (princ ")", R"((load "x\") (command \"_erase\" \"_all\" \"\") (princ \""))"},
        {R"(trail\)", R"((load "trail\\"))"},
        {R"(a\"b)", R"((load "a\\\"b"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CHmApplicationsImpl::MakeLispLoadExpression(c.value), c.expression);
    }
}

// The whole per-document start-up loading, in its order, and the script of
// the command line handed to the first document alone.
TEST_F(ApplicationRegistry, DocumentStartupLoadingRunsTheStartupScriptInTheFirstDocumentOnly)
{
    const QString folder = OrlixTest::MakeFolder("startup");
    QFile(folder + "/main.mnl").open(QIODevice::WriteOnly);
    // Only main.cuix has a file of the same base name with the extension mnl beside it, so the
    // second menu group adds no load.
    host.menuGroupFiles = {folder + "/main.cuix", folder + "/nocompanion.cuix"};
    host.supportFiles = {{"startup.rx", folder + "/none.rx"}};
    host.lspaload[host.Document(0)] = "auto.lsp";
    host.script = "/scripts/first run.scr";
    Register("/l/start.lsp", CHmAppInfo::kReasonStartup);
    Register("/l/onload.lsp", CHmAppInfo::kReasonLoad);
    registry.LoadRegisteredApplications();
    host.log.clear();

    // The free functions below reach the registry through this locator. It captures the fixture,
    // so it must be reset before the test ends.
    SetApplicationRegistryLocator([this] { return &registry; });
    LoadDocumentLispApplications(host.Document(0));
    LoadDocumentLispApplications(host.Document(1));
    SetApplicationRegistryLocator(nullptr);

    const QString mnl = QDir::toNativeSeparators(folder + "/main.mnl");
    // The order is start-up LISP, the startup.rx list, the autoload expression, the script, then
    // the menu companions. The script is emptied when taken, which is why doc1 finds none;
    // onload.lsp is absent because its reason is kReasonLoad.
    EXPECT_EQ(host.log, (QStringList{"begin doc0", "LoadLisp doc0 /l/start.lsp", "FindFile startup.rx",
                                     R"(EvalLisp doc0 (load "auto.lsp"))",
                                     "ExecuteString doc0 _LOADSCRIPT /scripts/first run.scr\n",
                                     "LoadLisp doc0 " + mnl,
                                     // The second document: no autoload, no script.
                                     "begin doc1", "LoadLisp doc1 /l/start.lsp", "FindFile startup.rx",
                                     "LoadLisp doc1 " + mnl}));

    // A document without a drawing is not ready; it keeps the script waiting.
    host.log.clear();
    host.script = "/scripts/later.scr";
    host.withoutDatabase[host.Document(2)] = true;
    registry.LoadDocumentLispApplications(host.Document(2));
    EXPECT_TRUE(host.log.isEmpty());
    EXPECT_EQ(host.script, "/scripts/later.scr");
}

TEST_F(ApplicationRegistry, StartupListRegistersFoundModulesAndNeverLooksUpAUrl)
{
    const QString folder = OrlixTest::MakeFolder("rx");
    QFile list(folder + "/startup.rx");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Of these lines, "mymod" gains the extension, "Other.TX" keeps its own, and the URLs and the
    // blank line are skipped. "missing" is looked up but not found, and the last line leads to the
    // file of the first, so three records remain.
    list.write("mymod\r\nOther.TX\nhttps://example.com/evil.tx\nftp://example.com/x\n"
               "C:\\mods\\Win\n\nmissing\nmymod.tx\n");
    list.close();
    host.supportFiles = {{"startup.rx", folder + "/startup.rx"},
                         {"mymod.tx", "/found/mymod.tx"},
                         {"Other.TX", "/found/Other.TX"},
                         {"C:\\mods\\Win.tx", "/found/Win.tx"}};

    registry.LoadStartupRxListFile(nullptr);

    EXPECT_EQ(host.log.filter("://"), QStringList{});
    EXPECT_TRUE(host.log.contains("FindFile missing.tx"));
    ASSERT_EQ(registry.GetCount(), 3);
    const QStringList expected[] = {{"MYMOD.TX", "/found/mymod.tx"},
                                    {"OTHER.TX", "/found/Other.TX"},
                                    {"WIN.TX", "/found/Win.tx"}};
    for (int i = 0; i < 3; ++i) {
        CHmAppInfo* app = registry.GetAt(i);
        EXPECT_EQ(app->GetName(), expected[i][0]);
        EXPECT_EQ(app->GetFileName(), expected[i][1]);
        EXPECT_EQ(app->GetType(), CHmAppInfo::kTypeTx);
        EXPECT_EQ(app->GetReasons(), CHmAppInfo::kReasonLoad);
    }
}

class RegistryTestModule : public OdRxModule
{
public:
    void initApp() override {}
    void uninitApp() override {}
};

TEST_F(ApplicationRegistry, StartupModulesLoadOnceForTheProcessAndUnloadAtTheEnd)
{
    // The linker finds this module by the base name of the path, so no file is needed. Absent.tx
    // has no such entry and its load must fail.
    odrxRegisterModule("RegistryTestModule",
                       [] { return OdRxModulePtr(OdRxObjectImpl<RegistryTestModule>::createObject()); });
    CHmAppInfo* module = Register("/mods/RegistryTestModule.tx", CHmAppInfo::kReasonStartup);
    Register("/mods/Absent.tx", CHmAppInfo::kReasonStartup);
    Register("/l/start.lsp", CHmAppInfo::kReasonStartup); // LISP waits for a document

    registry.LoadRegisteredApplications();
    EXPECT_EQ(module->GetLoadState(), CHmAppInfo::kLoaded);
    EXPECT_EQ(registry.GetAt(1)->GetLoadState(), CHmAppInfo::kLoadFailed);
    EXPECT_EQ(registry.GetAt(2)->GetLoadState(), CHmAppInfo::kNotLoaded);
    // The process lists the modules it tried, the failed one included; the LISP file is not among
    // them.
    EXPECT_EQ(DocumentApps(nullptr), (QStringList{"REGISTRYTESTMODULE.TX", "ABSENT.TX"}));
    EXPECT_EQ(host.log, (QStringList{"module event 1 RegistryTestModule", "module event 3 RegistryTestModule"}));

    // A second load of a loaded module changes nothing.
    EXPECT_TRUE(module->Load(host.Document(0)));
    EXPECT_EQ(host.log.size(), 2);

    registry.UnloadAllApplications();
    EXPECT_EQ(module->GetLoadState(), CHmAppInfo::kNotLoaded);
    EXPECT_TRUE(odrxDynamicLinker()->getModule("RegistryTestModule").isNull());
    EXPECT_EQ(host.log.last(), "module event 2 RegistryTestModule");
    // The linker is shared by the whole process, so the entry is removed to keep later tests from
    // finding it.
    odrxUnregisterModule("RegistryTestModule");
}

} // namespace
