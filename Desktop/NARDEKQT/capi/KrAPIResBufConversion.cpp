// The C interface's conversion between its wide records and the drawing
// kit's result buffers, and the small chain edits used with entity data.
#include "KrAPIConversion.h"
#include "KrAPIRecords.h"
#include "KrHvtSelectionSets.h"
#include "KrHvtWrapper.h"
#include "OdDbDatabase.h"
#include "OdDxfCode.h"
#include "OdResBuf.h"
#include <cstring>

namespace krResBufConversion {

// Clears the whole value, so that members a conversion does not set read as zero. The -3 marker
// record relies on this for its 0.
hvt_valueW zeroValue()
{
    hvt_valueW value;
    std::memset(&value, 0, sizeof value);
    return value;
}

// The handle a kit buffer holds under a handle or object-id code: a name
// {0, handle}, a number, or a hexadecimal text.
OdUInt64 handleOf(const OdResBuf& rb)
{
    if (auto name = std::get_if<OdAdsName>(&rb.value()))
        return OdUInt64(name->id[1]);
    if (auto text = std::get_if<OdString>(&rb.value())) {
        bool ok = false;
        const OdDbHandle handle = OdDbHandle::fromHex(*text, &ok);
        // Text that is not hexadecimal counts as handle 0 instead of failing the conversion.
        return ok ? OdUInt64(handle) : 0;
    }
    return OdUInt64(rb.getInt64());
}

// Appends one wide record made from the kit buffer; false when it could
// not be made (memory, a binary value too long).
bool appendConverted(hvt_resbufW** chain, const OdResBuf& rb, OdDbDatabase* database)
{
    const int code = rb.restype();
    hvt_valueW value = zeroValue();
    int kind = 0;
    // Both holders live outside the switch because the value keeps bare pointers into them until
    // the append at the end has run. Declared inside a case, they would be gone by then.
    std::wstring text;
    QByteArray bytes;
    // Names and pick sets travel as names whatever their code's class.
    if (code == kRtEntName || code == kRtPickSet || code == -1 || code == -2) {
        const OdAdsName name = rb.getName();
        value.rlname[0] = name.id[0];
        value.rlname[1] = name.id[1];
        // The record keeps its own code and only its value takes the form of kind 5006, so a pick
        // set still arrives under kRtPickSet.
        return KrAPIAppendW(chain, code, 5006, value) == 0;
    }
    const int type = OdDxfCode::_getType(code);
    switch (type) {
    case OdDxfCode::Name:
    case OdDxfCode::String:
    case OdDxfCode::LayerName:
        text = rb.getString().toStdWString();
        value.rstring = const_cast<wchar_t*>(text.c_str());
        kind = 5005;
        break;
    case OdDxfCode::Bool:
        // Bool, Integer8 and Integer16 share kind 5003. The width is not stored in the record:
        // HvtToOdResBuf finds it again from the code.
        value.rint = rb.getBool() ? 1 : 0;
        kind = 5003;
        break;
    case OdDxfCode::Integer8:
        value.rint = std::int16_t(rb.getInt8());
        kind = 5003;
        break;
    case OdDxfCode::Integer16:
        value.rint = rb.getInt16();
        kind = 5003;
        break;
    case OdDxfCode::Integer32:
        value.rlong = rb.getInt32();
        kind = 5010;
        break;
    case OdDxfCode::Double:
    case OdDxfCode::Angle:
        value.rreal = rb.getDouble();
        kind = 5001;
        break;
    case OdDxfCode::Point: {
        CKrAPI::GetPointHvt(value.rpoint, rb.getPoint3d());
        kind = 5009;
        break;
    }
    case OdDxfCode::BinaryChunk: {
        bytes = rb.getBinaryChunk();
        // The length field has 16 bits: 32768 bytes would wrap to -32768.
        if (bytes.size() > 32767)
            return false;
        static const char kNoBytes = 0;
        value.rbinary.clen = std::int16_t(bytes.size());
        // An empty chunk points at a static byte with length 0, so the record carries a buffer
        // pointer that is not null.
        value.rbinary.buf = bytes.isEmpty() ? const_cast<char*>(&kNoBytes) : bytes.data();
        kind = 5022;
        break;
    }
    case OdDxfCode::Handle:
        // Handles leave as text in kind 5005, and HvtToOdResBuf accepts them back as text for the
        // Handle class.
        text = OdDbHandle(handleOf(rb)).ascii().toStdWString();
        value.rstring = const_cast<wchar_t*>(text.c_str());
        kind = 5005;
        break;
    case OdDxfCode::ObjectId:
    case OdDxfCode::SoftPointerId:
    case OdDxfCode::HardPointerId:
    case OdDxfCode::SoftOwnershipId:
    case OdDxfCode::HardOwnershipId: {
        // The handle goes from name to object id and back to a name, so the record holds the name
        // that GetADSName gives for the id in this database, not the buffer's raw number.
        hvt_name name = {0, std::int64_t(handleOf(rb))};
        OdDbObjectId id;
        CKrAPI::GetObjectId(id, name, database);
        CKrAPI::GetADSName(name, id);
        value.rlname[0] = name[0];
        value.rlname[1] = name[1];
        kind = 5006;
        break;
    }
    default: {
        // Codes outside the classes above keep a zeroed value. For string kinds that would be a
        // null pointer, so they get an empty text instead.
        kind = KrAPIResultType(code);
        if (KrAPIIsStringKind(kind))
            value.rstring = const_cast<wchar_t*>(L"");
        break;
    }
    }
    return KrAPIAppendW(chain, code, kind, value) == 0;
}

} // namespace krResBufConversion

