/*
 * Keeps a multileader as a flat list of drawing-file groups and works out its plane, content, box
 * and style settings from that list. A walk over the groups tells each caller which nested part a
 * group stands in, since the same code means different things in different parts. An entity read
 * from a file has its groups patched in place, so what is not understood here is kept; one made in
 * code has its list rebuilt from the members. Reading the groups resets the members first, so
 * members and groups must be changed together. Settings are also remembered in a map, which a
 * rebuild writes back over the defaults.
 */
#include "OdDbMLeader.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbDxfFiler.h"
#include "OdDxfCodec.h"
#include "OdError.h"
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

ODKIT_DEFINE_MEMBERS(OdDbMLeader, OdDbEntity, nullptr)

namespace {
// Where a group of the multileader's own subclass stands: the common
// part, the groups of the subclass, the content data ("300
// CONTEXT_DATA{" … "301 }"), one of its leaders ("302 LEADER{" … "303 }")
// or one of a leader's lines ("304 LEADER_LINE{" … "305 }").
enum class MLeaderZone
{
    kEntity,
    kOwn,
    kContext,
    kLeader,
    kLine,
};

// Leading spaces are skipped and only the start is compared, so "  LEADER{" matches "LEADER{" and
// anything after the brace is ignored. A text shorter than the name simply does not match.
bool mleaderOpens(std::string_view text, const char* name)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text.substr(0, std::char_traits<char>::length(name)) == name;
}

// Calls visit(index, zone) for every group before the extended data.
template <class Visit>
void mleaderWalk(const OdDxfGroupList& groups, Visit visit)
{
    // Groups before the first subclass marker count as the common part, which no lookup here asks
    // for.
    MLeaderZone zone = MLeaderZone::kEntity;
    bool inApp = false;
    for (int i = 0; i < groups.size(); ++i) {
        const int code = groups.code(i);
        const std::string_view text = groups.text(i);
        // Extended data starts at code 1000. Stopping here keeps its values from being taken for
        // settings or moved as points.
        if (code >= 1000)
            return;
        // A 102 group whose text starts with "{" opens an application's block, and a 102 with
        // other text closes it. Nothing between them is visited, so an application's own 340 or 10
        // cannot be mistaken for a multileader's.
        if (code == 102) {
            inApp = !text.empty() && text.front() == '{';
            continue;
        }
        if (inApp)
            continue;
        if (code == 100) {
            // Any other subclass marker goes back to kEntity, even from inside the content data,
            // so an unclosed brace group does not run on into the next subclass.
            zone = text == "AcDbMLeader" ? MLeaderZone::kOwn : MLeaderZone::kEntity;
            continue;
        }
        // Groups that open or close a part are consumed with "continue" and are not visited; the
        // rest reach visit() with the zone they stand in. The zone decides the meaning: a 304
        // directly in the content data is its text and is visited, while a 304 "LEADER_LINE{"
        // within a leader opens a line.
        switch (zone) {
        case MLeaderZone::kOwn:
            if (code == 300 && mleaderOpens(text, "CONTEXT_DATA{")) {
                zone = MLeaderZone::kContext;
                continue;
            }
            break;
        case MLeaderZone::kContext:
            // A closing group is known by its code alone; its text is not checked. The same holds
            // for 303 and 305 below.
            if (code == 301) {
                zone = MLeaderZone::kOwn;
                continue;
            }
            if (code == 302 && mleaderOpens(text, "LEADER{")) {
                zone = MLeaderZone::kLeader;
                continue;
            }
            break;
        case MLeaderZone::kLeader:
            if (code == 303) {
                zone = MLeaderZone::kContext;
                continue;
            }
            if (code == 304 && mleaderOpens(text, "LEADER_LINE{")) {
                zone = MLeaderZone::kLine;
                continue;
            }
            break;
        case MLeaderZone::kLine:
            if (code == 305) {
                zone = MLeaderZone::kLeader;
                continue;
            }
            break;
        case MLeaderZone::kEntity:
            break;
        }
        visit(i, zone);
    }
}

OdInt64 mleaderInteger(std::string_view text)
{
    // Text that is not a number gives 0, so flags read this way are off when malformed.
    // settingInteger instead tells a bad number from a zero.
    return QByteArray(text.data(), int(text.size())).trimmed().toLongLong();
}

// The point whose x the group at index holds (y and z in the groups of
// code + 10 and + 20 right after it).
OdGePoint3d mleaderPoint(const OdDxfGroupList& groups, int index)
{
    // A missing y or z stays 0, and no later group is taken in its place. For code 110 the
    // neighbours must be 120 and 130, directly following in that order.
    OdGePoint3d point(odDxfGroupReal(groups.text(index)), 0.0, 0.0);
    const int code = groups.code(index);
    if (index + 1 < groups.size() && groups.code(index + 1) == code + 10)
        point.y = odDxfGroupReal(groups.text(index + 1));
    if (index + 2 < groups.size() && groups.code(index + 2) == code + 20)
        point.z = odDxfGroupReal(groups.text(index + 2));
    return point;
}

OdGeVector3d mleaderVector(const OdDxfGroupList& groups, int index)
{
    return mleaderPoint(groups, index).asVector();
}

