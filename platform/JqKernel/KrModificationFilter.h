#pragma once
// Filters over the objects whose modification the drawing kit reports: an
// object is reported only when every registered filter accepts it.
#include "OdArray.h"
#include "OdDbObject.h"
#include <mutex>
#include <vector>

class CKrModificationFilter
{
public:
    virtual ~CKrModificationFilter() = default;
    virtual bool Accept(const OdDbObjectId& id) const = 0;
};

class CKrModificationFilterManager
{
public:
    // The process-wide manager.
    static CKrModificationFilterManager* GetManager();

    // The manager does not own its filters; a filter is added once.
    void AddFilter(CKrModificationFilter* filter);
    void RemoveFilter(CKrModificationFilter* filter);
    // The ids that every filter accepts, in their order.
    OdArray<OdDbObjectId> FilterObjects(const OdArray<OdDbObjectId>& ids) const;

private:
    mutable std::mutex m_mutex;
    std::vector<CKrModificationFilter*> m_filters;
};
