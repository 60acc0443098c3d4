// The sheet tab bar's actions and menus, and the commands behind them: one
// "_.SHEET_CONTROL" chain per sheet for delete, copy and move.
#include "KrSheetTabWidget.h"
#include "KrApplicationPeers.h"
#include "KrDlgLayoutMoveCopy.h"
#include "KrDocumentsSupport.h"
#include "KrFileData.h"
#include "KrMessageBox.h"
#include "KrPlotSettings.h"
#include "KrVariableSources.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdRxDynamicLinker.h"
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QRegExp>
#include <QSignalBlocker>
#include <algorithm>

namespace {
// Null when the id is null, cannot be opened or names an object that is not a layout, so callers
// need only test the pointer.
OdSmartPtr<OdDbLayout> sheetCommandLayout(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object) != eOk)
        return OdSmartPtr<OdDbLayout>();
    return OdSmartPtr<OdDbLayout>(OdDbLayout::cast(object.get()));
}

bool sheetCommandPrintConfigurationMode()
{
    return CKrPlotSettingsBase::defaultStorageType() == CKrPlotSettingsBase::kPrintConfigurations;
}

bool sheetCommandModuleLoaded(const char* name)
{
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    return linker && linker->isModuleLoaded(OdString(name));
}

// Null without a main frame; the dialogs below then open without a parent.
QWidget* sheetCommandMainWindow()
{
    CKrMainFrame* frame = KrDocumentsMainFrame();
    return frame ? frame->GetWidget() : nullptr;
}
} // namespace

// --- actions ---------------------------------------------------------------------------

QAction* CKrTabBar::CreateAction(int key, const char* text, void (CKrTabBar::*slot)())
{
    // The bar owns the actions and the menus only borrow them, so deleting a menu leaves them
    // alive. The text must be marked with QT_TR_NOOP by the caller, because tr() on a variable
    // gives the translation tools nothing to extract.
    auto* action = new QAction(tr(text), this);
    action->setToolTip(tr(text));
    connect(action, &QAction::triggered, this, slot);
    m_actions.insert(key, action);
    return action;
}

void CKrTabBar::BuildActions()
{
    CreateAction(kNew, QT_TR_NOOP("New"), &CKrTabBar::OnNewLayout);
    CreateAction(kFromTemplate, QT_TR_NOOP("From Template..."), &CKrTabBar::OnFromTemplate);
    CreateAction(kDelete, QT_TR_NOOP("Delete"), &CKrTabBar::OnDelete);
    CreateAction(kRename, QT_TR_NOOP("Rename"), &CKrTabBar::OnRename);
    CreateAction(kMoveCopy, QT_TR_NOOP("Move or Copy..."), &CKrTabBar::OnMoveCopy);
    CreateAction(kSelectAll, QT_TR_NOOP("Select All Sheets"), &CKrTabBar::OnSelectAll);
    CreateAction(kActivatePrevious, QT_TR_NOOP("Activate Previous Sheet"), &CKrTabBar::OnActivatePrevious);
    CreateAction(kActivateModel, QT_TR_NOOP("Activate Model Tab"), &CKrTabBar::OnActivateModel);
    // The label is chosen once, when the actions are built; OnPageSetupManager picks its command
    // by the same test.
    CreateAction(kPageSetupManager,
                 sheetCommandPrintConfigurationMode() ? QT_TR_NOOP("Print Configuration Manager...")
                                                      : QT_TR_NOOP("Page Layout Manager..."),
                 &CKrTabBar::OnPageSetupManager);
    CreateAction(kPlot, QT_TR_NOOP("Print..."), &CKrTabBar::OnPlot);
    CreateAction(kImportSheet, QT_TR_NOOP("Import Sheet..."), &CKrTabBar::OnImportSheet);
    CreateAction(kExportSheet, QT_TR_NOOP("Export Sheet..."), &CKrTabBar::OnExportSheet);
    CreateAction(kHide, QT_TR_NOOP("Hide Sheet and Model Tabs"), &CKrTabBar::OnHide);
}

// The tabs a command works on: the pressed tab alone, unless it belongs to a selection of two or
// more. The Model tab (index 0) is then dropped and the rest sorted: with 3, 0 and 1 selected and
// 3 pressed the answer is 1, 3, or 3, 1 when descending. Pressing Model alone still answers 0, so
// the menu has to disable what cannot work on it.
QList<int> CKrTabBar::ChosenSheets(bool descending) const
{
    if (!m_selection.contains(m_pressedTab) || m_selection.size() < 2)
        return {m_pressedTab};
    QList<int> sheets = m_selection;
    sheets.removeAll(0);
    std::sort(sheets.begin(), sheets.end());
    if (descending)
        std::reverse(sheets.begin(), sheets.end());
    return sheets;
}

