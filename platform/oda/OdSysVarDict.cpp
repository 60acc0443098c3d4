#include "OdSysVarDict.h"
#include "KrHostVariableTable.h"
#include "OdDbDatabase.h"
#include "OdDbHeaderVariables.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbHostAppServices2.h"
#include "OdDbSymbolTables.h"
#include <cmath>
#include <typeinfo>

ODKIT_DEFINE_MEMBERS(OdSysVarDictionary, OdRxDictionary, nullptr)

OdSysVarInfoPtr OdSysVarInfo::createObject(const OdString& name, Getter getter, Setter setter, bool readOnly)
{
    OdSysVarInfoPtr info = OdRxObjectImpl<OdSysVarInfo>::createObject();
    info->m_name = name;
    info->m_getter = std::move(getter);
    info->m_setter = std::move(setter);
    info->m_readOnly = readOnly;
    return info;
}

OdResBufPtr OdSysVarInfo::getValue(OdDbDatabase* db) const
{
    if (!m_getter)
        throw OdError(eNotApplicable, OdString("System variable %1 has no getter").arg(m_name));
    return m_getter(db);
}

void OdSysVarInfo::setValue(OdDbDatabase* db, const OdResBuf* value) const
{
    if (isReadOnly())
        throw OdError(eNotApplicable, OdString("System variable %1 is read-only").arg(m_name));
    m_setter(db, value);
}

OdSysVarInfoPtr OdSysVarDictionary::getInfo(const OdString& name) const
{
    OdRxObjectPtr entry = getAt(name);
    OdRxObject* object = entry.get();
    // The entries that the installers make are of one class: no need to
    // walk the class tree for them.
    // The look-up's reference passes on to the answer.
    if (object && typeid(*object) == typeid(OdRxObjectImpl<OdSysVarInfo>)) {
        entry.detach();
        return OdSysVarInfoPtr(static_cast<OdRxObjectImpl<OdSysVarInfo>*>(object), kOdRxObjAttach);
    }
    return OdSysVarInfoPtr(OdSysVarInfo::cast(object));
}

OdString OdSysVarDictionary::findName(const OdString& name) const
{
    if (has(name))
        return name;
    OdString single;
    OdString upper;
    int matches = 0;
    for (const OdString& key : keys()) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        ++matches;
        single = key;
        if (key == key.toUpper())
            upper = key;
    }
    if (matches == 1)
        return single;
    return upper; // several: the all-upper-case one, or none
}

OdSysVarInfoPtr OdSysVarDictionary::findInfo(const OdString& name) const
{
    if (OdSysVarInfoPtr exact = getInfo(name))
        return exact;
    const OdString key = findName(name);
    return key.isEmpty() ? OdSysVarInfoPtr() : getInfo(key);
}

OdSysVarInfoPtr OdSysVarDictionary::putInfo(const OdString& name, const OdSysVarInfoPtr& info)
{
    if (info)
        info->m_name = name;
    OdRxObjectPtr previous = putAt(name, info);
    return OdSysVarInfoPtr(OdSysVarInfo::cast(previous.get()));
}

OdResBufPtr OdSysVarDictionary::getValue(OdDbDatabase* db, const OdString& name) const
{
    OdSysVarInfoPtr info = findInfo(name);
    if (!info)
        throw OdError(eKeyNotFound, OdString("Unknown system variable %1").arg(name));
    return info->getValue(db);
}

void OdSysVarDictionary::setValue(OdDbDatabase* db, const OdString& name, const OdResBuf* value) const
{
    OdSysVarInfoPtr info = findInfo(name);
    if (!info)
        throw OdError(eKeyNotFound, OdString("Unknown system variable %1").arg(name));
    info->setValue(db, value);
}

void OdSysVarDictionary::clear()
{
    OdRxDictionary::clear();
    odSysVarDictInitKitEntries(this);
}

