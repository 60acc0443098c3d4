#pragma once
// The command library's boundary search for hatches: the smallest closed
// contour of a drawing's curves around a point, with the closed contours
// inside it as islands, and the closed loops of a block reference.
#include "OdDbHatch.h"
#include <functional>
#include <vector>

class CKrDocument;

// A boundary found around a point: its contours, the first the one around
// the point and the others the islands inside it. Coordinates are those of
// the working plane. Each contour is a polyline (vertices and bulges) or,
// without the polyline bit, a loop of edges; the text bit marks the box
// around a text object.
class CKrBoundaryData
{
public:
    struct Contour
    {
        OdArray<OdGePoint2d> vertices;
        OdArray<double> bulges;
        OdArray<OdDbObjectId> sources;
        OdDbHatch::EdgeArray edges;
    };

    int numContours() const { return int(m_contours.size()); }
    const Contour& contour(int j) const { return m_contours[size_t(j)]; }
    bool isPolyline(int j) const { return bit(m_polylineBits, j); }
    bool isTextBox(int j) const { return bit(m_textBits, j); }
    // The bits as words: contour j is bit j % 32 of word j / 32.
    const std::vector<OdUInt32>& polylineBits() const { return m_polylineBits; }
    const std::vector<OdUInt32>& textBits() const { return m_textBits; }
    void appendContour(const Contour& contour, bool polyline, bool textBox);
    void clear();

    // The same contours (in any order, each from any vertex on) with the
    // same bulges and kinds, points within the kit's global tolerance.
    bool operator==(const CKrBoundaryData& other) const;
    bool operator!=(const CKrBoundaryData& other) const { return !(*this == other); }

private:
    static bool bit(const std::vector<OdUInt32>& words, int j)
    {
        return j >= 0 && size_t(j / 32) < words.size() && (words[size_t(j / 32)] & (1u << (j % 32))) != 0;
    }
    std::vector<Contour> m_contours;
    std::vector<OdUInt32> m_polylineBits;
    std::vector<OdUInt32> m_textBits;
};

class CKrHatchEngine
{
public:
    // The boundary around the point (world coordinates): the curves of the
    // boundary set, or of the document's current space when the set is
    // empty (lines, arcs, circles, ellipses, polylines, splines, and the
    // boxes of texts, multiline texts and tolerances), seen in the working
    // plane (planeToWorld maps its coordinates to the world), split where
    // they cross; open ends within gapTolerance of another open end are
    // joined. The smallest closed contour around the point comes first,
    // then each closed contour inside it that does not hold the point. True,
    // with out filled, when a contour holds the point. The flag, the abort
    // check and the trailing arguments are taken for the callers' sake.
    static bool CalculateBoundaryData(CKrDocument* document, OdGePoint3d point, OdArray<OdDbObjectId> boundarySet,
                                      OdGeMatrix3d planeToWorld, bool flag, double gapTolerance,
                                      CKrBoundaryData& out, std::function<bool()> abort, int mode, bool islands,
                                      bool retainPolylines, bool* cancelled);
    // Cap on the curve pieces one search looks at; beyond it the search
    // finds nothing.
    static constexpr size_t kMaxPieces = 20000;

    // The closed loops of a block reference's block (closed curves, in
    // block order) as edge lists in the plane of the reference's normal;
    // nothing for another kind of entity.
    static void createEdgesArraysForBlkRef(const OdDbEntity* entity, OdArray<OdDbHatch::EdgeArray>& edgeLists);
};
