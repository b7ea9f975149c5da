// The typed input loops (string, keyword, real, integer), the typed-input
// modifiers and the keyword lists of the user-input object.

#include "input/CHmUserIOImpl.h"

#include "command/HmFileNameRequest.h"
#include "drawing/OdCharMapper.h"
#include "drawing/OdError.h"
#include "input/CHmInputText.h"
#include "input/CHmPointModifiers.h"
#include "input/CHmUserIOTracker.h"
#include "kernel/CHmExpressionParser.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmTracker.h"
#include "kernel/CHmUtils.h"
#include "kernel/HmCommandExecution.h"
#include "render/CHmObjectSnap.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

bool IsText(const OdResBuf* result)
{
    return result && (result->restype() == OdResBuf::kRtString || result->restype() == OdResBuf::kRtText);
}

// The switches by which the document's parser reads a string answer: blanks
// belong to the answer when the request allows them, and a "(" is text, not
// an expression. Put back when the request ends. Typed input copies the first
// two from the parser it answers, so the parser the user's answer arrived in
// gets them back as well: what comes after the answer is read as before.
class StringRequestSwitches
{
public:
    // The old values are read before anything is set, since they are what the destructor puts
    // back. The macro symbol switch is just recorded here, so that whatever it becomes during the
    // request is undone at the end. Without a parser both constructor and destructor do nothing.
    StringRequestSwitches(CHmUserIOImpl& io, bool allowSpaces) : m_io(io), m_parser(io.GetParameterParser())
    {
        if (!m_parser)
            return;
        m_whiteSpace = m_parser->IsWhiteSpaceIgnored();
        m_lisp = m_parser->IsLISPIgnored();
        m_macroSymbols = m_parser->IsMacroSymbolsIgnored();
        m_parser->SetIgnoreWhiteSpace(allowSpaces);
        m_parser->SetIgnoreLISP(true);
    }
    ~StringRequestSwitches()
    {
        if (!m_parser)
            return;
        Restore(m_parser);
        m_parser->SetIgnoreMacroSymbols(m_macroSymbols);
        // The parser is asked for again because the answer may have arrived in another one than
        // the request began with. That one gets the two copied switches back; the macro symbol
        // switch goes back to the first parser alone.
        if (CHmExpressionParser* now = m_io.GetParameterParser(); now && now != m_parser)
            Restore(now);
    }
    StringRequestSwitches(const StringRequestSwitches&) = delete;
    StringRequestSwitches& operator=(const StringRequestSwitches&) = delete;

private:
    void Restore(CHmExpressionParser* parser) const
    {
        parser->SetIgnoreWhiteSpace(m_whiteSpace);
        parser->SetIgnoreLISP(m_lisp);
    }

    CHmUserIOImpl& m_io;
    // The parser current when the request began, not owned; null turns the whole object into a
    // no-op.
    CHmExpressionParser* m_parser;
    bool m_whiteSpace = false;
    bool m_lisp = false;
    bool m_macroSymbols = true;
};

} // namespace

// ---- string and keyword ---------------------------------------------------------------------------

