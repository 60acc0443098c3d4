#pragma once
// The selection sets that the C interface handed out to its clients, as
// the rest of the program looks them up: a client answers a selection
// prompt with a pick set (result type 5007) by its two-word name. Each
// registry of the C interface registers itself here while it exists.
#include "OdResBuf.h"

class CKrSelectionSet;

class CKrAPIPickSets
{
public:
    virtual ~CKrAPIPickSets() = default;
    // The set registered under the name, or null: a name is never taken
    // for a set that this registry does not hold.
    virtual CKrSelectionSet* FindPickSet(const OdAdsName& name) const = 0;
    // The name of a set that this registry holds: false for any other.
    virtual bool GetPickSetName(const CKrSelectionSet* set, OdAdsName& name) const = 0;
};

// Registries come and go with the C interface objects (once each).
void KrAddAPIPickSets(CKrAPIPickSets* registry);
void KrRemoveAPIPickSets(CKrAPIPickSets* registry);
// The set of the name in any registry, or null.
CKrSelectionSet* KrFindAPIPickSet(const OdAdsName& name);
// The name of the set in the registry that holds it: false ({0, 0}) when
// none does.
bool KrGetAPIPickSetName(const CKrSelectionSet* set, OdAdsName& name);
