/*
 * Checks that a list of arguments comes back unchanged after being packed into one message and
 * unpacked again. Each argument is written as its length, a colon and its text, so quotes, blanks
 * and line breaks need no escaping. A malformed message must give failure and an empty list.
 */
#include "kernel/CHmHandOverMessage.h"

#include <gtest/gtest.h>

namespace {

TEST(CHmHandOverMessage, EveryArgumentArrivesAsItWasSent)
{
    const QStringList lists[] = {
        {QStringLiteral("/usr/bin/orlix"), QStringLiteral("a  b.dxf")},
        {QStringLiteral("orlix"), QStringLiteral("  leading and trailing  ")},
        {QStringLiteral("orlix"), QStringLiteral("line\nbreak.dxf"), QStringLiteral("tab\there.dxf")},
        // What the quoted form split in two or lost.
        {QStringLiteral("orlix"), QStringLiteral("x\" \"y.dxf"), QStringLiteral("\"quoted\".dxf")},
        {QStringLiteral("orlix"), QString(), QStringLiteral("-d"), QString()},
        {QStringLiteral("orlix"), QStringLiteral("12:3.dxf"), QStringLiteral("Straße ÆØÅ 図面.dxf")},
        {QStringLiteral("orlix"), QStringLiteral("nul") + QChar(u'\0') + QStringLiteral("name.dxf")},
        {},
    };
    for (const QStringList& arguments : lists) {
        // Starts with an entry so that a Decode which appends without clearing is noticed, above
        // all for the empty list.
        QStringList decoded{QStringLiteral("stale")};
        ASSERT_TRUE(CHmHandOverMessage::Decode(CHmHandOverMessage::Encode(arguments), decoded))
            << arguments.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(decoded, arguments);
    }
}

TEST(CHmHandOverMessage, AMessageThatIsNoListGivesNoArguments)
{
    // In the second message "orlix" is read whole, then 9 characters are promised where 5 remain.
    const char* messages[] = {
        "\"orlix\" \"a.dxf\" ", // the older quoted form
        "5:orlix9:a.dxf",       // a length past the end
        "5orlix",               // no colon
        ":orlix",               // no length
        "-1:x",
        "5:orlixx",             // a stray character after the last argument
        "99999999999:x",
    };
    for (const char* message : messages) {
        // The old entry must go even on failure, so no half-read list is left.
        QStringList arguments{QStringLiteral("stale")};
        EXPECT_FALSE(CHmHandOverMessage::Decode(QString::fromUtf8(message), arguments)) << message;
        EXPECT_TRUE(arguments.isEmpty()) << message;
    }
}

} // namespace
