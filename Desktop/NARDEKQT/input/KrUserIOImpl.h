#pragma once
// The user-input service of a document: commands ask it for input, and it
// waits in a modal event loop until a point is picked, queued input answers
// or the wait is cancelled.
#include "KrCommandExpression.h"
#include "KrInputPointManager.h"
#include "KrKeywordTable.h"
#include "KrPointUserIO.h"
#include "KrSelectionUserIO.h"
#include "KrTypedUserIO.h"
#include "KrUserIO.h"
#include "KrNoteEditorManager.h"
#include "OdDbEntities.h"
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CKrExpressionParser;
struct hvt_resbufW;

// The C interface's input tracker: it follows the cursor while tracked
// input waits and marks what it saw: a drag (a move with the first button
// held) and a key typed over the view.
class CKrHvtInputTracker : public CKrTracker
{
public:
    explicit CKrHvtInputTracker(int flags) : m_flags(flags) {}
    const char* GetName() const override { return "CKrHvtInputTracker"; }
    bool DoAction(CKrHitTestInfo& info) override;
    int GetFlags() const { return m_flags; }
    bool IsDragged() const { return m_dragged; }
    // A key typed over the document's view while the input waits (the
    // service's key watch tells it).
    void KeySeen(const CKrString& text)
    {
        m_keyed = true;
        m_keyText = text;
    }
    bool IsKeyed() const { return m_keyed; }
    const CKrString& GetKeyText() const { return m_keyText; }

private:
    int m_flags;
    bool m_dragged = false;
    bool m_keyed = false;
    CKrString m_keyText;
};

// The graphic read's tracker: it classifies the event that ends the read
// (result kind 1 the first button, 2 the second, 0 a move or anything else)
// and remembers a key typed over the view. It is armed until it has seen
// one such event; one graphic read's tracker exists at a time.
class CKrHvtGrReadTracker : public CKrTracker
{
public:
    CKrHvtGrReadTracker(int flags, int tracking, const int* cursorType);
    ~CKrHvtGrReadTracker() override;
    CKrHvtGrReadTracker(const CKrHvtGrReadTracker&) = delete;
    CKrHvtGrReadTracker& operator=(const CKrHvtGrReadTracker&) = delete;
    const char* GetName() const override { return "CKrHvtGrReadTracker"; }
    bool DoAction(CKrHitTestInfo& info) override;
    // A key typed over the document's view while the read waits (the
    // service's key watch tells it); only an armed tracker takes it.
    void KeySeen(const CKrString& text);
    bool IsArmed() const { return m_armed; }
    // The tracker of the graphic read that waits, or null.
    static CKrHvtGrReadTracker* Current();
    int GetResultKind() const { return m_resultKind; }
    int GetCursorType() const { return m_cursorType; }
    bool IsKeySeen() const { return m_keySeen; }
    const CKrString& GetKeyText() const { return m_keyText; }

private:
    int m_flags;
    int m_tracking;
    int m_cursorType = 0;
    // The dynamic-input tooltip's visibility before the read.
    bool m_savedDynamicVisibility = true;
    int m_resultKind = 0;
    // The point the last movement answered with (none yet: every first
    // movement answers).
    OdGePoint3d m_lastPoint{1.0e308, 1.0e308, 1.0e308};
    bool m_keySeen = false;
    CKrString m_keyText;
    bool m_armed = true;
    CKrHvtGrReadTracker* m_outer = nullptr;
};

class CKrSelectionSet;
class CKrSystemServices;
class CKrUserImageTracker;
class CKrUnitsFormatter;
class CKrInputPointManager;
class CKrEdInputTracker;
class OdGePlane;

class CKrUserIOImpl : public CKrUserIO, public CKrSelectionUserIO, public CKrPointUserIO, public CKrTypedUserIO
{
public:
    explicit CKrUserIOImpl(CKrDocument* document);
    ~CKrUserIOImpl() override;

    void InitGet(std::uint32_t flags) override;
    void InitGet(std::uint32_t flags, const CKrKeywordArray& keywords) override;
    void InitGet(std::uint32_t flags, const std::vector<CKrString>& globals,
                 const std::vector<CKrString>& locals) override;
    CKrString SetKeywordListNote(const CKrString& note) override { return std::exchange(m_keywordListNote, note); }
    CKrString GetPromptText() const override { return m_promptText; }
    void SetPromptText(const CKrString& text, bool print) override;
    const CKrString& GetLastKeyword() const override { return m_lastInput; }
    void SetLastKeyword(const CKrString& text) override { m_lastInput = text; }
    CKrString GetRawInputText() const override { return m_rawInput; }
    bool IsLastAnswerSecret() const override { return m_secretAnswer; }
    void GetCurrentKeywordLists(std::vector<CKrString>& local, std::vector<CKrString>& global) const override;
    int MatchCurrentKeywords(const CKrString& text, CKrString& matched) const override;
    // KrPromptKeywords.cpp.
    std::vector<std::pair<CKrString, CKrString>> GetPromptOptions(bool fallBack) const override;
    // The keywords a prompt being built shows: those InitGet set for the
    // next request, else the innermost request's.
    const CKrKeywordTable& GetPromptKeywords();

