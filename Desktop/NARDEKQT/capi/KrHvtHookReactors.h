#pragma once
// The hooks that clients of the C interface register: callbacks called when
// an entity is appended to, erased from or modified in the drawing, and
// when an entity is added to a selection set through the interface. Each
// C interface object holds one list of each kind.
#include "KrAPITypes.h"
#include "KrString.h"
#include "OdDbObject.h"
#include <list>

class CKrAPI2;

// The hooks of one kind in registration order, each with the application
// whose objects it wants (empty: every object).
template <class Callback>
class CHvtHookReactorT
{
public:
    struct HOOKT
    {
        Callback callback;
        CKrString application;
    };

    virtual ~CHvtHookReactorT() = default;

    // Takes the callback's entry without an application out, then appends
    // the new entry; 5100.
    int AddHook(Callback callback, const CKrString& application)
    {
        RemoveHook(callback);
        m_hooks.push_back(HOOKT{callback, application});
        return 5100;
    }
    // Removes the first entry of the callback that has no application:
    // 5100, or 5000 when there is none (an entry with an application stays).
    int RemoveHook(Callback callback)
    {
        for (auto it = m_hooks.begin(); it != m_hooks.end(); ++it) {
            if (it->callback == callback && it->application.isEmpty()) {
                m_hooks.erase(it);
                return 5100;
            }
        }
        return 5000;
    }
    void ClearHooks() { m_hooks.clear(); }
    bool HasHooks() const { return !m_hooks.empty(); }
    const std::list<HOOKT>& GetHooks() const { return m_hooks; }

    // Calls every hook for the object, in registration order: a hook with
    // an application only for an object carrying that application's
    // extended data. A hook that answers anything but 5100 makes the
    // answer -5001 and the walk goes on; a null callback ends it with
    // -5001. -5001 for the null id.
    int RunHooks(const OdDbObjectId& id);

private:
    std::list<HOOKT> m_hooks;
};

using CHvtHookList = CHvtHookReactorT<hvt_hook_callback>;

// The database hooks, with the event being notified.
class CHvtDatabaseReactor : public CHvtHookList
{
public:
    enum Kind
    {
        kAppended = 1,
        kErased = 2,
        kModified = 4,
    };
    // Runs the hooks for the object with the kind and the object current;
    // both are cleared afterwards. The hooks' answer.
    int Notify(int kind, const OdDbObjectId& id);
    // 1, 2 or 4 during a notification, 0 outside.
    int GetKind() const { return m_kind; }
    // The object being notified (null outside a notification): 5100, or
    // -5001 when `given` is not null.
    int GetCurrentObject(const OdDbObjectId& given, OdDbObjectId& current) const;
    // The entity data of the object as the C interface object of the
    // document owning its drawing gives it; null without such a document.
    hvt_resbufW* GetEntityDataFor(const OdDbObjectId& id, bool openErased) const;
    // EntMod of the chain by the C interface object of the document owning
    // the notified object's drawing; 0 without such a document.
    int ModifyEntityFor(const hvt_resbufW* chain) const;
    // No hooks, no event (the detach of the interface object).
    void Reset();

private:
    int m_kind = 0;
    OdDbObjectId m_current;
};

// The selection hooks, the client callback and its companion pointer.
class CHvtSelectReactor : public CHvtHookList
{
public:
    // The hooks for the object, unless they are running already (a hook
    // that adds entities through the interface): then 5100 at once.
    int RunHooksOnce(const OdDbObjectId& id);
    int GetClientCallback(void** callback) const
    {
        if (callback)
            *callback = m_clientCallback;
        return 5100;
    }
    int SetClientCallback(void* callback)
    {
        m_clientCallback = callback;
        return 5100;
    }
    void* GetSecondPointer() const { return m_second; }
    void SetSecondPointer(void* pointer) { m_second = pointer; }
    // No hooks, no pointers.
    void Reset();

private:
    void* m_clientCallback = nullptr;
    void* m_second = nullptr;
    bool m_busy = false;
};

// The C interface object of the document whose drawing this is, or null.
CKrAPI2* KrHvtApiOfDatabase(OdDbDatabase* database);
