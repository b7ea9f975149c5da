/*
 * Holds a moment as a day number and milliseconds past midnight, and does its arithmetic on both
 * packed into one 64-bit millisecond count. Results return through setPackedValue, which splits
 * the count again; setDate alone writes the day directly. The current time comes from the system
 * clock as UTC and is shifted by the process's time zone when local time is wanted. The zone
 * conversions apply their shift unconditionally, so converting twice shifts twice.
 */
#include "drawing/OdDbDate.h"

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

// Day 2440588 began at the Unix epoch.
constexpr int64_t kEpochPacked = int64_t(2440588) * OdDbDate::kMsecsPerDay;

// C++ division truncates toward zero, which would put moments before day 0 or the epoch in the
// wrong unit: -1 / 1000 is 0, while this gives -1.
int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Seconds east of UTC of the process's time zone at a moment.
long utcOffsetAt(int64_t packed)
{
    // localtime_r need not look at TZ itself, so this picks up a changed zone.
    tzset();
    const time_t t = time_t(floorDiv(packed - kEpochPacked, 1000));
    struct tm local = {};
    if (!localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

}  // namespace

OdDbDate::OdDbDate(InitialValue init)
{
    if (init == kInitLocalTime)
        getLocalTime();
    else if (init == kInitUniversalTime)
        getUniversalTime();
}

OdDbDate::OdDbDate(int32_t julianDay, int32_t msecsPastMidnight)
{
    setPackedValue(int64_t(julianDay) * kMsecsPerDay + msecsPastMidnight);
}

// Keeps the milliseconds within one day even for negative counts: -1 becomes day -1 with the last
// millisecond of that day.
void OdDbDate::setPackedValue(int64_t msecs)
{
    const int64_t day = floorDiv(msecs, kMsecsPerDay);
    m_julianDay = int32_t(day);
    m_msec = int32_t(msecs - day * kMsecsPerDay);
}

void OdDbDate::getUniversalTime()
{
    using namespace std::chrono;
    const int64_t sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    setPackedValue(kEpochPacked + sinceEpoch);
}

void OdDbDate::getLocalTime()
{
    getUniversalTime();
    universalToLocal();
}

void OdDbDate::universalToLocal()
{
    const int64_t packed = packedValue();
    setPackedValue(packed + int64_t(utcOffsetAt(packed)) * 1000);
}

void OdDbDate::localToUniversal()
{
    // The offset belongs to the universal moment, which is what is sought:
    // guess it with the offset at the local reading, then correct once, which
    // settles it except inside the hour skipped or repeated by a
    // daylight-saving change.
    const int64_t local = packedValue();
    // With an offset of -5 h that became -4 h at 07:00 UTC, local 04:00 first guesses 09:00; the
    // offset there is -4 h, so the result is 08:00.
    const int64_t guess = local - int64_t(utcOffsetAt(local)) * 1000;
    setPackedValue(local - int64_t(utcOffsetAt(guess)) * 1000);
}

void OdDbDate::setMsecsPastMidnight(int64_t msecs)
{
    setPackedValue(int64_t(m_julianDay) * kMsecsPerDay + msecs);
}

double OdDbDate::julianFraction() const
{
    return m_julianDay + double(m_msec) / kMsecsPerDay;
}

void OdDbDate::setJulianFraction(double julianFraction)
{
    // NaN and infinities have no integer value to convert to, so they become zero.
    if (!std::isfinite(julianFraction)) {
        setToZero();
        return;
    }
    const double day = std::floor(julianFraction);
    // Rounding can yield a full day's milliseconds, as for 10.9999999999; setPackedValue then
    // carries to day 11, midnight.
    const int64_t msecs = std::llround((julianFraction - day) * kMsecsPerDay);
    setPackedValue(int64_t(day) * kMsecsPerDay + msecs);
}

int32_t OdDbDate::julianDayOf(int year, int month, int day)
{
    // Bring the month into 1..12 first, carrying into the year.
    const int64_t m0 = int64_t(month) - 1;
    // Month 14 of 2023 becomes February 2024, and month 0 becomes December of the year before.
    const int64_t y = year + floorDiv(m0, 12);
    const int64_t m = m0 - floorDiv(m0, 12) * 12 + 1;
    // Count from March, so that the leap day ends the counting year.
    const int64_t a = (14 - m) / 12;
    const int64_t yy = y + 4800 - a, mm = m + 12 * a - 3;
    // (153 * mm + 2) / 5 is the number of days before month mm counted from March: 31 for April,
    // 61 for May. 1 January 2000 gives 2451545. The day is not checked, so day 0 is the last day
    // of the previous month.
    return int32_t(day + (153 * mm + 2) / 5 + 365 * yy + floorDiv(yy, 4) - floorDiv(yy, 100) + floorDiv(yy, 400)
                   - 32045);
}

// Inverse of julianDayOf: takes off centuries, then years, then months counted from March. Day
// 2451545 leaves b = 67, d = 99, e = 306 and m = 10; an m of 10 or more is January or February of
// the next civil year, hence 1 January 2000.
void OdDbDate::civilDateOf(int32_t julianDay, int& year, int& month, int& day)
{
    const int64_t a = int64_t(julianDay) + 32044;
    const int64_t b = floorDiv(4 * a + 3, 146097);
    const int64_t c = a - floorDiv(146097 * b, 4);
    const int64_t d = floorDiv(4 * c + 3, 1461);
    const int64_t e = c - floorDiv(1461 * d, 4);
    const int64_t m = floorDiv(5 * e + 2, 153);
    day = int(e - floorDiv(153 * m + 2, 5) + 1);
    month = int(m + 3 - 12 * floorDiv(m, 10));
    year = int(100 * b + d - 4800 + floorDiv(m, 10));
}

void OdDbDate::getDate(short& month, short& day, short& year) const
{
    int y, m, d;
    civilDateOf(m_julianDay, y, m, d);
    month = short(m);
    day = short(d);
    year = short(y);
}

// The time of day stays as it was.
void OdDbDate::setDate(int month, int day, int year)
{
    m_julianDay = julianDayOf(year, month, day);
}

void OdDbDate::getTime(short& hour, short& minute, short& second, short& msec) const
{
    hour = this->hour();
    minute = this->minute();
    second = this->second();
    msec = millisecond();
}

void OdDbDate::setTime(int hour, int minute, int second, int msec)
{
    // Widened before multiplying so large hours don't overflow; hour 25 carries to 01:00 the next
    // day.
    setMsecsPastMidnight(((int64_t(hour) * 60 + minute) * 60 + second) * 1000 + msec);
}

short OdDbDate::month() const
{
    short m, d, y;
    getDate(m, d, y);
    return m;
}

short OdDbDate::day() const
{
    short m, d, y;
    getDate(m, d, y);
    return d;
}

short OdDbDate::year() const
{
    short m, d, y;
    getDate(m, d, y);
    return y;
}

// Sunday is 0: day 2451545 gives 6, a Saturday. The second modulo keeps negative days in 0..6.
short OdDbDate::dayOfWeek() const
{
    // Day 0 was a Monday.
    return short(((int64_t(m_julianDay) + 1) % 7 + 7) % 7);
}

OdDbDate& OdDbDate::operator+=(const OdDbDate& span)
{
    setPackedValue(packedValue() + span.packedValue());
    return *this;
}

OdDbDate& OdDbDate::operator-=(const OdDbDate& span)
{
    setPackedValue(packedValue() - span.packedValue());
    return *this;
}

// The stored value is labelled UTC without conversion, so a local time needs localToUniversal
// first. Zero maps to an invalid QDateTime, which fromQDateTime turns back into a default date.
QDateTime OdDbDate::toQDateTime() const
{
    if (isZero())
        return QDateTime();
    return QDateTime(QDate::fromJulianDay(m_julianDay), QTime::fromMSecsSinceStartOfDay(m_msec), QTimeZone::utc());
}

OdDbDate OdDbDate::fromQDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return OdDbDate();
    const QDateTime utc = dateTime.toUTC();
    return OdDbDate(int32_t(utc.date().toJulianDay()), utc.time().msecsSinceStartOfDay());
}
