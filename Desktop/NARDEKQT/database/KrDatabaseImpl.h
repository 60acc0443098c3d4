#pragma once
// The program's drawing database and its undo controllers.
#include "KrDatabase.h"
#include "KrDatabaseReactor.h"
#include "KrPrivateHeap.h"
#include "KrUndoControllerImpl.h"
#include "KrVariable.h"
#include "KrGsModelSource.h"
#include "KrViewportViews.h"
#include "OdCodePage.h"
#include "OdReactorList.h"
#include "OdSmartPtr.h"
#include <functional>
#include <memory>
#include <set>
#include <unordered_set>

class CKrCloudReactor;
class CKrCommandToken;
class CKrDatabaseHistoryImpl;
class CKrFileData;
class CKrGsModel;
class CKrRecentlyErased;
class CKrUnitsFormatter;

// Every database that the kernel or the drawing kit makes once the class
// is registered. Besides the drawing, which the kit keeps, it holds the
// drawing variables (KrDatabaseVariables.h) as members, the database
// history, a units formatter, the file data, the graphics model on a
// private heap, the recently-erased list, the ids that the program keeps
// referenced, the user timer and the titled flag. It lives on the GUI
// thread; only its variables' set step may be called from elsewhere (it
// runs on the GUI thread).
class CKrDatabaseImpl : public CKrDatabase, public CKrViewportViews, public CKrGsModelSource
{
    KR_RX_DECLARE_MEMBERS(CKrDatabaseImpl)

    // Ids of the program's own undo records (class OdDbDatabase), from 4096
    // up; lower ids are the drawing kit's. The variables' records carry the
    // variable's id.
    enum UndoRecordId : OdInt16
    {
        kUndoFirstProgramId = 4096,
        // The command name that SetCommandName replaced.
        kUndoCommandName = 4097,
        kUndoUCSORG = 4555,
        kUndoUCSXDIR = 4556,
        kUndoUCSYDIR = 4557,
        kUndoDWGCODEPAGE = 4726,
        kUndoTDUCREATE = 4727,
        kUndoTDUUPDATE = 4728,
        kUndoTDINDWG = 4729,
        kUndoTDUSRTIMER = 4730,
        kUndoPSTYLEMODE = 4731,
        kUndoPUCSORG = 4732,
        kUndoPUCSXDIR = 4733,
        kUndoPUCSYDIR = 4734,
        kUndoUCS = 4740,
        kUndoPUCS = 4741,
        // In-place editing: reference-edit state, working objects, base
        // translation, object flags in another database, block-editor state.
        kUndoRefEditState = 4735,
        kUndoRefEditObjects = 4736,
        kUndoRefEditTranslation = 4737,
        kUndoXrefObjectFlags = 4738,
        kUndoBlockEditorState = 4739,
        kUndoLastProgramId = 4741,
    };

    // Throws std::bad_alloc when the private heap or a member cannot be
    // made; whatever was made is destroyed again.
    CKrDatabaseImpl();
    ~CKrDatabaseImpl() override;
    // The class's factory: a new database in a counted pointer.
    static OdRxObjectPtr pseudoConstructor();
    static OdSmartPtr<CKrDatabaseImpl> createObject();

    // --- the kernel's interface ---------------------------------------------

    void ApplyMeasurementDefaults() override;
    CKrDatabaseHistory* GetDatabaseHistory() const override;
    void AddHeaderReactor(CKrDatabaseReactor* reactor) override;
    bool UpdateLastPoint(const OdGePoint3d& point) override;
    void RemoveHeaderReactor(CKrDatabaseReactor* reactor) override;
    const std::set<OdDbObjectId>& GetReferenceSet() const override { return m_markedIds; }

#define KR_DB_OVERRIDE_ACCESSORS(NAME, ID, TYPE, ...) \
    TYPE get##NAME() const override;                  \
    bool set##NAME(TYPE value) override;
    KR_DATABASE_VARIABLES(KR_DB_OVERRIDE_ACCESSORS)
#undef KR_DB_OVERRIDE_ACCESSORS

    // The reactors that the variables' set step tells, in the order added.
    OdReactorList<CKrDatabaseReactor>& HeaderReactors() { return m_headerReactors; }

