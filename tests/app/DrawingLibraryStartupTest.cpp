/*
 * These tests start and stop the drawing library through CHmSystemServicesImpl and check that
 * teardown leaves the process as it was. The measure is the set of registered class names,
 * compared with classesBefore, together with the linker's module count and the global services
 * pointer. Every InitializeDrawingLibrary call is paired with an UninitializeDrawingLibrary call,
 * even when the start-up failed. Several tests prepare global state first, such as a missing
 * module or a clashing class, to drive the start-up or the teardown into its error paths.
 */
#include "LibraryStartupTestSupport.h"

#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxDynamicLinker.h"
#include "kernel/CHmEditor.h"
#include "kernel/HmCommandExecution.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using AppTest::ClassNames;

// The names in one set and not in the other, for failure messages.
std::string Difference(const std::set<std::string>& now, const std::set<std::string>& then)
{
    // Added names get a plus and vanished ones a minus: {A, C} now against {A, B} then gives " +C
    // -B". Equal sets give an empty string, which is what the tests compare with.
    std::string text;
    for (const std::string& name : now)
        if (!then.count(name))
            text += " +" + name;
    for (const std::string& name : then)
        if (!now.count(name))
            text += " -" + name;
    return text;
}

using DrawingLibraryStartup = AppTest::LibraryStartupTest;

TEST_F(DrawingLibraryStartup, ShutdownRemovesWhatStartupAdded)
{
    {
        CHmSystemServicesImpl services(application);
        services.SetMessageBoxPresenter(messages.Presenter());
        services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        EXPECT_FALSE(services.IsExitRequested());
        EXPECT_TRUE(messages.requests.empty());
        EXPECT_EQ(GetHmSystemServices(), &services);
        EXPECT_NE(GetHmCommandExecutor(), nullptr);
        ASSERT_FALSE(HmEditor().isNull());
        EXPECT_FALSE(odrxDynamicLinker()->getModule(OdString(u"HMCommands")).isNull());
        EXPECT_FALSE(odedRegCmds()->lookupCmd(OdString(u"_EXIT")).isNull());
        // This shows that the start-up does register classes; without it the comparison after
        // teardown could pass with nothing having happened.
        EXPECT_NE(ClassNames(), classesBefore);

        // Calls nest: only the last teardown takes everything down.
        services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        // Two starts are open at this point, so this call closes the inner one and the services
        // must stay registered. The next call closes the outer one and clears the globals.
        services.UninitializeDrawingLibrary();
        EXPECT_EQ(GetHmSystemServices(), &services);
        services.UninitializeDrawingLibrary();
        EXPECT_EQ(GetHmSystemServices(), nullptr);
        EXPECT_EQ(GetHmCommandExecutor(), nullptr);
        EXPECT_EQ(services.GetAppVariables(), nullptr);
    }
    // The comparison stands outside the block so that the destructor of the services has run as
    // well.
    EXPECT_EQ(Difference(ClassNames(), classesBefore), "");
    EXPECT_EQ(odrxDynamicLinker()->getModuleCount(), 0u);
    EXPECT_TRUE(odedEditor().isNull());
}

TEST_F(DrawingLibraryStartup, TheLibraryEditorGetsItsListenersBack)
{
    // A listener of the library's editor hears the application's editor
    // during the run, and the library's editor again afterwards.
    odedInitialize();
    // The pointer is kept so that the end of the test can check that the very same editor object
    // is back, not merely an equivalent one.
    OdRxEventPtr libraryEditor = odedEditor();
    OdEditorReactorPtr listener = OdRxObjectImpl<OdEditorReactor>::createObject();
    // The listener is attached before the start-up, so the application's editor can only know it
    // if the start-up carries it over.
    libraryEditor->addReactor(listener.get());
    {
        CHmSystemServicesImpl services(application);
        services.SetMessageBoxPresenter(messages.Presenter());
        services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        CHmEditorPtr editor = HmEditor();
        ASSERT_FALSE(editor.isNull());
        EXPECT_TRUE(editor->hasReactor(listener.get()));
        services.UninitializeDrawingLibrary();
    }
    EXPECT_EQ(odedEditor().get(), libraryEditor.get());
    EXPECT_TRUE(OdEditorImpl::cast(libraryEditor.get())->hasReactor(listener.get()));
    // The order matters: the listener is detached and the reference to the editor dropped before
    // odedUninitialize ends what odedInitialize began.
    libraryEditor->removeReactor(listener.get());
    libraryEditor = OdRxEventPtr();
    odedUninitialize();
}

