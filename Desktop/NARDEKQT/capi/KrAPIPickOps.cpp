// The C interface's operations on entity picking.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CHvtWrapper::PickEntityA(const char*, hvt_name, double[3]) { return NotBuilt(-5001); }
int CHvtWrapper::PickEntityW(const wchar_t*, hvt_name, double[3]) { return NotBuilt(-5001); }
int CHvtWrapper::PickNestedEntityA(const char*, hvt_name, double[3], int, double[4][4], hvt_resbufA**) { return NotBuilt(-5001); }
int CHvtWrapper::PickNestedEntityW(const wchar_t*, hvt_name, double[3], int, double[4][4], hvt_resbufW**) { return NotBuilt(-5001); }
int CHvtWrapper::PickNestedEntityExA(const char*, hvt_name, double[3], int, double[4][4], hvt_resbufA**, int, void**) { return NotBuilt(-5001); }
int CHvtWrapper::PickNestedEntityExW(const wchar_t*, hvt_name, double[3], int, double[4][4], hvt_resbufW**, int, void**) { return NotBuilt(-5001); }
