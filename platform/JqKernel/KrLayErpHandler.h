#pragma once
// Items that must be told before and after a drawing is saved: an item
// registers under a name for one drawing, with what it does when the save
// begins and when it ends. The save asks for the first item's name and, when
// there is one, tells every item (begin in the order registered, end in the
// reverse order). A drawing's items go with the drawing.
#include "KrString.h"
#include <functional>

class OdDbDatabase;

class CKrLayErpHandler
{
public:
    using Step = std::function<void(OdDbDatabase*)>;
    // Registers (or replaces) the item of that name for the drawing. A
    // null drawing or an empty name is ignored.
    static void RegisterItem(OdDbDatabase* database, const CKrString& name, Step beginSave, Step endSave);
    // False when the drawing has no item of that name.
    static bool UnregisterItem(OdDbDatabase* database, const CKrString& name);
    // The name of the drawing's first item; empty when it has none.
    static CKrString GetFirstItemName(const OdDbDatabase* database);
    // Each item's begin step, then (onEndSave) each end step in reverse.
    // An item whose step throws is logged and the others still run.
    static void onBeginSave(OdDbDatabase* database);
    static void onEndSave(OdDbDatabase* database);
};