// --- menus -----------------------------------------------------------------------------

QMenu* CKrTabBar::BuildSheetMenu(const QPoint& position)
{
    // The slots run later, when an action is triggered, and read the tab from m_pressedTab; a
    // click beside the tabs leaves it at -1 and shows no menu.
    m_pressedTab = tabAt(position);
    if (m_pressedTab < 0)
        return nullptr;
    // popup() returns while the menu is still open, so a menu is not deleted after use but when
    // the next one is built.
    delete m_contextMenu;
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("CKrMenu_CKrTabBar_Main"));
    QMenu* menu = m_contextMenu;
    const bool severalHoldPressed = m_selection.size() > 1 && m_selection.contains(m_pressedTab);
    // Model pressed as part of a larger selection still allows Delete, since ChosenSheets takes it
    // out of the list.
    const bool deletable = m_pressedTab != 0 || severalHoldPressed;
    if (KrIsSimplifiedUI()) {
        menu->addAction(m_actions[kNew]);
        menu->addAction(m_actions[kDelete]);
        menu->addAction(m_actions[kRename]);
        m_actions[kDelete]->setEnabled(deletable);
        m_actions[kRename]->setEnabled(deletable);
        return menu;
    }
    for (int key : {kNew, kFromTemplate, kDelete, kRename, kMoveCopy, kSelectAll})
        menu->addAction(m_actions[key]);
    m_actions[kDelete]->setEnabled(deletable);
    m_actions[kRename]->setEnabled(m_pressedTab != 0);
    m_actions[kMoveCopy]->setEnabled(deletable);
    menu->addSeparator();

    // Going back needs a previous sheet that still exists and is not model space, which has its
    // own action below.
    bool previous = false;
    if (!m_previousLayout.isNull() && !m_previousLayout.isErased())
        if (const auto layout = sheetCommandLayout(m_previousLayout))
            previous = layout->getBlockTableRecordId() != (Database() ? Database()->getModelSpaceId() : OdDbObjectId());
    menu->addAction(m_actions[kActivatePrevious]);
    m_actions[kActivatePrevious]->setEnabled(previous);
    if (currentIndex() > 0)
        menu->addAction(m_actions[kActivateModel]);
    menu->addSeparator();

    // Page setup and printing are offered just for the tab that is current, with no more than one
    // tab selected; pressing another tab does not make it current here.
    const bool printable = currentIndex() == m_pressedTab && m_selection.size() <= 1;
    menu->addAction(m_actions[kPageSetupManager]);
    m_actions[kPageSetupManager]->setEnabled(printable);
    menu->addAction(m_actions[kPlot]);
    m_actions[kPlot]->setEnabled(printable);
    menu->addSeparator();

    if (sheetCommandModuleLoaded("KrSheetGroupManager") && m_pressedTab > 0) {
        bool importable = false;
        if (CKrSheetSetInterface* sheetSets = GetKrSheetSetInterface()) {
            const CKrDatabase* drawing = CKrDatabase::cast(Database());
            const CKrFileData* data = drawing ? drawing->GetFileData() : nullptr;
            // A drawing with no file of its own (a new one) has nothing to
            // import.
            importable = data && !data->IsNewDrawing() && !sheetSets->ListSheets(data->GetFileName()).isEmpty();
        }
        menu->addAction(m_actions[kImportSheet]);
        m_actions[kImportSheet]->setEnabled(importable);
    }
    // Exporting posts a command that carries no sheet name, hence it is enabled only while the
    // pressed tab is the current one.
    const bool exportShown = sheetCommandModuleLoaded("KrExportSheet") && m_pressedTab > 0;
    if (exportShown) {
        menu->addAction(m_actions[kExportSheet]);
        m_actions[kExportSheet]->setEnabled(currentIndex() == m_pressedTab);
        menu->addSeparator();
    }
    menu->addAction(m_actions[kHide]);
    return menu;
}

