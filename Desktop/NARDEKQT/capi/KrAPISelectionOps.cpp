// The C interface's operations on selection sets: the interface's slots over
// the named-set operations of KrHvtSelectionSetOps.cpp, and the ones that
// only the interface has (transform, erase, use counts, the pickfirst set).
#include "KrAPIRecords.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrHvtWrapper.h"
#include "KrSelectionSet.h"
#include "KrUnitsFormatter.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include <QString>
#include <cstring>
#include <string>

namespace krApiSelectionOps {
// A null array gives a default-constructed OdAdsName, so the callers below hand over the client's
// pointer unchecked and leave the verdict on the name to the lookup.
OdAdsName nameOf(const hvt_name words)
{
    OdAdsName name;
    if (words) {
        name.id[0] = words[0];
        name.id[1] = words[1];
    }
    return name;
}

// A null output is skipped, so a client that wants no name back may pass null.
void write(const OdAdsName& name, hvt_name words)
{
    if (words) {
        words[0] = name.id[0];
        words[1] = name.id[1];
    }
}

// The wide form of a narrow list of points: its points (5009, 5002) up to
// the first record of another type, which ends the list as a record of
// that type without value, so that the list reads as the client gave it
// while nothing but the points is read. Null for no list.
hvt_resbufW* pointListW(const hvt_resbufA* list)
{
    // The head stays null until the first append sets it. When an append fails, the part built so
    // far is released and the caller gets null, never a shortened list.
    hvt_resbufW* wide = nullptr;
    for (const hvt_resbufA* record = list; record; record = record->rbnext) {
        const int type = record->restype;
        // For records 5009, 5009, 5003, 5009 the result holds three records: two points and a 5003
        // with no value. The last point is not read.
        if (type != 5009 && type != 5002) {
            if (KrAPIAppendZeroW(&wide, type) != 0) {
                KrAPIReleaseW(wide);
                return nullptr;
            }
            break;
        }
        // The union is zeroed first because only the bytes of rpoint are filled. The record keeps
        // its own type, but the value is passed as a 5009 for both point types.
        hvt_valueW value;
        std::memset(&value, 0, sizeof value);
        std::memcpy(value.rpoint, &record->resval, sizeof value.rpoint);
        if (KrAPIAppendW(&wide, type, 5009, value) != 0) {
            KrAPIReleaseW(wide);
            return nullptr;
        }
    }
    return wide;
}
} // namespace krApiSelectionOps

using krApiSelectionOps::nameOf;
using krApiSelectionOps::write;

// Both wide lists are fetched even if the client passes null for one of them. Each is converted to
// a narrow list for the client, and the wide ones are released here on every path.
int CHvtWrapper::GetPickfirstSetA(hvt_resbufA** gripped, hvt_resbufA** pickfirst)
{
    hvt_resbufW* wideGripped = nullptr;
    hvt_resbufW* widePickfirst = nullptr;
    const int result = GetPickfirstSetW(&wideGripped, &widePickfirst);
    if (gripped)
        *gripped = wideGripped ? ConvertChainToA(wideGripped, 0) : nullptr;
    if (pickfirst)
        *pickfirst = widePickfirst ? ConvertChainToA(widePickfirst, 0) : nullptr;
    KrAPIReleaseW(wideGripped);
    KrAPIReleaseW(widePickfirst);
    return result;
}

int CHvtWrapper::GetPickfirstSetW(hvt_resbufW** gripped, hvt_resbufW** pickfirst)
{
    // The error number is reset first, so that whatever the client reads afterwards belongs to
    // this call.
    ResetErrno();
    return GetPickfirstSet(gripped, pickfirst);
}

int CHvtWrapper::ValidateEntityName(const hvt_name entity)
{
    OdDbDatabase* database = ClearedDatabase();
    if (!database)
        return -5001;
    // An entity name has 0 in its first word and a nonzero second word: {0, 7} goes on to the
    // lookup, while {7, 0} and {0, 0} end here with error 2.
    if (!entity || entity[0] != 0 || entity[1] == 0) {
        SetErrno(2);
        return -5001;
    }
    OdDbObjectId id;
    if (CKrAPI::GetObjectId(id, entity, database) != 5100 || id.isNull())
        return -5001;
    // A name that resolves is not enough: the object must also open for reading and be an entity,
    // so an object of another kind fails with error 2. The smart pointer closes it on return.
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForRead) != eOk || !dynamic_cast<OdDbEntity*>(object.get())) {
        SetErrno(2);
        return -5001;
    }
    return 5100;
}

