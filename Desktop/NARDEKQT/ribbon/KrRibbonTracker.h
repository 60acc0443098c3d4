#pragma once
// The tracker of a document's contextual ribbon tabs: it follows the
// selection (pickfirst set), the command that starts or ends, block editing,
// the workspace switch and the document switch, publishes the selection to
// the input point manager as the ribbon's contextual state, and asks the
// ribbon bar to show and hide contextual tabs and to change the current
// page. With the contextual-tabs debug mode (DEBUGMODE2 0x10000) it also
// chooses the selection's and the hatch command's tabs from the ribbon tab
// selectors of the loaded customization groups.
#include "KrDocumentManager.h"
#include "KrEditor.h"
#include "KrHitTestInfo.h"
#include "KrInputPointManager.h"
#include "KrString.h"
#include "OdEdCommandStack.h"
#include "OdEditor.h"
#include <QString>
#include <vector>

class CKrUIRibbonTab;
class OdRxClass;

// The selection state the tracker publishes (kind 1): the first selected
// object.
class CKrRibbonContextualStateImpl : public CKrRibbonContextualState
{
public:
    int GetKind() const override { return 1; }
    OdDbObjectId& ObjectId() override { return m_id; }

private:
    OdDbObjectId m_id;
};

class CKrRibbonTracker : public CKrEditorReactor,
                         public OdEdCommandStackReactor,
                         public OdEdLispEngineReactor,
                         public CKrTracker,
                         public CKrDocumentManagerReactor
{
public:
    // Registers with the editor (editor and command events) and the
    // document manager.
    explicit CKrRibbonTracker(CKrDocument* document);
    ~CKrRibbonTracker() override;
    CKrRibbonTracker(const CKrRibbonTracker&) = delete;
    CKrRibbonTracker& operator=(const CKrRibbonTracker&) = delete;

    // The document owns the tracker: no counted references.
    void addRef() override {}
    void release() override {}

    using CKrEditorReactor::commandCancelled;
    using CKrEditorReactor::commandEnded;
    using CKrEditorReactor::commandFailed;
    using CKrEditorReactor::commandWillStart;

    // --- the editor ---------------------------------------------------------------------
    void sysVarChanged(OdDbDatabase* database, const OdString& name) override;
    void mainFrameDestroyed(QWidget* window) override;
    // A change of the pickfirst set one by one (a member added or taken
    // away, the set emptied): the tracker of the active document takes it
    // as a selection change.
    void pickfirstModified() override;
    // --- the command stack (a cancelled or failed command ends as well) ------------------
    void commandWillStart(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandCancelled(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandFailed(OdEdCommand* command, OdEdCommandContext* context) override;
    // --- the input point manager --------------------------------------------------------
    const char* GetName() const override { return "CKrRibbonTracker"; }
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override;
    bool DoAction(CKrHitTestInfo&) override { return false; }
    void OnMainSelectionSetChanged(CKrHitTestInfo& info) override;
    // --- the documents ------------------------------------------------------------------
    void DocumentToBeDestroyed(CKrDocument* document) override;
    void DocumentToBeDeactivated(CKrDocument* document) override;
    void DocumentActivated(CKrDocument* document) override;

    CKrDocument* GetDocument() const { return m_document; }
    // The page that was current before the table tab (-1 none).
    int GetRememberedPageIndex() const { return m_rememberedPage; }
    // The key of the last single selection.
    const CKrString& GetRememberedKey() const { return m_rememberedKey; }

    // The tab definitions the ribbon tab selectors list for a selection key
    // (by group, then selector, then list position; null where a group has
    // no tab of a listed id).
    static std::vector<CKrUIRibbonTab*> TabsForKey(const QString& key);
    // The key of the single selected object (remembered), or of a selection
    // of several (false: none, or no selector lists tabs for it).
    QString KeyOfSingleSelection();
    bool KeyOfMultipleSelection(QString& key);
    // The position of "ID_TableTab" among the ribbon's pages of the current
    // workspace's tabs, or -1.
    static int TablePageIndex();

private:
    bool KeyByClass(OdRxClass* common, const OdDbObjectId& first, QString& key) const;
    void LeaveContextualTabs(bool force);
    void ShowTableTab();
    bool PageForKey(const QString& key, int& index) const;
    void OnCommandEnded(OdEdCommand* command);

    CKrDocument* m_document;
    int m_rememberedPage = -1;
    CKrString m_rememberedKey;
    OdEditorPtr m_editor;
    CKrDocumentManager* m_documents = nullptr;
};
