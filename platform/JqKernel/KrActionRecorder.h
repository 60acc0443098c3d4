#pragma once
// The kernel's face of a document's action recorder: while it records, the
// command processor hands it the input it takes for the document (command
// names and answers to prompts), never input marked secret.
#include "KrString.h"
#include "KrVariableSources.h"
#include "OdGe.h"
#include <QStringList>
#include <vector>

// One value of a custom action record.
struct CKrCustomActionData
{
    CKrString value;
};

class CKrActionRecorder : public CKrActionRecorderState
{
public:
    virtual void StartRecording() = 0;
    virtual void StopRecording() = 0;
    // One input of the document, while recording; nothing otherwise.
    virtual void RecordInput(const CKrString& text) = 0;
    // What the recording holds so far, oldest first.
    virtual QStringList GetRecordedInput() const = 0;
    // Whether the recording was started with its switch on (only then do
    // dialogs add their custom actions).
    virtual bool GetStartSwitch() const { return IsRecording(); }
    // Appends a custom action of that kind (13: a sheet renamed, old and
    // new name) to the records, while recording.
    virtual void AddCustomAction(int /*kind*/, const std::vector<CKrCustomActionData>& /*data*/) {}

    // How a point or keyword request of the recorded interaction ended:
    // its result code, the keyword it answered (for -5005) and the point
    // (for 5100). A recorder without interaction records keeps nothing.
    virtual void RecordInputResult(int /*code*/, const CKrString& /*keyword*/, const OdGePoint3d& /*point*/) {}
};
