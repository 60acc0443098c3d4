// The C interface's operations on curves.
// TODO(capi): until they are built, each clears ERRNO and answers -5001
// (null for a list, nothing for no result).
#include "KrHvtWrapper.h"

int CHvtWrapper::GetCurveArea(const hvt_name, double*) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurveClosestPoint(const hvt_name, const double[3], int, double[3]) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurveClosestPointProjected(const hvt_name, const double[3], const double[3], int, double[3]) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurveDistAtParam(const hvt_name, double, double*) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurveDistAtPoint(const hvt_name, const double[3], double*) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurveEndParam(const hvt_name, double*) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurveEndPoint(const hvt_name, double[3]) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurveStartParam(const hvt_name, double*) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurveStartPoint(const hvt_name, double[3]) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurveParamAtDist(const hvt_name, double, double*) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurvePointAtDist(const hvt_name, double, double[3]) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurvePointAtParam(const hvt_name, double, double[3]) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurveParamAtPoint(const hvt_name, const double[3], double*) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurveFirstDeriv(const hvt_name, double, double[3]) { return NotBuilt(-5001); }
int CHvtWrapper::GetCurveSecondDeriv(const hvt_name, double, double[3]) { return NotBuilt(-5001); }
int CHvtWrapper::IsCurveClosed(const hvt_name, int*) { return NotBuilt(-5001); }
int CHvtWrapper::IsCurvePeriodic(const hvt_name, int*) { return NotBuilt(-5001); }
int CHvtWrapper::IsCurvePlanar(const hvt_name, int*) { return NotBuilt(-5001); }
