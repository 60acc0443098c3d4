// The C interface's operations on system variables: any variable of the
// attached document's drawing read and written by name, through the kit's
// own variable access, the values crossing as the interface's records.
#include "KrAPIRecords.h"
#include "KrCommandToken.h"
#include "KrDatabase.h"
#include "KrMachineSettings.h"
#include "KrHvtWrapper.h"
#include "KrServices.h"
#include "KrSetVarValidator.h"
#include "KrSystemServices.h"
#include "KrUnitsFormatter.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTables.h"
#include "OdDxfCode.h"
#include "OdError.h"
#include "OdGi.h"
#include "OdSysVarDict.h"
#include <limits>
#include <QCoreApplication>
#include <cstddef>
#include <cstring>
#include <variant>

namespace KrAPISysVarOpsLocal {

// The dictionary's absence and a name it does not know both reach the callers as a null entry, so
// they test only isNull. The spelling is passed on unchanged, which is why SetVarW and GetVarW
// upper-case the name before they call.
OdSysVarInfoPtr FindVariableEntry(const QString& name)
{
    const OdSysVarDictionaryPtr dictionary = odSysVarDictionary();
    return dictionary.isNull() ? OdSysVarInfoPtr() : dictionary->findInfo(OdString(name));
}

// The drawing's units formatter, which knows the drawing's current UCS;
// null when the drawing has none.
CKrUnitsFormatter* FormatterOf(OdDbDatabase* database)
{
    // The cast gives null for a null database as well as for one that is no CKrDatabase; either
    // way there is no formatter, and the callers leave a point as it is.
    auto* drawing = dynamic_cast<CKrDatabase*>(database);
    return drawing ? drawing->GetUnitsFormatter() : nullptr;
}

// The name of the symbol-table record that a value of group 330 names in
// the drawing; empty for a null id, an object that does not open or one
// that is no table record.
QString RecordNameOf(OdDbDatabase* database, const OdResBuf& value)
{
    // get_if answers null when the buffer holds something other than an object name, so such a
    // value ends as an empty text instead of an exception.
    const auto* name = std::get_if<OdAdsName>(&value.value());
    if (!name || name->id[0] == 0 || !database)
        return QString();
    // The first half of the name is used as a handle number, which has a meaning only within this
    // database, so it is resolved there on each call.
    const OdDbObjectId id = database->getOdDbObjectId(OdDbHandle(OdUInt64(name->id[0])));
    if (id.isNull())
        return QString();
    // An OdError raised while the record is opened or read becomes an empty name, so GetVarW can
    // still answer for a variable whose reference leads nowhere.
    try {
        const OdDbObjectPtr object = id.openObject(OdDb::kForRead);
        const auto* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
        return record ? QString(record->getName()) : QString();
    } catch (const OdError&) {
        return QString();
    }
}

// A bool counts as an integer, so SameValue finds true equal to 1 and TakeStoredForm can turn a
// number into a flag.
bool IsIntegral(const OdResBuf::Value& value)
{
    return std::holds_alternative<bool>(value) || std::holds_alternative<OdInt8>(value) ||
           std::holds_alternative<OdInt16>(value) || std::holds_alternative<OdInt32>(value) ||
           std::holds_alternative<OdInt64>(value);
}

// Whether writing the value would change nothing: the same value, integers
// compared by number whatever their width.
bool SameValue(const OdResBuf& current, const OdResBuf& wanted)
{
    // A stored 16-bit 1 and an offered 32-bit 1 are equal here, although the variant holds
    // different alternatives.
    if (IsIntegral(current.value()) && IsIntegral(wanted.value()))
        return current.getInt64() == wanted.getInt64();
    // Variants of different alternatives are never equal, so an integer 1 against a real 1.0 would
    // count as a change. SetVarW therefore runs TakeStoredForm before this comparison. Reals are
    // compared exactly, without a tolerance.
    return current.value() == wanted.value();
}

// The kit's value type of a variable's buffer: the result types, 280, 290
// and 330 as they are; a drawing-header group code by its value class.
int ValueTypeOf(const OdResBuf& value)
{
    const int code = value.restype();
    if (code >= 5000 || code == 280 || code == kDxfBool || code == 330)
        return code;
    // What is left is a DXF group code: group 70, for instance, is a 16-bit integer group and
    // comes out as kRtShort.
    switch (OdDxfCode::_getType(code)) {
    case OdDxfCode::Bool: return kDxfBool;
    case OdDxfCode::Integer8: return 280;
    case OdDxfCode::Integer16: return kRtShort;
    case OdDxfCode::Integer32: return kRtLong;
    case OdDxfCode::Double:
    case OdDxfCode::Angle: return kRtReal;
    case OdDxfCode::Name:
    case OdDxfCode::String:
    case OdDxfCode::LayerName: return kRtString;
    case OdDxfCode::Point:
        // The group code does not tell a flat point from a spatial one, so the type actually held
        // decides.
        return std::holds_alternative<OdGePoint2d>(value.value()) ? kRtPoint2d : kRt3dPoint;
    case OdDxfCode::ObjectId:
    case OdDxfCode::SoftPointerId:
    case OdDxfCode::HardPointerId:
    case OdDxfCode::SoftOwnershipId:
    case OdDxfCode::HardOwnershipId: return 330;
    // A class without a counterpart keeps its raw code, which GetVarW then refuses in its own
    // default branch.
    default: return code;
    }
}

// The new value in the form the variable keeps: a drawing-header group
// code and the width of its number stay as they are stored (a file written
// later carries them).
void TakeStoredForm(const OdResBuf& current, OdResBuf& wanted)
{
    const int code = current.restype();
    // These codes are not drawing-header groups with a width of their own to preserve, so the
    // wanted value stays just as the caller gave it.
    if (code >= 5000 || code == 330)
        return;
    const OdResBuf::Value& held = current.value();
    const bool integral = IsIntegral(wanted.value());
    // The type held picks the conversion: an offered 32-bit 3 becomes an OdInt16 3 for a 16-bit
    // variable and 3.0 for one that holds a double. Only integers are converted; a real offered to
    // an integer variable falls through to the index test and keeps its own form.
    if (std::holds_alternative<bool>(held) && integral)
        wanted.setBool(wanted.getInt64() != 0);
    else if (std::holds_alternative<OdInt8>(held) && integral)
        wanted.setInt8(OdInt8(wanted.getInt64()));
    else if (std::holds_alternative<OdInt16>(held) && integral)
        wanted.setInt16(OdInt16(wanted.getInt64()));
    else if (std::holds_alternative<OdInt32>(held) && integral)
        wanted.setInt32(OdInt32(wanted.getInt64()));
    else if (std::holds_alternative<double>(held) && integral)
        wanted.setDouble(double(wanted.getInt64()));
    else if (held.index() != wanted.value().index())
        return;
    // Reached only after a conversion or when both buffers already hold the same alternative, so
    // the stored group code again matches the type of the value.
    wanted.setRestype(code);
}

} // namespace KrAPISysVarOpsLocal

