// The picture of a dimension whose file gave no block: made from its kind,
// definition points, text and style (with the dimension's own overrides),
// laid out as the dimension's block would hold it.
#include "OdDbDrawSupport.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

// Its own namespace: the kit builds in unity batches.
namespace {
namespace dimpic {
constexpr double kDimPi = 3.14159265358979323846;
constexpr double kDimTwoPi = 2.0 * kDimPi;

// The dimension variables the picture uses: their group code in a style
// (and in the "DSTYLE" overrides), their header variable and their
// defaults in imperial and in metric drawings.
struct DimVarInfo
{
    int code;
    const char* header;
    const char* imperial;
    const char* metric;
};
const DimVarInfo kDimVars[] = {
    {3, "DIMPOST", "", ""},          {40, "DIMSCALE", "1", "1"},       {41, "DIMASZ", "0.18", "2.5"},
    {42, "DIMEXO", "0.0625", "0.625"}, {44, "DIMEXE", "0.18", "1.25"},  {45, "DIMRND", "0", "0"},
    {46, "DIMDLE", "0", "0"},        {73, "DIMTIH", "1", "0"},         {74, "DIMTOH", "1", "0"},
    {75, "DIMSE1", "0", "0"},        {76, "DIMSE2", "0", "0"},         {77, "DIMTAD", "0", "1"},
    {78, "DIMZIN", "0", "8"},        {79, "DIMAZIN", "0", "0"},        {140, "DIMTXT", "0.18", "2.5"},
    {141, "DIMCEN", "0.09", "2.5"},  {142, "DIMTSZ", "0", "0"},        {144, "DIMLFAC", "1", "1"},
    {145, "DIMTVP", "0", "0"},       {147, "DIMGAP", "0.09", "0.625"}, {172, "DIMTOFL", "0", "1"},
    {173, "DIMSAH", "0", "0"},       {174, "DIMTIX", "0", "0"},        {176, "DIMCLRD", "0", "0"},
    {177, "DIMCLRE", "0", "0"},      {178, "DIMCLRT", "0", "0"},       {179, "DIMADEC", "0", "0"},
    {271, "DIMDEC", "4", "2"},       {275, "DIMAUNIT", "0", "0"},      {277, "DIMLUNIT", "2", "2"},
    {278, "DIMDSEP", "46", "44"},
    {281, "DIMSD1", "0", "0"},       {282, "DIMSD2", "0", "0"},        {340, "DIMTXSTY", "", ""},
    {342, "DIMBLK", "", ""},         {343, "DIMBLK1", "", ""},         {344, "DIMBLK2", "", ""},
};

const DimVarInfo* dimVarInfo(int code)
{
    for (const DimVarInfo& info : kDimVars)
        if (info.code == code)
            return &info;
    return nullptr;
}

QString groupText(const OdDxfGroupList& groups, int index)
{
    const std::string_view text = groups.text(index);
    return QString::fromUtf8(text.data(), int(text.size())).trimmed();
}

OdDbObjectPtr openRecord(const OdDbDatabase* db, const OdDbObjectId& tableId, const QString& name)
{
    OdDbObjectPtr table, record;
    if (!db || name.isEmpty() || tableId.openObject(table) != eOk)
        return OdDbObjectPtr();
    const auto* symbols = OdDbSymbolTable::cast(table.get());
    const OdDbObjectId id = symbols ? symbols->getAt(OdString(name)) : OdDbObjectId();
    if (id.isNull() || id.openObject(record) != eOk)
        return OdDbObjectPtr();
    return record;
}

// The variables of one dimension: its overrides, else its style's values,
// else (for a style the drawing lacks) the header's, else the defaults.
class DimVariables
{
public:
    DimVariables(const OdDbDimension& dimension, const OdDbDatabase* db) : m_db(db)
    {
        m_metric = OdDbDraw::headerInt(db, "MEASUREMENT", 0) != 0;
        QString styleName = QString(dimension.dimensionStyleName());
        if (styleName.isEmpty() && db && db->hasHeaderVar(OdString("DIMSTYLE")))
            if (OdResBufPtr value = db->headerVar(OdString("DIMSTYLE")))
                styleName = QString(value->getString());
        const OdDbObjectPtr object =
            openRecord(db, db ? db->getDimStyleTableId() : OdDbObjectId(),
                   styleName.isEmpty() ? QStringLiteral("Standard") : styleName);
        if (const auto* style = OdDbDimStyleTableRecord::cast(object.get())) {
            m_hasStyle = true;
            if (const OdDbDxfKept* kept = style->dxfKept())
                for (int i = 0; i < kept->residue.size(); ++i)
                    if (!m_given.count(kept->residue.code(i)))
                        m_given[kept->residue.code(i)] = groupText(kept->residue, i);
        }
        // Release 12 styles name their arrows in groups 5 to 7.
        for (const auto& names : {std::pair<int, int>{342, 5}, {343, 6}, {344, 7}})
            if (!m_given.count(names.first) && m_given.count(names.second))
                m_names[names.first] = m_given[names.second];
        // The overrides: "1001 ACAD", "1000 DSTYLE", "1002 {", pairs of the
        // code (1070) and its value, "1002 }".
        if (const OdDbDxfKept* kept = dimension.dxfKept()) {
            const OdDxfGroupList& x = kept->xdata;
            bool acad = false;
            for (int i = 0; i < x.size(); ++i) {
                if (x.code(i) == 1001) {
                    acad = groupText(x, i).compare(QLatin1String("ACAD"), Qt::CaseInsensitive) == 0;
                    continue;
                }
                if (!acad || x.code(i) != 1000 || groupText(x, i).compare(QLatin1String("DSTYLE"), Qt::CaseInsensitive))
                    continue;
                int at = i + 1;
                if (at < x.size() && x.code(at) == 1002)
                    ++at;
                for (; at + 1 < x.size() && x.code(at) == 1070; at += 2) {
                    const int code = groupText(x, at).toInt();
                    m_given[code] = groupText(x, at + 1);
                    m_names.erase(code);
                }
                break;
            }
        }
    }

