// Prompt fragments, keyword lists, value messages, the keyword message box
// and the typed zoom scale of the user-input object.

#include "input/CHmUserIOImpl.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "input/CHmInputText.h"
#include "kernel/CHmSystemServices.h"
#include "render/CHmView.h"
#include "render/CHmZoomScale.h"

#include <cmath>

namespace {

// The colour the default of a prompt is shown in.
const char* const kKeywordDefaultColor = "#0078d7";

} // namespace

// ---- keyword lists --------------------------------------------------------------------------------

void CHmUserIOImpl::SetKeywords(uint32_t flags, const CHmKeywordArray& keywords)
{
    // The flags go to the active input context, if there is one; the keywords below are stored on
    // the object either way. GetValueCheckMessage later reads its flags through
    // GetInputContextMode.
    if (CHmUserIOContext* context = GetActiveInputContext())
        context->flags = flags;
    m_keywords.SetKeywords(keywords);
    // The prompt text and the Enter choice belonged to the previous list, so both are dropped. A
    // caller that wants an Enter choice has to set it after this call, or it is lost here.
    m_currentPrompt.clear();
    m_enterChoice.clear();
}

// Does the same as SetKeywords, but takes global and local names as two separate lists instead of
// one keyword array.
void CHmUserIOImpl::SetKeywordLists(uint32_t flags, const QStringList& globals, const QStringList& locals)
{
    if (CHmUserIOContext* context = GetActiveInputContext())
        context->flags = flags;
    m_keywords.SetKeywords(globals, locals);
    m_currentPrompt.clear();
    m_enterChoice.clear();
}

void CHmUserIOImpl::ClearKeywords(uint32_t flags)
{
    if (CHmUserIOContext* context = GetActiveInputContext())
        context->flags = flags;
    // Unlike the two setters, this leaves m_currentPrompt as it is and empties only the list and
    // the Enter choice.
    m_keywords.Clear();
    m_enterChoice.clear();
}

// ---- messages -------------------------------------------------------------------------------------

QString CHmUserIOImpl::GetValueCheckMessage(int kind) const
{
    // Asked for only to tell why an answer is refused.
    RefuseAnswer();
    // The flags decide the wording, so they must still be those of the request whose answer was
    // refused.
    const uint32_t flags = GetInputContextMode();
    const bool noZero = (flags & kNoZero) != 0;
    const bool noNegative = (flags & kNoNegative) != 0;
    const QString error = QStringLiteral("\nERROR!");
    switch (kind) {
    case 0:
    case 1:
    case 2:
        // The combined case has to be tested first. With both flags set, the noZero test alone
        // would already match and the message would not mention the sign.
        if (noZero && noNegative)
            return QStringLiteral("\n") + Tr("Value must be positive and nonzero.");
        if (noZero)
            return QStringLiteral("\n") + Tr("Value must be nonzero.");
        if (noNegative)
            return QStringLiteral("\n") + Tr("Value must be positive.");
        return error;
    case 3:
    case 4:
        // For these kinds only the zero rule has a message of its own; a set kNoNegative still
        // ends in the general error.
        return noZero ? QStringLiteral("\n") + Tr("Value must be nonzero.") : error;
    case 5:
    case 6: {
        OdDbDatabase* db = Database();
        try {
            // A missing database gives a null pointer instead of a call, and an OdError from the
            // lookup is swallowed. In both cases the general error is returned, as it is when
            // LIMCHECK is not 1.
            OdResBufPtr check = db ? db->getSysVar(OdString(u"LIMCHECK")) : OdResBufPtr();
            if (check && check->getInt32() == 1)
                return Tr("\nOutside drawing boundaries") + QStringLiteral("\n");
        } catch (const OdError&) {
        }
        return error;
    }
    default:
        return error;
    }
}