    CKrString FormatPromptWithDefaultText(const CKrString& message, const CKrString& defaultText) override;
    CKrString FormatPrompt(const CKrString& message) override;
    CKrString FormatPointPrompt(const CKrString& message, const OdGePoint3d* defaultPoint) override;
    CKrString Format2dPointPrompt(const CKrString& message, const OdGePoint2d* defaultPoint) override;
    CKrString FormatTextPromptWithHint(const CKrString& message, const CKrString* defaultText,
                                       const CKrString& hint) override;
    CKrString FormatTextPrompt(const CKrString& message, const CKrString* defaultText) override;
    CKrString FormatDistancePrompt(const CKrString& message, const double* defaultValue) override;
    CKrString FormatRealPrompt(const CKrString& message, const double* defaultValue) override;
    CKrString FormatAnglePrompt(const CKrString& message, const double* defaultValue, bool flag) override;
    CKrString FormatIntegerPromptWithHint(const CKrString& message, const int* defaultValue,
                                          const CKrString& hint) override;
    CKrString FormatIntegerPrompt(const CKrString& message, const int* defaultValue) override;
    CKrString FormatConfirmPrompt(const CKrString& question, const CKrString* defaultAnswer) override;
    CKrString FormatOptionPrompt(const CKrString* defaultText, const CKrString* message) override;
    CKrString FormatApiPrompt(const CKrString& message) override;
    // A text and a keyword as the default.
    CKrString FormatStringPrompt(const CKrString& message, const CKrString& defaultText) override;
    CKrString FormatKeywordPrompt(const CKrString& defaultKeyword, const CKrString& message) override;
    // The message a numeric request shows for a value its input flags
    // refuse (kinds 0 to 4) or a point outside the drawing limits (5, 6).
    CKrString GetValueCheckMessage(int kind) const;
    static CKrString ValueCheckMessage(int kind, std::uint32_t flags, bool limitsChecked);
    std::uint32_t GetInputFlags() const override;
    CKrInputContext* GetCurrentInputContext() const override;
    bool IsPending() const override { return !m_requests.empty() || m_rawPending; }
    bool IsWaiting() const override;
    bool IsAnswerPrivate() const override { return m_answerPrivate; }