using namespace KrAPISysVarOpsLocal;

// Widens the name and the record, lets SetVarW do the work and releases the wide record whatever
// the result. Nulls are passed on as nulls, so that SetVarW refuses them.
int CKrAPIImpl::SetVarA(const char* name, const hvt_resbufA* value)
{
    ResetErrno();
    hvt_resbufW* wide = value ? ConvertToW(value, 0) : nullptr;
    // A null conversion of a record that was given is a failure of its own; without this test
    // SetVarW would report it as a missing value.
    if (value && !wide)
        return -5000;
    const std::wstring wideName = KrAPIText(name).toStdWString();
    const int result = SetVarW(name ? wideName.c_str() : nullptr, wide);
    KrAPIReleaseW(wide);
    return result;
}

// Looks up the entry and the current value, refuses a read-only variable, then validates, maps and
// fits the new value to the stored form before writing it. The result is 5100 for success, also
// when nothing had to change, 5019 for a read-only variable, the conversion's own status when the
// record cannot be converted, and -5001 for the rest.
int CKrAPIImpl::SetVarW(const wchar_t* name, const hvt_resbufW* value)
{
    ResetErrno();
    if (!name || !value)
        return -5001;
    OdResBuf* converted = nullptr;
    const int conversion = HvtToOdResBuf(value, &converted, 1);
    // A failed conversion may still have handed out a buffer; no smart pointer owns it yet, so it
    // is released by hand.
    if (conversion != 5100) {
        if (converted)
            converted->release();
        return conversion;
    }
    if (!converted)
        return -5001;
    // Attaching takes over the reference the conversion handed out, so every return from here on
    // releases the buffer.
    OdResBufPtr wanted(converted, kOdRxObjAttach);
    // Only the first record is the value; whatever followed it in the converted chain is cut off.
    wanted->setNext(OdResBufPtr());

    const QString upper = KrAPIText(name).toUpper();
    const OdSysVarInfoPtr entry = FindVariableEntry(upper);
    if (entry.isNull())
        return -5001;
    OdDbDatabase* database = GetDatabaseUnchecked();
    if (!database)
        return -5001;
    OdResBufPtr current;
    try {
        // The current value is needed for more than the comparison: its type and group code decide
        // the form in which the new one is stored.
        current = database->getSysVar(OdString(upper));
    } catch (const OdError&) {
        return -5001;
    }
    if (current.isNull())
        return -5001;
    if (entry->isReadOnly()) {
        if (CKrSystemServices* services = GetKrSystemServices())
            services->WriteMessage(
                CKrString(QCoreApplication::translate("CKrAPIImpl", "%1 is read only.\n").arg(upper)));
        // A refused change of a security setting is logged, as every other
        // one is.
        if (entry->m_guarded)
            CKrSecuritySettingsChange::Log(CKrString(upper), CKrString(KrShownValueText(*wanted)),
                                           CKrString(QStringLiteral("refused: read only by name (LISP or an add-in "
                                                                    "asked)")));
        return 5019;
    }
    try {
        // The validator sees the value as converted from the caller's record, before the mapper
        // and TakeStoredForm change it. Without a validator this check is skipped.
        const std::shared_ptr<CKrSetVarValidator> validator = CKrSetVarValidator::GetValidator();
        if (validator && !validator->IsValid(CKrString(upper), wanted.get(), database))
            return -5001;
        // The last argument gives the direction: 1 on the way in here, 0 on the way out in
        // GetVarW.
        if (entry->m_mapper)
            entry->m_mapper(database, wanted.get(), 1);
        TakeStoredForm(*current, *wanted);
        // Left before StartUndoRecord, so setting a variable to the value it already has starts no
        // undo record.
        if (SameValue(*current, *wanted))
            return 5100;
        StartUndoRecord();
        // Points are given in the drawing's current UCS.
        if (ValueTypeOf(*current) == kRt3dPoint && std::holds_alternative<OdGePoint3d>(wanted->value())) {
            // The counterpart of PointToUCS in GetVarW. Without a formatter the point is stored as
            // given.
            if (const CKrUnitsFormatter* formatter = FormatterOf(database))
                wanted->setPoint3d(formatter->PointFromUCS(wanted->getPoint3d()));
        }
        database->setSysVar(OdString(upper), wanted.get());
    } catch (const OdError&) {
        return -5001;
    }
    return 5100;
}

