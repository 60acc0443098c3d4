// The C interface's operations on conversion between these records and the drawing kit's.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::OdResBufPtrToHvt(OdResBuf*, hvt_resbufW**, int, int) { return NotBuilt(-5001); }
int CKrAPIImpl::HvtToOdResBuf(const hvt_resbufW*, OdResBuf**, int) { return NotBuilt(-5001); }
int CKrAPIImpl::PrependPointResBuf(hvt_resbufW**, int, double, double, double) { return NotBuilt(-5001); }
int CKrAPIImpl::ReplaceTypeWithEntityName(hvt_resbufW*, const hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::RemoveResBufByCode(hvt_resbufW**, int) { return NotBuilt(-5001); }
int CKrAPIImpl::OdResBufToHvt(OdResBuf*, hvt_resbufW**, int, int) { return NotBuilt(-5001); }