OdGePoint3d mleaderAsPoint(const OdGeVector3d& v) { return OdGePoint3d(v.x, v.y, v.z); }

void mleaderAppendPoint(OdDxfGroupList& groups, int code, const OdGePoint3d& point)
{
    // The three groups must stay adjacent and in this order, because mleaderPoint and patchPoint
    // look for y and z only in the next two places.
    groups.append(code, odDxfGroupRealText(point.x));
    groups.append(code + 10, odDxfGroupRealText(point.y));
    groups.append(code + 20, odDxfGroupRealText(point.z));
}

// The lines of a text without its formatting codes ("\P" ends a line).
QStringList mleaderPlainLines(const QString& contents)
{
    // Line ends are turned first, so that the pattern only has codes to drop. It removes codes
    // with an argument up to their semicolon, then one-letter switches and braces:
    // "{\H2.5;Top}\PBase" gives the two lines "Top" and "Base". An empty text gives one empty
    // line, so the line count is at least 1.
    QString text = contents;
    text.replace(QLatin1String("\\P"), QLatin1String("\n"));
    static const QRegularExpression codes(QStringLiteral("\\\\[ACcFfHhQTWp][^;]*;|\\\\[LlOoKkN~]|[{}]"));
    text.remove(codes);
    return text.split(QLatin1Char('\n'));
}
} // namespace

OdDbMLeader::OdDbMLeader()
{
    m_dxfName = OdString("MULTILEADER");
    makeGroups();
}

void OdDbMLeader::setContentType(ContentType type)
{
    // The member is set before the groups because makeGroups writes group 172 from it. The patch
    // is tried only for an entity that was read.
    assertWriteEnabled();
    m_contentType = type;
    if (!m_read || !patchGroup(172, false, std::to_string(int(type))))
        makeGroups();
}

void OdDbMLeader::setTextAttachmentDirection(int direction)
{
    // Checked before anything is touched, so a refused value leaves the entity as it was.
    if (direction != 0 && direction != 1)
        throw OdError(eInvalidInput, OdString("A text attaches horizontally (0) or vertically (1)"));
    assertWriteEnabled();
    m_textAttachmentDirection = direction;
    if (!m_read)
        makeGroups();
    else
        patchGroup(271, false, std::to_string(direction));
}

void OdDbMLeader::setPlane(const OdGePlane& plane)
{
    assertWriteEnabled();
    m_plane = plane;
    // A made entity has no file groups to preserve, so the whole list is built again from the new
    // plane; a text frame on it is then measured along the new axes.
    if (!m_read) {
        makeGroups();
        return;
    }
    OdGePoint3d origin;
    OdGeVector3d u, v;
    plane.getCoordSystem(origin, u, v);
    patchPoint(110, true, origin);
    patchPoint(111, true, mleaderAsPoint(u));
    patchPoint(112, true, mleaderAsPoint(v));
    // The axes just written already carry the orientation. A reversed flag left at 1 would make
    // readGroups turn v over and flip the normal the next time the groups are read.
    patchGroup(297, true, "0");
}

void OdDbMLeader::setContentGeomExtents(const OdGeExtents3d& extents)
{
    assertWriteEnabled();
    // The box is kept as given and takes precedence in getContentGeomExtents over one worked out
    // from the content.
    m_contentExtents = extents;
    if (!m_read) {
        makeGroups();
        return;
    }
    if (!m_text.present || !extents.isValidExtents())
        return;
    // The text's frame: its top-left corner and size along the plane's axes.
    OdGePoint3d origin;
    OdGeVector3d u, v;
    m_plane.getCoordSystem(origin, u, v);
    const OdGeVector3d diagonal = extents.maxPoint() - extents.minPoint();
    // Frame sizes are stored before scaling, since textBox multiplies them by the scale again.
    // With a scale of 2, a box 10 wide is written as 5 and measured as 10. A scale that is not
    // positive counts as 1 in both places.
    const double scale = m_scale > 0.0 ? m_scale : 1.0;
    // Going up from the lowest corner by the diagonal's share along v gives the top-left one. With
    // u along X and v along Y, a box from (0,0,0) to (10,4,0) has v·diagonal = 4 and the location
    // (0,4,0).
    patchPoint(12, true, extents.minPoint() + v * v.dotProduct(diagonal));
    patchGroup(43, true, odDxfGroupRealText(std::fabs(u.dotProduct(diagonal)) / scale));
    patchGroup(44, true, odDxfGroupRealText(std::fabs(v.dotProduct(diagonal)) / scale));
    // Alignment 1 makes textBox measure to the right from the location, which is what a top-left
    // corner needs.
    patchGroup(171, true, "1");
    // The patches change only the groups, so the members that textBox reads are brought to the
    // same values here.
    m_text.location = extents.minPoint() + v * v.dotProduct(diagonal);
    m_text.width = std::fabs(u.dotProduct(diagonal)) / scale;
    m_text.definedHeight = std::fabs(v.dotProduct(diagonal)) / scale;
    m_text.alignment = 1;
}

