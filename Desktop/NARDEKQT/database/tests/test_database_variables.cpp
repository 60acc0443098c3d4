// The drawing variables of the program's database: starting values by
// MEASUREMENT, the set step with its notifications and undo record, the
// comparison of values, and the binding of each variable to its own pair of
// reactor notifications (generated from the variable table).
#include "KrDatabaseImpl.h"
#include "KrDatabaseVariableSet.h"
#include "KrTestSupport.h"
#include "KrThreadUtils.h"
#include "OdEditor.h"
#include <QCoreApplication>
#include <QStringList>
#include <atomic>
#include <cmath>
#include <doctest/doctest.h>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

namespace {
// Logs the general notifications and, for every variable, its own pair.
struct VariableLog : OdStaticRxObject<CKrDatabaseReactor>
{
    QStringList events;
    std::function<void(const QString&)> onEvent;
    void note(const QString& event)
    {
        events << event;
        if (onEvent)
            onEvent(event);
    }
    void headerSysVarWillChange(const OdDbDatabase*, const OdString& name) override { note("db will " + name); }
    void headerSysVarChanged(const OdDbDatabase*, const OdString& name) override { note("db changed " + name); }
#define KR_TEST_LOG_PAIR(NAME, ...)                                                                       \
    void headerSysVar_##NAME##_WillChange(const OdDbDatabase*) override { note(QStringLiteral(#NAME " will")); } \
    void headerSysVar_##NAME##_Changed(const OdDbDatabase*) override { note(QStringLiteral(#NAME " changed")); }
    KR_DATABASE_VARIABLES(KR_TEST_LOG_PAIR)
#undef KR_TEST_LOG_PAIR
};

struct EditorLog : OdStaticRxObject<OdEditorReactor>
{
    QStringList* events = nullptr;
    bool onGuiThread = true;
    void sysVarWillChange(OdDbDatabase* db, const OdString& name) override { note("editor will " + name, db); }
    void sysVarChanged(OdDbDatabase* db, const OdString& name) override { note("editor changed " + name, db); }
    void note(const QString& event, OdDbDatabase* db)
    {
        *events << event + (db ? QString() : QStringLiteral(" (no database)"));
        onGuiThread = onGuiThread && KrThreadUtils::IsMainThread();
    }
};

// A fresh editor registered for the case, the previous one put back after.
struct EditorScope
{
    OdSmartPtr<OdEditorImpl> editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    OdEditorPtr previous;
    EditorLog log;
    explicit EditorScope(QStringList* events)
    {
        log.events = events;
        editor->addReactor(&log);
        previous = odedSetEditor(editor);
    }
    ~EditorScope() { odedSetEditor(previous); }
};

// The kit's kept getter and setter of one quasi variable taken away for the
// scope (the running program keeps them, the folder's runner has none), and
// put back after.
struct WithoutKeptKitPair
{
    CKrSavedSdkSysVar* slot;
    CKrSavedSdkSysVar kept;
    explicit WithoutKeptKitPair(int id) : slot(KrSavedSdkSysVar(id)), kept(*slot) { *slot = CKrSavedSdkSysVar(); }
    ~WithoutKeptKitPair() { *slot = kept; }
    WithoutKeptKitPair(const WithoutKeptKitPair&) = delete;
    WithoutKeptKitPair& operator=(const WithoutKeptKitPair&) = delete;
};

// A database with an undo controller and both kinds of logging reactor.
struct Drawing
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    OdSmartPtr<CKrUndoControllerImpl> undo = OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
    VariableLog reactor;
    Drawing()
    {
        db->setUndoController(undo.get());
        db->AddHeaderReactor(&reactor);
    }
    ~Drawing() { db->RemoveHeaderReactor(&reactor); }
    // The records written so far: the class name, the id and the value.
    struct Record
    {
        OdString className;
        OdInt16 id = 0;
        CKrResBufVariant value;
    };
    std::vector<Record> records()
    {
        db->startUndoRecord(); // hands the open record to the controller
        std::vector<Record> found;
        for (OdUInt32 i = undo->GetRecordCount(); i-- > 0;) {
            const OdArray<OdUInt8>& data = undo->GetRecordData(i);
            if (data.size() <= 4)
                continue; // the first record of a step
            auto bytes = OdFlatMemStream::createNew(
                QByteArray(reinterpret_cast<const char*>(data.data()) + 4, int(data.size() - 4)));
            OdStaticRxObject<OdDbStreamFiler> filer(bytes.get(), db.get());
            Record r;
            r.className = filer.rdString();
            r.id = filer.rdInt16();
            r.value.Read(&filer);
            found.push_back(r);
        }
        return found;
    }
};

