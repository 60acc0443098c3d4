/*
 * Runs the prompts of one document: it shows a prompt, waits for an answer and turns it into text,
 * a number or a keyword. InitGet leaves flags and keywords in m_pending. The formatters list those
 * keywords and the next request takes them, so the order is InitGet, format, read. GetString and
 * GetDouble repeat Wait until an answer fits. WaitForAnswer puts a request on the m_requests
 * stack, tries queued script input and otherwise runs an input loop. Scope guards restore the
 * stack, the trackers and the selection state and send the end notifications, also after an
 * exception.
 */
#include "KrUserIOImpl.h"
#include "KrActionRecorder.h"
#include "KrUserImageTracker.h"
#include "KrApplication.h"
#include "KrCustomEvent.h"
#include "KrDocumentManager.h"
#include "KrActiveDocument.h"
#include "KrDynamicInputTracker.h"
#include "KrInputModule.h"
#include "KrPromptOptions.h"
#include "KrCommandParser.h"
#include "KrCommandToken.h"
#include "KrCommandsHistory.h"
#include "KrCommandWindow.h"
#include "KrInputPointManager.h"
#include "KrInterfaces.h"
#include "KrNoteEditorTracker.h"
#include "KrSelectionSet.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "KrUnitsFormatter.h"
#include "KrDatabase.h"
#include "OdDbDatabase.h"
#include "KrUtils.h"
#include <QCoreApplication>
#include <QThread>
#include "KrKeywordArray.h"
#include "KrExpressionParser.h"
#include "KrKeywordTable.h"
#include "OdGi.h"
#include <gsl/gsl>
#include <type_traits>
#include <utility>
#include <variant>
#include <QCursor>
#include <QRegularExpression>
#include <QWidget>

CKrUserIOImpl::CKrUserIOImpl(CKrDocument* document) : m_document(document) {}

// The loop ends only because RemoveUserImage takes the image out of m_userImages. If it ever left
// the entry in place, the destructor would not return.
CKrUserIOImpl::~CKrUserIOImpl()
{
    // The images go with the service.
    while (!m_userImages.empty())
        RemoveUserImage(m_userImages.back().get());
}

// The last entry of the stack is the innermost request, the one now being answered. The result is
// null between requests, so callers test it.
CKrInputContext* CKrUserIOImpl::GetCurrentInputContext() const
{
    return m_requests.empty() ? nullptr : m_requests.back().get();
}

std::uint32_t CKrUserIOImpl::GetInputFlags() const
{
    const CKrInputContext* current = GetCurrentInputContext();
    return current ? current->inputFlags : 0;
}

// Hands out the pending flags once and zeroes them, but leaves the keyword table in m_pending,
// where the wait that follows still finds it.
std::uint32_t CKrUserIOImpl::TakePendingFlags()
{
    return m_pending ? std::exchange(m_pending->flags, 0) : 0;
}

// Keeps the low six bits of the kind's prompt options, and input flag 0x800 switches bit 0x08 off.
// With options 0x4B the mask gives 0x0B, and with the flag the result is 0x03.
int CKrUserIOImpl::RequestSwitches(int kind, std::uint32_t inputFlags)
{
    int switches = KrGetPromptOptions(kind) & 0x3F;
    if (inputFlags & 0x800)
        switches &= ~0x08;
    return switches;
}

// Walks the whole stack and not just the innermost request, so the interrupted requests lose their
// mark too.
void CKrUserIOImpl::ClearRequestFlags()
{
    for (const std::unique_ptr<Request>& request : m_requests)
        request->frameCurrent = false;
}

// The switches depend on the request's input flags, so those have to be set before this call.
void CKrUserIOImpl::ApplyRequestKind(CKrInputContext& request, int kind)
{
    request.kind = kind;
    request.switches = RequestSwitches(kind, request.inputFlags);
}

// Opens a request that outlives a single wait, and PopInputRequest closes it. Setting ownSelection
// keeps WaitForAnswer from forbidding an abort of the selection this request itself runs. The
// returned reference stays good while further requests are stacked, because each request is
// allocated on its own.
CKrInputContext& CKrUserIOImpl::PushSelectionRequest(int kind, CKrSelectionSet* set, bool entityPick, bool nested,
                                                     bool keepPickfirst)
{
    auto request = std::make_unique<Request>();
    request->ownSelection = true;
    request->executionContext = CKrExecutionContext::GetActiveKrExecutionContext();
    request->selecting = true;
    request->entityPick = entityPick;
    request->nested = nested;
    request->keepPickfirst = keepPickfirst;
    request->selectionSet = set;
    ApplyRequestKind(*request, kind);
    // A request opened inside a waiting one (a transparent command's)
    // starts as waiting: what is queued meanwhile may answer it.
    if (!m_requests.empty())
        request->waiting = m_requests.back()->waiting;
    m_requests.push_back(std::move(request));
    return *m_requests.back();
}

// Closes the innermost request, and does nothing on an empty stack.
void CKrUserIOImpl::PopInputRequest()
{
    if (m_requests.empty())
        return;
    // m_selectionRead may point at the request about to be destroyed. It is cleared first so that
    // the next wait does not copy its state from freed memory.
    if (m_selectionRead == m_requests.back().get())
        m_selectionRead = nullptr;
    m_requests.pop_back();
}

bool CKrUserIOImpl::IsWaiting() const
{
    const CKrInputContext* current = GetCurrentInputContext();
    return current && current->waiting;
}

// Without the system services the text is dropped.
void CKrUserIOImpl::Write(const CKrString& text)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandWindow(text, m_document, false);
}

namespace {
QString userIoTr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

// The argument records that the Get requests register with the API helper.
struct KrGetStringArguments
{
    const CKrString* prompt;
};
} // namespace


// The caller gets a buffer in every case: an answer without one becomes kRtNone, so its type can
// be read without a null test.
OdResBufPtr CKrUserIOImpl::WaitForInput(const CKrString& prompt, bool pickOnPress, bool pickOnRelease)
{
    const OdResBufPtr result = Wait(prompt, pickOnPress, pickOnRelease).GetBuffer();
    return result ? result : OdResBuf::newRb(kRtNone);
}

// Adds the bookkeeping around WaitForAnswer: it notes whether the answer was secret, keeps the raw
// text and informs the action recorder. Requests should read through this method, since
// WaitForAnswer alone would leave those values from the previous answer.
CKrCommandExpression CKrUserIOImpl::Wait(const CKrString& prompt, bool pickOnPress, bool pickOnRelease, int kind,
                                         std::uint32_t inputFlags, CKrTracker* tracker,
                                         const CKrTrackerList* trackers)
{
    const CKrCommandExpression answer =
        WaitForAnswer(prompt, pickOnPress, pickOnRelease, kind, inputFlags, tracker, trackers);
    const OdResBufPtr& buffer = answer.GetBuffer();
    const int type = buffer ? buffer->restype() : int(kRtNone);
    m_secretAnswer = answer.GetParserData().IsSecret();
    // Secret text is not copied into m_rawInput. An answer of another type empties it, so older
    // text does not linger.
    m_rawInput = type == kRtString && !m_secretAnswer ? CKrString(buffer->getString()) : CKrString();
    // A cancel while a macro plays ends the playing; while recording, the
    // recorder learns the kind of input (text and Enter: 5005).
    if (CKrActionRecorder* recorder = m_document ? m_document->GetActionRecorder() : nullptr) {
        if (recorder->IsPlaying() && type == kRtCancel)
            recorder->OnPlaybackCancelled();
        else if (recorder->IsRecording())
            recorder->SetLastInputType(type);
    }
    return answer;
}

// Both lists are emptied first, so a caller reusing its vectors sees no old keywords when no table
// is current.
void CKrUserIOImpl::GetCurrentKeywordLists(std::vector<CKrString>& local, std::vector<CKrString>& global) const
{
    local.clear();
    global.clear();
    if (const CKrKeywordTable* keywords = GetCurrentKeywords()) {
        local.assign(keywords->LocalKeywords().begin(), keywords->LocalKeywords().end());
        global.assign(keywords->GlobalKeywords().begin(), keywords->GlobalKeywords().end());
    }
}

// Returns how many keywords the text fits: 0 for none, 1 for a clear match, more when it is
// ambiguous. Without keywords `matched` is the text itself.
int CKrUserIOImpl::MatchCurrentKeywords(const CKrString& text, CKrString& matched) const
{
    matched = text;
    const CKrKeywordTable* keywords = GetCurrentKeywords();
    if (!keywords || keywords->IsEmpty())
        return 0;
    OdArray<int> indices;
    keywords->Match(text, matched, indices);
    return int(indices.size());
}

