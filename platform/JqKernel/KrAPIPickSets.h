#pragma once
// The selection sets that the C interface handed out to its clients, as
// the rest of the program looks them up: a client answers a selection
// prompt with a pick set (result type 5007) by its two-word name. Each
// registry of the C interface registers itself here while it exists.
#include "OdResBuf.h"
#include <memory>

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

    // Registers a set made elsewhere (the registry owns it from now on),
    // last in the registration order, with one holder: true when it was
    // registered.
    virtual bool AddPickSet(std::unique_ptr<CKrSelectionSet> set) = 0;
    // How many sets are registered, and the set at a place of the
    // registration order (null outside 0 to count - 1).
    virtual int GetPickSetCount() const = 0;
    virtual CKrSelectionSet* GetPickSetAt(unsigned index) const = 0;
    // One holder less: the set leaves the registry (and is deleted) when
    // none is left. False for a set that is not registered.
    virtual bool ReleasePickSet(CKrSelectionSet* set) = 0;
};

// Registries come and go with the C interface objects (once each).
void KrAddAPIPickSets(CKrAPIPickSets* registry);
void KrRemoveAPIPickSets(CKrAPIPickSets* registry);
// The set of the name in any registry, or null.
CKrSelectionSet* KrFindAPIPickSet(const OdAdsName& name);
// The name of the set in the registry that holds it: false ({0, 0}) when
// none does.
bool KrGetAPIPickSetName(const CKrSelectionSet* set, OdAdsName& name);
