// Tracked input for the C interface: one answer of any kind (a point, a
// number, a keyword or text) while the C interface's input tracker follows
// the cursor, returned as a result-buffer list of the C interface.
#include "KrExpressionParser.h"
#include "KrHitTestInfo.h"
#include "KrAPIRecords.h"
#include "KrInputPointManager.h"
#include "KrPickboxCursor.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUnitsFormatter.h"
#include "KrUserIOAnswerText.h"
#include "KrUserIOImpl.h"
#include "KrActiveDocument.h"
#include "KrDynamicInputTracker.h"
#include "KrUserImageTracker.h"
#include "KrDocumentManager.h"
#include <algorithm>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <gsl/gsl>

namespace {
// While a read of the C interface waits, a key typed over the document's
// view (its text; Escape stays the command line's cancel) goes to the
// read's tracker instead of the command line, and its text is queued for
// the document as the answer that ends the wait.
class KrViewKeyWatch : public QObject
{
public:
    // take: whether the tracker takes the key (it is told there).
    KrViewKeyWatch(CKrDocument* document, std::function<bool(const CKrString&)> take)
        : m_document(document), m_take(std::move(take))
    {
        // Installed on the application, so the filter meets each event before its receiver does;
        // eventFilter then narrows them to the document's view and its child widgets.
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~KrViewKeyWatch() override
    {
        // The application is looked up again because it may be gone by the time the watch ends.
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }
    KrViewKeyWatch(const KrViewKeyWatch&) = delete;
    KrViewKeyWatch& operator=(const KrViewKeyWatch&) = delete;

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QWidget* view = m_document ? m_document->FindViewWidget() : nullptr;
        auto* widget = qobject_cast<QWidget*>(receiver);
        // The text test lets keys such as a lone Shift or an arrow go on as usual. Escape needs
        // its own test because it does carry a text.
        if (!view || !widget || (widget != view && !view->isAncestorOf(widget)) || key->text().isEmpty() ||
            key->key() == Qt::Key_Escape)
            return false;
        const CKrString text(key->text());
        // The tracker is told before the text is queued, so it already counts as keyed when the
        // queued string ends the wait. If it refuses, the key takes its ordinary way.
        if (!m_take(text))
            return false;
        if (CKrSystemServices* services = GetKrSystemServices())
            services->SendStringToExecute(m_document, nullptr, OdResBuf::newRb(kRtString, OdString(text)));
        // True swallows the key; otherwise the widget would get it as well and it would count
        // twice.
        return true;
    }

private:
    CKrDocument* m_document;
    // The callers' callbacks hold a reference to their tracker, so a watch has to end before that
    // tracker does.
    std::function<bool(const CKrString&)> m_take;
};
} // namespace

// Only observes: the false result leaves each event to the others, and GetTrackedInput reads the
// drag mark once the wait is over.
bool CKrHvtInputTracker::DoAction(CKrHitTestInfo& info)
{
    // A move with the first button held drags.
    if (info.moveEvent && info.leftHeld)
        m_dragged = true;
    return false;
}

// Puts a request of the given kind on top of the stack for the life of the scope. The destructor
// pops the top entry without looking at it, so scopes must end in the reverse order of their
// start.
CKrUserIOImpl::KindRequestScope::KindRequestScope(CKrUserIOImpl& owner, int kind) : io(owner)
{
    auto request = std::make_unique<Request>();
    ApplyRequestKind(*request, kind);
    request->executionContext = CKrExecutionContext::GetActiveKrExecutionContext();
    // Inside a waiting request it starts as waiting.
    if (!io.m_requests.empty())
        request->waiting = io.m_requests.back()->waiting;
    io.m_requests.push_back(std::move(request));
}

CKrUserIOImpl::KindRequestScope::~KindRequestScope() { io.m_requests.pop_back(); }

// Takes the next answer from the active execution context or, without one, from the command's
// context. With neither, the answer comes back empty, and both reads below then wait for the user.
CKrCommandExpression CKrUserIOImpl::NextQueuedAnswer()
{
    CKrExecutionContext* pump = CKrExecutionContext::GetActiveKrExecutionContext();
    CKrSystemServices* services = GetKrSystemServices();
    if (!pump && services)
        pump = services->GetCommandExecutionContext();
    CKrCommandExpression answer;
    if (pump)
        pump->GetNextExpression(answer);
    return answer;
}