// Gets one answer in stages. It cancels at once when nobody can answer, then stacks a request and
// takes over the pending keywords. Queued input is tried next, and the input loop runs last. The
// guards declared along the way run in reverse order: the abort setting comes back first, then the
// trackers, then the request leaves the stack, then the selection read is restored.
CKrCommandExpression CKrUserIOImpl::WaitForAnswer(const CKrString& prompt, bool pickOnPress, bool pickOnRelease,
                                                  int kind, std::uint32_t inputFlags, CKrTracker* tracker,
                                                  const CKrTrackerList* trackers)
{
    // A prompt that GetRawInput left pending ends with this request's answer.
    const auto rawAnswered = gsl::finally([this] { m_rawPending = false; });
    // Both marks hold for a single wait. They are taken before the early returns and before any
    // nested prompt can run, so no other request inherits them.
    const bool keepsBlanks = std::exchange(m_nextKeepsBlanks, false);
    const bool ignoresLISP = std::exchange(m_nextIgnoresLISP, false);
    CKrCommandExpression answer;
    CKrSystemServices* services = GetKrSystemServices();
    // Nothing waits while the program quits, nor for a document that the
    // user does not see: such a document's prompts take only the input sent
    // to it that is still queued (a command line posted to that drawing),
    // and are cancelled once none is left.
    const bool unseen = services && services->GetDocumentManager().GetActiveDocument() != m_document;
    // This return comes before m_pending is taken, so the keywords set for this request are still
    // there afterwards. GetString and GetDouble therefore clear m_pending themselves after each
    // wait.
    if ((services && services->IsQuitting()) || (unseen && !HasQueuedInputForUnseenDocument())) {
        answer.SetBuffer(OdResBuf::newRb(kRtCancel));
        return answer;
    }

    // A read of a selection runs under the selection's request; what runs
    // inside the wait (a transparent command's prompts) is not its read.
    CKrInputContext* const selectionRead = std::exchange(m_selectionRead, nullptr);
    const auto restoreSelectionRead = gsl::finally([&] { m_selectionRead = selectionRead; });
    // A request asked inside a waiting one belongs to a transparent command:
    // the selection of the request it interrupts cannot be aborted from it.
    // (A selection's own request and its reads are none.)
    if (!m_requests.empty() && !selectionRead && !m_requests.back()->ownSelection)
        if (CKrSelectionSet* selection = CurrentSelectionSet())
            selection->SetIsAbortAllowed(false);
    // The request lives for the wait, also when it ends by an exception. One
    // opened inside a waiting request starts as waiting.
    const bool enclosingWaits = !m_requests.empty() && m_requests.back()->waiting;
    m_requests.push_back(std::make_unique<Request>());
    // The plain pointer stays valid while nested prompts push and pop, as the stack holds pointers
    // to requests and not the requests themselves.
    Request* request = m_requests.back().get();
    request->waiting = enclosingWaits;
    // Only the keyword table is taken here, since the flags arrive as an argument. Emptying
    // m_pending lets a prompt nested in this wait set its own keywords without mixing them with
    // these.
    if (m_pending) {
        request->keywords = std::move(m_pending->table);
        m_pending.reset();
        m_pendingKept = false;
    }
    // The tooltip starts each request afresh and leaves with its prompt.
    if (CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(ACTIVE_DOCUMENT()))
        dynamic->ResetRequestState();
    // Pops whatever is last on the stack, so each request opened during the wait must have been
    // closed by then.
    const auto popRequest = gsl::finally([this] {
        if (CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(ACTIVE_DOCUMENT()))
            dynamic->updatePrompt(CKrString());
        m_requests.pop_back();
    });
    request->prompt = prompt;
    request->inputFlags = inputFlags;
    request->blanksKept = keepsBlanks;
    request->lispIgnored = ignoresLISP;
    if (selectionRead) {
        // The selection's read: its kind and its selection state.
        ApplyRequestKind(*request, selectionRead->kind);
        request->selecting = selectionRead->selecting;
        request->entityPick = selectionRead->entityPick;
        request->nested = selectionRead->nested;
        request->keepPickfirst = selectionRead->keepPickfirst;
        request->selectionPrompted = selectionRead->selectionPrompted;
        request->selectionSet = selectionRead->selectionSet;
    } else {
        ApplyRequestKind(*request, kind);
    }
    request->executionContext = CKrExecutionContext::GetActiveKrExecutionContext();
    // The prompt is printed here. That is why GetString and GetDouble call SetPromptText without
    // printing: otherwise the line would appear twice.
    if (!prompt.isEmpty())
        Write(prompt);

    // Input queued before the wait (the rest of a macro or script, text
    // typed ahead) answers at once; except where a playing action macro asks
    // the user: its recorded answer, queued next, is then only the default.
    CKrExecutionContext* pump = request->executionContext;
    if (!pump && services)
        pump = services->GetCommandExecutionContext();
    bool askUser = false;
    OdResBufPtr recorded;
    // A read again of a request asked of the user (after an answer it
    // refused) waits for the user as well.
    if (m_askedOfUser && m_askedOfUser->depth == m_requestKeywords.size() && !unseen) {
        askUser = true;
        recorded = m_askedOfUser->recorded;
    }
    if (pump && !askUser) {
        // Entries of type kRtNone or kRtNorm are consumed and passed over, and the first entry of
        // another type is the answer. A queue of kRtNone followed by the string "5" thus answers
        // "5".
        for (;;) {
            // Tested in each round, because taking an entry may have used up the last one meant
            // for this document, and the next would belong to another.
            if (unseen && !HasQueuedInputForUnseenDocument())
                break;
            CKrCommandExpression queued;
            pump->GetNextExpression(queued);
            if (queued.IsEmpty())
                break;
            const int type = queued.GetBuffer()->restype();
            if (type == kKrRtAskUser && !unseen) {
                CKrCommandExpression next;
                // The entry behind the marker is the recorded answer. It is taken out of the queue
                // here, or it would answer the next prompt by itself.
                pump->GetNextExpression(next);
                recorded = next.IsEmpty() ? OdResBufPtr() : next.GetBuffer();
                askUser = true;
                // Kept for a repeated read: if the user's answer is refused, the next wait of the
                // same request asks the user again with the same default.
                if (!m_requestKeywords.empty())
                    m_askedOfUser = AskedOfUser{m_requestKeywords.size(), recorded};
                break;
            }
            if (type != kRtNone && type != kRtNorm)
                return queued;
        }
    }
    if (askUser) {
        // The prompt again under the note, ready for the answer.
        Write(CKrString(QLatin1Char('\n') +
                        userIoTr("CKrUserIOImpl",
                                 "The action macro asks for your input; Enter takes the recorded answer <%1>.")
                            .arg(RecordedAnswerText(recorded))));
        const QString again = prompt;
        // A prompt that already begins with a line feed gets no second one, which would leave an
        // empty line.
        if (!again.isEmpty())
            Write(CKrString(again.startsWith(QLatin1Char('\n')) ? again : QLatin1Char('\n') + again));
    }

    // A document the user does not see never reaches the input loop. Once its queued input is used
    // up, the prompt counts as cancelled.
    if (unseen) {
        answer.SetBuffer(OdResBuf::newRb(kRtCancel));
        return answer;
    }

    // The application makes the loops; without one nothing can answer.
    CKrApplication* application = GetKrApplication();
    // The loop object belongs to this call and is destroyed with it, so its answer is copied out
    // before the return.
    const std::unique_ptr<CKrInputLoop> loop = application ? application->CreateInputLoop() : nullptr;
    if (!loop) {
        answer.SetBuffer(OdResBuf::newRb(kRtError));
        return answer;
    }
    loop->SetDocument(m_document);
    loop->SetPickOnPress(pickOnPress);
    loop->SetPickOnRelease(pickOnRelease);
    if (m_textEditorTracker)
        loop->SetDelegate(true, m_textEditorTracker);

    // The caller's trackers see the input while it waits, in place of those
    // of the wait it interrupts; they go on every way out.
    InstallTrackers(tracker, trackers);
    const auto removeTrackers = gsl::finally([&] { RemoveTrackers(tracker, trackers); });
    // A selection in progress may be aborted while the prompt waits; its
    // setting comes back afterwards if the set is still the current one.
    CKrSelectionSet* selection = CurrentSelectionSet();
    const bool abortAllowed = selection && selection->IsAbortAllowed();
    if (selection)
        selection->SetIsAbortAllowed(true);
    const auto restoreAbort = gsl::finally([&] {
        // Only the pointer is compared, so a set that was replaced during the wait is not touched.
        if (selection && CurrentSelectionSet() == selection)
            selection->SetIsAbortAllowed(abortAllowed);
    });

    // The cursor is saved because commands and trackers may change it while the loop runs. It is
    // put back below.
    QWidget* view = m_document ? m_document->FindViewWidget() : nullptr;
    const QCursor cursor = view ? view->cursor() : QCursor();
    QCoreApplication* app = QCoreApplication::instance();
    CKrCustomEvent begin(kEvtInteractionBegin, m_document);
    if (app)
        QCoreApplication::sendEvent(app, &begin);
    // Set only around the loop. A request opened while it is true starts as waiting too, which is
    // how the prompts of a transparent command are told apart.
    request->waiting = true;
    {
        // The end event follows the begin event on every way out.
        const auto end = gsl::finally([&] {
            request->waiting = false;
            CKrCustomEvent ended(kEvtInteractionEnd, m_document);
            if (app)
                QCoreApplication::sendEvent(app, &ended);
        });
        // Blocks until the loop ends. Other commands and their prompts may run in here, so member
        // state read before this line can differ after it.
        loop->Run();
    }
    // The view may have been closed during the loop. Comparing it with the document's present view
    // avoids using a widget that is gone.
    if (view && m_document->FindViewWidget() == view)
        view->setCursor(cursor);
    CKrCommandExpression given = loop->GetExpression();
    // A wait that the program's end broke off answers as a cancel: the
    // request unwinds without taking the missing answer for a wrong one.
    if (given.IsEmpty() && services && services->IsQuitting()) {
        given.SetBuffer(OdResBuf::newRb(kRtCancel));
        return given;
    }
    // Without a recorded answer, Enter stays the empty text that was given.
    if (askUser && recorded) {
        // Enter (an empty line) takes the recorded answer.
        const OdResBufPtr& buffer = given.GetBuffer();
        // A line of blanks counts as Enter as well, since the text is trimmed before the test.
        const bool enter = buffer && (buffer->restype() == kRtString || buffer->restype() == kDxfText) &&
                           QString(buffer->getString()).trimmed().isEmpty();
        if (enter)
            given.SetBuffer(recorded);
    }
    return given;
}

