#pragma once
#include <cstdint>
// The kernel's face of a document's user-input service: commands ask it for
// input, and it waits in a modal event loop until a point is picked, queued
// input answers or the wait is cancelled.
#include "KrString.h"
#include "KrUserImage.h"
#include "OdGe.h"
#include "OdResBuf.h"
#include <utility>
#include <vector>

class OdDbObjectId;
class OdDbEntity;
template <class T> class OdSmartPtr;
class OdCmEntityColor;

class CKrCommandExpression;
class CKrDeviceReactor;
class CKrDocument;
class CKrExecutionContext;
class CKrNoteEditorTracker;
class CKrSelectionSet;
class CKrTracker;
class CKrUserIO;
struct hvt_resbufW;
class OdGsView;

// The trackers a caller has a wait install beside its own tracker.
using CKrTrackerList = std::vector<CKrTracker*>;

// Told when the document's quiescent state (no command runs) begins and
// ends, and when a prompt of a kind begins (after its prompt text is set)
// and ends (with the result code it returns and its value).
class CKrInputContextReactor
{
public:
    virtual ~CKrInputContextReactor() = default;
    virtual void beginQuiescentState(CKrDocument* /*document*/) {}
    virtual void endQuiescentState(CKrDocument* /*document*/) {}
    virtual void BeginGetPoint(CKrUserIO* /*io*/) {}
    virtual void EndGetPoint(int /*result*/, CKrUserIO* /*io*/, const OdGePoint3d& /*point*/) {}
    virtual void BeginGetString(CKrUserIO* /*io*/) {}
    virtual void EndGetString(int /*result*/, CKrUserIO* /*io*/, const CKrString& /*text*/) {}
    virtual void BeginGetCorner(CKrUserIO* /*io*/) {}
    virtual void EndGetCorner(int /*result*/, CKrUserIO* /*io*/, const OdGePoint3d& /*point*/) {}
    virtual void BeginGetDistance(CKrUserIO* /*io*/) {}
    virtual void EndGetDistance(int /*result*/, CKrUserIO* /*io*/, double /*value*/) {}
    virtual void BeginGetAngle(CKrUserIO* /*io*/) {}
    virtual void EndGetAngle(int /*result*/, CKrUserIO* /*io*/, double /*value*/) {}
    virtual void BeginGetOrientation(CKrUserIO* /*io*/) {}
    virtual void EndGetOrientation(int /*result*/, CKrUserIO* /*io*/, double /*value*/) {}
    virtual void BeginGetInteger(const int* /*defaultValue*/, CKrUserIO* /*io*/) {}
    virtual void EndGetInteger(int /*result*/, CKrUserIO* /*io*/, int /*value*/) {}
    virtual void BeginGetKeyword(CKrUserIO* /*io*/) {}
    virtual void EndGetKeyword(int /*result*/, CKrUserIO* /*io*/, const CKrString& /*keyword*/) {}
    virtual void BeginGetFileName(CKrUserIO* /*io*/) {}
    virtual void EndGetFileName(int /*result*/, CKrUserIO* /*io*/, const CKrString& /*name*/) {}
    virtual void BeginGetFileNames(CKrUserIO* /*io*/) {}
    virtual void EndGetFileNames(int /*result*/, CKrUserIO* /*io*/, const std::vector<CKrString>& /*names*/) {}
    // A point modifier (an object-snap override, a filter, ...) starts and
    // ends at a point prompt.
    virtual void BeginPointModifier(CKrUserIO* /*io*/) {}
    virtual void EndPointModifier(CKrUserIO* /*io*/, const CKrString& /*keyword*/) {}
    // An entity selection into a set starts, and ends with its result and
    // the set's members (also after a cancel).
    virtual void BeginSSGet(CKrUserIO* /*io*/) {}
    virtual void EndSSGet(int /*result*/, CKrUserIO* /*io*/, const std::vector<OdDbObjectId>& /*ids*/) {}
    // Scale factor, colour and real-number prompts (the colour prompt asks
    // for its text through a string prompt, whose events come between its
    // own Begin and End).
    virtual void BeginGetScaleFactor(CKrUserIO* /*io*/) {}
    virtual void EndGetScaleFactor(int /*result*/, CKrUserIO* /*io*/, double /*value*/) {}
    virtual void BeginGetColor(CKrUserIO* /*io*/) {}
    virtual void EndGetColor(int /*result*/, CKrUserIO* /*io*/, const OdCmEntityColor& /*color*/) {}
    virtual void BeginGetReal(CKrUserIO* /*io*/) {}
    virtual void EndGetReal(int /*result*/, CKrUserIO* /*io*/, double /*value*/) {}
    // A pick of one entity starts, and ends with its result, the entity
    // picked (null when none) and the point.
    virtual void BeginEntsel(CKrUserIO* /*io*/) {}
    virtual void EndEntsel(int /*result*/, CKrUserIO* /*io*/, const OdDbObjectId& /*id*/,
                           const OdGePoint3d& /*point*/)
    {
    }
    // A nested entity pick starts, and ends with its result, the path of
    // the pick (block references from the outermost down, then the entity;
    // empty when nothing was picked) and the point.
    virtual void BeginNentsel(CKrUserIO* /*io*/) {}
    virtual void EndNentsel(int /*result*/, CKrUserIO* /*io*/, const std::vector<OdDbObjectId>& /*path*/,
                            const OdGePoint3d& /*point*/)
    {
    }
};