// Asks in passes until one of them sets an outcome, then turns that outcome into a result list.
// Each pass takes a queued answer or waits, sorts the answer by type, and tries text as a point, a
// keyword and a number in that order. Null comes back with the reason in ERRNO when the program
// database exists.
hvt_resbufW* CKrUserIOImpl::GetTrackedInput(const CKrString& prompt, int trackerFlags)
{
    const RequestScope keywords(*this); // the keywords InitGet set
    const KindRequestScope request(*this, 15);
    CKrDatabase* drawing = KrUserIOText::programDatabase(m_document);
    // A pick leaves this text alone, so the list of a number or a point carries what an earlier
    // pass typed.
    CKrString text;          // the text of the answers, kept from pass to pass
    bool numberRead = false; // a number was typed: a pick answers with it
    double number = 0.0;
    bool dragged = false;
    bool keyed = false;
    // How the request ended: 0 error, 1 cancel, 2 number, 4 point, 8 text
    // or keyword, 32 key text, 512 keyword in typed text.
    int outcome = 0;
    OdGePoint3d point;
    CKrUnitsFormatter& units = GetUnitsFormatter();

    // A point the limits take ends the request; true when it did.
    const auto takePoint = [&](const OdGePoint3d& candidate) {
        // A point outside the limits leaves the outcome untouched and answers false, which keeps
        // the loop asking.
        if (!CheckLimits(candidate)) {
            WriteInputMessage(GetValueCheckMessage(5));
            return false;
        }
        point = candidate;
        outcome = numberRead ? 2 : 4;
        return true;
    };
    // Reads the flag when called, so it reflects the current pass.
    const auto textOutcome = [&] { return keyed ? 32 : 8; };

    for (bool asking = true; asking;) {
        SetPromptText(prompt, false);
        m_lastInput.clear();
        // Made anew for each pass, so no key or drag of a refused answer carries over. It stands
        // before the key watch, whose callback refers to it, and is therefore destroyed after it.
        CKrHvtInputTracker tracker(trackerFlags);
        const KrViewKeyWatch keys(m_document, [&tracker](const CKrString& key) {
            if (tracker.IsKeyed())
                return false; // the wait's answer is queued already
            tracker.KeySeen(key);
            return true;
        });
        // Queued answers come before the user. An answer of type kRtNone counts as no answer and
        // leads to the wait.
        CKrCommandExpression answer = NextQueuedAnswer();
        if (!answer.IsEmpty() && answer.GetBuffer()->restype() != kRtNone) {
            // No wait shows the prompt on this path, so it is written here unless the parser
            // suppresses command output.
            const CKrExpressionParser* parser = CKrExpressionParser::GetStaticExpressionParser();
            if (!(parser && parser->IsCommandOutputSuppressed()))
                Write(prompt);
        } else {
            answer = Wait(prompt, true, false, 15, 0, &tracker, nullptr);
            dragged = tracker.IsDragged();
        }
        keyed = tracker.IsKeyed();
        // The key's text replaces whatever the wait brought back, a cancel included; GrRead, by
        // contrast, lets a cancel win.
        if (keyed)
            answer.SetBuffer(OdResBuf::newRb(kRtString, OdString(tracker.GetKeyText())));
        // Gives the code below a buffer to read in every case and ends the request with outcome 0.
        if (answer.IsEmpty())
            answer.SetBuffer(OdResBuf::newRb(kRtError));
        RecordAnswer(answer);
        const OdResBufPtr buffer = answer.GetBuffer();
        const int type = buffer->restype();
        const auto cutText = [](const QString& typed) {
            QString cut = typed;
            while (cut.endsWith(QLatin1Char(' ')))
                cut.chop(1);
            while (cut.endsWith(QLatin1Char('\n')))
                cut.chop(1);
            return CKrString(cut);
        };
        text = cutText(text);
        m_lastInput = text;
        OdGePoint3d candidate;
        // Inside this switch, continue ends the pass, while break leads on to the text tests
        // below.
        switch (type) {
        case kRtKeyword:
            EchoAnswer(answer);
            m_lastInput = CKrString(buffer->getString());
            outcome = textOutcome();
            asking = false;
            continue;
        case kRtCancel:
            EchoAnswer(answer);
            outcome = 1;
            asking = false;
            continue;
        case kRtError:
            EchoAnswer(answer);
            outcome = 0;
            asking = false;
            continue;
        case kRtPoint2d:
        case kRt3dPoint:
            asking = !takePoint(buffer->getPoint3d());
            continue;
        case kRtString:
            EchoAnswer(answer);
            text = cutText(buffer->getString());
            break;
        default:
            // Answers of other types are put in their shown form and then read as if they had been
            // typed.
            text = cutText(KrUserIOText::shownForm(buffer));
            break;
        }
        m_lastInput = text;
        // Plain coordinates are tried before ProcessTypedInput, so they end the request without
        // going through the modifiers and keywords.
        if (units.StringToPoint(candidate, OdString(text), nullptr, nullptr) == kRtNorm) {
            asking = !takePoint(candidate);
            continue;
        }
        // An empty answer is a result too: it ends the request with an empty string in the list.
        if (text.isEmpty()) {
            outcome = textOutcome();
            asking = false;
            continue;
        }
        // Point modifiers and the request's keywords.
        CKrCommandExpression typed;
        ProcessTypedInput(text, typed, nullptr, nullptr, true);
        const OdResBufPtr processed = typed.GetBuffer();
        const int processedType = processed ? processed->restype() : kRtString;
        // The text stays as typed here, because the list for 512 carries both it and m_lastInput.
        if (processedType == kRtKeyword) {
            outcome = 512;
            asking = false;
            continue;
        }
        if (processedType == kRtPoint2d || processedType == kRt3dPoint) {
            asking = !takePoint(processed->getPoint3d());
            continue;
        }
        if (processedType != kRtString)
            continue; // anything else asks again
        text = CKrString(processed->getString());
        int flags = 0;
        // A second try, now on the text that ProcessTypedInput gave back, which may differ from
        // what was typed.
        if (units.StringToPoint(candidate, OdString(text), &flags, nullptr) == kRtNorm) {
            asking = !takePoint(candidate);
            continue;
        }
        double value = 0.0;
        // A number does not end the request. Typing 2.5 and then picking a point gives outcome 2
        // with 2.5 and its text, and the point itself is left out of the list. An empty string
        // typed after the number gives outcome 8 instead.
        if (units.StringToReal(OdString(text), value, false, true) == kRtNorm) {
            // Remembered for the rest of the request; a pick answers with it.
            number = value;
            numberRead = true;
            continue;
        }
        outcome = textOutcome();
        asking = false;
    }

    // Cleared before the list is built, so that a failure below leaves its own code.
    if (drawing)
        drawing->setERRNO(0);
    hvt_resbufW* list = nullptr;
    // A named string, because the list calls take a bare pointer into it that has to stay valid
    // until they return.
    const std::wstring typed = QString(text).toStdWString();
    switch (outcome) {
    // The values come in pairs of type and value, and the final 0 ends the list: here 5003 with
    // the value 0, then the end.
    case 0: list = KrAPIBuildList(5003, 0, 0); break;
    case 1: list = KrAPIBuildList(5003, 1, 0); break;
    case 2: list = KrAPIBuildList(5003, 2, 5001, number, 5005, typed.c_str(), 5003, 2, 0); break;
    case 4: {
        // The list gives the point twice, first as taken and then in user coordinates. The closing
        // number is 5 after a drag and 3 without one.
        const OdGePoint3d user = units.PointToUCS(point);
        const double world[3] = {point.x, point.y, point.z}, inUser[3] = {user.x, user.y, user.z};
        list = KrAPIBuildList(5003, 4, 5009, world, 5009, inUser, 5005, typed.c_str(), 5003, dragged ? 5 : 3, 0);
        break;
    }
    case 8:
    case 32: list = KrAPIBuildList(5003, outcome, 5005, typed.c_str(), 5003, 2, 0); break;
    case 512: {
        const std::wstring last = QString(m_lastInput).toStdWString();
        list = KrAPIBuildList(5003, 512, 5005, typed.c_str(), 5005, last.c_str(), 5003, 1, 5003, 2, 0);
        break;
    }
    default:
        if (drawing)
            drawing->setERRNO(122);
        return nullptr;
    }
    if (!list && drawing)
        drawing->setERRNO(81);
    return list;
}

