// A random-value driver for the automation bridge's bus-to-VARIANT decoding
// (Desktop/KrCOM/KrComBusTypes.cpp), built with the address and
// undefined-behaviour sanitizers.
//
// busfuzz [--seconds N] [--seed N] [--out DIR]
//
// A client connection sends calls of the bridge's Invoke form (arguments
// a(qv)) to a server connection of the same process (peer to peer, through
// libdbus's marshalling and validation as over the bus). The values are
// made at random, most of them of the wrong shape: type codes that do not
// match their value, structures of other signatures where (qv) and
// (a(ii)av) belong, arrays whose bounds overflow a 32-bit index or disagree
// with their items, huge counts, deep nesting. The server decodes each
// argument with KrBusToVariant and sends every decoded VARIANT back
// encoded with KrBusFromVariant. What must hold: each call is answered;
// each value is decoded or refused with one of the decoder's documented
// HRESULTs; a decoded value encodes again. A failed check, an exception, a
// hang (60 seconds of CPU time on one call) or a sanitizer report writes
// the value's description to DIR (by default the current folder) as
// busfuzz-<seed>-<iteration> (KrFuzzDriver.h) and ends the run with a
// failure. The same
// seed gives the same values.
#include "KrComBusTypes.h"
#include "KrFuzzDriver.h"
#include "KrComVariant.h"
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <memory>
#include <random>
#include <sanitizer/common_interface_defs.h>
#include <sys/time.h>
#include <vector>

extern const char* const kDriver = "busfuzz";

namespace {
using namespace krfuzz;
const QString kPath = QStringLiteral("/fuzz");
const QString kInterface = QStringLiteral("org.velm.velmc.Automation.Dispatch");

// One object the values may name ("/o"); every other path names none.
class Dummy final : public IDispatch
{
public:
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (iid != IUnknown::iid() && iid != IDispatch::iid())
            return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
} g_dummy;

bool documentedRefusal(HRESULT hr)
{
    return hr == DISP_E_TYPEMISMATCH || hr == DISP_E_BADVARTYPE || hr == E_INVALIDARG || hr == E_BOUNDS ||
           hr == E_OUTOFMEMORY;
}

// The server: decodes each argument, encodes each decoded value again and
// answers the HRESULTs and the values. A fault is written to `failure`.
class Decoder : public QDBusVirtualObject
{
public:
    QString failure;
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.signature() != QLatin1String("a(qv)")) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, message.signature()));
            return true;
        }
        const QList<KrBusValue> values = qdbus_cast<QList<KrBusValue>>(message.arguments().at(0));
        const auto objectOf = [](const QString& path) -> IUnknown* {
            if (path != QLatin1String("/o"))
                return nullptr;
            g_dummy.AddRef();
            return &g_dummy;
        };
        const auto pathOf = [](IUnknown*) { return QStringLiteral("/o"); };
        QList<int> results;
        QList<KrBusValue> back;
        for (const KrBusValue& value : values) {
            VARIANT decoded;
            const HRESULT hr = KrBusToVariant(value, objectOf, &decoded);
            results << int(hr);
            if (FAILED(hr)) {
                if (!documentedRefusal(hr))
                    failure = QStringLiteral("a refusal outside the decoder's list: 0x%1").arg(uint(hr), 8, 16, QLatin1Char('0'));
                continue;
            }
            KrBusValue encoded;
            const HRESULT again = KrBusFromVariant(decoded, pathOf, &encoded);
            VariantClear(&decoded);
            if (FAILED(again))
                failure = QStringLiteral("a decoded value does not encode again: 0x%1").arg(uint(again), 8, 16, QLatin1Char('0'));
            else
                back << encoded;
        }
        connection.send(message.createReply(QVariantList{QVariant::fromValue(results), QVariant::fromValue(back)}));
        return true;
    }
};

// --- the values -------------------------------------------------------------------

using Rng = std::mt19937_64;

