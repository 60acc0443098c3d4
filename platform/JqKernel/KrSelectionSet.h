#pragma once
// The kernel's face of a selection set of a document: the objects selected,
// in the order they were added, each once.
#include "OdDbObject.h"

class CKrSelectionSet
{
public:
    virtual ~CKrSelectionSet() = default;
    virtual int GetCount() const = 0;
    // Null for an index outside 0 to GetCount() - 1.
    virtual OdDbObjectId GetAt(int index) const = 0;
    virtual bool Contains(const OdDbObjectId& id) const = 0;
    // Adds the object (once); true when it is in the set afterwards.
    virtual bool Append(const OdDbObjectId& id) = 0;
    virtual bool Remove(const OdDbObjectId& id) = 0;
    virtual void Clear() = 0;
};