    QString text(int code) const
    {
        const auto it = m_given.find(code);
        if (it != m_given.end())
            return it->second;
        const DimVarInfo* info = dimVarInfo(code);
        if (!info)
            return QString();
        if (!m_hasStyle && m_db && m_db->hasHeaderVar(OdString(info->header)))
            if (OdResBufPtr value = m_db->headerVar(OdString(info->header)))
                if (value->hasValue()) {
                    const int type = value->restype();
                    if (type == 1 || type == 2 || type == 3 || type == 6 || type == 7 || type == 1000 ||
                        type == 5005)
                        return QString(value->getString());
                    return QString::number(value->getDouble(), 'g', 17);
                }
        return QLatin1String(m_metric ? info->metric : info->imperial);
    }
    double real(int code) const
    {
        bool ok = false;
        const double v = text(code).toDouble(&ok);
        if (ok && std::isfinite(v))
            return v;
        const DimVarInfo* info = dimVarInfo(code);
        return info ? QString::fromLatin1(m_metric ? info->metric : info->imperial).toDouble() : 0.0;
    }
    int integer(int code) const
    {
        const double v = real(code);
        return std::fabs(v) < 1e6 ? int(std::lround(v)) : 0;
    }
    // The record that a handle code names (a text style, an arrow's block)
    // by its name; a name given where the handle belongs is taken as it is.
    QString recordName(int code) const
    {
        const auto named = m_names.find(code);
        if (named != m_names.end())
            return named->second;
        const QString value = text(code);
        if (value.isEmpty() || !m_given.count(code) || !m_db)
            return value;
        bool ok = false;
        const OdUInt64 handle = value.toULongLong(&ok, 16);
        if (!ok || handle == 0)
            return value;
        OdDbObjectPtr object;
        if (const_cast<OdDbDatabase*>(m_db)->getOdDbObjectId(OdDbHandle(handle)).openObject(object) != eOk)
            return QString();
        const auto* record = OdDbSymbolTableRecord::cast(object.get());
        return record ? QString(record->getName()) : QString();
    }

private:
    const OdDbDatabase* m_db;
    bool m_metric = false;
    bool m_hasStyle = false;
    std::map<int, QString> m_given;
    std::map<int, QString> m_names;
};

OdGeVector3d unit(double angle) { return OdGeVector3d(std::cos(angle), std::sin(angle), 0.0); }

// The angle turned to read from left to right (within (-90°, 90°]).
double readable(double angle)
{
    angle = std::remainder(angle, kDimTwoPi);
    if (angle > kDimPi / 2.0 + 1e-9)
        angle -= kDimPi;
    else if (angle <= -kDimPi / 2.0 + 1e-9)
        angle += kDimPi;
    return angle;
}

// The angle from `from` counter-clockwise to `to`, in [0, 2π).
double ccwSpan(double from, double to)
{
    double span = std::fmod(to - from, kDimTwoPi);
    if (span < 0.0)
        span += kDimTwoPi;
    return span;
}

// The number with `places` decimals (0 to 8), its zeros suppressed as
// `zeros` says (4 leading, 8 trailing), with the separator.
QString formatNumber(double value, int places, int zeros, QChar separator, double round)
{
    if (round > 0.0 && std::isfinite(round))
        value = std::round(value / round) * round;
    places = std::clamp(places, 0, 8);
    QString text = QString::number(value, 'f', places);
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0.0)
        text.remove(0, 1);
    if ((zeros & 8) && text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (zeros & 4) {
        if (text.startsWith(QLatin1String("0.")))
            text.remove(0, 1);
        else if (text.startsWith(QLatin1String("-0.")))
            text.remove(1, 1);
    }
    text.replace(QLatin1Char('.'), separator);
    return text;
}

// The override text with the measurement: "" or "<>" the measurement, " "
// nothing, else the text with the measurement in place of "<>"; the
// codes of special characters as their characters.
QString shownText(const QString& override, const QString& measured)
{
    QString text;
    if (override.isEmpty())
        text = measured;
    else if (override == QLatin1String(" "))
        return QString();
    else {
        text = override;
        text.replace(QLatin1String("<>"), measured);
    }
    text.replace(QLatin1String("%%c"), QString(QChar(0x2205)), Qt::CaseInsensitive);
    text.replace(QLatin1String("%%d"), QString(QChar(0x00B0)), Qt::CaseInsensitive);
    text.replace(QLatin1String("%%p"), QString(QChar(0x00B1)), Qt::CaseInsensitive);
    return text;
}

// Lays out the picture in the dimension's plane (2D points of its object
// coordinates at its elevation) and makes its entities.
class Picture
{
public:
    Picture(const OdGeVector3d& normal, double elevation, OdArray<OdDbEntityPtr>& out)
        : m_normal(normal), m_elevation(elevation), m_toWorld(OdGeMatrix3d::planeToWorld(normal)), m_out(out)
    {
    }
    OdGePoint3d world(const OdGePoint3d& p) const { return m_toWorld * OdGePoint3d(p.x, p.y, m_elevation); }
    const OdGeVector3d& normal() const { return m_normal; }
    void add(OdDbEntity* entity, int color)
    {
        entity->setColorIndex(OdInt16(color < 0 || color > 256 ? 0 : color));
        entity->setLineWeight(OdDb::kLnWtByBlock);
        m_out.append(OdDbEntityPtr(entity));
    }

