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

// The Qt menu of a menu item: each time it is about to show it throws its
// actions away and adds the item's children again, so that entries whose
// state depends on the moment are current. While it is open the status bar
// shows the help text of the entry under the pointer.
class CKrMenuImpl : public QMenu
{
    Q_OBJECT
public:
    // The kind is the menu's use: 0 for the menu bar's menus and popups,
    // else the context menu's type.
    CKrMenuImpl(CKrUIMenuItem* item, QWidget* parent, int kind);
    // An owning menu deletes its (temporary) item through the UI manager.
    ~CKrMenuImpl() override;
    CKrUIMenuItem* GetItem() const { return m_item; }
    int GetKind() const { return m_kind; }
    void SetOwnsItem(bool owns) { m_ownsItem = owns; }
    bool OwnsItem() const { return m_ownsItem; }
    // Context menus of types 2, 3, 4 and 6 put the recent-input submenu in
    // front of their first separator (at the end without one) while
    // INPUTHISTORYMODE has one of its bits 1, 2 or 4 set; this switches it
    // off for the menu.
    void SetRecentInputAllowed(bool allowed) { m_recentInput = allowed; }
    // Fills this menu's nested menus (their actions exist afterwards), depth
    // first; true.
    bool PopulateSubMenus();
    // The item is about to be deleted: every menu built for it lets it go,
    // shows nothing from then on and is deleted later.
    static void ForgetItem(CKrUIMenuItem* item);

public slots:
    // Rebuilds the actions from the item's children.
    void Populate();
    void Rebuild() { Populate(); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void OnHide();
    void OnHover(QAction* action);

private:
    CKrUIMenuItem* m_item;
    int m_kind;
    bool m_recentInput = true;
    bool m_ownsItem = false;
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