int CKrAPIImpl::OdResBufPtrToHvt(OdResBuf* chain, hvt_resbufW** result, int extendedData, int markers)
{
    // Takes a reference of its own for the conversion, which releases it.
    const OdResBufPtr held(chain);
    // The low byte of extendedData alone counts here: 0x100 switches extended data off, 0x101
    // leaves it on.
    return OdResBufToHvt(held.get(), result, extendedData & 0xff, markers);
}

// Builds the wide chain aside and hands it out once it is complete. With extendedData and markers,
// a chain of codes 0, 8, 1001, 1000 becomes 0, 8, -3, 1001, 1000; without extendedData it ends
// after 8.
int KrConvertOdResBufToHvt(const OdResBuf* chain, hvt_resbufW** result, OdDbDatabase* database, bool extendedData,
                           bool markers)
{
    if (!result)
        return -5001;
    *result = nullptr;
    // The result is already null at this point, so a failure here or later cannot leave the caller
    // with an old pointer.
    if (!chain)
        return -5001;
    hvt_resbufW* out = nullptr;
    bool markerWritten = false;
    for (const OdResBuf* rb = chain; rb; rb = rb->next().get()) {
        const int code = rb->restype();
        if (code >= 1001 && code <= 1999) {
            if (!extendedData)
                break;
            // One marker goes in front of the first code in this range. Later application groups
            // in the same chain get none.
            if (markers && !markerWritten) {
                hvt_valueW marker = krResBufConversion::zeroValue();
                if (KrAPIAppendW(&out, -3, 5003, marker) != 0) {
                    KrAPIReleaseW(out);
                    return -5000;
                }
                markerWritten = true;
            }
        } else if (code == -3 && !extendedData) {
            // The walk ends here instead of skipping the record, because what follows a -3 record
            // belongs to the extended data too.
            break;
        }
        // A record that cannot be made fails the whole conversion: a client
        // never takes part of the data for all of it.
        if (!krResBufConversion::appendConverted(&out, *rb, database)) {
            KrAPIReleaseW(out);
            return -5000;
        }
    }
    *result = out;
    return 5100;
}

int CKrAPIImpl::OdResBufToHvt(OdResBuf* chain, hvt_resbufW** result, int extendedData, int markers)
{
    // The caller keeps its reference to the chain.
    return KrConvertOdResBufToHvt(chain, result, GetDatabaseUnchecked(), extendedData != 0, markers != 0);
}