// --- The graphic read ---------------------------------------------------------------------------

namespace {
CKrHvtGrReadTracker*& krCurrentGrReadTracker()
{
    // The head of a chain: each tracker remembers the one before it in m_outer, which lets one
    // graphic read run inside another.
    static CKrHvtGrReadTracker* current = nullptr;
    return current;
}
} // namespace

// The cursor kind is read only when flag 0x4 is set and a pointer is given; otherwise it is 0. The
// previous tracker is saved in the initialiser list, before the body makes this one current.
CKrHvtGrReadTracker::CKrHvtGrReadTracker(int flags, int tracking, const int* cursorType)
    : m_flags(flags), m_tracking(tracking), m_cursorType((flags & 0x4) && cursorType ? *cursorType : 0),
      m_outer(krCurrentGrReadTracker())
{
    krCurrentGrReadTracker() = this;
    // The tooltip stays away from a read that shows no cursor (kind 1).
    if (CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(ACTIVE_DOCUMENT())) {
        m_savedDynamicVisibility = dynamic->trackerVisibility();
        dynamic->setTrackerVisibility(m_cursorType != 1);
    }
}

// Undoes the constructor. Nested trackers must go innermost first, or Current() would name one
// that has already ended.
CKrHvtGrReadTracker::~CKrHvtGrReadTracker()
{
    if (CKrDynamicInputTracker* dynamic = CKrDynamicInputTracker::GetTracker(ACTIVE_DOCUMENT()))
        dynamic->setTrackerVisibility(m_savedDynamicVisibility);
    krCurrentGrReadTracker() = m_outer;
}

