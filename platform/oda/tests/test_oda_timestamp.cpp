// Dates and durations of the drawing header.
#include "OdaKit.h"
#include "OdTimeStamp.h"
#include <QDateTime>
#include <doctest/doctest.h>
#include <limits>

// Checks time stamps by themselves and then as header dates of a database. A stamp holds a whole
// Julian day and the milliseconds past midnight; sums carry from one to the other and differences
// stop at zero. The second case counts reactor events to tell the silent date setters from an
// ordinary header setter.
TEST_CASE("time stamps: days with fractions, sums and differences, universal time")
{
    const OdTimeStamp noon(2460000, OdTimeStamp::kMsecPerDay / 2);
    CHECK(noon.julianFraction() == 2460000.5);
    OdTimeStamp back;
    back.setJulianFraction(2460000.5);
    CHECK(back == noon);
    // Milliseconds survive the text of a drawing file's days.
    back.setJulianFraction(OdTimeStamp(2460000, 1).julianFraction());
    CHECK(back.msecsPastMidnight() == 1);
    // Negative, not-a-number and far too large input all give the zero stamp.
    for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        back.setJulianFraction(bad);
        CHECK(back.isZero());
    }

    const OdTimeStamp hour(0, 3600000);
    // Noon is 43200000 ms, and one hour of 3600000 makes 46800000.
    CHECK((noon + hour) == OdTimeStamp(2460000, 46800000));
    CHECK((noon - hour) + hour == noon);
    CHECK((hour - noon).isZero()); // below zero is zero
    CHECK(OdTimeStamp(0, OdTimeStamp::kMsecPerDay + 5) == OdTimeStamp(1, 5));

    const QDateTime utc(QDate(2024, 2, 29), QTime(13, 5, 7, 250), Qt::UTC);
    const OdTimeStamp stamp = OdTimeStamp::fromUniversalDateTime(utc);
    CHECK(stamp.julianDay() == OdUInt32(QDate(2024, 2, 29).toJulianDay()));
    CHECK(stamp.toUniversalDateTime() == utc);
    const OdTimeStamp now(OdTimeStamp::kInitUniversalTime);
    // Allows a minute, since the clock moves on between the two readings.
    CHECK(qAbs(now.toUniversalDateTime().msecsTo(QDateTime::currentDateTimeUtc())) < 60000);
}

TEST_CASE("header dates are stored without events or undo records")
{
    auto db = OdRxObjectImpl<OdDbDatabase>::createObject();
    struct Log : OdStaticRxObject<OdDbDatabaseReactor>
    {
        int events = 0;
        void headerSysVarWillChange(const OdDbDatabase*, const OdString&) override { ++events; }
    } log;
    db->addReactor(&log);
    CHECK(db->getTDUSRTIMER().isZero());
    CHECK(db->getUSRTIMER());
    const OdDbDate date(2460000, 5000);
    odDbSetTDUCREATE(db.get(), date);
    odDbSetTDUSRTIMER(db.get(), date);
    odDbSetTDINDWG(db.get(), OdDbDate(0, 90000));
    CHECK(db->getTDUCREATE() == date);
    CHECK(db->getTDUSRTIMER() == date);
    CHECK(db->getTDINDWG() == OdDbDate(0, 90000));
    CHECK(db->headerVar(OdString("TDUCREATE"))->restype() == 40);
    CHECK(log.events == 0);
    // An ordinary setter raises one event, which proves that the reactor was listening while the
    // count stayed at zero.
    db->setUSRTIMER(false);
    CHECK_FALSE(db->getUSRTIMER());
    CHECK(log.events == 1);
    // The log is destroyed before the database, so it is detached first.
    db->removeReactor(&log);
    CHECK_THROWS_AS(odDbSetTDUUPDATE(nullptr, date), OdError);
}
