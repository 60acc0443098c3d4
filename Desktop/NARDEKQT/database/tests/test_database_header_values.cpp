// The kit's header values that the program sets with undo records, the user
// strings and BINDTYPE, the lock of the drawing's file and LASTPOINT after
// point input.
#include "KrCommandToken.h"
#include "KrCustBlockUtils.h"
#include "KrLayoutControl.h"
#include "KrDatabaseImpl.h"
#include "KrFileData.h"
#include "KrTestSupport.h"
#include "OdDbHeaderSetters.h"
#include "OdEditor.h"
#include "OdStreamBuf.h"
#include <QStringList>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <functional>

namespace {
// Keeps the header events as text in order of arrival. An empty list shows that a setter told the
// reactors nothing.
struct HeaderEvents : OdDbDatabaseReactor
{
    QStringList events;
    void headerSysVarWillChange(const OdDbDatabase*, const OdString& name) override { events << "will " + name; }
    void headerSysVarChanged(const OdDbDatabase*, const OdString& name) override { events << "changed " + name; }
};

// A database that has its controller from the start, so the changes a case makes are recorded. The
// controller is also held here by its own type, which lets a case count its records and read their
// bytes.
struct UndoDatabase
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    OdSmartPtr<CKrUndoControllerImpl> undo = OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
    UndoDatabase()
    {
        db->setUndoController(undo.get());
        db->startUndoRecord();
    }
};

// The record id of the newest record of the controller.
OdInt16 newestRecordId(CKrUndoControllerImpl& undo, CKrDatabaseImpl* db)
{
    // Index 0 is the newest record. Its first four bytes are the controller's tag, so there must
    // be more than four for a record to lie behind them.
    const OdArray<OdUInt8>& data = undo.GetRecordData(0);
    REQUIRE(data.size() > 4);
    auto bytes =
        OdFlatMemStream::createNew(QByteArray(reinterpret_cast<const char*>(data.data()) + 4, int(data.size() - 4)));
    OdStaticRxObject<OdDbStreamFiler> filer(bytes.get(), db);
    // Reading follows the order of writing, the class name and then the 16-bit id. The check is
    // needed for its effect as well: it moves the filer on to the id.
    CHECK(filer.rdString() == "OdDbDatabase");
    return filer.rdInt16();
}

// Turns (1, 2, 3) into "1,2,3", so that points and vectors can be compared as text like the other
// header values.
OdString pointText(const OdGePoint3d& p)
{
    return OdString("%1,%2,%3").arg(p.x).arg(p.y).arg(p.z);
}
OdString pointText(const OdGeVector3d& v)
{
    return pointText(OdGePoint3d(v.x, v.y, v.z));
}

// Installs the query that tells which command is on top for a database. The destructor puts an
// empty one in its place, because the query may refer to locals of the case.
struct TopTokenScope
{
    explicit TopTokenScope(std::function<const CKrCommandToken*(const OdDbDatabase*)> query)
    {
        KrSetTopCommandTokenQuery(std::move(query));
    }
    ~TopTokenScope() { KrSetTopCommandTokenQuery({}); }
};
} // namespace

