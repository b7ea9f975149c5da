// The template a new drawing was made from is kept in the current profile,
// for the drawing the next start makes; the crash report's text of a drawing
// names the version it was read in and the commands entered in it.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "app/CHmApplication.h"
#include "drawing/OdResBuf.h"
#include "kernel/HmCommandExecution.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class StartupTemplateAndCrashText : public AppTest::ServicesWithDocument
{
protected:
    StartupTemplateAndCrashText() : ServicesWithDocument(u"TEMPLATECRASHTESTS") {}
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
}

} // namespace
