// The C interface's operations on symbol tables and dictionaries: walking
// and searching a table gives each record's data in its table's own layout.
#include "KrHvtWrapper.h"
#include "KrAPIRecords.h"
#include "KrHvtCache.h"
#include "KrHvtTableUtils.h"
#include "OdDbDictionary.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdDbPurge.h"
#include "OdDbGroup.h"
#include "OdDbHeaderVariables.h"
#include "OdDmUtil.h"
#include "OdResBuf.h"
#include "OdError.h"

namespace krTableOps {

// A chain built record by record; a failed append leaves it empty.
class Records
{
public:
    // Releases whatever take() has not handed out, so a builder can return early without freeing
    // its chain.
    ~Records() { KrAPIReleaseW(m_head); }
    // The record points into a string that lives only until this method returns, so the append has
    // to copy the text and must not keep the pointer.
    void text(int code, const OdString& value)
    {
        const std::wstring wide = QString(value).toStdWString();
        hvt_valueW v{};
        v.rstring = const_cast<wchar_t*>(wide.c_str());
        add(code, 5005, v);
    }
    // The group code decides the width: where its result type is 5010 the full value goes into the
    // long member, otherwise it is cut to 16 bits. A reader has to choose the member by the same
    // rule, as FiledGroups::integer does.
    void integer(int code, int value)
    {
        hvt_valueW v{};
        if (KrAPIResultType(code) == 5010)
            v.rlong = value;
        else
            v.rint = std::int16_t(value);
        add(code, KrAPIResultType(code), v);
    }
    void real(int code, double value)
    {
        hvt_valueW v{};
        v.rreal = value;
        add(code, 5001, v);
    }
    // Points are filed as 5009 with three coordinates; callers with a flat point pass 0.0 for z.
    void point(int code, double x, double y, double z)
    {
        hvt_valueW v{};
        v.rpoint[0] = x;
        v.rpoint[1] = y;
        v.rpoint[2] = z;
        add(code, 5009, v);
    }
    void name(int code, const OdDbObjectId& id)
    {
        hvt_valueW v{};
        // An id that gives no name spoils the whole chain, so a caller never receives a list with
        // a name that leads nowhere.
        if (CKrAPI::GetADSName(v.rlname, id) != 5100)
            m_failed = true;
        add(code, 5006, v);
    }
    // The chain, or null when a record could not be made.
    hvt_resbufW* take()
    {
        if (m_failed)
            return nullptr;
        // The chain passes to the caller, who releases it; clearing m_head keeps the destructor
        // from releasing it as well.
        hvt_resbufW* head = m_head;
        m_head = nullptr;
        return head;
    }

private:
    // After the first failure nothing more is appended. The builders can therefore add record
    // after record without testing, and the failure shows once, as the null from take().
    void add(int code, int kind, const hvt_valueW& value)
    {
        if (!m_failed && KrAPIAppendW(&m_head, code, kind, value) != 0)
            m_failed = true;
    }
    hvt_resbufW* m_head = nullptr;
    bool m_failed = false;
};

// The dependent and resolved bits that every table's records keep.
int xrefBits(const OdDbSymbolTableRecord* record) { return record->flags() & (16 | 32); }

// Builds the list in the order 0, 2, 70, 4, 10, 1, -2, where 4 appears only with comments and 1
// only for an external reference. A layout's block gives null instead of a list.
hvt_resbufW* blockData(const OdDbBlockTableRecord* block)
{
    if (block->isLayout())
        return nullptr;
    Records out;
    out.text(0, OdString("BLOCK"));
    out.text(2, block->getName());
    // The block's own flags are its begin object's (a block made in memory
    // has none yet: the record's then).
    // Its comments and an external reference's path live there too.
    int flags = block->flags();
    OdString comments, path;
    OdDbObjectPtr begin;
    if (!block->blockBeginId().isNull() && block->blockBeginId().openObject(begin) == eOk)
        if (const auto* blockBegin = OdDbBlockBegin::cast(begin.get())) {
            flags = blockBegin->blockFlags();
            comments = blockBegin->comments();
            path = blockBegin->pathName();
        }
    // Bit 2, which says that the block has attribute definitions, is masked out and worked out
    // again from the entities below. Flags of 3 on a block without any attribute definition thus
    // come out as 1.
    flags &= (1 | 4 | 8 | 16 | 32);
    const OdArray<OdDbObjectId> entities = block->entityIds(true);
    for (const OdDbObjectId& id : entities) {
        OdDbObjectPtr entity;
        // One attribute definition settles the bit, so the search stops there. An entity that does
        // not open is passed over and does not fail the list.
        if (id.openObject(entity, OdDb::kForRead, true) == eOk && dynamic_cast<OdDbAttributeDefinition*>(entity.get())) {
            flags |= 2;
            break;
        }
    }
    out.integer(70, flags);
    if (!comments.isEmpty())
        out.text(4, comments);
    const OdGePoint3d origin = block->origin();
    out.point(10, origin.x, origin.y, origin.z);
    // Bit 4 marks an external reference; only then does the path mean anything, and it is filed
    // even when empty.
    if (flags & 4)
        out.text(1, path);
    // The -2 group is where a caller starts walking the block's contents. An empty block names its
    // end object instead, so that there is still a starting point if it has one.
    const OdDbObjectId first = entities.length() ? entities[0] : block->blockEndId();
    if (!first.isNull())
        out.name(-2, first);
    return out.take();
}

hvt_resbufW* layerData(const OdDbLayerTableRecord* layer)
{
    Records out;
    out.text(0, OdString("LAYER"));
    out.text(2, layer->getName());
    // A layer both frozen and locked gives 1 + 4 = 5; a frozen layer that depends on an external
    // reference gives 1 + 16 = 17.
    out.integer(70, (layer->isFrozen() ? 1 : 0) | (layer->isLocked() ? 4 : 0) | xrefBits(layer));
    // Being off has no bit in group 70; it shows as a negative colour, so a layer of colour 7 that
    // is off gives -7.
    out.integer(62, layer->isOff() ? -layer->colorIndex() : layer->colorIndex());
    out.text(6, layer->linetypeName());
    return out.take();
}

hvt_resbufW* linetypeData(const OdDbLinetypeTableRecord* linetype)
{
    Records out;
    out.text(0, OdString("LTYPE"));
    out.text(2, linetype->getName());
    out.integer(70, xrefBits(linetype));
    out.text(3, linetype->comments());
    out.integer(72, 65);
    // The count and the 49 groups below come from the same dash list, so a reader can rely on 73
    // to tell how many follow. A line type without dashes has 73 equal to 0 and no 49 at all.
    out.integer(73, int(linetype->dashes().length()));
    out.real(40, linetype->patternLength());
    // Only the length of each dash is given; anything else the dash carries does not appear in
    // this list.
    for (const OdDbLinetypeTableRecord::Dash& dash : linetype->dashes())
        out.real(49, dash.length);
    return out.take();
}

hvt_resbufW* styleData(const OdDbTextStyleTableRecord* style)
{
    Records out;
    out.text(0, OdString("STYLE"));
    out.text(2, style->getName());
    // The mask lets through only bits 1, 4, 16 and 32 of the record's flags, so any other bit the
    // kit keeps there stays out of the list.
    out.integer(70, style->flags() & (1 | 4 | 16 | 32));
    out.real(40, style->textSize());
    out.real(41, style->xScale());
    out.real(50, style->obliquingAngle());
    // Only bits 2 and 4, text drawn backwards and upside down, are passed on.
    out.integer(71, style->textGenerationFlags() & (2 | 4));
    out.real(42, style->priorSize());
    out.text(3, style->fileName());
    out.text(4, style->bigFontFileName());
    return out.take();
}

// Gives the origin and the x and y axes. The z axis is not listed, as it follows from the other
// two. Unlike most of the table layouts here, this one has no group 70.
hvt_resbufW* ucsData(const OdDbUCSTableRecord* ucs)
{
    Records out;
    out.text(0, OdString("UCS"));
    out.text(2, ucs->getName());
    const OdGePoint3d origin = ucs->origin();
    const OdGeVector3d x = ucs->xAxis(), y = ucs->yAxis();
    out.point(10, origin.x, origin.y, origin.z);
    out.point(11, x.x, x.y, x.z);
    out.point(12, y.x, y.y, y.z);
    // Groups 79 and 146 are constants in this layout, not values read from the record.
    out.integer(79, 0);
    out.real(146, 0.0);
    return out.take();
}

hvt_resbufW* appIdData(const OdDbSymbolTableRecord* application)
{
    Records out;
    out.text(0, OdString("APPID"));
    out.text(2, application->getName());
    out.integer(70, xrefBits(application));
    return out.take();
}

// The groups a record files (its DXF groups after its name), for the
// values the kit keeps as groups; each lookup takes the first group of the
// code, else the default.
class FiledGroups
{
public:
    // Files the whole record once and keeps the chain for the later lookups. The search starts
    // after the first group 2, so the groups up to the name cannot be mistaken for fields. If
    // there is no group 2, m_fields stays null and every lookup gives its default.
    explicit FiledGroups(const OdDbObject* record) : m_chain(KrGetEntityData(record, false))
    {
        for (const hvt_resbufW* r = m_chain; r; r = r->rbnext)
            if (r->restype == 2) {
                m_fields = r->rbnext;
                break;
            }
    }
    ~FiledGroups() { KrAPIReleaseW(m_chain); }
    // The object owns the chain; a copy would release it a second time.
    FiledGroups(const FiledGroups&) = delete;
    FiledGroups& operator=(const FiledGroups&) = delete;

