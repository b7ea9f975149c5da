/*
 * Drives the module linker with modules registered from inside the test program, and checks
 * loading, use counting, unloading and errors. Registration only stores a factory under a name;
 * the linker calls it on the first load, then runs initApp, and runs uninitApp when the last use
 * is gone. The modules write these calls to g_events, which the tests compare in order. Loads pass
 * through the installed system services, so one test puts a caching implementation there, and
 * another calls the basic services directly with files on disk.
 */
#include "drawing/OdError.h"
#include "drawing/OdRxDynamicLinker.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdRxSystemServices.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

#include <map>
#include <vector>

namespace {

// Global because the factories take no arguments and so cannot hand a module a place to write to.
// Unloading in TearDown appends here too, which is why SetUp clears it.
std::vector<OdString> g_events;

// The name is read inside initApp, so the linker must have given the module its name before it
// initialises it.
class TestModule : public OdRxModule
{
public:
    void initApp() override { g_events.push_back("init " + moduleName()); }
    void uninitApp() override { g_events.push_back("uninit " + moduleName()); }
};

class FailingModule : public OdRxModule
{
public:
    // Counts the objects constructed and not yet destroyed. initApp throws only after the
    // constructor has finished, so zero afterwards proves that the linker released the
    // half-started module.
    static int s_alive;
    FailingModule() { ++s_alive; }
    ~FailingModule() override { --s_alive; }
    void initApp() override { throw OdError(eNotApplicable); }
    void uninitApp() override {}
};
int FailingModule::s_alive = 0;

OdRxModulePtr makeTestModule()
{
    return OdRxObjectImpl<TestModule>::createObject();
}

OdRxModulePtr makeFailingModule()
{
    return OdRxObjectImpl<FailingModule>::createObject();
}

class OdRxDynamicLinkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_events.clear();
        // No module is created yet. Names are reduced when they are entered, so "TD_Mgd.dll" is
        // unregistered below as "TD_Mgd".
        odrxRegisterModule("HMCurves", &makeTestModule);
        odrxRegisterModule("HMGripPoints", &makeTestModule);
        odrxRegisterModule("TD_Mgd.dll", &makeTestModule);
        odrxRegisterModule("Broken", &makeFailingModule);
    }
    void TearDown() override
    {
        // Unloads whatever the test left loaded, however many uses it still has, before the
        // factories are withdrawn. It must also work without a preceding odInitialize and a second
        // time in a row, since tests here do both.
        odUninitialize();
        for (const char* name : {"HMCurves", "HMGripPoints", "TD_Mgd", "Broken"})
            odrxUnregisterModule(name);
        EXPECT_EQ(odrxDynamicLinker()->getModuleCount(), 0u);
    }
    static OdRxDynamicLinker* linker() { return odrxDynamicLinker(); }
};

TEST_F(OdRxDynamicLinkerTest, LoadsRegisteredModulesByName)
{
    OdRxModulePtr curves = linker()->loadModule("HMCurves", false);
    ASSERT_FALSE(curves.isNull());
    EXPECT_EQ(curves->moduleName(), OdString("HMCurves"));
    EXPECT_EQ(g_events, (std::vector<OdString>{"init HMCurves"}));

    // Other spellings of the same module find the loaded one; nothing is initialised twice.
    for (const char* name : {"HMCurves", "hmcurves", "HMCurves.tx", "/opt/orlix/HMCurves_3.08_9.tx",
                             "C:\\App\\HMCurves_3.08_9."}) {
        // Case, folder, extension and version suffix do not matter:
        // "/opt/orlix/HMCurves_3.08_9.tx" comes down to HMCurves. Backslashes count as folder
        // separators too.
        EXPECT_EQ(linker()->loadModule(name).get(), curves.get()) << name;
        EXPECT_EQ(linker()->getModule(name).get(), curves.get()) << name;
    }
    EXPECT_EQ(g_events.size(), 1u);
    EXPECT_EQ(linker()->getModuleCount(), 1u);

    OdRxModulePtr app = linker()->loadApp("TD_Mgd.dll");
    ASSERT_FALSE(app.isNull());
    EXPECT_EQ(linker()->getModuleCount(), 2u);
    // Positions follow the order of loading, and an index past the end gives null instead of
    // raising.
    EXPECT_EQ(linker()->getModuleAt(0).get(), curves.get());
    EXPECT_EQ(linker()->getModuleAt(1).get(), app.get());
    EXPECT_TRUE(linker()->getModuleAt(2).isNull());
}

