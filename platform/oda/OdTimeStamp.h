#pragma once
// Dates and durations of the drawing header: a Julian day number and the
// milliseconds past midnight of that day. A duration (an editing time, an
// elapsed timer) uses the same form counted from day 0. Header values
// hold them as real numbers of days (DXF group 40).
#include "OdaCommon.h"

class QDateTime;

class OdTimeStamp
{
public:
    enum InitialValue
    {
        kInitZero = 1,
        kInitLocalTime = 2,
        kInitUniversalTime = 3,
    };

    static constexpr OdUInt32 kMsecPerDay = 86400000u;

    // Zero (day 0, midnight).
    OdTimeStamp() = default;
    explicit OdTimeStamp(InitialValue init);
    OdTimeStamp(OdUInt32 julianDay, OdUInt32 msecsPastMidnight);

    OdUInt32 julianDay() const { return m_julianDay; }
    OdUInt32 msecsPastMidnight() const { return m_msec; }
    void setJulianDay(OdUInt32 day) { m_julianDay = day; }
    // Whole days in the value move to the day number.
    void setMsecsPastMidnight(OdUInt32 msec);

    void setToZero() { m_julianDay = 0, m_msec = 0; }
    bool isZero() const { return m_julianDay == 0 && m_msec == 0; }
    // The current time as local or universal time.
    void getLocalTime();
    void getUniversalTime();

    // The value as milliseconds since day 0, and back; a negative count
    // gives zero.
    OdInt64 packedMsec() const { return OdInt64(m_julianDay) * kMsecPerDay + m_msec; }
    static OdTimeStamp fromPackedMsec(OdInt64 msec);
    // Days with their fraction, as drawing files keep them; a value that is
    // negative, not finite or beyond the day range gives zero.
    double julianFraction() const;
    void setJulianFraction(double days);

    // A universal date and time of the Julian calendar count (QDateTime in
    // UTC), and back; an invalid QDateTime gives zero.
    QDateTime toUniversalDateTime() const;
    static OdTimeStamp fromUniversalDateTime(const QDateTime& time);

    // Sum and difference of two values (a date and a duration, two dates);
    // a difference below zero is zero.
    OdTimeStamp operator+(const OdTimeStamp& other) const;
    OdTimeStamp operator-(const OdTimeStamp& other) const;
    OdTimeStamp& operator+=(const OdTimeStamp& other) { return *this = *this + other; }
    OdTimeStamp& operator-=(const OdTimeStamp& other) { return *this = *this - other; }

    // The value taken as universal time, turned into the local time of the
    // time zone in force (TZ); a value that has no local form stays.
    void universalToLocal();
    // The calendar date (month 1 to 12, day 1 to 31), the time of day and
    // the day of the week (0 for Sunday).
    void getDate(short& month, short& day, short& year) const;
    void getTime(short& hour, short& minute, short& second, short& msec) const;
    short weekday() const;
    // The value packed into one integer: milliseconds since day 0.
    OdInt64 packedValue() const { return packedMsec(); }

    bool operator==(const OdTimeStamp& o) const { return m_julianDay == o.m_julianDay && m_msec == o.m_msec; }
    bool operator!=(const OdTimeStamp& o) const { return !(*this == o); }
    bool operator<(const OdTimeStamp& o) const { return packedMsec() < o.packedMsec(); }
    bool operator>(const OdTimeStamp& o) const { return o < *this; }

private:
    OdUInt32 m_julianDay = 0;
    OdUInt32 m_msec = 0;
};

// The date of a drawing variable (DATE) and of the header's date setters.
class OdDbDate : public OdTimeStamp
{
public:
    using OdTimeStamp::OdTimeStamp;
    OdDbDate() = default;
    OdDbDate(const OdTimeStamp& stamp) : OdTimeStamp(stamp) {}
};