OdSysVarDictionaryPtr odSysVarDictionary()
{
    static OdSysVarDictionary* const dictionary = [] {
        OdSysVarDictionary* made = new OdStaticRxObject<OdSysVarDictionary>();
        odSysVarDictInitKitEntries(made);
        return made;
    }();
    return OdSysVarDictionaryPtr(dictionary);
}

// --- the kit's own entries -------------------------------------------------

namespace {
// The drawing variables whose values the kit keeps in the drawing header and
// that the program takes over, MENUNAME and RE_INIT.
const char* const kKitHeaderVariables[] = {
    "BACKZ", "CTAB", "CPLOTSTYLE", "CVPORT", "DWGNAME", "DWGPREFIX", "DWGTITLED", "FRONTZ", "GRIDMODE", "GRIDUNIT",
    "SNAPANG", "SNAPBASE", "SNAPISOPAIR", "SNAPMODE", "SNAPSTYL", "SNAPUNIT", "SYSCODEPAGE", "TARGET", "UCSFOLLOW",
    "UCSICON", "UCSVP", "VIEWCTR", "VIEWDIR", "VIEWMODE", "VIEWSIZE", "VIEWTWIST", "WORLDUCS", "LOGINNAME", "DATE",
    "CDATE", "CANNOSCALEVALUE", "DIMANNO", "PERSPECTIVE", "IMAGEFRAME", "OLEFRAME", "GRIDDISPLAY", "GRIDMAJOR",
    "VSBACKGROUNDS", "VSEDGECOLOR", "VSEDGEJITTER", "VSEDGELEX", "VSEDGEOVERHANG", "VSEDGES", "VSEDGESMOOTH",
    "VSFACECOLORMODE", "VSFACEHIGHLIGHT", "VSFACEOPACITY", "VSFACESTYLE", "VSHALOGAP", "VSINTERSECTIONCOLOR",
    "VSINTERSECTIONEDGES", "VSINTERSECTIONLTYPE", "VSISOONTOP", "VSLIGHTINGQUALITY", "VSMATERIALMODE", "VSMONOCOLOR",
    "VSOBSCUREDCOLOR", "VSOBSCUREDEDGES", "VSOBSCUREDLTYPE", "VSOCCLUDEDCOLOR", "VSOCCLUDEDEDGES", "VSOCCLUDEDLTYPE",
    "VSSHADOWS", "VSSILHEDGES", "VSSILHWIDTH", "NAVVCUBEDISPLAY", "DEFAULTLIGHTING", "DEFAULTLIGHTINGTYPE", "CGEOCS",
    "STUDENTDRAWING", "MENUNAME", "RE_INIT", "ORTHOMODE"};

// The ranges of those that are whole numbers of a few values: a value
// outside is refused as the drawing's own header refuses it.
struct KitRange
{
    const char* name;
    int low, high;
};
const KitRange kKitHeaderRanges[] = {
    {"GRIDMODE", 0, 1},          {"SNAPMODE", 0, 1},           {"SNAPSTYL", 0, 1},
    {"UCSFOLLOW", 0, 1},         {"UCSVP", 0, 1},              {"VSBACKGROUNDS", 0, 1},
    {"VSEDGEJITTER", -3, 3},     {"VSEDGELEX", -100, 100},     {"VSEDGES", 0, 2},
    {"VSEDGESMOOTH", 0, 180},    {"VSFACECOLORMODE", 0, 3},    {"VSFACEHIGHLIGHT", -100, 100},
    {"VSFACESTYLE", 0, 2},       {"VSHALOGAP", 0, 100},        {"VSINTERSECTIONEDGES", 0, 1},
    {"VSINTERSECTIONLTYPE", 1, 11}, {"VSISOONTOP", 0, 1},      {"VSLIGHTINGQUALITY", 0, 2},
    {"VSMATERIALMODE", 0, 2},    {"VSOCCLUDEDEDGES", 0, 1},    {"VSOCCLUDEDLTYPE", 1, 11},
    {"VSSHADOWS", 0, 2},         {"VSSILHEDGES", 0, 1},        {"VSSILHWIDTH", 1, 25},
    {"NAVVCUBEDISPLAY", 0, 3},   {"DEFAULTLIGHTING", 0, 1},    {"DEFAULTLIGHTINGTYPE", 0, 1},
};

const KitRange* kitRangeOf(const OdString& name)
{
    for (const KitRange& range : kKitHeaderRanges)
        if (name == QLatin1String(range.name))
            return &range;
    return nullptr;
}

void checkKitRange(const KitRange& range, const OdString& name, const OdResBuf* value)
{
    const OdResBuf::Value& held = value->value();
    const bool number = std::holds_alternative<bool>(held) || std::holds_alternative<OdInt8>(held) ||
                        std::holds_alternative<OdInt16>(held) || std::holds_alternative<OdInt32>(held) ||
                        std::holds_alternative<OdInt64>(held) || std::holds_alternative<double>(held);
    const double v = number ? value->getDouble() : 0.0;
    if (!number || v != std::floor(v) || v < range.low || v > range.high)
        throw OdError_InvalidSysvarValue(name);
}

OdDbDatabase& kitDatabase(OdDbDatabase* db, const OdString& name)
{
    if (!db)
        throw OdError(eNotApplicable, OdString("System variable %1 needs a drawing").arg(name));
    return *db;
}

OdDbHostAppServices2& kitHost(OdDbDatabase* db, const OdString& name)
{
    auto* host = dynamic_cast<OdDbHostAppServices2*>(kitDatabase(db, name).appServices());
    if (!host)
        throw OdError(eNotApplicable, OdString("System variable %1 needs the drawing's host services").arg(name));
    return *host;
}

// The drawing's active viewport record ("*Active"), opened as asked; null
// without one. The object keeps it open.
OdDbViewportTableRecord* kitActiveViewport(OdDbDatabase& d, OdDbObjectPtr& object, OdDb::OpenMode mode)
{
    const OdDbObjectId tableId = d.getViewportTableId();
    OdDbObjectPtr table;
    if (tableId.isNull() || tableId.openObject(table, OdDb::kForRead) != eOk)
        return nullptr;
    const auto* vports = OdDbSymbolTable::cast(table.get());
    const OdDbObjectId id = vports ? vports->getAt(OdString("*Active")) : OdDbObjectId();
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return nullptr;
    return OdDbViewportTableRecord::cast(object.get());
}

// The layout of model space or of the paper-space block (the sheet worked
// on last); null without one.
OdDbObjectId kitSpaceLayout(OdDbDatabase& d, bool model)
{
    const OdDbObjectId blockId = model ? d.getModelSpaceId() : d.getPaperSpaceId();
    OdDbObjectPtr object;
    if (blockId.isNull() || blockId.openObject(object) != eOk)
        return OdDbObjectId();
    const auto* block = OdDbBlockTableRecord::cast(object.get());
    if (block && !block->getLayoutId().isNull())
        return block->getLayoutId();
    // A layout that names the block.
    OdDbObjectPtr layouts;
    if (d.getLayoutDictionaryId().isNull() || d.getLayoutDictionaryId().openObject(layouts) != eOk)
        return OdDbObjectId();
    if (const auto* dictionary = OdDbDictionary::cast(layouts.get()))
        for (const OdDbDictionary::Entry& entry : dictionary->entries()) {
            OdDbObjectPtr layout;
            if (entry.id.openObject(layout) == eOk)
                if (const auto* sheet = OdDbLayout::cast(layout.get()); sheet && sheet->getBlockTableRecordId() == blockId)
                    return entry.id;
        }
    return OdDbObjectId();
}

OdDbShownViewQuery& shownViewQuery()
{
    static OdDbShownViewQuery query;
    return query;
}

OdResBufPtr kitValue(bool v) { return OdResBuf::newRb(kDxfBool, v); }
OdResBufPtr kitValue(OdInt8 v)
{
    OdResBufPtr rb = OdResBuf::newRb(280);
    rb->setInt8(v);
    return rb;
}
OdResBufPtr kitValue(OdInt16 v) { return OdResBuf::newRb(kRtShort, v); }
OdResBufPtr kitValue(OdInt32 v) { return OdResBuf::newRb(kRtLong, v); }
OdResBufPtr kitValue(OdUInt32 v) { return OdResBuf::newRb(kRtLong, OdInt64(v)); }
OdResBufPtr kitValue(double v) { return OdResBuf::newRb(kRtReal, v); }
OdResBufPtr kitValue(const OdString& v) { return OdResBuf::newRb(kRtString, v); }

template <class T>
T kitArgument(const OdResBuf* rb, const OdString& name)
{
    if (!rb)
        throw OdError(eNullPtr, OdString("No value for system variable %1").arg(name));
    if constexpr (std::is_same_v<T, OdString>)
        return rb->getString();
    else if constexpr (std::is_same_v<T, bool>)
        return rb->getBool();
    else if constexpr (std::is_same_v<T, double>)
        return rb->getDouble();
    else
        return T(rb->getInt64());
}
} // namespace

