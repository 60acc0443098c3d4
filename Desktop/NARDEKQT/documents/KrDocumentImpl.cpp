/*
 * Joins one drawing to a document's window, display device, selection sets, input trackers and
 * command history. AttachDatabase runs Deactivate to let the earlier drawing go, then sets up the
 * reactors, the two selection sets, the device and its size before it announces the drawing.
 * ResetState and the destructor go through Deactivate too, so each thing added on attach needs its
 * removal there. The small reactor classes at the top turn database, layout and input events into
 * On... calls on their document. Lookups answer null, empty or zero when the window, device or
 * drawing they need is absent.
 */
#include "KrDocumentImpl.h"
#include "KrUI.h"
#include "KrActionsModule.h"
#include "KrCommandLineModule.h"
#include "KrDisplayContext.h"
#include "KrDocumentManagerImpl.h"
#include "KrDocumentsSupport.h"
#include "KrEditor.h"
#include "KrExpressionParser.h"
#include "KrFileData.h"
#include "KrGLDriverInfo.h"
#include "KrHostAppServices.h"
#include "KrHvtWrapper.h"
#include "KrInputModule.h"
#include "KrInputPointManagerImpl.h"
#include "KrInterfaces.h"
#include "KrKernelFeatures.h"
#include "KrMainFrame.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrRefEditHistory.h"
#include "KrResources.h"
#include "KrSaveHistory.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrThreadUtils.h"
#include "KrTimer.h"
#include "KrViGate.h"
#include "KrWorkingSelectionSet.h"
#include "OdDbSymbolTables.h"
#include "OdEditor.h"
#include "OdGiTextStyle.h"
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace {
// Set by rxInit and put back to null by rxUninit, so null means that the class is not registered.
OdRxClass* g_documentClass = nullptr;

// Command-history lines of a document: the system preference, 25 to 4096.
constexpr int kMinHistoryLines = 25;
constexpr int kMaxHistoryLines = 4096;
// Used as it stands when the preferences can't be reached, so keep it between the two limits
// above.
constexpr int kDefaultHistoryLines = 100;



// The kit's editor as the documents announce their sets to it: none is
// fine (nothing hears), one of another class is not.
OdEditorImpl* setAnnouncer()
{
    // The pointer handed back holds no reference of its own; the local smart pointer gives up its
    // hold on return.
    const OdEditorPtr editor = odedEditor();
    if (!editor)
        return nullptr;
    auto* impl = dynamic_cast<OdEditorImpl*>(editor.get());
    if (!impl)
        throw OdError_NotThatKindOfClass(editor->isA(), OdEditorImpl::desc());
    return impl;
}
} // namespace

// --- faces ---------------------------------------------------------------------

void CKrDocumentDatabaseReactor::headerSysVarChanged(const OdDbDatabase* database, const OdString& name)
{
    m_document.OnHeaderSysVarChanged(database, name);
}

// The flag has to travel with the object, because the same notice arrives with false when an
// erased object is restored.
void CKrDocumentDatabaseReactor::objectErased(const OdDbDatabase*, const OdDbObject* object, bool erased)
{
    m_document.OnObjectErased(object, erased);
}

void CKrDocumentDatabaseReactor::objectAppended(const OdDbDatabase*, const OdDbObject* object)
{
    m_document.OnObjectAppended(object);
}

void CKrDocumentDatabaseReactor::objectModified(const OdDbDatabase*, const OdDbObject* object)
{
    m_document.OnObjectModified(object);
}

// This notice and layoutSwitched go on without a test of whose drawing the layout is in; only
// layoutToBeActivated filters here.
void CKrDocumentLayoutReactor::layoutRemoved(const OdString&, const OdDbObjectId& layout)
{
    m_document.OnLayoutRemoved(layout);
}

void CKrDocumentLayoutReactor::layoutSwitched(const OdString&, const OdDbObjectId& layout)
{
    m_document.OnLayoutSwitched(layout);
}

