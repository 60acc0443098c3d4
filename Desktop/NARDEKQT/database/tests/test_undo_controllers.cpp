/*
 * Tests two stores of undo records behind the same push and pop calls. One keeps records in memory
 * within a byte budget and moves them to a checksummed spill file when a new one does not fit; the
 * other saves and loads its records as numbered .und files. The helpers push bytes with a tag, pop
 * them newest first, and turn a failed pop into its error code. Many expected counts follow from
 * smallLimits and the entry sizes, so a change in the accounting or file layout must be carried
 * through them. The loss reporter and the class registry are shared state that the tests set and
 * clear again.
 */
#include "KrDatabaseImpl.h"
#include "KrDatabaseModule.h"
#include "KrUndoControllerImpl.h"
#include "KrKitExtensions.h"
#include "KrTestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <doctest/doctest.h>

namespace {
// Catches what the controllers report while it lives.
struct LossReports
{
    QStringList messages;
    LossReports()
    {
        // The reporter holds this object's address, so the object must stay in place and outlive
        // the controllers it listens to. Tests declare it before them, which makes them go first.
        KrSetUndoLossReporter([this](const CKrString& message) { messages << QString(message); });
    }
    // Leaves an empty reporter, not an earlier one: with two LossReports alive, the end of either
    // stops the reports to both.
    ~LossReports() { KrSetUndoLossReporter({}); }
};

void push(OdDbUndoController& controller, const QByteArray& bytes, OdUInt32 tag)
{
    auto source = OdFlatMemStream::createNew(bytes);
    controller.PushRecord(source.get(), OdUInt32(bytes.size()), tag);
}

QPair<OdUInt32, QByteArray> pop(OdDbUndoController& controller)
{
    auto out = OdFlatMemStream::createNew();
    const OdUInt32 tag = controller.PopRecord(out.get());
    return qMakePair(tag, out->data());
}

// Gives the code of the OdError a pop throws, or 0 when the pop succeeds; in that case the record
// has left the controller and its content is dropped.
int popError(OdDbUndoController& controller)
{
    try {
        pop(controller);
    } catch (const OdError& e) {
        return e.code();
    }
    return 0;
}

QList<OdUInt32> walk(const OdDbUndoController& controller)
{
    QList<OdUInt32> tags;
    OdRxIteratorPtr it = controller.NewRecordIterator();
    REQUIRE(it);
    // A new iterator already stands on its first record, so done() decides about that one and
    // next() about those after it. Once at the end, next() must stay false and not start over.
    for (bool more = !it->done(); more; more = it->next())
        tags << OdDbUndoControllerRecord::cast(it->object().get())->tag();
    CHECK(it->done());
    CHECK_FALSE(it->next());
    return tags;
}

QByteArray bytesOf(int size, char fill)
{
    return QByteArray(size, fill);
}

// A stream that says it is long but has nothing to give.
struct EndlessSource : OdStreamBuf
{
    // Claims slightly more than the 0xFFFFFFF0 bytes the test asks for, so the refusal cannot come
    // from a source that is too short.
    OdUInt64 length() override { return 0xFFFFFFFFull; }
    OdUInt64 tell() override { return 0; }
    OdUInt64 seek(OdInt64, OdDb::FilerSeekType) override { return 0; }
    void getBytes(void*, OdUInt32) override { FAIL("a refused record must not be read"); }
    void putBytes(const void*, OdUInt32) override {}
};

// The spill file: its mark, then per record of 10 bytes (14 with the tag)
// an entry of the record, its checksum and its length.
constexpr qint64 kMarkSize = 8;
// 22 bytes per entry. The length stands last, so an entry can be located from the end of the file,
// where the newest one is.
constexpr qint64 kEntrySize = 14 + 4 + 4;

// Budget of two records of 10 bytes (14 with the tag).
CKrUndoControllerImpl::Limits smallLimits()
{
    CKrUndoControllerImpl::Limits limits;
    // The limit is 206. With one record held the account is 190, and 190 + 14 = 204 fits; with two
    // it is 244, and 258 does not. So the third push of 10 bytes spills the two before it and the
    // fifth the next two: after six pushes four records are in the file and two in memory.
    limits.byteBudget = 136 + 2 * 14 + 40 + 2; // the test adds 14 to the account of 136 + 54 per record
    return limits;
}
} // namespace

