/*
 * Carries COM calls between the program and other processes over the D-Bus session bus.
 * handleMessage takes a message in, Answer checks the caller's user, and dispatchCall finds the
 * object by its path, asks the message filter and picks the handler. An object that leaves in a
 * reply gets its path from PathFor, which counts a reference for the peer; releaseReference and
 * ReleasePeer take the counts back and report when the last client has gone. Events go the other
 * way: a BusSink sends each Invoke to the peer and serves incoming calls while it waits. Calls are
 * served between Start and Stop.
 */
#include "KrComBridge.h"
#include "KrAcadApplication.h"
#include "KrApplication.h"
#include "KrCOMModule.h"
#include "KrComGuid.h"
#include "KrComRuntime.h"
#include "KrComTypeInfo.h"
#include "KrComVariant.h"
#include "KrDocumentTransition.h"
#include "KrLogger.h"
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <string>
#include <unistd.h>

namespace kr_com_bridge {

// Results of BusSink::Invoke: the first when the bridge or the peer's sink cannot be reached or
// answers in another form, the second when the peer did not answer in time.
constexpr HRESULT RPC_E_DISCONNECTED = KrHresult(0x80010108);
constexpr HRESULT RPC_E_TIMEOUT = KrHresult(0x8001011F);
const QString kErrorRejected = QStringLiteral("org.velm.velmc.Error.Rejected");
const QString kObjectPathPrefix = QStringLiteral("/org/velm/velmc/Object/");
// dispatchCall and introspect tell class objects from other objects by this prefix, so no other
// path of the bridge may begin with it.
const QString kClassPathPrefix = QStringLiteral("/org/velm/velmc/Class/C");

QString interfaceName(const char* name)
{
    return KrComBus::kInterfacePrefix + QLatin1String(name);
}

void bridgeLog(const QString& message)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "Automation bridge", 0x21, 1, message);
}

// Why an argument was refused before or by the member (position from 1),
// for the reply's description; empty for other results.
QString argumentRefusal(HRESULT hr, UINT position)
{
    switch (hr) {
    case DISP_E_TYPEMISMATCH:
        return QStringLiteral("argument %1 is not of a type the member takes, or its value is not in the D-Bus type "
                              "of its type code (a point is the code 8197 with the plain array of its three numbers, "
                              "ad, or the array (a(ii)av))")
            .arg(position);
    case DISP_E_BADVARTYPE:
        return QStringLiteral("argument %1 has a type code that the bus does not carry").arg(position);
    case E_INVALIDARG:
        return QStringLiteral("argument %1 is an array whose bounds and items disagree or whose indexes are no "
                              "32-bit numbers, or a path that names no object")
            .arg(position);
    default:
        return QString();
    }
}

// The name of a member as the client finds it ("IAcadDocument.GetVariable"),
// or its number when the object has no type information for it.
QString memberName(IDispatch* dispatch, DISPID dispid, LCID lcid)
{
    // Asks the type information twice: for the member, then with MEMBERID_NIL for the interface it
    // belongs to. If just the second fails, the bare member name is the answer; if the first
    // fails, dispid 12 reads "member 12".
    QString name;
    CComPtr<ITypeInfo> info;
    if (dispatch && SUCCEEDED(dispatch->GetTypeInfo(0, lcid, &info)) && info) {
        BSTR interfaceName = nullptr, member = nullptr;
        if (SUCCEEDED(info->GetDocumentation(dispid, &member, nullptr, nullptr, nullptr)) && member)
            name = KrQStringFromBstr(member);
        if (!name.isEmpty() && SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &interfaceName, nullptr, nullptr,
                                                                 nullptr)) && interfaceName)
            name = KrQStringFromBstr(interfaceName) + QLatin1Char('.') + name;
        // Both strings belong to this function, whichever questions succeeded; SysFreeString
        // accepts null.
        SysFreeString(member);
        SysFreeString(interfaceName);
    }
    return name.isEmpty() ? QStringLiteral("member %1").arg(dispid) : name;
}

// Why a call failed when the member itself gave no reason: what its result
// means, named with the member.
QString refusalOfResult(const QString& member, HRESULT hr)
{
    QString why;
    switch (hr) {
    case E_FAIL:
        why = QStringLiteral("the object could not do it (its drawing is closed or holds nothing of the kind, or "
                             "a name or value given is not one it takes)");
        break;
    case E_INVALIDARG:
        why = QStringLiteral("an argument is outside what the member takes (a position past the last item, an "
                             "unknown kind or code, an empty name)");
        break;
    case E_NOTIMPL:
        why = QStringLiteral("this program does not offer it");
        break;
    case E_POINTER:
        why = QStringLiteral("an object it needs is missing");
        break;
    case E_NOINTERFACE:
        why = QStringLiteral("the object is not of the kind the member needs");
        break;
    case E_OUTOFMEMORY:
        why = QStringLiteral("the program ran out of memory");
        break;
    case E_ACCESSDENIED:
        why = QStringLiteral("the program does not allow it");
        break;
    case E_UNEXPECTED:
        why = QStringLiteral("the program met an error it did not expect; the system log has it");
        break;
    case DISP_E_OVERFLOW:
        why = QStringLiteral("a number is outside the range the member takes (a negative position, or too large)");
        break;
    case DISP_E_MEMBERNOTFOUND:
        why = QStringLiteral("the object has no such member for this kind of call (a method called as a "
                             "property, or a read-only property written)");
        break;
    case DISP_E_BADPARAMCOUNT:
        why = QStringLiteral("the number of arguments is not the number the member takes");
        break;
    case DISP_E_PARAMNOTOPTIONAL:
        why = QStringLiteral("an argument that the member needs is missing");
        break;
    case DISP_E_NONAMEDARGS:
        why = QStringLiteral("the member takes no named arguments");
        break;
    case DISP_E_TYPEMISMATCH:
        why = QStringLiteral("a value cannot be read as the type the member takes (a text where a number is "
                             "asked)");
        break;
    case CO_E_CLASSSTRING:
    case REGDB_E_CLASSNOTREG:
        why = QStringLiteral("no class of that name is registered, or it cannot be made once more");
        break;
    case DISP_E_BADINDEX:
        why = QStringLiteral("the index names no item");
        break;
    default:
        why = QStringLiteral("it failed");
        break;
    }
    // An HRESULT of a failure is negative, so it is made unsigned before it is printed.
    // E_INVALIDARG from GetVariable ends in "(0x80070057)", with zeros filled in up to eight
    // digits.
    return QStringLiteral("%1: %2 (0x%3)").arg(member, why).arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

// The milliseconds since the bridge first asked the message filter.
DWORD tickCount()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // The cast wraps to 0 after 2^32 milliseconds, about 49.7 days.
    return DWORD(clock.elapsed());
}

// COM guarantees the same IUnknown pointer for an object, whichever of its interfaces is asked.
// That pointer can therefore serve as the key of m_identities, where an interface pointer could
// not.
IUnknown* identityOf(IUnknown* object)
{
    IUnknown* identity = nullptr;
    if (object)
        object->QueryInterface(IUnknown::iid(), reinterpret_cast<void**>(&identity));
    return identity; // a reference added
}

// D-Bus does not allow an empty object path, so "/" stands for "no object" in replies.
QDBusObjectPath objectPath(const QString& path)
{
    return QDBusObjectPath(path.isEmpty() ? QStringLiteral("/") : path);
}