int CHvtWrapper::SSGetA(const char* mode, const void* first, const void* second, const hvt_resbufA* filter,
                        hvt_name set)
{
    const QString wideMode = KrAPIText(mode);
    const std::wstring modeText = wideMode.toStdWString();
    hvt_resbufW* wideFilter = filter ? ConvertChainToW(filter, 0) : nullptr;
    // The first argument is read as the wide form reads it: a list of
    // points only where the mode takes one (prompts and keywords come as
    // wide texts, single points as three doubles either way).
    hvt_resbufW* points = nullptr;
    // The mode is looked up in upper case, so its spelling does not matter, and the same table
    // decides here and in the wide form whether the first argument is a list.
    const bool list = SelectionModeOf(wideMode.toUpper(), first != nullptr).first == SelectionModeRow::kPointList;
    if (list)
        points = krApiSelectionOps::pointListW(static_cast<const hvt_resbufA*>(first));
    // A null mode is passed on as null, not as an empty text, so the two stay distinct. The
    // converted lists are released only after the call, which reads them through plain pointers.
    const int result = SSGet(mode ? modeText.c_str() : nullptr, list ? points : first, second, wideFilter, set);
    KrAPIReleaseW(points);
    KrAPIReleaseW(wideFilter);
    return result;
}

int CHvtWrapper::SSGet(const wchar_t* mode, const void* first, const void* second, const hvt_resbufW* filter,
                       hvt_name set)
{
    // The interface's wide texts are UTF-32; the selection takes UTF-16.
    const QString modeText = KrAPIText(mode);
    // The upper-case copy serves only the tests for ":$" and ":K"; the selection gets the mode as
    // the client spelled it.
    const QString upper = modeText.toUpper();
    // The strings own the converted texts and the pointer array refers into them, so both must
    // outlive the inner SSGet call. That is why they are declared outside the block that fills
    // them.
    std::u16string prompts[2];
    const char16_t* promptPointers[2] = {nullptr, nullptr};
    const void* a1 = first;
    // With ":$" the first argument is an array of two text pointers. Both slots are read, so the
    // client must supply both; a null slot stays null.
    if (upper.contains(QLatin1String(":$")) && first) {
        const auto* texts = static_cast<const wchar_t* const*>(first);
        for (int i = 0; i < 2; ++i) {
            if (texts[i]) {
                prompts[i] = KrAPIText(texts[i]).toStdU16String();
                promptPointers[i] = prompts[i].c_str();
            }
        }
        a1 = promptPointers;
    }
    std::u16string keywords;
    const void* a2 = second;
    if (upper.contains(QLatin1String(":K")) && second) {
        keywords = KrAPIText(static_cast<const wchar_t*>(second)).toStdU16String();
        a2 = keywords.c_str();
    }
    const std::u16string mode16 = modeText.toStdU16String();
    OdAdsName name;
    // The OdAdsName argument picks the other overload, which does the selection. Its name is
    // written back whatever the result.
    const int result = SSGet(mode ? mode16.c_str() : nullptr, a1, a2, filter, name);
    write(name, set);
    return result;
}

int CHvtWrapper::ReleaseSelectionSet(const hvt_name set)
{
    // nameOf turns the array into an OdAdsName, and that type selects the named-set operation
    // instead of calling this method again. The other short forwarders here depend on the same
    // overload choice.
    return ReleaseSelectionSet(nameOf(set));
}

int CHvtWrapper::GetSelectionSetLength(const hvt_name set, std::int32_t* length)
{
    // The count starts at 0, so the client reads 0 when the operation fails without setting it.
    std::int32_t count = 0;
    const int result = GetSelectionSetLength(nameOf(set), count);
    if (length)
        *length = count;
    return result;
}