    void line(const OdGePoint3d& a, const OdGePoint3d& b, int color)
    {
        if (a.isEqualTo(b, 1e-12))
            return;
        OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(world(a));
        line->setEndPoint(world(b));
        line->setNormal(m_normal);
        add(line.get(), color);
    }
    // Counter-clockwise from the start angle over the span (radians).
    void arc(const OdGePoint3d& center, double radius, double start, double span, int color)
    {
        if (!(radius > 0.0) || !(span > 0.0))
            return;
        OdSmartPtr<OdDbArc> arc = OdRxObjectImpl<OdDbArc>::createObject();
        arc->setCenter(world(center));
        arc->setRadius(radius);
        arc->setNormal(m_normal);
        arc->setStartAngle(start);
        arc->setEndAngle(start + span);
        add(arc.get(), color);
    }
    void circle(const OdGePoint3d& center, double radius, int color)
    {
        if (!(radius > 0.0))
            return;
        OdSmartPtr<OdDbCircle> circle = OdRxObjectImpl<OdDbCircle>::createObject();
        circle->setCenter(world(center));
        circle->setRadius(radius);
        circle->setNormal(m_normal);
        add(circle.get(), color);
    }
    // A polyline through the points with bulges and a width at each
    // vertex (start and end alike).
    void polyline(const std::vector<OdGePoint3d>& points, const std::vector<double>& bulges,
                  const std::vector<std::pair<double, double>>& widths, bool closed, int color)
    {
        OdSmartPtr<OdDbPolyline> polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
        for (size_t i = 0; i < points.size(); ++i)
            polyline->addVertexAt(unsigned(i), OdGePoint2d(points[i].x, points[i].y),
                                  i < bulges.size() ? bulges[i] : 0.0, i < widths.size() ? widths[i].first : 0.0,
                                  i < widths.size() ? widths[i].second : 0.0);
        polyline->setClosed(closed);
        polyline->setNormal(m_normal);
        polyline->setElevation(m_elevation);
        add(polyline.get(), color);
    }
    // The text centred on the point, along the angle; its box's width and
    // height (as drawn) answered through the pointers.
    void text(const QString& content, const OdGePoint3d& middle, double angle, double height, const QString& style,
              int color)
    {
        OdSmartPtr<OdDbMText> text = makeText(content, middle, angle, height, style);
        add(text.get(), color);
    }
    // The width of the text as drawn with that style and height.
    double textWidth(const QString& content, double height, const QString& style, const OdDbDatabase* db) const
    {
        if (content.isEmpty())
            return 0.0;
        OdSmartPtr<OdDbMText> text = makeText(content, OdGePoint3d(), 0.0, height, style);
        text->setNormal(OdGeVector3d::kZAxis);
        text->setDirection(OdGeVector3d::kXAxis);
        text->setLocation(OdGePoint3d());
        const OdGeExtents3d box = OdDbDraw::drawnExtents(text.get(), const_cast<OdDbDatabase*>(db));
        if (!box.isValidExtents())
            return content.size() * height * 0.8;
        return box.maxPoint().x - box.minPoint().x;
    }

private:
    OdSmartPtr<OdDbMText> makeText(const QString& content, const OdGePoint3d& middle, double angle, double height,
                                   const QString& style) const
    {
        OdSmartPtr<OdDbMText> text = OdRxObjectImpl<OdDbMText>::createObject();
        text->setContents(OdString(content));
        text->setLocation(world(middle));
        text->setTextHeight(height);
        text->setAttachment(5);
        text->setNormal(m_normal);
        text->setDirection(m_toWorld * unit(angle));
        if (!style.isEmpty())
            text->setTextStyleName(OdString(style));
        return text;
    }