    // The record returned belongs to this object's chain and must not be used after the object is
    // gone.
    const hvt_resbufW* find(int code) const
    {
        for (const hvt_resbufW* r = m_fields; r; r = r->rbnext)
            if (r->restype == code)
                return r;
        return nullptr;
    }
    // Reads the real member without looking at the type, so it may be asked only for codes that
    // file a real.
    double real(int code, double fallback) const
    {
        const hvt_resbufW* r = find(code);
        return r ? r->resval.rreal : fallback;
    }
    int integer(int code, int fallback) const
    {
        const hvt_resbufW* r = find(code);
        if (!r)
            return fallback;
        // The member has to match the one written for this code: long for result type 5010, short
        // otherwise.
        return KrAPIResultType(code) == 5010 ? int(r->resval.rlong) : int(r->resval.rint);
    }
    OdGePoint3d point(int code, const OdGePoint3d& fallback) const
    {
        const hvt_resbufW* r = find(code);
        return r ? OdGePoint3d(r->resval.rpoint[0], r->resval.rpoint[1], r->resval.rpoint[2]) : fallback;
    }
    OdDbObjectId reference(int code, OdDbDatabase* database) const
    {
        const hvt_resbufW* r = find(code);
        OdDbObjectId id;
        // The value holds an object name only for codes of result type 5006; for another code the
        // name member would read foreign bytes. A missing group or such a code gives a null id.
        if (r && r->restype != 0 && KrAPIResultType(code) == 5006)
            CKrAPI::GetObjectId(id, r->resval.rlname, database);
        return id;
    }

private:
    hvt_resbufW* m_chain = nullptr;
    const hvt_resbufW* m_fields = nullptr;
};

void pointRecord(Records& out, int code, const OdGePoint3d& p) { out.point(code, p.x, p.y, p.z); }

// The UCS groups 110, 111 and 112: the record's own, or the world's.
void ucsRecords(Records& out, const FiledGroups& groups, bool given)
{
    // Each group falls back by itself: a record that files 110 but neither axis gets its own
    // origin with the world axes (1,0,0) and (0,1,0).
    pointRecord(out, 110, given ? groups.point(110, OdGePoint3d()) : OdGePoint3d());
    pointRecord(out, 111, given ? groups.point(111, OdGePoint3d(1, 0, 0)) : OdGePoint3d(1, 0, 0));
    pointRecord(out, 112, given ? groups.point(112, OdGePoint3d(0, 1, 0)) : OdGePoint3d(0, 1, 0));
}

// Takes what the view record offers through its own methods from there, and the lens, clipping,
// twist and UCS values from the groups it files, with a default for each one that is missing.
hvt_resbufW* viewData(const OdDbViewTableRecord* view)
{
    const FiledGroups groups(view);
    Records out;
    out.text(0, OdString("VIEW"));
    out.text(2, view->getName());
    // Bit 1, the paper space mark, is kept beside the two external reference bits; other flags are
    // dropped.
    out.integer(70, (view->flags() & 1) | xrefBits(view));
    out.real(40, view->height());
    out.point(10, view->centerPoint().x, view->centerPoint().y, 0.0);
    out.real(41, view->width());
    const OdGeVector3d direction = view->viewDirection();
    out.point(11, direction.x, direction.y, direction.z);
    pointRecord(out, 12, view->target());
    out.real(42, groups.real(42, 50.0));
    out.real(43, groups.real(43, 0.0));
    out.real(44, groups.real(44, 0.0));
    out.real(50, groups.real(50, 0.0));
    out.integer(71, 0);
    // Any filed value other than 0 means the view has its own UCS. It goes out as plain 1 and also
    // decides whether the groups 110 to 112 are the view's or the world's.
    const bool ucs = groups.integer(72, 0) != 0;
    out.integer(72, ucs ? 1 : 0);
    ucsRecords(out, groups, ucs);
    if (ucs) {
        // The named UCS is filed under 345 but listed under 340, so the code changes between
        // reading and writing. No group is added when the view names none.
        const OdDbObjectId named = groups.reference(345, view->database());
        if (!named.isNull())
            out.name(340, named);
    }
    out.integer(79, 0);
    out.real(146, 0.0);
    return out.take();
}

// Combines the record's own methods with its filed groups, as viewData does, but prefers the
// values of a named UCS over the filed ones.
hvt_resbufW* viewportData(const OdDbViewportTableRecord* viewport)
{
    const FiledGroups groups(viewport);
    Records out;
    out.text(0, OdString("VPORT"));
    out.text(2, viewport->getName());
    out.integer(70, xrefBits(viewport));
    // The viewport's flat points still go out as three coordinates, with z set to 0.
    const auto flat = [&out](int code, const OdGePoint2d& p) { out.point(code, p.x, p.y, 0.0); };
    flat(10, viewport->lowerLeftCorner());
    flat(11, viewport->upperRightCorner());
    flat(12, viewport->centerPoint());
    const OdGePoint3d snapBase = groups.point(13, OdGePoint3d());
    out.point(13, snapBase.x, snapBase.y, 0.0);
    flat(14, viewport->snapIncrements());
    flat(15, viewport->gridIncrements());
    const OdGeVector3d direction = viewport->viewDirection();
    out.point(16, direction.x, direction.y, direction.z);
    pointRecord(out, 17, viewport->target());
    out.real(40, viewport->height());
    // The width is not read but derived: a height of 10 with an aspect ratio of 1.5 gives 15.
    out.real(41, viewport->height() * viewport->aspectRatio());
    out.real(42, groups.real(42, 50.0));
    out.real(43, groups.real(43, 0.0));
    out.real(44, groups.real(44, 0.0));
    out.real(50, groups.real(50, 0.0));
    out.real(51, viewport->viewTwist());
    // The view mode's bit 8 is the UCS-follow mode.
    out.integer(71, (groups.integer(71, 0) & 8) ? 1 : 0);
    out.integer(72, int(viewport->circleSides()));
    // The second argument is the value listed when the record files no such group; for 73, 74 and
    // 65 that default is not 0.
    out.integer(73, groups.integer(73, 1));
    out.integer(74, groups.integer(74, 3));
    out.integer(75, groups.integer(75, 0));
    out.integer(76, groups.integer(76, 0));
    out.integer(77, groups.integer(77, 0));
    out.integer(78, groups.integer(78, 0));
    out.integer(65, groups.integer(65, 1));
    // The named UCS's values when the viewport names one, else its own
    // (the world's when it has none).
    OdDbObjectPtr ucsObject;
    const OdDbObjectId named = groups.reference(345, viewport->database());
    // A reference that does not open, or that opens as another class, leaves ucs null, and the
    // list goes on with the viewport's own groups.
    const auto* ucs = !named.isNull() && named.openObject(ucsObject) == eOk
                          ? dynamic_cast<const OdDbUCSTableRecord*>(ucsObject.get())
                          : nullptr;
    if (ucs) {
        pointRecord(out, 110, ucs->origin());
        const OdGeVector3d x = ucs->xAxis(), y = ucs->yAxis();
        out.point(111, x.x, x.y, x.z);
        out.point(112, y.x, y.y, y.z);
    } else {
        // The presence of group 110 is the sign that the viewport has a UCS of its own.
        ucsRecords(out, groups, groups.find(110) != nullptr);
    }
    out.integer(79, groups.integer(79, 0) != 0 ? 1 : 0);
    out.real(146, groups.real(146, 0.0));
    return out.take();
}

// A dimension style: its variables in the order of the style table's
// groups; a variable the style does not set takes the drawing's value.
hvt_resbufW* dimStyleData(const OdDbDimStyleTableRecord* style)
{
    // Works through a fixed table of group codes and variable names. Every value passes through
    // text: valueOf finds it in the style, the drawing's header or the format's defaults, and the
    // loop turns it back into the type of its group code. The arrow names, the text style and the
    // fit are treated apart.
    struct Variable
    {
        int code;
        const char* name;
    };
    // The order of the rows is the order of the groups in the list, which is why 340 stands
    // between 274 and 275. Moving a row changes what callers receive.
    static const Variable variables[] = {
        {3, "DIMPOST"},    {4, "DIMAPOST"},  {5, "DIMBLK"},    {6, "DIMBLK1"},   {7, "DIMBLK2"},   {40, "DIMSCALE"},
        {41, "DIMASZ"},    {42, "DIMEXO"},   {43, "DIMDLI"},   {44, "DIMEXE"},   {45, "DIMRND"},   {46, "DIMDLE"},
        {47, "DIMTP"},     {48, "DIMTM"},    {140, "DIMTXT"},  {141, "DIMCEN"},  {142, "DIMTSZ"},  {143, "DIMALTF"},
        {144, "DIMLFAC"},  {145, "DIMTVP"},  {146, "DIMTFAC"}, {147, "DIMGAP"},  {71, "DIMTOL"},   {72, "DIMLIM"},
        {73, "DIMTIH"},    {74, "DIMTOH"},   {75, "DIMSE1"},   {76, "DIMSE2"},   {77, "DIMTAD"},   {78, "DIMZIN"},
        {170, "DIMALT"},   {171, "DIMALTD"}, {172, "DIMTOFL"}, {173, "DIMSAH"},  {174, "DIMTIX"},  {175, "DIMSOXD"},
        {176, "DIMCLRD"},  {177, "DIMCLRE"}, {178, "DIMCLRT"}, {270, "DIMUNIT"}, {271, "DIMDEC"},  {272, "DIMTDEC"},
        {273, "DIMALTU"},  {274, "DIMALTTD"}, {340, "DIMTXSTY"}, {275, "DIMAUNIT"}, {280, "DIMJUST"}, {281, "DIMSD1"},
        {282, "DIMSD2"},   {283, "DIMTOLJ"}, {284, "DIMTZIN"}, {285, "DIMALTZ"}, {286, "DIMALTTZ"}, {287, "DIMFIT"},
        {288, "DIMUPT"},
    };
    OdDbDatabase* database = style->database();
    // The value text of a variable: the style's, else the drawing's.
    const auto valueOf = [&](int code, const char* name) {
        // An empty text means the style does not set this variable. Without a database there is
        // nowhere else to look, and the empty text is the answer.
        const OdString own = style->dimVarText(code);
        if (!own.isEmpty() || !database)
            return QString(own);
        const OdResBufPtr drawing = database->findHeaderVar(OdString(name));
        if (drawing.isNull()) {
            // A header that lacks it: the format's value for the drawing's
            // measurement.
            const OdDbHeaderVariable* row = odDbHeaderVariable(OdString(name));
            if (!row)
                return QString();
            const OdResBufPtr measurement = database->findHeaderVar(OdString("MEASUREMENT"));
            // The metric default needs both a MEASUREMENT of 1 and a row that has a metric value;
            // otherwise the imperial one is used, also when the header has no MEASUREMENT.
            const bool metric = !measurement.isNull() && measurement->getInt16() == 1 && row->metric;
            return QString::fromLatin1(metric ? row->metric : row->imperial);
        }
        const int kind = KrAPIResultType(code);
        if (kind == 5001)
            return QString::number(drawing->getDouble(), 'g', 17);
        if (kind == 5003 || kind == 5010)
            return QString::number(drawing->getInt32());
        return QString(drawing->getString());
    };
    Records out;
    out.text(0, OdString("DIMSTYLE"));
    out.text(2, style->getName());
    out.integer(70, xrefBits(style));
    for (const Variable& v : variables) {
        if (v.code == 340) {
            OdDbObjectId textStyle = style->dimtxsty();
            // A style without a text style of its own is resolved by name: the value of DIMTXSTY,
            // or "Standard" when that is empty, looked up in the drawing's text style table.
            if (textStyle.isNull() && database)
                if (OdDbObjectPtr styles = database->getTextStyleTableId().openObject(); !styles.isNull())
                    if (auto* table = dynamic_cast<OdDbSymbolTable*>(styles.get()))
                        textStyle = table->getAt(OdString(valueOf(340, "DIMTXSTY").isEmpty() ? QStringLiteral("Standard")
                                                                                               : valueOf(340, "DIMTXSTY")));
            // The list needs a text style name. When even the lookup finds none there is no list
            // at all, and what was built so far is released with out.
            if (textStyle.isNull())
                return nullptr;
            out.name(340, textStyle);
            continue;
        }
        // These three do not fall back on the drawing's header as the other variables do.
        if (v.code >= 5 && v.code <= 7) {
            // The arrow's name: the style's own text, else the name of the
            // block its reference names.
            QString arrow = QString(style->dimVarText(v.code));
            if (arrow.isEmpty()) {
                const FiledGroups groups(style);
                // The reference's code is the text's code plus 337, so DIMBLK at 5 is sought at
                // 342, DIMBLK1 at 343 and DIMBLK2 at 344.
                arrow = QString(OdDmUtil::arrowName(groups.reference(337 + v.code, database)));
            }
            out.text(v.code, OdString(arrow));
            continue;
        }
        if (v.code == 287 && style->dimVarText(287).isEmpty()) {
            // The fit from the two variables that took its place: the text
            // moves (4, 5) or what fits (0 to 3).
            const int move = valueOf(279, "DIMTMOVE").toInt();
            // A DIMTMOVE of 1 gives 4 and one of 2 gives 5, whatever DIMATFIT says. With DIMTMOVE
            // 0 and DIMATFIT 3 the result is 3.
            out.integer(287, move == 1 ? 4 : move == 2 ? 5 : valueOf(289, "DIMATFIT").toInt());
            continue;
        }
        const QString text = valueOf(v.code, v.name);
        const int kind = KrAPIResultType(v.code);
        if (kind == 5001)
            out.real(v.code, text.toDouble());
        else if (kind == 5003 || kind == 5010)
            out.integer(v.code, text.toInt());
        else
            out.text(v.code, OdString(text));
    }
    return out.take();
}

// A group: its key in the group dictionary, its flags and description, and
// one entity name per member in the group's order.
hvt_resbufW* groupData(const OdDbDictionary* groups, const OdDbGroup* group)
{
    Records out;
    out.text(0, OdString("GROUP"));
    OdString key;
    // The key is found by comparing ids over the dictionary's entries. If two entries named the
    // same group, the last would win; if none does, the name stays empty.
    for (const OdDbDictionary::Entry& entry : groups->entries())
        if (entry.id == group->objectId())
            key = entry.name;
    out.text(2, key);
    out.integer(70, group->isAnonymous() ? 1 : 0);
    // The description is given twice, here under 3 and again under 300 after the selectable flag.
    out.text(3, group->description());
    out.integer(71, group->isSelectable() ? 1 : 0);
    out.text(300, group->description());
    for (const OdDbObjectId& member : group->allEntityIds())
        out.name(340, member);
    return out.take();
}

// The record opened as its table's class; a record of another class is
// the kit's class-mismatch error.
template <class Record> const Record* as(const OdDbObjectPtr& object)
{
    // A null object fails the cast too, so it raises the same error as a record of the wrong
    // class.
    const auto* record = dynamic_cast<const Record*>(object.get());
    if (!record)
        throw OdError(eNotThatKindOfClass);
    return record;
}

// The data of one record of a table, in the table's layout; the entity
// data of the record for the tables without one of their own.
hvt_resbufW* recordData(CKrAPIImpl& api, const OdDbObjectId& table, const OdDbObjectId& record)
{
    // Chooses the builder by comparing the table's id with those the database gives. A record that
    // does not open gives null, whereas one of the wrong class leaves as an OdError from as().
    OdDbDatabase* database = api.GetDatabase();
    if (!database)
        return nullptr;
    OdDbObjectPtr object;
    const bool layout = table == database->getBlockTableId() || table == database->getLayerTableId() ||
                        table == database->getLinetypeTableId() || table == database->getTextStyleTableId() ||
                        table == database->getUCSTableId() || table == database->getRegAppTableId();
    if (layout) {
        if (record.openObject(object) != eOk)
            return nullptr;
        if (table == database->getBlockTableId())
            return blockData(as<OdDbBlockTableRecord>(object));
        if (table == database->getLayerTableId())
            return layerData(as<OdDbLayerTableRecord>(object));
        if (table == database->getLinetypeTableId())
            return linetypeData(as<OdDbLinetypeTableRecord>(object));
        if (table == database->getTextStyleTableId())
            return styleData(as<OdDbTextStyleTableRecord>(object));
        if (table == database->getUCSTableId())
            return ucsData(as<OdDbUCSTableRecord>(object));
        // Only the table of registered applications is left here, since the five other tables of
        // the test above have already returned.
        return appIdData(as<OdDbSymbolTableRecord>(object));
    }
    if (table == database->getGroupDictionaryId()) {
        OdDbObjectPtr dictionary;
        // The dictionary is opened as well as the group because groupData reads the group's name
        // from the dictionary's entries.
        if (table.openObject(dictionary) != eOk || record.openObject(object) != eOk)
            return nullptr;
        return groupData(as<OdDbDictionary>(dictionary), as<OdDbGroup>(object));
    }
    if (table == database->getViewTableId() || table == database->getViewportTableId() ||
        table == database->getDimStyleTableId()) {
        if (record.openObject(object) != eOk)
            return nullptr;
        if (table == database->getViewTableId())
            return viewData(as<OdDbViewTableRecord>(object));
        if (table == database->getViewportTableId())
            return viewportData(as<OdDbViewportTableRecord>(object));
        return dimStyleData(as<OdDbDimStyleTableRecord>(object));
    }
    // Any other table or dictionary: the record's entity data.
    hvt_name name;
    // EntGet takes an object name, not an id, so the id is converted first.
    if (CKrAPI::GetADSName(name, record) != 5100)
        return nullptr;
    return api.EntGet(name, 0);
}

// The coordinate system of model space becomes the record's: its origin
// and axes, and its name, each with the header's change events, in one
// undo step.
int makeUcsCurrent(CKrAPIImpl& api, OdDbDatabase* database, const OdDbObjectId& entry)
{
    OdDbObjectPtr object;
    if (entry.openObject(object) != eOk)
        return -5001;
    const auto* ucs = as<OdDbUCSTableRecord>(object);
    // Started only after the record has opened and its class is settled, so a failed call starts
    // no undo record; the four header changes below then belong to one step.
    api.StartUndoRecord();
    const OdGeVector3d x = ucs->xAxis(), y = ucs->yAxis();
    database->setHeaderVar(OdString("UCSORG"), OdResBuf::newRb(10, ucs->origin()).get());
    // The axes are vectors, but the header buffers carry points under group 10, so each axis is
    // rewritten as a point with the same three numbers.
    database->setHeaderVar(OdString("UCSXDIR"), OdResBuf::newRb(10, OdGePoint3d(x.x, x.y, x.z)).get());
    database->setHeaderVar(OdString("UCSYDIR"), OdResBuf::newRb(10, OdGePoint3d(y.x, y.y, y.z)).get());
    database->setHeaderVar(OdString("UCSNAME"), OdResBuf::newRb(2, ucs->getName()).get());
    return 5100;
}

} // namespace krTableOps

