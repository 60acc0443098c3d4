/*
 * Keeps a row of tabs in step with the open drawings, plus an optional start page tab, and turns a
 * chosen tab into a document switch. Each tab carries a document id in its tab data, and lookups
 * compare ids, so moving a tab does not break the link to its drawing. The constructor joins the
 * document manager, the editor and the debug settings as a reactor, and the destructor leaves
 * them; their notifications add, remove, select and rename tabs. In the other direction
 * SwitchToDocument activates a document or sends a command, and DocumentActivated then selects the
 * matching tab. RefreshLayout fits the bar to the document area once tabs or texts have changed.
 */
#include "KrDocumentTabBar.h"
#include "KrCIPRecorders.h"
#include "KrCommandToken.h"
#include "KrDocumentTabsSupport.h"
#include "KrDrawingTabCtrl.h"
#include "KrProductStyle.h"
#include "KrStartPage.h"
#include "KrUIItems.h"
#include "KrUtils.h"
#include "KrVariableSources.h"
#include "KrVersionManagerUtils.h"
#include "KrWorkspaceImpl.h"
#include <QFileInfo>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {
const char* const kTabBarStartPageKey = "startpage";
const char* const kLockIcon = ":/images/lockfile.png";

// Null when there are no system services or when the manager is of another type, so callers test
// the result before joining it.
CKrDocumentManagerImpl* tabBarManager()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? dynamic_cast<CKrDocumentManagerImpl*>(&services->GetDocumentManager()) : nullptr;
}

// Theme values from 2 upwards count as dark; without system services the bar falls back to the
// light look.
bool tabBarDarkScheme()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services && services->GetColorTheme() >= 2;
}
} // namespace

// Null without a main frame, or when the frame's MDI area is not a CKrWorkspaceImpl; the callers
// here then skip the workspace step.
CKrWorkspaceImpl* KrTabsWorkspace()
{
    CKrMainFrame* frame = KrDocumentsMainFrame();
    return frame ? qobject_cast<CKrWorkspaceImpl*>(frame->GetMdiArea()) : nullptr;
}

// --- construction ------------------------------------------------------------------------

CKrDocumentTabBar::CKrDocumentTabBar(QWidget* parent) : QTabBar(parent)
{
    HideScrollButtons();
    setShape(QTabBar::RoundedNorth);
    setTabsClosable(true);
    // Connected before any tab exists: the first tab added to an empty bar becomes current, so
    // OnTabChanged can already run during this constructor.
    connect(this, SIGNAL(tabCloseRequested(int)), this, SLOT(OnTabCloseRequest(int)));
    connect(this, SIGNAL(currentChanged(int)), this, SLOT(OnTabChanged(int)));
    // Dragging stays off until RefreshLayout counts more than one tab.
    setMovable(false);
    setMouseTracking(true);
    setExpanding(false);
    setElideMode(Qt::ElideMiddle);
    setStyleSheet(BuildStyleSheet());
    m_hoveredTab = -1;
    // The joined manager is remembered so that the destructor leaves this same object instead of
    // asking the services again.
    m_reactorManager = tabBarManager();
    if (m_reactorManager) {
        m_reactorManager->AddReactor(this);
        m_reactorManager->SetDocumentTabs(this);
    }
    m_editor = odedEditor();
    if (m_editor)
        m_editor->addReactor(this);
    setUsesScrollButtons(true);
    // The cast cuts off the fraction: a height of 30 gives 25.85 and so 25.
    resize(sizeHint().width(), int(height() - 4.15));
    // The whole parent control, not just the bar, is shown only for file tab state 1.
    if (parentWidget())
        parentWidget()->setVisible(KrDocumentsFileTabState() == 1);
    if (KrStartPage::IsEnabled())
        AddStartPageTab();
    if (CKrSystemServices* services = GetKrSystemServices()) {
        CKrDocumentManager& manager = services->GetDocumentManager();
        for (int i = 0; i < manager.GetDocumentCount(); ++i) {
            // The shared reference keeps the document alive while its tab is made. If the manager
            // has none to give, the plain pointer is used.
            const std::shared_ptr<CKrDocument> held = manager.GetDocumentRef(manager.GetDocument(i));
            AddDocumentTab(held ? held.get() : manager.GetDocument(i));
        }
        // Qt made the first added tab current, whichever drawing that was, so the active
        // document's tab has to be selected explicitly.
        if (CKrDocument* active = manager.GetActiveDocument()) {
            const int index = TabIndexOfDocument(active);
            if (index >= 0 && index != currentIndex())
                setCurrentIndex(index);
        }
    }
    m_contextMenu = new QMenu(this);
    connect(m_contextMenu, SIGNAL(aboutToHide()), this, SLOT(OnContextMenuLeave()));
    m_pressed = false;
    // When the current tab is removed, Qt goes back to the tab that was current before it instead
    // of taking a neighbour.
    setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
    m_toolTipTimer = new QTimer(this);
    connect(m_toolTipTimer, SIGNAL(timeout()), this, SLOT(showToolTip()));
    setDrawBase(false);
    CKrDebugSettings::Get(CKrString(kTabBarStartPageKey));
    // From here on a change of this setting reaches OnDebugSettingChanged, which adds or removes
    // the start page tab.
    CKrDebugSettings::AddReactor(CKrString(kTabBarStartPageKey), this);
}

