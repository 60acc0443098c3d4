#pragma once
// A document: one open drawing with everything that exists once per
// drawing besides the database itself: command context and history, C API
// object, user-input service with its input point manager, trackers, LISP
// kernel, action recorder, drawing window, and, while a drawing is
// attached, the display device and the pickfirst and working selection
// sets. The document manager makes it (CreateDocumentObject), numbers it,
// activates it, attaches drawings to it and resets it when it closes it.
#include "KrCommandsHistory.h"
#include "KrDatabase.h"
#include "KrDatabaseReactor.h"
#include "KrDocumentDrawing.h"
#include "KrDocumentManager.h"
#include "KrDocumentMembers.h"
#include "KrInputModule.h"
#include "KrDocumentWindowImpl.h"
#include "KrLayoutManagerReactor.h"
#include "KrUserIO.h"
#include "KrViDisplayDevice.h"
#include <QPointer>
#include <QVector>
#include <functional>
#include <list>
#include <memory>

class CKrDocumentImpl;
class CKrDocumentManagerImpl;
class CKrDocumentWindowImpl;
class CKrInputPointManagerImpl;
class CKrWorkingSelectionSet;
class QImage;
class QTextDocument;

// The document's face as a reactor of its drawing: it keeps the status bar,
// the display device and DBMOD in step with changes of the drawing.
class CKrDocumentDatabaseReactor : public OdStaticRxObject<CKrDatabaseReactor>
{
public:
    explicit CKrDocumentDatabaseReactor(CKrDocumentImpl& document) : m_document(document) {}
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;
    void objectErased(const OdDbDatabase* database, const OdDbObject* object, bool erased) override;
    void objectAppended(const OdDbDatabase* database, const OdDbObject* object) override;
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;

private:
    CKrDocumentImpl& m_document;
};

// The document's face as a reactor of the host's layout manager.
class CKrDocumentLayoutReactor : public OdStaticRxObject<CKrLayoutManagerReactor>
{
public:
    explicit CKrDocumentLayoutReactor(CKrDocumentImpl& document) : m_document(document) {}
    void layoutRemoved(const OdString& name, const OdDbObjectId& layout) override;
    void layoutSwitched(const OdString& name, const OdDbObjectId& layout) override;
    void layoutToBeActivated(const OdString& name, const OdDbObjectId& layout) override;

private:
    CKrDocumentImpl& m_document;
};

// The document's face as an input-context reactor (its command history):
// a quiescent state refreshes the window title, the status bar and the
// main window.
class CKrDocumentHistoryReactor : public CKrInputContextReactor
{
public:
    explicit CKrDocumentHistoryReactor(CKrDocumentImpl& document) : m_document(document) {}
    void beginQuiescentState(CKrDocument* document) override;

private:
    CKrDocumentImpl& m_document;
};

class CKrDocumentImpl : public CKrDocument, public CKrDocumentDrawing
{
public:
    // Registers / removes the document's run-time class ("CKrDocumentImpl",
    // application "KRARX"); OdError 315 when registered twice, 255 when not
    // registered.
    static void rxInit();
    static void rxUninit();

    CKrDocumentImpl();
    ~CKrDocumentImpl() override;
    CKrDocumentImpl(const CKrDocumentImpl&) = delete;
    CKrDocumentImpl& operator=(const CKrDocumentImpl&) = delete;

    // --- CKrDocument ---------------------------------------------------------
    // The drawing's file name; empty without a drawing.
    CKrString GetFileName() const override;
    OdDbDatabasePtr GetDatabase() const override { return OdDbDatabasePtr(m_database.get()); }
    CKrDatabase* GetKrDatabase() const { return m_database.get(); }
    QList<CKrCommandExpressionPtr>& GetInputList1() override { return m_runExpressions; }
    QList<CKrCommandExpressionPtr>& GetInputList2() override { return m_pausedExpressions; }
    CKrCommandContext* GetCommandContext() const override { return m_commandContext.get(); }
    CKrUserIO* GetUserIO() const override { return m_userIO.get(); }
    CKrInputPointManager* GetInputPointManager() const override;
    CKrInputPointManagerImpl* GetInputPointManagerImpl() const { return m_inputPoints.get(); }
    CHvtWrapper* GetHvtWrapper() const override { return m_hvtWrapper.get(); }
    bool IsScriptRunning() const override;
    CKrExpressionParser* GetCurrentExpressionParser() const override;
    bool IsOpen() const override { return !m_closed; }
    // The close-time tear-down: default tracker, command context, layout
    // reactor, the history saved under LOGFILENAME and cleared, the LISP
    // commands removed, the drawing detached; IsOpen turns false.
    void ResetState() override;

