// The C interface's operations on system variables.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::SetVarA(const char*, const hvt_resbufA*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetVarW(const wchar_t*, const hvt_resbufW*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetVarA(const char*, hvt_resbufA*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetVarW(const wchar_t*, hvt_resbufW*) { return NotBuilt(-5001); }