TEST_CASE("the kit's header values: one record each of the old value, no events, and undo and redo put them back")
{
    struct Case
    {
        const char* name;
        // The id that the newest record must carry after `set`.
        OdInt16 id;
        std::function<void(CKrDatabaseImpl*)> set;
        // Gives the value as text, so that one loop can compare a code page, a flag, a point and a
        // vector.
        std::function<OdString(CKrDatabaseImpl*)> read;
    };
    // Makes the reader for one part of a coordinate system: part 0 is the origin, 1 the x axis and
    // 2 the y axis, in paper space when `paper` is true. GetUCS gives all three at once, and the
    // reader picks one.
    const auto ucs = [](bool paper, int part) {
        return [paper, part](CKrDatabaseImpl* db) {
            OdGePoint3d o;
            OdGeVector3d x, y;
            db->GetUCS(paper, o, x, y);
            return part == 0 ? pointText(o) : pointText(part == 1 ? x : y);
        };
    };
    // Each new value must differ from that of a new drawing, or the check of `after` against
    // `before` fails. UCSXDIR, for example, goes from (1, 0, 0) to (0, 1, 0).
    const Case cases[] = {
        {"DWGCODEPAGE", 4726, [](CKrDatabaseImpl* db) { db->SetDWGCODEPAGE(CP_ASCII); },
         [](CKrDatabaseImpl* db) { return OdString("%1").arg(int(db->getDWGCODEPAGE())); }},
        {"PSTYLEMODE", 4731, [](CKrDatabaseImpl* db) { db->SetPSTYLEMODE(false); },
         [](CKrDatabaseImpl* db) { return OdString(db->getPSTYLEMODE() ? "1" : "0"); }},
        {"UCSORG", 4555, [](CKrDatabaseImpl* db) { db->SetUCSORG(OdGePoint3d(1, 2, 3)); }, ucs(false, 0)},
        {"UCSXDIR", 4556, [](CKrDatabaseImpl* db) { db->SetUCSXDIR(OdGeVector3d(0, 1, 0)); }, ucs(false, 1)},
        {"UCSYDIR", 4557, [](CKrDatabaseImpl* db) { db->SetUCSYDIR(OdGeVector3d(-1, 0, 0)); }, ucs(false, 2)},
        {"PUCSORG", 4732, [](CKrDatabaseImpl* db) { db->SetPUCSORG(OdGePoint3d(4, 5, 6)); }, ucs(true, 0)},
        {"PUCSXDIR", 4733, [](CKrDatabaseImpl* db) { db->SetPUCSXDIR(OdGeVector3d(0, 0, 1)); }, ucs(true, 1)},
        {"PUCSYDIR", 4734, [](CKrDatabaseImpl* db) { db->SetPUCSYDIR(OdGeVector3d(0, -1, 0)); }, ucs(true, 2)},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // A new database for each row, so a setter starts from the defaults and its record is the
        // newest one.
        UndoDatabase f;
        HeaderEvents events;
        f.db->addReactor(&events);
        const OdString before = c.read(f.db.get());
        c.set(f.db.get());
        const OdString after = c.read(f.db.get());
        CHECK(after != before);
        CHECK(events.events.isEmpty());
        // Hands the open step to the controller, where its bytes can be read. The id is checked
        // before the undo, since undoing takes the record out.
        f.db->startUndoRecord();
        REQUIRE(f.undo->GetRecordCount() > 0);
        CHECK(newestRecordId(*f.undo, f.db.get()) == c.id);
        REQUIRE(f.db->undo());
        // The old value must come back exactly: UCSORG goes from "1,2,3" to "0,0,0" here and
        // returns to "1,2,3" with the redo.
        CHECK(c.read(f.db.get()) == before);
        REQUIRE(f.db->redo());
        CHECK(c.read(f.db.get()) == after);
        f.db->removeReactor(&events);
    }
}

TEST_CASE("a code page: names without an id read as undefined; an id without a name is refused and keeps the name")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    CHECK(db->getDWGCODEPAGE() == CP_ANSI_1252); // a drawing without one
    // initHeaderVar stores the text as it stands, without the check that SetDWGCODEPAGE makes, so
    // a name without an id can be planted below.
    db->initHeaderVar(OdString("DWGCODEPAGE"), OdResBuf::newRb(3, "ANSI_1251").get());
    CHECK(db->getDWGCODEPAGE() == CP_ANSI_1251);
    db->initHeaderVar(OdString("DWGCODEPAGE"), OdResBuf::newRb(3, "ANSI_9999").get());
    CHECK(db->getDWGCODEPAGE() == CP_UNDEFINED);
    // 12345 has no name that could be stored. The refusal comes before the header is written, so
    // the next line still finds the planted name.
    CHECK_THROWS_AS(db->SetDWGCODEPAGE(OdCodePageId(12345)), OdError);
    CHECK(db->headerVar(OdString("DWGCODEPAGE"))->getString() == "ANSI_9999");
    // A known id replaces even a name that read as undefined.
    CHECK(db->SetDWGCODEPAGE(CP_ANSI_1252));
    CHECK(db->headerVar(OdString("DWGCODEPAGE"))->getString() == "ANSI_1252");
}

