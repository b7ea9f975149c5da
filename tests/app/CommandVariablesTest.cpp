// The drawing variables that answer from the document's command state: the
// names of the running commands, the last command of the history and the
// repeat flag that a reset dialog status ends.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "app/CHmAppDocumentParts.h"
#include "command/CHmCommandContextImpl.h"
#include "command/CHmCommandsHistoryImpl.h"
#include "document/CHmDocumentImpl.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/HmCommandExecution.h"

#include "drawing/OdDbDatabase.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

class CommandVariables : public AppTest::ServicesWithDocument
{
protected:
    CommandVariables() : ServicesWithDocument(u"CMDVARTESTS") {}

    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        // Local names differ from the global ones, so that the variables show
        // which of the two they give.
        AddCommand(u"_FIRSTCMD", u"ERSTER", [this] { Observe(); });
        AddCommand(u"_SECONDCMD", u"ZWEITER", [this] { Observe(); });
        AddCommand(u"_OUTERCMD", u"AUSSEN", [this] { Run({u"_INNERCMD"}); });
        AddCommand(u"_INNERCMD", u"INNEN", [this] { Observe(); });
        OpenNewDrawing();
    }

    // What a running command sees of the variables.
    void Observe()
    {
        seenNames.push_back(database->getCMDNAMES().qString());
        seenPrevious.push_back(database->getPREVCMD().qString());
    }

    // Runs the commands as one request list; false when the run reported an error.
    bool Run(std::initializer_list<const char16_t*> commands)
    {
        OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtString, OdString(*commands.begin()));
        OdResBuf* last = request.get();
        for (auto it = commands.begin() + 1; it != commands.end(); ++it) {
            last->setNext(OdResBuf::newRb(OdResBuf::kRtString, OdString(*it)));
            last = last->next().get();
        }
        OdResBufPtr result;
        ExecuteResBufList(result, true, document, nullptr, request.get());
        return !HmIsErrorResult(result.get());
    }

    CHmCommandsHistoryImpl* History() const
    {
        CHmDocumentImpl* own = CHmDocumentImpl::From(document);
        return own ? dynamic_cast<CHmCommandsHistoryImpl*>(own->GetCommandsHistory()) : nullptr;
    }

    QStringList seenNames;
    QStringList seenPrevious;
};

TEST_F(CommandVariables, ScriptOfTwoCommandsSeesEachRunningCommandAndTheOneBefore)
{
    const QString script = OrlixTest::MakeFolder(QStringLiteral("command-variables")) + QStringLiteral("/two.scr");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("_FIRSTCMD\n_SECONDCMD\n");
    }
    OdResBufPtr result;
    ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtString, u"_LOADSCRIPT", OdResBuf::kRtString,
                       reinterpret_cast<const OdChar*>(script.utf16()), OdResBuf::kRtNone);
    ASSERT_FALSE(HmIsErrorResult(result.get())) << frame->commandWindow.output.toStdString();

    // Neither the script loader nor the commands a script runs go into the
    // history.
    EXPECT_EQ(seenNames, QStringList({QStringLiteral("ERSTER"), QStringLiteral("ZWEITER")}));
    EXPECT_EQ(seenPrevious, QStringList({QString(), QString()}));
    EXPECT_TRUE(database->getPREVCMD().isEmpty());
    EXPECT_TRUE(database->getCMDNAMES().isEmpty());
}

TEST_F(CommandVariables, NestedCommandsAreNamedOutermostFirstAndOnlyTheOuterIsRecorded)
{
    ASSERT_TRUE(Run({u"_FIRSTCMD", u"_OUTERCMD"}));

    // A command is in the history from its start on.
    EXPECT_EQ(seenNames, QStringList({QStringLiteral("ERSTER"), QStringLiteral("AUSSENINNEN")}));
    EXPECT_EQ(seenPrevious, QStringList({QStringLiteral("ERSTER"), QStringLiteral("AUSSEN")}));
    EXPECT_EQ(database->getPREVCMD().qString(), QStringLiteral("AUSSEN"));
}

TEST_F(CommandVariables, ReadingTheLastCommandLeavesARecallWhereItIs)
{
    ASSERT_TRUE(Run({u"_FIRSTCMD", u"_SECONDCMD", u"_SECONDCMD"}));
    CHmCommandsHistoryImpl* history = History();
    ASSERT_NE(history, nullptr);
    // A command repeated at once is kept once.
    ASSERT_EQ(history->GetCommands().size(), 2u);

    EXPECT_EQ(history->RecallPrevious(false)->getString().qString(), QStringLiteral("ZWEITER"));
    // A read by name in the middle of a recall (a LISP expression, the
    // status bar) does not send the user's recall back to the newest.
    EXPECT_EQ(database->getPREVCMD().qString(), QStringLiteral("ZWEITER"));
    EXPECT_EQ(database->getSysVar(OdString(u"PREVCMD"))->getString().qString(), QStringLiteral("ZWEITER"));
    EXPECT_EQ(history->RecallPrevious(false)->getString().qString(), QStringLiteral("ERSTER"));
    // Up at the oldest entry answers it again.
    EXPECT_EQ(history->RecallPrevious(false)->getString().qString(), QStringLiteral("ERSTER"));
}

TEST_F(CommandVariables, ResettingTheDialogStatusEndsARepeat)
{
    struct Case
    {
        const char* what;
        OdInt16 before;
        OdInt16 value;
        bool repeatAfter;
    };
    const Case cases[] = {
        {"reset from 1", 1, 0, false},
        {"0 again, an unchanged value", 0, 0, false},
        {"set to 1", 0, 1, true},
    };
    CHmCommandContext* context = document->GetHmCommandContext();
    ASSERT_NE(context, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(database->setDIASTAT(c.before));
        context->SetRepeatFlag(true);
        EXPECT_TRUE(database->setDIASTAT(c.value));
        EXPECT_EQ(database->getDIASTAT(), c.value);
        EXPECT_EQ(context->GetRepeatFlag(), c.repeatAfter);
    }
}

} // namespace
