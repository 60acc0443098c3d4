#pragma once
// The kernel's face of a document's action recorder. While it records, it
// turns the commands that run in the document, the prompts inside them and
// their answers, object selections, property edits and the changes they
// leave in the drawing into action records; stopping hands over the
// top-level records. While a macro plays, it carries the playing flag.
#include "KrActionRecords.h"
#include "KrPropertyBase.h"
#include "KrVariableSources.h"
#include "OdGe.h"
#include <vector>

class CKrSelectionSet;
class CKrUserIO;
class OdRxObject;

// A command flag (OdEdCommand::flags): the recorder keeps no record of the
// command, nor of the prompts answered inside it.
constexpr OdInt32 kKrNoActionRecording = 0x1000;

class CKrActionRecorder : public CKrActionRecorderState
{
public:
    // Starts recording; recordChanges says whether drawing changes (objects,
    // system variables) are recorded too. The mode is the caller's and is
    // only handed back by GetRecordingMode.
    virtual void StartRecording(bool recordChanges, int mode) = 0;
    // Stops recording: the out list is emptied and gets the top-level
    // records, in the order they ended; the recorder keeps none of them.
    virtual void StopRecording(CKrActionRecordArray& records) = 0;
    virtual int GetRecordingMode() const = 0;
    // Recording stays on while paused, but nothing is recorded.
    virtual void PauseRecording() = 0;
    virtual void ResumeRecording() = 0;
    // The record-changes flag, read through the pointer.
    virtual const bool* GetRecordChangesFlag() const = 0;
    // A property set outside a command (the object may be null).
    virtual void RecordPropertyChange(OdRxObject* object, const CKrPropertyDescription& property,
                                      const CKrVariant& value, const CKrVariant& tag) = 0;
    // One step of the selection running from that source: its method (0 a
    // pick by point, 1 "_BOX" ... 12 "_REMOVE") and the points given in it.
    virtual void AddSelectionStep(const CKrSelectionSet* source, int method, const OdArray<OdGePoint3d>& points,
                                  const void* unused = nullptr) = 0;
    // A layer change outside a command, recorded as a "_-LAYER" command
    // with the option and its value, closed by EndLayerCommand.
    virtual void RecordLayerOption(const CKrString& value, const CKrString& option) = 0;
    virtual void EndLayerCommand() = 0;
    // A custom action of a module (13: a layout renamed, with the old and
    // the new name; 17: an object erased, with its handle and its class).
    // Callers add theirs only while IsRecording and the record-changes flag
    // are set.
    virtual void AddCustomAction(int kind, const std::vector<CKrCustomActionData>& data) = 0;
    virtual void SetRecordObjectEvents(bool on) = 0;
    virtual void SetRecordObjectAdditions(bool on) = 0;
    // Makes an answer one that the user gives when the macro plays: the
    // answer of the prompt that waits now (a request made at a prompt), else
    // the last answer recorded. Which one it marked; none when nothing is
    // recorded or no answer can be marked.
    enum class UserInputMark
    {
        kNone,
        kWaitingPrompt,
        kLastAnswer,
    };
    virtual UserInputMark RequestUserInput() = 0;

    // --- what the user-input service and playback tell the recorder ---------
    // The end of a point-style input while recording: its result code (a
    // keyword typed at a selection prompt becomes a step or the selection's
    // keyword result), with the service that read it and the point.
    virtual void RecordInputResult(int status, CKrUserIO* io, const OdGePoint3d& point) = 0;
    // The end of an input wait while recording: the result-buffer type of
    // the input (5005 for typed text and for Enter).
    virtual void SetLastInputType(int type) = 0;
    // The user cancelled a wait while a macro played: playing ends, and the
    // input still queued for the document is posted to run afterwards.
    virtual void OnPlaybackCancelled() = 0;
    virtual void SetPlayingFlag() = 0;
    virtual void ClearPlayingFlag() = 0;
};