void CKrDocumentLayoutReactor::layoutToBeActivated(const OdString&, const OdDbObjectId& layout)
{
    // The layout being left is the one the device shows (without one the
    // drawing's current one), when the layout activated is one of this
    // document's drawing (the host's layout manager tells every document
    // of every drawing's switch).
    const OdDbDatabasePtr own = m_document.GetDatabase();
    // A document without a drawing has no layout to leave, and a layout of another drawing must
    // not deactivate one here.
    if (!own || layout.database() != own.get())
        return;
    CKrDisplayDeviceBase* device = m_document.GetDevice();
    OdDbObjectId left = device ? device->GetCurrentLayout() : OdDbObjectId();
    if (left.isNull())
        left = own->currentLayoutId();
    // Activating the layout already shown leaves nothing, so no deactivation is reported for it.
    if (left != layout)
        m_document.OnLayoutDeactivated(left);
}

void CKrDocumentHistoryReactor::beginQuiescentState(CKrDocument* document)
{
    // A notice without a document counts for every document; one that names another document is
    // ignored.
    if (!document || document == &m_document)
        m_document.OnBeginQuiescentState();
}

void CKrDocumentIteratorImpl::Seek(const CKrDocument* document)
{
    // A document that is not in the list leaves the position at the list's size, one past the last
    // entry. With three documents, seeking the second gives 1 and seeking an unknown one gives 3.
    const auto it = std::find(m_documents.begin(), m_documents.end(), document);
    m_position = size_t(it - m_documents.begin());
}

// --- the run-time class --------------------------------------------------------

void CKrDocumentImpl::rxInit()
{
    g_documentClass = newOdRxClass(OdString("CKrDocumentImpl"), OdRxObject::desc(), nullptr, OdString("KRARX"));
}

void CKrDocumentImpl::rxUninit()
{
    // Each call needs an rxInit before it. The pointer is cleared after the delete, so a second
    // call in a row throws instead of deleting the class twice.
    if (!g_documentClass)
        throw OdError(eNotRegistered);
    deleteOdRxClass(g_documentClass);
    g_documentClass = nullptr;
}

// --- construction ----------------------------------------------------------------

int CKrDocumentImpl::HistoryLineCount()
{
    // Walks from the system services to the current profile and its system preferences; a missing
    // link at any step leads to the default count.
    CKrSystemServices* services = GetKrSystemServices();
    CKrPreferencesSystem* system = nullptr;
    if (services) {
        // An error from the profile is treated like missing preferences, so that it doesn't stop a
        // document from being constructed.
        try {
            CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
            system = profile ? profile->GetPreferences().GetSystem() : nullptr;
        } catch (const OdError&) {
            system = nullptr;
        }
    }
    if (!system)
        return kDefaultHistoryLines;
    // A preference of 10 gives 25, 400 stays 400 and 10000 gives 4096.
    return std::clamp(int(system->GetOutputMaxLineCount()), kMinHistoryLines, kMaxHistoryLines);
}

CKrDocumentImpl::CKrDocumentImpl()
    : m_hvtWrapper(std::make_unique<CHvtWrapper>()), m_userIO(CreateKrUserIO(this)),
      m_inputPoints(std::make_unique<CKrInputPointManagerImpl>(this)), m_commandContext(CreateKrCommandContext(this))
{
    m_actionRecorder = CreateKrActionRecorder(this);
    m_commandsHistory.SetDocument(this);
    const int lines = HistoryLineCount();
    // Windows and texts need the GUI.
    if (IsGuiApplication()) {
        // The window gets no parent here; the destructor disposes of it with deleteLater.
        m_window = new CKrDocumentWindowImpl(this);
        m_historyText = std::make_unique<QTextDocument>();
        // When the text grows past this count, Qt drops blocks from its beginning, so the newest
        // lines stay.
        m_historyText->setMaximumBlockCount(lines);
        // The context comes from the window, so later code uses it only while m_window is set.
        m_displayContext = m_window->GetDisplayContext();
    }
    // The shared display context is painted again when the system resumes.
    CKrHostAppServices* host = KrDocumentsHost();
    CKrDisplayWidget* view = m_displayContext ? m_displayContext->GetWidget() : nullptr;
    if (host && view && (host->getRENDERENGINE() == 2 || host->getRENDERENGINE() == 5) &&
        CKrGLDriverInfo::getGraphicsMode() != 3) {
        CKrSystemServices* services = GetKrSystemServices();
        QWidget* main = services ? services->GetMainWidget() : nullptr;
        // The signal is named by a string and looked up at run time. A main widget whose class
        // lacks it is passed over here, as the connect would otherwise fail with a warning.
        if (main && main->metaObject()->indexOfSignal("resumeOS()") >= 0)
            QObject::connect(main, SIGNAL(resumeOS()), view, SLOT(OSWakeup()));
    }
    // No deferred deletes are delivered here: a document may be made inside
    // a slot of an object that was given to deleteLater already.
}

