#pragma once
// The host's layout manager: the reactors told of layout events. The host
// services own one (OdDbHostAppServices::layoutManager); whoever creates,
// removes or switches layouts fires the events through it.
#include "OdDbLayoutManagerReactor.h"
#include "OdReactorList.h"

class OdDbLayoutManager
{
public:
    // A reactor is kept once; removal during a delivery is safe.
    void addReactor(OdDbLayoutManagerReactor* reactor) { m_reactors.add(reactor); }
    void removeReactor(OdDbLayoutManagerReactor* reactor) { m_reactors.remove(reactor); }
    bool hasReactor(const OdDbLayoutManagerReactor* reactor) const { return m_reactors.contains(reactor); }

    void fireLayoutCreated(const OdString& name, const OdDbObjectId& layout)
    {
        m_reactors.forEach([&](OdDbLayoutManagerReactor* r) { r->layoutCreated(name, layout); });
    }
    void fireLayoutToBeRemoved(const OdString& name, const OdDbObjectId& layout)
    {
        m_reactors.forEach([&](OdDbLayoutManagerReactor* r) { r->layoutToBeRemoved(name, layout); });
    }
    void fireLayoutRemoved(const OdString& name, const OdDbObjectId& layout)
    {
        m_reactors.forEach([&](OdDbLayoutManagerReactor* r) { r->layoutRemoved(name, layout); });
    }
    void fireLayoutSwitched(const OdString& name, const OdDbObjectId& layout)
    {
        m_reactors.forEach([&](OdDbLayoutManagerReactor* r) { r->layoutSwitched(name, layout); });
    }

private:
    OdReactorList<OdDbLayoutManagerReactor> m_reactors;
};
