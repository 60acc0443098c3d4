#pragma once
// The action-macro manager: the macros ("*.am" files) of the action folder
// (host variable ACTPATH), each registered as a command while loaded.
// TODO(actions): play a macro back; until then its command says it cannot.
#include "KrInterfaces.h"
#include "KrString.h"
#include "OdEdCommandStack.h"
#include <QByteArray>
#include <QStringList>
#include <vector>

class CKrActionMacroManagerImpl : public CKrActionMacroManager
{
public:
    // Group of the macros' commands.
    static constexpr const char* kCommandGroup = "ACTION_MACROS";

    CKrActionMacroManagerImpl() = default;
    // Unregisters the commands of loaded macros (nothing is written).
    ~CKrActionMacroManagerImpl() override;
    CKrActionMacroManagerImpl(const CKrActionMacroManagerImpl&) = delete;
    CKrActionMacroManagerImpl& operator=(const CKrActionMacroManagerImpl&) = delete;

    // The default action folder: the user data folder followed by "/Actions/".
    static CKrString DefaultFolder();

    // Sets ACTPATH to the default folder when it is empty, loads every
    // "*.am" file of that folder and registers each macro as a command
    // named after its file. Without host services (null: the registered
    // services' host) nothing is loaded.
    void LoadMacros(CKrHostAppServices* host = nullptr) override;
    // Sets ACTPATH to the default folder when it is empty, writes every
    // loaded macro back to its file, unregisters the commands and releases
    // the macros.
    void UnloadMacros(CKrHostAppServices* host = nullptr) override;

    QStringList GetMacroNames() const override;

private:
    struct Macro
    {
        QString name;
        QString path;
        QByteArray data;
        OdEdCommandPtr command;
    };
    CKrString ActionFolder(CKrHostAppServices* host) const;
    void Release();

    std::vector<Macro> m_macros;
};
