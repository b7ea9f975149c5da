/*
 * Prepares text for the command window in both directions. Printed output is either reduced to a
 * small set of tags and entities, cut to a bearable line length, or turned into plain text; each
 * function stands alone and most return early for ordinary short text. Typed input is measured by
 * letting the expression parser take off one token and comparing how much text went with it.
 */
#include "ui/commandwindow/HmCommandText.h"

#include "kernel/CHmExpressionParser.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <QTextDocumentFragment>

namespace {

// The tags of the program's own prompts; any other tag is text.
bool IsFormattingTag(const QString& name)
{
    static const char* const kTags[] = {"b", "i", "u", "s", "em", "strong", "br", "font", "sub", "sup"};
    for (const char* tag : kTags)
        if (name.compare(QLatin1String(tag), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The tag at the start of the text ("<b>", "</font>", "<font color=...>"),
// rewritten with the attributes that may stay; empty when it is no tag
// that may stay.
QString KeptTag(const QString& candidate)
{
    // The groups are the closing slash, the name and the attributes. For example, <FONT size=7
    // color="red"> comes back as <font color="red">, and <br/> as <br>.
    static const QRegularExpression tag(QStringLiteral(R"(^<(/?)([A-Za-z]+)(\s[^<>]*)?/?>$)"));
    const QRegularExpressionMatch match = tag.match(candidate);
    if (!match.hasMatch() || !IsFormattingTag(match.captured(2)))
        return QString();
    const QString name = match.captured(2).toLower();
    QString kept = QLatin1Char('<') + match.captured(1) + name;
    // Only an opening font tag can carry a colour; other attributes are dropped because the tag is
    // rebuilt rather than copied.
    if (name == QLatin1String("font") && match.captured(1).isEmpty()) {
        static const QRegularExpression color(
            QStringLiteral(R"(\bcolor\s*=\s*["']?(#[0-9A-Fa-f]{3,8}|[A-Za-z]+)["']?)"));
        const QRegularExpressionMatch value = color.match(match.captured(3));
        if (value.hasMatch())
            kept += QStringLiteral(" color=\"%1\"").arg(value.captured(1));
    }
    return kept + QLatin1Char('>');
}

// The length of the character entity at the start of the text ("&amp;",
// "&#187;", "&#xBB;"), 0 when there is none.
int EntityLength(const QString& text, int at)
{
    static const QRegularExpression entity(QStringLiteral(R"(&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});)"));
    // The match is anchored at the given offset, so an entity further on does not count: in "a & b
    // &amp;" the first ampersand gives 0.
    const QRegularExpressionMatch match =
        entity.match(text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    return match.hasMatch() ? int(match.capturedLength()) : 0;
}

} // namespace

QString HmSafeOutputMarkup(const QString& text)
{
    // Most output holds no markup at all.
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('>')) && !text.contains(QLatin1Char('&')))
        return text;
    QString safe;
    safe.reserve(text.size() + 16);
    const int size = int(text.size());
    for (int at = 0; at < size; ++at) {
        const QChar ch = text.at(at);
        if (ch == QLatin1Char('<')) {
            const int close = int(text.indexOf(QLatin1Char('>'), at));
            const int nextOpen = int(text.indexOf(QLatin1Char('<'), at + 1));
            // A tag must close before the next "<" opens. In "a < b <i>" the first "<" is
            // therefore escaped and the <i> is still kept.
            if (close > at && (nextOpen < 0 || nextOpen > close)) {
                const QString kept = KeptTag(text.mid(at, close - at + 1));
                if (!kept.isEmpty()) {
                    safe += kept;
                    // The loop's own increment then steps past the ">"; the entity branch adds
                    // length - 1 for the same reason.
                    at = close;
                    continue;
                }
            }
            safe += QLatin1String("&lt;");
        } else if (ch == QLatin1Char('>')) {
            safe += QLatin1String("&gt;");
        } else if (ch == QLatin1Char('&')) {
            const int length = EntityLength(text, at);
            if (length > 0) {
                safe += text.mid(at, length);
                at += length - 1;
            } else {
                safe += QLatin1String("&amp;");
            }
        } else {
            safe += ch;
        }
    }
    return safe;
}

QString HmCutLongLines(const QString& text, int& lineLength, int limit)
{
    // Most output is short: nothing to look at.
    if (lineLength >= 0 && lineLength + text.size() <= limit && !text.isEmpty()) {
        const int lastBreak = int(std::max(text.lastIndexOf(QLatin1Char('\n')), text.lastIndexOf(QLatin1Char('\r'))));
        lineLength = lastBreak < 0 ? lineLength + int(text.size()) : int(text.size()) - lastBreak - 1;
        return text;
    }
    QString shown;
    // The reserve is capped so that a huge text, most of which may be dropped, does not claim its
    // full size up front.
    shown.reserve(std::min<qsizetype>(text.size(), qsizetype(limit) + 64));
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            lineLength = 0;
            shown += ch;
            continue;
        }
        // The rest of a cut line is skipped, even across calls, until a break resets the length.
        if (lineLength < 0)
            continue;
        // The mark is added only when a further character arrives, so a line of exactly the limit
        // stays whole. With a limit of 5, "abcdefg" shows "abcde" and the mark.
        if (lineLength >= limit) {
            shown += QCoreApplication::translate("CHmCommandWindowImpl", " \u2026 [line cut after %1 characters]")
                         .arg(limit);
            lineLength = -1;
            continue;
        }
        shown += ch;
        ++lineLength;
    }
    return shown;
}

QString HmPlainOutputLine(const QString& line)
{
    // Without these characters there is nothing to render, and the line keeps its runs of blanks,
    // which HTML reading would collapse.
    if (!line.contains(QLatin1Char('<')) && !line.contains(QLatin1Char('&')))
        return line;
    return QTextDocumentFragment::fromHtml(line).toPlainText();
}

int HmFirstAnswerLength(const CHmString& text, const HmTokenSwitches& switches)
{
    // The parser shortens the text it is given, so it works on a copy and the original keeps its
    // length for the comparison.
    CHmString rest = text;
    const CHmString token = CHmExpressionParser::ExtractToken(rest, switches.whiteSpaceIgnored, true,
                                                              switches.doubleQuotesIgnored, true, switches.lispIgnored);
    // The token is complete when something ended it: more was taken off the
    // text than the token itself.
    const qsizetype taken = text.qstring().size() - rest.qstring().size();
    // "LINE" followed by a blank takes 5 characters for a token of 4 and gives 5; "LINE" alone
    // takes 4 and gives 0.
    return taken > token.qstring().size() ? int(taken) : 0;
}

bool HmHoldsCompleteToken(const CHmString& text, const HmTokenSwitches& switches)
{
    return HmFirstAnswerLength(text, switches) > 0;
}