// Asks the question in a system dialog or as a keyword prompt on the command line. Either way a
// chosen button ends as kKeyword with its name in m_lastInputText, and cancelling ends as kCancel,
// so callers need not know which way was used.
int CHmUserIOImpl::MessageBoxPrompt(bool dialog, const QString& text, const QString& caption, int type)
{
    if (dialog) {
        CHmSystemServices* services = GetHmSystemServices();
        // Without system services the answer is 0, which the range check below turns into kError.
        const int answer = services ? services->MessageBox(CHmString(text), CHmString(caption), type) : 0;
        // Indexed by the dialog's answer, so the order matters: 6 gives _YES and 7 gives _NO.
        // Entries 0 and 2 have no keyword and lead to kError, unless the cancel test has already
        // returned.
        static const char* const answers[] = {nullptr, "_OK", nullptr, "_ABORT", "_RETRY", "_IGNORE", "_YES", "_NO"};
        // Cancel returns before m_lastInputText is written, so the dialog leaves the earlier text
        // in place. The keyword path below differs: it stores the choice first.
        if (answer == CHmSystemServices::kIdCancel)
            return kCancel;
        if (answer < 1 || answer > 7 || !answers[answer])
            return kError;
        m_lastInputText = QLatin1String(answers[answer]);
        return kKeyword;
    }
    const char* const disambiguation = "[MESSAGE BOX] Command Option: Upper- and Lowercase letters are relevant.";
    CHmKeywordArray keywords;
    // Only the local name is translated. The global name stays fixed, which lets the comparison
    // with _Cancel at the end work in every language.
    auto add = [&](const char* global, const char* local) {
        keywords.push_back(CHmString(global), CHmString(Tr(local, disambiguation)));
    };
    // The low four bits pick the button set and higher bits are ignored: 0x24 gives 4, so Yes and
    // No. A value without a case leaves the list empty.
    switch (type & 0xF) {
    case 0: add("_OK", "OK"); break;
    case 1: add("_OK", "OK"); add("_Cancel", "Cancel"); break;
    case 2: add("_Abort", "Abort"); add("_Retry", "Retry"); add("_Ignore", "Ignore"); break;
    case 3: add("_Cancel", "Cancel"); add("_Yes", "Yes"); add("_No", "No"); break;
    case 4: add("_Yes", "Yes"); add("_No", "No"); break;
    case 5: add("_Cancel", "Cancel"); add("_Retry", "Retry"); break;
    case 9: add("_Save", "Save"); add("_Discard", "Discard"); add("_Cancel", "Cancel"); break;
    default: break;
    }
    // The list must be set before the prompt is formatted, because FormatPlainPrompt takes its
    // options from m_keywords.
    SetKeywords(0, keywords);
    const QString prompt = FormatPlainPrompt(text);
    // Yes and No join the list only after the prompt text was built. The user therefore sees Save,
    // Discard and Cancel, while the list used for input holds all five.
    if ((type & 0xF) == 9) {
        add("_Yes", "Yes");
        add("_No", "No");
        SetKeywords(0, keywords);
    }
    QString chosen;
    const int code = GetKeywordInput(prompt, QString(), chosen, nullptr, nullptr);
    // Any other code is handed on unchanged, and m_lastInputText is not touched here.
    if (code != kNormal)
        return code;
    m_lastInputText = chosen;
    if (chosen.compare(QLatin1String("_Cancel"), Qt::CaseInsensitive) == 0)
        return kCancel;
    return kKeyword;
}

// ---- prompt fragments -------------------------------------------------------------------------------

