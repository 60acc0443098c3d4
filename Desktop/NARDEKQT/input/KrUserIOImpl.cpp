#include "KrUserIOImpl.h"
#include "KrApplication.h"
#include "KrCustomEvent.h"
#include "KrDocumentManager.h"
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
#include "KrUtils.h"
#include <QCoreApplication>
#include <gsl/gsl>
#include <type_traits>
#include <utility>
#include <variant>
#include <QCursor>
#include <QRegularExpression>
#include <QWidget>

CKrUserIOImpl::CKrUserIOImpl(CKrDocument* document) : m_document(document) {}

CKrUserIOImpl::~CKrUserIOImpl() = default;

CKrInputContext* CKrUserIOImpl::GetCurrentInputContext() const
{
    return m_requests.empty() ? nullptr : m_requests.back().get();
}

std::uint32_t CKrUserIOImpl::GetInputFlags() const
{
    const CKrInputContext* current = GetCurrentInputContext();
    return current ? current->inputFlags : 0;
}

std::uint32_t CKrUserIOImpl::TakePendingFlags()
{
    return std::exchange(m_pendingFlags, 0);
}

int CKrUserIOImpl::RequestSwitches(int kind, std::uint32_t inputFlags)
{
    int switches = KrGetPromptOptions(kind) & 0x3F;
    if (inputFlags & 0x800)
        switches &= ~0x08;
    return switches;
}

bool CKrUserIOImpl::IsWaiting() const
{
    const CKrInputContext* current = GetCurrentInputContext();
    return current && current->waiting;
}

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
struct KrGetPointArguments
{
    const CKrString* prompt;
};
struct KrGetStringArguments
{
    const CKrString* prompt;
};
} // namespace

template <class F>
void CKrUserIOImpl::NotifyReactors(F&& notify)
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

OdResBufPtr CKrUserIOImpl::WaitForInput(const CKrString& prompt, bool pickOnPress, bool pickOnRelease)
{
    const OdResBufPtr result = Wait(prompt, pickOnPress, pickOnRelease).GetBuffer();
    return result ? result : OdResBuf::newRb(kRtNone);
}

CKrCommandExpression CKrUserIOImpl::Wait(const CKrString& prompt, bool pickOnPress, bool pickOnRelease, int kind,
                                         std::uint32_t inputFlags, CKrTracker* tracker,
                                         const CKrTrackerList* trackers)
{
    // A prompt that GetRawInput left pending ends with this request's answer.
    const auto rawAnswered = gsl::finally([this] { m_rawPending = false; });
    CKrCommandExpression answer;
    CKrSystemServices* services = GetKrSystemServices();
    if (services && (services->IsQuitting() || services->GetDocumentManager().GetActiveDocument() != m_document)) {
        // Nothing waits while the program quits, nor for a document that the
        // user does not see.
        answer.SetBuffer(OdResBuf::newRb(kRtCancel));
        return answer;
    }

    // A request asked inside a waiting one belongs to a transparent command:
    // the selection of the request it interrupts cannot be aborted from it.
    if (!m_requests.empty())
        if (CKrSelectionSet* selection = CurrentSelectionSet())
            selection->SetIsAbortAllowed(false);
    // The request lives for the wait, also when it ends by an exception.
    m_requests.push_back(std::make_unique<CKrInputContext>());
    CKrInputContext* request = m_requests.back().get();
    const auto popRequest = gsl::finally([this] { m_requests.pop_back(); });
    request->prompt = prompt;
    request->kind = kind;
    request->inputFlags = inputFlags;
    request->switches = RequestSwitches(kind, inputFlags);
    request->executionContext = CKrExecutionContext::GetActiveKrExecutionContext();
    if (!prompt.isEmpty())
        Write(prompt);

    // Input queued before the wait (the rest of a macro or script, text
    // typed ahead) answers at once.
    CKrExecutionContext* pump = request->executionContext;
    if (!pump && services)
        pump = services->GetCommandExecutionContext();
    if (pump) {
        for (;;) {
            CKrCommandExpression queued;
            pump->GetNextExpression(queued);
            if (queued.IsEmpty())
                break;
            const int type = queued.GetBuffer()->restype();
            if (type != kRtNone && type != kRtNorm)
                return queued;
        }
    }

    // The application makes the loops; without one nothing can answer.
    CKrApplication* application = GetKrApplication();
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
        if (selection && CurrentSelectionSet() == selection)
            selection->SetIsAbortAllowed(abortAllowed);
    });

    QWidget* view = m_document ? m_document->FindViewWidget() : nullptr;
    const QCursor cursor = view ? view->cursor() : QCursor();
    QCoreApplication* app = QCoreApplication::instance();
    CKrCustomEvent begin(kEvtInteractionBegin, m_document);
    if (app)
        QCoreApplication::sendEvent(app, &begin);
    request->waiting = true;
    {
        // The end event follows the begin event on every way out.
        const auto end = gsl::finally([&] {
            request->waiting = false;
            CKrCustomEvent ended(kEvtInteractionEnd, m_document);
            if (app)
                QCoreApplication::sendEvent(app, &ended);
        });
        loop->Run();
    }
    if (view && m_document->FindViewWidget() == view)
        view->setCursor(cursor);
    return loop->GetExpression();
}

CKrSelectionSet* CKrUserIOImpl::CurrentSelectionSet() const
{
    return m_document ? m_document->GetWorkingSelectionSet() : nullptr;
}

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
    m_trackerStack.emplace_back(trackers, tracker);
    if (!points)
        return;
    if (trackers)
        for (CKrTracker* t : *trackers)
            points->AddTracker(t, false);
    if (tracker)
        points->AddTracker(tracker, false);
}

