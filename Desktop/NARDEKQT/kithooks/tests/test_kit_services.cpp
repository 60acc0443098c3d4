/*
 * Drives one CODASystemServices object per test case through file opening, warnings, the code
 * page, message texts and the user-break poll. Warnings and the code page are answered by whatever
 * services object a CKrTestServicesScope has installed, so the cases run the same call once with a
 * null scope and once with a recording one. File checks compare the kit's answers with what QFile
 * reads from a temporary directory. The translator, the environment variable and the event queue
 * belong to the whole process, so the cases that change them put them back before they end.
 */
#include "KrKitHooksTestServices.h"
#include "KrODAMessages.h"
#include "KrODASystemServices.h"
#include "KrTestSupport.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTranslator>
#include <atomic>
#include <doctest/doctest.h>
#include <thread>

namespace {
// The file is closed when the local QFile goes, so the bytes are on disk by the time the caller
// opens the path through the kit. A failed open ends the test case at REQUIRE.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file. Callers compare with
// text that is not empty, so both show as a failure.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST_CASE("kit files open through the kernel's buffer and report their times and sizes")
{
    OdStaticRxObject<CODASystemServices> services;
    // doctest runs the case anew for each subcase, so each one starts with its own directory and
    // an untouched a.dwg of ten bytes.
    QTemporaryDir dir;
    const QString existing = dir.filePath("a.dwg");
    writeFile(existing, "0123456789");

    SUBCASE("opening")
    {
        try {
            services.createFile(OdString(), Oda::kFileRead);
            // FAIL leaves by doctest's own exception, which the OdError handler does not catch, so
            // a call that wrongly succeeds is still reported.
            FAIL("an empty name must throw");
        } catch (const OdError& e) {
            CHECK(int(e.code()) == 51);
            CHECK(e.description() == "No filename");
        }
        try {
            services.createFile(OdString(dir.filePath("missing.dwg")), Oda::kFileRead);
            FAIL("a missing file must throw");
        } catch (const OdError& e) {
            CHECK(int(e.code()) == 48);
            CHECK(e.description() == "Can't open file");
        }
        OdStreamBufPtr in = services.createFile(OdString(existing), Oda::kFileRead);
        char bytes[4] = {};
        in->getBytes(bytes, 4);
        CHECK(QByteArray(bytes, 4) == "0123");

        OdStreamBufPtr out = services.createFile(OdString(dir.filePath("new.dwg")), Oda::kFileWrite,
                                                 Oda::kShareDenyReadWrite, Oda::kCreateAlways);
        out->putBytes("xy", 2);
        // Dropping the reference closes the stream, so that the two bytes are in the file before
        // it is read back.
        out.release();
        CHECK(readFile(dir.filePath("new.dwg")) == "xy");
    }
    SUBCASE("access asks without opening: writing is appending, never truncating")
    {
        const QString readOnly = dir.filePath("ro.dwg");
        writeFile(readOnly, "r");
        QFile::setPermissions(readOnly, QFile::ReadOwner);
        struct Row
        {
            QString path;
            OdUInt32 mode;
            bool allowed;
        };
        // Root may write whatever the permission bits say, so the answer expected for the
        // read-only file depends on the effective user. Mode 0 asks for neither reading nor
        // writing: true for a.dwg, false for an empty name.
        const Row rows[] = {
            {existing, Oda::kFileRead, true},
            {existing, Oda::kFileWrite, true},
            {existing, Oda::kFileRead | Oda::kFileWrite, true},
            {existing, 0, true},
            {readOnly, Oda::kFileRead, true},
            {readOnly, Oda::kFileWrite, ::geteuid() == 0},
            {dir.filePath("missing.dwg"), Oda::kFileWrite, false},
            {QString(), 0, false},
        };
        for (const Row& r : rows) {
            CAPTURE(r.path);
            CAPTURE(r.mode);
            CHECK(services.accessFile(OdString(r.path), r.mode) == r.allowed);
        }
        // Asking for write access by opening with truncation would have emptied the file here.
        CHECK(readFile(existing) == "0123456789");
    }
    SUBCASE("times and sizes")
    {
        const QString missing = dir.filePath("missing.dwg");
        CHECK(services.getFileCTime(OdString(missing)) == -1);
        CHECK(services.getFileMTime(OdString(missing)) == -1);
        CHECK(services.getFileSize(OdString(missing)) == -1);
        CHECK(services.getFileSize(OdString(existing)) == 10);

        QFile file(existing);
        // setFileTime needs an open file, and ReadWrite opens it without cutting its ten bytes.
        REQUIRE(file.open(QIODevice::ReadWrite));
        const QDateTime modified(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC);
        REQUIRE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        CHECK(services.getFileMTime(OdString(existing)) == modified.toSecsSinceEpoch());
        // The test sets no creation time, so it can ask for no more than a positive one.
        CHECK(services.getFileCTime(OdString(existing)) > 0);
        // Before 1970 there are no seconds to count: the unsigned "none".
        REQUIRE(file.setFileTime(QDateTime(QDate(1960, 1, 1), QTime(0, 0), Qt::UTC),
                                 QFileDevice::FileModificationTime));
        // 1960 lies 315619200 seconds before the epoch. The answer is 4294967295, the 32-bit form
        // of -1, and so differs from the plain -1 that a missing file gives.
        CHECK(services.getFileMTime(OdString(existing)) == 0xFFFFFFFFLL);
    }
}

TEST_CASE("kit warnings reach the command line once, edited, and on the GUI thread" * kKrRunnerOnly)
{
    OdStaticRxObject<CODASystemServices> kit;
    CKrTestServices services;
    {
        // Without system services nothing is written (and nothing fails).
        const CKrTestServicesScope none(nullptr);
        kit.warning(nullptr, OdString("lost"));
    }
    const CKrTestServicesScope scope(&services);

    struct Row
    {
        const char* group;
        const char* message;
        const char* written; // null: dropped
    };
    // "AcDb" is cut out and "AUDIT" becomes "CHECK" at each place they occur, with case respected:
    // "AcDbAcDb AUDIT AUDIT" leaves " CHECK CHECK", while "acdb Audit" stays. The dropped group is
    // matched with case too, as "fntsubst" gets through. A line feed ends what is written.
    const Row rows[] = {
        {nullptr, "AcDbLine failed AUDIT", "Line failed CHECK\n"},
        {"FNTSUBST", "font substituted", nullptr},
        {"fntsubst", "font substituted", "font substituted\n"},
        {"", "AcDbAcDb AUDIT AUDIT", " CHECK CHECK\n"},
        {"OTHER", "acdb Audit stay", "acdb Audit stay\n"},
    };
    for (const Row& r : rows) {
        CAPTURE(r.message);
        // Cleared for each row, so that a size of 1 means this warning was written once.
        services.messages.clear();
        kit.warning(r.group, OdString(r.message));
        if (!r.written) {
            CHECK(services.messages.isEmpty());
            continue;
        }
        REQUIRE(services.messages.size() == 1);
        CHECK(services.messages[0].text == QString::fromLatin1(r.written));
        CHECK(services.messages[0].onGuiThread);
    }

    SUBCASE("a worker's warning waits for the GUI thread, which goes on handling events")
    {
        services.messages.clear();
        std::atomic<bool> returned{false};
        // Starts at -1, so that a worker that never got past the warning is told apart from one
        // that found no message.
        std::atomic<int> writtenBeforeReturn{-1};
        std::thread worker([&] {
            kit.warning(nullptr, OdString("from a worker"));
            // Read on the worker straight after the call: 1 shows that the call came back after
            // the text was written, not merely after it was queued.
            writtenBeforeReturn = services.messageTexts().size();
            returned = true;
        });
        int delivered = 0;
        QObject receiver;
        // Joining here at once would hang, as the worker waits for this thread to write its text.
        // The loop keeps events running and posts one of its own per turn to show that they are
        // delivered meanwhile.
        while (!returned) {
            QMetaObject::invokeMethod(&receiver, [&] { ++delivered; }, Qt::QueuedConnection);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        worker.join();
        CHECK(writtenBeforeReturn == 1);
        REQUIRE(services.messages.size() == 1);
        CHECK(services.messages[0].text == "from a worker\n");
        CHECK(services.messages[0].onGuiThread);
        CHECK(delivered > 0);
    }
}

TEST_CASE("the system code page is the application's, 0 without it" * kKrRunnerOnly)
{
    OdStaticRxObject<CODASystemServices> kit;
    CKrTestServices services;
    services.codePage = 30;
    {
        const CKrTestServicesScope none(nullptr);
        CHECK(kit.systemCodePage() == 0);
    }
    const CKrTestServicesScope scope(&services);
    CHECK(kit.systemCodePage() == 30);
}

TEST_CASE("every kit code has its text, formatted over the arguments")
{
    OdStaticRxObject<CODASystemServices> kit;
    struct Row
    {
        OdUInt32 code;
        const char* text;
    };
    // An empty text and an unknown code are different answers: 150, 321 and 912 are known and say
    // nothing, while 913 and 5000 get the fallback that names the number.
    const Row plain[] = {
        {0, "No error"},
        {3, "Not implemented yet"},
        {48, "Can't open file"},
        {51, "No filename"},
        {275, "eGuidNoAddress"},
        {320, "Unsupported early DWG file version"},
        {451, "Tx application error"},
        {150, ""},
        {321, ""},
        {912, ""},
        {913, "Unknown message (code: 913)"},
        {5000, "Unknown message (code: 5000)"},
    };
    for (const Row& r : plain) {
        CAPTURE(r.code);
        CHECK(kit.formatMessage(r.code) == QString::fromLatin1(r.text));
    }
    CHECK(KrODAMessageCount() == 686);

    // With arguments: the conversions read them, "%1" and "%2" are text.
    CHECK(kit.formatMsg(899, u"x") == "Modeling operation error:\nx");
    CHECK(kit.formatMsg(567, u"Walls") == "Set to default layer \"Walls\"");
    CHECK(kit.formatMsg(527, u"dashed") == "LineStyle %1 has invalid name \"dashed\"");
    CHECK(kit.formatMsg(583) == "Not 1..255, %1, or %2");
    CHECK(kit.formatMsg(890, u"ORTHOMODE") == "Cannot set ORTHOMODE to that value.");
    // The address is padded to eight hexadecimal digits: 0xBEEF becomes 0000BEEF.
    CHECK(kit.formatMsg(790, u"Header", 0xBEEFu) == "Header address 0000BEEF");
    CHECK(kit.formatMsg(553, 0.5, 2.0) == "Not 0.5..2");
    // An argument the text has no conversion for is ignored.
    CHECK(kit.formatMsg(0, 42) == "No error");
    CHECK(kit.formatMsg(150, u"x").isEmpty());
    CHECK(kit.formatMsg(913, u"x") == "Unknown message (code: 913)");
}

namespace {
// A catalogue for the kit's context in which every text has a translation.
class CatalogueForTests : public QTranslator
{
public:
    // The base class calls itself empty while no file is loaded; the texts here come from code.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A null string tells Qt that there is no translation, and the source text is used.
        if (qstrcmp(context, "CODASystemServices") != 0)
            return QString();
        const QHash<QString, QString> table = {
            {"No error", "Kein Fehler"},
            {"eGuidNoAddress", "Keine GUID-Adresse"},
            {"Set to default layer \"%ls\"", "Auf Standardlayer \"%ls\" gesetzt"},
            {"Modeling operation error:\n%ls", "Modellierfehler:\n%ls"},
            // Conversions that differ from the English text's.
            {"Not %d..%d", "Nicht %ls..%ls"},
            {"Not %g", "Nicht %g %g"},
            {"LineStyle %1 has invalid name \"%ls\"", "Linientyp %1 hat den Namen \"%ls\" %2"},
        };
        return table.value(QString::fromUtf8(source));
    }
};
} // namespace

TEST_CASE("translations are used only where they read the English text's arguments" * kKrRunnerOnly)
{
    OdStaticRxObject<CODASystemServices> kit;
    CatalogueForTests catalogue;
    QCoreApplication::installTranslator(&catalogue);
    CHECK(kit.formatMessage(0) == "Kein Fehler");
    CHECK(kit.formatMsg(899, u"x") == "Modellierfehler:\nx");
    // The added "%2" does no harm: it is no conversion, so both texts still read one string.
    CHECK(kit.formatMsg(527, u"d") == "Linientyp %1 hat den Namen \"d\" %2");
    // Kept as they stand in every language.
    CHECK(kit.formatMessage(275) == "eGuidNoAddress");
    CHECK(kit.formatMsg(567, u"0") == "Set to default layer \"0\"");
    CHECK(kit.formatMessage(913) == "Unknown message (code: 913)");
    // Two integers are never read as strings, nor one number as two.
    CHECK(kit.formatMsg(552, 1, 8) == "Not 1..8");
    CHECK(kit.formatMsg(545, 2.5) == "Not 2.5");
    // Taken out before the last check, which wants the English text back, and before later test
    // cases run.
    QCoreApplication::removeTranslator(&catalogue);
    CHECK(kit.formatMessage(0) == "No error");
}

namespace {
// Counts what is really delivered, so a poll that swallows an event leaves its counter at 0.
struct KeyCounter : QObject
{
    int keys = 0;
    int presses = 0;
    int others = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++keys;
        else if (e->type() == QEvent::MouseButtonPress)
            ++presses;
        else if (e->type() == QEvent::User)
            ++others;
        return QObject::event(e);
    }
};

// The queue takes ownership of the event; nothing reaches the target until events are processed.
void postKey(QObject* target, int key)
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}
} // namespace