    OdGeVector3d m_normal;
    double m_elevation;
    OdGeMatrix3d m_toWorld;
    OdArray<OdDbEntityPtr>& m_out;
};

// An arrow drawn from a block of the drawing: the block, scaled by the
// arrow's size and turned to its angle, at its tip.
class ArrowBlock : public OdDbEntity
{
public:
    void set(const OdDbObjectId& block, const OdGeMatrix3d& transform)
    {
        m_block = block;
        m_transform = transform;
    }
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override
    {
        OdDbObjectPtr object;
        if (m_block.isErased() || m_block.openObject(object) != eOk)
            return true;
        if (const auto* block = OdDbBlockTableRecord::cast(object.get())) {
            worldDraw->geometry().pushModelTransform(m_transform);
            worldDraw->geometry().draw(block);
            worldDraw->geometry().popModelTransform();
        }
        return true;
    }

private:
    OdDbObjectId m_block;
    OdGeMatrix3d m_transform;
};

// The arrow at the tip, pointing along the angle (the body behind the
// tip), `size` long: the drawing's block of its name when it has one with
// entities (the standard arrows' blocks included, as drawings carry them),
// else the standard arrow of that name, else a closed filled one.
void drawArrow(Picture& picture, const QString& blockName, const OdGePoint3d& tip, double angle, double size,
               int color, const OdDbDatabase* db)
{
    if (!(size > 0.0))
        return;
    if (!blockName.isEmpty()) {
        const OdDbObjectPtr object = openRecord(db, db ? db->getBlockTableId() : OdDbObjectId(), blockName);
        const auto* block = OdDbBlockTableRecord::cast(object.get());
        if (block && block->entityCount() > 0) {
            OdSmartPtr<ArrowBlock> arrow = OdRxObjectImpl<ArrowBlock>::createObject();
            arrow->set(block->objectId(), OdGeMatrix3d::translation(picture.world(tip).asVector()) *
                                             OdGeMatrix3d::planeToWorld(picture.normal()) *
                                             OdGeMatrix3d::rotation(angle, OdGeVector3d::kZAxis) *
                                             OdGeMatrix3d::scaling(size));
            picture.add(arrow.get(), color);
            return;
        }
    }
    QString name = blockName.toUpper();
    if (name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);
    const OdGeVector3d along = unit(angle), side = unit(angle + kDimPi / 2.0);
    const auto at = [&](double x, double y) { return tip + along * (x * size) + side * (y * size); };
    // Half the width of the closed arrows (an opening of about 19°).
    const double h = std::sin(18.924644 * kDimPi / 360.0);
    if (name == QLatin1String("NONE"))
        return;
    if (name == QLatin1String("OBLIQUE") || name == QLatin1String("ARCHTICK")) {
        const double w = name == QLatin1String("ARCHTICK") ? 0.15 * size : 0.0;
        picture.polyline({at(-0.5, -0.5), at(0.5, 0.5)}, {}, {{w, w}, {w, w}}, false, color);
        return;
    }
    if (name == QLatin1String("DOT") || name == QLatin1String("DOTSMALL")) {
        // A ring as wide as its hole is small: a filled disc of half the
        // size (a quarter for the small one).
        const double r = name == QLatin1String("DOT") ? 0.25 : 0.0625;
        if (name == QLatin1String("DOT"))
            picture.line(at(-0.25, 0.0), at(-1.0, 0.0), color);
        picture.polyline({at(-r / 2.0, 0.0), at(r / 2.0, 0.0)}, {1.0, 1.0}, {{r, r}, {r, r}}, true, color);
        return;
    }
    if (name == QLatin1String("DOTBLANK") || name == QLatin1String("ORIGIN") || name == QLatin1String("ORIGIN2")) {
        picture.circle(tip, size / 2.0, color);
        if (name == QLatin1String("ORIGIN2"))
            picture.circle(tip, size / 4.0, color);
        picture.line(name == QLatin1String("ORIGIN") ? tip : at(-0.5, 0.0), at(-1.0, 0.0), color);
        return;
    }
    if (name == QLatin1String("BOXBLANK") || name == QLatin1String("BOXFILLED")) {
        if (name == QLatin1String("BOXFILLED"))
            picture.polyline({at(-0.5, 0.0), at(0.5, 0.0)}, {}, {{size, size}, {size, size}}, false, color);
        else
            picture.polyline({at(-0.5, -0.5), at(0.5, -0.5), at(0.5, 0.5), at(-0.5, 0.5)}, {}, {}, true, color);
        picture.line(at(-0.5, 0.0), at(-1.0, 0.0), color);
        return;
    }
    if (name == QLatin1String("OPEN") || name == QLatin1String("OPEN30") || name == QLatin1String("OPEN90")) {
        const double open = name == QLatin1String("OPEN30") ? std::sin(15.0 * kDimPi / 180.0)
                            : name == QLatin1String("OPEN90") ? std::sin(45.0 * kDimPi / 180.0)
                                                              : h;
        picture.polyline({at(-1.0, open), at(0.0, 0.0), at(-1.0, -open)}, {}, {}, false, color);
        picture.line(tip, at(-1.0, 0.0), color);
        return;
    }
    if (name == QLatin1String("DATUMBLANK") || name == QLatin1String("DATUMFILLED")) {
        const double d = 0.577350269;
        if (name == QLatin1String("DATUMFILLED"))
            picture.polyline({at(-1.0, 0.0), at(0.0, 0.0)}, {}, {{0.0, 2.0 * d * size}, {0.0, 0.0}}, false, color);
        else
            picture.polyline({at(0.0, d), at(0.0, -d), at(-1.0, 0.0)}, {}, {}, true, color);
        return;
    }
    if (name == QLatin1String("INTEGRAL")) {
        const double r = 0.3535534 * size;
        picture.arc(at(-0.3535534, 0.0), r, angle - kDimPi / 2.0, kDimPi / 2.0, color);
        picture.arc(at(0.3535534, 0.0), r, angle + kDimPi / 2.0, kDimPi / 2.0, color);
        return;
    }
    if (name == QLatin1String("CLOSEDBLANK") || name == QLatin1String("CLOSED")) {
        picture.polyline({at(-1.0, h), at(0.0, 0.0), at(-1.0, -h)}, {}, {}, true, color);
        if (name == QLatin1String("CLOSED"))
            picture.line(tip, at(-1.0, 0.0), color);
        return;
    }
    // Closed filled, the default (and what other names draw): a segment
    // from the body's width to none at the tip.
    picture.polyline({at(-1.0, 0.0), tip}, {}, {{2.0 * h * size, 0.0}, {0.0, 0.0}}, false, color);
}

// What the layout of every kind shares.
struct Layout
{
    const OdDbDatabase* db = nullptr;
    double asz = 0.0, exo = 0.0, exe = 0.0, gap = 0.0, dle = 0.0, tsz = 0.0, cen = 0.0, textHeight = 0.0;
    int tad = 0, clrd = 0, clre = 0, clrt = 0;
    bool tih = false, toh = false, tix = false, tofl = false, se1 = false, se2 = false, sd1 = false, sd2 = false;
    double tvp = 0.0;
    QString blk1, blk2, style, text;
    double textWidth = 0.0;
    bool userText = false;
    OdGePoint3d textPoint;

