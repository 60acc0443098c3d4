/*
 * Connects the names of a drawing's system variables to functions that read and write them, and
 * keeps one dictionary of these for the whole program. A read or write by name looks up the entry,
 * exactly first and then without regard to case, and hands the drawing to the entry's getter or
 * setter. The kit's installer builds those functions over the drawing header, the active viewport
 * record, the layout manager and the host services. It skips names already present, so its special
 * entries go in before the general ones from the header table. The view variables also share a
 * replaceable query that reports the view on screen. A last function turns dictionary items from
 * ids into names and back within a value buffer.
 */
#include "OdSysVarDict.h"
#include "KrHostVariableTable.h"
#include "OdDbDatabase.h"
#include "OdDbHeaderVariables.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbHostAppServices2.h"
#include "OdDbScale.h"
#include "OdDbSymbolTables.h"
#include "OdTimeStamp.h"
#include <QDateTime>
#include <cmath>
#include <pwd.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>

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
    // An entry may be made without a getter; reading it then ends in an error that names the
    // variable, not in a call of an empty function.
    if (!m_getter)
        throw OdError(eNotApplicable, OdString("System variable %1 has no getter").arg(m_name));
    // The drawing is passed on unchecked. The kit's own getters refuse a null one through
    // kitDatabase; a getter added elsewhere has to decide for itself.
    return m_getter(db);
}

void OdSysVarInfo::setValue(OdDbDatabase* db, const OdResBuf* value) const
{
    if (isReadOnly())
        throw OdError(eNotApplicable, OdString("System variable %1 is read-only").arg(m_name));
    // A null value is passed on too, and each setter settles what it means: SNAPUNIT throws
    // eNullPtr, for instance, while CTAB throws eKeyNotFound.
    m_setter(db, value);
}

// Looks up the exact spelling only; findInfo adds the search without regard to case. The answer is
// null when the name is absent or its entry is of another class.
OdSysVarInfoPtr OdSysVarDictionary::getInfo(const OdString& name) const
{
    OdRxObjectPtr entry = getAt(name);
    // Taken before detach, because the smart pointer no longer holds the object afterwards.
    OdRxObject* object = entry.get();
    // The entries that the installers make are of one class: no need to
    // walk the class tree for them.
    // The look-up's reference passes on to the answer.
    if (object && typeid(*object) == typeid(OdRxObjectImpl<OdSysVarInfo>)) {
        // The detach and the kOdRxObjAttach below belong together: the one gives up the reference
        // without releasing it, the other takes it over without adding one. Changing just one of
        // them would leak the entry or release it once too often.
        entry.detach();
        return OdSysVarInfoPtr(static_cast<OdRxObjectImpl<OdSysVarInfo>*>(object), kOdRxObjAttach);
    }
    // Entries of a class derived from OdSysVarInfo fail the exact typeid test and come through
    // here.
    return OdSysVarInfoPtr(OdSysVarInfo::cast(object));
}

// Finds the key under which a variable is stored. With the keys "Foo" and "FOO", asking for "foo"
// gives two matches and answers "FOO"; with "Foo" and "fOo" it answers an empty string, since
// neither can be preferred.
OdString OdSysVarDictionary::findName(const OdString& name) const
{
    // An exact hit wins over other spellings and spares the walk through all keys.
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
    // A lone match counts whatever its case; the upper-case rule matters just from two matches on.
    if (matches == 1)
        return single;
    return upper; // several: the all-upper-case one, or none
}

OdSysVarInfoPtr OdSysVarDictionary::findInfo(const OdString& name) const
{
    // The common case, a name spelled as its key, costs one look-up and no scan.
    if (OdSysVarInfoPtr exact = getInfo(name))
        return exact;
    const OdString key = findName(name);
    return key.isEmpty() ? OdSysVarInfoPtr() : getInfo(key);
}

// Stores the entry and answers the one it replaced, or null if there was none of this class.
OdSysVarInfoPtr OdSysVarDictionary::putInfo(const OdString& name, const OdSysVarInfoPtr& info)
{
    // The entry takes the name of its key, so that its error messages fit. One object put under
    // two names therefore carries the later name.
    if (info)
        info->m_name = name;
    OdRxObjectPtr previous = putAt(name, info);
    return OdSysVarInfoPtr(OdSysVarInfo::cast(previous.get()));
}