CKrDocumentImpl::~CKrDocumentImpl()
{
    // The engine was attached with m_hvtWrapper, so it is released while that wrapper still
    // exists.
    m_lispKernel.ReleaseEngine();
    if (CKrDocumentWindowImpl* window = m_window.data()) {
        // The device is let go for this document before the window forgets it.
        window->ReleaseDevice();
        window->DetachDocument();
        // Deletion waits for the event loop, because events or slots of the window may still be
        // running at this point.
        window->deleteLater();
    }
    // From here on the lookups, and Deactivate below, find no window, even though the object
    // itself lives until its deferred delete.
    m_window.clear();
    m_displayContext = nullptr;
    if (m_database)
        Deactivate();
    // Sets left without a drawing.
    delete m_pickfirstSet;
    // Deactivate sets both pointers to null, and deleting null does nothing, so the sets are not
    // deleted twice when a drawing was attached.
    delete m_workingSet;
}

// --- CKrDocument -----------------------------------------------------------------

CKrString CKrDocumentImpl::GetFileName() const
{
    if (!m_database)
        return CKrString();
    // The name in the file data wins when it is not empty; otherwise the database's own file name
    // is used.
    if (const CKrFileData* data = m_database->GetFileData(); data && !data->GetFileName().isEmpty())
        return data->GetFileName();
    return CKrString(m_database->getFilename());
}

CKrInputPointManager* CKrDocumentImpl::GetInputPointManager() const
{
    return m_inputPoints.get();
}

bool CKrDocumentImpl::IsScriptRunning() const
{
    // The engine is asked without naming this document, so true does not mean that the script
    // belongs to it.
    CKrScriptEngine* engine = GetKrScriptEngine();
    return engine && engine->IsScriptActive();
}

CKrExpressionParser* CKrDocumentImpl::GetCurrentExpressionParser() const
{
    // The parser is a single static object, so it is handed out only while it works for this
    // document.
    CKrExpressionParser* parser = CKrExpressionParser::GetStaticExpressionParser();
    return parser && parser->GetDocument() == this ? parser : nullptr;
}

void CKrDocumentImpl::PopModelessFlag()
{
    // Only the last entry is dropped, and an empty list is left alone because pop_back needs an
    // element.
    if (!m_runningCommands.isEmpty())
        m_runningCommands.pop_back();
}

void CKrDocumentImpl::SetModelessOperation(bool on)
{
    // Changes the last entry only; the flags below it keep their values, and with an empty list
    // the call has no effect.
    if (!m_runningCommands.isEmpty())
        m_runningCommands.back() = on;
}

QWidget* CKrDocumentImpl::GetViewWidget()
{
    return FindViewWidget();
}

QWidget* CKrDocumentImpl::FindViewWidget() const
{
    CKrDisplayContext* context = m_window ? m_displayContext : nullptr;
    return context ? context->GetWidget() : nullptr;
}

bool CKrDocumentImpl::IsInsideActiveView(const QPoint& position) const
{
    QWidget* view = FindViewWidget();
    // The position is in the view's own coordinates, which start at 0,0. In a view of 800 by 600
    // the point 799,599 is inside and 800,600 is not.
    return view && view->rect().contains(position);
}

QWidget* CKrDocumentImpl::GetDocumentWidget() const
{
    return m_window.data();
}

CKrDocumentWindow* CKrDocumentImpl::GetDocumentWindow() const
{
    return m_window.data();
}

void CKrDocumentImpl::SetCommandHistoryLimit(int maxLines)
{
    // The lower limit matters beyond taste: Qt reads a block count of zero or less as no limit at
    // all. Without the GUI there is no text and the call does nothing.
    if (m_historyText)
        m_historyText->setMaximumBlockCount(std::clamp(maxLines, kMinHistoryLines, kMaxHistoryLines));
}

