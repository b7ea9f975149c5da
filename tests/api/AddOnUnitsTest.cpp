// Units for add-on modules: the unit file's grammar and the conversions
// through it, the shipped unit file, and numbers and angles formatted and
// read as the drawing's formatter does for every unit mode.

#include "AddOnTestSupport.h"

#include "api/CHmUnitsFormatter.h"
#include "api/ZebUnits.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

#include <cmath>

namespace {

// What one parse leaves behind. Code starts at 0, which is neither the 5100 of success nor the
// -5001 of failure the tests compare with.
struct Loaded
{
    int code = 0;
    ZebUnits::Table table;
    QStringList messages;
};

// Parses lines held in memory, so a test needs no file on disk. The name zuma.unt is passed along
// and turns up in the error texts the tests compare.
Loaded Load(const QStringList& lines)
{
    Loaded loaded;
    const ZebUnits::NumberReader read = [](const QString& text, double& value) {
        return CHmUnitsFormatter::ReadDouble(value, text);
    };
    // Collects messages by reference into the result, so they are complete once ParseUnitLines has
    // returned.
    const ZebUnits::Complaint complain = [&](const QString& message) { loaded.messages << message; };
    loaded.code = ZebUnits::ParseUnitLines(lines, QStringLiteral("zuma.unt"), read, complain, loaded.table);
    return loaded;
}

struct Conversion
{
    double value;
    const char* from;
    const char* to;
    double expected;
};

// Converts and checks the return code on the way, so a refusal is tested by passing -5001 and
// ignoring the result. EXPECT is used because a fatal ASSERT cannot stand in a function that
// returns a value.
double Converted(const ZebUnits::Table& table, double value, const char* from, const char* to, int expected = 5100)
{
    double result = -1;
    EXPECT_EQ(ZebUnits::Convert(table, value, QString::fromLatin1(from), QString::fromLatin1(to), result), expected)
        << from << " -> " << to;
    return result;
}

// A unit is a line of names, then "=" with factor and base unit, then optionally ">" with an
// offset added after the factor. So 1 unitb is 1 * 2 + 5 = 7 unita, and back (7 - 5) / 2 = 1. A
// missing factor counts as 1 and a bare ">" as no offset. Names match in any case, and unita
// converts although no line declares it.
TEST(AddOnUnitFile, RelationsOffsetsAndSynonymsConvertBothWays)
{
    const Loaded loaded = Load({"; lengths", "%metre,m", "$in,inch", "=2.54 cm", "$cm", "=0.01 metre", "$mm",
                                "=0.001 metre", "$unitb", "=2 unita", ">5", "$plain", "= unita", "$shifted", "=3 unita",
                                ">"});
    ASSERT_EQ(loaded.code, 5100) << loaded.messages.join(" | ").toStdString();
    const Conversion cases[] = {
        {1, "in", "cm", 2.54},         {2.54, "CM", "Inch", 1},     {1, "inch", "INCH", 1},
        {1, "inch", "mm", 25.4},       {1000, "mm", "metre", 1},    {1, "unitb", "unita", 7},
        {7, "unita", "unitb", 1},      {4, "plain", "unita", 4},    {2, "shifted", "unita", 6},
        {1, "m", "mm", 1000},
    };
    for (const auto& test : cases)
        EXPECT_NEAR(Converted(loaded.table, test.value, test.from, test.to), test.expected, 1e-12)
            << test.from << " -> " << test.to;
    // Names are whole words: M is not inside MM.
    Converted(loaded.table, 1, "mmm", "m", -5001);
}

TEST(AddOnUnitFile, MisplacedAndInvalidRelationsAreReportedWithTheirLine)
{
    const struct
    {
        QStringList lines;
        int code;
        const char* message;
        // Records left in the table even when parsing fails: in the second case that is m alone,
        // whose "%" line needs no relation.
        std::size_t records;
    } cases[] = {
        {{"=2 cm"}, -5001, "Error in file zuma.unt (line: 1).", 0},
        {{"%m", "$a", "$b", "=1 m"}, -5001, "Invalid relation in line 3.", 1},
        {{"$a", "=0 m"}, -5001, "Invalid relation in line 2.", 0},
        {{"$a", ">4"}, -5001, "Invalid relation in line 2.", 0},
        {{"; only", ";comments", ""}, 5100, "", 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.lines.join(" / ").toStdString());
        const Loaded loaded = Load(test.lines);
        EXPECT_EQ(loaded.code, test.code);
        // Joining the messages makes the comparison fail on a surplus message as well as on a
        // wrong one.
        EXPECT_EQ(loaded.messages.join(" | "), QString::fromLatin1(test.message));
        EXPECT_EQ(loaded.table.size(), test.records);
    }
}

TEST(AddOnUnitFile, ALineOfAnyLengthIsReadWhole)
{
    QString names = QStringLiteral("$furlong");
    // The length ends the loop, not the counter. The name appended afterwards therefore starts
    // beyond 150 characters and would be lost if the line were cut there.
    for (int i = 0; names.size() < 150; ++i)
        names += QStringLiteral(",alias%1").arg(i);
    names += QStringLiteral(",farthest");
    const Loaded loaded = Load({names, "=201.168 m"});
    ASSERT_EQ(loaded.code, 5100);
    EXPECT_DOUBLE_EQ(Converted(loaded.table, 1, "farthest", "m"), 201.168);
}

TEST(AddOnUnitFile, ACycleOfDefinitionsEndsWithAnError)
{
    // Parsing accepts the cycle; only a conversion that has to follow it fails. From a to c the
    // direct relation c = 5 a gives 1 / 5 = 0.2, where the chain through b would give 2 * 3 = 6.
    const Loaded loaded = Load({"$a", "=2 b", "$b", "=3 c", "$c", "=5 a"});
    ASSERT_EQ(loaded.code, 5100);
    Converted(loaded.table, 1, "a", "elsewhere", -5001);
    Converted(loaded.table, 1, "elsewhere", "b", -5001);
    // A relation between the two units themselves is taken before any chain.
    EXPECT_DOUBLE_EQ(Converted(loaded.table, 1, "a", "c"), 0.2);
    EXPECT_DOUBLE_EQ(Converted(loaded.table, 1, "a", "b"), 2);
}

TEST(AddOnUnitFile, TheShippedFileLoadsWithEveryNameOnceAndConvertsCommonUnits)
{
    QFile file(QStringLiteral(ORLIX_SOURCE_DIR "/app/defaults/Support/zuma.unt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines << in.readLine();
    const Loaded loaded = Load(lines);
    ASSERT_EQ(loaded.code, 5100) << loaded.messages.join(" | ").toStdString();
    // Shared by all records, so a name repeated in another unit is caught as well as one repeated
    // within its own.
    QSet<QString> seen;
    for (const ZebUnits::Record& record : loaded.table)
        for (const QString& name : record.names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            EXPECT_FALSE(seen.contains(name)) << name.toStdString();
            seen.insert(name);
        }
    // Temperatures exercise factor and offset together: 100 celsius is 100 * 1.8 + 32 = 212
    // fahrenheit.
    const Conversion cases[] = {
        {1, "inch", "cm", 2.54},          {2.54, "cm", "inch", 1},         {100, "celsius", "fahrenheit", 212},
        {32, "fahrenheit", "celsius", 0}, {0, "celsius", "kelvin", 273.15}, {1, "mile", "km", 1.609344},
        {180, "degree", "radian", M_PI},  {1, "sqft", "sqin", 144},         {1, "gallon", "litre", 3.785411784},
        {1, "hour", "minute", 60},        {1, "lb", "g", 453.59237},        {5, "feet", "yd", 5.0 / 3.0},
    };
    for (const auto& test : cases)
        EXPECT_NEAR(Converted(loaded.table, test.value, test.from, test.to), test.expected, 1e-9)
            << test.from << " -> " << test.to;
}

class AddOnUnits : public AddOnTest::Interface
{
protected:
    // Returns a pointer that stays valid until the fixture is destroyed. The list may move its
    // strings as it grows, but their characters live in separate heap blocks that stay in place.
    const zeb_wchar* W(const QString& text)
    {
        m_texts.push_back(text);
        return reinterpret_cast<const zeb_wchar*>(m_texts.back().utf16());
    }
    static QString FromBuffer(const zeb_wchar* buffer) { return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer)); }

private:
    std::vector<QString> m_texts;
};

TEST_F(AddOnUnits, RealsAndAnglesAreWrittenAsTheFormatterWritesThemInEveryMode)
{
    const CHmUnitsFormatter formatter(database);
    const double values[] = {0.0, 17.5, -3.25, 1234.5678, 0.015625};
    for (int mode = 1; mode <= 5; ++mode)
        for (int precision : {0, 2, 4, -1})
            for (double value : values) {
                SCOPED_TRACE(QStringLiteral("LUNITS %1 precision %2 value %3").arg(mode).arg(precision).arg(value).toStdString());
                QString expected;
                ASSERT_EQ(formatter.RealToString(expected, value, mode, precision), ZEB_RTNORM);
                // Both buffers are new and zeroed for each value, so text left by an earlier call
                // cannot satisfy the comparison.
                zeb_wchar wide[64] = {};
                char narrow[64] = {};
                EXPECT_EQ(t.RToSW(api, value, mode, precision, wide, 64), ZEB_RTNORM);
                EXPECT_EQ(t.RToSA(api, value, mode, precision, narrow, 64), ZEB_RTNORM);
                EXPECT_EQ(FromBuffer(wide), expected);
                EXPECT_EQ(QString::fromUtf8(narrow), expected);
            }
    const double angles[] = {0.0, M_PI / 4, M_PI / 2, 2.5, -M_PI / 2, 5.0};
    for (int mode = 0; mode <= 4; ++mode)
        for (int precision : {0, 2, 4})
            for (double angle : angles) {
                SCOPED_TRACE(QStringLiteral("AUNITS %1 precision %2 angle %3").arg(mode).arg(precision).arg(angle).toStdString());
                QString expected;
                ASSERT_EQ(formatter.AngleToString(expected, angle, mode, precision), ZEB_RTNORM);
                zeb_wchar wide[64] = {};
                EXPECT_EQ(t.AngToSW(api, angle, mode, precision, wide, 64), ZEB_RTNORM);
                EXPECT_EQ(FromBuffer(wide), expected);
                // The text reads back to the angle it was written from.
                double back = -1;
                EXPECT_EQ(t.AngToFW(api, W(expected), mode, &back), ZEB_RTNORM);
                // Brings the angle into 0 to 2 pi. The inner fmod keeps the sign, hence the added
                // turn and the second fmod: -pi/2 becomes 3 pi/2.
                const double wrapped = std::fmod(std::fmod(angle, 2 * M_PI) + 2 * M_PI, 2 * M_PI);
                // The remainder measures the shorter way round, so a result just below a full turn
                // counts as close to 0. The wide tolerance is for precision 0, where whole radians
                // can be half a radian off, as 2.5 is.
                EXPECT_NEAR(std::remainder(back - wrapped, 2 * M_PI), 0.0, precision == 0 ? 0.6 : 0.01);
            }
}

// Rounding has to happen before the split into degrees, minutes and seconds shows: 29 degrees 59'
// 59.97" at one decimal is 60.0 seconds, which carries through the minutes to 30d0'0.0". Mode 4
// measures from north or south towards east or west, so 300 degrees is 300 - 270 = 30 degrees east
// of south.
TEST_F(AddOnUnits, FormattedAnglesRoundWithoutSixtySecondsOrMinutes)
{
    const CHmUnitsFormatter formatter(database);
    const struct
    {
        double degrees;
        int mode;
        int precision;
        const char* expected;
    } cases[] = {
        {45, 1, 4, "45d0'0.0\""},   {45, 1, 2, "45d0'"},       {45, 1, 0, "45d"},
        {30.5, 1, 3, "30d30'0\""},  {45, 4, 2, "N 45d0' E"},   {135, 4, 0, "N 45d W"},
        {225, 4, 2, "S 45d0' W"},   {300, 4, 0, "S 30d E"},    {90, 4, 2, "N"},
        {270, 0, 0, "270"},         {-90, 0, 0, "270"},        {100, 2, 1, "111.1g"},
        // Seconds or minutes that round up to sixty carry into the next unit.
        {29 + 59 / 60.0 + 59.97 / 3600, 1, 4, "30d0'0.0\""},
        {29 + 59 / 60.0 + 59.6 / 3600, 1, 3, "30d0'0\""},
        {29 + 59.97 / 60, 1, 2, "30d0'"},
        {29.6, 1, 0, "30d"},
        {90 - (29 + 59.97 / 60), 4, 2, "N 30d0' E"},
    };
    for (const auto& test : cases) {
        QString text;
        EXPECT_EQ(formatter.AngleToString(text, test.degrees * M_PI / 180, test.mode, test.precision), ZEB_RTNORM);
        EXPECT_EQ(text, QString::fromLatin1(test.expected)) << test.degrees << " in mode " << test.mode;
    }
}

TEST_F(AddOnUnits, UnknownModesAndSmallBuffersAreHandledWithoutWritingPastThem)
{
    // Seeded with text so that a write by one of the refused calls would show.
    zeb_wchar wide[8] = {'x', 'x', 0};
    // Linear modes run from 1 to 5 and angular ones from 0 to 4, so 6 and 5 are the first values
    // past each range.
    EXPECT_EQ(t.RToSW(api, 1.0, 6, 2, wide, 8), ZEB_RTERROR);
    EXPECT_EQ(t.AngToSW(api, 1.0, 5, 2, wide, 8), ZEB_RTERROR);
    EXPECT_EQ(t.RToSW(api, 1.0, 2, 9, wide, 8), ZEB_RTERROR);
    EXPECT_EQ(wide[0], 'x') << "a refused value leaves the buffer alone";
    // A size of 1 leaves room for the terminator alone, and the call still succeeds.
    EXPECT_EQ(t.AngToSW(api, 1.0, 0, 2, wide, 1), ZEB_RTNORM);
    EXPECT_EQ(wide[0], 0);
    // The size counts the terminator: 4 leaves three characters, so the number is cut to "123"
    // without an error.
    EXPECT_EQ(t.RToSW(api, 1234.5, 2, 2, wide, 4), ZEB_RTNORM);
    EXPECT_EQ(FromBuffer(wide), QStringLiteral("123"));
}

TEST_F(AddOnUnits, DistancesAreReadInTheDrawingsUnitsWhateverTheModeArgument)
{
    struct Case
    {
        int lunits;
        const char* text;
        double expected;
    };
    // Feet count as 12 drawing units: 1'-6" is 12 + 6 = 18 and 2' is 24.
    const Case cases[] = {{2, "1.5", 1.5}, {4, "1'-6\"", 18.0}, {5, "3 1/2", 3.5}, {3, "2'", 24.0}};
    for (const Case& test : cases) {
        // The drawing's LUNITS decides how the text is read. It stays fixed while the inner loop
        // varies the mode argument, which must make no difference.
        database->setSysVar(OdString(u"LUNITS"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(test.lunits)).get());
        for (int mode = 1; mode <= 5; ++mode) {
            // Reset for each mode, so a call that writes nothing cannot pass on the previous
            // result.
            double value = -1;
            EXPECT_EQ(t.DistOfW(api, W(QString::fromLatin1(test.text)), mode, &value), ZEB_RTNORM) << test.text;
            EXPECT_DOUBLE_EQ(value, test.expected) << test.text << " mode " << mode;
        }
    }
    double untouched = 9;
    EXPECT_EQ(t.DistOfW(api, W(QStringLiteral("abc")), 2, &untouched), ZEB_RTERROR);
    EXPECT_EQ(t.ReadDoubleW(api, W(QStringLiteral("2.5e3")), &untouched), ZEB_RTNORM);
    EXPECT_EQ(untouched, 2500);
}

} // namespace
