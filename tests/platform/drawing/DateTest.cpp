/*
 * Checks a date type that keeps a day number and the milliseconds past midnight. At builds a
 * moment from calendar fields and Text writes it out through the getters, so most expectations can
 * be read as plain dates. The tests take moments through the stored double, the calendar,
 * arithmetic, time zones and Qt's date type, and mostly back again. Qt's calendar serves as an
 * independent measure over many centuries. Tests that depend on the time zone set it for the
 * process through a scope object.
 */
#include "drawing/OdDbDate.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

namespace {

// Note the order month, day, year in setDate. Fields are passed on unchecked, so callers can use
// values out of range to test the carry.
OdDbDate At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    OdDbDate d;
    d.setDate(month, day, year);
    d.setTime(hour, minute, second, msec);
    return d;
}

std::string Text(const OdDbDate& d)
{
    short mo, da, ye, h, mi, s, ms;
    d.getDate(mo, da, ye);
    d.getTime(h, mi, s, ms);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", ye, mo, da, h, mi, s, ms);
    return buf;
}

// Sets the process's time zone for one test and puts the old one back.
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const char* tz)
    {
        // The old value is copied into a string because the pointer from getenv may not survive
        // the setenv below. m_had keeps a variable that was not set apart from one that was set
        // but empty.
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TZ", tz, 1);
        // Makes the C library read TZ again; changing the variable alone need not affect
        // conversions.
        tzset();
    }
    // Runs on leaving the scope, also when a failed ASSERT returns early, so a zone does not leak
    // into the next test.
    ~TimeZoneScope()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

} // namespace

// Drawing files hold the Julian day number of the civil date plus the
// fraction of the day since midnight.
TEST(Date, JulianFractionAndCalendar)
{
    struct Case
    {
        double fraction;
        const char* text;
    };
    // Whole numbers fall on midnight, so .5 is noon and 2451544.75 is 18:00 on the day before
    // 2451545. One millisecond is 1/86400000 of a day. The rows around February of 1900 and 2100
    // cover century years without a leap day.
    const Case cases[] = {
        {2451545.0, "2000-01-01 00:00:00.000"},
        {2451545.5, "2000-01-01 12:00:00.000"},
        {2451544.75, "1999-12-31 18:00:00.000"},
        {2440588.0, "1970-01-01 00:00:00.000"},
        {2451604.0, "2000-02-29 00:00:00.000"},
        {2460375.5, "2024-03-05 12:00:00.000"},
        {2415079.0, "1900-02-28 00:00:00.000"},
        {2415080.0, "1900-03-01 00:00:00.000"},
        {2299161.0, "1582-10-15 00:00:00.000"},
        {2488128.0, "2100-02-28 00:00:00.000"},
        {2488129.0, "2100-03-01 00:00:00.000"},
        {2451545.0 + 1.0 / 86400000.0, "2000-01-01 00:00:00.001"},
        {2451545.0 + 86399999.0 / 86400000.0, "2000-01-01 23:59:59.999"},
    };
    for (const Case& k : cases) {
        OdDbDate d;
        d.setJulianFraction(k.fraction);
        EXPECT_EQ(Text(d), k.text) << k.fraction;
        short mo, da, ye, h, mi, s, ms;
        d.getDate(mo, da, ye);
        d.getTime(h, mi, s, ms);
        // The doubles are compared exactly, with no tolerance: reading a stored date and writing
        // it again must not alter the number.
        EXPECT_EQ(At(ye, mo, da, h, mi, s, ms).julianFraction(), k.fraction) << k.text;
    }
}

TEST(Date, CalendarMatchesQDateOverCenturies)
{
    // Covers about 547 years on either side of 2000. A step of 97 days is no multiple of 7, so the
    // weekday changes from one sample to the next.
    for (int32_t day = 2451545 - 200000; day <= 2451545 + 200000; day += 97) {
        const QDate q = QDate::fromJulianDay(day);
        int y, m, d;
        OdDbDate::civilDateOf(day, y, m, d);
        ASSERT_EQ(y, q.year()) << day;
        ASSERT_EQ(m, q.month()) << day;
        ASSERT_EQ(d, q.day()) << day;
        ASSERT_EQ(OdDbDate::julianDayOf(y, m, d), day);
        // Qt numbers Monday to Sunday as 1 to 7; the remainder turns Sunday into 0 and leaves the
        // others as they are.
        ASSERT_EQ(OdDbDate(day, 0).dayOfWeek(), q.dayOfWeek() % 7) << day;
    }
}