// Turns a recorded answer into short text for the note to the user. Numbers show up to 12
// significant digits, so 2.50 reads 2.5, and a point at 1, 2.5, 0 reads "1,2.5,0". Types without a
// case of their own read as "none".
QString CKrUserIOImpl::RecordedAnswerText(const OdResBufPtr& answer)
{
    if (!answer)
        return userIoTr("CKrUserIOImpl", "none");
    const auto number = [](double v) { return QString::number(v, 'g', 12); };
    switch (answer->restype()) {
    case kRt3dPoint:
    case kRtPoint2d: {
        const OdGePoint3d p = answer->getPoint3d();
        return number(p.x) + QLatin1Char(',') + number(p.y) + QLatin1Char(',') + number(p.z);
    }
    case kRtReal:
    case kRtAngle:
        return number(answer->getDouble());
    case kRtShort:
    case kRtLong:
        return QString::number(answer->getInt64());
    case kRtString:
    case kDxfText: {
        const QString text = answer->getString();
        // An empty recorded text would show as empty brackets, so the key that produces it is
        // named instead.
        return text.trimmed().isEmpty() ? userIoTr("CKrUserIOImpl", "Enter") : text;
    }
    case kRtCancel:
        return userIoTr("CKrUserIOImpl", "cancel");
    default:
        return userIoTr("CKrUserIOImpl", "none");
    }
}

// Tells whether the very next entry to be taken is meant for this document. An entry for it
// further up the list does not count until those behind it are gone, which keeps this document
// from taking another's input.
bool CKrUserIOImpl::HasQueuedInputForUnseenDocument() const
{
    // Input sent to a document that is not the active one waits in the
    // active document's first list, marked with its target; the queue runner
    // takes that list from its end.
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* active = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    // The active document itself gives false: its input does not need this detour.
    if (!active || !m_document || active == m_document)
        return false;
    const QList<CKrCommandExpressionPtr>& queued = active->GetInputList1();
    return !queued.isEmpty() && queued.last() && !queued.last()->IsEmpty() &&
           queued.last()->GetDocOverride() == m_document;
}

CKrSelectionSet* CKrUserIOImpl::CurrentSelectionSet() const
{
    return m_document ? m_document->GetWorkingSelectionSet() : nullptr;
}

// Keeps one wait's trackers registered at a time: those of the interrupted wait come off before
// the new ones go on. The stack stores the pointer to the tracker list and not a copy, so the list
// has to live and stay unchanged until RemoveTrackers has run.
void CKrUserIOImpl::InstallTrackers(CKrTracker* tracker, const CKrTrackerList* trackers)
{
    CKrInputPointManager* points = m_document ? m_document->GetInputPointManager() : nullptr;
    if (points && !m_trackerStack.empty()) {
        // The enclosing wait's trackers step aside.
        const TrackerEntry& outer = m_trackerStack.back();
        if (outer.second)
            points->RemoveTracker(outer.second);
        if (outer.first)
            for (CKrTracker* t : *outer.first)
                points->RemoveTracker(t);
    }
    // The entry is pushed even without a point manager, so that the pop in RemoveTrackers stays in
    // balance. It follows the last use of `outer`, which refers into the stack.
    m_trackerStack.emplace_back(trackers, tracker);
    if (!points)
        return;
    if (trackers)
        for (CKrTracker* t : *trackers)
            points->AddTracker(t, false);
    if (tracker)
        points->AddTracker(tracker, false);
}

// Undoes InstallTrackers and must get the same arguments, because the trackers to remove are taken
// from them and not from the stack.
void CKrUserIOImpl::RemoveTrackers(CKrTracker* tracker, const CKrTrackerList* trackers)
{
    CKrInputPointManager* points = m_document ? m_document->GetInputPointManager() : nullptr;
    if (points) {
        if (tracker)
            points->RemoveTracker(tracker);
        if (trackers)
            for (CKrTracker* t : *trackers)
                points->RemoveTracker(t);
        // The entry of the ending wait is still on the stack, so the enclosing one is second from
        // the end: with three entries that is index 1.
        if (m_trackerStack.size() >= 2) {
            // The enclosing wait's trackers come back.
            const TrackerEntry& outer = m_trackerStack[m_trackerStack.size() - 2];
            // The list goes back before the single tracker, the same order in which
            // InstallTrackers added them.
            if (outer.first)
                for (CKrTracker* t : *outer.first)
                    points->AddTracker(t, false);
            if (outer.second)
                points->AddTracker(outer.second, false);
        }
    }
    if (!m_trackerStack.empty())
        m_trackerStack.pop_back();
}

// Reads one input of any type for a caller that handles it itself. No prompt is shown and no
// answer is refused, and `out` is set to a kRtNone buffer rather than null when the wait gave
// nothing.
void CKrUserIOImpl::GetRawInput(bool pickOnPress, bool ignoreWhiteSpace, CKrTracker* tracker, OdResBufPtr& out,
                                const CKrTrackerList* trackers)
{
    // Typed input reaches the wait already cut into tokens by the command
    // parser: there is no parser of its own here whose blanks rule to set.
    Q_UNUSED(ignoreWhiteSpace);
    // The wait would allow the abort itself, but the setting it restores is the one found at its
    // start. This outer guard brings back the one from before the call.
    CKrSelectionSet* selection = CurrentSelectionSet();
    const bool abortAllowed = selection && selection->IsAbortAllowed();
    if (selection)
        selection->SetIsAbortAllowed(true);
    const auto restoreAbort = gsl::finally([&] {
        if (selection && CurrentSelectionSet() == selection)
            selection->SetIsAbortAllowed(abortAllowed);
    });
    const CKrCommandExpression answer =
        Wait(CKrString(), pickOnPress, false, 15, TakePendingFlags(), tracker, trackers);
    // The guard in WaitForAnswer clears m_rawPending as it returns, so the mark below can only be
    // set after the wait.
    out = answer.GetBuffer() ? answer.GetBuffer() : OdResBuf::newRb(kRtNone);
    // The caller's tracker goes on reading: a prompt stays pending.
    m_rawPending = true;
}

