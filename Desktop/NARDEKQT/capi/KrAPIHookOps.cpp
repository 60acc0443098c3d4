// The C interface's operations on hooks: selection, mouse and database
// hooks, and from inside a database hook the entity being notified, its
// data and the kind of event.
#include "KrAPIRecords.h"
#include "KrHvtHookReactors.h"
#include "KrHvtWrapper.h"

// Adds, removes and clears client callbacks on the selection and database reactors, and answers
// what a callback asks about the event now being notified. Each operation, directly or through the
// one it forwards to, calls ResetErrno and fails without a database, with -5001 or a null chain.
// The hook lists, the client callback and the current object live in the reactors, not here.
// Operations that carry a record chain convert it and go through the wide form, while both forms
// of the add operations reach the reactor themselves.
int CHvtWrapper::AddSelectHookA(hvt_hook_callback callback, const char* application)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    return GetSelectReactor()->AddHook(callback, CKrString(KrAPIText(application)));
}

int CHvtWrapper::AddSelectHookW(hvt_hook_callback callback, const wchar_t* application)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    return GetSelectReactor()->AddHook(callback, CKrString(KrAPIText(application)));
}

int CHvtWrapper::SetSelectClientCallback(void* callback, void** previous)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    CHvtSelectReactor* reactor = GetSelectReactor();
    // The old callback has to be read before the next step overwrites it; a caller that does not
    // want it passes null.
    if (previous)
        reactor->GetClientCallback(previous);
    reactor->SetClientCallback(callback);
    // A second pointer left from an earlier callback is not kept beside the new one.
    reactor->SetSecondPointer(nullptr);
    return 5100;
}

int CHvtWrapper::RemoveSelectHook(hvt_hook_callback callback)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    return GetSelectReactor()->RemoveHook(callback);
}

int CHvtWrapper::ClearSelectClientCallback()
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    GetSelectReactor()->SetSecondPointer(nullptr);
    GetSelectReactor()->SetClientCallback(nullptr);
    // Sent after both pointers are null, so code that the message reaches finds the callback
    // already gone.
    SendApplicationMessage(19, 0);
    return 5100;
}

int CHvtWrapper::ClearSelectHooks()
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    GetSelectReactor()->ClearHooks();
    return 5100;
}

int CHvtWrapper::AddDatabaseHookA(hvt_hook_callback callback, const char* application)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    return GetDatabaseReactor()->AddHook(callback, CKrString(KrAPIText(application)));
}

int CHvtWrapper::AddDatabaseHookW(hvt_hook_callback callback, const wchar_t* application)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    return GetDatabaseReactor()->AddHook(callback, CKrString(KrAPIText(application)));
}

int CHvtWrapper::RemoveDatabaseHook(hvt_hook_callback callback)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    return GetDatabaseReactor()->RemoveHook(callback);
}

int CHvtWrapper::ClearDatabaseHooks()
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    GetDatabaseReactor()->ClearHooks();
    return 5100;
}

int CHvtWrapper::GetNotifiedEntity(const hvt_name entity, hvt_name notified)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    // A client asks with the null name: {0, 0} converts to no object.
    OdDbObjectId given;
    // The first half of the name must be 0; the second may be 0, which leaves `given` null, or
    // must convert to an object of this database.
    if (!entity || entity[0] != 0)
        return -5001;
    if (entity[1] != 0 && CKrAPI::GetObjectId(given, entity, database) != 5100)
        return -5001;
    OdDbObjectId current;
    if (GetDatabaseReactor()->GetCurrentObject(given, current) != 5100)
        return -5001;
    hvt_name name = {0, 0};
    const int result = CKrAPI::GetADSName(name, current);
    // The name is copied even when GetADSName fails, so the caller has to look at the result; a
    // null `notified` asks for the result alone.
    if (notified) {
        notified[0] = name[0];
        notified[1] = name[1];
    }
    return result;
}

hvt_resbufA* CHvtWrapper::GetNotifiedEntityDataA(const hvt_name entity, int openErased)
{
    hvt_resbufW* wide = GetNotifiedEntityDataW(entity, openErased);
    hvt_resbufA* narrow = wide ? ConvertChainToA(wide, 0) : nullptr;
    // The wide chain is only an intermediate and is released whether or not the conversion gave
    // anything.
    KrAPIReleaseW(wide);
    return narrow;
}

hvt_resbufW* CHvtWrapper::GetNotifiedEntityDataW(const hvt_name entity, int openErased)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    OdDbObjectId id;
    if (!database || !entity || CKrAPI::GetObjectId(id, entity, database) != 5100)
        return nullptr;
    return GetDatabaseReactor()->GetEntityDataFor(id, openErased != 0);
}

int CHvtWrapper::ModifyNotifiedEntityA(const hvt_resbufA* chain)
{
    hvt_resbufW* wide = chain ? ConvertChainToW(chain, 0) : nullptr;
    // A null chain is passed on as null, but a chain that fails to convert stops here, so it
    // cannot reach the reactor looking like a null one.
    if (chain && !wide) {
        ResetErrno();
        return -5001;
    }
    const int result = ModifyNotifiedEntityW(wide);
    KrAPIReleaseW(wide);
    return result;
}

int CHvtWrapper::ModifyNotifiedEntityW(const hvt_resbufW* chain)
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    return GetDatabaseReactor()->ModifyEntityFor(chain);
}

int CHvtWrapper::GetNotificationKind()
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    // The kind shares the return value with -5001, the answer without a database.
    return GetDatabaseReactor()->GetKind();
}

int CHvtWrapper::HasDatabaseHooks()
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    // A yes or no given as result codes: -5001 means either no hooks or no database.
    return GetDatabaseReactor()->HasHooks() ? 5100 : -5001;
}

int CHvtWrapper::HasDatabaseHooks2()
{
    return HasDatabaseHooks();
}
