// The C interface's operations on commands: running, redefining, translating.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CHvtWrapper::RunCommandVA(int, va_list) { return NotBuilt(-5001); }
int CHvtWrapper::RunCommandA(int, ...) { return NotBuilt(-5001); }
int CHvtWrapper::RunCommandVW(int, va_list) { return NotBuilt(-5001); }
int CHvtWrapper::RunCommandW(int, ...) { return NotBuilt(-5001); }
int CHvtWrapper::RunCommandListA(const hvt_resbufA*) { return NotBuilt(-5001); }
int CHvtWrapper::RunCommandListW(const hvt_resbufW*) { return NotBuilt(-5001); }
int CHvtWrapper::SetCommandContextFlag(int) { return NotBuilt(-5001); }
int CHvtWrapper::RedefineCommandA(const char*) { return NotBuilt(-5001); }
int CHvtWrapper::RedefineCommandW(const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::UndefineCommandA(const char*) { return NotBuilt(-5001); }
int CHvtWrapper::UndefineCommandW(const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::GetCommandNameA(const char*, char**) { return NotBuilt(-5001); }
int CHvtWrapper::GetCommandNameW(const wchar_t*, wchar_t**) { return NotBuilt(-5001); }
