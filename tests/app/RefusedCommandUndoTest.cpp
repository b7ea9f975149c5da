// A command that does nothing to the drawing (unknown, refused, failing or
// ended at once) leaves no undo step: the next undo takes back the command
// before it, with that command's name.

#include "AppTestSupport.h"

#include "command/CHmCommandContextImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdError.h"
#include "kernel/HmCommandExecution.h"

#include <gtest/gtest.h>

namespace {

// Each case draws one line, types commands that should leave the drawing alone, then types U and
// checks that exactly that line is gone. SetUp registers one command that throws and one with an
// empty body to provoke this. The model space count shows what the undo took back, and the command
// window's text shows which command it named. All cases share one drawing and one undo history, so
// a step left over from one case would disturb the next.
class RefusedCommandUndo : public AppTest::ServicesWithDocument
{
protected:
    RefusedCommandUndo() : ServicesWithDocument(u"REFUSEDUNDOTESTS") {}

    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        AddCommand(u"_FAILNOW", u"FAILNOW", [] { throw OdError(eInvalidInput); });
        AddCommand(u"_LOOKONLY", u"LOOKONLY", [] {});
        OpenNewDrawing();
    }

    void Type(const char* line)
    {
        OdResBufPtr result;
        // Kept in a variable because utf16() points into its buffer, which must live until
        // ExecuteCommandList returns.
        const QString text = QString::fromUtf8(line);
        ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtText,
                           reinterpret_cast<const OdChar*>(text.utf16()), OdResBuf::kRtNone);
    }

    size_t Lines() const
    {
        size_t count = 0;
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
            count += OdDbLine::cast(it->entity().get()).isNull() ? 0 : 1;
        return count;
    }

    QString Output() const { return frame->commandWindow.output; }
};

TEST_F(RefusedCommandUndo, UndoStepsOverCommandsThatChangedNothing)
{
    const struct
    {
        const char* title;
        const char* typed;
    } cases[] = {
        {"unknown command", "NOSUCHTHING\n"},
        {"command failing at once", "FAILNOW\n"},
        {"command changing nothing", "LOOKONLY\n"},
        {"command ended at its first prompt", "LINE\n\n"},
        {"non-transparent command refused at a prompt", "LINE 'FAILNOW\n\n"},
        {"several of them", "FAILNOW\nLOOKONLY\nNOSUCHTHING\nLINE\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The space after 3,4 enters the point; the newline is then an empty answer that ends
        // LINE.
        Type("LINE 0,0 3,4 \n");
        const size_t drawn = Lines();
        ASSERT_GT(drawn, 0u) << Output().toStdString();
        Type(c.typed);
        ASSERT_EQ(Lines(), drawn);
        // The output keeps growing and already holds names such as FAILNOW from the typed
        // commands, so only the text after this mark belongs to the undo.
        const qsizetype mark = Output().size();
        Type("U\n");
        const QString said = Output().mid(mark);
        // In the first case the count goes from 0 to 1 and back to 0, so the second starts from 0
        // again.
        EXPECT_EQ(Lines(), drawn - 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Undo _LINE"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("FAILNOW")) || said.contains(QStringLiteral("LOOKONLY")))
            << said.toStdString();
        // A LINE still waiting at its prompt would take the next case's text as an answer.
        EXPECT_TRUE(CHmCommandContextImpl::Of(document)->IsIdle());
    }
    // Nothing is left to undo.
    const qsizetype mark = Output().size();
    // Six cases drew six lines and undid six, so a seventh U that still found a step would reveal
    // one recorded by a command that changed nothing.
    Type("U\n");
    EXPECT_TRUE(Output().mid(mark).contains(QStringLiteral("Everything has been undone"))) << Output().toStdString();
}

} // namespace
