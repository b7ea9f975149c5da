/*
 * Checks how a document window's title shortens a path to a given length, with paths joined by the
 * platform's own separator.
 */
#include "ui/CHmDocumentWindowImpl.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(DocumentWindowTitle, ALongPathIsShortenedFromTheMiddle)
{
    const QString sep = QDir::separator();
    auto join = [&sep](const QStringList& parts) { return parts.join(sep); };
    const QString path = join({QStringLiteral("C:"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                               QStringLiteral("file.dwg")});
    // The path has 17 characters, so 17 keeps it whole. Smaller lengths drop folders starting
    // beside the file name, which itself always stays.
    const struct
    {
        int length;
        QString title;
    } cases[] = {
        {0, QStringLiteral("file.dwg")},
        {-3, QStringLiteral("file.dwg")},
        {17, path},
        {15, join({QStringLiteral("C:"), QStringLiteral("a"), QStringLiteral("..."), QStringLiteral("file.dwg")})},
        {12, join({QStringLiteral("C:"), QStringLiteral("..."), QStringLiteral("file.dwg")})},
        {1, join({QStringLiteral("..."), QStringLiteral("file.dwg")})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHmDocumentWindowImpl::TitleText(path, c.length), c.title) << c.length;
    // With no folder to drop, the path stays whole despite the limit.
    EXPECT_EQ(CHmDocumentWindowImpl::TitleText(sep + QStringLiteral("f.dwg"), 2), sep + QStringLiteral("f.dwg"));
}