// Runs the wide walk and converts its chain. The wide chain is released here whether or not the
// conversion worked; the narrow one goes to the caller. A null table name stays null instead of
// becoming an empty string.
hvt_resbufA* CKrAPIImpl::TblNextA(const char* table, int rewind)
{
    const std::wstring wide = KrAPIText(table).toStdWString();
    hvt_resbufW* data = TblNext(table ? wide.c_str() : nullptr, rewind);
    hvt_resbufA* narrow = data ? ConvertChainToA(data, 0) : nullptr;
    KrAPIReleaseW(data);
    return narrow;
}

// Gives the data of the next record of a walk. The position is not kept in this method but behind
// GetTableUtils, per table id, so successive calls go on where the last one stopped. Null means
// the end of the walk, a table that cannot be found, or a record whose data could not be built.
hvt_resbufW* CKrAPIImpl::TblNext(const wchar_t* table, int rewind)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !table)
        return nullptr;
    OdDbObjectId tableId;
    if (GetTableUtils().GetTableId(KrAPIText(table), tableId) != 5100)
        return nullptr;
    OdDbObjectPtr container;
    if (tableId.openObject(container) != eOk)
        return nullptr;
    // The container is opened only to learn its kind, because symbol tables and dictionaries are
    // walked by different calls. Only a positive rewind starts again from the beginning; zero and
    // negative values go on.
    const OdDbObjectId entry = dynamic_cast<OdDbSymbolTable*>(container.get())
                                   ? GetTableUtils().TableNext(tableId, rewind > 0)
                                   : GetTableUtils().DictNext(tableId, rewind > 0);
    return entry.isNull() ? nullptr : krTableOps::recordData(*this, tableId, entry);
}

