#pragma once
// Symbol tables ("TABLE" in drawing files) and their records: layers, line
// types, text styles, views, viewports, coordinate systems, application
// names and dimension styles (blocks: OdDbBlockTableRecord).
#include "OdArray.h"
#include "OdDbObject.h"
#include "OdGe.h"
#include "OdGi.h"
#include "OdRxKitClass.h"
#include <memory>
#include <utility>
#include <vector>

// The kit's rule for the names of table records and blocks: letter case is
// ignored (each UTF-16 unit folded, as QString's case-insensitive compare
// folds it). The hash agrees with it: names that are equal hash alike.
bool odSymbolNamesEqual(const QString& a, const QString& b);
size_t odSymbolNameHash(const QString& name);
// The rule for a new name: 1 to 255 characters, none of them a control
// character or one of < > / \ " : ; ? * | , = `; the name of an external
// reference (taken from a file name) neither begins nor ends with a space.
bool odSymbolNameValid(const QString& name, bool xref = false);
struct OdSymbolNameHash
{
    size_t operator()(const QString& name) const { return odSymbolNameHash(name); }
};
struct OdSymbolNameEqual
{
    bool operator()(const QString& a, const QString& b) const { return odSymbolNamesEqual(a, b); }
};

// A named record of a symbol table, owned by its table.
class OdDbSymbolTableRecord : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbSymbolTableRecord)

    const OdString& getName() const { return m_name; }
    void setName(const OdString& name);
    // The standard flags (group 70): 16 depends on an external reference,
    // 32 resolved, 64 referenced.
    OdInt16 flags() const { return m_flags; }
    void setFlags(OdInt16 flags);

    // The name (2) and the first flags group (70); each other group goes to
    // dxfInRecordField. A record class resets its own fields, then calls this.
    void dxfInFields(OdDbDxfInFiler* filer) override;

protected:
    // Tells the table that owns the record that its name changed from
    // `before` (any change of m_name after the record joined a table).
    void nameChanged(const OdString& before);
    // One group of the record class's own; false leaves it kept.
    virtual bool dxfInRecordField(OdDbDxfInFiler* /*filer*/) { return false; }
    // "AcDbSymbolTableRecord", the class's marker, name and flags.
    void dxfOutRecord(OdDbDxfOutFiler* filer, const char* marker, bool withFlags = true) const;

    OdString m_name;
    OdInt16 m_flags = 0;
};

using OdDbSymbolTableRecordPtr = OdSmartPtr<OdDbSymbolTableRecord>;