OdResult OdDbMLeader::getContentGeomExtents(OdGeExtents3d& extents) const
{
    // Without content there is no box, even when one was set earlier. The caller's extents are
    // written only on success.
    if (m_contentType == kNoneContent)
        return eNotApplicable;
    OdGeExtents3d box;
    // A box that was set wins; otherwise a text or block is measured from its members, and any
    // other content type fails. readGroups clears the set box, so after a read or an undo the
    // content is measured.
    if (m_contentExtents.isValidExtents())
        box = m_contentExtents;
    else if (m_contentType == kMTextContent ? !textBox(box) : m_contentType == kBlockContent ? !blockBox(box) : true)
        return eNotApplicable;
    extents = box;
    return eOk;
}

OdResult OdDbMLeader::transformBy(const OdGeMatrix3d& matrix)
{
    // Only a pure move is accepted. Each entry apart from the three offsets in the last column
    // must be within 1e-12 of the identity, the bottom row included, and all sixteen must be
    // finite. This is settled before the entity is opened for change, so a refusal alters nothing.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const double value = matrix(row, column);
            if (!std::isfinite(value) || (!(column == 3 && row < 3) && std::fabs(value - (row == column ? 1.0 : 0.0)) > 1e-12))
                return eNotApplicable;
        }
    const OdGeVector3d offset(matrix(0, 3), matrix(1, 3), matrix(2, 3));
    assertWriteEnabled();
    // A made entity is moved through its plane and box, from which makeGroups derives the frame's
    // location and origin. Shifting the groups alone would be lost at the next rebuild.
    if (!m_read) {
        OdGePoint3d origin;
        OdGeVector3d u, v;
        m_plane.getCoordSystem(origin, u, v);
        m_plane = OdGePlane(origin + offset, u, v);
        if (m_contentExtents.isValidExtents())
            m_contentExtents = OdGeExtents3d(m_contentExtents.minPoint() + offset, m_contentExtents.maxPoint() + offset);
        makeGroups();
        return eOk;
    }
    // The points among the groups: the content's base point, text location,
    // block position and plane origin; each leader's last point and break
    // points; each leader line's vertices and break points; and the
    // translation of the block content's matrix (the 4th, 8th and 12th of
    // its sixteen 47 groups). Directions, normals and scales stay.
    std::vector<int> points;
    // Both lists are gathered in one walk and the groups are changed only after it has ended.
    std::vector<int> matrix47;
    mleaderWalk(m_groups, [&](int i, MLeaderZone zone) {
        const int code = m_groups.code(i);
        switch (zone) {
        case MLeaderZone::kContext:
            if (code == 10 || code == 12 || code == 15 || code == 110)
                points.push_back(i);
            else if (code == 47)
                matrix47.push_back(i);
            break;
        case MLeaderZone::kLeader:
            if (code == 10 || code == 12 || code == 13)
                points.push_back(i);
            break;
        case MLeaderZone::kLine:
            if (code == 10 || code == 11 || code == 12)
                points.push_back(i);
            break;
        default: break;
        }
    });
    graphicsChanged();
    for (const int i : points)
        odDxfShiftGroupPoint(m_groups, i, offset);
    // The matrix is moved only when all sixteen entries are there, since the places would mean
    // nothing otherwise. The entries at 3, 7 and 11 hold the translation by rows: an offset of
    // (5,0,2) adds 5, 0 and 2 to them.
    if (matrix47.size() == 16)
        for (int k = 0; k < 3; ++k) {
            const int i = matrix47[size_t(4 * k + 3)];
            m_groups.replace(i, odDxfGroupRealText(odDxfGroupReal(m_groups.text(i)) + (k == 0 ? offset.x : k == 1 ? offset.y : offset.z)));
        }
    if (m_contentExtents.isValidExtents())
        m_contentExtents = OdGeExtents3d(m_contentExtents.minPoint() + offset, m_contentExtents.maxPoint() + offset);
    // The plane, text location and block position were changed only as groups, so the members are
    // taken from them again.
    readGroups();
    return eOk;
}

// ---------------------------------------------------------------------------
// Files

void OdDbMLeader::dxfInFields(OdDbDxfInFiler* filer)
{
    dxfInRaw(filer, this);
    // From here on the setters patch single groups instead of rebuilding the list, which would
    // drop the leaders and anything else the file gave.
    m_read = true;
    readGroups();
}