CKrDocumentTabBar::~CKrDocumentTabBar()
{
    CKrDebugSettings::RemoveReactor(this);
    // The manager it joined, while that one exists.
    if (CKrDocumentManagerImpl* manager = m_reactorManager; CKrDocumentManager::IsLive(manager)) {
        manager->RemoveReactor(this);
        // The manager's pointer is cleared only if it still names this bar; another bar may have
        // registered itself since.
        if (manager->GetDocumentTabs() == this)
            manager->SetDocumentTabs(nullptr);
    }
    if (m_editor)
        m_editor->removeReactor(this);
}

// One preview is shared through Instance(). The new object is not stored here: the second
// Instance() call relies on the constructor having registered it. Callers use the result without a
// null test.
CKrDrawingPreview* CKrDocumentTabBar::EnsurePreview()
{
    if (!CKrDrawingPreview::Instance())
        new CKrDrawingPreview(this, this, 10, 160, 180);
    return CKrDrawingPreview::Instance();
}

// The icon and hover colour depend on the colour scheme at the time of the call, so the sheet must
// be built again after a scheme change; showEvent does that.
QString CKrDocumentTabBar::BuildStyleSheet() const
{
    const bool dark = tabBarDarkScheme();
    const QString close = dark ? QStringLiteral(":/images/svg_icons/dark/closetab.svg")
                               : QStringLiteral(":/images/svg_icons/light/closetab.svg");
    QString sheet = QStringLiteral("QTabBar::close-button {  image: url(%1) }").arg(close);
    if (!dark) {
        sheet += QStringLiteral("QTabBar::close-button:hover { image: url(%1); }").arg(close);
    } else {
        const QColor hover = KrProductStyle::GetQuorelColor(3);
        // Each arg() fills the lowest marker left, so the order matters: the icon path first, then
        // red, green and blue. A colour of 10, 20, 30 ends up as rgb( 10, 20, 30).
        sheet += QStringLiteral("QTabBar::close-button:hover {  image: url(%1); background-color: rgb( %2, %3, %4); }")
                     .arg(close)
                     .arg(hover.red())
                     .arg(hover.green())
                     .arg(hover.blue());
    }
    sheet += QStringLiteral("QToolTip{ padding:5px;} ");
    sheet += QStringLiteral("QTabBar::tear { width: 0px;  border: none; image: none }; ");
    return sheet;
}

