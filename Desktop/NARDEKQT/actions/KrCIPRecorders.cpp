/*
 * Collects small usage facts during a run and turns them into named events of text pairs for the
 * usage-data service. Callers reach the drawing-tabs, exception and ribbon recorders through
 * accessors that build a static object on first call and hand it to the service. The notes and
 * counters gather data without needing a service; a report then looks up the sink and leaves the
 * data alone when there is none. The add-in and ribbon reports empty their maps after sending,
 * while exceptions bypass collection and go out at once.
 */
#include "KrCIPRecorders.h"
#include "KrApplications.h"
#include <QString>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace {
// Folds two possible absences, no service and no sink, into one null, so callers test a single
// pointer. It is looked up anew for each event and not kept.
CKrCIPEventSink* recorderSink()
{
    CKrCIP* service = GetKrCIP();
    return service ? service->GetEventSink() : nullptr;
}

CKrString recorderNumber(int32_t value)
{
    return CKrString(QString::number(value));
}

// Registers the recorder with the service there is now, once (the next
// call tries again while there is none); false without a service.
bool recorderRegistered(CKrCIPRecorder& recorder, std::atomic<bool>& registered)
{
    // The service is tested before the flag is touched: with no service the flag stays false,
    // which is what lets a later call still register.
    CKrCIP* service = GetKrCIP();
    if (!service)
        return false;
    // The exchange lets one caller turn the flag from false to true, so threads arriving together
    // register the recorder once. A failed exchange overwrites the expected value, hence a fresh
    // local each time.
    bool expected = false;
    if (registered.compare_exchange_strong(expected, true))
        service->RegisterRecorder(&recorder);
    return true;
}
} // namespace

// --- drawing tabs -------------------------------------------------------------------------------

CKrCIPDrawingTabsRecorder::~CKrCIPDrawingTabsRecorder()
{
    // Takes the recorder off the service's list before its memory goes, if the service still
    // exists at that point.
    if (CKrCIP* service = GetKrCIP())
        service->UnregisterRecorder(this);
}

void CKrCIPDrawingTabsRecorder::Report()
{
    CKrCIPEventSink* sink = recorderSink();
    if (!sink)
        return;
    sink->SendEvent(CKrString("Drawings"), {{CKrString("Documents"), recorderNumber(documents)},
                                            {CKrString("Layouts"), recorderNumber(layouts)},
                                            {CKrString("Large_Coordinates"), CKrString(largeCoordinates ? "Yes" : "No")}});
}

void CKrCIPDrawingTabsRecorder::NoteDocuments(int32_t count)
{
    // Keeps the peak: after 3 and then 1 the count is still 3.
    documents = std::max(documents, count);
}

void CKrCIPDrawingTabsRecorder::NoteLayouts(int32_t count)
{
    layouts = std::max(layouts, count);
}

void CKrCIPDrawingTabsRecorder::NoteExtents(double minX, double minY, double maxX, double maxY)
{
    const double limit = 1e9;
    // The width and height tests catch what the corner tests miss: x from -6e8 to 6e8 stays within
    // the limit on both sides but is 1.2e9 wide. Exactly 1e9 does not count, and once set the mark
    // is not taken back here.
    if (maxX > limit || maxY > limit || minX < -limit || minY < -limit || maxX - minX > limit || maxY - minY > limit)
        largeCoordinates = true;
}

CKrCIPDrawingTabsRecorder* GetDrawingTabsRecorder()
{
    static CKrCIPDrawingTabsRecorder recorder;
    static std::atomic<bool> registered{false};
    // The service is asked for on every call, so the result can be null even after an earlier call
    // returned the recorder.
    return recorderRegistered(recorder, registered) ? &recorder : nullptr;
}

// --- exceptions ---------------------------------------------------------------------------------

CKrCIPExceptionRecorder::~CKrCIPExceptionRecorder()
{
    if (CKrCIP* service = GetKrCIP())
        service->UnregisterRecorder(this);
}

