/*
 * Holds two pieces of process-wide state: one atomic pointer to the registered utilities, and a
 * mutex-guarded list of the helpers now alive. A helper joins the list as the last step of its
 * constructor and leaves it in the destructor body, before its members go, so IsInOperation reads
 * complete id arrays under the lock.
 */
#include "KrConstraints.h"
#include <QList>
#include <QMutex>
#include <atomic>

namespace {
std::atomic<CKrConstraintUtils*> g_constraintUtils{nullptr};

struct ConstraintHelperRegistry
{
    QMutex mutex;
    QList<const KrConstraints::Helper*> helpers;
};

ConstraintHelperRegistry& constraintHelpers()
{
    // Built on first use, so a helper made during another file's static initialisation still finds
    // a registry.
    static ConstraintHelperRegistry live;
    return live;
}
} // namespace

CKrConstraintUtils* GetConstraintUtils()
{
    return g_constraintUtils.load();
}

void SetConstraintUtils(CKrConstraintUtils* utils)
{
    g_constraintUtils.store(utils);
}

namespace KrConstraints {

Helper::Helper(std::shared_ptr<CKrDocument> document, OperationType type, const OdArray<OdDbObjectId>* ids,
               const OdDbObjectId* id)
    : m_document(std::move(document)), m_type(type)
{
    if (ids)
        for (const OdDbObjectId& each : *ids)
            if (!each.isNull())
                m_ids.append(each);
    if (id && !id->isNull())
        m_ids.append(*id);
    ConstraintHelperRegistry& live = constraintHelpers();
    QMutexLocker lock(&live.mutex);
    live.helpers.append(this);
}

Helper::~Helper()
{
    ConstraintHelperRegistry& live = constraintHelpers();
    QMutexLocker lock(&live.mutex);
    // Other helpers that mark the same objects have entries of their own, so those objects stay
    // marked.
    live.helpers.removeOne(this);
}

bool Helper::IsInOperation(const OdDbObjectId& id)
{
    if (id.isNull())
        return false;
    ConstraintHelperRegistry& live = constraintHelpers();
    QMutexLocker lock(&live.mutex);
    for (const Helper* helper : live.helpers)
        for (const OdDbObjectId& each : helper->m_ids)
            if (each == id)
                return true;
    return false;
}

int Helper::LiveCount()
{
    ConstraintHelperRegistry& live = constraintHelpers();
    QMutexLocker lock(&live.mutex);
    return live.helpers.size();
}

} // namespace KrConstraints
