/*
 * Keeps the list of blocked modules: ModuleKey first reduces each name to a key, and the public
 * methods add, remove and look up keys under one mutex.
 */
#include "KrModuleHandlerImpl.h"
#include <QFileInfo>

QString CKrModuleHandlerImpl::ModuleKey(const QString& name)
{
    QString key = QFileInfo(name).fileName();
    const int suffix = key.indexOf(QLatin1String("_24.7_17"));
    if (suffix >= 0)
        key.truncate(suffix);
    return key;
}

// Runs with m_mutex already held by the caller; std::mutex is not recursive, so this must not lock
// it again.
int CKrModuleHandlerImpl::find(const QString& key) const
{
    for (int i = 0; i < m_blocked.size(); ++i)
        if (m_blocked.at(i) == key)
            return i;
    return -1;
}

void CKrModuleHandlerImpl::BlockModules(const QStringList& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QString& name : names) {
        const QString key = ModuleKey(name);
        // An empty key, as from a path ending in a slash, is not stored, and a key already listed
        // is not added twice.
        if (!key.isEmpty() && find(key) < 0)
            m_blocked << key;
    }
}

void CKrModuleHandlerImpl::UnblockModules(const QStringList& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QString& name : names) {
        const int at = find(ModuleKey(name));
        if (at >= 0)
            m_blocked.removeAt(at);
    }
}

bool CKrModuleHandlerImpl::IsModuleBlocked(const QString& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString key = ModuleKey(name);
    return !key.isEmpty() && find(key) >= 0;
}

QStringList CKrModuleHandlerImpl::GetBlockedModules() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocked;
}