// Sheet and text colour are renewed at each show, so a scheme changed while the bar was hidden
// takes effect when it reappears.
void CKrDocumentTabBar::showEvent(QShowEvent* event)
{
    setStyleSheet(BuildStyleSheet());
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, KrProductStyle::GetQuorelColor(tabBarDarkScheme() ? 7 : 8));
    setPalette(colours);
    QTabBar::showEvent(event);
}

bool CKrDocumentTabBar::event(QEvent* event)
{
    return QTabBar::event(event);
}

// All tabs get the same width, that of 20 letters W in the current font, whatever their text: with
// a W of 11 pixels, 220. Longer names are elided in the middle. The height stays Qt's own.
QSize CKrDocumentTabBar::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    size.setWidth(20 * fontMetrics().horizontalAdvance(QLatin1Char('W')));
    return size;
}

// Equal to the normal hint, so tabs do not shrink when space runs out; the bar scrolls instead.
QSize CKrDocumentTabBar::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}

void CKrDocumentTabBar::HideScrollButtons()
{
    // Only direct children are searched, and at most two are changed: the bar's own scroll
    // buttons. A width of 0 hides them while Qt's scrolling stays enabled.
    const QList<QToolButton*> buttons = findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    const int h = minimumSizeHint().height();
    for (int i = 0; i < 2 && i < buttons.size(); ++i)
        if (h > 0) {
            buttons[i]->setFixedHeight(h);
            buttons[i]->setFixedWidth(0);
        }
}

// --- ids and tabs ----------------------------------------------------------------------------

int CKrDocumentTabBar::GetDocumentIdAt(int index) const
{
    // For an index out of range Qt returns an invalid variant, which ends as -1, the same answer
    // as for a tab without an id.
    const QVariant data = tabData(index);
    if (!data.canConvert<CKrDocumentTabData>())
        return -1;
    return data.value<CKrDocumentTabData>().id;
}

bool CKrDocumentTabBar::IsStartPageTab(int index) const
{
    // The tab's own data tells: moving tabs keeps it.
    return index >= 0 && GetDocumentIdAt(index) == kStartPageId;
}

int CKrDocumentTabBar::GetTabIndexOf(int id) const
{
    // Tabs without data also report -1, so a search for -1 would otherwise find one of them.
    if (id == -1)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (GetDocumentIdAt(i) == id)
            return i;
    return -1;
}

int CKrDocumentTabBar::TabIndexOfDocument(const CKrDocument* document) const
{
    return document ? GetTabIndexOf(document->GetDocumentId()) : -1;
}

// Replaces the tab's whole data. A tab is added first and gets its id afterwards, so a
// currentChanged sent from within the insertion still sees -1 for it.
void CKrDocumentTabBar::SetTabId(int index, int id)
{
    CKrDocumentTabData data;
    data.id = id;
    setTabData(index, QVariant::fromValue(data));
}

// Precondition: the document has no tab yet, as no search for one is made. A null document or one
// without a database gets no tab.
void CKrDocumentTabBar::AddDocumentTab(CKrDocument* document)
{
    if (!document || !document->GetDatabase())
        return;
    const QStringList parts = KrTabsPathParts(KrTabsDisplayPath(document));
    const QString text = parts.isEmpty() ? QString() : parts.last();
    const CKrFileData* data = KrTabsFileData(document);
    int index;
    // The lock needs a read-only file and a display path of at least two parts; a bare file name
    // gets a plain tab even when read-only.
    if (parts.size() >= 2 && data && data->IsReadOnly())
        index = addTab(QIcon(QString::fromLatin1(kLockIcon)), text);
    else
        index = addTab(text);
    SetTabId(index, document->GetDocumentId());
    RefreshLayout();
}

