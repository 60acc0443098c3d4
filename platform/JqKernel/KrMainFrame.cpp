#include "KrMainFrame.h"
#include "KrHostAppServices.h"
#include "KrSystemServices.h"

CKrStatusBar* GetMainFrameStatusBar()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? frame->GetStatusBar() : nullptr;
}

void CKrMainFrame::SetTitleSuffix(const QString& suffix)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    SetWindowTitle((host ? QString(host->product()) : QString()) + suffix);
}