    // The command marker: the name of the command that is starting becomes
    // the last command name, and while undo is recorded the name it replaces
    // is recorded first (undo puts that name back). A command normally
    // starts a new undo step; with UNDOCTL flag 16 a zoom or pan command
    // after another joins the step of the one before (an automatic zoom
    // after an automatic zoom records nothing at all), and with UNDOCTL
    // flag 32 a layer dialog command after another joins it too. With flag
    // 2 (only one command can be undone) a new step first forgets the ones
    // before it.
    void SetLastCommandName(const CKrString& name);
    // The same for an undo step that is no command's ("VIEWPORT SCALE").
    void RecordUndoName(const CKrString& name) override { SetLastCommandName(name); }
    // Records the last command name and stores the new one, in the current
    // undo step.
    void SetCommandName(const OdString& name);
    OdString GetCommandName() const { return m_commandName.toOdString(); }

    // Makes the layer current (CLAYER). A frozen layer is refused with the
    // message "Cannot set CLAYER to that value." while a layer is current and
    // a document is active, except during "_UNISOLATELAYER", which thaws it.
    // An id that opens no layer goes to the kit as it is while a layer is
    // current; without a current layer the first thawed layer is taken (the
    // first layer, thawed, when all are frozen).
    void SetCurrentLayer(const OdDbObjectId& layer);

    // The graphics view that shows the viewport object: the first view of
    // the display device of this drawing's document whose client view
    // information names it (KrDeviceViews.h); null without a document, a
    // device that offers views, or a match (KrDatabaseViews.cpp).
    OdSmartPtr<OdGsView> GetViewForViewport(const OdDbObjectId& viewport) const;
    OdSmartPtr<OdGsView> GetViewportView(const OdDbObjectId& viewportId) const override
    {
        return GetViewForViewport(viewportId);
    }

    // Counts the object as referenced (add) or no longer; the result is
    // always 5100.
    int SetObjectReferenced(const OdDbObjectId& id, bool add);

    // Restarts the user timer of the active document's drawing (TDUSRTIMER
    // and the start now, elapsed zero); other drawings are left alone.
    void ResetUserTimer();
    // The time the user timer has run: while USRTIMER is on, now minus the
    // start; while it is off, the time it had run when it stopped.
    const OdTimeStamp& GetUserTimerElapsed() const;
    // Whether this is the database of the active document.
    bool IsActiveDocumentDatabase() const;

    // Whether the drawing has a file name of its own (DWGTITLED); true from
    // construction on.
    bool IsTitled() const override { return m_titled; }
    void SetTitled(bool titled) override { m_titled = titled; }

    // The header dates that the kit keeps, set with an undo record of the
    // old date (ids kUndoTDUCREATE to kUndoTDUSRTIMER).
    void SetTDUCREATE(const OdDbDate& date);
    void SetTDUUPDATE(const OdDbDate& date);
    void SetTDINDWG(const OdDbDate& time);
    void SetTDUSRTIMER(const OdDbDate& time);

    // Header values that the kit keeps, each set on its own with an undo
    // record of the old value and no events: the code page, the plot-style
    // mode and one value of a coordinate system. True once stored; the
    // kit's refusal (a code page without a name) passes as its exception.
    OdCodePageId getDWGCODEPAGE() const;
    bool SetDWGCODEPAGE(OdCodePageId codePage);
    bool getPSTYLEMODE() const;
    bool SetPSTYLEMODE(bool colorDependent);
    bool SetUCSORG(const OdGePoint3d& origin);
    bool SetUCSXDIR(const OdGeVector3d& xAxis);
    bool SetUCSYDIR(const OdGeVector3d& yAxis);
    bool SetPUCSORG(const OdGePoint3d& origin);
    bool SetPUCSXDIR(const OdGeVector3d& xAxis);
    bool SetPUCSYDIR(const OdGeVector3d& yAxis);

    // The user strings USERS1 to USERS5 (index 1 to 5) and BINDTYPE, read
    // and set by name through the kit (so the variable dictionary's entry
    // answers when there is one); a drawing that lacks one reads the empty
    // text or 0. An index outside 1 to 5 throws OdError(eInvalidInput).
    OdString GetUSERS(int index) const;
    bool SetUSERS(int index, const OdString& text);
    OdString GetUSERS1() const { return GetUSERS(1); }
    bool SetUSERS1(const OdString& text) { return SetUSERS(1, text); }
    OdString GetUSERS2() const { return GetUSERS(2); }
    bool SetUSERS2(const OdString& text) { return SetUSERS(2, text); }
    OdString GetUSERS3() const { return GetUSERS(3); }
    bool SetUSERS3(const OdString& text) { return SetUSERS(3, text); }
    OdString GetUSERS4() const { return GetUSERS(4); }
    bool SetUSERS4(const OdString& text) { return SetUSERS(4, text); }
    OdString GetUSERS5() const { return GetUSERS(5); }
    bool SetUSERS5(const OdString& text) { return SetUSERS(5, text); }
    OdInt16 GetBINDTYPE() const;
    bool SetBINDTYPE(OdInt16 type);

