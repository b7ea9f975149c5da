/*
 * Writes settings maps to XML and reads XML back, both through in-memory buffers, and compares
 * either the exact bytes or the resulting map. The helpers wrap the two functions under test:
 * Write checks success itself, while Read hands the success flag to the caller, since some tests
 * expect a failure. The tests cover the exact layout first, then round trips, then a fixture file,
 * and last input that must be refused. Keys use "/" to separate levels, which become nested
 * elements in the file.
 */
#include "settings/CHmXmlSettingsFormat.h"

#include "SettingsTestData.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <limits>

namespace {

QByteArray Write(const QSettings::SettingsMap& map)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteXmlSettingsFile(buffer, map));
    return buffer.data();
}

// QBuffer takes a pointer to a byte array it may change, hence the copy of the constant input.
// Without ok, a failed read can be noticed only by what is absent from the returned map.
QSettings::SettingsMap Read(const QByteArray& content, bool* ok = nullptr)
{
    QByteArray bytes = content;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    const bool read = ReadXmlSettingsFile(buffer, map);
    if (ok)
        *ok = read;
    return map;
}

// A file that can't be opened is reported but doesn't stop the test; readAll then gives an empty
// array, which the reader refuses in turn.
QByteArray ReadFixture(const QString& name)
{
    QFile file(SettingsTestData(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    return file.readAll();
}

} // namespace

TEST(XmlSettingsFormat, WritesTheDocumentedLayout)
{
    QSettings::SettingsMap map;
    map.insert(QStringLiteral("files/support_paths"), QStringLiteral("/a;/b"));
    map.insert(QStringLiteral("files/flag"), true);
    map.insert(QStringLiteral("List"), QVariantList {1, QStringLiteral("x")});
    // The length is given because the array begins with a zero byte, where a C string would end.
    // The bytes 00 01 ff become "AAH/" in Base64.
    map.insert(QStringLiteral("bytes"), QByteArray("\x00\x01\xff", 3));
    map.insert(QStringLiteral("big"), QVariant::fromValue(qlonglong(-5000000000)));
    map.insert(QStringLiteral("text"), QStringLiteral("a\"<&>\nb"));

    // The map is ordered by character code, not by insertion, so "List" comes before "big" and
    // "files/flag" before "files/support_paths". The line break in the text value has to appear as
    // &#10;, because an XML parser turns a raw one inside an attribute into a space.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<settings>\n"
        "    <setting name=\"List\" type=\"QVariantList\">\n"
        "        <setting name=\"list_element_0\" type=\"int\" value=\"1\"/>\n"
        "        <setting name=\"list_element_1\" type=\"QString\" value=\"x\"/>\n"
        "    </setting>\n"
        "    <setting name=\"big\" type=\"qlonglong\" value=\"-5000000000\"/>\n"
        "    <setting name=\"bytes\" type=\"QByteArray\" value=\"AAH/\"/>\n"
        "    <group name=\"files\">\n"
        "        <setting name=\"flag\" type=\"bool\" value=\"true\"/>\n"
        "        <setting name=\"support_paths\" type=\"QString\" value=\"/a;/b\"/>\n"
        "    </group>\n"
        "    <setting name=\"text\" type=\"QString\" value=\"a&quot;&lt;&amp;&gt;&#10;b\"/>\n"
        "</settings>\n";
    EXPECT_EQ(Write(map), expected);
}

TEST(XmlSettingsFormat, EmptyMapWritesTheRootAlone)
{
    EXPECT_EQ(Write({}), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings/>\n"));
}

TEST(XmlSettingsFormat, KeysDifferingInCaseShareElements)
{
    QSettings::SettingsMap map;
    // "Files/Key" sorts before "files/key", so the first spelling names the elements and the later
    // value 2 replaces 1. "files/other" then joins the same group, leaving two keys on reading,
    // both beginning with "Files".
    map.insert(QStringLiteral("Files/Key"), 1);
    map.insert(QStringLiteral("files/key"), 2);
    map.insert(QStringLiteral("files/other"), 3);
    const QByteArray written = Write(map);
    EXPECT_EQ(written.count("<group"), 1);
    EXPECT_TRUE(written.contains("<group name=\"Files\">"));
    EXPECT_TRUE(written.contains("<setting name=\"Key\" type=\"int\" value=\"2\"/>"));

    const QSettings::SettingsMap back = Read(written);
    EXPECT_EQ(back.size(), 2);
    EXPECT_EQ(back.value(QStringLiteral("Files/Key")), QVariant(2));
    EXPECT_EQ(back.value(QStringLiteral("Files/other")), QVariant(3));
}

TEST(XmlSettingsFormat, WrittenMapReadsBackEqual)
{
    QSettings::SettingsMap map;
    // "A" and "A/B" hold a value and also lead to deeper keys, so one name needs both a value and
    // children in the file.
    map.insert(QStringLiteral("A"), QStringLiteral("outer"));
    map.insert(QStringLiteral("A/B"), QStringLiteral("inner"));
    map.insert(QStringLiteral("A/B/C"), 7);
    // Written as a subtraction because 2147483648 doesn't fit an int, and its negation would have
    // a wider type than the int this key is meant to hold.
    map.insert(QStringLiteral("g/int"), -2147483647 - 1);
    map.insert(QStringLiteral("g/short"), QVariant::fromValue(short(-32768)));
    map.insert(QStringLiteral("g/long"), QVariant::fromValue(long(-9000000000)));
    map.insert(QStringLiteral("g/ulong"), QVariant::fromValue(ulong(18000000000000000000ul)));
    map.insert(QStringLiteral("g/ull"),
               QVariant::fromValue(std::numeric_limits<qulonglong>::max()));
    map.insert(QStringLiteral("g/double"), 0.1);
    // The largest finite double comes back equal only if enough digits are written to tell it from
    // its neighbours.
    map.insert(QStringLiteral("g/huge"), 1.7976931348623157e308);
    map.insert(QStringLiteral("g/bool"), false);
    map.insert(QStringLiteral("g/empty"), QString());
    map.insert(QStringLiteral("g/text"), QStringLiteral("tab\there\r\nline \u00e9\u4e2d \U0001F600"));
    map.insert(QStringLiteral("g/bytes"), QByteArray("\x00\r\n\xfe", 4));
    map.insert(QStringLiteral("g/nothing"), QByteArray());
    map.insert(QStringLiteral("nested"),
               QVariantList {QVariantList {1, 2.5}, QStringLiteral("x"), QByteArray("b")});

    bool ok = false;
    const QSettings::SettingsMap back = Read(Write(map), &ok);
    ASSERT_TRUE(ok);
    // The loop runs over the written map, not the one read, because the latter holds extra keys
    // for list elements.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        SCOPED_TRACE(qPrintable(it.key()));
        ASSERT_TRUE(back.contains(it.key()));
        // The type is compared separately because QVariant equality converts between numbers: an
        // int 7 equals a qlonglong 7.
        EXPECT_EQ(back.value(it.key()).metaType(), it.value().metaType());
        EXPECT_EQ(back.value(it.key()), it.value());
    }
    // A list also leaves one key per element below its own.
    EXPECT_EQ(back.value(QStringLiteral("nested/list_element_0/list_element_1")), QVariant(2.5));
    EXPECT_EQ(back.value(QStringLiteral("nested/list_element_2")), QVariant(QByteArray("b")));
}

TEST(XmlSettingsFormat, DropsCharactersThatXmlCannotCarry)
{
    QSettings::SettingsMap map;
    // U+0001 and U+FFFF are outside the characters XML 1.0 allows, so they are left out on writing
    // and the rest of the text stays readable.
    map.insert(QStringLiteral("k"), QString(QStringLiteral("a")) + QChar(0x01) + QChar(0xFFFF)
                                        + QStringLiteral("b"));
    bool ok = false;
    const QSettings::SettingsMap back = Read(Write(map), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.value(QStringLiteral("k")).toString(), QStringLiteral("ab"));
}

TEST(XmlSettingsFormat, ReadsAHandWrittenFile)
{
    bool ok = false;
    const QSettings::SettingsMap map = Read(ReadFixture(QStringLiteral("handwritten.xml")), &ok);
    ASSERT_TRUE(ok);

    struct Case
    {
        const char* key;
        QVariant expected;
    };
    const Case cases[] = {
        // Attributes in another order.
        {"files/support_paths", QStringLiteral("/opt/a;/opt/b")},
        // No value attribute: empty text.
        {"files/temp_path", QString(QLatin1String(""))},
        {"preferences_display/HistoryLines", 400},
        {"preferences_display/LargeToolbars", true},
        {"preferences_display/Scale", 0.55},
        {"preferences_display/Handle", QVariant::fromValue(std::numeric_limits<qulonglong>::max())},
        {"preferences_display/Count", QVariant::fromValue(short(-7))},
        // Text that is no value of the named type stays text, so that whoever
        // reads it can tell what the file held.
        {"preferences_display/Broken", QStringLiteral("twelve")},
        // A type name that names no type leaves the text.
        {"preferences_display/Unknown", QStringLiteral("kept as text")},
        {"Blob", QByteArray("\x00\x01\x02\xff", 4)},
        {"List", QVariantList {1, QStringLiteral("x")}},
        {"List/list_element_0", 1},
        {"List/list_element_1", QStringLiteral("x")},
        // Tags other than group and setting: a type makes a setting.
        {"Other/Typed", 3},
        // A key that leads another key: both come back.
        {"A", QStringLiteral("outer")},
        {"A/B", QStringLiteral("inner")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        ASSERT_TRUE(map.contains(key));
        EXPECT_EQ(map.value(key).metaType(), c.expected.metaType());
        EXPECT_EQ(map.value(key), c.expected);
    }
    // An element without a type and without children holds nothing.
    EXPECT_FALSE(map.contains(QStringLiteral("Other/Plain")));
    // With each listed key found above, equal sizes prove that the reader added no key beyond
    // these. A list counts once for itself and once per element, so "List" accounts for three
    // entries.
    EXPECT_EQ(map.size(), qsizetype(std::size(cases)));
}

TEST(XmlSettingsFormat, ContentWithoutARootElementReadsAsFailure)
{
    // Some of these begin well: the fourth breaks off inside an open group, and the fifth has a
    // second root after a complete first one. Failure must therefore be noticed up to the end of
    // the input.
    const QByteArray contents[] = {
        "",
        "  \n ",
        "<?xml version=\"1.0\"?>",
        "<settings><group name=\"a\">",
        "<settings/><second/>",
        "not xml at all",
    };
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.constData());
        bool ok = true;
        QByteArray bytes = content;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QSettings::SettingsMap map;
        // An entry placed beforehand shows that a failed read leaves the caller's map as it was.
        // Read can't show this, since it starts with an empty map.
        map.insert(QStringLiteral("kept"), 1);
        ok = ReadXmlSettingsFile(buffer, map);
        EXPECT_FALSE(ok);
        EXPECT_EQ(map.size(), 1);
    }
}

TEST(XmlSettingsFormat, RefusesElementsNestedBeyondReason)
{
    // The document is well formed, so depth is the only reason to refuse it. A reader that called
    // itself once per level would risk running out of stack here.
    const int depth = 100000;
    const QByteArray content = "<settings>" + QByteArray("<group name=\"a\">").repeated(depth)
                               + "<setting name=\"k\" type=\"int\" value=\"1\"/>"
                               + QByteArray("</group>").repeated(depth) + "</settings>";
    bool ok = true;
    const QSettings::SettingsMap map = Read(content, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(map.isEmpty());
}