void odSysVarDictInitKitEntries(OdSysVarDictionary* dictionary)
{
    if (!dictionary)
        throw OdError(eNullPtr, OdString("No variable dictionary"));
    auto put = [dictionary](const OdString& name, OdSysVarInfo::Getter getter, OdSysVarInfo::Setter setter) {
        if (!dictionary->has(name))
            dictionary->putInfo(name, OdSysVarInfo::createObject(name, std::move(getter), std::move(setter)));
    };
    for (const char* text : kKitHeaderVariables) {
        const OdString name(text);
        if (name == QLatin1String("MENUNAME")) {
            // The menu name, which the header keeps under the name that
            // drawing files give it.
            put(
                name, [name](OdDbDatabase* db) { return kitValue(kitDatabase(db, name).getMENUNAME()); },
                [name](OdDbDatabase* db, const OdResBuf* value) {
                    const OdResBufPtr menu = kitValue(kitArgument<OdString>(value, name));
                    kitDatabase(db, name).setHeaderVar(OdString("MENU"), menu.get());
                });
            continue;
        }
        if (name == QLatin1String("SNAPUNIT") || name == QLatin1String("GRIDUNIT")) {
            // The spacings of the active viewport (the "*Active" record of
            // the viewport table), which drawing files keep there.
            const bool snap = name == QLatin1String("SNAPUNIT");
            put(
                name,
                [name, snap](OdDbDatabase* db) {
                    OdDbDatabase& d = kitDatabase(db, name);
                    OdDbObjectPtr object;
                    const auto* vport = kitActiveViewport(d, object, OdDb::kForRead);
                    if (!vport) {
                        const OdResBufPtr stored = d.findHeaderVar(name);
                        return stored ? stored : OdResBuf::newRb(kRtNone);
                    }
                    return OdResBuf::newRb(kRtPoint2d, snap ? vport->snapIncrements() : vport->gridIncrements());
                },
                [name, snap](OdDbDatabase* db, const OdResBuf* value) {
                    OdDbDatabase& d = kitDatabase(db, name);
                    if (!value)
                        throw OdError(eNullPtr, OdString("No value for system variable %1").arg(name));
                    const OdGePoint2d spacing = value->getPoint2d();
                    if (!std::isfinite(spacing.x) || !std::isfinite(spacing.y) || spacing.x < 0.0 || spacing.y < 0.0)
                        throw OdError_InvalidSysvarValue(name);
                    OdDbObjectPtr object;
                    auto* vport = kitActiveViewport(d, object, OdDb::kForWrite);
                    if (!vport) {
                        d.setHeaderVar(name, value);
                        return;
                    }
                    if (snap)
                        vport->setSnapIncrements(spacing);
                    else
                        vport->setGridIncrements(spacing);
                });
            continue;
        }
        if (name == QLatin1String("VIEWCTR") || name == QLatin1String("VIEWSIZE")) {
            // The centre and height of the view that shows the drawing now
            // (a zoom or pan changes them without changing the drawing);
            // the values of the header when no view shows it.
            const bool center = name == QLatin1String("VIEWCTR");
            put(
                name,
                [name, center](OdDbDatabase* db) {
                    OdDbDatabase& d = kitDatabase(db, name);
                    OdGePoint3d middle;
                    double height = 0.0;
                    if (const OdDbShownViewQuery& query = shownViewQuery(); query && query(&d, middle, height))
                        return center ? OdResBuf::newRb(kRt3dPoint, middle) : kitValue(height);
                    const OdResBufPtr stored = d.findHeaderVar(name);
                    return stored ? stored : OdResBuf::newRb(kRtNone);
                },
                [name](OdDbDatabase* db, const OdResBuf* value) { kitDatabase(db, name).setHeaderVar(name, value); });
            continue;
        }
        if (name == QLatin1String("CTAB")) {
            // The current layout (its id as a name of the drawing's object:
            // the variable's entry maps it to the layout's name); setting
            // it, by id or by name, makes that layout current.
            put(
                name,
                [name](OdDbDatabase* db) {
                    const OdDbObjectId layout = kitDatabase(db, name).currentLayoutId();
                    if (layout.isNull())
                        return OdResBuf::newRb(kRtNone);
                    OdAdsName ads;
                    ads.id[0] = OdInt64(OdUInt64(layout.getHandle()));
                    return OdResBuf::newRb(kRtEntName, ads);
                },
                [name](OdDbDatabase* db, const OdResBuf* value) {
                    OdDbDatabase& d = kitDatabase(db, name);
                    OdDbHostAppServices* host = d.appServices();
                    OdDbLayoutManager unattended;
                    OdDbLayoutManager* manager = host ? host->layoutManager() : &unattended;
                    OdResult result = eInvalidInput;
                    if (value && std::holds_alternative<OdAdsName>(value->value()))
                        result = manager->setCurrentLayoutId(
                            d.getOdDbObjectId(OdDbHandle(OdUInt64(value->getName().id[0]))));
                    else if (value && std::holds_alternative<OdString>(value->value()))
                        result = manager->setCurrentLayout(value->getString(), &d);
                    if (result != eOk)
                        throw OdError(eKeyNotFound, OdString("No layout of that name or id for %1").arg(name));
                });
            continue;
        }
        const KitRange* range = kitRangeOf(name);
        put(
            name,
            [name](OdDbDatabase* db) {
                OdDbDatabase& d = kitDatabase(db, name);
                const OdResBufPtr stored = d.findHeaderVar(name);
                return stored ? stored : OdResBuf::newRb(kRtNone);
            },
            [name, range](OdDbDatabase* db, const OdResBuf* value) {
                OdDbDatabase& d = kitDatabase(db, name);
                if (range && value)
                    checkKitRange(*range, name, value);
                d.setHeaderVar(name, value);
            });
    }
    // Every other variable of a drawing file's header, with its type and
    // the checks of the format (OdDbHeaderVariables.h).
    int count = 0;
    const OdDbHeaderVariable* rows = odDbHeaderVariables(count);
    for (int i = 0; i < count; ++i) {
        const OdDbHeaderVariable* row = rows + i;
        const OdString name(row->name);
        OdSysVarInfo::Setter setter;
        if (name == QLatin1String("TILEMODE"))
            // The space the drawing works in: switching it makes the model
            // layout or the last sheet current through the host's layout
            // manager, which tells whoever shows the drawing. A drawing
            // without the layout of that space only has the value written.
            setter = [row, name](OdDbDatabase* db, const OdResBuf* value) {
                OdDbDatabase& d = kitDatabase(db, name);
                const KitRange onOff{"TILEMODE", 0, 1};
                if (value)
                    checkKitRange(onOff, name, value);
                const OdDbObjectId layout = value ? kitSpaceLayout(d, value->getInt64() != 0) : OdDbObjectId();
                OdDbHostAppServices* host = d.appServices();
                if (layout.isNull() || !host || host->layoutManager()->setCurrentLayoutId(layout) != eOk)
                    odDbSetHeaderVariable(d, *row, value);
            };
        else if (qstrcmp(row->check, "readonly") != 0)
            setter = [row, name](OdDbDatabase* db, const OdResBuf* value) {
                odDbSetHeaderVariable(kitDatabase(db, name), *row, value);
            };
        put(
            name, [row, name](OdDbDatabase* db) { return odDbHeaderVariableValue(kitDatabase(db, name), *row); },
            std::move(setter));
    }
    // The kit's host settings: its own (not virtual) accessors of the base.
#define OD_KIT_HOST_ENTRY(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS)                                        \
    if ((FLAGS) & kHvSdkAddition) {                                                                                 \
        const OdString name(#NAME);                                                                                 \
        put(                                                                                                        \
            name, [name](OdDbDatabase* db) { return kitValue(kitHost(db, name).OdDbHostAppServices2::get##NAME()); }, \
            [name](OdDbDatabase* db, const OdResBuf* value) {                                                       \
                kitHost(db, name).OdDbHostAppServices2::set##NAME(kitArgument<T>(value, name));                      \
            });                                                                                                     \
    }
    KR_HOST_VARIABLES_SDK(OD_KIT_HOST_ENTRY)
#undef OD_KIT_HOST_ENTRY
}

void odDbSetShownViewQuery(OdDbShownViewQuery query) { shownViewQuery() = std::move(query); }

// --- dictionary items by name ------------------------------------------------

void map_type_DICT_ITEM_ID(const OdDbObjectId& dictionaryId, OdResBuf* value, int direction,
                           const OdString* defaultName)
{
    if (!value)
        throw OdError(eNullPtr, OdString("No value to map"));
    OdDbObjectPtr object = dictionaryId.isNull() ? OdDbObjectPtr() : dictionaryId.openObject(OdDb::kForRead, true);
    OdDbDictionary* dictionary = OdDbDictionary::cast(object.get());
    if (!dictionary)
        throw OdError(eNotThatKindOfClass, OdString("The items are looked up in no dictionary"));
    OdDbDatabase* db = dictionary->database();
    const OdResBuf::Value& held = value->value();
    if (direction == 0) {
        OdDbObjectId id;
        if (const auto* name = std::get_if<OdAdsName>(&held)) {
            id = db ? db->getOdDbObjectId(OdDbHandle(OdUInt64(name->id[0]))) : OdDbObjectId();
        }
        if (id.isNull())
            return;
        for (const OdDbDictionary::Entry& entry : dictionary->entries()) {
            if (entry.id == id) {
                value->setRestype(kRtString);
                value->setString(entry.name);
                return;
            }
        }
        if (defaultName) {
            value->setRestype(kRtString);
            value->setString(*defaultName);
        }
        return;
    }
    const OdString* name = std::get_if<OdString>(&held);
    if (!name)
        return; // already an id (or nothing that names an item)
    const OdDbObjectId id = dictionary->getAt(*name);
    if (id.isNull())
        throw OdError(eKeyNotFound, OdString("No item %1 in the dictionary").arg(*name));
    OdAdsName ads;
    ads.id[0] = OdInt64(OdUInt64(id.getHandle()));
    value->setRestype(kRtEntName);
    value->setName(ads);
}
