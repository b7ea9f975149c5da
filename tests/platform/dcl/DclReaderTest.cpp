/*
 * Feeds dialog-language text to the reader and checks the tree of tiles it builds, or the line and
 * cause it reports when it refuses. ReadText takes the text with a name for messages, while
 * ReadFile takes a path and is used where includes must be found on disk. Both fill a CHmDclFile,
 * whose definitions are looked up by name and searched with FindKey, and a CHmDclError. No window
 * or engine is needed.
 */
#include "dcl/CHmDclReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Searches depth first, the tile itself before its children, and returns the first match or null.
// The pointer leads into the tree that was passed in, so it must not be used after that tree is
// changed or read anew.
const CHmDclTile* FindKey(const CHmDclTile& tile, const QString& key)
{
    if (tile.Attribute(QStringLiteral("key")) == key)
        return &tile;
    for (const CHmDclTile& child : tile.children) {
        if (const CHmDclTile* found = FindKey(child, key))
            return found;
    }
    return nullptr;
}

// ASSERT leaves just this function, so the calling test would carry on after a failed open. The
// file is closed when the QFile goes out of scope, so the text is on disk when the function
// returns.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

const char* const kGood = R"(// A dialog with most kinds of tiles.
/* a block comment
   over two lines */
my_button : button { width = 12; fixed_width = true; }
pick : dialog {
  label = "Pick \"one\"";
  : row {
    : edit_box { key = "name"; label = "Name:"; edit_width = 20; value = "none"; mnemonic = "N"; }
    : list_box { key = "items"; list = "a\nb"; height = 5; }
  }
  : boxed_radio_row { key = "side"; label = "Side";
    : radio_button { key = "left"; label = "Left"; value = "1"; }
    : radio_button { key = "right"; label = "Right"; }
  }
  : my_button { key = "more"; label = "More"; width = 14; }
  spacer;
  ok_cancel;
  errtile;
}
)";

// Reads one good text and then checks it feature by feature.
TEST(DclReader, ReadsTilesAttributesPrototypesAndTheBaseDefinitions)
{
    CHmDclFile file;
    CHmDclError error;
    // On failure the reader's own message is printed, as it holds the line and cause.
    ASSERT_TRUE(HmDcl::ReadText(QString::fromUtf8(kGood), QStringLiteral("good.dcl"), file, error)) << error.Text().toStdString();
    ASSERT_TRUE(file.definitions.contains(QStringLiteral("pick")));
    const CHmDclTile& pick = file.definitions[QStringLiteral("pick")];
    EXPECT_EQ(pick.type, QStringLiteral("dialog"));
    // The escaped quotes arrive as plain quotes, without their backslashes.
    EXPECT_EQ(pick.Attribute(QStringLiteral("label")), QStringLiteral("Pick \"one\""));
    EXPECT_EQ(pick.line, 5);

    const CHmDclTile* name = FindKey(pick, QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->type, QStringLiteral("edit_box"));
    EXPECT_EQ(name->Number(QStringLiteral("edit_width"), 0), 20.0);
    EXPECT_EQ(name->line, 8);
    const CHmDclTile* items = FindKey(pick, QStringLiteral("items"));
    ASSERT_NE(items, nullptr);
    // Here the C++ literal holds a real line break, whereas kGood holds a backslash and n: the
    // reader must have converted it.
    EXPECT_EQ(items->Attribute(QStringLiteral("list")), QStringLiteral("a\nb"));

    // The prototype's attributes are inherited and the tile's own win.
    const CHmDclTile* more = FindKey(pick, QStringLiteral("more"));
    ASSERT_NE(more, nullptr);
    // The type is the built-in one at the end of the chain, not the prototype's name "my_button".
    EXPECT_EQ(more->type, QStringLiteral("button"));
    EXPECT_TRUE(more->Flag(QStringLiteral("fixed_width")));
    // The prototype says 12 and the tile 14, so 14 must remain, while fixed_width comes from the
    // prototype alone.
    EXPECT_EQ(more->Number(QStringLiteral("width"), 0), 14.0);

    // ok_cancel and errtile come from the base definitions.
    const CHmDclTile* accept = FindKey(pick, QStringLiteral("accept"));
    const CHmDclTile* cancel = FindKey(pick, QStringLiteral("cancel"));
    ASSERT_TRUE(accept && cancel);
    EXPECT_TRUE(accept->Flag(QStringLiteral("is_default")));
    EXPECT_TRUE(cancel->Flag(QStringLiteral("is_cancel")));
    ASSERT_NE(FindKey(pick, QStringLiteral("error")), nullptr);
    // The row holds its two buttons and nothing else.
    EXPECT_EQ(FindKey(pick, QStringLiteral("side"))->children.size(), 2u);
}

// A faulty text, the line that must be reported (counted from 1) and a part of the expected
// message.
struct BadCase
{
    const char* text;
    int line;
    const char* cause;
};

