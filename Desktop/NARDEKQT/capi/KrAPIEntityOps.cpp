// The C interface's operations on entities: walking, reading, changing,
// making (entities are made in KrEntityMaker.cpp), and the nested pick.
#include "KrHvtWrapper.h"
#include "KrAPIRecords.h"
#include "KrHvtCache.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrGsModel.h"
#include "KrGsModelSource.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntityWalk.h"
#include "OdError.h"
#include "OdWildcard.h"
#include <QStringList>
#include <cstring>
#include <map>
#include <vector>

namespace krEntityOps {

// The name's object: 5100 and its id, or the conversion's answer.
int idOf(const hvt_name name, OdDbDatabase* database, OdDbObjectId& id)
{
    return CKrAPI::GetObjectId(id, name, database);
}

int nameOf(const OdDbObjectId& id, hvt_name name)
{
    return CKrAPI::GetADSName(name, id);
}

// The overall viewport of the current layout: its first viewport in
// drawing order (null in model space).
OdDbObjectId overallViewport(OdDbDatabase* database)
{
    OdDbObjectPtr object;
    if (database->currentLayoutId().openObject(object) != eOk)
        return OdDbObjectId();
    auto* layout = dynamic_cast<OdDbLayout*>(object.get());
    if (!layout || layout->isModelLayout())
        return OdDbObjectId();
    const OdArray<OdDbObjectId> viewports = layout->getViewportArray();
    return viewports.length() ? viewports[0] : OdDbObjectId();
}

hvt_resbufW* lastOf(hvt_resbufW* chain)
{
    while (chain && chain->rbnext)
        chain = chain->rbnext;
    return chain;
}

// Whether the application name is a wildcard pattern.
bool isPattern(const QString& name)
{
    static const QString special = QStringLiteral("[]*,@#~-.?`");
    for (const QChar c : name)
        if (special.contains(c))
            return true;
    return false;
}

// Keeps after the first -3 only the applications that the list names (plain
// names ignoring case, patterns by the case-insensitive wildcard match);
// the -3 goes too when none is left.
void keepApplications(hvt_resbufW* chain, const hvt_resbufW* applications)
{
    QStringList plain;
    QStringList patterns;
    for (const hvt_resbufW* r = applications; r; r = r->rbnext) {
        if (!KrAPIIsStringKind(KrAPIResultType(r->restype)))
            continue;
        const QString name = KrAPIText(r->resval.rstring);
        if (isPattern(name))
            patterns << name;
        else
            plain << name;
    }
    hvt_resbufW* before = nullptr;
    hvt_resbufW* marker = chain;
    while (marker && marker->restype != -3) {
        before = marker;
        marker = marker->rbnext;
    }
    if (!marker)
        return;
    hvt_resbufW* tail = marker;
    hvt_resbufW* record = marker->rbnext;
    while (record) {
        // One application: its 1001 record and those up to the next 1001.
        hvt_resbufW* end = record;
        while (end->rbnext && end->rbnext->restype != 1001)
            end = end->rbnext;
        hvt_resbufW* next = end->rbnext;
        const QString name = record->restype == 1001 ? KrAPIRecordText(record) : QString();
        bool keep = false;
        for (const QString& p : plain)
            keep = keep || name.compare(p, Qt::CaseInsensitive) == 0;
        for (const QString& p : patterns)
            keep = keep || odutWcMatchNoCase(OdString(name), OdString(p));
        if (keep) {
            tail->rbnext = record;
            tail = end;
        } else {
            end->rbnext = nullptr;
            KrAPIReleaseW(record);
        }
        record = next;
    }
    tail->rbnext = nullptr;
    if (!marker->rbnext) {
        before->rbnext = nullptr;
        KrAPIReleaseW(marker);
    }
}

// The chain of the entity data behind a -1 record with the name.
hvt_resbufW* withName(const OdDbObjectId& id, hvt_resbufW* data)
{
    hvt_resbufW* head = nullptr;
    hvt_valueW value;
    std::memset(&value, 0, sizeof value);
    CKrAPI::GetADSName(value.rlname, id);
    if (KrAPIAppendW(&head, -1, 5006, value) != 0) {
        KrAPIReleaseW(data);
        return nullptr;
    }
    head->rbnext = data;
    return head;
}

// A list without the object's type (group 0) names only the groups that
// change: they are laid over the object's own data, the n-th group of a
// code over the n-th group of that code there and a code the object lacks
// after its groups, so that every other value stays as it was (the
// object reads itself whole from the list). A list with group 0 is whole
// and applied as it is. Extended data is the list's own either way (the
// application merges it with the object's). Takes the list over.
hvt_resbufW* layOverOwnData(const OdDbObject* object, hvt_resbufW* changes)
{
    for (const hvt_resbufW* r = changes; r && r->restype != -3; r = r->rbnext)
        if (r->restype == 0)
            return changes;
    hvt_resbufW* data = KrGetEntityData(object, true);
    if (!data)
        return changes;
    hvt_resbufW** end = &data;
    while (*end && (*end)->restype != -3)
        end = &(*end)->rbnext;
    KrAPIReleaseW(*end);
    *end = nullptr;
    hvt_resbufW** cut = &changes;
    while (*cut && (*cut)->restype != -3)
        cut = &(*cut)->rbnext;
    hvt_resbufW* extended = *cut;
    *cut = nullptr;
    std::map<int, int> seen;
    while (changes) {
        hvt_resbufW* change = changes;
        changes = changes->rbnext;
        change->rbnext = nullptr;
        const int nth = seen[change->restype]++;
        hvt_resbufW** at = &data;
        for (int found = -1; *at; at = &(*at)->rbnext)
            if ((*at)->restype == change->restype && ++found == nth)
                break;
        if (*at) {
            hvt_resbufW* old = *at;
            change->rbnext = old->rbnext;
            old->rbnext = nullptr;
            *at = change;
            KrAPIReleaseW(old);
        } else {
            *at = change;
        }
    }
    hvt_resbufW** tail = &data;
    while (*tail)
        tail = &(*tail)->rbnext;
    *tail = extended;
    return data;
}

// The entity after id in the block definition that owns it; inBlock
// tells whether id is an entity of a block that is no layout's.
OdDbObjectId nextInBlock(const OdDbObjectId& id, bool& inBlock)
{
    inBlock = false;
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object) != eOk || !object || !OdDbEntity::cast(object.get()))
        return OdDbObjectId();
    OdDbObjectPtr owner;
    if (object->ownerId().openObject(owner) != eOk)
        return OdDbObjectId();
    const OdDbBlockTableRecord* block = OdDbBlockTableRecord::cast(owner.get());
    if (!block || block->isLayout())
        return OdDbObjectId();
    const OdArray<OdDbObjectId> ids = block->entityIds();
    for (unsigned i = 0; i < ids.length(); ++i)
        if (ids[i] == id) {
            inBlock = true;
            return i + 1 < ids.length() ? ids[i + 1] : OdDbObjectId();
        }
    return OdDbObjectId();
}

} // namespace krEntityOps