QString CHmUserIOImpl::FormatWithDefault(const QString& prompt, const QString* defaultText, const QString* suffix,
                                         const QString& optionsWord) const
{
    QString fragment = QStringLiteral("\n");
    if (defaultText)
        fragment += Tr("Default:") + QStringLiteral(" <font color=\"") + QLatin1String(kKeywordDefaultColor)
                    + QStringLiteral("\"><b>") + *defaultText + QStringLiteral("</b></font><br> ");
    // Reads the current list and Enter choice, so both must be set before a prompt is formatted.
    // With an empty result the whole options part, including the "or", is left out.
    const QString keywords = m_keywords.GetKeywordsPrompt(m_enterChoice);
    if (!keywords.isEmpty()) {
        fragment += optionsWord;
        // Some callers pass the word with a trailing blank and some without; the test keeps it to
        // exactly one.
        if (!optionsWord.endsWith(QLatin1Char(' ')))
            fragment += QLatin1Char(' ');
        fragment += keywords + QLatin1Char(' ') + Tr("or") + QStringLiteral("<br>");
    }
    // The suffix stands in parentheses behind the prompt: "Radius" with suffix "mm" reads "Radius
    // (mm)" before the closing arrow.
    if (suffix)
        fragment += QStringLiteral("<b>") + prompt + QStringLiteral(" (") + *suffix + QStringLiteral(")&raquo;</b> ");
    else
        fragment += QStringLiteral("<b>") + prompt + QStringLiteral("&raquo;</b> ");
    return fragment;
}

QString CHmUserIOImpl::FormatPlainPrompt(const QString& prompt) const
{
    return FormatWithDefault(prompt, nullptr, nullptr, Tr("Options:"));
}

QString CHmUserIOImpl::FormatPromptWithSuffix(const QString& prompt, const QString& suffix) const
{
    return FormatWithDefault(prompt, nullptr, &suffix, Tr("Options:"));
}

QString CHmUserIOImpl::FormatPromptDefaultPoint(const QString& prompt, const OdGePoint3d* point) const
{
    if (!point)
        return FormatPlainPrompt(prompt);
    const QString text = HmInputText::PointToString(*point, true);
    return FormatWithDefault(prompt, &text, nullptr, Tr("Options: "));
}

QString CHmUserIOImpl::FormatPromptDefaultPoint2d(const QString& prompt, const OdGePoint2d* point) const
{
    if (!point)
        return FormatPlainPrompt(prompt);
    // A 2D point has no third coordinate, so 0.0 fills it for the shared conversion.
    const QString text = HmInputText::PointToString(OdGePoint3d(point->x, point->y, 0.0), false);
    return FormatWithDefault(prompt, &text, nullptr, Tr("Options:"));
}

QString CHmUserIOImpl::FormatPromptDefaultString(const QString& prompt, const QString& value) const
{
    if (value.isEmpty())
        return FormatPlainPrompt(prompt);
    return FormatWithDefault(prompt, &value, nullptr, Tr("Options:"));
}

QString CHmUserIOImpl::FormatPromptDefaultStringWithSuffix(const QString& prompt, const QString& value,
                                                           const QString& suffix) const
{
    // An empty value means there is no default. The suffix is then dropped too, since the plain
    // prompt takes none.
    if (value.isEmpty())
        return FormatPlainPrompt(prompt);
    return FormatWithDefault(prompt, &value, &suffix, Tr("Options:"));
}

QString CHmUserIOImpl::FormatPromptDefaultDistance(const QString& prompt, const double* value) const
{
    if (!value)
        return FormatPlainPrompt(prompt);
    // Infinity or NaN yields an empty string, without prompt or options, whereas a null pointer
    // still yields the plain prompt.
    if (!std::isfinite(*value))
        return QString();
    const QString text = HmInputText::RealToString(*value);
    return FormatWithDefault(prompt, &text, nullptr, Tr("Options:"));
}

QString CHmUserIOImpl::FormatPromptDefaultReal(const QString& prompt, const double* value) const
{
    return FormatPromptDefaultDistance(prompt, value);
}