TEST_CASE("the budget controller: empty, tagged records, the walk newest first and pops in reverse")
{
    auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
    CHECK_FALSE(controller->HasRecords());
    CHECK(controller->GetRecordCount() == 0);
    CHECK(controller->GetUsedBytes() == 136);
    CHECK(controller->GetRecordData(0).empty());
    CHECK(walk(*controller).isEmpty());
    CHECK(popError(*controller) == 46);

    auto source = OdFlatMemStream::createNew(QByteArray("abcdef"));
    // Reading begins at the stream's current position: past the 'a', three bytes give "bcd".
    source->seek(1, OdDb::kSeekFromStart);
    controller->PushRecord(source.get(), 3, 'A');
    push(*controller, "", 'B');
    push(*controller, "xyz", 'C');
    // A record costs its bytes, 4 for the tag and 40 on top, so the empty record 'B' still costs
    // 44.
    CHECK(controller->GetUsedBytes() == 136 + (7 + 40) + (4 + 40) + (7 + 40));
    // Index 0 is the newest record, which puts 'B' at 1 and 'A' at 2. The tag leads the data, low
    // byte first.
    CHECK(controller->GetRecordData(1) == OdArray<OdUInt8>{'B', 0, 0, 0});
    CHECK(controller->GetRecordData(2) == OdArray<OdUInt8>{'A', 0, 0, 0, 'b', 'c', 'd'});
    CHECK(walk(*controller) == QList<OdUInt32>({'C', 'B', 'A'}));
    // A walk made before a change keeps what it saw.
    OdRxIteratorPtr before = controller->NewRecordIterator();
    CHECK(pop(*controller) == qMakePair(OdUInt32('C'), QByteArray("xyz")));
    CHECK(OdDbUndoControllerRecord::cast(before->object().get())->tag() == 'C');
    CHECK(pop(*controller).first == 'B');
    CHECK(pop(*controller) == qMakePair(OdUInt32('A'), QByteArray("bcd")));
    CHECK(controller->GetUsedBytes() == 136);
    try {
        // The walk stands on 'C'; two steps reach 'B' and 'A', both popped by now, and the third
        // ends it. FAIL throws a type of its own, so the catch below does not mistake it for the
        // expected error.
        before->next();
        before->next();
        CHECK_FALSE(before->next());
        before->object();
        FAIL("a finished walk has no record");
    } catch (const OdError& e) {
        CHECK(e.code() == eIteratorDone);
    }
}