size_t pick(Rng& rng, size_t n)
{
    return n ? size_t(rng() % n) : 0;
}

int interestingInt(Rng& rng)
{
    static const int values[] = {0, 1, 2, 3, -1, 4, 16, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1, 1 << 20, (1 << 20) + 1, 1 << 24};
    return pick(rng, 4) ? values[pick(rng, sizeof(values) / sizeof(*values))] : int(rng());
}

ushort typeCode(Rng& rng)
{
    static const ushort codes[] = {
        0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 23, 0x2002, 0x2003, 0x2005, 0x2008,
        0x200B, 0x200C, 0x2011, 0x2009, 0x400C, 0x4003, 0x4008, 0x6003, 0x600C, 0x2000, 0x4000, 0xFFFF, 0x1003};
    return pick(rng, 8) ? codes[pick(rng, sizeof(codes) / sizeof(*codes))] : ushort(rng());
}

QVariant content(Rng& rng, int depth, QString& text);

// A value of a carried type whose content matches its code.
struct Scalar
{
    ushort vt;
    QVariant (*make)(Rng&);
};
const Scalar kScalars[] = {
    {0, [](Rng&) { return QVariant::fromValue(uchar(0)); }},
    {2, [](Rng& r) { return QVariant::fromValue(short(r())); }},
    {3, [](Rng& r) { return QVariant::fromValue(interestingInt(r)); }},
    {4, [](Rng& r) { return QVariant::fromValue(double(int(r())) / 7); }},
    {5, [](Rng& r) { return QVariant::fromValue(double(r()) / 3); }},
    {8, [](Rng& r) { return QVariant::fromValue(QString(int(pick(r, 20)), QChar(0x41 + int(pick(r, 900))))); }},
    {9, [](Rng& r) { return QVariant::fromValue(QDBusObjectPath(QLatin1String(pick(r, 2) ? "/o" : "/"))); }},
    {10, [](Rng& r) { return QVariant::fromValue(int(r())); }},
    {11, [](Rng& r) { return QVariant::fromValue(short(pick(r, 3) - 1)); }},
    {17, [](Rng& r) { return QVariant::fromValue(uchar(r())); }},
    {18, [](Rng& r) { return QVariant::fromValue(ushort(r())); }},
    {19, [](Rng& r) { return QVariant::fromValue(uint(r())); }},
    {20, [](Rng& r) { return QVariant::fromValue(qlonglong(r())); }},
    {21, [](Rng& r) { return QVariant::fromValue(qulonglong(r())); }},
};

void appendValue(QDBusArgument& out, Rng& rng, int depth, QString& text);