CKrString CKrDocumentImpl::GetCommandHistoryText() const
{
    return m_historyText ? CKrString(m_historyText->toPlainText()) : CKrString();
}

CKrDisplayDeviceBase* CKrDocumentImpl::GetDevice() const
{
    // An override hides the document's own device from callers of GetDevice only. GetActiveView,
    // Redraw, RefreshDevice and ForwardToDevice keep using m_device.
    if (m_deviceOverride)
        return m_deviceOverride;
    return m_device.get();
}

OdGsView* CKrDocumentImpl::GetActiveView() const
{
    return m_device ? m_device->GetActiveView() : nullptr;
}

CKrSelectionSet* CKrDocumentImpl::GetSelectionSet() const
{
    return m_pickfirstSet;
}

CKrSelectionSet* CKrDocumentImpl::GetWorkingSelectionSet() const
{
    return m_workingSet;
}

CKrSelectionSetImplPrivate* CKrDocumentImpl::CreateSelectionSet(bool a, bool b)
{
    // The first flag goes to the factory, while the second switches nested-entity and subentity
    // selection together. A null result from the factory is passed on to the caller.
    CKrSelectionSetImplPrivate* set = CViReveroVaroGateImpl::Get().CreateSelectionSetImpl(this, a, true);
    if (set) {
        set->SetNestedEntSelect(b);
        set->SetSubentitySelection(b);
    }
    return set;
}

CKrSelectionSet* CKrDocumentImpl::NewSelectionSet()
{
    return CreateSelectionSet(false, false);
}

CKrAPIPickSets* CKrDocumentImpl::GetAPIPickSets() const
{
    return m_hvtWrapper ? m_hvtWrapper->GetSelectionSets() : nullptr;
}

int CKrDocumentImpl::Redraw()
{
    // Zero stands for no device here, as it does in RefreshDevice and ForwardToDevice.
    return m_device ? m_device->Redraw() : 0;
}

int CKrDocumentImpl::RefreshDevice()
{
    return m_device ? m_device->Refresh() : 0;
}

int CKrDocumentImpl::ForwardToDevice(int operation, OdInt64 a, OdInt64 b)
{
    return m_device ? m_device->Forward(operation, a, b) : 0;
}

bool CKrDocumentImpl::IsCommandActive() const
{
    return m_commandContext && m_commandContext->IsCommandActive();
}

namespace {
// An edit counts as running when the history under the given key holds a non-empty name. The flag
// chooses which of the two names is read, so key and flag must be passed as a matching pair.
bool editNamed(const CKrDatabase* database, const char* history, bool blockEditor)
{
    CKrDatabaseHistory* histories = database ? database->GetDatabaseHistory() : nullptr;
    // A missing history and one of another class both end as null here, which reads as no edit
    // running.
    auto* edits =
        histories ? dynamic_cast<CKrRefEditHistoryBase*>(histories->GetHistory(CKrString(history))) : nullptr;
    if (!edits)
        return false;
    return !(blockEditor ? edits->GetBlockEditName() : edits->GetRefEditName()).isEmpty();
}
} // namespace

std::unique_ptr<CKrTracker> CKrDocumentImpl::CreateRibbonTracker()
{
    // The caller owns the tracker; without a ribbon the pointer returned is empty.
    CKrRibbonUI* ribbon = GetKrRibbonUI();
    return std::unique_ptr<CKrTracker>(ribbon ? ribbon->CreateRibbonTracker(this) : nullptr);
}

bool CKrDocumentImpl::IsInReferenceEditing() const
{
    return editNamed(m_database.get(), "REFEDIT", false);
}

bool CKrDocumentImpl::IsInBlockEditor() const
{
    return editNamed(m_database.get(), "BEDIT", true);
}

// --- life --------------------------------------------------------------------------