// Writes a value into what a by-reference argument refers to (the value's
// own contents handed over; it is left empty).
HRESULT writeThrough(VARIANT& target, VARIANT& value)
{
    const VARTYPE type = target.vt & ~VT_BYREF;
    // The target takes over the contents as they are, with no conversion and no copy. Emptying
    // value afterwards keeps the caller's VariantClear from freeing what the target now owns.
    if (type == VT_VARIANT) {
        VariantClear(target.pvarVal);
        *target.pvarVal = value;
        VariantInit(&value);
        return S_OK;
    }
    // A peer may answer with another type than the argument refers to: a VT_I2 of 7 for a VT_I4
    // argument is turned into a VT_I4 of 7 first. If that cannot be done, the target keeps its old
    // value.
    if (value.vt != type) {
        const HRESULT hr = VariantChangeType(&value, &value, 0, type);
        if (FAILED(hr))
            return hr;
    }
    switch (type) {
    // Types that share a size and a place in the union share a case: VT_BOOL is 16 bits wide like
    // VT_I2, and VT_ERROR 32 bits like VT_I4.
    case VT_I2:
    case VT_BOOL:
        *target.piVal = value.iVal;
        break;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
        *target.plVal = value.lVal;
        break;
    case VT_R4:
        *target.pfltVal = value.fltVal;
        break;
    case VT_R8:
        *target.pdblVal = value.dblVal;
        break;
    case VT_UI1:
        *target.pbVal = value.bVal;
        break;
    case VT_UI2:
        *target.puiVal = value.uiVal;
        break;
    case VT_UI4:
    case VT_UINT:
        *target.pulVal = value.ulVal;
        break;
    case VT_I8:
        *target.pllVal = value.llVal;
        break;
    case VT_UI8:
        *target.pullVal = value.ullVal;
        break;
    case VT_BSTR:
        // The old string is freed before the new one moves in; the same holds for the old object
        // pointer below. Without that each answer for such an argument would leak one.
        SysFreeString(*target.pbstrVal);
        *target.pbstrVal = value.bstrVal;
        VariantInit(&value);
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        if (*target.ppunkVal)
            (*target.ppunkVal)->Release();
        *target.ppunkVal = value.punkVal;
        VariantInit(&value);
        break;
    default:
        // Types not listed above, arrays among them, are not written. value then still owns its
        // contents, and the caller clears it.
        return DISP_E_BADVARTYPE;
    }
    VariantClear(&value);
    return S_OK;
}

// Sends the call to a peer's sink and waits for the answer. Meanwhile the
// calls that come to the bridge are served (the sink's calls back, other
// clients' calls), and only those, as the outgoing call of an apartment
// serves incoming calls: nothing else of the program runs while the sink
// thinks (no posted request, timer, layout, paint or deferred delete). An
// event comes from the middle of the program's work (a switch of the
// active drawing, a close, a command): what the program posted for later
// must not run in the middle of it.
QDBusMessage callServingTheBus(CKrComBridge* bridge, const QDBusMessage& call, int timeoutMs)
{
    // A call served during the wait may delete the bridge, so each round asks the guarded pointer
    // again.
    const QPointer<CKrComBridge> served(bridge);
    QDBusPendingCall pending = bridge->connection().asyncCall(call, timeoutMs);
    unsigned long pause = 50; // microseconds, up to 2 ms while nothing comes
    while (!pending.isFinished()) {
        // Delivers only the queued MetaCall events of the bridge itself; what is posted for other
        // objects stays in the queue.
        if (served)
            QCoreApplication::sendPostedEvents(served.data(), QEvent::MetaCall);
        if (pending.isFinished())
            break;
        QThread::usleep(pause);
        // The pause grows from 50 through 100, 200, 400, 800 and 1600 to 2000 and stays there: a
        // quick answer is noticed soon, a slow one costs few wake-ups.
        pause = std::min<unsigned long>(pause * 2, 2000);
    }
    // A peer that does not answer within timeoutMs also finishes the pending call, with an error
    // message as the reply, so the loop ends in that case too.
    return pending.reply();
}

// A sink that a peer exports on its own connection, as the program's
// connection points see it: an IDispatch of the event interface whose
// Invoke calls the peer's and waits for its answer at most
// KrComBus::kSinkTimeoutMs (other calls are served meanwhile).
class BusSink final : public IDispatch
{
public:
    BusSink(CKrComBridge* bridge, const QString& peer, const QString& path, const IID& iid)
        : m_bridge(bridge), m_peer(peer), m_path(path), m_iid(iid)
    {
    }

    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // The event interface's own id is answered with the same IDispatch pointer, since events
        // arrive through Invoke alone. A connection point that asks for that id would otherwise
        // refuse the sink.
        if (iid != IUnknown::iid() && iid != IDispatch::iid() && iid != m_iid)
            return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        // The count is kept in a local because the members are gone after the delete.
        const ULONG count = --m_refs;
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID dispid, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override;

private:
    // Private, so that a sink can end only through Release and not be declared on the stack.
    ~BusSink() = default;

    // A connection point may hold the sink longer than the bridge lives; the pointer then turns
    // null and Invoke answers RPC_E_DISCONNECTED.
    QPointer<CKrComBridge> m_bridge;
    const QString m_peer;
    const QString m_path;
    const IID m_iid;
    // A new sink has no reference: the CComPtr that receives it in containerCall takes the first,
    // and the sink deletes itself when the last one goes.
    std::atomic<ULONG> m_refs{0};
};

HRESULT BusSink::Invoke(DISPID dispid, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO*, UINT*)
{
    CKrComBridge* bridge = m_bridge.data();
    if (!bridge || !bridge->IsStarted())
        return RPC_E_DISCONNECTED;
    const UINT count = params ? params->cArgs : 0;
    // An object passed in an event counts as a reference held by the peer, as one from a reply
    // does, and the peer has to send Release for it.
    const auto pathOf = [bridge, this](IUnknown* object) { return bridge->PathFor(object, m_peer); };
    QList<KrBusValue> arguments;
    for (UINT k = 0; k < count; ++k) {
        // COM keeps the arguments last first, the bus message first first. With three arguments, k
        // = 0 reads rgvarg[2].
        const VARIANT& argument = params->rgvarg[count - 1 - k];
        KrBusValue value;
        HRESULT hr = S_OK;
        // A by-reference VARIANT travels as a value within a value: the outer one says "by
        // reference", the inner one carries the type of the contents.
        if (argument.vt == (VT_BYREF | VT_VARIANT)) {
            KrBusValue inner;
            hr = KrBusFromVariant(*argument.pvarVal, pathOf, &inner);
            value.vt = argument.vt;
            value.value = QVariant::fromValue(inner);
        } else {
            hr = KrBusFromVariant(argument, pathOf, &value);
            value.vt = argument.vt; // by reference, when it is
        }
        if (FAILED(hr))
            return hr;
        arguments << value;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_peer, m_path, interfaceName("Dispatch"), QStringLiteral("Invoke"));
    call << dispid << uint(lcid) << ushort(flags) << QVariant::fromValue(arguments);
    // The sink may let go of the bridge's objects, or the program of the
    // sink, while the call waits.
    IDispatch* self = this;
    self->AddRef();
    // Marks the peer as the one being waited for. dispatchCall reads it to tell the message filter
    // whether an incoming call is a nested one of this peer.
    bridge->PushCallingPeer(m_peer);
    const QDBusMessage reply = callServingTheBus(bridge, call, KrComBus::kSinkTimeoutMs);
    // The bridge may have been deleted during the wait. The local bridge pointer must not be used
    // from here on; m_bridge tells whether it still exists.
    if (CKrComBridge* still = m_bridge.data())
        still->PopCallingPeer();
    HRESULT hr = RPC_E_DISCONNECTED;
    // The signature test is what allows the fixed positions read below. A reply of another shape
    // leaves hr at RPC_E_DISCONNECTED.
    if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("i(qv)a(u(qv))(iss)u")) {
        const QList<QVariant> answer = reply.arguments();
        hr = answer.at(0).toInt();
        const auto objectOf = [this](const QString& path) -> IUnknown* {
            CKrComBridge* current = m_bridge.data();
            return current ? current->ObjectAt(path) : nullptr;
        };
        const QList<KrBusByRef> byRef = qdbus_cast<QList<KrBusByRef>>(answer.at(2));
        for (const KrBusByRef& entry : byRef) {
            // The index comes from the peer. One past the last argument, or one that names an
            // argument not passed by reference, is passed over without failing the call.
            if (entry.index >= count)
                continue;
            // Same turn of order as on the way out: with three arguments, index 0 is rgvarg[2].
            VARIANT& target = params->rgvarg[count - 1 - entry.index];
            if (!(target.vt & VT_BYREF))
                continue;
            VARIANT value;
            if (SUCCEEDED(KrBusToVariant(entry.value, objectOf, &value)))
                writeThrough(target, value);
            VariantClear(&value);
        }
        if (result) {
            VariantClear(result);
            KrBusToVariant(qdbus_cast<KrBusValue>(answer.at(1)), objectOf, result);
        }
    } else if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
        // The peer exists as far as the bus knows but did not answer in time, which the caller can
        // tell from a lost connection.
        hr = RPC_E_TIMEOUT;
    }
    self->Release();
    return hr;
}

