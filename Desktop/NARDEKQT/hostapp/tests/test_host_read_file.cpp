/*
 * Runs the host's drawing reads and recoveries as doctest cases and checks what the user is shown,
 * what file data the drawing carries and what the logs record. All cases but the audit report one
 * build a ReadFixture, write a file into its folder, often set a read fault and scripted answers,
 * read the file, and then compare the alerts, messages and events that the fixture collected.
 * Faults and answers must be in place before the read, since the recovery question is asked and
 * answered inside it. The collected lists grow from read to read, so checks of exact content clear
 * them first or count on the sum. The helpers at the top prepare drawings with special layouts or
 * viewports and look into the result.
 */
#include "KrAuditReport.h"
#include "KrEventHelperInfo.h"
#include "KrThreadUtils.h"
#include "KrReadTestSupport.h"
#include "KrSystemLogTail.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbTableStyle.h"
#include <QCoreApplication>
#include <doctest/doctest.h>

using KrReadTest::FileDrawing;
using KrReadTest::ReadFixture;
using KrReadTest::fileDataOf;

namespace {
// Save-log lines are compared with this text in front, so a change to the wording of the logged
// steps has to be made here as well.
const QString kReadPrefix = QStringLiteral("CKrHostAppServicesImpl::readFile - ");

// Format modules that answer what the case gives them and note the calls.
struct FormatModules : CKrFormatIO
{
    QStringList calls;
    // Null until a case sets it, so a module that has not been given a drawing behaves as one that
    // read nothing.
    OdDbDatabasePtr answer;
    OdInt32 qmzVersion = 17;
    OdDbDatabasePtr ReadQmzFile(const CKrString& path, OdInt32& version) override
    {
        // Notes the bare file name without its folder, so that a case can compare with a fixed
        // text such as "qmz old.qcd".
        calls << QStringLiteral("qmz ") + QFileInfo(QString(path)).fileName();
        // The out parameter is filled even when the answer is null, so the caller never gets an
        // unset version.
        version = qmzVersion;
        return answer;
    }
    bool WriteQmzFile(OdDbDatabasePtr, const CKrString&, OdInt32) override { return false; }
    OdDbDatabasePtr ReadDwfFile(const CKrString& path) override { return note("dwf", path); }
    bool WriteDwfFile(OdDbDatabasePtr, const CKrString&) override { return false; }
    OdDbDatabasePtr ReadShpFile(const CKrString& path) override { return note("shp", path); }
    bool WriteShpFile(OdDbDatabasePtr, const CKrString&) override { return false; }
    OdDbDatabasePtr ReadColladaFile(const CKrString& path) override { return note("dae", path); }
    bool WriteColladaFile(OdDbDatabasePtr, const CKrString&) override { return false; }
    void FreeModules() override {}
    bool LoadFormatLibrary(int, const QString&) override { return false; }
    void* GetFormatLibrary(int) const override { return nullptr; }
    void FreeLibraries() override {}
    // Common to the readers that have no version to hand back. It notes the kind and the file
    // name, such as "shp shape.shp", and returns the same answer for all of them.
    OdDbDatabasePtr note(const char* kind, const CKrString& path)
    {
        calls << QString::fromLatin1(kind) + QLatin1Char(' ') + QFileInfo(QString(path)).fileName();
        return answer;
    }
};

// The returned smart pointer holds the object open. Callers keep it in a variable for as long as
// they use the raw pointer that a cast takes from it.
OdDbObjectPtr openForWrite(const OdDbObjectId& id)
{
    return id.openObject(OdDb::kForWrite);
}

// The layout dictionary gets layouts of these names (keys of their own).
std::function<void(OdDbDatabase*)> withLayouts(const QStringList& names)
{
    // Captures the names by value, because the function runs later, when the drawing is being
    // made, and must not depend on the caller's list.
    return [names](OdDbDatabase* db) {
        OdDbObjectPtr object = openForWrite(db->getLayoutDictionaryId());
        auto* layouts = OdDbDictionary::cast(object.get());
        REQUIRE(layouts);
        int key = 0;
        for (const QString& name : names) {
            OdSmartPtr<OdDbLayout> layout = OdRxObjectImpl<OdDbLayout>::createObject();
            layout->setLayoutName(OdString(name));
            // The key is counted up and kept apart from the layout name. With {"Sheet", "Sheet"}
            // the entries are Extra1 and Extra2, both holding a layout named Sheet; with the name
            // as key the dictionary could not hold the two side by side.
            layouts->setAt(OdString(QStringLiteral("Extra%1").arg(++key)), layout.get());
        }
    };
}

QStringList layoutNames(OdDbDatabase* db)
{
    QStringList names;
    const OdDbObjectPtr object = db->getLayoutDictionaryId().openObject();
    for (const OdDbDictionary::Entry& entry : OdDbDictionary::cast(object.get())->entries())
        names << QString(OdDbLayout::cast(entry.id.openObject().get())->getLayoutName());
    // Sorted so that a comparison does not depend on the order in which the dictionary gives its
    // entries.
    names.sort();
    return names;
}

// Finds a record named "*ACTIVE", in any letter case, by its place among the records of that name
// in table order. Tiled viewports share the name, hence the index, which counts from 0. The id is
// null when there are too few.
OdDbObjectId activeViewport(OdDbDatabase* db, int which = 0)
{
    const OdDbObjectPtr table = db->getViewportTableId().openObject();
    int seen = 0;
    for (const OdDbObjectId& id : OdDbSymbolTable::cast(table.get())->recordIds()) {
        const OdDbObjectPtr record = id.openObject();
        // The counter stands behind the && and so moves on matching names alone. With the records
        // "*Active", "Other", "*Active" and which = 1, the first match compares 0 with 1 and goes
        // on, "Other" leaves the counter at 1, and the third record is returned.
        if (QString(OdDbSymbolTableRecord::cast(record.get())->getName()).compare(QLatin1String("*ACTIVE"),
                                                                                 Qt::CaseInsensitive) == 0 &&
            seen++ == which)
            return id;
    }
    return OdDbObjectId();
}

// The single "*ACTIVE" viewport shows part of the window, rendered shaded.
void shrinkActiveViewport(OdDbDatabase* db)
{
    // Takes the first record of the name, so it must run while the drawing has a viewport called
    // "*ACTIVE"; the REQUIRE below stops the case if the record is of another type.
    OdDbObjectPtr record = openForWrite(activeViewport(db));
    auto* viewport = OdDbViewportTableRecord::cast(record.get());
    REQUIRE(viewport);
    // These corners and the render mode differ from the values expected after the repair, (0, 0),
    // (1, 1) and 0, except for the upper edge, which is 1.0 already.
    viewport->setLowerLeftCorner(OdGePoint2d(0.1, 0.2));
    viewport->setUpperRightCorner(OdGePoint2d(0.9, 1.0));
    viewport->setRenderMode(3);
}
} // namespace