void CKrDocumentImpl::Activate()
{
    m_inputPoints->SetDefaultTracker(m_mainTracker.get());
    CKrHostAppServices* host = KrDocumentsHost();
    // This one bit of DEBUGMODE keeps the ribbon tracker from being registered. The cast to
    // unsigned makes the mask a plain bit test.
    const bool ribbonKept = host && (OdUInt32(host->getDEBUGMODE()) & 0x40000000u) != 0;
    // The registered flag keeps repeated activations from adding the tracker twice, and tells
    // ResetState whether there is one to remove.
    if (KrResourcesOrDefault().featureRibbonUI() && !ribbonKept && m_ribbonTracker && !m_ribbonTrackerRegistered) {
        m_inputPoints->AddTracker(m_ribbonTracker.get(), true);
        m_ribbonTrackerRegistered = true;
    }
    // The host is remembered so that ResetState takes the reactor off the same layout manager it
    // was added to. A set m_layoutHost also stops a second registration.
    if (host && !m_layoutHost) {
        host->layoutManager()->addReactor(&m_layoutReactor);
        m_layoutHost = host;
    }
}

void CKrDocumentImpl::ResetState()
{
    m_inputPoints->SetDefaultTracker(nullptr);
    if (m_commandContext) {
        m_commandContext->SetHeldObjectFlag(false);
        m_commandContext->SetStateValue(0);
    }
    if (m_layoutHost) {
        m_layoutHost->layoutManager()->removeReactor(&m_layoutReactor);
        m_layoutHost = nullptr;
    }
    // Must run before the history is cleared and before Deactivate, because the log path is read
    // from the attached drawing.
    if (m_database)
        SaveHistory(this, CKrString(QDir::toNativeSeparators(QString(m_database->getLOGFILENAME()))));
    if (m_ribbonTrackerRegistered) {
        m_inputPoints->RemoveTracker(m_ribbonTracker.get());
        m_ribbonTrackerRegistered = false;
    }
    m_commandsHistory.Clear();
    try {
        // The group name is built from the document's id, so only this document's Lisp commands
        // leave the shared command stack.
        if (OdEdCommandStackPtr stack = odedRegCmds())
            stack->removeGroup(OdString(CKrLISPKernel::GetLISPGroupName(m_documentId)));
    } catch (const OdError&) {
        // The reset goes on.
    }
    // Comes after the steps above that still read m_database. Calling it again later, from the
    // destructor or a new attach, finds no drawing and does little.
    Deactivate();
    m_closed = true;
}

void CKrDocumentImpl::Deactivate()
{
    if (m_database) {
        // Fired first, while drawing, device and selection sets are still in place for the
        // listeners. It is skipped when the manager does not list this document for the drawing,
        // the same test AttachDatabase makes before its own notice.
        if (m_manager && m_manager->FindDocumentByDatabase(m_database.get()) == this)
            m_manager->FireDatabaseDetached(this);
        m_hvtWrapper->SetDocument(nullptr);
        m_inputPoints->RemoveTracker(m_commandsHistory.GetLastPointTracker());
        // The user-input service's previous selection names entities of
        // this drawing.
        if (m_userIO)
            m_userIO->ClearOwnSelection();
        if (m_device) {
            m_device->Detach();
            m_inputPoints->RemoveDeviceReactor();
            if (CKrDeviceReactor* face = m_userIO ? m_userIO->GetDeviceReactor() : nullptr)
                m_device->RemoveReactor(face);
            m_device->RemoveReactor(&m_deviceReactor);
            m_device.release();
        }
        // Other holders may keep the drawing alive after this, so it must stop reporting to a
        // document that has let it go.
        m_database->removeReactor(&m_databaseReactor);
        try {
            m_database->RemoveHeaderReactor(&m_databaseReactor);
        } catch (const OdError&) {
            // A database without the program's header reactors.
        }
        // These two mirror the additions near the end of AttachDatabase; left in place, they would
        // be registered twice after the next attach.
        m_inputPoints->RemoveInputContextReactor(&m_historyReactor);
        m_inputPoints->RemoveInputContextReactor(&m_commandsHistory);
        if (m_userIO)
            m_userIO->ReleaseInputState();
    }
    // Outside the test for a drawing, so sets without one are freed as well. Setting the pointers
    // to null afterwards makes a repeated call harmless.
    delete m_pickfirstSet;
    delete m_workingSet;
    m_pickfirstSet = nullptr;
    m_workingSet = nullptr;
    // The drawing is given up last, since the reactor removals above are called on it.
    m_database.release();
}