int CKrAPIImpl::EntNext(const hvt_name entity, hvt_name next)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !next)
        return -5001;
    OdDbObjectId id;
    if (entity && (entity[0] != 0 || entity[1] != 0)) {
        const int status = krEntityOps::idOf(entity, database, id);
        if (status != 5100)
            return status;
    }
    OdDbObjectId found;
    try {
        found = oddbEntNext(database, id);
    } catch (const OdError&) {
        // An entity of a block definition (reached through its table
        // record's first entity) walks on through that block, up to its
        // last entity.
        bool inBlock = false;
        try {
            found = krEntityOps::nextInBlock(id, inBlock);
        } catch (const OdError&) {
            inBlock = false;
        }
        if (!inBlock) {
            // An entity gone from the walk (erased, purged) has no next
            // one: starting over would send a client walking from it
            // round forever.
            SetErrno(2);
            return -5001;
        }
    }
    if (found.isNull())
        return -5001;
    return krEntityOps::nameOf(found, next);
}

int CKrAPIImpl::EntStep(int kind, hvt_name entity)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !entity)
        return -5001;
    entity[0] = entity[1] = 0;
    OdDbObjectPtr object;
    if (database->getActiveLayoutBTRId().openObject(object) != eOk)
        return -5001;
    auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
    if (!block)
        return -5001;
    const OdArray<OdDbObjectId> ids = block->entityIds(false);
    int at = 0;
    if (!m_lastEntity.isNull()) {
        at = -1;
        for (unsigned i = 0; i < ids.length(); ++i) {
            if (ids[i] == m_lastEntity)
                at = int(i);
        }
        if (at < 0) {
            m_lastEntity = OdDbObjectId();
            at = 0;
        }
    }
    if (m_lastEntity.isNull() && at < int(ids.length()))
        m_lastEntity = ids[unsigned(at)];
    switch (kind) {
    case 0: at = 0; break;
    case 1: at = int(ids.length()) - 1; break;
    case 2: ++at; break;
    case 3: --at; break;
    case 4: break;
    default: return -5001;
    }
    if (at < 0 || at >= int(ids.length()))
        return -5001;
    return krEntityOps::nameOf(ids[unsigned(at)], entity);
}

