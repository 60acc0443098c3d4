// The C interface's operations on colours.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::PickColorIndex(void*, int, int, int*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetBackgroundColor(int*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetColorIndexRGB(int, int*) { return NotBuilt(-5001); }
int CKrAPIImpl::GetDisplayColorIndex(short, short*) { return NotBuilt(-5001); }
int CKrAPIImpl::SetDisplayColorIndex(short, short) { return NotBuilt(-5001); }
int CKrAPIImpl::ColorIndexToRGB(int) { return NotBuilt(-5001); }