void CKrDocumentTabBar::AddStartPageTab()
{
    // The page manager is told the id even if the tab already exists, hence before the early
    // return.
    if (KrStartPage::CKrStartPageManager* pages = KrStartPage::GetKrStartPageManager())
        pages->SetStartPageId(kStartPageId);
    if (GetTabIndexOf(kStartPageId) >= 0)
        return;
    const int current = currentIndex();
    insertTab(0, QCoreApplication::translate("CKrDocumentTabBar", "Start Page"));
    SetTabId(0, kStartPageId);
    // Taking the close button off means the start page cannot be closed from its tab. The bar only
    // lets go of the widget, so it is deleted here, once control is back in the event loop.
    if (QWidget* close = tabButton(0, QTabBar::RightSide)) {
        setTabButton(0, QTabBar::RightSide, nullptr);
        close->deleteLater();
    }
    // Inserting at 0 moves the other tabs one to the right, so the same drawing stays selected: 2
    // becomes 3. In an empty bar -1 becomes 0, the start page itself.
    setCurrentIndex(current + 1);
}

void CKrDocumentTabBar::AddAllDocuments()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    CKrDocumentManager& manager = services->GetDocumentManager();
    for (int i = 0; i < manager.GetDocumentCount(); ++i)
        AddDocumentTab(manager.GetDocument(i));
    const int index = TabIndexOfDocument(manager.GetActiveDocument());
    if (index >= 0 && index != currentIndex())
        setCurrentIndex(index);
}

// The key is compared without regard to case, and other settings are ignored. Turning the setting
// on twice is harmless, since AddStartPageTab stops at an existing tab.
void CKrDocumentTabBar::OnDebugSettingChanged(const CKrString& key, bool value)
{
    if (QString(key).compare(QLatin1String(kTabBarStartPageKey), Qt::CaseInsensitive) != 0)
        return;
    if (value) {
        AddStartPageTab();
        return;
    }
    const int index = GetTabIndexOf(kStartPageId);
    if (index >= 0)
        removeTab(index);
    RefreshLayout();
}

// --- texts and icons ------------------------------------------------------------------------

bool CKrDocumentTabBar::UpdateTabText(CKrDocument* document, const QString& newName)
{
    if (!document || !document->GetDatabase())
        return false;
    const int modified = KrTabsDbmod(document);
    const int index = TabIndexOfDocument(document);
    const CKrFileData* data = KrTabsFileData(document);
    const QString path = KrTabsDisplayPath(document);
    const QStringList parts = KrTabsPathParts(path);
    const bool remote = data && data->IsCloudDrawing();
    QString name;
    CKrVersionManagerUtils* versions = GetVersionManagerUtils();
    // Order of choice: the full display path for a version-managed cloud drawing, then the name
    // passed in, then the remote name of a cloud drawing, and last the file name from the path.
    if (remote && versions && versions->IsVersionManagedDocument(document)) {
        name = path;
    } else if (!newName.isEmpty()) {
        name = newName;
    } else {
        const QString remoteName = KrTabsRemoteFileName(data);
        name = remote && !remoteName.isEmpty() ? remoteName : parts.last();
    }
    // Any nonzero modification value marks the drawing as changed: plan.dwg with a value of 5 is
    // shown as plan.dwg*. saveComplete looks for this star.
    if (modified != 0)
        name += QLatin1Char('*');
    if (index >= 0 && name != tabText(index))
        setTabText(index, name);
    return true;
}

void CKrDocumentTabBar::UpdateAllTabTexts()
{
    bool any = false;
    // UpdateTabText stands on the left of the ||, so it runs for each document; the other way
    // round, the first success would skip the rest. The layout is then refreshed once for the
    // whole pass.
    for (int i = 0; i < count(); ++i)
        if (CKrDocument* document = KrTabsDocumentById(GetDocumentIdAt(i)))
            any = UpdateTabText(document, QString()) || any;
    if (any)
        RefreshLayout();
}

void CKrDocumentTabBar::UpdateTabIcon(CKrDocument* document)
{
    const int index = TabIndexOfDocument(document);
    if (index < 0)
        return;
    const CKrFileData* data = KrTabsFileData(document);
    // An empty icon removes a lock set earlier. Unlike AddDocumentTab, this looks at the read-only
    // state alone, not at the path.
    setTabIcon(index, data && data->IsReadOnly() ? QIcon(QString::fromLatin1(kLockIcon)) : QIcon());
}

