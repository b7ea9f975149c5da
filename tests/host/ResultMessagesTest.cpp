/*
 * Checks the numbered result messages: their texts, the filling in of printf-style arguments, and
 * their translation. The table test walks through the codes, extracts the conversions of each
 * text, picks a call with matching argument types and compares the output with a text filled in
 * independently. Further tests compare the texts with the drawing library's own, pin down single
 * messages and check how conversions are classified. The last part installs a translator backed by
 * a small table and shows when a translation is accepted and when the source text is used instead.
 * Arguments are passed variadically, so a text whose conversions differ from the call would
 * misread them.
 */
#include "host/CHmResultMessages.h"
#include "host/CODASystemServices.h"

#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>

#include <functional>
#include <map>

namespace {

using Services = OdSmartPtr<CODASystemServices>;

// Made without a host, which the message functions do not need.
Services MakeServices()
{
    return OdRxObjectImpl<CODASystemServices>::createObject();
}

// Named constants keep the wide character buffers alive while a call reads them through c_str().
const OdString kW1("W1");
const OdString kW2("W2");

// The conversions of a text in order, as written ("%ls", "%08X", ...).
QStringList WrittenConversions(const QString& text)
{
    // Matches flags, width, precision, one length letter and the conversion letter. In "%08X" the
    // 0 is a flag and the 8 the width. A numbered place such as "%1" followed by a space does not
    // match, because a letter has to follow the digits.
    static const QRegularExpression conversion(QStringLiteral("%[-+ #0]*\\d*(?:\\.\\d+)?[lh]?[a-zA-Z]"));
    QStringList found;
    for (auto it = conversion.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

// The text with each conversion replaced, in order, by what it should print.
QString Filled(const QString& text, const QStringList& printed)
{
    static const QRegularExpression conversion(QStringLiteral("%[-+ #0]*\\d*(?:\\.\\d+)?[lh]?[a-zA-Z]"));
    QString out;
    qsizetype last = 0;
    int index = 0;
    for (auto it = conversion.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text since the last conversion, then the expected value. value() yields an
        // empty string when the list is too short, so a wrong entry shows up as a failed
        // comparison and not as an access past the end.
        out += text.mid(last, match.capturedStart() - last) + printed.value(index++);
        last = match.capturedEnd();
    }
    // Adds what follows the last conversion. For a text without conversions this is the whole
    // text.
    return out + text.mid(last);
}

// Pairs a call with the strings its arguments should print as, in the order of the conversions.
struct Call
{
    std::function<OdString(OdRxSystemServices&, unsigned int)> format;
    QStringList printed;
};

// One call with fitting arguments for every sequence of conversions the table
// uses; a text with a sequence not listed here fails the table test.
const std::map<QString, Call>& CallsByConversions()
{
    // The key is the text's conversions joined by single spaces, so "%ls %08X" and "%ls %X" are
    // separate entries: 0xbeef prints as "0000BEEF" in the first and "BEEF" in the second. The
    // empty key passes two arguments that nothing reads, to show that surplus arguments do not
    // alter the text.
    static const std::map<QString, Call> calls = {
        {"", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 1, 2); }, {}}},
        {"%ls", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, kW1.c_str()); }, {"W1"}}},
        {"%s", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, "n8"); }, {"n8"}}},
        {"%d", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, -7); }, {"-7"}}},
        {"%g", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 2.5); }, {"2.5"}}},
        {"%f", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 2.5); }, {"2.500000"}}},
        {"%#x", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 0xbeefu); }, {"0xbeef"}}},
        {"%ls %ls",
         {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, kW1.c_str(), kW2.c_str()); },
          {"W1", "W2"}}},
        {"%d %d", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 7, 8); }, {"7", "8"}}},
        {"%d %d %d", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 7, 8, 9); }, {"7", "8", "9"}}},
        {"%d %d %d %d",
         {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 7, 8, 9, 10); }, {"7", "8", "9", "10"}}},
        {"%g %g", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 2.5, 0.125); }, {"2.5", "0.125"}}},
        {"%g %g %g",
         {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 2.5, 0.125, -1.0); }, {"2.5", "0.125", "-1"}}},
        {"%g %g %g %g",
         {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 2.5, 0.125, -1.0, 1e20); },
          {"2.5", "0.125", "-1", "1e+20"}}},
        {"%f %f",
         {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 2.5, 0.125); }, {"2.500000", "0.125000"}}},
        {"%ls %d", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, kW1.c_str(), 7); }, {"W1", "7"}}},
        {"%ls %g", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, kW1.c_str(), 2.5); }, {"W1", "2.5"}}},
        {"%ls %08X",
         {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, kW1.c_str(), 0xbeefu); }, {"W1", "0000BEEF"}}},
        {"%ls %X",
         {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, kW1.c_str(), 0xbeefu); }, {"W1", "BEEF"}}},
        {"%ls %d %ls",
         {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, kW1.c_str(), 7, kW2.c_str()); },
          {"W1", "7", "W2"}}},
        {"%d %ls", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 7, kW1.c_str()); }, {"7", "W1"}}},
        {"%d %g", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 7, 2.5); }, {"7", "2.5"}}},
        {"%d %g %g %g",
         {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 7, 2.5, 0.125, -1.0); },
          {"7", "2.5", "0.125", "-1"}}},
        {"%08X %d", {[](OdRxSystemServices& s, unsigned c) { return s.formatMsg(c, 0xbeefu, 7); }, {"0000BEEF", "7"}}},
    };
    return calls;
}

