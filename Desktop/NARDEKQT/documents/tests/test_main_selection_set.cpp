// The pickfirst set's saved copy: Restore fills only an empty set, and the
// copy goes either way.
#include "KrDocumentMembers.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include <doctest/doctest.h>

TEST_CASE("pickfirst set: a saved copy comes back into an empty set only, once")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr db = services.createDatabase();
    const OdDbObjectId a = db->getModelSpaceId(), b = db->getPaperSpaceId();
    using Ids = std::vector<OdDbObjectId>;
    CKrMainSelectionSet set(nullptr);
    set.SetIdArray({a});
    set.Save();
    set.SetIdArray({b});
    set.Save(); // the second copy replaces the first
    set.Clear();
    set.Restore();
    CHECK(set.GetIdArray() == Ids{b});
    CHECK_FALSE(set.HasSaved());
    set.Restore(); // nothing saved: nothing changes
    CHECK(set.GetIdArray() == Ids{b});

    // Filled again after the save: the current members stay, the copy goes.
    set.Save();
    set.SetIdArray({a});
    set.Restore();
    CHECK(set.GetIdArray() == Ids{a});
    CHECK_FALSE(set.HasSaved());
}
