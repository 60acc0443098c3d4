#include "KrModuleHandlerImpl.h"

void CKrModuleHandlerImpl::AddBlockedModules(const QStringList& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QString& name : names)
        if (!name.isEmpty() && !m_blocked.contains(name, Qt::CaseInsensitive))
            m_blocked << name;
}

void CKrModuleHandlerImpl::RemoveBlockedModules(const QStringList& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QString& name : names)
        m_blocked.erase(std::remove_if(m_blocked.begin(), m_blocked.end(),
                                       [&](const QString& b) { return b.compare(name, Qt::CaseInsensitive) == 0; }),
                        m_blocked.end());
}

bool CKrModuleHandlerImpl::IsModuleBlocked(const QString& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocked.contains(name, Qt::CaseInsensitive);
}

QStringList CKrModuleHandlerImpl::GetBlockedModules() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocked;
}