hvt_resbufA* CKrAPIImpl::TblSearchA(const char* table, const char* entry, int setNext)
{
    const std::wstring wideTable = KrAPIText(table).toStdWString();
    const std::wstring wideEntry = KrAPIText(entry).toStdWString();
    hvt_resbufW* data = TblSearch(table ? wideTable.c_str() : nullptr, entry ? wideEntry.c_str() : nullptr, setNext);
    hvt_resbufA* narrow = data ? ConvertChainToA(data, 0) : nullptr;
    KrAPIReleaseW(data);
    return narrow;
}

// Finds a record by name and returns its data in the same layouts as TblNext.
hvt_resbufW* CKrAPIImpl::TblSearch(const wchar_t* table, const wchar_t* entry, int setNext)
{
    hvt_name found{0, 0};
    // Checks the arguments and the existence of the entry first, with a search that leaves the
    // position of the walk alone.
    if (TblObjName(table, entry, found) != 5100)
        return nullptr;
    OdDbObjectId tableId, entryId;
    // The second search carries setNext, so the walk is moved only after the entry is known to
    // exist.
    if (GetTableUtils().GetTableId(KrAPIText(table), tableId) != 5100 ||
        GetTableUtils().Search(tableId, KrAPIText(entry), entryId, setNext != 0) != 5100)
        return nullptr;
    return krTableOps::recordData(*this, tableId, entryId);
}

