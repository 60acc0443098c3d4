// Leaders and geometric tolerances over their drawing-file groups, with
// their dimension-variable overrides in the "DSTYLE" extended data.
#include "OdDbLeader.h"
#include "OdDbDatabase.h"
#include "OdDbDimensionVars.h"
#include "OdDbSymbolTables.h"
#include "OdDxfGroups.h"
#include "OdError.h"
#include <cmath>
#include <string>

ODKIT_DEFINE_MEMBERS(OdDbLeader, OdDbUnknownEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbFcf, OdDbUnknownEntity, nullptr)

// Its own namespace: the kit builds in unity batches.
namespace OdDbLeaderLocal {
// What dimVarText falls back on for one variable: the header variable to ask, then a built-in
// value for imperial or metric drawings.
struct DimVarDefault
{
    int code;
    const char* header;
    const char* imperial;
    const char* metric;
};
// A variable that is not listed can still come from an override or the style, but has no header or
// built-in value.
const DimVarDefault kLeaderDimVars[] = {
    {OdDbDimStyleOverrides::kDimscale, "DIMSCALE", "1", "1"},
    {OdDbDimStyleOverrides::kDimasz, "DIMASZ", "0.18", "2.5"},
    {OdDbDimStyleOverrides::kDimtxt, "DIMTXT", "0.18", "2.5"},
    {OdDbDimStyleOverrides::kDimgap, "DIMGAP", "0.09", "0.625"},
    {OdDbDimStyleOverrides::kDimclrd, "DIMCLRD", "0", "0"},
    {OdDbDimStyleOverrides::kDimclrt, "DIMCLRT", "0", "0"},
    {OdDbDimStyleOverrides::kDimldrblk, "DIMLDRBLK", "", ""},
};

// Trims the padding that drawing files put around numbers, so "     1" reads like "1".
QString leaderGroupText(const OdDxfGroupList& groups, int index)
{
    const std::string_view text = groups.text(index);
    return QString::fromUtf8(text.data(), int(text.size())).trimmed();
}

// Refuses infinities and NaN before they reach the extended data. The setters call it while making
// their arguments, so nothing has changed when it throws.
std::string leaderReal(double value)
{
    if (!std::isfinite(value))
        throw OdError(eInvalidInput, OdString("A dimension variable takes a finite number"));
    return odDxfGroupRealText(value);
}

// An ACI colour as its override; true colours have none in the overrides.
std::string leaderColorText(const OdCmColor& color)
{
    switch (color.colorMethod()) {
    // 256 and 0 are the index values for by layer and by block; leaderColorOf turns them back.
    case OdCmEntityColor::kByLayer: return "256";
    case OdCmEntityColor::kByBlock: return "0";
    case OdCmEntityColor::kByACI: return std::to_string(color.colorIndex());
    default: throw OdError(eInvalidInput, OdString("A dimension colour override is an index colour"));
    }
}

// Takes any number: a negative or too large index from a file gives by layer instead of an error.
OdCmColor leaderColorOf(OdInt16 index)
{
    OdCmColor color;
    if (index == 0)
        color.setEntityColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock));
    else if (index >= 1 && index <= 255)
        color.setEntityColor(OdCmEntityColor::byACI(index));
    // 256 and anything else: by layer (the default).
    return color;
}
} // namespace OdDbLeaderLocal

using namespace OdDbLeaderLocal;

// --- overrides ---------------------------------------------------------------------------------------

bool OdDbDimStyleOverrides::hasOverride(int code) const
{
    // Looks only at the entity's own extended data; a value from the style or the header does not
    // count.
    return !OdDbDimVars::override(m_entity, code).isNull();
}

QString OdDbDimStyleOverrides::styleName() const
{
    const OdDxfGroupList& groups = m_entity.dxfGroups();
    // Codes from 1000 on are extended data, so the search for the style name ends there. An empty
    // name is passed over, and without any other the style is "Standard".
    for (int i = 0; i < groups.size() && groups.code(i) < 1000; ++i)
        if (groups.code(i) == 3) {
            const QString name = leaderGroupText(groups, i);
            if (!name.isEmpty())
                return name;
        }
    return QStringLiteral("Standard");
}

