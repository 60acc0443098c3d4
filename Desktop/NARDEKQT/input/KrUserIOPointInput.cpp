// Point, distance, angle, integer and keyword requests of the user-input
// service, and typed text at their prompts.
#include "KrARXEngine.h"
#include "KrActionRecorder.h"
#include "KrDatabase.h"
#include "KrDrawingQueries.h"
#include "KrDocumentManager.h"
#include "KrGetPointModifier.h"
#include "KrCustomOsnapManager.h"
#include "KrHostAppServices.h"
#include "KrInputPointManager.h"
#include "KrInterfaces.h"
#include "KrKeywordArray.h"
#include "KrSystemServices.h"
#include "KrCommandToken.h"
#include "KrUnitsFormatter.h"
#include "KrUserIOAnswerText.h"
#include "KrUserIOImpl.h"
#include "KrUserIOTracker.h"
#include "KrUtils.h"
#include "OdGeTol.h"
#include <QCoreApplication>
#include <cmath>
#include <gsl/gsl>
#include <limits>

namespace {
// The argument records that requests register with the API helper while
// they run.
struct KrGetPointCall
{
    // The record only borrows the caller's arguments. It lives on the stack of the request that
    // fills it, so nothing may keep these pointers once that request has returned.
    const CKrString* prompt;
    const OdGePoint3d* defaultPoint;
    const OdGePoint3d* basePoint;
    OdGePoint3d* result;
};
struct KrGetValueCall
{
    const CKrString* prompt;
    // Untyped, so the record itself does not tell the value's type; GetDist stores pointers to
    // double here.
    const void* defaultValue;
    const void* result;
};

// The smallest normalized positive double and, below, the largest finite one. The range message of
// GetDist compares for exactly this pair and then asks for a positive non zero value instead of
// printing two unreadable bounds.
constexpr double kPositiveRangeMin = 2.2250738585072014e-308;
constexpr double kPositiveRangeMax = 1.7976931348623157e308;
} // namespace

// --- Request set-up and reading -----------------------------------------------------------------

CKrUserIOImpl::RequestScope::RequestScope(CKrUserIOImpl& owner) : io(owner)
{
    // One entry is pushed for each open request, an empty one if nobody set keywords, and the
    // destructor pops it. The back of the vector is therefore the innermost request's. m_pending
    // is emptied right after, so that a request opened inside this one does not inherit its
    // keywords.
    io.m_requestKeywords.push_back(io.m_pending ? *io.m_pending : CKrKeywordSet{});
    io.m_pending.reset();
    io.m_pendingKept = false;
    // Each request of a drawing snaps with the program's OSMODE, the custom
    // snaps' bit added while any of them is active.
    CKrInputPointManager* points = io.GetInputPointManager();
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    if (points && host && io.m_document && io.m_document->GetDatabase()) {
        // The cast keeps the low 16 bits of the program's value: 0x14021 becomes 0x4021. The
        // custom snaps' bit is added to this copy only, and the program's variable is not written.
        int osmode = quint16(host->getOSMODE());
        if (!KrActiveCustomOsnaps().isEmpty())
            osmode |= CKrUtils::ConvertToOSMODE(16);
        points->SetCurrentOSMODE(osmode);
    }
}

CKrUserIOImpl::RequestScope::~RequestScope()
{
    // Compared before the pop, while the size still counts this request. With two requests open, a
    // depth of 2 is dropped when the inner one closes, and a depth of 1 stays until the outer one
    // does.
    if (io.m_askedOfUser && io.m_askedOfUser->depth >= io.m_requestKeywords.size())
        io.m_askedOfUser.reset();
    // Moved out before the pop, since the test below needs both these keywords and a stack that no
    // longer holds them.
    CKrKeywordSet keywords = std::move(io.m_requestKeywords.back());
    io.m_requestKeywords.pop_back();
    // An outermost request whose keywords carry flag 0x4000 hands them on to
    // the next request, unless an add-in engine runs. They are kept only
    // while the caller that set them up is busy: the service turning
    // quiescent again (the C interface's prompt call or the command is
    // over) lets them go, so that they never reach the caller's next
    // prompt (FireBeginQuiescentState).
    const CKrARXEngine* engine = GetKrARXEngine();
    // A missing engine counts as one that is not active, and an empty table is not handed on even
    // if the flag is set.
    if (io.m_requestKeywords.empty() && !(engine && engine->IsActive()) && (keywords.flags & 0x4000) &&
        !keywords.table.IsEmpty()) {
        io.m_pending = std::move(keywords);
        io.m_pendingKept = true;
    }
    io.SetPrintSelectionResults(true);
}

// Exchanges the keywords of the innermost open request for the lifetime of this object. Without an
// open request m_saved stays empty, and the destructor then has nothing to put back.
CKrUserIOImpl::CKrTemporaryKeywords::CKrTemporaryKeywords(CKrUserIOImpl& io, std::uint32_t flags,
                                                          const CKrKeywordArray* keywords)
    : m_io(io)
{
    if (m_io.m_requestKeywords.empty())
        return;
    m_saved = m_io.m_requestKeywords.back();
    // A null keyword list still replaces the request's keywords: the request then runs with the
    // given flags and no options.
    CKrKeywordSet temporary{flags, {}};
    if (keywords)
        temporary.table.SetKeywords(*keywords);
    m_io.m_requestKeywords.back() = std::move(temporary);
}

CKrUserIOImpl::CKrTemporaryKeywords::~CKrTemporaryKeywords()
{
    // The saved keywords go to whichever request is innermost now. The object must therefore end
    // before the request it was made in, and after those opened later.
    if (m_saved && !m_io.m_requestKeywords.empty())
        m_io.m_requestKeywords.back() = std::move(*m_saved);
}

// The one wait behind the point, distance and corner requests. It makes the current request's
// keywords available for the wait, records what came back, and hands on an answer whose buffer is
// not null.
CKrCommandExpression CKrUserIOImpl::ReadAnswer(const CKrString& prompt, int kind, bool pickOnPress,
                                               CKrTracker* tracker, const CKrTrackerList* trackers,
                                               bool pickOnRelease)
{
    // A copy, not a reference: a request opened while the wait runs pushes onto the same vector,
    // which may move its elements.
    const CKrKeywordSet keywords = m_requestKeywords.empty() ? CKrKeywordSet{} : m_requestKeywords.back();
    m_pending = keywords;
    m_lastInput.clear();
    m_answerPrivate = false;
    CKrCommandExpression answer = Wait(prompt, pickOnPress, pickOnRelease, kind, keywords.flags, tracker, trackers);
    // Emptied again at once; otherwise the next request scope would pick these keywords up as its
    // own.
    m_pending.reset();
    RecordAnswer(answer);
    // An answer without a buffer is turned into kRtNone after it was recorded. The callers read
    // restype() without a null check and depend on this.
    if (!answer.GetBuffer())
        answer.SetBuffer(OdResBuf::newRb(kRtNone));
    return answer;
}

