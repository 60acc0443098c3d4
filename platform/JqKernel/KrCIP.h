#pragma once
// The usage-data service: recorders of the program gather facts about how
// it is used (the workspace and toolbars in use, ...) and hand them to the
// service as named events of key and value texts. The service decides when
// recorders report; what it does with the events is its own business.
//
// No service exists unless one is installed (SetKrCIP); every recorder then
// does nothing. The one service here, CKrCIPLocalService, keeps the events
// on this machine: in memory and, when given a file, appended to that file
// (owner-only), never sent anywhere.
#include "KrString.h"
#include <QString>
#include <utility>
#include <vector>

// A recorder of one kind of fact.
class CKrCIPRecorder
{
public:
    virtual ~CKrCIPRecorder() = default;
    // Collecting begins (the service calls it when the recorder registers).
    virtual void Start() = 0;
    // Hand the collected data to the service's event sink.
    virtual void Report() = 0;
};

using CKrCIPPairs = std::vector<std::pair<CKrString, CKrString>>;

// Where recorders send their events.
class CKrCIPEventSink
{
public:
    virtual ~CKrCIPEventSink() = default;
    // An event of the name with its (key, value) pairs, in order.
    virtual void SendEvent(const CKrString& name, const CKrCIPPairs& pairs) = 0;
    // One value of the key counted `count` times under the event name.
    virtual void SendCountedValue(const CKrString& name, const CKrString& key, int count, const CKrString& value) = 0;
};

class CKrCIP
{
public:
    virtual ~CKrCIP() = default;
    // A recorder is kept once; the service may start it.
    virtual void RegisterRecorder(CKrCIPRecorder* recorder) = 0;
    virtual void UnregisterRecorder(CKrCIPRecorder* recorder) = 0;
    // Null while usage data is not collected.
    virtual CKrCIPEventSink* GetEventSink() = 0;
};

// The installed service, or null (the default).
CKrCIP* GetKrCIP();
void SetKrCIP(CKrCIP* service);

// One event as the local service keeps it; a counted value is an event with
// the one pair (key, value) and its count (0 for a plain event).
struct CKrCIPEvent
{
    CKrString name;
    CKrCIPPairs pairs;
    int count = 0;
    bool operator==(const CKrCIPEvent& other) const
    {
        return name == other.name && pairs == other.pairs && count == other.count;
    }
};

// A service that keeps everything on this machine. Registering starts a
// recorder (once); `Collect` asks every registered recorder to report. The
// sink exists while collecting is on (the default). With a file name, every
// event is also appended to that file as one line of JSON; the file is made
// readable and writable by its owner only.
class CKrCIPLocalService : public CKrCIP, private CKrCIPEventSink
{
public:
    explicit CKrCIPLocalService(const QString& file = QString());
    void RegisterRecorder(CKrCIPRecorder* recorder) override;
    void UnregisterRecorder(CKrCIPRecorder* recorder) override;
    CKrCIPEventSink* GetEventSink() override;

    void SetCollecting(bool on) { m_collecting = on; }
    // Every registered recorder reports (those registered at the call).
    void Collect();
    bool IsRegistered(const CKrCIPRecorder* recorder) const;
    const std::vector<CKrCIPEvent>& Events() const { return m_events; }
    void ClearEvents() { m_events.clear(); }
    // False once an append to the file failed.
    bool FileOk() const { return m_fileOk; }

private:
    void SendEvent(const CKrString& name, const CKrCIPPairs& pairs) override;
    void SendCountedValue(const CKrString& name, const CKrString& key, int count, const CKrString& value) override;
    void Keep(CKrCIPEvent event);

    QString m_file;
    bool m_collecting = true;
    bool m_fileOk = true;
    std::vector<CKrCIPRecorder*> m_recorders;
    std::vector<CKrCIPEvent> m_events;
};