QString introspectionOf(std::initializer_list<const char*> interfaces)
{
    // What is told here has to agree with the signatures that the handlers compare: the four
    // inward arguments of Invoke add up to "iuqa(qv)", the text dispatchInterfaceCall asks for. A
    // change in one place needs the other.
    static const QMap<QString, QString> kMembers = {
        {QStringLiteral("Unknown"),
         QStringLiteral("<method name=\"QueryInterface\"><arg name=\"iid\" type=\"s\" direction=\"in\"/>"
                        "<arg name=\"hr\" type=\"i\" direction=\"out\"/><arg name=\"path\" type=\"o\" "
                        "direction=\"out\"/></method><method name=\"AddRef\"/><method name=\"Release\">"
                        "<arg name=\"count\" type=\"u\" direction=\"out\"/></method>")},
        {QStringLiteral("Dispatch"),
         QStringLiteral("<method name=\"GetIDsOfNames\"><arg name=\"names\" type=\"as\" direction=\"in\"/>"
                        "<arg name=\"lcid\" type=\"u\" direction=\"in\"/><arg name=\"hr\" type=\"i\" "
                        "direction=\"out\"/><arg name=\"dispids\" type=\"ai\" direction=\"out\"/></method>"
                        "<method name=\"Invoke\"><arg name=\"dispid\" type=\"i\" direction=\"in\"/>"
                        "<arg name=\"lcid\" type=\"u\" direction=\"in\"/><arg name=\"flags\" type=\"q\" "
                        "direction=\"in\"/><arg name=\"args\" type=\"a(qv)\" direction=\"in\"/>"
                        "<arg name=\"hr\" type=\"i\" direction=\"out\"/><arg name=\"result\" type=\"(qv)\" "
                        "direction=\"out\"/><arg name=\"byref\" type=\"a(u(qv))\" direction=\"out\"/>"
                        "<arg name=\"excepinfo\" type=\"(iss)\" direction=\"out\"/><arg name=\"argerr\" "
                        "type=\"u\" direction=\"out\"/></method>")},
        {QStringLiteral("ConnectionPointContainer"),
         QStringLiteral("<method name=\"Advise\"><arg name=\"iid\" type=\"s\" direction=\"in\"/>"
                        "<arg name=\"sinkBusName\" type=\"s\" direction=\"in\"/><arg name=\"sinkPath\" "
                        "type=\"o\" direction=\"in\"/><arg name=\"hr\" type=\"i\" direction=\"out\"/>"
                        "<arg name=\"cookie\" type=\"u\" direction=\"out\"/></method><method name=\"Unadvise\">"
                        "<arg name=\"cookie\" type=\"u\" direction=\"in\"/><arg name=\"hr\" type=\"i\" "
                        "direction=\"out\"/></method>")},
        {QStringLiteral("ClassFactory"),
         QStringLiteral("<method name=\"CreateInstance\"><arg name=\"iid\" type=\"s\" direction=\"in\"/>"
                        "<arg name=\"hr\" type=\"i\" direction=\"out\"/><arg name=\"path\" type=\"o\" "
                        "direction=\"out\"/></method><method name=\"LockServer\"><arg name=\"lock\" type=\"b\" "
                        "direction=\"in\"/><arg name=\"hr\" type=\"i\" direction=\"out\"/></method>")},
        {QStringLiteral("RunningObjectTable"),
         QStringLiteral("<method name=\"GetObject\"><arg name=\"displayName\" type=\"s\" direction=\"in\"/>"
                        "<arg name=\"hr\" type=\"i\" direction=\"out\"/><arg name=\"path\" type=\"o\" "
                        "direction=\"out\"/></method><method name=\"EnumRunning\"><arg name=\"names\" "
                        "type=\"as\" direction=\"out\"/></method><method name=\"GetActiveObject\">"
                        "<arg name=\"clsid\" type=\"s\" direction=\"in\"/><arg name=\"hr\" type=\"i\" "
                        "direction=\"out\"/><arg name=\"path\" type=\"o\" direction=\"out\"/></method>")},
    };
    QString xml;
    for (const char* name : interfaces)
        xml += QStringLiteral("<interface name=\"%1\">%2</interface>")
                   .arg(interfaceName(name), kMembers.value(QLatin1String(name)));
    return xml;
}
} // namespace kr_com_bridge

using namespace kr_com_bridge;

// --- names and paths ------------------------------------------------------------------

QString KrComBus::ClassIdDigits(const CLSID& clsid)
{
    return KrGuidToString(clsid, false).remove(QLatin1Char('-')).toUpper();
}

QString KrComBus::InstanceName(qint64 pid)
{
    return QStringLiteral("org.velm.velmc.Instance.P%1").arg(pid);
}

QString KrComBus::ActiveName(const CLSID& clsid)
{
    return QStringLiteral("org.velm.velmc.Active.C") + ClassIdDigits(clsid);
}

QString KrComBus::ClassName(const CLSID& clsid)
{
    return QStringLiteral("org.velm.velmc.Class.C") + ClassIdDigits(clsid);
}

QString KrComBus::ClassPath(const CLSID& clsid)
{
    return kClassPathPrefix + ClassIdDigits(clsid);
}

// --- the bridge -------------------------------------------------------------------------

namespace kr_com_bridge {
// The bridges that name objects (the program's, and those of tests).
std::vector<CKrComBridge*>& bridges()
{
    static std::vector<CKrComBridge*> all;
    return all;
}
} // namespace kr_com_bridge

CKrComBridge::CKrComBridge(const QDBusConnection& connection, QObject* parent)
    : QDBusVirtualObject(parent), m_connection(connection)
{
    KrRegisterBusTypes();
    bridges().push_back(this);
    KrComSetObjectGoneHook(&CKrComBridge::objectGone);
}

CKrComBridge::~CKrComBridge()
{
    // Comes first, while the maps and the connection are still there: it releases what the peers
    // hold.
    Stop();
    m_identities.clear();
    m_paths.clear();
    bridges().erase(std::remove(bridges().begin(), bridges().end(), this), bridges().end());
    // The last bridge takes the hook away; while others exist it has to stay for them.
    if (bridges().empty())
        KrComSetObjectGoneHook(nullptr);
}

void CKrComBridge::objectGone(IUnknown* identity)
{
    for (CKrComBridge* bridge : bridges())
        bridge->forget(identity);
}

// Runs while the object is ending. With the path gone, later calls to it are answered as
// disconnected. The entry has to go too, because a new object may be created at the same address
// and would otherwise inherit the old path.
void CKrComBridge::forget(IUnknown* identity)
{
    const auto it = m_identities.find(identity);
    if (it == m_identities.end())
        return;
    m_paths.remove(it->second.path);
    // The object is going: its reference is no longer ours to release.
    it->second.object.Detach();
    m_identities.erase(it);
}