int CHvtWrapper::AddToSelectionSet(const hvt_name entity, const hvt_name set, hvt_name output, int currentSpace)
{
    const OdAdsName entityName = nameOf(entity), setName = nameOf(set);
    // Passing the same array as set and output asks for the addition in place, so the result
    // starts as the set's own name. With separate arrays it starts as a default name.
    OdAdsName result = set && output == set ? setName : OdAdsName();
    // Null pointers are kept as null rather than turned into default names, so the operation can
    // tell an argument that was not given.
    const int code = AddToSelectionSet(entity ? &entityName : nullptr, set ? &setName : nullptr, result,
                                       currentSpace != 0);
    write(result, output);
    return code;
}

int CHvtWrapper::GetSelectionSetEntity(const hvt_name set, std::int32_t index, hvt_name entity)
{
    OdAdsName member;
    const int result = GetSelectionSetEntity(nameOf(set), index, member);
    // Without a drawing the client's array is left untouched; with one it is written even when the
    // call fails.
    if (GetDatabase())
        write(member, entity);
    return result;
}

int CHvtWrapper::GetSelectionSetEntityInfoA(hvt_resbufA** info, const hvt_name set, std::int32_t index)
{
    hvt_resbufW* wide = nullptr;
    const int result = GetSelectionSetEntityInfoW(&wide, set, index);
    if (info)
        *info = wide ? ConvertChainToA(wide, 0) : nullptr;
    KrAPIReleaseW(wide);
    return result;
}

int CHvtWrapper::GetSelectionSetEntityInfoW(hvt_resbufW** info, const hvt_name set, std::int32_t index)
{
    // The output is nulled before any check, so every failure leaves the client with null and
    // nothing to release.
    if (info)
        *info = nullptr;
    if (!ClearedDatabase())
        return -5001;
    const CKrSelectionSet* found = m_selectionSets.Find(nameOf(set));
    if (!found) {
        SetErrno(2);
        return -5001;
    }
    // How the member came in: the method (5003), the member (5006) and the
    // selection's points in user coordinates (5009 each).
    CKrMemberSelection selection;
    if (!found->GetMemberSelection(index, selection)) {
        SetErrno(137);
        return -5001;
    }
    hvt_name member = {0, 0};
    if (CKrAPI::GetADSName(member, found->GetAt(index)) != 5100)
        return -5001;
    hvt_resbufW* list = nullptr;
    hvt_valueW value;
    std::memset(&value, 0, sizeof value);
    value.rint = std::int16_t(selection.method);
    // After a failed append the flag stops all later ones, so one test at the end covers the whole
    // list. A member with two points gives 5003, 5006, 5009, 5009, in that order.
    bool made = KrAPIAppendW(&list, 5003, 5003, value) == 0;
    std::memset(&value, 0, sizeof value);
    value.rlname[0] = member[0];
    value.rlname[1] = member[1];
    made = made && KrAPIAppendW(&list, 5006, 5006, value) == 0;
    OdStaticRxObject<CKrUnitsFormatter> units;
    units.SetKrDatabase(dynamic_cast<CKrDatabase*>(GetDatabase()));
    for (const OdGePoint3d& point : selection.points) {
        std::memset(&value, 0, sizeof value);
        CKrAPI::GetPointHvt(value.rpoint, units.PointToUCS(point));
        made = made && KrAPIAppendW(&list, 5009, 5009, value) == 0;
    }
    if (!made) {
        KrAPIReleaseW(list);
        return -5000;
    }
    // The list passes to the client, who then owns it; without an output pointer it is released
    // here.
    if (info)
        *info = list;
    else
        KrAPIReleaseW(list);
    return 5100;
}

int CHvtWrapper::GetSelectionSetDocumentId(const hvt_name set, int* id)
{
    if (id)
        *id = -1;
    if (!ClearedDatabase())
        return -5001;
    if (!set || (set[0] == 0 && set[1] == 0)) {
        SetErrno(2);
        return -5001;
    }
    // Every registered set is a set of this object's document.
    if (!m_selectionSets.Find(nameOf(set)) || !m_document)
        return -5001;
    // The cast to 16 unsigned bits keeps a valid id within 0 to 65535, so it cannot be mistaken
    // for the -1 that marks failure.
    if (id)
        *id = int(std::uint16_t(m_document->GetDocumentId()));
    return 5100;
}

int CHvtWrapper::IsSelectionSetMember(const hvt_name entity, const hvt_name set)
{
    return IsSelectionSetMember(nameOf(entity), nameOf(set));
}

