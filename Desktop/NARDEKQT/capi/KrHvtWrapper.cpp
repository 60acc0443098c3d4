#include "KrHvtWrapper.h"
#include <algorithm>

int CHvtWrapper::AddNoticeCallback(KrAPINoticeCallback callback)
{
    const int id = m_nextCallbackId++;
    m_callbacks.emplace_back(id, std::move(callback));
    return id;
}

void CHvtWrapper::RemoveNoticeCallback(int id)
{
    m_callbacks.erase(std::remove_if(m_callbacks.begin(), m_callbacks.end(),
                                     [id](const auto& entry) { return entry.first == id; }),
                      m_callbacks.end());
}

void CHvtWrapper::Notify(int code, const OdResBuf& value)
{
    // A callback may register or remove callbacks: the walk goes over a copy
    // and skips the ones gone meanwhile.
    const auto callbacks = m_callbacks;
    for (const auto& entry : callbacks) {
        const bool registered = std::any_of(m_callbacks.begin(), m_callbacks.end(),
                                            [&](const auto& live) { return live.first == entry.first; });
        if (registered)
            entry.second(code, value);
    }
}

int CHvtWrapper::NotifyTextEvent(int code, const CKrString& text)
{
    const OdResBufPtr value = OdResBuf::newRb(kRtString, OdString(text));
    Notify(code, *value);
    return kRtNorm;
}

int CHvtWrapper::NotifyShortEvent(int code, int value)
{
    const OdResBufPtr buffer = OdResBuf::newRb(kRtShort, OdInt16(value));
    Notify(code, *buffer);
    return kRtNorm;
}