// Null while no graphic read is running.
CKrHvtGrReadTracker* CKrHvtGrReadTracker::Current() { return krCurrentGrReadTracker(); }

namespace {
// The release of a button whose press answered a graphic read belongs to
// that answer: it is kept from the view (where the second button's release
// would open the shortcut menu or repeat Enter). A new press means the
// release went elsewhere: the eater goes then too.
class KrGrReadReleaseEater : public QObject
{
public:
    // The view is the parent, so the eater goes with the view if no further button event comes.
    KrGrReadReleaseEater(QWidget* view, Qt::MouseButton button) : QObject(view), m_button(button)
    {
        view->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonPress)
            return QObject::eventFilter(watched, event);
        // Only the release of the same button is kept from the view. A press, or the release of
        // another button, passes through but still ends the eater.
        const bool eaten =
            type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == m_button;
        // Taken off at once, since deleteLater acts only when control is back in the event loop
        // and another button event could arrive before that.
        watched->removeEventFilter(this);
        deleteLater();
        return eaten;
    }

private:
    Qt::MouseButton m_button;
};
} // namespace

// Turns the first fitting mouse event into the read's answer and then disarms, so one read gets
// one answer. The first button is left to the wait; for other buttons and for tracked moves the
// current point is queued here as the answer.
bool CKrHvtGrReadTracker::DoAction(CKrHitTestInfo& info)
{
    if (!m_armed)
        return false;
    const bool button = info.leftPress || info.leftRelease || info.rightPress || info.rightRelease ||
                        info.middlePress || info.middleRelease;
    // Moves answer only when the caller asked for tracking.
    if (!button && !(info.moveEvent && m_tracking))
        return false;
    CKrDocument* document = info.document ? info.document : ACTIVE_DOCUMENT();
    CKrInputPointManager* points = document ? document->GetInputPointManager() : nullptr;
    const OdGePoint3d current = points ? points->GetPrimaryPoint() : OdGePoint3d();
    if (info.leftPress || info.leftRelease) {
        // The wait itself answers the first button with the picked point.
        m_resultKind = 1;
        // No ordinary cursor point equals this one, so a comparison with it treats the next move
        // as a new position.
        m_lastPoint = OdGePoint3d(1.0e308, 1.0e308, 1.0e308);
        m_armed = false;
        return false;
    }
    if (button) {
        // The condition covers press and release together: the second button gives 2, the middle
        // one 0, the same kind as a move.
        m_resultKind = info.rightPress || info.rightRelease ? 2 : 0;
        m_lastPoint = OdGePoint3d(1.0e308, 1.0e308, 1.0e308);
    } else {
        // A move that leaves the point where it was is no answer, and the tracker stays armed for
        // the next one.
        if (current.isEqualTo(m_lastPoint))
            return false;
        m_lastPoint = current;
        m_resultKind = 0;
    }
    // Disarmed before the point is queued, so a further event cannot add a second answer.
    m_armed = false;
    if (CKrSystemServices* services = document ? GetKrSystemServices() : nullptr)
        services->SendStringToExecute(document, nullptr, OdResBuf::newRb(kRt3dPoint, current));
    if (!button)
        return false; // the cursor and the other trackers follow the move as ever
    // The button is the read's answer: no shortcut menu, no pan, no hold.
    info.continuousTimerStopped = true;
    // A press still has its release to come, and the eater waits for it on the view. When a
    // release was the answer, nothing is left to catch.
    if (info.rightPress || info.middlePress)
        if (QWidget* view = document->FindViewWidget())
            new KrGrReadReleaseEater(view, info.rightPress ? Qt::RightButton : Qt::MiddleButton);
    return true;
}