// An unknown name throws eKeyNotFound before the drawing is looked at, so a null drawing shows up
// as an error only for a name that exists.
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

// Drops the entries added by the program and restores the kit's, so the dictionary isn't left
// empty.
void OdSysVarDictionary::clear()
{
    // This has to come first: the installer leaves present names alone, so in the other order it
    // would keep replaced entries and the clearing would then remove everything.
    OdRxDictionary::clear();
    odSysVarDictInitKitEntries(this);
}

OdSysVarDictionaryPtr odSysVarDictionary()
{
    // Built on the first call, once, even if several threads arrive together, as the language
    // guarantees for local statics. The static is a plain pointer, so no destructor takes the
    // dictionary down at program exit while others may still use it.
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
    // Both bounds are allowed values: VSEDGEJITTER with -3 and 3 takes -3 and 3 and refuses 4.
    int low, high;
};
// A variable of the list above that has no row here, such as ORTHOMODE or GRIDMAJOR, goes to the
// header without a range check in this code.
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

// What a drawing whose header lacks one of those variables has, as the
// header table gives it for the others (group code, value of a new drawing).
// The values that the kit works out (the clock, the login name, the view,
// the annotation scale) are read elsewhere; their rows give only the type.
const OdDbHeaderVariable kKitHeaderRows[] = {
    {"BACKZ", 40, "", "0", nullptr},
    {"CPLOTSTYLE", 1, "", "ByColor", nullptr},
    {"CVPORT", 70, "", "2", nullptr},
    {"DWGNAME", 1, "", "", nullptr},
    {"DWGPREFIX", 1, "", "", nullptr},
    {"DWGTITLED", 290, "", "0", nullptr},
    {"FRONTZ", 40, "", "0", nullptr},
    {"GRIDMODE", 70, "", "0", nullptr},
    {"SNAPANG", 50, "", "0", nullptr},
    {"SNAPBASE", 10, "", "0,0", nullptr},
    {"SNAPISOPAIR", 70, "", "0", nullptr},
    {"SNAPMODE", 70, "", "0", nullptr},
    {"SNAPSTYL", 70, "", "0", nullptr},
    {"SYSCODEPAGE", 3, "", "ANSI_1252", nullptr},
    {"UCSFOLLOW", 70, "", "0", nullptr},
    {"UCSICON", 70, "", "3", nullptr},
    {"UCSVP", 70, "", "1", nullptr},
    {"VIEWMODE", 70, "", "0", nullptr},
    {"DIMANNO", 70, "", "0", nullptr},
    {"PERSPECTIVE", 70, "", "0", nullptr},
    {"IMAGEFRAME", 70, "", "1", nullptr},
    {"OLEFRAME", 280, "", "2", nullptr},
    {"GRIDDISPLAY", 70, "", "2", nullptr},
    {"GRIDMAJOR", 70, "", "5", nullptr},
    {"VSBACKGROUNDS", 70, "", "1", nullptr},
    {"VSEDGECOLOR", 1, "", "ByEntity", nullptr},
    {"VSEDGEJITTER", 70, "", "-2", nullptr},
    {"VSEDGELEX", 70, "", "-6", nullptr},
    {"VSEDGEOVERHANG", 70, "", "-6", nullptr},
    {"VSEDGES", 70, "", "1", nullptr},
    {"VSEDGESMOOTH", 70, "", "1", nullptr},
    {"VSFACECOLORMODE", 70, "", "0", nullptr},
    {"VSFACEHIGHLIGHT", 70, "", "-30", nullptr},
    {"VSFACEOPACITY", 70, "", "-60", nullptr},
    {"VSFACESTYLE", 70, "", "0", nullptr},
    {"VSHALOGAP", 70, "", "0", nullptr},
    {"VSINTERSECTIONCOLOR", 1, "", "7", nullptr},
    {"VSINTERSECTIONEDGES", 70, "", "0", nullptr},
    {"VSINTERSECTIONLTYPE", 70, "", "1", nullptr},
    {"VSISOONTOP", 70, "", "0", nullptr},
    {"VSLIGHTINGQUALITY", 70, "", "1", nullptr},
    {"VSMATERIALMODE", 70, "", "0", nullptr},
    {"VSMONOCOLOR", 1, "", "RGB:255,255,255", nullptr},
    {"VSOBSCUREDCOLOR", 1, "", "ByEntity", nullptr},
    {"VSOBSCUREDEDGES", 70, "", "1", nullptr},
    {"VSOBSCUREDLTYPE", 70, "", "1", nullptr},
    {"VSOCCLUDEDCOLOR", 1, "", "ByEntity", nullptr},
    {"VSOCCLUDEDEDGES", 70, "", "1", nullptr},
    {"VSOCCLUDEDLTYPE", 70, "", "1", nullptr},
    {"VSSHADOWS", 70, "", "0", nullptr},
    {"VSSILHEDGES", 70, "", "0", nullptr},
    {"VSSILHWIDTH", 70, "", "5", nullptr},
    {"NAVVCUBEDISPLAY", 70, "", "3", nullptr},
    {"DEFAULTLIGHTING", 70, "", "1", nullptr},
    {"DEFAULTLIGHTINGTYPE", 70, "", "1", nullptr},
    {"CGEOCS", 1, "", "", nullptr},
    {"STUDENTDRAWING", 290, "", "0", nullptr},
    {"RE_INIT", 70, "", "0", nullptr},
    {"ORTHOMODE", 70, "", "0", nullptr},
};

