// What the system services ask the user and hand out, reached the way the
// program reaches them: the drawing library's password question and missing
// font go through the host services to the services' dialogs; the file
// dialogs, the main window's widgets, the version and the default drawing
// extension through the services' interface.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "app/CHmVersion.h"
#include "drawing/OdDbHostAppServicesSupport.h"
#include "drawing/OdGiRasterImage.h"
#include "host/CHmHostAppServicesImpl.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmSettingsDialogs.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/HmCommandExecution.h"

#include <QDockWidget>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class SystemServicesQuestions : public AppTest::StartedServices
{
protected:
    void SetUp() override
    {
        StartedServices::SetUp();
        // The frame is attached only once the base class has started the services, so start-up
        // itself runs without a main window.
        application.frame = &frame;
        // The same object seen through its interface, so that calls made this way take the route
        // the rest of the program uses.
        interface = services.get();
    }
    void TearDown() override
    {
        // Detached before the base class shuts down, so shutdown does not reach the frame through
        // the application.
        application.frame = nullptr;
        StartedServices::TearDown();
    }

    AppTest::FakeMainFrame frame;
    CHmSystemServices* interface = nullptr;
};

TEST_F(SystemServicesQuestions, TheLibrarysPasswordQuestionReachesThePasswordDialog)
{
    QStringList asked;
    bool answer = true;
    // The lambda holds answer by reference, so changing the variable later turns the same
    // presenter from accepting to cancelling.
    services->SetPasswordPresenter([&](const QString& fileName, QString& password) {
        asked << fileName;
        // Written even when the question is then cancelled, so the second half of the test can
        // show that the services discard it.
        password = QStringLiteral("secret");
        return answer;
    });
    OdPassword password(u"before");
    EXPECT_TRUE(services->GetHostAppServices()->getPassword(OdString(u"/d/locked.dwg"), false, password));
    EXPECT_EQ(password.qString(), QStringLiteral("secret"));
    EXPECT_EQ(asked, QStringList({QStringLiteral("/d/locked.dwg")}));

    answer = false;
    // A new starting value, so that the check tells an untouched password from the one accepted
    // before.
    password = OdPassword(u"kept");
    EXPECT_FALSE(services->GetHostAppServices()->getPassword(OdString(u"/d/locked.dwg"), false, password));
    EXPECT_EQ(password.qString(), QStringLiteral("kept")) << "a cancelled question leaves the password alone";
}

TEST_F(SystemServicesQuestions, AMissingFontIsAskedForOnceAndTheChoiceIsKept)
{
    int asked = 0;
    QString filter;
    // Counts the questions and keeps the last filter; the choice returned is the same each time,
    // so only the count shows whether the user was asked again.
    services->SetFileDialogPresenter([&](const CHmFileDialogRequest& request, bool multiple) {
        ++asked;
        filter = request.filter.qstring();
        EXPECT_FALSE(multiple);
        return QStringList{QStringLiteral("/fonts/chosen.shx")};
    });
    CHmHostAppServicesImpl* host = services->GetHostAppServices();
    // A big font has no alternate by default: the user is asked.
    EXPECT_EQ(host->getSubstituteFont(OdString(u"nosuchbig.shx"), kFontTypeBig).qString(),
              QStringLiteral("/fonts/chosen.shx"));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(filter.contains(QLatin1String("*.shx")));
    // The same font in capitals must find the remembered answer, so the name is matched without
    // regard to case.
    EXPECT_EQ(host->getSubstituteFont(OdString(u"NOSUCHBIG.SHX"), kFontTypeBig).qString(),
              QStringLiteral("/fonts/chosen.shx"));
    EXPECT_EQ(asked, 1) << "the answer is remembered for the run";
}

TEST_F(SystemServicesQuestions, FileDialogsAnswerWithNamesCancelOrANullPointerError)
{
    QStringList answer{QStringLiteral("/a/one.dxf"), QStringLiteral("/a/two.dxf")};
    services->SetFileDialogPresenter([&](const CHmFileDialogRequest&, bool multiple) {
        // A single-name question gets only the first name. Once the list is emptied, both kinds of
        // question get an empty answer, which stands for cancelling.
        return multiple ? answer : answer.mid(0, 1);
    });
    CHmFileDialogRequest request;
    // Starts with old text, so the test shows that an answer replaces what was there.
    CHmString name("left over");
    // The results used here are 5100 for an answer, -5002 for a cancelled question and -5001 for a
    // null pointer.
    EXPECT_EQ(interface->GetFileName(&name, request), 5100);
    EXPECT_EQ(name.qstring(), QStringLiteral("/a/one.dxf"));
    std::vector<CHmString> names;
    EXPECT_EQ(interface->GetFileNames(&names, request), 5100);
    EXPECT_EQ(names.size(), 2u);

    answer.clear();
    EXPECT_EQ(interface->GetFileName(&name, request), -5002);
    // Cancelling empties the name, so a caller that ignores the result does not go on with an
    // earlier file.
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(interface->GetFileName(nullptr, request), -5001);
    EXPECT_EQ(interface->GetFileNames(nullptr, request), -5001);
}

