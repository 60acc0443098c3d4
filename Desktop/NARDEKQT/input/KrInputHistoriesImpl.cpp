#include "KrInputHistoriesImpl.h"
#include "KrDatabase.h"
#include <algorithm>

bool CKrUCSHistory::activePaperSpace() const { return CKrCCSInfo::IsPaperSpaceActive(m_database); }

const CKrCCSInfo* CKrUCSHistory::TopCCS() const
{
    const std::vector<CKrCCSInfo>& systems = list(activePaperSpace());
    return systems.empty() ? nullptr : &systems.back();
}

void CKrUCSHistory::PushCCS(const CKrCCSInfo& info)
{
    std::vector<CKrCCSInfo>& systems = m_systems[info.IsPaperSpace() ? 1 : 0];
    if (systems.empty() || systems.back() != info)
        systems.push_back(info);
}

void CKrRecentlyErasedImpl::Add(const OdDbObjectId& id)
{
    m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end());
    m_ids.push_back(id);
}

namespace {
class InputHistoryFactory : public CKrInputHistoryFactory
{
public:
    CKrHistoryStack* CreateUCSHistory(CKrDatabase* database) override { return new CKrUCSHistory(database); }
    CKrHistoryStack* CreateRefEditHistory(CKrDatabase* database) override { return new CKrRefEditHistory(database); }
    CKrHistoryStack* CreateRefEditHistoryForUndo() override { return new CKrRefEditHistoryForUndo; }
    CKrRecentlyErased* CreateRecentlyErased(CKrDatabase* database) override
    {
        return new CKrRecentlyErasedImpl(database);
    }
};

InputHistoryFactory& inputHistoryFactory()
{
    static InputHistoryFactory instance;
    return instance;
}
} // namespace

void KrRegisterInputHistories()
{
    SetKrInputHistoryFactory(&inputHistoryFactory());
}

void KrUnregisterInputHistories()
{
    if (&GetKrInputHistoryFactory() == &inputHistoryFactory())
        SetKrInputHistoryFactory(nullptr);
}