// The spelling must match exactly, and null means that the name has no row. The pointer leads into
// a static table, so the entries' functions may keep it.
const OdDbHeaderVariable* kitRowOf(const OdString& name)
{
    for (const OdDbHeaderVariable& row : kKitHeaderRows)
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

// Null means that the variable has no range to check. As with the rows, the answer may be kept for
// good.
const KitRange* kitRangeOf(const OdString& name)
{
    for (const KitRange& range : kKitHeaderRanges)
        if (name == QLatin1String(range.name))
            return &range;
    return nullptr;
}

// Accepts whole numbers within the range, whatever numeric type holds them. The value must not be
// null; callers test that first.
void checkKitRange(const KitRange& range, const OdString& name, const OdResBuf* value)
{
    const OdResBuf::Value& held = value->value();
    // Text isn't converted: the string "1" is refused even where the number 1 is allowed. A bool
    // counts as a number.
    const bool number = std::holds_alternative<bool>(held) || std::holds_alternative<OdInt8>(held) ||
                        std::holds_alternative<OdInt16>(held) || std::holds_alternative<OdInt32>(held) ||
                        std::holds_alternative<OdInt64>(held) || std::holds_alternative<double>(held);
    const double v = number ? value->getDouble() : 0.0;
    // For a range of 0 to 1, the real 1.0 passes, while 0.5 fails because its floor is 0. NaN
    // fails as it equals nothing, itself included; an infinity equals its floor but falls to the
    // bounds.
    if (!number || v != std::floor(v) || v < range.low || v > range.high)
        throw OdError_InvalidSysvarValue(name);
}

// Turns a null drawing into an error that names the variable, so the entries' functions can work
// with a reference from there on.
OdDbDatabase& kitDatabase(OdDbDatabase* db, const OdString& name)
{
    if (!db)
        throw OdError(eNotApplicable, OdString("System variable %1 needs a drawing").arg(name));
    return *db;
}

OdDbHostAppServices2& kitHost(OdDbDatabase* db, const OdString& name)
{
    // The cast gives null both for a drawing without host services and for services of another
    // class, so one test covers the two.
    auto* host = dynamic_cast<OdDbHostAppServices2*>(kitDatabase(db, name).appServices());
    if (!host)
        throw OdError(eNotApplicable, OdString("System variable %1 needs the drawing's host services").arg(name));
    return *host;
}

// The drawing's active viewport record ("*Active"), opened as asked; null
// without one. The object keeps it open.
OdDbViewportTableRecord* kitActiveViewport(OdDbDatabase& d, OdDbObjectPtr& object, OdDb::OpenMode mode)
{
    // The table is open just for the look-up and is let go on return; the record lives on through
    // the caller's object, which must therefore outlast the returned pointer.
    const OdDbObjectId tableId = d.getViewportTableId();
    OdDbObjectPtr table;
    if (tableId.isNull() || tableId.openObject(table, OdDb::kForRead) != eOk)
        return nullptr;
    const auto* vports = OdDbSymbolTable::cast(table.get());
    // A table of the wrong class yields a null id, so the test below handles it together with a
    // missing "*Active" record.
    const OdDbObjectId id = vports ? vports->getAt(OdString("*Active")) : OdDbObjectId();
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return nullptr;
    return OdDbViewportTableRecord::cast(object.get());
}

// The layout of model space or of the paper-space block (the sheet worked
// on last); null without one.
OdDbObjectId kitSpaceLayout(OdDbDatabase& d, bool model)
{
    // Tries the link from the block to its layout first. Where that is null, it looks for a layout
    // that points back to the block.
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
            // Declared inside the loop, so each layout is let go before the next one is opened.
            OdDbObjectPtr layout;
            // Entries that don't open or aren't layouts are passed over, so one bad entry doesn't
            // stop the search.
            if (entry.id.openObject(layout) == eOk)
                if (const auto* sheet = OdDbLayout::cast(layout.get()); sheet && sheet->getBlockTableRecordId() == blockId)
                    return entry.id;
        }
    return OdDbObjectId();
}