QMenu* CKrTabBar::BuildAddButtonMenu()
{
    // Takes the place of any sheet menu, as both share m_contextMenu. m_pressedTab keeps its old
    // value, which does no harm because the slots of these three actions do not read it.
    delete m_contextMenu;
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("CKrMenu_CKrTabBar_AddButton"));
    for (int key : {kNew, kFromTemplate, kSelectAll})
        m_contextMenu->addAction(m_actions[key]);
    return m_contextMenu;
}

void CKrTabBar::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = BuildSheetMenu(event->pos()))
        menu->popup(QCursor::pos());
}

void CKrSheetTabWidget::onCustomContextMenuRequested(const QPoint& /*position*/)
{
    m_bar->BuildAddButtonMenu()->popup(QCursor::pos());
}

// --- names -----------------------------------------------------------------------------

QString CKrTabBar::NewSheetName(const QStringList& names, bool simplified)
{
    // In the simplified interface the Model tab counts as Sheet1, so a drawing that has nothing
    // else gets Sheet2 as its first new name.
    QStringList listed;
    for (const QString& name : names)
        listed << ((simplified && name == QLatin1String("Model")) ? tr("Sheet1") : name);
    const QString sheetWord = QCoreApplication::translate("CKrCommandStatus", "Sheet");
    const QString layoutWord = QStringLiteral("Layout");
    // True when only digits follow the prefix: "Sheet12" counts, "Sheet" and "Sheet1a" do not.
    // toUInt would accept a leading plus sign or space, so "Sheet+2" and "Sheet 2" are ruled out
    // separately.
    const auto numbered = [](const QString& name, const QString& prefix) {
        if (!name.startsWith(prefix))
            return false;
        bool ok = false;
        const QString rest = name.mid(prefix.size());
        rest.toUInt(&ok, 10);
        return ok && !rest.startsWith(QLatin1Char('+')) && !rest.startsWith(QLatin1Char(' '));
    };
    int layouts = 0;
    int sheets = 0;
    for (const QString& name : listed) {
        // Layout is tested first, so a name holding both words can only count for Layout.
        if (name.contains(layoutWord)) {
            layouts += numbered(name, layoutWord);
        } else if (name.contains(sheetWord)) {
            sheets += numbered(name, sheetWord);
        }
    }
    // The more common style wins and a tie goes to the sheet word. Model, Layout1, Layout2 and
    // Sheet1 give 2 against 1, so Layout is used and the first free number makes Layout3. Gaps are
    // filled: with Layout1 and Layout3 the answer is Layout2.
    const QString prefix = layouts > sheets ? layoutWord : sheetWord;
    int number = 1;
    while (listed.contains(QStringLiteral("%1%2").arg(prefix).arg(number)))
        ++number;
    return QStringLiteral("%1%2").arg(prefix).arg(number);
}

QString CKrTabBar::GetNewSheetName() const
{
    // Without a drawing the list stays empty and the name is number 1 of the sheet word.
    // Dictionary entries that do not open as layouts are skipped.
    QStringList names;
    if (OdDbDatabase* database = Database()) {
        OdDbObjectPtr object;
        if (database->getLayoutDictionaryId().openObject(object) == eOk)
            if (const auto* dictionary = OdDbDictionary::cast(object.get()))
                for (const OdDbDictionary::Entry& entry : dictionary->entries())
                    if (const auto layout = sheetCommandLayout(entry.id))
                        names << QString(layout->getLayoutName());
    }
    return NewSheetName(names, KrIsSimplifiedUI());
}

// Counts on from a number the name already carries: "Plan" gives "Plan (2)", and "Plan (2)" gives
// "Plan (3)", or "Plan (4)" if that is taken. `exists` must turn false for some candidate, or the
// loop does not end.
QString CKrTabBar::CopyName(const QString& name, const std::function<bool(const QString&)>& exists)
{
    static const QRegExp numberInParentheses(QStringLiteral("\\([0-9]{1,3}\\)"), Qt::CaseSensitive);
    int n = 1;
    bool first = true;
    for (;;) {
        QString base = name;
        QRegExp pattern = numberInParentheses;
        if (pattern.indexIn(base) >= 0) {
            // Only the first round reads the number from the name; later rounds start from the
            // same name again and must keep the count reached so far.
            if (first)
                n = pattern.cap(0).mid(1, pattern.cap(0).size() - 2).toInt();
            // Removes every group of one to three digits in parentheses, not just the one read. A
            // longer number stays part of the name: "Plan (1000)" becomes "Plan (1000) (2)".
            base.remove(pattern);
        }
        first = false;
        ++n;
        const QString candidate = base.trimmed() + QStringLiteral(" (%1)").arg(n);
        if (!exists(candidate))
            return candidate;
    }
}

