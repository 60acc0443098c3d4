#pragma once
// A selection set for tests: a plain list of ids in the order appended,
// each once. A case overrides the selections it looks at.
#include "KrSelectionSet.h"
#include <algorithm>
#include <vector>

class CKrSelectionSetStub : public CKrSelectionSet
{
public:
    int GetCount() const override { return int(ids.size()); }
    OdDbObjectId GetAt(int index) const override
    {
        return index >= 0 && index < GetCount() ? ids[size_t(index)] : OdDbObjectId();
    }
    bool Contains(const OdDbObjectId& id) const override { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
    bool Append(const OdDbObjectId& id) override
    {
        if (!Contains(id))
            ids.push_back(id);
        return true;
    }
    bool Remove(const OdDbObjectId& id) override
    {
        const auto it = std::find(ids.begin(), ids.end(), id);
        if (it == ids.end())
            return false;
        ids.erase(it);
        return true;
    }
    void Clear() override { ids.clear(); }

    std::vector<OdDbObjectId> ids;
};
