/*
 * Converts note contents to editable lines and back over one table, so each pair has to survive
 * the round trip, and checks that a tracker built on a null first argument refuses to edit or
 * apply.
 */
#include "render/CHmNoteEditorTracker.h"

#include <gtest/gtest.h>

TEST(NoteEditorTracker, ParagraphCodesBecomeLinesAndBackWhileOtherCodesStay)
{
    struct Case
    {
        const char* contents;
        const char* lines;
    } cases[] = {
        {"A\\PB", "A\nB"},
        {"\\PLead", "\nLead"},
        // An escaped backslash before a P is no paragraph.
        {"C:\\\\Path", "C:\\\\Path"},
        {"{\\fArial;X}\\PY", "{\\fArial;X}\nY"},
    };
    for (const Case& test : cases) {
        const QString contents = QString::fromLatin1(test.contents);
        const QString lines = QString::fromLatin1(test.lines);
        EXPECT_EQ(CHmNoteEditorTracker::ContentsToLines(contents), lines) << test.contents;
        EXPECT_EQ(CHmNoteEditorTracker::LinesToContents(lines), contents) << test.contents;
    }
    // Kept out of the table because it works one way: CR LF becomes one paragraph code, which
    // turns back into a bare newline.
    EXPECT_EQ(CHmNoteEditorTracker::LinesToContents(QStringLiteral("a\r\nb")), QStringLiteral("a\\Pb"));
}

TEST(NoteEditorTracker, NothingButTextsCanBeEdited)
{
    CHmNoteEditorTracker none(nullptr, 0, CHmNoteEditorTracker::WorkingPlane(), false, 0);
    EXPECT_FALSE(none.IsEditable());
    EXPECT_FALSE(none.Apply());
}
