#pragma once
// The kit's selection sets: the entities a selection found, by id, in the
// order found.
#include "OdDbObject.h"
#include "OdSmartPtr.h"
#include <vector>

class OdDbDatabase;

class OdSelectionSet : public OdRxObject
{
public:
    virtual OdUInt32 numEntities() const = 0;
    virtual std::vector<OdDbObjectId> objectIdArray() const = 0;
    virtual bool isMember(const OdDbObjectId& id) const = 0;
};
using OdSelectionSetPtr = OdSmartPtr<OdSelectionSet>;

// A selection set of one drawing; an id appended twice is kept once.
class OdDbSelectionSet : public OdSelectionSet
{
public:
    static OdSmartPtr<OdDbSelectionSet> createObject(OdDbDatabase* database);
    OdDbDatabase* database() const { return m_database; }
    void append(const OdDbObjectId& id);
    OdUInt32 numEntities() const override { return OdUInt32(m_ids.size()); }
    std::vector<OdDbObjectId> objectIdArray() const override { return m_ids; }
    bool isMember(const OdDbObjectId& id) const override;

protected:
    explicit OdDbSelectionSet(OdDbDatabase* database = nullptr) : m_database(database) {}

private:
    OdDbDatabase* m_database;
    std::vector<OdDbObjectId> m_ids;
};
using OdDbSelectionSetPtr = OdSmartPtr<OdDbSelectionSet>;
