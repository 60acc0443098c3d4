// A running velmc takes a command through its command channel and runs it
// through the input pump and the command parser like typed input.
#include "KrChannelSession.h"
#include "KrProcessTestKit.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <pwd.h>
#include <unistd.h>
#include <doctest/doctest.h>

using namespace KrProcessTest;


// Two texts go through the same channel and differ only in the number sent with them. Both sends
// must report success, so the proof of what ran comes from the log, the transcript and the
// history, not from the sender's result.
TEST_CASE("an enabled command channel runs a command sent by the same user")
{
    Folders folders;
    EnableCommandChannel(folders, QStringLiteral("a"));
    Velmc velmc(folders, QStringLiteral("a"), {});
    REQUIRE(velmc.started());
    // The newline in the searched text makes the wait end only when the record has been written to
    // its end, and no text is sent before that.
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());

    CHECK(SendCommand(folders, QStringLiteral("a"), QStringLiteral("FOO")));
    // A hand-over text, never a command.
    CHECK(SendCommand(folders, QStringLiteral("a"), QStringLiteral("BAR"), 0xBAD0BAD0u));
    // Each answer came after the message was handled; the command itself
    // runs from the input pump.
    CHECK_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Unrecognized command FOO")),
                  velmc.report());
    velmc.signal(SIGTERM);
    velmc.finish();

    // The log is read after the process has ended, so a BAR that was handled late would still be
    // found by the checks that it is absent.
    const QString log = velmc.log();
    CHECK(log.contains(QStringLiteral("Command channel: FOO")));
    CHECK_FALSE(log.contains(QStringLiteral("Command channel: BAR")));
    CHECK_FALSE(folders.sessionFile(QStringLiteral("a"), kTranscriptFile).contains(QStringLiteral("BAR")));
    // The session's history keeps the command records, each with its
    // document's id and a time stamp: FOO named no command.
    const QString records = folders.sessionFile(QStringLiteral("a"), QStringLiteral("history.txt"));
    CAPTURE(records.toStdString());
    // MultilineOption lets ^ and $ match at each line of the history; without it the whole file
    // would have to be this one record. The braces are checked for their characters only: "[3]
    // {10:15} FOO" would match, "[3] {} FOO" would not.
    CHECK(records.contains(QRegularExpression(QStringLiteral("^\\[[0-9]+\\] \\{[0-9: -]+\\} FOO$"),
                                              QRegularExpression::MultilineOption)));
    CHECK_FALSE(records.contains(QStringLiteral("BAR")));
}

TEST_CASE("the command channel is off unless the debug settings turn it on, and runs the first cbData - 1 bytes "
          "of a message, up to a zero")
{
    // doctest enters the test case once for each subcase, so each has its own folders and its own
    // velmc.
    SUBCASE("off by default: a text is taken by nobody and runs nowhere")
    {
        Folders folders;
        QDir().mkpath(folders.appData(QStringLiteral("a")));
        QFile settings(folders.appData(QStringLiteral("a")) + QStringLiteral("/debug_settings.ini"));
        REQUIRE(settings.open(QIODevice::WriteOnly));
        // The file names one setting and says nothing of the channel, so the channel's default is
        // what this run shows. It must be written before velmc starts.
        settings.write("commandtranscript=1\n");
        // Closing flushes QFile's buffer; until then the text may not be on disk for the other
        // process to read.
        settings.close();
        Velmc velmc(folders, QStringLiteral("a"), {});
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        // Delivered (the window answers), not run.
        CHECK(SendCommand(folders, QStringLiteral("a"), QStringLiteral("KROFF")));
        // This record shows that the message did arrive, so the missing KROFF below means it was
        // ignored, not that it was still on its way.
        CHECK_MESSAGE(velmc.waitForLog(QStringLiteral("Command channel is disabled; message ignored")), velmc.report());
        velmc.signal(SIGTERM);
        CHECK(velmc.finish() == 0);
        CHECK_FALSE(velmc.log().contains(QStringLiteral("Command channel: KROFF")));
        CHECK_FALSE(folders.sessionFile(QStringLiteral("a"), kTranscriptFile).contains(QStringLiteral("KROFF")));
    }
    SUBCASE("on: the byte count counts the terminating zero")
    {
        Folders folders;
        EnableCommandChannel(folders, QStringLiteral("a"));
        Velmc velmc(folders, QStringLiteral("a"), {});
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        const QString a = QStringLiteral("a");
        // One byte (only the zero) and no bytes: nothing to run.
        CHECK(SendCopyData(folders, a, QByteArray("\0", 1)));
        // An empty message needs its own case: a count of 0 less 1 is no length, and in unsigned
        // arithmetic it would wrap to a huge one.
        CHECK(SendCopyData(folders, a, QByteArray()));
        // A sender that does not count the zero loses its last character;
        // what follows a zero is not read.
        CHECK(SendCopyData(folders, a, QByteArray("KRLINE")));
        // The size is given because a QByteArray made from the bare literal would stop at the
        // zero. Here 8 letters, the zero and "xx" make 11 bytes; less one leaves 10, and the cut
        // at the zero leaves KRCIRCLE. KRLINE above has 6 bytes, so 5 remain: KRLIN.
        CHECK(SendCopyData(folders, a, QByteArray("KRCIRCLE\0xx", 11)));
        // KRMARK goes last as a marker: texts run in order, so once its answer shows, the earlier
        // ones have had their turn.
        CHECK(SendCommand(folders, a, QStringLiteral("KRMARK")));
        REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Unrecognized command KRMARK")),
                        velmc.report());
        const QString transcript = folders.sessionFile(a, kTranscriptFile);
        CAPTURE(transcript.toStdString());
        // The full stop is part of the match: without it, "Unrecognized command KRLINE" would pass
        // too.
        CHECK(transcript.contains(QStringLiteral("Unrecognized command KRLIN.")));
        CHECK(transcript.contains(QStringLiteral("Unrecognized command KRCIRCLE.")));
        CHECK_FALSE(transcript.contains(QStringLiteral("KRLINE")));
        CHECK_FALSE(transcript.contains(QStringLiteral("xx")));
        // Three texts ran, in their order.
        const QStringList ran = velmc.log().split(QLatin1Char('\n')).filter(QStringLiteral("| Command channel: "));
        // Five messages were sent, but the one-byte and the empty one must leave no record.
        // REQUIRE stops here on another count, before the indexes below could run past the list.
        REQUIRE(ran.size() == 3);
        CHECK(ran[0].endsWith(QStringLiteral("Command channel: KRLIN")));
        CHECK(ran[1].endsWith(QStringLiteral("Command channel: KRCIRCLE")));
        CHECK(ran[2].endsWith(QStringLiteral("Command channel: KRMARK")));
        velmc.signal(SIGTERM);
        CHECK(velmc.finish() == 0);
    }
}

