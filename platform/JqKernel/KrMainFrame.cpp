#include "KrMainFrame.h"
#include "KrSystemServices.h"
#include "KrToolBars.h"

namespace {
CKrMainFrame* mainFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}
} // namespace

CKrStatusBar* GetMainFrameStatusBar()
{
    CKrMainFrame* frame = mainFrame();
    return frame ? frame->GetStatusBar() : nullptr;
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