TEST_F(OdRxDynamicLinkerTest, MissingModuleSilentOrNot)
{
    // silent decides what a missing module does: true gives null, false raises an error that
    // carries the name as it was asked for.
    EXPECT_TRUE(linker()->loadModule("HMWin7Preview", true).isNull());
    try {
        linker()->loadModule("RxRasterServices", false);
        ADD_FAILURE() << "a missing module must raise when not silent";
    } catch (const OdError_FileNotFound& e) {
        EXPECT_EQ(e.code(), eFileNotFound);
        EXPECT_EQ(e.fileName(), OdString("RxRasterServices"));
    }
    EXPECT_EQ(linker()->getModuleCount(), 0u);
    EXPECT_FALSE(linker()->unloadModule("HMWin7Preview"));
    EXPECT_TRUE(linker()->getModule("HMWin7Preview").isNull());
}

TEST_F(OdRxDynamicLinkerTest, UnloadCountsUses)
{
    // The smart pointer returned is a temporary, so from here on only the linker's own reference
    // keeps the module alive.
    OdRxModule* grips = linker()->loadModule("HMGripPoints").get();
    linker()->loadModule("HMGripPoints");
    EXPECT_TRUE(linker()->unloadModule("HMGripPoints"));
    EXPECT_EQ(linker()->getModuleCount(), 1u); // one use left
    EXPECT_TRUE(linker()->unloadModule("hmgrippoints"));
    EXPECT_EQ(linker()->getModuleCount(), 0u);
    EXPECT_FALSE(linker()->unloadModule("HMGripPoints"));
    // Two loads and two unloads give one init and one uninit, because only the first and the last
    // use reach the module.
    EXPECT_EQ(g_events, (std::vector<OdString>{"init HMGripPoints", "uninit HMGripPoints"}));
    (void)grips;
}

TEST_F(OdRxDynamicLinkerTest, ACallerMayOutliveTheUnload)
{
    OdRxModulePtr held = linker()->loadModule("HMCurves");
    EXPECT_EQ(held->numRefs(), 2u); // the linker's and ours
    EXPECT_TRUE(linker()->unloadModule("HMCurves"));
    // The unload gives up the linker's reference only; the object lives until held goes out of
    // scope.
    EXPECT_EQ(held->numRefs(), 1u);
    EXPECT_EQ(held->moduleName(), OdString("HMCurves"));
}

TEST_F(OdRxDynamicLinkerTest, ModuleFailingToInitialiseIsNotKept)
{
    // silent covers a module that cannot be found, not one that fails: the error from initApp
    // comes through even with true.
    EXPECT_THROW(linker()->loadModule("Broken", true), OdError);
    EXPECT_EQ(linker()->getModuleCount(), 0u);
    EXPECT_EQ(FailingModule::s_alive, 0);
}

TEST_F(OdRxDynamicLinkerTest, UninitializeUnloadsEverythingLastFirst)
{
    linker()->loadModule("HMCurves");
    linker()->loadModule("HMGripPoints");
    linker()->loadModule("HMGripPoints");
    odUninitialize();
    EXPECT_EQ(linker()->getModuleCount(), 0u);
    // HMGripPoints was loaded twice but is uninitialised once, and before HMCurves, the reverse of
    // the loading order.
    EXPECT_EQ(g_events, (std::vector<OdString>{"init HMCurves", "init HMGripPoints", "uninit HMGripPoints",
                                               "uninit HMCurves"}));
}