void OdDbMLeader::readGroups()
{
    // The groups (a file's, or an undo's) give every setting again.
    m_settings.clear();
    // Everything goes back to its default first, so a group absent from the list does not leave a
    // value from the previous state.
    m_contentType = kNoneContent;
    m_textAttachmentDirection = 0;
    m_contentExtents = OdGeExtents3d();
    m_scale = 1.0;
    m_text = TextContent();
    m_block = BlockContent();
    // The plane's parts are collected during the walk and joined after it, so their order among
    // the groups does not matter.
    OdGePoint3d origin;
    OdGeVector3d u(1.0, 0.0, 0.0), v(0.0, 1.0, 0.0);
    bool reversed = false;
    const OdDxfGroupList& g = m_groups;
    mleaderWalk(g, [&](int i, MLeaderZone zone) {
        const int code = g.code(i);
        const std::string_view text = g.text(i);
        if (zone == MLeaderZone::kOwn && code == 172) {
            const OdInt64 type = mleaderInteger(text);
            // A type outside 0 to 3 is taken as no content rather than cast to a value the
            // enumeration does not have.
            m_contentType = type >= 0 && type <= 3 ? ContentType(type) : kNoneContent;
            return;
        }
        if (zone == MLeaderZone::kOwn && code == 271) {
            m_textAttachmentDirection = mleaderInteger(text) == 1 ? 1 : 0;
            return;
        }
        if (zone != MLeaderZone::kContext)
            return;
        switch (code) {
        case 40: m_scale = odDxfGroupReal(text); break;
        case 41: m_text.height = odDxfGroupReal(text); break;
        case 290: m_text.present = mleaderInteger(text) != 0; break;
        case 296: m_block.present = mleaderInteger(text) != 0; break;
        case 304: m_text.contents = g.string(i); break;
        case 12: m_text.location = mleaderPoint(g, i); break;
        case 13: m_text.direction = mleaderVector(g, i); break;
        case 43: m_text.width = odDxfGroupReal(text); break;
        case 44: m_text.definedHeight = odDxfGroupReal(text); break;
        case 45: m_text.spacing = odDxfGroupReal(text); break;
        case 171: m_text.alignment = int(mleaderInteger(text)); break;
        case 341: {
            // The handle is hexadecimal text: "1F" gives 31. One that cannot be read becomes 0,
            // which blockBox takes as no block.
            bool ok = false;
            const QByteArray hex = QByteArray(text.data(), int(text.size())).trimmed();
            m_block.record = hex.toULongLong(&ok, 16);
            if (!ok)
                m_block.record = 0;
            break;
        }
        case 14: m_block.normal = mleaderVector(g, i); break;
        case 15: m_block.position = mleaderPoint(g, i); break;
        case 16: m_block.scale = mleaderVector(g, i); break;
        case 46: m_block.rotation = odDxfGroupReal(text); break;
        case 110: origin = mleaderPoint(g, i); break;
        case 111: u = mleaderVector(g, i); break;
        case 112: v = mleaderVector(g, i); break;
        case 297: reversed = mleaderInteger(text) != 0; break;
        default: break;
        }
    });
    // Axes that make no plane give the world's XY plane through the origin.
    if (u.isZeroLength(1e-12) || v.isZeroLength(1e-12) || u.crossProduct(v).isZeroLength(1e-12)) {
        // Both axes are replaced together, even when only one is bad, so that they stay
        // perpendicular to each other. A zero-length axis and two parallel ones both come here.
        u = OdGeVector3d(1.0, 0.0, 0.0);
        v = OdGeVector3d(0.0, 1.0, 0.0);
    }
    // With unit axes, the dot products with a box's diagonal used elsewhere are real lengths.
    u.normalize();
    v.normalize();
    if (reversed)
        v = -v; // the normal (u × v) turns over
    m_plane = OdGePlane(origin, u, v);
}

bool OdDbMLeader::patchGroup(int code, bool inContext, const std::string& text)
{
    // Takes the first group of the code in the one zone asked for. The zone is essential as codes
    // repeat: 172 within the content data is the text's flow direction, and after it the content
    // type. Nothing is added when the group is missing; the false result tells the caller so.
    int found = -1;
    mleaderWalk(m_groups, [&](int i, MLeaderZone zone) {
        if (found < 0 && m_groups.code(i) == code
            && zone == (inContext ? MLeaderZone::kContext : MLeaderZone::kOwn))
            found = i;
    });
    if (found < 0)
        return false;
    m_groups.replace(found, text);
    return true;
}

bool OdDbMLeader::patchPoint(int code, bool inContext, const OdGePoint3d& point)
{
    int found = -1;
    mleaderWalk(m_groups, [&](int i, MLeaderZone zone) {
        if (found < 0 && m_groups.code(i) == code
            && zone == (inContext ? MLeaderZone::kContext : MLeaderZone::kOwn))
            found = i;
    });
    if (found < 0)
        return false;
    m_groups.replace(found, odDxfGroupRealText(point.x));
    // The y and z are replaced only where they follow as groups of their own. A point stored
    // without z keeps its shape, and an unrelated neighbour is not overwritten.
    if (found + 1 < m_groups.size() && m_groups.code(found + 1) == code + 10)
        m_groups.replace(found + 1, odDxfGroupRealText(point.y));
    if (found + 2 < m_groups.size() && m_groups.code(found + 2) == code + 20)
        m_groups.replace(found + 2, odDxfGroupRealText(point.z));
    return true;
}

