// The C interface's operations on environment names.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::GetBuiltInEnvironmentValueA(const char*, char*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetBuiltInEnvironmentValueW(const wchar_t*, wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetEnvA(const char*, const char*, const char*, int, char*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetEnvW(const wchar_t*, const wchar_t*, const wchar_t*, int, wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetEnvA(const char*, const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetEnvW(const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