// Stands in for the window layer's dialogs: whether a dialog may be shown.
class FakeDialogsSeat : public CHmSettingsDialogs
{
public:
    // Only the answer of CanShowDialogs matters to these tests; the dialogs themselves report
    // false and do nothing. The tests construct the object without handing it to anyone, so it has
    // to stay in scope during the call being tested.
    explicit FakeDialogsSeat(bool seated) : m_seated(seated) {}
    bool CanShowDialogs() const override { return m_seated; }
    bool ShowLineweightSettings(CHmLineweightSettings&) override { return false; }
    bool ShowDraftingOptions(CHmDraftingSettings&, DraftingPage) override { return false; }
    bool ShowOptions() override { return false; }

private:
    bool m_seated;
};

// Without a help file the user is told plainly that there is no help, in a
// box while someone sits at the program and on the command line otherwise;
// a help file the profile names but that is missing is no help either, and
// its path is not what the user reads.
TEST_F(SystemServicesQuestions, HelpWithoutAHelpFileSaysNoHelpIsInstalled)
{
    QStringList opened;
    services->SetHelpOpener([&](const QString& file) {
        opened << file;
        return true;
    });
    CHmProfile* profile = services->GetActiveProfile();
    ASSERT_NE(profile, nullptr);
    // The folder in the path is not created either, and its unusual name makes it easy to search
    // for in the output below.
    const QString missing = OrlixTest::HomeFolder() + QStringLiteral("/no-such-help/orlix.chm");
    struct Case
    {
        bool seated;
        QString helpFile;
    };
    // Covers each pairing of seated or not with an empty or a missing help file; all four must
    // give the same sentence, and only the place where it appears differs.
    for (const Case& c : {Case{true, QString()}, Case{false, QString()}, Case{true, missing}, Case{false, missing}}) {
        FakeDialogsSeat seat(c.seated);
        // The recorder and the command window last for the whole test, so both are emptied to make
        // the counts below belong to this case alone.
        messages.requests.clear();
        frame.commandWindow.output.clear();
        profile->GetSystemFiles()->SetHelpFile(CHmString(c.helpFile));
        interface->OpenHelp();
        const std::string label =
            (c.seated ? "seated, help file " : "not seated, help file ") + c.helpFile.toStdString();
        // The list is never cleared, so an opener called in any earlier case would show here as
        // well.
        EXPECT_TRUE(opened.isEmpty()) << label;
        if (c.seated) {
            ASSERT_EQ(messages.requests.size(), 1u) << label;
            EXPECT_EQ(messages.requests[0].text.qstring(), QStringLiteral("No help is installed.")) << label;
            EXPECT_TRUE(messages.requests[0].caption.qstring().contains(QStringLiteral("Help"))) << label;
            EXPECT_TRUE(frame.commandWindow.output.isEmpty()) << label;
        } else {
            EXPECT_TRUE(messages.requests.empty()) << label;
            EXPECT_TRUE(frame.commandWindow.output.contains(QStringLiteral("No help is installed."))) << label;
        }
        // Checked in both branches, because the missing path must not reach the command line even
        // when the box was shown.
        EXPECT_FALSE(frame.commandWindow.output.contains(QStringLiteral("no-such-help"))) << label;
    }
}

TEST_F(SystemServicesQuestions, HelpWithAHelpFileOpensIt)
{
    QStringList opened;
    services->SetHelpOpener([&](const QString& file) {
        opened << file;
        return true;
    });
    const QString help = OrlixTest::MakeFolder(QStringLiteral("help")) + QStringLiteral("/orlix.qch");
    QFile file(help);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opening for writing has already created the file, so it can stay empty: the help opener is
    // replaced and nothing reads it.
    file.close();
    FakeDialogsSeat seat(true);
    services->GetActiveProfile()->GetSystemFiles()->SetHelpFile(CHmString(help));
    interface->OpenHelp();
    // Comparing the whole list shows that the opener was called exactly once, with the path from
    // the profile.
    EXPECT_EQ(opened, QStringList({help}));
    EXPECT_TRUE(messages.requests.empty());
}

