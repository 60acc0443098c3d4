/*
 * Checks how a variant travels through a stream filer and how a system variable takes a new value.
 * The first cases write variants to a memory stream, rewind it and compare what is read back,
 * including records that must be refused. The later ones call Set on variables held on the stack
 * while a reactor on the editor logs the events, so both the stored value and the order of events
 * can be compared. The kit must be initialized before the reactor is added, and the reactor
 * removed before the kit is shut down.
 */
#include "KrTestSupport.h"
#include "KrThreadUtils.h"
#include "KrVariable.h"
#include "OdDbDatabase.h"
#include "OdEditor.h"
#include "OdRxSystemServices.h"
#include "OdStreamBuf.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <cmath>
#include <doctest/doctest.h>
#include <limits>
#include <thread>

namespace {
// Writes the variant into a fresh stream and reads it back.
CKrResBufVariant roundTrip(const CKrResBufVariant& v, bool* readOk = nullptr)
{
    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew();
    OdStaticRxObject<OdDbStreamFiler> writer(bytes.get(), nullptr);
    REQUIRE(v.Write(&writer));
    // Writer and reader share one stream and its position; without the rewind the reader would
    // start at the end.
    bytes->seek(0, OdDb::kSeekFromStart);
    OdStaticRxObject<OdDbStreamFiler> reader(bytes.get(), nullptr);
    CKrResBufVariant back;
    // The result is handed out instead of required here, so that a caller can name the failing
    // case first.
    const bool ok = back.Read(&reader);
    if (readOk)
        *readOk = ok;
    return back;
}

struct EventLog : OdEditorReactor
{
    QStringList events;
    bool throwOnWillChange = false;
    // Starts true and stays false after a single event off the main thread. With no events it
    // proves nothing, so compare the event list as well.
    bool onGuiThread = true;
    void sysVarWillChange(OdDbDatabase* db, const OdString& name) override
    {
        // The " db" suffix appears only for a change in a database; a plain "will VAR" therefore
        // also shows that the database was null.
        note(QStringLiteral("will %1%2").arg(name, db ? QStringLiteral(" db") : QString()));
        // Thrown after the note, so a refused change still leaves its "will" entry in the log.
        if (throwOnWillChange)
            throw OdError(eInvalidContext, OdString("refused"));
    }
    void sysVarChanged(OdDbDatabase* db, const OdString& name) override
    {
        note(QStringLiteral("changed %1%2").arg(name, db ? QStringLiteral(" db") : QString()));
    }
    void note(const QString& text)
    {
        events << text;
        onGuiThread = onGuiThread && KrThreadUtils::IsMainThread();
    }
};

// The kit with its editor for one case (the runner's own kit when it runs
// already), and a reactor on the editor.
struct KitWithEditor
{
    OdStaticRxObject<OdRxSystemServices> services;
    // Read before the constructor's body initializes the kit, so it tells whether this object must
    // also shut it down.
    bool own = !odIsInitialized();
    OdStaticRxObject<EventLog> log;
    KitWithEditor()
    {
        if (own)
            odInitialize(&services);
        odedEditor()->addReactor(&log);
    }
    ~KitWithEditor()
    {
        // The destructor's body runs before the members are destroyed: the log is still alive when
        // it is taken off the editor, and the services outlive the shutdown.
        odedEditor()->removeReactor(&log);
        if (own)
            odUninitialize();
    }
};
} // namespace