void setMeasurement(OdDbDatabase* db, OdInt16 value)
{
    db->initHeaderVar(OdString("MEASUREMENT"), OdResBuf::newRb(70, value).get());
}
} // namespace

TEST_CASE("measurement defaults: metric, imperial, other values and no notifications")
{
    Drawing d;
    CKrDatabaseImpl& db = *d.db;
    struct Row
    {
        OdInt16 measurement;
        double dimRailFirst, dimRail, clExtension, nudgeOffset;
    };
    for (const Row& row : {Row{1, 10.0, 6.0, 2.5, 2.5}, Row{0, 0.4, 0.25, 0.25, 0.1}}) {
        CAPTURE(row.measurement);
        setMeasurement(&db, row.measurement);
        db.ApplyMeasurementDefaults();
        db.ApplyMeasurementDefaults(); // again: same values, still quiet
        CHECK(db.getDIMRAILFIRSTOFFSET() == row.dimRailFirst);
        CHECK(db.getDIMRAILOFFSET() == row.dimRail);
        CHECK(db.getCLEXTENSION() == row.clExtension);
        CHECK(db.getNUDGEOFFSET() == row.nudgeOffset);
        // The values both systems share.
        CHECK(db.getHPNAME() == "ANSI31");
        CHECK(db.getUNDOCTL() == 53);
        CHECK(db.getANNOMONITOR() == -2);
        CHECK(db.getDIMRAILANGLE() == doctest::Approx(M_PI / 12));
        // (Its getter is the value body's once the variable library is
        // there, as in the running program: the default is the member's.)
        CHECK(db.m_LOGFILENAME.m_value == "output.log");
    }
    // Any other value changes nothing. (The values before it are set as a
    // command sets them, without recording undo.)
    db.disableUndoRecording(true);
    REQUIRE(db.setCIRCLERAD(7.0));
    REQUIRE(db.setDIMRAILOFFSET(3.0));
    db.disableUndoRecording(false);
    d.reactor.events.clear();
    setMeasurement(&db, 2);
    db.ApplyMeasurementDefaults();
    CHECK(db.getCIRCLERAD() == 7.0);
    CHECK(db.getDIMRAILOFFSET() == 3.0);
    CHECK(d.reactor.events.isEmpty());
    CHECK(d.records().empty());
}

TEST_CASE("a new drawing without MEASUREMENT starts imperial")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    CHECK_FALSE(db->hasHeaderVar(OdString("MEASUREMENT")));
    CHECK(db->getNUDGEOFFSET() == 0.1);
    CHECK(db->getCMDECHO() == 1);
    CHECK(db->getHPSCALE() == 1.0);
}

TEST_CASE("setting CIRCLERAD: notification order, undo record, refusals" * kKrRunnerOnly)
{
    QStringList events;
    EditorScope editor(&events);
    Drawing d;
    d.reactor.onEvent = [&](const QString& e) { events << e; };
    CKrDatabaseImpl& db = *d.db;
    db.disableUndoRecording(true);
    REQUIRE(db.setCIRCLERAD(1.0));
    db.disableUndoRecording(false);
    events.clear();

    // The same value, even when the caller found it invalid: nothing at all
    // (the equality is asked before the validity).
    CHECK(db.setCIRCLERAD(1.0));
    CHECK(db.m_CIRCLERAD.Set(1.0, &db, CKrString("CIRCLERAD"), false, nullptr, nullptr));
    // A refused value.
    CHECK_FALSE(db.setCIRCLERAD(-1.0));
    CHECK_FALSE(db.m_CIRCLERAD.Set(2.0, &db, CKrString("CIRCLERAD"), false, nullptr, nullptr));
    CHECK(db.getCIRCLERAD() == 1.0);
    CHECK(events.isEmpty());
    CHECK(d.records().empty());

    // Will-change listeners see the old value and no record yet, changed
    // listeners the new value with the record written.
    QStringList seen;
    d.reactor.onEvent = [&](const QString& e) {
        events << e;
        seen << QStringLiteral("%1 %2 %3").arg(e).arg(db.m_CIRCLERAD.m_value).arg(int(db.hasUndo()));
    };
    REQUIRE(db.setCIRCLERAD(2.5));
    CHECK(events == QStringList({"db will CIRCLERAD", "CIRCLERAD will", "editor will CIRCLERAD", "db changed CIRCLERAD",
                                 "CIRCLERAD changed", "editor changed CIRCLERAD"}));
    CHECK(seen.first() == "db will CIRCLERAD 1 0");
    CHECK(seen.last() == "CIRCLERAD changed 2.5 1");
    CHECK(editor.log.onGuiThread);
    const auto records = d.records();
    REQUIRE(records.size() == 1);
    CHECK(records[0].className == "OdDbDatabase");
    CHECK(records[0].id == 4098);
    CHECK(records[0].value == CKrResBufVariant(1.0));

    // Without an undo filer: every notification, no record.
    events.clear();
    db.disableUndoRecording(true);
    CHECK(db.setCIRCLERAD(3.0));
    CHECK(events.size() == 6);
    CHECK(d.records().size() == 1);
    CHECK(db.getCIRCLERAD() == 3.0);
}

