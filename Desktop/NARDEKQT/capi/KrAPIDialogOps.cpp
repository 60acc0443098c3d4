// The C interface's operations on DCL dialogs.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CHvtWrapper::NewDialogA(const char*, int, hvt_dialog_callbackA, hvt_dialog*) { return NotBuilt(-5001); }
int CHvtWrapper::NewDialogW(const wchar_t*, int, hvt_dialog_callbackW, hvt_dialog*) { return NotBuilt(-5001); }
int CHvtWrapper::LoadDialogA(const char*, int*) { return NotBuilt(-5001); }
int CHvtWrapper::LoadDialogW(const wchar_t*, int*) { return NotBuilt(-5001); }
int CHvtWrapper::UnloadDialog(int) { return NotBuilt(-5001); }
int CHvtWrapper::StartDialog(hvt_dialog, int*) { return NotBuilt(-5001); }
int CHvtWrapper::DoneDialog(hvt_dialog, int) { return NotBuilt(-5001); }
int CHvtWrapper::NewPositionedDialogA(const char*, int, hvt_dialog_callbackA, int, int, hvt_dialog*) { return NotBuilt(-5001); }
int CHvtWrapper::NewPositionedDialogW(const wchar_t*, int, hvt_dialog_callbackW, int, int, hvt_dialog*) { return NotBuilt(-5001); }
int CHvtWrapper::DonePositionedDialog(hvt_dialog, int, int*, int*) { return NotBuilt(-5001); }
int CHvtWrapper::TermDialog() { return NotBuilt(-5001); }
int CHvtWrapper::StartListA(hvt_dialog, const char*, short, short) { return NotBuilt(-5001); }
int CHvtWrapper::StartListW(hvt_dialog, const wchar_t*, short, short) { return NotBuilt(-5001); }
int CHvtWrapper::AddListA(const char*) { return NotBuilt(-5001); }
int CHvtWrapper::AddListW(const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::GetListStringA(hvt_dialog, const char*, char*, int, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetListStringW(hvt_dialog, const wchar_t*, wchar_t*, int, int) { return NotBuilt(-5001); }
int CHvtWrapper::EndList() { return NotBuilt(-5001); }
int CHvtWrapper::GetAttrA(hvt_dialog, const char*, const char*, char*, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetAttrW(hvt_dialog, const wchar_t*, const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetAttrStringA(hvt_tile, const char*, char*, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetAttrStringW(hvt_tile, const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetTileA(hvt_dialog, const char*, char*, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetTileW(hvt_dialog, const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
int CHvtWrapper::SetTileA(hvt_dialog, const char*, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::SetTileW(hvt_dialog, const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::ActionTileA(hvt_dialog, const char*, hvt_dialog_callbackA) { return NotBuilt(-5001); }
int CHvtWrapper::ActionTileW(hvt_dialog, const wchar_t*, hvt_dialog_callbackW) { return NotBuilt(-5001); }
int CHvtWrapper::ModeTileA(hvt_dialog, const char*, short) { return NotBuilt(-5001); }
int CHvtWrapper::ModeTileW(hvt_dialog, const wchar_t*, short) { return NotBuilt(-5001); }
int CHvtWrapper::DimensionsTileA(hvt_dialog, const char*, short*, short*) { return NotBuilt(-5001); }
int CHvtWrapper::DimensionsTileW(hvt_dialog, const wchar_t*, short*, short*) { return NotBuilt(-5001); }
int CHvtWrapper::StartImageA(hvt_dialog, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::StartImageW(hvt_dialog, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::FillImage(int, int, int, short, short) { return NotBuilt(-5001); }
int CHvtWrapper::SlideImageA(short, short, short, short, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::SlideImageW(short, short, short, short, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::VectorImage(int, int, int, short, short) { return NotBuilt(-5001); }
int CHvtWrapper::EndImage() { return NotBuilt(-5001); }
int CHvtWrapper::ClientDataTileA(hvt_dialog, const char*, void*) { return NotBuilt(-5001); }
int CHvtWrapper::ClientDataTileW(hvt_dialog, const wchar_t*, void*) { return NotBuilt(-5001); }
int CHvtWrapper::GetTileKeyA(hvt_tile, char*, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetTileKeyW(hvt_tile, wchar_t*, int) { return NotBuilt(-5001); }
int CHvtWrapper::ClientDataTileS(hvt_dialog, const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
