// The C interface's operations on documents.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::NewDocumentA(const char*, const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::NewDocumentW(const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::NewDrawingInActiveDocumentA(const char*, const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::NewDrawingInActiveDocumentW(const wchar_t*, const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::OpenDocumentA(const char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::OpenDocumentW(const wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::OpenDrawingInActiveDocumentA(const char*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::OpenDrawingInActiveDocumentW(const wchar_t*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::SaveActiveDocument() { return NotBuilt(-5001); }
int CKrAPIImpl::SaveActiveDocumentAsA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::SaveActiveDocumentAsW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::CloseActiveDocument(int) { return NotBuilt(-5001); }
int CKrAPIImpl::GetDocumentListA(hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::GetDocumentListW(hvt_resbufW**) { return NotBuilt(-5001); }
int CKrAPIImpl::GetActiveDocumentInfoA(hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::GetActiveDocumentInfoW(hvt_resbufW**) { return NotBuilt(-5001); }