int CKrAPIImpl::EntLast(hvt_name entity)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !entity)
        return -5001;
    entity[0] = entity[1] = 0;
    const OdDbObjectId last = oddbEntLast(database);
    return last.isNull() ? -5001 : krEntityOps::nameOf(last, entity);
}

int CKrAPIImpl::EntDel(const hvt_name entity)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    OdDbObjectId id;
    if (krEntityOps::idOf(entity, database, id) != 5100)
        return -5001;
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForWrite, true) != eOk)
        return -5001;
    if (id == krEntityOps::overallViewport(database))
        return -5001;
    try {
        return object->erase(!object->isErased()) == eOk ? 5100 : -5001;
    } catch (const OdError&) {
        return -5001;
    }
}

hvt_resbufA* CKrAPIImpl::EntGetA(const hvt_name entity, int openErased)
{
    hvt_resbufW* wide = EntGet(entity, openErased);
    hvt_resbufA* narrow = wide ? ConvertChainToA(wide, 0) : nullptr;
    KrAPIReleaseW(wide);
    return narrow;
}

hvt_resbufW* CKrAPIImpl::EntGet(const hvt_name entity, int openErased)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    OdDbObjectId id;
    if (!database || krEntityOps::idOf(entity, database, id) != 5100)
        return nullptr;
    hvt_resbufW* data = KrGetEntityDataById(id, openErased != 0);
    if (!data)
        return nullptr;
    hvt_resbufW* chain = krEntityOps::withName(id, data);
    // Without extended data: the chain ends before its -3.
    for (hvt_resbufW* r = chain; r && r->rbnext; r = r->rbnext) {
        if (r->rbnext->restype == -3) {
            KrAPIReleaseW(r->rbnext);
            r->rbnext = nullptr;
            break;
        }
    }
    return chain;
}

hvt_resbufA* CKrAPIImpl::EntGetXA(const hvt_name entity, const hvt_resbufA* applications, int openErased)
{
    hvt_resbufW* names = applications ? ConvertChainToW(applications, 0) : nullptr;
    if (applications && !names)
        return nullptr;
    hvt_resbufW* wide = EntGetX(entity, names, openErased);
    KrAPIReleaseW(names);
    hvt_resbufA* narrow = wide ? ConvertChainToA(wide, 0) : nullptr;
    KrAPIReleaseW(wide);
    return narrow;
}

hvt_resbufW* CKrAPIImpl::EntGetX(const hvt_name entity, const hvt_resbufW* applications, int openErased)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return nullptr;
    OdDbObjectId id;
    if (krEntityOps::idOf(entity, database, id) != 5100) {
        SetErrno(2);
        return nullptr;
    }
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForRead, openErased != 0) != eOk)
        return nullptr;
    ResetErrno();
    hvt_resbufW* data = KrGetEntityData(object.get(), true);
    if (!data)
        return nullptr;
    hvt_resbufW* chain = krEntityOps::withName(id, data);
    if (chain && applications)
        krEntityOps::keepApplications(chain, applications);
    return chain;
}

int CKrAPIImpl::EntModA(const hvt_resbufA* data)
{
    hvt_resbufW* wide = data ? ConvertChainToW(data, 0) : nullptr;
    if (data && !wide) {
        ResetErrno();
        return -5001;
    }
    const int status = EntMod(wide);
    KrAPIReleaseW(wide);
    return status;
}

