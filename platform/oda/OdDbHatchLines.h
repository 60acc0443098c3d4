#pragma once
// The lines of a hatch pattern clipped to a hatch's boundary: each line
// family of the pattern (angle, base point, offset to the next line,
// dashes) laid over the loops' box, cut where it crosses the loops and kept
// inside them by the even-odd rule, then cut into its dashes. Everything is
// in the hatch's plane. The number of lines is known before any is made,
// so that a pattern too dense for its area is refused whole.
#include "OdDbHatch.h"
#include <functional>
#include <vector>

using OdHatchLoopPoints = std::vector<OdGePoint2d>;

struct OdHatchLineStats
{
    // The lines the families lay over the loops' box (before clipping).
    OdUInt64 lines = 0;
    // The dashes (segments and dots) handed to the sink.
    OdUInt64 segments = 0;
    // Families that make no lines: an offset along the line or not finite.
    int skippedFamilies = 0;
    // The sink stopped the work, or the segment limit was reached.
    bool stopped = false;
};

// The number of lines the pattern lays over the box of the loops (each
// family: the box's width across its lines over their spacing); families
// that make no lines count nothing. Saturates at the largest count.
OdUInt64 odHatchLineCount(const std::vector<OdHatchLoopPoints>& loops, const OdHatchPattern& pattern,
                          OdHatchLineStats* stats = nullptr);

// Clips the pattern's lines to the loops (even-odd) and hands each dash
// inside to the sink (a dot as a segment of equal ends); the sink answers
// false to stop. Nothing is made, and false answered, when the pattern
// lays more than maxLines lines; at most maxSegments dashes are made (then
// stats.stopped). True when the lines were within maxLines.
bool odHatchClipLines(const std::vector<OdHatchLoopPoints>& loops, const OdHatchPattern& pattern, OdUInt64 maxLines,
                      OdUInt64 maxSegments,
                      const std::function<bool(const OdGePoint2d& start, const OdGePoint2d& end)>& sink,
                      OdHatchLineStats* stats = nullptr);

// The closed outlines of a boundary loop as points (arcs, ellipses and
// splines flattened; at most maxPoints in all), each with its last point
// not repeated; none for a loop with nothing usable. A polyline loop is
// one outline. The edges of an edge loop may stand in any order and run
// either way: they are joined where their ends meet, into one outline for
// each chain that closes; where no edge meets the end of an open chain, it
// goes on across the gap to the next edge in order, and the last chain is
// closed by a straight line.
std::vector<OdHatchLoopPoints> odHatchLoopOutlines(const OdDbHatch::Loop& loop, unsigned maxPoints = 1000000);

// The loops that a hatch style fills: 0 (normal) all of them, 1 (outer)
// those at depth 0 and 1 of nesting, 2 (ignore) the outermost ones only.
// Answers their indices.
std::vector<int> odHatchLoopsByStyle(const std::vector<OdHatchLoopPoints>& loops, int style);
