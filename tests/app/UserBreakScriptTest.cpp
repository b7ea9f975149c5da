// Escape pressed while a long script runs stops it: the LISP loop the script
// runs polls the program's user-break query, which finds the key waiting in
// the event queue, and the rest of the script is not run.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdResBuf.h"
#include "drawing/OdDbDatabase.h"
#include "kernel/HmCommandExecution.h"
#include "lisp/HmLispModule.h"
#include "command/CVaVUVOKernelImpl.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

class UserBreakScript : public AppTest::ServicesWithDocument
{
protected:
    UserBreakScript() : ServicesWithDocument(u"USERBREAKTESTS") {}

    void SetUp() override
    {
        RegisterHmLispModule();
        ServicesWithDocument::SetUp();
        OpenNewDrawing();
    }
    // The module goes with the test: a later test that wants none must find none.
    void TearDown() override
    {
        ServicesWithDocument::TearDown();
        odrxUnregisterModule(OdString(CVaVUVOModule::ModuleName()));
    }

    void RunScript(const QString& path)
    {
        const QString line = QStringLiteral("_LOADSCRIPT ") + path + QLatin1Char('\n');
        OdResBufPtr result;
        ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtText,
                           reinterpret_cast<const OdChar*>(line.utf16()), OdResBuf::kRtNone);
    }
    int Variable(const char16_t* name) const { return database->getSysVar(OdString(name))->getInt32(); }
};

TEST_F(UserBreakScript, EscapePostedDuringALongScriptStopsIt)
{
    const QString script = OrlixTest::MakeFolder(QStringLiteral("user-break")) + QStringLiteral("/long.scr");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Unbroken, the loop would run for many minutes.
        file.write("USERI1 1\n"
                   "(setq n 0)\n"
                   "(while (< n 2000000000) (setq n (1+ n)))\n"
                   "USERI2 2\n");
    }
    QCoreApplication::postEvent(frame.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    RunScript(script);

    EXPECT_EQ(Variable(u"USERI1"), 1) << "the script ran up to the loop";
    EXPECT_EQ(Variable(u"USERI2"), 0) << "the line after the broken loop did not run";
    EXPECT_NE(frame->commandWindow.output.indexOf(QStringLiteral("cancel"), 0, Qt::CaseInsensitive), -1)
        << frame->commandWindow.output.toStdString();
}

} // namespace
