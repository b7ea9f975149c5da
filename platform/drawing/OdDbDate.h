#pragma once

// A date and time, or a span of time, as a day number and the milliseconds
// into that day.
//
// As a moment, the day is the Julian day number of the civil (proleptic
// Gregorian) date, so 1 January 2000 is day 2451545, and the milliseconds
// count from midnight. Drawing files keep such a moment as one double, the
// Julian fraction: the day number plus the fraction of the day gone, so
// 2451545.5 is noon of 1 January 2000.
//
// As a span (the difference of two moments, or editing time), the day is
// the number of whole days; a zero value is both "no date" and "no time".
//
// Whether a value holds universal or local time is the caller's to know;
// universalToLocal and localToUniversal convert with the process's time zone.
//
// Include this header rather than declaring the classes: OdTimeStamp is the
// same class under its other name.

#include <cstdint>

class QDateTime;

class OdDbDate
{
public:
    enum InitialValue
    {
        kInitZero = 1,
        kInitLocalTime = 2,
        kInitUniversalTime = 3,
    };

    static constexpr int32_t kMsecsPerDay = 86400000;

    OdDbDate() = default;  // zero
    explicit OdDbDate(InitialValue init);
    OdDbDate(int32_t julianDay, int32_t msecsPastMidnight);

    void setToZero()
    {
        m_julianDay = 0;
        m_msec = 0;
    }
    bool isZero() const { return m_julianDay == 0 && m_msec == 0; }

    // Now, from the system clock.
    void getUniversalTime();
    void getLocalTime();
    void universalToLocal();
    void localToUniversal();

    int32_t julianDay() const { return m_julianDay; }
    void setJulianDay(int32_t julianDay) { m_julianDay = julianDay; }
    int32_t msecsPastMidnight() const { return m_msec; }
    // Values outside one day carry into the day number.
    void setMsecsPastMidnight(int64_t msecs);

    double julianFraction() const;
    // Rounds to the nearest millisecond, so a value written by
    // julianFraction reads back unchanged.
    void setJulianFraction(double julianFraction);

    // Milliseconds since day 0: one number that orders and differences
    // like the value itself.
    int64_t packedValue() const { return int64_t(m_julianDay) * kMsecsPerDay + m_msec; }
    void setPackedValue(int64_t msecs);

    void getDate(short& month, short& day, short& year) const;
    // Leaves the time of day alone.
    void setDate(int month, int day, int year);
    void getTime(short& hour, short& minute, short& second, short& msec) const;
    // Leaves the date alone; values beyond a day carry into it.
    void setTime(int hour, int minute, int second, int msec);

    short month() const;
    short day() const;
    short year() const;
    short hour() const { return short(m_msec / 3600000); }
    short minute() const { return short(m_msec / 60000 % 60); }
    short second() const { return short(m_msec / 1000 % 60); }
    short millisecond() const { return short(m_msec % 1000); }
    // 0 for Sunday to 6 for Saturday.
    short dayOfWeek() const;
    short weekday() const { return dayOfWeek(); }

    OdDbDate& operator+=(const OdDbDate& span);
    OdDbDate& operator-=(const OdDbDate& span);
    OdDbDate operator+(const OdDbDate& span) const { return OdDbDate(*this) += span; }
    OdDbDate operator-(const OdDbDate& other) const { return OdDbDate(*this) -= other; }

    bool operator==(const OdDbDate& d) const { return packedValue() == d.packedValue(); }
    bool operator!=(const OdDbDate& d) const { return packedValue() != d.packedValue(); }
    bool operator<(const OdDbDate& d) const { return packedValue() < d.packedValue(); }
    bool operator>(const OdDbDate& d) const { return packedValue() > d.packedValue(); }
    bool operator<=(const OdDbDate& d) const { return packedValue() <= d.packedValue(); }
    bool operator>=(const OdDbDate& d) const { return packedValue() >= d.packedValue(); }

    // The moment as a QDateTime in UTC; a zero date gives an invalid one.
    // The value is taken as universal time.
    QDateTime toQDateTime() const;
    // Any QDateTime is converted to UTC first; an invalid one gives zero.
    static OdDbDate fromQDateTime(const QDateTime& dateTime);

    // The Julian day number of a proleptic Gregorian date and back.
    static int32_t julianDayOf(int year, int month, int day);
    static void civilDateOf(int32_t julianDay, int& year, int& month, int& day);

private:
    int32_t m_julianDay = 0;
    int32_t m_msec = 0;
};

typedef OdDbDate OdTimeStamp;