TEST_F(DrawingLibraryStartup, AMissingEssentialModuleEndsTheStartOnce)
{
    // The assertion also proves that the module was registered until now, so the failure below
    // really comes from its removal.
    ASSERT_TRUE(odrxUnregisterModule(OdString(u"HMCurves")));
    {
        CHmSystemServicesImpl services(application);
        services.SetMessageBoxPresenter(messages.Presenter());
        services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        EXPECT_TRUE(services.IsExitRequested());
        // Exactly one message is expected, although the start-up carries on after the failure.
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_EQ(messages.requests[0].text.qstring(),
                  QStringLiteral("Failed to load modules. The application will close.\n"
                                 "Please reinstall the application."));
        EXPECT_EQ(messages.requests[0].type, CHmSystemServices::kMbOk | CHmSystemServices::kMbIconCritical);
        // The rest of the start-up still ran: the command modules are there.
        EXPECT_FALSE(odedRegCmds()->lookupCmd(OdString(u"_EXIT")).isNull());
        services.UninitializeDrawingLibrary();
    }
    // A start-up that requested an exit has still registered classes and loaded modules, and its
    // matching teardown has to remove them all.
    EXPECT_EQ(Difference(ClassNames(), classesBefore), "");
    EXPECT_EQ(odrxDynamicLinker()->getModuleCount(), 0u);
}

TEST_F(DrawingLibraryStartup, OptionalModulesMayBeMissingSilently)
{
    // None of the optional modules is registered in this program.
    CHmSystemServicesImpl services(application);
    services.SetMessageBoxPresenter(messages.Presenter());
    services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
    EXPECT_FALSE(services.IsExitRequested());
    EXPECT_TRUE(messages.requests.empty());
    // This confirms the premise of the test: the module is indeed absent, so the silence checked
    // above is silence about a missing module.
    EXPECT_TRUE(odrxDynamicLinker()->getModule(OdString(u"PDFImport")).isNull());
    services.UninitializeDrawingLibrary();
}

TEST_F(DrawingLibraryStartup, AnUnmatchedTeardownTearsNothingDown)
{
    CHmSystemServicesImpl services(application);
    // No start-up came before this call, so there is nothing to close and the call must have no
    // effect.
    services.UninitializeDrawingLibrary();
    EXPECT_EQ(Difference(ClassNames(), classesBefore), "");
    EXPECT_EQ(GetHmSystemServices(), nullptr);
}

TEST_F(DrawingLibraryStartup, AnErrorDuringInitializationIsReportedAndEndsTheStart)
{
    // A class of the same name registered before makes the start-up's
    // registration fail.
    odInitialize(OdRxObjectImpl<OdBasicSystemServices>::createObject().get());
    // The class can be created only once odInitialize has brought up the runtime. The test owns it
    // and deletes it itself, after the services are done and before odUninitialize.
    OdRxClass* clash = newOdRxClass(OdString(u"CHmDocument"), OdRxObject::desc());
    {
        CHmSystemServicesImpl services(application);
        services.SetMessageBoxPresenter(messages.Presenter());
        services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        EXPECT_TRUE(services.IsExitRequested());
        ASSERT_EQ(messages.requests.size(), 1u);
        // Only the beginning is compared, because the rest of the text comes from the error that
        // was raised.
        EXPECT_TRUE(messages.requests[0].text.qstring().startsWith(
            QStringLiteral("The drawing library could not be initialized: ")))
            << messages.requests[0].text.toStdString();
        services.UninitializeDrawingLibrary();
        EXPECT_EQ(GetHmSystemServices(), nullptr);
    }
    deleteOdRxClass(clash);
    odUninitialize();
    EXPECT_EQ(Difference(ClassNames(), classesBefore), "");
}

// A module whose unloading fails.
class FailingModule : public OdRxModule
{
public:
    void initApp() override {}
    // Loading succeeds and only unloading throws, so the failure falls into the teardown and not
    // into the start-up.
    void uninitApp() override { throw OdError(eNotApplicable); }
};

TEST_F(DrawingLibraryStartup, AFailingTeardownStepDoesNotStopTheOthers)
{
    // The failing module is registered under a name that the start-up loads, so it gets in without
    // further help.
    odrxRegisterModule(OdString(u"ExtCommands"),
                       [] { return OdRxModulePtr(OdRxObjectImpl<FailingModule>::createObject()); });
    {
        CHmSystemServicesImpl services(application);
        services.SetMessageBoxPresenter(messages.Presenter());
        services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        // Were the module not loaded, the teardown would never meet the exception and the checks
        // below would prove nothing.
        ASSERT_FALSE(odrxDynamicLinker()->getModule(OdString(u"ExtCommands")).isNull());
        services.UninitializeDrawingLibrary();
        EXPECT_EQ(GetHmSystemServices(), nullptr);
        EXPECT_EQ(services.GetAppVariables(), nullptr);
    }
    // The registration is global and would otherwise hand the failing module to later tests in the
    // same process.
    odrxUnregisterModule(OdString(u"ExtCommands"));
    EXPECT_EQ(Difference(ClassNames(), classesBefore), "");
    // The module whose unloading threw is gone from the linker as well.
    EXPECT_EQ(odrxDynamicLinker()->getModuleCount(), 0u);
}

} // namespace