// The automated-test mode never polls.
TEST_CASE("the user-break poll takes keys and mouse buttons off the queue at most every 50 ms" *
          doctest::skip(qEnvironmentVariableIsSet("ATFINSTANCEID")) *
          doctest::description("the automated-test mode never polls"))
{
    OdStaticRxObject<CODASystemServices> services;
    KeyCounter target;

    postKey(&target, Qt::Key_A);
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    // Started before the first poll starts its own clock: while it shows
    // less than the interval after the second call, so did the poll's.
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    CHECK_FALSE(services.PollUserBreak());
    CHECK(target.keys == 0);   // taken off, not delivered
    CHECK(target.others == 1); // other events go on

    postKey(&target, Qt::Key_Escape);
    const bool soon = services.PollUserBreak();
    if (sinceFirst.elapsed() < CODASystemServices::kUserBreakPollMs)
        CHECK_FALSE(soon); // no poll so soon after the last
    if (soon)
        postKey(&target, Qt::Key_Escape); // a slow first poll let it run and take the key: once more
    // Forgets the time of the last poll, so that the next call looks at the queue without waiting
    // out the interval.
    services.ResetUserBreakPoll();
    CHECK(services.PollUserBreak());
    CHECK(target.keys == 0);

    // A click is taken off too; Control+C breaks only in the command window.
    QCoreApplication::postEvent(&target, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier));
    services.ResetUserBreakPoll();
    CHECK_FALSE(services.PollUserBreak());
    CHECK(target.presses == 0);

    qputenv("ATFINSTANCEID", "1");
    services.ResetUserBreakPoll();
    postKey(&target, Qt::Key_Escape);
    CHECK_FALSE(services.PollUserBreak());
    // The environment is shared by the whole process, so the variable must not outlast this case.
    qunsetenv("ATFINSTANCEID");
    // Runs what is still queued while the target is alive.
    QCoreApplication::processEvents();
}
