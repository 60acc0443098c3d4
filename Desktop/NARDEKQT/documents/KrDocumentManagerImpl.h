#pragma once
// Documents and the document manager: each document owns its drawing
// database, its queues of input, its command context, its user-input
// service and its input point manager.
#include "KrCommandsHistory.h"
#include "KrDatabaseReactor.h"
#include "KrDocumentManager.h"
#include "OdEditor.h"
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QImage;
class QLineEdit;
class CKrDocumentImpl;

// The document's face as a reactor of its drawing: it keeps the status bar,
// the display device and DBMOD in step with changes of the drawing.
class CKrDocumentDatabaseReactor : public OdStaticRxObject<CKrDatabaseReactor>
{
public:
    explicit CKrDocumentDatabaseReactor(CKrDocumentImpl& document) : m_document(document) {}
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;

private:
    CKrDocumentImpl& m_document;
};

class CKrDocumentImpl : public CKrDocument
{
public:
    // Registers / removes the document's run-time class ("CKrDocumentImpl",
    // application "KRARX"); OdError 315 when registered twice, 255 when not
    // registered.
    static void rxInit();
    static void rxUninit();

    CKrDocumentImpl(const CKrString& fileName, const OdDbDatabasePtr& database);
    ~CKrDocumentImpl() override;
    CKrDocumentImpl(const CKrDocumentImpl&) = delete;
    CKrDocumentImpl& operator=(const CKrDocumentImpl&) = delete;

    CKrString GetFileName() const override { return m_fileName; }
    CHvtWrapper* GetHvtWrapper() const override { return m_hvtWrapper.get(); }
    OdDbDatabasePtr GetDatabase() const override { return m_database; }
    QList<CKrCommandExpressionPtr>& GetInputList1() override { return m_input1; }
    QList<CKrCommandExpressionPtr>& GetInputList2() override { return m_input2; }

    CKrCommandContext* GetCommandContext() const override { return m_commandContext.get(); }
    CKrUserIO* GetUserIO() const override { return m_userIO.get(); }
    CKrInputPointManager* GetInputPointManager() const override { return m_inputPoints.get(); }
    bool IsScriptRunning() const override;
    CKrExpressionParser* GetCurrentExpressionParser() const override;

    bool IsLive() const override { return m_live; }
    void ResetForClosing() override { m_live = false; }

    void PushModelessFlag(bool interruptible) override { m_modeless.push_back(interruptible); }
    void PopModelessFlag() override;
    void SetModelessOperation(bool on) override;
    bool IsModelessStackEmpty() const override { return m_modeless.isEmpty(); }
    bool IsModelessOperation() const override { return !m_modeless.isEmpty() && m_modeless.back(); }

    QWidget* GetViewWidget() override;
    QWidget* FindViewWidget() const override { return m_view.data(); }
    bool IsInsideActiveView(const QPoint& position) const override;

    CKrEditorTracker* GetEditorTrackerObject() const override { return m_editorTracker; }
    void SetEditorTrackerObject(CKrEditorTracker* tracker) override { m_editorTracker = tracker; }

    OdInt16 GetDocumentId() const override { return m_id; }
    void SetDocumentId(OdInt16 id) { m_id = id; }
    CKrCommandsHistory* GetCommandsHistory() const override { return &m_commandsHistory; }
    CKrDisplayDeviceBase* GetDevice() const override { return m_device; }
    // The render base's device of the document (not owned); null removes it.
    void SetDevice(CKrDisplayDeviceBase* device) { m_device = device; }

    // Binds the document to its drawing: the document becomes a reactor of
    // the drawing's header variables, the drawing's variables that live in
    // it are prepared, DBMOD starts at 0, and the first attach runs the
    // annotation-scale check (its errors are dropped).
    void AttachDatabase();