bool CKrComBridge::Start(const std::vector<CLSID>& classes)
{
    if (m_started)
        return true;
    if (!m_connection.isConnected())
        return false;
    QDBusConnectionInterface* bus = m_connection.interface();
    // SubPath sends everything below the root path to this one object, so no object needs a
    // registration of its own and handleMessage sorts the paths.
    if (!bus || !m_connection.registerVirtualObject(KrComBus::kRootPath, this, QDBusConnection::SubPath))
        return false;
    m_pathsRegistered = true;
    m_started = true;
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(m_connection);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& peer) {
        // The peers are watched by the unique names of their connections, which the bus does not
        // give out again, so one notice per peer is enough.
        m_watcher->removeWatchedService(peer);
        ReleasePeer(peer);
    });
    // A queued name counts as owned: the reply is then ServiceQueued, and the name passes to this
    // program when its present owner gives it up. Such a name is kept in the list as well, so that
    // Stop leaves the queue. A refused name is logged and does not make Start fail.
    const auto own = [&](const QString& name, bool queue) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus->registerService(
            name, queue ? QDBusConnectionInterface::QueueService : QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
        const bool owned = reply.isValid() && reply.value() != QDBusConnectionInterface::ServiceNotRegistered;
        if (owned)
            m_ownedNames.push_back(name);
        else
            bridgeLog(QStringLiteral("cannot own the bus name %1").arg(name));
        return owned;
    };
    // No queue here: the name holds this process's own id, so there is no owner to wait for.
    own(KrComBus::InstanceName(::getpid()), false);
    for (const CLSID& clsid : classes) {
        ClassEntry entry;
        entry.clsid = clsid;
        entry.nameOwned = own(KrComBus::ClassName(clsid), true);
        m_classes.push_back(entry);
        CComPtr<IUnknown> active;
        // The name for the active object is taken only if the class has an active object at this
        // moment; one registered later gets no name from here.
        if (SUCCEEDED(GetActiveObject(clsid, nullptr, &active)) && active)
            own(KrComBus::ActiveName(clsid), true);
    }
    return true;
}

void CKrComBridge::Stop()
{
    if (!m_started)
        return;
    // The names go first, so that no new client finds the program while it lets go of the old
    // ones.
    if (QDBusConnectionInterface* bus = m_connection.interface())
        for (const QString& name : m_ownedNames)
            bus->unregisterService(name);
    m_ownedNames.clear();
    if (m_pathsRegistered)
        m_connection.unregisterObject(KrComBus::kRootPath, QDBusConnection::UnregisterTree);
    m_pathsRegistered = false;
    // Cleared before the peers are released: checkClients then does not report a last client, and
    // a sink called during the clean-up answers RPC_E_DISCONNECTED.
    m_started = false;
    // The peers are gathered in a list of their own because ReleasePeer changes the containers
    // walked here. A peer can turn up in all three, hence the removal of duplicates.
    QStringList peers;
    for (const auto& [identity, entry] : m_identities)
        peers << entry.peers.keys();
    for (const Advice& advice : m_advices)
        peers << advice.peer;
    for (const ClassEntry& entry : m_classes)
        if (!entry.peer.isEmpty())
            peers << entry.peer;
    peers.removeDuplicates();
    for (const QString& peer : peers)
        ReleasePeer(peer);
    m_classes.clear();
    delete m_watcher;
    m_watcher = nullptr;
}

// Asks the bus once per peer and keeps the answer. That holds because a unique name stays with one
// connection, and ReleasePeer drops the entry when the peer goes. A failed question is not kept,
// so the next call asks again. When m_uidLookup is set, it answers in place of the bus.
std::optional<uint> CKrComBridge::callerUid(const QString& caller)
{
    if (m_uidLookup)
        return m_uidLookup(caller);
    const auto known = m_uids.constFind(caller);
    if (known != m_uids.constEnd())
        return *known;
    QDBusConnectionInterface* bus = m_connection.interface();
    if (!bus)
        return std::nullopt;
    const QDBusReply<uint> reply = bus->serviceUid(caller);
    if (!reply.isValid())
        return std::nullopt;
    m_uids.insert(caller, reply.value());
    watchPeer(caller);
    return reply.value();
}

void CKrComBridge::watchPeer(const QString& peer)
{
    // Without a watcher, before Start and after Stop, this does nothing. The test keeps a peer
    // from being added on each of its calls.
    if (m_watcher && !m_watcher->watchedServices().contains(peer))
        m_watcher->addWatchedService(peer);
}

bool CKrComBridge::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QDBusMessage reply = Answer(message, message.service());
    // Answer gives an empty message for this one case. False tells QtDBus that the message was not
    // handled here.
    if (reply.type() == QDBusMessage::InvalidMessage)
        return false; // introspection: QtDBus answers it from introspect()
    // A client may ask for no reply; its call has run all the same.
    if (message.isReplyRequired())
        connection.send(reply);
    return true;
}

QDBusMessage CKrComBridge::Answer(const QDBusMessage& call, const QString& caller)
{
    // Nothing runs for a peer of another user, not even a look at the path.
    const std::optional<uint> uid = callerUid(caller);
    // A caller whose user cannot be found out is treated like one of another user.
    if (!uid || *uid != uint(::getuid()))
        return call.createErrorReply(KrComBus::kErrorAccessDenied,
                                     QStringLiteral("the caller does not run as this program's user"));
    if (call.interface() == QLatin1String("org.freedesktop.DBus.Introspectable"))
        return QDBusMessage();
    // An exception from a member must not travel on into Qt's event handling. The client gets an
    // error reply instead, and the log tells which call it was.
    try {
        return dispatchCall(call, caller);
    } catch (...) {
        bridgeLog(QStringLiteral("a call of %1 on %2 (%3.%4) failed inside the server")
                .arg(caller, call.path(), call.interface(), call.member()));
        return call.createErrorReply(KrComBus::kErrorServerFault,
                                     QStringLiteral("the server failed inside the call (RPC_E_SERVERFAULT)"));
    }
}

QString CKrComBridge::pathOfIdentity(IUnknown* identity) const
{
    const auto it = m_identities.find(identity);
    return it == m_identities.end() ? QString() : it->second.path;
}

IUnknown* CKrComBridge::identityAt(const QString& path) const
{
    if (IUnknown* identity = m_paths.value(path))
        return identity;
    // The application answers at its fixed path even before PathFor gave it an entry, so a client
    // can begin there without holding a reference. The pointer returned has no reference added.
    if (path == KrComBus::kApplicationPath)
        if (CKrAcadApplication* application = GetAcadApplicationObject())
            return application->GetUnknown();
    return nullptr;
}

// For receivers that release what they get, such as a VARIANT cleared later; callers that only
// look use identityAt.
IUnknown* CKrComBridge::ObjectAt(const QString& path) const
{
    IUnknown* identity = identityAt(path);
    if (identity)
        identity->AddRef();
    return identity;
}

// Each call adds one reference for the peer, also when the object already has a path. A client
// that gets the same object in two replies sees one path, has a count of 2 and has to send Release
// twice.
QString CKrComBridge::PathFor(IUnknown* object, const QString& peer)
{
    CComPtr<IUnknown> identity;
    identity.Attach(identityOf(object));
    if (!identity)
        return QString();
    auto it = m_identities.find(identity);
    if (it == m_identities.end()) {
        Identity entry;
        CKrAcadApplication* application = GetAcadApplicationObject();
        if (application && application->GetUnknown() == identity.p)
            entry.path = KrComBus::kApplicationPath;
        else
            entry.path = kObjectPathPrefix + QString::number(m_nextObject++);
        CComPtr<IUnknown> tracked;
        // Asking for this interface tells whether the object reports its end. The answer decides
        // in releaseReference how long the path is kept; the pointer itself is dropped at once.
        entry.tracked = SUCCEEDED(identity->QueryInterface(KrComTrackedObjectIid(), reinterpret_cast<void**>(&tracked)));
        m_paths.insert(entry.path, identity);
        it = m_identities.emplace(identity.p, entry).first;
    }
    // A tracked object keeps its entry after the last remote reference went, with this pointer
    // empty. When it goes out again, the bridge takes hold of it once more under the old path.
    if (!it->second.object)
        it->second.object = identity;
    ++it->second.peers[peer];
    // From now on the end of the last client is worth reporting; see checkClients.
    m_served = true;
    watchPeer(peer);
    return it->second.path;
}

