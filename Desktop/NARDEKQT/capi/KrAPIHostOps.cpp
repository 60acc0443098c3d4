// The C interface's operations on the dialog host's own dialogs.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CHvtWrapper::HostLoadDialogA(const char*, int*) { return NotBuilt(-5001); }
int CHvtWrapper::HostLoadDialogW(const wchar_t*, int*) { return NotBuilt(-5001); }
int CHvtWrapper::HostUnloadDialog(int) { return NotBuilt(-5001); }
int CHvtWrapper::HostNewDialogA(const char*, int, hvt_dialog_callbackA, hvt_dialog*) { return NotBuilt(-5001); }
int CHvtWrapper::HostNewDialogW(const wchar_t*, int, hvt_dialog_callbackW, hvt_dialog*) { return NotBuilt(-5001); }
int CHvtWrapper::HostNewPositionedDialogA(const char*, int, hvt_dialog_callbackA, int, int, hvt_dialog*) { return NotBuilt(-5001); }
int CHvtWrapper::HostNewPositionedDialogW(const wchar_t*, int, hvt_dialog_callbackW, int, int, hvt_dialog*) { return NotBuilt(-5001); }
int CHvtWrapper::HostStartDialog(hvt_dialog, int*) { return NotBuilt(-5001); }
int CHvtWrapper::HostDoneDialog(hvt_dialog, int) { return NotBuilt(-5001); }
int CHvtWrapper::HostDonePositionedDialog(hvt_dialog, int, int*, int*) { return NotBuilt(-5001); }
int CHvtWrapper::HostTermDialog() { return NotBuilt(-5001); }
int CHvtWrapper::HostActionTileA(hvt_dialog, const char*, hvt_dialog_callbackA) { return NotBuilt(-5001); }
int CHvtWrapper::HostActionTileW(hvt_dialog, const wchar_t*, hvt_dialog_callbackW) { return NotBuilt(-5001); }
int CHvtWrapper::HostSetTileA(hvt_dialog, const char*, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::HostSetTileW(hvt_dialog, const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::HostGetTileA(hvt_dialog, const char*, char*, int) { return NotBuilt(-5001); }
int CHvtWrapper::HostGetTileW(hvt_dialog, const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
int CHvtWrapper::HostClientDataTileA(hvt_dialog, const char*, void*) { return NotBuilt(-5001); }
int CHvtWrapper::HostClientDataTileW(hvt_dialog, const wchar_t*, void*) { return NotBuilt(-5001); }
int CHvtWrapper::HostModeTileA(hvt_dialog, const char*, short) { return NotBuilt(-5001); }
int CHvtWrapper::HostModeTileW(hvt_dialog, const wchar_t*, short) { return NotBuilt(-5001); }
int CHvtWrapper::HostDimensionsTileA(hvt_dialog, const char*, short*, short*) { return NotBuilt(-5001); }
int CHvtWrapper::HostDimensionsTileW(hvt_dialog, const wchar_t*, short*, short*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation22A(hvt_dialog, const char*, short) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation22W(hvt_dialog, const wchar_t*, short) { return NotBuilt(-5001); }
int CHvtWrapper::HostStartListA(hvt_dialog, const char*, short, short) { return NotBuilt(-5001); }
int CHvtWrapper::HostStartListW(hvt_dialog, const wchar_t*, short, short) { return NotBuilt(-5001); }
int CHvtWrapper::HostAddListA(const char*) { return NotBuilt(-5001); }
int CHvtWrapper::HostAddListW(const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation25A(hvt_dialog, char*, int) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation25W(hvt_dialog, wchar_t*, int) { return NotBuilt(-5001); }
int CHvtWrapper::HostEndList() { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation27A(hvt_dialog, const char*, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation27W(hvt_dialog, const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation28A(hvt_dialog, const char*, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation28W(hvt_dialog, const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation29A(hvt_dialog, const char*, void*, void*, void*, void*, void*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation29W(hvt_dialog, const wchar_t*, void*, void*, void*, void*, void*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation30A(hvt_dialog, const char*, short, int, int, int, int) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation30W(hvt_dialog, const wchar_t*, short, int, int, int, int) { return NotBuilt(-5001); }
int CHvtWrapper::HostStartImageA(hvt_dialog, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::HostStartImageW(hvt_dialog, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation32(hvt_dialog) { return NotBuilt(-5001); }
int CHvtWrapper::HostFillImage(int, int, int, short, short) { return NotBuilt(-5001); }
int CHvtWrapper::HostVectorImage(int, int, int, short, short) { return NotBuilt(-5001); }
int CHvtWrapper::HostSlideImageA(short, short, short, short, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::HostSlideImageW(short, short, short, short, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation36A(short, short, short, short, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation36W(short, short, short, short, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation37A(short, short, short, short, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation37W(short, short, short, short, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation38A(short, short, short, short, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation38W(short, short, short, short, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation39A(short, short, short, short, const char*, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::HostOperation39W(short, short, short, short, const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