bool CKrDocumentImpl::ReplaceDrawing(const CKrDatabasePtr& drawing)
{
    if (!drawing)
        return false;
    // Keeps the old drawing reachable, because AttachDatabase drops the document's own reference
    // and the file lock is released only afterwards.
    const CKrDatabasePtr previous = m_database;
    // As a drawing opened into a document: nothing of its making is undone.
    drawing->disableUndoRecording(true);
    AttachDatabase(drawing);
    drawing->disableUndoRecording(false);
    // The drawing given up no longer holds its file.
    if (previous && previous != drawing)
        previous->LockFile(false);
    return true;
}

void CKrDocumentImpl::AttachDatabase(const CKrDatabasePtr& database)
{
    // Tested before anything is taken down, so a null drawing leaves the present one attached.
    if (!database)
        throw OdError(eNullPtr, OdString("No drawing to attach"));
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("CKrDocumentImpl::AttachDatabase")), true, true, false);
    // Read before Deactivate empties m_database. It separates a first attach from a swap, which
    // skips the Lisp engine and the annotation scale check below.
    const bool hadDatabase = !m_database.isNull();
    // The drawing may be the one attached already: held while it is swapped.
    const CKrDatabasePtr keep = database;
    Deactivate();
    // A hit-test document that is already set is kept.
    if (!m_inputPoints->GetHitTestDocument())
        m_inputPoints->SetHitTestDocument(this);

    m_database = keep;
    m_database->addReactor(&m_databaseReactor);
    try {
        m_database->AddHeaderReactor(&m_databaseReactor);
    } catch (const OdError&) {
        // A database without the program's header reactors.
    }

    OdEditorImpl* editor = setAnnouncer();
    // Both sets are made with or without an editor; a missing one only means that their creation
    // is not announced.
    m_pickfirstSet = new CKrMainSelectionSet(this);
    if (editor)
        CKrEditor::fire_selectionSetCreated(*editor, m_pickfirstSet);
    m_workingSet = new CKrWorkingSelectionSet(this);
    if (editor)
        CKrEditor::fire_selectionSetCreated(*editor, m_workingSet);

    // Deactivate does not release the Lisp engine, so after a swap it is still attached and only
    // the wrapper needs its document again.
    if (!hadDatabase)
        m_lispKernel.AttachEngine(m_hvtWrapper.get());
    m_hvtWrapper->SetDocument(this);
    if (m_window)
        m_window->UpdateTitle();

    // A text size of zero gets a usable default: 0.2 in a drawing with English measurement, 2.5
    // otherwise. A size of 1.8 stays as it is. The change does not leave the drawing marked as
    // modified, because DBMOD is set to zero at the end.
    if (std::fabs(m_database->getTEXTSIZE()) <= 1e-10)
        m_database->setTEXTSIZE(m_database->getMEASUREMENT() == OdDb::kEnglish ? 0.2 : 2.5);

    // Without a window the device is created with a null context.
    CKrDisplayContext* context = m_window ? m_displayContext : nullptr;
    m_device = CViReveroVaroGateImpl::Get().CreateDisplayDevice(this, m_database.get(), context);
    // The factory may give no device; the attach then goes on without one. The overlay set below
    // captures the input point manager as a bare pointer, so the device must not paint once that
    // manager is gone.
    if (m_device) {
        if (CKrDeviceReactor* face = m_userIO ? m_userIO->GetDeviceReactor() : nullptr)
            m_device->AddReactor(face);
        m_device->AddReactor(&m_deviceReactor);
        // The trackers draw over the drawing with each paint of the view.
        m_device->SetOverlay([points = m_inputPoints.get()](QPainter& painter) { points->DrawTrackers(painter); });
        m_inputPoints->InitializeDeviceReactor();
    }

    PreloadTextStyleFonts();

    if (m_device) {
        // This size serves when there is no window. The window's size replaces it, and a visible
        // view's size replaces that, since a hidden view may not have been laid out yet.
        int width = 1280;
        int height = 720;
        if (m_window) {
            width = m_window->width();
            height = m_window->height();
            if (QWidget* view = context ? context->GetWidget() : nullptr; view && view->isVisible()) {
                width = view->width();
                height = view->height();
            }
        }
        // The rectangle takes x from and to, then y from and to. For 1280 by 720, x runs from 0 to
        // 1280 and y from 720 at the bottom to 0 at the top, because device rows count downwards.
        m_device->SetSize(OdGsDCRect(0, width, height, 0), m_database->currentLayoutId(), true, double(width),
                          double(height), true);
    }

    // Deactivate removes this reactor, the command history and the last-point tracker again, so a
    // change here needs its match there.
    m_inputPoints->AddInputContextReactor(&m_historyReactor);
    // The command history remembers the answers of the prompts.
    m_inputPoints->AddInputContextReactor(&m_commandsHistory);
    m_inputPoints->AddTracker(m_commandsHistory.GetLastPointTracker(), true);

    // Fired once device, sets and reactors are in place, so that listeners meet a document that is
    // fully set up.
    if (m_manager && m_manager->FindDocumentByDatabase(m_database.get()) == this)
        m_manager->FireDatabaseAttached(this);
    RefreshStatusBar();

    if (!hadDatabase) {
        try {
            KrThreadUtils::RunInlineTask([this] { CheckAnnotationScales(); }, CKrString(), CKrString(), 0);
        } catch (const OdError&) {
            // The check never stops the attach.
        }
    }
    // OLE links are not brought up to date: this system has no OLE, so a
    // linked object keeps the data stored with it in the drawing.
    m_database->setDBMOD(0);
}

