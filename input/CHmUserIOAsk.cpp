// The values programs ask of the user (add-on modules through their input
// operations, LISP programs through getpoint, getdist, getkword ...): the
// program's prompt set up as the request's, the request run, its answer
// handed back as the request gives it.

#include "input/CHmUserIOImpl.h"

#include "command/CHmCommandsHistoryImpl.h"
#include "command/CHmPromptRecord.h"

#include <QStringList>

#include <cmath>
#include <optional>

// The program's text is shown as written: escaped before the prompt's own
// markup (bold, the options line) is put around its last line.
QString CHmUserIOImpl::PrepareGivenPrompt(const QString& given) const
{
    QString text = (given.isEmpty() ? QStringLiteral("\n") : given).toHtmlEscaped();
    while (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const int cut = text.lastIndexOf(QLatin1Char('\n'));
    const QString head = cut < 0 ? QString() : text.left(cut);
    const QString last = cut < 0 ? text : text.mid(cut + 1);
    return last.isEmpty() ? head : head + FormatPlainPrompt(last);
}

namespace {

// The keyword string of the keywords a program set for its request, as the
// input history reads a prompt's keywords.
OdString KeywordStringOf(const CHmKeywordsResolver& keywords)
{
    if (keywords.IsEmpty())
        return OdString();
    QStringList globals;
    for (const QString& global : keywords.GetKeywords())
        globals << (global.startsWith(QLatin1Char('_')) ? global.mid(1) : global);
    return OdString(keywords.GetKeywordsLocal().join(QLatin1Char(' ')) + QStringLiteral(" _")
                    + globals.join(QLatin1Char(' ')));
}

int HistoryKindOf(CHmUserIO::AskKind kind)
{
    using Kind = CHmUserIO::AskKind;
    switch (kind) {
    case Kind::Point:
    case Kind::Corner: return CHmCommandsHistoryImpl::kPointInput;
    case Kind::Distance: return CHmCommandsHistoryImpl::kDistanceInput;
    case Kind::Angle: return CHmCommandsHistoryImpl::kAngleInput;
    case Kind::Orientation: return CHmCommandsHistoryImpl::kOrientationInput;
    case Kind::Integer: return CHmCommandsHistoryImpl::kIntegerInput;
    case Kind::Real: return CHmCommandsHistoryImpl::kRealInput;
    case Kind::Keyword: return CHmCommandsHistoryImpl::kKeywordInput;
    case Kind::String:
    case Kind::Text: return CHmCommandsHistoryImpl::kStringInput;
    }
    return CHmCommandsHistoryImpl::kCommandInput;
}

} // namespace

int CHmUserIOImpl::AskValue(AskKind kind, const CHmString& prompt, const OdGePoint3d* base, AskedValue& out)
{
    // A program's request keeps the input history of its kind, as a
    // command's does: Up at (getangle) recalls angles, not the LISP line.
    // The orientation request keeps its own.
    std::optional<CHmPromptRecord> record;
    if (kind != AskKind::Orientation)
        record.emplace(m_document, HistoryKindOf(kind), KeywordStringOf(m_keywords));
    const int code = AskOwnValue(kind, prompt, base, out);
    // A keyword request ends with the keyword chosen.
    const bool took = code == kNormal || (kind == AskKind::Keyword && code == kKeyword && !out.text.isEmpty());
    if (!took || !record)
        return code;
    switch (kind) {
    case AskKind::Point:
    case AskKind::Corner: record->Done(0, OdResBuf::newRb(OdResBuf::kRtPoint3d, out.point)); break;
    case AskKind::Distance:
    case AskKind::Real: record->Done(0, OdResBuf::newRb(OdResBuf::kRtDouble, out.real)); break;
    case AskKind::Angle: record->Done(0, OdResBuf::newRb(OdResBuf::kRtAngle, out.real)); break;
    case AskKind::Integer: record->Done(0, OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(out.integer))); break;
    case AskKind::Keyword:
    case AskKind::String:
    case AskKind::Text: record->Done(0, OdResBuf::newRb(OdResBuf::kRtString, OdString(out.text.qstring()))); break;
    case AskKind::Orientation: break;
    }
    return code;
}

int CHmUserIOImpl::AskOwnValue(AskKind kind, const CHmString& prompt, const OdGePoint3d* base, AskedValue& out)
{
    const QString shown = PrepareGivenPrompt(prompt.qstring());
    switch (kind) {
    case AskKind::Point:
        return GetPointRequest(shown, nullptr, base, out.point, nullptr, QString(), nullptr);
    case AskKind::Corner:
        if (!base)
            return -5001;
        return GetPointInput(shown, nullptr, *base, out.point, nullptr, QString(), nullptr);
    case AskKind::Distance:
        return GetDistanceInput(shown, nullptr, base, out.real, nullptr, nullptr, QString(), nullptr);
    case AskKind::Angle:
    case AskKind::Orientation: {
        const int code = kind == AskKind::Orientation
                             ? GetOrientationInput(shown, nullptr, base, out.real, nullptr, QString(), nullptr)
                             : GetAngleInput(shown, nullptr, base, out.real, nullptr, QString(), nullptr);
        if (out.real < 0.0)
            out.real += 2.0 * M_PI;
        return code;
    }
    case AskKind::Integer:
        return GetIntegerInput(shown, nullptr, out.integer, nullptr, nullptr, QString(), nullptr);
    case AskKind::Real:
        return GetRealInput(shown, nullptr, out.real, nullptr, nullptr, QString(), nullptr);
    case AskKind::Keyword:
    case AskKind::String:
    case AskKind::Text: {
        QString text;
        const int code = kind == AskKind::Keyword
                             ? GetKeywordInput(shown, QString(), text, nullptr, nullptr)
                             : GetStringInput(kind == AskKind::Text, shown, QString(), text, nullptr, nullptr);
        out.text = CHmString(text);
        return code;
    }
    }
    return -5001;
}

int CHmUserIOImpl::InitGet(uint32_t flags, const CHmString& keywords)
{
    QString text = keywords.qstring();
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    const int underscore = text.indexOf(QLatin1Char('_'));
    const QString leading = underscore < 0 ? text : text.left(underscore);
    const QString trailing = underscore < 0 ? text : text.mid(underscore + 1);
    SetKeywordLists(flags, trailing.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                    leading.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    SetLastInputText(QString());
    return 5100;
}
