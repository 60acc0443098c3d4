#pragma once
// Menus built from the model each time they open: the Qt form of one menu
// item (a submenu, a separator, a command entry or a special entry that
// expands to a list), the lists of open documents, recent files, palettes
// and recent input values, and the shortcut text of an entry.
//
// Labels are evaluated and split into text and prefix ("~" disabled, "!."
// checked). The entries of the lists are made anew at every rebuild and
// belong to the menu they are added to (its clear deletes them).
#include "KrUIItems.h"
#include <QMenu>

// A menu label evaluated on the active document (DIESEL, quiet) and split
// into its text and prefix.
struct CKrMenuLabel
{
    CKrString text;
    bool disabled = false;
    bool checked = false;
};
CKrMenuLabel KrEvaluateMenuLabel(const CKrString& name);

// The submenu of a menu item: each time it is about to show it clears
// itself and adds the item's children that are not obsolete.
class CKrMenuImpl : public QMenu
{
    Q_OBJECT
public:
    // The kind is the menu's use: 0 for the menu bar's menus and popups,
    // else the context menu's type.
    CKrMenuImpl(CKrUIMenuItem* item, QWidget* parent, int kind);
    CKrUIMenuItem* GetItem() const { return m_item; }
    int GetKind() const { return m_kind; }
    // Context menus of types 2, 3, 4 and 6 put the recent-input submenu in
    // front of their first separator (at the end without one) while this is
    // allowed.
    // TODO(uimanager): the UI manager allows it by the host's context-menu
    // setting and adds its own filters of the children.
    void SetRecentInputAllowed(bool allowed) { m_recentInput = allowed; }

public slots:
    void Rebuild();

private:
    CKrUIMenuItem* m_item;
    int m_kind;
    bool m_recentInput = false;
};

// Adds the item's Qt form to the menu; false, adding nothing, for an
// obsolete item and for a childless item that is neither a separator nor
// has a definition.
bool AddToMenu(CKrUIMenuItem* item, QMenu* menu);
// One entry per open document between separators (numbered "&1 " ...).
void AddWindowList(CKrUIMenuItem* item, QMenu* menu);
// One entry per recent file between separators; a separator goes before
// the first cloud entry.
void AddRecentFileList(CKrUIMenuItem* item, QMenu* menu);
// The show/hide actions of the main window's palettes by title.
void AddPaletteList(CKrUIMenuItem* item, QMenu* menu);
// A submenu of the active document's previous input values (at most ten,
// each once), titled with the title; nothing without values.
void AddRecentInputMenu(const QString& title, QMenu* menu);
// The native text of the key that runs the item's definition, or empty.
CKrString GetShortcutText(CKrUIMenuItem* item);