TEST_CASE("the extension chooses the reader; every open is logged, begun and ended" * kKrRunnerOnly)
{
    // doctest runs the whole case body again for each SUBCASE, so every subcase starts with a new
    // fixture and empty lists.
    ReadFixture f;
    SUBCASE("the DWG road whatever the letter case of the suffix")
    {
        for (const char* name : {"Drawing.DWG", "drawing.dwg", "drawing.Dwg"}) {
            CAPTURE(name);
            const QString file = f.drawing(QString::fromLatin1(name));
            // Cleared after the drawing has been made and before it is read, because the list is
            // compared whole and in order: one extra step would fail the check.
            f.saveLog.clear();
            f.log.events.clear();
            const OdDbDatabasePtr db = f.read(file);
            REQUIRE(db);
            CHECK(f.saveLog == QStringList({kReadPrefix + "Begin", kReadPrefix + file, kReadPrefix + "DWG - Begin",
                                            kReadPrefix + "DWG - Read"}));
            CHECK(f.log.events == QStringList({"begin", "end"}));
            CHECK(fileDataOf(db)->GetFileType() == CKrFileData::kDwg);
            CHECK(fileDataOf(db)->GetFileName() == file);
            // The drawing was made without naming a version, so the current one is expected here.
            CHECK(fileDataOf(db)->GetFileVersion() == OdDb::kDHL_CURRENT);
            CHECK(fileDataOf(db)->HasWriteAccess());
            CHECK(db->multiThreadedMode() == OdDb::kMTRenderingAndLoading);
        }
    }
    SUBCASE("standards files, DXF files and autosave files get their file types")
    {
        CHECK(fileDataOf(f.read(f.drawing("rules.DWS")))->GetFileType() == CKrFileData::kDws);
        CHECK(fileDataOf(f.read(f.drawing("plain.DXF")))->GetFileType() == CKrFileData::kDxf);
        // The program's autosave files are DXF drawings.
        CHECK(fileDataOf(f.read(f.drawing("plan_1_4f2a.sv$")))->GetFileType() == CKrFileData::kDxf);
        CHECK(f.services.alerts.isEmpty());
    }
    SUBCASE("an unknown suffix or none: the alert, no drawing, and the open still ends")
    {
        for (const char* name : {"notes.txt", "noSuffix"}) {
            CAPTURE(name);
            f.services.alerts.clear();
            // Both lists are cleared in each round; otherwise the second name would find two
            // alerts and four events.
            f.log.events.clear();
            const QString file = f.drawing(QString::fromLatin1(name));
            CHECK_FALSE(f.read(file));
            REQUIRE(f.services.alerts.size() == 1);
            CHECK(f.services.alerts[0].text == QStringLiteral("Cannot open selected file type:\n\"%1\"").arg(file));
            CHECK(f.services.alerts[0].caption == "Unsupported file type");
            CHECK(f.services.alerts[0].flags == 48u);
            CHECK(f.log.events == QStringList({"begin", "end"}));
        }
    }
    SUBCASE("the legacy format only where the resources enable it; a module that reads nothing says so")
    {
        // Has to live through all the reads of this subcase, since the services are given just its
        // address.
        FormatModules modules;
        f.services.io = &modules;
        const QString file = f.drawing("old.qcd");
        // With the legacy switch off the suffix counts as unsupported: the module is not asked at
        // all and the user gets the alert.
        CHECK_FALSE(f.read(file));
        CHECK(modules.calls.isEmpty());
        CHECK(f.services.alerts.size() == 1);

        f.resources.legacy = true;
        f.services.alerts.clear();
        // Now the module is asked and gives null. That is told by a message naming the file and
        // not by the alert for unknown types, which is why the alerts were cleared first.
        CHECK_FALSE(f.read(file));
        CHECK(modules.calls == QStringList{"qmz old.qcd"});
        CHECK(f.services.alerts.isEmpty());
        REQUIRE(f.services.messages.size() == 1);
        CHECK(f.services.messages[0].contains(file));

        modules.answer = FileDrawing::create();
        const OdDbDatabasePtr db = f.read(f.drawing("shape.shp"));
        REQUIRE(db);
        CHECK(fileDataOf(db)->GetFileType() == CKrFileData::kShp);
        CHECK(f.services.alerts.isEmpty());
    }
}