OdDbShownViewQuery& shownViewQuery()
{
    // A local static is made at first use, so a query may be set during the start-up of other
    // files. It stays empty until odDbSetShownViewQuery fills it.
    static OdDbShownViewQuery query;
    return query;
}

// The user who runs the program, as the system knows the account; the
// login variables of the environment when it has no name for it.
OdString kitLoginName()
{
    // Holds the text that the passwd entry points into. It must live until the name is copied into
    // the returned string.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The call answers 0 even when the account is unknown and then leaves found null, so the
    // result code alone isn't enough. An empty account name also leads on to the environment.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return OdString(QString::fromLocal8Bit(found->pw_name));
    for (const char* variable : {"LOGNAME", "USER"}) {
        const QString named = qEnvironmentVariable(variable);
        if (!named.isEmpty())
            return OdString(named);
    }
    // With neither an account name nor a variable set, the login name is an empty string, not an
    // error.
    return OdString();
}

// The local date and time now as a Julian day with its fraction (DATE).
double kitJulianNow() { return OdTimeStamp(OdTimeStamp::kInitLocalTime).julianFraction(); }

// The local date and time now written as yyyymmdd.hhmmsscc (CDATE).
double kitCalendarNow()
{
    // Read once and then split. Two readings of the clock could fall on either side of midnight
    // and join one day's date to the other day's time.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate day = now.date();
    const QTime time = now.time();
    const double date = day.year() * 10000.0 + day.month() * 100.0 + day.day();
    // At 14:05:09.257 this is 14000000 + 50000 + 900 + 25 = 14050925. The division of the
    // milliseconds is a whole-number one, so 257 gives 25 hundredths, cut off and not rounded.
    const double clock = time.hour() * 1000000.0 + time.minute() * 10000.0 + time.second() * 100.0 + time.msec() / 10;
    // Moves the eight digits of the clock behind the point: 14050925 becomes .14050925. With eight
    // digits before the point as well, this comes close to the precision of a double.
    return date + clock / 1e8;
}

// The view of the drawing: the one shown now, else the one its active
// viewport record keeps; false without either.
bool kitCurrentView(OdDbDatabase& d, OdDbShownView& view)
{
    // A query that is set may still answer false, for example for a drawing it doesn't show; the
    // viewport record is then tried.
    if (const OdDbShownViewQuery& query = shownViewQuery(); query && query(&d, view))
        return true;
    OdDbObjectPtr object;
    const OdDbViewportTableRecord* vport = kitActiveViewport(d, object, OdDb::kForRead);
    if (!vport)
        return false;
    // The record's centre is used in x and y only, so z is set to 0 to make the point of the view.
    view.center = OdGePoint3d(vport->centerPoint().x, vport->centerPoint().y, 0.0);
    view.height = vport->height();
    view.target = vport->target();
    view.direction = vport->viewDirection();
    view.twist = vport->viewTwist();
    return true;
}