int CHmUserIOImpl::GetStringInput(bool allowSpaces, const QString& prompt, const QString& defaultValue, QString& out,
                                  OdEdInputTracker* tracker, CHmTrackerList* further)
{
    // The return code tells the caller how to read out: kNormal means text or the default,
    // kKeyword means the global name of a keyword, or an empty string when the user gave nothing
    // and there is no default. Cancel and error codes come back as they are.
    BeginInput();
    Fire([this](CHmInputContextReactor* r) { r->BeginGetString(this); });
    m_currentPrompt = prompt;
    // The wrapper is made outside the loop, so the command's preview stays up while a refused
    // answer is asked for again. A null tracker is allowed.
    CHmUserIOTracker wrapper(tracker, this);
    int code = kError;
    const StringRequestSwitches switches(*this, allowSpaces);
    for (;;) {
        m_lastInputText.clear();
        OdResBufPtr result = AcquireInput(prompt, false, false, allowSpaces, &wrapper, further);
        const int type = result->restype();
        if (IsText(result.get())) {
            QString text = result->getString().qString();
            // When blanks are part of the answer, just the line ends go: "a b " followed by a
            // newline stays "a b " with its last blank. Otherwise the text is cut and trimmed at
            // both ends.
            if (allowSpaces) {
                while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
                    text.chop(1);
            } else {
                text = HmInputText::CutTrailing(text).trimmed();
            }
            ReportInputCancelOrError(result.get());
            // With the last argument false the point modifiers are not tried, so a word like "MID"
            // is ordinary text here unless the request has it as a keyword. Keywords are looked up
            // before the text is taken as a free answer.
            OdResBufPtr modified = ProcessInputModifier(text, nullptr, nullptr, false);
            if (modified->restype() == OdResBuf::kRtKeyword) {
                out = modified->getString().qString();
                code = kKeyword;
                break;
            }
            // A negative type is an outcome and not a value, for example the cancel of the
            // question about an ambiguous keyword. It ends the request with that same code.
            if (modified->restype() < 0) {
                code = modified->restype();
                break;
            }
            m_lastInputText = text;
            // An empty answer takes the default: with "A1" as default, out is "A1" and the code
            // kNormal. With no default, out is empty and the code is kKeyword, which lets the
            // caller tell "nothing given" from a text.
            if (text.isEmpty()) {
                out = defaultValue;
                code = defaultValue.isEmpty() ? kKeyword : kNormal;
                if (code == kKeyword)
                    m_lastInputText.clear();
                break;
            }
            out = text;
            code = kNormal;
            break;
        }
        // A short integer, as a program may supply, is taken as its decimal text: 7 becomes "7".
        // It skips the keyword lookup that typed text goes through.
        if (type == OdResBuf::kRtInt16) {
            out = QString::number(result->getInt16());
            m_lastInputText = out;
            code = kNormal;
            break;
        }
        if (type == OdResBuf::kRtCancel || type == OdResBuf::kRtError) {
            ReportInputCancelOrError(result.get());
            code = type;
            break;
        }
        WriteText(QStringLiteral("\n") + Tr("Invalid string value."));
        RefuseAnswer();
    }
    // Each way out of the loop is a break, so the reactors hear the final code and EndInput
    // balances BeginInput whatever the answer was. The parser switches are put back after that,
    // when the function returns.
    Fire([&](CHmInputContextReactor* r) { r->EndGetString(code, this, CHmString(out)); });
    EndInput();
    return code;
}

// Works in two stages that share the dialog flag. The first asks for a typed name and may set the
// flag when the answer asks for a dialog; the second runs the dialog if the flag is set. On return
// the flag therefore tells whether the dialog stage ran, and the code is that of the last stage.
int CHmUserIOImpl::GetFileNameInput(bool& dialog, const QString& prompt, CHmFileDialogRequest& request,
                                    const QString& defaultName, QString& out, OdEdInputTracker* tracker)
{
    BeginInput();
    Fire([this](CHmInputContextReactor* r) { r->BeginGetFileName(this); });
    // Stays -1 for a typed name; a filter index is stored when the dialog delivers the name.
    m_fileDialogFilter = -1;
    int code = kError;
    // A name queued with the command (a script's, a macro's, typed ahead)
    // answers as if typed; so does every answer where nobody could use the
    // dialog.
    if (!dialog || HmHasQueuedInput(m_document) || !HmFileDialogPossible(m_document)) {
        const QString shown = defaultName.isEmpty() ? prompt : FormatPromptDefaultString(prompt, defaultName);
        // The former value of the flag is kept and put back after the call, not simply cleared, so
        // a request made while another one is waiting for a file name leaves the outer one's flag
        // as it was.
        const bool wanted = std::exchange(m_fileNameWanted, true);
        code = GetStringInput(true, shown, defaultName, out, tracker, nullptr);
        m_fileNameWanted = wanted;
        // GetStringInput was told to allow blanks and so leaves trailing ones in place. They are
        // taken off here, while blanks inside stay: "plan 1.dwg " becomes "plan 1.dwg".
        if (code == kNormal)
            out = HmInputText::CutTrailing(out).trimmed();
        dialog = code == kNormal && HmAsksForFileDialog(out);
        // The answer asked for a dialog that cannot be shown. Clearing the flag skips the dialog
        // stage below, and kError tells the caller that the text in out is not a file name.
        if (dialog && !HmFileDialogPossible(m_document)) {
            WriteText(QStringLiteral("\n") + Tr("No file dialog can be shown now: enter the file name."));
            code = kError;
            dialog = false;
        }
    }
    if (dialog) {
        const PendingMark pending(*this);
        code = HmAskFileName(request, out);
        if (code == kNormal) {
            // A name from the dialog does not pass through GetStringInput, so the last input text
            // and the answer count are brought up to date by hand.
            m_lastInputText = out;
            m_fileDialogFilter = request.filterIndex;
            ++m_answers;
        }
    }
    Fire([&](CHmInputContextReactor* r) { r->EndGetFileName(code, this, CHmString(out)); });
    EndInput();
    return code;
}

