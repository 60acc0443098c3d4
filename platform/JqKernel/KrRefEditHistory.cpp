#include "KrRefEditHistory.h"

void CKrRefEditSettings::LockXRef(bool lock)
{
    if (lock)
        ++m_lockCount;
    else if (m_lockCount > 0)
        --m_lockCount;
}

void CKrRefEditHistoryBase::SetRefEditName(const CKrString& name)
{
    m_refEditName = name;
    lockInnermost(!name.isEmpty());
}

void CKrRefEditHistoryBase::SetBlockEditName(const CKrString& name)
{
    m_blockEditName = name;
    lockInnermost(!name.isEmpty());
}

void CKrRefEditHistoryBase::lockInnermost(bool lock)
{
    if (CKrRefEditSettings* edit = GetInnermostEdit())
        edit->LockXRef(lock);
}
