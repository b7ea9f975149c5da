/*
 * Cuts menu macro text into tokens and decides what each one does. PrepareStringToParse first
 * replaces a leading "$M" text by its evaluated output, ParseNextToken then cuts one token, and
 * ProcessToken gives it to a chained parser, to ProcessControl, to the menu reference code or to
 * the command parser. What a token did comes back as a result item: a string is an answer, kRtNone
 * means there is nothing to answer with, kRtCancel cancels. Switches such as ORTHOMODE live in the
 * drawing's system variables, so without a drawing they do nothing. The evaluator and the list of
 * unevaluated expressions are shared by the macro parsers of the process.
 */
#include "command/CHmMacroParser.h"

#include "kernel/HmDieselHook.h"

#include "command/CHmCommandContextImpl.h"
#include "command/diesel/HmDiesel.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUI.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Empty until SetDieselEvaluator is called. While one is set, PrepareStringToParse does not turn
// to the program's evaluator, even when this one returns false.
CHmMacroParser::DieselEvaluator g_diesel;
// Gets one entry for each expression that found no working evaluator. The same expression met
// twice is listed twice.
std::vector<CHmString> g_unevaluated;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmMacroParser", text);
}

// Null for a missing document, and also when its database is of another type, so callers test the
// result before use.
OdDbDatabase* DatabaseOf(CHmDocument* document)
{
    return document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr;
}

// An unknown variable, a refused read and an empty value give 0, so callers cannot tell them from
// a switch that is off.
int ReadInt(OdDbDatabase* database, const OdChar* name)
{
    try {
        OdResBufPtr value = database->getSysVar(OdString(name));
        return value ? value->getInt32() : 0;
    } catch (const OdError&) {
        return 0;
    }
}

// The variable's present value decides the item type: one that reads as 32-bit is written as
// 32-bit, the others as 16-bit. A number outside -32768 to 32767 therefore fits only a variable
// that already reads as 32-bit.
void WriteInt(OdDbDatabase* database, const OdChar* name, int value)
{
    try {
        OdResBufPtr current = database->getSysVar(OdString(name));
        const int type = current ? current->restype() : OdResBuf::kRtInt16;
        OdResBufPtr item = type == OdResBuf::kRtInt32 ? OdResBuf::newRb(type, OdInt32(value))
                                                       : OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(value));
        database->setSysVar(OdString(name), item.get());
    } catch (const OdError&) {
        // A refused value changes nothing.
    }
}

} // namespace

CHmMacroParser::CHmMacroParser(CHmDocument* document, OdResBuf* request) : CHmCommandParser(document, request)
{
    // Only bit 1 is kept, since that is the one the destructor puts back.
    if (OdDbDatabase* database = DatabaseOf(document))
        m_menuEchoBit = ReadInt(database, u"MENUECHO") & 1;
}

CHmMacroParser::~CHmMacroParser()
{
    if (OdDbDatabase* database = DatabaseOf(GetHmDocument())) {
        // MENUECHO is read again so that changes to its other bits survive the macro. Started at 0
        // and now 3, it becomes (3 & ~1) | 0 = 2.
        const int echo = ReadInt(database, u"MENUECHO");
        if ((echo & 1) != m_menuEchoBit)
            WriteInt(database, u"MENUECHO", (echo & ~1) | m_menuEchoBit);
    }
}

void CHmMacroParser::SetDieselEvaluator(DieselEvaluator evaluator)
{
    g_diesel = std::move(evaluator);
}

const std::vector<CHmString>& CHmMacroParser::GetUnevaluatedDiesel()
{
    return g_unevaluated;
}

bool CHmMacroParser::PrepareStringToParse(CHmString& text)
{
    const QString& all = text.qstring();
    if (!all.startsWith(QLatin1String("$M")))
        return false;
    // The search starts at 1 to skip the "$" of "$M" itself: in "$M=$(+,1,2)" it finds 3, and the
    // expression is "$(+,1,2)". With no second "$" the text is left as it was and false is
    // returned.
    const int start = int(all.indexOf(QLatin1Char('$'), 1));
    if (start < 0)
        return false;
    const CHmString expression(all.mid(start));
    CHmString output;
    // A parser-specific evaluator first (tests set one), else the program's,
    // which a macro's expression runs in its echoing form (MENUECHO bit 8).
    bool evaluated = false;
    if (g_diesel) {
        evaluated = g_diesel(GetHmDocument(), expression, output);
    } else if (HasHmDieselEvaluator()) {
        // This path counts as evaluated whatever the output is, so an empty output gives an empty
        // macro.
        EvaluateDieselText(GetHmDocument(), expression, output, false);
        evaluated = true;
    }
    if (evaluated) {
        text = output;
        return true;
    }
    g_unevaluated.push_back(expression);
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(Tr("The menu macro's DIESEL expression cannot be evaluated yet: %1")
                                          .arg(expression.qstring().toHtmlEscaped())),
                            GetHmDocument());
    text = CHmString();
    // Also true here, because the text was replaced, by nothing.
    return true;
}