TEST(ResultMessages, EveryCodeOfTheTableFormatsWithItsArguments)
{
    Services services = MakeServices();
    int withText = 0;
    for (unsigned int code = 0; code < CHmResultMessages::kCodeCount; ++code) {
        SCOPED_TRACE(code);
        const QString source = CHmResultMessages::SourceText(code);
        // A gap in the numbering gives an empty text, with or without arguments. It does not give
        // the "Unknown message" wording, which appears for codes such as 838.
        if (!CHmResultMessages::HasText(code)) {
            EXPECT_TRUE(source.isEmpty());
            EXPECT_TRUE(services->formatMessage(code).isEmpty());
            EXPECT_TRUE(services->formatMsg(code, 1, 2).isEmpty());
            continue;
        }
        ++withText;
        ASSERT_FALSE(source.isEmpty());
        // Without an argument list the text comes as written, conversions and all.
        EXPECT_EQ(services->formatMessage(code).qString(), source);

        const QStringList conversions = WrittenConversions(source);
        const auto call = CallsByConversions().find(conversions.join(QLatin1Char(' ')));
        // Fatal, since the entry is used on the next line. The message shows the sequence of
        // conversions that needs a new entry.
        ASSERT_NE(call, CallsByConversions().end()) << conversions.join(QLatin1Char(' ')).toStdString();
        // Two separate routes to the same text: the service formats the real arguments, while
        // Filled() puts the expected strings in place of the conversions.
        EXPECT_EQ(call->second.format(*services, code).qString(), Filled(source, call->second.printed));
    }
    // Without this count, a text dropped from the table would pass unnoticed through the branch
    // for codes without text. Adding or removing a text means changing the number.
    EXPECT_EQ(withText, 687);
}

TEST(ResultMessages, TextsAgreeWithTheDrawingLibrarysOwnWords)
{
    Services services = MakeServices();
    int compared = 0;
    for (unsigned int code = 0; code < CHmResultMessages::kCodeCount; ++code) {
        // A null pointer means that the library has no words of its own for the code, which is
        // then left out of the comparison.
        if (const char* own = odrxBuiltInMessage(code)) {
            EXPECT_EQ(services->formatMessage(code).qString(), QString::fromUtf8(own)) << code;
            ++compared;
        }
    }
    // Guards against a loop that passes because it had almost nothing to compare.
    EXPECT_GT(compared, 300);
}