// --- layout and moving between tabs ---------------------------------------------------------

void CKrDocumentTabBar::RefreshLayout()
{
    EnsurePreview()->hide();
    if (QWidget* area = KrTabsDocumentArea())
        resize(area->width(), height());
    if (auto* control = qobject_cast<CKrDrawingTabCtrl*>(parentWidget()))
        control->UpdateLayout();
    setMovable(count() > 1);
}

void CKrDocumentTabBar::ActivateNextTab(bool forward)
{
    const int n = count();
    if (n < 2)
        return;
    const int c = currentIndex();
    int next;
    // Adding n before the second remainder keeps a step back from going negative. With 4 tabs,
    // forward from 3 gives 4 % 4 = 0; from tab 0, back gives 3.
    if (c != 0)
        next = ((forward ? c + 1 : c - 1) % n + n) % n;
    else
        next = forward ? 1 : n - 1;
    SwitchToDocument(GetDocumentIdAt(next));
}

CKrDocument* CKrDocumentTabBar::GetNextDocumentAfterClose(CKrDocument* document)
{
    const int index = TabIndexOfDocument(document);
    if (index < 0 || count() < 2)
        return nullptr;
    // The right neighbour is preferred; the last tab falls back to its left one. Of 3 tabs,
    // closing 1 leads to 2, and closing 2 leads to 1.
    const int next = index + 1 < count() ? index + 1 : index - 1;
    return KrTabsDocumentById(GetDocumentIdAt(next));
}

bool CKrDocumentTabBar::SwitchToDocument(int id)
{
    if (id == kStartPageId) {
        CKrUIWorkspaces* workspaces = GetKrUIWorkspaces();
        if (CKrUIWorkspace* workspace = workspaces ? workspaces->GetCurrentWorkspace() : nullptr) {
            CKrPreferences* preferences = KrDocumentsPreferences();
            CKrPreferencesUser* user = preferences ? preferences->GetUser() : nullptr;
            // The user's choice is kept, forced on while the dock states are stored, and put back
            // right after, so the preference itself does not change.
            const bool saved = user && user->GetAutoSaveOnSwitchingWorksapces();
            if (user)
                user->SetAutoSaveOnSwitchingWorksapces(true);
            workspace->UpdateAndStoreDockStates();
            if (user)
                user->SetAutoSaveOnSwitchingWorksapces(saved);
        }
        CKrWorkspaceImpl* area = KrTabsWorkspace();
        return area ? area->ShowStartPage() : false;
    }
    // Stands for a tab without an id: nothing to switch to, and not reported as a failure. The
    // start page id has to be tested before this.
    if (id < 0)
        return true;
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return false;
    CKrDocumentManager& manager = services->GetDocumentManager();
    // With no active document the manager activates the target directly; otherwise the switch goes
    // through a command. Id 7 is sent as _SETACTIVEDOCUMENT, _NU, 7, and true is returned without
    // looking at the command's outcome.
    if (!manager.GetActiveDocument()) {
        CKrDocument* document = KrTabsDocumentById(id);
        if (!document)
            return false;
        manager.ActivateDocument(document);
        return true;
    }
    const OdResBufPtr chain = KrTabsChain(
        2, {QStringLiteral("_SETACTIVEDOCUMENT"), QStringLiteral("_NU"), QString::asprintf("%i", id)}, true);
    CKrExpressionParserData data;
    data.setFlag(8, 1);
    services->SendCommandArgs(&data, chain);
    return true;
}

void CKrDocumentTabBar::SwitchToLayout(CKrDocument* document, const OdString& layoutName)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !document)
        return;
    // The switch is requested before the layout command is sent, since the layout belongs to that
    // document.
    if (document != services->GetDocumentManager().GetActiveDocument())
        SwitchToDocument(document->GetDocumentId());
    const OdResBufPtr chain =
        KrTabsChain(2, {QStringLiteral("_.SHEET_CONTROL"), QStringLiteral("_ACTIVATE"), QString(layoutName)}, false);
    CKrExpressionParserData data;
    data.setFlag(8, 1);
    data.setFlag(11, 1);
    // A layout name comes from a drawing file: it is the command's answer
    // as typed, never evaluated.
    data.SetLiteral(true);
    services->SendStringToExecute(document, &data, chain);
}

