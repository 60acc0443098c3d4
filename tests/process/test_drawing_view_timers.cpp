// What a drawing's file keeps of the session it was edited in, seen from a
// running velmc: the view it was shown in (opened again on it, by this
// program and by any reader of the file's active viewport record) and the
// clocks (the user timer and the editing time), read at the command line
// and in the saved file, across waits on the system clock.
#include "KrChannelSession.h"
#include "KrProcessTestKit.h"
#include <QFile>
#include <QMap>
#include <QThread>
#include <csignal>
#include <doctest/doctest.h>

using namespace KrProcessTest;

namespace {
// The groups of a DXF file that follow the first line equal to `after`
// (a header variable such as "$VIEWCTR", or a record's name such as
// "*Active"), up to the next header variable or record: code -> value.
QMap<int, QString> dxfGroupsAfter(const QString& path, const QString& after)
{
    QFile file(path);
    QMap<int, QString> groups;
    if (!file.open(QIODevice::ReadOnly))
        return groups;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    int i = 0;
    while (i < lines.size() && lines[i].trimmed() != after)
        ++i;
    for (++i; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        if (code == 9 || code == 0)
            break;
        groups.insert(code, lines[i + 1].trimmed());
    }
    return groups;
}

// The real number that a LISP expression printed last.
double lispReal(ChannelSession& s, const QString& expression)
{
    s.run(expression);
    const QStringList lines = s.lastHistory().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        bool ok = false;
        const double value = it->trimmed().toDouble(&ok);
        if (ok)
            return value;
    }
    FAIL("no number shown for " << expression.toStdString() << ":\n" << s.lastHistory().toStdString());
    return 0.0;
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// One day in the drawing's date values.
constexpr double kSecond = 1.0 / 86400.0;
} // namespace

TEST_CASE("a drawing saved, closed and opened again shows the view it was saved with: the file's $VIEWCTR, "
          "$VIEWSIZE and active viewport record hold it; a file of another program opens on its active viewport")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString path = s.folders.path(QStringLiteral("view.dxf"));
    s.run(QStringLiteral("LINE;100,100;200,150;;ZOOM;C;120,110;300;"));
    s.run(QStringLiteral("SAVEAS;") + path + QLatin1Char(';'));
    REQUIRE(QFile::exists(path));
    const QMap<int, QString> center = dxfGroupsAfter(path, QStringLiteral("$VIEWCTR"));
    CHECK(center.value(10).toDouble() == doctest::Approx(120.0));
    CHECK(center.value(20).toDouble() == doctest::Approx(110.0));
    CHECK(dxfGroupsAfter(path, QStringLiteral("$VIEWSIZE")).value(40).toDouble() == doctest::Approx(300.0));
    // The record's centre is measured from its target (the origin here).
    const QMap<int, QString> active = dxfGroupsAfter(path, QStringLiteral("*Active"));
    CHECK(active.value(12).toDouble() == doctest::Approx(120.0));
    CHECK(active.value(22).toDouble() == doctest::Approx(110.0));
    CHECK(active.value(40).toDouble() == doctest::Approx(300.0));
    CHECK(active.value(17, QStringLiteral("0")).toDouble() == doctest::Approx(0.0));

    // Opened again (a copy, beside the drawing still open).
    const QString again = s.folders.path(QStringLiteral("view-again.dxf"));
    REQUIRE(QFile::copy(path, again));
    s.run(QStringLiteral("OPEN;") + again + QLatin1Char(';'));
    CHECK(s.openDrawing() == QStringLiteral("view-again.dxf"));
    s.run(QStringLiteral("(getvar \"VIEWCTR\")"));
    CHECK(s.lastHistory().contains(QStringLiteral("(120.0 110.0 0.0)")));
    CHECK(lispReal(s, QStringLiteral("(getvar \"VIEWSIZE\")")) == doctest::Approx(300.0));

    // Another program's file: its active viewport looks at 50,60, 40 high.
    const QString other = s.folders.path(QStringLiteral("other.dxf"));
    writeText(other, "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
                     "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nVPORT\n70\n1\n"
                     "0\nVPORT\n2\n*Active\n70\n0\n10\n0.0\n20\n0.0\n11\n1.0\n21\n1.0\n12\n50.0\n22\n60.0\n"
                     "40\n40.0\n41\n1.5\n0\nENDTAB\n0\nENDSEC\n"
                     "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n500.0\n21\n500.0\n31\n0.0\n"
                     "0\nENDSEC\n0\nEOF\n");
    s.run(QStringLiteral("OPEN;") + other + QLatin1Char(';'));
    CHECK(s.openDrawing() == QStringLiteral("other.dxf"));
    s.run(QStringLiteral("(getvar \"VIEWCTR\")"));
    CHECK(s.lastHistory().contains(QStringLiteral("(50.0 60.0 0.0)")));
    CHECK(lispReal(s, QStringLiteral("(getvar \"VIEWSIZE\")")) == doctest::Approx(40.0));
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}