TEST_CASE("the user strings and BINDTYPE go by name through the kit and are undone by it")
{
    UndoDatabase f;
    CHECK(f.db->GetUSERS1().isEmpty()); // a drawing that lacks them
    CHECK(f.db->GetBINDTYPE() == 0);
    CHECK(f.db->SetUSERS1(OdString("first")));
    CHECK(f.db->SetUSERS5(OdString("fifth")));
    CHECK(f.db->SetBINDTYPE(1));
    CHECK(f.db->GetUSERS1() == "first");
    CHECK(f.db->GetUSERS3().isEmpty());
    CHECK(f.db->GetUSERS5() == "fifth");
    CHECK(f.db->GetBINDTYPE() == 1);
    // Closes the step with the three sets above. The undo below then takes back "changed" alone,
    // and USERS1 returns to "first" instead of to empty.
    f.db->startUndoRecord();
    CHECK(f.db->SetUSERS1(OdString("changed")));
    f.db->startUndoRecord();
    REQUIRE(f.db->undo());
    CHECK(f.db->GetUSERS1() == "first");
    // The indexed forms take 1 to 5; 0 and 6 lie just outside that range and throw.
    CHECK_THROWS_AS(f.db->GetUSERS(0), OdError);
    CHECK_THROWS_AS(f.db->SetUSERS(6, OdString("x")), OdError);
}

TEST_CASE("the file lock follows the file data to a new path, stays on the same one and goes with an empty one")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const CKrString first(dir.filePath("first.dwg"));
    const CKrString second(dir.filePath("second.dwg"));
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    // The lock is taken on the path that the file data holds, so the path has to be set first.
    db->GetFileData()->SetFileName(first);
    REQUIRE(db->LockFile(true));
    CHECK(db->GetFileData()->IsLocked());
    CHECK(db->LockFile(true)); // held already

    // The same path keeps the lock without a gap.
    auto same = CKrFileData::Create(first);
    // Marks the new data, so that the checks below can tell that they were taken over while the
    // lock stayed.
    same->SetReadOnly(true);
    CHECK(db->SetFileData(*same));
    CHECK(db->GetFileData()->IsLocked());
    CHECK(db->GetFileData()->IsReadOnly());

    // A new path: the old file is free, the new one locked.
    CHECK(db->SetFileData(*CKrFileData::Create(second)));
    CHECK(db->GetFileData()->IsLocked());
    auto other = CKrFileData::Create(first);
    // A second holder can lock the first file only if the database has let go of it. It keeps the
    // lock for the next step, where the database is meant to fail.
    CHECK(other->Lock());

    // A file that another holds cannot be locked: the copy is made, false.
    CHECK_FALSE(db->SetFileData(*CKrFileData::Create(first)));
    // The false speaks of the lock alone: the database already carries the new path, but holds
    // nothing.
    CHECK(db->GetFileData()->GetFileName() == first);
    CHECK_FALSE(db->GetFileData()->IsLocked());
    // Given up so that the database can take the same lock next.
    other->Unlock();

    // An empty path leaves nothing locked.
    REQUIRE(db->LockFile(true));
    CHECK(db->SetFileData(*CKrFileData::Create()));
    CHECK_FALSE(db->GetFileData()->IsLocked());
    // Shows that the file itself was released and that it was not just the database's own flag
    // that changed.
    CHECK(other->Lock());
    other->Unlock();

    db->GetFileData()->SetFileName(second);
    REQUIRE(db->LockFile(true));
    // True here means that the unlocking worked, not that a lock is held.
    CHECK(db->LockFile(false));
    CHECK_FALSE(db->GetFileData()->IsLocked());
}