int CKrComBridge::PeerReferences(const QString& peer, const QString& path) const
{
    // An unknown path gives a null key, which is not in the map, and so a count of 0. The
    // application's path counts 0 too until it was handed out.
    const auto it = m_identities.find(m_paths.value(path));
    return it == m_identities.end() ? 0 : it->second.peers.value(peer);
}

void CKrComBridge::releaseReference(IUnknown* identity, const QString& peer, int count)
{
    const auto it = m_identities.find(identity);
    if (it == m_identities.end())
        return;
    int& held = it->second.peers[peer];
    // The count may go below zero: ReleasePeer passes a number larger than any real count to drop
    // everything at once. With 3 held, 3 - 1073741823 still fits an int. The reference held is not
    // valid after the remove below.
    held -= count;
    if (held <= 0)
        it->second.peers.remove(peer);
    if (!it->second.peers.isEmpty())
        return;
    // The last remote reference: the object may go now. An object that
    // reports its end keeps its path until then; another one loses it now.
    CComPtr<IUnknown> object = std::move(it->second.object);
    // All map work is finished before object.Release(). That release may end the object, which
    // comes back into forget and erases its entry, so the iterator must not be used afterwards.
    if (!it->second.tracked) {
        m_paths.remove(it->second.path);
        m_identities.erase(it);
    }
    object.Release();
    checkClients();
}

// Three things make a client: a reference to an object, an event connection and a lock on a class
// object. Having called the bridge is not enough.
bool CKrComBridge::HasClients() const
{
    for (const auto& [identity, entry] : m_identities)
        if (!entry.peers.isEmpty())
            return true;
    if (!m_advices.isEmpty())
        return true;
    for (const ClassEntry& entry : m_classes)
        if (entry.locks > 0)
            return true;
    return false;
}

void CKrComBridge::checkClients()
{
    // m_served is false until something was handed out, so a bridge that nobody used reports
    // nothing. It is cleared before the callback, which makes it one report for each time the
    // clients run out, even when several releases follow one another.
    if (m_served && m_started && m_lastClientGone && !HasClients()) {
        m_served = false;
        m_lastClientGone();
    }
}

// Does for a peer that has gone what it would have done itself: ends its event connections, takes
// back its locks and drops its references. Stop calls it for each peer as well.
void CKrComBridge::ReleasePeer(const QString& peer)
{
    m_uids.remove(peer);
    for (auto it = m_advices.begin(); it != m_advices.end();) {
        if (it->peer == peer) {
            // Copied and taken out of the list before Unadvise, so the list no longer holds a
            // connection that is being ended.
            const Advice advice = *it;
            it = m_advices.erase(it);
            advice.point->Unadvise(advice.pointCookie);
        } else {
            ++it;
        }
    }
    for (ClassEntry& entry : m_classes) {
        if (entry.peer != peer)
            continue;
        // A peer that left with two locks gets two LockServer(false) calls; otherwise the module's
        // count would stay up and the process would not end.
        for (; entry.locks > 0; --entry.locks)
            entry.factory->LockServer(false);
        entry.factory.Release();
        // used is not reset with the peer, so the class object is not offered to a second client.
        entry.peer.clear();
    }
    // Gathered first, because releaseReference can erase entries of the map walked here.
    std::vector<IUnknown*> held;
    for (const auto& [identity, entry] : m_identities)
        if (entry.peers.contains(peer))
            held.push_back(identity);
    for (IUnknown* identity : held)
        releaseReference(identity, peer, INT32_MAX / 2);
    checkClients();
}

CKrComBridge::ClassEntry* CKrComBridge::classAt(const QString& path)
{
    for (ClassEntry& entry : m_classes)
        if (KrComBus::ClassPath(entry.clsid) == path)
            return &entry;
    return nullptr;
}

// Gives the class's name back so that the next client does not land here: the bus hands the name
// to the next program in the queue, or starts one through the activation file. Further calls do
// nothing.
void CKrComBridge::releaseClassName(ClassEntry& entry)
{
    if (!entry.nameOwned)
        return;
    entry.nameOwned = false;
    const QString name = KrComBus::ClassName(entry.clsid);
    if (QDBusConnectionInterface* bus = m_connection.interface())
        bus->unregisterService(name);
    m_ownedNames.erase(std::remove(m_ownedNames.begin(), m_ownedNames.end(), name), m_ownedNames.end());
}

bool CKrComBridge::isBridgeable(IUnknown* object, const IID& iid) const
{
    if (iid == IUnknown::iid() || iid == IDispatch::iid() || iid == IConnectionPointContainer::iid())
        return true;
    // Dual interfaces of the object's type library travel; interfaces that
    // hand out raw pointers stay inside the process.
    CComQIPtr<IDispatch> dispatch(object);
    CComPtr<ITypeInfo> info;
    CComPtr<ITypeLib> library;
    CComPtr<ITypeInfo> asked;
    UINT index = 0;
    // An interface passes when the type library that describes the object also describes the
    // interface. An object without IDispatch or type information is left with the three interfaces
    // named above.
    return dispatch && SUCCEEDED(dispatch->GetTypeInfo(0, 0, &info)) && info &&
           SUCCEEDED(info->GetContainingTypeLib(&library, &index)) && library &&
           SUCCEEDED(library->GetTypeInfoOfGuid(iid, &asked)) && asked;
}

// Sorts by path first and by D-Bus interface second, and asks the message filter before any
// handler runs, so a busy program refuses a call before it has had an effect.
QDBusMessage CKrComBridge::dispatchCall(const QDBusMessage& call, const QString& caller)
{
    const QString path = call.path();
    const QString iface = call.interface();
    IUnknown* object = nullptr; // no reference: the maps hold one
    ClassEntry* entry = nullptr;
    IID iid = IUnknown::iid();
    if (path == KrComBus::kRotPath) {
        if (iface != interfaceName("RunningObjectTable"))
            return call.createErrorReply(QDBusError::UnknownInterface, iface);
    } else if (path.startsWith(kClassPathPrefix)) {
        entry = classAt(path);
        if (!entry)
            return call.createErrorReply(KrComBus::kErrorDisconnected, QStringLiteral("no object at ") + path);
        if (iface != interfaceName("ClassFactory"))
            return call.createErrorReply(QDBusError::UnknownInterface, iface);
        // May still be null: classCall fetches the class object when the first client calls it.
        object = entry->factory;
        iid = IClassFactory::iid();
    } else {
        object = identityAt(path);
        if (!object)
            return call.createErrorReply(KrComBus::kErrorDisconnected, QStringLiteral("no object at ") + path);
        if (iface == interfaceName("Dispatch"))
            iid = IDispatch::iid();
        else if (iface == interfaceName("ConnectionPointContainer"))
            iid = IConnectionPointContainer::iid();
        else if (iface != interfaceName("Unknown"))
            return call.createErrorReply(QDBusError::UnknownInterface, iface);
    }
    // The object stays while the call runs, whatever the call releases.
    CComPtr<IUnknown> alive(object);
    CComPtr<IMessageFilter> filter;
    filter.Attach(KrCom::CurrentMessageFilter());
    if (filter) {
        INTERFACEINFO info{object, iid, 0};
        const QString calling = CallingPeer();
        // No sink call under way means a top-level call. A call from the very peer whose sink is
        // being waited for is nested, and one from another peer comes while a call is pending. The
        // filter needs the difference: refusing the nested call could leave both sides waiting for
        // each other.
        const DWORD callType = calling.isEmpty() ? CALLTYPE_TOPLEVEL
                               : calling == caller ? CALLTYPE_NESTED
                                                   : CALLTYPE_TOPLEVEL_CALLPENDING;
        const DWORD answer = filter->HandleInComingCall(callType, nullptr, tickCount(), &info);
        // Answers other than these two refusals let the call go on.
        if (answer == SERVERCALL_RETRYLATER)
            return call.createErrorReply(KrComBus::kErrorRetryLater,
                                         QStringLiteral("the program is busy: call again later"));
        if (answer == SERVERCALL_REJECTED)
            return call.createErrorReply(kErrorRejected, QStringLiteral("the program rejected the call"));
    }
    if (path == KrComBus::kRotPath)
        return rotCall(call, caller);
    if (entry)
        return classCall(call, *entry, caller);
    if (iid == IDispatch::iid())
        return dispatchInterfaceCall(call, object, caller);
    if (iid == IConnectionPointContainer::iid())
        return containerCall(call, object, caller);
    return unknownCall(call, object, caller);
}