// The position for each tab when the moves are carried out one after another in this order; `tabs`
// must be ascending. -1 means the tab stays where it is.
QList<int> CKrTabBar::MovePositions(const QList<int>& tabs, int target)
{
    QList<int> positions;
    int k = 0;
    for (int v : tabs) {
        if (v == target) {
            ++k;
            positions << -1;
        } else if (v < target) {
            // Taking out a tab that lies before the target shifts the following ones down by one,
            // so each of these goes to the same place. With tabs 1 and 2 and target 4 both get 3:
            // the second move pushes the first tab back to 2, and their order is kept.
            positions << target - 1;
        } else {
            // Tabs from behind the target line up from it, k counting those already placed there:
            // tabs 3 and 4 with target 1 get 1 and 2.
            positions << target + k;
            ++k;
        }
    }
    return positions;
}

// --- workers ---------------------------------------------------------------------------

void CKrTabBar::DeleteSheets(const QList<int>& tabs)
{
    // Expects the tabs in descending order, as OnDelete passes them: removing tab 3 leaves the
    // index of tab 1 valid, the reverse would not. The blocker silences the bar's signals for each
    // removal, so OnTabChanged is called by hand once at the end.
    const QSignalBlocker blocker(this);
    QStringList names;
    // The names have to be read before the first removal, since the commands below identify the
    // sheets by name and the indices are gone by then.
    for (int tab : tabs)
        names << LayoutNameOf(tab);
    for (int tab : tabs)
        removeTab(tab);
    if (count() > 0)
        OnTabChanged(currentIndex());
    for (const QString& name : names)
        PostSheetControl(m_document, QStringLiteral("_DELETE"), {name});
}

void CKrTabBar::CopySheets(const QList<int>& tabs, int position, const QList<bool>& copyConfigurations)
{
    const QSignalBlocker blocker(this);
    // A position past the end of the bar cancels the whole copy.
    if (count() < position)
        return;
    OdDbDatabase* database = Database();
    const auto exists = [database](const QString& candidate) {
        return database && !database->findLayoutNamed(OdString(candidate)).isNull();
    };
    int p = position;
    for (int i = 0; i < tabs.size(); ++i) {
        const QString name = LayoutNameOf(tabs[i]);
        const QString copy = CopyName(name, exists);
        // A flag list shorter than the sheet list counts as no for the rest.
        const bool withConfiguration = copyConfigurations.value(i, false);
        PostSheetControl(m_document, withConfiguration ? QStringLiteral("_WITHCFGCOPY") : QStringLiteral("_COPY"),
                         {name, copy, QString::asprintf("%i", p)});
        // Each copy goes one place further, so the copies stay together in order: tabs 1 and 3
        // copied to position 2 are sent 2 and 3.
        ++p;
    }
}

void CKrTabBar::MoveSheets(const QList<int>& tabs, int position)
{
    const QSignalBlocker blocker(this);
    if (count() < position)
        return;
    // MovePositions counts on the commands being posted in the order of the tabs; a tab already at
    // the target gets no command.
    const QList<int> positions = MovePositions(tabs, position);
    for (int i = 0; i < tabs.size(); ++i)
        if (positions[i] >= 0)
            PostSheetControl(m_document, QStringLiteral("_TABORDER"),
                             {LayoutNameOf(tabs[i]), QString::asprintf("%i", positions[i])});
}

// --- slots -----------------------------------------------------------------------------

void CKrTabBar::PostCommandText(const QString& text)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    OdResBufPtr chain = OdResBuf::newRb(kDxfText, OdString(text));
    chain->setNext(OdResBuf::newRb(kRtNone));
    CKrExpressionParserData data;
    data.setFlag(4, 0);
    services->SendCommandArgs(&data, chain);
}

void CKrTabBar::OnNewLayout()
{
    PostSheetControl(m_document, QStringLiteral("_NEW"), {GetNewSheetName()});
}

void CKrTabBar::OnFromTemplate()
{
    PostSheetControl(m_document, QStringLiteral("_TEMPLATE"), {GetNewSheetName()});
}

