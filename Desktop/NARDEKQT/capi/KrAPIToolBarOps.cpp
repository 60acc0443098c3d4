// The C interface's operations on toolbars and the tool matrix.
// TODO(capi): the toolbar listing, showing, docking, the tool matrix and
// the customization groups; until they are built, each clears ERRNO and
// answers -5001 (null for a list, nothing for no result).
#include "KrAPIRecords.h"
#include "KrHvtWrapper.h"

// No text is provided: the narrow form leaves an empty text, the wide form
// the buffer as it was.
int CKrAPIImpl::GetUnavailableTextA(char* buffer, int size)
{
    ResetErrno();
    if (buffer && size > 0)
        buffer[0] = '\0';
    return -5001;
}

int CKrAPIImpl::GetUnavailableTextW(wchar_t*, int)
{
    ResetErrno();
    return -5001;
}
int CKrAPIImpl::ListToolBarsA(hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::ListToolBarsW(hvt_resbufW**) { return NotBuilt(-5001); }
int CKrAPIImpl::LoadUIGroupA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::LoadUIGroupW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::UnloadUIGroupA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::UnloadUIGroupW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::ShowToolBarA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::ShowToolBarW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::HideToolBarA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::HideToolBarW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::ConfigureToolBars()
{
    ResetErrno();
    hvt_resbufW* command = KrAPIBuildList(5005, L"_TBCONFIG", 0);
    if (!command)
        return -5001;
    const int result = RunCommandListW(command);
    KrAPIReleaseW(command);
    return result;
}
int CKrAPIImpl::ListMatrixToolBarsA(hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::ListMatrixToolBarsW(hvt_resbufW**) { return NotBuilt(-5001); }
int CKrAPIImpl::AddToolBarToMatrixA(const char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::AddToolBarToMatrixW(const wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::CloseToolBarA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::CloseToolBarW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetMatrixToolBarExpandedA(const char*, int*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetMatrixToolBarExpandedW(const wchar_t*, int*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetMatrixToolBarExpandedA(const char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::SetMatrixToolBarExpandedW(const wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetToolBarDockPositionA(const char*, int*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetToolBarDockPositionW(const wchar_t*, int*) { return NotBuilt(-5001); }
int CKrAPIImpl::DockToolBarA(const char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::DockToolBarW(const wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetToolMatrixDockPositionA(int*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetToolMatrixDockPositionW(int*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetToolMatrixDockPositionA(int) { return NotBuilt(-5001); }
int CKrAPIImpl::SetToolMatrixDockPositionW(int) { return NotBuilt(-5001); }
int CKrAPIImpl::SetAllToolBarsVisibleA(int) { return NotBuilt(-5001); }
int CKrAPIImpl::SetAllToolBarsVisibleW(int) { return NotBuilt(-5001); }
int CKrAPIImpl::ToolBarExistsA(const char*, char*) { return NotBuilt(-5001); }
int CKrAPIImpl::ToolBarExistsW(const wchar_t*, char*) { return NotBuilt(-5001); }
int CKrAPIImpl::DockToolBarAtA(const char*, int, int, int, int, int) { return NotBuilt(-5001); }
int CKrAPIImpl::DockToolBarAtW(const wchar_t*, int, int, int, int, int) { return NotBuilt(-5001); }
int CKrAPIImpl::SetToolBarVisibleByName(const wchar_t*, int) { return NotBuilt(-5001); }