QDBusMessage CKrComBridge::unknownCall(const QDBusMessage& call, IUnknown* object, const QString& caller)
{
    const QString member = call.member();
    const QList<QVariant> args = call.arguments();
    // Name and signature are tested together, here and in the other handlers; that is what makes
    // args.at(0) valid below.
    if (member == QLatin1String("QueryInterface") && call.signature() == QLatin1String("s")) {
        IID iid;
        if (!KrGuidFromString(args.at(0).toString(), &iid))
            return call.createReply(QVariantList{E_INVALIDARG, QVariant::fromValue(objectPath(QString()))});
        if (!isBridgeable(object, iid))
            return call.createReply(QVariantList{E_NOINTERFACE, QVariant::fromValue(objectPath(QString()))});
        CComPtr<IUnknown> asked;
        const HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&asked));
        // PathFor takes the peer's reference; the one in asked goes when this block ends.
        const QString path = SUCCEEDED(hr) ? PathFor(asked, caller) : QString();
        return call.createReply(QVariantList{hr, QVariant::fromValue(objectPath(path))});
    }
    if (member == QLatin1String("AddRef") && call.signature().isEmpty()) {
        // Called for its counting alone: the path is the one the client already used.
        PathFor(object, caller);
        return call.createReply();
    }
    if (member == QLatin1String("Release") && call.signature().isEmpty()) {
        const QString path = call.path();
        // A peer can give back only what it holds itself. One Release too many changes nothing and
        // is answered with 0, so it cannot take a reference from another client.
        if (PeerReferences(caller, path) > 0)
            releaseReference(m_paths.value(path), caller, 1);
        // This is the peer's own count with the bridge, not the object's COM count.
        return call.createReply(QVariant::fromValue(uint(PeerReferences(caller, path))));
    }
    return call.createErrorReply(QDBusError::UnknownMethod, member);
}

QDBusMessage CKrComBridge::dispatchInterfaceCall(const QDBusMessage& call, IUnknown* object, const QString& caller)
{
    const QString member = call.member();
    const QList<QVariant> args = call.arguments();
    CComQIPtr<IDispatch> dispatch(object);
    if (member == QLatin1String("GetIDsOfNames") && call.signature() == QLatin1String("asu")) {
        const QStringList names = args.at(0).toStringList();
        // The object takes writable, zero-terminated strings, hence the copies. All of them have
        // to be in place before the pointers are collected: a growing vector moves its strings,
        // and short ones keep their text inside the string object.
        std::vector<std::u16string> texts;
        for (const QString& name : names)
            texts.emplace_back(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
        std::vector<LPOLESTR> pointers;
        for (std::u16string& text : texts)
            pointers.push_back(text.data());
        // Names that the object does not fill in go back as DISPID_UNKNOWN, even when the call
        // fails as a whole.
        std::vector<DISPID> ids(texts.size(), DISPID_UNKNOWN);
        HRESULT hr = E_NOINTERFACE;
        if (dispatch)
            hr = dispatch->GetIDsOfNames(IID_NULL, pointers.data(), UINT(pointers.size()), args.at(1).toUInt(),
                                         ids.data());
        QList<int> dispids;
        for (DISPID id : ids)
            dispids << id;
        return call.createReply(QVariantList{hr, QVariant::fromValue(dispids)});
    }
    if (member != QLatin1String("Invoke") || call.signature() != QLatin1String("iuqa(qv)"))
        return call.createErrorReply(QDBusError::UnknownMethod, member);

    const DISPID dispid = args.at(0).toInt();
    const LCID lcid = args.at(1).toUInt();
    const WORD flags = WORD(args.at(2).value<ushort>());
    // While a drawing is switched, closed or opened (a sink of its events
    // calls, or a call came while the open waits for the file), the
    // program's state is half changed: a property is read, anything else
    // waits until that has ended.
    if (KrDocumentTransition::IsActive() && !(flags & DISPATCH_PROPERTYGET))
        return call.createErrorReply(KrComBus::kErrorRetryLater,
                                     QStringLiteral("the program is switching, closing or opening a drawing: call "
                                                    "again once that has ended"));
    const QList<KrBusValue> values = qdbus_cast<QList<KrBusValue>>(args.at(3));
    const UINT count = UINT(values.size());
    // Adds a reference for the VARIANT that receives the object; VariantClear gives it back at the
    // end.
    const auto objectOf = [this](const QString& path) { return ObjectAt(path); };
    const auto pathOf = [this, &caller](IUnknown* item) { return PathFor(item, caller); };

    KrBusValue resultValue;
    QList<KrBusByRef> byRefValues;
    KrBusExcepInfo exception;
    UINT argErr = 0;
    // The arguments' own storage (what a by-reference argument refers to)
    // and the dispatch parameters, last argument first.
    std::vector<VARIANT> storage(count);
    // Neither vector may change its size from here on, because by-reference parameters point into
    // storage.
    std::vector<VARIANT> rgvarg(count);
    for (VARIANT& v : storage)
        VariantInit(&v);
    for (VARIANT& v : rgvarg)
        VariantInit(&v);
    HRESULT hr = dispatch ? S_OK : E_NOINTERFACE;
    // Stops at the first argument that cannot be converted; the member is then not called. The
    // later VARIANTs stay empty and can be cleared like the rest.
    for (UINT k = 0; k < count && SUCCEEDED(hr); ++k) {
        hr = KrBusToVariant(values.at(int(k)), objectOf, &storage[k]);
        VARIANT& parameter = rgvarg[count - 1 - k];
        if (hr == E_BOUNDS) {
            // An array larger than any member takes: refused before its
            // items were read, with the reason.
            argErr = k;
            hr = DISP_E_EXCEPTION;
            exception.scode = E_INVALIDARG;
            exception.source = QStringLiteral("velmc");
            exception.description = QStringLiteral("argument %1 is an array of more than %2 items, which no member takes")
                                        .arg(k + 1)
                                        .arg(kKrBusMaxArrayItems);
        } else if (FAILED(hr)) {
            argErr = k;
            exception.scode = hr;
            exception.source = QStringLiteral("velmc");
            exception.description = argumentRefusal(hr, k + 1);
        } else if (values.at(int(k)).vt & VT_BYREF) {
            parameter.vt = values.at(int(k)).vt;
            // A VARIANT by reference gets the address of the whole VARIANT, other types the
            // address of the value inside it. The values share one union, so the address of llVal
            // is the address of each of them.
            if ((parameter.vt & ~VT_BYREF) == VT_VARIANT)
                parameter.pvarVal = &storage[k];
            else
                parameter.byref = &storage[k].llVal;
        } else {
            // The contents move from storage to the parameter without a copy. Emptying storage[k]
            // leaves one owner, so clearing both later frees them once.
            parameter = storage[k];
            VariantInit(&storage[k]);
        }
    }
    if (SUCCEEDED(hr)) {
        // COM wants the new value of a property passed as the named argument DISPID_PROPERTYPUT,
        // and named arguments come first in rgvarg. The reversed order sees to that: Item(2) = x
        // arrives as [2, x] and becomes {x, 2}, so the name applies to x.
        DISPID named = DISPID_PROPERTYPUT;
        const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        DISPPARAMS params{count ? rgvarg.data() : nullptr, put ? &named : nullptr, count, put ? 1u : 0u};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO info{};
        UINT dispatchArgErr = 0;
        hr = dispatch->Invoke(dispid, IID_NULL, lcid, flags, &params, &result, &info, &dispatchArgErr);
        // The object counts from the end of the list, the client from its start: with three
        // arguments, a reported 0 becomes 2.
        if (count && dispatchArgErr < count)
            argErr = count - 1 - dispatchArgErr;
        if (hr == DISP_E_EXCEPTION) {
            // An object fills in one of the two codes, so wCode counts when scode is 0.
            exception.scode = info.scode ? info.scode : SCODE(info.wCode);
            exception.source = KrQStringFromBstr(info.bstrSource);
            exception.description = KrQStringFromBstr(info.bstrDescription);
        } else if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_BADVARTYPE) {
            exception.scode = hr;
            exception.source = QStringLiteral("velmc");
            exception.description = argumentRefusal(hr, argErr + 1);
        }
        // Whoever calls Invoke owns these strings. info starts zeroed, so freeing them is right
        // also when the object set none.
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
        if (SUCCEEDED(hr)) {
            // A result of a type that the bus does not carry turns a successful call into a
            // failure, although the member has done its work.
            const HRESULT converted = KrBusFromVariant(result, pathOf, &resultValue);
            if (FAILED(converted))
                hr = converted;
        }
        VariantClear(&result);
        // By-reference values are read back from storage, where the member wrote them, and also
        // after a failed Invoke. One that cannot be converted is left out of the reply without
        // failing the call.
        for (UINT k = 0; k < count; ++k) {
            if (!(values.at(int(k)).vt & VT_BYREF))
                continue;
            KrBusByRef entry;
            entry.index = k;
            if (SUCCEEDED(KrBusFromVariant(storage[k], pathOf, &entry.value)))
                byRefValues << entry;
        }
    }
    for (UINT k = 0; k < count; ++k) {
        // A by-reference parameter owns nothing; what it points to is cleared with storage[k] in
        // the next step.
        if (!(rgvarg[k].vt & VT_BYREF))
            VariantClear(&rgvarg[k]);
        VariantClear(&storage[k]);
    }
    // Every refusal says why: where the member gave no reason, the reply
    // tells what its result means.
    if (FAILED(hr) && hr != RPC_E_SERVERCALL_RETRYLATER && exception.description.isEmpty()) {
        // DISP_E_EXCEPTION says just that details follow, so the text explains the code inside the
        // exception and not the outer one.
        const HRESULT code = hr == DISP_E_EXCEPTION ? exception.scode : hr;
        if (code != RPC_E_SERVERCALL_RETRYLATER) {
            if (hr != DISP_E_EXCEPTION)
                exception.scode = hr;
            if (exception.source.isEmpty())
                exception.source = QStringLiteral("velmc");
            exception.description = refusalOfResult(memberName(dispatch, dispid, lcid), code);
        }
    }
    // A member that cannot run now (its drawing is being closed by an
    // earlier call) answers as the message filter's refusal does.
    if (hr == RPC_E_SERVERCALL_RETRYLATER || (hr == DISP_E_EXCEPTION && exception.scode == RPC_E_SERVERCALL_RETRYLATER))
        return call.createErrorReply(KrComBus::kErrorRetryLater, QStringLiteral("the program is busy: call again later"));
    // A failed member still gets a normal reply with its HRESULT in front. The layout,
    // "i(qv)a(u(qv))(iss)u", is the one BusSink::Invoke expects from a peer's sink.
    return call.createReply(QVariantList{hr, QVariant::fromValue(resultValue), QVariant::fromValue(byRefValues),
                             QVariant::fromValue(exception), argErr});
}