void CKrDocumentImpl::PreloadTextStyleFonts()
{
    // Opens each text style of the drawing and has its font loaded during the attach. A drawing
    // without a style table is passed over, while a table or record of another class throws out of
    // AttachDatabase.
    const OdDbObjectId tableId = m_database->getTextStyleTableId();
    if (tableId.isNull())
        return;
    const OdDbObjectPtr tableObject = tableId.openObject();
    auto* table = OdDbSymbolTable::cast(tableObject.get());
    if (!table)
        throw OdError_NotThatKindOfClass(tableObject->isA(), OdDbSymbolTable::desc());
    for (const OdDbObjectId& id : table->recordIds()) {
        const OdDbObjectPtr object = id.openObject();
        auto* record = OdDbTextStyleTableRecord::cast(object.get());
        if (!record)
            throw OdError_NotThatKindOfClass(object->isA(), OdDbTextStyleTableRecord::desc());
        // A new style object for each record, so that nothing carries over from the one before; it
        // is dropped at the end of the pass.
        OdGiTextStyle style;
        giFromDbTextStyle(record, style);
        style.loadStyleRec(m_database.get());
    }
}

void CKrDocumentImpl::OnIdle()
{
    m_inputPoints->OnIdle();
}

void CKrDocumentImpl::RefreshStatusBar()
{
    // Does nothing without a main frame or a drawing, so it can be called in any state of the
    // document.
    CKrMainFrame* frame = KrDocumentsMainFrame();
    if (!frame || !m_database)
        return;
    // The toggles are set one after another, so an error stops the rest: if SNAP fails, GRID is
    // already up to date while SNAP and LWT keep their old state. The status bar update below
    // still runs.
    try {
        frame->SetStatusBarToggle(QStringLiteral("GRID"), m_database->getGRIDMODE());
        frame->SetStatusBarToggle(QStringLiteral("SNAP"), m_database->getSNAPMODE());
        frame->SetStatusBarToggle(QStringLiteral("LWT"), VariableValue("LWDISPLAY") != 0);
    } catch (const OdError&) {
        // A drawing that does not answer leaves the toggles.
    }
    // The rest of the bar (ORTHO, POLAR, QINPUT, the model state ...) from
    // the document.
    if (CKrStatusBar* statusBar = frame->GetStatusBar())
        statusBar->UpdateFromDocument(this);
}

void CKrDocumentImpl::OnBeginQuiescentState()
{
    // Only the title needs the window; RefreshStatusBar makes its own tests.
    if (m_window)
        m_window->UpdateTitle();
    RefreshStatusBar();
    // The title and the status bar are what the main window shows of an
    // idle document; it has nothing more of its own to refresh here.
}