// Collects file names like GetFileNameInput, with an extra option to choose a code page first.
// Names are added to those the caller passes in, without repeats, and codePage is touched just
// when the option is used. On return the dialog flag is true if the names were asked for through
// the dialog stage.
int CHmUserIOImpl::GetCodePageInput(bool& dialog, const QString& prompt, CHmFileDialogRequest& request,
                                    const QString& defaultName, QStringList& names, OdCodePageId& codePage,
                                    OdEdInputTracker* tracker)
{
    BeginInput();
    Fire([this](CHmInputContextReactor* r) { r->BeginGetFileName(this); });
    m_fileDialogFilter = -1;
    CHmSystemServices* services = GetHmSystemServices();
    int code = kError;
    if (!dialog || HmHasQueuedInput(m_document) || !HmFileDialogPossible(m_document)) {
        dialog = false;
        const QString shown = defaultName.isEmpty() ? prompt : FormatPromptDefaultString(prompt, defaultName);
        // The loop goes round again only after a code page has been chosen, to ask for the file
        // name once more; each other outcome leaves it.
        for (;;) {
            CHmKeywordArray option;
            option.push_back(CHmString("_CODEPAGE"),
                             CHmString(Tr("CODEPAGE", "Command Option: Codepage conversion.")));
            // The keyword list has to be set in each round, because choosing a code page replaces
            // it with the list of page names.
            SetKeywords(0, option);
            QString out;
            const bool wanted = std::exchange(m_fileNameWanted, true);
            code = GetStringInput(true, shown, defaultName, out, tracker, nullptr);
            m_fileNameWanted = wanted;
            if (code == kKeyword && out.compare(QLatin1String("_CODEPAGE"), Qt::CaseInsensitive) == 0) {
                // The code pages by the names drawing files give them.
                CHmKeywordArray pages;
                // Walks the whole range of ids and keeps those for which the mapper has a
                // description. A page described as "ANSI_1252" is offered with the global name
                // "_ANSI_1252" and the local name "ANSI_1252".
                for (int id = CP_ASCII; id <= CP_ANSI_1200; ++id) {
                    OdString description;
                    if (OdCharMapper::codepageIdToDesc(OdCodePageId(id), description) == eOk)
                        pages.push_back(CHmString(QLatin1Char('_') + description.qString()),
                                        CHmString(description.qString()));
                }
                SetKeywords(0, pages);
                // Stays empty without system services or a description for the page; the prompt
                // then shows no default, and GetKeywordInput has none to fall back on.
                OdString current;
                if (services)
                    OdCharMapper::codepageIdToDesc(services->GetCodePage(), current);
                const QString pagePrompt = QStringLiteral("\n") + Tr("Input codepage");
                const QString asked = current.isEmpty() ? pagePrompt + QStringLiteral(": ")
                                                        : FormatPromptDefaultString(pagePrompt, current.qString());
                QString chosen;
                code = GetKeywordInput(asked, current.qString(), chosen, tracker, nullptr);
                if (code == kCancel || code == kError)
                    break;
                // A page picked from the list comes back as its global name with the leading
                // underscore, while the accepted default comes back without it. Removing it gives
                // the mapper the plain description in both cases.
                if (chosen.startsWith(QLatin1Char('_')))
                    chosen.remove(0, 1);
                OdCharMapper::codepageDescToId(OdString(chosen), codePage);
                continue;
            }
            if (code != kNormal)
                break;
            out = HmInputText::CutTrailing(out).trimmed();
            // Here just a lone "~" asks for the dialog. The flag was cleared on entry to this
            // stage, so it becomes true again through this answer alone.
            if (out == QLatin1String("~")) {
                dialog = HmFileDialogPossible(m_document);
                if (!dialog) {
                    WriteText(QStringLiteral("\n") + Tr("No file dialog can be shown now: enter the file name."));
                    code = kError;
                }
                break;
            }
            // The comparison is exact and respects case, so "Plan.dwg" and "plan.dwg" are kept as
            // two names. The order in which names were given is preserved.
            if (!names.contains(out))
                names.push_back(out);
            break;
        }
    }
    if (dialog) {
        const PendingMark pending(*this);
        std::vector<CHmString> chosen;
        code = services ? services->GetFileNames(&chosen, request) : kError;
        if (code == kNormal) {
            for (const CHmString& name : chosen)
                if (!names.contains(name.qstring()))
                    names.push_back(name.qstring());
            // Joins the full list, including names the caller had already passed in, with blanks
            // between them.
            m_lastInputText = names.join(QLatin1Char(' '));
            m_fileDialogFilter = request.filterIndex;
            ++m_answers;
        }
    }
    Fire([&](CHmInputContextReactor* r) {
        // The reactors get one name, the last in the list, or an empty string when there is none.
        r->EndGetFileName(code, this, CHmString(names.isEmpty() ? QString() : names.constLast()));
    });
    EndInput();
    return code;
}