TEST_CASE("a drawing opened at the start is a log record; its header variables are asked for and set by name, "
          "read-only ones shown")
{
    Folders folders;
    EnableCommandChannel(folders, QStringLiteral("a"));
    const QString drawing = folders.path(QStringLiteral("site.dxf"));
    {
        // The block's end destroys the QFile and so closes it, which puts the whole drawing on
        // disk before velmc opens it.
        QFile file(drawing);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n9\n$LTSCALE\n40\n3.0\n0\nENDSEC\n"
                   "0\nSECTION\n2\nENTITIES\n"
                   "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                   "0\nLINE\n8\n0\n10\n1\n20\n1\n30\n0\n11\n2\n21\n0\n31\n0\n"
                   "0\nENDSEC\n0\nEOF\n");
    }
    Velmc velmc(folders, QStringLiteral("a"), {drawing});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("Opened drawing \"")), velmc.report());
    const QStringList opened = velmc.log().split(QLatin1Char('\n')).filter(QStringLiteral("Opened drawing \""));
    REQUIRE(opened.size() == 1);
    CHECK(opened[0].contains(QStringLiteral("site.dxf\": version AC1032, ")));
    // The object count must start with 1 to 9, so a drawing read as empty fails, while the time
    // may be 0 ms.
    CHECK(opened[0].contains(QRegularExpression(QStringLiteral(", [1-9][0-9]* objects, [0-9]+ ms$"))));
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());

    // A command's answers come in the same text: the channel hands each
    // text over whole, and its sender waits for it to be done.
    // The last one ends the line of the one before it in the history.
    for (const char* typed : {"LTSCALE;2.5;", "LTSCALE;2.5;", "DBMOD", "DWGNAME", "KRNOSUCH"})
        CHECK(SendCommand(folders, QStringLiteral("a"), QString::fromLatin1(typed)));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile,
                                             QStringLiteral("Unrecognized command KRNOSUCH")),
                    velmc.report());
    const QString history = folders.sessionFile(QStringLiteral("a"), kTranscriptFile);
    CAPTURE(history.toStdString());
    // The drawing's value, then the value set.
    CHECK(history.contains(QStringLiteral("Enter new value for LTSCALE <3>: ")));
    // LTSCALE is sent twice for this check: the first prompt can offer only the file's 3, the
    // second offers what the first one stored.
    CHECK(history.contains(QStringLiteral("Enter new value for LTSCALE <2.5>: ")));
    // The change marks the drawing changed (its header: bit 4).
    const QRegularExpressionMatch dbmod =
        QRegularExpression(QStringLiteral("DBMOD = ([0-9]+) \\(read only\\)")).match(history);
    REQUIRE(dbmod.hasMatch());
    // Only this bit is tested, since others may be set as well: 5 passes (5 & 4 is 4), 1 fails.
    CHECK((dbmod.captured(1).toInt() & 4) == 4);
    CHECK(history.contains(QStringLiteral("DWGNAME = \"site.dxf\" (read only)")));
    // A prompt here would also take the next text sent as its answer, instead of letting it run as
    // a command.
    CHECK_FALSE(history.contains(QStringLiteral("Enter new value for DWGNAME")));
    CHECK_FALSE(history.contains(QStringLiteral("Enter new value for DBMOD")));
    velmc.signal(SIGTERM);
    velmc.finish();
}

