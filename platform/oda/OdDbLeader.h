#pragma once
// Leaders ("LEADER") and geometric tolerances, feature control frames
// ("TOLERANCE"): kept as their drawing-file groups like other entities
// without typed fields (so they draw, move and copy as before), with the
// shape flags of a leader and the dimension-variable overrides that both
// carry as accessors.
//
// An override lives in the entity's extended data of "ACAD": "1000
// DSTYLE", "1002 {", pairs of the variable's group code (1070) and its
// value, "1002 }", read and written as a dimension's (OdDbDimVars). Reading a variable without an override gives the value
// of the entity's dimension style (group 3), else the drawing's header
// variable, else the default; setting it writes the override (the
// extended data is made when the entity has none).
#include "OdCmColor.h"
#include "OdDbProxy.h"

class OdDbDimStyleOverrides
{
public:
    // The dimension variables of leaders and tolerances by their group
    // code in styles and overrides.
    enum Code
    {
        kDimscale = 40,
        kDimasz = 41,
        kDimtxt = 140,
        kDimgap = 147,
        kDimclrd = 176,
        kDimclrt = 178,
        kDimldrblk = 341,
    };

protected:
    explicit OdDbDimStyleOverrides(OdDbUnknownEntity& self) : m_entity(self) {}
    virtual ~OdDbDimStyleOverrides() = default;
    // Told before an override changes (the entity open for write).
    virtual void overridesWillChange() = 0;
    // The override's value text, else the style's, the header's or the
    // default; empty when none gives one.
    QString dimVarText(int code) const;
    double dimVarReal(int code) const;
    OdInt16 dimVarInt(int code) const;
    OdDbObjectId dimVarId(int code) const;
    // Writes the override (the entity open for write); the value group's
    // code: 1040 real, 1070 integer, 1005 handle.
    void setDimVar(int code, int valueCode, const std::string& text);
    // Whether the entity overrides the variable.
    bool hasOverride(int code) const;
    // The entity's dimension style (group 3; "Standard" without one).
    QString styleName() const;

private:
    OdDbUnknownEntity& m_entity;
};

class OdDbLeader : public OdDbUnknownEntity, public OdDbDimStyleOverrides
{
    ODKIT_DECLARE_MEMBERS(OdDbLeader)

    // A leader made here: two vertices along X from the origin, straight,
    // with an arrowhead, in the "Standard" style.
    OdDbLeader();

    // The path: straight segments or a spline through the vertices (group
    // 72).
    bool isSplined() const;
    void setToSplineLeader();
    void setToStraightLeader();
    // Whether an arrowhead is drawn at the first vertex (group 71).
    bool hasArrowHead() const;
    void enableArrowHead();
    void disableArrowHead();
    OdArray<OdGePoint3d> vertices() const;

    double dimasz() const { return dimVarReal(kDimasz); }
    void setDimasz(double size);
    double dimscale() const { return dimVarReal(kDimscale); }
    void setDimscale(double scale);
    double dimgap() const { return dimVarReal(kDimgap); }
    void setDimgap(double gap);
    // The arrowhead's block; null for the default closed filled arrow.
    OdDbObjectId dimldrblk() const { return dimVarId(kDimldrblk); }
    void setDimldrblk(const OdDbObjectId& block);
    OdCmColor dimclrd() const;
    void setDimclrd(const OdCmColor& color);

protected:
    void overridesWillChange() override;

private:
    void setFlag(int code, bool on);
};

class OdDbFcf : public OdDbUnknownEntity, public OdDbDimStyleOverrides
{
    ODKIT_DECLARE_MEMBERS(OdDbFcf)

    // A tolerance made here: an empty frame at the origin in the
    // "Standard" style.
    OdDbFcf();

    // The frame's text with its formatting codes (group 1).
    OdString text() const;
    OdGePoint3d location() const;

    OdCmColor dimclrt() const;
    void setDimclrt(const OdCmColor& color);
    OdCmColor dimclrd() const;
    void setDimclrd(const OdCmColor& color);
    double dimtxt() const { return dimVarReal(kDimtxt); }
    void setDimtxt(double height);
    double dimscale() const { return dimVarReal(kDimscale); }
    void setDimscale(double scale);

protected:
    void overridesWillChange() override;
};

using OdDbLeaderPtr = OdSmartPtr<OdDbLeader>;
using OdDbFcfPtr = OdSmartPtr<OdDbFcf>;