// Only the two texts need converting; the object name has the same form in both variants and is
// filled in directly by the wide method.
int CKrAPIImpl::TblObjNameA(const char* table, const char* entry, hvt_name object)
{
    const std::wstring wideTable = KrAPIText(table).toStdWString();
    const std::wstring wideEntry = KrAPIText(entry).toStdWString();
    return TblObjName(table ? wideTable.c_str() : nullptr, entry ? wideEntry.c_str() : nullptr, object);
}

// Turns a table and an entry name into an object name. A failed table lookup or search gives its
// own status back, not a uniform -5001, and a caller such as TblSearch therefore compares with
// 5100.
int CKrAPIImpl::TblObjName(const wchar_t* table, const wchar_t* entry, hvt_name object)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !table || !entry || !object)
        return -5001;
    OdDbObjectId tableId, entryId;
    int status = GetTableUtils().GetTableId(KrAPIText(table), tableId);
    if (status != 5100)
        return status;
    status = GetTableUtils().Search(tableId, KrAPIText(entry), entryId, false);
    if (status != 5100)
        return status;
    // For a block the name handed out is that of its begin object, not of the table record. The
    // comparison ignores case, so "block" is treated alike.
    if (KrAPIText(table).compare(QLatin1String("BLOCK"), Qt::CaseInsensitive) == 0) {
        OdDbObjectPtr record;
        if (entryId.openObject(record) != eOk)
            return -5001;
        // The block's begin object; a block made in memory has none: the
        // record then.
        const OdDbObjectId begin = krTableOps::as<OdDbBlockTableRecord>(record)->blockBeginId();
        return GetADSName(object, begin.isNull() ? entryId : begin);
    }
    return GetADSName(object, entryId);
}

int CKrAPIImpl::SnValidA(const char* name, int rules)
{
    const std::wstring wide = KrAPIText(name).toStdWString();
    return SnValid(name ? wide.c_str() : nullptr, rules);
}

