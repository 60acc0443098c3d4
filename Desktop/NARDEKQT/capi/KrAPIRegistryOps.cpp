// The C interface's operations on the registry.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CHvtWrapper::DeleteRegistryEntryA(const char*, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::DeleteRegistryEntryW(const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
hvt_resbufA* CHvtWrapper::GetRegistrySubkeysA(const char*, short) { return NotBuilt<hvt_resbufA*>(nullptr); }
hvt_resbufW* CHvtWrapper::GetRegistrySubkeysW(const wchar_t*) { return NotBuilt<hvt_resbufW*>(nullptr); }
hvt_resbufA* CHvtWrapper::GetRegistryValueA(const char*, const char*) { return NotBuilt<hvt_resbufA*>(nullptr); }
hvt_resbufW* CHvtWrapper::GetRegistryValueW(const wchar_t*, const wchar_t*) { return NotBuilt<hvt_resbufW*>(nullptr); }
int CHvtWrapper::SetRegistryValueA(const char*, const char*, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::SetRegistryValueW(const wchar_t*, const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