TEST_CASE("undo puts recorded values back through their setters, and redo sets them again")
{
    // VIEWSIZE by the program's own record, not by the kit's header.
    const WithoutKeptKitPair viewSize(KrDbVarId_VIEWSIZE);
    Drawing d;
    CKrDatabaseImpl& db = *d.db;
    const OdDbDate created = OdDbDate(OdTimeStamp::kInitUniversalTime);
    odDbSetTDUCREATE(&db, created);
    const double size = db.getVIEWSIZE();
    db.startUndoRecord();

    REQUIRE(db.setCIRCLERAD(2.5));
    REQUIRE(db.setHPNAME(OdString("SOLID")));
    REQUIRE(db.setLASTPOINT(OdGePoint3d(1, 2, 3)));
    REQUIRE(db.setCOMPARETEXT(0)); // a value body of its own that records
    REQUIRE(db.setVIEWSIZE(size + 5.0)); // read-only: its record is not replayed
    OdDbDate later = created;
    later.setJulianDay(created.julianDay() + 1);
    db.SetTDUCREATE(later);
    db.startUndoRecord();

    REQUIRE(db.undo());
    CHECK(db.getCIRCLERAD() == 0.0);
    CHECK(db.getHPNAME() == "ANSI31");
    CHECK(db.getLASTPOINT() == OdGePoint3d());
    CHECK(db.getCOMPARETEXT() == 1);
    CHECK(db.getVIEWSIZE() == size + 5.0);
    CHECK(db.getTDUCREATE() == created);

    REQUIRE(db.redo());
    CHECK(db.getCIRCLERAD() == 2.5);
    CHECK(db.getHPNAME() == "SOLID");
    CHECK(db.getLASTPOINT() == OdGePoint3d(1, 2, 3));
    CHECK(db.getCOMPARETEXT() == 0);
    CHECK(db.getTDUCREATE() == later);
}

TEST_CASE("values compare by their type; numbers that are not finite are refused")
{
    Drawing d;
    CKrDatabaseImpl& db = *d.db;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    REQUIRE(db.getCIRCLERAD() == 0.0);
    CHECK(db.setCIRCLERAD(-0.0)); // equal to 0.0: no change
    CHECK_FALSE(std::signbit(db.getCIRCLERAD()));
    // NaN and infinities, on checked and unchecked variables alike.
    CHECK_FALSE(db.setCIRCLERAD(nan));
    CHECK_FALSE(db.setHPSCALE(inf));
    CHECK_FALSE(db.setDONUTOD(nan));
    CHECK_FALSE(db.setOFFSETDIST(nan));
    CHECK_FALSE(db.setAREA(-inf));
    CHECK_FALSE(db.setLASTPOINT(OdGePoint3d(0, nan, 0)));
    CHECK(db.getOFFSETDIST() == 1.0);
    CHECK(d.reactor.events.isEmpty());
    CHECK(d.records().empty());

    // A point within the global tolerance is no change and keeps the old
    // coordinates.
    REQUIRE(db.setLASTPOINT(OdGePoint3d(1, 2, 3)));
    d.reactor.events.clear();
    CHECK(db.setLASTPOINT(OdGePoint3d(1 + 1e-12, 2, 3)));
    CHECK(db.getLASTPOINT().x == 1.0);
    CHECK(d.reactor.events.isEmpty());
    CHECK(db.setLASTPOINT(OdGePoint3d(1.001, 2, 3)));
    CHECK(d.reactor.events.size() == 4);

    // Texts compare with their case.
    d.reactor.events.clear();
    CHECK(db.setHPNAME(OdString("ANSI31")));
    CHECK(d.reactor.events.isEmpty());
    CHECK(db.setHPNAME(OdString("ansi31")));
    CHECK(d.reactor.events == QStringList({"db will HPNAME", "HPNAME will", "db changed HPNAME", "HPNAME changed"}));
}