    // The distance of the text's middle from the dimension line, on its
    // upper side: above it (DIMTAD 1 to 3), below it (4), or on it, moved
    // by DIMTVP (0).
    double textLift() const
    {
        if (tad == 0)
            return textHeight * tvp;
        return tad == 4 ? -(textHeight / 2.0 + gap) : textHeight / 2.0 + gap;
    }
    // The arrows, or the ticks that take their place.
    void arrow(Picture& picture, const OdGePoint3d& tip, double angle, bool second) const
    {
        if (tsz > 0.0)
            drawArrow(picture, QStringLiteral("_OBLIQUE"), tip, angle, 2.0 * tsz, clrd, db);
        else
            drawArrow(picture, second ? blk2 : blk1, tip, angle, asz, clrd, db);
    }
    bool ticks() const
    {
        const auto tick = [](const QString& n) {
            const QString u = n.toUpper();
            return u.endsWith(QLatin1String("OBLIQUE")) || u.endsWith(QLatin1String("ARCHTICK")) ||
                   u.endsWith(QLatin1String("INTEGRAL")) || u.endsWith(QLatin1String("NONE"));
        };
        return tsz > 0.0 || (tick(blk1) && tick(blk2));
    }
};

// A line from a to b broken where it passes the text box (a rectangle
// about its middle along the angle, the gap around it).
void lineAroundText(Picture& picture, const OdGePoint3d& a, const OdGePoint3d& b, const Layout& l,
                    const OdGePoint3d& middle, double textAngle, int color)
{
    if (l.text.isEmpty() || l.tad != 0) {
        picture.line(a, b, color);
        return;
    }
    // The part of the segment inside the box, by clipping in the box's axes.
    const OdGeVector3d u = unit(textAngle), v = unit(textAngle + kDimPi / 2.0);
    const double hw = l.textWidth / 2.0 + l.gap, hh = l.textHeight / 2.0 + l.gap;
    const OdGeVector3d d = b - a, r = a - middle;
    double t0 = 0.0, t1 = 1.0;
    for (const auto& axis : {std::make_pair(u, hw), std::make_pair(v, hh)}) {
        const double p = d.dotProduct(axis.first), q = r.dotProduct(axis.first);
        if (std::fabs(p) < 1e-15) {
            if (std::fabs(q) > axis.second)
                t0 = 1.0, t1 = 0.0;
            continue;
        }
        double e0 = (-axis.second - q) / p, e1 = (axis.second - q) / p;
        if (e0 > e1)
            std::swap(e0, e1);
        t0 = std::max(t0, e0);
        t1 = std::min(t1, e1);
    }
    if (!(t1 > t0)) {
        picture.line(a, b, color);
        return;
    }
    picture.line(a, a + d * t0, color);
    picture.line(a + d * t1, b, color);
}

OdGePoint3d intersectLines(const OdGePoint3d& p, const OdGeVector3d& u, const OdGePoint3d& q, const OdGeVector3d& v,
                           bool& ok)
{
    const double det = u.x * v.y - u.y * v.x;
    ok = std::fabs(det) > 1e-12;
    if (!ok)
        return p;
    const double t = ((q.x - p.x) * v.y - (q.y - p.y) * v.x) / det;
    return p + u * t;
}

// An angular dimension's arc: about the vertex, from the start angle
// counter-clockwise over the span, through the location point; the legs
// (the segments given, on the rays of the arc's ends) in the order of its
// ends. Of the four sectors between the two lines the one holding the
// location point is measured. `points` are the groups 10, 13, 14, 15 and
// 16 in the dimension's plane.
struct AngleSector
{
    OdGePoint3d vertex;
    double start = 0.0, span = 0.0, radius = 0.0;
    OdGePoint3d legs[2][2];
};

bool angleSector(bool threePoint, const OdGePoint3d& p10, const OdGePoint3d& p13, const OdGePoint3d& p14,
                 const OdGePoint3d& p15, const OdGePoint3d& p16, AngleSector& out)
{
    OdGePoint3d through, legs[2][2];
    if (threePoint) {
        out.vertex = p15;
        legs[0][0] = legs[0][1] = p13;
        legs[1][0] = legs[1][1] = p14;
        through = p10;
    } else {
        // The lines 10-15 and 14-13, meeting at the vertex.
        bool ok = false;
        legs[0][0] = p10;
        legs[0][1] = p15;
        legs[1][0] = p14;
        legs[1][1] = p13;
        out.vertex = intersectLines(p10, p15 - p10, p14, p13 - p14, ok);
        if (!ok)
            return false;
        through = p16;
    }
    const OdGePoint3d& v = out.vertex;
    const auto farOf = [&](const OdGePoint3d leg[2]) {
        return leg[0].distanceTo(v) >= leg[1].distanceTo(v) ? leg[0] : leg[1];
    };
    const OdGePoint3d f1 = farOf(legs[0]), f2 = farOf(legs[1]);
    if (f1.isEqualTo(v, 0.0) || f2.isEqualTo(v, 0.0))
        return false;
    const double a1 = std::atan2(f1.y - v.y, f1.x - v.x);
    const double a2 = std::atan2(f2.y - v.y, f2.x - v.x);
    const double at = std::atan2(through.y - v.y, through.x - v.x);
    const double bounds[4] = {a1, a2, a1 + kDimPi, a2 + kDimPi};
    int first = 0;
    for (int i = 0; i < 4; ++i)
        if (ccwSpan(bounds[i], at) <= ccwSpan(bounds[i], bounds[(i + 1) % 4])) {
            first = i;
            break;
        }
    out.start = bounds[first];
    out.span = ccwSpan(bounds[first], bounds[(first + 1) % 4]);
    out.radius = v.distanceTo(through);
    for (int k = 0; k < 2; ++k) {
        out.legs[0][k] = legs[first % 2][k];
        out.legs[1][k] = legs[(first + 1) % 2][k];
    }
    return std::isfinite(out.start) && out.span > 0.0;
}

// Rotated, horizontal, vertical and aligned dimensions.
void layoutLinear(Picture& picture, Layout& l, const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& onLine,
                  double angle, double extensionAngle)
{
    const OdGeVector3d dir = unit(angle), ext = unit(extensionAngle);
    bool ok1 = false, ok2 = false;
    const OdGePoint3d q1 = intersectLines(onLine, dir, p1, ext, ok1);
    const OdGePoint3d q2 = intersectLines(onLine, dir, p2, ext, ok2);
    if (!ok1 || !ok2)
        return;
    const double length = q1.distanceTo(q2);
    const OdGeVector3d along = length > 0.0 ? (q2 - q1) / length : dir;
    const double textAngle = readable(std::atan2(along.y, along.x));
    const OdGeVector3d up = unit(textAngle + kDimPi / 2.0);
    const bool ticks = l.ticks();
    // Fits: the arrows with a gap, and the text between the arrows.
    const bool arrowsOutside = !ticks && 2.0 * l.asz + l.gap > length;
    const bool wide = !l.text.isEmpty() && l.textWidth + (l.tad == 0 ? 2.0 * l.asz : 0.0) > length;
    const bool textOutside = wide && !l.tix && !l.userText;
    // Extension lines from their points (less the offset) to past the
    // dimension line.
    const auto extension = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
        const double d = from.distanceTo(to);
        const OdGeVector3d u = d > 0.0 ? (to - from) / d : ext;
        if (d + l.exe > l.exo)
            picture.line(from + u * l.exo, to + u * l.exe, l.clre);
    };
    if (!l.se1)
        extension(p1, q1);
    if (!l.se2)
        extension(p2, q2);
    // The text.
    double rotation = textAngle;
    OdGePoint3d middle = q1 + (q2 - q1) / 2.0;
    if (l.userText)
        middle = l.textPoint;
    else if (textOutside)
        middle += up * (l.exe + l.gap + l.textHeight / 2.0);
    else
        middle += up * l.textLift();
    if ((textOutside && l.toh) || (!textOutside && !l.userText && l.tih))
        rotation = 0.0;
    // The dimension line with its arrows (outside: pointing in, the line
    // reaching past them).
    const OdGeVector3d back = -along;
    OdGePoint3d a = q1, b = q2;
    if (ticks) {
        a = q1 + back * l.dle;
        b = q2 + along * l.dle;
    } else if (arrowsOutside) {
        a = q1 + back * (2.0 * l.asz);
        b = q2 + along * (2.0 * l.asz);
    }
    const OdGePoint3d centre = q1 + (q2 - q1) / 2.0;
    if (!l.sd1 && !l.sd2) {
        lineAroundText(picture, a, b, l, middle, rotation, l.clrd);
    } else {
        // Its halves, one of them suppressed.
        if (!l.sd1)
            lineAroundText(picture, a, centre, l, middle, rotation, l.clrd);
        if (!l.sd2)
            lineAroundText(picture, centre, b, l, middle, rotation, l.clrd);
    }
    const double angleOut = std::atan2(along.y, along.x);
    if (!l.sd1)
        l.arrow(picture, q1, arrowsOutside ? angleOut : angleOut + kDimPi, false);
    if (!l.sd2)
        l.arrow(picture, q2, arrowsOutside ? angleOut + kDimPi : angleOut, true);
    if (!l.text.isEmpty())
        picture.text(l.text, middle, rotation, l.textHeight, l.style, l.clrt);
}

// Angular dimensions: the arc about the vertex through the location
// point, between the two rays; the extension lines from the legs (the
// segments given, each on its ray) to the arc.
void layoutAngular(Picture& picture, Layout& l, const AngleSector& sector)
{
    const OdGePoint3d& vertex = sector.vertex;
    const double start = sector.start, span = sector.span, radius = sector.radius;
    const auto& legs = sector.legs;
    const double ends[2] = {start, start + span};
    for (int side = 0; side < 2; ++side) {
        if (side == 0 ? l.se1 : l.se2)
            continue;
        const OdGeVector3d ray = unit(ends[side]);
        double lo = std::numeric_limits<double>::max(), hi = -lo;
        for (int k = 0; k < 2; ++k) {
            const double t = (legs[side][k] - vertex).dotProduct(ray);
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
        if (radius > hi + l.exo)
            picture.line(vertex + ray * (hi + l.exo), vertex + ray * (radius + l.exe), l.clre);
        else if (radius < lo - l.exo)
            picture.line(vertex + ray * (lo - l.exo), vertex + ray * std::max(0.0, radius - l.exe), l.clre);
    }
    // The text across the arc's middle.
    const double mid = start + span / 2.0;
    const double textAngle = readable(mid - kDimPi / 2.0);
    const OdGeVector3d outward = unit(mid);
    // Lifted away from the vertex when the text reads outward, else toward it.
    const double lift = unit(textAngle + kDimPi / 2.0).dotProduct(outward) >= 0.0 ? l.textLift() : -l.textLift();
    OdGePoint3d middle = l.userText ? l.textPoint : vertex + outward * (radius + lift);
    // The arrows go outside when the arc cannot hold them (and the text
    // that sits on it).
    const double arcLength = radius * span;
    const bool arrowsOutside =
        l.tsz <= 0.0 && 2.0 * l.asz + l.gap + (l.tad == 0 ? l.textWidth + 2.0 * l.gap : 0.0) > arcLength;
    // The arc, with a gap for text on it.
    if (!l.text.isEmpty() && l.tad == 0 && !l.userText && radius > 0.0) {
        const double half = std::min(span / 2.0, (l.textWidth / 2.0 + l.gap) / radius);
        picture.arc(vertex, radius, start, span / 2.0 - half, l.clrd);
        picture.arc(vertex, radius, mid + half, span / 2.0 - half, l.clrd);
    } else {
        picture.arc(vertex, radius, start, span, l.clrd);
    }
    // Arrows along the tangents at the ends.
    const double tangentStart = start - kDimPi / 2.0, tangentEnd = start + span + kDimPi / 2.0;
    const OdGePoint3d a = vertex + unit(start) * radius, b = vertex + unit(start + span) * radius;
    if (arrowsOutside && radius > 0.0) {
        const double reach = 2.0 * l.asz / radius;
        picture.arc(vertex, radius, start - reach, reach, l.clrd);
        picture.arc(vertex, radius, start + span, reach, l.clrd);
    }
    l.arrow(picture, a, arrowsOutside ? tangentStart + kDimPi : tangentStart, false);
    l.arrow(picture, b, arrowsOutside ? tangentEnd + kDimPi : tangentEnd, true);
    if (!l.text.isEmpty())
        picture.text(l.text, middle, l.userText && l.toh ? 0.0 : textAngle, l.textHeight, l.style, l.clrt);
}

// Radius and diameter dimensions: the line from the centre (or the far
// point) to the point on the curve, the arrow there, the text outside
// along the line (or where the file puts it).
void layoutRadial(Picture& picture, Layout& l, const OdGePoint3d& centre, const OdGePoint3d& onCurve,
                  const OdGePoint3d* opposite)
{
    const double radius = centre.distanceTo(onCurve);
    if (!(radius > 0.0))
        return;
    OdGeVector3d u = (onCurve - centre) / radius;
    OdGePoint3d point = onCurve;
    if (l.userText && !opposite) {
        // The line points at the text.
        const OdGeVector3d toText = l.textPoint - centre;
        if (toText.length() > 0.0) {
            u = toText / toText.length();
            point = centre + u * radius;
        }
    }
    const double angle = std::atan2(u.y, u.x);
    const double textAngle = readable(angle);
    const OdGeVector3d up = unit(textAngle + kDimPi / 2.0);
    const bool inside = l.userText ? l.textPoint.distanceTo(centre) < radius : l.tix;
    OdGePoint3d middle;
    if (l.userText)
        middle = l.textPoint;
    else if (inside)
        middle = centre + u * ((radius - l.asz) / 2.0) + up * l.textLift();
    else
        middle = point + u * (l.textWidth / 2.0 + l.asz + l.gap) + up * l.textLift();
    const double rotation = (inside ? l.tih : l.toh) ? 0.0 : textAngle;
    if (inside) {
        // The arrow points out at the curve, the line comes from the centre
        // (the far point of a diameter).
        const OdGePoint3d from = opposite ? *opposite : centre;
        lineAroundText(picture, from, point, l, middle, rotation, l.clrd);
        l.arrow(picture, point, angle, false);
        if (opposite)
            l.arrow(picture, *opposite, angle + kDimPi, true);
    } else {
        // Outside: the arrow points in; the line runs on under the text.
        l.arrow(picture, point, angle + kDimPi, false);
        const double reach = l.userText ? std::max(0.0, (middle - point).dotProduct(u))
                                        : l.asz + l.gap + l.textWidth;
        if (reach > 0.0)
            picture.line(point, point + u * reach, l.clrd);
        if (opposite) {
            picture.line(*opposite, point, l.clrd);
            l.arrow(picture, *opposite, angle + kDimPi, true);
        } else if (l.tofl) {
            picture.line(centre, point, l.clrd);
        } else if (l.cen != 0.0) {
            // The centre mark.
            const double c = std::fabs(l.cen);
            picture.line(centre + OdGeVector3d(-c, 0.0, 0.0), centre + OdGeVector3d(c, 0.0, 0.0), l.clrd);
            picture.line(centre + OdGeVector3d(0.0, -c, 0.0), centre + OdGeVector3d(0.0, c, 0.0), l.clrd);
        }
    }
    if (!l.text.isEmpty())
        picture.text(l.text, middle, rotation, l.textHeight, l.style, l.clrt);
}

// Ordinate dimensions: the leader from the feature to its end with a jog
// where they do not line up, the text beyond its end.
void layoutOrdinate(Picture& picture, Layout& l, const OdGePoint3d& feature, const OdGePoint3d& leaderEnd, bool xType)
{
    // The leader runs across the measured axis: up or down for X, left or
    // right for Y.
    const OdGeVector3d leader = leaderEnd - feature;
    OdGeVector3d direction = xType ? OdGeVector3d(0.0, leader.y >= 0.0 ? 1.0 : -1.0, 0.0)
                                   : OdGeVector3d(leader.x >= 0.0 ? 1.0 : -1.0, 0.0, 0.0);
    const double leg = 2.0 * l.asz;
    const double d0 = std::fabs(leader.dotProduct(direction)) - 2.0 * leg;
    const OdGePoint3d start0 = feature + direction * l.exo;
    const OdGePoint3d end0 = feature + direction * std::max(leg, d0);
    const OdGePoint3d start1 = leaderEnd - direction * leg;
    OdGePoint3d end1 = leaderEnd;
    if (l.tad != 0)
        end1 += direction * l.textWidth;
    picture.line(start0, end0, l.clre);
    picture.line(end0, start1, l.clre);
    picture.line(start1, end1, l.clre);
    if (l.text.isEmpty())
        return;
    const double rotation = xType ? kDimPi / 2.0 : 0.0;
    const OdGeVector3d shift = xType ? OdGeVector3d(-1.0, 0.0, 0.0) : OdGeVector3d(0.0, 1.0, 0.0);
    const OdGePoint3d middle =
        l.userText ? l.textPoint : leaderEnd + direction * (l.textWidth / 2.0) + shift * l.textLift();
    picture.text(l.text, middle, readable(rotation), l.textHeight, l.style, l.clrt);
}
} // namespace dimpic
} // namespace