// A chosen keyword is the expected answer here, so it returns kNormal, unlike GetStringInput,
// which returns kKeyword for it. In this method kKeyword stands for an accepted empty answer with
// out cleared. Words outside the list are taken when kArbitrary is set.
int CHmUserIOImpl::GetKeywordInput(const QString& prompt, const QString& defaultValue, QString& out,
                                   OdEdInputTracker* tracker, CHmTrackerList* further)
{
    BeginInput();
    Fire([this](CHmInputContextReactor* r) { r->BeginGetKeyword(this); });
    m_currentPrompt = prompt;
    CHmUserIOTracker wrapper(tracker, this);
    int code = kError;
    for (;;) {
        m_lastInputText.clear();
        OdResBufPtr result = AcquireInput(prompt, false, false, false, &wrapper, further);
        const int type = result->restype();
        if (type == OdResBuf::kRtCancel || type == OdResBuf::kRtError) {
            ReportInputCancelOrError(result.get());
            code = type;
            break;
        }
        if (IsText(result.get())) {
            const QString text = HmInputText::CutTrailing(result->getString().qString()).trimmed();
            ReportInputCancelOrError(result.get());
            OdResBufPtr modified = ProcessInputModifier(text, nullptr, nullptr, false);
            if (modified->restype() == OdResBuf::kRtKeyword) {
                out = modified->getString().qString();
                m_lastInputText = out;
                code = kNormal;
                break;
            }
            if (modified->restype() < 0) {
                code = modified->restype();
                break;
            }
            if (text.isEmpty()) {
                if (!defaultValue.isEmpty()) {
                    // The default is returned in capitals and is not looked up in the keyword
                    // list: "Yes" comes back as "YES", without the underscore of a global name.
                    // Callers that compare it must allow for both.
                    out = defaultValue.toUpper();
                    m_lastInputText = out;
                    code = kNormal;
                    break;
                }
                // Nothing was typed and there is no default. That is accepted unless the request
                // has kNoNull without kArbitrary; in that case control falls through to the
                // refusal below.
                if (HasFlag(kArbitrary) || !HasFlag(kNoNull)) {
                    out.clear();
                    code = kKeyword;
                    break;
                }
            } else if (HasFlag(kArbitrary)) {
                // The lookup above has already failed, so this is a free word, returned as typed
                // after trimming. Without kArbitrary the same word is refused and asked for again.
                out = text;
                m_lastInputText = text;
                code = kNormal;
                break;
            }
        }
        WriteText(QStringLiteral("\n") + Tr("Invalid option keyword."));
        RefuseAnswer();
    }
    Fire([&](CHmInputContextReactor* r) { r->EndGetKeyword(code, this, CHmString(out)); });
    EndInput();
    return code;
}

// ---- numbers --------------------------------------------------------------------------------------

