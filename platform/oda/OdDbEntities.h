#pragma once
// Entities: the common properties of every entity (layer, colour, line
// type, line weight, transparency) and the basic entities of drawings.
// Angles are given in radians; they are kept as the drawing file holds
// them (degrees for most entities).
#include "OdArray.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbObject.h"
#include "OdDbSymbolTables.h"
#include "OdGe.h"
#include "OdGi.h"
#include "OdGiExtents.h"
#include "OdGsView.h"
#include "OdRxKitClass.h"
#include <memory>

// An entity is a drawable: its subSetAttributes gives the traits its
// colour, layer, line type and scale, line weight and transparency, and
// each kind's subWorldDraw draws its geometry (OdDbEntityDraw.cpp). A kind
// without one draws nothing.
namespace OdDb {
// The object-snap modes.
enum OsnapMode : int
{
    kOsModeEnd = 1,
    kOsModeMid = 2,
    kOsModeCen = 3,
    kOsModeNode = 4,
    kOsModeQuad = 5,
    kOsModeIntersec = 6,
    kOsModeIns = 7,
    kOsModePerp = 8,
    kOsModeTan = 9,
    kOsModeNear = 10,
    kOsModeApint = 12,
};
// Which operands of an intersection are extended.
enum Intersect : int
{
    kOnBothOperands = 0,
    kExtendThis = 1,
    kExtendArg = 2,
    kExtendBoth = 3,
};
} // namespace OdDb

class OdDbEntity : public OdDbObject, public virtual OdGiDrawable
{
    ODKIT_DECLARE_MEMBERS(OdDbEntity)

    OdDbEntity() = default;
    // The entity's id in its database; null outside one.
    OdDbStub* id() const override;
    // The common properties into the traits (an OdGiSubEntityTraits);
    // kDrawableIsAnEntity, with kDrawableIsInvisible for an invisible one.
    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
    // Tells the core hook that the object goes, so that nothing cached for
    // it outlives it.
    ~OdDbEntity() override;

    // The graphics cache node of the entity; null until the graphics
    // system has drawn it.
    OdGsCacheNode* gsNode() const { return m_gsNode.get(); }
    void setGsNode(std::shared_ptr<OdGsCacheNode> node) { m_gsNode = std::move(node); }
    const std::shared_ptr<OdGsCacheNode>& gsNodePtr() const { return m_gsNode; }
    // Whether the entity of a database, open for write, has changed: any
    // property (isModified) or its geometry (isModifiedGraphics). An entity
    // outside a database answers false (its changes reach the core hook's
    // OnObjectChange instead).
    bool isModified() const
    {
        return (m_flags & (kCommonChanged | kGraphicsChanged)) != 0 && isDBRO() && isWriteEnabled();
    }
    bool isModifiedGraphics() const { return (m_flags & kGraphicsChanged) != 0 && isDBRO() && isWriteEnabled(); }

    // The block that holds the entity: its owner.
    OdDbObjectId blockId() const { return ownerId(); }

    // The layer's name ("0" by default) and, when the layer table has it,
    // its record.
    const OdString& layer() const { return m_layer; }
    void setLayer(const OdString& name);
    OdDbObjectId layerId() const;
    void setLayer(const OdDbObjectId& layerId);
    // The line type's name; "ByLayer" when none is set.
    OdString linetype() const;
    void setLinetype(const OdString& name);
    OdDbObjectId linetypeId() const;
    // By layer unless set.
    OdCmEntityColor color() const;
    void setColor(const OdCmEntityColor& color);
    // The palette index: 256 by layer, 0 by block, the nearest index for a
    // true colour.
    OdInt16 colorIndex() const { return m_colorIndex; }
    void setColorIndex(OdInt16 index);
    OdDb::LineWeight lineWeight() const { return OdDb::LineWeight(m_lineWeight); }
    void setLineWeight(OdDb::LineWeight weight);
    OdCmTransparency transparency() const;
    void setTransparency(const OdCmTransparency& transparency);
    double linetypeScale() const { return m_linetypeScale; }
    void setLinetypeScale(double scale);
    bool isVisible() const { return (m_flags & kInvisible) == 0; }
    void setVisibility(bool visible);
    // Whether the file placed it in paper space (group 67).
    bool isInPaperSpaceFlag() const { return (m_flags & kPaperSpace) != 0; }
    // The reader's: where the entity's owner put it wins over a group 67
    // that says otherwise, so that a version without owners (R12) writes
    // it back to the same space.
    void dxfSetPaperSpaceFlag(bool paper);