// One input request: a prompt being asked.
struct CKrInputContext
{
    CKrString prompt;
    // Set while the request waits in a modal loop.
    bool waiting = false;
    // The execution context that was active when the request began.
    CKrExecutionContext* executionContext = nullptr;
    // What is asked: 0 idle, 1 selection set, 2 entity pick, 3 nested
    // entity pick, 4 point, 5 string, 6 keyword, 7 real, 8 integer, 9 angle,
    // 10 orientation, 12 corner, 13 distance, 14 file names, 15 reads that a
    // caller's tracker drives.
    int kind = 0;
    // The input flags set for this request with InitGet (0x01 an empty
    // answer is refused, 0x02 zero, 0x04 a negative value; 0x800 keeps the
    // third tracking switch off).
    std::uint32_t inputFlags = 0;
    // The tracking switches its kind selects (bits 0x01, 0x02, 0x04 ortho,
    // 0x08, 0x10, 0x20), read by the point calculation.
    int switches = 0;
    // Raised while selected geometry is dragged out of the view.
    bool dragging = false;
    // Blanks belong to the answer (a text request that allows them): what
    // reads input for the request takes the whole line up to its line end.
    bool blanksKept = false;
    // Its answer is text as typed: "(" and "!" begin no LISP expression (a
    // text request).
    bool lispIgnored = false;

    // --- Selection requests ---------------------------------------------------
    // The request selects entities: a selection into a set, an entity pick
    // or a nested pick (the reads a selection makes carry its flags too).
    bool selecting = false;
    // A pick of one entity (entity and nested picks), not a selection into
    // a set.
    bool entityPick = false;
    // A nested pick: one entity inside block references, answered with the
    // path and the transform of the pick.
    bool nested = false;
    // The pick leaves the document's pickfirst set alone.
    bool keepPickfirst = false;
    // The selection has shown its own prompt (its interactive loop asks).
    bool selectionPrompted = false;
    // The set the selection fills (not owned).
    CKrSelectionSet* selectionSet = nullptr;

    // The working frame the request began in (coordinate system, current
    // viewport, layout) still holds: set when the request starts, cleared
    // when one of them changes under it (CKrUserIO::ClearRequestFlags).
    bool frameCurrent = true;
};

class CKrKeywordArray;

// What a file-name request hands on to the system services' file dialog
// (GetFileNameEx, GetFileNames) when the dialog asks.
struct CKrFileNameDialog
{
    quint64 owner = 0;
    // The dialog's kind (0 open, 1 save).
    int type = 0;
    CKrString title;
    CKrString defaultName;
    // The filter: descriptions and patterns.
    CKrString extensions;
    // The name the dialog remembers its settings by.
    CKrString dialogName;
    int* filterIndex = nullptr;
    CKrString* folder = nullptr;
    unsigned flags = 0;
    // The code page of the files chosen (the list request's "CODEPAGE"
    // option sets it too).
    int* codePage = nullptr;
};

