// The template a new drawing was made from is kept in the current profile,
// for the drawing the next start makes; the crash report's text of a drawing
// names the version it was read in and lists the input history: the
// commands the program ran with the input each took, in the drawing's units.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "app/CHmApplication.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmHistoryCommand.h"
#include "kernel/HmCommandExecution.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class StartupTemplateAndCrashText : public AppTest::ServicesWithDocument
{
protected:
    StartupTemplateAndCrashText() : ServicesWithDocument(u"TEMPLATECRASHTESTS") {}

    CHmDocument* OpenSample(const QString& folder, const CHmString& password = CHmString())
    {
        CHmString error;
        CHmDocument* opened = manager->OpenDocumentFile(CHmString(AppTest::PrivateSample(folder)), password,
                                                        CHmOpenDocumentOptions(), error);
        EXPECT_NE(opened, nullptr) << error.toStdString();
        return opened;
    }
    static void Type(CHmDocument* in, const QString& line)
    {
        OdResBufPtr result;
        ExecuteCommandList(result, true, in, nullptr, OdResBuf::kRtText,
                           reinterpret_cast<const OdChar*>(line.utf16()), OdResBuf::kRtNone);
    }
    static void SetUnits(CHmDocument* in, int16_t lunits, int16_t luprec)
    {
        auto* drawing = dynamic_cast<OdDbDatabase*>(in->GetHmDatabase());
        ASSERT_NE(drawing, nullptr);
        drawing->setSysVar(OdString(u"LUNITS"), OdResBuf::newRb(OdResBuf::kRtInt16, lunits).get());
        drawing->setSysVar(OdString(u"LUPREC"), OdResBuf::newRb(OdResBuf::kRtInt16, luprec).get());
    }
    // The lines of the text's History section.
    static QStringList History(const QString& text)
    {
        const qsizetype at = text.indexOf(QStringLiteral("History : \n"));
        EXPECT_GE(at, 0) << text.toStdString();
        return text.mid(at + 11).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Whether the lines stand in the history one after another.
    static bool HasBlock(const QStringList& history, const QStringList& block)
    {
        for (qsizetype at = 0; at + block.size() <= history.size(); ++at)
            if (history.mid(at, block.size()) == block)
                return true;
        return false;
    }
};

TEST_F(StartupTemplateAndCrashText, ANewDrawingFromATemplateMakesItTheLastTemplate)
{
    EXPECT_TRUE(CHmApplication::GetLastTemplate(*services).isEmpty());
    OpenNewDrawing();
    EXPECT_TRUE(CHmApplication::GetLastTemplate(*services).isEmpty()) << "no template, nothing kept";

    const QString templateFile = AppTest::PrivateSample(QStringLiteral("last-template"));
    CHmString name;
    CHmString error;
    ASSERT_NE(manager->CreateNewDocument(CHmString(templateFile), 0, name, error), nullptr) << error.toStdString();
    EXPECT_EQ(CHmApplication::GetLastTemplate(*services).qstring(), QFileInfo(templateFile).absoluteFilePath());
}

TEST_F(StartupTemplateAndCrashText, TheCrashTextOfADrawingHasItsVersionAndCommands)
{
    const QString path = AppTest::PrivateSample(QStringLiteral("crash-text"));
    CHmString error;
    CHmDocument* opened = manager->OpenDocumentFile(CHmString(path), CHmString(), CHmOpenDocumentOptions(), error);
    ASSERT_NE(opened, nullptr) << error.toStdString();
    const QString line = QStringLiteral("LINE 0,0 3,4 \n");
    OdResBufPtr result;
    ExecuteCommandList(result, true, opened, nullptr, OdResBuf::kRtText, reinterpret_cast<const OdChar*>(line.utf16()),
                       OdResBuf::kRtNone);

    const QString text = CHmApplication::CrashDocumentText(opened, true);
    EXPECT_TRUE(text.contains(QStringLiteral("File Name : sample\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("File Version: AC1\\d\\d\\d\n")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Was Active : true\n")));
    const QString history = text.mid(text.indexOf(QStringLiteral("History : \n")));
    EXPECT_TRUE(history.contains(QStringLiteral("LINE"), Qt::CaseInsensitive)) << text.toStdString();
    // The line with the points it took under it, in the drawing's units.
    EXPECT_TRUE(HasBlock(History(text), {QStringLiteral("LINE"), QStringLiteral("  0.0000,0.0000,0.0000"),
                                         QStringLiteral("  3.0000,4.0000,0.0000")}))
        << text.toStdString();
}

// The input history is the program's: every drawing's text lists the same
// entries, commands run in another drawing too, each in its own units; the
// answers of a drawing's open request (its name, its password) are not in it.
TEST_F(StartupTemplateAndCrashText, EveryDrawingsTextListsTheSameInputHistoryInItsUnits)
{
    CHmDocument* first = OpenSample(QStringLiteral("crash-text-first"));
    ASSERT_NE(first, nullptr);
    Type(first, QStringLiteral("LINE 0,0 3,4 \n"));
    CHmDocument* second = OpenSample(QStringLiteral("crash-text-second"), CHmString(u"s3cret"));
    ASSERT_NE(second, nullptr);
    SetUnits(second, 4, 2);
    Type(second, QStringLiteral("CIRCLE 24,36 12\n"));

    const QStringList inFirst = History(CHmApplication::CrashDocumentText(first, false));
    const QStringList inSecond = History(CHmApplication::CrashDocumentText(second, true));
    const QStringList circleInFirst = {QStringLiteral("CIRCLE"), QStringLiteral("  24.0000,36.0000,0.0000"),
                                       QStringLiteral("  12.0000")};
    EXPECT_TRUE(HasBlock(inFirst, circleInFirst)) << inFirst.join(QLatin1Char('\n')).toStdString();
    const QStringList circleInSecond = {QStringLiteral("CIRCLE"), QStringLiteral("  2'-0\",3'-0\",0'-0\""),
                                        QStringLiteral("  1'-0\"")};
    EXPECT_TRUE(HasBlock(inSecond, circleInSecond)) << inSecond.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(HasBlock(inSecond, {QStringLiteral("LINE"), QStringLiteral("  0'-0\",0'-0\",0'-0\""),
                                    QStringLiteral("  0'-3\",0'-4\",0'-0\"")}))
        << inSecond.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(inFirst.size(), inSecond.size());
    for (qsizetype at = 0; at < inFirst.size(); ++at) {
        if (!inFirst[at].startsWith(QLatin1Char(' '))) {
            EXPECT_EQ(inFirst[at], inSecond[at]) << "the same entries in both";
        }
    }
    for (const QStringList& history : {inFirst, inSecond}) {
        const QString text = history.join(QLatin1Char('\n'));
        EXPECT_FALSE(text.contains(QStringLiteral("s3cret"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("sample.dxf"))) << text.toStdString();
        // Nor the request itself, which ran with history disabled.
        EXPECT_FALSE(text.contains(QStringLiteral("DOCINIT"))) << text.toStdString();
    }
}

// The text of the entries before the newest is kept from one crash text to
// the next; the newest, which may still be open, is written anew each time,
// and a text made before every entry was deleted is not used again.
TEST_F(StartupTemplateAndCrashText, TheInputHistoryTextFollowsTheOpenEntryAndStartsAfreshAfterAClear)
{
    CHmDocument* opened = OpenSample(QStringLiteral("crash-text-cache"));
    ASSERT_NE(opened, nullptr);
    QStringList whileRunning;
    odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(
                                  OdString(u"TEMPLATECRASHTESTS"), OdString(u"_TELL"), OdString(u"TELL"),
                                  OdEdCommand::kTransparent,
                                  [&](OdEdCommandContext*) {
                                      whileRunning = History(CHmApplication::CrashDocumentText(opened, true));
                                  })
                                  .get());
    Type(opened, QStringLiteral("LINE 0,0 3,4 \nLINE 7,7 8,8 \n"));
    const QStringList first = History(CHmApplication::CrashDocumentText(opened, true));
    ASSERT_TRUE(HasBlock(first, {QStringLiteral("LINE"), QStringLiteral("  0.0000,0.0000,0.0000")}));

    // As many entries again after the clear, none of them those before.
    ClearHistoryRecorders();
    Type(opened, QStringLiteral("CIRCLE 1,1 2\nCIRCLE 5,5 1\nLINE 1,1 2,2 \n"));
    const QStringList afresh = History(CHmApplication::CrashDocumentText(opened, true));
    EXPECT_EQ(afresh, QStringList({QStringLiteral("CIRCLE"), QStringLiteral("  1.0000,1.0000,0.0000"),
                                   QStringLiteral("  2.0000"), QStringLiteral("CIRCLE"),
                                   QStringLiteral("  5.0000,5.0000,0.0000"), QStringLiteral("  1.0000"),
                                   QStringLiteral("LINE"), QStringLiteral("  1.0000,1.0000,0.0000"),
                                   QStringLiteral("  2.0000,2.0000,0.0000")}));

    // A crash text made while a command runs lists it with what it took so
    // far; made afterwards, with all it took.
    Type(opened, QStringLiteral("LINE 5,5 'TELL 6,6 \n"));
    const QStringList running = {QStringLiteral("LINE"), QStringLiteral("  5.0000,5.0000,0.0000"),
                                 QStringLiteral("  TELL")};
    EXPECT_EQ(whileRunning.mid(whileRunning.size() - 3), running) << whileRunning.join(QLatin1Char('\n')).toStdString();
    const QStringList after = History(CHmApplication::CrashDocumentText(opened, true));
    EXPECT_EQ(after.mid(0, afresh.size()), afresh);
    EXPECT_EQ(after.mid(afresh.size()), running + QStringList{QStringLiteral("  6.0000,6.0000,0.0000")});
}

// The program's teardown deletes every entry of the input history.
class InputHistoryTeardown : public AppTest::StartedServices
{
protected:
    void SetUp() override
    {
        StartedServices::SetUp();
        frame = std::make_unique<AppTest::FakeMainFrame>();
        application.frame = frame.get();
    }
    void TearDown() override
    {
        application.frame = nullptr;
        StartedServices::TearDown();
        frame.reset();
    }

    std::unique_ptr<AppTest::FakeMainFrame> frame;
};

TEST_F(InputHistoryTeardown, EveryEntryIsDeletedWhenTheServicesAreTornDown)
{
    CHmDocumentManager* manager = services->GetDocumentManager();
    CHmString name;
    CHmString error;
    CHmDocument* document = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(document, nullptr) << error.toStdString();
    const QString line = QStringLiteral("LINE 0,0 3,4 \n");
    OdResBufPtr result;
    ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtText, reinterpret_cast<const OdChar*>(line.utf16()),
                       OdResBuf::kRtNone);
    ASSERT_FALSE(GetHistoryRecorders().empty());
    manager->CloseAllDocuments();
    services->UninitializeDrawingLibrary();
    EXPECT_TRUE(GetHistoryRecorders().empty());
    EXPECT_EQ(GetCurrentHistoryRecorder(), nullptr);
}

} // namespace