TEST_CASE("checks of the variables served by the set step")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    struct Row
    {
        const char* what;
        std::function<bool()> set;
        bool accepted;
    };
    const Row rows[] = {
        {"CIRCLERAD 0", [&] { return db->setCIRCLERAD(0.5) && db->setCIRCLERAD(0.0); }, true},
        {"HPANG 2π", [&] { return db->setHPANG(6.283185307179586); }, true},
        {"HPANG 0", [&] { return db->setHPANG(0.0); }, true},
        {"HPANG -0.001", [&] { return db->setHPANG(-0.001); }, false},
        {"HPANG 6.3", [&] { return db->setHPANG(6.3); }, false},
        {"CMDECHO 2", [&] { return db->setCMDECHO(2); }, false},
        {"CMDECHO -1", [&] { return db->setCMDECHO(-1); }, false},
        {"HPDRAWORDER 4", [&] { return db->setHPDRAWORDER(4); }, true},
        {"HPDRAWORDER 5", [&] { return db->setHPDRAWORDER(5); }, false},
        {"CMDACTIVE 127", [&] { return db->setCMDACTIVE(127); }, true},
        {"CMDACTIVE 128", [&] { return db->setCMDACTIVE(128); }, false},
        {"WRITESTAT 2", [&] { return db->setWRITESTAT(2); }, false},
        {"FILLETRAD3D -1", [&] { return db->setFILLETRAD3D(-1.0); }, false},
        {"OFFSETDIST -1", [&] { return db->setOFFSETDIST(-1.0); }, true},
        {"DBMOD -5", [&] { return db->setDBMOD(-5); }, true},
        {"ERRNO 99", [&] { return db->setERRNO(99); }, true},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        CHECK(row.set() == row.accepted);
    }
}

namespace {
// A value of the variable's type that differs from `current` and passes
// the check, or none.
template <class T, class Check>
std::optional<T> otherValidValue(const T& current, const Check& check, const OdDbObjectId& anObject)
{
    std::vector<T> candidates;
    if constexpr (std::is_same_v<T, OdInt16>) {
        for (int v = -200; v <= 200; ++v)
            candidates.push_back(OdInt16(v));
    } else if constexpr (std::is_same_v<T, OdInt8>) {
        candidates = {OdInt8(current + 1)};
    } else if constexpr (std::is_same_v<T, double>) {
        candidates = {current + 0.5, current / 2};
    } else if constexpr (std::is_same_v<T, bool>) {
        candidates = {!current};
    } else if constexpr (std::is_same_v<T, OdString>) {
        candidates = {OdString(current + "x"), OdString("1"), OdString("2")};
    } else if constexpr (std::is_same_v<T, OdGePoint2d>) {
        candidates = {OdGePoint2d(current.x + 1, current.y)};
    } else if constexpr (std::is_same_v<T, OdGePoint3d>) {
        candidates = {OdGePoint3d(current.x + 1, current.y, current.z)};
    } else if constexpr (std::is_same_v<T, OdGeVector3d>) {
        candidates = {OdGeVector3d(current.x + 1, current.y, current.z)};
    } else if constexpr (std::is_same_v<T, OdDbDate>) {
        candidates = {OdDbDate(current.julianDay() + 1, 0)};
    } else if constexpr (std::is_same_v<T, OdCodePageId>) {
        candidates = {current == CP_ANSI_1252 ? CP_ASCII : CP_ANSI_1252};
    } else if constexpr (std::is_same_v<T, OdDbObjectId>) {
        candidates = {anObject};
    }
    for (const T& v : candidates)
        if (!KrVariableValuesEqual(current, v) && check(v))
            return v;
    return std::nullopt;
}
} // namespace