TEST(Date, LeapYears)
{
    struct Case
    {
        int year;
        bool leap;
    };
    for (const Case& k : {Case{1900, false}, Case{2000, true}, Case{2023, false}, Case{2024, true}, Case{2100, false},
                          Case{2400, true}}) {
        // The two dates are 2 days apart if a 29 February lies between them, otherwise 1.
        const int32_t feb28 = OdDbDate::julianDayOf(k.year, 2, 28), mar1 = OdDbDate::julianDayOf(k.year, 3, 1);
        EXPECT_EQ(mar1 - feb28, k.leap ? 2 : 1) << k.year;
        EXPECT_EQ(OdDbDate::julianDayOf(k.year + 1, 1, 1) - OdDbDate::julianDayOf(k.year, 1, 1), k.leap ? 366 : 365);
    }
    // Days and months past their end carry over.
    EXPECT_EQ(Text(At(2023, 2, 29)), "2023-03-01 00:00:00.000");
    EXPECT_EQ(Text(At(2024, 13, 1)), "2025-01-01 00:00:00.000");
    // Carrying works downwards as well: month 0 is December of the year before.
    EXPECT_EQ(Text(At(2024, 0, 31)), "2023-12-31 00:00:00.000");
}

// Whatever milliseconds a moment holds survive its trip through the double
// the drawing file stores.
TEST(Date, JulianFractionRoundTripIsExactToTheMillisecond)
{
    // The fixed seed gives the same moments on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> days(2000000, 2800000), msecs(0, OdDbDate::kMsecsPerDay - 1);
    for (int i = 0; i < 100000; ++i) {
        const OdDbDate d(days(rng), msecs(rng));
        OdDbDate back;
        // Near day 2800000 neighbouring doubles are 2^-31 of a day apart, about 0.04 ms. The
        // millisecond can thus be recovered, but only by rounding to the nearest; cutting off
        // could land one too low.
        back.setJulianFraction(d.julianFraction());
        ASSERT_EQ(back.julianDay(), d.julianDay());
        ASSERT_EQ(back.msecsPastMidnight(), d.msecsPastMidnight());
    }
    // Spans, too, including the editing time of a drawing.
    OdDbDate span;
    span.setJulianFraction(0.0123456);
    EXPECT_EQ(span.julianDay(), 0);
    // 0.0123456 * 86400000 is 1066659.84, which rounds up to 1066660.
    EXPECT_EQ(span.msecsPastMidnight(), 1066660);
    OdDbDate back;
    back.setJulianFraction(span.julianFraction());
    EXPECT_EQ(back, span);
}

TEST(Date, ArithmeticAndComparison)
{
    const OdDbDate evening = At(2000, 2, 28, 23, 30);
    // A value with just a time of day serves as a span, here one hour.
    OdDbDate hour;
    hour.setTime(1, 0, 0, 0);

    OdDbDate later = evening;
    later += hour;
    // Half past eleven plus an hour passes midnight, and 2000 has a 29 February.
    EXPECT_EQ(Text(later), "2000-02-29 00:30:00.000");
    EXPECT_EQ(Text(later + hour), "2000-02-29 01:30:00.000");
    EXPECT_EQ(later - evening, hour);
    EXPECT_TRUE(later > evening);
    EXPECT_TRUE(evening < later);
    EXPECT_FALSE(evening > evening);
    later -= hour;
    EXPECT_EQ(later, evening);

    // A difference of several days keeps whole days and the remainder.
    const OdDbDate span = At(2024, 3, 5, 6, 0) - At(2024, 2, 27, 18, 0);
    EXPECT_EQ(span.julianDay(), 6);
    EXPECT_EQ(span.msecsPastMidnight(), 12 * 3600000);
    EXPECT_DOUBLE_EQ(span.julianFraction(), 6.5);
    // An earlier minus a later one counts back, and adding it undoes.
    const OdDbDate back = At(2024, 2, 27, 18, 0) - At(2024, 3, 5, 6, 0);
    EXPECT_DOUBLE_EQ(back.julianFraction(), -6.5);
    EXPECT_EQ(At(2024, 3, 5, 6, 0) + back, At(2024, 2, 27, 18, 0));

    // The time of day carries into the date.
    OdDbDate d = At(2024, 12, 31);
    d.setTime(25, 0, 0, 0);
    EXPECT_EQ(Text(d), "2025-01-01 01:00:00.000");
    // One millisecond before midnight of 1 January 2025 steps back into the old year, so negative
    // values borrow a day.
    d.setMsecsPastMidnight(-1);
    EXPECT_EQ(Text(d), "2024-12-31 23:59:59.999");

    // Packed values sort like the moments they hold, even when these are a single millisecond
    // apart.
    EXPECT_TRUE(At(2000, 1, 1).packedValue() < At(2000, 1, 1, 0, 0, 0, 1).packedValue());
    OdDbDate fromPacked;
    fromPacked.setPackedValue(d.packedValue());
    EXPECT_EQ(fromPacked, d);
    d.setToZero();
    EXPECT_TRUE(d.isZero());
    EXPECT_TRUE(OdDbDate(OdDbDate::kInitZero).isZero());
}