TEST_CASE("the budget controller spills to its file and reads back in exact reverse order")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    LossReports reports;
    auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject(smallLimits(), dir.path());
    QList<QByteArray> pushed;
    for (int i = 0; i < 7; ++i) {
        pushed << bytesOf(10, char('a' + i));
        push(*controller, pushed.last(), OdUInt32(100 + i));
    }
    const QString spill = controller->GetSpillFileName();
    REQUIRE_FALSE(spill.isEmpty());
    CHECK(QFileInfo(spill).dir() == QDir(dir.path()));
    CHECK(spill.endsWith(".und"));
    CHECK(controller->GetRecordCount() < 7);
    CHECK(controller->GetSpilledCount() == OdInt32(7 - controller->GetRecordCount()));
    // The check before a push leaves out the 40 bytes of overhead, so the account can pass the
    // limit by less than one record: two records make 244 against 206.
    CHECK(controller->GetUsedBytes() <= smallLimits().byteBudget + 54);
    CHECK(walk(*controller).size() == 7);

    // A record over the budget spills everything and stays in memory.
    push(*controller, bytesOf(300, 'Z'), 999);
    CHECK(controller->GetRecordCount() == 1);
    pushed << bytesOf(300, 'Z');

    for (int i = pushed.size() - 1; i >= 0; --i) {
        CAPTURE(i);
        REQUIRE(controller->HasRecords());
        const auto record = pop(*controller);
        CHECK(record.first == OdUInt32(i == 7 ? 999 : 100 + i));
        CHECK(record.second == pushed[i]);
    }
    CHECK_FALSE(controller->HasRecords());
    // Read-back cuts the entries it has taken off the file, while the file itself stays as long as
    // the controller uses it.
    CHECK(QFileInfo(spill).size() == kMarkSize); // the mark alone
    CHECK(controller->GetUsedBytes() == 136);
    CHECK(reports.messages.isEmpty());

    // Clearing after a spill removes the file and leaves a new controller.
    for (int i = 0; i < 5; ++i)
        push(*controller, bytesOf(10, 'q'), 1);
    REQUIRE(QFile::exists(controller->GetSpillFileName()));
    const QString second = controller->GetSpillFileName();
    controller->ClearRecords();
    CHECK_FALSE(QFile::exists(second));
    CHECK_FALSE(controller->HasRecords());
    CHECK(controller->GetUsedBytes() == 136);
    CHECK(walk(*controller).isEmpty());

    // Destruction takes the file too.
    push(*controller, bytesOf(10, 'r'), 1);
    push(*controller, bytesOf(10, 's'), 1);
    // The third push is what makes the file: two records still fit in memory.
    push(*controller, bytesOf(10, 't'), 1);
    const QString third = controller->GetSpillFileName();
    REQUIRE(QFile::exists(third));
    // On an OdSmartPtr, release() drops the reference; this was the only one, so the controller is
    // destroyed here.
    controller.release();
    CHECK_FALSE(QFile::exists(third));
}

TEST_CASE("a read-back brings back no more than its limit, and always at least one record")
{
    QTemporaryDir dir;
    CKrUndoControllerImpl::Limits limits = smallLimits();
    limits.readBackLimit = 2 * 54; // two records of 10 bytes per read-back
    auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject(limits, dir.path());
    for (int i = 0; i < 6; ++i)
        push(*controller, bytesOf(10, char('a' + i)), OdUInt32(i));
    // 204 more bytes do not fit beside the two records in memory, so these join the four already
    // spilled.
    push(*controller, bytesOf(200, 'x'), 6); // spills all six
    REQUIRE(controller->GetSpilledCount() == 6);
    CHECK(pop(*controller).first == 6);
    // Memory is empty now, so this pop reads records 5 and 4 back, returns 5 and leaves 4 in
    // memory.
    CHECK(pop(*controller).first == 5);
    CHECK(controller->GetRecordCount() == 1); // two came back
    CHECK(controller->GetSpilledCount() == 4);
    CHECK(QFileInfo(controller->GetSpillFileName()).size() == kMarkSize + 4 * kEntrySize);
    // The tag is unsigned and would wrap below 0, hence the break inside the body in place of a
    // loop condition.
    for (OdUInt32 tag = 4;; --tag) {
        CHECK(pop(*controller).first == tag);
        if (tag == 0)
            break;
    }
    CHECK_FALSE(controller->HasRecords());

    // A single record larger than the limit still comes back.
    limits.readBackLimit = 10;
    // Each record here counts 144 against a read-back limit of 10. Holding strictly to the limit
    // would bring back nothing and leave the spilled records out of reach.
    auto small = OdRxObjectImpl<CKrUndoControllerImpl>::createObject(limits, dir.path());
    push(*small, bytesOf(100, 'p'), 1);
    push(*small, bytesOf(100, 'q'), 2);
    push(*small, bytesOf(100, 'r'), 3);
    for (OdUInt32 tag = 3; tag >= 1; --tag)
        CHECK(pop(*small).first == tag);
}