TEST_CASE("MTEXTED takes any name, typed at the command line and from LISP, and reads it back as written")
{
    ChannelSession s;
    s.run(QStringLiteral("MTEXTED;TestEd;"));
    CHECK_FALSE(s.lastHistory().contains(QStringLiteral("Cannot set MTEXTED")));
    s.run(QStringLiteral("(getvar \"MTEXTED\")"));
    CHECK(s.lastHistory().contains(QStringLiteral("\n\"TestEd\"\n")));
    s.run(QStringLiteral("(setvar \"MTEXTED\" \"Other Ed\")"));
    s.run(QStringLiteral("(getvar \"MTEXTED\")"));
    CAPTURE(s.history().toStdString());
    // The newlines around the value demand a line of its own, so an echoed setvar call, with a
    // space before the name, cannot match.
    CHECK(s.lastHistory().contains(QStringLiteral("\n\"Other Ed\"\n")));
}

TEST_CASE("a new drawing's dates, the user's name and the view are real values read by name: DATE and CDATE are "
          "now, TDCREATE is when the drawing was made, LOGINNAME the user, VIEWDIR the plan view's direction, "
          "CANNOSCALEVALUE 1:1")
{
    ChannelSession s;
    const QDateTime before = QDateTime::currentDateTime();
    // One expression reads all seven values, so they belong to nearly the same moment. princ
    // prints strings without quotes, so the result starts with "(@@ ", while the echoed input has
    // the marks in quotes and cannot match the pattern.
    s.run(QStringLiteral("(princ (list \"@@\" (getvar \"DATE\") (getvar \"CDATE\") (getvar \"TDCREATE\") "
                         "(getvar \"LOGINNAME\") (getvar \"VIEWDIR\") (getvar \"CANNOSCALEVALUE\") "
                         "(getvar \"VIEWTWIST\") \"@@\"))"));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\(@@ ([0-9.]+) ([0-9.]+) ([0-9.]+) (\\S+) \\(([-0-9. ]+)\\) ([-0-9.e]+) "
                                          "([-0-9.e]+) @@\\)"))
            .match(s.lastHistory());
    CAPTURE(s.lastHistory().toStdString());
    REQUIRE(m.hasMatch());
    // Local time as a day number and the day's fraction since midnight, a
    // few seconds apart at most.
    const double now = double(before.date().toJulianDay()) + before.time().msecsSinceStartOfDay() / 86400000.0;
    const double date = m.captured(1).toDouble();
    // The unit is a day, so 60.0 / 86400.0 is one minute; noon would be a fraction of 0.5.
    // TDCREATE gets five minutes, as the drawing was made before the clock was read here.
    CHECK(std::abs(date - now) < 60.0 / 86400.0);
    CHECK(std::abs(m.captured(3).toDouble() - now) < 300.0 / 86400.0);
    CHECK(m.captured(3).toDouble() <= date);
    // CDATE is the same moment as YYYYMMDD.HHMMSS.
    const QString cdate = m.captured(2);
    CHECK(cdate.left(8) == before.date().toString(QStringLiteral("yyyyMMdd")));
    // The date takes indexes 0 to 7 and the point index 8, so the hour starts at 9 and the minute
    // at 11: ".142530" gives 14 * 60 + 25 = 865. One minute of difference is allowed because the
    // clock may move on between the two readings.
    CHECK(std::abs(cdate.mid(9, 2).toInt() * 60 + cdate.mid(11, 2).toInt() -
                   (before.time().hour() * 60 + before.time().minute())) <= 1);
    // getpwuid returns null when the user has no entry, and otherwise a pointer to storage the C
    // library owns, which must not be freed.
    const passwd* user = ::getpwuid(::geteuid());
    REQUIRE(user);
    CHECK(m.captured(4) == QString::fromLocal8Bit(user->pw_name));
    // This compares text, so the order, the count of three and the printed form "0.0" must all
    // match; the two checks below compare numbers and accept any spelling.
    CHECK(m.captured(5).split(QLatin1Char(' ')) == QStringList({"0.0", "0.0", "1.0"}));
    CHECK(m.captured(6).toDouble() == 1.0);
    CHECK(m.captured(7).toDouble() == 0.0);
}