OdString OdDbDimension::computedText(const OdDbDatabase* database) const
{
    using namespace dimpic;
    const OdDbDatabase* db = database ? database : this->database();
    const DimVariables vars(*this, db);
    const OdGeVector3d normal = OdDbDraw::usableNormal(m_normal);
    const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
    const auto p = [&](const OdGePoint3d& world) { return toPlane * world; };
    const int type = m_type & 0x0F;
    double value = 0.0;
    bool angular = false;
    QString prefix;
    switch (type) {
    case 0:
    case 1: {
        const OdGePoint3d a = p(m_points[0]), b = p(m_points[1]);
        if (type == 0) {
            value = std::fabs((b - a).dotProduct(unit(m_angle * kDimPi / 180.0)));
        } else {
            value = a.distanceTo(b);
        }
        break;
    }
    case 2:
    case 5: {
        AngleSector sector;
        if (!angleSector(type == 5, p(m_defPoint), p(m_points[0]), p(m_points[1]), p(m_points[2]), p(m_points[3]),
                         sector))
            return OdString();
        angular = true;
        value = sector.span;
        break;
    }
    case 3:
        prefix = QString(QChar(0x2205));
        value = p(m_points[2]).distanceTo(p(m_defPoint));
        break;
    case 4:
        prefix = QStringLiteral("R");
        value = p(m_points[2]).distanceTo(p(m_defPoint));
        break;
    case 6: {
        const OdGePoint3d origin = p(m_defPoint), feature = p(m_points[0]);
        value = std::fabs((m_type & 64) ? feature.x - origin.x : feature.y - origin.y);
        break;
    }
    default: return OdString();
    }
    if (!std::isfinite(value))
        return OdString();
    QString measured;
    const QChar separator = QChar(ushort(std::clamp(vars.integer(278), 32, 0xFFFD)));
    if (angular) {
        const int units = vars.integer(275);
        const int places = vars.integer(179);
        const int zeros = (vars.integer(79) & 1 ? 4 : 0) | (vars.integer(79) & 2 ? 8 : 0);
        const double degrees = value * 180.0 / kDimPi;
        if (units == 1) {
            // Degrees, minutes and seconds.
            const double total = std::round(degrees * 3600.0);
            const int d = int(total / 3600.0), m = int(std::fmod(total, 3600.0) / 60.0), s = int(std::fmod(total, 60.0));
            measured = QString::number(d) + QChar(0x00B0);
            if (places > 0)
                measured += QString::number(m) + QLatin1Char('\'');
            if (places > 2)
                measured += QString::number(s) + QLatin1Char('"');
        } else if (units == 2) {
            measured = formatNumber(value * 200.0 / kDimPi, places, zeros, separator, 0.0) + QLatin1Char('g');
        } else if (units == 3) {
            measured = formatNumber(value, places, zeros, separator, 0.0) + QLatin1Char('r');
        } else {
            measured = formatNumber(degrees, places, zeros, separator, 0.0) + QChar(0x00B0);
        }
    } else {
        const double lfac = vars.real(144);
        const double scaled = value * (std::isfinite(lfac) && lfac != 0.0 ? std::fabs(lfac) : 1.0);
        measured = prefix + formatNumber(scaled, vars.integer(271), vars.integer(78), separator, vars.real(45));
        const QString post = vars.text(3);
        if (!post.isEmpty())
            measured = post.contains(QLatin1String("<>")) ? QString(post).replace(QLatin1String("<>"), measured)
                                                          : measured + post;
    }
    return OdString(shownText(QString(m_text), measured));
}

