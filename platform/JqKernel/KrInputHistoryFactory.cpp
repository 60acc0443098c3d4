/*
 * Supplies history stacks and erased-entity lists through a replaceable factory, falling back to a
 * plain one while none is registered. Switching factories affects only later creations.
 */
#include "KrInputHistoryFactory.h"
#include <algorithm>
#include <atomic>

namespace {
class PlainRecentlyErased : public CKrRecentlyErased
{
public:
    void Add(const OdDbObjectId& id) override
    {
        // Removing the id first keeps it unique and moves a repeat to the end: A, B, then A again
        // gives B, A.
        m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end());
        m_ids.push_back(id);
    }
    std::vector<OdDbObjectId> GetIds() const override { return m_ids; }
    void Clear() override { m_ids.clear(); }

private:
    std::vector<OdDbObjectId> m_ids;
};

class PlainInputHistoryFactory : public CKrInputHistoryFactory
{
public:
    CKrHistoryStack* CreateUCSHistory(CKrDatabase*) override { return new CKrHistoryStackImpl; }
    CKrHistoryStack* CreateRefEditHistory(CKrDatabase*) override { return new CKrHistoryStackImpl; }
    CKrHistoryStack* CreateRefEditHistoryForUndo() override { return new CKrHistoryStackImpl; }
    CKrRecentlyErased* CreateRecentlyErased(CKrDatabase*) override
    {
        return new PlainRecentlyErased;
    }
};

std::atomic<CKrInputHistoryFactory*> g_factory{nullptr};
} // namespace

void SetKrInputHistoryFactory(CKrInputHistoryFactory* factory)
{
    g_factory = factory;
}

CKrInputHistoryFactory& GetKrInputHistoryFactory()
{
    static PlainInputHistoryFactory plain;
    // Read once into a local, so another thread registering null between the test and the
    // dereference cannot change the pointer used.
    CKrInputHistoryFactory* factory = g_factory;
    return factory ? *factory : plain;
}