class CKrUserIO
{
public:
    virtual ~CKrUserIO() = default;

    // An inclusive range of accepted values.
    template <class T>
    struct CKrRange
    {
        T minimum;
        T maximum;
    };

    // Waits for a text answer: a string (5005), or -5002 cancel, -5001
    // error, 5000 none.
    virtual OdResBufPtr GetString(const CKrString& prompt) = 0;
    // The point request with no default and no base point: a 3D point
    // (world coordinates) for 5100, else a buffer of the result code.
    virtual OdResBufPtr GetPoint(const CKrString& prompt) = 0;
    // The opposite corner of a rectangle from its first corner, with the
    // rectangle following the cursor meanwhile; answers as GetPoint. A
    // service without the rectangle asks for a point.
    virtual OdResBufPtr GetCorner(const CKrString& prompt, const OdGePoint3d& /*firstCorner*/)
    {
        return GetPoint(prompt);
    }
    // One wait: the prompt is written; input already queued answers at
    // once; otherwise events 1265 and 1266 frame the modal loop, and the
    // loop's result comes back (5009 a picked point, 5005 typed text, -5002
    // cancel, -5001 error, 5027 a modeless interruption, 5000 none). While
    // a quit is requested, or for a document that is not the active one,
    // nothing waits: -5002.
    virtual OdResBufPtr WaitForInput(const CKrString& prompt, bool pickOnPress, bool pickOnRelease) = 0;
    // Writes a prompt text to the command line.
    virtual void Write(const CKrString& text) = 0;

    // A file name (request kind 14). With *dialog set the file dialog asks
    // (an answer queued by a script stands in for it: its text without
    // trailing blanks and one pair of surrounding quotes, the default for
    // an empty one); otherwise the command line asks, where a lone "~"
    // sets *dialog and asks the dialog. 5100 with the name, -5005 for an
    // empty answer without default, -5002 and -5001 as they come; -5001 at
    // once without a result string. A service that cannot ask answers
    // -5001.
    virtual int GetFileName(bool* /*dialog*/, const CKrString& /*prompt*/, const CKrString& /*defaultName*/,
                            const CKrFileNameDialog& /*dialogArgs*/, CKrString* /*fileName*/)
    {
        return -5001;
    }
    // The same for a list of names: a name typed is appended unless the
    // list holds it already; the option "CODEPAGE" asks for the code page
    // of the files first. Names chosen in the dialog go to the session's
    // command history.
    virtual int GetFileNames(bool* /*dialog*/, const CKrString& /*prompt*/, const CKrString& /*defaultName*/,
                             const CKrFileNameDialog& /*dialogArgs*/, std::vector<CKrString>* /*fileNames*/)
    {
        return -5001;
    }

    // One answer of any kind (request kind 15) while the caller's tracker
    // and the trackers of the list (either may be null) see the input; the
    // answer's buffer goes to out. A prompt stays pending afterwards, until
    // the next request has been answered or no command runs any more.
    virtual void GetRawInput(bool pickOnPress, bool ignoreWhiteSpace, CKrTracker* tracker, OdResBufPtr& out,
                             const CKrTrackerList* trackers) = 0;
    // The wait of in-place text editing: the editor tracker gets the events
    // (the note editor manager's editor first, while one edits) and may end
    // the wait with the answer; no request is asked for it. While the
    // program quits the answer is -5002 at once.
    virtual void WaitForEditorInput(bool pickOnPress, bool pickOnRelease, CKrNoteEditorTracker* tracker,
                                    CKrCommandExpression& answer, const CKrTrackerList* trackers) = 0;

