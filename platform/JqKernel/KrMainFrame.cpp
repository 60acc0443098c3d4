#include "KrMainFrame.h"
#include "KrSystemServices.h"

CKrStatusBar* GetMainFrameStatusBar()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? frame->GetStatusBar() : nullptr;
}
