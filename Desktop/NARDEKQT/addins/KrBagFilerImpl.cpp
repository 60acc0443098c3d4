#include "KrBagFilerImpl.h"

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
    m_chain = chain ? chain->copyChain() : OdResBufPtr();
}