TEST(ResultMessages, WordsOfSingleCodes)
{
    Services services = MakeServices();
    const OdString l1("L1");
    // formatMessage() leaves conversions as written and formatMsg() fills them: code 450 gives
    // "Sheet %d" by the first and "Sheet 3" by the second. Code 150 has no text. Codes 838, 5000
    // and 0xFFFFFFFF get the unknown wording, with the code printed as unsigned and further
    // arguments ignored.
    const struct
    {
        OdString message;
        const char* expected;
    } cases[] = {
        {services->formatMessage(48), "Can't open file"},
        {services->formatMessage(51), "No filename"},
        {services->formatMsg(450, 3), "Sheet 3"},
        {services->formatMessage(450), "Sheet %d"},
        {services->formatMsg(469, l1.c_str()), "LineStyle ByBlock has invalid name \"L1\""},
        {services->formatMsg(471, l1.c_str()), "LineStyle ByLayer has invalid name L1"},
        {services->formatMessage(524), "Not 1..255, ByBlock, or ByLayer"},
        {services->formatMessage(526),
         "Not ByLayer, ByBlock, ByPen, Foreground, LayerOff, LayerFrozen, None, ByColor, or ByACI"},
        {services->formatMessage(549), "Set to ByLayer"},
        {services->formatMessage(550), "Set to ByLayer"},
        {services->formatMessage(552), "Set to ByLayer"},
        {services->formatMessage(776), "LineStyle ByBlock"},
        {services->formatMessage(777), "LineStyle ByLayer"},
        {services->formatMsg(799, l1.c_str(), OdString("eNotApplicable").c_str()),
         "Error unloading module \"L1\"\nOdError: eNotApplicable"},
        {services->formatMessage(150), ""},
        {services->formatMessage(837), "Modeling operation error:\n%ls"},
        {services->formatMessage(838), "Unknown message (code: 838)"},
        {services->formatMsg(5000, 1.5, l1.c_str()), "Unknown message (code: 5000)"},
        {services->formatMessage(0xFFFFFFFFu), "Unknown message (code: 4294967295)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message.qString(), QString::fromUtf8(c.expected));
}

TEST(ResultMessages, ConversionsAsTheFormatterReadsThem)
{
    // Each kind names the argument that a conversion takes from the list. Flags, width and
    // precision do not count, but a "*" takes an int of its own, so "%.*s" gives int and str. "%%"
    // takes nothing. In "%1 and" the 1 is read as a width and the space as the conversion letter,
    // which gives the unknown kind "? ".
    const struct
    {
        const char* format;
        QStringList kinds;
    } cases[] = {
        {"plain text", {}},
        {"100%% sure", {}},
        {"%ls - %d", {"wstr", "int"}},
        {"%S %hs %s %ws", {"wstr", "str", "str", "wstr"}},
        {"%-08.3f %Lg %e", {"double", "longdouble", "double"}},
        {"%08X %#x %u %c", {"int", "int", "int", "int"}},
        {"%ld %lld %I64d %I32d %zu %jd %hhd", {"long", "longlong", "longlong", "int", "size", "intmax", "int"}},
        {"%*d %.*s", {"int", "int", "int", "str"}},
        {"%p %n", {"ptr", "count"}},
        {"LineStyle %1 and %y", {"? ", "?y"}},
        {"ends with %", {"?"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHmResultMessages::Conversions(QString::fromUtf8(c.format)), c.kinds) << c.format;
}

// Translations from a table, installed like any translation file.
class TableTranslator : public QTranslator
{
public:
    // Keyed by context and source text, so a translation filed under another context is not found.
    std::map<std::pair<QString, QString>, QString> texts;

    // A null string tells Qt that this translator has no entry. The disambiguation and the plural
    // number are ignored.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        const auto it = texts.find({QString::fromUtf8(context), QString::fromUtf8(source)});
        return it == texts.end() ? QString() : it->second;
    }
    // Qt refuses to report success for an empty translator, so the table has to be filled before
    // it is installed.
    bool isEmpty() const override { return texts.empty(); }
};

class TranslatedResultMessages : public ::testing::Test
{
protected:
    void SetUp() override { services = MakeServices(); }
    // Translators belong to the application, so one left installed would change the messages that
    // later tests see.
    void TearDown() override { QCoreApplication::removeTranslator(&translator); }

    // Replaces the single translation in force. Removing the translator first keeps it from being
    // installed twice, and does no harm on the first call, when it is not installed yet.
    void Translate(const char* source, const char* translation, const char* context = "CODASystemServices")
    {
        QCoreApplication::removeTranslator(&translator);
        translator.texts.clear();
        translator.texts[{QString::fromUtf8(context), QString::fromUtf8(source)}] = QString::fromUtf8(translation);
        // A failure here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    }

    TableTranslator translator;
    Services services;
};

TEST_F(TranslatedResultMessages, ATranslationIsUsedOnlyWhenItReadsTheSameArguments)
{
    const OdString l1("L1");
    // A translation must read the same arguments as its source. "%d Objekte, %d geprüft" is turned
    // down because one int is passed and two would be read. The numbered places must all be
    // present too, though their order is free: "%2 oder %1" gives "ByLayer oder ByBlock", while a
    // text with only %1 falls back to the source.
    const struct
    {
        const char* source;
        const char* translation;
        const char* context;
        std::function<OdString(OdRxSystemServices&)> format;
        const char* expected;
    } cases[] = {
        {"Can't open file", "Datei kann nicht geöffnet werden", "CODASystemServices",
         [](OdRxSystemServices& s) { return s.formatMessage(48); }, "Datei kann nicht geöffnet werden"},
        {"Sheet %d", "Blatt %d", "CODASystemServices", [](OdRxSystemServices& s) { return s.formatMsg(450, 3); },
         "Blatt 3"},
        // An int read as a string pointer would crash: the source is used.
        {"Sheet %d", "Blatt %ls", "CODASystemServices", [](OdRxSystemServices& s) { return s.formatMsg(450, 3); },
         "Sheet 3"},
        {"%d objects checked", "%d Objekte, %d geprüft", "CODASystemServices",
         [](OdRxSystemServices& s) { return s.formatMsg(454, 5); }, "5 objects checked"},
        {"Sheet %d", "Blatt %d%n", "CODASystemServices", [](OdRxSystemServices& s) { return s.formatMsg(450, 3); },
         "Sheet 3"},
        {"Sheet %d", "Blatt %d", "CODASystemServices", [](OdRxSystemServices& s) { return s.formatMessage(450); },
         "Blatt %d"},
        // Fixed words stay untranslated and go where the translation puts them.
        {"LineStyle %1 has invalid name \"%ls\"", "Name »%ls« des Linientyps %1 ist ungültig", "CODASystemServices",
         [&](OdRxSystemServices& s) { return s.formatMsg(469, l1.c_str()); },
         "Name »L1« des Linientyps ByBlock ist ungültig"},
        {"LineStyle %1 has invalid name \"%ls\"", "Linientyp hat ungültigen Namen »%ls«", "CODASystemServices",
         [&](OdRxSystemServices& s) { return s.formatMsg(469, l1.c_str()); },
         "LineStyle ByBlock has invalid name \"L1\""},
        {"Not 1..255, %1, or %2", "Nicht 1..255, %2 oder %1", "CODASystemServices",
         [](OdRxSystemServices& s) { return s.formatMessage(524); }, "Nicht 1..255, ByLayer oder ByBlock"},
        {"Not 1..255, %1, or %2", "Nicht 1..255 oder %1", "CODASystemServices",
         [](OdRxSystemServices& s) { return s.formatMessage(524); }, "Not 1..255, ByBlock, or ByLayer"},
        {"LineStyle", "Linientyp", "CODASystemServices", [](OdRxSystemServices& s) { return s.formatMessage(776); },
         "Linientyp ByBlock"},
        // Not translated at all.
        {"eGuidNoAddress", "keine Adresse", "CODASystemServices",
         [](OdRxSystemServices& s) { return s.formatMessage(273); }, "eGuidNoAddress"},
        {"Unknown message (code: %u)", "Unbekannt (%u)", "CODASystemServices",
         [](OdRxSystemServices& s) { return s.formatMessage(838); }, "Unknown message (code: 838)"},
        {"Can't open file", "Datei kann nicht geöffnet werden", "OtherContext",
         [](OdRxSystemServices& s) { return s.formatMessage(48); }, "Can't open file"},
    };
    for (const auto& c : cases) {
        // Each row replaces the previous translation and formats only afterwards, so the text has
        // to be looked up on each call and not remembered from an earlier one.
        Translate(c.source, c.translation, c.context);
        EXPECT_EQ(c.format(*services).qString(), QString::fromUtf8(c.expected)) << c.translation;
    }
}

} // namespace