// Reads once and resolves typed text in the same step. The two trackers serve different phases:
// the first runs during the wait, typedTracker runs while a point modifier named by the text asks
// for its own point.
CKrCommandExpression CKrUserIOImpl::ReadTypedAnswer(const CKrString& prompt, int kind, bool pickOnPress,
                                                    CKrTracker* tracker, const CKrTrackerList* trackers,
                                                    CKrTracker* typedTracker, bool modifiersAllowed)
{
    CKrCommandExpression answer = ReadAnswer(prompt, kind, pickOnPress, tracker, trackers);
    if (answer.GetBuffer()->restype() == kRtString)
        ProcessTypedInput(KrUserIOText::cutTyped(answer.GetBuffer()), answer, typedTracker, trackers,
                          modifiersAllowed);
    return answer;
}

// Sorts out the answers that end a request loop in the same way everywhere. With true, code holds
// the request's result; with false, code is untouched and the caller goes on to judge the answer.
bool CKrUserIOImpl::IsEndingAnswer(const CKrCommandExpression& answer, int& code)
{
    const int type = answer.GetBuffer()->restype();
    switch (type) {
    case kRtKeyword:
        EchoAnswer(answer);
        // The keyword's text travels in m_lastInput, since the returned code says only that there
        // was one.
        m_lastInput = CKrString(answer.GetBuffer()->getString());
        code = kRtKeyword;
        return true;
    case kRtCancel:
    case kRtError:
        EchoAnswer(answer);
        code = type;
        return true;
    // Passed through without an echo, unlike the cancel and the error above.
    case 5027:
        code = 5027;
        return true;
    default:
        return false;
    }
}

// The echo and m_lastInput are taken from the number as it was answered; only then does an integer
// become a kRtReal. A kRtShort of 12 ends as 12.0, so the request loops have a single number type
// to judge.
void CKrUserIOImpl::TakeNumberAnswer(CKrCommandExpression& answer)
{
    EchoAnswer(answer);
    m_lastInput = KrUserIOText::shownForm(answer.GetBuffer());
    const int type = answer.GetBuffer()->restype();
    if (type == kRtShort || type == kRtLong)
        answer.SetBuffer(OdResBuf::newRb(kRtReal, answer.GetBuffer()->getDouble()));
}

// Brings a remaining answer into a form that the loops can judge: a point, a real or a string. A
// point keeps its coordinates and its UCS mark, so converting it is left to the caller.
bool CKrUserIOImpl::TakeOtherAnswer(CKrCommandExpression& answer)
{
    switch (answer.GetBuffer()->restype()) {
    case kRtPoint2d:
    case kRt3dPoint:
        EchoPointAnswer(answer);
        return true;
    case kRtReal:
    case kRtShort:
    case kRtLong:
        TakeNumberAnswer(answer);
        return true;
    default:
        break;
    }
    // An answer with nothing to show yields false, which the callers turn into kRtError. One that
    // can be shown becomes text, and the loops then refuse it with a message and ask again.
    const CKrString form = KrUserIOText::shownForm(answer.GetBuffer());
    if (form.isEmpty())
        return false;
    answer.SetBuffer(OdResBuf::newRb(kRtString, form.toOdString()));
    return true;
}

// Lets the second stage of GetDist return an answer it cannot use as a keyword result with the
// shown text in m_lastInput. With an empty form m_lastInput keeps its old value.
bool CKrUserIOImpl::ShownFormAsKeyword(const CKrCommandExpression& answer)
{
    const CKrString form = KrUserIOText::shownForm(answer.GetBuffer());
    if (form.isEmpty())
        return false;
    m_lastInput = form;
    return true;
}

// Points into the back of the request stack, so fetch it afresh after anything that may open or
// close a request instead of holding on to it.
const CKrKeywordTable* CKrUserIOImpl::GetCurrentKeywords() const
{
    return m_requestKeywords.empty() ? nullptr : &m_requestKeywords.back().table;
}

CKrUnitsFormatter& CKrUserIOImpl::GetUnitsFormatter()
{
    // The document's drawing, whichever it is at the time, with its own
    // formatter; a drawing that keeps none is formatted by the service's.
    CKrDatabase* database = KrUserIOText::programDatabase(m_document);
    if (CKrUnitsFormatter* own = database ? database->GetUnitsFormatter() : nullptr)
        return *own;
    // Made on first use and then kept, but the drawing is set on it at each call, because the
    // document may have changed its drawing since. The drawing may also be null here.
    if (!m_formatter)
        m_formatter = std::make_unique<OdStaticRxObject<CKrUnitsFormatter>>();
    m_formatter->SetKrDatabase(database);
    return *m_formatter;
}

CKrInputPointManager* CKrUserIOImpl::GetInputPointManager() const
{
    return m_document ? m_document->GetInputPointManager() : nullptr;
}

// Answers false only if the limits are known, switched on and exceeded. In the cases where they
// cannot be determined the point is accepted, so that a missing variable does not block input.
bool CKrUserIOImpl::CheckLimits(const OdGePoint3d& point) const
{
    // Request flag 0x08 turns the check off before the drawing is even looked at.
    if (GetRequestFlags() & 0x08)
        return true;
    CKrDatabase* database = KrUserIOText::programDatabase(m_document);
    if (!database)
        return true;
    // The limits are the model's: a point on a sheet (paper space, no
    // viewport current) is never outside them.
    if (!KrIsModelSpaceActive(database))
        return true;
    // The drawing's variables as the program answers them (a drawing file
    // need not hold them in its header).
    const auto variable = [database](const char* name) {
        // Reading a variable may throw; the error is turned into a null pointer, which the tests
        // below treat as a variable that is not there.
        try {
            return database->getSysVar(OdString(name));
        } catch (const OdError&) {
            return OdResBufPtr();
        }
    };
    const OdResBufPtr check = variable("LIMCHECK");
    // Only the value 1 enforces the limits.
    if (!check || check->getInt32() != 1)
        return true;
    const OdResBufPtr low = variable("LIMMIN");
    const OdResBufPtr high = variable("LIMMAX");
    if (!low || !high)
        return true;
    // The borders belong to the allowed area and z plays no part: with limits from (0,0) to (12,9)
    // the point (12,9,50) is accepted, and (12.01,9,0) is refused.
    const OdGePoint2d from = low->getPoint2d(), to = high->getPoint2d();
    return point.x >= from.x && point.x <= to.x && point.y >= from.y && point.y <= to.y;
}

