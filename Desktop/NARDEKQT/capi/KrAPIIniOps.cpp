// The C interface's operations on the application's ini file.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::GetIniStringA(const char*, const char*, const char*, char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetIniStringW(const wchar_t*, const wchar_t*, const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetIniIntA(const char*, const char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetIniIntW(const wchar_t*, const wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::WriteIniStringA(const char*, const char*, const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::WriteIniStringW(const wchar_t*, const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::WriteIniIntA(const char*, const char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::WriteIniIntW(const wchar_t*, const wchar_t*, int) { return NotBuilt(-5001); }