// A value the decoder takes (most of the time): a scalar, an array of
// scalars or of values, or a value by reference.
void appendWellFormed(QDBusArgument& out, Rng& rng, int depth, QString& text)
{
    // Arrays near the top only (their items multiply); chains by reference
    // as deep as the bus carries them, past the decoder's limit.
    size_t kind = pick(rng, 4);
    if ((kind == 1 || kind == 2) && depth > 2)
        kind = pick(rng, 2) ? 0 : 3;
    if (depth > 24)
        kind = 0;
    out.beginStructure();
    if (kind == 0) {
        const Scalar& scalar = kScalars[pick(rng, sizeof(kScalars) / sizeof(*kScalars))];
        text += QStringLiteral("(0x%1 ok)").arg(scalar.vt, 0, 16);
        out << scalar.vt << QDBusVariant(scalar.make(rng));
    } else if (kind == 3) {
        text += QStringLiteral("(byref ");
        QDBusArgument inner;
        appendWellFormed(inner, rng, depth + 1, text);
        out << ushort(0x400C) << QDBusVariant(QVariant::fromValue(inner));
        text += QLatin1Char(')');
    } else {
        const bool variants = kind == 2;
        const Scalar& scalar = kScalars[pick(rng, sizeof(kScalars) / sizeof(*kScalars))];
        const ushort vt = ushort(0x2000 | (variants ? 12 : scalar.vt));
        QDBusArgument array;
        array.beginStructure();
        array.beginArray(qMetaTypeId<KrBusBound>());
        const int dims = 1 + int(pick(rng, 3));
        int total = 1;
        text += QStringLiteral("(0x%1 ok [").arg(vt, 0, 16);
        for (int d = 0; d < dims; ++d) {
            const int count = int(pick(rng, 5));
            const int lower = pick(rng, 4) ? int(pick(rng, 3)) - 1 : (pick(rng, 2) ? INT_MAX - qMax(count, 1) + 1 : INT_MIN + 1);
            array << KrBusBound{lower, count};
            text += QStringLiteral(" %1+%2").arg(lower).arg(count);
            total *= count;
        }
        array.endArray();
        array.beginArray(qMetaTypeId<QDBusVariant>());
        for (int i = 0; i < total; ++i) {
            if (variants) {
                QDBusArgument item;
                appendWellFormed(item, rng, depth + 1, text);
                array << QDBusVariant(QVariant::fromValue(item));
            } else {
                array << QDBusVariant(scalar.make(rng));
            }
        }
        array.endArray();
        array.endStructure();
        out << vt << QDBusVariant(QVariant::fromValue(array));
        text += QStringLiteral("])");
    }
    out.endStructure();
}

// A (qv) value appended: its code and a content of any shape, or one the
// decoder takes.
// A chain of values by reference, links deep, around the decoder's limit.
void appendChain(QDBusArgument& out, Rng& rng, int links, QString& text)
{
    text += QStringLiteral("(byref x%1 ").arg(links);
    QDBusArgument inner;
    inner.beginStructure();
    inner << ushort(3) << QDBusVariant(QVariant(int(rng())));
    inner.endStructure();
    for (int i = 1; i < links; ++i) {
        QDBusArgument outer;
        outer.beginStructure();
        outer << ushort(0x400C) << QDBusVariant(QVariant::fromValue(inner));
        outer.endStructure();
        inner = outer;
    }
    out.beginStructure();
    out << ushort(0x400C) << QDBusVariant(QVariant::fromValue(inner));
    out.endStructure();
    text += QLatin1Char(')');
}

void appendValue(QDBusArgument& out, Rng& rng, int depth, QString& text)
{
    if (depth == 0 && pick(rng, 20) == 0) {
        appendChain(out, rng, 10 + int(pick(rng, 20)), text);
        return;
    }
    if (pick(rng, 3) == 0) {
        appendWellFormed(out, rng, depth, text);
        return;
    }
    const ushort vt = typeCode(rng);
    text += QStringLiteral("(0x%1, ").arg(vt, 0, 16);
    out.beginStructure();
    out << vt << QDBusVariant(content(rng, depth + 1, text));
    out.endStructure();
    text += QLatin1Char(')');
}

QDBusArgument valueStructure(Rng& rng, int depth, QString& text)
{
    QDBusArgument out;
    appendValue(out, rng, depth, text);
    return out;
}

// An array's form (a(ii)av) with bounds and items chosen apart.
QDBusArgument arrayStructure(Rng& rng, int depth, QString& text)
{
    QDBusArgument out;
    out.beginStructure();
    const int dims = pick(rng, 10) ? 1 + int(pick(rng, 3)) : int(pick(rng, 40));
    out.beginArray(qMetaTypeId<KrBusBound>());
    text += QStringLiteral("[bounds");
    qint64 total = 1;
    for (int d = 0; d < dims; ++d) {
        KrBusBound bound{interestingInt(rng), pick(rng, 3) ? int(pick(rng, 5)) : interestingInt(rng)};
        out << bound;
        text += QStringLiteral(" %1+%2").arg(bound.lower).arg(bound.count);
        total = qMin<qint64>(total * qBound<qint64>(0, bound.count, 1 << 16), qint64(1) << 32);
    }
    out.endArray();
    // Mostly as many items as the bounds hold (when that is small), else
    // a few more or fewer.
    int items = total <= 64 ? int(total) : int(pick(rng, 8));
    if (!pick(rng, 4))
        items = qMax(0, items + int(pick(rng, 5)) - 2);
    text += QStringLiteral("; %1 items:").arg(items);
    out.beginArray(qMetaTypeId<QDBusVariant>());
    for (int i = 0; i < items; ++i) {
        text += QLatin1Char(' ');
        out << QDBusVariant(content(rng, depth + 1, text));
    }
    out.endArray();
    out.endStructure();
    text += QLatin1Char(']');
    return out;
}

