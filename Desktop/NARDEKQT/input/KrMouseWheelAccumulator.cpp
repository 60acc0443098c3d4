/*
 * Holds one process-wide integer behind a plain getter and an overwriting setter.
 */
#include "KrMouseWheelAccumulator.h"

namespace {
int g_krWheelDelta = 0;
}

int CKrMouseWheelAccumulator::getAccumulatedDelta() { return g_krWheelDelta; }

void CKrMouseWheelAccumulator::setAccumulatedDelta(int delta) { g_krWheelDelta = delta; }