CHmString CHmMacroParser::ParseNextToken(CHmString& text, OdResBufPtr& token)
{
    CHmString cut;
    // A text with "$P" anywhere in it becomes a single token and leaves nothing behind. Its blanks
    // must stay in, since ParseMenuReferences splits the parts at them.
    if (text.qstring().contains(QLatin1String("$P"), Qt::CaseInsensitive)) {
        cut = text;
        text = CHmString();
    } else {
        // The length before the cut shows below whether extraction dropped a character between the
        // word and the rest.
        const qsizetype length = text.qstring().size();
        cut = ExtractToken(text, IsWhiteSpaceIgnored(), IsMacroSymbolsIgnored(), IsDoubleQuotesIgnored(), true,
                           IsLISPIgnored());
        // A ";" right after a word enters that word as a blank would: "_CIRCLE;3,4;7;" answers the
        // prompts once each, with no empty answer after every word.
        const QString& rest = text.qstring();
        // For "_CIRCLE;3,4" the length is 11, the cut 7 and the rest 4: nothing was dropped, so
        // the ";" goes and "3,4" is left. Had a blank been dropped, the sum would fall short and
        // the ";" would stay as a token of its own. In "A;;" the second ";" stays and gives an
        // empty answer.
        if (!IsMacroSymbolsIgnored() && !cut.isEmpty() && !IsControlSequence(cut.qstring())
            && cut.qstring().size() + rest.size() == length && rest.startsWith(QLatin1Char(';')))
            text = CHmString(rest.mid(1));
    }
    token = OdResBuf::newRb(OdResBuf::kRtString, cut.toOdString());
    return cut;
}

// Keeps a ";" that follows a control sequence: after "^C" it is not swallowed by ParseNextToken
// and still acts as Enter.
bool CHmMacroParser::IsControlSequence(const QString& token)
{
    return token == QLatin1String(";") || token == QLatin1String("\\")
           || (token.size() == 2 && token.at(0) == QLatin1Char('^'));
}

// Each value other than 0 counts as on, so 0 becomes 1 and 3 becomes 0.
void CHmMacroParser::Toggle(const OdChar* variable)
{
    if (OdDbDatabase* database = DatabaseOf(GetHmDocument()))
        WriteInt(database, variable, ReadInt(database, variable) == 0 ? 1 : 0);
}

// The result tells the prompt how to go on: on kRtNone it takes the next token, a string answers
// it, kRtCancel ends it. When false is returned the result is untouched and the token is still to
// be handled.
bool CHmMacroParser::ProcessControl(const QString& text, OdResBufPtr& result)
{
    auto done = [&result] { result = OdResBuf::newRb(OdResBuf::kRtNone); };
    if (text == QLatin1String(";")) {
        // Prompts that trim their text see an empty string here and take it as Enter.
        result = OdResBuf::newRb(OdResBuf::kRtString, OdString(u" "));
    } else if (text == QLatin1String("\\") || text == QLatin1String("^M") || text == QLatin1String("^Q")
               || text == QLatin1String("^Z")) {
        // These change nothing and answer nothing, so a waiting prompt moves on to the next token.
        done();
    } else if (text == QLatin1String("^V")) {
        OnCtrlV();
        done();
    } else if (text == QLatin1String("*")) {
        if (CHmCommandContextImpl* context = CHmCommandContextImpl::Of(GetHmDocument()))
            context->SetRepeatFlag(true);
        done();
    } else if (text == QLatin1String("^I")) {
        result = OdResBuf::newRb(OdResBuf::kRtString, OdString(u"\t"));
    } else if (text == QLatin1String("^H")) {
        result = OdResBuf::newRb(OdResBuf::kRtString, OdString(u"\b"));
    } else if (text == QLatin1String("^B")) {
        Toggle(u"SNAPMODE");
        done();
    } else if (text == QLatin1String("^C") || text == QLatin1String("^^") || text == QString(QChar(27))) {
        result = OdResBuf::newRb(OdResBuf::kRtCancel);
    } else if (text == QLatin1String("^D")) {
        Toggle(u"UCSDETECT");
        done();
    } else if (text == QLatin1String("^E")) {
        Toggle(u"SNAPISOPAIR");
        done();
    } else if (text == QLatin1String("^G")) {
        Toggle(u"GRIDMODE");
        done();
    } else if (text == QLatin1String("^O")) {
        Toggle(u"ORTHOMODE");
        done();
    } else if (text == QLatin1String("^P")) {
        if (OdDbDatabase* database = DatabaseOf(GetHmDocument())) {
            const int echo = ReadInt(database, u"MENUECHO");
            // Bit 4 locks the flip: 0 becomes 1 and 3 becomes 2, but 4 stays 4.
            if (!(echo & 4))
                WriteInt(database, u"MENUECHO", echo ^ 1);
        }
        done();
    } else if (text == QLatin1String("^T")) {
        Toggle(u"TABMODE");
        done();
    } else {
        return false;
    }
    return true;
}

