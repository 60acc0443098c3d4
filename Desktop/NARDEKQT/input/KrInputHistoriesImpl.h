#pragma once
// The user-input library's per-drawing objects: the coordinate-system
// history ("CCS", "TRACK_UCS"), the histories of in-place reference and
// block editing ("REFEDIT", "BEDIT" and their undo stacks "REFEDITUNDO",
// "BEDITUNDO") and the list of recently erased entities. Drawing databases
// make them through the kernel's CKrInputHistoryFactory once
// KrRegisterInputHistories has run (the system services' start does).
#include "KrCCSInfo.h"
#include "KrDatabaseReactor.h"
#include "KrInputHistoryFactory.h"
#include "KrInputModule.h"
#include "KrRefEditHistory.h"
#include "KrString.h"
#include "OdEdCommandStack.h"
#include "OdSmartPtr.h"
#include <deque>
#include <vector>

class CKrDatabase;
class QWidget;

// Previous coordinate systems of a drawing, one stack per space. The
// history-stack operations work on the stack of the space active in the
// drawing at the time of the call; elements pushed through Push are
// CKrCCSInfo records, copied. A record equal to the top is not stored
// again. Every operation first repairs the top of the stack it works on
// when the named system it refers to has been erased (CKrCCSInfo::Validate).
class CKrUCSHistory : public CKrHistoryStack, public CKrCCSHistory, public OdStaticRxObject<CKrDatabaseReactor>
{
public:
    explicit CKrUCSHistory(CKrDatabase* database);
    ~CKrUCSHistory() override;
    CKrDatabase* GetDatabase() const { return m_database; }

    bool IsEmpty() const override { return current().empty(); }
    void* Top() override;
    void Pop() override;
    void Push(void* element) override;
    int Size() const override { return int(current().size()); }

    bool IsCCSEmpty() const override { return IsEmpty(); }
    const CKrCCSInfo* TopCCS() const override;
    // Onto the stack of the record's own space.
    void PushCCS(const CKrCCSInfo& info) override;

private:
    bool activePaperSpace() const;
    // The stack of the active space, its top repaired.
    std::deque<CKrCCSInfo>& current() const { return validated(m_systems[activePaperSpace() ? 1 : 0]); }
    static std::deque<CKrCCSInfo>& validated(std::deque<CKrCCSInfo>& stack);
    static void pushOnto(std::deque<CKrCCSInfo>& stack, const CKrCCSInfo& info);

    CKrDatabase* m_database;
    // Repairing a top changes no entry's meaning: the reading operations
    // do it too.
    mutable std::deque<CKrCCSInfo> m_systems[2];
};

// The open in-place edits of a drawing (innermost on top) and the names of
// the reference and the block being edited, through which REFEDITNAME and
// BEDITNAME read and write them. The drawing's history watches the
// drawing while it lives.
class CKrRefEditHistory : public CKrRefEditHistoryBase, public OdStaticRxObject<CKrDatabaseReactor>
{
public:
    explicit CKrRefEditHistory(CKrDatabase* database);
    ~CKrRefEditHistory() override;
    CKrDatabase* GetDatabase() const { return m_database; }

    // While a reference is edited (a reference-edit name), the drawing's
    // additions, changes and erasures go to the current edit; while only
    // the block editor is open, one of them in the edit's space (or in
    // what that space owns) marks the edit modified.
    void objectAppended(const OdDbDatabase* db, const OdDbObject* object) override;
    void objectModified(const OdDbDatabase* db, const OdDbObject* object) override;
    void objectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased) override;

private:
    void markBlockEditModified(const OdDbObject* object);
    CKrDatabase* m_database;
};

// The same state kept for undo; it belongs to no database.
class CKrRefEditHistoryForUndo : public CKrRefEditHistoryBase
{
};

// The entities that the last erasing command erased, which "_UNDELETE"
// brings back: erasures of the drawing are collected while one of the
// recording commands ("_DELETE", "_MAKEBLOCK", "_-MAKEBLOCK",
// "_EXPORTDRAWING", "_-EXPORTDRAWING", global names as written) runs, and
// become the list when it ends normally; a cancelled or failed one keeps
// the list. "_UNDELETE", "_CLOSECOMPONENT" and "_SAVECOMPONENT" empty the
// list when they finish in any way.
class CKrRecentlyErasedImpl : public CKrRecentlyErased
{
public:
    explicit CKrRecentlyErasedImpl(CKrDatabase* database);
    ~CKrRecentlyErasedImpl() override;
    CKrRecentlyErasedImpl(const CKrRecentlyErasedImpl&) = delete;
    CKrRecentlyErasedImpl& operator=(const CKrRecentlyErasedImpl&) = delete;
    CKrDatabase* GetDatabase() const { return m_database; }

    // An id added again moves to the end.
    void Add(const OdDbObjectId& id) override;
    std::vector<OdDbObjectId> GetIds() const override { return m_recent; }
    void Clear() override { m_recent.clear(); }
    bool IsRecording() const { return m_recording; }

    // A command event: (true, true) it starts, (false, true) it ended,
    // (false, false) it was cancelled or failed.
    void OnCommand(const OdString& globalName, bool starting, bool completed);
    void OnErased(const OdDbDatabase* database, const OdDbObject* object, bool erased);

private:
    class CommandReactor : public OdEdCommandStackReactor
    {
    public:
        explicit CommandReactor(CKrRecentlyErasedImpl& owner) : m_owner(owner) {}
        void commandWillStart(OdEdCommand* cmd, OdEdCommandContext*) override;
        void commandEnded(OdEdCommand* cmd, OdEdCommandContext*) override;
        void commandCancelled(OdEdCommand* cmd, OdEdCommandContext*) override;
        void commandFailed(OdEdCommand* cmd, OdEdCommandContext*) override;

    private:
        CKrRecentlyErasedImpl& m_owner;
    };
    class EraseReactor : public CKrDatabaseReactor
    {
    public:
        explicit EraseReactor(CKrRecentlyErasedImpl& owner) : m_owner(owner) {}
        void objectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased) override
        {
            m_owner.OnErased(db, object, erased);
        }

    private:
        CKrRecentlyErasedImpl& m_owner;
    };

    CKrDatabase* m_database;
    std::vector<OdDbObjectId> m_recent;
    std::vector<OdDbObjectId> m_collected;
    bool m_recording = false;
    OdStaticRxObject<CommandReactor> m_commandReactor{*this};
    OdStaticRxObject<EraseReactor> m_eraseReactor{*this};
};

// Closes the innermost visible dialogs (rejected) or menus (closed) below
// the widget: each visible one that is not the parent of another visible
// one. True when any was closed.
bool CloseVisibleDialogs(QWidget* widget);
bool CloseVisibleMenus(QWidget* widget);