int CHmUserIOImpl::GetRealInput(const QString& prompt, const double* defaultValue, double& out, const double* range,
                                OdEdInputTracker* tracker, const QString& invalidText, CHmTrackerList* further)
{
    // A null defaultValue means there is no default; range, when given, points to a lower and an
    // upper bound, both inclusive. The parameter out is written just when the code becomes
    // kNormal, so after a cancel it still holds what the caller put there, and EndGetReal is given
    // that value.
    BeginInput();
    Fire([this](CHmInputContextReactor* r) { r->BeginGetReal(this); });
    m_currentPrompt = prompt;
    // A number has no use for snapping or tracking; both are as they were
    // once it is given (else tracking stayed off until DYNASNAP changed).
    struct KeptSwitches
    {
        CHmUserIOImpl& io;
        bool osnap;
        bool otrack;
        ~KeptSwitches()
        {
            io.EnableOsnapCalculation(osnap);
            io.EnableOtrackCalculation(otrack);
        }
    } kept{*this, IsOsnapCalculationEnabled(), IsOtrackCalculationEnabled()};
    // The two switches may go off only now that their states are stored above. In the reverse
    // order the stored states would be "off", and snapping and tracking would stay off after the
    // request.
    EnableOsnapCalculation(false);
    EnableOtrackCalculation(false);
    CHmUserIOTracker wrapper(tracker, this);
    int code = kError;
    for (;;) {
        m_lastInputText.clear();
        bool fromText = false;
        OdResBufPtr result = AcquireValue(prompt, false, false, &wrapper, further, false, fromText);
        if (EndsRequest(result.get(), fromText, code))
            break;
        const int type = result->restype();
        bool isReal = false;
        double value = 0.0;
        if (type == OdResBuf::kRtString) {
            const QString text = result->getString().qString();
            m_lastInputText = text;
            // Reading the text as a number comes first, so digits never reach the keyword lookup.
            // For other text AnswerForText decides: zero means not usable, and the refusal below
            // follows; kNormal means the default is taken; another code ends the request. It is
            // told whether a default exists because kNormal leads to reading *defaultValue.
            isReal = HmInputText::StringToReal(text, value);
            if (!isReal && (code = AnswerForText(text, defaultValue != nullptr)) != 0) {
                if (code == kNormal)
                    out = *defaultValue;
                break;
            }
        } else if (HmIsNonFiniteAnswer(result.get())) {
            // Infinity or not-a-number from a program: refused as typed.
        } else if (type == OdResBuf::kRtDouble || type == OdResBuf::kRtAngle || type == OdResBuf::kRtInt16
                   || type == OdResBuf::kRtInt32) {
            // Infinity and not-a-number have been sorted out before this branch. A not-a-number
            // would pass the checks for zero and sign below, as each comparison with it is false,
            // and without a range it would be accepted.
            ReportInputCancelOrError(result.get());
            value = type == OdResBuf::kRtDouble || type == OdResBuf::kRtAngle ? result->getDouble()
                                                                               : double(result->getInt32());
            isReal = true;
            m_lastInputText = HmInputText::RealToString(value);
        }
        // A value of another kind (a list, a point) is refused below.
        if (isReal) {
            // Zero and sign are checked before the range, so with kNoZero and a range of 0 to 10
            // the answer 0 is refused although it lies inside the range.
            if ((value == 0.0 && HasFlag(kNoZero)) || (value < 0.0 && HasFlag(kNoNegative))) {
                WriteText(GetValueCheckMessage(1));
                continue;
            }
            // Both ends belong to the range: for 1 to 5, the answer 5 is accepted, while 5.5 gets
            // the range message and the question again.
            if (!range || (range[0] <= value && range[1] >= value)) {
                out = value;
                code = kNormal;
                break;
            }
            WriteRangeMessage(range[0], range[1]);
            continue;
        }
        WriteInvalid(invalidText, Tr("Requires numeric value."), Tr("Requires numeric value or option keyword."));
    }
    Fire([&](CHmInputContextReactor* r) { r->EndGetReal(code, this, out); });
    EndInput();
    return code;
}