    OdResBufPtr WaitForInput(const CKrString& prompt, bool pickOnPress, bool pickOnRelease) override;
    OdResBufPtr GetString(const CKrString& prompt) override;
    OdResBufPtr GetPoint(const CKrString& prompt) override;
    OdResBufPtr GetCorner(const CKrString& prompt, const OdGePoint3d& firstCorner) override;
    // A text answer in result: 5100 for a text (an empty answer gives the
    // default when there is one), -5005 for a keyword of the request (its
    // global keyword) or an empty answer without default, -5002, -5001 or
    // 5027 as they come. Blanks end the answer unless allowSpaces; an
    // answer in double quotes loses them. Other answers are refused with
    // "Invalid string value." and asked again.
    // A real number in result: 5100 with the value (an empty answer gives
    // the default), -5005 for a keyword or an empty answer the flags allow,
    // -5002, -5001 or 5027 as they come. Values the input flags (0x02 zero,
    // 0x04 negative) or the range refuse, and answers that are no number,
    // are refused with a message (invalidMessage when given) and asked
    // again.
    int GetDouble(const CKrString& prompt, const double* defaultValue, double* result,
                  const CKrRange<double>* range = nullptr, CKrTracker* tracker = nullptr,
                  const CKrString& invalidMessage = CKrString(), const CKrTrackerList* trackers = nullptr) override;
    // A question as a message box (showBox; the answer's keyword, such as
    // "_YES", becomes the last input text) or as keywords of the button set
    // (type & 0xF) on the command line. -5005 for an answer, -5002 for
    // Cancel. A box asked from another thread is shown on the GUI thread;
    // when that cannot be done the answer is -5002, never an unseen OK.
    int MessageBoxPrompt(bool showBox, const CKrString& message, const CKrString& caption, unsigned type);
    int GetString(bool allowSpaces, const CKrString& prompt, const CKrString& defaultText, CKrString* result,
                  CKrTracker* tracker = nullptr, const CKrTrackerList* trackers = nullptr) override;
    // KrUserIOScaleFactor.cpp.
    int ParseScaleFactor(double* result, const CKrString& text, OdGsView* view) override;
    // --- File names (KrUserIOFileNameInput.cpp) -----------------------------
    int GetFileName(bool* dialog, const CKrString& prompt, const CKrString& defaultName,
                    const CKrFileNameDialog& dialogArgs, CKrString* fileName) override;
    int GetFileNames(bool* dialog, const CKrString& prompt, const CKrString& defaultName,
                     const CKrFileNameDialog& dialogArgs, std::vector<CKrString>* fileNames) override;
    // --- The C interface (KrUserIOTrackedInput.cpp) --------------------------
    // The C interface's graphic read: one raw event without a prompt
    // (request kind 15). A key the tracker saw gives type 2 and its
    // character code (5003; 0 for an empty text), other typed text type 2
    // and the text (5005, a string of the caller's in the C interface's
    // memory, freed with its FreeStringW); typed or picked coordinates give type 3, 25 or 5
    // (first button, second button, else) and the point in user
    // coordinates (5009). A point outside the limits is refused and the
    // read waits again. 5100, -5002 or -5001; a null buffer sets ERRNO 81
    // and answers -5001. With trackFlags 0x4 *type gives the cursor kind.
    int GrRead(int trackFlags, int* type, hvt_resbufW* result, int tracking) override;
    // One answer while the C interface's input tracker follows the cursor,
    // as a new list of the C interface (free it with the interface's ReleaseResBufChainW) whose
    // first element, a 16-bit integer, says what it is: 0 error, 1 cancel,
    // 2 a number (then a pick answers with it), 4 a point (world and user
    // coordinates), 8 text or a keyword answer, 32 key text, 512 a keyword
    // of the request typed. Null, with ERRNO 122, for no list; ERRNO 81 when
    // the list cannot be made; 0 otherwise.
    hvt_resbufW* GetTrackedInput(const CKrString& prompt, int trackerFlags) override;
    // The C interface's image: an image tracker of the document, added to
    // its input point manager after the other trackers and registered with
    // the document manager, owned here until removed (or until the service
    // goes).
    CKrUserImageTracker* InstallUserImage(const OdGePoint3d& first, const OdGePoint3d& second,
                                          KrUserImageCallback callback, void* data) override;
    bool RemoveUserImage(CKrUserImageTracker* image) override;
    int GetUserImageCount() const { return int(m_userImages.size()); }
    // Through the innermost request's keyword table.
    bool KeywordToLocal(const CKrString& global, CKrString& local) const override;
    void FireBeginGetColor() override;
    void FireEndGetColor(int result, const OdCmEntityColor& color) override;
    // --- In-place text editing (KrUserIONoteEditing.cpp) ---------------------
    // Edits the text entity in place with the note editor. A registered
    // note-editor manager that handles the mode gets the whole editing
    // (RunNoteEditor, the two pointers its start's extra argument and
    // unused); otherwise the input module's editor runs as the tracker of
    // the editor wait. A text off screen is brought into view (twice its
    // size) and the view goes back afterwards unless the user moved it
    // meanwhile; mode 3 never moves the view. While it edits, the dock
    // panels are disabled and the temporary override keys fire only in
    // their own widget. 5100 edited, 5000 ended by a point, -5002 cancel,
    // -5001 an error, no drawing, or a failure before any result.
    int EditNote(const OdDbEntityPtr& entity, int mode, int value, void* extra, void* unused,
                 const CKrTrackerList* trackers, bool flag) override;
    // The same with the caller's configuration (editor mode 8); the view
    // goes back in any case.
    int EditNoteWithConfig(const OdDbEntityPtr& entity, const std::shared_ptr<CKrNoteEditorConfig>& config,
                           int value, void* unused, const CKrTrackerList* trackers, void* unused2, bool flag);
    // The editing by the note-editor manager: its start, its tracker's
    // wait, its end. Results as EditNote.
    int RunNoteEditor(const OdDbEntityPtr& entity, int mode, int value, void* extra,
                      const CKrTrackerList* trackers, void* unused, bool flag);
    // --- Point and value requests -------------------------------------------
    // Each is one request with the keywords and input flags InitGet set for
    // it; the result codes are 5100 with the value, -5005 for a keyword (the
    // last input text) or an answer the flags accept as one, -5002 cancel,
    // -5001 error, 5027 an interrupted wait. Refused answers are shown their
    // message and asked again.

