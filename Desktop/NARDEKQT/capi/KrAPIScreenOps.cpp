// The C interface's operations on screen, graphic reads, temporary vectors, viewports, extents.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::ShowGraphicsScreen() { return NotBuilt(-5001); }
int CKrAPIImpl::ShowTextScreen() { return NotBuilt(-5001); }
int CKrAPIImpl::ShowTextScreen2() { return NotBuilt(-5001); }
int CKrAPIImpl::ClearTextScreen() { return NotBuilt(-5001); }
int CKrAPIImpl::StartProgressMeterA(const char*) { return NotBuilt(-5001); }
int CKrAPIImpl::StartProgressMeterW(const wchar_t*) { return NotBuilt(-5001); }
int CKrAPIImpl::RestoreStatusBar() { return NotBuilt(-5001); }
int CKrAPIImpl::SetProgressMeterPosition(int) { return NotBuilt(-5001); }
int CKrAPIImpl::Redraw(const hvt_name, int) { return NotBuilt(-5001); }
int CKrAPIImpl::RegenAll() { return NotBuilt(-5001); }
int CKrAPIImpl::GrReadA(int, int*, hvt_resbufA*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GrReadW(int, int*, hvt_resbufW*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GrDraw(const double[3], const double[3], int, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GrVecsA(const hvt_resbufA*, const double[4][4]) { return NotBuilt(-5001); }
int CKrAPIImpl::GrVecsW(const hvt_resbufW*, const double[4][4]) { return NotBuilt(-5001); }
int CKrAPIImpl::GrTextA(const char*, int*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::GrTextW(const wchar_t*, int*, int) { return NotBuilt(-5001); }
int CKrAPIImpl::TextBoxA(const hvt_resbufA*, double[3], double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::TextBoxW(const hvt_resbufW*, double[3], double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::GetPrimaryInputPoint(double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::DragSelectionSetA(const hvt_name, const char*, int, hvt_drag_callback, double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::DragSelectionSetW(const hvt_name, const wchar_t*, int, hvt_drag_callback, double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::SetDragModeA(int, const hvt_resbufA*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetDragModeW(int, const hvt_resbufW*) { return NotBuilt(-5001); }
int CKrAPIImpl::ResetDragMode() { return NotBuilt(-5001); }
int CKrAPIImpl::GetViewportListA(hvt_resbufA**) { return NotBuilt(-5001); }
int CKrAPIImpl::GetViewportListW(hvt_resbufW**) { return NotBuilt(-5001); }
hvt_resbufA* CKrAPIImpl::TrackedInputA(const char*, int) { return NotBuilt<hvt_resbufA*>(nullptr); }
hvt_resbufW* CKrAPIImpl::TrackedInputW(const wchar_t*, int) { return NotBuilt<hvt_resbufW*>(nullptr); }
int CKrAPIImpl::GetExtents(const hvt_name, double[3], double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::LookupDocumentA(const char*, short, void*, void*) { return NotBuilt(-5001); }
int CKrAPIImpl::LookupDocumentW(const wchar_t*, short, void*, void*) { return NotBuilt(-5001); }
