#pragma once
// The per-drawing objects of the user-input library that every drawing
// database makes: the coordinate-system history, the histories of in-place
// reference and block editing, and the list of recently erased entities.
// The user-input library registers its maker; until it does (and in
// programs without it) the kernel's plain ones are made.
#include "KrHistoryStack.h"
#include "OdDbObject.h"
#include <vector>

class CKrDatabase;

// The entities that commands erased most recently, oldest first.
class CKrRecentlyErased
{
public:
    virtual ~CKrRecentlyErased() = default;
    virtual void Add(const OdDbObjectId& id) = 0;
    virtual std::vector<OdDbObjectId> GetIds() const = 0;
    virtual void Clear() = 0;
};

class CKrInputHistoryFactory
{
public:
    virtual ~CKrInputHistoryFactory() = default;
    // New objects for the database, each deleted through its virtual
    // destructor by the database.
    virtual CKrHistoryStack* CreateUCSHistory(CKrDatabase* database) = 0;
    virtual CKrHistoryStack* CreateRefEditHistory(CKrDatabase* database) = 0;
    virtual CKrHistoryStack* CreateRefEditHistoryForUndo() = 0;
    // The list keeps a plain pointer to the database (the database is
    // being constructed when it asks).
    virtual CKrRecentlyErased* CreateRecentlyErased(CKrDatabase* database) = 0;
};

// Registers the maker (null: the kernel's plain ones again); the caller
// keeps it alive while registered.
void SetKrInputHistoryFactory(CKrInputHistoryFactory* factory);
// The registered maker, else the kernel's.
CKrInputHistoryFactory& GetKrInputHistoryFactory();
