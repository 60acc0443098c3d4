/*
 * Makes result-buffer bag filers through a run-time class held in one static slot.
 * KrRegisterBagFilerClasses has to fill the slot before CreateKrBagFiler can make an object, fill
 * it and hand it out as its base type. Registration puts the parent class first, and removal takes
 * the derived class away first.
 */
#include "KrBagFilerImpl.h"
#include "KrAddinsModule.h"
#include <exception>

namespace {
OdRxObjectPtr constructBagFiler()
{
    return OdRxObjectImpl<CKrBagFilerImpl>::createObject();
}
} // namespace

OdRxClass*& CKrBagFilerImpl::descSlot()
{
    static OdRxClass* slot = nullptr;
    return slot;
}

OdRxClass* CKrBagFilerImpl::desc()
{
    // While the slot is empty, before registration and after removal, the parent's desc() answers.
    OdRxClass* c = descSlot();
    return c ? c : CKrBagFiler::desc();
}

void CKrBagFilerImpl::rxInit()
{
    descSlot() = newOdRxClass(OdString("CKrBagFilerImpl"), CKrBagFiler::desc(), &constructBagFiler, OdString("KRARX"));
}

void CKrBagFilerImpl::rxUninit()
{
    OdRxClass* c = descSlot();
    if (!c)
        throw OdError(eNotRegistered);
    deleteOdRxClass(c);
    descSlot() = nullptr;
}

OdSmartPtr<CKrBagFilerImpl> CKrBagFilerImpl::createObject()
{
    OdRxClass* c = descSlot();
    if (!c)
        throw OdError(eNotRegistered, OdString("Not initialized yet"));
    return OdSmartPtr<CKrBagFilerImpl>::checked(c->create().get());
}

void CKrBagFilerImpl::Init(OdDbDatabase* database, int version, const OdResBuf* chain)
{
    m_database = database;
    m_version = version;
    // The chain is copied, so the filer does not depend on the caller's buffers; a null chain
    // drops one held from an earlier call.
    m_chain = chain ? chain->copyChain() : OdResBufPtr();
}

void KrRegisterBagFilerClasses()
{
    CKrBagFiler::rxInit();
    CKrBagFilerImpl::rxInit();
}

void KrUnregisterBagFilerClasses()
{
    // Both removals run; the first failure is thrown after the second.
    std::exception_ptr first;
    try {
        CKrBagFilerImpl::rxUninit();
    } catch (...) {
        first = std::current_exception();
    }
    CKrBagFiler::rxUninit();
    if (first)
        std::rethrow_exception(first);
}

OdSmartPtr<CKrBagFiler> CreateKrBagFiler(OdDbDatabase* database, int mode, const OdResBuf* chain, int flag)
{
    OdSmartPtr<CKrBagFilerImpl> filer = CKrBagFilerImpl::createObject();
    OdSmartPtr<CKrBagFiler> result = OdSmartPtr<CKrBagFiler>::checked(filer.get());
    filer->Init(database, mode, chain);
    filer->SetIncludesDefaults(flag != 0);
    return result;
}