// Fired before the modifier asks for its point, when only the typed text is known; the matching
// FireEndPointModifier names the keyword once the modifier has returned.
void CKrUserIOImpl::FireBeginPointModifier()
{
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginPointModifier(this); });
}

void CKrUserIOImpl::FireEndPointModifier(const CKrString& keyword)
{
    NotifyReactors([&](CKrInputContextReactor* r) { r->EndPointModifier(this, keyword); });
}

// --- Typed text ---------------------------------------------------------------------------------

namespace {
// The point modifiers a typed text of m characters (without "_") may name.
CKrKeywordArray pointModifierKeywords(int m)
{
    // Qt looks a translation up by context, source text and this disambiguation together. Changing
    // one of them without the translation files leaves the local names untranslated.
    const auto local = [](const char* text) {
        return CKrString(QCoreApplication::translate(
            "CKrUserIOImpl", text, "[PROCESS MODIFIER] Command Option: Upper- and Lowercase letters are relevant."));
    };
    CKrKeywordArray keywords;
    const auto add = [&](const char* global, const char* source) { keywords.push_back(CKrString(global), local(source)); };
    // The length gates keep short input free for the request's own keywords: one character names
    // no modifier at all, and "en" cannot mean ENDpoint because that name is offered from three
    // characters on.
    if (m > 1) {
        add("_.X,.X", ".X,.X");
        add("_.Y,.Y", ".Y,.Y");
        add("_.Z,.Z", ".Z,.Z");
        add("_TT", "TT");
        add("_TK", "TK");
    }
    if (m > 2) {
        add("_.XY,.XY", ".XY,.XY");
        add("_.XZ,.XZ", ".XZ,.XZ");
        add("_.YZ,.YZ", ".YZ,.YZ");
        add("_FROm", "FROm");
        add("_MTP", "MTP");
        add("_M2P,M2P", "M2P,M2P");
        add("_TRAcking", "TRAcking");
        add("_ENDpoint", "ENDpoint");
        add("_MIDpoint", "MIDpoint");
        add("_GCENter", "GCENter");
        add("_INTersection", "INTersection");
        add("_EXTension", "EXTension");
        add("_APPint", "APPint");
        add("_CENter", "CENter");
        add("_NODe", "NODe");
        add("_QUAdrant", "QUAdrant");
        add("_INSert", "INSert");
        add("_PERpend", "PERpend");
        add("_TANgent", "TANgent");
        add("_NEArest", "NEArest");
        add("_PARallel", "PARallel");
        add("_NONe", "NONe");
    }
    // Offered from four characters on, the length of ".XYZ" itself.
    if (m > 3)
        add("_.XYZ,.XYZ", ".XYZ,.XYZ");
    return keywords;
}

int filterMask(const CKrString& keyword)
{
    // One bit per coordinate: x is 0x100, y is 0x200, z is 0x400, and the longer names are their
    // sums, so "_.XZ" is 0x100 + 0x400 = 0x500.
    static const std::pair<const char*, int> masks[] = {{"_.X", 0x100},  {"_.Y", 0x200},  {"_.Z", 0x400},
                                                        {"_.XY", 0x300}, {"_.XZ", 0x500}, {"_.YZ", 0x600},
                                                        {"_.XYZ", 0x700}};
    for (const auto& [name, mask] : masks)
        if (keyword.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return mask;
    // Zero means that the keyword is no coordinate filter; ProcessTypedInput then goes on to the
    // other modifiers.
    return 0;
}

bool keywordIs(const CKrString& keyword, const char* name)
{
    return keyword.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}
} // namespace

// Resolves typed text in three steps: a point modifier, a custom snap's name, and last the
// request's own keywords. The outcome is left in answer as a point, a keyword, plain text or a
// code that ends the request, and m_lastInput follows it. The callers have to look at the answer's
// type again afterwards.
void CKrUserIOImpl::ProcessTypedInput(const CKrString& typed, CKrCommandExpression& answer, CKrTracker* tracker,
                                      const CKrTrackerList* trackers, bool modifiersAllowed)
{
    // A working copy, because a word typed at a modifier's prompt takes the place of the original
    // text for the steps that follow.
    CKrString text = typed;
    // A modifier's point answers the request; any answer but a word typed at
    // its own prompt (which goes on to the request's keywords) ends it too.
    const auto modifierAnswered = [&answer](int code, const OdGePoint3d& point) {
        if (code == kRtNorm) {
            answer.SetBuffer(OdResBuf::newRb(kRt3dPoint, point));
            // The modifier's point is already in the coordinates the request returns. With the
            // mark left on, the caller would convert it from user coordinates once more.
            answer.SetUCS(false);
            return true;
        }
        // The code itself becomes the buffer's type, so a cancel at the modifier's prompt reaches
        // the caller as a cancel of its own request.
        if (code != kRtKeyword) {
            answer.SetBuffer(OdResBuf::newRb(code));
            return true;
        }
        return false;
    };
    if (modifiersAllowed) {
        // Filter trackers of an enclosing filter are not handed on.
        CKrTrackerList filtered;
        // compare() gives 0 for equal names, so a nonzero result means another kind of tracker,
        // and that one is kept.
        if (trackers)
            for (CKrTracker* t : *trackers)
                if (QString::fromLatin1(t->GetName()).compare(QLatin1String("CKrFilterTracker"), Qt::CaseInsensitive))
                    filtered.push_back(t);
        // Underscores do not count toward the length: "_end" has three characters here, just as
        // "end" has.
        const int m = QString(text).remove(QLatin1Char('_')).size();
        CKrKeywordTable modifiers;
        modifiers.SetKeywords(pointModifierKeywords(m));
        CKrString keyword;
        OdArray<int> indices;
        modifiers.Match(text, keyword, indices);
        // Only a single match starts a modifier. Text that fits several of them, or none, goes on
        // to the steps below.
        if (indices.size() == 1) {
            FireBeginPointModifier();
            EchoAnswer(CKrCommandExpression(OdResBuf::newRb(kRtString, text.toOdString()), answer.GetParserData()));
            CKrGetPointModifier modifier(*this, tracker, &filtered);
            OdGePoint3d point;
            // Stands if none of the branches takes the keyword, and the request then ends with it.
            int code = kRtError;
            if (const int mask = filterMask(keyword))
                code = modifier.RunCoordinateFilter(mask, point);
            else if (keywordIs(keyword, "_FROm"))
                code = modifier.RunFromPoint(point);
            else if (keywordIs(keyword, "_MTP") || keywordIs(keyword, "_M2P"))
                code = modifier.RunMidPoint(point);
            else if (keywordIs(keyword, "_TT"))
                code = modifier.RunTemporaryTrackingPoint(point);
            else if (keywordIs(keyword, "_TRAcking") || keywordIs(keyword, "_TK"))
                code = modifier.RunTracking(point);
            else if (CKrGetPointModifier::IsOsnapOverride(keyword))
                code = modifier.RunOsnapOverride(keyword, point);
            // Told before the code is judged, so the reactors hear the end of the modifier for a
            // cancel and for a word as well as for a point.
            FireEndPointModifier(keyword);
            if (modifierAnswered(code, point))
                return;
            // A word typed at the modifier's own prompt goes on to the
            // request's keywords.
            text = m_lastInput;
        }
        // Tried only if no modifier ran: after one has, indices still holds its single match, and
        // the word typed at its prompt goes straight to the request's keywords.
        CKrCustomOsnapManager* custom = GetKrCustomOsnapManager();
        if (indices.size() != 1 && !text.isEmpty() && custom && custom->getCustomOsnapMode(text)) {
            // A custom snap's name: that snap alone for the pick, the
            // active ones back afterwards, whatever the pick answers.
            const QStringList active = KrActiveCustomOsnaps();
            for (const QString& name : active)
                custom->deactivateOsnapMode(name);
            // The list of active snaps was read before they were switched off. Read later, it
            // would be empty and there would be nothing to restore.
            custom->activateOsnapMode(text);
            FireBeginPointModifier();
            EchoAnswer(CKrCommandExpression(OdResBuf::newRb(kRtString, text.toOdString()), answer.GetParserData()));
            CKrGetPointModifier modifier(*this, tracker, &filtered);
            OdGePoint3d point;
            int code = kRtError;
            {
                const auto restore = gsl::finally([&] {
                    // The named snap goes off before the earlier ones come back. It may be one of
                    // them, and in the opposite order it would end up switched off.
                    custom->deactivateOsnapMode(text);
                    for (const QString& name : active)
                        custom->activateOsnapMode(name);
                });
                code = modifier.RunOsnapOverride(text, point);
            }
            // The block above has closed by now, so the reactors are told with the user's active
            // snaps back in place.
            FireEndPointModifier(text);
            if (modifierAnswered(code, point))
                return;
            text = m_lastInput;
        }
    }
    CKrString matched;
    OdArray<int> indices;
    // Fetched only here, since a modifier's own requests may have changed the stack it points
    // into.
    const CKrKeywordTable* keywords = GetCurrentKeywords();
    if (keywords)
        keywords->Match(text, matched, indices);
    // With a match the keyword's own form is remembered, without one the text as typed.
    m_lastInput = indices.isEmpty() ? text : matched;
    if (indices.size() > 1 && keywords) {
        // Several fitting options are clarified; an answer that stays
        // unclear is taken as text.
        CKrString chosen;
        // The choice decides between keyword and text, and both branches set m_lastInput anew,
        // because the line above had already stored the first match.
        if (ResolveAmbiguousKeyword(*keywords, indices, chosen) == kRtNorm) {
            m_lastInput = chosen;
            answer.SetBuffer(OdResBuf::newRb(kRtKeyword, chosen.toOdString()));
        } else {
            m_lastInput = text;
            answer.SetBuffer(OdResBuf::newRb(kRtString, text.toOdString()));
        }
        return;
    }
    // Text without a match stays a string. That is no refusal yet: the callers still try it as a
    // number or, in GetCorner, as a point.
    if (indices.size() == 1)
        answer.SetBuffer(OdResBuf::newRb(kRtKeyword, matched.toOdString()));
    else
        answer.SetBuffer(OdResBuf::newRb(kRtString, text.toOdString()));
}

// --- Points -------------------------------------------------------------------------------------

namespace {
// The message for an answer that is no point: the request's own, or the
// standard one (which names the keywords when there are any).
CKrString invalidPointMessage(const CKrString& invalidMessage, const CKrKeywordTable* keywords)
{
    // A message given by the caller wins, even if it does not mention the keywords.
    if (!invalidMessage.isEmpty())
        return invalidMessage;
    return CKrString(QStringLiteral("\n") + KrUserIOText::tr(keywords && !keywords->IsEmpty()
                                                                ? "Point or option keyword required."
                                                                : "Invalid point."));
}
} // namespace

int CKrUserIOImpl::GetPoint(const CKrString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d* basePoint,
                            OdGePoint3d* result, CKrEdInputTracker* tracker, const CKrString& invalidMessage,
                            bool lineFlag, const CKrTrackerList* trackers, const OdGePlane* plane)
{
    // Opened first, because the lines below write to the back of m_requestKeywords and that entry
    // must be this request's.
    const RequestScope request(*this);
    const KrGetPointCall arguments{&prompt, defaultPoint, basePoint, result};
    const KrInputCallScope call(&arguments);
    SetPromptText(prompt, false);
    CKrInputPointManager* points = GetInputPointManager();
    if (points)
        points->SetBasePoint(basePoint);
    if (plane) {
        if (points)
            points->SetWorkingPlane(*plane);
        // Set on the request's own entry, from where ReadAnswer passes the flags to the wait.
        m_requestKeywords.back().flags |= 0x400;
    }
    CKrDatabase* database = KrUserIOText::programDatabase(m_document);
    if (!database)
        return kRtError;
    // The caller's tracker is wrapped, not used directly: with a base point by the line tracker,
    // otherwise by the plain one. GetPointInternal recognizes both by name when it handles the
    // word "drag".
    std::unique_ptr<CKrTracker> wrapper;
    if (basePoint)
        wrapper = std::make_unique<CKrUserIOLineTracker>(tracker, *basePoint, (GetRequestFlags() & 0x20) != 0,
                                                          lineFlag);
    else
        wrapper = std::make_unique<CKrUserIOTracker>(tracker);
    // The base point serves as LASTPOINT while the request runs. With LASTPOINT (1,1), a base of
    // (5,5) and an answer of (8,2) it goes (1,1), (5,5), (8,2); after a cancel it returns to
    // (1,1).
    OdGePoint3d remembered = database->getLASTPOINT();
    if (basePoint)
        database->setLASTPOINT(*basePoint);
    bool pickDrag = false;
    // The mere presence of a tracker with this name switches the answer on release on.
    if (trackers)
        for (CKrTracker* t : *trackers)
            if (qstrcmp(t->GetName(), "CKrPickDragEnablerTracker") == 0) {
                pickDrag = true;
                break;
            }
    OdGePoint3d answered;
    int code = kRtError;
    {
        // LASTPOINT is put back (or moved to the answer) also when the
        // request ends by an exception.
        const auto updateLastPoint = gsl::finally([&] {
            if (code == kRtNorm)
                remembered = answered;
            database->UpdateLastPoint(remembered);
        });
        code = GetPointInternal(pickDrag, prompt, defaultPoint, &answered, wrapper.get(), invalidMessage, trackers);
        // The tracker receives its final value inside the block, before the guard moves LASTPOINT
        // to the answer.
        if (code == kRtNorm && tracker)
            tracker->setValueFinal(answered);
    }
    // For other codes the caller's point keeps what it held, though GetPointInternal has filled
    // the local one in any case.
    if (result && code == kRtNorm)
        *result = answered;
    return code;
}

// Turns a typed distance into a point by laying it off from a start toward the cursor's direction.
// Both ends begin at LASTPOINT, so without an input point manager the result is LASTPOINT itself.
OdGePoint3d CKrUserIOImpl::DirectDistancePoint(double distance)
{
    CKrDatabase* database = KrUserIOText::programDatabase(m_document);
    CKrInputPointManager* points = GetInputPointManager();
    OdGePoint3d start = database ? database->getLASTPOINT() : OdGePoint3d();
    OdGePoint3d direction = start;
    if (points) {
        // Following one tracking path, the distance runs from where the
        // path leaves its curve (a parallel's from the base point).
        OdGePoint3d base;
        const bool hasBase = points->GetBasePoint(base);
        OdGePoint3d tracked;
        KrCurvesHelper::TrackingCurve first, second;
        // A second curve means that two paths are followed, which gives no single direction to
        // measure along; the start is then the base point, if there is one.
        if (points->IsOtrackCalculationEnabled() && points->GetOtrackPointAndCurves(tracked, first, second) &&
            second.id.isNull())
            start = hasBase && first.snapMode == KrCurvesHelper::kOsModeParallel ? base : first.snapPoint;
        else if (hasBase)
            start = base;
        int mode = 0;
        OdGePoint3d snap;
        OdGePoint3d ortho;
        // A snap wins over ortho, and ortho over the free rubber line, so that the distance runs
        // the way the cursor is held at the moment.
        if (points->GetOsnapPoint(false, snap, mode))
            direction = snap;
        else if (GetUnitsFormatter().IntVariable("ORTHOMODE", 0) != 0 && points->GetOrthoPoint(ortho))
            direction = ortho;
        else
            direction = points->GetRubberLinePoint();
    }
    const OdGeVector3d v = direction - start;
    const double length = v.length();
    // Start and target coincide within tolerance, so there is no direction and the distance is
    // dropped. The test also keeps the division below away from a zero length.
    if (!(length > OdGeContext::gTol.equalPoint()))
        return start;
    // From (0,0,0) toward (3,4,0) the length is 5, so a distance of 10 doubles the vector and
    // gives (6,8,0). A negative distance runs the opposite way: -5 gives (-3,-4,0).
    return start + v * (distance / length);
}

// The loop behind GetPoint: read, interpret typed text, then judge the result as a distance or a
// point. A refused answer writes a message and asks again, and all other exits return a code.
int CKrUserIOImpl::GetPointInternal(bool pickDrag, const CKrString& prompt, const OdGePoint3d* defaultPoint,
                                    OdGePoint3d* result, CKrTracker* wrapper, const CKrString& invalidMessage,
                                    const CKrTrackerList* trackers)
{
    SetPromptText(prompt, false);
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginGetPoint(this); });
    OdGePoint3d value;
    int code = kRtError;
    // The guard reads code and value when the method is left. That is why the exits below are
    // written as "return code = ...": a plain return of another value would tell the recorder and
    // the reactors kRtError.
    const auto end = gsl::finally([&] {
        if (result)
            *result = value;
        if (CKrActionRecorder* recorder = m_document ? m_document->GetActionRecorder() : nullptr;
            recorder && recorder->IsRecording())
            recorder->RecordInputResult(code, this, value);
        NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetPoint(code, this, value); });
    });
    CKrUnitsFormatter& formatter = GetUnitsFormatter();
    const auto fromAnswer = [&](const CKrCommandExpression& answer) {
        const OdGePoint3d p = answer.GetBuffer()->getPoint3d();
        // Only answers marked as user coordinates are converted; typed points and those of a
        // modifier have the mark taken off before they get here.
        return answer.IsUCS() ? formatter.PointFromUCS(p) : p;
    };
    for (;;) {
        // The word "drag" and the read step do not say which modifier runs.
        // With pick-drag the release of a press-and-drag answers as well
        // (the second corner where the button was let go).
        CKrCommandExpression answer = ReadAnswer(prompt, 4, true, wrapper, trackers, pickDrag);
        bool parsedPoint = false;
        OdGePoint3d parsed;
        // A modifier's cancel or error was shown where it happened.
        bool shown = false;
        if (answer.GetBuffer()->restype() == kRtString) {
            const CKrString text = KrUserIOText::cutTyped(answer.GetBuffer());
            m_lastInput = text;
            // Coordinates are tried before modifiers and keywords. The parsed point is kept aside
            // and the buffer stays a string, so that the echo further down shows what was typed.
            if (formatter.StringToPoint(parsed, text.toOdString(), nullptr, nullptr) == kRtNorm) {
                parsedPoint = true;
                answer.SetBuffer(OdResBuf::newRb(kRtString, text.toOdString()));
            } else {
                ProcessTypedInput(text, answer, wrapper, trackers, true);
                if (answer.GetBuffer()->restype() == kRt3dPoint)
                    answer.SetUCS(false);
                shown = answer.GetBuffer()->restype() == kRtCancel || answer.GetBuffer()->restype() == kRtError;
            }
        }
        const std::uint32_t flags = GetRequestFlags();
        const int type = answer.GetBuffer()->restype();
        // Returned before IsEndingAnswer, which would echo the cancel or the error a second time.
        if (shown)
            return code = type;
        if (IsEndingAnswer(answer, code))
            return code;
        switch (type) {
        case kRtNone: {
            // An empty answer ends the request only while the innermost point modifier is of kind
            // 6. Otherwise it falls through to the refusal at the end of the loop, and the prompt
            // is asked again.
            const auto top = KrTopPointModifier();
            if (top && top->kind == 6)
                return code = kRtNone;
            break;
        }
        case kRtString: {
            EchoAnswer(answer);
            const CKrString text = CKrString(answer.GetBuffer()->getString());
            if (text.compare(KrUserIOText::tr("drag"), Qt::CaseInsensitive) == 0
                || text.compare(QLatin1String("_drag"), Qt::CaseInsensitive) == 0
                || text.compare(QLatin1String("drag"), Qt::CaseInsensitive) == 0) {
                // The name check is what permits the static_cast below: a wrapper handed in by a
                // modifier may be another kind of tracker.
                const QString wrapperName = wrapper ? QString::fromLatin1(wrapper->GetName()) : QString();
                if (wrapperName.compare(QLatin1String("CKrUserIOTracker"), Qt::CaseInsensitive) == 0
                    || wrapperName.compare(QLatin1String("CKrUserIOLineTracker"), Qt::CaseInsensitive) == 0) {
                    static_cast<CKrUserIOTracker*>(wrapper)->RequestPreview();
                    if (CKrEdInputTracker* user = static_cast<CKrUserIOTracker*>(wrapper)->GetUserTracker())
                        user->EnablePreview(true);
                }
                // Leaves the switch and starts the loop over, so "drag" neither draws a refusal
                // nor counts as an answer.
                continue;
            }
            if (parsedPoint) {
                answer.SetBuffer(OdResBuf::newRb(kRt3dPoint, parsed));
                answer.SetUCS(false);
                break;
            }
            // For a LUNITS of 2 the text decides as well: 12.5 makes second true, while 6" with
            // its inch mark makes it false. For 3 and 4 it is true whatever the text.
            const int units = formatter.IntVariable("LUNITS", 2);
            const bool second = units == 3 || units == 4
                                || (units == 2 && !text.contains(QLatin1Char('\'')) && !text.contains(QLatin1Char('"')));
            double number = 0;
            if (formatter.StringToReal(text.toOdString(), number, false, second) == kRtNorm) {
                answer.SetBuffer(OdResBuf::newRb(kRtReal, number));
                break;
            }
            // A nonzero result is the code to end with, and value may have been filled on the way.
            // Zero leaves the text undecided, and it is refused below.
            if (const int rule = TypedTextAnswer(text, defaultPoint, value, flags, true, false)) {
                return code = rule;
            }
            break;
        }
        case -5003:
            break;
        default: {
            // Entities from queued input (a name, a pick set, or a list with a point):
            // the caller that reads whole answers (the selection) takes them.
            if (type == kRtEntName || type == kRtPickSet || type == kRtListBegin) {
                // The entities are put aside together with their UCS mark. The code is the same
                // kRtError as for a failure, so a caller has to look at m_suppliedAnswer to tell
                // the two apart.
                m_suppliedAnswer = answer.GetBuffer();
                m_suppliedAnswerUCS = answer.IsUCS();
                return code = kRtError;
            }
            if (!TakeOtherAnswer(answer))
                return code = kRtError;
            break;
        }
        }
        // Judge the answer.
        if (m_lastInput.isEmpty())
            m_lastInput = KrUserIOText::shownForm(answer.GetBuffer());
        const int judged = answer.GetBuffer()->restype();
        if (judged == kRtReal) {
            const auto top = KrTopPointModifier();
            // With flag 0x80 a number is not laid off as a distance but returned as a keyword
            // result, its text in m_lastInput. Within a modifier of kind 6 it stays a distance.
            if ((flags & 0x80) && !(top && top->kind == 6))
                return code = kRtKeyword;
            value = DirectDistancePoint(answer.GetBuffer()->getDouble());
            if (CheckLimits(value))
                return code = kRtNorm;
            WriteInputMessage(GetValueCheckMessage(5));
            continue;
        }
        if (judged == kRtPoint2d || judged == kRt3dPoint) {
            value = fromAnswer(answer);
            if (CheckLimits(value))
                return code = kRtNorm;
            WriteInputMessage(GetValueCheckMessage(5));
            continue;
        }
        WriteInputMessage(invalidPointMessage(invalidMessage, GetCurrentKeywords()));
        SetPromptText(prompt, false);
    }
}

