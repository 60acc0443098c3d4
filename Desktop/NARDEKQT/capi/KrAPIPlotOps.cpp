// The C interface's operations on plot devices, profile values, bitmaps.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::GetPlotDevicesA(hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::GetPlotDevicesW(hvt_resbufW**) { return NotBuilt(-5001); }
int CKrAPIImpl::GetMediaNamesA(const char*, hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::GetMediaNamesW(const wchar_t*, hvt_resbufW**) { return NotBuilt(-5001); }
int CKrAPIImpl::LoadBitmapA(const char*, std::int64_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::LoadBitmapW(const wchar_t*, std::int64_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetProfileValueA(const char*, const char*, hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::GetProfileValueW(const wchar_t*, const wchar_t*, hvt_resbufW**) { return NotBuilt(-5001); }
int CKrAPIImpl::SetProfileValueA(const char*, const char*, const hvt_resbufA*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetProfileValueW(const wchar_t*, const wchar_t*, const hvt_resbufW*) { return NotBuilt(-5001); }
