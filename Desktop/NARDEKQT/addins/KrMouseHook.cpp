#include "KrMouseHook.h"
#include "OdEdCommandStack.h"
#include <memory>

namespace {
// Hands the reactor's mode to its callback, when one is set.
class CKrMouseHookCommand : public OdEdCommand
{
public:
    const OdString groupName() const override { return OdString("KRAPI"); }
    const OdString globalName() const override { return OdString("_MOUSEHOOK"); }
    OdInt32 flags() const override { return kTransparent | kNoUndoMarker; }
    void execute(OdEdCommandContext*) override
    {
        if (CKrMouseReactor* reactor = GetMouseReactor())
            if (reactor->callback)
                reactor->callback(reactor->mode);
    }
};

std::unique_ptr<CKrMouseReactor> g_reactor;
OdEdCommandPtr g_command;
} // namespace

void RegisterMouseHookCommand()
{
    g_reactor = std::make_unique<CKrMouseReactor>();
    if (g_command)
        odedRegCmds()->removeCmd(g_command.get());
    g_command = OdRxObjectImpl<CKrMouseHookCommand>::createObject();
    odedRegCmds()->addCommand(g_command.get());
}

void UnregisterMouseHookCommand()
{
    if (g_command)
        odedRegCmds()->removeCmd(g_command.get());
    g_command.release();
    g_reactor.reset();
}

CKrMouseReactor* GetMouseReactor()
{
    return g_reactor.get();
}