// The groups of a multileader made in code: no leaders yet, the content
// type, the plane and, for a text content with a box, a text frame on it.
// Handles of styles are left null (readers take their defaults).
void OdDbMLeader::makeGroups()
{
    OdDxfGroupList& g = m_groups;
    g.clear();
    OdGePoint3d origin;
    OdGeVector3d u, v;
    m_plane.getCoordSystem(origin, u, v);
    const OdGeVector3d normal = u.crossProduct(v).normal();
    const bool text = m_contentType == kMTextContent;
    // Without a text box the content sits at the plane's origin with a frame of size 0, which
    // textBox reads as "no frame" and measures the text itself.
    OdGePoint3d location = origin;
    double width = 0.0, height = 0.0;
    if (text && m_contentExtents.isValidExtents()) {
        const OdGeVector3d diagonal = m_contentExtents.maxPoint() - m_contentExtents.minPoint();
        width = std::fabs(u.dotProduct(diagonal));
        height = std::fabs(v.dotProduct(diagonal));
        location = m_contentExtents.minPoint() + v * v.dotProduct(diagonal);
    }
    // The text is as high as its box: a box 4 high gives a text height of 4. Without a box it is
    // 1, as textBox refuses a height of 0.
    const double textHeight = height > 0.0 ? height : 1.0;
    g.append(100, "AcDbEntity");
    g.append(8, "0");
    g.append(100, "AcDbMLeader");
    g.append(270, "2");
    // The groups from here to the 301 belong to the content data and those after it to the
    // multileader itself. Codes such as 41, 170 to 176 and 290 occur in both, so moving a line
    // across the 301 changes what it sets.
    g.append(300, "CONTEXT_DATA{");
    g.append(40, "1.0");
    mleaderAppendPoint(g, 10, location);
    g.append(41, odDxfGroupRealText(textHeight));
    g.append(140, "1.0");
    g.append(145, "0.0");
    g.append(174, "1");
    g.append(175, "1");
    g.append(176, "0");
    g.append(177, "0");
    g.append(290, text ? "1" : "0");
    // These groups exist only for a text content, so a setting that lives among them, such as the
    // flow direction, has no group to patch for other contents.
    if (text) {
        g.append(304, "");
        mleaderAppendPoint(g, 11, mleaderAsPoint(normal));
        g.append(340, "0");
        mleaderAppendPoint(g, 12, location);
        mleaderAppendPoint(g, 13, mleaderAsPoint(u));
        g.append(42, "0.0");
        g.append(43, odDxfGroupRealText(width));
        g.append(44, odDxfGroupRealText(height));
        g.append(45, "1.0");
        g.append(170, "1");
        g.append(90, "-1056964608");
        g.append(171, "1");
        g.append(172, "1");
        g.append(91, "-939524096");
        g.append(141, "1.5");
        g.append(92, "0");
        g.append(291, "0");
        g.append(292, "0");
        g.append(173, "0");
        g.append(293, "0");
        g.append(142, "0.0");
        g.append(143, "0.0");
        g.append(294, "0");
        g.append(295, "1");
    }
    g.append(296, "0");
    mleaderAppendPoint(g, 110, origin);
    mleaderAppendPoint(g, 111, mleaderAsPoint(u));
    mleaderAppendPoint(g, 112, mleaderAsPoint(v));
    g.append(297, "0");
    g.append(272, "9");
    g.append(273, "9");
    g.append(301, "}");
    g.append(340, "0");
    g.append(90, "0");
    g.append(170, "1");
    g.append(91, "-1056964608");
    g.append(341, "0");
    g.append(171, "-2");
    g.append(290, "1");
    g.append(291, "1");
    g.append(41, "0.0");
    g.append(342, "0");
    g.append(42, "1.0");
    // This 172 stands after the content data and gives the content type, unlike the 172 in the
    // text part above.
    g.append(172, std::to_string(int(m_contentType)));
    g.append(343, "0");
    g.append(173, "1");
    g.append(95, "1");
    g.append(174, "1");
    g.append(175, "0");
    g.append(92, "-1056964608");
    g.append(292, "0");
    g.append(93, "-1056964608");
    mleaderAppendPoint(g, 10, OdGePoint3d(1.0, 1.0, 1.0));
    g.append(43, "0.0");
    g.append(176, "0");
    g.append(293, "0");
    g.append(294, "0");
    g.append(178, "0");
    g.append(179, "1");
    g.append(45, "1.0");
    g.append(271, std::to_string(m_textAttachmentDirection));
    g.append(272, "9");
    g.append(273, "9");
    g.append(295, "0");
    // Read back as a file would give them (a box made here stays the one set).
    m_text.present = text;
    // The members get the values just written, without a call to readGroups, which would clear the
    // settings still needed below as well as the box and plane.
    m_text.location = location;
    m_text.direction = u;
    m_text.height = textHeight;
    m_text.width = width;
    m_text.definedHeight = height;
    m_text.alignment = 1;
    m_scale = 1.0;
    // The list now holds defaults, so each setting made earlier is written over its default.
    // Without this, changing the plane after the arrow size would undo the arrow size. A setting
    // whose group is not in this list stays in the map for a later rebuild.
    for (const auto& [place, value] : m_settings)
        patchGroup(place.first, place.second, value);
}

// ---------------------------------------------------------------------------
// The content's box