TEST_CASE("the drawing's file name is its file record's path, else the name the kit keeps")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    // Asked as the kit's database, the way the kit and the kernel ask.
    const OdDbDatabase* kit = db.get();
    const CKrDatabase* kernel = db.get();
    CHECK(kit->getFilename().isEmpty());
    CHECK(kernel->GetFileDataName().isEmpty());

    db->setFilename(OdString("kept by the kit.dxf"));
    // getFilename falls back on the kit's name while the file record has no path. GetFileDataName
    // knows the record alone, so the two answers differ here.
    CHECK(kit->getFilename() == "kept by the kit.dxf");
    CHECK(kernel->GetFileDataName().isEmpty());

    // Nothing has been written to this path: the name comes from the record, whether or not the
    // file exists.
    REQUIRE(db->SetFileData(*CKrFileData::Create(CKrString(path))));
    CHECK(kit->getFilename() == path);
    CHECK(kernel->GetFileDataName() == path);

    REQUIRE(db->SetFileData(*CKrFileData::Create()));
    // The path had covered the kit's name without overwriting it, so the name shows again once the
    // record is empty.
    CHECK(kit->getFilename() == "kept by the kit.dxf");
    CHECK(kernel->GetFileDataName().isEmpty());
}

TEST_CASE("point input sets LASTPOINT quietly during a command, never during LISP, an add-in command or without a command")
{
    UndoDatabase f;
    HeaderEvents events;
    f.db->addReactor(&events);
    const CKrCommandToken command(CKrString(QStringLiteral("LINE")));
    const CKrCommandToken lisp(CKrString(QStringLiteral("(getpoint)")));
    // The query answers with whatever this points to at the time of the call, so the steps below
    // change the running command by assigning it. Null stands for no command.
    const CKrCommandToken* top = nullptr;
    const OdDbDatabase* asked = nullptr;
    // Declared after the locals that the lambda refers to, so the query is removed before they go.
    TopTokenScope scope([&](const OdDbDatabase* database) {
        asked = database;
        return top;
    });
    const OdUInt32 records = f.undo->GetRecordCount();

    // The answer is true although the point is not stored, so a caller cannot learn from it
    // whether LASTPOINT changed.
    CHECK(UpdateLastPoint(f.db.get(), OdGePoint3d(1, 1, 1)));
    CHECK(f.db->getLASTPOINT() == OdGePoint3d());
    CHECK(asked == f.db.get());
    top = &lisp;
    CHECK(UpdateLastPoint(f.db.get(), OdGePoint3d(2, 2, 2)));
    CHECK(f.db->getLASTPOINT() == OdGePoint3d());
    top = &command;
    CHECK(UpdateLastPoint(f.db.get(), OdGePoint3d(3, 4, 5)));
    CHECK(f.db->getLASTPOINT() == OdGePoint3d(3, 4, 5));
    // An add-in's command leaves it as well.
    CKrCommandToken addIn(CKrString(QStringLiteral("ADDINCMD")));
    addIn.SetKrARX(true);
    top = &addIn;
    CHECK(UpdateLastPoint(f.db.get(), OdGePoint3d(6, 6, 6)));
    CHECK(f.db->getLASTPOINT() == OdGePoint3d(3, 4, 5));
    // A normal command is on top again for the last call, so a lack of one is not what keeps the
    // kit's database out. It also turns `top` away from `addIn`, which is destroyed before the
    // query is removed.
    top = &command;
    // The one point that was stored, (3, 4, 5), has added no record to the controller and raised
    // no event.
    CHECK(f.undo->GetRecordCount() == records);
    CHECK(events.events.isEmpty());

    // A database of the kit's own class has no LASTPOINT of the program.
    auto plain = OdRxObjectImpl<OdDbDatabase>::createObject();
    CHECK(UpdateLastPoint(plain.get(), OdGePoint3d(1, 2, 3)));
    f.db->removeReactor(&events);
}

