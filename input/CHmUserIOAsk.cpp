// The values programs ask of the user (add-on modules through their input
// operations, LISP programs through getpoint, getdist, getkword ...): the
// program's prompt set up as the request's, the request run, its answer
// handed back as the request gives it.

#include "input/CHmUserIOImpl.h"

#include <QStringList>

#include <cmath>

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

int CHmUserIOImpl::AskValue(AskKind kind, const CHmString& prompt, const OdGePoint3d* base, AskedValue& out)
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
