// The drawing tab context menu and the tab commands: every file command
// goes to the command processor as a macro, so that it runs as an
// ordinary command with its prompts, cancel handling and undo; only the
// tab order and "Open Containing Folder" act directly.
#include "KrDocumentTabBar.h"
#include "KrDocumentTabsSupport.h"
#include "KrResources.h"
#include "KrUtils.h"
#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {
CKrResources* commandResources()
{
    return GetKrResources();
}
} // namespace

// --- posting ------------------------------------------------------------------------------

int CKrDocumentTabBar::PostMacroTo(CKrDocument* document, const QString& macro)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return kRtNone;
    const CKrExpressionParserData data = KrTabsParserData(true);
    const OdResBufPtr answer = services->SendStringToExecute(document, &data, KrTabsMacro(macro));
    // The type of the answer's first buffer tells a caller how the command ended: CloseDocument
    // hands it on and OnCloseOtherDocuments looks for kRtCancel in it. Missing services and a
    // missing answer both give kRtNone, so a caller can't tell them apart.
    return answer ? answer->restype() : kRtNone;
}

void CKrDocumentTabBar::PostMacroToActive(const QString& macro)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    OdResBufPtr chain = KrTabsMacro(macro);
    // SendCommandArgs gets a chain closed by an end marker, so "^C^C_NEW" goes out as a text
    // buffer (1000) followed by 5000. PostMacroTo hands over the text buffer alone.
    chain->setNext(OdResBuf::newRb(kRtNone));
    const CKrExpressionParserData data = KrTabsParserData(true);
    services->SendCommandArgs(&data, chain);
}

// Sends two cancels and the end marker (-5002, -5002, 5000) with no strings between them. The
// chain names no document; a caller that means a certain drawing names it in the macro post that
// follows.
void CKrDocumentTabBar::CancelRunningCommand()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    CKrExpressionParserData data;
    data.setFlag(8, 1);
    services->SendCommandArgs(&data, KrTabsChain(2, QStringList(), true));
}

CKrDocument* CKrDocumentTabBar::ContextDocument() const
{
    // Looked up anew on each call, since the drawing can go while the menu is open. The start page
    // (-42) and no tab (-1) give null as well.
    return KrTabsDocumentById(m_contextId);
}

// --- the menu -------------------------------------------------------------------------------

void CKrDocumentTabBar::ShowContextMenu()
{
    m_contextMenu->clear();
    CKrResources* resources = commandResources();
    const bool mechanical = resources && resources->featureMechanical();
    const bool cloud = resources && resources->featureCloudStorage();
    // The slot arrives as the string made by SLOT(), and connect resolves it at run time. A
    // renamed slot would still compile but leave its entry dead, so each name passed below has to
    // match a slot declared in the class.
    auto add = [this](const char* text, int icon, const char* slot) {
        const QString translated = QCoreApplication::translate("CKrDocumentTabBar", text);
        auto* action = new QAction(CKrUtils::GetIcon(icon, 16, false), translated, this);
        action->setToolTip(translated);
        connect(action, SIGNAL(triggered()), this, slot);
        m_contextMenu->addAction(action);
    };
    add("New...", 5, SLOT(OnNewDocument()));
    if (mechanical)
        add("New with Drawing Frame...", 6, SLOT(OnNewDocumentWithDrawingFrame()));
    add("Open...", 7, SLOT(OnOpenDocument()));
    if (cloud)
        add("Open from Cloud...", 8, SLOT(OnOpenFromCloud()));
    m_contextMenu->addSeparator();
    const int id = GetDocumentIdAt(m_contextTab);
    const bool drawingTab = m_contextTab >= 0 && !IsStartPageTab(m_contextTab) && id != kStartPageId;
    if (drawingTab) {
        CKrDocument* document = ContextDocument();
        const CKrFileData* data = KrTabsFileData(document);
        // Only a file record that says read-only hides this entry; a drawing without a record
        // still gets it.
        if (!(data && data->IsReadOnly()))
            add("Save", 12, SLOT(OnSaveDocument()));
        add("Save All", 13, SLOT(OnSaveAllDocuments()));
        add("Save As...", 14, SLOT(OnSaveAsDocument()));
        if (cloud)
            add("Save to Cloud...", 15, SLOT(OnSaveToCloud()));
        m_contextMenu->addSeparator();
        add("Close", 18, SLOT(OnCloseDocument()));
        add("Close All", 19, SLOT(OnCloseAllDocuments()));
        if (count() > 1)
            add("Close Other Drawings", 20, SLOT(OnCloseOtherDocuments()));
        m_contextMenu->addSeparator();
        // The move entries appear only where they would change something. With three tabs, index 0
        // gets only the last-tab entry, index 2 only the first-tab entry and index 1 both.
        if (m_contextTab != 0)
            add("Make First Tab", 21, SLOT(OnMoveToFirst()));
        if (m_contextTab != count() - 1)
            add("Make Last Tab", 22, SLOT(OnMoveToLast()));
        // There has to be a folder part besides the file name. "/home/a.dwg" splits into "",
        // "home" and "a.dwg" and qualifies; a bare "a.dwg" is one part and does not.
        if (KrTabsPathParts(KrTabsDisplayPath(document)).size() >= 2) {
            m_contextMenu->addSeparator();
            add("Open Containing Folder", 7, SLOT(OnOpenContainingFolder()));
        }
    }
    // popup() returns at once and the slots run later, when tabs may have moved or gone. That is
    // why they go by m_contextId and not by m_contextTab.
    m_contextMenu->popup(QCursor::pos());
}

