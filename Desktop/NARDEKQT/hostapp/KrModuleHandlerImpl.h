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
    void AddBlockedModules(const QStringList& names) override;
    void RemoveBlockedModules(const QStringList& names) override;
    bool IsModuleBlocked(const QString& name) const override;
    QStringList GetBlockedModules() const override;

private:
    mutable std::mutex m_mutex;
    QStringList m_blocked;
};
