#pragma once
// The live side of the model: what a model object asks of the Qt objects
// bound to it (the text of a toolbar button's action, the live shortcuts of
// the accelerators and the fixed function keys). The folder's UI library
// implements it (KrUIInstallLiveSide); the UI manager installs it, and
// without it the model goes on without live objects.
#include "KrUIItems.h"

class QObject;

class CKrUILiveSide
{
public:
    virtual ~CKrUILiveSide() = default;

    // The item's action shows its name (and its definition's description as
    // tool tip) again.
    virtual void UpdateActionText(CKrUIToolbarItem& item) = 0;

    // The accelerator takes the key: the shortcuts of the key and of the
    // accelerator's present key go (the binding that held the key loses
    // it), and the accelerator's shortcut of the key is made, unless it is
    // obsolete, on every shortcut window.
    virtual void RebindShortcuts(CKrUIAccelerator& accelerator, const QKeySequence& key) = 0;
    // The accelerator's shortcuts of the key go from every shortcut window
    // (the shortcuts of other bindings stay).
    virtual void RemoveShortcuts(const CKrUIAccelerator& accelerator, const QKeySequence& key) = 0;
    // Every shortcut window gets the fixed function keys that no shortcut
    // claims.
    virtual void CompleteFunctionKeys() = 0;

    // A new live key of the temporary override key's present sequence on
    // the main window, in the window context, submitting the key's down
    // macro as it then is; null without a main window. The item owns it.
    virtual QObject* MakeTempOverrideKey(CKrUITempOverrideKey& /*key*/) { return nullptr; }
    // The live key's shortcut context (Qt::ShortcutContext).
    virtual void SetTempOverrideKeyContext(QObject* /*live*/, int /*context*/) {}

    // The item's bound action refreshed from its definition (the control's
    // widget for a control); null without one.
    virtual QObject* RefreshAction(CKrUIToolbarItem& /*item*/) { return nullptr; }
    // A new action (or control) of the definition, owned by the caller.
    virtual QObject* CreateAction(CKrUIItemDefinition& /*definition*/) { return nullptr; }
    // The definition's control widget with the parent (a QWidget), owned by
    // the caller; null when the definition names none.
    virtual QObject* CreateControl(CKrUIItemDefinition& /*definition*/, QObject* /*parent*/) { return nullptr; }
};

// The installed live side, or null.
CKrUILiveSide* KrUILiveSide();
// Installs a live side (not owned; null removes it) and answers the one it
// replaces.
CKrUILiveSide* KrUISetLiveSide(CKrUILiveSide* side);

// While a hold lives (they nest), the keys given to accelerators and
// temporary override keys are only stored: no live shortcut is made, and
// no other binding loses its key. A group read under a hold (a file being
// loaded that may yet be refused) takes its keys with KrUIBindGroupKeys
// once it is accepted.
class CKrUILiveKeysHold
{
public:
    CKrUILiveKeysHold();
    ~CKrUILiveKeysHold();
    CKrUILiveKeysHold(const CKrUILiveKeysHold&) = delete;
    CKrUILiveKeysHold& operator=(const CKrUILiveKeysHold&) = delete;
};
bool KrUILiveKeysHeld();
// The group's accelerators and temporary override keys take their keys as
// if they were given them now: live shortcuts are made, and a binding of
// another group that held a key loses it (and the user is told).
void KrUIBindGroupKeys(CKrUIGroup* group);
