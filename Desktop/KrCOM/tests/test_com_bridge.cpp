// The bridge on a private bus of the case's own: a client connection calls
// the bridge's connection as another process would.
#include "KrComBridge.h"
#include "KrComBusTypes.h"
#include "KrComEvents.h"
#include "KrComRuntime.h"
#include "KrComVariant.h"
#include "KrTestSupport.h"
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QPointer>
#include <QThread>
#include <doctest/doctest.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <unistd.h>

// A bridge and a bus of the cases' own: not beside the running program's
// bridge, whose object paths and hooks they would share.
TEST_SUITE_BEGIN("automation bridge" * KrRunnerOnly("it runs a bridge and a bus of its own beside the running "
                                                     "program's bridge"));

namespace com_bridge_tests {

// A session bus daemon of the case's own.
struct PrivateBus
{
    QProcess daemon;
    // Stays empty when the daemon is not found or does not start, which World's constructor checks
    // for.
    QString address;
    PrivateBus()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return;
        // With --nofork the daemon stays the direct child of this process, so killing the QProcess
        // ends the bus itself. It prints its address to standard output, where it is read below.
        daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(30000))
            return;
        // Waits for a whole line, because a single read could deliver only part of the address.
        // The loop also ends when the wait times out or the daemon exits.
        while (!daemon.canReadLine() && daemon.waitForReadyRead(30000)) {
        }
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon.kill();
        // Waits for the process to end, so that QProcess is not destroyed while its child still
        // runs.
        daemon.waitForFinished(30000);
    }
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(address, name); }
};

// Waits (serving events) until check holds; whether it did.
bool settle(const std::function<bool()>& check)
{
    QElapsedTimer clock;
    clock.start();
    while (!check() && clock.elapsed() < 30000) {
        // The bridge and its bus signals are served by this thread's event loop, so sleeping alone
        // would keep the awaited change from happening.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    // Evaluated once more, so a condition that becomes true at the very end of the 30 seconds
    // still counts.
    return check();
}

// An object that answers every Invoke with a copy of its first argument
// and keeps what it received; Invoke of DISPID 7 throws; DISPID 9 writes
// the integers 1, 2 and 4 into its first argument, a VARIANT by reference.
class Echo : public CComObjectRootEx<CComMultiThreadModel>, public IDispatch, public KrComConnectionPointContainer
{
public:
    // The connection point's interface id must match the text that SinkThread::advise sends. The
    // eight last bytes 1 to 8 appear there as 0102-030405060708.
    Echo() : m_point(IID{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}}, this) { AddConnectionPoint(&m_point); }
    BEGIN_COM_MAP(Echo)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override
    {
        // Counted before anything else, even before the throw, so an unchanged count proves that a
        // call did not reach the object.
        ++calls;
        if (dispid == 7)
            throw std::runtime_error("out of the frame");
        if (dispid == 9) {
            // DISPPARAMS holds the arguments in reverse order, so the first one sent is the last
            // in rgvarg.
            VARIANT& target = params->rgvarg[params->cArgs - 1];
            if (target.vt != (VT_BYREF | VT_VARIANT))
                return DISP_E_TYPEMISMATCH;
            SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
            const LONG values[] = {1, 2, 4};
            for (LONG i = 0; i < 3; ++i)
                SafeArrayPutElement(array, &i, &values[i]);
            // Frees what the caller's VARIANT held before it is overwritten. The new array then
            // belongs to that VARIANT.
            VariantClear(target.pvarVal);
            target.pvarVal->vt = VT_ARRAY | VT_I4;
            target.pvarVal->parray = array;
            return S_OK;
        }
        received.Clear();
        // A copy outlives the call, whose arguments do not. If the argument is this object, the
        // copy is a reference to itself, which World's destructor has to break.
        if (params->cArgs > 0)
            received.Copy(&params->rgvarg[params->cArgs - 1]);
        // The result pointer may be null when the caller wants no result.
        return result ? VariantCopy(result, &received) : S_OK;
    }
    KrComConnectionPoint m_point;
    CComVariant received;
    int calls = 0;
};

struct World
{
    // The order of the members matters: the connections need the bus address and the bridge needs
    // the server connection. Destruction runs the other way, so the daemon goes last.
    PrivateBus bus;
    QDBusConnection server = bus.connect(QStringLiteral("kr-bridge-server"));
    QDBusConnection client = bus.connect(QStringLiteral("kr-bridge-client"));
    CKrComBridge bridge{server};
    CComPtr<CComObject<Echo>> echo;
    QString echoPath;