TEST(Date, FieldsAndWeekday)
{
    const OdTimeStamp d = At(2024, 3, 5, 13, 15, 42, 7);
    EXPECT_EQ(d.year(), 2024);
    EXPECT_EQ(d.month(), 3);
    EXPECT_EQ(d.day(), 5);
    EXPECT_EQ(d.hour(), 13);
    EXPECT_EQ(d.minute(), 15);
    EXPECT_EQ(d.second(), 42);
    EXPECT_EQ(d.millisecond(), 7);
    // Weekdays count from Sunday as 0, and weekday below uses the same numbering.
    EXPECT_EQ(d.dayOfWeek(), 2);  // a Tuesday
    EXPECT_EQ(At(2000, 1, 1).weekday(), 6);
    EXPECT_EQ(At(2023, 1, 1).weekday(), 0);
}

TEST(Date, UniversalAndLocalTime)
{
    struct Case
    {
        const char* tz;
        OdDbDate universal;
        const char* local;
    };
    // In these zone strings the number is what must be added to local time to reach universal
    // time, so EST5 lies five hours behind and JST-9 nine ahead. The M rules begin summer time on
    // the second Sunday in March and end it on the first in November: 12:00 becomes 07:00 in
    // January but 08:00 in July.
    const Case cases[] = {
        {"UTC0", At(2024, 1, 15, 12, 0), "2024-01-15 12:00:00.000"},
        {"EST5EDT,M3.2.0,M11.1.0", At(2024, 1, 15, 12, 0, 0, 250), "2024-01-15 07:00:00.250"},
        {"EST5EDT,M3.2.0,M11.1.0", At(2024, 7, 15, 12, 0), "2024-07-15 08:00:00.000"},
        {"EST5EDT,M3.2.0,M11.1.0", At(2024, 1, 1, 2, 30), "2023-12-31 21:30:00.000"},
        {"JST-9", At(2024, 12, 31, 20, 0), "2025-01-01 05:00:00.000"},
        {"<+0530>-5:30", At(2024, 6, 1, 0, 0), "2024-06-01 05:30:00.000"},
    };
    for (const Case& k : cases) {
        const TimeZoneScope zone(k.tz);
        OdDbDate d = k.universal;
        d.universalToLocal();
        EXPECT_EQ(Text(d), k.local) << k.tz;
        d.localToUniversal();
        EXPECT_EQ(d, k.universal) << k.tz;
    }

    // Now, in local and universal time, differs by the zone's offset.
    const TimeZoneScope zone("JST-9");
    // The zone has to be in force before these are built, as both read the clock at that moment.
    OdDbDate utc(OdDbDate::kInitUniversalTime), local(OdDbDate::kInitLocalTime);
    const double hours = (local - utc).julianFraction() * 24;
    // The two clock readings are not simultaneous, so 0.1 hours, or six minutes, of slack is
    // allowed.
    EXPECT_NEAR(hours, 9.0, 0.1);
    const QDateTime qtNow = QDateTime::currentDateTimeUtc();
    EXPECT_LT(std::abs(qtNow.msecsTo(utc.toQDateTime())), 3600 * 1000);
}

TEST(Date, QDateTimeConversions)
{
    const QDateTime noon(QDate(2000, 1, 1), QTime(12, 0, 0, 5), QTimeZone::utc());
    const OdDbDate d = OdDbDate::fromQDateTime(noon);
    EXPECT_EQ(d, At(2000, 1, 1, 12, 0, 0, 5));
    EXPECT_EQ(d.toQDateTime(), noon);
    // A time with an offset is taken to universal time.
    const QDateTime east(QDate(2000, 1, 1), QTime(1, 0), QTimeZone(3 * 3600));
    EXPECT_EQ(Text(OdDbDate::fromQDateTime(east)), "1999-12-31 22:00:00.000");
    // An invalid QDateTime and a zero date stand for each other, so "no date" keeps its meaning in
    // both directions.
    EXPECT_TRUE(OdDbDate::fromQDateTime(QDateTime()).isZero());
    EXPECT_FALSE(OdDbDate().toQDateTime().isValid());
}