// Reads through GetVarW into a local wide record and repacks the result. The caller's record is
// written only at the end, so it stays untouched on every failure.
int CKrAPIImpl::GetVarA(const char* name, hvt_resbufA* value)
{
    ResetErrno();
    if (!value)
        return -5001;
    hvt_resbufW wide;
    std::memset(static_cast<void*>(&wide), 0, sizeof wide);
    const std::wstring wideName = KrAPIText(name).toStdWString();
    const int result = GetVarW(name ? wideName.c_str() : nullptr, &wide);
    if (result != 5100)
        return result;
    // The caller's narrow record: the same value, a text as a narrow copy.
    hvt_valueA narrow;
    std::memset(static_cast<void*>(&narrow), 0, sizeof narrow);
    if (wide.restype == 5005) {
        // The wide text belongs to this function once GetVarW has succeeded. It is freed as soon
        // as the narrow copy is tried, before the test, so that both outcomes release it.
        char* text = KrAPINewStringA(KrAPIText(wide.resval.rstring));
        KrAPIFree(wide.resval.rstring);
        if (!text)
            return -5001;
        std::memcpy(static_cast<void*>(&narrow), &text, sizeof text);
    } else {
        std::memcpy(static_cast<void*>(&narrow), static_cast<const void*>(&wide.resval), sizeof narrow);
    }
    const std::int16_t type = wide.restype;
    hvt_resbufA* next = nullptr;
    // The fields are written at their byte offsets, with a null link, since the answer is a single
    // record. A chain or text the record held before is overwritten, not released.
    std::memcpy(reinterpret_cast<char*>(value) + offsetof(hvt_resbufA, rbnext), &next, sizeof next);
    std::memcpy(reinterpret_cast<char*>(value) + offsetof(hvt_resbufA, restype), &type, sizeof type);
    std::memcpy(reinterpret_cast<char*>(value) + offsetof(hvt_resbufA, resval), &narrow, sizeof narrow);
    return 5100;
}