    // Takes (true) or lets go of (false) the editing lock of the drawing's
    // file; true when the lock is then as asked.
    bool LockFile(bool lock) override;
    // Copies the record of the drawing's file. A lock held before moves
    // with it: kept when the path stays, else let go and taken on the new
    // file (unless the new path is empty). False when the new file's lock
    // could not be taken (the file is in use elsewhere); the copy is made
    // in any case.
    bool SetFileData(const CKrFileData& data);

    // Saves the drawing to the target's file, or to its own without one:
    // written beside the target to "<target>.tmp", the old file kept as the
    // backup (unless noBackup), then the new file renamed over the target
    // in one step. True when the new file stands at the target; on any
    // failure the target keeps what it held and the temporary file goes.
    // A read-only drawing is never saved over itself; a target that
    // another session has locked is refused with a message.
    bool SaveFile(const CKrFileData* target, bool noBackup) override;
    CKrString GetLastSaveFailure() const override { return m_lastSaveFailure; }
    // The backup's path: beside the drawing (defaultPath), or in the backup
    // folder of the fixed profile's settings under a name of its own for
    // each drawing path, when that folder takes files.
    static CKrString GetBackupFilePath(const CKrString& defaultPath, const CKrFileData& saveData);
    // Writes to the log that the file is in use elsewhere; the user sees the
    // save command's own message, which names GetLastSaveFailure.
    static void ShowFileInUseMessage(const CKrString& path);

    // The coordinate system of model space (UCSORG, UCSXDIR, UCSYDIR) or of
    // paper space (PUCSORG, ...) as one change: one undo record of the
    // three old values (kUndoUCS, kUndoPUCS) and one "UCSNAME" event of the
    // kit's database reactors before and after.
    void SetUCS(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis) override;
    void SetPUCS(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis) override;
    // The three values of the space's coordinate system: origin, x and y.
    void GetUCS(bool paperSpace, OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const;

    CKrUnitsFormatter* GetUnitsFormatter() const override;
    CKrFileData* GetFileData() const override { return m_fileData.get(); }
    CKrGsModel* GetGsModel() const override { return m_gsModel.get(); }
    CKrRecentlyErased* GetRecentlyErased() const override { return m_recentlyErased.get(); }
    CKrCloudReactor* GetCloudReactor() const { return m_cloudReactor.get(); }
    const CKrPrivateHeapResource& GetMemoryResource() const { return m_heap; }
    // The start of the user timer and the elapsed time last computed.
    const OdTimeStamp& GetUserTimerStart() const { return m_userTimerStart; }
    const OdTimeStamp& GetUserTimerElapsedValue() const { return m_userTimerElapsed; }

    // --- the drawing kit's database ---------------------------------------

    // The editing time and the user timer: for the active document's
    // drawing TDINDWG adds the time since the later of TDUUPDATE and the
    // start of this editing session (the drawing made or opened, or its
    // editing time last stored) to the stored time, so it never goes back
    // when the user timer stops or restarts; TDUSRTIMER is the time since
    // the stored start; for any other drawing both are zero. Switching
    // USRTIMER off keeps the elapsed time, switching it on again continues
    // from it.
    // The path of the drawing's file record when it has one, else the name
    // the kit keeps.
    OdString getFilename() const override;
    // The corners of the paper of the paper-space layout, as the kernel's
    // paper properties give it (millimetres, with the plot rotation), or the
    // kit's values when that layout is missing or names no paper.
    OdGePoint2d getPLIMMIN() const override;
    OdGePoint2d getPLIMMAX() const override;
    OdDbDate getTDINDWG() const override;
    OdDbDate getTDUSRTIMER() const override;
    void setUSRTIMER(bool on) override;

    // TILEMODE: whether the model layout is current (on when the header
    // lacks it).
    bool getTILEMODE() const;
    // Switches between the model layout and the layout of the paper-space
    // block by activating that layout (which changes TILEMODE); nothing
    // happens for the current value, when the custom-block utilities veto
    // the change in the active document, or when the block or its layout
    // does not open.
    void setTILEMODE(bool on);

    // The kit's transactions (OdDbDatabase::startTransaction and the
    // others), run on the GUI thread when a document holds this database
    // (the caller waits until it has run), else on the calling thread
    // (KrExecuteForDocument). An abort takes back the changes of the
    // innermost transaction; the running command keeps its name.
    void startTransaction() override;
    void endTransaction() override;
    void abortTransaction() override;

    // Sets the mode on this database and then on every database that its
    // external references reach (PropagateMultiThreadedMode).
    void setMultiThreadedMode(OdDb::MultiThreadedMode mode) override;
    // Replays the program's records (class OdDbDatabase, id 4096 or more)
    // through the setter that wrote them, which records the value it
    // replaces in its turn; the command marker and the records of in-place
    // editing are written back with their direction turned. Every other
    // record goes to the drawing kit's database, the filer back at the id.
    // The records of the read-only quasi variables, id 4096 and ids above
    // kUndoLastProgramId are dropped. A record whose value is refused, or
    // whose document, edit stack or edit is gone, is reported and skipped;
    // the records after it still replay. The last command name is emptied
    // by every call.
    void applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* cls) override;

