/*
 * Gives tests a concrete recorder whose overrides have next to no effect, so a test derives from
 * it and overrides just the calls it watches. It reports neither recording nor playing, whatever
 * was called before, because starting, pausing and setting the playing flag change no state.
 */
#pragma once
// An action recorder for tests: it records and plays nothing; tests override
// what they watch.
#include "KrActionRecorder.h"

class CKrActionRecorderStub : public CKrActionRecorder
{
public:
    bool IsRecording() const override { return false; }
    bool IsPlaying() const override { return false; }
    void StartRecording(bool, int) override {}
    // Empties the caller's list even though nothing was recorded, which keeps the interface's
    // promise that old contents do not survive a stop.
    void StopRecording(CKrActionRecordArray& records) override { records.clear(); }
    int GetRecordingMode() const override { return 0; }
    void PauseRecording() override {}
    void ResumeRecording() override {}
    // Points into the stub itself, so the pointer is never null but is valid just as long as the
    // stub lives.
    const bool* GetRecordChangesFlag() const override { return &m_recordChanges; }
    void RecordPropertyChange(OdRxObject*, const CKrPropertyDescription&, const CKrVariant&, const CKrVariant&) override {}
    void AddSelectionStep(const CKrSelectionSet*, int, const OdArray<OdGePoint3d>&, const void*) override {}
    void RecordLayerOption(const CKrString&, const CKrString&) override {}
    void EndLayerCommand() override {}
    void AddCustomAction(int, const std::vector<CKrCustomActionData>&) override {}
    void SetRecordObjectEvents(bool) override {}
    void SetRecordObjectAdditions(bool) override {}
    UserInputMark RequestUserInput() override { return UserInputMark::kNone; }
    void RecordInputResult(int, CKrUserIO*, const OdGePoint3d&) override {}
    void SetLastInputType(int) override {}
    void OnPlaybackCancelled() override {}
    void SetPlayingFlag() override {}
    void ClearPlayingFlag() override {}

private:
    bool m_recordChanges = false;
};