    World()
    {
        // Checked first, so that a missing daemon is reported by name instead of as a failed
        // connection.
        REQUIRE_MESSAGE(!bus.address.isEmpty(), "dbus-daemon (package dbus-daemon) is needed");
        REQUIRE(server.isConnected());
        REQUIRE(client.isConnected());
        REQUIRE(bridge.Start({}));
        REQUIRE(KrComNewObject(echo) == S_OK);
        // Asking for the path also counts one reference for the client, as if the path had been
        // handed to it. The case on references builds on this first one.
        echoPath = bridge.PathFor(echo->GetUnknown(), client.baseService());
    }
    ~World()
    {
        // A case that sent the echo itself left it holding itself.
        if (echo)
            echo->received.Clear();
        // The bridge stops while its connection is still open.
        bridge.Stop();
        // The names must be given up, because connectToBus returns an existing connection for a
        // name already in use, and the next World would get one to a dead bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("kr-bridge-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("kr-bridge-server"));
    }
    QDBusMessage call(const QString& path, const char* iface, const char* member, const QList<QVariant>& args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            server.baseService(), path, KrComBus::kInterfacePrefix + QLatin1String(iface), QLatin1String(member));
        message.setArguments(args);
        // The bridge answers on this same thread, so the wait has to run the event loop. A plain
        // blocking call would hold up its own answer until the timeout.
        return client.call(message, QDBus::BlockWithGui, 30000);
    }
    QDBusMessage invoke(const QString& path, DISPID dispid, const QList<KrBusValue>& args, ushort flags = 1)
    {
        // The flags are wrapped as ushort so that they travel as a 16-bit number. A plain literal
        // would go out as a 32-bit integer and change the message's signature.
        return call(path, "Dispatch", "Invoke", {dispid, 0u, QVariant::fromValue(flags), QVariant::fromValue(args)});
    }
};

KrBusValue value(ushort vt, const QVariant& v)
{
    return KrBusValue{vt, v};
}

KrBusArray arrayOf(const QList<KrBusBound>& bounds, const QList<QVariant>& items)
{
    KrBusArray array;
    array.bounds = bounds;
    // Each item is wrapped as a variant of its own, so it carries its type with it and an array
    // can hold items of differing types.
    for (const QVariant& item : items)
        array.items << QDBusVariant(item);
    return array;
}

// A received value in the form the test compares: nested structures read.
QString describe(const QVariant& v);
// Calls the QVariant overload for the content, which calls back here for nested values, hence the
// forward declaration.
QString describe(const KrBusValue& v)
{
    return QStringLiteral("(%1, %2)").arg(v.vt).arg(describe(v.value));
}
// Values built here hold Qt types, while nested values from the bus arrive as undecoded
// QDBusArguments. Both are turned into the same text, so the two sides can be compared as strings.
// An I4 array with lower bound 1 and items 7, 8, 9 becomes "[1+3: int:7,int:8,int:9]".
QString describe(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = v.value<QDBusArgument>();
        const QString signature = argument.currentSignature();
        // (qv) is a type code with its content. A structure of another signature is read as an
        // array, with its bounds and items.
        if (signature == QLatin1String("(qv)"))
            return describe(qdbus_cast<KrBusValue>(argument));
        const KrBusArray array = qdbus_cast<KrBusArray>(argument);
        QStringList parts;
        for (const KrBusBound& b : array.bounds)
            parts << QStringLiteral("%1+%2").arg(b.lower).arg(b.count);
        QStringList items;
        for (const QDBusVariant& item : array.items)
            items << describe(item.variant());
        return QStringLiteral("[%1: %2]").arg(parts.join(','), items.join(','));
    }
    if (v.userType() == qMetaTypeId<KrBusValue>())
        return describe(v.value<KrBusValue>());
    if (v.userType() == qMetaTypeId<KrBusArray>()) {
        const KrBusArray array = v.value<KrBusArray>();
        QStringList parts;
        for (const KrBusBound& b : array.bounds)
            parts << QStringLiteral("%1+%2").arg(b.lower).arg(b.count);
        QStringList items;
        for (const QDBusVariant& item : array.items)
            items << describe(item.variant());
        return QStringLiteral("[%1: %2]").arg(parts.join(','), items.join(','));
    }
    if (v.userType() == qMetaTypeId<QDBusObjectPath>())
        return QStringLiteral("o:") + v.value<QDBusObjectPath>().path();
    // The type name is part of the text, so a number that comes back in another width differs:
    // "short:1" is not "int:1".
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName()), v.toString());
}

