/*
 * Keeps one table button and its menu in step with the table editor of the active document.
 * Showing the button connects it to the editor's signals and invalidates it; each later
 * UpdateRibbon signal invalidates it again, and UpdateInternal then asks the editor's content
 * manager or the table itself, by the kind given at construction. Hiding the button cuts the
 * connections. Without an active table edit the queries are skipped and the button keeps its last
 * state.
 */
#include "KrRibbonTableSplitButtons.h"
#include "KrDocumentManager.h"
#include "KrSystemServices.h"
#include "KrTableEditor.h"
#include "KrUtils.h"
#include "OdDbTable.h"
#include <QAction>

namespace KrRibbonTableSplitLocal {
CKrTableEditor* tableSplitActiveEditor()
{
    CKrTableEditorManager* manager = GetKrTableEditorManager();
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* document = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    // The manager's active editor is asked for only after the active document is known to be in
    // table edit; otherwise the caller gets null.
    if (!manager || !document || !manager->IsInTableEdit(document))
        return nullptr;
    return manager->GetActiveEditor();
}
} // namespace KrRibbonTableSplitLocal

using namespace KrRibbonTableSplitLocal;

CKrRibbonMergeTableCellsSplitButtonImpl::CKrRibbonMergeTableCellsSplitButtonImpl(QWidget* parent, int kind)
    : CKrRibbonSplitButtonImpl(parent), CKrUIControl(nullptr, false), m_kind(kind)
{
}

void CKrRibbonMergeTableCellsSplitButtonImpl::UpdateInternal()
{
    update();
    try {
        UpdateFromEditor();
    } catch (...) {
        CKrUtils::Lippincott();
    }
    // Set after a failure too, so a failing query is not repeated until the next Invalidate.
    SetValid(true);
}

void CKrRibbonMergeTableCellsSplitButtonImpl::UpdateFromEditor()
{
    CKrTableEditor* editor = tableSplitActiveEditor();
    KrContentManager* content = editor ? editor->ContentManager() : nullptr;
    if (!content)
        return;
    const KrCellRange editing; // the editor's editing cells
    const QList<QAction*>& entries = GetActionList();
    const auto enableEntry = [&](int index, bool on) {
        // QList::value gives null for an index outside the list, so a menu with fewer entries is
        // no error.
        if (QAction* entry = entries.value(index))
            entry->setEnabled(on);
    };
    switch (m_kind) {
    case kMerge: {
        // Entry 0 needs some way to merge, entry 1 merging by row and entry 2 merging by column.
        // With kMergeByRow, for example, the button and entries 0 and 1 are on and entry 2 is off;
        // kMergeAny turns on all three.
        const int modes = content->CanMerge(editing);
        setEnabled(modes != KrContentManager::kMergeNone);
        enableEntry(0, modes != KrContentManager::kMergeNone);
        enableEntry(1, modes == KrContentManager::kMergeAny || modes == KrContentManager::kMergeByRow);
        enableEntry(2, modes == KrContentManager::kMergeAny || modes == KrContentManager::kMergeByColumn);
        break;
    }
    case kDataType: {
        setEnabled(content->CanEditDatatype(OdDbObjectId(), editing));
        const OdDbTablePtr table = OdDbTable::cast(KrOpenForReadOrNull(editor->GetTable()).get());
        int type = -1;
        bool varies = true;
        CKrTableUtils::GetTableCellDatatype(table.get(), editor->GetEditingCells(), type, varies);
        // The data type serves directly as the entry's index, so the order of the menu must follow
        // the type values: type 2 checks entry 2. Mixed or unknown types pass -1, which leaves
        // every entry unchecked.
        CheckEntry(!varies && type != -1 ? type : -1);
        break;
    }
    case kFormula:
        setEnabled(content->CanSetFormula(editing, true));
        break;
    case kCellLocking: {
        const OdDbTablePtr table = OdDbTable::cast(KrOpenForReadOrNull(editor->GetTable()).get());
        const KrCellRange cells = editor->GetEditingCells();
        // Without a table or a valid range the checked entry stays as it was.
        if (!table.get() || !cells.IsValid())
            break;
        bool varies = true;
        const int state = CKrTableUtils::GetCellState(table.get(), cells, varies);
        const bool content = state & OdDbTable::kContentLocked;
        const bool format = state & OdDbTable::kFormatLocked;
        int entry = 0;
        // For cells that share one state the entries are 0 unlocked, 1 content locked, 2 format
        // locked and 3 both; a state with both bits set thus checks entry 3.
        if (!varies)
            entry = content && format ? 3 : content ? 1 : format ? 2 : 0;
        CheckEntry(entry);
        break;
    }
    case kAutoFormula:
        setEnabled(content->CanSetAutoFormula(editing));
        break;
    default:
        break;
    }
}

void CKrRibbonMergeTableCellsSplitButtonImpl::CheckEntry(int index)
{
    const QList<QAction*>& entries = GetActionList();
    for (QAction* entry : entries)
        entry->setChecked(false);
    if (QAction* entry = entries.value(index)) {
        // Qt lets only checkable actions be checked, so this must come before setChecked.
        entry->setCheckable(true);
        entry->setChecked(true);
    }
}

QObject* CKrRibbonMergeTableCellsSplitButtonImpl::EditorInterface() const
{
    CKrTableEditor* editor = tableSplitActiveEditor();
    return editor ? editor->GetInterface() : nullptr;
}

void CKrRibbonMergeTableCellsSplitButtonImpl::showEvent(QShowEvent* event)
{
    try {
        if (QObject* editor = EditorInterface()) {
            // The unique connections keep a repeated show from connecting twice, which would run
            // each slot twice per signal. The names are resolved at run time, so renaming a signal
            // or slot here breaks the link without a compile error.
            connect(this, SIGNAL(triggered(QAction*)), editor, SLOT(UpdateToolBarAndMenu()), Qt::UniqueConnection);
            connect(editor, SIGNAL(UpdateRibbon()), this, SLOT(UpdateState()), Qt::UniqueConnection);
        }
    } catch (...) {
        CKrUtils::Lippincott();
    }
    // Changes made while the button was hidden did not reach it through these connections, so its
    // state is asked for again on each show.
    Invalidate();
    CKrRibbonSplitButtonImpl::showEvent(event);
}

void CKrRibbonMergeTableCellsSplitButtonImpl::hideEvent(QHideEvent* event)
{
    try {
        if (QObject* editor = EditorInterface()) {
            disconnect(this, SIGNAL(triggered(QAction*)), editor, nullptr);
            // Null for the signal and the slot cuts every connection from the editor to this
            // button.
            disconnect(editor, nullptr, this, nullptr);
        }
    } catch (...) {
        CKrUtils::Lippincott();
    }
    CKrRibbonSplitButtonImpl::hideEvent(event);
}