TEST_CASE("undo data that cannot be kept is reported and the history cleared, never replayed wrong")
{
    QTemporaryDir dir;
    LossReports reports;
    SUBCASE("a record too large for memory and for a read-back")
    {
        auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
        push(*controller, "old", 1);
        OdStaticRxObject<EndlessSource> huge;
        // The size fits in 32 bits, but with 44 bytes of tag and overhead the sum would wrap to
        // 28, and a check done in 32 bits would see a tiny record.
        controller->PushRecord(&huge, 0xFFFFFFF0u, 2);
        // The older record goes too: undoing it with the lost one missing would skip a step.
        CHECK_FALSE(controller->HasRecords());
        CHECK(walk(*controller).isEmpty());
        REQUIRE(reports.messages.size() == 1);
        CHECK(reports.messages[0].contains("too large"));
        // Recording goes on afresh.
        push(*controller, "new", 3);
        CHECK(pop(*controller).first == 3);
    }
    SUBCASE("a spill folder that cannot hold files")
    {
        QFile blocker(dir.filePath("file"));
        REQUIRE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The path leads through a plain file, so no folder can be made there, and the first
        // spill, at the third push, fails.
        auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject(smallLimits(), dir.filePath("file/sub"));
        for (int i = 0; i < 3; ++i)
            push(*controller, bytesOf(10, char('a' + i)), OdUInt32(i));
        REQUIRE(reports.messages.size() == 1);
        CHECK(reports.messages[0].contains("could not be made"));
        // The two records before the failed spill are gone; the third begins
        // the new history.
        CHECK(walk(*controller) == QList<OdUInt32>({2}));
        CHECK(pop(*controller).second == bytesOf(10, 'c'));
        CHECK_FALSE(controller->HasRecords());
        CHECK(popError(*controller) == 46);
    }
    SUBCASE("a spill file damaged before the read-back")
    {
        auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject(smallLimits(), dir.path());
        for (int i = 0; i < 4; ++i)
            push(*controller, bytesOf(10, char('a' + i)), OdUInt32(i));
        REQUIRE(controller->GetSpilledCount() > 0);
        QFile spill(controller->GetSpillFileName());
        // Takes three of the four bytes of the newest entry's length.
        REQUIRE(spill.resize(spill.size() - 3));
        // Empties memory without touching the file, so the next pop is the one that meets the
        // damage.
        while (controller->GetRecordCount() > 0)
            pop(*controller);
        CHECK(popError(*controller) == 46);
        REQUIRE(reports.messages.size() == 1);
        CHECK(reports.messages[0].contains("could not be read back"));
        CHECK_FALSE(controller->HasRecords());
        CHECK_FALSE(spill.exists());
    }
    SUBCASE("a spill file changed after it was written")
    {
        // Each change leaves the file as long as it was, or whole entries
        // shorter: only the checksums or the mark tell.
        struct Change
        {
            const char* name;
            std::function<QByteArray(QByteArray)> apply;
            const char* reason;
        };
        const Change changes[] = {
            {"a byte inside the newest spilled record",
             [](QByteArray all) {
                 // The last 8 bytes are checksum and length, so 3 before them lies in the text of
                 // the newest entry.
                 all[int(all.size() - 8 - 3)] = 'X';
                 return all;
             },
             "checksum"},
            {"a byte inside the oldest record's tag",
             [](QByteArray all) {
                 // Offset 8 is the first byte after the mark. The first read-back must already
                 // fail, although the three newer entries are whole.
                 all[int(kMarkSize)] = char(all[int(kMarkSize)] ^ 0x40);
                 return all;
             },
             "checksum"},
            {"a length that points at another record's bytes",
             [](QByteArray all) {
                 // Turns the low byte of the last length from 14 into 36. Counted back from the
                 // checksum, that reaches exactly the start of the entry before, so the range lies
                 // within the file and on an entry's edge but covers the wrong bytes.
                 all[int(all.size() - 4)] = char(kEntrySize + 14);
                 return all;
             },
             "checksum"},
            {"the oldest entry gone", [](QByteArray all) { return all.left(kMarkSize) + all.mid(kMarkSize + kEntrySize); },
             "missing"},
            {"the mark changed",
             [](QByteArray all) {
                 all[0] = 'k';
                 return all;
             },
             "start"},
        };
        for (const Change& change : changes) {
            CAPTURE(change.name);
            reports.messages.clear();
            auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject(smallLimits(), dir.path());
            for (int i = 0; i < 6; ++i)
                push(*controller, bytesOf(10, char('a' + i)), OdUInt32(i));
            REQUIRE(controller->GetSpilledCount() == 4);
            QFile spill(controller->GetSpillFileName());
            REQUIRE(spill.open(QIODevice::ReadWrite));
            const QByteArray all = spill.readAll();
            REQUIRE(all.size() == kMarkSize + 4 * kEntrySize);
            const QByteArray changed = change.apply(all);
            // Shrinking the open file also brings its position back from the end, so the changed
            // bytes start at offset 0.
            spill.resize(0);
            spill.write(changed);
            spill.close();
            // The records in memory come back as they were; then nothing.
            CHECK(pop(*controller).second == bytesOf(10, 'f'));
            CHECK(pop(*controller).second == bytesOf(10, 'e'));
            CHECK(popError(*controller) == 46);
            REQUIRE(reports.messages.size() == 1);
            CHECK(reports.messages[0].contains("could not be read back"));
            CHECK(reports.messages[0].contains(change.reason));
            CHECK_FALSE(controller->HasRecords());
            CHECK(walk(*controller).isEmpty());
        }
    }
}

