#pragma once
// The kernel's face of a selection set of a document: the objects selected,
// in the order they were added, each once.
#include "OdDbObject.h"
#include "OdGe.h"
#include <vector>

class OdGsView;

// How a member came into a set.
struct CKrMemberSelection
{
    enum Method
    {
        kGiven = 0,    // not through a view: by name, the last entity, all, a previous selection
        kPick = 1,     // under the pick box
        kWindow = 2,   // inside a window or a window polygon
        kCrossing = 3, // inside or crossing a window or a crossing polygon
        kFence = 4,    // crossing a fence
    };
    int method = kGiven;
    // The selection's points in world coordinates: the pick point, the two
    // corners of a window, the vertices of a polygon, the points of a fence
    // (none for kGiven).
    std::vector<OdGePoint3d> points;
};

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

    // What the last selection into the set found in the viewports of paper
    // space, one set per viewport in the order found (sets owned by this one).
    virtual std::vector<const CKrSelectionSet*> GetPaperSpaceResults() const { return {}; }

    // Whether a selection running in the set may be aborted by the user:
    // on while a prompt waits for input, off for the requests nested in it.
    bool IsAbortAllowed() const { return m_abortAllowed; }
    void SetIsAbortAllowed(bool on) { m_abortAllowed = on; }

    // Adds every object under a pick box of `size` drawing units about the
    // point as the view shows it (not only the topmost); true when one was
    // found. A set that cannot pick through a view finds nothing.
    virtual bool SelectByPoint(const OdGePoint3d& /*point*/, double /*size*/, OdGsView* /*view*/) { return false; }

    // How the selections into the set behave (a set that does not select
    // through a view ignores them): its members are shown highlighted in
    // the document's view while highlighting is on; a selection removes
    // what it finds while remove mode is on; one takes an object the set
    // holds once more while duplicates are allowed; sub-entities (faces,
    // edges) are picked, or the innermost entity of a block reference.
    virtual void SetHighlightEnabled(bool /*on*/) {}
    virtual void SetRemoveMode(bool /*on*/) {}
    virtual void AllowDuplicates(bool /*on*/) {}
    virtual void SetSubentitySelection(bool /*on*/) {}
    virtual void SetNestedEntSelect(bool /*on*/) {}
    // How the member at the index came into the set; false for an index
    // outside 0 to GetCount() - 1.
    virtual bool GetMemberSelection(int index, CKrMemberSelection& selection) const
    {
        selection = CKrMemberSelection();
        return index >= 0 && index < GetCount();
    }

private:
    bool m_abortAllowed = false;
};