// A structure of another signature where (qv) or (a(ii)av) belong.
QDBusArgument strangeStructure(Rng& rng, int depth, QString& text)
{
    QDBusArgument out;
    out.beginStructure();
    switch (pick(rng, 6)) {
    case 0:
        out << int(rng()) << int(rng());
        text += QStringLiteral("(ii)");
        break;
    case 1:
        out << QStringLiteral("x") << int(rng());
        text += QStringLiteral("(si)");
        break;
    case 2: { // (a(ii)av) shaped as (a(ii)as)
        out.beginArray(qMetaTypeId<KrBusBound>());
        out << KrBusBound{0, 2};
        out.endArray();
        out << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        text += QStringLiteral("(a(ii)as)");
        break;
    }
    case 3: // (qs): a value without its variant
        out << ushort(3) << QStringLiteral("1");
        text += QStringLiteral("(qs)");
        break;
    case 4: { // (qv(qv)): one field too many
        out << ushort(3) << QDBusVariant(QVariant(1));
        appendValue(out, rng, depth + 1, text);
        text += QStringLiteral("(qv+)");
        break;
    }
    default: { // (a(qv)): the value list itself
        out.beginArray(qMetaTypeId<KrBusValue>());
        out << KrBusValue{3, QVariant(1)};
        out.endArray();
        text += QStringLiteral("(a(qv))");
        break;
    }
    }
    out.endStructure();
    return out;
}