// Keeps the first key only, and only if no mouse event has answered yet. GrRead takes the text
// from here after the wait.
void CKrHvtGrReadTracker::KeySeen(const CKrString& text)
{
    if (!m_armed)
        return;
    m_keySeen = true;
    m_keyText = text;
    m_armed = false;
}

// Reads one event and fills result with a key code (5003), a string (5005) or a point in user
// coordinates (5009). It repeats only when a point falls outside the limits. The value behind type
// serves both ways: it goes in as the cursor kind and comes out as the kind of result.
int CKrUserIOImpl::GrRead(int trackFlags, int* type, hvt_resbufW* result, int tracking)
{
    const KindRequestScope request(*this, 15);
    CKrDatabase* drawing = KrUserIOText::programDatabase(m_document);
    if (drawing)
        drawing->setERRNO(0);
    if (!result) {
        if (drawing)
            drawing->setERRNO(81);
        return kRtError;
    }
    CKrUnitsFormatter& units = GetUnitsFormatter();
    // Cursor kind 2 shows the pick box at the cursor while the read waits.
    CKrPickboxCursor pickbox;
    for (;;) {
        m_lastInput.clear();
        // Still reads the caller's cursor kind on a repeated pass, because type is overwritten
        // only on the paths that return.
        CKrHvtGrReadTracker tracker(trackFlags, tracking, type);
        CKrTrackerList cursorList;
        // The list holds a bare pointer, which is why the pick box lives outside the loop.
        if (tracker.GetCursorType() == 2)
            cursorList.push_back(&pickbox);
        const KrViewKeyWatch keys(m_document, [&tracker](const CKrString& key) {
            if (!tracker.IsArmed())
                return false;
            tracker.KeySeen(key);
            return true;
        });
        CKrCommandExpression answer = NextQueuedAnswer();
        if (answer.IsEmpty() || answer.GetBuffer()->restype() == kRtNone) {
            // While the read waits for the user the tooltip is hidden.
            CKrDynamicInputTracker* dynamic = KrReadVariableNumber("DYNMODE") > 0
                                                  ? CKrDynamicInputTracker::GetTracker(m_document)
                                                  : nullptr;
            if (dynamic)
                dynamic->setHideTrackerWithInCommand(true);
            // Runs on every way out of this block, an exception included. The tracker is fetched
            // again and compared, because the one hidden above may have been replaced or removed
            // during the wait.
            const auto shown = gsl::finally([this, dynamic] {
                if (dynamic && CKrDynamicInputTracker::GetTracker(m_document) == dynamic)
                    dynamic->setHideTrackerWithInCommand(false);
            });
            answer = Wait(CKrString(), true, false, 15, 0, &tracker, cursorList.empty() ? nullptr : &cursorList);
        }
        if (answer.IsEmpty())
            answer.SetBuffer(OdResBuf::newRb(kRtError));
        // A key the tracker saw answers with the key's text.
        if (answer.GetBuffer()->restype() != kRtCancel && tracker.IsKeySeen())
            answer.SetBuffer(OdResBuf::newRb(kRtString, OdString(tracker.GetKeyText())));
        RecordAnswer(answer);
        const OdResBufPtr buffer = answer.GetBuffer();
        const int answerType = buffer->restype();
        // A cancel returns without an echo and leaves type and result as they were.
        if (answerType == kRtCancel)
            return kRtCancel;
        if (answerType == kRtError) {
            EchoAnswer(answer);
            return kRtError;
        }
        OdGePoint3d point;
        bool isPoint = false;
        CKrString text;
        if (answerType == kRtPoint2d || answerType == kRt3dPoint) {
            point = buffer->getPoint3d();
            isPoint = true;
        } else {
            text = answerType == kRtString ? KrUserIOText::cutTyped(buffer)
                                           : CKrString(QString(KrUserIOText::shownForm(buffer)).trimmed());
            m_lastInput = text;
            int flags = 0;
            // Text that reads as a point takes the same way as a pick, limits included; an empty
            // text stays a keyboard result.
            isPoint = !text.isEmpty() && units.StringToPoint(point, OdString(text), &flags, nullptr) == kRtNorm;
        }
        if (!isPoint) {
            // A keyboard result.
            if (type)
                *type = 2;
            // A key seen by the tracker gives the code of its first character, so A gives 65. The
            // cast to 16 bits makes codes from 0x8000 up negative.
            if (tracker.IsKeySeen()) {
                result->restype = 5003;
                const QString& typed = text;
                result->resval.rint = typed.isEmpty() ? std::int16_t(0) : std::int16_t(typed.at(0).unicode());
            } else {
                result->restype = 5005;
                // A newly made string handed over in result; nothing here releases it.
                result->resval.rstring = KrAPINewStringW(text);
            }
            return kRtNorm;
        }
        // Nothing has been written to type or result yet, so the next pass starts as the first
        // did.
        if (!CheckLimits(point)) {
            WriteInputMessage(GetValueCheckMessage(5));
            continue;
        }
        if (type) {
            // Kind 1, the first button, becomes 3; kind 2, the second button, becomes 25; all
            // else, such as a tracked move, becomes 5.
            const int kind = tracker.GetResultKind();
            *type = kind == 1 ? 3 : (kind == 2 ? 25 : 5);
        }
        result->restype = 5009;
        // The limits were checked on the point before this conversion to user coordinates.
        CKrAPI::GetPointHvt(result->resval.rpoint, units.PointToUCS(point));
        return kRtNorm;
    }
}

