#pragma once
// The block editor's, the block test's and the pattern editor's user
// interface: with the ribbon on, their editing tabs (contextual type 2);
// with classic toolbars, the block editor's toolbars; either way the layout
// tabs hide while a block is edited. One reactor of the process follows the
// editor, the command stack and the documents; the ribbon's trackers call
// the tab updates on their events.
#include "KrDocumentManager.h"
#include "KrEditor.h"
#include "OdEdCommandStack.h"
#include "OdEditor.h"

// The reactor: it switches the block editor's toolbars and layout tabs and
// opens a drawing that is a custom block in the block editor when the
// drawing first becomes active.
class CKrBEditUIReactor : public CKrEditorReactor,
                          public OdEdCommandStackReactor,
                          public OdEdLispEngineReactor,
                          public CKrDocumentManagerReactor
{
public:
    using CKrEditorReactor::commandCancelled;
    using CKrEditorReactor::commandEnded;
    using CKrEditorReactor::commandFailed;
    using CKrEditorReactor::commandWillStart;

    void DocumentCreated(CKrDocument* document) override;
    void DocumentToBeDeactivated(CKrDocument* document) override;
    void DocumentActivated(CKrDocument* document) override;
    void commandWillStart(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandCancelled(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandFailed(OdEdCommand* command, OdEdCommandContext* context) override;
    void modelessOperationWillStart(const OdString& contextText) override;
    void sysVarChanged(OdDbDatabase* database, const OdString& name) override;

    // The document that opens its drawing in the block editor once it is
    // activated, or null.
    CKrDocument* GetPendingDocument() const { return m_pending; }

private:
    void OnCommandEnded(OdEdCommand* command, OdEdCommandContext* context);
    CKrDocument* m_pending = nullptr;
};

// Makes and registers the one reactor (nothing when it exists); unregisters
// and deletes it.
void CreateBEditUIReactor();
void DestroyBEditUIReactor();
// The reactor, or null.
CKrBEditUIReactor* GetBEditUIReactor();

// Classic toolbars stand for the ribbon: the automated-test mode is off and
// RIBBONSTATE is 0.
bool KrRibbonIsClassicToolbarMode();
// Shows or hides the block editor's toolbars of the main group ("ID_TbGeomConstraintsCB"
// stays hidden while "ID_TbGeomConstraints" is shown); nothing headless.
void KrRibbonShowBlockEditorToolBars(bool show);
// The block editor's tabs follow the active document: none in classic
// toolbar mode, the block editor's ("ID_TabCustomBlockBase" or
// "ID_TabCustomBlock" with "ID_TabCustomBlockClose" on every page), or the
// block test's ("ID_TabCustomBlockTestClose"). False when nothing changed
// (the same state again without force) or nothing can be shown.
bool UpdateBlockEditorRibbon(bool force);
// The pattern editor's "ID_TabPatternClose" on every page while
// REFEDITNAME is "EDITPATTERN" (any case); false when nothing changed.
bool UpdatePatternEditorRibbon(bool force);
// Takes the editing tabs away once their mode has ended (or the ribbon is
// off); true when it did.
bool RemoveEditingTabsWhenDone();
// The block editor's edit of the active drawing is marked started.
void MarkBlockEditorStarted();
// The layout tabs shown again as the display preference says (hidden while
// a block is edited).
void RefreshLayoutTabs();
// The states the tab updates keep: 0 none, 1 block editor, 2 block test;
// whether the pattern editor's tab is shown.
int GetBlockRibbonState();
bool IsPatternRibbonShown();
