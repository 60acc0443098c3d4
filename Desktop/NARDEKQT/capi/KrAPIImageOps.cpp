// The C interface's operations on image libraries, previews and others.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::DrawFilePreviewA(const char*, std::int64_t, std::int64_t) { return NotBuilt(-5001); }
int CKrAPIImpl::DrawFilePreviewW(const wchar_t*, std::int64_t, std::int64_t) { return NotBuilt(-5001); }
int CHvtWrapper::GetMainWindowHandles(std::int64_t*, std::int64_t*) { return NotBuilt(-5001); }
int CHvtWrapper::SetLispCommandHelpA(const char*, const char*, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::SetLispCommandHelpW(const wchar_t*, const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::AddImageLibraryA(const char*, const char*, const char*, short) { return NotBuilt(-5001); }
int CHvtWrapper::AddImageLibraryW(const wchar_t*, const wchar_t*, const wchar_t*, short) { return NotBuilt(-5001); }
short CHvtWrapper::GetImageTypeA(const char*, const char*) { return NotBuilt<short>(0); }
short CHvtWrapper::GetImageTypeW(const wchar_t*, const wchar_t*) { return NotBuilt<short>(0); }
int CHvtWrapper::DeleteImageLibraryA(const char*, const char*) { return NotBuilt(-5001); }
int CHvtWrapper::DeleteImageLibraryW(const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CHvtWrapper::TranslateTextA(const char*, const char*, char*, int) { return NotBuilt(-5001); }
int CHvtWrapper::TranslateTextW(const wchar_t*, const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetXDataSizeW(const hvt_resbufW*, int*) { return NotBuilt(-5001); }
int CHvtWrapper::GetXDataSizeA(const hvt_resbufA*, int*) { return NotBuilt(-5001); }
int CHvtWrapper::GetLoadedApplicationsA(unsigned, hvt_resbufA**) { return NotBuilt(-5001); }
int CHvtWrapper::GetLoadedApplicationsW(unsigned, hvt_resbufW**) { return NotBuilt(-5001); }