// Looks for the value from the nearest source to the farthest: the entity's override, its
// dimension style, the drawing's header, then the built-in default. An arrow size found in none of
// the first three gives "2.5" in a metric drawing and "0.18" in any other, also without a
// database.
QString OdDbDimStyleOverrides::dimVarText(int code) const
{
    if (const OdResBufPtr value = OdDbDimVars::override(m_entity, code)) {
        switch (value->restype()) {
        case 1070: return QString::number(value->getInt16());
        // 17 significant digits bring the same double back when dimVarReal parses the text.
        case 1040: return QString::number(value->getDouble(), 'g', 17);
        default: return QString(value->getString()).trimmed();
        }
    }
    OdDbDatabase* db = m_entity.database();
    const DimVarDefault* info = nullptr;
    // Searched before the style is asked, but a variable without an entry still gets the style's
    // value below.
    for (const DimVarDefault& d : kLeaderDimVars)
        if (d.code == code)
            info = &d;
    if (db) {
        OdDbObjectPtr table, record;
        if (db->getDimStyleTableId().openObject(table) == eOk)
            if (const auto* styles = OdDbSymbolTable::cast(table.get())) {
                const OdDbObjectId id = styles->getAt(OdString(styleName()));
                if (!id.isNull() && id.openObject(record) == eOk)
                    if (const auto* style = OdDbDimStyleTableRecord::cast(record.get())) {
                        const QString given = QString(style->dimVarText(code)).trimmed();
                        // A style that leaves the variable blank does not end the search; the
                        // header is asked next.
                        if (!given.isEmpty())
                            return given;
                    }
            }
        // The leader block is left out because the header value is read as a number below, while a
        // block is named by a handle.
        if (info && code != kDimldrblk && db->hasHeaderVar(OdString(info->header)))
            if (OdResBufPtr value = db->headerVar(OdString(info->header)))
                if (value->hasValue())
                    return QString::number(value->getDouble(), 'g', 17);
    }
    if (!info)
        return QString();
    bool metric = false;
    // Any value other than 0 means metric; a missing variable means imperial.
    if (db && db->hasHeaderVar(OdString("MEASUREMENT")))
        if (OdResBufPtr value = db->headerVar(OdString("MEASUREMENT")))
            metric = value->hasValue() && value->getDouble() != 0.0;
    return QLatin1String(metric ? info->metric : info->imperial);
}