// Only 0 and 1 are accepted as rules; any other number is refused before the name is looked at.
// The rule reaches the name check as a flag that is true for 1.
int CKrAPIImpl::SnValid(const wchar_t* name, int rules)
{
    ResetErrno();
    if (!name || (rules != 0 && rules != 1))
        return -5001;
    return odSymbolNameValid(KrAPIText(name), rules == 1) ? 5100 : -5001;
}

int CKrAPIImpl::TblMakeA(const hvt_resbufA* entry)
{
    hvt_resbufW* data = entry ? ConvertChainToW(entry, 0) : nullptr;
    // A failed conversion is answered here, as TblMake would see only a missing list. Errno is
    // reset by hand because TblMake, which otherwise does it, is not reached.
    if (entry && !data) {
        ResetErrno();
        return -5001;
    }
    const int status = TblMake(data);
    KrAPIReleaseW(data);
    return status;
}

namespace krTableOps {
// Declared ahead because TblMake needs it before its definition further down.
int groupText(const hvt_resbufW* chain, int code, QString& text);
} // namespace krTableOps

// Makes a table or dictionary entry from a list: reads the table from group 0 and the name from
// group 2, checks both, creates an empty entry, applies the list to it and audits the result. An
// entry that fails one of the last two steps is removed again, so a refused list leaves no
// half-made record under its name.
int CKrAPIImpl::TblMake(const hvt_resbufW* entry)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !entry)
        return -5001;
    QString table, name;
    int status = krTableOps::groupText(entry, 0, table);
    if (status != 5100)
        return status;
    // Upper-cased once, so that the comparisons with "BLOCK", "APPDATA" and the other names below
    // work for any spelling of the caller's.
    table = table.toUpper();
    // Blocks are made through EntMake.
    if (table == QLatin1String("BLOCK"))
        return -5001;
    OdDbObjectId tableId;
    status = GetTableUtils().GetTableId(table, tableId);
    if (status != 5100)
        return status;
    status = krTableOps::groupText(entry, 2, name);
    if (status != 5100)
        return status;
    // A name that breaks the rules has a result of its own, 5019, apart from the -5001 for a name
    // already taken.
    if (!odSymbolNameValid(name, false))
        return 5019;
    OdDbObjectId existing;
    // Success of the search is the failure here: the name is taken. Errno 126 is set so that the
    // caller can tell this from the other causes of -5001.
    if (GetTableUtils().Search(tableId, name, existing, false) == 5100) {
        SetErrno(126);
        return -5001;
    }
    // An Xrecord's data: the list without its table and key, after the
    // Xrecord's marker.
    hvt_resbufW* copy = nullptr;
    if (table == QLatin1String("APPDATA")) {
        hvt_resbufW* data = nullptr;
        // Points at the link to be filled next, at first the head itself, so each copy is appended
        // in order without walking the list.
        hvt_resbufW** tail = &data;
        bool keySkipped = false;
        for (const hvt_resbufW* r = entry; r; r = r->rbnext) {
            // Every group 0 is dropped, but only the first group 2, which is the key; a later one
            // is part of the data. A list of 0, 2, 70, 2 leaves 70, 2.
            if (r->restype == 0 || (r->restype == 2 && !keySkipped)) {
                keySkipped = keySkipped || r->restype == 2;
                continue;
            }
            hvt_resbufW* one = nullptr;
            // The copy routine takes a chain, so the record is cut loose from its successors
            // first; otherwise each pass would copy the whole rest of the list.
            hvt_resbufW single = *r;
            single.rbnext = nullptr;
            if (KrAPICopyChainW(&single, &one) != 5100) {
                KrAPIReleaseW(data);
                return -5000;
            }
            *tail = one;
            tail = &one->rbnext;
        }
        copy = KrAPIBuildList(100, L"AcDbXrecord", 0);
        if (!copy) {
            KrAPIReleaseW(data);
            return -5000;
        }
        // From here the marker heads the chain and owns the data behind it, so releasing copy
        // releases both.
        copy->rbnext = data;
    }
    // One undo step takes the new entry back.
    StartUndoRecord();
    OdDbObjectId made;
    status = GetTableUtils().CreateEntry(tableId, table, name, made);
    if (status != 5100) {
        KrAPIReleaseW(copy);
        return status;
    }
    OdDbObjectPtr object;
    if (made.openObject(object, OdDb::kForWrite) != eOk) {
        KrAPIReleaseW(copy);
        return -5001;
    }
    // Dictionary data uses the rebuilt list; every other table applies the caller's list as it
    // stands.
    status = KrApplyResBufToObject(copy ? copy : entry, object, false);
    KrAPIReleaseW(copy);
    // A record that the list leaves faulty, or that could not take the
    // list, goes again.
    bool keep = status == 5100;
    if (keep) {
        OdDbObjectPtr check;
        // Only symbol table records are audited; an entry of a dictionary is kept once the list
        // has been applied. An audit result of 0 means no faults.
        if (made.openObject(check, OdDb::kForRead) == eOk)
            if (const auto* record = dynamic_cast<const OdDbSymbolTableRecord*>(check.get()))
                keep = oddbAuditRecord(record) == 0;
    }
    if (!keep) {
        OdDbObjectPtr gone;
        if (made.openObject(gone, OdDb::kForWrite) == eOk)
            gone->erase(true);
        // These three live in dictionaries, where erasing the object does not take the key with it
        // in this code, so the entry is removed separately.
        if (table == QLatin1String("APPDATA") || table == QLatin1String("GROUP") || table == QLatin1String("LAYOUT")) {
            OdDbObjectId removed;
            GetTableUtils().RemoveEntry(tableId, name, removed);
        }
        return -5001;
    }
    return 5100;
}

int CKrAPIImpl::TblIsReferencedA(const char* table, const char* entry)
{
    const std::wstring t = KrAPIText(table).toStdWString(), e = KrAPIText(entry).toStdWString();
    return TblIsReferenced(table ? t.c_str() : nullptr, entry ? e.c_str() : nullptr);
}

// Answers 5100 when something refers to the entry and 5000 when nothing does; other results are
// errors. TblDelete relies on exactly this distinction.
int CKrAPIImpl::TblIsReferenced(const wchar_t* table, const wchar_t* entry)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !table || !entry)
        return -5001;
    const QString name = KrAPIText(table);
    if (name == QLatin1String("VPORT") || name == QLatin1String("LAYOUT"))
        return -5001;
    OdDbObjectId tableId, entryId;
    int status = GetTableUtils().GetTableId(name, tableId);
    if (status != 5100)
        return status;
    status = GetTableUtils().Search(tableId, KrAPIText(entry), entryId, false);
    if (status != 5100)
        return status;
    OdArray<OdDbObjectId> ids{entryId};
    // The purge call drops from the array the ids that are still in use. An empty array therefore
    // means the entry is referenced; nothing is erased here.
    oddbPurge(database, ids);
    return ids.empty() ? 5100 : 5000;
}