TEST_CASE("the user timer and the editing time run with the system clock in a new drawing, after a save and in a "
          "drawing another program wrote; TDINDWG never goes back when USRTIMER stops and starts again, and the file "
          "keeps the times that ran, not dates")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    // A new drawing: both start near zero and grow with the clock.
    const double timer0 = lispReal(s, QStringLiteral("(getvar \"TDUSRTIMER\")"));
    const double edit0 = lispReal(s, QStringLiteral("(getvar \"TDINDWG\")"));
    CHECK(timer0 >= 0.0);
    CHECK(timer0 < 120 * kSecond);
    CHECK(edit0 >= 0.0);
    CHECK(edit0 < 120 * kSecond);
    s.run(QStringLiteral("USRTIMER;0;"));
    const double editStopped = lispReal(s, QStringLiteral("(getvar \"TDINDWG\")"));
    QThread::msleep(2500);
    s.run(QStringLiteral("USRTIMER;1;"));
    const double editRestarted = lispReal(s, QStringLiteral("(getvar \"TDINDWG\")"));
    const double timer1 = lispReal(s, QStringLiteral("(getvar \"TDUSRTIMER\")"));
    // 2.5 s passed while editing went on.
    CHECK(editRestarted - editStopped >= 2.4 * kSecond);
    CHECK(editRestarted - editStopped < 60 * kSecond);
    CHECK(timer1 >= 0.0);
    CHECK(timer1 < 120 * kSecond);

    const QString path = s.folders.path(QStringLiteral("times.dxf"));
    s.run(QStringLiteral("LINE;0,0;10,0;;SAVEAS;") + path + QLatin1Char(';'));
    REQUIRE(QFile::exists(path));
    const double fileTimer = dxfGroupsAfter(path, QStringLiteral("$TDUSRTIMER")).value(40).toDouble();
    const double fileEdit = dxfGroupsAfter(path, QStringLiteral("$TDINDWG")).value(40).toDouble();
    CHECK(fileTimer >= 0.0);
    CHECK(fileTimer < 120 * kSecond);
    CHECK(fileEdit >= editRestarted);
    CHECK(fileEdit < editRestarted + 60 * kSecond);
    // After the save the editing time goes on from what was stored, once.
    QThread::msleep(1500);
    const double editAfterSave = lispReal(s, QStringLiteral("(getvar \"TDINDWG\")"));
    CHECK(editAfterSave - fileEdit >= 1.4 * kSecond);
    CHECK(editAfterSave - fileEdit < 30 * kSecond);

    // Opened again: the user timer restarts, the editing time goes on from the
    // file's.
    const QString again = s.folders.path(QStringLiteral("times-again.dxf"));
    REQUIRE(QFile::copy(path, again));
    s.run(QStringLiteral("OPEN;") + again + QLatin1Char(';'));
    CHECK(s.openDrawing() == QStringLiteral("times-again.dxf"));
    const double reopenedTimer = lispReal(s, QStringLiteral("(getvar \"TDUSRTIMER\")"));
    const double reopenedEdit = lispReal(s, QStringLiteral("(getvar \"TDINDWG\")"));
    CHECK(reopenedTimer >= 0.0);
    CHECK(reopenedTimer < 120 * kSecond);
    CHECK(reopenedEdit >= fileEdit);
    CHECK(reopenedEdit < fileEdit + 60 * kSecond);

    // Another program's drawing that was edited for two days and timed for
    // half of one.
    const QString other = s.folders.path(QStringLiteral("other.dxf"));
    writeText(other, "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$TDINDWG\n40\n2.0\n9\n$TDUSRTIMER\n40\n0.5\n"
                     "9\n$USRTIMER\n70\n1\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    s.run(QStringLiteral("OPEN;") + other + QLatin1Char(';'));
    CHECK(s.openDrawing() == QStringLiteral("other.dxf"));
    const double otherTimer = lispReal(s, QStringLiteral("(getvar \"TDUSRTIMER\")"));
    const double otherEdit = lispReal(s, QStringLiteral("(getvar \"TDINDWG\")"));
    CHECK(otherTimer >= 0.0);
    CHECK(otherTimer < 120 * kSecond);
    CHECK(otherEdit >= 2.0);
    CHECK(otherEdit < 2.0 + 60 * kSecond);
    QThread::msleep(1500);
    CHECK(lispReal(s, QStringLiteral("(getvar \"TDINDWG\")")) - otherEdit >= 1.4 * kSecond);
    CHECK(lispReal(s, QStringLiteral("(getvar \"TDUSRTIMER\")")) - otherTimer >= 1.4 * kSecond);
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
}