    // A point: picked, typed (absolute, relative to the base point or
    // LASTPOINT, polar), a number typed as a distance along the cursor
    // direction, or a point modifier's. LASTPOINT is the point after 5100
    // and unchanged after anything else.
    int GetPoint(const CKrString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d* basePoint,
                 OdGePoint3d* result, CKrEdInputTracker* tracker = nullptr,
                 const CKrString& invalidMessage = CKrString(), bool lineFlag = false,
                 const CKrTrackerList* trackers = nullptr, const OdGePlane* plane = nullptr) override;
    // The opposite corner of a rectangle from the first corner (basePoint,
    // which must be given); relative input starts at the first corner.
    // LASTPOINT is the first corner after 5100, unchanged after anything
    // else.
    int GetCorner(const CKrString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d* basePoint,
                  OdGePoint3d* result, CKrEdInputTracker* tracker = nullptr,
                  const CKrString& invalidMessage = CKrString(), const CKrTrackerList* trackers = nullptr,
                  const OdGePlane* plane = nullptr) override;
    // The answer loop of a point request inside a request of the caller.
    int GetPointInternal(bool pickDrag, const CKrString& prompt, const OdGePoint3d* defaultPoint, OdGePoint3d* result,
                         CKrTracker* wrapper, const CKrString& invalidMessage, const CKrTrackerList* trackers);
    // A distance: a typed number, or two points (the first may be the
    // caller's base point). LASTPOINT is unchanged.
    int GetDist(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint, double* result,
                const CKrRange<double>* range = nullptr, CKrEdInputTracker* tracker = nullptr,
                const CKrString& invalidMessage = CKrString(), bool lineFlag = false,
                const CKrTrackerList* trackers = nullptr, const OdGePlane* plane = nullptr) override;
    // An angle measured from the drawing's base angle (GetAngle) or an
    // absolute orientation (GetOrient): typed, or the direction of two
    // points in the working plane. The range and the line flag are taken
    // and not used.
    int GetAngle(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint, double* result,
                 const CKrRange<double>* range = nullptr, CKrEdInputTracker* tracker = nullptr,
                 const CKrString& invalidMessage = CKrString(), bool lineFlag = false,
                 const CKrTrackerList* trackers = nullptr, const OdGePlane* plane = nullptr) override;
    int GetOrient(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint, double* result,
                  const CKrRange<double>* range = nullptr, CKrEdInputTracker* tracker = nullptr,
                  const CKrString& invalidMessage = CKrString(), bool lineFlag = false,
                  const CKrTrackerList* trackers = nullptr, const OdGePlane* plane = nullptr) override;
    // GetAngle with the default and the answer measured in the arbitrary
    // axis frame of the plane's normal (the plane given, else the working
    // plane).
    int GetAngleInOcs(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                      double* result, const CKrRange<double>* range = nullptr, CKrEdInputTracker* tracker = nullptr,
                      const CKrString& invalidMessage = CKrString(), bool lineFlag = false,
                      const CKrTrackerList* trackers = nullptr, const OdGePlane* plane = nullptr);
    // A whole number within the range.
    int GetInt(const CKrString& prompt, const int* defaultValue, int* result, const CKrRange<int>* range = nullptr,
               CKrEdInputTracker* tracker = nullptr, const CKrString& invalidMessage = CKrString(),
               const CKrTrackerList* trackers = nullptr) override;
    // One of the request's keywords: 5100 with it (an empty answer gives the
    // default in upper case).
    int GetKeyword(const CKrString& prompt, const CKrString& defaultKeyword, CKrString* result,
                   CKrEdInputTracker* tracker = nullptr, const CKrTrackerList* trackers = nullptr) override;
    // The keyword table of the innermost request, or null.
    const CKrKeywordTable* GetCurrentKeywords() const;
    // Typed text that the prompt's own parser did not take: a point
    // modifier (when allowed) answers with its point, a keyword of the
    // request becomes a keyword answer, anything else stays text.
    void ProcessTypedInput(const CKrString& text, CKrCommandExpression& answer, CKrTracker* tracker,
                           const CKrTrackerList* trackers, bool modifiersAllowed);
    // Whether a point may be answered: inside the drawing limits while
    // LIMCHECK is on, unless input flag 0x08 is set.
    bool CheckLimits(const OdGePoint3d& point) const;
    // The drawing's units formatter (of the document's database).
    CKrUnitsFormatter& GetUnitsFormatter();
    // The input point manager of the document, or null.
    CKrInputPointManager* GetInputPointManager() const;
    CKrDocument* GetDocument() const { return m_document; }
    // The input flags of the innermost point or value request.
    std::uint32_t GetRequestFlags() const { return m_requestKeywords.empty() ? 0 : m_requestKeywords.back().flags; }
    // What a modifier's own prompts offer in place of the request's
    // keywords, for as long as it lives.
    class CKrTemporaryKeywords
    {
    public:
        CKrTemporaryKeywords(CKrUserIOImpl& io, std::uint32_t flags, const CKrKeywordArray* keywords = nullptr);
        ~CKrTemporaryKeywords();
        CKrTemporaryKeywords(const CKrTemporaryKeywords&) = delete;
        CKrTemporaryKeywords& operator=(const CKrTemporaryKeywords&) = delete;