    void PushModelessFlag(bool interruptible) override { m_runningCommands.push_back(interruptible); }
    void PopModelessFlag() override;
    void SetModelessOperation(bool on) override;
    bool IsModelessStackEmpty() const override { return m_runningCommands.isEmpty(); }
    bool IsModelessOperation() const override { return !m_runningCommands.isEmpty() && m_runningCommands.back(); }

    // The display context's widget.
    QWidget* GetViewWidget() override;
    QWidget* FindViewWidget() const override;
    bool IsInsideActiveView(const QPoint& position) const override;
    CKrEditorTracker* GetEditorTrackerObject() const override { return m_editorTracker; }
    void SetEditorTrackerObject(CKrEditorTracker* tracker) override { m_editorTracker = tracker; }

    QWidget* GetDocumentWidget() const override;
    CKrDocumentWindowImpl* GetDrawingWindow() const { return m_window.data(); }
    CKrDocumentWindow* GetDocumentWindow() const override;
    void SetCommandHistoryLimit(int maxLines) override;
    OdInt16 GetDocumentId() const override { return m_documentId; }
    void SetDocumentId(OdInt16 id) { m_documentId = id; }
    CKrCommandsHistory* GetCommandsHistory() const override { return &m_commandsHistory; }
    CKrDisplayDeviceBase* GetDevice() const override;
    CKrDisplayDevice* GetDisplayDevice() const { return m_device.get(); }
    // A device of another render base in place of the own one (tests);
    // null goes back to the own one.
    void SetDevice(CKrDisplayDeviceBase* device) { m_deviceOverride = device; }
    OdGsView* GetActiveView() const override;
    CKrSelectionSet* GetSelectionSet() const override;
    CKrSelectionSet* GetWorkingSelectionSet() const override;
    CKrWorkingSelectionSet* GetWorkingSet() const { return m_workingSet; }
    // A new selection set of the document from the render base's gate
    // (made with a and true, then nested and sub-entity selection set to b).
    CKrSelectionSetImplPrivate* CreateSelectionSet(bool a, bool b);
    CKrSelectionSet* NewSelectionSet() override;
    CKrAPIPickSets* GetAPIPickSets() const override;
    int Redraw() override;
    int RefreshDevice() override;
    // Forwards to the display device (CKrDisplayDevice::Forward); 0 without one.
    int ForwardToDevice(int operation, OdInt64 a, OdInt64 b);
    CKrActionRecorder* GetActionRecorder() const override { return m_actionRecorder.get(); }
    CKrLISPKernel* GetLISPKernel() const override { return &m_lispKernel; }
    void* GetLISPEngine() const { return m_lispKernel.GetLISPEngine(); }
    bool IsCommandActive() const override;
    // The in-place edit of a reference / the block editor is open.
    bool IsInReferenceEditing() const;
    bool IsInBlockEditor() const;
    // The text that the command window shows for the document.
    QTextDocument* GetCommandHistoryDocument() const override { return m_historyText.get(); }
    CKrString GetCommandHistoryText() const override;
    // Pending input text of the menu-macro parser.
    CKrString* GetInputBuffer() override { return &m_inputBuffer; }
    CKrDisplayContext* GetDisplayContext() const { return m_displayContext; }
    CKrTracker& GetMainTracker() { return *m_mainTracker; }
    // The tracker of the contextual ribbon tabs (made by the ribbon; null
    // without one), and whether it is registered with the input point
    // manager.
    CKrTracker* GetRibbonTracker() const { return m_ribbonTracker.get(); }
    bool IsRibbonTrackerRegistered() const { return m_ribbonTrackerRegistered; }
    // Replaces the drawing without any attach step.
    void SetDatabase(const CKrDatabasePtr& database) { m_database = database; }
    // The manager that holds the document (it fires the attach events).
    void SetManager(CKrDocumentManagerImpl* manager) { m_manager = manager; }
    CKrDocumentManagerImpl* GetManager() const { return m_manager; }

