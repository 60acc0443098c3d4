#pragma once
// The live Qt form of command definitions: the action (or ready-made
// control) that toolbars, the ribbon and the tool matrix show, and the one
// action each definition lends to the menus.
//
// Every action carries a pointer in its data (a QVariant holding it as an
// unsigned 64-bit integer): the definition's face for CreateAction, the menu
// item's face for CreateMenuAction. Triggered, it reaches the command
// window, which runs the definition through its context.
#include "KrUIItems.h"

class QAction;

// A new action for the definition, owned by the caller: the command
// library's control for the undo, redo, component, macro and dimension
// feature ids (ignoring case), else a plain action of the application with
// the definition's icon, texts and tips (no text and the name as tool tip
// while DEBUGMODE has bit 30).
QAction* KrUICreateAction(CKrUIItemDefinition* definition);

// The definition's menu action prepared for the menu item: made on first
// use (the application owns it) and reset to a new action's state on every
// later call, then given the item as data, the definition's icon and tips
// and the state of the drawing (the definition's state rules). The caller
// sets its text and adds it to `menu`.
// One action shows one entry: while the definition's action is an entry of
// `menu` already (two entries of one definition) or of a menu on the screen
// (a submenu that shows the definition again), a further action of the
// definition serves; it belongs to the first and is used again once it is
// in no menu. An action that only closed menus hold leaves them (they fill
// themselves anew when they open).
QAction* KrUICreateMenuAction(CKrUIItemDefinition* definition, CKrUIMenuItem* item, QMenu* menu = nullptr);

// The state rules of menu actions: enabled, visible and texts by the
// definition's id and the state of the active drawing; ids without a rule
// leave the action as it is.
void KrUIApplyMenuActionState(const CKrUIItemDefinition& definition, QAction* action);

// The pointer an action's data carries.
quint64 KrUIActionData(const QAction* action);
