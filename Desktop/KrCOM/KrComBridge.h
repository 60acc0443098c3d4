#pragma once
// The automation objects as other processes of the same user reach them:
// one generic adaptor on the session bus over the objects' dispatch tables.
//
// Names: "org.velm.velmc.Instance.P<pid>" for every instance;
// "org.velm.velmc.Active.C<class id as 32 hex digits>" while the instance
// holds the active object of that class (requested with queueing: the next
// instance takes over when the owner ends); "org.velm.velmc.Class.C<class
// id>" while the class's single-use class object waits for its client
// (released after its first CreateInstance).
//
// Paths: "/org/velm/velmc/Application" (the process-wide application
// object), "/org/velm/velmc/Object/<n>" (one per COM identity handed out; n
// is never used again), "/org/velm/velmc/Class/C<class id>" and
// "/org/velm/velmc/Rot". Interfaces (prefix "org.velm.velmc.Automation."):
//   Unknown                   QueryInterface(s iid) → (i hr, o path), AddRef(), Release() → u
//   Dispatch                  GetIDsOfNames(as names, u lcid) → (i hr, ai dispids)
//                             Invoke(i dispid, u lcid, q flags, a(qv) args)
//                               → (i hr, (qv) result, a(u(qv)) byref, (iss) excepinfo, u argerr)
//                             (arguments in natural order; KrComBusTypes.h gives (qv))
//   ConnectionPointContainer  Advise(s iid, s sinkBusName, o sinkPath) → (i hr, u cookie), Unadvise(u) → i
//   ClassFactory              CreateInstance(s iid) → (i hr, o path), LockServer(b) → i
//   RunningObjectTable        GetObject(s displayName) → (i hr, o), EnumRunning() → as,
//                             GetActiveObject(s clsid) → (i hr, o)
// HRESULTs travel in the replies. D-Bus errors are the channel's only:
// "org.velm.velmc.Error.RetryLater" (the message filter asked for a retry),
// ".ServerFault" (something was thrown inside the call), ".Disconnected"
// (a path that names no object) and ".AccessDenied" (a caller of another
// user: nothing runs for it).
//
// Every object path a peer receives counts as one reference of that peer
// (AddRef and Release count them); when the peer leaves the bus its
// references are released and its sinks unadvised. An object keeps its
// path for as long as it lives (a later client, or a later call of a client
// that has left, finds it under the same path); the path is never given to
// another object. A sink is a Dispatch
// object that the peer exports on its own connection; each event is a call
// of its Invoke that waits at most kSinkTimeoutMs while the program serves
// the calls that come to the bridge meanwhile, and nothing else (no posted
// work, timer or paint runs in the middle of what raised the event); a sink
// that does not answer in time, or has gone, changes nothing (no veto).
// While a drawing is switched, closed or opened, a call that is not the read
// of a property answers RetryLater.
#include "KrComAtl.h"
#include "KrComBusTypes.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QDBusServiceWatcher;

namespace KrComBus {
inline const QString kRootPath = QStringLiteral("/org/velm/velmc");
inline const QString kApplicationPath = QStringLiteral("/org/velm/velmc/Application");
inline const QString kRotPath = QStringLiteral("/org/velm/velmc/Rot");
inline const QString kInterfacePrefix = QStringLiteral("org.velm.velmc.Automation.");
inline const QString kErrorRetryLater = QStringLiteral("org.velm.velmc.Error.RetryLater");
inline const QString kErrorServerFault = QStringLiteral("org.velm.velmc.Error.ServerFault");
inline const QString kErrorDisconnected = QStringLiteral("org.velm.velmc.Error.Disconnected");
inline const QString kErrorAccessDenied = QStringLiteral("org.velm.velmc.Error.AccessDenied");
constexpr int kSinkTimeoutMs = 5000;

// The class id as the names and paths write it: 32 upper-case hex digits.
QString ClassIdDigits(const CLSID& clsid);
QString InstanceName(qint64 pid);
QString ActiveName(const CLSID& clsid);
QString ClassName(const CLSID& clsid);
QString ClassPath(const CLSID& clsid);
} // namespace KrComBus

class CKrComBridge : public QDBusVirtualObject
{
public:
    explicit CKrComBridge(const QDBusConnection& connection, QObject* parent = nullptr);
    ~CKrComBridge() override;

    // Registers the paths and requests the instance's name, the class names
    // of the class ids given and the active names of those that have an
    // active object. False (and nothing requested) when the bus cannot be
    // reached or the paths are taken.
    bool Start(const std::vector<CLSID>& classes);
    // Releases the names, the paths and every peer's references and sinks.
    void Stop();
    bool IsStarted() const { return m_started; }
    QDBusConnection connection() const { return m_connection; }