// The kit's kept setters, which the running application has, would take
// the quasi variables past the set step.
TEST_CASE("every variable set through the set step tells its own pair, and only its own" * kKrRunnerOnly)
{
    Drawing d;
    CKrDatabaseImpl& db = *d.db;
    // An object for CTAB to name.
    const OdDbObjectId anObject = db.addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    int covered = 0;
    // Which setters tell the reactors: the set step (also of the quasi
    // variables while the kit keeps no setter), and the three with setter
    // bodies around it.
    constexpr bool tellsSet = true, tellsSdk = true, tellsBody = false, tellsQuiet = false;
    (void)tellsBody;
    (void)tellsQuiet;
#define KR_TEST_PAIR(NAME, ID, TYPE, READONLY, GET, SET, CHECKER, IMPERIAL, METRIC)                              \
    {                                                                                                         \
        CAPTURE(#NAME);                                                                                       \
        d.reactor.events.clear();                                                                             \
        const std::optional<TYPE> next =                                                                      \
            otherValidValue<TYPE>(db.m_##NAME.m_value, [](const TYPE& v) { return CHECKER(v); }, anObject);     \
        REQUIRE(next.has_value());                                                                            \
        CHECK(db.set##NAME(*next));                                                                           \
        CHECK(KrVariableValuesEqual(db.m_##NAME.m_value, *next));                                             \
        const bool tells = tells##SET || ID == KrDbVarId_CVPORT || ID == KrDbVarId_UNDOCTL                    \
                           || ID == KrDbVarId_DIASTAT;                                                        \
        if (tells)                                                                                            \
            CHECK(d.reactor.events == QStringList({"db will " #NAME, #NAME " will", "db changed " #NAME,      \
                                                   #NAME " changed"}));                                       \
        else                                                                                                  \
            CHECK(d.reactor.events.isEmpty());                                                                \
        ++covered;                                                                                            \
    }
    KR_DATABASE_VARIABLES(KR_TEST_PAIR)
#undef KR_TEST_PAIR
    CHECK(covered == 122);
}

TEST_CASE("two drawings keep their own variables and tell their own reactors")
{
    Drawing first, second;
    CHECK(first.db->setCIRCLERAD(4.0));
    CHECK(second.db->getCIRCLERAD() == 0.0);
    CHECK(second.reactor.events.isEmpty());
    CHECK(first.reactor.events.size() == 4);
    // Counting references on a variable object does nothing.
    first.db->m_CIRCLERAD.addRef();
    first.db->m_CIRCLERAD.release();
    first.db->m_CIRCLERAD.release();
    CHECK(first.db->getCIRCLERAD() == 4.0);
}

TEST_CASE("a variable set from a worker thread is set on the GUI thread" * kKrRunnerOnly)
{
    REQUIRE(QCoreApplication::instance());
    Drawing d;
    bool onGuiThread = false;
    d.reactor.onEvent = [&](const QString&) { onGuiThread = KrThreadUtils::IsMainThread(); };
    std::atomic<bool> done{false};
    bool result = false;
    std::thread worker([&] {
        result = d.db->setHPSPACE(2.0);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    CHECK(result);
    CHECK(onGuiThread);
    CHECK(d.db->getHPSPACE() == 2.0);
}

TEST_CASE("the kit's kept getter and setter serve a quasi variable in place of its member")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    const WithoutKeptKitPair silhouette(KrDbVarId_VSSILHWIDTH);
    const WithoutKeptKitPair grid(KrDbVarId_GRIDMODE);
    const WithoutKeptKitPair snap(KrDbVarId_SNAPMODE);

    // Without a kept setter the value is checked.
    REQUIRE(db->setVSSILHWIDTH(5));
    CHECK_FALSE(db->setVSSILHWIDTH(0));
    CHECK_FALSE(db->setVSSILHWIDTH(26));
    CHECK(db->setVSSILHWIDTH(1));
    CHECK(db->setVSSILHWIDTH(25));
    // A kept setter takes every value unchecked.
    std::vector<OdInt16> handed;
    KrSavedSdkSysVar(KrDbVarId_VSSILHWIDTH)->setter = [&](OdDbDatabase*, const OdResBuf* rb) {
        handed.push_back(rb->getInt16());
    };
    CHECK(db->setVSSILHWIDTH(0));
    CHECK(db->setVSSILHWIDTH(26));
    CHECK(handed == std::vector<OdInt16>({0, 26}));

    // GRIDMODE and SNAPMODE answer their member without a kept getter, and
    // false when the kept getter fails.
    REQUIRE(db->setGRIDMODE(true));
    REQUIRE(db->setSNAPMODE(true));
    CHECK(db->getGRIDMODE());
    CHECK(db->getSNAPMODE());
    KrSavedSdkSysVar(KrDbVarId_GRIDMODE)->getter = [](OdDbDatabase*) -> OdResBufPtr {
        throw OdError(eKeyNotFound);
    };
    CHECK_FALSE(db->getGRIDMODE());
}
