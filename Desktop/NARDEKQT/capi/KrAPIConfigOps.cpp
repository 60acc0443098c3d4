// The C interface's operations on configuration values.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::GetCfgA(const char*, char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetCfgW(const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::SetCfgA(const char*, const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetCfgW(const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