// --- Distances ----------------------------------------------------------------------------------

int CKrUserIOImpl::GetDist(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                           double* result, const CKrRange<double>* range, CKrEdInputTracker* tracker,
                           const CKrString& invalidMessage, bool lineFlag, const CKrTrackerList* trackers,
                           const OdGePlane* plane)
{
    // A distance comes either from a number at one of the two prompts or from two points. A given
    // base point stands for the first point and skips the first prompt.
    const RequestScope request(*this);
    const KrGetValueCall arguments{&prompt, defaultValue, result};
    const KrInputCallScope call(&arguments);
    CKrInputPointManager* points = GetInputPointManager();
    if (plane) {
        if (points)
            points->SetWorkingPlane(*plane);
        m_requestKeywords.back().flags |= 0x400;
    }
    SetPromptText(prompt, false);
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginGetDistance(this); });
    double value = 0.0;
    int code = kRtError;
    CKrDatabase* database = KrUserIOText::programDatabase(m_document);
    const OdGePoint3d remembered = database ? database->getLASTPOINT() : OdGePoint3d();
    // LASTPOINT goes back to its old value on success too, unlike in GetPoint, because a measured
    // distance leaves no new point. The result is written whatever the code, so the caller must go
    // by the code and not by the value.
    const auto end = gsl::finally([&] {
        if (database)
            database->UpdateLastPoint(remembered);
        if (result)
            *result = value;
        NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetDistance(code, this, value); });
    });
    CKrUnitsFormatter& formatter = GetUnitsFormatter();
    const CKrKeywordTable* keywords = GetCurrentKeywords();
    // Reduced to a bool here, since a pointer into the request stack should not be kept across the
    // waits below.
    const bool withKeywords = keywords && !keywords->IsEmpty();
    const auto message = [](const char* plain, const char* keyworded, bool with) {
        return CKrString(QStringLiteral("\n") + KrUserIOText::tr(with ? keyworded : plain));
    };
    // Reads range without a null check; both calls come after a test of range. Only the first
    // stage asks for the positive wording.
    const auto rangeMessage = [&](bool positiveWording) {
        if (positiveWording && range->minimum == kPositiveRangeMin && range->maximum == kPositiveRangeMax)
            return message("Requires a positive non zero value.", "Requires a positive non zero value, or option keyword.",
                           withKeywords);
        const QString text = KrUserIOText::tr(withKeywords ? "Requires a number between %1 and %2, or option keyword."
                                                       : "Requires a number between %1 and %2.");
        return CKrString(QStringLiteral("\n") + text.arg(range->minimum, 0, 'g').arg(range->maximum, 0, 'g'));
    };

    OdGePoint3d first;
    bool haveFirst = false;
    if (basePoint) {
        first = *basePoint;
        haveFirst = true;
        if (database)
            database->UpdateLastPoint(first);
    }
    // First stage: a number, or the first point.
    while (!haveFirst) {
        ReinitializeDynamicInput(prompt, DistanceDynamicMode());
        CKrCommandExpression answer = ReadAnswer(prompt, 13, true, nullptr, trackers);
        OdGePoint3d parsedPoint;
        bool parsed = false;
        bool isPoint = false;
        if (answer.GetBuffer()->restype() == kRtString) {
            const CKrString text = KrUserIOText::cutTyped(answer.GetBuffer());
            // A point is tried first, then a number: "3,4" becomes the first point, "3.5" the
            // distance itself. Text that is either of these never reaches the modifiers or
            // keywords.
            if (formatter.StringToPoint(parsedPoint, text.toOdString(), nullptr, nullptr) == kRtNorm) {
                parsed = isPoint = true;
            } else if (formatter.StringToReal(text.toOdString(), value, false, true) == kRtNorm) {
                parsed = true;
            }
            if (parsed)
                answer.SetBuffer(OdResBuf::newRb(kRtString, text.toOdString()));
            else
                ProcessTypedInput(text, answer, nullptr, trackers, true);
        }
        const std::uint32_t flags = GetRequestFlags();
        if (IsEndingAnswer(answer, code))
            return code;
        switch (answer.GetBuffer()->restype()) {
        case kRtString: {
            EchoAnswer(answer);
            const CKrString text = CKrString(answer.GetBuffer()->getString());
            // Replaced by its parsed value only after the echo, which needed the text.
            if (parsed) {
                answer.SetBuffer(isPoint ? OdResBuf::newRb(kRt3dPoint, parsedPoint) : OdResBuf::newRb(kRtReal, value));
                break;
            }
            if (const int rule = TypedTextAnswer(text, defaultValue, value, flags)) {
                return code = rule;
            }
            break;
        }
        default:
            if (!TakeOtherAnswer(answer))
                return code = kRtError;
            break;
        }
        m_lastInput = KrUserIOText::shownForm(answer.GetBuffer());
        const int judged = answer.GetBuffer()->restype();
        if (judged == kRtPoint2d || judged == kRt3dPoint) {
            first = answer.GetBuffer()->getPoint3d();
            if (answer.IsUCS())
                first = formatter.PointFromUCS(first);
            haveFirst = true;
            break;
        }
        if (judged != kRtReal) {
            WriteInputMessage(!invalidMessage.isEmpty()
                                  ? invalidMessage
                                  : message("Requires valid numeric distance or two points.",
                                            "Requires valid numeric distance or two points, or option keyword.",
                                            withKeywords));
            continue;
        }
        value = answer.GetBuffer()->getDouble();
        // Zero and negative numbers have separate flags: with 0x04 alone 0 is accepted and -1 is
        // refused, with 0x02 alone it is the other way round.
        if ((value == 0.0 && (flags & 0x02)) || (value < 0.0 && (flags & 0x04))) {
            WriteInputMessage(ValueCheckMessage(2, flags, false));
            continue;
        }
        // Both bounds belong to the range.
        if (range && (value < range->minimum || value > range->maximum)) {
            WriteInputMessage(rangeMessage(true));
            continue;
        }
        return code = kRtNorm;
    }

    // Second stage: the second point, or the distance itself.
    const CKrString secondPrompt = basePoint ? prompt : CKrString(KrUserIOText::tr("Specify second point: "));
    // Needed also for a first point that was only just picked, so that the second pick is measured
    // from there.
    if (points)
        points->SetBasePoint(&first);
    // The caller's tracker takes part only from here on; the first stage waits without one, as
    // there is no distance to follow before a first point exists.
    CKrUserIOLineTracker line(tracker, first, (GetRequestFlags() & 0x20) != 0, lineFlag);
    for (;;) {
        ReinitializeDynamicInput(secondPrompt, DistanceDynamicMode());
        CKrCommandExpression answer = ReadAnswer(secondPrompt, 13, true, &line, trackers);
        OdGePoint3d parsedPoint;
        bool isPoint = false;
        if (answer.GetBuffer()->restype() == kRtString) {
            const CKrString text = KrUserIOText::cutTyped(answer.GetBuffer());
            if (formatter.StringToPoint(parsedPoint, text.toOdString(), nullptr, &first) == kRtNorm) {
                isPoint = true;
                answer.SetBuffer(OdResBuf::newRb(kRtString, text.toOdString()));
            } else {
                ProcessTypedInput(text, answer, &line, trackers, true);
            }
        }
        const std::uint32_t flags = GetRequestFlags();
        if (IsEndingAnswer(answer, code))
            return code;
        switch (answer.GetBuffer()->restype()) {
        case kRtPoint2d:
        case kRt3dPoint:
            // A picked second point is shown as the first one is.
            EchoPointAnswer(answer);
            break;
        case kRtString: {
            EchoAnswer(answer);
            const CKrString text = CKrString(answer.GetBuffer()->getString());
            double number = 0;
            if (isPoint) {
                answer.SetBuffer(OdResBuf::newRb(kRt3dPoint, parsedPoint));
            } else if (formatter.StringToReal(text.toOdString(), number, false, true) == kRtNorm) {
                answer.SetBuffer(OdResBuf::newRb(kRtReal, number));
            } else if (const int rule = TypedTextAnswer(text, defaultValue, value, flags)) {
                return code = rule;
            }
            break;
        }
        case kRtReal:
        case kRtShort:
        case kRtLong:
            TakeNumberAnswer(answer);
            break;
        default:
            // Stricter than the first stage, which would ask again: an answer that is neither
            // point, text nor number ends the request, as a keyword if it can be shown.
            return code = ShownFormAsKeyword(answer) ? kRtKeyword : kRtError;
        }
        m_lastInput = KrUserIOText::shownForm(answer.GetBuffer());
        const int judged = answer.GetBuffer()->restype();
        if (judged == kRtReal) {
            const double number = answer.GetBuffer()->getDouble();
            if (number < 0.0 && (flags & 0x04)) {
                // With a first point picked by the user, a refused sign is simply dropped: -7
                // returns 7 at once, before the tests below. With the caller's base point the
                // negative number is refused and asked again.
                if (!basePoint) {
                    value = -number;
                    return code = kRtNorm;
                }
                WriteInputMessage(ValueCheckMessage(2, flags, false));
                continue;
            }
            if (number == 0.0 && (flags & 0x02)) {
                WriteInputMessage(ValueCheckMessage(2, flags, false));
                continue;
            }
            if (range && (number < range->minimum || number > range->maximum)) {
                WriteInputMessage(rangeMessage(false));
                continue;
            }
            value = number;
            return code = kRtNorm;
        }
        if (judged != kRtPoint2d && judged != kRt3dPoint) {
            WriteInputMessage(!invalidMessage.isEmpty()
                                  ? invalidMessage
                                  : message("Requires valid numeric distance or second point.",
                                            "Requires valid numeric distance or second point, or option keyword.",
                                            withKeywords));
            continue;
        }
        OdGePoint3d second = answer.GetBuffer()->getPoint3d();
        if (answer.IsUCS())
            second = formatter.PointFromUCS(second);
        OdGePoint3d from = first;
        // Flag 0x40 measures in the plane: from (0,0,0) to (3,4,12) the distance is 5 instead of
        // 13. The copy keeps the z of the first point intact for another pass of the loop.
        if (flags & 0x40) {
            from.z = 0.0;
            second.z = 0.0;
        }
        // Tested after z was dropped, so with 0x40 two points directly above each other count as
        // equal and are refused.
        if ((flags & 0x02) && odgeIsEqualTo(from, second)) {
            WriteInputMessage(ValueCheckMessage(2, flags, false));
            continue;
        }
        value = from.distanceTo(second);
        return code = kRtNorm;
    }
}

