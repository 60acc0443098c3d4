#pragma once
// The host's layout manager: the reactors told of layout events. The host
// services own one (OdDbHostAppServices::layoutManager); whoever creates,
// removes or switches layouts fires the events through it.
#include "OdDbLayoutManagerReactor.h"
#include "OdReactorList.h"

class OdDbDatabase;

class OdDbLayoutManager
{
public:
    // Makes the layout current in its drawing. The model layout turns
    // TILEMODE on. A sheet turns it off and works on the sheet (CVPORT 1);
    // its block becomes the drawing's paper-space block (the one that was
    // takes the sheet's block name), and its viewports without a number get
    // the next free ones. The reactors hear of it before and after (the
    // kit's core extension passes both on) and as layoutSwitched. A layout
    // that is current already changes nothing and tells nothing. Answers
    // eKeyNotFound for a name that no layout of the drawing has (letter
    // case ignored), eNullPtr without a drawing, eInvalidInput for a layout
    // without its block; nothing changes then.
    OdResult setCurrentLayout(const OdString& name, OdDbDatabase* database);
    OdResult setCurrentLayoutId(const OdDbObjectId& layoutId);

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
