#pragma once
// A document's action recorder. While it records (and is not paused) it
// hears the document's prompts, the command stack, the editor, the
// document's drawing and the document manager, and turns them into action
// records: each command with the prompts, selections and nested commands
// answered inside it, drawing changes (objects added, modified and erased,
// system variables) and property edits made outside commands.
//
// Records wait on three stacks (commands, prompts, selections) from their
// begin to their end, and then go to the innermost pending command's
// children, or to the top-level list when no command is pending. Only the
// active document records: deactivating the document pauses the recorder,
// activating it resumes.
#include "KrActionRecordsImpl.h"
#include "KrActionRecorder.h"
#include "KrActionRecorderTracker.h"
#include "KrDatabaseReactor.h"
#include "KrDocumentManager.h"
#include "KrEditor.h"
#include "KrUserIO.h"
#include "OdEdCommandStack.h"
#include <map>
#include <set>

class CKrActionRecorderImpl : public CKrActionRecorder,
                              public CKrInputContextReactor,
                              public CKrEditorReactor,
                              public OdEdCommandStackReactor,
                              public CKrDatabaseReactor,
                              public CKrDocumentManagerReactor
{
public:
    explicit CKrActionRecorderImpl(CKrDocument* document = nullptr) : m_document(document) {}
    ~CKrActionRecorderImpl() override;
    CKrActionRecorderImpl(const CKrActionRecorderImpl&) = delete;
    CKrActionRecorderImpl& operator=(const CKrActionRecorderImpl&) = delete;

    // Held by its document: references do not count.
    void addRef() override {}
    void release() override {}

    void SetDocument(CKrDocument* document) { m_document = document; }
    CKrDocument* GetDocument() const { return m_document; }

    // --- CKrActionRecorder --------------------------------------------------------
    bool IsRecording() const override { return m_recording; }
    bool IsPlaying() const override { return m_playing; }
    void StartRecording(bool recordChanges, int mode) override;
    void StopRecording(CKrActionRecordArray& records) override;
    int GetRecordingMode() const override { return m_mode; }
    void PauseRecording() override;
    void ResumeRecording() override;
    const bool* GetRecordChangesFlag() const override { return &m_recordChanges; }
    void RecordPropertyChange(OdRxObject* object, const CKrPropertyDescription& property, const CKrVariant& value,
                              const CKrVariant& tag) override;
    void AddSelectionStep(const CKrSelectionSet* source, int method, const OdArray<OdGePoint3d>& points,
                          const void* unused = nullptr) override;
    void RecordLayerOption(const CKrString& value, const CKrString& option) override;
    void EndLayerCommand() override;
    void AddCustomAction(int kind, const std::vector<CKrCustomActionData>& data) override;
    void SetRecordObjectEvents(bool on) override { m_recordObjectEvents = on; }
    void SetRecordObjectAdditions(bool on) override { m_recordObjectAdditions = on; }
    // Only while recording and not paused; an object selection that waits
    // is not asked (nothing is marked).
    UserInputMark RequestUserInput() override;
    void RecordInputResult(int status, CKrUserIO* io, const OdGePoint3d& point) override;
    void SetLastInputType(int type) override { m_lastInputType = type; }
    void OnPlaybackCancelled() override;
    void SetPlayingFlag() override { m_playing = true; }
    void ClearPlayingFlag() override { m_playing = false; }

    // --- prompts -------------------------------------------------------------------
    void BeginGetPoint(CKrUserIO*) override { BeginInteraction(kKrPromptPoint); }
    void EndGetPoint(int result, CKrUserIO* io, const OdGePoint3d& point) override;
    void BeginGetAngle(CKrUserIO*) override { BeginInteraction(kKrPromptAngle); }
    void EndGetAngle(int result, CKrUserIO* io, double value) override;
    void BeginGetDistance(CKrUserIO*) override { BeginInteraction(kKrPromptDistance); }
    void EndGetDistance(int result, CKrUserIO* io, double value) override;
    void BeginGetOrientation(CKrUserIO*) override { BeginInteraction(kKrPromptOrientation); }
    void EndGetOrientation(int result, CKrUserIO* io, double value) override;
    void BeginGetCorner(CKrUserIO*) override { BeginInteraction(kKrPromptCorner); }
    void EndGetCorner(int result, CKrUserIO* io, const OdGePoint3d& point) override;
    void BeginGetScaleFactor(CKrUserIO*) override { BeginInteraction(kKrPromptScaleFactor); }
    void EndGetScaleFactor(int result, CKrUserIO* io, double value) override;
    void BeginGetString(CKrUserIO*) override { BeginInteraction(kKrPromptString); }
    void EndGetString(int result, CKrUserIO* io, const CKrString& text) override;
    void BeginGetKeyword(CKrUserIO*) override { BeginInteraction(kKrPromptKeyword); }
    void EndGetKeyword(int result, CKrUserIO* io, const CKrString& keyword) override;
    void BeginGetInteger(const int*, CKrUserIO*) override { BeginInteraction(kKrPromptInteger); }
    void EndGetInteger(int result, CKrUserIO* io, int value) override;
    void BeginGetColor(CKrUserIO*) override { BeginInteraction(kKrPromptColor); }
    void EndGetColor(int result, CKrUserIO* io, const OdCmEntityColor& color) override;
    void BeginGetReal(CKrUserIO*) override { BeginInteraction(kKrPromptReal); }
    void EndGetReal(int result, CKrUserIO* io, double value) override;
    void BeginEntsel(CKrUserIO* io) override { BeginSelection(0, io); }
    void EndEntsel(int, CKrUserIO*, const OdDbObjectId&, const OdGePoint3d&) override { EndSelection(); }
    void BeginNentsel(CKrUserIO* io) override { BeginSelection(1, io); }
    void EndNentsel(int, CKrUserIO*, const std::vector<OdDbObjectId>&, const OdGePoint3d&) override { EndSelection(); }
    void BeginSSGet(CKrUserIO* io) override { BeginSelection(2, io); }
    void EndSSGet(int, CKrUserIO*, const std::vector<OdDbObjectId>&) override { EndSelection(); }

    // --- commands ------------------------------------------------------------------
    void commandWillStart(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandCancelled(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandFailed(OdEdCommand* command, OdEdCommandContext* context) override;

    // --- editor and drawing --------------------------------------------------------
    void modelessOperationWillStart(const OdString& context) override;
    void modelessOperationEnded(const OdString& context) override;
    void sysVarChanged(OdDbDatabase* database, const OdString& name) override;
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;
    void objectAppended(const OdDbDatabase* database, const OdDbObject* object) override;
    void objectOpenedForModify(const OdDbDatabase* database, const OdDbObject* object) override;
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;
    void objectErased(const OdDbDatabase* database, const OdDbObject* object, bool erased) override;

    // --- documents -----------------------------------------------------------------
    void DocumentToBeDeactivated(CKrDocument* document) override;
    void DocumentActivated(CKrDocument* document) override;

    // The 76 variables whose changes count whatever drawing reports them.
    static bool IsRecordedSysVar(const OdString& name);
    struct ModelessProperty
    {
        QString command;
        QString variable;
        QString option; // empty with nothing selected
        int mode = 6;
    };
    // The command, variable, option and prompt mode of a property word of
    // the property controls; false for another word.
    static bool MapModelessProperty(const QString& word, bool objectsSelected, ModelessProperty& property);
    // The value a property edit leaves: the variable's with nothing
    // selected, else the first selected object's; null when there is none.
    OdResBufPtr GetCurrentPropertyValue(const QString& name) const;

    const CKrActionRecordArray& GetRecords() const { return m_records; }

private:
    void AddFaces();
    void RemoveFaces();
    void AddRecord(const CKrActionRecordPtr& record);
    void ClearPending();
    void BeginInteraction(int mode);
    void EndInteraction(int status, CKrUserIO* io, const OdResBufPtr& value);
    void BeginSelection(int mode, CKrUserIO* io);
    void EndSelection();
    void EndCommand(bool keep, OdEdCommand* command);
    void RecordSysVar(OdDbDatabase* database, const OdString& name);
    bool IsOwnDatabase(const OdDbDatabase* database) const;
    bool SelectionEmpty() const;
    CKrUserIO* UserIO() const;
    OdDbDatabase* Database() const;

    bool m_recording = false;
    bool m_playing = false;
    bool m_recordChanges = true;
    int m_mode = 0;
    CKrDocument* m_document = nullptr;
    CKrActionRecorderTracker m_tracker;
    CKrActionRecordArray m_records;
    std::vector<OdSmartPtr<CKrUserCommandImpl>> m_pendingCommands;
    std::vector<OdSmartPtr<CKrUserInteractionImpl>> m_pendingInteractions;
    std::vector<OdSmartPtr<CKrUserSelectionImpl>> m_pendingSelections;
    int m_lastInputType = kRtNorm;
    bool m_recordObjectEvents = true;
    bool m_recordObjectAdditions = true;
    // The faces are registered (recording and not paused).
    bool m_facesAdded = false;
    // The document manager it follows while recording.
    CKrDocumentManagerMembership m_managerMembership{this};
    // The objects between their opening for a change and its end, by handle.
    std::map<OdUInt64, CKrObjectAttachmentPtr> m_attachments;
    // The objects appended while recording: their writes are no modifications.
    std::set<OdUInt64> m_appended;
};