    private:
        CKrUserIOImpl& m_io;
        std::optional<CKrKeywordSet> m_saved;
    };
    void FireBeginPointModifier();
    void FireEndPointModifier(const CKrString& keyword);

    // The prompt text to the command line (listeners' prompt operation).
    void Write(const CKrString& text) override;
    void GetRawInput(bool pickOnPress, bool ignoreWhiteSpace, CKrTracker* tracker, OdResBufPtr& out,
                     const CKrTrackerList* trackers) override;
    void WaitForEditorInput(bool pickOnPress, bool pickOnRelease, CKrNoteEditorTracker* tracker,
                            CKrCommandExpression& answer, const CKrTrackerList* trackers) override;

    // One wait with the whole answer (its buffer and the parser data it
    // came with); the buffer is empty when nothing answered. A wait for a
    // document that is not the active one answers -5002 at once.
    // The request lives for the wait, with the given kind and input flags.
    // The caller's tracker and tracker list (either may be null) see the
    // input while the loop runs.
    // At its end the answer's typed text becomes the raw input text and the
    // document's action recorder hears how the wait ended.
    CKrCommandExpression Wait(const CKrString& prompt, bool pickOnPress, bool pickOnRelease, int kind = 0,
                              std::uint32_t inputFlags = 0, CKrTracker* tracker = nullptr,
                              const CKrTrackerList* trackers = nullptr);
    // The waits running, innermost last: the tracker list and tracker each
    // installed.
    using TrackerEntry = std::pair<const CKrTrackerList*, CKrTracker*>;
    const std::vector<TrackerEntry>& GetTrackerStack() const { return m_trackerStack; }
    // The tracking switches of a request kind: the kind's bits of the
    // prompt-option table, the third switch (0x08) kept off by input flag
    // 0x800.
    static int RequestSwitches(int kind, std::uint32_t inputFlags);
    // Gives a request its kind and the tracking switches the kind selects
    // (with the request's own input flags).
    static void ApplyRequestKind(CKrInputContext& request, int kind);
    // A selection's own request (a selection into a set, an entity pick or
    // a nested pick) on top of the stack, for the active execution context;
    // PopInputRequest ends it. It is no wait: it counts as a request, and
    // the selection's reads run under it (SetSelectionRead).
    CKrInputContext& PushSelectionRequest(int kind, CKrSelectionSet* set, bool entityPick, bool nested,
                                          bool keepPickfirst);
    void PopInputRequest();
    // While set, the requests of the waits that follow are reads of that
    // selection request: each takes its kind and selection flags, so that
    // the selection's waits do not count as plain point prompts. A wait
    // clears it for what runs inside it (a transparent command's prompts
    // are their own). Answers the previous one.
    CKrInputContext* SetSelectionRead(CKrInputContext* selection) { return std::exchange(m_selectionRead, selection); }
    // Shows an answer that ended a prompt in the command window: the quoted
    // "Cancel" or "Error", else the answer's text and a line feed; only a
    // line feed when the command window shows the typed text already, when
    // there is no command window, or for a secret entry.
    void EchoAnswer(const CKrCommandExpression& answer);
    // A point that answered a point request (picked in the drawing, or
    // handed over): shown after its prompt as the coordinate read-out shows
    // it, which ends the prompt's line. Picks of a selection show nothing
    // (the selection tells what it found), nor a read that showed no prompt.
    void EchoPointAnswer(const CKrCommandExpression& answer);
    // An answer read for a command goes to the command's open record of the
    // document's history, unless it came with the secret mark.
    void RecordAnswer(const CKrCommandExpression& answer);
    // Asks which of the candidate entries of the table a typed answer
    // meant: 5100 with the chosen global keyword in `answer`; -5002 on
    // cancel, -5001 for an error or an answer that fits none, 5027 for a
    // modeless interruption.
    int ResolveAmbiguousKeyword(const CKrKeywordTable& table, const OdArray<int>& candidates, CKrString& answer);

    void SetTextEditorTracker(CKrNoteEditorTracker* tracker) override { m_textEditorTracker = tracker; }
    CKrNoteEditorTracker* GetTextEditorTracker() const override { return m_textEditorTracker; }