bool OdDbMLeader::textBox(OdGeExtents3d& box) const
{
    // The comparison is written as a negation so that a height that is not a number fails too.
    if (!m_text.present || !(m_text.height > 0.0))
        return false;
    const double scale = m_scale > 0.0 ? m_scale : 1.0;
    const double spacing = m_text.spacing > 0.0 ? m_text.spacing : 1.0;
    // The width: the frame's when it has one, else the longest line with
    // characters as wide as the text is high; the height: the frame's, else
    // the lines at the usual spacing of 5/3 of the text height.
    const QStringList lines = mleaderPlainLines(m_text.contents);
    int longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, int(line.size()));
    // With a text height of 2 and a longest line of 5 characters, the estimated width is 10. Only
    // the frame's own sizes are multiplied by the scale; the text height is used as it stands.
    const double width = m_text.width > 0.0 ? m_text.width * scale : longest * m_text.height;
    // Two lines of height 3 at spacing 1 give 3 * (1 + 5/3) = 8, and a single line gives just the
    // text height.
    const double height = m_text.definedHeight > 0.0
                              ? m_text.definedHeight * scale
                              : m_text.height * (1.0 + (lines.size() - 1) * spacing * 5.0 / 3.0);
    if (!(width > 0.0) || !(height > 0.0))
        return false;
    const OdGeVector3d normal = m_plane.normal();
    // The part of the direction along the normal is taken away so that the text lies in the plane.
    // If nothing is left, because the direction was along the normal or zero, the plane's first
    // axis is used.
    OdGeVector3d x = m_text.direction - normal * m_text.direction.dotProduct(normal);
    if (x.isZeroLength(1e-12)) {
        OdGePoint3d origin;
        OdGeVector3d v;
        m_plane.getCoordSystem(origin, x, v);
    }
    x.normalize();
    // This axis points up the text, so the corners below go down from the location with a negative
    // height.
    const OdGeVector3d y = normal.crossProduct(x).normal();
    // The location is the top of the text, at its left, centre or right.
    const double left = m_text.alignment == 2 ? -width / 2.0 : m_text.alignment == 3 ? -width : 0.0;
    // A centred text 10 wide spans -5 to 5 along x. The box is aligned to the world's axes, so for
    // turned text it is larger than the frame itself.
    box = OdGeExtents3d();
    for (const double dx : {left, left + width})
        for (const double dy : {0.0, -height})
            box.addPoint(m_text.location + x * dx + y * dy);
    return box.isValidExtents();
}

bool OdDbMLeader::blockBox(OdGeExtents3d& box) const
{
    OdDbDatabase* db = database();
    // The block is stored as a handle number and found through the database each time, so an
    // entity outside a database has no box for its block content.
    if (!m_block.present || !m_block.record || !db)
        return false;
    const OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(m_block.record));
    // The smart pointer must live as long as the plain pointer taken from it below. A null or
    // erroneous object and one that is not a block record both end as a null block.
    OdDbObjectPtr object = id.isNull() ? OdDbObjectPtr() : id.openObject();
    const auto* block = dynamic_cast<const OdDbBlockTableRecord*>(object.get());
    if (!block)
        return false;
    OdGeExtents3d inBlock;
    // Entities that give no extents are passed over; the box fails only when not one of them has
    // any.
    for (const OdDbObjectId& entityId : block->entityIds()) {
        OdDbObjectPtr opened = entityId.openObject();
        const auto* entity = dynamic_cast<const OdDbEntity*>(opened.get());
        OdGeExtents3d one;
        if (entity && entity->getGeomExtents(one) == eOk && one.isValidExtents())
            inBlock.addExt(one);
    }
    if (!inBlock.isValidExtents())
        return false;
    // Block coordinates from its base point, scaled, turned in the plane of
    // the content's normal and moved to the content's position.
    const OdGeVector3d normal = m_block.normal.isZeroLength(1e-12) ? OdGeVector3d(0.0, 0.0, 1.0) : m_block.normal.normal();
    // The rotation is in radians within the plane of the normal. With the normal along Z and a
    // rotation of pi/2, x becomes (0,1,0) and y, as normal × x, becomes (-1,0,0).
    const OdGeVector3d x =
        OdGeMatrix3d::planeToWorld(normal) * OdGeVector3d(std::cos(m_block.rotation), std::sin(m_block.rotation), 0.0);
    const OdGeVector3d y = normal.crossProduct(x);
    const OdGePoint3d base = block->origin();
    box = OdGeExtents3d();
    // All eight corners are placed, because a rotation or a negative scale can make any of them
    // the outermost. With a base x of 1 and a scale of 2, a corner at 3 lands 4 along x from the
    // position.
    for (const double px : {inBlock.minPoint().x, inBlock.maxPoint().x})
        for (const double py : {inBlock.minPoint().y, inBlock.maxPoint().y})
            for (const double pz : {inBlock.minPoint().z, inBlock.maxPoint().z})
                box.addPoint(m_block.position + x * ((px - base.x) * m_block.scale.x)
                             + y * ((py - base.y) * m_block.scale.y) + normal * ((pz - base.z) * m_block.scale.z));
    return box.isValidExtents();
}

// ---------------------------------------------------------------------------
// Settings