// Waits on behalf of a text editor. It stacks no request and leaves m_pending alone, so the
// current input context stays that of the enclosing request while the user edits.
void CKrUserIOImpl::WaitForEditorInput(bool pickOnPress, bool pickOnRelease, CKrNoteEditorTracker* tracker,
                                       CKrCommandExpression& answer, const CKrTrackerList* trackers)
{
    // The caller may pass in an expression from an earlier round, and no old answer may survive an
    // early return.
    answer = CKrCommandExpression();
    CKrSystemServices* services = GetKrSystemServices();
    if (services && services->IsQuitting()) {
        answer.SetBuffer(OdResBuf::newRb(kRtCancel));
        return;
    }
    // Input queued before the wait (the rest of a script) answers at once,
    // as the loop would hand it over.
    for (;;) {
        CKrCommandExpression queued = NextQueuedAnswer();
        if (queued.IsEmpty())
            break;
        const int type = queued.GetBuffer()->restype();
        // Empty and plain-success entries carry no input and are dropped, as in WaitForAnswer.
        if (type != kRtNone && type != kRtNorm) {
            answer = queued;
            return;
        }
    }
    CKrApplication* application = GetKrApplication();
    const std::unique_ptr<CKrInputLoop> loop = application ? application->CreateInputLoop() : nullptr;
    if (!loop) {
        answer.SetBuffer(OdResBuf::newRb(kRtError));
        return;
    }
    loop->SetDocument(m_document);
    loop->SetPickOnPress(pickOnPress);
    loop->SetPickOnRelease(pickOnRelease);
    // The editor (the note editor manager's, while one edits, else the
    // tracker) takes the events and ends the wait.
    loop->SetDelegate(true, tracker);
    InstallTrackers(nullptr, trackers);
    const auto removeTrackers = gsl::finally([&] { RemoveTrackers(nullptr, trackers); });

    // Looks up the active document at each call. It is used before and after the loop, since the
    // user may have switched drawings in between.
    auto activeView = [services]() -> QWidget* {
        CKrDocument* active = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
        return active ? active->FindViewWidget() : nullptr;
    };
    QWidget* view = activeView();
    const QCursor cursor = view ? view->cursor() : QCursor();
    QCoreApplication* app = QCoreApplication::instance();
    CKrCustomEvent begin(kEvtInteractionBegin, m_document);
    if (app)
        QCoreApplication::sendEvent(app, &begin);
    {
        // Sends the end event even if the loop throws, so that receivers can count on pairs.
        const auto end = gsl::finally([&] {
            CKrCustomEvent ended(kEvtInteractionEnd, m_document);
            if (app)
                QCoreApplication::sendEvent(app, &ended);
        });
        loop->Run();
    }
    // The editor may have changed the cursor: the view of the document
    // active now gets the saved one back.
    if (QWidget* now = activeView(); view && now)
        now->setCursor(cursor);
    // The expression is passed on as the loop left it. It may be empty, for which the caller has
    // to be ready.
    answer = loop->GetExpression();
}

// Completes the prompt's line in the command window with the answer. Nothing is written for an
// empty expression or while the running parser suppresses system output.
void CKrUserIOImpl::EchoAnswer(const CKrCommandExpression& answer)
{
    const CKrExpressionParser* running = CKrExpressionParser::GetStaticExpressionParser();
    if (answer.IsEmpty() || (running && running->IsSystemOutputSuppressed()))
        return;
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    const int type = answer.GetBuffer()->restype();
    QString text;
    if (type == kRtCancel) {
        text = CKrUtils::quoteString(CKrString(userIoTr("CKrMainTracker", "Cancel")), true);
    } else if (type == kRtError) {
        text = CKrUtils::quoteString(CKrString(userIoTr("CKrMainTracker", "Error")), true);
    } else {
        // When the window still has pending input or there is no window, a line feed is all that
        // is written. The same goes for a secret, whose text must not appear.
        CKrCommandWindow* window = CKrCommandParser::CommandWindow();
        const bool shown = !window || window->HasPendingInput(m_document);
        if (shown || answer.GetParserData().IsSecret()) {
            text = QStringLiteral("\n");
        } else {
            text = KrShownValueText(*answer.GetBuffer());
            // An empty answer (Enter) ends the prompt's line as well, so
            // that the next prompt starts a line of its own.
            if (text.isEmpty() && QString(m_promptText).trimmed().isEmpty())
                return;
            text += QLatin1Char('\n');
        }
    }
    services->WriteToCommandWindow(CKrString(text), m_document, false);
}

// The counterpart of EchoAnswer for points: it shows the coordinates through the units formatter,
// or just ends the line when the answer is secret, input is still pending or there is no window.
void CKrUserIOImpl::EchoPointAnswer(const CKrCommandExpression& answer)
{
    // A read that showed no prompt (the point a click at the command prompt
    // hands to the selection) has no line to end.
    const CKrExpressionParser* running = CKrExpressionParser::GetStaticExpressionParser();
    if (m_selectionRead || answer.IsEmpty() || QString(m_promptText).trimmed().isEmpty() ||
        (running && running->IsSystemOutputSuppressed()))
        return;
    // Dereferenced only after the test for an empty answer above.
    const OdResBuf& buffer = *answer.GetBuffer();
    CKrCommandWindow* window = CKrCommandParser::CommandWindow();
    QString text = QStringLiteral("\n");
    if (window && !window->HasPendingInput(m_document) && !answer.GetParserData().IsSecret()) {
        CKrUnitsFormatter& formatter = GetUnitsFormatter();
        // A 2D point is raised to height zero so that one formatter call serves both types: 3,4
        // becomes 3,4,0.
        OdGePoint3d point = buffer.restype() == kRtPoint2d
                                ? OdGePoint3d(buffer.getPoint2d().x, buffer.getPoint2d().y, 0.0)
                                : buffer.getPoint3d();
        if (answer.IsUCS())
            point = formatter.PointFromUCS(point);
        OdString shown;
        formatter.PointToString(shown, point, false, -1, -1, ',');
        text = QString(shown) + QLatin1Char('\n');
    }
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandWindow(CKrString(text), m_document, false);
}

// Adds the answer to the record of the running command. m_answerPrivate is worked out first and
// stays set for later steps, even when the document has no history to write to.
void CKrUserIOImpl::RecordAnswer(const CKrCommandExpression& answer)
{
    // A secret, or anything read while the parser forgets its input, is
    // remembered nowhere.
    const CKrExpressionParser* parser = m_document ? m_document->GetCurrentExpressionParser() : nullptr;
    m_answerPrivate = answer.GetParserData().IsSecret() || (parser && parser->IsHistoryDisabled());
    CKrCommandsHistory* history = m_document ? m_document->GetCommandsHistory() : nullptr;
    CKrHistoryCommand* record = history ? history->GetCurrentRecord() : nullptr;
    if (record && !m_answerPrivate && answer.GetBuffer())
        record->AddInput(CKrHistoryArg(answer.GetBuffer()));
}

// Makes a single read and returns whatever came, of any type: no default is applied and no answer
// is asked for again. The overload with `allowSpaces` does that.
OdResBufPtr CKrUserIOImpl::GetString(const CKrString& prompt)
{
    const std::uint32_t flags = TakePendingFlags();
    const KrGetStringArguments arguments{&prompt};
    const KrInputCallScope call(&arguments);
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginGetString(this); });
    OdResBufPtr result;
    const auto end = gsl::finally([&] {
        // The reactors get kRtNorm for text and the buffer's own type for anything else. `result`
        // is still null if the wait threw, which is reported as kRtError.
        const int code = result ? (result->restype() == kRtString ? int(kRtNorm) : result->restype()) : int(kRtError);
        const CKrString text = result && result->restype() == kRtString ? CKrString(result->getString()) : CKrString();
        NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetString(code, this, text); });
    });
    m_answerPrivate = false;
    const CKrCommandExpression answer = Wait(prompt, false, false, 5, flags);
    // Recorded before the echo, and with the original expression, because its secret mark is not
    // carried by the buffer returned.
    RecordAnswer(answer);
    result = answer.GetBuffer() ? answer.GetBuffer() : OdResBuf::newRb(kRtNone);
    EchoAnswer(answer);
    return result;
}

// Wraps the full point request and packs its outcome into one buffer. Success gives a kRt3dPoint
// buffer, and any other code gives a buffer of that type, so a cancel comes back as kRtCancel.
OdResBufPtr CKrUserIOImpl::GetPoint(const CKrString& prompt)
{
    OdGePoint3d point;
    // Emptied first, or an answer supplied for an earlier request could be returned for this one.
    m_suppliedAnswer.release();
    const int code = GetPoint(prompt, nullptr, nullptr, &point);
    // An answer in m_suppliedAnswer takes precedence over the error code. The exchange leaves the
    // member empty, so it is handed out once.
    if (code == kRtError && !m_suppliedAnswer.isNull())
        return std::exchange(m_suppliedAnswer, OdResBufPtr());
    return code == kRtNorm ? OdResBuf::newRb(kRt3dPoint, point) : OdResBuf::newRb(code);
}

