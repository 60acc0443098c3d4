/*
 * Defines the fixed strings that mark inference points and their layer in a drawing.
 */
#include "KrInferencePointManager.h"

const char* const CKrInferencePointManager::KR_POINTS_LAYER = "KR_INFERENCE_POINTS_LAYER";
const char* const CKrInferencePointManager::KR_POINTS_XDATA_APP = "KR_INFERENCE_POINT";
const char* const CKrInferencePointManager::KR_INFERENCE_POINTS = "KR_INFERENCE_POINTS";