TEST_CASE("every form of a VARIANT crosses the bus and comes back as it went")
{
    World world;
    QList<QVariant> matrixItems;
    // The items run row by row, the last index changing fastest. The matrix subcase below relies
    // on this order.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            matrixItems << double(10 * i + j);
    const KrBusValue mixed[] = {value(VT_I4, 1), value(VT_BSTR, QStringLiteral("2")), value(VT_R8, 3.5)};
    QList<QVariant> mixedItems;
    for (const KrBusValue& item : mixed)
        mixedItems << QVariant::fromValue(item);
    // The subcases pick rows by position: 15 is the object, 16 the array with lower bound 1 and 17
    // the matrix. A row inserted before them shifts these numbers.
    const struct Row
    {
        const char* what;
        KrBusValue sent;
    } rows[] = {
        {"I2", value(VT_I2, QVariant::fromValue(short(-12)))},
        {"I4", value(VT_I4, -70000)},
        {"R4", value(VT_R4, 1.5)},
        {"R8", value(VT_R8, 2.25)},
        {"BSTR", value(VT_BSTR, QStringLiteral("Zeichnung \u00fc"))},
        {"BOOL true", value(VT_BOOL, QVariant::fromValue(short(-1)))},
        {"BOOL false", value(VT_BOOL, QVariant::fromValue(short(0)))},
        {"BOOL 1", value(VT_BOOL, QVariant::fromValue(short(1)))},
        {"ERROR", value(VT_ERROR, int(DISP_E_PARAMNOTFOUND))},
        {"UI1", value(VT_UI1, QVariant::fromValue(uchar(200)))},
        {"UI2", value(VT_UI2, QVariant::fromValue(ushort(60000)))},
        {"I8", value(VT_I8, QVariant::fromValue(qlonglong(-5000000000LL)))},
        {"EMPTY", value(VT_EMPTY, QVariant::fromValue(uchar(0)))},
        {"NULL", value(VT_NULL, QVariant::fromValue(uchar(0)))},
        {"null object", value(VT_DISPATCH, QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))))},
        {"object", value(VT_DISPATCH, QVariant::fromValue(QDBusObjectPath(world.echoPath)))},
        {"lower bound 1",
         value(VT_ARRAY | VT_I4, QVariant::fromValue(arrayOf({{1, 3}}, {QVariant(7), QVariant(8), QVariant(9)})))},
        {"4 x 4 matrix", value(VT_ARRAY | VT_R8, QVariant::fromValue(arrayOf({{0, 4}, {0, 4}}, matrixItems)))},
        {"array of VARIANTs", value(VT_ARRAY | VT_VARIANT, QVariant::fromValue(arrayOf({{0, 3}}, mixedItems)))},
    };
    // doctest runs the case again from the top for each SUBCASE, so the loop is repeated with a
    // fresh World each time. The echo keeps only its last argument, which is why each subcase
    // sends its row again.
    for (const Row& row : rows) {
        CAPTURE(row.what);
        const QDBusMessage reply = world.invoke(world.echoPath, 1, {row.sent});
        REQUIRE(reply.type() == QDBusMessage::ReplyMessage);
        // The reply holds the HRESULT, the result, the by-reference arguments with their indices,
        // the exception details and the position of a refused argument.
        REQUIRE(reply.signature() == "i(qv)a(u(qv))(iss)u");
        CHECK(reply.arguments().at(0).toInt() == S_OK);
        CHECK(describe(qdbus_cast<KrBusValue>(reply.arguments().at(1))) == describe(row.sent));
    }
    // What the object received, read as COM reads it.
    SUBCASE("VT_BOOL 1 stays 1")
    {
        world.invoke(world.echoPath, 1, {value(VT_BOOL, QVariant::fromValue(short(1)))});
        CHECK(world.echo->received.vt == VT_BOOL);
        // The 1 is not normalised to VARIANT_TRUE, which is -1, so the object sees what the caller
        // sent.
        CHECK(world.echo->received.boolVal == 1);
    }
    SUBCASE("a lower bound of 1 stays")
    {
        world.invoke(world.echoPath, 1, {rows[16].sent});
        REQUIRE(world.echo->received.vt == (VT_ARRAY | VT_I4));
        LONG lower = 0, upper = 0, first = 0;
        SafeArrayGetLBound(world.echo->received.parray, 1, &lower);
        SafeArrayGetUBound(world.echo->received.parray, 1, &upper);
        // With a lower bound of 1 the first element has index 1, and three elements end at 3.
        const LONG index = 1;
        SafeArrayGetElement(world.echo->received.parray, &index, &first);
        CHECK(lower == 1);
        CHECK(upper == 3);
        CHECK(first == 7);
    }
    SUBCASE("a matrix's first dimension is its row")
    {
        world.invoke(world.echoPath, 1, {rows[17].sent});
        REQUIRE(world.echo->received.vt == (VT_ARRAY | VT_R8));
        CHECK(SafeArrayGetDim(world.echo->received.parray) == 2);
        const LONG index[] = {1, 2}; // row 1, column 2
        double element = 0;
        SafeArrayGetElement(world.echo->received.parray, index, &element);
        // Row 1, column 2 was sent as 10 * 1 + 2 = 12. Swapped dimensions would give 21.
        CHECK(element == 12.0);
    }
    SUBCASE("a path names the object itself")
    {
        world.invoke(world.echoPath, 1, {rows[15].sent});
        REQUIRE(world.echo->received.vt == VT_DISPATCH);
        CHECK(KrComSameObject(world.echo->received.pdispVal, world.echo->GetUnknown()));
    }
}

