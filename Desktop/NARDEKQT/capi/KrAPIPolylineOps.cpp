// The C interface's operations on polyline fitting.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::SplineFitPolyline(const hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::DecurvePolyline(const hvt_name) { return NotBuilt(-5001); }
int CKrAPIImpl::CurveFitPolyline(const hvt_name, int, double) { return NotBuilt(-5001); }
int CKrAPIImpl::DecurvePolylineChecked(const hvt_name) { return NotBuilt(-5001); }