    // The input flags for the next request; it takes them over, and the
    // requests after it start with none.
    virtual void InitGet(std::uint32_t flags) = 0;
    // The same with the keywords the next request offers, as (global,
    // local) specification pairs or two parallel lists. Every InitGet
    // empties the keyword list note; these two also the prompt text.
    virtual void InitGet(std::uint32_t flags, const CKrKeywordArray& keywords) = 0;
    virtual void InitGet(std::uint32_t flags, const std::vector<CKrString>& globals,
                         const std::vector<CKrString>& locals) = 0;
    // The text shown in italics after the keywords of the next prompts;
    // answers the previous note.
    virtual CKrString SetKeywordListNote(const CKrString& note) = 0;
    // The prompt currently shown; SetPromptText writes it to the command
    // window first when print is set and the text is not empty.
    virtual CKrString GetPromptText() const = 0;
    virtual void SetPromptText(const CKrString& text, bool print) = 0;
    // The text of the last answer (a keyword answer: its global keyword).
    virtual const CKrString& GetLastKeyword() const = 0;
    // Replaces that text: the C interface stores the name of a block it
    // has just defined there.
    virtual void SetLastKeyword(const CKrString& text) = 0;

    // Prompt texts for the next request: a line feed, a "Default:" line
    // when there is a default, an "Options:" line with the keywords set by
    // InitGet, and the bold message. Empty without a GUI. A null default
    // gives the prompt without a "Default:" line; a default the drawing's
    // units cannot write gives the empty text.
    virtual CKrString FormatPromptWithDefaultText(const CKrString& message, const CKrString& defaultText) = 0;
    virtual CKrString FormatPrompt(const CKrString& message) = 0;
    virtual CKrString FormatPointPrompt(const CKrString& message, const OdGePoint3d* defaultPoint) = 0;
    virtual CKrString Format2dPointPrompt(const CKrString& message, const OdGePoint2d* defaultPoint) = 0;
    virtual CKrString FormatTextPromptWithHint(const CKrString& message, const CKrString* defaultText,
                                               const CKrString& hint) = 0;
    virtual CKrString FormatTextPrompt(const CKrString& message, const CKrString* defaultText) = 0;
    virtual CKrString FormatDistancePrompt(const CKrString& message, const double* defaultValue) = 0;
    virtual CKrString FormatRealPrompt(const CKrString& message, const double* defaultValue) = 0;
    virtual CKrString FormatAnglePrompt(const CKrString& message, const double* defaultValue, bool flag) = 0;
    virtual CKrString FormatIntegerPromptWithHint(const CKrString& message, const int* defaultValue,
                                                  const CKrString& hint) = 0;
    virtual CKrString FormatIntegerPrompt(const CKrString& message, const int* defaultValue) = 0;
    virtual CKrString FormatConfirmPrompt(const CKrString& question, const CKrString* defaultAnswer) = 0;
    virtual CKrString FormatOptionPrompt(const CKrString* defaultText, const CKrString* message) = 0;
    // The prompt of a keyword request of the C interface: the options line
    // only when INITGETFLAG has the bit of value 2.
    virtual CKrString FormatApiPrompt(const CKrString& message) = 0;
    // The innermost request's input flags; 0 without a request.
    virtual std::uint32_t GetInputFlags() const = 0;

    // The innermost request, or null.
    virtual CKrInputContext* GetCurrentInputContext() const = 0;
    // A request exists (a prompt is asked).
    virtual bool IsPending() const = 0;
    // The innermost request waits in a modal loop.
    virtual bool IsWaiting() const = 0;
    // The answer the last request read must not be remembered (it came with
    // the secret mark): its End event leaves it out of the value lists.
    virtual bool IsAnswerPrivate() const { return false; }

    // While an in-place text editor owns the input, waits hand it the events.
    virtual void SetTextEditorTracker(CKrNoteEditorTracker* tracker) = 0;
    virtual CKrNoteEditorTracker* GetTextEditorTracker() const = 0;

    // The service's document became the active one.
    virtual void DocumentActivated() {}

    virtual void FireBeginQuiescentState() = 0;
    virtual void FireEndQuiescentState() = 0;
    virtual void AddInputContextReactor(CKrInputContextReactor* reactor) = 0;
    virtual void RemoveInputContextReactor(CKrInputContextReactor* reactor) = 0;

    // The options of the prompt now shown as (display text, keyword) pairs,
    // in order, read back from the prompt text. With fallBack, a prompt that
    // lists none while an entity selection waits, or while a request takes
    // arbitrary input (input flag 0x100 or INITGETFLAG 1), gives the
    // innermost request's local keywords.
    virtual std::vector<std::pair<CKrString, CKrString>> GetPromptOptions(bool /*fallBack*/) const { return {}; }