TEST_CASE("a start removes the spill files of killed sessions and nothing else")
{
    QTemporaryDir dir;
    const QByteArray mark("KrSpill1");
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // A controller of this process holds its file.
    auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject(smallLimits(), dir.path());
    for (int i = 0; i < 3; ++i)
        push(*controller, bytesOf(10, char('a' + i)), OdUInt32(i));
    const QString inUse = controller->GetSpillFileName();
    REQUIRE(QFile::exists(inUse));

    // The two files to go have a six-character name, the .und ending and the mark. Of those to
    // stay, 123456.und lacks only the mark, 1.und the name length and abcdef.tmp the ending, so no
    // two of these signs are enough for a removal.
    write(QStringLiteral("aB3xY9.und"), mark + QByteArray(22, 'r'));       // left by a killed session
    write(QStringLiteral("Zz0000.und"), mark);                              // an empty one
    write(QStringLiteral("123456.und"), QByteArray(14, 'n'));               // a numbered record
    write(QStringLiteral("1.und"), mark);                                   // another name
    write(QStringLiteral("abcdef.tmp"), mark);                              // another kind of file
    write(QStringLiteral("notes.txt"), "keep");
    // The link's name fits and so does the content behind it, so it must be kept for being a link.
    REQUIRE(QFile::link(dir.filePath(QStringLiteral("aB3xY9.und")), dir.filePath(QStringLiteral("LinkXX.und"))));

    CHECK(KrRemoveStaleUndoSpillFiles(dir.path()) == 2);
    // With its target removed the link is broken, and QDir lists broken links only when System is
    // set.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::System, QDir::Name);
    CHECK(left.contains(QFileInfo(inUse).fileName()));
    CHECK_FALSE(left.contains(QStringLiteral("aB3xY9.und")));
    CHECK_FALSE(left.contains(QStringLiteral("Zz0000.und")));
    for (const char* kept : {"123456.und", "1.und", "abcdef.tmp", "notes.txt", "LinkXX.und"})
        CHECK(left.contains(QLatin1String(kept)));
    CHECK(KrRemoveStaleUndoSpillFiles(QString()) == 0);

    // The controller's records are untouched.
    for (int i = 2; i >= 0; --i)
        CHECK(pop(*controller).second == bytesOf(10, char('a' + i)));
    // Once the controller is gone its file goes with it; none is left to clean.
    controller.release();
    CHECK_FALSE(QFile::exists(inUse));
}

