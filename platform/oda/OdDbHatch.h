#pragma once
// Hatches with their boundary loops, and dimensions as stored geometry.
// Included by OdDbEntities.h.
#include "OdDbEntities.h"

class OdDbHatch : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbHatch)

    // One edge of a loop made of edges.
    struct Edge
    {
        enum Type : OdInt16
        {
            kLine = 1,
            kCircularArc = 2,
            kEllipticalArc = 3,
            kSpline = 4,
        };
        Type type = kLine;
        OdGePoint2d start;   // line: start; arcs: center
        OdGePoint2d end;     // line: end; ellipse: end of the major axis from the center
        double radius = 0.0; // circular arc: radius; ellipse: minor to major ratio
        double startAngle = 0.0;
        double endAngle = 0.0;
        bool counterClockwise = true;
        // Spline edges.
        OdInt32 degree = 3;
        bool rational = false;
        bool periodic = false;
        OdArray<double> knots;
        OdArray<OdGePoint2d> controlPoints;
        OdArray<double> weights;
        OdArray<OdGePoint2d> fitPoints;
        bool hasTangents = false;
        OdGePoint2d startTangent;
        OdGePoint2d endTangent;
    };

    // A boundary loop: a polyline (type bit 2) or a chain of edges.
    struct Loop
    {
        OdInt32 type = 1; // 1 external, 2 polyline, 4 derived, 8 text box, 16 outermost
        bool hasBulges = false;
        bool closed = true;
        OdArray<OdGePoint2d> vertices;
        OdArray<double> bulges;
        OdArray<Edge> edges;
        OdArray<OdDbObjectId> sourceIds;
        bool isPolyline() const { return (type & 2) != 0; }
    };

    struct PatternLine
    {
        double angle = 0.0;
        OdGePoint2d base;
        OdGePoint2d offset;
        OdArray<double> dashes;
    };

    enum HatchPatternType : OdInt16
    {
        kUserDefined = 0,
        kPreDefined = 1,
        kCustomDefined = 2,
    };
    enum HatchLoopType : OdInt32
    {
        kExternal = 1,
        kPolyline = 2,
        kDerived = 4,
        kTextbox = 8,
        kOutermost = 16,
        kNotClosed = 32,
    };

    const OdString& patternName() const { return m_pattern; }
    bool isSolidFill() const { return m_solid; }
    // A solid fill, or a predefined pattern by name.
    void setPattern(const OdString& name, bool solid);
    // The pattern of that type and name; the predefined "SOLID" is a solid
    // fill. Throws OdError(eInvalidInput) for an empty name or an unknown
    // type.
    void setPattern(OdInt16 patternType, const OdString& name);
    // The pattern's lines as the hatch holds them (scaled and turned).
    const OdArray<PatternLine>& getRawPattern() const { return m_patternLines; }
    void setRawPattern(const OdArray<PatternLine>& lines);

    // A gradient fill and its two colours.
    bool isGradient() const { return m_gradient; }
    void setGradient(const OdCmEntityColor& first, const OdCmEntityColor& second);
    void getGradientColors(OdCmEntityColor& first, OdCmEntityColor& second) const
    {
        first = m_gradientColors[0];
        second = m_gradientColors[1];
    }

    int numLoops() const { return int(m_loops.length()); }
    // The loop's type; a loop that is not closed has kNotClosed.
    OdInt32 loopTypeAt(int index) const;

    // A copy of the hatch that belongs to no database.
    OdSmartPtr<OdDbHatch> clone() const;
    bool associative() const { return m_associative; }
    OdInt16 hatchStyle() const { return m_style; }
    OdInt16 patternType() const { return m_patternType; }
    double patternAngle() const; // radians
    double patternScale() const { return m_patternScale; }
    double elevation() const { return m_elevation.z; }
    OdGeVector3d normal() const { return m_normal; }
    const OdArray<Loop>& loops() const { return m_loops; }
    void appendLoop(const Loop& loop);
    const OdArray<PatternLine>& patternLines() const { return m_patternLines; }
    const OdArray<OdGePoint2d>& seedPoints() const { return m_seeds; }

    // --- making a hatch (OdDbHatchMake.cpp) ---------------------------------
    // The pattern of that type and name from its definition lines as a
    // pattern file gives them (angle in degrees, base point, offset in the
    // line's own axes: along it, then across it; dashes), laid at the angle
    // (radians) and scale from the base point: the hatch's lines are made
    // from them. The predefined SOLID is a solid fill without lines. Throws
    // OdError(eInvalidInput) for an empty name, an unknown type or an angle
    // or scale that is not finite.
    void setPattern(OdInt16 patternType, const OdString& name, double angle, double scale,
                    const OdArray<PatternLine>& definition, const OdGePoint2d& basePoint);
    // The definition lines the hatch's lines were made from (empty for a
    // hatch read from a file, whose lines are kept as read).
    const OdArray<PatternLine>& patternDefinition() const { return m_definition; }
    // Each remakes the lines from the definition (a user-defined pattern:
    // one family at the angle with the spacing, crossed at 90 degrees when
    // doubled). Values that are not finite throw OdError(eInvalidInput).
    void setPatternAngle(double radians);
    void setPatternScale(double scale);
    double patternSpace() const { return m_patternSpace; }
    void setPatternSpace(double spacing);
    bool patternDouble() const { return m_patternDouble; }
    void setPatternDouble(bool isDouble);
    void setHatchStyle(OdInt16 style);
    void setAssociative(bool associative);
    // The point the pattern is laid from.
    OdGePoint2d originPoint() const { return m_origin; }
    void setOriginPoint(const OdGePoint2d& origin);
    void setNormal(const OdGeVector3d& normal);
    void setElevation(double elevation);

    using EdgeArray = OdArray<Edge>;
    // A loop of edges (type without the polyline bit).
    void appendLoop(OdInt32 loopType, const EdgeArray& edges);
    // A polyline loop (the polyline bit is added); bulges: one per vertex
    // or none. Throws OdError(eInvalidInput) for other bulge counts.
    void appendLoop(OdInt32 loopType, const OdArray<OdGePoint2d>& vertices, const OdArray<double>& bulges);
    // A loop traced by the objects' curves in the hatch's plane, in order,
    // each turned to follow the one before; the loop refers to the objects.
    // A single closed lightweight polyline of the hatch's plane gives a
    // polyline loop. Throws OdError(eNotThatKindOfClass) for an object that
    // is no curve, and the object's error for one that does not open.
    void appendLoop(OdInt32 loopType, const OdArray<OdDbObjectId>& objectIds);
    // The objects a loop follows when the hatch is associative. Throw
    // OdError(eInvalidIndex) for a loop index out of range.
    void getAssocObjIdsAt(int loopIndex, OdArray<OdDbObjectId>& objectIds) const;
    void setAssocObjIdsAt(int loopIndex, const OdArray<OdDbObjectId>& objectIds);
    // Every loop forgets the objects it refers to.
    void removeAssocObjIds();
    void appendSeedPoint(const OdGePoint2d& point);
    int numSeedPoints() const { return int(m_seeds.length()); }

    // The pieces of pattern line inside the loops that the hatch style
    // fills (each dash a piece), clipped as the hatch is drawn; 0 for a
    // solid fill or a pattern without lines. A pattern that lays more than
    // kMaxCountedLines lines over the loops' box, or makes more than
    // kMaxCountedPieces pieces, answers 0xFFFFFFFF without counting on.
    OdUInt32 numHatchLines() const;
    static constexpr OdUInt64 kMaxCountedLines = OdUInt64(1) << 26;
    static constexpr OdUInt64 kMaxCountedPieces = OdUInt64(1) << 24;

    // A solid fill (or a gradient's bands) of the loops chosen by the
    // style, or the pattern's lines clipped to them; at most
    // MAXHATCHDENSITY lines, filled beyond.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // A move (a translation) of the whole entity; other matrices answer
    // eNotApplicable (OdDbMoves.cpp).
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

    OdString dxfName() const override { return OdString("HATCH"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    bool readHatch(OdDbDxfInFiler* filer);
    void reset();
    // Makes the pattern lines from the definition, angle, scale, origin,
    // spacing and double flag.
    void remakePatternLines();
    // A predefined or custom pattern read from a file holds only its lines
    // (turned and scaled): before its angle, scale or origin change, the
    // definition is taken back from them, so that the lines follow.
    void keepDefinition();

    OdGePoint3d m_elevation;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    OdString m_pattern = OdString("SOLID");
    bool m_solid = true;
    bool m_associative = false;
    OdArray<Loop> m_loops;
    OdInt16 m_style = 0;
    OdInt16 m_patternType = 1;
    double m_patternAngle = 0.0; // degrees
    double m_patternScale = 1.0;
    bool m_patternDouble = false;
    OdArray<PatternLine> m_patternLines;
    bool m_hasPixelSize = false;
    double m_pixelSize = 0.0;
    OdArray<OdGePoint2d> m_seeds;
    // The hatch's own groups made no sense to the kit: they were kept as
    // they are and nothing typed is written.
    bool m_keptWhole = false;
    bool m_gradient = false;
    OdCmEntityColor m_gradientColors[2];
    OdArray<PatternLine> m_definition;
    OdGePoint2d m_origin;
    double m_patternSpace = 1.0;
};

using OdDbHatchPtr = OdSmartPtr<OdDbHatch>;

// The edges of a curve (line, arc, circle, ellipse, lightweight or vertex
// polyline, spline) in the plane of the normal, appended to the list:
// what a hatch loop made from the curve holds. Throws
// OdError(eNotThatKindOfClass) for another kind and OdError(eInvalidInput)
// for a circle or ellipse not parallel to the plane.
void odDbHatchCurveEdges(const OdDbEntity* entity, const OdGeVector3d& normal, OdDbHatch::EdgeArray& edges);
using OdHatchPatternLine = OdDbHatch::PatternLine;
using OdHatchPattern = OdArray<OdHatchPatternLine>;

// A multi-polygon: loops of 2D vertices with a bulge per vertex (or none
// at all) in the plane of its hatch, shifted by its offset.
class OdDbMPolygon : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbMPolygon)

    int numMPolygonLoops() const { return int(m_loops.length()); }
    // Throws OdError(eInvalidIndex) for an index out of range.
    void getMPolygonLoopAt(int index, OdArray<OdGePoint2d>& vertices, OdArray<double>& bulges) const;
    // Bulges: empty, or one per vertex; throws OdError(eInvalidInput)
    // otherwise.
    void appendMPolygonLoop(const OdArray<OdGePoint2d>& vertices, const OdArray<double>& bulges);
    // The hatch that carries its plane (normal and elevation); null when
    // it has none.
    OdDbHatch* hatch() const { return m_hatch.get(); }
    void setHatch(const OdDbHatchPtr& hatch);
    OdGeVector2d patternOffset() const { return m_offset; }
    void setPatternOffset(const OdGeVector2d& offset);