    // Entity selection (KrSelectionRequest.cpp).
    int DoSSGet(int mode, CKrSelectionSet* set, int optionFlags, const CKrString& prompt,
                const CKrString& removePrompt, const CKrSelectionFilter* filter, std::vector<OdGePoint3d>* points,
                bool single, int removeFlags, const CKrTrackerList* trackers) override;
    int DoEntsel(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter, OdGePoint3d& point,
                 bool& pointReturned, int optionFlags, int removeFlags, const CKrTrackerList* trackers) override;
    int DoEntselKeepPickfirst(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter,
                              OdGePoint3d& point, bool& pointReturned, int optionFlags, int removeFlags,
                              const CKrTrackerList* trackers) override;
    // Nested picks and the client-steered drag (KrUserIONestedSelection.cpp).
    int DoNentsel(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter, OdGePoint3d& point,
                  int pointGiven, OdGeMatrix3d& transform, std::vector<OdDbObjectId>& containers, int modeFlags,
                  int removeFlags, const CKrTrackerList* trackers) override;
    int DoNentselKeepPickfirst(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter,
                               OdGePoint3d& point, int pointGiven, OdGeMatrix3d& transform,
                               std::vector<OdDbObjectId>& containers, int modeFlags, int removeFlags,
                               const CKrTrackerList* trackers) override;
    int DragGen(const CKrString& prompt, CKrSelectionSet* set, KrDragGenCallback callback, int cursorType,
                OdGePoint3d& point, const CKrTrackerList* trackers) override;
    // The last input text (cleared by the selection between its steps).
    void SetLastInput(const CKrString& text) { m_lastInput = text; }
    // Takes what InitGet set for the next request (a request that asks
    // several times keeps it for each of its reads).
    std::optional<CKrKeywordSet> TakePendingKeywords()
    {
        m_pendingKept = false;
        return std::exchange(m_pending, std::nullopt);
    }
    // The document's previous selection (the last one not cancelled).
    const std::vector<OdDbObjectId>& GetPreviousSelection() const { return m_previousSelection; }
    void SetPreviousSelection(std::vector<OdDbObjectId> ids) { m_previousSelection = std::move(ids); }
    // Whether selections print what they found (on again after each).
    bool IsPrintSelectionResults() const { return m_printSelectionResults; }
    void SetPrintSelectionResults(bool on) { m_printSelectionResults = on; }

    // Entities (and a point) that queued input gave the last point request
    // in place of a point, taken once; whether its points are in the user
    // coordinate system (a script's or the C interface's) goes to *ucs.
    OdResBufPtr TakeSuppliedAnswer(bool* ucs = nullptr)
    {
        if (ucs)
            *ucs = m_suppliedAnswerUCS;
        m_suppliedAnswerUCS = false;
        return std::exchange(m_suppliedAnswer, OdResBufPtr());
    }

    // Every open request loses its frame flag.
    void ClearRequestFlags() override;

    void FireBeginQuiescentState() override;
    void FireEndQuiescentState() override;
    void AddInputContextReactor(CKrInputContextReactor* reactor) override;
    void RemoveInputContextReactor(CKrInputContextReactor* reactor) override;

private:
    // The wait itself (Wait adds what follows its end).
    CKrCommandExpression WaitForAnswer(const CKrString& prompt, bool pickOnPress, bool pickOnRelease, int kind,
                                       std::uint32_t inputFlags, CKrTracker* tracker, const CKrTrackerList* trackers);
    // Calls each registered reactor still registered when its turn comes.
    template <class F>
    void NotifyReactors(F&& notify);
    // The flags InitGet set, which only the next request gets.
    // (Wait takes the pending keywords into its request.)
    std::uint32_t TakePendingFlags();
    // A wait's trackers go to the input point manager in place of those of
    // the wait it runs inside; RemoveTrackers takes them off again and
    // brings the enclosing wait's back.
    void InstallTrackers(CKrTracker* tracker, const CKrTrackerList* trackers);
    void RemoveTrackers(CKrTracker* tracker, const CKrTrackerList* trackers);
    // A typed answer that matches one of the keywords becomes a keyword
    // answer (-5005) with the global keyword; any other stays text.
    void MatchTypedKeyword(CKrCommandExpression& answer, const CKrKeywordTable& keywords);
    // Writes a refusal to the command window and the dynamic-input tooltip.
    void WriteInputMessage(const CKrString& message);
    // Shows a refusal in the active document's dynamic-input tooltip.
    void SetDynamicInputError(const CKrString& message);
    // Before a value request waits again: the prompt made current once more
    // and the document's tooltip re-initialised for the kind of value (3
    // angle, 4 distance from a base point, 5 orientation, 9 distance).
    void ReinitializeDynamicInput(const CKrString& prompt, int mode);
    // 4 while the input point manager has a base point, else 9.
    int DistanceDynamicMode() const;
    // The options line and the message line of a prompt; the label of
    // the options line is "Options:" or, for a point prompt, "Options: ".
    CKrString OptionsLine(const char* label = "Options:");
    static CKrString MessageLine(const CKrString& message, const CKrString* hint = nullptr);
    // A value prompt: the default's text (null for none) in the "Default:"
    // line, the options and the message with its hint (null for none).
    CKrString ValuePrompt(const CKrString& message, const CKrString* value, const CKrString* hint = nullptr,
                          const char* optionsLabel = "Options:");
    // The selection set that a selection in progress works in (the
    // document's working set), or null.
    CKrSelectionSet* CurrentSelectionSet() const;
    // Whether input sent to this document, which is not the active one, is
    // next in the queue.
    bool HasQueuedInputForUnseenDocument() const;
    // A played macro's recorded answer as the prompt that asks the user for
    // it shows it ("10,0,0", "Enter").
    static QString RecordedAnswerText(const OdResBufPtr& answer);

