#pragma once
// The live side of toolbar items and accelerators: the texts of a toolbar
// button's action, and the shortcut keys. Every accelerator that is not
// obsolete has one CKrShortcut per shortcut window, named with its key's
// portable text ("Ctrl+K", "F2"). A binding given a key takes it over: the
// binding that held the key before loses it (it leaves its collection, is
// kept, and the user reads which one in the command line). Keys F1 to F12
// that no accelerator claims keep their fixed function
// (CKrPredefinedShortcut). A window made after the groups were read gets
// every group's bindings as they are, two shortcuts for a key that two
// groups bind.
#include "KrUIItems.h"
#include <QPointer>
#include <QShortcut>

class CKrUILiveSide;
class QAction;

class CKrShortcut : public QShortcut
{
    Q_OBJECT
public:
    // A shortcut of the key on the window that runs the definition (may be
    // null: the key then does nothing); `owner` is the binding it belongs
    // to. Watches the window's key releases while its command is submitted.
    CKrShortcut(CKrUIItemDefinition* definition, const QKeySequence& key, QWidget* window,
                const char* member = nullptr, const char* ambiguousMember = nullptr,
                Qt::ShortcutContext context = Qt::WindowShortcut, const CKrUIItem* owner = nullptr);
    ~CKrShortcut() override;

    CKrUIItemDefinition* GetDefinition() const;
    const CKrUIItem* GetOwner() const { return m_owner; }
    bool IsRunning() const { return m_running; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void executeShortcut(const QKeySequence& key);

public slots:
    // The note editor or table editor in place gets the key first; else the
    // definition's macro is submitted to the active drawing as (1000,
    // macro) ended by 5000 - unless there is no main window, the definition
    // needs a drawing and none is open, the clean-screen toggle is under
    // way, or the active document has no drawing.
    void OnShortcut();

private:
    CKrUIItemDefinition* m_definition;
    // The definition as the model's object: null once it was destroyed.
    QPointer<QObject> m_definitionObject;
    const CKrUIItem* m_owner;
    bool m_running = false;
};

// The windows that take shortcut keys: none without main frame; else the
// main window, the command window's second window when it exists, and,
// while drawings are shown as top-level windows, the command window, the
// properties window, the tool matrix and every drawing window.
QList<QWidget*> CollectShortcutWindows();
// The shortcut named with the key's portable text among the window's own
// shortcuts (its children), or null.
QShortcut* KrUIFindShortcut(QWidget* window, const QKeySequence& key);
// In every shortcut window, the first shortcut of the key goes.
void RemoveShortcuts(const QKeySequence& key);

// The shortcuts of every group's accelerators, and copies of the main
// window's fixed function keys, on a window made after the accelerators
// were read (the command window's second window, a drawing's top-level
// window).
void KrUICreateShortcuts(QWidget* window);

// The action of a toolbar button shows the item's name (with the
// definition's description as tool tip; only the name as tool tip while
// DEBUGMODE has bit 30). Nothing without action or name.
void KrUIUpdateActionText(CKrUIToolbarItem& item);
// The item's live object refreshed from its definition (icon, texts, status
// tip): a button's action (or null), a control's widget untouched, null for
// other kinds.
QObject* KrUIRefreshAction(CKrUIToolbarItem& item);

// The live side the UI manager installs (KrUISetLiveSide).
CKrUILiveSide* KrUIStandardLiveSide();