    // The user id of a caller (a unique bus name); none when the bus does
    // not tell. Tests put their own in place of the bus daemon's answer.
    using UidLookup = std::function<std::optional<uint>(const QString& caller)>;
    void SetUidLookup(UidLookup lookup) { m_uidLookup = std::move(lookup); }

    // The answer to a call of caller: a reply or an error message.
    QDBusMessage Answer(const QDBusMessage& call, const QString& caller);

    // The path that hands the object to the peer (one reference of the
    // peer added); empty for a null object.
    QString PathFor(IUnknown* object, const QString& peer);
    // The object of a path (a reference added), null when it names none.
    IUnknown* ObjectAt(const QString& path) const;
    // The references the peer holds on the object of the path.
    int PeerReferences(const QString& peer, const QString& path) const;
    // Everything the peer holds goes: references, sinks, server locks.
    void ReleasePeer(const QString& peer);
    // Whether a peer holds anything: a reference, a sink or a server lock.
    bool HasClients() const;
    // Called (once for each time) when the last peer has let go of what it
    // held, after the bridge served one: it released its references, or it
    // left the bus.
    void SetLastClientGone(std::function<void()> callback) { m_lastClientGone = std::move(callback); }

    // The peer whose sink the program is calling now (empty when none):
    // calls of that peer meanwhile are nested calls.
    QString CallingPeer() const { return m_callingPeers.empty() ? QString() : m_callingPeers.back(); }
    void PushCallingPeer(const QString& peer) { m_callingPeers.push_back(peer); }
    void PopCallingPeer() { m_callingPeers.pop_back(); }

    // QDBusVirtualObject
    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    struct Identity
    {
        QString path;
        CComPtr<IUnknown> object;  // held while a peer holds a reference
        QHash<QString, int> peers; // references per peer
        bool tracked = false;      // reports its end: its path stays while it lives
    };
    struct ClassEntry
    {
        CLSID clsid;
        bool nameOwned = false;
        bool used = false; // its class object served its one client
        QString peer;      // the client it serves
        CComPtr<IClassFactory> factory;
        int locks = 0; // LockServer(true) of its client not yet undone
    };
    struct Advice
    {
        QString peer;
        CComPtr<IConnectionPoint> point;
        DWORD pointCookie = 0;
    };

    std::optional<uint> callerUid(const QString& caller);
    void watchPeer(const QString& peer);
    QString pathOfIdentity(IUnknown* identity) const;
    IUnknown* identityAt(const QString& path) const; // no reference added
    ClassEntry* classAt(const QString& path);
    QDBusMessage dispatchCall(const QDBusMessage& call, const QString& caller);
    QDBusMessage unknownCall(const QDBusMessage& call, IUnknown* object, const QString& caller);
    QDBusMessage dispatchInterfaceCall(const QDBusMessage& call, IUnknown* object, const QString& caller);
    QDBusMessage containerCall(const QDBusMessage& call, IUnknown* object, const QString& caller);
    QDBusMessage classCall(const QDBusMessage& call, ClassEntry& entry, const QString& caller);
    QDBusMessage rotCall(const QDBusMessage& call, const QString& caller);
    bool isBridgeable(IUnknown* object, const IID& iid) const;
    void releaseReference(IUnknown* identity, const QString& peer, int count);
    static void objectGone(IUnknown* identity);
    void forget(IUnknown* identity);
    void releaseClassName(ClassEntry& entry);
    // Tells whoever asked when the last client has gone now.
    void checkClients();

    QDBusConnection m_connection;
    bool m_started = false;
    bool m_pathsRegistered = false;
    UidLookup m_uidLookup;
    QHash<QString, uint> m_uids;
    std::map<IUnknown*, Identity> m_identities;
    QHash<QString, IUnknown*> m_paths;
    qulonglong m_nextObject = 1;
    std::vector<ClassEntry> m_classes;
    std::vector<QString> m_ownedNames;
    QMap<uint, Advice> m_advices;
    uint m_nextCookie = 1;
    std::vector<QString> m_callingPeers;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_served = false; // a peer held something once
    std::function<void()> m_lastClientGone;
};

// The bridge of the program on the session bus: started once the
// application object exists (before the event loop runs), stopped at
// shut-down. Without a session bus it stays off and says so in the log.
void StartKrComBridge();
void StopKrComBridge();
CKrComBridge* GetKrComBridge();