    // --- The C interface's input (a service without it answers errors) -------
    // The graphic read: one raw event without a prompt, as a type code and
    // a buffer of the C interface.
    virtual int GrRead(int /*trackFlags*/, int* /*type*/, hvt_resbufW* /*result*/, int /*tracking*/) { return -5001; }
    // One answer of any kind while the C interface's input tracker follows
    // the cursor, as a new list of the C interface (or null).
    virtual hvt_resbufW* GetTrackedInput(const CKrString& /*prompt*/, int /*trackerFlags*/) { return nullptr; }
    // Shows the client's image in the rectangle of world corners (the
    // client paints it through the routine) until RemoveUserImage; the
    // answer names the image, null when the service shows none.
    virtual CKrUserImageTracker* InstallUserImage(const OdGePoint3d& /*first*/, const OdGePoint3d& /*second*/,
                                                  KrUserImageCallback /*callback*/, void* /*data*/)
    {
        return nullptr;
    }
    // Takes an image of InstallUserImage away; false when it names none.
    virtual bool RemoveUserImage(CKrUserImageTracker* /*image*/) { return false; }

    // In-place editing of a text entity (the note editor): 5100 edited,
    // 5000 ended by a point, -5002 cancel, -5001 an error or no editor.
    virtual int EditNote(const OdSmartPtr<OdDbEntity>& /*entity*/, int /*mode*/, int /*value*/, void* /*extra*/,
                         void* /*unused*/, const CKrTrackerList* /*trackers*/, bool /*flag*/)
    {
        return -5001;
    }

    // A global keyword as the local keyword of the waiting request's
    // keyword table; false when the request offers no such keyword.
    virtual bool KeywordToLocal(const CKrString& /*global*/, CKrString& /*local*/) const { return false; }
    // The colour prompt of the command base tells the service's reactors
    // that it begins and how it ended.
    virtual void FireBeginGetColor() {}
    virtual void FireEndGetColor(int /*result*/, const OdCmEntityColor& /*color*/) {}
    // A zoom-style scale text ("2", "2x", "0.5xp", "1/4x") for the view:
    // 5100 with the factor; an "XP" scale in a layout viewport sets the
    // viewport's view height itself and answers 1. -5001, with nothing
    // changed, for malformed text, a number that is not above 0 or a
    // scale relative to limits of no size.
    virtual int ParseScaleFactor(double* /*result*/, const CKrString& /*text*/, OdGsView* /*view*/) { return -5001; }

    // --- What the document asks when it attaches and detaches its drawing ----
    // The entities of the last selection that was not cancelled (the
    // selection's "Previous"), ids of the document's drawing, in place of
    // what ids held; false (ids left alone) for a service that keeps none.
    virtual bool GetPreviousSelectionIds(std::vector<OdDbObjectId>& /*ids*/) const { return false; }
    // The service's own selection (the previous one) is emptied: the
    // document lets its drawing go.
    virtual void ClearOwnSelection() {}
    // What the service keeps of the drawing for its open requests goes
    // (entities queued input left, the units formatter's drawing, the
    // drag mark and the raw-input mark); the requests stay open.
    virtual void ReleaseInputState() {}
    // The service's face as a reactor of the document's display device
    // (null: the service needs none).
    virtual CKrDeviceReactor* GetDeviceReactor() { return nullptr; }