// --- notifications ---------------------------------------------------------------------------

void CKrDocumentTabBar::DocumentCreated(CKrDocument* document)
{
    AddDocumentTab(document);
    if (CKrWorkspaceImpl* area = KrTabsWorkspace())
        area->FitDrawingTabCtrl();
    // The usage data: the most drawings open at once, and whether one
    // reaches huge coordinates.
    CKrCIPDrawingTabsRecorder* recorder = GetDrawingTabsRecorder();
    if (!recorder)
        return;
    if (CKrSystemServices* services = GetKrSystemServices())
        recorder->NoteDocuments(services->GetDocumentManager().GetDocumentCount());
    // A null document, or one lacking a database or either extent, leaves both or one of these
    // null, and no extents are recorded.
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    const OdResBufPtr low = database ? database->headerVar(OdString("EXTMIN")) : OdResBufPtr();
    const OdResBufPtr high = database ? database->headerVar(OdString("EXTMAX")) : OdResBufPtr();
    if (low && high) {
        const OdGePoint3d min = low->getPoint3d(), max = high->getPoint3d();
        // An empty drawing's extents are inverted: nothing to mark.
        if (min.x <= max.x && min.y <= max.y)
            recorder->NoteExtents(min.x, min.y, max.x, max.y);
    }
}

void CKrDocumentTabBar::DocumentDestroyed(CKrDocument* /*document*/, const CKrString& /*fileName*/)
{
    // The tabs whose drawings are gone (the document has left the list).
    {
        // Removing the current tab would emit currentChanged and run OnTabChanged in the middle of
        // the clean-up. The block ends with this scope, before the layout is refreshed.
        const QSignalBlocker block(this);
        // Runs from the end because removeTab shifts later tabs down: after tab 2 goes, the old
        // tab 3 is at 2 and has already been checked.
        for (int i = count() - 1; i >= 0; --i) {
            const int id = GetDocumentIdAt(i);
            if (id != kStartPageId && !KrTabsDocumentById(id))
                removeTab(i);
        }
    }
    RefreshLayout();
    if (CKrWorkspaceImpl* area = KrTabsWorkspace())
        area->FitDrawingTabCtrl();
}

void CKrDocumentTabBar::DocumentActivated(CKrDocument* document)
{
    const int index = TabIndexOfDocument(document);
    // The comparison avoids a needless selection when the tab is already current, as after a click
    // on it.
    if (index >= 0 && index != currentIndex())
        setCurrentIndex(index);
}

// The preview and its layout list are put away before a command runs, so they do not stay open
// over its work.
void CKrDocumentTabBar::commandWillStart(const OdString& /*globalName*/)
{
    CKrDrawingPreview* preview = EnsurePreview();
    preview->Dismiss(true, true);
    preview->GetLayoutList()->hide();
}

void CKrDocumentTabBar::commandEnded(const OdString& globalName)
{
    const QString name(globalName);
    // SwitchToDocument sends the first of these itself; skipping it keeps a mere tab change from
    // renaming and laying out again.
    if (name == QLatin1String("SETACTIVEDOCUMENT") || name == QLatin1String("MAINSELECT"))
        return;
    RefreshAfterCommand();
}

void CKrDocumentTabBar::commandCancelled(const OdString& /*globalName*/)
{
    RefreshAfterCommand();
}

void CKrDocumentTabBar::modelessOperationWillStart(const OdString& /*contextText*/) {}

void CKrDocumentTabBar::modelessOperationEnded(const OdString& /*contextText*/)
{
    RefreshAfterCommand();
}