int CKrAPIImpl::EntMod(const hvt_resbufW* data)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    if (!data) {
        SetErrno(2);
        return -5001;
    }
    // Extended data placed first: kept aside, applied after the other groups.
    hvt_resbufW* extended = nullptr;
    const hvt_resbufW* start = data;
    if (data->restype == -3) {
        while (start && start->restype != -1)
            start = start->rbnext;
        if (!start) {
            SetErrno(2);
            return -5001;
        }
        for (const hvt_resbufW* r = data; r != start; r = r->rbnext) {
            hvt_resbufW* one = nullptr;
            hvt_resbufW* copy = nullptr;
            const hvt_resbufW* next = r->rbnext;
            const_cast<hvt_resbufW*>(r)->rbnext = nullptr;
            const int copied = KrAPICopyChainW(r, &one);
            const_cast<hvt_resbufW*>(r)->rbnext = const_cast<hvt_resbufW*>(next);
            if (copied != 5100) {
                KrAPIReleaseW(extended);
                return -5001;
            }
            copy = one;
            if (extended)
                krEntityOps::lastOf(extended)->rbnext = copy;
            else
                extended = copy;
        }
    }
    if (start->restype != -1) {
        KrAPIReleaseW(extended);
        SetErrno(2);
        return -5001;
    }
    StartUndoRecord();
    OdDbObjectId id;
    const int named = krEntityOps::idOf(start->resval.rlname, database, id);
    if (named != 5100) {
        KrAPIReleaseW(extended);
        SetErrno(2);
        return named;
    }
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForWrite) != eOk) {
        KrAPIReleaseW(extended);
        return -5001;
    }
    hvt_resbufW* work = nullptr;
    if (start->rbnext && KrAPICopyChainW(start->rbnext, &work) != 5100) {
        KrAPIReleaseW(extended);
        return -5001;
    }
    if (extended) {
        if (work)
            krEntityOps::lastOf(work)->rbnext = extended;
        else
            work = extended;
    }
    work = krEntityOps::layOverOwnData(object.get(), work);
    int status = -5001;
    try {
        status = KrApplyResBufToObject(work, object, true);
    } catch (...) {
        KrAPIReleaseW(work);
        throw;
    }
    KrAPIReleaseW(work);
    return status;
}
int CKrAPIImpl::EntRegen(const hvt_name entity)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    OdDbObjectId id;
    if (krEntityOps::idOf(entity, database, id) != 5100)
        return -5001;
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForRead) != eOk)
        return -5001;
    object.release();
    // The drawing's graphics model notes the entity as out of date and the
    // document's display regenerates it.
    if (const auto* source = dynamic_cast<const CKrGsModelSource*>(database))
        if (CKrGsModel* model = source->GetGsModel())
            model->Invalidate(id);
    if (CKrDocument* document = GetDocument())
        if (CKrDisplayDeviceBase* device = document->GetDevice())
            device->Regenerate(id);
    return 5100;
}
int CKrAPIImpl::NEntSelA(const char* prompt, hvt_name entity, double point[3], double matrix[4][4],
                         hvt_resbufA** containers)
{
    const std::wstring text = KrAPIText(prompt).toStdWString();
    hvt_resbufW* wide = nullptr;
    const int result = NEntSel(text.c_str(), entity, point, matrix, &wide);
    if (containers)
        *containers = wide ? ConvertChainToA(wide, 0) : nullptr;
    KrAPIReleaseW(wide);
    return result;
}

// The nested pick by the user: the point is only handed out (whatever the
// caller's buffer held before).
int CKrAPIImpl::NEntSel(const wchar_t* prompt, hvt_name entity, double point[3], double matrix[4][4],
                        hvt_resbufW** containers)
{
    if (point)
        point[0] = point[1] = point[2] = 0.0;
    return PickNestedEntityW(prompt, entity, point, 0, matrix, containers);
}

int CKrAPIImpl::CheckEntity(const hvt_name entity)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    if (!entity) {
        SetErrno(2);
        return -5001;
    }
    OdDbObjectId id;
    if (krEntityOps::idOf(entity, database, id) != 5100)
        return -5001;
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForRead, true) == eOk && object->isKindOf(OdDbEntity::desc()))
        return 5100;
    SetErrno(2);
    return -5001;
}

int CKrAPIImpl::HandEntA(const char* handle, hvt_name entity)
{
    const std::wstring wide = KrAPIText(handle).toStdWString();
    return HandEnt(handle ? wide.c_str() : nullptr, entity);
}

int CKrAPIImpl::HandEnt(const wchar_t* handle, hvt_name entity)
{
    ResetErrno();
    if (entity)
        entity[0] = entity[1] = 0;
    OdDbDatabase* database = GetDatabase();
    if (!database || !entity || !handle)
        return -5001;
    bool ok = false;
    const OdDbHandle value = OdDbHandle::fromHex(OdString(KrAPIText(handle)), &ok);
    if (!ok || OdUInt64(value) == 0)
        return -5001;
    const OdDbObjectId id = database->getOdDbObjectId(value, false);
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object) != eOk)
        return -5001;
    return krEntityOps::nameOf(id, entity);
}