TEST_CASE("an argument passed by reference comes back in the reply's by-reference list")
{
    World world;
    const QList<QVariant> items{QVariant::fromValue(value(VT_I4, 1)), QVariant::fromValue(value(VT_BSTR, QStringLiteral("2"))),
                                QVariant::fromValue(value(VT_R8, 3.5))};
    const KrBusValue inner = value(VT_ARRAY | VT_VARIANT, QVariant::fromValue(arrayOf({{0, 3}}, items)));
    // DISPID 9 replaces the content of its first argument. The second one is there to show that
    // the position is reported correctly although COM reverses the arguments.
    const QDBusMessage reply =
        world.invoke(world.echoPath, 9, {value(VT_BYREF | VT_VARIANT, QVariant::fromValue(inner)), value(VT_I4, 3)});
    REQUIRE(reply.type() == QDBusMessage::ReplyMessage);
    CHECK(reply.arguments().at(0).toInt() == S_OK);
    const QList<KrBusByRef> byRef = qdbus_cast<QList<KrBusByRef>>(reply.arguments().at(2));
    // Only the argument passed by reference is listed, not the plain I4 after it.
    REQUIRE(byRef.size() == 1);
    // The index counts in the order sent. The server saw the same argument at rgvarg[1].
    CHECK(byRef[0].index == 0);
    // The type may change as well: an array of VARIANTs went out and an array of I4 comes back.
    const KrBusValue expected = value(VT_ARRAY | VT_I4, QVariant::fromValue(arrayOf({{0, 3}}, {1, 2, 4})));
    CHECK(describe(byRef[0].value) == describe(expected));
}

// A structure of two integers, (ii), as a value's content.
QVariant pairOfInts()
{
    QDBusArgument pair;
    // The structure is written by hand, which gives a well-formed D-Bus value that is neither a
    // (qv) value nor an array.
    pair.beginStructure();
    pair << 1 << 2;
    pair.endStructure();
    return QVariant::fromValue(pair);
}

// A (qv) value holding a (qv) value, links deep.
KrBusValue chain(int links)
{
    // With links at 0 this is the plain I4. Each turn wraps the value in one more by-reference
    // VARIANT, so chain(2) is a VARIANT in a VARIANT around the integer.
    KrBusValue v = value(VT_I4, 1);
    for (int i = 0; i < links; ++i)
        v = value(VT_BYREF | VT_VARIANT, QVariant::fromValue(v));
    return v;
}