private:
    struct PolygonLoop
    {
        OdArray<OdGePoint2d> vertices;
        OdArray<double> bulges;
    };
    OdArray<PolygonLoop> m_loops;
    OdDbHatchPtr m_hatch;
    OdGeVector2d m_offset;
};

// A dimension as stored: its block, style, text and definition points.
// Its kind follows its type (group 70, low bits: 0 rotated or linear, 1
// aligned, 2 angular, 3 diameter, 4 radius, 5 angular by three points,
// 6 ordinate) and the subclass markers it was read with.
class OdDbDimension : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS_BY_KIND(OdDbDimension)

    // The anonymous block that holds the dimension's drawing ("*D1").
    const OdString& blockName() const { return m_block; }
    void setBlockName(const OdString& name);
    const OdString& dimensionStyleName() const { return m_style; }
    OdInt16 dimensionType() const { return m_type; }
    OdGePoint3d definitionPoint() const { return m_defPoint; }
    OdGePoint3d textPosition() const { return m_textPosition; }
    // The text given in place of the measurement ("<>" shows it).
    const OdString& dimensionText() const { return m_text; }
    void setDimensionText(const OdString& text);
    double measurement() const { return m_measurement; }
    OdGeVector3d normal() const { return m_normal; }
    // A definition point of the kind's subclass: group 13, 14, 15 or 16.
    bool hasPoint(int code) const;
    OdGePoint3d point(int code) const;
    // The kind's subclass markers as read ("AcDbAlignedDimension", …).
    const OdArray<OdString>& kindMarkers() const { return m_kindMarkers; }
    // A dimension that the dynamic input shows while an entity is edited;
    // it never belongs to a drawing's file.
    bool isDynamicDimension() const { return m_dynamic; }
    void setDynamicDimension(bool dynamic) { m_dynamic = dynamic; }
    // A dimension that stands for a dynamic constraint of the drawing's
    // parameters: its extended data of "ACDB_DYNAMIC_CONSTRAINT" holds the
    // flag 1 (so the file keeps it as it keeps any extended data).
    bool isConstraintDynamic() const;
    void setConstraintDynamic(bool dynamic);

    // The drawing of its anonymous block; without one (no name, or a name
    // the drawing has no block of), its computed picture.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // The picture computed from the dimension's kind, definition points,
    // text and style with the dimension's own overrides (the "DSTYLE"
    // extended data): extension lines, dimension line or arc, arrows and
    // the text, as entities in world coordinates, their colours ByBlock or
    // those the style gives. Text styles, arrow blocks and the style come
    // from the database given (null: the dimension's own). Made anew on
    // each call and kept only in memory: it never joins the drawing or its
    // file. Empty when the points make no picture.
    OdArray<OdDbEntityPtr> computedPicture(const OdDbDatabase* database = nullptr) const;
    // The text that picture shows: the measurement formatted by the style,
    // in place of "<>" of the override text; empty when suppressed.
    OdString computedText(const OdDbDatabase* database = nullptr) const;
    // A move (translation) only: its points and, in a drawing, the
    // entities of its block (drawn where they stand) go along;
    // eNotApplicable for other matrices or when one of them cannot move.
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

    OdString dxfName() const override { return OdString("DIMENSION"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdString m_block;
    OdString m_style;
    OdString m_text;
    OdGePoint3d m_defPoint;
    OdGePoint3d m_textPosition;
    OdGePoint3d m_clonePoint;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_measurement = 0.0;
    double m_textRotation = 0.0;
    double m_horizontal = 0.0;
    double m_spacingFactor = 1.0;
    OdInt16 m_type = 0;
    bool m_dynamic = false;
    OdInt16 m_attachment = 5;
    OdInt16 m_spacingStyle = 1;
    OdUInt16 m_present = 0;
    OdArray<OdString> m_kindMarkers;
    // The kind's groups: points 13…16 and the values 40, 50, 52.
    OdGePoint3d m_points[4];
    double m_leaderLength = 0.0;
    double m_angle = 0.0;
    double m_oblique = 0.0;
};
