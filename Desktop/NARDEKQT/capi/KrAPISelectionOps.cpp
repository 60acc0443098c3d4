// The C interface's operations on selection sets and on the selection filter.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CHvtWrapper::GetPickfirstSetA(hvt_resbufA**, hvt_resbufA**) { return NotBuilt(-5001); }
int CHvtWrapper::GetPickfirstSetW(hvt_resbufW**, hvt_resbufW**) { return NotBuilt(-5001); }
int CHvtWrapper::ValidateEntityName(const hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::SSGetA(const char*, const void*, const void*, const hvt_resbufA*, hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::SSGet(const wchar_t*, const void*, const void*, const hvt_resbufW*, hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::ReleaseSelectionSet(const hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::GetSelectionSetLength(const hvt_name, std::int32_t*) { return NotBuilt(-5001); }
int CHvtWrapper::AddToSelectionSet(const hvt_name, const hvt_name, hvt_name, int) { return NotBuilt(-5001); }
int CHvtWrapper::GetSelectionSetEntity(const hvt_name, std::int32_t, hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::GetSelectionSetEntityInfoA(hvt_resbufA**, const hvt_name, std::int32_t) { return NotBuilt(-5001); }
int CHvtWrapper::GetSelectionSetEntityInfoW(hvt_resbufW**, const hvt_name, std::int32_t) { return NotBuilt(-5001); }
int CHvtWrapper::GetSelectionSetDocumentId(const hvt_name, int*) { return NotBuilt(-5001); }
int CHvtWrapper::IsSelectionSetMember(const hvt_name, const hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::RemoveFromSelectionSet(const hvt_name, const hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::RemoveEntityFromSelectionSets(const hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::TransformSelectionSet(const hvt_name, const double[4][4]) { return NotBuilt(-5001); }
int CHvtWrapper::AddRefSelectionSet(const hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::EraseSelectionSet(const hvt_name) { return NotBuilt(-5001); }
int CHvtWrapper::SetPickfirstSet(const hvt_name) { return NotBuilt(-5001); }
bool CHvtWrapper::TestSelectionFilter(const hvt_name, const hvt_resbufW*) { return NotBuilt(false); }
int CHvtWrapper::ForwardToLispEngine(int) { return NotBuilt(-5001); }