// Services like the application's: a versioned file name and a cache in front
// of the library's loader, a null result cached too.
class CachingServices : public OdBasicSystemServices
{
public:
    OdRxModule* loadModule(const OdString& name, bool silent) override
    {
        const OdString key = name + "_3.08_9";
        auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
        ++loads;
        // The qualified call goes to the base implementation; an unqualified one would come back
        // to this override without end. If the base raises, nothing is cached, although loads has
        // already been counted up.
        OdRxModule* module = OdRxSystemServices::loadModule(key, silent);
        cache[key] = module;
        return module;
    }
    void unloadModule(OdRxModule* module) override
    {
        // The entry must go first, because the name is read from the module and the base call may
        // destroy it. moduleName() is the bare name, so the same suffix has to be added to hit the
        // key.
        cache.erase(module->moduleName() + "_3.08_9");
        OdRxSystemServices::unloadModule(module);
    }
    std::map<OdString, OdRxModule*> cache;
    int loads = 0;
};

TEST_F(OdRxDynamicLinkerTest, LoadingGoesThroughTheInstalledServices)
{
    OdStaticRxObject<CachingServices> services;
    // services lives on the stack while the library points to it. The odUninitialize at the end of
    // the test has to run before it goes out of scope, as TearDown would come too late.
    odInitialize(&services);

    EXPECT_FALSE(linker()->loadModule("HMCurves").isNull());
    EXPECT_EQ(services.loads, 1);
    EXPECT_EQ(services.cache.count("HMCurves_3.08_9"), 1u);

    // A failed load is cached by the services and not retried.
    EXPECT_TRUE(linker()->loadModule("PDFImport").isNull());
    EXPECT_TRUE(linker()->loadModule("PDFImport").isNull());
    // One load for HMCurves and one for PDFImport; the second request for PDFImport found the null
    // in the cache.
    EXPECT_EQ(services.loads, 2);

    EXPECT_TRUE(linker()->unloadModule("HMCurves"));
    EXPECT_EQ(services.cache.count("HMCurves_3.08_9"), 0u);
    odUninitialize();
}

TEST_F(OdRxDynamicLinkerTest, SharedObjectsOnlyByAbsolutePath)
{
    OdStaticRxObject<OdBasicSystemServices> services;

    // A file that is not a shared object.
    const QString folder = OrlixTest::MakeFolder("modules");
    QFile text(folder + "/NotAModule_3.08_9.tx");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not code");
    text.close();
    // QFile::fileName returns the whole path the file was built with, not just its last part.
    EXPECT_EQ(services.loadModule(text.fileName(), true), nullptr);
    EXPECT_THROW(services.loadModule(text.fileName(), false), OdError);

    // The same file named relative to the current folder is not even looked at.
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back below for the tests that
    // follow.
    QDir::setCurrent(folder);
    EXPECT_EQ(services.findModule("NotAModule_3.08_9.tx"), OdString());
    EXPECT_EQ(services.loadModule("NotAModule_3.08_9.tx", true), nullptr);
    QDir::setCurrent(previous);

    // A real shared object without the module entry point loads and is refused.
    const QString qtCore = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6";
    // Where Qt is installed under another name or folder, this part is skipped rather than failed.
    if (QFile::exists(qtCore)) {
        EXPECT_EQ(services.findModule(qtCore), OdString(qtCore));
        EXPECT_EQ(services.loadModule(qtCore, true), nullptr);
        try {
            services.loadModule(qtCore, false);
            ADD_FAILURE() << "a library without the entry point is no module";
        } catch (const OdError& e) {
            // The code differs from eFileNotFound: the library was found, but it is not a module.
            EXPECT_EQ(e.code(), eInvalidInput);
        }
    }
    // A registered module needs no file: the answer is its reduced name, without the extension.
    EXPECT_EQ(services.findModule("HMCurves.tx"), OdString("HMCurves"));
}

} // namespace