TEST_CASE("values that do not match their type code are refused in the reply, not run")
{
    World world;
    QDBusArgument textAndInt;
    textAndInt.beginStructure();
    textAndInt << QStringLiteral("x") << 1;
    textAndInt.endStructure();
    // The row at position 11, the oversized array, is sent again after the loop, so its place in
    // the table matters. The bound rows go just past the 32-bit range: INT32_MAX + 2 - 1 is one
    // too large and INT32_MIN + 0 - 1 one too small. The oversized array claims 2097152 items but
    // sends none, and its DISP_E_EXCEPTION tells the size limit from the plain mismatch of bounds
    // and items.
    const struct Row
    {
        const char* what;
        KrBusValue sent;
        HRESULT expected;
    } rows[] = {
        {"I4 sent as text", value(VT_I4, QStringLiteral("1")), DISP_E_TYPEMISMATCH},
        {"a date", value(VT_DATE, 1.0), DISP_E_BADVARTYPE},
        {"items fewer than the bounds",
         value(VT_ARRAY | VT_I4, QVariant::fromValue(arrayOf({{0, 4}}, {QVariant(1)}))), E_INVALIDARG},
        {"items more than the bounds",
         value(VT_ARRAY | VT_I4, QVariant::fromValue(arrayOf({{0, 1}}, {QVariant(1), QVariant(2)}))), E_INVALIDARG},
        {"a path of no object", value(VT_DISPATCH, QVariant::fromValue(QDBusObjectPath(QStringLiteral("/x")))),
         E_INVALIDARG},
        // Structures of other signatures where a value or an array belongs.
        {"a reference to a VARIANT holding (ii)", value(VT_BYREF | VT_VARIANT, pairOfInts()), DISP_E_TYPEMISMATCH},
        {"a reference to a VARIANT holding an array's form",
         value(VT_BYREF | VT_VARIANT, QVariant::fromValue(arrayOf({{0, 1}}, {QVariant(1)}))), DISP_E_TYPEMISMATCH},
        {"an I4 array holding (si)", value(VT_ARRAY | VT_I4, QVariant::fromValue(textAndInt)), DISP_E_TYPEMISMATCH},
        {"an array of VARIANTs whose item is (ii)",
         value(VT_ARRAY | VT_VARIANT, QVariant::fromValue(arrayOf({{0, 1}}, {pairOfInts()}))), DISP_E_TYPEMISMATCH},
        // Bounds whose last index is no 32-bit number.
        {"lower bound the largest with two items",
         value(VT_ARRAY | VT_I4, QVariant::fromValue(arrayOf({{INT32_MAX, 2}}, {QVariant(1), QVariant(2)}))),
         E_INVALIDARG},
        {"lower bound the smallest, no items", value(VT_ARRAY | VT_I4, QVariant::fromValue(arrayOf({{INT32_MIN, 0}}, {}))),
         E_INVALIDARG},
        {"more items than any member takes, none sent",
         value(VT_ARRAY | VT_UI1, QVariant::fromValue(arrayOf({{0, 1 << 21}}, {}))), DISP_E_EXCEPTION},
        {"17 VARIANTs inside one another", chain(17), DISP_E_TYPEMISMATCH},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        // The count is compared afterwards to prove that the object was not called with a
        // half-converted argument.
        const int before = world.echo->calls;
        const QDBusMessage reply = world.invoke(world.echoPath, 1, {row.sent});
        REQUIRE(reply.type() == QDBusMessage::ReplyMessage);
        // The refusal comes as an HRESULT in an ordinary reply, not as a D-Bus error, just as
        // IDispatch would report it.
        CHECK(reply.arguments().at(0).toInt() == row.expected);
        CHECK(reply.arguments().at(4).toUInt() == 0); // the argument's position
        CHECK(world.echo->calls == before);
    }
    // The limits themselves pass: an array with its last index the largest
    // 32-bit number, and 16 VARIANTs inside one another.
    const KrBusValue last = value(VT_ARRAY | VT_I4, QVariant::fromValue(arrayOf({{INT32_MAX, 1}}, {QVariant(5)})));
    for (const KrBusValue& sent : {last, chain(16)}) {
        const QDBusMessage reply = world.invoke(world.echoPath, 1, {sent});
        REQUIRE(reply.type() == QDBusMessage::ReplyMessage);
        CHECK(reply.arguments().at(0).toInt() == S_OK);
    }
    // The array above the limit is refused with a reason.
    const QDBusMessage large = world.invoke(world.echoPath, 1, {rows[11].sent});
    const KrBusExcepInfo reason = qdbus_cast<KrBusExcepInfo>(large.arguments().at(3));
    // The call itself answers DISP_E_EXCEPTION, and the actual error code travels in the exception
    // details.
    CHECK(reason.scode == E_INVALIDARG);
    // The limit is 1048576, or 1 << 20, half of the 1 << 21 items claimed.
    CHECK(reason.description.contains(QStringLiteral("1048576")));
}

TEST_CASE("a caller of another user is refused before anything runs")
{
    World world;
    const struct Row
    {
        const char* what;
        // An empty optional means that the lookup found no user for the caller, which must be
        // refused like a wrong user.
        std::optional<uint> uid;
    } rows[] = {
        {"another user", uint(::getuid()) + 1},
        {"a caller the bus does not know", std::nullopt},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        // The lookup refers to the loop's current row, so it must not be used after the loop. It
        // is replaced on each turn and taken out below.
        world.bridge.SetUidLookup([&row](const QString&) { return row.uid; });
        const QDBusMessage reply = world.invoke(world.echoPath, 1, {value(VT_I4, 1)});
        CHECK(reply.type() == QDBusMessage::ErrorMessage);
        CHECK(reply.errorName() == KrComBus::kErrorAccessDenied);
        // The running object table is guarded too, not only the objects' own paths.
        CHECK(world.call(KrComBus::kRotPath, "RunningObjectTable", "EnumRunning").errorName() ==
              KrComBus::kErrorAccessDenied);
        CHECK(world.echo->calls == 0);
    }
    // Without a substitute lookup the client's real user counts again, and the same call goes
    // through.
    world.bridge.SetUidLookup(nullptr);
    CHECK(world.invoke(world.echoPath, 1, {value(VT_I4, 1)}).type() == QDBusMessage::ReplyMessage);
    CHECK(world.echo->calls == 1);
}