// One of the view's values as its variable gives it.
OdResBufPtr kitViewValue(const OdString& name, const OdDbShownView& view)
{
    if (name == QLatin1String("VIEWCTR"))
        return OdResBuf::newRb(kRt3dPoint, view.center);
    if (name == QLatin1String("VIEWSIZE"))
        return OdResBuf::newRb(kRtReal, view.height);
    if (name == QLatin1String("TARGET"))
        return OdResBuf::newRb(kRt3dPoint, view.target);
    if (name == QLatin1String("VIEWDIR"))
        return OdResBuf::newRb(kRt3dPoint, OdGePoint3d(view.direction.x, view.direction.y, view.direction.z));
    // VIEWTWIST is whatever remains, so callers must pass one of the five view names; another name
    // would get the twist as well.
    return OdResBuf::newRb(kRtReal, view.twist);
}

// A value that the header keeps with its group code, as a buffer of the
// program's kind (a point, a real).
OdResBufPtr kitViewStored(const OdString& name, const OdResBuf& stored)
{
    if (name == QLatin1String("VIEWSIZE") || name == QLatin1String("VIEWTWIST"))
        return OdResBuf::newRb(kRtReal, stored.getDouble());
    return OdResBuf::newRb(kRt3dPoint, stored.getPoint3d());
}

// Whether the user coordinate system of the space worked in is the world's.
bool kitWorldUcs(OdDbDatabase& d)
{
    // TILEMODE 0 means paper space. If the header table has no such variable, model space is
    // assumed.
    const bool paper = [&] {
        const OdDbHeaderVariable* tilemode = odDbHeaderVariable(OdString("TILEMODE"));
        return tilemode && odDbHeaderVariableValue(d, *tilemode)->getInt64() == 0;
    }();
    // Reads the variable of the space in use: UCSORG for model space, PUCSORG for paper space, and
    // likewise for the axes.
    const auto point = [&](const char* model, const char* sheet) {
        const OdDbHeaderVariable* row = odDbHeaderVariable(OdString(paper ? sheet : model));
        return row ? odDbHeaderVariableValue(d, *row)->getPoint3d() : OdGePoint3d();
    };
    const OdGePoint3d origin = point("UCSORG", "PUCSORG");
    const OdGePoint3d xAxis = point("UCSXDIR", "PUCSXDIR");
    const OdGePoint3d yAxis = point("UCSYDIR", "PUCSYDIR");
    // Compares each coordinate with a fixed tolerance, so rounding left over from turning the
    // system back doesn't count as a difference.
    const auto same = [](const OdGePoint3d& a, const OdGePoint3d& b) {
        return std::abs(a.x - b.x) < 1e-10 && std::abs(a.y - b.y) < 1e-10 && std::abs(a.z - b.z) < 1e-10;
    };
    // The Z axis follows from X and Y and needs no test of its own. An origin of 0,0,0 with an X
    // axis of 0,1,0 is a turned system and gives false.
    return same(origin, OdGePoint3d(0, 0, 0)) && same(xAxis, OdGePoint3d(1, 0, 0)) && same(yAxis, OdGePoint3d(0, 1, 0));
}