TEST_CASE("a variant gives back through a filer the kind and value it was made of")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    const OdDbObjectId id = db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    struct Case
    {
        CKrResBufVariant value;
        int restype;
    };
    // Mostly limits of each type. Signed and unsigned values share a result type, as kRtShort for
    // both -32768 and 65535, so the comparison of the variants has to tell them apart.
    const Case cases[] = {
        {CKrResBufVariant(true), kDxfBool},
        {CKrResBufVariant(OdInt8(-1)), 280},
        {CKrResBufVariant(OdInt16(-32768)), kRtShort},
        {CKrResBufVariant(OdUInt16(65535)), kRtShort},
        {CKrResBufVariant(OdInt32(-2147483647 - 1)), kRtLong},
        {CKrResBufVariant(OdUInt32(0xFFFFFFFBu)), kRtLong},
        {CKrResBufVariant(0.1 + 0.2), kRtReal},
        {CKrResBufVariant(OdString(QStringLiteral("Ab\u00e9\u4e2d"))), kRtString},
        {CKrResBufVariant(OdGePoint2d(1.5, -2.5)), kRtPoint2d},
        {CKrResBufVariant(OdGePoint3d(1, 2, 3)), kRt3dPoint},
        {CKrResBufVariant(OdGeVector3d(0, 0, 1)), kRt3dPoint},
        {CKrResBufVariant(OdDb::LineWeight(211)), kRtLong},
        {CKrResBufVariant(OdDb::kProxyBoundingBox), kRtLong},
    };
    for (const Case& c : cases) {
        CAPTURE(int(c.value.kind()));
        bool ok = false;
        const CKrResBufVariant back = roundTrip(c.value, &ok);
        CHECK(ok);
        CHECK(back == c.value);
        CHECK(c.value.GetResBuf()->restype() == c.restype);
    }
    // 0xFFFFFFFB is 4294967291, but -5 when read as a signed 32-bit number. The buffer has to give
    // the positive value in 64 bits, just as 65535 must not turn into -1 below.
    CHECK(CKrResBufVariant(OdUInt32(0xFFFFFFFBu)).value<OdUInt32>() == 0xFFFFFFFBu);
    CHECK(CKrResBufVariant(OdUInt32(0xFFFFFFFBu)).GetResBuf()->getInt64() == 0xFFFFFFFBll);
    CHECK(CKrResBufVariant(OdUInt16(65535)).GetResBuf()->getInt32() == 65535);

    // An id goes as its handle and comes back as the id of its database.
    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew();
    // Both filers get the database this time, since a handle can be turned back into an id only
    // within one.
    OdStaticRxObject<OdDbStreamFiler> writer(bytes.get(), db.get());
    REQUIRE(CKrResBufVariant(id).Write(&writer));
    bytes->seek(0, OdDb::kSeekFromStart);
    OdStaticRxObject<OdDbStreamFiler> reader(bytes.get(), db.get());
    CKrResBufVariant back;
    REQUIRE(back.Read(&reader));
    CHECK(back.value<OdDbObjectId>() == id);
}

TEST_CASE("a variant refuses a record of an unknown kind or one that ends early")
{
    // The lengths are explicit because the records contain zero bytes. The empty array stands for
    // a stream with nothing to read.
    for (const QByteArray& data : {QByteArray("\x63\x00\x01\x00", 4), QByteArray("\x05\x00\x01", 3), QByteArray()}) {
        OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew(data);
        OdStaticRxObject<OdDbStreamFiler> reader(bytes.get(), nullptr);
        // Starts with a value, so that the check for emptiness shows a failed read clears the old
        // content instead of keeping it.
        CKrResBufVariant v(OdInt16(7));
        CHECK_FALSE(v.Read(&reader));
        CHECK(v.isEmpty());
    }
    CHECK(CKrResBufVariant(OdInt16(3)).holds<OdInt16>());
    // holds asks for the exact kind, whereas value converts: the 16-bit 3 is no bool but reads as
    // 3.0.
    CHECK_FALSE(CKrResBufVariant(OdInt16(3)).holds<bool>());
    CHECK(CKrResBufVariant(OdInt16(3)).value<double>() == 3.0);
}

TEST_CASE("a variable object lives in its owner: counting does nothing and its entries stay empty")
{
    // Neither template can be instantiated by itself; OdStaticRxObject completes the class for
    // objects on the stack.
    static_assert(std::is_abstract_v<CKrVariable<4150, OdInt16>>);
    static_assert(std::is_abstract_v<CKrSysVariable<4150, OdInt16>>);
    OdStaticRxObject<CKrSysVariable<4162, OdString>> text;
    OdStaticRxObject<CKrSysVariable<4478, OdGePoint2d>> point;
    CHECK(text.m_value.isEmpty());
    CHECK(point.m_value == OdGePoint2d(0, 0));
    text.m_value = OdString("NONAME_");
    // More releases than references: with real counting the object would be deleted here, although
    // the stack owns it.
    for (int i = 0; i < 3; ++i)
        text.release();
    text.addRef();
    CHECK(text.m_value == "NONAME_");
    CHECK_FALSE(text.m_getter);
    CHECK_FALSE(text.m_setter);
    CHECK_FALSE(text.m_mapper);
}

