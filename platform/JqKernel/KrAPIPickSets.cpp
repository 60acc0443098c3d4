/*
 * Keeps a list of pick set registries and answers lookups by asking each in the order they were
 * added, the first hit winning. The list holds bare pointers and owns nothing, so a registry has
 * to be removed before it is destroyed.
 */
#include "KrAPIPickSets.h"
#include <algorithm>
#include <vector>

namespace {
std::vector<CKrAPIPickSets*>& krPickSetRegistries()
{
    static std::vector<CKrAPIPickSets*> registries;
    return registries;
}
} // namespace

void KrAddAPIPickSets(CKrAPIPickSets* registry)
{
    auto& registries = krPickSetRegistries();
    if (registry && std::find(registries.begin(), registries.end(), registry) == registries.end())
        registries.push_back(registry);
}

void KrRemoveAPIPickSets(CKrAPIPickSets* registry)
{
    auto& registries = krPickSetRegistries();
    registries.erase(std::remove(registries.begin(), registries.end(), registry), registries.end());
}

CKrSelectionSet* KrFindAPIPickSet(const OdAdsName& name)
{
    if (name.id[0] == 0 && name.id[1] == 0)
        return nullptr;
    for (const CKrAPIPickSets* registry : krPickSetRegistries())
        if (CKrSelectionSet* set = registry->FindPickSet(name))
            return set;
    return nullptr;
}

bool KrGetAPIPickSetName(const CKrSelectionSet* set, OdAdsName& name)
{
    name = OdAdsName();
    if (!set)
        return false;
    for (const CKrAPIPickSets* registry : krPickSetRegistries())
        if (registry->GetPickSetName(set, name))
            return true;
    // A registry that answered false may still have written to the name, so it is cleared again.
    name = OdAdsName();
    return false;
}