int CHvtWrapper::RemoveFromSelectionSet(const hvt_name entity, const hvt_name set)
{
    return RemoveFromSelectionSet(nameOf(entity), nameOf(set));
}

int CHvtWrapper::RemoveEntityFromSelectionSets(const hvt_name entity)
{
    return RemoveEntityFromSelectionSets(nameOf(entity));
}

int CHvtWrapper::TransformSelectionSet(const hvt_name set, const double matrix[4][4])
{
    if (!ClearedDatabase())
        return -5001;
    const CKrSelectionSet* found = m_selectionSets.Find(nameOf(set));
    if (!found || !matrix) {
        SetErrno(2);
        return -5001;
    }
    const OdGeMatrix3d transform = CKrAPI::GetMatrix3D(matrix);
    // The undo record is started only after the name and the matrix have passed, so a refused call
    // starts none.
    StartUndoRecord();
    // The loop ends at the first member that cannot be opened or transformed. Members before it
    // have already been changed, so -5001 does not mean an unchanged drawing.
    for (int i = 0; i < found->GetCount(); ++i) {
        const OdDbObjectId id = found->GetAt(i);
        if (id.isNull())
            return -5001;
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForWrite) != eOk)
            return -5001;
        auto* entity = dynamic_cast<OdDbEntity*>(object.get());
        if (!entity || entity->transformBy(transform) != eOk)
            return -5001;
    }
    return 5100;
}

int CHvtWrapper::AddRefSelectionSet(const hvt_name set)
{
    if (!ClearedDatabase())
        return -5001;
    // An unregistered name is an error, not a success.
    if (m_selectionSets.AddRefByName(nameOf(set)) != 5100) {
        SetErrno(2);
        return -5001;
    }
    return 5100;
}

int CHvtWrapper::EraseSelectionSet(const hvt_name set)
{
    if (!ClearedDatabase())
        return -5001;
    CKrSelectionSet* found = m_selectionSets.Find(nameOf(set));
    if (!found) {
        SetErrno(2);
        return -5001;
    }
    // The erasures join the evaluation's undo record; the user's undo
    // history stays.
    StartUndoRecord();
    for (int i = 0; i < found->GetCount(); ++i) {
        OdDbObjectPtr object;
        // A member that cannot be opened, or is no entity, is passed over, unlike in
        // TransformSelectionSet, where it ends the call.
        if (found->GetAt(i).openObject(object, OdDb::kForWrite) != eOk || object.isNull())
            continue;
        auto* entity = dynamic_cast<OdDbEntity*>(object.get());
        if (!entity)
            continue;
        // A refused erasure returns before the set is cleared, so the set then still lists its
        // members.
        if (entity->erase(true) != eOk)
            return -5001;
    }
    // Only the members are dropped. The set is not released here, so its name stays registered.
    found->Clear();
    return 5100;
}

int CHvtWrapper::SetPickfirstSet(const hvt_name set)
{
    if (!ClearedDatabase())
        return -5001;
    CKrSelectionSet* pickfirst = m_document ? m_document->GetSelectionSet() : nullptr;
    // A name is looked up in the registry: a released set is never read.
    const CKrSelectionSet* source = nullptr;
    // A null or {0, 0} name means no source, which just empties the pickfirst set. An unknown name
    // returns before anything is changed.
    if (set && (set[0] != 0 || set[1] != 0)) {
        source = m_selectionSets.Find(nameOf(set));
        if (!source)
            return -5001;
    }
    // If the source is the pickfirst set itself, clearing it would lose the members about to be
    // copied, so it is left as it is.
    if (pickfirst && pickfirst != source) {
        pickfirst->Clear();
        if (source)
            for (int i = 0; i < source->GetCount(); ++i)
                pickfirst->Append(source->GetAt(i));
    }
    // The message goes out even when the set was left as it was or the document has none.
    SendApplicationMessage(12, 1);
    return 5100;
}

// The public form of the forwarding of an integer to the document's LISP
// engine: the engine's answer, -5001 without a drawing or an engine.
int CHvtWrapper::ForwardToLispEngine(int code)
{
    // The reset comes before the drawing check, so a call without a drawing also clears the
    // earlier error number.
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    return ForwardCodeToLisp(code);
}