    // --- life ------------------------------------------------------------------
    // Right after creation: the main tracker becomes the default tracker,
    // the ribbon tracker is added when the product shows the ribbon (and
    // DEBUGMODE bit 0x40000000 is clear), the layout face joins the host's
    // layout manager.
    void Activate();
    // Detaches the drawing (fires DatabaseDetached, lets go of the display
    // device and the selection sets); nothing but dropping the sets without
    // a drawing.
    void Deactivate();
    // Binds the drawing to the document (detaching the previous one): the
    // selection sets, the display device sized to the window, the fonts of
    // the text styles, DatabaseAttached, and on the first attach the LISP
    // engine and the annotation-scale check. A TEXTSIZE of 0 becomes 0.2
    // (imperial) or 2.5 (metric); DBMOD ends at 0. A database that is not
    // the program's, or an editor that is not the program's, throws
    // OdError_NotThatKindOfClass.
    void AttachDatabase(const CKrDatabasePtr& database);
    bool ReplaceDrawing(const CKrDatabasePtr& drawing) override;
    // The input point manager's idle work.
    void OnIdle();

    // --- reactions to changes of the drawing and its layouts ---------------
    // A header variable changed: DBMOD bit 4, then by the exact name:
    // "GRIDMODE"/"SNAPMODE" set the status bar's GRID/SNAP toggle (and end),
    // "CVPORT" shows the grips and the status bar anew, updates the display
    // and, while no command runs, tells the input-context reactors that
    // the quiescent state ends and begins again; "LWDISPLAY" sets the LWT
    // toggle and rebuilds, "LTSCALE" rebuilds with REGENMODE on
    // ("Rebuilding model.") or only says "Rebuild queued.", "LWDISPSCALE"
    // rebuilds, "DIMSTYLE" copies the current dimension style's values into
    // the drawing's dimension variables (KrCopyDimStyleToHeader); a change
    // of the coordinate system, the snap frame, the current viewport or the
    // elevation ("UCS", "PUCS", "ELEVATION", "SNAPANG", "SNAPSTYL",
    // "SNAPISOPAIR", "CVPORT", "UCSVP", "UCSNAME") clears the frame flag of
    // every open input request.
    void OnHeaderSysVarChanged(const OdDbDatabase* database, const OdString& name);
    // An object was erased or brought back (DBMOD bit 1 either way) or
    // modified (DBMOD bit 1; bit 8 and the status bar for a viewport; a
    // member of the pickfirst set is shown anew with its grips; a layer
    // tells the pickfirst set); nothing for an erased object's
    // modification. An added object marks the drawing too (DBMOD bit 1):
    // the drawing holds what its file does not.
    void OnObjectErased(const OdDbObject* object, bool erased);
    void OnObjectModified(const OdDbObject* object);
    void OnObjectAppended(const OdDbObject* object);
    // The layout is being left: the pickfirst set is emptied, and the
    // layout's thumbnail is made when UPDATETHUMBNAIL has bit 8 (and the
    // document has a display device and a GUI).
    void OnLayoutDeactivated(const OdDbObjectId& layout);
    // A layout of the document's drawing was removed / switched to: the
    // display device forgets it / shows it (the innermost open input
    // request loses its frame flag first).
    void OnLayoutRemoved(const OdDbObjectId& layout);
    void OnLayoutSwitched(const OdDbObjectId& layout);
    // Renders the layout's thumbnail and stores it as the layout's preview,
    // when UPDATETHUMBNAIL asks for it (bit 1 model, bit 4 other layouts).
    // False when nothing was made. OdError_NotThatKindOfClass for an id
    // that is no layout.
    bool UpdateLayoutThumbnail(const OdDbObjectId& layout);
    // The annotation-scale check: a drawing with more than 100 scales in
    // its scale list is offered a reset (without asking while the debug
    // setting "ENABLE_SCALE_RESET" is set). True when the list was reset.
    bool CheckAnnotationScales();
    // What the check asks the user (tests replace it); yes resets.
    static void SetAnnotationScaleQuestion(std::function<bool()> question);
    // The quiescent state began (the history face).
    void OnBeginQuiescentState();

    // The status bar's toggles for the drawing, when there is a main window.
    void RefreshStatusBar();

private:
    // The ribbon's tracker of this document, made through the kernel's
    // ribbon builder (null without one).
    std::unique_ptr<CKrTracker> CreateRibbonTracker();
    void SetDbmodBits(OdInt16 bits);
    // The value of a header or system variable of the drawing by name; 0
    // when it has none.
    int VariableValue(const char* name) const;
    // The lines of command history a new document keeps.
    static int HistoryLineCount();
    void PreloadTextStyleFonts();