QVariant content(Rng& rng, int depth, QString& text)
{
    const size_t deepest = depth > 24 ? 9 : 14;
    switch (pick(rng, deepest)) {
    case 0:
        text += QStringLiteral("y");
        return QVariant::fromValue(uchar(rng()));
    case 1:
        text += QStringLiteral("n");
        return QVariant::fromValue(short(pick(rng, 2) ? -1 : short(rng())));
    case 2:
        text += QStringLiteral("i");
        return QVariant::fromValue(interestingInt(rng));
    case 3:
        text += QStringLiteral("d");
        return QVariant::fromValue(pick(rng, 2) ? 1.5 : double(rng()));
    case 4:
        text += QStringLiteral("s");
        return QVariant::fromValue(QString(int(pick(rng, 40)), QLatin1Char('a' + char(pick(rng, 26)))));
    case 5: {
        const char* const paths[] = {"/", "/o", "/x", "/org/velm/velmc/Object/1"};
        const char* path = paths[pick(rng, 4)];
        text += QStringLiteral("o%1").arg(QLatin1String(path));
        return QVariant::fromValue(QDBusObjectPath(QLatin1String(path)));
    }
    case 6:
        text += QStringLiteral("ay");
        return QVariant::fromValue(QByteArray(int(pick(rng, 10) ? pick(rng, 64) : pick(rng, 1 << 20)), 'x'));
    case 7:
        text += QStringLiteral("as");
        return QVariant::fromValue(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    case 8:
        text += QStringLiteral("t");
        return QVariant::fromValue(qulonglong(rng()));
    case 9:
    case 10:
        return QVariant::fromValue(valueStructure(rng, depth, text));
    case 11:
    case 12:
        return QVariant::fromValue(arrayStructure(rng, depth, text));
    default:
        return QVariant::fromValue(strangeStructure(rng, depth, text));
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = readArguments(app.arguments()).seconds;
    __sanitizer_set_death_callback(onSanitizerDeath);
    std::signal(SIGPROF, onCpuLimit);
    KrRegisterBusTypes();

    // Peer to peer: the server's socket in a folder of the run's own.
    QTemporaryDir folder;
    QDBusServer server(QStringLiteral("unix:dir=") + folder.path());
    Decoder decoder;
    std::unique_ptr<QDBusConnection> serverSide;
    // Delivered on this thread: the server emits it on the bus thread.
    QObject::connect(&server, &QDBusServer::newConnection, &decoder, [&](const QDBusConnection& connection) {
        serverSide = std::make_unique<QDBusConnection>(connection);
        serverSide->registerVirtualObject(kPath, &decoder);
    });
    // libdbus ends a peer connection that sends what it does not accept
    // (nesting deeper than the bus allows): the driver connects again.
    int connections = 0;
    QString clientName;
    const auto connect = [&]() -> QDBusConnection {
        if (!clientName.isEmpty())
            QDBusConnection::disconnectFromPeer(clientName);
        serverSide.reset();
        clientName = QStringLiteral("busfuzz-client-%1").arg(++connections);
        QDBusConnection made = QDBusConnection::connectToPeer(server.address(), clientName);
        QElapsedTimer waited;
        waited.start();
        while (!serverSide && waited.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(2);
        }
        return made;
    };
    QDBusConnection client = connect();
    if (!client.isConnected() || !serverSide) {
        std::fprintf(stderr, "%s: the peer connection cannot be made (%s; client %s, server side %s)\n", kDriver,
                     qPrintable(client.lastError().message()), client.isConnected() ? "connected" : "not connected",
                     serverSide ? "made" : "not made");
        return 1;
    }

    Rng rng(g_seed);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    unsigned long long decodedValues = 0;
    unsigned long long refused = 0;
    for (g_iteration = 0; elapsed() < seconds; ++g_iteration) {
        QString description;
        QDBusArgument list;
        list.beginArray(qMetaTypeId<KrBusValue>());
        const int count = 1 + int(pick(rng, 3));
        for (int k = 0; k < count; ++k) {
            description += QStringLiteral("argument %1: ").arg(k);
            appendValue(list, rng, 0, description);
            description += QLatin1Char('\n');
        }
        list.endArray();
        g_input = description.toUtf8();
        QDBusMessage call = QDBusMessage::createMethodCall(QString(), kPath, kInterface, QStringLiteral("Invoke"));
        call << QVariant::fromValue(list);
        setCpuLimit(60);
        const QDBusMessage reply = client.call(call, QDBus::BlockWithGui, 120000);
        setCpuLimit(0);
        if (reply.type() == QDBusMessage::ErrorMessage &&
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs") &&
            reply.errorMessage().contains(QLatin1String("Marshalling"))) {
            continue; // a value libdbus would not send (too deep): nobody receives it
        }
        if (!decoder.failure.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", kDriver, qPrintable(decoder.failure));
            saveInput("a failed check");
            return 1;
        }
        if (reply.type() != QDBusMessage::ReplyMessage) {
            // Refused by libdbus on either side (its limits), never seen
            // by the decoder: connect again when the connection went.
            if (!client.isConnected()) {
                client = connect();
                if (!client.isConnected() || !serverSide) {
                    saveInput("no connection after a refused value");
                    return 1;
                }
            }
            ++refused;
            continue;
        }
        for (int hr : qdbus_cast<QList<int>>(reply.arguments().at(0)))
            if (SUCCEEDED(HRESULT(hr)))
                ++decodedValues;
    }
    std::printf("%s: seed %llu, %llu calls (%llu values decoded, %llu calls refused by libdbus) in %.0f s, no failure\n",
                kDriver, g_seed, g_iteration, decodedValues, refused, elapsed());
    return 0;
}
