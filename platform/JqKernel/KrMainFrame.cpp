/*
 * Gives kernel code access to the main frame and its bars without holding a pointer to them: each
 * call asks the system services anew and yields null while a link of that chain is absent. The
 * document window manager is made through a registered function instead.
 */
#include "KrMainFrame.h"
#include "KrHostAppServices.h"
#include "KrSystemServices.h"
#include "KrToolBars.h"

namespace {
CKrMainFrame* mainFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}
// Null until a maker is registered; setting null again turns creation off.
CKrDocumentWindowManagerMaker g_windowManagerMaker = nullptr;
} // namespace

void SetKrDocumentWindowManagerMaker(CKrDocumentWindowManagerMaker maker)
{
    g_windowManagerMaker = maker;
}

CKrDocumentWindowManager* CreateKrDocumentWindowManager(QMainWindow* mainWindow, bool topLevelMode)
{
    return g_windowManagerMaker && mainWindow ? g_windowManagerMaker(mainWindow, topLevelMode) : nullptr;
}

CKrStatusBar* GetMainFrameStatusBar()
{
    CKrMainFrame* frame = mainFrame();
    return frame ? frame->GetStatusBar() : nullptr;
}

void CKrMainFrame::SetTitleSuffix(const QString& suffix)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    // Without host services the title is the suffix alone.
    SetWindowTitle((host ? QString(host->product()) : QString()) + suffix);
}

CKrToolBars* krToolBars()
{
    CKrMainFrame* frame = mainFrame();
    return frame ? frame->GetToolBars() : nullptr;
}

CKrMatrixToolbar* krMatrixToolbar()
{
    CKrMainFrame* frame = mainFrame();
    return frame ? frame->GetMatrixToolbar() : nullptr;
}