// Works like GetPoint with the first corner passed on, including the supplied answer that replaces
// an error.
OdResBufPtr CKrUserIOImpl::GetCorner(const CKrString& prompt, const OdGePoint3d& firstCorner)
{
    OdGePoint3d point;
    m_suppliedAnswer.release();
    const int code = GetCorner(prompt, nullptr, &firstCorner, &point, nullptr, CKrString(), nullptr, nullptr);
    if (code == kRtError && !m_suppliedAnswer.isNull())
        return std::exchange(m_suppliedAnswer, OdResBufPtr());
    return code == kRtNorm ? OdResBuf::newRb(kRt3dPoint, point) : OdResBuf::newRb(code);
}

// Resets what a finished command could leave behind, and only then tells the reactors, so that
// they find a clean state.
void CKrUserIOImpl::FireBeginQuiescentState()
{
    // No command runs: no tracker reads raw input any more, and a break the
    // user asked for has nothing left to stop (it would stop the next
    // command's first long step).
    m_rawPending = false;
    // Keywords and flags handed on from a request of the call that is over
    // serve no later prompt (one that InitGet set and no request took yet
    // stays for the next request).
    if (m_pendingKept)
        m_pending.reset();
    m_pendingKept = false;
    if (CKrSystemServices* services = GetKrSystemServices())
        services->SetUserBreak(false);
    NotifyReactors([this](CKrInputContextReactor* r) { r->beginQuiescentState(m_document); });
}

void CKrUserIOImpl::FireEndQuiescentState()
{
    NotifyReactors([this](CKrInputContextReactor* r) { r->endQuiescentState(m_document); });
}

// Without a current keyword table the result is false and `local` stays as it was.
bool CKrUserIOImpl::KeywordToLocal(const CKrString& global, CKrString& local) const
{
    const CKrKeywordTable* keywords = GetCurrentKeywords();
    return keywords && keywords->GlobalToLocal(global, local);
}

void CKrUserIOImpl::FireBeginGetColor()
{
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginGetColor(this); });
}

void CKrUserIOImpl::FireEndGetColor(int result, const OdCmEntityColor& color)
{
    NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetColor(result, this, color); });
}

// Null and reactors already in the list are ignored. One that registers twice is therefore still
// told once, and a single removal takes it off.
void CKrUserIOImpl::AddInputContextReactor(CKrInputContextReactor* reactor)
{
    if (reactor && !m_reactors.contains(reactor))
        m_reactors.append(reactor);
}

void CKrUserIOImpl::RemoveInputContextReactor(CKrInputContextReactor* reactor)
{
    m_reactors.removeAll(reactor);
}

std::unique_ptr<CKrUserIO> CreateKrUserIO(CKrDocument* document)
{
    return std::make_unique<CKrUserIOImpl>(document);
}

// Starts a new pending set and drops the one before, keywords included. Clearing m_pendingKept
// marks the set as fresh, which lets it survive FireBeginQuiescentState until a request takes it.
void CKrUserIOImpl::InitGet(std::uint32_t flags)
{
    m_pending = CKrKeywordSet{flags, {}};
    m_pendingKept = false;
    m_keywordListNote.clear();
}

void CKrUserIOImpl::InitGet(std::uint32_t flags, const CKrKeywordArray& keywords)
{
    // Has to come first, since it creates the set whose table is filled on the next line.
    InitGet(flags);
    m_pending->table.SetKeywords(keywords);
    // The old prompt text belongs to the previous request. EchoAnswer and EchoPointAnswer look at
    // it to decide whether a prompt line is open.
    m_promptText.clear();
}

void CKrUserIOImpl::InitGet(std::uint32_t flags, const std::vector<CKrString>& globals,
                            const std::vector<CKrString>& locals)
{
    InitGet(flags);
    m_pending->table.SetKeywords(CKrKeywordTable::Strings(globals.begin(), globals.end()),
                                 CKrKeywordTable::Strings(locals.begin(), locals.end()));
    m_promptText.clear();
}

// Makes `text` the current prompt for the echo methods and the tooltip. An empty text is stored
// like any other but not printed.
void CKrUserIOImpl::SetPromptText(const CKrString& text, bool print)
{
    if (print && !text.isEmpty())
        Write(text);
    m_promptText = text;
    // The tooltip shows the prompt, except for a script's requests.
    CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(ACTIVE_DOCUMENT());
    const CKrScriptEngine* scripts = GetKrScriptEngine();
    // Without a script engine the tooltip is updated too: only an active script holds it back.
    if (dynamic && !(scripts && scripts->IsScriptActive()))
        dynamic->updatePrompt(text);
}

// Uses the tracker of this service's own document. Without one nothing happens, and the stored
// prompt text does not change either.
void CKrUserIOImpl::ReinitializeDynamicInput(const CKrString& prompt, int mode)
{
    CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(m_document);
    if (!dynamic)
        return;
    SetPromptText(prompt, false);
    dynamic->reInitializeTracker(mode);
}

// A distance can be shown from a base point to the cursor, so mode 4 is used when the point
// manager has one. Without a base point or a manager the mode is 9.
int CKrUserIOImpl::DistanceDynamicMode() const
{
    OdGePoint3d base;
    const CKrInputPointManager* points = m_document ? m_document->GetInputPointManager() : nullptr;
    return points && points->GetBasePoint(base) ? 4 : 9;
}

// Messages for the command window begin with a line feed, which is trimmed off for the tooltip.
void CKrUserIOImpl::SetDynamicInputError(const CKrString& message)
{
    if (CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(ACTIVE_DOCUMENT()))
        dynamic->setErrorPrompt(CKrString(QString(message).trimmed()));
}

// Finds the keywords a prompt should list: those set for the coming request, else those of the
// running one. With neither, an empty pending set is created so that there is a table to refer to.
// The reference holds only until the next InitGet or the next request.
const CKrKeywordTable& CKrUserIOImpl::GetPromptKeywords()
{
    if (m_pending)
        return m_pending->table;
    if (!m_requests.empty())
        return m_requests.back()->keywords;
    m_pending.emplace();
    return m_pending->table;
}

namespace {
QString promptTr(const char* text) { return QCoreApplication::translate("CKrUserIOImpl", text); }

// The "Default:" line of a prompt for the value text.
CKrString defaultLine(const CKrString& value)
{
    // The prompt is HTML, so the value is escaped: a default of <5> would otherwise be taken for a
    // tag and vanish.
    return promptTr("Default:") + QStringLiteral(" ")
           + QStringLiteral("<font color=\"%1\">").arg(CKrUtils::getKwdDefaultColor(), 0, QLatin1Char(' '))
           + QStringLiteral("<b>") + QString(value).toHtmlEscaped() + QStringLiteral("</b></font><br> ");
}

bool hasText(const CKrString* text) { return text && !text->isEmpty(); }

// A header variable of the drawing, read by name; null without a drawing.
OdResBufPtr drawingVariable(CKrDocument* document, const char* name)
{
    // The name lookup needs a database, and callers test the result for null before they read a
    // number from it.
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    return database ? database->getSysVar(OdString(name)) : OdResBufPtr();
}
} // namespace

// Without keywords the line is left out altogether, label included. Asking for the list also fills
// m_keywordListNote.
CKrString CKrUserIOImpl::OptionsLine(const char* label)
{
    const CKrString list = GetPromptKeywords().FormatOptionList(&m_keywordListNote);
    if (list.isEmpty())
        return {};
    return promptTr(label) + QStringLiteral(" ") + list + QStringLiteral(" ") + promptTr("or") + QStringLiteral("<br>");
}

// Builds the text shared by most prompts in a fixed order: default line, options line, message.
// For the message "Height" with value 5 and hint "mm" and no keywords, it shows the default 5 and
// then "Height (mm)". When the GUI is off the result is empty, and a caller needing text must use
// its plain message.
CKrString CKrUserIOImpl::ValuePrompt(const CKrString& message, const CKrString* value, const CKrString* hint,
                                     const char* optionsLabel)
{
    if (!CKrTestUtils::IsGUIEnabled())
        return {};
    CKrString prompt = QStringLiteral("\n");
    // A null value leaves out the default line, whereas an empty one still prints it.
    if (value)
        prompt += defaultLine(*value);
    return prompt + OptionsLine(optionsLabel) + MessageLine(message, hint);
}

CKrString CKrUserIOImpl::MessageLine(const CKrString& message, const CKrString* hint)
{
    CKrString line = QStringLiteral("<b>") + message;
    if (hint)
        line += QStringLiteral(" (") + *hint + QStringLiteral(")");
    return line + QStringLiteral("&raquo;</b> ");
}

