/*
 * Translates between the drawing kit's types and the plain arrays, names and record chains of a
 * C-style interface. The functions that look something up return 5100 on success and -5001
 * otherwise. The four chain conversions share one template, which builds a new chain record by
 * record and leaves it to overloads to pick the wide or narrow calls. KRAPI hands out the
 * interface object that the system services keep for a document.
 */
#include "KrAPI.h"
#include "KrAPIPickSets.h"
#include "KrAPIRecords.h"
#include "KrActiveDocument.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include "OdGe.h"
#include <cstring>

CKrAPI::~CKrAPI() = default;

// An object's name is a zero followed by its handle, as GetADSName writes it: handle 0x2A is the
// pair 0, 42. A name with any other first half, or with a zero handle, is refused, and id is null
// after every failure.
int CKrAPI::GetObjectId(OdDbObjectId& id, const hvt_name name, OdDbDatabase* database)
{
    id = OdDbObjectId();
    if (!name || !database || name[0] != 0 || name[1] == 0)
        return -5001;
    // The false asks for a look-up only, so an unknown handle gives a null id instead of a newly
    // made one.
    id = database->getOdDbObjectId(OdDbHandle(OdUInt64(name[1])), false);
    return id.isNull() ? -5001 : 5100;
}

// A null id gives the pair 0, 0, which GetObjectId refuses. The name doesn't record the database,
// so the caller must give GetObjectId the right one.
int CKrAPI::GetADSName(hvt_name name, const OdDbObjectId& id)
{
    name[0] = 0;
    name[1] = id.isNull() ? 0 : OdInt64(OdUInt64(id.getHandle()));
    return id.isNull() ? -5001 : 5100;
}

int CKrAPI::GetSSName(hvt_name name, const CKrSelectionSet* set)
{
    // Both halves of name are written even when the set isn't found, so only the return value
    // tells whether they count.
    OdAdsName found;
    const bool held = KrGetAPIPickSetName(set, found);
    name[0] = found.id[0];
    name[1] = found.id[1];
    return held ? 5100 : -5001;
}

CKrSelectionSet* CKrAPI::GetSSPtr(const hvt_name name)
{
    if (!name)
        return nullptr;
    OdAdsName key;
    key.id[0] = name[0];
    key.id[1] = name[1];
    return KrFindAPIPickSet(key);
}

// The search includes the record passed in; to find the next match, start again from the rbnext of
// the last one. On success found points into the caller's chain, not at a copy; on failure it is
// set to null.
int CKrAPI::GetResBuf(const hvt_resbufW* chain, int type, const hvt_resbufW** found)
{
    const hvt_resbufW* record = chain;
    while (record && record->restype != type)
        record = record->rbnext;
    if (found)
        *found = record;
    return record ? 5100 : -5001;
}

OdGePoint3d CKrAPI::GetPoint3D(const double point[3])
{
    return OdGePoint3d(point[0], point[1], point[2]);
}

void CKrAPI::GetPointHvt(double point[3], const OdGePoint3d& from)
{
    point[0] = from.x;
    point[1] = from.y;
    point[2] = from.z;
}

OdGeMatrix3d CKrAPI::GetMatrix3D(const double matrix[4][4])
{
    OdGeMatrix3d result;
    // Both sides are 4 by 4 doubles in the same order, so nothing is transposed. The size must
    // come from entry, because the matrix parameter is really a pointer.
    std::memcpy(result.entry, matrix, sizeof result.entry);
    return result;
}

void CKrAPI::GetMatrixHvt(double matrix[4][4], const OdGeMatrix3d& from)
{
    std::memcpy(matrix, from.entry, sizeof from.entry);
}