TEST_CASE("a call that throws inside the server answers ServerFault and the bridge serves the next one")
{
    World world;
    // The exception must not leave the bridge's message handler. The caller gets a D-Bus error,
    // since there is no HRESULT to report.
    const QDBusMessage fault = world.invoke(world.echoPath, 7, {});
    CHECK(fault.type() == QDBusMessage::ErrorMessage);
    CHECK(fault.errorName() == KrComBus::kErrorServerFault);
    const QDBusMessage next = world.invoke(world.echoPath, 1, {value(VT_I4, 5)});
    REQUIRE(next.type() == QDBusMessage::ReplyMessage);
    CHECK(next.arguments().at(0).toInt() == S_OK);
    // A call to a path without an object is a D-Bus error, unlike such a path sent as an argument,
    // which gives E_INVALIDARG in the reply.
    CHECK(world.call(QStringLiteral("/org/velm/velmc/Object/999"), "Dispatch", "Invoke").errorName() ==
          KrComBus::kErrorDisconnected);
}

// A message filter that asks every call to wait and notes what it saw.
class BusyFilter : public CComObjectRootEx<CComMultiThreadModel>, public IMessageFilter
{
public:
    BEGIN_COM_MAP(BusyFilter)
    COM_INTERFACE_ENTRY(IMessageFilter)
    END_COM_MAP()
    DWORD HandleInComingCall(DWORD type, HTASK, DWORD, LPINTERFACEINFO info) override
    {
        callType = type;
        // Borrowed without AddRef, since it is only compared while the echo is still alive.
        object = info ? info->pUnk : nullptr;
        return answer;
    }
    DWORD RetryRejectedCall(HTASK, DWORD, DWORD) override { return 99; }
    DWORD MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITNOPROCESS; }
    // The case changes this between calls to switch the filter from refusing to letting calls
    // through.
    DWORD answer = SERVERCALL_RETRYLATER;
    DWORD callType = 0;
    IUnknown* object = nullptr;
};

TEST_CASE("the message filter is asked before every call, and its retry becomes RetryLater")
{
    World world;
    CComPtr<CComObject<BusyFilter>> filter;
    REQUIRE(KrComNewObject(filter) == S_OK);
    IMessageFilter* previous = nullptr;
    // The filter that was registered before comes back with a reference, which the case owns until
    // it is released at the end.
    CoRegisterMessageFilter(filter, &previous);
    const QDBusMessage refused = world.invoke(world.echoPath, 1, {value(VT_I4, 1)});
    CHECK(refused.errorName() == KrComBus::kErrorRetryLater);
    // The filter is asked before the object, so a refused call leaves the echo untouched.
    CHECK(world.echo->calls == 0);
    CHECK(filter->callType == CALLTYPE_TOPLEVEL);
    CHECK(KrComSameObject(filter->object, world.echo->GetUnknown()));
    filter->answer = SERVERCALL_ISHANDLED;
    CHECK(world.invoke(world.echoPath, 1, {value(VT_I4, 1)}).arguments().value(0).toInt() == S_OK);
    CHECK(world.echo->calls == 1);
    // Puts the earlier filter back for the cases that follow. Registering takes a reference of its
    // own, so the one received above is then given up.
    CoRegisterMessageFilter(previous, nullptr);
    if (previous)
        previous->Release();
}

TEST_CASE("each handed-out path is a reference of its peer, released by Release or when the peer leaves")
{
    World world;
    int lastGone = 0;
    world.bridge.SetLastClientGone([&] { ++lastGone; });
    const QString peer = world.client.baseService();
    CHECK(world.bridge.PathFor(world.echo->GetUnknown(), peer) == world.echoPath);
    // One reference is from World's constructor and one from the call above: the same object keeps
    // its path, but each handing-out counts.
    CHECK(world.bridge.PeerReferences(peer, world.echoPath) == 2);
    const QDBusMessage released = world.call(world.echoPath, "Unknown", "Release");
    REQUIRE(released.type() == QDBusMessage::ReplyMessage);
    // Release answers the number of references the peer has left, 2 - 1 = 1.
    CHECK(released.arguments().at(0).toUInt() == 1);
    world.call(world.echoPath, "Unknown", "AddRef");
    CHECK(world.bridge.PeerReferences(peer, world.echoPath) == 2);
    CHECK(world.bridge.HasClients());
    // Compared below with the count after the peer has gone. The peer's two path references stand
    // for a single COM reference, so the count drops by 1, not by 2.
    const LONG before = world.echo->m_dwRef;
    // The client's connection closes with its last handle: the last client
    // has gone, told once.
    world.client = QDBusConnection(QStringLiteral("kr-bridge-none"));
    QDBusConnection::disconnectFromBus(QStringLiteral("kr-bridge-client"));
    // The news of the closed connection comes through the bus, so it has to be awaited with the
    // event loop running.
    CHECK(settle([&] { return world.bridge.PeerReferences(peer, world.echoPath) == 0; }));
    CHECK(LONG(world.echo->m_dwRef) == before - 1);
    CHECK_FALSE(world.bridge.HasClients());
    CHECK(lastGone == 1);
    // The callback refers to a local variable that is destroyed before World, and the ReleasePeer
    // calls below could still trigger it.
    world.bridge.SetLastClientGone(nullptr);
    // While the object lives it keeps its path, whoever asks.
    const QString other = QStringLiteral(":1.999");
    // The path is the same although no peer held a reference to it any more. The name belongs to
    // no connection, so the bus will not report its departure and ReleasePeer has to do it.
    CHECK(world.bridge.PathFor(world.echo->GetUnknown(), other) == world.echoPath);
    world.bridge.ReleasePeer(other);
    // Once it is gone, so is its path, and a new object gets a new one.
    world.echo.Release();
    CComPtr<IUnknown> gone;
    // ObjectAt hands over a reference with the pointer, so Attach takes it without adding another.
    gone.Attach(world.bridge.ObjectAt(world.echoPath));
    CHECK(gone == nullptr);
    CComPtr<CComObject<Echo>> next;
    REQUIRE(KrComNewObject(next) == S_OK);
    const QString nextPath = world.bridge.PathFor(next->GetUnknown(), other);
    CHECK(nextPath.startsWith(QStringLiteral("/org/velm/velmc/Object/")));
    // Paths are not reused, even if the new object happens to get the memory of the old one. An
    // old path therefore cannot reach a different object.
    CHECK(nextPath != world.echoPath);
    world.bridge.ReleasePeer(other);
}