    // The drawing's current layer, colour, line type, line type scale and
    // line weight (CLAYER, CECOLOR, CELTYPE, CELTSCALE, CELWEIGHT); a null
    // database changes nothing.
    void setDatabaseDefaults(OdDbDatabase* database);
    // The layer, colour, line type and scale, line weight, transparency and
    // visibility of the other entity.
    void setPropertiesFrom(const OdDbEntity* other, bool doSubents = true);
    // The box of the entity's geometry in world coordinates: the entity
    // library's extents of curves and block references when it has them,
    // else the box of what the entity draws. eInvalidExtents-like failure
    // (eNotApplicable) when it draws nothing.
    virtual OdResult getGeomExtents(OdGeExtents3d& extents) const;
    // Transforms the geometry; kinds that cannot take the matrix answer
    // eNotApplicable and stay as they were.
    virtual OdResult transformBy(const OdGeMatrix3d& matrix);

    const char* const* dxfClassMarkers() const override;
    // "AcDbEntity" and the common properties.
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;
    // The common properties' defaults; the reader calls it before reading.
    void dxfResetCommon();
    // A common property's group (as nextItem meets it); true when taken.
    bool dxfInCommon(OdDbDxfInFiler* filer);
    // Whether a common property changed since the entity was read.
    bool dxfCommonChanged() const { return (m_flags & kCommonChanged) != 0; }
    // The common properties as groups of the "AcDbEntity" subclass.
    void dxfCommonGroups(OdDxfGroupList& out, OdDb::DwgVersion version) const;
    // A common property from a kept group's text.
    void dxfCommonFromText(int code, std::string_view text, const OdString& string);

    // The object-snap points of the mode for the pick point (`last`: where
    // perpendicular and tangent snaps start; the matrix maps world to eye
    // coordinates of the view), appended to `snapPoints`, as the entity
    // library computes them; eNotApplicable for kinds it does not know or
    // without the library. The selection marker is not used.
    OdResult getOsnapPoints(OdDb::OsnapMode mode, OdGsMarker gsSelectionMark, const OdGePoint3d& pickPoint,
                            const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                            OdArray<OdGePoint3d>& snapPoints) const;
    // The points where the entity and the other one meet, appended to
    // `points`: within both, or with this one, the other or both extended
    // (lines without end, arcs to their circles); the second form
    // intersects them as seen laid flat on the plane's direction. The
    // entity library's, eNotApplicable without it or for kinds it does not
    // intersect.
    OdResult intersectWith(const OdDbEntity* other, OdDb::Intersect type, OdArray<OdGePoint3d>& points,
                           OdGsMarker thisGsMarker = 0, OdGsMarker otherGsMarker = 0) const;
    OdResult intersectWith(const OdDbEntity* other, OdDb::Intersect type, const OdGePlane& projectionPlane,
                           OdArray<OdGePoint3d>& points, OdGsMarker thisGsMarker = 0,
                           OdGsMarker otherGsMarker = 0) const;

protected:
    enum Flags : OdUInt8
    {
        kInvisible = 1,
        kPaperSpace = 2,
        kHasTrueColor = 4,
        kHasTransparency = 8,
        kCommonChanged = 16,
        kGraphicsChanged = 32,
    };
    void commonChanged();
    // Before a change of the geometry: asserts write access, marks the
    // graphics modified and tells the core hook (OnObjectChange), which
    // drops what is cached for the entity.
    void graphicsChanged();
    // Layer "0", one copy for all.
    static const OdString& layerZero();

    OdString m_layer = layerZero();
    OdString m_linetype;
    OdUInt32 m_trueColor = 0;
    OdUInt32 m_transparency = 0;
    double m_linetypeScale = 1.0;
    OdInt16 m_colorIndex = 256;
    OdInt16 m_lineWeight = OdDb::kLnWtByLayer;
    OdUInt8 m_flags = 0;
    std::shared_ptr<OdGsCacheNode> m_gsNode;
};

