#pragma once
// The result-buffer bag filer: made through its run-time class, which
// exists between rxInit and rxUninit.
#include "KrDatabase.h"
#include "OdResBuf.h"

class CKrBagFilerImpl : public CKrBagFiler
{
    KR_RX_COMMON_MEMBERS(CKrBagFilerImpl)

    // Registers "CKrBagFilerImpl" (parent CKrBagFiler) with its constructor;
    // OdError 315 when registered, 255 from rxUninit when not.
    static void rxInit();
    static void rxUninit();
    // A new filer (format version 33, no database, no chain); OdError 255
    // ("Not initialized yet") while the class is not registered.
    static OdSmartPtr<CKrBagFilerImpl> createObject();

    void Init(OdDbDatabase* database, int version, const OdResBuf* chain);
    void SetIncludesDefaults(bool on) { m_includesDefaults = on; }
    bool IncludesDefaults() const { return m_includesDefaults; }
    OdDbDatabase* GetDatabase() const { return m_database; }
    int GetVersion() const { return m_version; }
    OdResBufPtr GetChain() const { return m_chain; }

private:
    static OdRxClass*& descSlot();
    OdDbDatabase* m_database = nullptr;
    int m_version = 33;
    OdResBufPtr m_chain;
    bool m_includesDefaults = false;
};