int CKrAPIImpl::TblDeleteA(const char* table, const char* entry)
{
    const std::wstring t = KrAPIText(table).toStdWString(), e = KrAPIText(entry).toStdWString();
    return TblDelete(table ? t.c_str() : nullptr, entry ? e.c_str() : nullptr);
}

// Erases an entry that nothing refers to. Unlike TblIsReferenced it gives -5001 for each failure,
// so the cause is not passed on.
int CKrAPIImpl::TblDelete(const wchar_t* table, const wchar_t* entry)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !table || !entry)
        return -5001;
    const QString name = KrAPIText(table);
    if (name == QLatin1String("VPORT") || name == QLatin1String("LAYOUT"))
        return -5001;
    OdDbObjectId tableId, entryId;
    if (GetTableUtils().GetTableId(name, tableId) != 5100)
        return -5001;
    // Only 5000 lets the deletion go on; an entry in use and a failed check are both refused.
    if (TblIsReferenced(table, entry) != 5000)
        return -5001;
    if (GetTableUtils().Search(tableId, KrAPIText(entry), entryId, false) != 5100)
        return -5001;
    // All refusals by name or by use come before this line, so they start no undo record.
    StartUndoRecord();
    OdDbObjectPtr object;
    if (entryId.openObject(object, OdDb::kForWrite) != eOk)
        return -5001;
    return object->erase(true) == eOk ? 5100 : -5001;
}

namespace krTableOps {

// The text of the first group of the code, or -5001.
int groupText(const hvt_resbufW* chain, int code, QString& text)
{
    // Only the first group of the code counts: if its text is null the answer is -5001, even when
    // a later group of the same code has one. The text member is read without a type check, so the
    // code must be one that files text.
    for (; chain; chain = chain->rbnext)
        if (chain->restype == code)
            return chain->resval.rstring ? (text = KrAPIText(chain->resval.rstring), 5100) : -5001;
    return -5001;
}

// The dictionary the name names: 5100 and its id, else -5001.
int dictionaryOf(const hvt_name name, OdDbDatabase* database, OdDbObjectId& id)
{
    if (!database || CKrAPI::GetObjectId(id, name, database) != 5100)
        return -5001;
    OdDbObjectPtr object;
    // The object is opened only to make sure it is a dictionary; the callers work on with the id.
    if (id.openObject(object) != eOk || !dynamic_cast<OdDbDictionary*>(object.get()))
        return -5001;
    return 5100;
}

// Returns the string by value. Callers keep it in a local variable while they use its c_str, and
// test the original pointer themselves so that null stays null.
std::wstring wide(const char* text) { return KrAPIText(text).toStdWString(); }

} // namespace krTableOps

int CKrAPIImpl::TblModA(const hvt_resbufA* entry)
{
    hvt_resbufW* data = entry ? ConvertChainToW(entry, 0) : nullptr;
    if (entry && !data) {
        ResetErrno();
        return -5001;
    }
    const int status = TblMod(data);
    KrAPIReleaseW(data);
    return status;
}

// Applies a list to an existing entry, found by the list's own groups 0 and 2. Nothing is created:
// an entry that is not found ends with the status of the search.
int CKrAPIImpl::TblMod(const hvt_resbufW* entry)
{
    ResetErrno();
    if (!GetDatabase() || !entry)
        return -5001;
    QString table, name;
    int status = krTableOps::groupText(entry, 0, table);
    if (status != 5100)
        return status;
    status = krTableOps::groupText(entry, 2, name);
    if (status != 5100)
        return status;
    OdDbObjectId tableId, entryId;
    status = GetTableUtils().GetTableId(table.toUpper(), tableId);
    if (status != 5100)
        return status;
    status = GetTableUtils().Search(tableId, name, entryId, false);
    if (status != 5100)
        return status;
    // Placed after the lookups, so a list naming an unknown table or entry starts no undo record.
    StartUndoRecord();
    OdDbObjectPtr record;
    if (entryId.openObject(record, OdDb::kForWrite) != eOk)
        return -5001;
    // The application's own answer: a refused list is no success.
    return KrApplyResBufToObject(entry, record, true);
}

int CKrAPIImpl::TblSetCurrentA(const char* table, const char* entry)
{
    const std::wstring t = krTableOps::wide(table), e = krTableOps::wide(entry);
    return TblSetCurrent(table ? t.c_str() : nullptr, entry ? e.c_str() : nullptr);
}

int CKrAPIImpl::TblSetCurrent(const wchar_t* table, const wchar_t* entry)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !table || !entry)
        return -5001;
    OdDbObjectId tableId, entryId;
    int status = GetTableUtils().GetTableId(KrAPIText(table), tableId);
    if (status != 5100)
        return status;
    status = GetTableUtils().Search(tableId, KrAPIText(entry), entryId, false);
    if (status != 5100)
        return status;
    // The table is recognised by its id, not by its name, so whatever spelling GetTableId accepts
    // works here. Tables without a current entry end in the -5001 below.
    if (tableId == database->getDimStyleTableId())
        database->setDIMSTYLE(entryId);
    else if (tableId == database->getLayerTableId())
        database->setCLAYER(entryId);
    else if (tableId == database->getLinetypeTableId())
        database->setCELTYPE(entryId);
    else if (tableId == database->getTextStyleTableId())
        database->setTEXTSTYLE(entryId);
    else if (tableId == database->getUCSTableId())
        return krTableOps::makeUcsCurrent(*this, database, entryId);
    else
        return -5001;
    return 5100;
}

int CKrAPIImpl::TblRenameA(const char* table, const char* oldName, const char* newName)
{
    const std::wstring t = krTableOps::wide(table), o = krTableOps::wide(oldName), n = krTableOps::wide(newName);
    return TblRename(table ? t.c_str() : nullptr, oldName ? o.c_str() : nullptr, newName ? n.c_str() : nullptr);
}