    // One read of a point or value request: the request's keywords and
    // flags are offered to the wait. With pickOnRelease the release of the
    // first button picks too (a point request's press-and-drag).
    CKrCommandExpression ReadAnswer(const CKrString& prompt, int kind, bool pickOnPress, CKrTracker* tracker,
                                    const CKrTrackerList* trackers, bool pickOnRelease = false);
    // ReadAnswer, with typed text taken by ProcessTypedInput (point
    // modifiers with typedTracker when modifiersAllowed, else keywords).
    CKrCommandExpression ReadTypedAnswer(const CKrString& prompt, int kind, bool pickOnPress, CKrTracker* tracker,
                                         const CKrTrackerList* trackers, CKrTracker* typedTracker,
                                         bool modifiersAllowed);
    // The answers that end a value request alike: a keyword (echoed and
    // kept as the last input; code kRtKeyword), a cancel or an error
    // (echoed; its own code) and 5027. True, with code set, for those.
    bool IsEndingAnswer(const CKrCommandExpression& answer, int& code);
    // A number answered where a point or a distance is asked: echoed, kept
    // as the last input as it was given, and made a real.
    void TakeNumberAnswer(CKrCommandExpression& answer);
    // The other answers of a point or distance request: a point as it is
    // (echoed),  a number by TakeNumberAnswer, anything else as the text it is shown
    // as (judged further); false when it is shown as nothing.
    bool TakeOtherAnswer(CKrCommandExpression& answer);
    // An answer that ends a request as a keyword: the form it is shown in
    // becomes the last input; false when it is shown as nothing.
    bool ShownFormAsKeyword(const CKrCommandExpression& answer);
    // Opens a point or value request: the keywords InitGet set become the
    // request's until RequestScope ends.
    struct RequestScope
    {
        explicit RequestScope(CKrUserIOImpl& io);
        ~RequestScope();
        RequestScope(const RequestScope&) = delete;
        RequestScope& operator=(const RequestScope&) = delete;
        CKrUserIOImpl& io;
    };
    // The rule for typed text that a request's own parser did not take. An
    // empty answer gives the default (5100, written to value) when there is
    // one, else -5005 when the input flags let it through (0x80 any answer,
    // or 0x01 not set). Other text is a -5005 answer under 0x80 when the
    // request takes arbitrary text, and then becomes the last input text
    // when keepText. 0 when the text is refused.
    template <class T>
    int TypedTextAnswer(const CKrString& text, const T* defaultValue, T& value, std::uint32_t flags,
                        bool arbitraryText = true, bool keepText = true)
    {
        if (text.isEmpty()) {
            if (defaultValue) {
                value = *defaultValue;
                return 5100;
            }
            return ((flags & 0x80) || !(flags & 0x01)) ? -5005 : 0;
        }
        if (!arbitraryText || !(flags & 0x80))
            return 0;
        if (keepText)
            m_lastInput = text;
        return -5005;
    }
    // A request of the kind, for as long as the scope lives.
    struct KindRequestScope
    {
        KindRequestScope(CKrUserIOImpl& io, int kind);
        ~KindRequestScope();
        KindRequestScope(const KindRequestScope&) = delete;
        KindRequestScope& operator=(const KindRequestScope&) = delete;
        CKrUserIOImpl& io;
    };
    // The next answer queued by a script, a macro or typed ahead (empty for
    // none), from the active execution context.
    CKrCommandExpression NextQueuedAnswer();
    // The request of a file-name operation, for as long as it runs.
    struct FileNameRequestScope
    {
        explicit FileNameRequestScope(CKrUserIOImpl& io);
        ~FileNameRequestScope();
        FileNameRequestScope(const FileNameRequestScope&) = delete;
        FileNameRequestScope& operator=(const FileNameRequestScope&) = delete;
        KindRequestScope request;
        // The parser of the running expression reads a file name whole:
        // blanks do not end it while the request asks.
        CKrExpressionParser* parser = nullptr;
        bool parserIgnoredBlanks = false;
    };
    // The file dialog's answer: a script's queued answer stands in for the
    // dialog (5100 with the name stored, the default for an empty text;
    // -5005 for an empty text without default; -5001 for a cancel or an
    // error); without one show asks the system services' dialog.
    int DialogFileNames(const CKrString& defaultName, const std::function<void(const CKrString&)>& store,
                        const std::function<int(CKrSystemServices&)>& show);
    // The point a typed distance gives along the cursor direction.
    OdGePoint3d DirectDistancePoint(double distance);
    int GetAngleOrOrient(bool orientation, const CKrString& prompt, const double* defaultValue,
                         const OdGePoint3d* basePoint, double* result, CKrEdInputTracker* tracker,
                         const CKrString& invalidMessage, const CKrTrackerList* trackers, const OdGePlane* plane);
    // The in-place editing of EditNote and EditNoteWithConfig (fitOnlyOutside:
    // EditNote's rule that the view goes back only when the user left it).
    int EditNoteInPlace(const OdDbEntityPtr& entity, const std::shared_ptr<CKrNoteEditorConfig>& config, int mode,
                        int value, const CKrTrackerList* trackers, bool flag, bool keepUserView);
    // The editor wait repeated until an answer ends the editing: 5100,
    // 5000 for a point, -5002 or -5001 (each echoed).
    int NoteEditorAnswer(CKrNoteEditorTracker* tracker, const CKrTrackerList* trackers);
    // Writes a refusal to the command window (and the dynamic-input tip).
    void RefuseAnswer(const CKrString& message) { WriteInputMessage(message); }