    // The program database that lives at the address, or null when none
    // does (the address is only compared, never followed).
    static CKrDatabaseImpl* FindLiveDatabase(const void* address);

private:
    // The private heap comes first, so that it is made before and
    // destroyed after everything that allocates from it.
    CKrPrivateHeapResource m_heap;
    OdTimeStamp m_userTimerStart;
    mutable OdTimeStamp m_userTimerElapsed;
    // When the editing time last stored in the header stopped counting.
    OdTimeStamp m_editingStart;
    std::set<OdDbObjectId> m_markedIds;
    OdReactorList<CKrDatabaseReactor> m_headerReactors;

public:
    // --- the variable objects ------------------------------------------------
    // The accessors above are the way to the values; the measurement
    // defaults and the value bodies reach the objects directly.

#define KR_DB_QUASI_MEMBER(NAME, ID, TYPE, ...) OdStaticRxObject<CKrQuasiVariable<ID, TYPE>> m_##NAME;
#define KR_DB_PLAIN_MEMBER(NAME, ID, TYPE, ...) OdStaticRxObject<CKrVariable<ID, TYPE>> m_##NAME;
    KR_DATABASE_QUASI_VARIABLES(KR_DB_QUASI_MEMBER)
    KR_DATABASE_PLAIN_VARIABLES(KR_DB_PLAIN_MEMBER)
#undef KR_DB_QUASI_MEMBER
#undef KR_DB_PLAIN_MEMBER

private:
    enum class GetKind
    {
        Sdk,
        Member,
        Body
    };
    enum class SetKind
    {
        Sdk,
        Set,
        Body,
        Quiet
    };
    template <GetKind Kind, class V>
    typename V::ValueType getVariable(const V& variable) const;
    template <SetKind Kind, class V>
    bool setVariable(V& variable, typename V::ValueType value, bool valid, const CKrString& name,
                     KrHeaderSysVarNotification willChange, KrHeaderSysVarNotification changed);
    // The command marker: tells the command line which command is undone
    // or redone and writes the marker back turned.
    void ReplayCommandMarker(OdDbDwgFiler* filer);
    // A host variable's record through the host services; false for an id
    // that is no host variable's.
    bool ReplayHostVariable(OdInt16 id, OdDbDwgFiler* filer);
    // The records of in-place reference and block editing
    // (KrInPlaceEditUndo.cpp).
    void ReplayInPlaceEdit(OdInt16 id, OdDbDwgFiler* filer);
    void ReplayRefEditState(OdDbDwgFiler* filer);
    void ReplayRefEditObjects(OdDbDwgFiler* filer);
    void ReplayRefEditTranslation(OdDbDwgFiler* filer);
    void ReplayXrefObjectFlags(OdDbDwgFiler* filer);
    void ReplayBlockEditorState(OdDbDwgFiler* filer);
    // Replays the record of a drawing variable or header date; false for
    // another id.
    bool ReplayValueRecord(OdInt16 id, OdDbDwgFiler* filer);
    // The same for the header values of the kit that the program sets.
    bool ReplayHeaderValueRecord(OdInt16 id, OdDbDwgFiler* filer);
    void setCoordinateSystem(bool paperSpace, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                             const OdGeVector3d& yAxis);
    template <class V>
    bool setThroughSdk(V& variable, typename V::ValueType value, bool valid, const CKrString& name,
                       KrHeaderSysVarNotification willChange, KrHeaderSysVarNotification changed);

