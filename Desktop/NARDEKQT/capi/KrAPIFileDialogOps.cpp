// The C interface's operations on alerts, file search, the file dialog, image menus.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::AlertA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::AlertW(const wchar_t*) { return NotBuilt(-5001); }
void CKrAPIImpl::PrintErrorA(const char*) { ResetErrno(); }
void CKrAPIImpl::PrintErrorW(const wchar_t*) { ResetErrno(); }
int CKrAPIImpl::ShowImageMenuA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::ShowImageMenuW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::FindFileA(const char*, char*) { return NotBuilt(-5001); }
int CKrAPIImpl::FindFileW(const wchar_t*, wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetFileDialogA(const char*, const char*, const char*, int, hvt_resbufA*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetFileDialogW(const wchar_t*, const wchar_t*, const wchar_t*, int, hvt_resbufW*) { return NotBuilt(-5001); }