// 0.0 stands for text that is empty, no number or not finite, so callers cannot tell these from a
// real zero.
double OdDbDimStyleOverrides::dimVarReal(int code) const
{
    bool ok = false;
    const double value = dimVarText(code).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

OdInt16 OdDbDimStyleOverrides::dimVarInt(int code) const
{
    // Goes through the real value because the sources may give an integer as a double. The result
    // is rounded, not cut, and a value of 32768 or more in size gives 0.
    const double value = dimVarReal(code);
    return std::fabs(value) < 32768.0 ? OdInt16(std::lround(value)) : OdInt16(0);
}

OdDbObjectId OdDbDimStyleOverrides::dimVarId(int code) const
{
    OdDbDatabase* db = m_entity.database();
    const QString text = dimVarText(code);
    if (!db || text.isEmpty())
        return OdDbObjectId();
    bool ok = false;
    // Reads the text as a hexadecimal handle: "1F" is 31. "0" and text that is not hexadecimal
    // both give a null id.
    const OdUInt64 handle = text.toULongLong(&ok, 16);
    if (ok)
        return handle ? db->getOdDbObjectId(OdDbHandle(handle)) : OdDbObjectId();
    return OdDbObjectId();
}

// The one path by which the setters of leaders and tolerances change an override. valueCode picks
// the kind stored: 1040 a real, 1070 a 16-bit integer, others the text itself, such as a handle
// under 1005.
void OdDbDimStyleOverrides::setDimVar(int code, int valueCode, const std::string& text)
{
    m_entity.assertWriteEnabled();
    OdResBufPtr value;
    switch (valueCode) {
    case 1040: value = OdResBuf::newRb(1040, odDxfGroupReal(text)); break;
    // The text must begin with a number, or stoi throws; leaderColorText gives 0 to 256 in digits.
    case 1070: value = OdResBuf::newRb(1070, OdInt16(std::stoi(text))); break;
    default: value = OdResBuf::newRb(valueCode, OdString(QString::fromStdString(text))); break;
    }
    // Told before the groups change, and after the value was made, so a text that fails to convert
    // announces nothing.
    overridesWillChange();
    OdDbDimVars::setOverride(m_entity, code, value);
}

// --- leaders -----------------------------------------------------------------------------------------

OdDbLeader::OdDbLeader() : OdDbDimStyleOverrides(static_cast<OdDbUnknownEntity&>(*this))
{
    // A new leader starts with a full set of groups, so the getters and setFlag find what they
    // look for. The overrides base is given this same object and works on its groups.
    m_dxfName = OdString("LEADER");
    OdDxfGroupList g;
    g.append(100, "AcDbEntity");
    g.append(8, "0");
    g.append(100, "AcDbLeader");
    g.append(3, "Standard");
    g.append(71, "1");
    g.append(72, "0");
    g.append(73, "3");
    g.append(74, "1");
    g.append(75, "0");
    g.append(40, "1.0");
    g.append(41, "1.0");
    // The number of vertices, which has to agree with the points added by the loop below: (0,0,0)
    // and (1,0,0).
    g.append(76, "2");
    for (const char* x : {"0.0", "1.0"}) {
        g.append(10, x);
        g.append(20, "0.0");
        g.append(30, "0.0");
    }
    g.append(210, "0.0");
    g.append(220, "0.0");
    g.append(230, "1.0");
    g.append(211, "1.0");
    g.append(221, "0.0");
    g.append(231, "0.0");
    m_groups = g;
}

// Only the value 1 means a spline; a missing group or another value means straight segments.
bool OdDbLeader::isSplined() const
{
    const int at = m_groups.find(72);
    return at >= 0 && leaderGroupText(m_groups, at).toInt() == 1;
}

bool OdDbLeader::hasArrowHead() const
{
    // Without the group: an arrowhead (as leaders are drawn).
    const int at = m_groups.find(71);
    return at < 0 || leaderGroupText(m_groups, at).toInt() != 0;
}

// Sets the group to "1" or "0", adding it when missing. The edit is made on a copy, so
// graphicsChanged is called while the leader still has its old groups.
void OdDbLeader::setFlag(int code, bool on)
{
    assertWriteEnabled();
    OdDxfGroupList groups = m_groups;
    const int at = groups.find(code);
    if (at >= 0 && at < groups.size() && groups.code(at) < 1000) {
        groups.replace(at, on ? "1" : "0");
    } else {
        // In the leader's own groups, right after its style (or marker).
        int place = groups.find(3);
        // Without a style, looks for the second 100 marker, since the first is the one of
        // AcDbEntity. If the first is missing too, find gives -1 and the search starts at 0.
        if (place < 0)
            place = groups.find(100, std::max(0, groups.find(100) + 1));
        // With the groups of a new leader the style is at index 3, so a missing flag would go in
        // at 4. With neither style nor second marker it goes to the front.
        groups.insert(place < 0 ? 0 : place + 1, code, on ? "1" : "0");
    }
    graphicsChanged();
    m_groups = groups;
}

// The four switches change a flag only; the vertices and overrides stay as they are.
void OdDbLeader::setToSplineLeader() { setFlag(72, true); }
void OdDbLeader::setToStraightLeader() { setFlag(72, false); }
void OdDbLeader::enableArrowHead() { setFlag(71, true); }
void OdDbLeader::disableArrowHead() { setFlag(71, false); }

// Called by setDimVar, as sizes, colours and the arrow block change how the leader is drawn.
void OdDbLeader::overridesWillChange() { graphicsChanged(); }

OdArray<OdGePoint3d> OdDbLeader::vertices() const
{
    OdArray<OdGePoint3d> points;
    // Each group 10 starts a vertex, in file order. Its y and z are taken only from a 20 one place
    // on and a 30 two places on; a coordinate not found there stays 0.
    for (int i = m_groups.find(10); i >= 0; i = m_groups.find(10, i + 1)) {
        OdGePoint3d p(odDxfGroupReal(m_groups.text(i)), 0.0, 0.0);
        if (i + 1 < m_groups.size() && m_groups.code(i + 1) == 20)
            p.y = odDxfGroupReal(m_groups.text(i + 1));
        if (i + 2 < m_groups.size() && m_groups.code(i + 2) == 30)
            p.z = odDxfGroupReal(m_groups.text(i + 2));
        points.append(p);
    }
    return points;
}

void OdDbLeader::setDimasz(double size) { setDimVar(kDimasz, 1040, leaderReal(size)); }
void OdDbLeader::setDimscale(double scale) { setDimVar(kDimscale, 1040, leaderReal(scale)); }
void OdDbLeader::setDimgap(double gap) { setDimVar(kDimgap, 1040, leaderReal(gap)); }

void OdDbLeader::setDimldrblk(const OdDbObjectId& block)
{
    // A null block is written as the handle "0" and does not remove the override: dimVarText finds
    // "0" and stops before the style, and dimVarId turns it into a null id.
    setDimVar(kDimldrblk, 1005, block.isNull() ? std::string("0") : QString(block.getHandle().ascii()).toStdString());
}

// An override of 1 comes back as the text "1", then the integer 1, then index colour 1. With no
// override the colour is the style's or the drawing's.
OdCmColor OdDbLeader::dimclrd() const { return leaderColorOf(dimVarInt(kDimclrd)); }
// Throws for a true colour, before the leader is touched.
void OdDbLeader::setDimclrd(const OdCmColor& color) { setDimVar(kDimclrd, 1070, leaderColorText(color)); }

// --- tolerances --------------------------------------------------------------------------------------

OdDbFcf::OdDbFcf() : OdDbDimStyleOverrides(static_cast<OdDbUnknownEntity&>(*this))
{
    // Starts with the groups that text() and location() read and a style name for the overrides,
    // at the origin.
    m_dxfName = OdString("TOLERANCE");
    OdDxfGroupList g;
    g.append(100, "AcDbEntity");
    g.append(8, "0");
    g.append(100, "AcDbFcf");
    g.append(3, "Standard");
    g.append(10, "0.0");
    g.append(20, "0.0");
    g.append(30, "0.0");
    g.append(1, "");
    g.append(210, "0.0");
    g.append(220, "0.0");
    g.append(230, "1.0");
    g.append(11, "1.0");
    g.append(21, "0.0");
    g.append(31, "0.0");
    m_groups = g;
}

// The same duty as for leaders: a changed height, scale or colour alters what is drawn.
void OdDbFcf::overridesWillChange() { graphicsChanged(); }

OdString OdDbFcf::text() const
{
    const int at = m_groups.find(1);
    return at >= 0 && m_groups.code(at) < 1000 ? m_groups.string(at) : OdString();
}

OdGePoint3d OdDbFcf::location() const
{
    // Uses the first group 10 only, as a tolerance has one insertion point; y and z follow the
    // same rule as in the leader's vertices.
    const int at = m_groups.find(10);
    if (at < 0)
        return OdGePoint3d();
    OdGePoint3d p(odDxfGroupReal(m_groups.text(at)), 0.0, 0.0);
    if (at + 1 < m_groups.size() && m_groups.code(at + 1) == 20)
        p.y = odDxfGroupReal(m_groups.text(at + 1));
    if (at + 2 < m_groups.size() && m_groups.code(at + 2) == 30)
        p.z = odDxfGroupReal(m_groups.text(at + 2));
    return p;
}

OdCmColor OdDbFcf::dimclrt() const { return leaderColorOf(dimVarInt(kDimclrt)); }
void OdDbFcf::setDimclrt(const OdCmColor& color) { setDimVar(kDimclrt, 1070, leaderColorText(color)); }
OdCmColor OdDbFcf::dimclrd() const { return leaderColorOf(dimVarInt(kDimclrd)); }
void OdDbFcf::setDimclrd(const OdCmColor& color) { setDimVar(kDimclrd, 1070, leaderColorText(color)); }
void OdDbFcf::setDimtxt(double height) { setDimVar(kDimtxt, 1040, leaderReal(height)); }
void OdDbFcf::setDimscale(double scale) { setDimVar(kDimscale, 1040, leaderReal(scale)); }