// A symbol table: its kind ("LAYER", "LTYPE", "STYLE", "VIEW", "UCS",
// "VPORT", "APPID", "DIMSTYLE", "BLOCK_RECORD") and its records in order.
class OdDbSymbolTable : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbSymbolTable)

    OdDbSymbolTable();
    explicit OdDbSymbolTable(const OdString& name);
    const OdString& getName() const { return m_name; }

    OdDbSymbolTable(const OdDbSymbolTable&) = delete;
    OdDbSymbolTable& operator=(const OdDbSymbolTable&) = delete;
    ~OdDbSymbolTable() override;

    // Record ids in order, erased ones when asked.
    OdArray<OdDbObjectId> recordIds(bool includeErased = false) const;
    // The record of that name (odSymbolNamesEqual), not erased; the first
    // in order when a file gave several; null when none. Asks the table's
    // index of names, kept in step with adds and renames (erased records
    // stay in it and are passed over).
    OdDbObjectId getAt(const OdString& name) const;
    bool has(const OdString& name) const { return !getAt(name).isNull(); }
    // Adds the record to the table's database, owned by the table, and
    // answers its id. Throws OdError(eNotInDatabase) for a table outside a
    // database, eDuplicateKey for a name in use, eInvalidInput for a record
    // without a name.
    OdDbObjectId add(OdDbSymbolTableRecord* record);
    // Lists a record that the reader added to the database already.
    void appendLoaded(const OdDbObjectId& id);
    // A record of the table was renamed (OdDbSymbolTableRecord calls it).
    void recordRenamed(const OdDbObjectId& id, const OdString& before, const OdString& after);
    // Adds a record whose name other records share: the records of one
    // viewport configuration all carry the configuration's name. Throws as
    // add does, except for a name in use.
    OdDbObjectId addSharingName(OdDbSymbolTableRecord* record);
    // Moves a record before every other record of its name (of the
    // "*Active" viewport records the first is the active viewport); false
    // when the record is not the table's.
    bool moveToFrontOfName(const OdDbObjectId& id);

    // The viewport table's copies of the named configuration made active
    // last: each record of the named configuration with the record of the
    // active configuration that took its settings, in the order copied.
    using ViewportCopies = std::vector<std::pair<OdDbObjectId, OdDbObjectId>>;
    const ViewportCopies& viewportCopies() const;
    void setViewportCopies(const ViewportCopies& copies);

    OdString dxfName() const override { return OdString("TABLE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    struct NameIndex;
    void indexRecord(const OdDbObjectId& id);

    OdString m_name;
    OdArray<OdDbObjectId> m_records;
    std::unique_ptr<NameIndex> m_index;
};

using OdDbSymbolTablePtr = OdSmartPtr<OdDbSymbolTable>;

class OdDbLayerTableRecord : public OdDbSymbolTableRecord
{
    ODKIT_DECLARE_MEMBERS(OdDbLayerTableRecord)

    // The colour; a layer that is off keeps its colour.
    OdCmEntityColor color() const;
    void setColor(const OdCmEntityColor& color);
    OdInt16 colorIndex() const { return OdInt16(m_colorIndex < 0 ? -m_colorIndex : m_colorIndex); }
    bool isOff() const { return m_colorIndex < 0; }
    void setIsOff(bool off);
    bool isFrozen() const { return (m_flags & 1) != 0; }
    void setIsFrozen(bool frozen);
    bool isLocked() const { return (m_flags & 4) != 0; }
    void setIsLocked(bool locked);
    bool isPlottable() const { return m_plottable; }
    void setIsPlottable(bool plottable);
    const OdString& linetypeName() const { return m_linetype; }
    void setLinetypeName(const OdString& name);
    OdDb::LineWeight lineWeight() const { return OdDb::LineWeight(m_lineWeight); }
    void setLineWeight(OdDb::LineWeight weight);

    OdString dxfName() const override { return OdString("LAYER"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    bool dxfInRecordField(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdInt16 m_colorIndex = 7;
    bool m_hasTrueColor = false;
    OdUInt32 m_trueColor = 0;
    OdString m_linetype = OdString("Continuous");
    bool m_plottable = true;
    bool m_hasPlottable = false;
    OdInt16 m_lineWeight = OdDb::kLnWtByLwDefault;
};

class OdDbLinetypeTableRecord : public OdDbSymbolTableRecord
{
    ODKIT_DECLARE_MEMBERS(OdDbLinetypeTableRecord)

    // One element of the pattern: its length (negative for a gap) and, for
    // complex line types, the shape or text drawn there.
    struct Dash
    {
        double length = 0.0;
        OdInt16 shapeFlags = 0; // 2 text, 4 shape
        OdInt16 shapeNumber = 0;
        OdDbObjectId styleId;
        double scale = 1.0;
        double rotation = 0.0; // as the file holds it
        OdGePoint2d offset;
        OdString text;
        // The text style's name where a file named it instead of giving
        // its handle, and the drawing has no such style.
        OdString styleName;
    };

    const OdString& comments() const { return m_comments; }
    void setComments(const OdString& text);
    double patternLength() const { return m_patternLength; }
    void setPatternLength(double length);
    const OdArray<Dash>& dashes() const { return m_dashes; }
    void setDashes(const OdArray<Dash>& dashes);

    OdString dxfName() const override { return OdString("LTYPE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    bool dxfInRecordField(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdString m_comments;
    OdInt16 m_alignment = 65;
    double m_patternLength = 0.0;
    OdArray<Dash> m_dashes;
};

class OdDbTextStyleTableRecord : public OdDbSymbolTableRecord
{
    ODKIT_DECLARE_MEMBERS(OdDbTextStyleTableRecord)

    double textSize() const { return m_textSize; }
    void setTextSize(double size);
    double xScale() const { return m_xScale; }
    void setXScale(double scale);
    double obliquingAngle() const; // radians
    void setObliquingAngle(double radians);
    const OdString& fileName() const { return m_fileName; }
    void setFileName(const OdString& name);
    const OdString& bigFontFileName() const { return m_bigFontFileName; }
    void setBigFontFileName(const OdString& name);
    double priorSize() const { return m_priorSize; }
    OdInt16 textGenerationFlags() const { return m_generation; }
    // Whether the record names a file of shapes rather than a text font
    // (flag 1 of group 70).
    bool isShapeFile() const { return (flags() & 1) != 0; }
    void setIsShapeFile(bool shapes) { setFlags(OdInt16(shapes ? (flags() | 1) : (flags() & ~1))); }

    OdString dxfName() const override { return OdString("STYLE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    bool dxfInRecordField(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    double m_textSize = 0.0;
    double m_xScale = 1.0;
    double m_oblique = 0.0; // degrees
    OdInt16 m_generation = 0;
    double m_priorSize = 2.5;
    OdString m_fileName;
    OdString m_bigFontFileName;
};

class OdGiTextStyle;
// The drawing style of a text style: its size, width factor, oblique angle
// (radians), file and TrueType typeface, and its shape fonts loaded (found through the drawing's host
// services: a file of shapes as a compiled shape file, else as a font; a
// name without extension gets ".shx"). A font that is not found, or a
// TrueType face, leaves its font null.
void giFromDbTextStyle(const OdDbTextStyleTableRecord* style, OdGiTextStyle& giStyle);

class OdDbViewTableRecord : public OdDbSymbolTableRecord
{
    ODKIT_DECLARE_MEMBERS(OdDbViewTableRecord)

    OdGePoint2d centerPoint() const { return m_center; }
    void setCenterPoint(const OdGePoint2d& center);
    double height() const { return m_height; }
    void setHeight(double height);
    double width() const { return m_width; }
    void setWidth(double width);
    OdGeVector3d viewDirection() const { return m_direction; }
    void setViewDirection(const OdGeVector3d& direction);
    OdGePoint3d target() const { return m_target; }
    void setTarget(const OdGePoint3d& target);

    OdString dxfName() const override { return OdString("VIEW"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    bool dxfInRecordField(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    double m_height = 1.0;
    OdGePoint2d m_center;
    double m_width = 1.0;
    OdGeVector3d m_direction{0.0, 0.0, 1.0};
    OdGePoint3d m_target;
    double m_lens = 50.0;
    double m_front = 0.0;
    double m_back = 0.0;
    double m_twist = 0.0;
    OdInt16 m_viewMode = 0;
};

class OdDbViewportTableRecord : public OdDbSymbolTableRecord
{
    ODKIT_DECLARE_MEMBERS(OdDbViewportTableRecord)

    OdGePoint2d lowerLeftCorner() const { return m_lowerLeft; }
    OdGePoint2d upperRightCorner() const { return m_upperRight; }
    // The corners of the viewport in the drawing window, (0, 0) to (1, 1)
    // for the whole window.
    void setLowerLeftCorner(const OdGePoint2d& corner);
    void setUpperRightCorner(const OdGePoint2d& corner);
    // The render mode (group 281): 0 2D wireframe, 1 3D wireframe, 2
    // hidden, 3 flat, 4 Gouraud, 5 flat with edges, 6 Gouraud with edges.
    OdInt16 renderMode() const { return m_renderMode; }
    void setRenderMode(OdInt16 mode);
    // How many sides a circle or arc is drawn with (group 72): 1 to 20000,
    // 1000 by default.
    OdUInt16 circleSides() const { return m_circleSides; }
    void setCircleSides(OdUInt16 sides);
    OdGePoint2d centerPoint() const { return m_center; }
    void setCenterPoint(const OdGePoint2d& center);
    double height() const { return m_height; }
    void setHeight(double height);
    double aspectRatio() const { return m_aspect; }
    OdGeVector3d viewDirection() const { return m_direction; }
    OdGePoint3d target() const { return m_target; }
    // The view's twist (radians; the record keeps the file's degrees).
    double viewTwist() const { return m_twist * 3.14159265358979323846 / 180.0; }
    // The snap and grid spacings (groups 14 and 15; SNAPUNIT and GRIDUNIT
    // of the active viewport).
    OdGePoint2d snapIncrements() const { return m_snapSpacing; }
    void setSnapIncrements(const OdGePoint2d& spacing);
    OdGePoint2d gridIncrements() const { return m_gridSpacing; }
    void setGridIncrements(const OdGePoint2d& spacing);
    // A record made anew, or read without its spacings, gets the format's
    // defaults for the drawing's units: 0.5 by 0.5 for imperial drawings,
    // 10 by 10 for metric ones. Spacings that were read or set stay.
    void setDefaultIncrements(bool metric);
    bool hasIncrements() const { return m_snapGiven && m_gridGiven; }
    // Takes every setting of the other record (its view, corners, spacings,
    // modes and the groups kept beside them), keeping its own name and flags.
    void copySettingsFrom(const OdDbViewportTableRecord& other);

    OdString dxfName() const override { return OdString("VPORT"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    bool dxfInRecordField(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdGePoint2d m_lowerLeft;
    OdGePoint2d m_upperRight{1.0, 1.0};
    OdGePoint2d m_center;
    OdGePoint2d m_snapBase;
    OdGePoint2d m_snapSpacing{0.5, 0.5};
    OdGePoint2d m_gridSpacing{0.5, 0.5};
    OdGeVector3d m_direction{0.0, 0.0, 1.0};
    OdGePoint3d m_target;
    double m_height = 1.0;
    double m_aspect = 1.0;
    double m_lens = 50.0;
    double m_front = 0.0;
    double m_back = 0.0;
    double m_snapAngle = 0.0;
    double m_twist = 0.0;
    OdInt16 m_renderMode = 0;
    OdUInt16 m_circleSides = 1000;
    bool m_circleSidesGiven = false;
    bool m_snapGiven = false;
    bool m_gridGiven = false;
};

class OdDbUCSTableRecord : public OdDbSymbolTableRecord
{
    ODKIT_DECLARE_MEMBERS(OdDbUCSTableRecord)

    OdGePoint3d origin() const { return m_origin; }
    OdGeVector3d xAxis() const { return m_xAxis; }
    OdGeVector3d yAxis() const { return m_yAxis; }
    void setUcs(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis);

    OdString dxfName() const override { return OdString("UCS"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    bool dxfInRecordField(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    OdGePoint3d m_origin;
    OdGeVector3d m_xAxis{1.0, 0.0, 0.0};
    OdGeVector3d m_yAxis{0.0, 1.0, 0.0};
};

class OdDbRegAppTableRecord : public OdDbSymbolTableRecord
{
    ODKIT_DECLARE_MEMBERS(OdDbRegAppTableRecord)

    OdString dxfName() const override { return OdString("APPID"); }
    const char* const* dxfClassMarkers() const override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;
};

// A dimension style: its name and flags typed, its dimension variables by
// group code in the order the file gave them.
class OdDbDimStyleTableRecord : public OdDbSymbolTableRecord
{
    ODKIT_DECLARE_MEMBERS(OdDbDimStyleTableRecord)

    // The value text of the variable with that group code; empty when the
    // style does not set it.
    OdString dimVarText(int code) const;
    // The text style (DIMTXSTY, group 340); null when the style names
    // none, or one the drawing has not.
    OdDbObjectId dimtxsty() const;

    OdString dxfName() const override { return OdString("DIMSTYLE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;
};