    // --- reactions to changes of the drawing and its layouts ---------------
    // A header variable changed: DBMOD bit 4, then by the exact name:
    // "GRIDMODE"/"SNAPMODE" set the status bar's GRID/SNAP toggle (and end),
    // "CVPORT" updates the display, "LWDISPLAY" sets the LWT toggle and
    // rebuilds, "LTSCALE" rebuilds with REGENMODE on ("Rebuilding model.")
    // or only says "Rebuild queued.", "LWDISPSCALE" rebuilds.
    void OnHeaderSysVarChanged(const OdDbDatabase* database, const OdString& name);
    // An object was erased or brought back (DBMOD bit 1 either way) or
    // modified (DBMOD bit 1; bit 8 for a viewport); nothing for an erased
    // object's modification.
    void OnObjectErased(const OdDbObject* object, bool erased);
    void OnObjectModified(const OdDbObject* object);
    // The layout is being left: its thumbnail is made when UPDATETHUMBNAIL
    // has bit 8 (and the document has a display device and a GUI).
    void OnLayoutDeactivated(const OdDbObjectId& layout);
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

private:
    void SetDbmodBits(OdInt16 bits);
    // The value of a header or system variable of the drawing by name; 0
    // when it has none.
    int VariableValue(const char* name) const;
    CKrString m_fileName;
    OdDbDatabasePtr m_database;
    QList<CKrCommandExpressionPtr> m_input1;
    QList<CKrCommandExpressionPtr> m_input2;
    std::unique_ptr<CHvtWrapper> m_hvtWrapper;
    std::unique_ptr<CKrCommandContext> m_commandContext;
    std::unique_ptr<CKrUserIO> m_userIO;
    std::unique_ptr<CKrInputPointManager> m_inputPoints;
    QVector<bool> m_modeless;
    QPointer<QWidget> m_view;
    CKrEditorTracker* m_editorTracker = nullptr;
    bool m_live = true;
    OdInt16 m_id = -1;
    mutable CKrCommandsHistory m_commandsHistory;
    CKrDisplayDeviceBase* m_device = nullptr;
    CKrDocumentDatabaseReactor m_databaseReactor{*this};
    bool m_attached = false;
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

// Document-manager reactors that the system services hold for the whole run.
class CKrDocumentManagerReactorImpl : public CKrDocumentManagerReactor
{
};

// Walks the external-reference graph of a drawing when its database is
// attached.
// TODO(oda): drawings carry no external references yet.
class CKrXrefSymbolsReactor : public CKrDocumentManagerReactor
{
};

// The drawing password dialog: asks for the password of a file.
class CKrDlgPassword : public QDialog
{
public:
    explicit CKrDlgPassword(const CKrString& fileName, QWidget* parent = nullptr);
    CKrString GetPassword() const;

private:
    QLineEdit* m_password;
};

// Application-wide variables whose change the documents show: the
// lineweight display scale (LWDISPSCALE, kept by the host services, not by
// the drawing) rebuilds the display of the drawing it was changed for, or
// of the active document.
class CKrDocumentsEditorReactor : public OdStaticRxObject<OdEditorReactor>
{
public:
    explicit CKrDocumentsEditorReactor(CKrDocumentManager& manager) : m_manager(manager) {}
    void sysVarChanged(OdDbDatabase* database, const OdString& name) override;

private:
    CKrDocumentManager& m_manager;
};

class CKrDocumentManagerImpl : public CKrDocumentManager
{
public:
    CKrDocumentManagerImpl();
    ~CKrDocumentManagerImpl();

    CKrDocument* OpenDocument(const CKrString& fileName, const CKrString& password = CKrString()) override;
    CKrDocument* OpenDocument(const CKrString& fileName, QWidget* window, const CKrOpenOptions& options,
                              const CKrString& password = CKrString()) override;
    CKrDocument* NewDocument(const CKrString& templatePath) override;
    void CloseDocument(CKrDocument* document) override;
    void CloseAllDocuments() override;
    CKrDocument* GetActiveDocument() const override { return m_active; }
    void SetActiveDocument(CKrDocument* document) override;
    int GetDocumentCount() const override;
    CKrDocument* GetDocument(int index) const override;
    bool IsOpenDocument(const CKrDocument* document) const override;
    CKrDocument* FindDocumentByHandle(const OdDbDatabase* database) const override;
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument* document) const override;
    std::shared_ptr<CKrDocument> GetActiveDocumentRef() const override;
    void UpdateAllDocuments() override;
    // The drawings of this build hold no external references.
    void CheckAndReportXrefFileNotFound(OdDbDatabase* database) override;
    void QueueInput(CKrDocument* document, const CKrCommandExpressionPtr& expression) override;

    void AddReactor(CKrDocumentManagerReactor* reactor) override;
    void RemoveReactor(CKrDocumentManagerReactor* reactor) override;
    bool HasReactor(CKrDocumentManagerReactor* reactor) const override;

private:
    // The smallest number that no open document has (from 1).
    OdInt16 NextDocumentId() const;
    // Appends the document to the list and answers it.
    CKrDocumentImpl* AddDocument(std::shared_ptr<CKrDocumentImpl> document);
    template <class F> void Notify(F f);
    void SetActiveRef(const std::shared_ptr<CKrDocument>& document);

    CKrDocumentsEditorReactor m_editorReactor{*this};
    OdEditorPtr m_editor; // the editor that m_editorReactor was added to
    QList<CKrDocumentManagerReactor*> m_reactors;
    int m_notifying = 0;
    // Changed on the GUI thread only, under m_documentsMutex; look-ups that
    // other threads may make (a drawing's document, a document's reference)
    // take the mutex too.
    std::vector<std::shared_ptr<CKrDocumentImpl>> m_documents;
    mutable std::mutex m_documentsMutex;
    CKrDocument* m_active = nullptr;
    mutable std::mutex m_activeMutex;
    std::shared_ptr<CKrDocument> m_activeRef;
    int m_newCount = 0;
};
