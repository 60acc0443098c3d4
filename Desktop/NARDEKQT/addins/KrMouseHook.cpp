#include "KrMouseHook.h"
#include "KrCommandToken.h"
#include "KrHostAppServices.h"
#include "KrResBufVariant.h"
#include "KrSystemServices.h"
#include "KrTypedUserIO.h"
#include "KrUserIO.h"
#include "OdEdCommandStack.h"
#include "OdError.h"
#include <algorithm>
#include <memory>

namespace {
// Reads the event code and the two points that follow it and hands them
// to the reactor.
class CKrMouseHookCommand : public OdEdCommand
{
public:
    const OdString groupName() const override { return OdString("KRAPI"); }
    const OdString globalName() const override { return OdString("_MOUSEHOOK"); }
    // A hook's notice leaves the pickfirst set alone.
    OdInt32 flags() const override { return kTransparent | kNoUndoMarker | kKeepPickset; }
    void execute(OdEdCommandContext* ctx) override
    {
        auto* context = dynamic_cast<CKrCommandContext*>(ctx);
        CKrUserIO* io = context ? context->userIO() : nullptr;
        CKrMouseReactor* reactor = GetMouseReactor();
        if (!io || !reactor)
            return;
        // The event code as a whole number, typed or posted by the main
        // mouse tracker, then the two points; no prompt texts, no keywords.
        int code = 0;
        if (CKrTypedUserIO* typed = KrTypedUserIO(io)) {
            if (typed->GetInt(CKrString(), nullptr, &code) != kRtNorm)
                return;
        } else {
            OdResBufPtr answer;
            io->GetRawInput(false, false, nullptr, answer, nullptr);
            if (!answer || (answer->restype() != kRtLong && answer->restype() != kRtShort))
                return;
            code = answer->getInt32();
        }
        OdGePoint3d points[2];
        for (OdGePoint3d& point : points) {
            const OdResBufPtr answer = io->GetPoint(CKrString());
            if (!answer || answer->restype() != kRt3dPoint)
                return;
            point = answer->getPoint3d();
        }
        reactor->DispatchMouseEvent(code, points[0], points[1]);
    }
};

std::unique_ptr<CKrMouseReactor> g_reactor;
OdEdCommandPtr g_command;

CKrHostAppServices* mouseHookHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// SHORTCUTMENU is 32 while the client's callback runs, and comes back on
// every way out; quietly: a mouse event leaves no change events and no undo
// record in the drawing.
class ShortcutMenuScope
{
public:
    ShortcutMenuScope() : m_host(mouseHookHost())
    {
        if (m_host) {
            m_saved = m_host->getSHORTCUTMENU();
            Store(32);
        }
    }
    ~ShortcutMenuScope()
    {
        if (m_host)
            Store(m_saved);
    }
    ShortcutMenuScope(const ShortcutMenuScope&) = delete;
    ShortcutMenuScope& operator=(const ShortcutMenuScope&) = delete;

private:
    void Store(OdInt16 value)
    {
        m_host->SetVariableQuietly(OdString("SHORTCUTMENU"), CKrResBufVariant(value).GetResBuf());
    }
    CKrHostAppServices* m_host;
    OdInt16 m_saved = 0;
};
} // namespace

void CKrMouseReactor::SetMouseHook(KrMouseHookCallback client, int newMode)
{
    callback = client ? Callback(client) : Callback();
    mode = std::clamp(int(OdInt16(newMode)), 0, 7);
}

int CKrMouseReactor::DispatchMouseEvent(int code, const OdGePoint3d& first, const OdGePoint3d& second)
{
    if (!callback || (code & mode) == 0)
        return 5100;
    const double a[3] = {first.x, first.y, first.z};
    const double b[3] = {second.x, second.y, second.z};
    const ShortcutMenuScope scope;
    try {
        return callback(code, a, b);
    } catch (const OdError&) {
        return -5001;
    }
}

void RegisterMouseHookCommand()
{
    if (GetKrMouseHookFace() == g_reactor.get())
        SetKrMouseHookFace(nullptr);
    g_reactor = std::make_unique<CKrMouseReactor>();
    SetKrMouseHookFace(g_reactor.get());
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
    if (GetKrMouseHookFace() == g_reactor.get())
        SetKrMouseHookFace(nullptr);
    g_reactor.reset();
}

CKrMouseReactor* GetMouseReactor()
{
    return g_reactor.get();
}