// Renames a record in its table, or a key in the dictionary of application data. Names of the
// tables listed next are refused before any lookup.
int CKrAPIImpl::TblRename(const wchar_t* table, const wchar_t* oldName, const wchar_t* newName)
{
    ResetErrno();
    if (!GetDatabase() || !table || !oldName || !newName)
        return -5001;
    const QString tableName = KrAPIText(table);
    if (tableName == QLatin1String("APPID") || tableName == QLatin1String("VPORT") ||
        tableName == QLatin1String("LAYOUT"))
        return -5001;
    OdDbObjectId tableId, entryId;
    int status = GetTableUtils().GetTableId(tableName, tableId);
    if (status != 5100)
        return status;
    status = GetTableUtils().Search(tableId, KrAPIText(oldName), entryId, false);
    if (status != 5100)
        return status;
    // Here the name is the dictionary's key and not a property of the object, so the rename goes
    // to the dictionary and the object is not opened.
    if (tableName == QLatin1String("APPDATA"))
        return GetTableUtils().RenameEntry(tableId, KrAPIText(oldName), KrAPIText(newName)) == 5100 ? 5100 : -5001;
    OdDbObjectPtr record;
    if (entryId.openObject(record, OdDb::kForWrite) != eOk)
        return -5001;
    auto* symbol = dynamic_cast<OdDbSymbolTableRecord*>(record.get());
    // An entry that opens but is no symbol table record has no name to set; it leaves as the kit's
    // class-mismatch error, not as a result code.
    if (!symbol)
        throw OdError(eNotThatKindOfClass);
    // The old name has to be taken before setName replaces it, since KrCarrySymbolRename needs it
    // afterwards.
    const OdString before = symbol->getName();
    symbol->setName(OdString(KrAPIText(newName)));
    KrCarrySymbolRename(symbol, before);
    return 5100;
}

// Takes no notice of its arguments and answers -5001 for every call, as the wide form does.
int CKrAPIImpl::TblReservedA(const char*, int)
{
    ResetErrno();
    GetDatabase();
    return -5001;
}

int CKrAPIImpl::TblReserved(const wchar_t*, int)
{
    ResetErrno();
    GetDatabase();
    return -5001;
}

int CHvtWrapper::DictAddA(const hvt_name dictionary, const char* key, const hvt_name object)
{
    const std::wstring k = krTableOps::wide(key);
    return DictAdd(dictionary, key ? k.c_str() : nullptr, object);
}

// Enters an object in a dictionary under a key. The dictionary is checked before the object, and
// each failure, that of AddEntry included, becomes -5001.
int CHvtWrapper::DictAdd(const hvt_name dictionary, const wchar_t* key, const hvt_name object)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    OdDbObjectId dictionaryId, objectId;
    if (!key || krTableOps::dictionaryOf(dictionary, database, dictionaryId) != 5100 ||
        CKrAPI::GetObjectId(objectId, object, database) != 5100)
        return -5001;
    return GetTableUtils().AddEntry(dictionaryId, KrAPIText(key), objectId) == 5100 ? 5100 : -5001;
}

int CHvtWrapper::DictRemoveA(const hvt_name dictionary, const char* key, hvt_name object)
{
    const std::wstring k = krTableOps::wide(key);
    return DictRemove(dictionary, key ? k.c_str() : nullptr, object);
}

// Takes a key out of a dictionary. The object argument is optional: with null the entry is removed
// without reporting which object it held.
int CHvtWrapper::DictRemove(const hvt_name dictionary, const wchar_t* key, hvt_name object)
{
    ResetErrno();
    OdDbObjectId dictionaryId, removed;
    if (!key || krTableOps::dictionaryOf(dictionary, GetDatabase(), dictionaryId) != 5100 ||
        GetTableUtils().RemoveEntry(dictionaryId, KrAPIText(key), removed) != 5100)
        return -5001;
    // Filled only after the removal has succeeded, so on failure the caller's name stays as it
    // was.
    if (object)
        GetADSName(object, removed);
    return 5100;
}

hvt_resbufA* CHvtWrapper::DictNextA(const hvt_name dictionary, int rewind)
{
    hvt_resbufW* data = DictNext(dictionary, rewind);
    hvt_resbufA* narrow = data ? ConvertChainToA(data, 0) : nullptr;
    KrAPIReleaseW(data);
    return narrow;
}

// The walk of TblNext for a dictionary given by its object name. The data comes from EntGet for
// every kind of entry, not in the table layouts of recordData.
hvt_resbufW* CHvtWrapper::DictNext(const hvt_name dictionary, int rewind)
{
    ResetErrno();
    OdDbObjectId dictionaryId;
    if (krTableOps::dictionaryOf(dictionary, GetDatabase(), dictionaryId) != 5100)
        return nullptr;
    const OdDbObjectId entry = GetTableUtils().DictNext(dictionaryId, rewind > 0);
    hvt_name name;
    // A null entry is the end of the walk and gives the same null as an error.
    if (entry.isNull() || GetADSName(name, entry) != 5100)
        return nullptr;
    return EntGet(name, 0);
}

hvt_resbufA* CHvtWrapper::DictSearchA(const hvt_name dictionary, const char* key, int setNext)
{
    const std::wstring k = krTableOps::wide(key);
    hvt_resbufW* data = DictSearch(dictionary, key ? k.c_str() : nullptr, setNext);
    hvt_resbufA* narrow = data ? ConvertChainToA(data, 0) : nullptr;
    KrAPIReleaseW(data);
    return narrow;
}

// Finds an entry by key and returns its entity data. A setNext other than 0 is handed to the
// search, which shares its table helper with DictNext.
hvt_resbufW* CHvtWrapper::DictSearch(const hvt_name dictionary, const wchar_t* key, int setNext)
{
    ResetErrno();
    OdDbObjectId dictionaryId, entry;
    if (!key || krTableOps::dictionaryOf(dictionary, GetDatabase(), dictionaryId) != 5100 ||
        GetTableUtils().Search(dictionaryId, KrAPIText(key), entry, setNext != 0) != 5100)
        return nullptr;
    hvt_name name;
    if (GetADSName(name, entry) != 5100)
        return nullptr;
    return EntGet(name, 0);
}

int CHvtWrapper::DictRenameA(const hvt_name dictionary, const char* oldKey, const char* newKey)
{
    const std::wstring o = krTableOps::wide(oldKey), n = krTableOps::wide(newKey);
    return DictRename(dictionary, oldKey ? o.c_str() : nullptr, newKey ? n.c_str() : nullptr);
}

int CHvtWrapper::DictRename(const hvt_name dictionary, const wchar_t* oldKey, const wchar_t* newKey)
{
    ResetErrno();
    OdDbObjectId dictionaryId;
    if (!oldKey || !newKey || krTableOps::dictionaryOf(dictionary, GetDatabase(), dictionaryId) != 5100)
        return -5001;
    // RenameEntry refuses a taken new key and a missing old one.
    return GetTableUtils().RenameEntry(dictionaryId, KrAPIText(oldKey), KrAPIText(newKey)) == 5100 ? 5100 : -5001;
}

// Gives the name of the drawing's root dictionary, from which the other Dict methods can start, as
// they take a dictionary by its object name.
int CHvtWrapper::NamedObjDict(hvt_name dictionary)
{
    ResetErrno();
    if (!GetDatabase() || !dictionary)
        return -5001;
    OdDbObjectId id;
    if (GetTableUtils().GetNamedObjectsDictionaryId(id) != 5100)
        return -5001;
    return GetADSName(dictionary, id);
}
