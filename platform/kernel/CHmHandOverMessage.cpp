/*
 * Encode prefixes each argument with its length and Decode jumps by those lengths, so colons and
 * digits inside an argument are never parsed.
 */
#include "kernel/CHmHandOverMessage.h"

namespace CHmHandOverMessage {

QString Encode(const QStringList& arguments)
{
    QString message;
    for (const QString& argument : arguments)
        message += QString::number(argument.size()) + QLatin1Char(':') + argument;
    return message;
}

bool Decode(const QString& message, QStringList& arguments)
{
    arguments.clear();
    QStringList decoded;
    qsizetype at = 0;
    while (at < message.size()) {
        // A missing colon gives -1 and fails the same test as an empty length.
        const qsizetype colon = message.indexOf(QLatin1Char(':'), at);
        // A length has at most as many digits as the message's own length.
        if (colon <= at || colon - at > 10)
            return false;
        qsizetype length = 0;
        for (qsizetype i = at; i < colon; ++i) {
            const QChar digit = message[i];
            if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
                return false;
            length = length * 10 + (digit.unicode() - u'0');
        }
        // Without this, mid would quietly return a shortened argument.
        if (length > message.size() - colon - 1)
            return false;
        decoded.push_back(message.mid(colon + 1, length));
        at = colon + 1 + length;
    }
    // Set only once the whole message has parsed; a failure midway leaves the caller's list empty.
    arguments = decoded;
    return true;
}

} // namespace CHmHandOverMessage
