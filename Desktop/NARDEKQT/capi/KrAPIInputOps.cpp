// The C interface's operations on prompts and user input.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::InitGetA(int, const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::InitGetW(int, const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetAngleA(const double[3], const char*, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetAngleW(const double[3], const wchar_t*, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetCornerA(const double[3], const char*, double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::GetCornerW(const double[3], const wchar_t*, double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::GetDistanceA(const double[3], const char*, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetDistanceW(const double[3], const wchar_t*, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetOrientationA(const double[3], const char*, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetOrientationW(const double[3], const wchar_t*, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetPointA(const double[3], const char*, double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::GetPointW(const double[3], const wchar_t*, double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::GetIntegerA(const char*, int*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetIntegerW(const wchar_t*, int*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetKeywordA(const char*, char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetKeywordW(const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetRealA(const char*, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetRealW(const wchar_t*, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetInputA(char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetInputW(wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetStringA(int, const char*, char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetStringW(int, const wchar_t*, wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::UserBreak() { return NotBuilt(-5001); }