// These overloads choose the buffer type from the C++ type of the value, so a cast at the call,
// such as OdInt16 for WORLDUCS, decides which type a reader gets.
OdResBufPtr kitValue(bool v) { return OdResBuf::newRb(kDxfBool, v); }
OdResBufPtr kitValue(OdInt8 v)
{
    // Made with a group code of its own and filled by setInt8, so that the buffer holds an 8-bit
    // number and not a wider one.
    OdResBufPtr rb = OdResBuf::newRb(280);
    rb->setInt8(v);
    return rb;
}
OdResBufPtr kitValue(OdInt16 v) { return OdResBuf::newRb(kRtShort, v); }
OdResBufPtr kitValue(OdInt32 v) { return OdResBuf::newRb(kRtLong, v); }
// Widening to 64 bits keeps a value above 2147483647 positive; a cast to OdInt32 would make it
// negative.
OdResBufPtr kitValue(OdUInt32 v) { return OdResBuf::newRb(kRtLong, OdInt64(v)); }
OdResBufPtr kitValue(double v) { return OdResBuf::newRb(kRtReal, v); }
OdResBufPtr kitValue(const OdString& v) { return OdResBuf::newRb(kRtString, v); }

// The counterpart of kitValue: the type asked for selects the buffer's accessor at compile time,
// and types other than text, bool and double are read as a 64-bit integer and cast.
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