void CKrTabBar::OnDelete()
{
    // Descending, as DeleteSheets needs it.
    const QList<int> sheets = ChosenSheets(true);
    const bool several = m_selection.contains(m_pressedTab) && m_selection.size() >= 2;
    const QString message =
        several ? tr("The selected layouts will be permanently deleted.\nThe Model tab cannot be deleted.\nDo you "
                     "want to continue?")
                : tr("This action will permanently delete sheet: %1. Do you want to continue?")
                      .arg(LayoutNameOf(m_pressedTab));
    // Has to be found out before the deletion, which changes the current index.
    const bool currentDeleted = sheets.contains(currentIndex());
    if (CKrMessageBox::warning(sheetCommandMainWindow(), QCoreApplication::applicationName(), message,
                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Cancel)
        return;
    // The flag is off while the tabs are removed, on for the single UpdateTabs call, and then goes
    // back to the value it had on entry.
    const bool rebuild = m_rebuildEnabled;
    m_rebuildEnabled = false;
    DeleteSheets(sheets);
    m_rebuildEnabled = true;
    m_tabWidget->UpdateTabs();
    // The sheet to go back to is forgotten when the current one was deleted, or when it has itself
    // become the current sheet.
    if (currentDeleted || m_previousLayout == LayoutIdOf(currentIndex()))
        m_previousLayout = OdDbObjectId();
    m_rebuildEnabled = rebuild;
}

void CKrTabBar::OnRename()
{
    CKrDlgLayoutRename dialog(CKrString(LayoutNameOf(m_pressedTab)), sheetCommandMainWindow());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // No command is posted here; an accepted dialog only refreshes the bar, with
    // m_selectionFollowsCurrent off during the update and restored after it.
    const bool follows = m_selectionFollowsCurrent;
    m_selectionFollowsCurrent = false;
    m_tabWidget->UpdateTabs();
    m_selectionFollowsCurrent = follows;
}

void CKrTabBar::OnMoveCopy()
{
    // Ascending, as MovePositions needs it. The ids given to the dialog keep this order, and
    // CopySheets matches the configuration flags to the sheets by index.
    const QList<int> sheets = ChosenSheets(false);
    QList<OdDbObjectId> ids;
    for (int tab : sheets)
        ids << LayoutIdOf(tab);
    CKrDlgLayoutMoveCopy dialog(m_document, ids, sheetCommandMainWindow());
    dialog.setWindowFlags(dialog.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool rebuild = m_rebuildEnabled;
    m_rebuildEnabled = false;
    // The first row of the dialog is tab position 1, directly after the Model tab.
    const int position = dialog.GetTargetRow() + 1;
    if (dialog.IsCopy())
        CopySheets(sheets, position, dialog.GetCopyConfigurationFlags());
    else
        MoveSheets(sheets, position);
    RebuildAfterDrop();
    m_rebuildEnabled = rebuild;
}

void CKrTabBar::OnSelectAll()
{
    // Starts at 1 to leave the Model tab out. The current tab does not change, so the bar must be
    // asked to repaint.
    m_selection.clear();
    for (int i = 1; i < count(); ++i)
        m_selection << i;
    update();
}

void CKrTabBar::OnPageSetupManager()
{
    PostCommandText(sheetCommandPrintConfigurationMode() ? QStringLiteral("^P_.PRINTCONFIGURATION")
                                                         : QStringLiteral("^P_.PAGELAYOUT"));
}

void CKrTabBar::OnPlot()
{
    // The program's plot command (its prompts choose the device or a file).
    PostCommandText(QStringLiteral("^P_.PLOT"));
}

void CKrTabBar::OnExportSheet()
{
    PostCommandText(QStringLiteral("_EXPORTSHEET"));
}

void CKrTabBar::OnImportSheet()
{
    QList<int> sheets = {m_pressedTab};
    if (m_selection.contains(m_pressedTab))
        sheets = m_selection;
    QStringList names;
    for (int tab : sheets)
        names << LayoutNameOf(tab);
    const CKrDatabase* drawing = CKrDatabase::cast(Database());
    const CKrFileData* data = drawing ? drawing->GetFileData() : nullptr;
    CKrSheetSetInterface* sheetSets = GetKrSheetSetInterface();
    // Nothing is imported without both the drawing's file data and the sheet set interface.
    if (data && sheetSets)
        sheetSets->ImportSheets(1, data->GetFileName(), names);
}

void CKrTabBar::OnHide()
{
    // Only the preference is changed here; without preferences or their display part the action
    // does nothing.
    if (CKrPreferences* preferences = KrDocumentsPreferences(); preferences && preferences->GetDisplay())
        preferences->GetDisplay()->SetDisplayLayoutTabs(false);
}