// --- The C interface's images -------------------------------------------------------------------

CKrUserImageTracker* CKrUserIOImpl::InstallUserImage(const OdGePoint3d& first, const OdGePoint3d& second,
                                                     KrUserImageCallback callback, void* data)
{
    // Everything needed is checked before the image is made, so a null result leaves nothing to
    // undo.
    CKrInputPointManager* points = GetInputPointManager();
    CKrSystemServices* services = GetKrSystemServices();
    if (!m_document || !points || !services)
        return nullptr;
    auto image = std::make_unique<CKrUserImageTracker>(m_document);
    // Filled before the manager gets it, so it is not asked to draw without its points and
    // callback.
    image->SetImage(first, second, callback, data);
    points->AddTracker(image.get(), true);
    image->GetManagerMembership().JoinCurrent();
    m_userImages.push_back(std::move(image));
    // The vector owns the image and the manager has only a pointer. The address returned stays
    // good when the vector grows, since only the owning pointers move.
    return m_userImages.back().get();
}

bool CKrUserIOImpl::RemoveUserImage(CKrUserImageTracker* image)
{
    // Searched by address alone, so a pointer that is not in the list is not followed and the
    // answer is false.
    const auto it = std::find_if(m_userImages.begin(), m_userImages.end(),
                                 [image](const std::unique_ptr<CKrUserImageTracker>& held) { return held.get() == image; });
    if (!image || it == m_userImages.end())
        return false;
    image->GetManagerMembership().Leave();
    // A document about to go has let its trackers go already.
    if (image->GetDocument())
        if (CKrInputPointManager* points = GetInputPointManager())
            points->RemoveTracker(image);
    // Destroys the image, so it comes after the membership and the manager have let go; the
    // caller's pointer is dead from here on.
    m_userImages.erase(it);
    return true;
}