// ABOUT (Help > About) tells the program's name and the version it was
// built as: in a box while someone sits at the program, else on the
// command line.
TEST_F(SystemServicesQuestions, AboutTellsTheProgramsNameAndVersion)
{
    // Name and version belong to the whole application object, so they are kept here and put back
    // at the end for the tests that follow.
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationName(QStringLiteral("Orlix"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.5.6"));
    for (const bool seated : {true, false}) {
        FakeDialogsSeat seat(seated);
        messages.requests.clear();
        frame.commandWindow.output.clear();
        OdResBufPtr result;
        // The arguments are pairs of type and value, closed by kRtNone; without that end mark the
        // reading of the list would not know where to stop.
        ExecuteCommandList(result, true, nullptr, nullptr, OdResBuf::kRtString, u"_ABOUT", OdResBuf::kRtNone);
        EXPECT_FALSE(HmIsErrorResult(result.get())) << seated;
        if (seated) {
            ASSERT_EQ(messages.requests.size(), 1u);
            EXPECT_EQ(messages.requests[0].caption.qstring(), QStringLiteral("About Orlix 4.5.6"));
            EXPECT_EQ(messages.requests[0].text.qstring(), QStringLiteral("Orlix version 4.5.6"));
            // The mask keeps the icon bits and drops the button bits, so the check does not depend
            // on which buttons the box has.
            EXPECT_EQ(messages.requests[0].type & 0xF0, int(CHmSystemServices::kMbIconInformation));
        } else {
            EXPECT_TRUE(messages.requests.empty());
            EXPECT_TRUE(frame.commandWindow.output.contains(QStringLiteral("Orlix version 4.5.6")))
                << frame.commandWindow.output.toStdString();
        }
    }
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(version);
}

TEST_F(SystemServicesQuestions, MainWindowWidgetsAreShownAndHiddenByName)
{
    // The frame is the parent and deletes the dock, so the test must not. The object name set next
    // is what the lookup goes by.
    auto* dock = new QDockWidget(&frame);
    dock->setObjectName(QStringLiteral("Properties"));
    // Hidden first, so that the call to show it has something to change.
    dock->hide();
    interface->ShowMainFrameWidget(CHmString("Properties"), true);
    // isHidden looks at the widget's own state, so the result does not depend on the frame being
    // on screen.
    EXPECT_FALSE(dock->isHidden());
    interface->ShowMainFrameWidget(CHmString("Properties"), false);
    EXPECT_TRUE(dock->isHidden());
    // An unknown name must be passed over quietly; the test holds if the call simply returns.
    interface->ShowMainFrameWidget(CHmString("NoSuchWidget"), true);
}

TEST_F(SystemServicesQuestions, VersionExtensionAndRasterImageComeThroughTheInterface)
{
    EXPECT_EQ(interface->GetProductVersion().qstring(), CHmVersion::GetProductVersion());
    int32_t major = -1;
    // The text must be the same whether or not the number pointers are given, and each of them may
    // be null.
    EXPECT_EQ(interface->GetFileVersionString(&major, nullptr, nullptr),
              CHmVersion::GetFileVersionString(nullptr, nullptr, nullptr));

    // Of the indexes tried, only 1 gives .dxf and 4 gives .shp, while 0, 5 and 6 give .dwg.
    const struct
    {
        int index;
        const char* extension;
    } cases[] = {{0, ".dwg"}, {1, ".dxf"}, {4, ".shp"}, {5, ".dwg"}, {6, ".dwg"}};
    for (const auto& c : cases) {
        // The extension is worked out from this variable at each call, so changing it between
        // calls is enough.
        services->GetAppVariables()->SetInt("OPENFILTERINDEX", c.index);
        EXPECT_EQ(interface->GetDefaultDrawingExtension().qstring(), QLatin1String(c.extension)) << c.index;
    }

    OdSmartPtr<OdGiRasterImage> image = interface->GetRasterServices();
    ASSERT_FALSE(image.isNull());
    // The image is a real object but has no pixels, so callers get something they can ask without
    // a null check.
    EXPECT_EQ(image->pixelWidth(), 0u);
    EXPECT_NE(interface->GetHostAppServices(), nullptr);
    // The interface and the class must hand out the same manager, not two separate ones.
    EXPECT_EQ(interface->GetProfileManager(), services->GetProfileManager());
}

} // namespace
