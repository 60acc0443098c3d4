#pragma once
// The kernel's face of a selection set of a document: the objects selected,
// in the order they were added, each once.
#include "OdDbObject.h"
#include "OdGe.h"
#include <vector>

class OdGsView;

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

private:
    bool m_abortAllowed = false;
};