QDBusMessage CKrComBridge::containerCall(const QDBusMessage& call, IUnknown* object, const QString& caller)
{
    const QString member = call.member();
    const QList<QVariant> args = call.arguments();
    CComQIPtr<IConnectionPointContainer> container(object);
    if (member == QLatin1String("Advise") && call.signature() == QLatin1String("sso")) {
        IID iid;
        if (!KrGuidFromString(args.at(0).toString(), &iid))
            return call.createReply(QVariantList{E_INVALIDARG, 0u});
        if (!container)
            return call.createReply(QVariantList{E_NOINTERFACE, 0u});
        // Events go to the caller's own objects only.
        const QString sinkName = args.at(1).toString();
        // The client may name its sink by a well-known name; the bus is then asked whether that
        // name belongs to the caller's connection.
        if (sinkName != caller) {
            QDBusConnectionInterface* bus = m_connection.interface();
            const QDBusReply<QString> owner = bus ? bus->serviceOwner(sinkName) : QDBusReply<QString>();
            if (!owner.isValid() || owner.value() != caller)
                return call.createReply(QVariantList{CONNECT_E_CANNOTCONNECT, 0u});
        }
        CComPtr<IConnectionPoint> point;
        HRESULT hr = container->FindConnectionPoint(iid, &point);
        if (FAILED(hr))
            return call.createReply(QVariantList{hr, 0u});
        // Built with the caller's unique name, not with the name given, because the watcher and
        // ReleasePeer know the peer by that one.
        CComPtr<IDispatch> sink(new BusSink(this, caller, args.at(2).value<QDBusObjectPath>().path(), iid));
        DWORD pointCookie = 0;
        hr = point->Advise(sink, &pointCookie);
        if (FAILED(hr))
            return call.createReply(QVariantList{hr, 0u});
        // The client gets a number of the bridge's own. Each connection point gives out its own
        // cookies, so two points may use the same value, which would be ambiguous in Unadvise.
        const uint cookie = m_nextCookie++;
        m_advices.insert(cookie, Advice{caller, point, pointCookie});
        m_served = true;
        watchPeer(caller);
        return call.createReply(QVariantList{S_OK, cookie});
    }
    if (member == QLatin1String("Unadvise") && call.signature() == QLatin1String("u")) {
        const auto it = m_advices.find(args.at(0).toUInt());
        // The cookie of another peer is answered like an unknown one, so no client can end the
        // events of another.
        if (it == m_advices.end() || it->peer != caller)
            return call.createReply(QVariant::fromValue(int(CONNECT_E_NOCONNECTION)));
        const Advice advice = *it;
        // The entry is gone before the point is asked and does not come back if the point refuses.
        m_advices.erase(it);
        const int hr = int(advice.point->Unadvise(advice.pointCookie));
        // An event connection alone can keep a program started for embedding running, so its end
        // has to be checked like that of an object.
        checkClients();
        return call.createReply(QVariant::fromValue(hr));
    }
    return call.createErrorReply(QDBusError::UnknownMethod, member);
}

