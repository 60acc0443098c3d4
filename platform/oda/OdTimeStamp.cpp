/*
 * Converts dates and durations between a day number with milliseconds, one 64-bit millisecond
 * count, a real number of days and QDateTime. Sums, differences and real day values pass through
 * the packed count, where fromPackedMsec limits the range and splits off the day. Clock readings
 * and the shift to local time pass through fromUniversalDateTime. Both paths keep the milliseconds
 * below one day, which the time-of-day methods rely on.
 */
#include "OdTimeStamp.h"
#include <QDateTime>
#include <cmath>
#include <limits>

OdTimeStamp::OdTimeStamp(InitialValue init)
{
    if (init == kInitLocalTime)
        getLocalTime();
    else if (init == kInitUniversalTime)
        getUniversalTime();
}

OdTimeStamp::OdTimeStamp(OdUInt32 julianDay, OdUInt32 msecsPastMidnight) : m_julianDay(julianDay)
{
    setMsecsPastMidnight(msecsPastMidnight);
}

void OdTimeStamp::setMsecsPastMidnight(OdUInt32 msec)
{
    // The carry is added to the day already set: 90000000 on day 10 gives day 11 and 3600000, one
    // hour past midnight.
    m_julianDay += msec / kMsecPerDay;
    m_msec = msec % kMsecPerDay;
}

void OdTimeStamp::getUniversalTime()
{
    *this = fromUniversalDateTime(QDateTime::currentDateTimeUtc());
}

void OdTimeStamp::getLocalTime()
{
    // The local wall-clock time counted as if it were universal time.
    const QDateTime local = QDateTime::currentDateTime();
    *this = fromUniversalDateTime(QDateTime(local.date(), local.time(), Qt::UTC));
}

OdTimeStamp OdTimeStamp::fromPackedMsec(OdInt64 msec)
{
    constexpr OdInt64 kLimit = OdInt64(std::numeric_limits<OdUInt32>::max()) * kMsecPerDay;
    if (msec <= 0)
        return OdTimeStamp();
    // Limited before the casts below, since a larger day number would not fit 32 bits; a sum that
    // is too big stops at the last day's midnight.
    if (msec > kLimit)
        msec = kLimit;
    OdTimeStamp t;
    t.m_julianDay = OdUInt32(msec / kMsecPerDay);
    t.m_msec = OdUInt32(msec % kMsecPerDay);
    return t;
}

double OdTimeStamp::julianFraction() const
{
    return double(m_julianDay) + double(m_msec) / double(kMsecPerDay);
}

void OdTimeStamp::setJulianFraction(double days)
{
    if (!std::isfinite(days) || days <= 0.0 || days >= double(std::numeric_limits<OdUInt32>::max())) {
        setToZero();
        return;
    }
    const double whole = std::floor(days);
    // A fraction just under a whole day can round up to 86400000; adding it to the whole days as
    // one count carries it into the next day.
    OdInt64 msec = std::llround((days - whole) * double(kMsecPerDay));
    *this = fromPackedMsec(OdInt64(whole) * kMsecPerDay + msec);
}

QDateTime OdTimeStamp::toUniversalDateTime() const
{
    const QDate date = QDate::fromJulianDay(qint64(m_julianDay));
    return QDateTime(date, QTime(0, 0).addMSecs(int(m_msec)), Qt::UTC);
}

OdTimeStamp OdTimeStamp::fromUniversalDateTime(const QDateTime& time)
{
    if (!time.isValid())
        return OdTimeStamp();
    const QDateTime utc = time.toUTC();
    const qint64 day = utc.date().toJulianDay();
    if (day < 0 || day > qint64(std::numeric_limits<OdUInt32>::max()))
        return OdTimeStamp();
    return OdTimeStamp(OdUInt32(day), OdUInt32(utc.time().msecsSinceStartOfDay()));
}

OdTimeStamp OdTimeStamp::operator+(const OdTimeStamp& other) const
{
    return fromPackedMsec(packedMsec() + other.packedMsec());
}

OdTimeStamp OdTimeStamp::operator-(const OdTimeStamp& other) const
{
    return fromPackedMsec(packedMsec() - other.packedMsec());
}

void OdTimeStamp::universalToLocal()
{
    const QDateTime local = toUniversalDateTime().toLocalTime();
    if (!local.isValid())
        return;
    const OdTimeStamp stamp = fromUniversalDateTime(QDateTime(local.date(), local.time(), Qt::UTC));
    // A day out of range also comes back as zero, so a zero result replaces the value only if that
    // was zero already.
    if (!stamp.isZero() || isZero())
        *this = stamp;
}

void OdTimeStamp::getDate(short& month, short& day, short& year) const
{
    const QDate date = QDate::fromJulianDay(qint64(m_julianDay));
    month = short(date.month());
    day = short(date.day());
    year = short(date.year());
}

void OdTimeStamp::getTime(short& hour, short& minute, short& second, short& msec) const
{
    // For example, 45296789 splits into 12, 34, 56 and 789.
    hour = short(m_msec / 3600000u);
    minute = short(m_msec / 60000u % 60u);
    second = short(m_msec / 1000u % 60u);
    msec = short(m_msec % 1000u);
}

short OdTimeStamp::weekday() const
{
    // QDate counts Monday 1 to Sunday 7.
    return short(QDate::fromJulianDay(qint64(m_julianDay)).dayOfWeek() % 7);
}