// Fetches the variable, runs the entry's mapper over it and picks the outgoing result type from
// ValueTypeOf. The caller's record is filled only after everything has succeeded.
int CKrAPIImpl::GetVarW(const wchar_t* name, hvt_resbufW* value)
{
    OdDbDatabase* database = GetDatabaseUnchecked();
    if (!database || !name || !value)
        return -5001;
    const QString upper = KrAPIText(name).toUpper();
    OdResBufPtr read;
    try {
        read = database->getSysVar(OdString(upper));
    } catch (const OdError&) {
        return -5001;
    }
    if (read.isNull())
        return -5001;
    const OdSysVarInfoPtr entry = FindVariableEntry(upper);
    if (entry.isNull())
        return -5001;
    // The outward mapping applies only to entries that have a setter as well; an entry with a
    // mapper alone is read as stored.
    if (entry->m_setter && entry->m_mapper) {
        try {
            entry->m_mapper(database, read.get(), 0);
        } catch (const OdError&) {
            return -5001;
        }
    }

    hvt_valueW out;
    // Each case fills only its own member, and GetVarA copies the whole value, so the remaining
    // bytes must be defined.
    std::memset(static_cast<void*>(&out), 0, sizeof out);
    int type = 0;
    const OdResBuf::Value& held = read->value();
    try {
        switch (ValueTypeOf(*read)) {
        case 280:
            type = 5003;
            out.rint = std::int16_t(read->getInt8());
            break;
        case kDxfBool:
            type = 5003;
            out.rint = read->getBool() ? 1 : 0;
            break;
        case 330: {
            type = 5005;
            // A reference crosses as the name of its table record. An empty name is still an
            // answer; only a failed copy is an error. The copy becomes the caller's, as GetVarA's
            // freeing of it shows.
            out.rstring = KrAPINewStringW(RecordNameOf(database, *read));
            if (!out.rstring)
                return -5001;
            break;
        }
        case kRtReal:
        case kRtAngle:
        case kRtOrient:
            type = 5001;
            out.rreal = read->getDouble();
            break;
        case kRtPoint2d: {
            type = 5002;
            // The result type alone can say kRtPoint2d while the buffer holds a spatial point; its
            // z is dropped then.
            const OdGePoint2d point = std::holds_alternative<OdGePoint2d>(held)
                                          ? read->getPoint2d()
                                          : OdGePoint2d(read->getPoint3d().x, read->getPoint3d().y);
            out.rpoint[0] = point.x;
            out.rpoint[1] = point.y;
            out.rpoint[2] = 0.0;
            break;
        }
        case kRtShort:
            type = 5003;
            out.rint = read->getInt16();
            break;
        case kRtString:
            type = 5005;
            out.rstring = KrAPINewStringW(QString(read->getString()));
            if (!out.rstring)
                return -5001;
            break;
        case kRt3dPoint: {
            type = 5009;
            OdGePoint3d point = read->getPoint3d();
            // VIEWCTR, TARGET, UCSORG and VIEWDIR are read as stored (the
            // view's come in the UCS already); every other point in the
            // current UCS of this object's own drawing.
            if (upper != QLatin1String("VIEWCTR") && upper != QLatin1String("UCSORG") &&
                upper != QLatin1String("VIEWDIR") && upper != QLatin1String("TARGET")) {
                if (const CKrUnitsFormatter* formatter = FormatterOf(database))
                    point = formatter->PointToUCS(point);
            }
            out.rpoint[0] = point.x;
            out.rpoint[1] = point.y;
            out.rpoint[2] = point.z;
            break;
        }
        case kRtLong:
            type = 5010;
            out.rlong = read->getInt32();
            break;
        case kRtInt64: {
            // A 64-bit value (REQUIREDVERSIONS): a 32-bit integer where it
            // fits, else a real.
            const OdInt64 wide = read->getInt64();
            // For example, 2147483647 goes out as a 32-bit integer, while 2147483648 becomes the
            // real 2147483648.0.
            if (wide >= std::numeric_limits<std::int32_t>::min() && wide <= std::numeric_limits<std::int32_t>::max()) {
                type = 5010;
                out.rlong = std::int32_t(wide);
            } else {
                type = 5001;
                out.rreal = double(wide);
            }
            break;
        }
        case 5011: {
            // A colour travels as its 32-bit value (method in the top byte).
            OdCmEntityColor color;
            color.serializeIn(OdUInt32(read->getInt32()));
            switch (color.colorMethod()) {
            case OdCmEntityColor::kByLayer:
                type = 5003;
                // 256 and 0 are the colour index numbers for ByLayer and ByBlock, so these two
                // travel as short integers just like an indexed colour.
                out.rint = 256;
                break;
            case OdCmEntityColor::kByBlock:
                type = 5003;
                out.rint = 0;
                break;
            case OdCmEntityColor::kByColor:
                type = 5010;
                // A true colour keeps its method byte and goes out as 5010, so a caller can tell
                // it from an index, which is 5003.
                out.rlong = std::int32_t(color.serializeOut());
                break;
            case OdCmEntityColor::kByACI:
                type = 5003;
                out.rint = color.colorIndex();
                break;
            default:
                return -5001;
            }
            break;
        }
        default:
            return -5001;
        }
    } catch (const OdError&) {
        return -5001;
    }
    value->restype = std::int16_t(type);
    value->resval = out;
    value->rbnext = nullptr;
    return 5100;
}
