#pragma once
// The module handler: the list of blocked modules, which the drawing kit's
// module loading refuses. A module is known by its key: the file-name part
// of its name, cut at the kit build's suffix "_24.7_17" when it has one (a
// path to "AmgDim_24.7_17.tx" and the bare "AmgDim" are the same module,
// "AmgDim.tx" is another). Keys compare without letter case, as module file
// names do on the platform the names come from.
#include "KrInterfaces.h"
#include <QStringList>
#include <mutex>

class CKrModuleHandlerImpl : public CKrModuleHandler
{
public:
    // The key of a module name or path.
    static QString ModuleKey(const QString& name);

    // Appends the key of each name that is not blocked yet.
    void AddBlockedModules(const QStringList& names) override;
    // Removes, for each name, the first entry of its key.
    void RemoveBlockedModules(const QStringList& names) override;
    bool IsModuleBlocked(const QString& name) const override;
    // The blocked keys in the order they were blocked.
    QStringList GetBlockedModules() const override;

private:
    int find(const QString& key) const;

    mutable std::mutex m_mutex;
    QStringList m_blocked;
};
