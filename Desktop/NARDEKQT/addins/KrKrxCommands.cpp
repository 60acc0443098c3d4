// The commands KRX plug-in modules register through the plug-in host: each
// is a command of the kit's command stack owned by the module's handle. When
// the host lets a module go, its commands leave the stack, and a command
// object someone still holds no longer calls into the module.
#include "KrAddinsImpl.h"
#include "KrARX.h"
#include "KrCommand.h"
#include "OdError.h"
#include <QString>
#include <vector>

namespace krkrxcommands_detail {
class CKrKrxCommand : public CKrAddinCommand
{
public:
    void init(const OdString& group, const OdString& name, int (*function)())
    {
        m_group = group;
        m_name = name;
        m_function = function;
    }
    const OdString groupName() const override { return m_group; }
    const OdString globalName() const override { return m_name; }
    // The module's function; -5001 once the module is gone.
    int Execute(OdEdCommandContext*) override { return m_function ? m_function() : -5001; }
    void Forget() { m_function = nullptr; }

private:
    OdString m_group;
    OdString m_name;
    int (*m_function)() = nullptr;
};

struct Owned
{
    const void* owner;
    OdSmartPtr<CKrKrxCommand> command;
};

class CKrKrxRegistrar final : public CKrARXRegistrar
{
public:
    bool AddCommand(const void* owner, const char* group, const char* name, int (*function)()) override
    {
        const QString upper = QString::fromUtf8(name ? name : "").trimmed().toUpper();
        OdEdCommandStackPtr stack = odedRegCmds();
        if (upper.isEmpty() || !function || !stack)
            return false;
        QString groupName = QString::fromUtf8(group ? group : "");
        if (groupName.isEmpty())
            groupName = QStringLiteral("KRX");
        auto command = OdRxObjectImpl<CKrKrxCommand>::createObject();
        command->init(OdString(groupName), OdString(upper), function);
        try {
            stack->addCommand(command.get());
        } catch (const OdError&) {
            return false; // the group holds the name
        }
        m_owned.push_back({owner, command});
        return true;
    }

    bool RemoveCommand(const void* owner, const char* group, const char* name) override
    {
        const QString groupName = QString::fromUtf8(group ? group : "");
        const QString upper = QString::fromUtf8(name ? name : "").trimmed().toUpper();
        for (auto it = m_owned.begin(); it != m_owned.end(); ++it) {
            const bool sameGroup = QString(it->command->groupName()) == (groupName.isEmpty() ? QStringLiteral("KRX") : groupName);
            if (it->owner != owner || !sameGroup || QString(it->command->globalName()) != upper)
                continue;
            const OdSmartPtr<CKrKrxCommand> command = it->command;
            m_owned.erase(it);
            remove(command);
            return true;
        }
        return false;
    }

    void RemoveOwned(const void* owner) override
    {
        std::vector<OdSmartPtr<CKrKrxCommand>> gone;
        for (auto it = m_owned.begin(); it != m_owned.end();) {
            if (it->owner == owner) {
                gone.push_back(it->command);
                it = m_owned.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& command : gone)
            remove(command);
    }

private:
    static void remove(const OdSmartPtr<CKrKrxCommand>& command)
    {
        command->Forget();
        if (OdEdCommandStackPtr stack = odedRegCmds()) {
            try {
                stack->removeCmd(command.get());
            } catch (const OdError&) {
                // Gone from the stack already.
            }
        }
    }

    std::vector<Owned> m_owned;
};
} // namespace krkrxcommands_detail

CKrARXRegistrar& KrKrxRegistrar()
{
    static krkrxcommands_detail::CKrKrxRegistrar registrar;
    return registrar;
}
