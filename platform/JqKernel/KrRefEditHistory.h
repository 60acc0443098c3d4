#pragma once
// The state of in-place editing of a drawing: the settings of each open
// in-place edit (a reference or a block being edited where it stands) and
// the history that the drawing keeps of them under "REFEDIT" and "BEDIT"
// (CKrDatabaseHistory). The user-input library's histories derive from
// CKrRefEditHistoryBase, so that the kernel and the system variables reach
// the names and the open edits through this class.
#include "KrHistoryStack.h"
#include "KrString.h"
#include "OdDbObject.h"
#include <vector>

class OdDbDatabase;

// The settings of one open in-place edit. While its external references
// are locked, the objects of other references than the one being edited
// cannot be changed; the lock is counted, so that nested locks need as many
// unlocks.
class CKrRefEditSettings
{
public:
    virtual ~CKrRefEditSettings() = default;
    // The block editor of this edit has started (marked once it runs).
    bool IsBEditStarted() const { return m_beditStarted; }
    void SetBEditStarted(bool started) { m_beditStarted = started; }
    // Locks (true) or unlocks (false) the external references of this edit;
    // an unlock without a lock does nothing.
    virtual void LockXRef(bool lock);
    bool IsXRefLocked() const { return m_lockCount > 0; }
    int GetLockCount() const { return m_lockCount; }

    // What the drawing tells the current reference edit of its objects
    // (the additions go to the edit's block state, KrInPlaceEditing.h):
    // an object written and closed, an object erased (true) or brought
    // back (false). The defaults do nothing.
    virtual void ObjectModified(const OdDbObject* /*object*/) {}
    virtual void ObjectErased(const OdDbObject* /*object*/, bool /*erased*/) {}
    // The space (a block record) in which the block editor of this edit
    // works; null by default.
    virtual OdDbObjectId GetSpace() const { return OdDbObjectId(); }
    // Something in the block editor's space was added, changed or erased.
    bool IsBEditModified() const { return m_beditModified; }
    void SetBEditModified(bool modified) { m_beditModified = modified; }
    // The objects that stand in the drawing only while this edit is open
    // (its working copies and what was drawn into them): a file written
    // meanwhile leaves them out, so that it holds the drawing without the
    // unfinished edit. None by default.
    virtual std::vector<OdDbObjectId> GetWorkingCopies() const { return {}; }

private:
    int m_lockCount = 0;
    bool m_beditStarted = false;
    bool m_beditModified = false;
};

// A drawing's history of in-place edits: the open edits (their settings),
// innermost on top, and two names, both empty at first: the name of the
// reference being edited and that of the block being edited. The elements
// of this stack are CKrRefEditSettings objects that belong to whoever
// pushed them.
class CKrRefEditHistoryBase : public CKrHistoryStackImpl
{
public:
    // The innermost open edit, or null when none is open.
    CKrRefEditSettings* GetInnermostEdit() { return static_cast<CKrRefEditSettings*>(Top()); }
    void PushEdit(CKrRefEditSettings* settings) { Push(settings); }

    const CKrString& GetRefEditName() const { return m_refEditName; }
    const CKrString& GetBlockEditName() const { return m_blockEditName; }
    // Sets the name; a non-empty name locks the external references of the
    // innermost open edit and an empty one unlocks them (nothing without
    // an open edit). Setting the same name again repeats the lock or unlock.
    void SetRefEditName(const CKrString& name);
    void SetBlockEditName(const CKrString& name);

private:
    void lockInnermost(bool lock);

    CKrString m_refEditName;
    CKrString m_blockEditName;
};

// The working copies of the edits open in the drawing (the innermost edit
// on its "REFEDIT" history and that on its "BEDIT" history): what a save of
// the drawing leaves out. Empty for a database that keeps no such history.
std::vector<OdDbObjectId> KrGetObjectsLeftOutOfFile(OdDbDatabase* database);