TEST_CASE("read errors: what the user sees, and whether recovery is offered" * kKrRunnerOnly)
{
    ReadFixture f;
    const QString file = f.drawing("damaged.dwg");
    const QString program = QString(f.host->product());
    // One row for each error code. At most one of the two texts is set, and a null stands for
    // "nothing of this kind is shown", which is checked too.
    struct Case
    {
        OdResult code;
        const char* alert;     // the one alert, or null
        const char* message;   // the one message, or null
        bool cancelled;
    };
    const Case cases[] = {
        {eInvalidDwgVersion, "This version of drawing file is not supported.", nullptr, false},
        {eDwgFileIsEncrypted, "Drawing file is password protected.", nullptr, false},
        {eDecryptionError, "Drawing file is password protected.", nullptr, false},
        {eDwgNotRecoverable, nullptr, "Drawing file is not valid. Dwg file not recoverable", false},
        {eFileOpenCancelled, nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        CAPTURE(int(c.code));
        f.services.alerts.clear();
        f.services.messages.clear();
        f.log.events.clear();
        f.saveLog.clear();
        // The last two arguments say whether recovery fails as well and how many reads the fault
        // is for. With false and 1 a recovery could have succeeded, so the missing "Recover -
        // Begin" step shows that it was not tried.
        OdDbHostAppServices2::setReadFault(c.code, false, 1);
        CHECK_FALSE(f.read(file));
        CHECK(f.saveLog.contains(kReadPrefix + "Exception"));
        CHECK_FALSE(f.saveLog.contains(kReadPrefix + "Recover - Begin"));
        if (c.alert) {
            REQUIRE(f.services.alerts.size() == 1);
            CHECK(f.services.alerts[0].text == c.alert);
            // These refusals carry the product's name as caption, while the recovery dialogs are
            // captioned "Open Drawing".
            CHECK(f.services.alerts[0].caption == program);
            CHECK(f.services.alerts[0].flags == 16u);
        } else {
            CHECK(f.services.alerts.isEmpty());
        }
        CHECK(f.services.messages == (c.message ? QStringList{c.message} : QStringList()));
        // A cancelled open still gets its "end", and the "cancel" comes after it. The order
        // matters, as the list is compared whole.
        CHECK(f.log.events == (c.cancelled ? QStringList({"begin", "end", "cancel"}) : QStringList({"begin", "end"})));
    }
}

TEST_CASE("a damaged drawing: the message, the recovery question, the recovery and its report" * kKrRunnerOnly)
{
    ReadFixture f;
    const QString file = f.drawing("site plan.dwg");
    // The report takes the drawing's folder and base name, with the suffix adt in place of dwg.
    const QString report = f.path(QStringLiteral("site plan.adt"));
    // The fixed beginning plus the error's own description, here that of eEndOfFile, which is the
    // fault all the subcases below set.
    const QString failed = QStringLiteral("Unable to open file. Error Unexpected end of file");

    SUBCASE("No: nothing more")
    {
        OdDbHostAppServices2::setReadFault(eEndOfFile, false, 1);
        // The scripted answer to the recovery question: 7 is No and 6, in the subcases below, is
        // Yes.
        f.services.answers = {7};
        CHECK_FALSE(f.read(file));
        CHECK(f.services.messages == QStringList{failed});
        REQUIRE(f.services.alerts.size() == 1);
        CHECK(f.services.alerts[0].text == "Drawing file requires recovery.\nDo you want to proceed?");
        CHECK(f.services.alerts[0].caption == "Open Drawing");
        CHECK(f.services.alerts[0].flags == 52u);
        CHECK_FALSE(QFile::exists(report));
    }
    SUBCASE("Yes with AUDITCTL: the drawing comes back, its report beside it")
    {
        // Set before the read, because the report is written while the recovery runs inside it.
        f.host->setAUDITCTL(1);
        OdDbHostAppServices2::setReadFault(eEndOfFile, false, 1);
        f.services.answers = {6};
        const OdDbDatabasePtr db = f.read(file);
        REQUIRE(db);
        // Only the question was asked; a recovery that succeeds adds no alert of its own.
        CHECK(f.services.alerts.size() == 1);
        CHECK(f.saveLog.contains(kReadPrefix + "Recover - Read"));
        CHECK(QFile::exists(report));
        CHECK(fileDataOf(db)->GetFileVersion() == OdDb::kDHL_CURRENT);
        CHECK(f.log.events == QStringList({"begin", "end"}));
    }
    SUBCASE("an existing report is never overwritten")
    {
        f.host->setAUDITCTL(1);
        {
            // The inner block closes the file before the read, so the notes are on disk when the
            // recovery looks for a free report name.
            QFile mine(report);
            REQUIRE(mine.open(QIODevice::WriteOnly));
            mine.write("the user's own notes");
        }
        OdDbHostAppServices2::setReadFault(eEndOfFile, false, 1);
        f.services.answers = {6};
        REQUIRE(f.read(file));
        QFile mine(report);
        REQUIRE(mine.open(QIODevice::ReadOnly));
        CHECK(mine.readAll() == "the user's own notes");
        // The name of the user's file is taken, so the new report gets a number: "site plan.adt"
        // stays and "site plan (2).adt" is made.
        CHECK(QFile::exists(f.path(QStringLiteral("site plan (2).adt"))));
    }
    SUBCASE("a failed recovery after the question")
    {
        // Two faults: the first stops the read, the second the recovery that the answer 6 starts.
        OdDbHostAppServices2::setReadFault(eEndOfFile, true, 2);
        f.services.answers = {6};
        CHECK_FALSE(f.read(file));
        // The first alert is the question and the second tells of the failure, with the reason as
        // its last paragraph.
        REQUIRE(f.services.alerts.size() == 2);
        CHECK(f.services.alerts[1].text == "Unable to recover drawing file.\nDrawing file is not valid.\n\nUnexpected end of file");
        CHECK(f.services.alerts[1].caption == "Open Drawing");
        CHECK(f.services.alerts[1].flags == 16u);
        CHECK(f.saveLog.contains(kReadPrefix + "Recover - Not Read"));
    }
    SUBCASE("DEBUGMODE bit 23: no question; a failed recovery says only that the file did not open")
    {
        // 0x800000 is 1 shifted left by 23. With this bit set the recovery starts unasked, so no
        // answer is scripted, and the one alert is the failure itself with a shorter text than
        // after a question.
        f.host->setDEBUGMODE(0x800000);
        OdDbHostAppServices2::setReadFault(eEndOfFile, true, 2);
        CHECK_FALSE(f.read(file));
        REQUIRE(f.services.alerts.size() == 1);
        CHECK(f.services.alerts[0].text == "Unable to open file.\n\nUnexpected end of file");
    }
    SUBCASE("inside an automation call the error itself goes to the caller, and the open still ends")
    {
        // The read counts as part of an automation call for as long as this object lives. The
        // error then leaves readFile as an OdError instead of becoming a message and a question.
        CKrEventHelperInfo::Scope com;
        OdDbHostAppServices2::setReadFault(eEndOfFile, false, 1);
        try {
            f.read(file);
            // FAIL leaves by an exception of doctest's own, which is not an OdError, so the
            // handler below does not swallow it.
            FAIL("no error");
        } catch (const OdError& error) {
            CHECK(error.code() == eEndOfFile);
        }
        CHECK(f.services.alerts.isEmpty());
        CHECK(f.services.messages.isEmpty());
        // The "end" is logged even though the read was left by an exception.
        CHECK(f.log.events == QStringList({"begin", "end"}));
    }
}

TEST_CASE("a damaged DXF file is recovered with its repairs told; a file of text is refused with its line" * kKrRunnerOnly)
{
    ReadFixture f;
    f.host->setAUDITCTL(1);
    // The header ends early; its variables from $CLAYER on follow outside
    // any section.
    QByteArray bytes = [&] {
        QFile file(f.drawing(QStringLiteral("source.dxf"), {}, OdDb::kDHL_1015));
        REQUIRE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    // In DXF a group code 9 introduces the name of a header variable. The REQUIRE stops the case
    // if the text is not found, since the edits below rest on this position.
    const int clayer = bytes.indexOf("  9\n$CLAYER\n");
    REQUIRE(clayer > 0);
    // Closes the header just before $CLAYER, so that this variable and those after it lie between
    // sections.
    bytes.insert(clayer, "  0\nENDSEC\n");
    // Takes away the header's own ENDSEC, so the number of section ends stays the same. The marker
    // is 11 bytes long, and the search starts behind the one just inserted: if that begins at 5000
    // it fills 5000 to 5010, and the search begins at 5011.
    bytes.remove(bytes.indexOf("  0\nENDSEC\n", clayer + 11), 11);
    const QString plan = f.path(QStringLiteral("plan.dxf"));
    {
        QFile file(plan);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    f.services.answers = {6};
    const OdDbDatabasePtr db = f.read(plan);
    REQUIRE(db);
    // The first message gives the reason the plain read stopped, with file and line; the second,
    // after the recovery, lists what was repaired.
    REQUIRE(f.services.messages.size() == 2);
    CHECK(f.services.messages[0].startsWith(QStringLiteral("Unable to open file. Error %1, line ").arg(plan)));
    CHECK(f.services.messages[0].contains(QLatin1String("outside any section")));
    CHECK(f.services.messages[1].startsWith(QStringLiteral("%1: ").arg(plan)));
    CHECK(f.services.messages[1].contains(QLatin1String("the header variable \"$CLAYER\" outside any section; it is "
                                                        "taken into the header")));
    // The same repairs are kept with the drawing and written to the report file, so they are
    // checked in all three places.
    CHECK(db->readAudit().size() > 1);
    QFile report(f.path(QStringLiteral("plan.adt")));
    REQUIRE(report.open(QIODevice::ReadOnly));
    CHECK(report.readAll().contains("$CLAYER\" outside any section"));

    const QString notes = f.path(QStringLiteral("notes.dxf"));
    {
        QFile file(notes);
        REQUIRE(file.open(QIODevice::WriteOnly));
        // The first line stands where a DXF file must have a group code, so even the recovery
        // finds nothing to start from.
        file.write("Hello world\nthis is a letter\n");
    }
    // The damaged plan left its recovery question in the list. Without this the letter's two
    // alerts would be counted as three.
    f.services.alerts.clear();
    f.services.answers = {6};
    CHECK_FALSE(f.read(notes));
    REQUIRE(f.services.alerts.size() == 2);
    CHECK(f.services.alerts[1].text
          == QStringLiteral("Unable to recover drawing file.\nDrawing file is not valid.\n\n%1, line 1: a group code (a "
                            "whole number from 0 to 1071) was expected, found \"Hello world\"")
                 .arg(notes));
}

TEST_CASE("a temporary file that a cut-short save left goes when the drawing is opened again" * kKrRunnerOnly)
{
    ReadFixture f;
    const QString plan = f.drawing(QStringLiteral("plan.dxf"));
    // The temporary name is the full drawing name with .tmp added, here plan.dxf.tmp, so the
    // drawing's own suffix stays in it.
    const QString temp = plan + QStringLiteral(".tmp");
    QByteArray start;
    {
        QFile file(plan);
        REQUIRE(file.open(QIODevice::ReadOnly));
        // The first 200 bytes of a real drawing stand for what a save has written when it is cut
        // short.
        start = file.read(200);
    }
    // Puts a fresh file with exactly these bytes at the temporary name; whatever an earlier round
    // left there is removed first.
    const auto put = [&](const QByteArray& bytes) {
        QFile::remove(temp);
        QFile file(temp);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Messages are cleared here so that the checks see those of this open alone. The drawing
    // itself must open in each case, whatever happens to the temporary file.
    const auto opened = [&] {
        f.services.messages.clear();
        REQUIRE(f.read(plan));
    };
    SUBCASE("the start of a drawing this program writes, or nothing yet: removed, and told")
    {
        // An empty file is the state right after a save has created it, before the first byte, and
        // it counts as left over too.
        for (const QByteArray& bytes : {start, QByteArray()}) {
            put(bytes);
            opened();
            CHECK_FALSE(QFileInfo::exists(temp));
            CHECK(f.services.messages
                  == QStringList{QStringLiteral("The temporary file %1, which a save that did not end left, was removed.")
                                     .arg(temp)});
        }
    }
    SUBCASE("a file of other content, a link, a drawing another session holds: kept")
    {
        put("the user's own notes");
        opened();
        CHECK(QFileInfo::exists(temp));
        CHECK(f.services.messages.isEmpty());

        put(start);
        // Stands for another session that has the drawing open. The temporary file has the content
        // that would be removed otherwise, but it may belong to a save going on there, so the lock
        // alone keeps it.
        const CKrFileDataPtr other = CKrFileData::Create(CKrString(plan));
        REQUIRE(other->Lock());
        opened();
        CHECK(QFileInfo::exists(temp));
        // Given back before the next step, so that the lock cannot be what keeps the link.
        other->Unlock();

        const QString aside = f.path(QStringLiteral("aside.dxf"));
        QFile::remove(temp);
        // The link's target is a full copy of the drawing. Its content would pass as the start of
        // a drawing, so what keeps the file is that the name is a link.
        REQUIRE(QFile::copy(plan, aside));
        REQUIRE(QFile::link(aside, temp));
        opened();
        CHECK(QFileInfo(temp).isSymLink());
        CHECK(QFileInfo::exists(aside));
    }
}

TEST_CASE("the audit report is made new and its failure is told" * kKrRunnerOnly)
{
    QTemporaryDir dir;
    QString failure;
    // Gives the opened report file, or null with the reason put into the string. The result owns
    // the file and must outlive its use as a device below.
    const auto first = KrOpenAuditReport(CKrString(dir.filePath(QStringLiteral("a.b.dwg"))), failure);
    REQUIRE(first);
    // Only the last suffix is replaced: "a.b.dwg" becomes "a.b.adt" and not "a.adt".
    CHECK(QFileInfo(first->fileName()).fileName() == "a.b.adt");
    CKrAuditInfoOnlyToFile audit;
    audit.WriteLine(OdString("nowhere")); // no device: nothing, no failure
    audit.SetDevice(first.get());
    audit.printInfo(OdString("one line"));
    // Closed before the file is read back, so that buffered text has reached the disk. The line
    // end in the expected content is added by the audit object.
    first->close();
    QFile written(dir.filePath(QStringLiteral("a.b.adt")));
    REQUIRE(written.open(QIODevice::ReadOnly));
    CHECK(written.readAll() == "one line\n");

    // The folder does not exist and is not made, so the open fails and the text must say so.
    const auto missing = KrOpenAuditReport(CKrString(dir.filePath(QStringLiteral("no folder/x.dwg"))), failure);
    CHECK_FALSE(missing);
    CHECK(failure.contains(QLatin1String("cannot be written")));
}

TEST_CASE("repairs after reading: layout names, the active viewport, the table style" * kKrRunnerOnly)
{
    ReadFixture f;
    SUBCASE("two layouts of one name go through recovery; names differing in case do not")
    {
        // "Sheet" and "SHEET" count as different names: the drawing opens without a message, and
        // no answer is needed.
        const OdDbDatabasePtr fine = f.read(f.drawing("case.dwg", withLayouts({"Sheet", "SHEET"})));
        REQUIRE(fine);
        CHECK(f.services.messages.isEmpty());

        f.services.answers = {6};
        // The equal names are found after a read that succeeded in itself. They are then treated
        // as an invalid drawing, which brings the usual message and question.
        const OdDbDatabasePtr db = f.read(f.drawing("twice.dwg", withLayouts({"Sheet", "Sheet"})));
        CHECK(f.services.messages == QStringList{"Unable to open file. Error Invalid Drawing"});
        REQUIRE(db);
        // The filter drops the layouts that every drawing has. The recovery keeps both sheets and
        // gives one of them a number.
        CHECK(layoutNames(db.get()).filter(QStringLiteral("Sheet")) == QStringList({"Sheet", "Sheet (2)"}));
    }
    SUBCASE("the one active viewport spans the window again; tiled viewports stay")
    {
        const OdDbDatabasePtr db = f.read(f.drawing("view.dwg", shrinkActiveViewport));
        REQUIRE(db);
        const OdDbObjectPtr record = activeViewport(db.get()).openObject();
        const auto* viewport = OdDbViewportTableRecord::cast(record.get());
        CHECK(viewport->lowerLeftCorner() == OdGePoint2d(0.0, 0.0));
        CHECK(viewport->upperRightCorner() == OdGePoint2d(1.0, 1.0));
        CHECK(viewport->renderMode() == 0);

        // The same shrunken viewport with a second record beside it, so the count of active
        // records is the one difference from the drawing above.
        const OdDbDatabasePtr tiled = f.read(f.drawing("tiles.dwg", [](OdDbDatabase* d) {
            shrinkActiveViewport(d);
            OdDbObjectPtr table = openForWrite(d->getViewportTableId());
            OdSmartPtr<OdDbViewportTableRecord> second = OdRxObjectImpl<OdDbViewportTableRecord>::createObject();
            second->setName(OdString("*Active2"));
            // The id is kept because the pointer is let go on the next line; the record is then
            // opened again through the id to get its final name, which it shares with the first.
            const OdDbObjectId id = OdDbSymbolTable::cast(table.get())->add(second.get());
            second.release();
            // A second record of the name, as tiled viewports have.
            OdDbObjectPtr record = openForWrite(id);
            OdDbSymbolTableRecord::cast(record.get())->setName(OdString("*Active"));
        }));
        REQUIRE(tiled);
        // The first of the two still has its corner at (0.1, 0.2): with more than one active
        // record the corners describe a tiling and must not be reset.
        const OdDbObjectPtr kept = activeViewport(tiled.get()).openObject();
        CHECK(OdDbViewportTableRecord::cast(kept.get())->lowerLeftCorner() == OdGePoint2d(0.1, 0.2));
    }
    SUBCASE("a missing current table style is made")
    {
        const OdDbDatabasePtr db = f.read(f.drawing("table.dwg"));
        REQUIRE(db);
        const OdDbObjectPtr style = db->getCTABLESTYLE().openObject();
        // Stops the case when the current style does not lead to a table style, since the next
        // line calls through the same cast.
        REQUIRE(OdDbTableStyle::cast(style.get()));
        CHECK(OdDbTableStyle::cast(style.get())->getName() == OdString("Standard"));

    }
}

TEST_CASE("a sheet set file: its name goes to the command as one answer of its own" * kKrRunnerOnly)
{
    ReadFixture f;
    f.services.documents.active = std::make_shared<KrHostTest::Document>();
    SUBCASE("found: the command and the name, then the open ends cancelled")
    {
        // The name holds a semicolon and a command. Sent as plain command text it could be taken
        // for more input; as a string item of its own it stays one answer.
        const QString file = f.path(QStringLiteral("set; _ERASE all.dst"));
        // Creates an empty file and closes it at once. The content plays no part, as the open just
        // passes the name on.
        QFile(file).open(QIODevice::WriteOnly);
        // Null is the result even when all goes well, because a sheet set is no drawing. Success
        // shows in the posted chain.
        CHECK_FALSE(f.read(file));
        REQUIRE(f.services.posted.size() == 1);
        const OdResBufPtr chain = f.services.posted[0];
        REQUIRE(chain->chainLength() == 2);
        CHECK(chain->restype() == kRtString);
        CHECK(chain->getString() == OdString("._SSMATTACHDST"));
        CHECK(chain->next()->restype() == kRtString);
        CHECK(QString(chain->next()->getString()) == file);
        CHECK(f.log.events == QStringList({"begin", "end", "cancel"}));
    }
    SUBCASE("not found, or a name with a line break: nothing is posted, and the open still ends")
    {
        // A line break inside the name could end the answer early and turn the rest into a
        // command, so such a name is refused.
        const QString broken = f.path(QStringLiteral("x\n_QUIT\n.dst"));
        QFile(broken).open(QIODevice::WriteOnly);
        for (const QString& file : QStringList{f.path(QStringLiteral("missing.dst")), broken}) {
            CAPTURE(file);
            f.log.events.clear();
            OdStreamBufPtr stream = OdFlatMemStream::createNew();
            // The stream names the file; a missing one cannot be opened.
            struct Named : OdFlatMemStream
            {
                OdString name;
                OdString fileName() override { return name; }
            };
            auto named = OdRxObjectImpl<Named>::createObject();
            named->name = OdString(file);
            CHECK_FALSE(f.host->readFile(named.get()));
            CHECK(f.services.posted.isEmpty());
            CHECK(f.log.events == QStringList({"begin", "end", "cancel"}));
        }
        // The list is not cleared between the rounds, so this is the sum for both names.
        CHECK(f.services.messages.size() == 1);
    }
}

TEST_CASE("a read on a worker thread shows its messages on the main thread, which keeps serving" * kKrRunnerOnly)
{
    // Messages reach the main thread through its event loop, so without an application object the
    // case ends here with a note and no failure.
    if (!QCoreApplication::instance()) {
        MESSAGE("needs the application's event loop");
        return;
    }
    ReadFixture f;
    const QString file = f.drawing("worker.dwg");
    OdDbDatabasePtr db;
    OdDbHostAppServices2::setReadFault(eEndOfFile, false, 1);
    f.services.answers = {6};
    // The task writes db by reference, so the call must not return before the read is over; the
    // checks below rely on that.
    KrThreadUtils::RunInlineTask([&] { db = f.read(file); }, CKrString(QStringLiteral("Opening: worker.dwg")));
    CHECK(db);
    // Counts the calls to the services that came from another thread than the main one.
    CHECK(f.services.offMainThread == 0);
    CHECK(f.services.messages == QStringList{"Unable to open file. Error Unexpected end of file"});
    REQUIRE(f.services.alerts.size() == 1);
    CHECK(f.services.alerts[0].flags == 52u);
    CHECK(f.log.events == QStringList({"begin", "end"}));

    OdDbHostAppServices2::setReadFault(eInvalidDwgVersion, false, 1);
    KrThreadUtils::RunInlineTask([&] { db = f.read(file); }, CKrString(QStringLiteral("Opening: worker.dwg")));
    CHECK_FALSE(db);
    // The list was not cleared: one recovery question from the first read and one refusal from
    // this one.
    CHECK(f.services.alerts.size() == 2);
    CHECK(f.services.offMainThread == 0);
}

TEST_CASE("the explicit recovery: file types, and the version known before the plot-style rule" * kKrRunnerOnly)
{
    ReadFixture f;
    // Calls the host's recovery directly, with no failed read before it and so with no question to
    // answer.
    const auto recover = [&f](const QString& file) {
        OdStreamBufPtr stream = OdFileBuf::open(OdString(file), Oda::kFileRead, Oda::kOpenExisting);
        return f.host->recoverFile(stream.get());
    };
    SUBCASE("a shape file stays a shape file")
    {
        FormatModules modules;
        modules.answer = FileDrawing::create();
        f.services.io = &modules;
        const OdDbDatabasePtr db = recover(f.drawing("outline.shp"));
        REQUIRE(db);
        CHECK(fileDataOf(db)->GetFileType() == CKrFileData::kShp);
    }
    SUBCASE("an R12 drawing takes its plot style mode from PSTYLEPOLICY, a 2018 drawing keeps its own")
    {
        // Set before both recoveries. The value 1 differs from the 0 that the newer drawing must
        // keep, so a policy applied to the wrong drawing would show.
        f.host->setPSTYLEPOLICY(1);
        const OdDbDatabasePtr old = recover(f.drawing("old.dxf", {}, OdDb::kDHL_1009));
        REQUIRE(old);
        CHECK(fileDataOf(old)->GetFileType() == CKrFileData::kDxf);
        // The policy applies by the file's version, so the version has to be known before the rule
        // is run; an R12 file carries no mode of its own.
        CHECK(fileDataOf(old)->GetFileVersion() == OdDb::kDHL_1009);
        REQUIRE(old->hasHeaderVar(OdString("PSTYLEMODE")));
        CHECK(old->headerVar(OdString("PSTYLEMODE"))->getInt16() == 1);

        const OdDbDatabasePtr recent = recover(f.drawing("new.dwg"));
        REQUIRE(recent);
        CHECK(fileDataOf(recent)->GetFileVersion() == OdDb::kDHL_CURRENT);
        // A variable that is absent and one with the value 0 both show that the policy was not
        // applied.
        CHECK((!recent->hasHeaderVar(OdString("PSTYLEMODE")) ||
               recent->headerVar(OdString("PSTYLEMODE"))->getInt16() == 0));
    }
    SUBCASE("a failed recovery or an unknown suffix: null, nothing said")
    {
        // The count is 1 here, because the recovery is itself the first read.
        OdDbHostAppServices2::setReadFault(eEndOfFile, true, 1);
        CHECK_FALSE(recover(f.drawing("broken.dxf")));
        // readFile answers this suffix with an alert; the explicit recovery leaves the telling to
        // its caller.
        CHECK_FALSE(recover(f.drawing("notes.txt")));
        CHECK(f.services.alerts.isEmpty());
        CHECK(f.services.messages.isEmpty());
    }
}

TEST_CASE("every open, refusal and recovery is one system-log record; the read steps go to the log" * kKrRunnerOnly)
{
    ReadFixture f;
    const QString good = f.drawing("good.dxf");
    // Found by the file's name in quotes.
    const auto recordsOf = [](const CKrSystemLogTail& log, const QString& file) {
        // The quotes make the match exact: a record about good.dxf.tmp holds the path of good.dxf
        // too, but not with a quote right after it.
        return log.Holding(QLatin1Char('"') + file + QLatin1Char('"'));
    };
    {
        // Taken right before the read, so that the count covers this open and not the records of
        // earlier ones.
        const CKrSystemLogTail log;
        const OdDbDatabasePtr db = f.read(good);
        REQUIRE(db);
        const QStringList records = recordsOf(log, good);
        REQUIRE(records.size() == 1);
        CHECK(records[0].contains(QStringLiteral("Opened drawing \"%1\": version AC1032, %2 objects, ")
                                      .arg(good)
                                      .arg(db->objectIds().size())));
    }
    {
        // A file cut inside its header: the reader's reason; no recovery.
        const QString cut = f.path(QStringLiteral("cut.dxf"));
        QFile file(cut);
        REQUIRE(file.open(QIODevice::WriteOnly));
        // The file is a run of code and value lines. It stops after the code 40 of $LTSCALE, where
        // the number should follow, so the reader runs out of input in the middle of a pair.
        file.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n9\n$LTSCALE\n40\n");
        file.close();
        f.services.answers = {7};
        const CKrSystemLogTail log;
        CHECK_FALSE(f.read(cut));
        const QStringList records = recordsOf(log, cut);
        REQUIRE(records.size() == 1);
        CHECK(records[0].contains(QStringLiteral("Refused drawing \"%1\": ").arg(cut)));
        CHECK(records[0].contains(QStringLiteral("the file ends")));
    }
    struct Case
    {
        const char* name;
        bool recoveryFails;
        const char* record; // what the one record begins with
    };
    // Both rows start with the same fault and differ in the recovery. The outcome decides the
    // wording, and the failed first read adds no record of its own.
    const Case cases[] = {
        {"damaged.dwg", false, "Recovered drawing \"%1\": version AC1032, "},
        {"lost.dwg", true, "Refused drawing \"%1\": Unexpected end of file; recovery failed"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        const QString file = f.drawing(QString::fromLatin1(c.name));
        OdDbHostAppServices2::setReadFault(eEndOfFile, c.recoveryFails, c.recoveryFails ? 2 : 1);
        f.services.answers = {6};
        const CKrSystemLogTail log;
        // The result is not looked at here: the first row gives a drawing and the second null, and
        // the log record tells them apart.
        f.read(file);
        const QStringList records = recordsOf(log, file);
        REQUIRE(records.size() == 1);
        CHECK(records[0].contains(QString::fromLatin1(c.record).arg(file)));
    }
    {
        const CKrSystemLogTail log;
        const QString notes = f.drawing(QStringLiteral("notes.txt"));
        CHECK_FALSE(f.read(notes));
        CHECK(recordsOf(log, notes).filter(QStringLiteral("Refused drawing")).size() == 1);
        CHECK(recordsOf(log, notes).first().contains(QStringLiteral("unsupported file type")));
    }
    {
        // Without a taker of their own the steps are records of the log.
        const auto sink = KrSaveLog::SetSink({});
        const CKrSystemLogTail log;
        f.read(good);
        // Put back right after the read and before the checks, so that later cases have their
        // steps collected again.
        KrSaveLog::SetSink(sink);
        CHECK(log.Holding(QStringLiteral("CKrHostAppServicesImpl::readFile - Begin")).size() == 1);
        CHECK(log.Holding(QStringLiteral("CKrHostAppServicesImpl::readFile - ") + good).size() == 1);
    }
}