OdArray<OdDbEntityPtr> OdDbDimension::computedPicture(const OdDbDatabase* database) const
{
    using namespace dimpic;
    OdArray<OdDbEntityPtr> out;
    const OdDbDatabase* db = database ? database : this->database();
    for (const OdGePoint3d& q : m_points)
        if (!OdDbDraw::finite(q))
            return out;
    if (!OdDbDraw::finite(m_defPoint) || !OdDbDraw::finite(m_textPosition))
        return out;
    // The points each kind is made of.
    const int kind = m_type & 0x0F;
    static const std::vector<int> kNeeded[7] = {{13, 14}, {13, 14}, {13, 14, 15, 16}, {15}, {15}, {13, 14, 15}, {13, 14}};
    if (kind > 6 || !std::all_of(kNeeded[kind].begin(), kNeeded[kind].end(), [this](int code) { return hasPoint(code); })) {
        OdDbDraw::logOnce("a dimension without its block or its definition points draws nothing");
        return out;
    }
    const DimVariables vars(*this, db);
    double scale = std::fabs(vars.real(40));
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    Layout l;
    l.db = db;
    l.asz = std::fabs(vars.real(41)) * scale;
    l.exo = vars.real(42) * scale;
    l.exe = vars.real(44) * scale;
    l.gap = std::fabs(vars.real(147)) * scale;
    l.dle = vars.real(46) * scale;
    l.tsz = vars.real(142) * scale;
    l.cen = vars.real(141) * scale;
    l.tvp = vars.real(145);
    l.tad = vars.integer(77);
    l.clrd = vars.integer(176);
    l.clre = vars.integer(177);
    l.clrt = vars.integer(178);
    l.tih = vars.integer(73) != 0;
    l.toh = vars.integer(74) != 0;
    l.tix = vars.integer(174) != 0;
    l.tofl = vars.integer(172) != 0;
    l.se1 = vars.integer(75) != 0;
    l.se2 = vars.integer(76) != 0;
    l.sd1 = vars.integer(281) != 0;
    l.sd2 = vars.integer(282) != 0;
    const QString blk = vars.recordName(342);
    l.blk1 = blk;
    l.blk2 = blk;
    if (vars.integer(173) != 0) {
        l.blk1 = vars.recordName(343);
        l.blk2 = vars.recordName(344);
    }
    // The text: its style's fixed height, else DIMTXT.
    l.style = vars.recordName(340);
    double fixed = 0.0;
    if (const auto* record = OdDbTextStyleTableRecord::cast(
            openRecord(db, db ? db->getTextStyleTableId() : OdDbObjectId(),
                       l.style.isEmpty() ? QStringLiteral("Standard") : l.style)
                .get()))
        fixed = record->textSize();
    l.textHeight = fixed > 0.0 && std::isfinite(fixed) ? fixed : std::fabs(vars.real(140)) * scale;
    if (!(l.textHeight > 0.0))
        l.textHeight = 1.0;
    l.text = QString(computedText(db));
    if (!std::isfinite(l.asz + l.exo + l.exe + l.gap + l.dle + l.tsz + l.cen + l.tvp + l.textHeight))
        return out;

    const OdGeVector3d normal = OdDbDraw::usableNormal(m_normal);
    const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
    // Points in the dimension's plane, at the elevation of its definition
    // point; the text position is given in that plane already.
    const auto p = [&](const OdGePoint3d& world) {
        const OdGePoint3d q = toPlane * world;
        return OdGePoint3d(q.x, q.y, 0.0);
    };
    const double elevation = (toPlane * m_defPoint).z;
    Picture picture(normal, elevation, out);
    l.textWidth = picture.textWidth(l.text, l.textHeight, l.style, db);
    l.userText = (m_type & 128) != 0;
    l.textPoint = OdGePoint3d(m_textPosition.x, m_textPosition.y, 0.0);

    const int type = kind;
    switch (type) {
    case 0:
    case 1: {
        const OdGePoint3d a = p(m_points[0]), b = p(m_points[1]);
        const double angle =
            type == 0 ? m_angle * kDimPi / 180.0 : (a.isEqualTo(b, 0.0) ? 0.0 : std::atan2(b.y - a.y, b.x - a.x));
        const double oblique = m_oblique != 0.0 && std::isfinite(m_oblique) ? m_oblique * kDimPi / 180.0 : kDimPi / 2.0;
        if (!std::isfinite(angle))
            return out;
        layoutLinear(picture, l, a, b, p(m_defPoint), angle, angle + oblique);
        break;
    }
    case 2:
    case 5: {
        AngleSector sector;
        if (angleSector(type == 5, p(m_defPoint), p(m_points[0]), p(m_points[1]), p(m_points[2]), p(m_points[3]),
                        sector))
            layoutAngular(picture, l, sector);
        break;
    }
    case 3: {
        const OdGePoint3d a = p(m_points[2]), b = p(m_defPoint);
        layoutRadial(picture, l, a + (b - a) / 2.0, a, &b);
        break;
    }
    case 4: layoutRadial(picture, l, p(m_defPoint), p(m_points[2]), nullptr); break;
    case 6: layoutOrdinate(picture, l, p(m_points[0]), p(m_points[1]), (m_type & 64) != 0); break;
    default: break;
    }
    return out;
}

// The value in effect of one variable of a dimension (see
// OdDbDimensionVars.cpp): its override, its style's, the header's or the
// default, as text; a record's name for a handle code when `recordName`.
OdString odDbDimensionVariableText(const OdDbDimension& dimension, int code, bool recordName)
{
    const dimpic::DimVariables variables(dimension, dimension.database());
    return OdString(recordName ? variables.recordName(code) : variables.text(code));
}
