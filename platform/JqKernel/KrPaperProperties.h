#pragma once
// The paper of plot settings as the plot sees it: the paper's outline and
// the printable area inside its margins, in millimetres, with the plot
// rotation applied (a quarter turn swaps width and height, and the margins
// turn with the paper).
#include "OdArray.h"
#include "OdGe.h"

class OdDbPlotSettings;

// Replaces both arrays by four corners each, counter-clockwise from the
// lower left, at z 0: the paper in `paper`, the printable area in
// `printable`. For null settings both arrays are emptied.
void GetPaperProperties(const OdDbPlotSettings* settings, OdArray<OdGePoint3d>& paper,
                        OdArray<OdGePoint3d>& printable);
