#pragma once
// The module handler: the list of blocked modules, which the drawing kit's
// module resolution refuses. Names compare without letter case, as module
// file names do on the platform the names come from.
#include "KrInterfaces.h"
#include <QStringList>
#include <mutex>

class CKrModuleHandlerImpl : public CKrModuleHandler
{
public:
    void AddBlockedModules(const QStringList& names);
    void RemoveBlockedModules(const QStringList& names);
    bool IsModuleBlocked(const QString& name) const;
    QStringList GetBlockedModules() const;

private:
    mutable std::mutex m_mutex;
    QStringList m_blocked;
};