// A sink exported by the client: answers BeginDocClose-like events with a
// cancel by reference, or never answers. It runs in a thread of its own, as
// the sink of another process does: the program's thread waits for it.
class ClientSink : public QDBusVirtualObject
{
public:
    // Both are used by the sink's thread and the program's thread, hence atomic.
    std::atomic<bool> answers{true};
    std::atomic<int> calls{0};
    // Runs in the sink's thread before it answers (a call back into the
    // program).
    std::function<void(const QDBusConnection&)> during;
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false leaves other members to QtDBus, which answers them with an error.
        if (message.member() != QLatin1String("Invoke"))
            return false;
        // Counted before the decision to answer, so that calls left without a reply are counted
        // too.
        ++calls;
        if (!answers)
            return true; // keeps the caller waiting
        if (during)
            during(connection);
        // The arguments stand fourth, after the DISPID, the 0 and the flags, in the same order as
        // World::invoke sends them.
        const QList<KrBusValue> args = qdbus_cast<QList<KrBusValue>>(message.arguments().at(3));
        QList<KrBusByRef> byRef;
        // A first argument that is a BOOL by reference is answered with -1, VARIANT_TRUE. For
        // others the list stays empty.
        if (!args.isEmpty() && args.first().vt == (VT_BYREF | VT_BOOL))
            byRef << KrBusByRef{0, value(VT_BOOL, QVariant::fromValue(short(-1)))};
        // The reply has the same five parts as the bridge's own, because the bridge reads it as
        // the answer to an Invoke.
        connection.send(message.createReply(QVariantList{S_OK, QVariant::fromValue(KrBusValue{}), QVariant::fromValue(byRef),
                                             QVariant::fromValue(KrBusExcepInfo{}), 0u}));
        return true;
    }
};

// The sink's thread, and its registration on the client's connection.
struct SinkThread
{
    World& world;
    ClientSink sink;
    QThread thread;
    explicit SinkThread(World& w) : world(w)
    {
        // The sink moves before it is registered, so its messages are handled in its own thread.
        // On the program's thread it could not answer while that thread waits for the event.
        sink.moveToThread(&thread);
        thread.start();
        REQUIRE(world.client.registerVirtualObject(QStringLiteral("/sink"), &sink));
    }
    ~SinkThread()
    {
        // Unregistered first so that no new call comes in, then the thread is ended and awaited.
        // Only after that may the sink and the thread object be destroyed.
        world.client.unregisterObject(QStringLiteral("/sink"));
        thread.quit();
        thread.wait();
    }
    uint advise()
    {
        // The client names its own connection and the path of its sink. The bridge then calls that
        // path for each event of the interface, and the returned cookie is what Unadvise needs.
        const QDBusMessage advised =
            world.call(world.echoPath, "ConnectionPointContainer", "Advise",
                       {QStringLiteral("{11111111-2222-3333-0102-030405060708}"), world.client.baseService(),
                        QVariant::fromValue(QDBusObjectPath(QStringLiteral("/sink")))});
        REQUIRE(advised.type() == QDBusMessage::ReplyMessage);
        REQUIRE(advised.arguments().at(0).toInt() == S_OK);
        return advised.arguments().at(1).toUInt();
    }
};

