#pragma once
// The user-input library's per-drawing objects: the coordinate-system
// history ("CCS", "TRACK_UCS"), the histories of in-place reference and
// block editing ("REFEDIT", "BEDIT" and their undo stacks "REFEDITUNDO",
// "BEDITUNDO") and the list of recently erased entities. Drawing databases
// make them through the kernel's CKrInputHistoryFactory once
// KrRegisterInputHistories has run.
//
// TODO(input): these hold elements and names only; the coordinate systems,
// reference-edit settings and erased entities that the user-input service
// puts into them, and the registration at start-up, come with the input
// subsystem's Parts.
#include "KrCCSInfo.h"
#include "KrDatabaseReactor.h"
#include "KrInputHistoryFactory.h"
#include "KrString.h"
#include "OdSmartPtr.h"
#include <vector>

class CKrDatabase;

// Previous coordinate systems of a drawing, one list per space; the space
// active in the drawing chooses the list that is read.
class CKrUCSHistory : public CKrHistoryStackImpl, public CKrCCSHistory, public OdStaticRxObject<CKrDatabaseReactor>
{
public:
    explicit CKrUCSHistory(CKrDatabase* database) : m_database(database) {}
    CKrDatabase* GetDatabase() const { return m_database; }

    bool IsCCSEmpty() const override { return list(activePaperSpace()).empty(); }
    const CKrCCSInfo* TopCCS() const override;
    void PushCCS(const CKrCCSInfo& info) override;

private:
    bool activePaperSpace() const;
    const std::vector<CKrCCSInfo>& list(bool paperSpace) const { return m_systems[paperSpace ? 1 : 0]; }

    CKrDatabase* m_database;
    std::vector<CKrCCSInfo> m_systems[2];
};

// The state of in-place reference or block editing, innermost edit on top,
// and the name being edited.
class CKrRefEditHistory : public CKrHistoryStackImpl, public OdStaticRxObject<CKrDatabaseReactor>
{
public:
    explicit CKrRefEditHistory(CKrDatabase* database) : m_database(database) {}
    CKrDatabase* GetDatabase() const { return m_database; }
    const CKrString& GetEditName() const { return m_editName; }
    void SetEditName(const CKrString& name) { m_editName = name; }

private:
    CKrDatabase* m_database;
    CKrString m_editName;
};

// The same state kept for undo; it belongs to no database.
class CKrRefEditHistoryForUndo : public CKrHistoryStackImpl
{
};

class CKrRecentlyErasedImpl : public CKrRecentlyErased
{
public:
    explicit CKrRecentlyErasedImpl(CKrDatabase* database) : m_database(database) {}
    CKrDatabase* GetDatabase() const { return m_database; }

    // An id added again moves to the end.
    void Add(const OdDbObjectId& id) override;
    std::vector<OdDbObjectId> GetIds() const override { return m_ids; }
    void Clear() override { m_ids.clear(); }

private:
    CKrDatabase* m_database;
    std::vector<OdDbObjectId> m_ids;
};

// Makes drawing databases use the classes above (idempotent).
void KrRegisterInputHistories();
void KrUnregisterInputHistories();
