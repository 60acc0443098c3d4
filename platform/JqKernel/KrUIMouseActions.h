#pragma once
// What the UI manager does for the mouse in a drawing view: the
// customization's mouse-button actions (button 2 right, 3 middle;
// modifiers 0 none, 1 Shift, 2 Ctrl, 3 both, 0 also applying the
// SHORTCUTMENU rules), the context menu of the pickfirst set's entities
// (true when one was shown) and the double-click action of the entity
// under the cursor (true when one ran). A UI manager offers it beside
// CKrUI; KrUIMouseActions finds it.
#include "KrUI.h"
#include <QPoint>

class CKrUIMouseActions
{
public:
    virtual ~CKrUIMouseActions() = default;
    virtual void DoMouseButton(int button, int modifiers) = 0;
    virtual bool CreateEntityContextMenu() = 0;
    // ctrl: the Ctrl key is held.
    virtual bool RunDoubleClickAction(const QPoint& cursor, bool ctrl) = 0;
    // The first group's middle-button double-click definition runs.
    virtual void RunMiddleButtonDoubleClick() = 0;
};

inline CKrUIMouseActions* KrUIMouseActions(CKrUI* ui) { return dynamic_cast<CKrUIMouseActions*>(ui); }