CKrString CKrUserIOImpl::FormatPrompt(const CKrString& message)
{
    return ValuePrompt(message, nullptr);
}

// A default that the formatter cannot convert makes the whole prompt empty, rather than showing
// the message without its default. The other prompts for points and numbers follow the same rule.
CKrString CKrUserIOImpl::FormatPointPrompt(const CKrString& message, const OdGePoint3d* defaultPoint)
{
    if (!defaultPoint)
        return FormatPrompt(message);
    OdString text;
    if (GetUnitsFormatter().PointToString(text, *defaultPoint, false, -1, -1, ',') != kRtNorm)
        return {};
    const CKrString value(text);
    // The point prompt's options label is its own translatable text.
    return ValuePrompt(message, &value, nullptr, "Options: ");
}

CKrString CKrUserIOImpl::Format2dPointPrompt(const CKrString& message, const OdGePoint2d* defaultPoint)
{
    if (!defaultPoint)
        return FormatPrompt(message);
    OdString text;
    if (GetUnitsFormatter().PointToString(text, *defaultPoint, false, -1, -1, ',') != kRtNorm)
        return {};
    const CKrString value(text);
    return ValuePrompt(message, &value);
}

// Formats with -1 as the formatter's first mode argument, where FormatRealPrompt passes 2. The
// same value can therefore read differently in the two prompts.
CKrString CKrUserIOImpl::FormatDistancePrompt(const CKrString& message, const double* defaultValue)
{
    if (!defaultValue)
        return FormatPrompt(message);
    OdString text;
    if (GetUnitsFormatter().RealToString(text, *defaultValue, -1, -1, -1) != kRtNorm)
        return {};
    const CKrString value(text);
    return ValuePrompt(message, &value);
}

// Mode 2 is fixed here, so this text does not follow the choice made for distances.
CKrString CKrUserIOImpl::FormatRealPrompt(const CKrString& message, const double* defaultValue)
{
    if (!defaultValue)
        return FormatPrompt(message);
    OdString text;
    if (GetUnitsFormatter().RealToString(text, *defaultValue, 2, -1, -1) != kRtNorm)
        return {};
    const CKrString value(text);
    return ValuePrompt(message, &value);
}

// The hint stands in parentheses behind the message: "Count" with the hint "1-10" reads "Count
// (1-10)".
CKrString CKrUserIOImpl::FormatIntegerPromptWithHint(const CKrString& message, const int* defaultValue,
                                                     const CKrString& hint)
{
    // Without a default the hint is not shown either.
    if (!defaultValue)
        return FormatPrompt(message);
    OdString text;
    if (GetUnitsFormatter().IntToString(text, *defaultValue) != kRtNorm)
        return {};
    const CKrString value(text);
    return ValuePrompt(message, &value, &hint);
}

CKrString CKrUserIOImpl::FormatIntegerPrompt(const CKrString& message, const int* defaultValue)
{
    if (!defaultValue)
        return FormatPrompt(message);
    OdString text;
    if (GetUnitsFormatter().IntToString(text, *defaultValue) != kRtNorm)
        return {};
    const CKrString value(text);
    return ValuePrompt(message, &value);
}

CKrString CKrUserIOImpl::FormatApiPrompt(const CKrString& message)
{
    if (!CKrTestUtils::IsGUIEnabled())
        return {};
    // The C interface's keyword prompt names its keywords itself; the
    // options line comes only when INITGETFLAG asks for it.
    const qint32 initGetFlag = KrReadVariableNumber("INITGETFLAG");
    // Bit 2 of the variable decides: a value of 2 or 3 shows the options, 0 or 1 leaves them out.
    return QStringLiteral("\n") + ((initGetFlag & 2) ? OptionsLine() : CKrString()) + MessageLine(message);
}

// The default goes in parentheses behind the message and not on a line of its own, because it is
// passed as the hint.
CKrString CKrUserIOImpl::FormatPromptWithDefaultText(const CKrString& message, const CKrString& defaultText)
{
    return ValuePrompt(message, nullptr, &defaultText);
}

// A null and an empty default are treated alike: the prompt then shows neither default nor hint.
CKrString CKrUserIOImpl::FormatTextPromptWithHint(const CKrString& message, const CKrString* defaultText,
                                                  const CKrString& hint)
{
    if (!hasText(defaultText))
        return FormatPrompt(message);
    return ValuePrompt(message, defaultText, &hint);
}

// With a default, the options come from FormatOptionListOr and no "or" follows them. Without one
// the call ends in ValuePrompt, whose options line closes with "or". The GUI test is repeated here
// because this path does not pass through ValuePrompt.
CKrString CKrUserIOImpl::FormatTextPrompt(const CKrString& message, const CKrString* defaultText)
{
    if (!hasText(defaultText))
        return FormatPrompt(message);
    if (!CKrTestUtils::IsGUIEnabled())
        return {};
    CKrString prompt = QStringLiteral("\n") + defaultLine(*defaultText);
    const CKrString list = GetPromptKeywords().FormatOptionListOr(&m_keywordListNote);
    if (!list.isEmpty())
        prompt += promptTr("Options:") + QStringLiteral(" ") + list + QStringLiteral("<br>");
    return prompt + MessageLine(message);
}

// Treats a full circle as a special case and leaves all other angles to the formatter.
CKrString CKrUserIOImpl::FormatAnglePrompt(const CKrString& message, const double* defaultValue, bool flag)
{
    if (!defaultValue)
        return FormatPrompt(message);
    if (!CKrTestUtils::IsGUIEnabled())
        return {};
    CKrString value;
    // The comparison is exact. A value that differs from two pi in its last digit goes through the
    // formatter instead.
    if (*defaultValue == 6.283185307179586) {
        // A full circle reads the same in every angle unit.
        const OdResBufPtr units = drawingVariable(m_document, "AUNITS");
        // AUNITS selects the notation: plain degrees, degrees with a d, gradians, radians or a
        // surveyor's bearing. Without a drawing the -1 matches no case, and the default line shows
        // an empty value.
        switch (units ? units->getInt32() : -1) {
        case 0: value = QStringLiteral("360"); break;
        case 1: value = QStringLiteral("360d"); break;
        case 2: value = QStringLiteral("400g"); break;
        case 3: {
            const OdResBufPtr precision = drawingVariable(m_document, "AUPREC");
            // AUPREC gives the number of decimals: with 2 the text is 6.28r, and with 0, or
            // without the variable, it is 6r.
            value = QString::number(*defaultValue, 'f', precision ? precision->getInt32() : 0) + QStringLiteral("r");
            break;
        }
        case 4: value = QStringLiteral("N 90d E"); break;
        default: break;
        }
    } else {
        OdString text;
        if (GetUnitsFormatter().AngleToString(text, *defaultValue, -1, -1, -1, flag) != kRtNorm)
            return {};
        value = CKrString(text);
    }
    return ValuePrompt(message, &value);
}

// Builds a yes-or-no style prompt with the keywords listed behind "Specify".
CKrString CKrUserIOImpl::FormatConfirmPrompt(const CKrString& question, const CKrString* defaultAnswer)
{
    if (!CKrTestUtils::IsGUIEnabled())
        return {};
    const CKrString list = GetPromptKeywords().FormatOptionListOr(&m_keywordListNote);
    CKrString prompt = QStringLiteral("\n");
    CKrString shown = question;
    if (hasText(defaultAnswer)) {
        prompt += defaultLine(*defaultAnswer);
        // The full stop is added only when a default is shown and the question has no closing
        // mark. "Delete layer" becomes "Delete layer.", while "Continue?" and an empty question
        // stay as they are.
        if (!question.isEmpty() && !question.endsWith(QLatin1Char('.')) && !question.endsWith(QLatin1Char('?')))
            shown += QLatin1Char('.');
    }
    return prompt + promptTr("Confirm:") + QStringLiteral(" <b>") + shown + QStringLiteral("</b><br><b>")
           + promptTr("Specify") + QStringLiteral(" ") + list + QStringLiteral("&raquo;</b> ");
}

// The options label is printed even if the keyword list is empty, so this suits requests that have
// keywords. A null message is replaced by "Specify option", but an empty one is used as it is.
CKrString CKrUserIOImpl::FormatOptionPrompt(const CKrString* defaultText, const CKrString* message)
{
    if (!CKrTestUtils::IsGUIEnabled())
        return {};
    const CKrString list = GetPromptKeywords().FormatOptionListOr(&m_keywordListNote);
    CKrString prompt = QStringLiteral("\n");
    if (hasText(defaultText))
        prompt += defaultLine(*defaultText);
    return prompt + promptTr("Options:") + QStringLiteral(" ") + list + QStringLiteral("<br><b>")
           + (message ? *message : CKrString(promptTr("Specify option"))) + QStringLiteral("&raquo;</b> ");
}