TEST_CASE("TILEMODE switches by activating the layout, unless unchanged, vetoed or without layouts")
{
    struct VetoUtils : CKrCustBlockUtils
    {
        bool veto = false;
        QStringList asked;
        bool IsVetoChangeVariable(CKrDocument*, const OdString& name) override
        {
            // Noted before the answer is given, so a refused change shows in the list as well.
            asked << name;
            return veto;
        }
    } utils;
    // `previous` is read by its initialiser, before the constructor body puts the new utilities
    // in. `utils` is declared earlier and so outlives its time in the slot.
    struct UtilsScope
    {
        CKrCustBlockUtils* previous = CKrCustBlockUtils::Get();
        explicit UtilsScope(CKrCustBlockUtils* u) { CKrCustBlockUtils::Set(u); }
        ~UtilsScope() { CKrCustBlockUtils::Set(previous); }
    } scope(&utils);

    // A drawing with the layouts that every written drawing has.
    UndoDatabase f;
    {
        CKrDatabaseImplPtr source = CKrDatabaseImpl::createObject();
        OdStreamBufPtr stream = OdFlatMemStream::createNew(QByteArray());
        source->writeFile(stream.get(), OdDb::kDxf, OdDb::kDHL_CURRENT);
        // Writing leaves the position at the end, where a reader would find no data.
        stream->seek(0, OdDb::kSeekFromStart);
        f.db->readFile(stream.get());
    }
    HeaderEvents events;
    f.db->addReactor(&events);
    // The steps below need a drawing that is on its model layout; a switch to false would
    // otherwise count as unchanged.
    REQUIRE(f.db->getTILEMODE());

    f.db->setTILEMODE(true); // unchanged: not even asked
    CHECK(utils.asked.isEmpty());
    utils.veto = true;
    f.db->setTILEMODE(false);
    // One question and no event, not even a "will": the veto is heard before anything is touched.
    CHECK(utils.asked == QStringList({"TILEMODE"}));
    CHECK(f.db->getTILEMODE());
    CHECK(events.events.isEmpty());

    utils.veto = false;
    f.db->setTILEMODE(false);
    CHECK_FALSE(f.db->getTILEMODE());
    // The sheet is worked on (CVPORT 1) before the switch is told.
    CHECK(events.events.filter(QStringLiteral("TILEMODE")) == QStringList({"will TILEMODE", "changed TILEMODE"}));
    // The events are listed in order of time, so the smaller index is the one told earlier.
    CHECK(events.events.indexOf(QStringLiteral("changed CVPORT")) <
          events.events.indexOf(QStringLiteral("changed TILEMODE")));
    // Gives the switch to false a step of its own. The undo below then takes back just the return
    // to true, and TILEMODE ends at false.
    f.db->startUndoRecord();
    f.db->setTILEMODE(true);
    CHECK(f.db->getTILEMODE());
    f.db->startUndoRecord();
    REQUIRE(f.db->undo());
    CHECK_FALSE(f.db->getTILEMODE());

    // A layout that does not exist changes nothing.
    CHECK_FALSE(CKrLayoutControl::DoActivate(nullptr, f.db.get(), OdString("No such sheet"), false));
    // The sheet from before is still active: a name that is not found ends the call with false.
    CHECK_FALSE(f.db->getTILEMODE());
    f.db->removeReactor(&events);

    // A drawing without layouts stays as it is.
    CKrDatabaseImplPtr bare = CKrDatabaseImpl::createObject();
    // TILEMODE follows the layout that is activated. With none to activate the value stays true,
    // and the call does not throw.
    bare->setTILEMODE(false);
    CHECK(bare->getTILEMODE());
}
