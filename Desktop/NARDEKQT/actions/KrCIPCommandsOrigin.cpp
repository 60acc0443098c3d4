/*
 * Tallies the commands a user starts, grouped by where they came from, and sends the totals as
 * usage events. AddCommand stores a cleaned name under its origin, Commands counts equal names
 * within one origin, and Report turns those counts into events and then empties the store. Callers
 * share one recorder through GetCommandsOriginRecorder.
 */
#include "KrCIPCommandsOrigin.h"
#include <QString>
#include <mutex>

void CKrCIPCommandsOriginRecorder::AddCommand(int32_t origin, const CKrString& command)
{
    QString text = QString(command);
    // Must precede the letter filter, which would keep the C of each ^C: "^C^C_line;" becomes
    // "_line", not "CC_line".
    text.remove(QStringLiteral("^C"), Qt::CaseSensitive);
    QString kept;
    for (const QChar c : text)
        if (c.isLetter() || c == QLatin1Char('_'))
            kept += c;
    m_commands.emplace(origin, CKrString(kept));
}

CKrString CKrCIPCommandsOriginRecorder::EventName(int32_t origin)
{
    switch (origin) {
    case kCommandLine:
        return CKrString("CommandFromCommandLine");
    case kContextMenu:
        return CKrString("CommandFromContextMenu");
    case kToolBar:
        return CKrString("CommandFromToolBar");
    case kMenu:
        return CKrString("CommandFromMenu");
    case kRibbon:
        return CKrString("CommandFromRibbon");
    case kAPI:
        return CKrString("CommandFromAPI");
    default:
        return CKrString();
    }
}

std::map<CKrString, int> CKrCIPCommandsOriginRecorder::Commands(int32_t origin) const
{
    std::map<CKrString, int> counts;
    const auto range = m_commands.equal_range(origin);
    for (auto it = range.first; it != range.second; ++it)
        ++counts[it->second];
    return counts;
}

void CKrCIPCommandsOriginRecorder::Report()
{
    CKrCIP* service = GetKrCIP();
    CKrCIPEventSink* sink = service ? service->GetEventSink() : nullptr;
    // Returning before the clear keeps the stored commands for a later report.
    if (!sink)
        return;
    // upper_bound skips to the next origin, so three entries under one origin are still reported
    // in one pass.
    for (auto it = m_commands.begin(); it != m_commands.end(); it = m_commands.upper_bound(it->first)) {
        const int32_t origin = it->first;
        for (const auto& entry : Commands(origin))
            sink->SendEvent(EventName(origin), {{CKrString("Execute"), entry.first},
                                                {CKrString("Count"), CKrString(QString::number(entry.second))}});
    }
    // Sent: the next report carries only what comes from now on.
    m_commands.clear();
}

CKrCIPCommandsOriginRecorder* GetCommandsOriginRecorder()
{
    // Static storage keeps the pointer given to the service valid after this function returns.
    static CKrCIPCommandsOriginRecorder recorder;
    static std::once_flag registration;
    std::call_once(registration, [] {
        if (CKrCIP* service = GetKrCIP())
            service->RegisterRecorder(&recorder);
    });
    return &recorder;
}