namespace {
// The text of the other form, in the interface's memory.
wchar_t* krOtherText(const char* text) { return KrAPINewStringW(KrAPIText(text)); }
char* krOtherText(const wchar_t* text) { return KrAPINewStringA(KrAPIText(text)); }

// One record's value in the other form: texts through the locale's codec,
// binary bytes copied, everything else as it stands. 0, or -1 when the
// memory runs out or a binary length is negative.
template <class From, class ToValue>
int krConvertValue(const From& from, ToValue& to, bool& ownedText)
{
    // Cleared first so that a null text, which returns early as a success, leaves a null rstring
    // for krConvert to recognise.
    std::memset(&to, 0, sizeof to);
    ownedText = false;
    const int kind = KrAPIResultType(from.restype);
    if (KrAPIIsStringKind(kind)) {
        if (!from.resval.rstring)
            return 0;
        to.rstring = krOtherText(from.resval.rstring);
        ownedText = true;
        return to.rstring ? 0 : -1;
    }
    if (kind == 5022) {
        if (from.resval.rbinary.clen < 0)
            return -1;
        to.rbinary.clen = from.resval.rbinary.clen;
        // Only the pointer is taken: the bytes still belong to the source record, and ownedText
        // stays false so that krConvert doesn't free them.
        to.rbinary.buf = from.resval.rbinary.buf;
        return 0;
    }
    // Numbers, points and the like need no conversion, but this relies on both value unions laying
    // them out alike.
    std::memcpy(&to, &from.resval, sizeof to);
    return 0;
}

// These overload pairs let krConvert make one call for either form, chosen by the type of the
// chain.
void krConvertedRelease(hvt_resbufW* chain) { KrAPIReleaseW(chain); }
void krConvertedRelease(hvt_resbufA* chain) { KrAPIReleaseA(chain); }
int krConvertedAppend(hvt_resbufW** chain, int type, int kind, const hvt_valueW& value, hvt_resbufW** added)
{
    return KrAPIAppendW(chain, type, kind, value, added);
}
int krConvertedAppend(hvt_resbufA** chain, int type, int kind, const hvt_valueA& value, hvt_resbufA** added)
{
    return KrAPIAppendA(chain, type, kind, value, added);
}
int krConvertedAppendZero(hvt_resbufW** chain, int type, hvt_resbufW** added)
{
    return KrAPIAppendZeroW(chain, type, added);
}
int krConvertedAppendZero(hvt_resbufA** chain, int type, hvt_resbufA** added)
{
    return KrAPIAppendZeroA(chain, type, added);
}

// Returns a new chain that the caller owns, or null when any record fails. A null source also
// gives null, so the result alone doesn't tell an empty chain from a failure.
template <class From, class To, class ToValue>
To* krConvert(const From* source, bool wholeChain)
{
    To* first = nullptr;
    To* last = nullptr;
    // For a single record the loop stops after one turn, whatever its rbnext holds.
    for (const From* record = source; record; record = wholeChain ? record->rbnext : nullptr) {
        ToValue value;
        bool ownedText = false;
        int appended = krConvertValue(*record, value, ownedText);
        if (appended == 0) {
            // A null text stays null; the text already converted is copied
            // once more by the append, then let go.
            const int kind = KrAPIResultType(record->restype);
            To* added = nullptr;
            // The first append gets the empty head, so first becomes the start of the chain. Later
            // ones get last and go on from the newest record.
            To** tail = last ? &last : &first;
            if (KrAPIIsStringKind(kind) && !value.rstring) {
                appended = krConvertedAppendZero(tail, record->restype, &added);
            } else {
                appended = krConvertedAppend(tail, record->restype, kind, value, &added);
            }
            if (appended == 0)
                last = added;
        }
        // Runs before the error check so that the temporary text is let go whether or not the
        // append worked.
        if (ownedText)
            KrAPIFree(value.rstring);
        if (appended != 0) {
            // Releases the records built so far, so a failure halfway leaves no partial chain
            // behind.
            krConvertedRelease(first);
            return nullptr;
        }
    }
    return first;
}
} // namespace

hvt_resbufW* CKrAPI::ConvertToW(const hvt_resbufA* record, int)
{
    return krConvert<hvt_resbufA, hvt_resbufW, hvt_valueW>(record, false);
}

hvt_resbufW* CKrAPI::ConvertChainToW(const hvt_resbufA* chain, int)
{
    return krConvert<hvt_resbufA, hvt_resbufW, hvt_valueW>(chain, true);
}

hvt_resbufA* CKrAPI::ConvertToA(const hvt_resbufW* record, int)
{
    return krConvert<hvt_resbufW, hvt_resbufA, hvt_valueA>(record, false);
}

hvt_resbufA* CKrAPI::ConvertChainToA(const hvt_resbufW* chain, int)
{
    return krConvert<hvt_resbufW, hvt_resbufA, hvt_valueA>(chain, true);
}

// Without an active document the services are still asked, with a null document.
CKrAPI2* KRAPI()
{
    CKrDocument* active = nullptr;
    try {
        active = ACTIVE_DOCUMENT();
    } catch (const OdError&) {
        // Services without a document manager: no active document.
    }
    return KRAPI(active);
}

CKrAPI2* KRAPI(CKrDocument* document)
{
    CKrSystemServices* services = GetKrSystemServices();
    // Null when no system services are set, so callers must check before use.
    return services ? services->GetKrAPI(document) : nullptr;
}
