#pragma once
// The module handler: the list of blocked modules, which the drawing kit's
// module loading refuses. A module is known by its key: the file-name part
// of its name, cut at the kit build's suffix "_24.7_17" when it has one (a
// path to "AmgDim_24.7_17.tx" and the bare "AmgDim" are the same module,
// "AmgDim.tx" is another). Keys compare exactly, letter case included:
// module files are found by their exact names here, so "amgdim" names a file
// other than "AmgDim" does.
//
// The list has a lock of its own: the kit's module loading asks it from
// worker threads while a settings reactor may change it.
#include "KrInterfaces.h"
#include <QStringList>
#include <mutex>

class CKrModuleHandlerImpl : public CKrModuleHandler
{
public:
    // The key of a module name or path.
    static QString ModuleKey(const QString& name);

    // Appends the key of each name that is not blocked yet.
    void BlockModules(const QStringList& names) override;
    // Removes, for each name, the first entry of its key.
    void UnblockModules(const QStringList& names) override;
    bool IsModuleBlocked(const QString& name) const override;
    // The blocked keys in the order they were blocked.
    QStringList GetBlockedModules() const override;

private:
    int find(const QString& key) const;

    mutable std::mutex m_mutex;
    QStringList m_blocked;
};