void CKrUserIOImpl::RemoveTrackers(CKrTracker* tracker, const CKrTrackerList* trackers)
{
    CKrInputPointManager* points = m_document ? m_document->GetInputPointManager() : nullptr;
    if (points) {
        if (tracker)
            points->RemoveTracker(tracker);
        if (trackers)
            for (CKrTracker* t : *trackers)
                points->RemoveTracker(t);
        if (m_trackerStack.size() >= 2) {
            // The enclosing wait's trackers come back.
            const TrackerEntry& outer = m_trackerStack[m_trackerStack.size() - 2];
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

void CKrUserIOImpl::GetRawInput(bool pickOnPress, bool ignoreWhiteSpace, CKrTracker* tracker, OdResBufPtr& out,
                                const CKrTrackerList* trackers)
{
    // Typed input reaches the wait already cut into tokens by the command
    // parser: there is no parser of its own here whose blanks rule to set.
    Q_UNUSED(ignoreWhiteSpace);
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
    out = answer.GetBuffer() ? answer.GetBuffer() : OdResBuf::newRb(kRtNone);
    // The caller's tracker goes on reading: a prompt stays pending.
    m_rawPending = true;
}

void CKrUserIOImpl::WaitForEditorInput(bool pickOnPress, bool pickOnRelease, CKrNoteEditorTracker* tracker,
                                       CKrCommandExpression& answer, const CKrTrackerList* trackers)
{
    answer = CKrCommandExpression();
    CKrSystemServices* services = GetKrSystemServices();
    if (services && services->IsQuitting()) {
        answer.SetBuffer(OdResBuf::newRb(kRtCancel));
        return;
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
    answer = loop->GetExpression();
}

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
        CKrCommandWindow* window = CKrCommandParser::CommandWindow();
        const bool shown = !window || window->HasPendingInput(m_document);
        if (shown || answer.GetParserData().IsSecret()) {
            text = QStringLiteral("\n");
        } else {
            text = KrShownValueText(*answer.GetBuffer());
            if (text.isEmpty())
                return;
            text += QLatin1Char('\n');
        }
    }
    services->WriteToCommandWindow(CKrString(text), m_document, false);
}

void CKrUserIOImpl::RecordAnswer(const CKrCommandExpression& answer)
{
    m_answerPrivate = answer.GetParserData().IsSecret();
    CKrCommandsHistory* history = m_document ? m_document->GetCommandsHistory() : nullptr;
    CKrHistoryCommand* record = history ? history->GetCurrentRecord() : nullptr;
    if (record && !m_answerPrivate && answer.GetBuffer())
        record->AddInput(CKrHistoryArg(answer.GetBuffer()));
}

OdResBufPtr CKrUserIOImpl::GetString(const CKrString& prompt)
{
    const std::uint32_t flags = TakePendingFlags();
    const KrGetStringArguments arguments{&prompt};
    const KrInputCallScope call(&arguments);
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginGetString(this); });
    OdResBufPtr result;
    const auto end = gsl::finally([&] {
        const int code = result ? (result->restype() == kRtString ? int(kRtNorm) : result->restype()) : int(kRtError);
        const CKrString text = result && result->restype() == kRtString ? CKrString(result->getString()) : CKrString();
        NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetString(code, this, text); });
    });
    m_answerPrivate = false;
    const CKrCommandExpression answer = Wait(prompt, false, false, 5, flags);
    RecordAnswer(answer);
    result = answer.GetBuffer() ? answer.GetBuffer() : OdResBuf::newRb(kRtNone);
    EchoAnswer(answer);
    return result;
}

OdResBufPtr CKrUserIOImpl::GetPoint(const CKrString& prompt)
{
    static const QRegularExpression coordinates(QStringLiteral(
        "^\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s*,\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)"
        "\\s*(?:,\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?))?\\s*$"));
    const std::uint32_t flags = TakePendingFlags();
    const KrGetPointArguments arguments{&prompt};
    const KrInputCallScope call(&arguments);
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginGetPoint(this); });
    OdResBufPtr result;
    const auto end = gsl::finally([&] {
        const bool point = result && result->restype() == kRt3dPoint;
        const int code = result ? (point ? int(kRtNorm) : result->restype()) : int(kRtError);
        const OdGePoint3d value = point ? result->getPoint3d() : OdGePoint3d();
        NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetPoint(code, this, value); });
    });
    m_answerPrivate = false;
    for (;;) {
        CKrCommandExpression answer = Wait(prompt, true, false, 4, flags);
        RecordAnswer(answer);
        if (!answer.GetBuffer())
            answer.SetBuffer(OdResBuf::newRb(kRtNone));
        if (answer.GetBuffer()->restype() == kRtString) {
            const QRegularExpressionMatch m = coordinates.match(answer.GetBuffer()->getString());
            if (!m.hasMatch()) {
                Write(CKrString(userIoTr("CKrUserIOImpl", "\nInvalid point.\n")));
                continue;
            }
            answer.SetBuffer(OdResBuf::newRb(
                kRt3dPoint, OdGePoint3d(m.captured(1).toDouble(), m.captured(2).toDouble(),
                                        m.captured(3).isEmpty() ? 0.0 : m.captured(3).toDouble())));
        }
        result = answer.GetBuffer();
        EchoAnswer(answer);
        return result;
    }
}

void CKrUserIOImpl::FireBeginQuiescentState()
{
    // No command runs: no tracker reads raw input any more.
    m_rawPending = false;
    NotifyReactors([this](CKrInputContextReactor* r) { r->beginQuiescentState(m_document); });
}

void CKrUserIOImpl::FireEndQuiescentState()
{
    NotifyReactors([this](CKrInputContextReactor* r) { r->endQuiescentState(m_document); });
}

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