    // Members in the order the design gives them.
    OdInt16 m_documentId = -1;
    CKrDisplayDevicePtr m_device;
    CKrDatabasePtr m_database;
    std::unique_ptr<CHvtWrapper> m_hvtWrapper;
    CKrMainSelectionSet* m_pickfirstSet = nullptr;
    CKrWorkingSelectionSet* m_workingSet = nullptr;
    QPointer<CKrDocumentWindowImpl> m_window;
    std::unique_ptr<CKrUserIO> m_userIO;
    std::unique_ptr<CKrInputPointManagerImpl> m_inputPoints;
    mutable CKrLISPKernelImpl m_lispKernel{this};
    bool m_closed = false;
    std::unique_ptr<CKrTracker> m_mainTracker = CreateKrMainTracker(this);
    std::unique_ptr<CKrTracker> m_ribbonTracker = CreateRibbonTracker();
    bool m_ribbonTrackerRegistered = false;
    QList<CKrCommandExpressionPtr> m_runExpressions;
    QList<CKrCommandExpressionPtr> m_pausedExpressions;
    std::unique_ptr<QTextDocument> m_historyText;
    CKrString m_inputBuffer;
    std::unique_ptr<CKrActionRecorder> m_actionRecorder;
    QVector<bool> m_runningCommands;
    CKrDisplayContext* m_displayContext = nullptr;

    // The faces and what the kernel keeps besides.
    std::unique_ptr<CKrCommandContext> m_commandContext;
    mutable CKrCommandsHistory m_commandsHistory;
    CKrDocumentDatabaseReactor m_databaseReactor{*this};
    CKrDocumentLayoutReactor m_layoutReactor{*this};
    CKrDocumentHistoryReactor m_historyReactor{*this};
    CKrDeviceReactor m_deviceReactor;
    CKrEditorTracker* m_editorTracker = nullptr;
    CKrDisplayDeviceBase* m_deviceOverride = nullptr;
    CKrDocumentManagerImpl* m_manager = nullptr;
    // The host services whose layout manager has the layout face.
    OdDbHostAppServices* m_layoutHost = nullptr;
};

// Walks the documents of a list, in its order.
class CKrDocumentIteratorImpl : public CKrDocumentIterator
{
public:
    explicit CKrDocumentIteratorImpl(std::vector<CKrDocument*> documents) : m_documents(std::move(documents)) {}
    bool Done() const override { return m_position >= m_documents.size(); }
    void Step() override
    {
        if (!Done())
            ++m_position;
    }
    CKrDocument* GetDocument() const override { return Done() ? nullptr : m_documents[m_position]; }
    void Seek(const CKrDocument* document) override;
    void Start() override { m_position = 0; }

private:
    std::vector<CKrDocument*> m_documents;
    size_t m_position = 0;
};

// Thumbnails: the square side for a DPI factor (the factor times 256,
// truncated), whether UPDATETHUMBNAIL asks for the thumbnail of a layout
// (bit 1 model, bit 4 other layouts), and the rendered image composed over
// a background (a Windows colour 0x00BBGGRR).
int KrThumbnailSide(double dpiFactor);
bool KrThumbnailWanted(int updateThumbnail, bool modelLayout);
void KrComposeThumbnail(QImage& image, quint32 backgroundBgr);
// The number of annotation scales of the drawing (its "ACAD_SCALELIST"),
// and the reset that keeps the first (default) scale only.
int KrAnnotationScaleCount(OdDbDatabase* database);
void KrResetAnnotationScales(OdDbDatabase* database);
class OdDbDimStyleTableRecord;
// Copies the dimension values of the style (a dimension style record of the
// database) into the database's dimension variables, in the order of the
// style's setters, each with the header's change events: the value the
// style carries, or the drawing's default (by MEASUREMENT) where it carries
// none; a block, text style or line type as its record's name. A value that
// the variable refuses, and a record the style names that the drawing lacks,
// leave that variable as it was. DIMTFILLCLR (whose group the record reads
// as its flags) and the zero-suppression variables DIMMZF, DIMMZS,
// DIMALTMZF and DIMALTMZS (which the kit's header does not keep) are left
// alone. Answers how many variables were written.
int KrCopyDimStyleToHeader(OdDbDatabase* database, const OdDbDimStyleTableRecord* style);