    // The string request with its options: with allowSpaces blanks belong
    // to the answer (else they end it and trailing ones go); an empty
    // answer gives the default; a keyword set by InitGet answers -5005 with
    // its global name. 5100 with the text; -5005 with an empty text for an
    // empty answer without default; -5002, -5001 and 5027 as they come.
    // A service that keeps only the plain request reads its answer the
    // same way, without keywords: a 16-bit whole number gives its digits,
    // any answer that is no text -5001.
    virtual int GetString(bool allowSpaces, const CKrString& prompt, const CKrString& defaultText, CKrString* result,
                          CKrTracker* /*tracker*/ = nullptr, const CKrTrackerList* /*trackers*/ = nullptr)
    {
        if (result)
            result->clear();
        const OdResBufPtr answer = GetString(prompt);
        const int type = answer ? answer->restype() : -5002;
        if (type == 5003) {
            if (result)
                *result = CKrString(QString::number(answer->getInt32()));
            return 5100;
        }
        if (type == -5002 || type == -5001 || type == 5027)
            return type;
        if (type != 5005 && type != 5000)
            return -5001;
        QString text = type == 5005 ? QString(answer->getString()) : QString();
        while (text.endsWith(QLatin1Char('\n')) || (!allowSpaces && text.endsWith(QLatin1Char(' '))))
            text.chop(1);
        if (text.isEmpty())
            text = defaultText;
        if (result)
            *result = CKrString(text);
        return text.isEmpty() ? -5005 : 5100;
    }

    // --- The innermost request's selection state (false without one) --------
    // It selects entities of any kind.
    virtual bool IsSelecting() const
    {
        const CKrInputContext* request = GetCurrentInputContext();
        return request && request->selecting;
    }
    // It is a selection into a set.
    virtual bool IsSelectingSet() const
    {
        const CKrInputContext* request = GetCurrentInputContext();
        return request && request->selecting && !request->entityPick;
    }
    // It is a nested pick (one entity with its path and transform).
    virtual bool IsSelectingEntity() const
    {
        const CKrInputContext* request = GetCurrentInputContext();
        return request && request->nested;
    }
    // The selection has shown its own prompt.
    virtual bool IsSelectionPrompted() const
    {
        const CKrInputContext* request = GetCurrentInputContext();
        return request && request->selectionPrompted;
    }
    // The pick leaves the pickfirst set alone (cleared when a request starts).
    virtual bool IsSelectionMarked() const
    {
        const CKrInputContext* request = GetCurrentInputContext();
        return request && request->keepPickfirst;
    }
    // Its answer keeps its blanks: input read for it runs to the line end
    // (a blank is no Enter).
    bool KeepsBlanks() const
    {
        const CKrInputContext* request = GetCurrentInputContext();
        return request && request->blanksKept;
    }
    // Its answer is text: a LISP expression typed for it is that text, not
    // evaluated.
    bool IgnoresLISP() const
    {
        const CKrInputContext* request = GetCurrentInputContext();
        return request && request->lispIgnored;
    }
    // The coordinate system, the current viewport or the layout changed:
    // every open request loses its frame flag (CKrInputContext::frameCurrent).
    virtual void ClearRequestFlags()
    {
        if (CKrInputContext* request = GetCurrentInputContext())
            request->frameCurrent = false;
    }
    // The innermost open request, or null (the same as
    // GetCurrentInputContext).
    CKrInputContext* GetInnermostRequest() const { return GetCurrentInputContext(); }

    // --- What the action recorder reads when a prompt ends --------------------
    // The text typed as the last answer (empty when the answer was not typed:
    // a picked point, or queued input that was no text).
    virtual CKrString GetRawInputText() const { return CKrString(); }
    // The last answer came from secret input (a password): it is never kept.
    virtual bool IsLastAnswerSecret() const { return false; }
    // The text of the last answer as the service took it (its keyword, its
    // value as shown).
    virtual CKrString GetLastInputText() const { return GetLastKeyword(); }
    // The keywords the innermost request offers, in the local and in the
    // global language, in order; both empty without a request or keywords.
    virtual void GetCurrentKeywordLists(std::vector<CKrString>& local, std::vector<CKrString>& global) const
    {
        local.clear();
        global.clear();
    }
    // A typed answer matched against those keywords as the request matches
    // it: the number of keywords it matches, and in matched the global
    // keyword of the one it matched (else the text as typed).
    virtual int MatchCurrentKeywords(const CKrString& text, CKrString& matched) const
    {
        matched = text;
        return 0;
    }
    // The set that the innermost request's selection fills; null without a
    // request or when it selects nothing.
    virtual CKrSelectionSet* GetPromptSelectionSource() const
    {
        const CKrInputContext* request = GetCurrentInputContext();
        return request ? request->selectionSet : nullptr;
    }
};