QDBusMessage CKrComBridge::classCall(const QDBusMessage& call, ClassEntry& entry, const QString& caller)
{
    const QString member = call.member();
    const QList<QVariant> args = call.arguments();
    const bool create = member == QLatin1String("CreateInstance") && call.signature() == QLatin1String("s");
    const bool lock = member == QLatin1String("LockServer") && call.signature() == QLatin1String("b");
    if (!create && !lock)
        return call.createErrorReply(QDBusError::UnknownMethod, member);
    // A single-use class object serves the first client that reaches it.
    if (!entry.used) {
        // Set before the class object is asked for: if that fails, it is not tried again, and
        // later calls are answered as not registered.
        entry.used = true;
        const HRESULT hr = CoGetClassObject(entry.clsid, CLSCTX_LOCAL_SERVER, nullptr, IClassFactory::iid(),
                                            reinterpret_cast<void**>(&entry.factory));
        if (SUCCEEDED(hr)) {
            entry.peer = caller;
            watchPeer(caller);
        }
    }
    // Clients after the first one get the same answer as for a class that does not exist.
    if (!entry.factory || entry.peer != caller) {
        const HRESULT hr = REGDB_E_CLASSNOTREG;
        return create ? call.createReply(QVariantList{hr, QVariant::fromValue(objectPath(QString()))})
                      : call.createReply(QVariant::fromValue(int(hr)));
    }
    if (lock) {
        const bool locking = args.at(0).toBool();
        // An unlock without a lock of this peer is refused before it reaches the factory, where it
        // would lower a count that belongs to others.
        if (!locking && entry.locks == 0)
            return call.createReply(QVariant::fromValue(int(E_UNEXPECTED)));
        const HRESULT hr = entry.factory->LockServer(locking);
        if (SUCCEEDED(hr)) {
            // Counted for ReleasePeer, which has to take back just as many locks when the peer
            // goes.
            entry.locks += locking ? 1 : -1;
            m_served = true;
        }
        if (!locking)
            checkClients();
        return call.createReply(QVariant::fromValue(int(hr)));
    }
    IID iid;
    if (!KrGuidFromString(args.at(0).toString(), &iid))
        return call.createReply(QVariantList{E_INVALIDARG, QVariant::fromValue(objectPath(QString()))});
    CComPtr<IUnknown> made;
    HRESULT hr = entry.factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&made));
    // Whether the interface may travel can be asked only of an existing object, so one that may
    // not is created and let go again.
    if (SUCCEEDED(hr) && !isBridgeable(made, iid)) {
        made.Release();
        hr = E_NOINTERFACE;
    }
    const QString path = SUCCEEDED(hr) ? PathFor(made, caller) : QString();
    // From here on the peer's reference from PathFor keeps the object; after a failure made is
    // already empty.
    made.Release();
    releaseClassName(entry);
    return call.createReply(QVariantList{hr, QVariant::fromValue(objectPath(path))});
}

QDBusMessage CKrComBridge::rotCall(const QDBusMessage& call, const QString& caller)
{
    const QString member = call.member();
    const QList<QVariant> args = call.arguments();
    if (member == QLatin1String("EnumRunning") && call.signature().isEmpty())
        return call.createReply(QVariant::fromValue(KrCom::RunningObjectNames()));
    CComPtr<IUnknown> found;
    HRESULT hr = E_INVALIDARG;
    if (member == QLatin1String("GetObject") && call.signature() == QLatin1String("s")) {
        const QString name = args.at(0).toString();
        CComPtr<IRunningObjectTable> table;
        CComPtr<IMoniker> moniker;
        // The first character is the moniker's delimiter and the rest its item: "!Drawing" is
        // looked up as "!" and "Drawing". Names of fewer than two characters keep E_INVALIDARG.
        if (name.size() > 1) {
            const QString delimiter = name.left(1);
            const QString item = name.mid(1);
            hr = CreateItemMoniker(reinterpret_cast<LPCOLESTR>(delimiter.utf16()),
                                   reinterpret_cast<LPCOLESTR>(item.utf16()), &moniker);
            if (SUCCEEDED(hr))
                hr = GetRunningObjectTable(0, &table);
            if (SUCCEEDED(hr))
                hr = table->GetObject(moniker, &found);
        }
    } else if (member == QLatin1String("GetActiveObject") && call.signature() == QLatin1String("s")) {
        CLSID clsid;
        hr = KrGuidFromString(args.at(0).toString(), &clsid) ? GetActiveObject(clsid, nullptr, &found)
                                                               : CO_E_CLASSSTRING;
    } else {
        return call.createErrorReply(QDBusError::UnknownMethod, member);
    }
    // The client gets a counted reference to the object found, to be given back with Release like
    // one from any other call.
    const QString path = SUCCEEDED(hr) ? PathFor(found, caller) : QString();
    return call.createReply(QVariantList{hr, QVariant::fromValue(objectPath(path))});
}

// Goes by the form of the path alone: a path with the right prefix is described even when no
// object lives there. The root and other paths give an empty text.
QString CKrComBridge::introspect(const QString& path) const
{
    if (path == KrComBus::kRotPath)
        return introspectionOf({"RunningObjectTable"});
    if (path.startsWith(kClassPathPrefix))
        return introspectionOf({"ClassFactory"});
    if (path == KrComBus::kApplicationPath || path.startsWith(kObjectPathPrefix))
        return introspectionOf({"Unknown", "Dispatch", "ConnectionPointContainer"});
    return QString();
}

// --- the program's bridge ----------------------------------------------------------

namespace kr_com_bridge {
CKrComBridge* g_bridge = nullptr;

// How long a program started for embedding waits, once its start is over,
// for a client to make an object of it.
constexpr int kUnusedEmbeddingMs = 30000;

// The bus starts a program for embedding for any message to a class name
// (an introspection, a call that is no CreateInstance). One that no client
// ever made an object of ends after the wait: nothing else would end it.
void endWhenNeverUsed(QObject* owner)
{
    // The bridge owns the timer, so stopping the bridge before the time is up also drops the wait.
    auto* timer = new QTimer(owner);
    timer->setInterval(kUnusedEmbeddingMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        const CKrApplication* application = GetKrApplication();
        // The timer repeats, so a start of 40 seconds is passed over at 30 and decided at 60.
        if (application && !application->IsStartupComplete())
            return; // asked again after the next wait
        timer->stop();
        timer->deleteLater();
        // A live automation object holds a lock, so a count of 0 means there is none at this
        // moment.
        if (CKrCOMModule::Instance().GetLockCount() == 0 && KrComStartedForEmbedding()) {
            bridgeLog(QStringLiteral("started for embedding, no client made an object in %1 s: the program ends")
                          .arg(kUnusedEmbeddingMs / 1000));
            KrComEndEmbedding();
        }
    });
    timer->start();
}
}

void StartKrComBridge()
{
    if (g_bridge)
        return;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The missing bus is logged and the program goes on without clients from other processes.
    if (!bus.isConnected()) {
        bridgeLog(QStringLiteral("no session bus: automation clients in other processes cannot reach the program (%1)")
                .arg(bus.lastError().message()));
        return;
    }
    auto* bridge = new CKrComBridge(bus);
    // The list is empty until RegisterClassObjects has succeeded; the bridge would then start
    // without offering any class.
    if (!bridge->Start(CKrCOMModule::Instance().ClassObjectIds())) {
        bridgeLog(QStringLiteral("the automation objects cannot be offered on the session bus"));
        delete bridge;
        return;
    }
    // A program started for embedding ends when its last client has gone,
    // whatever it left behind (objects that hold one another included).
    bridge->SetLastClientGone([] {
        // A program that the user started stays open when its clients leave.
        if (KrComStartedForEmbedding())
            KrComEndEmbedding();
    });
    // Set only once the bridge has started, so GetKrComBridge does not hand out one that failed.
    g_bridge = bridge;
    if (KrComStartedForEmbedding())
        endWhenNeverUsed(bridge);
    bridgeLog(QStringLiteral("automation objects offered on the session bus as %1").arg(KrComBus::InstanceName(::getpid())));
}

void StopKrComBridge()
{
    // The pointer is null before the destructor runs, so code called during the clean-up no longer
    // finds the bridge. Calling this without a bridge does nothing.
    delete std::exchange(g_bridge, nullptr);
}

// Null before a successful start and after the stop; callers have to test it.
CKrComBridge* GetKrComBridge()
{
    return g_bridge;
}