void CKrDocumentTabBar::OnContextMenuLeave()
{
    update();
}

// --- the commands -----------------------------------------------------------------------------

void CKrDocumentTabBar::OnNewDocument()
{
    PostMacroToActive(QStringLiteral("^C^C_NEW"));
}

void CKrDocumentTabBar::OnNewDocumentWithDrawingFrame()
{
    PostMacroToActive(QStringLiteral("^C^C_AM_NEW"));
}

void CKrDocumentTabBar::OnOpenDocument()
{
    PostMacroToActive(QStringLiteral("^C^C_OPEN"));
}

void CKrDocumentTabBar::OnOpenFromCloud()
{
    PostMacroToActive(QStringLiteral("^C^C_OPENFROMCLOUDSTORAGE"));
}

// The context tab's drawing gets the macro; a tab whose drawing has gone
// posts nothing (a post without a document would reach the active one).
void CKrDocumentTabBar::OnSaveDocument()
{
    if (CKrDocument* document = ContextDocument()) {
        CancelRunningCommand();
        PostMacroTo(document, QStringLiteral("^C^C_SAVE"));
    }
}

void CKrDocumentTabBar::OnSaveAllDocuments()
{
    CancelRunningCommand();
    PostMacroToActive(QStringLiteral("^C^C_SAVEALL"));
}

void CKrDocumentTabBar::OnSaveAsDocument()
{
    if (CKrDocument* document = ContextDocument()) {
        CancelRunningCommand();
        PostMacroTo(document, QStringLiteral("^C^C_SAVEAS"));
    }
}

void CKrDocumentTabBar::OnSaveToCloud()
{
    if (CKrDocument* document = ContextDocument()) {
        CancelRunningCommand();
        PostMacroTo(document, QStringLiteral("^C^C_SAVETOCLOUDSTORAGE"));
    }
}

int CKrDocumentTabBar::CloseDocument(int docNumber)
{
    CKrDocument* document = KrTabsDocumentById(docNumber);
    // A number without a document, such as the start page's -42, ends here before anything is
    // cancelled.
    if (!document)
        return kRtNone;
    CancelRunningCommand();
    return PostMacroTo(document, QStringLiteral("^C^C_CLOSE"));
}

void CKrDocumentTabBar::OnCloseDocument()
{
    CloseDocument(m_contextId);
}

void CKrDocumentTabBar::OnCloseAllDocuments()
{
    PostMacroToActive(QStringLiteral("^C^C_CLOSEALL"));
}

void CKrDocumentTabBar::OnCloseOtherDocuments()
{
    const int keep = m_contextId;
    QList<int> others;
    // The numbers are gathered before the first close, because a closing drawing can take its tab
    // away and shift the indexes after it. Tabs with -42, 3, 5 and 7 and the menu on 5 give 3 and
    // 7.
    for (int i = 0; i < count(); ++i) {
        const int id = GetDocumentIdAt(i);
        if (IsStartPageTab(i) || id == keep || id < 0)
            continue;
        others << int(quint16(id));
    }
    CancelRunningCommand();
    for (int id : others) {
        // A drawing gone meanwhile is skipped; a cancelled close (its save
        // question) ends the whole operation.
        if (!KrTabsDocumentById(id))
            continue;
        if (CloseDocument(id) == kRtCancel)
            break;
    }
}

// The context drawing's tab where it is now; none once the drawing has gone.
int CKrDocumentTabBar::ContextTabNow() const
{
    return m_contextId >= 0 && KrTabsDocumentById(m_contextId) ? GetTabIndexOf(m_contextId) : -1;
}

void CKrDocumentTabBar::OnMoveToFirst()
{
    const int id = m_contextId;
    const int tab = ContextTabNow();
    if (tab < 0)
        return;
    moveTab(tab, 0);
    SwitchToDocument(id);
    // Setting the same text again makes QTabBar lay out and repaint its tabs after the move.
    setTabText(0, tabText(0));
}

void CKrDocumentTabBar::OnMoveToLast()
{
    const int id = m_contextId;
    const int tab = ContextTabNow();
    if (tab < 0)
        return;
    const int last = count() - 1;
    moveTab(tab, last);
    SwitchToDocument(id);
    setTabText(last, tabText(last));
}

void CKrDocumentTabBar::OnOpenContainingFolder()
{
    const QString path = KrTabsDisplayPath(ContextDocument());
    if (!path.isEmpty())
        OpenContainingFolder(path);
}