// The record's kind picks the field to read, and the data class of its code must agree with it. A
// record whose class does not fit is left out and the walk goes on, while a kind the switch does
// not list ends the call with -5001.
int CKrAPIImpl::HvtToOdResBuf(const hvt_resbufW* chain, OdResBuf** result, int count)
{
    if (!result)
        return -5001;
    OdDbDatabase* database = GetDatabaseUnchecked();
    CHvtSelectionSets* sets = GetSelectionSets();
    OdResBufPtr first;
    OdResBufPtr last;
    int converted = 0;
    for (const hvt_resbufW* record = chain; record; record = record->rbnext) {
        const int code = record->restype;
        if (code == 999)
            continue;
        // A count of 0 or less sets no limit. With count 2, the codes 999, 0, 8, 62 give buffers
        // for 0 and 8: a 999 record does not use up the count, but a record dropped later for its
        // class does.
        if (count > 0 && converted >= count)
            break;
        ++converted;
        const int kind = GetResultType(code);
        const int type = OdDxfCode::_getType(code);
        const hvt_valueW& v = record->resval;
        OdResBufPtr rb;
        switch (kind) {
        case 5000: case 5014: case 5016: case 5017: case 5018: case 5019: case 5021: case -3:
            // These kinds carry no value, so the code is all that is converted.
            rb = OdResBuf::newRb(code);
            break;
        case 5001: case 5004: case 5008:
            if (type == OdDxfCode::Double || type == OdDxfCode::Angle)
                rb = OdResBuf::newRb(code, v.rreal);
            break;
        case 5002:
            if (type == OdDxfCode::Point)
                rb = OdResBuf::newRb(code, OdGePoint2d(v.rpoint[0], v.rpoint[1]));
            break;
        case 5003:
            if (type == OdDxfCode::Bool) {
                rb = OdResBuf::newRb(code);
                rb->setBool(v.rint != 0);
            } else if (type == OdDxfCode::Integer8) {
                rb = OdResBuf::newRb(code);
                // Eight bits are kept: 300 becomes 44.
                rb->setInt8(OdInt8(v.rint & 0xff));
            } else if (type == OdDxfCode::Integer16) {
                rb = OdResBuf::newRb(code, OdInt16(v.rint));
            } else if (type == OdDxfCode::Integer32) {
                // A 16-bit value is also accepted for a 32-bit code and widened, since clients may
                // build such a record as a short.
                rb = OdResBuf::newRb(code, OdInt32(v.rint));
            }
            break;
        case 5005:
            if (type == OdDxfCode::Name || type == OdDxfCode::String || type == OdDxfCode::LayerName ||
                type == OdDxfCode::Handle)
                rb = OdResBuf::newRb(code, OdString(KrAPIText(v.rstring)));
            break;
        case 5006:
            // The range test depends on the id classes from ObjectId to HardOwnershipId standing
            // next to each other in OdDxfCode. A class inserted between them would be let in as
            // well.
            if ((type >= OdDxfCode::ObjectId && type <= OdDxfCode::HardOwnershipId) || code == kRtEntName) {
                OdDbObjectId id;
                CKrAPI::GetObjectId(id, v.rlname, database);
                hvt_name name;
                CKrAPI::GetADSName(name, id);
                OdAdsName value;
                value.id[0] = name[0];
                value.id[1] = name[1];
                rb = OdResBuf::newRb(code, value);
            }
            break;
        case 5007: {
            OdAdsName name;
            name.id[0] = v.rlname[0];
            name.id[1] = v.rlname[1];
            // A set name is converted while the registry still knows the set; a released set's
            // record is dropped.
            if (sets && sets->Find(name))
                rb = OdResBuf::newRb(code, name);
            break;
        }
        case 5009:
            if (type == OdDxfCode::Point)
                rb = OdResBuf::newRb(code, CKrAPI::GetPoint3D(v.rpoint));
            break;
        case 5010:
            if (type == OdDxfCode::Integer32)
                rb = OdResBuf::newRb(code, OdInt32(v.rlong));
            break;
        case 5022:
            // A null buffer gives an empty array whatever length the record states.
            if (type == OdDxfCode::BinaryChunk)
                rb = OdResBuf::newRb(1004, QByteArray(v.rbinary.buf, v.rbinary.buf ? v.rbinary.clen : 0));
            break;
        default:
            // On this return the smart pointers let go of the buffers made so far, and the
            // caller's result is still untouched.
            return -5001; // kinds without a kit form (5011 ... 5020 and others)
        }
        if (!rb)
            continue;
        // setNext gives back the new tail, so appending does not walk the chain again.
        if (last)
            last = last->setNext(rb);
        else
            first = last = rb;
    }
    // The chain passed in through result is given up in favour of the new one. It must therefore
    // be null or a reference the caller holds; an uninitialised pointer would be released here.
    if (*result)
        (*result)->release();
    // This reference is the caller's: the smart pointer drops its own on return. Input that yields
    // no buffers gives a null result and still 5100.
    if (first)
        first->addRef();
    *result = first.get();
    return 5100;
}

int CKrAPIImpl::PrependPointResBuf(hvt_resbufW** chain, int type, double x, double y, double z)
{
    if (!chain)
        return -5001;
    hvt_resbufW* record = NewResBufW(type);
    if (!record)
        return -5001;
    record->resval.rpoint[0] = x;
    record->resval.rpoint[1] = y;
    record->resval.rpoint[2] = z;
    // The old head becomes the second record. An empty chain works too: its null head ends the new
    // record.
    record->rbnext = *chain;
    *chain = record;
    return 5100;
}

// Changes the record found for code 0 in place, so the caller's chain pointer and the links stay
// valid. Without such a record the status of GetResBuf is passed on and the chain is unchanged.
int CKrAPIImpl::ReplaceTypeWithEntityName(hvt_resbufW* chain, const hvt_name entity)
{
    const hvt_resbufW* found = nullptr;
    const int status = CKrAPI::GetResBuf(chain, 0, &found);
    if (status != 5100)
        return status;
    auto* record = const_cast<hvt_resbufW*>(found);
    // The text has to be freed before the name is written: the name takes over the value, and the
    // pointer would be lost.
    FreeStringW(record->resval.rstring);
    record->restype = -1;
    record->resval.rlname[0] = entity ? entity[0] : 0;
    record->resval.rlname[1] = entity ? entity[1] : 0;
    return 5100;
}

// Takes out the first record of the code and no more. Callers that want them all gone repeat the
// call until it stops answering 5100, as TextBoxW does.
int CKrAPIImpl::RemoveResBufByCode(hvt_resbufW** chain, int type)
{
    if (!chain)
        return -5001;
    hvt_resbufW* previous = nullptr;
    for (hvt_resbufW* record = *chain; record; previous = record, record = record->rbnext) {
        if (record->restype != type)
            continue;
        (previous ? previous->rbnext : *chain) = record->rbnext;
        // The link is cut before the release, which works on whole chains: otherwise the rest of
        // the caller's list would go with the record.
        record->rbnext = nullptr;
        ReleaseResBufChainW(record);
        return 5100;
    }
    return -5001; // nothing of that code: the chain as it was
}