int CHmUserIOImpl::GetIntegerInput(const QString& prompt, const int* defaultValue, int& out, const int* range,
                                   OdEdInputTracker* tracker, const QString& invalidText, CHmTrackerList* further)
{
    // Follows the same course as GetRealInput but leaves snapping and tracking alone. Whole
    // numbers may also arrive as doubles, and the range message is worded for integers.
    BeginInput();
    Fire([this](CHmInputContextReactor* r) { r->BeginGetInteger(this); });
    m_currentPrompt = prompt;
    CHmUserIOTracker wrapper(tracker, this);
    // Builds the range message and also calls RefuseAnswer, so its users have just the text to
    // write. It reads range without a check and may be called only when there is one. A range of 0
    // to 1 gives "Requires 0 or 1 only."; with keywords set, the final stop is cut and the text
    // ends in ", or option keyword."
    auto rangeMessage = [&]() {
        const bool pair = range[1] - range[0] == 1;
        QString message = pair ? Tr("Requires %1 or %2 only.") : Tr("Requires an integer between %1 and %2.");
        if (!m_keywords.IsEmpty()) {
            message.chop(1);
            message += Tr(", or option keyword.");
        }
        RefuseAnswer();
        return QStringLiteral("\n") + message.arg(range[0]).arg(range[1]);
    };
    int code = kError;
    for (;;) {
        m_lastInputText.clear();
        bool fromText = false;
        OdResBufPtr result = AcquireValue(prompt, false, false, &wrapper, further, false, fromText);
        if (EndsRequest(result.get(), fromText, code))
            break;
        const int type = result->restype();
        bool isInt = false;
        int value = 0;
        if (type == OdResBuf::kRtString) {
            const QString text = result->getString().qString();
            m_lastInputText = text;
            isInt = HmInputText::StringToInt(text, value);
            if (!isInt && (code = AnswerForText(text, defaultValue != nullptr)) != 0) {
                if (code == kNormal)
                    out = *defaultValue;
                break;
            }
        } else if (type == OdResBuf::kRtInt16 || type == OdResBuf::kRtInt32) {
            ReportInputCancelOrError(result.get());
            value = result->getInt32();
            isInt = true;
        } else if (type == OdResBuf::kRtDouble && !HmIsNonFiniteAnswer(result.get())) {
            ReportInputCancelOrError(result.get());
            const double real = result->getDouble();
            // A double counts as an integer if it fits 32 bits and has no fraction: 3.0 becomes 3.
            // For 3.5 or 3e9 the request ends with kError and does not ask again. The limits are
            // tested before the conversion because converting a double that int cannot hold is
            // undefined in C++.
            if (!(real >= double(std::numeric_limits<int32_t>::min()) && real <= double(std::numeric_limits<int32_t>::max()))
                || std::floor(real) != real) {
                code = kError;
                break;
            }
            value = int(real);
            isInt = true;
        }
        if (isInt) {
            m_lastInputText = QString::number(value);
            if ((value == 0 && HasFlag(kNoZero)) || (value < 0 && HasFlag(kNoNegative))) {
                WriteText(GetValueCheckMessage(0));
                continue;
            }
            if (!range || (range[0] <= value && value <= range[1])) {
                out = value;
                code = kNormal;
                break;
            }
            WriteText(rangeMessage());
            continue;
        }
        // Something that is no integer at all, such as "abc" for a range of 1 to 5, also gets the
        // range message, as it says more than the general one. A text supplied by the caller takes
        // precedence.
        if (invalidText.isEmpty() && range)
            WriteText(rangeMessage());
        else
            WriteInvalid(invalidText, Tr("Requires an integer value."), Tr("Requires an integer value or option keyword."));
    }
    Fire([&](CHmInputContextReactor* r) { r->EndGetInteger(code, this, out); });
    EndInput();
    return code;
}

// ---- keyword lists ----------------------------------------------------------------------------------