    CKrDocument* m_document;
    std::vector<CKrKeywordSet> m_requestKeywords;
    // A playing action macro asked the user at the request of that depth
    // of m_requestKeywords: its reads (again after a refused answer) wait
    // for the user, Enter giving the recorded answer. Cleared with the
    // request.
    struct AskedOfUser
    {
        std::size_t depth = 0;
        OdResBufPtr recorded;
    };
    std::optional<AskedOfUser> m_askedOfUser;
    std::unique_ptr<CKrUnitsFormatter> m_formatter;
    // A request with the keywords it offers.
    struct Request : CKrInputContext
    {
        CKrKeywordTable keywords;
        // A selection's own request (not a wait).
        bool ownSelection = false;
    };
    std::vector<std::unique_ptr<Request>> m_requests;
    std::vector<std::unique_ptr<CKrUserImageTracker>> m_userImages;
    QList<CKrInputContextReactor*> m_reactors;
    CKrNoteEditorTracker* m_textEditorTracker = nullptr;
    // What InitGet set for the next request, which takes it over.
    std::optional<CKrKeywordSet> m_pending;
    // m_pending is a set an outermost request handed on (flag 0x4000), not
    // one InitGet set: it goes when the service turns quiescent.
    bool m_pendingKept = false;
    // The next wait's request keeps blanks in its answer (set by a text
    // request that allows them, taken by the wait).
    bool m_nextKeepsBlanks = false;
    // The next wait's request takes LISP expressions as text (set by a text
    // request, taken by the wait).
    bool m_nextIgnoresLISP = false;
    CKrString m_keywordListNote;
    CKrString m_promptText;
    CKrString m_lastInput;
    // The text typed as the last answer of a wait (empty when it was none).
    CKrString m_rawInput;
    bool m_secretAnswer = false;
    std::vector<TrackerEntry> m_trackerStack;
    // Left by GetRawInput: a prompt counts as pending until the next request
    // has been answered or the document becomes quiescent.
    bool m_rawPending = false;
    // The answer read last came with the secret mark.
    bool m_answerPrivate = false;
    // Entities that queued input gave a point request, for GetPoint's
    // whole-answer form.
    OdResBufPtr m_suppliedAnswer;
    std::vector<OdDbObjectId> m_previousSelection;
    bool m_printSelectionResults = true;
    // The supplied answer's points are in the user coordinate system.
    bool m_suppliedAnswerUCS = false;
    // The selection request whose reads the next waits are (see
    // SetSelectionRead).
    CKrInputContext* m_selectionRead = nullptr;

public:
    // The document attaches and detaches its drawing (KrUserIOState.cpp).
    bool GetPreviousSelectionIds(std::vector<OdDbObjectId>& ids) const override;
    void ClearOwnSelection() override;
    void ReleaseInputState() override;
    CKrDeviceReactor* GetDeviceReactor() override;

private:
    // The face the document registers with its display device.
    class DeviceFace;
    std::shared_ptr<DeviceFace> m_deviceFace;
};

template <class F>
inline void CKrUserIOImpl::NotifyReactors(F&& notify)
{
    // A reactor removed meanwhile is not called; one added is first called
    // by the next notification.
    const QList<CKrInputContextReactor*> reactors = m_reactors;
    for (int i = 0; i < reactors.size(); ++i) {
        CKrInputContextReactor* reactor = reactors.at(i);
        const bool registered = (i < m_reactors.size() && m_reactors.at(i) == reactor) || m_reactors.contains(reactor);
        if (registered)
            notify(reactor);
    }
}