void CKrCIPExceptionRecorder::RecordException(const CKrString& command, const CKrString& description)
{
    if (CKrCIPEventSink* sink = recorderSink())
        sink->SendEvent(CKrString("Exception"),
                        {{CKrString("Name"), command}, {CKrString("Description"), description}});
}

CKrCIPExceptionRecorder* GetExceptionRecorder()
{
    static CKrCIPExceptionRecorder recorder;
    static std::atomic<bool> registered{false};
    return recorderRegistered(recorder, registered) ? &recorder : nullptr;
}

// --- add-ins ------------------------------------------------------------------------------------

CKrString AppTypeToString(int type)
{
    // The values are compared whole and not as bits: 3 gives the empty text, not "KRX" and "LISP"
    // together.
    switch (type) {
    case 1:
        return CKrString("KRX");
    case 2:
        return CKrString("LISP");
    case 4:
        return CKrString("DLL");
    case 8:
        return CKrString("TX");
    default:
        return CKrString();
    }
}

void CKrCIPPluginRecorder::AddPlugin(const CKrAppInfo* info)
{
    if (!info)
        return;
    const CKrString name("Name"), type("Type");
    // An empty map marks the first add-in since the last report, which goes in without a
    // separator.
    if (m_data.empty()) {
        m_data[name] = info->GetName();
        m_data[type] = AppTypeToString(info->GetAppType());
        return;
    }
    // Both texts grow in step, so the nth name belongs to the nth type: A of type 1 and then B of
    // type 2 give "A + B" and "KRX + LISP". An unknown type still adds its separator, and the same
    // add-in added twice appears twice.
    m_data[name] = CKrString(QString(m_data[name]) + QStringLiteral(" + ") + QString(info->GetName()));
    m_data[type] = CKrString(QString(m_data[type]) + QStringLiteral(" + ") + QString(AppTypeToString(info->GetAppType())));
}

void CKrCIPPluginRecorder::Report()
{
    CKrCIPEventSink* sink = recorderSink();
    if (!sink)
        return;
    CKrCIPPairs pairs(m_data.begin(), m_data.end());
    sink->SendEvent(CKrString("Plugin"), pairs);
    m_data.clear();
}

// --- ribbon tabs --------------------------------------------------------------------------------

void CKrCIPRibbonBarRecorder::AddUse(const CKrString& identifier)
{
    // A new identifier starts at zero, so its first use makes 1.
    ++m_uses[identifier];
}

int32_t CKrCIPRibbonBarRecorder::Uses(const CKrString& identifier) const
{
    // A lookup by find leaves the map unchanged; an identifier without uses must not gain an
    // entry, as it would then be reported with 0.
    const auto at = m_uses.find(identifier);
    return at == m_uses.end() ? 0 : at->second;
}

void CKrCIPRibbonBarRecorder::Report()
{
    CKrCIPEventSink* sink = recorderSink();
    if (!sink)
        return;
    // The pairs are a flat list in which the same two keys repeat, so each count must directly
    // follow its identifier. Two tabs give four pairs.
    CKrCIPPairs pairs;
    for (const auto& use : m_uses) {
        pairs.emplace_back(CKrString("RibbonId"), use.first);
        pairs.emplace_back(CKrString("RibbonCount"), recorderNumber(use.second));
    }
    sink->SendEvent(CKrString("RibbonBar"), pairs);
    m_uses.clear();
}

CKrCIPRibbonBarRecorder* GetRibbonBarRecorder()
{
    static CKrCIPRibbonBarRecorder recorder;
    static std::once_flag registration;
    // The flag is spent by the first call whether or not a service was found, so a service created
    // later is not given this recorder here.
    std::call_once(registration, [] {
        if (CKrCIP* service = GetKrCIP())
            service->RegisterRecorder(&recorder);
    });
    return &recorder;
}