// --- Corners ------------------------------------------------------------------------------------

int CKrUserIOImpl::GetCorner(const CKrString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d* basePoint,
                             OdGePoint3d* result, CKrEdInputTracker* tracker, const CKrString& invalidMessage,
                             const CKrTrackerList* trackers, const OdGePlane* plane)
{
    const RequestScope request(*this);
    const KrGetPointCall arguments{&prompt, defaultPoint, basePoint, result};
    const KrInputCallScope call(&arguments);
    CKrInputPointManager* points = GetInputPointManager();
    if (plane) {
        if (points)
            points->SetWorkingPlane(*plane);
        m_requestKeywords.back().flags |= 0x400;
    }
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginGetCorner(this); });
    SetPromptText(prompt, false);
    OdGePoint3d value;
    int code = kRtError;
    CKrDatabase* database = KrUserIOText::programDatabase(m_document);
    const OdGePoint3d remembered = database ? database->getLASTPOINT() : OdGePoint3d();
    const auto end = gsl::finally([&] {
        // Only an unsuccessful request puts LASTPOINT back; after a corner was accepted this guard
        // leaves it alone.
        if (database && code != kRtNorm)
            database->UpdateLastPoint(remembered);
        if (result)
            *result = value;
        NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetCorner(code, this, value); });
    });
    // A corner needs its opposite one. The guard already stands at this point, so the reactors
    // that heard the beginning also hear this end.
    if (!basePoint)
        return code = kRtError;
    const OdGePoint3d corner = *basePoint;
    const std::uint32_t requestFlags = GetRequestFlags();
    // All bits set is tested first, because that value contains 0x20 too and would otherwise give
    // -1 instead of 0.
    CKrFrameTracker frame(corner, requestFlags == 0xFFFFFFFFu ? 0 : (requestFlags & 0x20) ? -1 : -2);
    frame.DisableSelection(true);
    // Copied so that the frame, a local object, never enters the caller's list.
    CKrTrackerList withFrame = trackers ? *trackers : CKrTrackerList();
    withFrame.push_back(&frame);
    if (database)
        database->UpdateLastPoint(corner);
    CKrUnitsFormatter& formatter = GetUnitsFormatter();
    // The corner's refusals are for the command window alone: the
    // dynamic-input tooltip keeps the frame's prompt.
    const auto refuse = [this](const CKrString& message) {
        if (CKrSystemServices* services = GetKrSystemServices()) {
            services->WriteToCommandWindow(message, m_document, false);
            // A line break is added only where the message does not end with one, and an empty
            // message gets none.
            if (!message.isEmpty() && !QString(message).endsWith(QLatin1Char('\n')))
                services->WriteToCommandWindow(CKrString(QStringLiteral("\n")), m_document, false);
        }
    };
    for (;;) {
        CKrUserIOTracker wrapper(tracker);
        // The frame is passed for the typed phase as well, so that it stays the tracker when a
        // modifier typed here asks for its own point.
        CKrCommandExpression answer = ReadTypedAnswer(prompt, 12, true, &wrapper, &withFrame, &frame, true);
        const std::uint32_t flags = GetRequestFlags();
        if (IsEndingAnswer(answer, code))
            return code;
        switch (answer.GetBuffer()->restype()) {
        case kRtString: {
            EchoAnswer(answer);
            const CKrString text = CKrString(answer.GetBuffer()->getString());
            OdGePoint3d typed;
            double number = 0;
            // Modifiers and keywords were already matched during the read, so here a keyword wins
            // over coordinates and numbers of the same spelling. GetPointInternal tries
            // coordinates before them.
            if (formatter.StringToPoint(typed, text.toOdString(), nullptr, &corner) == kRtNorm) {
                answer.SetBuffer(OdResBuf::newRb(kRt3dPoint, typed));
            } else if (formatter.StringToReal(text.toOdString(), number, false, true) == kRtNorm) {
                answer.SetBuffer(OdResBuf::newRb(kRtReal, number));
            } else if (const int rule = TypedTextAnswer(text, defaultPoint, value, flags, true, false)) {
                return code = rule;
            }
            break;
        }
        default:
            if (!TakeOtherAnswer(answer))
                return code = kRtError;
            break;
        }
        if (m_lastInput.isEmpty())
            m_lastInput = KrUserIOText::shownForm(answer.GetBuffer());
        const int judged = answer.GetBuffer()->restype();
        if (judged == kRtReal) {
            // As in GetPointInternal, a number under this flag is the caller's to interpret, from
            // the text in m_lastInput.
            if (flags & 0x80)
                return code = kRtKeyword;
            // A distance from the first corner toward the cursor.
            const OdGePoint3d toward = points ? points->GetRubberLinePoint() : corner;
            const OdGeVector3d v = toward - corner;
            const double d = answer.GetBuffer()->getDouble();
            // From the corner (1,1,0) with the cursor at (1,5,0), a distance of 2 is half of the
            // length 4 and gives (1,3,0). With the cursor on the corner there is no direction, and
            // the corner itself is the value.
            value = v.length() > OdGeContext::gTol.equalPoint() ? corner + v * (d / v.length()) : corner;
            if (CheckLimits(value))
                return code = kRtNorm;
            refuse(GetValueCheckMessage(5));
            continue;
        }
        if (judged == kRtPoint2d || judged == kRt3dPoint) {
            // Taken as it comes: a corner is not converted from user
            // coordinates.
            value = answer.GetBuffer()->getPoint3d();
            if (CheckLimits(value))
                return code = kRtNorm;
            refuse(GetValueCheckMessage(5));
        }
        refuse(invalidPointMessage(invalidMessage, GetCurrentKeywords()));
    }
}
