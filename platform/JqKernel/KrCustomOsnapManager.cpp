/*
 * Keeps the registered snap mode names in a list, which preserves the order of adding, and the
 * switched-on names in a set. Activation demands a registered name and removal clears both
 * containers, so the set never holds a name missing from the list. All callers of the accessor
 * share one manager, and nothing here locks it.
 */
#include "KrCustomOsnapManager.h"
#include <QSet>

struct CKrCustomOsnapManager::Data
{
    QStringList modes;
    QSet<QString> active;
};

CKrCustomOsnapManager::CKrCustomOsnapManager() : m_data(std::make_unique<Data>()) {}
CKrCustomOsnapManager::~CKrCustomOsnapManager() = default;

bool CKrCustomOsnapManager::addCustomOsnapMode(const CKrString& name)
{
    const QString key = name;
    if (key.isEmpty() || m_data->modes.contains(key))
        return false;
    m_data->modes << key;
    return true;
}

bool CKrCustomOsnapManager::removeCustomOsnapMode(const CKrString& name)
{
    // Without this, a mode added again under the same name would start out active.
    m_data->active.remove(name);
    return m_data->modes.removeOne(name);
}

QStringList CKrCustomOsnapManager::getAllModes() const { return m_data->modes; }

bool CKrCustomOsnapManager::getCustomOsnapMode(const CKrString& name) const { return m_data->modes.contains(name); }

bool CKrCustomOsnapManager::isActive(const CKrString& name) const { return m_data->active.contains(name); }

bool CKrCustomOsnapManager::activateOsnapMode(const CKrString& name)
{
    if (!getCustomOsnapMode(name))
        return false;
    m_data->active.insert(name);
    return true;
}

bool CKrCustomOsnapManager::deactivateOsnapMode(const CKrString& name)
{
    if (!getCustomOsnapMode(name))
        return false;
    m_data->active.remove(name);
    return true;
}

CKrCustomOsnapManager* GetKrCustomOsnapManager()
{
    static CKrCustomOsnapManager manager;
    return &manager;
}