std::string OdDbMLeader::settingText(int code, bool inContext, const char* fallback) const
{
    // The groups are asked first, then the settings made in code, then the fallback. The map
    // answers when a setting has no group in the list, as setSetting does not add one.
    int found = -1;
    mleaderWalk(m_groups, [&](int i, MLeaderZone zone) {
        if (found < 0 && m_groups.code(i) == code
            && zone == (inContext ? MLeaderZone::kContext : MLeaderZone::kOwn))
            found = i;
    });
    if (found >= 0) {
        const std::string_view text = m_groups.text(found);
        return std::string(text.data(), text.size());
    }
    const auto set = m_settings.find({code, inContext});
    return set != m_settings.end() ? set->second : std::string(fallback);
}

double OdDbMLeader::settingReal(int code, bool inContext, double fallback) const
{
    const std::string text = settingText(code, inContext, "");
    // An empty text stands for "not set" here, so an empty group gives the fallback as a missing
    // one does.
    if (text.empty())
        return fallback;
    const double value = odDxfGroupReal(text);
    return std::isfinite(value) ? value : fallback;
}

OdInt64 OdDbMLeader::settingInteger(int code, bool inContext, OdInt64 fallback) const
{
    const std::string text = settingText(code, inContext, "");
    if (text.empty())
        return fallback;
    bool ok = false;
    // A text that is not a whole number gives the fallback rather than 0, which would be a valid
    // choice for many settings.
    const OdInt64 value = QByteArray::fromStdString(text).trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

OdDbObjectId OdDbMLeader::settingId(int code) const
{
    OdDbDatabase* db = database();
    bool ok = false;
    // The handle is read as hexadecimal. Zero, an unreadable text or an entity without a database
    // gives a null id.
    const OdUInt64 handle = QByteArray::fromStdString(settingText(code, false, "0")).trimmed().toULongLong(&ok, 16);
    return db && ok && handle ? db->getOdDbObjectId(OdDbHandle(handle)) : OdDbObjectId();
}

void OdDbMLeader::setSetting(int code, bool inContext, const std::string& text)
{
    assertWriteEnabled();
    // The value goes into the map even when the group is patched, since makeGroups needs it to
    // restore the setting. The patch's result can be ignored: without a group, settingText finds
    // the value in the map.
    m_settings[{code, inContext}] = text;
    patchGroup(code, inContext, text);
}

namespace {
std::string mleaderRealText(double value)
{
    // Refused on writing, because settingReal would answer such a value with its fallback and the
    // setting would seem to be lost.
    if (!std::isfinite(value))
        throw OdError(eInvalidInput, OdString("A multileader setting takes a finite number"));
    return odDxfGroupRealText(value);
}

std::string mleaderHandleText(const OdDbObjectId& id)
{
    // A null id is written as "0", which settingId reads back as null.
    return id.isNull() ? std::string("0") : QString(id.getHandle().ascii()).toStdString();
}

// The groups of a side's attachment: within the content data and after it.
bool mleaderSideCodes(OdDbMLeaderStyle::LeaderDirectionType side, int& inContext, int& own)
{
    // Each side has one group in each of the two places: the left side uses 174 within the content
    // data and 173 after it. Any other side returns false and leaves both codes untouched.
    switch (side) {
    case OdDbMLeaderStyle::kLeftLeader: inContext = 174; own = 173; return true;
    case OdDbMLeaderStyle::kRightLeader: inContext = 175; own = 95; return true;
    // The content data numbers top and bottom the other way round.
    case OdDbMLeaderStyle::kTopLeader: inContext = 272; own = 273; return true;
    case OdDbMLeaderStyle::kBottomLeader: inContext = 273; own = 272; return true;
    default: return false;
    }
}
} // namespace

// The multileader's own group is preferred, then the one in the content data, then 1.0.
double OdDbMLeader::arrowSize() const { return settingReal(42, false, settingReal(140, true, 1.0)); }

void OdDbMLeader::setArrowSize(double size)
{
    // The text is made before either group is written, so a size that is not finite throws with
    // both unchanged. Both then get the same value, whichever one a reader uses.
    const std::string text = mleaderRealText(size);
    setSetting(42, false, text);
    setSetting(140, true, text);
}

double OdDbMLeader::textHeight() const { return settingReal(41, true, m_text.height); }

void OdDbMLeader::setTextHeight(double height)
{
    if (!(height > 0.0) || !std::isfinite(height))
        throw OdError(eInvalidInput, OdString("A text height is a positive number"));
    setSetting(41, true, mleaderRealText(height));
    // textBox measures with this member and not with the setting, so it must follow the group.
    m_text.height = height;
}

OdDbObjectId OdDbMLeader::arrowSymbolId() const { return settingId(342); }
void OdDbMLeader::setArrowSymbolId(const OdDbObjectId& block) { setSetting(342, false, mleaderHandleText(block)); }

OdCmColor OdDbMLeader::leaderLineColor() const
{
    OdCmEntityColor color;
    // The colour is stored as a signed decimal of its 32 bits, and the casts bring the same bits
    // back. The default 0xC1000000 is -1056964608, the value makeGroups writes for this group.
    color.serializeIn(OdUInt32(OdInt32(settingInteger(91, false, OdInt32(0xC1000000u)))));
    return OdCmColor(color);
}

void OdDbMLeader::setLeaderLineColor(const OdCmColor& color)
{
    setSetting(91, false, std::to_string(OdInt32(color.entityColor().serializeOut())));
}

OdDbObjectId OdDbMLeader::leaderLineTypeId() const { return settingId(341); }
void OdDbMLeader::setLeaderLineTypeId(const OdDbObjectId& linetype) { setSetting(341, false, mleaderHandleText(linetype)); }

OdDbMLeaderStyle::LeaderType OdDbMLeader::leaderLineType() const
{
    const OdInt64 type = settingInteger(170, false, 1);
    // A number outside 0 to 2 is read as a straight leader, the same as when the group is missing.
    return type >= 0 && type <= 2 ? OdDbMLeaderStyle::LeaderType(type) : OdDbMLeaderStyle::kStraightLeader;
}

void OdDbMLeader::setLeaderLineType(OdDbMLeaderStyle::LeaderType type)
{
    if (type < OdDbMLeaderStyle::kInVisibleLeader || type > OdDbMLeaderStyle::kSplineLeader)
        throw OdError(eInvalidInput, OdString("A leader is invisible (0), straight (1) or a spline (2)"));
    setSetting(170, false, std::to_string(int(type)));
}

OdDbMLeaderStyle::TextAttachmentType OdDbMLeader::textAttachmentType(OdDbMLeaderStyle::LeaderDirectionType side) const
{
    int inContext = 0, own = 0;
    // A side that is none of the four is read as the left one, whereas the setter ignores it.
    if (!mleaderSideCodes(side, inContext, own))
        mleaderSideCodes(OdDbMLeaderStyle::kLeftLeader, inContext, own);
    const bool vertical = side == OdDbMLeaderStyle::kTopLeader || side == OdDbMLeaderStyle::kBottomLeader;
    // The value in the content data wins over the multileader's own. With neither, top and bottom
    // give 9 and the other sides 1.
    const OdInt64 type = settingInteger(inContext, true, settingInteger(own, false, vertical ? 9 : 1));
    return type >= 0 && type <= 10 ? OdDbMLeaderStyle::TextAttachmentType(type)
                                   : OdDbMLeaderStyle::kAttachmentMiddleOfTop;
}

void OdDbMLeader::setTextAttachmentType(OdDbMLeaderStyle::TextAttachmentType type,
                                        OdDbMLeaderStyle::LeaderDirectionType side)
{
    int inContext = 0, own = 0;
    if (!mleaderSideCodes(side, inContext, own))
        return;
    const bool vertical = side == OdDbMLeaderStyle::kTopLeader || side == OdDbMLeaderStyle::kBottomLeader;
    // Left and right take 0 to 8, top and bottom 9 and 10.
    if (vertical ? (type != OdDbMLeaderStyle::kAttachmentCenter && type != OdDbMLeaderStyle::kAttachmentLinedCenter)
                 : (type < OdDbMLeaderStyle::kAttachmentTopOfTop || type > OdDbMLeaderStyle::kAttachmentAllLine))
        throw OdError(eInvalidInput, OdString("That attachment does not fit a leader of that side"));
    const std::string text = std::to_string(int(type));
    // Both places are written, because the getter looks in the content data first and would
    // otherwise go on giving the old value.
    setSetting(inContext, true, text);
    setSetting(own, false, text);
}

OdDbMLeaderStyle::TextAlignmentType OdDbMLeader::textAlignmentType() const
{
    // This 175 stands after the content data and counts from 0. Within the content data, 175 is
    // the right side's attachment, and the alignment textBox reads is group 171, where 2 is
    // centred and 3 right.
    const OdInt64 type = settingInteger(175, false, 0);
    return type >= 0 && type <= 2 ? OdDbMLeaderStyle::TextAlignmentType(type) : OdDbMLeaderStyle::kLeftAlignment;
}

void OdDbMLeader::setTextAlignmentType(OdDbMLeaderStyle::TextAlignmentType type)
{
    if (type < OdDbMLeaderStyle::kLeftAlignment || type > OdDbMLeaderStyle::kRightAlignment)
        throw OdError(eInvalidInput, OdString("A text is aligned left (0), centred (1) or right (2)"));
    setSetting(175, false, std::to_string(int(type)));
}

bool OdDbMLeader::extendLeaderToText() const { return settingInteger(295, false, 0) != 0; }
void OdDbMLeader::setExtendLeaderToText(bool extend) { setSetting(295, false, extend ? "1" : "0"); }

OdInt16 OdDbMLeader::mtextFlowDirection() const
{
    // The flow direction belongs to the text's groups, so without a text the answer is left to
    // right whatever was set.
    if (!m_text.present)
        return 1;
    return OdInt16(settingInteger(172, true, 1));
}

OdResult OdDbMLeader::setMTextFlowDirection(OdInt16 direction)
{
    // The value is checked before the content, so a wrong direction throws even when there is no
    // text to apply it to.
    if (direction != 1 && direction != 3 && direction != 5)
        throw OdError(eInvalidInput, OdString("A text flows left to right (1), top to bottom (3) or by style (5)"));
    if (!m_text.present)
        return eNotApplicable;
    // The true picks the 172 within the content data; with false this would overwrite the content
    // type.
    setSetting(172, true, std::to_string(direction));
    return eOk;
}