TEST_CASE("the numbered controller saves only .und files into its folder and loads them back")
{
    QTemporaryDir dir;
    LossReports reports;
    auto controller = OdRxObjectImpl<CXeUndoControllerImpl>::createObject();
    CHECK_FALSE(controller->HasRecords());
    CHECK(controller->GetRecordCount() == 0);
    // It offers no walk of its records, empty or not.
    CHECK(controller->NewRecordIterator().isNull());
    push(*controller, "first", 1);
    push(*controller, "", 2);
    push(*controller, "third", 3);
    CHECK(controller->GetRecordCount() == 3);
    CHECK(controller->NewRecordIterator().isNull());

    QDir folder(dir.filePath("saved"));
    REQUIRE(QDir().mkpath(folder.filePath("keep")));
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        REQUIRE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("notes.txt", "user data");
    write("7.und", "stale");
    write("keep/1.und", "nested");
    // Saving writes one file per record, the oldest as 1.und, and removes the other .und files
    // directly in the folder; a leftover number could otherwise carry on the sequence in a later
    // load.
    REQUIRE(controller->SaveRecords(CKrString(folder.path())));
    CHECK(folder.entryList({"*.und"}, QDir::Files, QDir::Name) == QStringList({"1.und", "2.und", "3.und"}));
    CHECK(folder.exists("notes.txt"));
    CHECK(QFile::exists(folder.filePath("keep/1.und")));
    QFile one(folder.filePath("1.und"));
    REQUIRE(one.open(QIODevice::ReadOnly));
    // The literal is split because the 'f' of "first" is a hex digit and would be taken into the
    // \x00 before it. The size, 4 + 5 = 9, is given since the zeros would end the string early.
    CHECK(one.readAll() == QByteArray("\x01\x00\x00\x00"
                                      "first",
                                      9));
    CHECK(QFileInfo(folder.filePath("2.und")).size() == 4);

    auto loaded = OdRxObjectImpl<CXeUndoControllerImpl>::createObject();
    REQUIRE(loaded->LoadRecords(CKrString(folder.path())));
    CHECK(loaded->GetRecordCount() == 3);
    for (OdUInt32 i = 0; i < 3; ++i)
        CHECK(loaded->GetRecordData(i) == controller->GetRecordData(i));

    // A gap ends the load; the records come after those held.
    QFile::remove(folder.filePath("3.und"));
    write("4.und", QByteArray("\x04\x00\x00\x00", 4));
    // Files 1 and 2 are read again and 4 is left alone because 3 is gone: 3 held + 2 = 5.
    loaded->LoadRecords(CKrString(folder.path()));
    CHECK(loaded->GetRecordCount() == 5);
    CHECK_FALSE(loaded->LoadRecords(CKrString(dir.filePath("missing"))));
    CHECK(loaded->GetRecordCount() == 5);

    // An empty record file gives a record without a tag.
    write("1.und", "");
    auto broken = OdRxObjectImpl<CXeUndoControllerImpl>::createObject();
    broken->LoadRecords(CKrString(folder.path()));
    REQUIRE(broken->GetRecordCount() == 2);
    // 2.und was loaded last and comes off first. The record under it has no tag to return, so that
    // pop throws the same code as an empty history.
    CHECK(pop(*broken).first == 2);
    CHECK(popError(*broken) == 46);
    CHECK(reports.messages.isEmpty());

    // An empty controller leaves the folder there without .und files.
    auto empty = OdRxObjectImpl<CXeUndoControllerImpl>::createObject();
    REQUIRE(empty->SaveRecords(CKrString(folder.path())));
    CHECK(folder.entryList({"*.und"}, QDir::Files).isEmpty());
    CHECK(folder.exists("notes.txt"));
}

