/*
 * Gives the user-input interface bodies that return at once, so code under test passes its prompts
 * without blocking. The one piece of state is the last keyword: SetLastKeyword stores it and
 * GetLastKeyword hands it back. Text, trackers and reactors given to the other methods are
 * dropped, so a call affects a later one only through that keyword.
 */
#pragma once
// A user-input service for tests that asks nothing: every request answers
// nothing, every prompt formats to empty text and no request is pending. A
// case overrides the operations it looks at.
#include "KrUserIO.h"

class CKrUserIOStub : public CKrUserIO
{
public:
    OdResBufPtr GetString(const CKrString&) override { return {}; }
    OdResBufPtr GetPoint(const CKrString&) override { return {}; }
    // Returns without waiting, so a caller that loops until it gets a result would not end; such a
    // case needs its own override.
    OdResBufPtr WaitForInput(const CKrString&, bool, bool) override { return {}; }
    void Write(const CKrString&) override {}
    // The result parameter is left untouched: the caller finds in it what it held before the call.
    // WaitForEditorInput treats its command expression the same way.
    void GetRawInput(bool, bool, CKrTracker*, OdResBufPtr&, const CKrTrackerList*) override {}
    void WaitForEditorInput(bool, bool, CKrNoteEditorTracker*, CKrCommandExpression&, const CKrTrackerList*) override {}
    void InitGet(std::uint32_t) override {}
    void InitGet(std::uint32_t, const CKrKeywordArray&) override {}
    void InitGet(std::uint32_t, const std::vector<CKrString>&, const std::vector<CKrString>&) override {}
    CKrString SetKeywordListNote(const CKrString&) override { return {}; }
    // Empty even after SetPromptText, which keeps nothing.
    CKrString GetPromptText() const override { return {}; }
    void SetPromptText(const CKrString&, bool) override {}
    // Answers a reference to the member, not a copy: a later SetLastKeyword changes the text seen
    // through it, and it must not outlive the stub.
    const CKrString& GetLastKeyword() const override { return keyword; }
    void SetLastKeyword(const CKrString& text) override { keyword = text; }
    CKrString FormatPromptWithDefaultText(const CKrString&, const CKrString&) override { return {}; }
    CKrString FormatPrompt(const CKrString&) override { return {}; }
    CKrString FormatPointPrompt(const CKrString&, const OdGePoint3d*) override { return {}; }
    CKrString Format2dPointPrompt(const CKrString&, const OdGePoint2d*) override { return {}; }
    CKrString FormatTextPromptWithHint(const CKrString&, const CKrString*, const CKrString&) override { return {}; }
    CKrString FormatTextPrompt(const CKrString&, const CKrString*) override { return {}; }
    CKrString FormatDistancePrompt(const CKrString&, const double*) override { return {}; }
    CKrString FormatRealPrompt(const CKrString&, const double*) override { return {}; }
    CKrString FormatAnglePrompt(const CKrString&, const double*, bool) override { return {}; }
    CKrString FormatIntegerPromptWithHint(const CKrString&, const int*, const CKrString&) override { return {}; }
    CKrString FormatIntegerPrompt(const CKrString&, const int*) override { return {}; }
    CKrString FormatConfirmPrompt(const CKrString&, const CKrString*) override { return {}; }
    CKrString FormatOptionPrompt(const CKrString*, const CKrString*) override { return {}; }
    CKrString FormatApiPrompt(const CKrString&) override { return {}; }
    std::uint32_t GetInputFlags() const override { return 0; }
    CKrInputContext* GetCurrentInputContext() const override { return nullptr; }
    bool IsPending() const override { return false; }
    bool IsWaiting() const override { return false; }
    void SetTextEditorTracker(CKrNoteEditorTracker*) override {}
    CKrNoteEditorTracker* GetTextEditorTracker() const override { return nullptr; }
    void FireBeginQuiescentState() override {}
    void FireEndQuiescentState() override {}
    void AddInputContextReactor(CKrInputContextReactor*) override {}
    void RemoveInputContextReactor(CKrInputContextReactor*) override {}

    // Empty until the first SetLastKeyword; public, so a test can also read or set it directly.
    CKrString keyword;
};