TEST_CASE("an event reaches a sink of another connection and its by-reference cancel comes back")
{
    World world;
    SinkThread sinkThread(world);
    ClientSink& sink = sinkThread.sink;
    const QString iid = QStringLiteral("{11111111-2222-3333-0102-030405060708}");
    const uint cookie = sinkThread.advise();

    const auto fire = [&] {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_BOOL | VT_BYREF;
        argument.pboolVal = &cancel;
        // FireDispatch returns only after the sink has answered or the wait has run out, so a
        // pointer to the local cancel is valid throughout, and its value is ready to be returned.
        world.echo->m_point.FireDispatch(0x22, &argument, 1);
        return cancel;
    };
    CHECK(fire() == VARIANT_TRUE);
    CHECK(sink.calls == 1);

    // A sink that never answers holds the event for a bounded time only,
    // and counts as no veto.
    sink.answers = false;
    // The event was delivered but not answered, so cancel keeps its initial VARIANT_FALSE. The
    // sink still counts the call.
    CHECK(fire() == VARIANT_FALSE);
    CHECK(sink.calls == 2);

    // Another peer cannot advise a sink of this one.
    world.bridge.SetUidLookup([](const QString&) { return std::optional<uint>(::getuid()); });
    const QDBusMessage foreign = world.call(world.echoPath, "ConnectionPointContainer", "Advise",
                                            {iid, QStringLiteral("org.freedesktop.DBus"),
                                             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/sink")))});
    CHECK(foreign.arguments().value(0).toInt() == CONNECT_E_CANNOTCONNECT);

    const QDBusMessage unadvised = world.call(world.echoPath, "ConnectionPointContainer", "Unadvise", {cookie});
    CHECK(unadvised.arguments().value(0).toInt() == S_OK);
    // The sink would answer again if it were called. An unchanged count and VARIANT_FALSE thus
    // show that Unadvise really cut it off.
    sink.answers = true;
    CHECK(fire() == VARIANT_FALSE);
    CHECK(sink.calls == 2);
}

TEST_CASE("while an event waits for its sink, the calls to the bridge are served and nothing else of the program runs")
{
    World world;
    SinkThread sinkThread(world);
    ClientSink& sink = sinkThread.sink;
    sinkThread.advise();
    // Work the program posted before the event (a request for later, a
    // deferred delete of a widget) waits until the event is over.
    std::atomic<bool> postedRan{false};
    // A queued call is posted to the application object and runs only when this thread delivers
    // posted events.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&postedRan] { postedRan = true; }, Qt::QueuedConnection);
    auto* doomed = new QObject;
    QPointer<QObject> watched(doomed);
    // The deletion is posted too, and the QPointer turns null once it has happened.
    doomed->deleteLater();
    // The starting values are the failing ones: -1 is not S_OK, and the two flags start as true.
    // The checks at the end pass only if the sink's callback ran and stored its own findings.
    std::atomic<int> calledBack{-1};
    std::atomic<bool> postedRanMeanwhile{true};
    std::atomic<bool> deletedMeanwhile{true};
    sink.during = [&](const QDBusConnection& connection) {
        // The sink calls back into the program while it holds the event.
        QDBusMessage back = QDBusMessage::createMethodCall(world.server.baseService(), world.echoPath,
                                                           KrComBus::kInterfacePrefix + QStringLiteral("Dispatch"),
                                                           QStringLiteral("Invoke"));
        back << 1 << 0u << QVariant::fromValue(ushort(1)) << QVariant::fromValue(QList<KrBusValue>{value(VT_I4, 7)});
        // Blocking is fine here, because this runs in the sink's thread. The program's thread has
        // to serve the call from inside its wait for the event, or this one times out after 10
        // seconds.
        const QDBusMessage answer = connection.call(back, QDBus::Block, 10000);
        // An error reply is stored as -2, which tells it apart from a callback that did not run.
        calledBack = answer.type() == QDBusMessage::ReplyMessage ? answer.arguments().at(0).toInt() : -2;
        // Sampled after the call back was served but before the sink answers, so the event is
        // still being waited for at this moment.
        postedRanMeanwhile = postedRan.load();
        deletedMeanwhile = watched.isNull();
    };
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = 1;
    world.echo->m_point.FireDispatch(0xc, &argument, 1);
    CHECK(sink.calls == 1);
    CHECK(calledBack.load() == S_OK);
    // This is the call the sink made from within the event. Firing the event does not itself
    // invoke the echo.
    CHECK(world.echo->calls == 1);
    CHECK_FALSE(postedRanMeanwhile);
    CHECK_FALSE(deletedMeanwhile);
    // Back in the loop, what waited runs.
    QCoreApplication::sendPostedEvents();
    // Deferred deletions need a pass of their own, because a general sendPostedEvents outside an
    // event loop leaves them in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHECK(postedRan);
    CHECK(watched.isNull());
}
} // namespace com_bridge_tests

TEST_SUITE_END();