TEST_CASE("the numbered controller refuses folders that are not its to write")
{
    QTemporaryDir dir;
    LossReports reports;
    auto controller = OdRxObjectImpl<CXeUndoControllerImpl>::createObject();
    push(*controller, "data", 1);
    QFile file(dir.filePath("plain"));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.close();
    // A save deletes .und files, so a path must be refused before anything in it is touched.
    // "/tmp/.." is the root once resolved, the home folder is refused with and without its closing
    // slash, and a relative path would depend on the current directory.
    const QString refused[] = {QString(),
                               QStringLiteral("/"),
                               QStringLiteral("/tmp/.."),
                               QDir::homePath(),
                               QDir::homePath() + QStringLiteral("/"),
                               QStringLiteral("relative/undo"),
                               QStringLiteral("."),
                               dir.filePath("plain")};
    for (const QString& path : refused) {
        CAPTURE(path.toStdString());
        reports.messages.clear();
        CHECK_FALSE(controller->SaveRecords(CKrString(path)));
        CHECK(reports.messages.size() == 1);
    }
    CHECK(QFileInfo(dir.filePath("plain")).isFile());

    // A record file that cannot be written (a folder stands in its place)
    // ends the save with a report.
    REQUIRE(QDir().mkpath(dir.filePath("undo/2.und")));
    // With a second record the save has to write 2.und, where the folder stands; the first record
    // alone would not reach it.
    push(*controller, "more", 2);
    reports.messages.clear();
    CHECK_FALSE(controller->SaveRecords(CKrString(dir.filePath("undo"))));
    REQUIRE(reports.messages.size() == 1);
    CHECK(reports.messages[0].contains("2.und"));
    CHECK(QFileInfo(dir.filePath("undo/2.und")).isDir());
    CHECK_FALSE(controller->LoadRecords(CKrString("relative/undo")));
}

TEST_CASE("the controller for a new drawing follows DEBUGMODE and the classes make them by name" * kKrRunnerOnly)
{
    OdDbUndoControllerPtr standard = KrNewUndoController(0);
    CHECK(dynamic_cast<CKrUndoControllerImpl*>(standard.get()));
    // The bit 0x80000 chooses the numbered controller; the 3 shows that other bits may be set
    // beside it.
    OdDbUndoControllerPtr numbered = KrNewUndoController(OdInt32(0x80000 | 3));
    CHECK(dynamic_cast<CXeUndoControllerImpl*>(numbered.get()));
    if (CKrDbCoreExtension* core = GetKrDbCoreExtension()) {
        CHECK(core->IsPermanentUndoEnabled());
        // Called for its side effect: making a controller also sets the core's permanent-undo
        // flag, on with the bit and off without it, here with all the other bits set.
        KrNewUndoController(-1 & ~0x80000);
        CHECK_FALSE(core->IsPermanentUndoEnabled());
    }

    // Holds only while nothing in the process has registered the classes; the unregister call
    // below brings that state back.
    REQUIRE_FALSE(odrxFindClass(OdString("CKrUndoControllerImpl")));
    KrRegisterUndoControllerClasses();
    for (const char* name : {"CKrUndoControllerImpl", "CXeUndoControllerImpl"}) {
        CAPTURE(name);
        OdRxClass* cls = odrxFindClass(OdString(name));
        REQUIRE(cls);
        CHECK(cls->myParent() == CKrUndoController::desc());
        const OdRxObjectPtr made = cls->create();
        CHECK(made->isA() == cls);
    }
    try {
        // The class is still registered from the call above, so a second rxInit has to throw.
        CXeUndoControllerImpl::rxInit();
        FAIL("registered twice");
    } catch (const OdError& e) {
        CHECK(e.code() == 315);
    }
    KrUnregisterUndoControllerClasses();
    try {
        CKrUndoControllerImpl::rxUninit();
        FAIL("removed twice");
    } catch (const OdError& e) {
        CHECK(e.code() == 255);
    }
}