using OdDbEntityPtr = OdSmartPtr<OdDbEntity>;

// A curve: an entity with a start and an end point (the same for a closed
// one) and an area, that of the curve closed by the straight line from its
// end back to its start (0 for a line). The queries answer eOk or a
// failure code, leaving the result alone on failure.
class OdDbCurve : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbCurve)

    virtual bool isClosed() const { return false; }
    virtual OdResult getStartPoint(OdGePoint3d& point) const;
    virtual OdResult getEndPoint(OdGePoint3d& point) const;
    virtual OdResult getArea(double& area) const;
    // Runs the curve the other way (start and end swap); eNotImplemented
    // for kinds that cannot.
    virtual OdResult reverseCurve() { return eNotImplemented; }
};

using OdDbCurvePtr = OdSmartPtr<OdDbCurve>;

class OdDbLine : public OdDbCurve
{
    ODKIT_DECLARE_MEMBERS(OdDbLine)

    OdDbLine() = default;
    OdDbLine(const OdGePoint3d& start, const OdGePoint3d& end) : m_start(start), m_end(end) {}
    OdGePoint3d startPoint() const { return m_start; }
    void setStartPoint(const OdGePoint3d& p);
    OdGePoint3d endPoint() const { return m_end; }
    void setEndPoint(const OdGePoint3d& p);
    double thickness() const { return m_thickness; }
    void setThickness(double thickness);
    OdGeVector3d normal() const { return m_normal; }
    void setNormal(const OdGeVector3d& normal);

    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
    OdResult getArea(double& area) const override;
    OdResult transformBy(const OdGeMatrix3d& matrix) override;
    OdResult reverseCurve() override;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdString dxfName() const override { return OdString("LINE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdGePoint3d m_start;
    OdGePoint3d m_end;
    double m_thickness = 0.0;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
};

// A ray: from its base point along its direction, without end.
class OdDbRay : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbRay)

    OdGePoint3d basePoint() const { return m_base; }
    void setBasePoint(const OdGePoint3d& p);
    // The direction as a unit vector.
    OdGeVector3d unitDir() const { return m_dir; }
    // Throws OdError(eInvalidInput) for a zero vector.
    void setUnitDir(const OdGeVector3d& direction);

    // From the base point along the direction, without end.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

protected:
    OdGePoint3d m_base;
    OdGeVector3d m_dir{1.0, 0.0, 0.0};
};

// A construction line: through its base point along its direction, both
// ways without end.
class OdDbXline : public OdDbRay
{
    ODKIT_DECLARE_MEMBERS(OdDbXline)

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
};