// LIMCHECK is looked up only for kinds 5 and 6, the two whose message depends on it. The flags are
// those of the innermost request, so this has to be called while that request is still on the
// stack.
CKrString CKrUserIOImpl::GetValueCheckMessage(int kind) const
{
    const OdResBufPtr check = kind == 5 || kind == 6 ? drawingVariable(m_document, "LIMCHECK") : OdResBufPtr();
    return ValueCheckMessage(kind, GetInputFlags(), check && check->getInt32() == 1);
}

// Picks the message for a refused value. Flag 0x02 forbids zero and 0x04 forbids negative values,
// so kind 1 with flags 6 gives "Value must be positive and nonzero." Kinds 3 and 4 look at 0x02
// alone: with flags 4 they give the general error text.
CKrString CKrUserIOImpl::ValueCheckMessage(int kind, std::uint32_t flags, bool limitsChecked)
{
    const CKrString error = QStringLiteral("\nERROR!");
    const auto message = [](const char* text) { return CKrString(QStringLiteral("\n") + promptTr(text)); };
    switch (kind) {
    case 0:
    case 1:
    case 2:
        if ((flags & 0x02) && (flags & 0x04))
            return message("Value must be positive and nonzero.");
        if (flags & 0x02)
            return message("Value must be nonzero.");
        if (flags & 0x04)
            return message("Value must be positive.");
        return error;
    case 3:
    case 4:
        return (flags & 0x02) ? message("Value must be nonzero.") : error;
    case 5:
    case 6:
        return limitsChecked ? message("Outside drawing boundaries") + QStringLiteral("\n") : error;
    default:
        return error;
    }
}

// Replaces typed text with a keyword answer if it fits one, and otherwise leaves it as text. The
// answer must hold a string buffer, as the text is read without a test. m_lastInput is set in each
// case.
void CKrUserIOImpl::MatchTypedKeyword(CKrCommandExpression& answer, const CKrKeywordTable& keywords)
{
    const CKrString typed = CKrString(answer.GetBuffer()->getString());
    CKrString matched;
    OdArray<int> indices;
    keywords.Match(typed, matched, indices);
    m_lastInput = matched;
    // Several fitting options are clarified; an answer that stays unclear
    // is taken as text.
    if (indices.size() > 1) {
        CKrString chosen;
        if (ResolveAmbiguousKeyword(keywords, indices, chosen) != kRtNorm) {
            // An unresolved choice puts the typed text back into m_lastInput, so that it agrees
            // with the answer, which stays a string.
            m_lastInput = typed;
            return;
        }
        m_lastInput = matched = chosen;
        answer.SetBuffer(OdResBuf::newRb(kRtKeyword, matched.toOdString()));
        return;
    }
    // With no match the answer is left alone, and the caller goes on to treat it as plain text or
    // a number.
    if (indices.size() == 1)
        answer.SetBuffer(OdResBuf::newRb(kRtKeyword, matched.toOdString()));
}

// Asks until it gets usable text. kRtNorm means that text or the default was taken. kRtKeyword
// means a keyword, or an empty line without a default, which the caller tells apart by the empty
// text. Cancel and error codes pass through.
int CKrUserIOImpl::GetString(bool allowSpaces, const CKrString& prompt, const CKrString& defaultText,
                             CKrString* result, CKrTracker* tracker, const CKrTrackerList* trackers)
{
    // Every read of this request offers the keywords InitGet set for it.
    const CKrKeywordSet keywords = m_pending ? *m_pending : CKrKeywordSet{};
    m_pending.reset();
    m_pendingKept = false;
    const KrGetStringArguments arguments{&prompt};
    const KrInputCallScope call(&arguments);
    CKrString text;
    int code = kRtError;
    SetPromptText(prompt, false);
    m_answerPrivate = false;
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginGetString(this); });
    // Writes the result on every way out, so after a cancel the caller's string is empty and not
    // unchanged.
    const auto end = gsl::finally([&] {
        if (result)
            *result = text;
        NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetString(code, this, text); });
    });
    for (;;) {
        // Set again in each round, or a question repeated after a refused answer would no longer
        // know its keywords.
        m_pending = keywords;
        m_lastInput.clear();
        // With blanks allowed, the whole line up to Enter is the answer; a
        // LISP expression typed is text of the answer, never evaluated.
        m_nextKeepsBlanks = allowSpaces;
        m_nextIgnoresLISP = true;
        CKrCommandExpression answer = Wait(prompt, false, false, 5, keywords.flags, tracker, trackers);
        RecordAnswer(answer);
        // A wait that is cancelled before it starts leaves the set in place. It is dropped here so
        // that the next request does not inherit it.
        m_pending.reset();
        CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(ACTIVE_DOCUMENT());
        if (dynamic)
            dynamic->SetRequestFlag(2, dynamic->GetRequestFlag(1) && !dynamic->GetRequestFlag(0));
        if (!answer.GetBuffer())
            answer.SetBuffer(OdResBuf::newRb(kRtNone));
        if (answer.GetBuffer()->restype() == kRtString) {
            QString typed = answer.GetBuffer()->getString();
            if (!allowSpaces)
                while (typed.endsWith(QLatin1Char(' ')))
                    typed.chop(1);
            while (typed.endsWith(QLatin1Char('\n')))
                typed.chop(1);
            // One pair of quotes is removed: "my file" in quotes becomes my file. A bare pair of
            // quotes has two characters and becomes empty, so it counts as Enter.
            if (typed.size() >= 2 && typed.startsWith(QLatin1Char('"')) && typed.endsWith(QLatin1Char('"')))
                typed = typed.mid(1, typed.size() - 2);
            answer.SetBuffer(OdResBuf::newRb(kRtString, OdString(typed)));
            // Comes after the trimming, since a trailing line feed or quotes could keep the text
            // from matching.
            MatchTypedKeyword(answer, keywords.table);
        }
        switch (answer.GetBuffer()->restype()) {
        case kRtKeyword:
            EchoAnswer(answer);
            m_lastInput = text = CKrString(answer.GetBuffer()->getString());
            return code = kRtKeyword;
        case kRtString:
            EchoAnswer(answer);
            text = CKrString(answer.GetBuffer()->getString());
            // Text wins over the default, and the default wins over the empty answer. With a
            // default of "A", Enter gives "A" and kRtNorm, and without one it gives empty text and
            // kRtKeyword.
            if (!text.isEmpty())
                return code = kRtNorm;
            if (!defaultText.isEmpty()) {
                text = defaultText;
                if (dynamic)
                    dynamic->SetRequestFlag(2, true);
                return code = kRtNorm;
            }
            return code = kRtKeyword;
        case kRtCancel:
        case kRtError:
            EchoAnswer(answer);
            return code = answer.GetBuffer()->restype();
        // This code goes back to the caller without an echo, unlike the cases around it.
        case 5027:
            return code = 5027;
        case kRtShort:
            EchoAnswer(answer);
            // A short integer is accepted as text: 12 becomes "12". Other numbers and points end
            // in the default case and are asked for again.
            text = QString::number(answer.GetBuffer()->getInt16());
            return code = kRtNorm;
        default:
            WriteInputMessage(CKrString(QStringLiteral("\n") + promptTr("Invalid string value.")));
            break;
        }
    }
}

// Reports a refused answer in two places, the command window and the tooltip. The tooltip is told
// even when the system services are missing.
void CKrUserIOImpl::WriteInputMessage(const CKrString& message)
{
    if (CKrSystemServices* services = GetKrSystemServices()) {
        services->WriteToCommandWindow(message, m_document, false);
        // A refusal is a line of its own: the prompt asked again starts
        // below it.
        if (!message.isEmpty() && !QString(message).endsWith(QLatin1Char('\n')))
            services->WriteToCommandWindow(CKrString(QStringLiteral("\n")), m_document, false);
    }
    SetDynamicInputError(message);
}