// Tiled viewports are numbered by their place among the "*ACTIVE" records, so two records give 2
// and 3. Layout viewports bring their own numbers, and those of 1 or below are left out, as are
// ids that do not open as a viewport.
std::vector<int> CHmMacroParser::ViewportNumbers(OdDbDatabase* database)
{
    std::vector<int> numbers;
    if (ReadInt(database, u"TILEMODE") != 0) {
        // Model space: each "*ACTIVE" record of the viewport table is one tiled viewport.
        OdDbSymbolTablePtr table = database->getViewportTableId().safeOpenObject();
        for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
            if (it->getRecord()->getName().qString().compare(QLatin1String("*ACTIVE"), Qt::CaseInsensitive) == 0)
                numbers.push_back(int(numbers.size()) + 2);
        return numbers;
    }
    OdDbLayoutPtr layout = OdDbLayout::cast(database->currentLayoutId().openObject().get());
    if (layout.isNull())
        return numbers;
    for (const OdDbObjectId& id : layout->getViewportArray()) {
        OdDbViewportPtr viewport = OdDbViewport::cast(id.openObject().get());
        if (!viewport.isNull() && viewport->number() > 1)
            numbers.push_back(viewport->number());
    }
    return numbers;
}

std::vector<CHmMacroParser::MenuReference> CHmMacroParser::ParseMenuReferences(const CHmString& text)
{
    std::vector<MenuReference> references;
    for (const QString& part : text.qstring().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The first "=" divides the part and later ones stay in the value: "2=a=b" gives 2 and
        // "a=b". A part without "=" is dropped.
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        bool isNumber = false;
        const int number = part.left(equals).toInt(&isNumber, 10);
        references.push_back({isNumber ? number : 0, part.mid(equals + 1).trimmed()});
    }
    return references;
}

void CHmMacroParser::ProcessMenuReference(const CHmString& text)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmUI* ui = services ? services->GetUI() : nullptr;
    // With no user interface the references are dropped, and ProcessToken still reports the token
    // as done.
    if (!ui)
        return;
    for (const MenuReference& reference : ParseMenuReferences(text)) {
        if (reference.value.compare(QLatin1String("*"), Qt::CaseInsensitive) == 0)
            ui->PopUpReferencedMenu(reference.number);
        else
            ui->ReferenceMenuByAlias(reference.number, CHmString(reference.value));
    }
}

int CHmMacroParser::NextViewport(const std::vector<int>& numbers, int current)
{
    if (numbers.size() < 2 || current == 1)
        return current;
    const auto found = std::find(numbers.begin(), numbers.end(), current);
    if (found == numbers.end())
        return current;
    // With 2, 3 and 4 in the list, 3 leads to 4 and 4 leads back to 2.
    return std::next(found) == numbers.end() ? numbers.front() : *std::next(found);
}

void CHmMacroParser::OnCtrlV()
{
    OdDbDatabase* database = DatabaseOf(GetHmDocument());
    if (!database)
        return;
    const std::vector<int> numbers = ViewportNumbers(database);
    const int current = ReadInt(database, u"CVPORT");
    // Tests the cases in which NextViewport would return the current number, so that CVPORT is not
    // written for nothing.
    if (numbers.size() >= 2 && current != 1)
        WriteInt(database, u"CVPORT", NextViewport(numbers, current));
}

void CHmMacroParser::ProcessToken(OdResBuf* token, OdResBufPtr& result)
{
    // A chained parser gets the token before it is looked at here, so this parser's control
    // sequences do not apply to it.
    if (CHmExpressionParser* next = GetNextParser()) {
        next->ProcessToken(token, result);
        return;
    }
    if (!token || token->restype() != OdResBuf::kRtString) {
        CHmCommandParser::ProcessToken(token, result);
        return;
    }
    const QString text = token->getString().qString();
    if (ProcessControl(text, result))
        return;
    // The result stays as the caller passed it. A prompt passes kRtNone and so takes the next
    // token.
    if (text.startsWith(QLatin1String("$M")))
        return;
    if (text.contains(QLatin1String("$P"), Qt::CaseInsensitive)) {
        ProcessMenuReference(CHmString(text));
        result = OdResBuf::newRb(OdResBuf::kRtNone);
        return;
    }
    // Read anew for each token, so a "^P" earlier in the macro already counts for the command
    // names after it.
    if (OdDbDatabase* database = DatabaseOf(GetHmDocument()))
        if (ReadInt(database, u"MENUECHO") & 1)
            SuppressCommandNames(true);
    CHmCommandParser::ProcessToken(token, result);
    // Drops what is left of the macro once the command parser reports a cancel. A "^C" written in
    // the macro returned further up and does not clear the buffer here, which lets "^C^C_LINE" go
    // on to "_LINE".
    if (result && result->restype() == OdResBuf::kRtCancel)
        ClearBuffer();
}