// Adds the kit's entries in three rounds: the variables listed above, the rest of the header
// table, then the host settings. Running it again adds just what is missing.
void odSysVarDictInitKitEntries(OdSysVarDictionary* dictionary)
{
    if (!dictionary)
        throw OdError(eNullPtr, OdString("No variable dictionary"));
    auto put = [dictionary](const OdString& name, OdSysVarInfo::Getter getter, OdSysVarInfo::Setter setter) {
        // The first entry under a name stays. That protects an entry the program put in earlier,
        // and keeps a special one made here from being replaced by the header table's general one.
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
                    // The value is brought to text first, so a null one throws before anything is
                    // written. The local pointer keeps the new buffer alive during the call.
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
                    // Must stay in scope as long as vport is used, since it keeps the record open.
                    OdDbObjectPtr object;
                    const auto* vport = kitActiveViewport(d, object, OdDb::kForRead);
                    if (!vport) {
                        // Without an active viewport record the header's value counts, which is
                        // where the setter below writes in that case. Failing that, the spacing is
                        // 10 by 10 in a metric drawing and 0.5 by 0.5 in others.
                        const OdResBufPtr stored = d.findHeaderVar(name);
                        const bool metric = d.getMEASUREMENT() == OdDb::kMetric;
                        return OdResBuf::newRb(kRtPoint2d, stored ? stored->getPoint2d()
                                                                  : metric ? OdGePoint2d(10.0, 10.0)
                                                                           : OdGePoint2d(0.5, 0.5));
                    }
                    return OdResBuf::newRb(kRtPoint2d, snap ? vport->snapIncrements() : vport->gridIncrements());
                },
                [name, snap](OdDbDatabase* db, const OdResBuf* value) {
                    OdDbDatabase& d = kitDatabase(db, name);
                    if (!value)
                        throw OdError(eNullPtr, OdString("No value for system variable %1").arg(name));
                    const OdGePoint2d spacing = value->getPoint2d();
                    // Zero is allowed; negative, infinite and NaN spacings are refused. The test
                    // comes before the record is opened for writing, so a refused value doesn't
                    // touch it.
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
        if (name == QLatin1String("VIEWCTR") || name == QLatin1String("VIEWSIZE") || name == QLatin1String("TARGET") ||
            name == QLatin1String("VIEWDIR") || name == QLatin1String("VIEWTWIST")) {
            // The view that shows the drawing now (a zoom, pan or orbit
            // changes it without changing the drawing); without one the
            // view of the active viewport record, then the header's value.
            put(
                name,
                [name](OdDbDatabase* db) {
                    OdDbDatabase& d = kitDatabase(db, name);
                    OdDbShownView view;
                    if (kitCurrentView(d, view))
                        return kitViewValue(name, view);
                    // Reached when there is neither a shown view nor an active viewport record; a
                    // value written by the setter below is read back here.
                    if (const OdResBufPtr stored = d.findHeaderVar(name))
                        return kitViewStored(name, *stored);
                    return kitViewValue(name, OdDbShownView());
                },
                [name](OdDbDatabase* db, const OdResBuf* value) { kitDatabase(db, name).setHeaderVar(name, value); });
            continue;
        }
        if (name == QLatin1String("DATE") || name == QLatin1String("CDATE") || name == QLatin1String("LOGINNAME") ||
            name == QLatin1String("CANNOSCALEVALUE") || name == QLatin1String("WORLDUCS")) {
            // Worked out at each read (the clock, the account, the current
            // annotation scale, the coordinate system); nothing to set.
            put(name, [name](OdDbDatabase* db) {
                // Asked for first, so even DATE and LOGINNAME, which take nothing from the
                // drawing, throw when there is none.
                OdDbDatabase& d = kitDatabase(db, name);
                if (name == QLatin1String("DATE"))
                    return kitValue(kitJulianNow());
                if (name == QLatin1String("CDATE"))
                    return kitValue(kitCalendarNow());
                if (name == QLatin1String("LOGINNAME"))
                    return kitValue(kitLoginName());
                if (name == QLatin1String("WORLDUCS"))
                    return kitValue(OdInt16(kitWorldUcs(d) ? 1 : 0));
                // A missing scale, or one of zero or less, reads as 1.0, so a caller can divide by
                // the result.
                const OdDbAnnotationScalePtr scale = d.getCANNOSCALE();
                return kitValue(scale && scale->scale() > 0.0 ? scale->scale() : 1.0);
            }, OdSysVarInfo::Setter());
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
                    // No current layout gives a buffer of type kRtNone, not a null pointer and not
                    // an error.
                    if (layout.isNull())
                        return OdResBuf::newRb(kRtNone);
                    OdAdsName ads;
                    // The handle travels as a number in the first slot of the name; the setter
                    // below rebuilds the handle from the same slot.
                    ads.id[0] = OdInt64(OdUInt64(layout.getHandle()));
                    return OdResBuf::newRb(kRtEntName, ads);
                },
                [name](OdDbDatabase* db, const OdResBuf* value) {
                    OdDbDatabase& d = kitDatabase(db, name);
                    OdDbHostAppServices* host = d.appServices();
                    // Stands in when the drawing has no host services, so the layout can be
                    // switched there too.
                    OdDbLayoutManager unattended;
                    OdDbLayoutManager* manager = host ? host->layoutManager() : &unattended;
                    // Starts as a failure, so a null value, or one that is neither an id nor text,
                    // ends in the same error as an unknown layout.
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
        // Both look-ups are done once, at installation; the functions below keep the pointers and
        // don't search the tables at each read or write.
        const KitRange* range = kitRangeOf(name);
        const OdDbHeaderVariable* row = kitRowOf(name);
        put(
            name,
            [name, row](OdDbDatabase* db) {
                OdDbDatabase& d = kitDatabase(db, name);
                // The header's value in the program's kind of buffer (a file
                // keeps it with its group code), else a new drawing's.
                if (row)
                    return odDbHeaderVariableValue(d, *row);
                // A name without a row in kKitHeaderRows gets the header's buffer just as it is
                // stored, or kRtNone when the header has none.
                const OdResBufPtr stored = d.findHeaderVar(name);
                return stored ? stored : OdResBuf::newRb(kRtNone);
            },
            [name, range](OdDbDatabase* db, const OdResBuf* value) {
                OdDbDatabase& d = kitDatabase(db, name);
                // A null value skips the range check and is handed on to the header as it is.
                if (range && value)
                    checkKitRange(*range, name, value);
                d.setHeaderVar(name, value);
            });
    }
    // Every other variable of a drawing file's header, with its type and
    // the checks of the format (OdDbHeaderVariables.h).
    int count = 0;
    // The entries made below keep pointers to these rows, so the table has to outlive the
    // dictionary.
    const OdDbHeaderVariable* rows = odDbHeaderVariables(count);
    for (int i = 0; i < count; ++i) {
        const OdDbHeaderVariable* row = rows + i;
        const OdString name(row->name);
        // Remains empty for a row whose check is "readonly", so that entry is made without a
        // setter. TILEMODE is picked out before that test.
        OdSysVarInfo::Setter setter;
        if (name == QLatin1String("TILEMODE"))
            // The space the drawing works in: switching it makes the model
            // layout or the last sheet current through the host's layout
            // manager, which tells whoever shows the drawing. A drawing
            // without the layout of that space only has the value written.
            setter = [row, name](OdDbDatabase* db, const OdResBuf* value) {
                OdDbDatabase& d = kitDatabase(db, name);
                // A range made on the spot, as TILEMODE has no row in kKitHeaderRanges: just 0 and
                // 1 pass.
                const KitRange onOff{"TILEMODE", 0, 1};
                if (value)
                    checkKitRange(onOff, name, value);
                // A value of 1 asks for the layout of model space, 0 for that of the paper-space
                // block. A null value names no layout and so falls to the plain write below.
                const OdDbObjectId layout = value ? kitSpaceLayout(d, value->getInt64() != 0) : OdDbObjectId();
                OdDbHostAppServices* host = d.appServices();
                // The order of the tests matters: the host is known to exist before its manager is
                // asked. After a successful switch nothing is written here; the header is written
                // directly only with no layout, no host or a refused switch.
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
    // Makes an entry for each host setting whose flags include kHvSdkAddition. The flag is tested
    // by an ordinary if, so the get and set accessors must exist for the other settings too, or
    // this won't compile. The accessors are called with their class name, so an override in a
    // derived host is not used.
    KR_HOST_VARIABLES_SDK(OD_KIT_HOST_ENTRY)
#undef OD_KIT_HOST_ENTRY
}

// Replaces the earlier query. Passing an empty one sends the view variables back to the active
// viewport record.
void odDbSetShownViewQuery(OdDbShownViewQuery query) { shownViewQuery() = std::move(query); }

// Answers a copy, so a caller can keep it, set another query for a while and put the first one
// back.
OdDbShownViewQuery odDbShownViewQuery() { return shownViewQuery(); }

// --- dictionary items by name ------------------------------------------------

void map_type_DICT_ITEM_ID(const OdDbObjectId& dictionaryId, OdResBuf* value, int direction,
                           const OdString* defaultName)
{
    // The buffer is changed in place: direction 0 turns an id into the item's name, any other
    // direction turns a name into an id.
    if (!value)
        throw OdError(eNullPtr, OdString("No value to map"));
    // A null id leads to a null object and so to the same error as an object that isn't a
    // dictionary.
    OdDbObjectPtr object = dictionaryId.isNull() ? OdDbObjectPtr() : dictionaryId.openObject(OdDb::kForRead, true);
    OdDbDictionary* dictionary = OdDbDictionary::cast(object.get());
    if (!dictionary)
        throw OdError(eNotThatKindOfClass, OdString("The items are looked up in no dictionary"));
    OdDbDatabase* db = dictionary->database();
    const OdResBuf::Value& held = value->value();
    if (direction == 0) {
        OdDbObjectId id;
        if (const auto* name = std::get_if<OdAdsName>(&held)) {
            // The handle is resolved in the drawing that owns the dictionary; a dictionary outside
            // a drawing gives a null id.
            id = db ? db->getOdDbObjectId(OdDbHandle(OdUInt64(name->id[0]))) : OdDbObjectId();
        }
        // A value that holds no id, such as text that is already a name, stays as it was.
        if (id.isNull())
            return;
        for (const OdDbDictionary::Entry& entry : dictionary->entries()) {
            // If several names lead to the same object, the first in the dictionary's order is
            // taken.
            if (entry.id == id) {
                value->setRestype(kRtString);
                value->setString(entry.name);
                return;
            }
        }
        // The id is good but isn't in this dictionary. Without a default name the buffer keeps the
        // id, so the caller must be ready for either type.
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
    // Thrown before the buffer is changed, so after an unknown name it still holds the text.
    if (id.isNull())
        throw OdError(eKeyNotFound, OdString("No item %1 in the dictionary").arg(*name));
    OdAdsName ads;
    // The same form as CTAB's: an item with handle 2A (hexadecimal) is stored as 42, and direction
    // 0 leads from 42 back to its name.
    ads.id[0] = OdInt64(OdUInt64(id.getHandle()));
    // From here on name must not be used, as it points into the value that is being replaced.
    value->setRestype(kRtEntName);
    value->setName(ads);
}