    bool m_titled = true;
    CKrString m_lastSaveFailure;
    std::unique_ptr<OdStaticRxObject<CKrUnitsFormatter>> m_unitsFormatter;
    std::shared_ptr<CKrFileData> m_fileData;
    CKrString m_commandName;
    std::unique_ptr<CKrGsModel> m_gsModel;
    std::unique_ptr<CKrRecentlyErased> m_recentlyErased;
    std::unique_ptr<CKrDatabaseHistoryImpl> m_history;
    std::unique_ptr<CKrCloudReactor> m_cloudReactor;
};

using CKrDatabaseImplPtr = OdSmartPtr<CKrDatabaseImpl>;

// Gives the mode to every database reachable from `database` through its
// external references, each once: a program database through the kit's own
// setMultiThreadedMode and then onwards from it, any other database through
// its own setMultiThreadedMode. `handled` holds the databases done (the
// starting one is not put in); references that lead back end there.
void PropagateMultiThreadedMode(OdDbDatabase* database, OdDb::MultiThreadedMode mode,
                                std::unordered_set<OdDbDatabase*>& handled);

// Before a header date that the kit keeps is replaced: the database's write
// check and, while undo is recorded, the record [class OdDbDatabase, id,
// old date]. Without an undo filer nothing is written.
void RecordHeaderDateUndo(OdDbDatabase* database, const OdTimeStamp& oldDate, OdInt16 id);

// The header events of the kit's own database reactors ("UCSNAME" around a
// change of a coordinate system): nothing while the database's
// notifications are off.
void FireSdkHeaderSysVarWillChange(OdDbDatabase* database, const OdString& name);
void FireSdkHeaderSysVarChanged(OdDbDatabase* database, const OdString& name);

class CKrDocument;
// The open document whose database this is, or null (also without system
// services or a document manager).
CKrDocument* KrFindDocumentOfDatabase(const OdDbDatabase* database);
// Runs `operation` for the database: when a document holds it, on the GUI
// thread through the kernel's task runner (waiting until it has run);
// without a document, or when the GUI thread takes no more work, on the
// calling thread. Exceptions of the operation pass to the caller.
void KrExecuteForDocument(const OdDbDatabase* database, const std::function<void()>& operation);

// The database of the active document, or null: the document manager's
// answer, or that of `query` once one is set (tests; an empty function
// goes back to the document manager).
const OdDbDatabase* KrActiveDocumentDatabase();
void KrSetActiveDocumentDatabaseQuery(std::function<const OdDbDatabase*()> query);

// The global name of the command running in the active document (its
// innermost command token), or empty: the document manager's answer, or
// that of `query` once one is set (tests).
CKrString KrRunningCommandName();
void KrSetRunningCommandNameQuery(std::function<CKrString()> query);

// After point input in the document of `database`: while a command of the
// program runs there (the innermost command token is neither a LISP
// expression nor an add-in's command), the point becomes LASTPOINT quietly
// (no events, no undo record). Nothing changes without a document, a
// command, or for another database class. Always true.
bool UpdateLastPoint(OdDbDatabase* database, const OdGePoint3d& point);
// The innermost command token of the document of a database, or null: the
// document manager's answer, or that of `query` once one is set (tests).
const CKrCommandToken* KrTopCommandToken(const OdDbDatabase* database);
void KrSetTopCommandTokenQuery(std::function<const CKrCommandToken*(const OdDbDatabase*)> query);

// Whether a command name is a zoom or pan command (INTELLIZOOM,
// INTELLI3DMOUSE, PAN), an automatic zoom (the first two) or a layer dialog
// command (LAYER, LAYERDIALOG, LAYERPALETTE). Exact names: letter case, a
// leading "'", "_" or "-" and a leading "." do not count.
bool IsZoomPanCommandName(const CKrString& name);
bool IsIntelliZoomCommandName(const CKrString& name);
bool IsLayerCommandName(const CKrString& name);