TEST(DclReader, ReportsTheLineAndCauseOfEveryFaultWithoutHanging)
{
    const BadCase cases[] = {
        {"d : dialog {\n  : edit_box { key = \"a\" }\n}\n", 2, "\";\" was expected after the value of \"key\""},
        {"d : dialog {\n label = \"open\n}\n", 2, "the string is not closed"},
        {"d : dialog { }\n/* never closed\n\n", 2, "the comment is not closed"},
        {"d : dialog {\n\n  : no_such_tile { }\n}\n", 3, "the tile \"no_such_tile\" is not defined"},
        {"a : b { }\nb : a { }\nd : dialog { a; }\n", 2, "defined in terms of itself"},
        {"d : dialog {\n  : row {\n", 2, "is not closed with \"}\""},
        {"d dialog { }\n", 1, "\":\" was expected after the tile name \"d\""},
        {"d : dialog {\n : button { label = ; }\n}\n", 2, "the attribute \"label\" has no value"},
        {"@include \"missing.dcl\"\nd : dialog { }\n", 1, "cannot be read"},
        {"d : dialog {\n # }\n", 2, "unexpected character \"#\""},
        {"d : dialog { : dialog { } }\n", 1, "a dialog cannot stand inside another tile"},
    };
    for (const BadCase& c : cases) {
        // New for each case, so that a line or cause left from the case before can't satisfy the
        // checks.
        CHmDclFile file;
        CHmDclError error;
        EXPECT_FALSE(HmDcl::ReadText(QString::fromUtf8(c.text), QStringLiteral("bad.dcl"), file, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text << " -> " << error.Text().toStdString();
        EXPECT_TRUE(error.cause.contains(QString::fromUtf8(c.cause))) << c.text << " -> " << error.Text().toStdString();
        EXPECT_TRUE(error.Text().contains(QStringLiteral("line %1").arg(c.line)) || c.line == 0);
    }
}

// Small inputs can ask for a great deal of stack or memory, so the reader has to stop at a limit
// of its own and report it as an ordinary error.
TEST(DclReader, RefusesTilesNestedWithoutBoundAndDefinitionsThatMultiplyWithoutBound)
{
    QString deep = QStringLiteral("d : dialog {\n");
    // None of the 5000 rows is closed. The cause must speak of nesting, which shows that the depth
    // limit stopped the reader before it reached the end and missed the braces.
    for (int i = 0; i < 5000; ++i)
        deep += QStringLiteral(": row {");
    CHmDclFile file;
    CHmDclError error;
    EXPECT_FALSE(HmDcl::ReadText(deep, QStringLiteral("deep.dcl"), file, error));
    EXPECT_TRUE(error.cause.contains(QStringLiteral("nest"))) << error.Text().toStdString();

    // Each definition holds the one before twice: 2^40 tiles if expanded.
    QString doubling = QStringLiteral("t0 : text { }\n");
    // t1 holds two tiles t0, t2 holds two t1 and so four t0, and so on up to t40. The text has
    // just 42 lines and little depth, so the limit on nesting can't catch it; the number of tiles
    // must be limited as well.
    for (int i = 1; i <= 40; ++i)
        doubling += QStringLiteral("t%1 : row { t%2; t%2; }\n").arg(i).arg(i - 1);
    doubling += QStringLiteral("d : dialog { t40; }\n");
    EXPECT_FALSE(HmDcl::ReadText(doubling, QStringLiteral("wide.dcl"), file, error));
    EXPECT_TRUE(error.cause.contains(QStringLiteral("tiles"))) << error.Text().toStdString();
}

// Uses real files, because an include is looked up beside the file that names it.
TEST(DclReader, IncludesFilesBesideTheIncludingOneAndRefusesAnIncludeCycle)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    WriteFile(dir.filePath(QStringLiteral("parts.dcl")), "big_button : button { width = 30; }\n");
    // The include gives a bare file name and the test does not change the working directory, so
    // "parts.dcl" can be found only through the folder of main.dcl.
    WriteFile(dir.filePath(QStringLiteral("main.dcl")),
              "@include \"parts.dcl\"\nd : dialog { : big_button { key = \"b\"; } ok_only; }\n");
    CHmDclFile file;
    CHmDclError error;
    ASSERT_TRUE(HmDcl::ReadFile(dir.filePath(QStringLiteral("main.dcl")), file, error)) << error.Text().toStdString();
    const CHmDclTile* button = FindKey(file.definitions[QStringLiteral("d")], QStringLiteral("b"));
    ASSERT_NE(button, nullptr);
    // The width of 30 comes from the prototype in the included file, so its definitions are usable
    // in the including one.
    EXPECT_EQ(button->Number(QStringLiteral("width"), 0), 30.0);

    WriteFile(dir.filePath(QStringLiteral("a.dcl")), "@include \"b.dcl\"\n");
    WriteFile(dir.filePath(QStringLiteral("b.dcl")), "\n@include \"a.dcl\"\n");
    EXPECT_FALSE(HmDcl::ReadFile(dir.filePath(QStringLiteral("a.dcl")), file, error));
    EXPECT_EQ(error.line, 2);
    EXPECT_TRUE(error.cause.contains(QStringLiteral("includes itself"))) << error.Text().toStdString();

    // A main file that can't be found is also an error, and its message names the file.
    EXPECT_FALSE(HmDcl::ReadFile(dir.filePath(QStringLiteral("none.dcl")), file, error));
    EXPECT_TRUE(error.Text().contains(QStringLiteral("none.dcl")));
}

} // namespace