class OdDbPoint : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbPoint)

    OdGePoint3d position() const { return m_position; }
    void setPosition(const OdGePoint3d& p);
    double thickness() const { return m_thickness; }
    OdGeVector3d normal() const { return m_normal; }
    // The angle of the figure's X axis (radians).
    double ecsRotation() const;

    // The figure of the drawing's point style (PDMODE) at its size
    // (PDSIZE); a size relative to the view is drawn by the viewport draw.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // A move (a translation) of the whole entity; other matrices answer
    // eNotApplicable (OdDbMoves.cpp).
    OdResult transformBy(const OdGeMatrix3d& matrix) override;
    void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;

    OdString dxfName() const override { return OdString("POINT"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdGePoint3d m_position;
    double m_thickness = 0.0;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_xAxisAngle = 0.0; // degrees
};

class OdDbCircle : public OdDbCurve
{
    ODKIT_DECLARE_MEMBERS(OdDbCircle)

    bool isClosed() const override { return true; }
    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
    OdResult getArea(double& area) const override;
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

    OdGePoint3d center() const { return m_center; }
    void setCenter(const OdGePoint3d& center);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    double thickness() const { return m_thickness; }
    void setThickness(double thickness);
    OdGeVector3d normal() const { return m_normal; }
    void setNormal(const OdGeVector3d& normal);

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdString dxfName() const override { return OdString("CIRCLE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

protected:
    bool dxfInCircleField(OdDbDxfInFiler* filer);
    void dxfOutCircle(OdDbDxfOutFiler* filer) const;
    void resetCircle();

    OdGePoint3d m_center;
    double m_radius = 0.0;
    double m_thickness = 0.0;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
};

class OdDbArc : public OdDbCircle
{
    ODKIT_DECLARE_MEMBERS(OdDbArc)

    double startAngle() const;
    void setStartAngle(double radians);
    double endAngle() const;
    void setEndAngle(double radians);

    bool isClosed() const override { return false; }
    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
    // The segment between the arc and its chord.
    OdResult getArea(double& area) const override;
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdString dxfName() const override { return OdString("ARC"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    double m_startAngle = 0.0; // degrees
    double m_endAngle = 0.0;
};

class OdDbEllipse : public OdDbCurve
{
    ODKIT_DECLARE_MEMBERS(OdDbEllipse)

    // A whole ellipse (its parameters span a full turn).
    bool isClosed() const override;
    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
    OdResult getArea(double& area) const override;
    // The point at the parameter.
    OdGePoint3d pointAtParam(double param) const;

    OdGePoint3d center() const { return m_center; }
    // From the center to the end of the major axis.
    OdGeVector3d majorAxis() const { return m_majorAxis; }
    OdGeVector3d normal() const { return m_normal; }
    double radiusRatio() const { return m_ratio; }
    double startParam() const { return m_startParam; }
    double endParam() const { return m_endParam; }
    void set(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& majorAxis, double radiusRatio,
             double startParam = 0.0, double endParam = 6.283185307179586);

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // A move (a translation) of the whole entity; other matrices answer
    // eNotApplicable (OdDbMoves.cpp).
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

    OdString dxfName() const override { return OdString("ELLIPSE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdGePoint3d m_center;
    OdGeVector3d m_majorAxis{1.0, 0.0, 0.0};
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_ratio = 1.0;
    double m_startParam = 0.0;
    double m_endParam = 6.283185307179586;
};

// Single-line text; the base of attributes and their definitions.
class OdDbText : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbText)

    OdGePoint3d position() const { return m_position; }
    void setPosition(const OdGePoint3d& p);
    double height() const { return m_height; }
    void setHeight(double height);
    const OdString& textString() const { return m_text; }
    void setTextString(const OdString& text);
    double rotation() const;
    void setRotation(double radians);
    double widthFactor() const { return m_widthFactor; }
    double oblique() const;
    // The text style's name ("Standard" when none is set).
    OdString textStyleName() const;
    void setTextStyleName(const OdString& name);
    OdInt16 horizontalMode() const { return m_horizontal; }
    OdInt16 verticalMode() const { return m_vertical; }
    void setHorizontalMode(OdInt16 mode);
    void setVerticalMode(OdInt16 mode);
    OdGePoint3d alignmentPoint() const { return m_alignment; }
    void setAlignmentPoint(const OdGePoint3d& p);
    OdGeVector3d normal() const { return m_normal; }
    double thickness() const { return m_thickness; }
    // 2 backwards, 4 upside down.
    OdInt16 textGenerationFlags() const { return m_generation; }

    // The text through the kernel's text engine: its style's font, height,
    // width factor and oblique angle, placed by its alignment.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // A move (a translation) of the whole entity; other matrices answer
    // eNotApplicable (OdDbMoves.cpp).
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

    OdString dxfName() const override { return OdString("TEXT"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

protected:
    // Draws the string as the text would be drawn (its style, alignment
    // and plane).
    bool drawTextString(OdGiWorldDraw* worldDraw, const OdString& string) const;
    void resetText();
    // The position and alignment point read from a file (object
    // coordinates for a normal other than Z) as world points.
    void textPointsToWorld();
    // A group of the text's own subclass; true when taken.
    bool dxfInTextField(OdDbDxfInFiler* filer);
    // The "AcDbText" subclass (without the vertical mode).
    void dxfOutText(OdDbDxfOutFiler* filer) const;

    OdString m_text;
    OdString m_style;
    OdGePoint3d m_position;
    OdGePoint3d m_alignment;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_height = 0.0;
    double m_rotation = 0.0; // degrees
    double m_widthFactor = 1.0;
    double m_oblique = 0.0; // degrees
    double m_thickness = 0.0;
    OdInt16 m_generation = 0;
    OdInt16 m_horizontal = 0;
    OdInt16 m_vertical = 0;
    bool m_hasAlignment = false;
};

class OdDbAttributeDefinition : public OdDbText
{
    ODKIT_DECLARE_MEMBERS(OdDbAttributeDefinition)

    const OdString& tag() const { return m_tag; }
    void setTag(const OdString& tag);
    const OdString& prompt() const { return m_prompt; }
    void setPrompt(const OdString& prompt);
    // 1 invisible, 2 constant, 4 verify, 8 preset.
    OdInt16 attributeFlags() const { return m_attFlags; }
    bool isInvisible() const { return (m_attFlags & 1) != 0; }
    bool isConstant() const { return (m_attFlags & 2) != 0; }

    // A constant definition shows its value, any other its tag; an
    // invisible one shows nothing.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdString dxfName() const override { return OdString("ATTDEF"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdString m_tag;
    OdString m_prompt;
    OdInt16 m_attFlags = 0;
    OdInt16 m_fieldLength = 0;
};

// An attribute of a block reference, owned by it.
class OdDbAttribute : public OdDbText
{
    ODKIT_DECLARE_MEMBERS(OdDbAttribute)

    const OdString& tag() const { return m_tag; }
    void setTag(const OdString& tag);
    OdInt16 attributeFlags() const { return m_attFlags; }
    bool isInvisible() const { return (m_attFlags & 1) != 0; }

    // Its text, unless it is invisible.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdString dxfName() const override { return OdString("ATTRIB"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdString m_tag;
    OdInt16 m_attFlags = 0;
    OdInt16 m_fieldLength = 0;
};

using OdDbAttributePtr = OdSmartPtr<OdDbAttribute>;

class OdDbMText : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbMText)

    OdGePoint3d location() const { return m_location; }
    void setLocation(const OdGePoint3d& p);
    double textHeight() const { return m_height; }
    void setTextHeight(double height);
    double width() const { return m_width; }
    void setWidth(double width);
    // The text with its formatting codes ("\P" for a new paragraph).
    const OdString& contents() const { return m_contents; }
    void setContents(const OdString& text);
    // 1 top left … 9 bottom right.
    OdInt16 attachment() const { return m_attachment; }
    void setAttachment(OdInt16 attachment);
    OdString textStyleName() const { return m_style; }
    void setTextStyleName(const OdString& name);
    OdGeVector3d direction() const { return m_direction; }
    // The text's X axis (a world vector in its plane), given as its
    // direction.
    void setDirection(const OdGeVector3d& direction);
    OdGeVector3d normal() const { return m_normal; }
    void setNormal(const OdGeVector3d& normal);
    // The rotation (radians) used when no direction is given.
    double rotation() const;
    double lineSpacingFactor() const { return m_spacingFactor; }

    // The paragraphs and lines of the formatted text (fonts, heights,
    // widths, colours, stacked fractions), wrapped at its width and placed
    // by its attachment, through the kernel's text engine.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // A move (a translation) of the whole entity; other matrices answer
    // eNotApplicable (OdDbMoves.cpp).
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

    OdString dxfName() const override { return OdString("MTEXT"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdGePoint3d m_location;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    OdGeVector3d m_direction{1.0, 0.0, 0.0};
    OdString m_contents;
    OdString m_style;
    double m_height = 0.0;
    double m_width = 0.0;
    double m_rotation = 0.0;
    double m_spacingFactor = 1.0;
    OdInt16 m_attachment = 1;
    OdInt16 m_flow = 1;
    OdInt16 m_spacingStyle = 1;
    OdUInt8 m_present = 0; // which optional groups the text has
};

// A block reference ("INSERT"), with its attributes.
class OdDbBlockReference : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS_BY_KIND(OdDbBlockReference)

    // The name of the block it shows and, when the database has that
    // block, its record.
    const OdString& blockName() const { return m_blockName; }
    void setBlockName(const OdString& name);
    OdDbObjectId blockTableRecord() const;
    OdGePoint3d position() const { return m_position; }
    void setPosition(const OdGePoint3d& p);
    OdGeVector3d scaleFactors() const { return m_scale; }
    void setScaleFactors(const OdGeVector3d& scale);
    double rotation() const;
    void setRotation(double radians);
    OdGeVector3d normal() const { return m_normal; }
    // Columns and rows of a multiple insert (1 for a plain one).
    OdInt16 columnCount() const { return m_columns; }
    OdInt16 rowCount() const { return m_rows; }
    double columnSpacing() const { return m_columnSpacing; }
    double rowSpacing() const { return m_rowSpacing; }
    bool isMInsert() const { return m_minsert; }
    // From the block's coordinates to the world: the block's base point to
    // the position (a world point), scaled, then rotated about the normal
    // in the plane of the normal.
    OdGeMatrix3d blockTransform() const;
    // Draws the block's entities (the block record as a nested drawable)
    // under the block transform, each copy of a multiple insert (at most
    // kMaxInsertCopies), then the attributes as they are.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // A move (a translation), its attributes with it; other matrices
    // answer eNotApplicable (OdDbMoves.cpp).
    OdResult transformBy(const OdGeMatrix3d& matrix) override;
    static constexpr int kMaxInsertCopies = 100000;

    // The attributes, in order.
    const OdArray<OdDbObjectId>& attributeIds() const { return m_attributes; }
    // Adds the attribute to the reference's database, owned by it.
    OdDbObjectId appendAttribute(OdDbAttribute* attribute);
    // The sequence end after the attributes; null when none.
    OdDbObjectId sequenceEndId() const { return m_seqEnd; }
    void setLoadedSubentities(const OdArray<OdDbObjectId>& attributes, const OdDbObjectId& seqEnd);

    OdString dxfName() const override { return OdString(m_minsert ? "MINSERT" : "INSERT"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

    // Whether "66 1" announced attributes (the reader's business).
    bool dxfAttributesFollow() const { return m_attributesFollow; }
    void setMInsert(bool minsert) { m_minsert = minsert; }

private:
    OdString m_blockName;
    OdGePoint3d m_position;
    OdGeVector3d m_scale{1.0, 1.0, 1.0};
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_rotation = 0.0; // degrees
    double m_columnSpacing = 0.0;
    double m_rowSpacing = 0.0;
    OdInt16 m_columns = 1;
    OdInt16 m_rows = 1;
    bool m_minsert = false;
    bool m_attributesFollow = false;
    OdArray<OdDbObjectId> m_attributes;
    OdDbObjectId m_seqEnd;
};

using OdDbBlockReferencePtr = OdSmartPtr<OdDbBlockReference>;

// The end of the attributes of a block reference or of the vertices of a
// polyline ("SEQEND").
class OdDbSequenceEnd : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbSequenceEnd)

    OdString dxfName() const override { return OdString("SEQEND"); }
};

// The begin ("BLOCK") and end ("ENDBLK") of a block definition, owned by
// its block record.
class OdDbBlockBegin : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbBlockBegin)

    const OdString& blockName() const { return m_name; }
    void setBlockName(const OdString& name);
    // 1 anonymous, 2 has attributes, 4 external reference, …
    OdInt16 blockFlags() const { return m_blockFlags; }
    void setBlockFlags(OdInt16 flags);
    OdGePoint3d origin() const { return m_origin; }
    void setOrigin(const OdGePoint3d& origin);
    const OdString& pathName() const { return m_path; }
    const OdString& comments() const { return m_description; }

    OdString dxfName() const override { return OdString("BLOCK"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdString m_name;
    OdString m_path;
    OdString m_description;
    OdGePoint3d m_origin;
    OdInt16 m_blockFlags = 0;
};

class OdDbBlockEnd : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbBlockEnd)

    OdString dxfName() const override { return OdString("ENDBLK"); }
    const char* const* dxfClassMarkers() const override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;
};

// A raster image: its outline in world coordinates, the frame of the
// image or its clip boundary, closed by repeating the first vertex.
class OdDbRasterImage : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbRasterImage)

    void getVertices(OdArray<OdGePoint3d>& vertices) const { vertices = m_vertices; }
    void setVertices(const OdArray<OdGePoint3d>& vertices);

    // The frame (its clip boundary when clipped); the picture itself is
    // not drawn.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    // How the image is shown (the bits of group 70).
    enum ImageDisplayOpt
    {
        kShow = 1,
        kShowUnAligned = 2,
        kClip = 4,
        kTransparent = 8
    };
    // Brightness (50 for a new image), contrast (50) and fade (0), each 0
    // to 100; a value outside throws OdError(eInvalidInput), nothing
    // changed. Groups 281, 282 and 283.
    OdInt8 brightness() const;
    void setBrightness(OdInt8 brightness);
    OdInt8 contrast() const;
    void setContrast(OdInt8 contrast);
    OdInt8 fade() const;
    void setFade(OdInt8 fade);
    // A new image is shown, also when not aligned with the screen.
    bool isSetDisplayOpt(ImageDisplayOpt option) const;
    void setDisplayOpt(ImageDisplayOpt option, bool on);
    // Whether the clip boundary is in force (group 280).
    bool isClipped() const;
    void setClipped(bool clipped);

protected:
    // One of the image's settings by its group code (70, 280 to 283);
    // an image read from a file keeps them in its groups.
    virtual int imageSetting(int code) const;
    virtual void setImageSetting(int code, int value);

private:
    OdArray<OdGePoint3d> m_vertices;
    OdInt16 m_displayOptions = kShow | kShowUnAligned;
    OdInt8 m_clipped = 0;
    OdInt8 m_brightness = 50;
    OdInt8 m_contrast = 50;
    OdInt8 m_fade = 0;
};

// Splines of drawings: OdDbSplineImpl (OdDbDrawables.h).
class OdDbSpline : public OdDbCurve
{
    ODKIT_DECLARE_MEMBERS(OdDbSpline)
};

// A viewport of a layout: its window on the sheet and the view it shows.
class OdDbViewport : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbViewport)

    OdGePoint3d centerPoint() const { return m_center; }
    void setCenterPoint(const OdGePoint3d& center);
    double width() const { return m_width; }
    void setWidth(double width);
    double height() const { return m_height; }
    void setHeight(double height);
    // The viewport's number (1 is the sheet itself); status -1 off, 0 not
    // active, above 0 its place in the stack of active viewports.
    OdInt16 number() const { return m_number; }
    // The number the layout's activation gives a viewport that has none.
    void setNumber(OdInt16 number);
    OdInt16 status() const { return m_status; }
    OdGePoint2d viewCenter() const { return m_viewCenter; }
    void setViewCenter(const OdGePoint2d& center);
    double viewHeight() const { return m_viewHeight; }
    void setViewHeight(double height);
    OdGeVector3d viewDirection() const { return m_viewDirection; }
    OdGePoint3d viewTarget() const { return m_viewTarget; }
    double twistAngle() const { return m_twist; }
    OdInt32 statusFlags() const { return m_statusFlags; }
    // The status flags' switches (group 90): the viewport is off (0x20000),
    // its zoom is locked (0x4000), it is clipped by an entity of another
    // shape than its rectangle (0x10000).
    bool isOn() const { return !(m_statusFlags & kVpFlagOff); }
    void setOn(bool on) { setStatusFlag(kVpFlagOff, !on); }
    bool isLocked() const { return (m_statusFlags & kVpFlagLocked) != 0; }
    void setLocked(bool locked) { setStatusFlag(kVpFlagLocked, locked); }
    bool isNonRectClipOn() const { return (m_statusFlags & kVpFlagNonRectClip) != 0; }
    void setNonRectClipOn(bool on) { setStatusFlag(kVpFlagNonRectClip, on); }
    // How it plots (group 170): 0 as displayed, 1 wireframe, 2 hidden,
    // 3 rendered, others the kit's further modes.
    OdInt16 shadePlot() const { return m_shadePlot; }
    void setShadePlot(OdInt16 mode);
    // The number of sides of a circle drawn in the viewport (1 to 32767).
    OdUInt16 circleSides() const { return m_circleSides; }
    void setCircleSides(OdUInt16 sides);

    // The viewport's scale: paper units per drawing unit, its height on the
    // sheet over the height of the model view it shows (1 while the view
    // height is 0). Setting a custom scale (above 0, else
    // OdError(eInvalidInput)) changes the view height about the same view
    // centre and makes the standard scale custom.
    enum StandardScaleType : OdInt16
    {
        kScaleToFit = 0,
        kCustomScale = 1,
    };
    double customScale() const;
    void setCustomScale(double scale);
    StandardScaleType standardScale() const { return StandardScaleType(m_standardScale); }
    // Scale to fit shows the extents of the model space's entities whole
    // (the view keeps its centre and height when model space has none);
    // custom keeps the view as it is.
    void setStandardScale(StandardScaleType type);
    // The viewport's annotation scale: a SCALE object of the drawing (group
    // 349 of the viewport's groups); null when it has none.
    OdDbObjectId annotationScaleId() const { return m_annotationScale; }
    void setAnnotationScaleId(const OdDbObjectId& scale);

    // The frame on the sheet (the sheet's own viewport, number 1, has
    // none); what it shows of model space is the graphics system's.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // A move (translation) moves its centre on the sheet; the view it
    // shows stays. Other matrices answer eNotApplicable.
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

    OdString dxfName() const override { return OdString("VIEWPORT"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdGePoint3d m_center;
    double m_width = 0.0;
    double m_height = 0.0;
    OdInt16 m_status = 0;
    OdInt16 m_number = 0;
    OdGePoint2d m_viewCenter;
    OdGeVector3d m_viewDirection{0.0, 0.0, 1.0};
    OdGePoint3d m_viewTarget;
    double m_viewHeight = 1.0;
    double m_twist = 0.0;
    OdInt32 m_statusFlags = 0;
    OdUInt8 m_present = 0;
    OdUInt16 m_circleSides = 1000;
    OdInt16 m_shadePlot = 0;
    OdInt16 m_standardScale = kCustomScale;
    OdDbObjectId m_annotationScale;
    enum : OdInt32
    {
        kVpFlagLocked = 0x4000,
        kVpFlagNonRectClip = 0x10000,
        kVpFlagOff = 0x20000,
    };
    void setStatusFlag(OdInt32 flag, bool set);
};

// An overrule of how entities of a class transform and explode.
class OdDbTransformOverrule : public OdRxOverrule
{
    ODKIT_DECLARE_MEMBERS(OdDbTransformOverrule)

    // Whether the overrule takes the object; the base takes every object.
    virtual bool isApplicable(const OdRxObject* overruledSubject) const;
    // The entity's pieces appended to the set; the base has none to give
    // (eNotApplicable).
    virtual OdResult explode(const OdDbEntity* entity, OdArray<OdRxObjectPtr>& entitySet);
};

// Explodes through the first applicable transform overrule of the
// entity's class while overruling is on; eNotApplicable without one.
OdResult odDbExplode(const OdDbEntity* entity, OdArray<OdRxObjectPtr>& entitySet);

// DWG object type numbers of the classes above.
namespace OdDwgType {
enum : int
{
    kText = 1,
    kAttribute = 2,
    kAttributeDefinition = 3,
    kBlockBegin = 4,
    kBlockEnd = 5,
    kSequenceEnd = 6,
    kBlockReference = 7,
    kArc = 17,
    kCircle = 18,
    kLine = 19,
    kPolyline2d = 15,
    kPolyline3d = 16,
    kPoint = 27,
    kRay = 40,
    kXline = 41,
    kViewport = 34,
    kEllipse = 35,
    kSpline = 36,
    k3dSolid = 38,
    kDictionary = 42,
    kMText = 44,
    kBlockTableRecord = 49,
    kLayerTableRecord = 51,
    kTextStyleTableRecord = 53,
    kLinetypeTableRecord = 57,
    kViewTableRecord = 61,
    kUCSTableRecord = 63,
    kViewportTableRecord = 65,
    kRegAppTableRecord = 67,
    kDimStyleTableRecord = 69,
    kPolyline = 77,
    kHatch = 78,
    kLayout = 82,
};
} // namespace OdDwgType

// The kit's table of DWG classes by fixed object type number
// (g_odDbRegistredDwgClasses); null for a number it does not know.
OdRxClass* odDbRegisteredDwgClass(int dwgType);

#include "OdDbHatch.h"
#include "OdDbPolylines.h"
#include "OdDbSolids.h"
#include "OdDbProxy.h"