void CKrDocumentTabBar::RefreshAfterCommand()
{
    CKrDocument* active = KrDocumentsActive();
    CKrCommandContext* context = active ? active->GetCommandContext() : nullptr;
    const QString command = context ? QString(context->GetCommandName()) : QString();
    // For these two commands the star may have to change on more than the active drawing, so each
    // document with bit 1 of its modification value set is named again. Other commands touch only
    // the active one.
    if (command == QLatin1String("SIGNFILE") || command == QLatin1String("SIGNREMOVE")) {
        CKrSystemServices* services = GetKrSystemServices();
        CKrDocumentManager& manager = services->GetDocumentManager();
        for (int i = 0; i < manager.GetDocumentCount(); ++i)
            if (CKrDocument* document = manager.GetDocument(i); KrTabsDbmod(document) & 1)
                UpdateTabText(document, QString());
        return;
    }
    if (active && UpdateTabText(active, QString()))
        RefreshLayout();
}

void CKrDocumentTabBar::saveComplete(OdDbDatabase* database, const OdString& actualName)
{
    const QString saved(actualName);
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !database)
        return;
    CKrDocument* document = services->GetDocumentManager().FindDocumentByDatabase(database);
    // Temporary saves (their names end with the temporary extension) leave
    // the tab as it is.
    if (CKrPreferences* preferences = KrDocumentsPreferences(); preferences && preferences->GetOpenSave()) {
        const QString extension(preferences->GetOpenSave()->GetTempFileExtension());
        QString tested = saved;
        // For a cloud drawing the saved path is not tested; its remote name is, or the display
        // path if that is empty.
        if (const CKrFileData* data = KrTabsFileData(document); data && data->IsCloudDrawing()) {
            tested = KrTabsRemoteFileName(data);
            if (tested.isEmpty())
                tested = KrTabsDisplayPath(document);
        }
        // The empty test is needed: endsWith is true for an empty string, so without it each save
        // would count as temporary.
        if (!extension.isEmpty() && tested.endsWith(extension))
            return;
    }
    if (!document)
        return;
    const int index = TabIndexOfDocument(document);
    bool relayout = true;
    // An automatic save goes into the SAVEFILEPATH folder: the tab keeps
    // its name.
    const QString folder = QDir::toNativeSeparators(QFileInfo(saved).path());
    CKrHostAppServices* host = KrDocumentsHost();
    QString autosave = host ? QString(host->getSAVEFILEPATH()) : QString();
    // The last character is dropped because the folder from QFileInfo normally has no closing
    // separator, while the setting is taken to end with one. An empty setting stays empty.
    autosave.chop(1);
    if (folder != autosave && index >= 0) {
        const QString oldText = tabText(index);
        const QString newText = QFileInfo(saved).fileName();
        setTabText(index, newText);
        // The lock of a file opened read-only goes away once the drawing is saved under this name.
        setTabIcon(index, QIcon());
        // If only the star disappeared, plan.dwg* to plan.dwg, the layout is left alone; tab
        // widths do not depend on the text.
        if (oldText.endsWith(QLatin1Char('*')) && oldText.chopped(1) == newText)
            relayout = false;
    }
    int thumbnails = 0;
    try {
        const OdResBufPtr value = database->getSysVar(OdString("UPDATETHUMBNAIL"));
        // A missing value, like a thrown OdError, counts as 0, and then no thumbnail is updated.
        thumbnails = value ? int(value->getInt64()) : 0;
    } catch (const OdError&) {
        thumbnails = 0;
    }
    // Tests a single bit, so other bits do not matter: 31 contains 16, while 15 does not. Only the
    // current layout's picture is renewed.
    if (thumbnails & 16)
        if (auto* impl = dynamic_cast<CKrDocumentImpl*>(document)) {
            try {
                impl->UpdateLayoutThumbnail(database->currentLayoutId());
            } catch (const OdError&) {
                // A drawing without a current layout keeps its pictures.
            }
        }
    if (relayout)
        RefreshLayout();
}
