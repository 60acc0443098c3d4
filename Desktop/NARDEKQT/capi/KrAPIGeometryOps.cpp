// The C interface's operations on coordinates, point geometry and object snap.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CKrAPIImpl::IntersectLines(const double[3], const double[3], const double[3], const double[3], int, double[3]) { return NotBuilt(-5001); }
double CKrAPIImpl::PointAngle(const double[3], const double[3]) { return NotBuilt(0.0); }
double CKrAPIImpl::PointDistance(const double[3], const double[3]) { return NotBuilt(0.0); }
void CKrAPIImpl::PolarPoint(const double[3], double, double, double[3]) { ResetErrno(); }
int CKrAPIImpl::TransformPointA(const double[3], const hvt_resbufA*, const hvt_resbufA*, int, double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::TransformPointW(const double[3], const hvt_resbufW*, const hvt_resbufW*, int, double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::OsnapA(const double[3], const char*, double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::OsnapW(const double[3], const wchar_t*, double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::OsnapByModes(const double[3], int, double[3]) { return NotBuilt(-5001); }
int CKrAPIImpl::ParseOsnapModesA(const char*, short*) { return NotBuilt(-5001); }
int CKrAPIImpl::ParseOsnapModesW(const wchar_t*, short*) { return NotBuilt(-5001); }
