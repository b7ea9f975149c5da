// Keyword matching from a table of typed texts, abbreviations and the
// keyword list texts of prompts.

#include "render/CHmKeywordsResolver.h"

#include <gtest/gtest.h>

namespace {

CHmKeywordsResolver selectionLike()
{
    CHmKeywordsResolver resolver;
    resolver.SetKeywords(QStringList{"_Window", "_Crossing", "_ALL", "_Add", "_CRossline", "_eXit", "_Group", "_Gap"},
                         QStringList{"Window", "Crossing", "ALL", "Add", "CRossline", "eXit", "EGroup", "EGap"});
    return resolver;
}

} // namespace

TEST(KeywordsResolverTest, TypedTextsFitTheRightKeywords)
{
    struct Case
    {
        const char* typed;
        const char* global;  // the match when exactly one fits
        std::vector<int> indices;
    };
    const Case cases[] = {
        {"W", "_Window", {0}},
        {"w", "_Window", {0}},
        {"win", "_Window", {0}},
        {"  window ", "_Window", {0}},
        {"C", "_Crossing", {1}},
        {"CR", "_CRossline", {4}},        // exactly the abbreviation wins over the prefix of Crossing
        {"cro", "", {1, 4}},              // a prefix of both: ambiguous
        {"Crossl", "_CRossline", {4}},
        {"A", "_Add", {3}},               // "ALL" needs all three capitals
        {"AL", "", {}},
        {"all", "_ALL", {2}},
        {"X", "_eXit", {5}},
        {"ex", "_eXit", {5}},
        {"e", "", {}},                    // short of the last capital
        {"EG", "", {6, 7}},               // two keywords with one abbreviation
        {"EGr", "_Group", {6}},
        {"E", "", {}},
        {"_G", "", {6, 7}},               // the global names, with their capitals
        {"_Gr", "_Group", {6}},
        {"_Gap", "_Gap", {7}},
        {"_W", "_Window", {0}},
        {"_", "", {}},
        {"Window", "_Window", {0}},
        {"", "", {}},
        {"W X", "", {}},
        {"W,X", "", {}},
        {"Zoom", "", {}},
    };
    const CHmKeywordsResolver resolver = selectionLike();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString global;
        std::vector<int> indices;
        const bool one = resolver.FindKeyword(QString::fromUtf8(c.typed), global, indices);
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(one, c.indices.size() == 1);
        if (one) {
            EXPECT_EQ(global, QString::fromUtf8(c.global));
        }
    }
}

// Menu macros and scripts type the "_" form of an option's abbreviation
// ("_M", "_LA") where the command wrote its global names in capitals.
TEST(KeywordsResolverTest, TheGlobalFormOfAnAbbreviationNamesWhatThePlainOneNames)
{
    CHmKeywordsResolver resolver;
    resolver.SetKeywords(QStringList{"_?", "_MAKE", "_SET", "_LAYER", "_LTYPE", "_LTSCALE", "_OFF", "_LINEWEIGHT"},
                         QStringList{"?", "Make", "Set", "LAyer", "LType", "ltScale", "OFF", "LWeight"});
    struct Case
    {
        const char* typed;
        const char* global;
    };
    const Case cases[] = {
        {"_M", "_MAKE"},      {"M", "_MAKE"},   {"_Make", "_MAKE"}, {"_ma", "_MAKE"},   {"_SE", "_SET"},
        {"_S", ""},           // Set and ltScale both abbreviate to S, as "S" does
        {"_LA", "_LAYER"},    {"LA", "_LAYER"}, {"_LT", "_LTYPE"},  {"_lts", "_LTSCALE"}, {"_?", "_?"},
        {"_OFF", "_OFF"},     {"_LINEWEIGHT", "_LINEWEIGHT"},
        {"_L", ""},           // short of LAyer's and LType's last capitals
        {"_LW", ""},          // the global name differs from its local one: typed whole
        {"_O", ""},           // OFF is all capitals in both names
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString global;
        std::vector<int> indices;
        const bool one = resolver.FindKeyword(QString::fromUtf8(c.typed), global, indices);
        EXPECT_EQ(one, *c.global != 0);
        if (one) {
            EXPECT_EQ(global, QString::fromUtf8(c.global));
        }
    }
}

TEST(KeywordsResolverTest, AbbreviationsAndPromptTexts)
{
    const CHmKeywordsResolver resolver = selectionLike();
    EXPECT_EQ(resolver.GetAbbreviations(),
              (QStringList{"W", "C", "ALL", "A", "CR", "X", "EG", "EG"}));
    EXPECT_EQ(CHmKeywordsResolver::Abbreviation("yes"), QStringLiteral("yes"));

    CHmKeywordsResolver yesNo;
    EXPECT_EQ(yesNo.GetKeywordsPrompt(), QString());
    CHmKeywordArray keywords;
    keywords.push_back(CHmString(QStringLiteral("_Yes")), CHmString(QStringLiteral("Ja")));
    keywords.push_back(CHmString(QStringLiteral("_No")), CHmString(QStringLiteral("Nein")));
    yesNo.SetKeywords(keywords);
    EXPECT_EQ(yesNo.GetKeywords(), (QStringList{"_Yes", "_No"}));
    EXPECT_EQ(yesNo.GetKeywordsLocal(), (QStringList{"Ja", "Nein"}));
    EXPECT_EQ(yesNo.GetKeywordsPrompt(), QStringLiteral("Ja / Nein"));
    EXPECT_EQ(yesNo.GetKeywordsPrompt(QStringLiteral("Enter")), QStringLiteral("Ja / Nein / Enter"));
    EXPECT_EQ(yesNo.GetKeywordsPromptInclOr(), QStringLiteral("Ja or Nein"));
    QString global;
    std::vector<int> indices;
    EXPECT_TRUE(yesNo.FindKeyword("_yes", global, indices));
    EXPECT_EQ(global, QStringLiteral("_Yes"));
    EXPECT_FALSE(yesNo.FindKeyword("Yes", global, indices)); // not a local name here

    // A shorter local list is completed from the global names.
    CHmKeywordsResolver partial;
    partial.SetKeywords(QStringList{"_Left", "_Center", "_Right"}, QStringList{"Links"});
    EXPECT_EQ(partial.GetKeywordsLocal(), (QStringList{"Links", "Center", "Right"}));
    EXPECT_EQ(partial.GetKeywordsPromptInclOr(), QStringLiteral("Links, Center or Right"));

    EXPECT_EQ(CHmKeywordsResolver::GetKeywordsFromPrompt("Next point or [Undo/ Close ]:"),
              (QStringList{"Undo", "Close"}));
    EXPECT_TRUE(CHmKeywordsResolver::GetKeywordsFromPrompt("Next point:").isEmpty());
}