// Asks until it gets a number that passes the flags and the range. A keyword or a cancel ends the
// request with its own code, and `invalidMessage` replaces the standard text for input that is no
// number.
int CKrUserIOImpl::GetDouble(const CKrString& prompt, const double* defaultValue, double* result,
                             const CKrRange<double>* range, CKrTracker* tracker, const CKrString& invalidMessage,
                             const CKrTrackerList* trackers)
{
    const CKrKeywordSet keywords = m_pending ? *m_pending : CKrKeywordSet{};
    m_pending.reset();
    m_pendingKept = false;
    double value = 0.0;
    // The caller may pass the same variable as default and result. Zeroing it then would destroy
    // the default before it is shown or used.
    if (result && result != defaultValue)
        *result = 0.0;
    int code = kRtError;
    SetPromptText(prompt, false);
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginGetReal(this); });
    // The result is written however the request ends, and starts from 0.0. The caller should use
    // it only if the code says so.
    const auto end = gsl::finally([&] {
        if (result)
            *result = value;
        NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetReal(code, this, value); });
    });
    CKrUnitsFormatter& formatter = GetUnitsFormatter();
    const std::uint32_t flags = keywords.flags;
    const bool withKeywords = !keywords.table.IsEmpty();
    for (;;) {
        m_pending = keywords;
        m_lastInput.clear();
        CKrCommandExpression answer = Wait(prompt, false, false, 7, flags, tracker, trackers);
        RecordAnswer(answer);
        m_pending.reset();
        if (!answer.GetBuffer())
            answer.SetBuffer(OdResBuf::newRb(kRtNone));
        if (answer.GetBuffer()->restype() == kRtString) {
            QString typed = answer.GetBuffer()->getString();
            while (typed.endsWith(QLatin1Char(' ')))
                typed.chop(1);
            while (typed.endsWith(QLatin1Char('\n')))
                typed.chop(1);
            // The cleaned text goes back into the answer because both the keyword match and the
            // echo read it from there.
            answer.SetBuffer(OdResBuf::newRb(kRtString, OdString(typed)));
            MatchTypedKeyword(answer, keywords.table);
        }
        bool isReal = false;
        switch (answer.GetBuffer()->restype()) {
        case kRtKeyword:
            EchoAnswer(answer);
            m_lastInput = CKrString(answer.GetBuffer()->getString());
            return code = kRtKeyword;
        case kRtString: {
            EchoAnswer(answer);
            const CKrString typed = CKrString(answer.GetBuffer()->getString());
            // Reading as a number is tried first. Text that is none goes to TypedTextAnswer, where
            // a nonzero code ends the request and zero lets the refusal below take its course. A
            // request ended that way skips the checks for sign and range.
            if (formatter.StringToReal(typed.toOdString(), value, true, true) == kRtNorm) {
                isReal = true;
            } else if (const int rule = TypedTextAnswer(typed, defaultValue, value, flags)) {
                return code = rule;
            }
            break;
        }
        case kRtCancel:
        case kRtError:
            EchoAnswer(answer);
            return code = answer.GetBuffer()->restype();
        case 5027:
            return code = 5027;
        case kRtReal:
        case kRtShort:
        case kRtLong:
            EchoAnswer(answer);
            // The three numeric types are read as a double alike, so an integer such as 3 is
            // accepted as 3.0.
            value = answer.GetBuffer()->getDouble();
            isReal = true;
            break;
        default:
            break;
        }
        // Reached by text that was not understood and by types such as points. The message
        // mentions keywords only if the request has some.
        if (!isReal) {
            WriteInputMessage(!invalidMessage.isEmpty()
                                  ? invalidMessage
                                  : CKrString(QStringLiteral("\n")
                                              + promptTr(withKeywords ? "Requires numeric value or option keyword."
                                                                      : "Requires numeric value.")));
            continue;
        }
        // With flags 6 both 0 and -1 are refused. With flag 0x04 alone, 0 passes and -1 does not,
        // and without flags any number passes.
        if ((value == 0.0 && (flags & 0x02)) || (value < 0.0 && (flags & 0x04))) {
            WriteInputMessage(ValueCheckMessage(1, flags, false));
            continue;
        }
        // Both limits belong to the range: for 1 to 10, the value 10 is accepted and 10.5 is
        // refused.
        if (range && (value < range->minimum || value > range->maximum)) {
            const QString text = promptTr(withKeywords ? "Requires a number between %1 and %2, or option keyword."
                                                       : "Requires a number between %1 and %2.");
            WriteInputMessage(QStringLiteral("\n") + text.arg(range->minimum, 0, 'g').arg(range->maximum, 0, 'g'));
            continue;
        }
        return code = kRtNorm;
    }
}

namespace {
// Shows an alert on the GUI thread, also when asked from another thread
// (the caller blocks until it is answered); 2 (Cancel) when no GUI thread
// can show it.
int showAlertOnGuiThread(CKrSystemServices* services, const CKrString& message, const CKrString& caption,
                         unsigned type)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return 2;
    // On the GUI thread the alert is called directly. A blocking queued call from a thread to
    // itself would wait for ever.
    if (QThread::currentThread() == app->thread())
        return services->ShowAlert(message, caption, type);
    // The lambda writes to this local by reference, which works because the blocking call returns
    // only after the lambda has run.
    int button = 2;
    const bool shown = QMetaObject::invokeMethod(
        app, [&] { button = services->ShowAlert(message, caption, type); }, Qt::BlockingQueuedConnection);
    return shown ? button : 2;
}
} // namespace

// Asks a message box question, either in a window or on the command line. A chosen button ends in
// kRtKeyword and a cancel in kRtCancel both ways, so callers need not know which was used.
int CKrUserIOImpl::MessageBoxPrompt(bool showBox, const CKrString& message, const CKrString& caption, unsigned type)
{
    if (showBox) {
        CKrSystemServices* services = GetKrSystemServices();
        if (!services)
            return kRtCancel;
        // Indexed by the button number the alert returns: 6 gives "_YES" and 7 gives "_NO". Entry
        // 2 is empty because Cancel is handled before the lookup, and entry 0 is no button.
        static const char* const answers[] = {nullptr, "_OK", nullptr, "_ABORT", "_RETRY", "_IGNORE", "_YES", "_NO"};
        const int button = showAlertOnGuiThread(services, message, caption, type);
        if (button == 2)
            return kRtCancel;
        if (button < 1 || button > 7 || !answers[button])
            return kRtError;
        m_lastInput = QString::fromLatin1(answers[button]);
        return kRtKeyword;
    }
    const auto local = [](const char* text) {
        return CKrString(QCoreApplication::translate(
            "CKrUserIOImpl", text, "[MESSAGE BOX] Command Option: Upper- and Lowercase letters are relevant."));
    };
    // The low four bits choose the buttons: 0 is OK, 1 OK and Cancel, 2 Abort, Retry and Ignore, 3
    // Yes, No and Cancel, 4 Yes and No, 5 Retry and Cancel, 9 Save, Discard and Cancel. Higher
    // bits have no effect on the command line.
    const unsigned set = type & 0xF;
    CKrKeywordArray keywords;
    // The global name is the word with an underscore, the local one its translation, so "Yes" is
    // offered as "_Yes" and in the user's language.
    const auto add = [&](const char* word) { keywords.push_back(QStringLiteral("_") + word, local(word)); };
    if (set == 9) {
        add("Save");
        add("Discard");
    }
    if (set == 0 || set == 1)
        add("OK");
    if (set == 1 || set == 3 || set == 5 || set == 9)
        add("Cancel");
    if (set == 3 || set == 4) {
        add("Yes");
        add("No");
    }
    if (set == 2)
        add("Abort");
    if (set == 2 || set == 5)
        add("Retry");
    if (set == 2)
        add("Ignore");
    InitGet(0, keywords);
    // Formatted after InitGet, because the options line is taken from the pending keywords.
    const CKrString prompt = FormatPrompt(message);
    if (set == 9) {
        // Accepted although the prompt does not show them.
        add("Yes");
        add("No");
        // The pending set is replaced by the longer list once the prompt text exists, which keeps
        // the two additions out of the text.
        InitGet(0, keywords);
    }
    CKrString keyword;
    const int code = GetKeyword(prompt, CKrString(), &keyword, nullptr, nullptr);
    // Cancel is an ordinary keyword on the command line and is turned into the code that the
    // window gives for its Cancel button.
    if (keyword.compare(QLatin1String("_Cancel"), Qt::CaseInsensitive) == 0)
        return kRtCancel;
    // A normal end of GetKeyword is reported as kRtKeyword, to agree with the window. Other codes,
    // such as an error, pass unchanged.
    return code == kRtNorm ? int(kRtKeyword) : code;
}

// An empty default counts as none, so the prompt then shows no default line.
CKrString CKrUserIOImpl::FormatStringPrompt(const CKrString& message, const CKrString& defaultText)
{
    return FormatTextPrompt(message, &defaultText);
}

// Here the default comes before the message, the reverse of most formatters. Both are passed by
// address, so an empty message stays empty and is not replaced by the standard text.
CKrString CKrUserIOImpl::FormatKeywordPrompt(const CKrString& defaultKeyword, const CKrString& message)
{
    return FormatOptionPrompt(&defaultKeyword, &message);
}