TEST_CASE("the set step: equal values do nothing, invalid ones are refused, others are stored between the events" * kKrRunnerOnly)
{
    KitWithEditor kit;
    const CKrString name("VAR");

    SUBCASE("equality by type")
    {
        OdStaticRxObject<CKrSysVariable<4415, double>> real;
        real.m_value = 0.0;
        // The false flag marks the value as invalid, yet Set succeeds because equality is tested
        // first. Negative zero equals zero, so nothing is stored and the sign bit stays clear.
        CHECK(real.Set(-0.0, name, false));
        CHECK_FALSE(std::signbit(real.m_value));
        const double nan = std::numeric_limits<double>::quiet_NaN();
        CHECK(real.Set(nan, name, true));
        CHECK(std::isnan(real.m_value));
        CHECK(real.Set(nan, name, true)); // a NaN equals nothing, not even a NaN
        // Two events for each of the two NaN calls, none for the negative zero.
        CHECK(kit.log.events.size() == 4);

        kit.log.events.clear();
        OdStaticRxObject<CKrSysVariable<4478, OdGePoint2d>> point;
        // The distance of 1e-12 is within the point tolerance, so this counts as equal and fires
        // no event, which the empty log confirms further down.
        CHECK(point.Set(OdGePoint2d(1e-12, 0.0), name, true));
        CHECK(point.m_value == OdGePoint2d());
        OdStaticRxObject<CKrSysVariable<4162, OdString>> text;
        text.m_value = OdString("abc");
        CHECK(text.Set(OdString("abc"), name, false));
        CHECK(kit.log.events.isEmpty());
        // Strings are compared with their letter case, so this is a change.
        CHECK(text.Set(OdString("ABC"), name, true));
        CHECK(text.m_value == "ABC");
        CHECK(kit.log.events == QStringList({"will VAR", "changed VAR"}));
    }
    SUBCASE("refusal, mirror and a reactor that refuses the change")
    {
        OdStaticRxObject<CKrSysVariable<4711, OdUInt32>> bits;
        OdUInt32 mirror = 7;
        // A different value flagged invalid: Set returns false and leaves value, mirror and log
        // untouched.
        CHECK_FALSE(bits.Set(0x10000u, name, false, &mirror));
        CHECK(bits.m_value == 0u);
        CHECK(mirror == 7u);
        CHECK(kit.log.events.isEmpty());
        CHECK(bits.Set(0x10000u, name, true, &mirror)); // differs in the upper 16 bits only
        CHECK(mirror == 0x10000u);
        kit.log.throwOnWillChange = true;
        // The reactor's exception passes through Set before anything is stored, so value and
        // mirror keep 0x10000 and the log ends with a "will" that has no "changed".
        CHECK_THROWS_AS(bits.Set(5u, name, true, &mirror), OdError);
        CHECK(bits.m_value == 0x10000u);
        CHECK(mirror == 0x10000u);
        CHECK(kit.log.events == QStringList({"will VAR", "changed VAR", "will VAR"}));
    }
    SUBCASE("without an editor the value is stored and no event fires")
    {
        // The previous editor is kept and put back before the case ends, because the kit's
        // destructor needs it to remove the reactor.
        const OdEditorPtr editor = odedSetEditor(OdEditorPtr());
        OdStaticRxObject<CKrSysVariable<4150, OdInt16>> v;
        CHECK(v.Set(OdInt16(5), name, true));
        CHECK(v.m_value == 5);
        odedSetEditor(editor);
        CHECK(kit.log.events.isEmpty());
    }
}

TEST_CASE("the events of a change made on a worker thread run on the GUI thread" * kKrRunnerOnly)
{
    REQUIRE(QCoreApplication::instance());
    KitWithEditor kit;
    OdStaticRxObject<CKrSysVariable<4150, OdInt16>> v;
    QEventLoop loop;
    bool stored = false;
    std::thread worker([&] {
        stored = v.Set(OdInt16(9), CKrString("VAR"), true);
        // Queued to the loop's own thread, so the request waits for the loop even if the worker is
        // done before it starts.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // The loop must run before the join: the worker's events are handled on this thread, which a
    // join would block. After the join, stored can be read without a race.
    loop.exec();
    worker.join();
    CHECK(stored);
    CHECK(v.m_value == 9);
    CHECK(kit.log.events == QStringList({"will VAR", "changed VAR"}));
    CHECK(kit.log.onGuiThread);
}
