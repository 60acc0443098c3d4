// The C interface's operations on views, application names, support paths and others.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::RegAppA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::RegAppW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetPickfirstSetA(const hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::SetViewParameters(short, int, const double[3], const double[3], const double[3], double) { return NotBuilt(-5001); }
int CKrAPIImpl::SetViewA(const hvt_resbufA*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::SetViewW(const hvt_resbufW*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetDocumentViewport(short*, short*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetCurrentViewport(short, int) { return NotBuilt(-5001); }
int CKrAPIImpl::ZoomExtents(short) { return NotBuilt(-5001); }
int CKrAPIImpl::ActivateDocumentById(short) { return NotBuilt(-5001); }
int CKrAPIImpl::EraseCurrentSpace() { return NotBuilt(-5001); }
int CKrAPIImpl::ClearUndo() { return NotBuilt(-5001); }
int CKrAPIImpl::GetUnavailableListA(hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::GetUnavailableListW(hvt_resbufW**) { return NotBuilt(-5001); }
CKrUserImageTracker* CKrAPIImpl::CreateUserImageTracker(const double[2], const double[2], void*, hvt_image_callback, void*) { return NotBuilt<CKrUserImageTracker*>(nullptr); }
int CKrAPIImpl::DeleteUserImageTracker(CKrUserImageTracker*) { return NotBuilt(-5001); }
int CKrAPIImpl::PushResourceModule(void*) { return NotBuilt(-5001); }
void CKrAPIImpl::PopResourceModule() { ResetErrno(); }
int CKrAPIImpl::RegisterModelessDialog(std::uint64_t, void*) { return NotBuilt(-5001); }
int CKrAPIImpl::UnregisterModelessDialog(std::uint64_t) { return NotBuilt(-5001); }
int CKrAPIImpl::AddSupportPathA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::AddSupportPathW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::RemoveSupportPathA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::RemoveSupportPathW(const wchar_t*) { return NotBuilt(-5001); }