QString CHmUserIOImpl::FormatPromptDefaultAngle(const QString& prompt, const double* value) const
{
    if (!value)
        return FormatPlainPrompt(prompt);
    QString text;
    // Exact comparison with two pi; an angle that differs by even one rounding step goes through
    // AngleToString.
    if (*value == 6.283185307179586) {
        // A full circle is written as such, not as zero.
        int aunits = -1;
        int auprec = 0;
        try {
            if (OdDbDatabase* db = Database()) {
                aunits = db->getSysVar(OdString(u"AUNITS"))->getInt32();
                auprec = db->getSysVar(OdString(u"AUPREC"))->getInt32();
            }
        } catch (const OdError&) {
            // AUNITS may already have been read when AUPREC throws. Resetting it keeps a half-read
            // pair from choosing a case.
            aunits = -1;
        }
        switch (aunits) {
        case 0: text = QStringLiteral("360"); break;
        case 1: text = QStringLiteral("360d"); break;
        case 2: text = QStringLiteral("400g"); break;
        // Radians are the one unit that uses AUPREC: with a precision of 2 the text is "6.28r".
        case 3: text = QString::number(*value, 'f', auprec) + QLatin1Char('r'); break;
        case 4: text = QStringLiteral("N 90d E"); break;
        default: break;
        }
    } else {
        if (!std::isfinite(*value))
            return QString();
        text = HmInputText::AngleToString(*value);
    }
    return FormatWithDefault(prompt, &text, nullptr, Tr("Options:"));
}

QString CHmUserIOImpl::FormatPromptDefaultInteger(const QString& prompt, const int* value) const
{
    if (!value)
        return FormatPlainPrompt(prompt);
    const QString text = QString::number(*value);
    return FormatWithDefault(prompt, &text, nullptr, Tr("Options:"));
}

QString CHmUserIOImpl::FormatPromptDefaultIntegerWithSuffix(const QString& prompt, const int* value,
                                                            const QString& suffix) const
{
    if (!value)
        return FormatPlainPrompt(prompt);
    const QString text = QString::number(*value);
    return FormatWithDefault(prompt, &text, &suffix, Tr("Options:"));
}

QString CHmUserIOImpl::FormatConfirmPrompt(const QString& prompt, const QString& defaultKeyword) const
{
    QString fragment = QStringLiteral("\n");
    if (!defaultKeyword.isEmpty())
        fragment += Tr("Default:") + QStringLiteral(" <font color=\"") + QLatin1String(kKeywordDefaultColor)
                    + QStringLiteral("\"><b>") + defaultKeyword + QStringLiteral("</b></font><br> ");
    // Here the question comes before the keywords, and the Enter choice is not consulted; the
    // default shown is only what the caller passes.
    fragment += Tr("Confirm:") + QStringLiteral(" <b>") + prompt + QStringLiteral("</b><br><b>") + Tr("Specify")
                + QLatin1Char(' ') + m_keywords.GetKeywordsPromptInclOr() + QStringLiteral("&raquo;</b> ");
    return fragment;
}

QString CHmUserIOImpl::FormatOptionPrompt(const QString& defaultKeyword, const QString* prompt) const
{
    QString fragment = QStringLiteral("\n");
    if (!defaultKeyword.isEmpty())
        fragment += Tr("Default:") + QStringLiteral(" <font color=\"") + QLatin1String(kKeywordDefaultColor)
                    + QStringLiteral("\"><b>") + defaultKeyword + QStringLiteral("</b></font><br> ");
    // A null prompt gets the standard wording, while an empty but non-null one is shown as empty.
    fragment += Tr("Options:") + QLatin1Char(' ') + m_keywords.GetKeywordsPromptInclOr() + QStringLiteral("<br><b>")
                + (prompt ? *prompt : Tr("Specify option")) + QStringLiteral("&raquo;</b> ");
    return fragment;
}

// ---- typed zoom scale -----------------------------------------------------------------------------

int CHmUserIOImpl::ParseScaleText(double* factor, const QString& text, const CHmView* view) const
{
    if (!factor)
        return kError;
    double value = 0.0;
    // The view's own database is preferred, with the object's database as fallback when there is
    // no view or it has none. The result goes into a local first, so *factor keeps its old value
    // when the text cannot be read.
    if (!HmZoomScaleFactor(text, view, view && view->Database() ? view->Database() : Database(), value))
        return kError;
    *factor = value;
    return kNormal;
}
