// What modules print and how their input requests start: text is shown as
// written, never read as markup, through every print form; keywords are
// handed to the user-input object as global and local lists.

#include "AddOnTestSupport.h"

#include "input/CHmUserIOImpl.h"

#include <QString>

namespace {

class AddOnInput : public AddOnTest::Interface
{
protected:
    const zeb_wchar* W(const char16_t* text) { return reinterpret_cast<const zeb_wchar*>(text); }
    QString Shown() const { return frame->commandWindow.output; }
};

TEST_F(AddOnInput, EveryPrintFormShowsMarkupCharactersAsWritten)
{
    struct Case
    {
        const char* name;
        // Wrapping each call in a function lets the wide, ANSI, plain and formatted forms share
        // one set of checks despite their different arguments.
        std::function<int()> print;
    };
    const Case cases[] = {
        {"PromptW", [&] { return t.PromptW(api, W(u"<b>x</b> & y")); }},
        {"PromptA", [&] { return t.PromptA(api, "<b>x</b> & y"); }},
        {"PrintfW", [&] { return t.PrintfW(api, W(u"%ls & %d"), u"<b>x</b>", 3); }},
        {"PrintfA", [&] { return t.PrintfA(api, "%s & %d", "<b>x</b>", 3); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The window's output accumulates, so without clearing it the text of an earlier form
        // could satisfy the check for a later one.
        frame->commandWindow.output.clear();
        EXPECT_EQ(test.print(), ZEB_RTNORM);
        // The expected text stops after the escaped ampersand because the forms end differently,
        // with "y" from the prompts and "3" from the formatted ones.
        EXPECT_TRUE(Shown().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; ")));
        EXPECT_FALSE(Shown().contains(QStringLiteral("<b>")));
    }
}

TEST_F(AddOnInput, ANullFormatPrintsNothingAndFails)
{
    frame->commandWindow.output.clear();
    EXPECT_EQ(t.PrintfW(api, nullptr), ZEB_RTERROR);
    EXPECT_EQ(t.PromptA(api, nullptr), ZEB_RTERROR);
    // Checked once after both calls, so neither refusal may leave even an empty line break in the
    // window.
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(AddOnInput, InitGetSplitsGlobalAndLocalKeywordsAtTheUnderscore)
{
    // The keywords are read back from the document's input object, so the test can resolve typed
    // text without a user answering a prompt.
    CHmUserIOImpl* io = CHmUserIOImpl::Of(document);
    ASSERT_NE(io, nullptr);
    struct Case
    {
        const char16_t* keywords;
        const char* typed;
        const char* expected;
    };
    // The words before the underscore are what the user types and those after it what the module
    // receives, paired by position: Yes gives Y and No gives N. Without an underscore one list
    // serves as both. A comma separates as a space does, and the capital letter is enough to pick
    // a word, in either case.
    const Case cases[] = {
        {u"Yes No_Y N", "Yes", "Y"},
        {u"Yes No_Y N", "n", "N"},
        {u"Width,Height", "H", "Height"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed);
        EXPECT_EQ(t.InitGetW(api, 0, W(test.keywords)), ZEB_RTNORM);
        QString global;
        std::vector<int> indices;
        EXPECT_TRUE(io->GetKeywordsResolver().FindKeyword(QString::fromLatin1(test.typed), global, indices));
        EXPECT_EQ(global, QString::fromLatin1(test.expected));
    }
}

TEST_F(AddOnInput, RequestsWithoutADrawingFailAndLeaveTheirOutArgumentsAlone)
{
    wrapper->BindDocument(nullptr);
    // The starting values are markers: a request that fails must not replace them with zeros or an
    // empty text.
    double point[3] = {7, 8, 9};
    double value = 5;
    zeb_wchar text[4] = {'a', 0, 0, 0};
    EXPECT_EQ(t.GetPointW(api, nullptr, W(u"P"), point), ZEB_RTERROR);
    EXPECT_EQ(t.GetRealW(api, W(u"R"), &value), ZEB_RTERROR);
    EXPECT_EQ(t.GetKwordW(api, W(u"K"), text, 4), ZEB_RTERROR);
    EXPECT_EQ(t.InitGetW(api, 1, W(u"A B")), ZEB_RTERROR);
    EXPECT_EQ(point[0], 7);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(text[0], 'a');
    // Restored at the end because the wrapper belongs to the fixture and not to this test.
    wrapper->BindDocument(document);
}

} // namespace