int CHmUserIOImpl::ParseKeywordList(const QString& keywords, CHmKeywordArray& out)
{
    // The list holds local names, an underscore, then global names, each group split at blanks.
    // "Ja Nein_Yes No" gives the pairs "_Yes" with "Ja" and "_No" with "Nein". An empty string
    // returns kNormal and leaves the caller's array as it was, not cleared.
    if (keywords.isEmpty())
        return kNormal;
    out.clear();
    const int divider = int(keywords.indexOf(QLatin1Char('_')));
    // Without an underscore each word serves as both names: "Yes No" gives "_Yes" with "Yes" and
    // "_No" with "No".
    if (divider < 0) {
        for (const QString& word : keywords.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            out.push_back(CHmString(QStringLiteral("_") + word), CHmString(word));
        return kNormal;
    }
    const QStringList locals = keywords.left(divider).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList globals = keywords.mid(divider + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Names are paired by position, so both groups need the same length: "Ja Nein_Yes" is an
    // error. The array has been cleared by then and comes back empty.
    if (locals.size() != globals.size())
        return kError;
    for (int i = 0; i < int(locals.size()); ++i)
        out.push_back(CHmString(QStringLiteral("_") + globals[i]), CHmString(locals[i]));
    return kNormal;
}

// Asks which of several keywords was meant and puts the global name into matched on kNormal. The
// candidates are positions in the resolver's list and must not be empty. A cancel or error is
// passed on, and a reply that fits no keyword ends with kError.
int CHmUserIOImpl::ResolveAmbiguousKeyword(const CHmKeywordsResolver& resolver, const std::vector<int>& candidates,
                                           QString& matched)
{
    if (candidates.empty())
        throw OdError_InvalidIndex();
    // ProcessInputModifier passes m_keywords itself by reference. The copy keeps the question and
    // the lookup of the reply on one list even if the member changes while the user is being
    // asked.
    const CHmKeywordsResolver copy = resolver;
    const QString ambiguous = QStringLiteral("\n") + Tr("Ambiguous response, please clarify...");
    WriteText(ambiguous);
    const QStringList locals = copy.GetKeywordsLocal();
    // Two candidates "Line" and "LType" give the question "Line or LType? " on a new line.
    QString question = QStringLiteral("\n") + locals.value(candidates.front());
    for (size_t i = 1; i < candidates.size(); ++i)
        question += Tr(" or ") + locals.value(candidates[i]);
    question += QStringLiteral("? ");
    for (;;) {
        m_lastInputText.clear();
        OdResBufPtr result = AcquireInput(question, false, false, false, nullptr, nullptr);
        const int type = result->restype();
        if (type == OdResBuf::kRtCancel || type == OdResBuf::kRtError) {
            ReportInputCancelOrError(result.get());
            return type;
        }
        if (!IsText(result.get()))
            continue;
        ReportInputCancelOrError(result.get());
        const QString text = HmInputText::CutTrailing(result->getString().qString()).trimmed();
        m_lastInputText = text;
        if (text.isEmpty()) {
            if (!IsSystemOutputSuppressed())
                WriteText(QStringLiteral("\n") + Tr("Invalid option keyword."));
            RefuseAnswer();
            continue;
        }
        QString global;
        std::vector<int> indices;
        // The reply is looked up in the full list and not just among the candidates, so another
        // keyword of the request is a valid reply too.
        if (copy.FindKeyword(text, global, indices)) {
            matched = global;
            m_lastInputText = global;
            return kNormal;
        }
        // No match at all gives up with kError. If the reply is again ambiguous, the notice is
        // repeated and the same question, with the first candidates, is asked once more.
        if (indices.empty())
            return kError;
        WriteText(ambiguous);
    }
}

// ---- typed-input modifiers ------------------------------------------------------------------------

namespace {

// One point modifier: the fewest characters that may select it, not counting underscores, and its
// local and global names. The local name goes through Tr before use. Where a name has the form
// "A,B", the part before the comma is used.
struct ModifierEntry
{
    int minimum;
    const char* local;
    const char* global;
};

const ModifierEntry kModifiers[] = {
    {2, ".X,.X", "_.X,.X"},       {2, ".Y,.Y", "_.Y,.Y"},     {2, ".Z,.Z", "_.Z,.Z"},
    {2, "TT", "_TT"},             {2, "TK", "_TK"},           {3, ".XY,.XY", "_.XY,.XY"},
    {3, ".XZ,.XZ", "_.XZ,.XZ"},   {3, ".YZ,.YZ", "_.YZ,.YZ"}, {3, "FROm", "_FROm"},
    {3, "MTP", "_MTP"},           {3, "M2P,M2P", "_M2P,M2P"}, {3, "TRAcking", "_TRAcking"},
    {3, "ENDpoint", "_ENDpoint"}, {3, "MIDpoint", "_MIDpoint"}, {3, "INTersection", "_INTersection"},
    {3, "EXTension", "_EXTension"}, {3, "APPint", "_APPint"}, {3, "CENter", "_CENter"},
    {3, "NODe", "_NODe"},         {3, "QUAdrant", "_QUAdrant"}, {3, "INSert", "_INSert"},
    {3, "PERpend", "_PERpend"},   {3, "TANgent", "_TANgent"}, {3, "NEArest", "_NEArest"},
    {3, "PARallel", "_PARallel"}, {3, "NONe", "_NONe"},       {4, ".XYZ,.XYZ", "_.XYZ,.XYZ"},
};

// The point filter a modifier name runs: its number and coordinate mask.
bool PointFilterOf(const QString& global, int& number, int& mask)
{
    // The mask has one bit for each coordinate, 0x100 for X, 0x200 for Y and 0x400 for Z, and
    // combined filters add them: XZ is 0x100 + 0x400 = 0x500. The names must equal the global
    // names in kModifiers up to the comma, as the comparison is exact.
    static const struct
    {
        const char* name;
        int number;
        int mask;
    } filters[] = {
        {"_.X", 2, 0x100}, {"_.Y", 3, 0x200}, {"_.Z", 4, 0x400}, {"_.XY", 5, 0x300},
        {"_.XZ", 6, 0x500}, {"_.YZ", 7, 0x600}, {"_.XYZ", 8, 0x700},
    };
    for (const auto& filter : filters)
        if (global == QLatin1String(filter.name)) {
            number = filter.number;
            mask = filter.mask;
            return true;
        }
    return false;
}

} // namespace

// Turns typed text into a result in up to three steps: a point modifier if the caller allows them,
// then a keyword of the request, then plain text. The type of the result tells the caller which it
// was: a point, a keyword with its global name, a string, or a bare code when a nested request did
// not deliver.
OdResBufPtr CHmUserIOImpl::ProcessInputModifier(const QString& given, CHmTracker* tracker, CHmTrackerList* further,
                                                bool pointModifiers)
{
    QString text = given;
    if (pointModifiers) {
        // Underscores do not count towards the length, so "_end" has three characters and may
        // select "_ENDpoint". With "en" just the entries with a minimum of two are offered, which
        // leaves short texts to the request's own keywords.
        const int length = int(QString(text).remove(QLatin1Char('_')).size());
        CHmKeywordArray list;
        // A name "A,B" is matched and reported as A.
        auto first = [](const QString& name) { return name.section(QLatin1Char(','), 0, 0); };
        for (const ModifierEntry& entry : kModifiers)
            if (length >= entry.minimum)
                list.push_back(CHmString(first(QString::fromLatin1(entry.global))),
                               CHmString(first(Tr(entry.local, "[PROCESS MODIFIER] Command Option: Upper- and "
                                                               "Lowercase letters are relevant."))));
        CHmKeywordsResolver resolver;
        resolver.SetKeywords(list);
        QString global;
        std::vector<int> indices;
        if (!list.empty() && resolver.FindKeyword(text, global, indices)) {
            // The nested point request gets the caller's further trackers except null entries and
            // those named CHmFilterTracker.
            CHmTrackerList passed;
            if (further)
                for (CHmTracker* each : *further)
                    if (each && each->GetName().compare(QLatin1String("CHmFilterTracker"), Qt::CaseInsensitive) != 0)
                        passed.push_back(each);
            CHmGetPointModifier modifier(this, tracker, &passed);
            OdGePoint3d point;
            int number = 0;
            int mask = 0;
            // Stands if none of the branches below takes the name, so the caller then gets an
            // error and not an unset point.
            int code = kError;
            if (CHmGetPointModifier::IsSnapOverrideKeyword(global))
                code = modifier.ApplyTypedSnapOverride(global, point);
            else if (PointFilterOf(global, number, mask))
                code = modifier.GetPointFilter(number, mask, point);
            else if (global == QLatin1String("_FROm"))
                code = modifier.GetFromPoint(point);
            else if (global == QLatin1String("_MTP") || global == QLatin1String("_M2P"))
                code = modifier.GetMidBetweenTwoPoints(point);
            else if (global == QLatin1String("_TRAcking") || global == QLatin1String("_TK"))
                code = modifier.GetTrackingPoints(point);
            else if (global == QLatin1String("_TT"))
                code = modifier.GetTemporaryPoint(12, point);
            if (code == kNormal)
                return OdResBuf::newRb(OdResBuf::kRtPoint3d, point);
            // Codes other than kNormal and kKeyword, such as a cancel inside the modifier, become
            // the answer to the outer request.
            if (code != kKeyword)
                return OdResBuf::newRb(code);
            // The modifier ended with a keyword instead of a point. The last input text replaces
            // the typed modifier name and is looked up below among the keywords of this request.
            text = m_lastInputText;
        }
    }
    QString global;
    std::vector<int> indices;
    if (m_keywords.FindKeyword(text, global, indices)) {
        m_lastInputText = global;
        return OdResBuf::newRb(OdResBuf::kRtKeyword, OdString(global));
    }
    // Several hits mean the text was ambiguous, and the user is asked. ResolveAmbiguousKeyword has
    // then already stored the chosen name as the last input text, so it is not set again here.
    if (indices.size() > 1) {
        QString chosen;
        const int code = ResolveAmbiguousKeyword(m_keywords, indices, chosen);
        if (code == kNormal)
            return OdResBuf::newRb(OdResBuf::kRtKeyword, OdString(chosen));
        return OdResBuf::newRb(code);
    }
    // Text that matches no keyword goes back unchanged, and the caller decides: GetStringInput
    // accepts it, while GetKeywordInput does so just with kArbitrary.
    return OdResBuf::newRb(OdResBuf::kRtString, OdString(text));
}
