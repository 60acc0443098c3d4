// The C interface's operations on units and number formatting.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::ConvertUnitA(double, const char*, const char*, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::ConvertUnitW(double, const wchar_t*, const wchar_t*, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::AngleToStringA(double, int, int, char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::AngleToStringW(double, int, int, wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::RealToStringA(double, int, int, char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::RealToStringW(double, int, int, wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::StringToAngleA(const char*, int, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::StringToAngleW(const wchar_t*, int, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::StringToDistanceA(const char*, int, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::StringToDistanceW(const wchar_t*, int, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::ReadRealA(const char*, double*) { return NotBuilt(-5001); }
int CKrAPIImpl::ReadRealW(const wchar_t*, double*) { return NotBuilt(-5001); }
