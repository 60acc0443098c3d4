// Integer, keyword, angle and orientation requests of the user-input
// service.
#include "KrCommandToken.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrInputPointManager.h"
#include "KrInterfaces.h"
#include "KrUnitsFormatter.h"
#include "KrUserIOAnswerText.h"
#include "KrUserIOImpl.h"
#include "KrUserIOTracker.h"
#include "KrUtils.h"
#include "OdGeTol.h"
#include <QCoreApplication>
#include <cmath>
#include <gsl/gsl>

namespace {
// Holds addresses, not copies. GetInt builds it on its own stack and hands it to a
// KrInputCallScope declared after it, so the scope is gone before the struct it points to.
struct KrGetIntCall
{
    const CKrString* prompt;
    const int* defaultValue;
    int* result;
};
// Both text pointers come from references in GetKeyword and so are set; an empty default keyword,
// not a null pointer, means there is no default.
struct KrGetKeywordCall
{
    const CKrString* prompt;
    const CKrString* defaultKeyword;
    CKrString* result;
};
// Shared by angle and orientation requests. A null basePoint means the request has to ask for its
// first point itself.
struct KrGetAngleCall
{
    const CKrString* prompt;
    const double* defaultValue;
    const OdGePoint3d* basePoint;
    double* result;
};
} // namespace

namespace {
// A request that takes no point computes no snaps or tracking while it
// runs; the switches come back as they were on every way out.
struct KrNoSnapsScope
{
    explicit KrNoSnapsScope(CKrInputPointManager* manager) : points(manager)
    {
        // Without a manager the scope does nothing, here and in the destructor, so callers can
        // pass the pointer on untested.
        if (!points)
            return;
        // Both states are read before either switch is turned off. Nested scopes therefore unwind
        // correctly: an inner one saves false and puts back false, and the outer one then restores
        // the original states.
        osnap = points->IsOsnapCalculationEnabled();
        otrack = points->IsOtrackCalculationEnabled();
        points->EnableOsnapCalculation(false);
        points->EnableOtrackCalculation(false);
    }
    ~KrNoSnapsScope()
    {
        if (points) {
            points->EnableOsnapCalculation(osnap);
            points->EnableOtrackCalculation(otrack);
        }
    }
    // A copy would restore the switches a second time, at the end of its own life, possibly in the
    // middle of a request.
    KrNoSnapsScope(const KrNoSnapsScope&) = delete;
    KrNoSnapsScope& operator=(const KrNoSnapsScope&) = delete;
    CKrInputPointManager* points;
    bool osnap = false;
    bool otrack = false;
};
} // namespace

// --- Integers -----------------------------------------------------------------------------------

int CKrUserIOImpl::GetInt(const CKrString& prompt, const int* defaultValue, int* result, const CKrRange<int>* range,
                          CKrEdInputTracker* tracker, const CKrString& invalidMessage, const CKrTrackerList* trackers)
{
    // The order of these locals matters. They are destroyed in reverse, so the end handler
    // declared further down runs first, while the snap switches, the call record and the request
    // itself are still in place.
    const RequestScope request(*this);
    const KrGetIntCall arguments{&prompt, defaultValue, result};
    const KrInputCallScope call(&arguments);
    SetPromptText(prompt, false);
    const KrNoSnapsScope noSnaps(GetInputPointManager());
    NotifyReactors([&](CKrInputContextReactor* r) { r->BeginGetInteger(defaultValue, this); });
    // These are the values reported if the request ends before an answer sets them: 0 with an
    // error code. Both stand before the end handler because it captures them by reference.
    int value = 0;
    int code = kRtError;
    // Runs on every way out, so the caller's integer is overwritten after a failure too. The exits
    // are written as "return code = ..." so that code already holds the final value when the
    // reactors are told. The result is stored before they are notified.
    const auto end = gsl::finally([&] {
        if (result)
            *result = value;
        NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetInteger(code, this, value); });
    });
    CKrUnitsFormatter& formatter = GetUnitsFormatter();
    const CKrKeywordTable* keywords = GetCurrentKeywords();
    const bool withKeywords = keywords && !keywords->IsEmpty();
    // Reads through range, so it may be called only where a range was given. Both calls below are
    // reached only in that case.
    const auto rangeText = [&] {
        // The difference is taken in double because an int subtraction would overflow for a range
        // such as the lowest to the highest int. A range of 1 to 2 gives 1.0 and the text
        // "Requires 1 or 2 only."; 1 to 5 gives 4.0 and the "between" text.
        const bool pair = double(range->maximum) - double(range->minimum) == 1.0;
        const char* text = pair ? (withKeywords ? "Requires %1 or %2 only, or option keyword." : "Requires %1 or %2 only.")
                                : (withKeywords ? "Requires an integer between %1 and %2, or an option keyword."
                                                : "Requires an integer between %1 and %2.");
        return CKrString(QStringLiteral("\n") + KrUserIOText::tr(text).arg(range->minimum).arg(range->maximum));
    };
    for (;;) {
        CKrUserIOTracker wrapper(tracker);
        CKrCommandExpression answer = ReadTypedAnswer(prompt, 8, false, &wrapper, trackers, nullptr, false);
        const std::uint32_t flags = GetRequestFlags();
        if (IsEndingAnswer(answer, code))
            return code;
        switch (answer.GetBuffer()->restype()) {
        // Text that reads as an integer is swapped for a kRtLong buffer, so "12" passes the same
        // zero, sign and range checks as a number from a script. Other text goes to
        // TypedTextAnswer: a nonzero result ends the request with that code, while 0 leaves the
        // buffer a string, which gets the refusal message at the foot of the loop.
        case kRtString: {
            EchoAnswer(answer);
            const CKrString text = CKrString(answer.GetBuffer()->getString());
            int parsed = 0;
            if (formatter.StringToInt(text.toOdString(), parsed) == kRtNorm) {
                value = parsed;
                answer.SetBuffer(OdResBuf::newRb(kRtLong, OdInt32(parsed)));
                break;
            }
            if (const int rule = TypedTextAnswer(text, defaultValue, value, flags)) {
                return code = rule;
            }
            break;
        }
        case kRtReal: {
            EchoAnswer(answer);
            // Stored here because the two error returns below leave before the common assignment
            // after the switch. A real that is accepted has this replaced by its integer form
            // there.
            m_lastInput = KrUserIOText::shownForm(answer.GetBuffer());
            const double real = answer.GetBuffer()->getDouble();
            // Must come before the conversion, since converting a double outside the int range is
            // undefined. Written as a negated "inside" test it also catches NaN, for which both
            // comparisons are false.
            if (!(real <= 2147483647.0 && real >= -2147483648.0))
                return code = kRtError;
            // The whole part is stored before the fraction is tested. 3.0 goes on as the integer
            // 3, while 2.5 ends the request with kRtError and hands back 2.
            value = int(std::trunc(real));
            if (real - std::trunc(real) != 0.0)
                return code = kRtError;
            answer.SetBuffer(OdResBuf::newRb(kRtLong, OdInt32(value)));
            break;
        }
        // Widened to kRtLong so that the checks after the switch have one integer type to deal
        // with.
        case kRtShort:
            EchoAnswer(answer);
            value = answer.GetBuffer()->getInt16();
            answer.SetBuffer(OdResBuf::newRb(kRtLong, OdInt32(value)));
            break;
        case kRtLong:
            EchoAnswer(answer);
            break;
        // Any other type ends the request instead of asking again: as a keyword if
        // ShownFormAsKeyword accepts the answer, otherwise as an error.
        default:
            return code = ShownFormAsKeyword(answer) ? kRtKeyword : kRtError;
        }
        m_lastInput = KrUserIOText::shownForm(answer.GetBuffer());
        // Whatever could be read as an integer is kRtLong by now. What is left is text that was
        // neither a number nor settled by TypedTextAnswer.
        if (answer.GetBuffer()->restype() == kRtLong) {
            value = answer.GetBuffer()->getInt32();
            // Bit 0x02 refuses zero and bit 0x04 refuses negative values. This goes before the
            // range test, so with 0x04 set and a range of -5 to 5, an answer of -3 gets the sign
            // message and not the range message.
            if ((value == 0 && (flags & 0x02)) || (value < 0 && (flags & 0x04))) {
                WriteInputMessage(ValueCheckMessage(0, flags, false));
                continue;
            }
            // Both bounds are included, and without a range every integer that got this far is
            // accepted.
            if (!range || (range->minimum <= value && value <= range->maximum))
                return code = kRtNorm;
            WriteInputMessage(rangeText());
            continue;
        }
        // The caller's own message is used for text that is no integer; the sign and range
        // refusals above have their own wording. Without one, the range text is preferred to the
        // general text because it also says which values will do.
        if (!invalidMessage.isEmpty())
            WriteInputMessage(invalidMessage);
        else if (range)
            WriteInputMessage(rangeText());
        else
            WriteInputMessage(CKrString(QStringLiteral("\n")
                                        + KrUserIOText::tr(withKeywords ? "Requires an integer value or option keyword."
                                                                    : "Requires an integer value.")));
    }
}

// --- Keywords -----------------------------------------------------------------------------------

int CKrUserIOImpl::GetKeyword(const CKrString& prompt, const CKrString& defaultKeyword, CKrString* result,
                              CKrEdInputTracker* tracker, const CKrTrackerList* trackers)
{
    // Asks until an answer settles the request. Snaps are off throughout, as no point can be an
    // answer, and the end handler gives the caller and the reactors the keyword as it stands at
    // the exit, which is an empty one after a cancel or an error.
    const RequestScope request(*this);
    const KrGetKeywordCall arguments{&prompt, &defaultKeyword, result};
    const KrInputCallScope call(&arguments);
    const KrNoSnapsScope noSnaps(GetInputPointManager());
    CKrString keyword;
    SetPromptText(prompt, false);
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginGetKeyword(this); });
    int code = kRtError;
    const auto end = gsl::finally([&] {
        if (result)
            *result = keyword;
        NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetKeyword(code, this, keyword); });
    });
    for (;;) {
        CKrUserIOTracker wrapper(tracker);
        CKrCommandExpression answer = ReadTypedAnswer(prompt, 6, false, &wrapper, trackers, nullptr, false);
        const std::uint32_t flags = GetRequestFlags();
        const int type = answer.GetBuffer()->restype();
        switch (type) {
        // An answer that arrives as a keyword is taken as it is, with no change of case.
        case kRtKeyword:
            EchoAnswer(answer);
            m_lastInput = keyword = CKrString(answer.GetBuffer()->getString());
            return code = kRtNorm;
        case kRtString: {
            EchoAnswer(answer);
            keyword = CKrString(answer.GetBuffer()->getString());
            // The order of these tests decides what an empty answer means. With a default, the
            // default is returned in upper case. Without one, the request ends with kRtKeyword and
            // an empty keyword if 0x80 is set or 0x01 is clear. With 0x01 alone, an empty answer
            // is refused and the prompt is repeated.
            if (keyword.isEmpty() && !defaultKeyword.isEmpty()) {
                m_lastInput = keyword = defaultKeyword.toUpper();
                return code = kRtNorm;
            }
            if (keyword.isEmpty() && ((flags & 0x80) || !(flags & 0x01)))
                return code = kRtKeyword;
            // Bit 0x80 lets arbitrary text through as a normal answer.
            if (!keyword.isEmpty() && (flags & 0x80))
                return code = kRtNorm;
            // Refused text is dropped so that a cancel at the next prompt does not hand it to the
            // caller as the keyword.
            keyword.clear();
            break;
        }
        // The answer's type doubles as the return code.
        case kRtCancel:
        case kRtError:
            EchoAnswer(answer);
            return code = type;
        // Ends the request with its own number as the code, and without an echo.
        case 5027:
            return code = 5027;
        // Other types are refused and asked for again, unlike in GetInt, where an unexpected type
        // ends the request.
        default:
            break;
        }
        WriteInputMessage(CKrString(QStringLiteral("\n") + KrUserIOText::tr("Invalid option keyword.")));
    }
}

// --- Angles and orientations --------------------------------------------------------------------

int CKrUserIOImpl::GetAngle(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                            double* result, const CKrRange<double>*, CKrEdInputTracker* tracker,
                            const CKrString& invalidMessage, bool, const CKrTrackerList* trackers,
                            const OdGePlane* plane)
{
    // The range and the flag have no parameter names because they are not used: no range check is
    // made on the angle.
    return GetAngleOrOrient(false, prompt, defaultValue, basePoint, result, tracker, invalidMessage, trackers, plane);
}

// Takes the same path as GetAngle, and here too the range and the flag are not applied. The true
// argument changes how the final direction is expressed, which messages are shown and which
// reactor calls are made.
int CKrUserIOImpl::GetOrient(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                             double* result, const CKrRange<double>*, CKrEdInputTracker* tracker,
                             const CKrString& invalidMessage, bool, const CKrTrackerList* trackers,
                             const OdGePlane* plane)
{
    return GetAngleOrOrient(true, prompt, defaultValue, basePoint, result, tracker, invalidMessage, trackers, plane);
}

// Works in two stages. The first loop runs when there is no base point and asks for a first point,
// but an angle given there ends the request at once. The second loop takes an angle, a second
// point or a distance along the rubber band, and turns the last two into the direction from the
// first point. Snaps are left as they are, unlike in GetInt and GetKeyword, because a picked point
// is a valid answer.
int CKrUserIOImpl::GetAngleOrOrient(bool orientation, const CKrString& prompt, const double* defaultValue,
                                    const OdGePoint3d* basePoint, double* result, CKrEdInputTracker* tracker,
                                    const CKrString& invalidMessage, const CKrTrackerList* trackers,
                                    const OdGePlane* plane)
{
    const RequestScope request(*this);
    const KrGetAngleCall arguments{&prompt, defaultValue, basePoint, result};
    const KrInputCallScope call(&arguments);
    CKrInputPointManager* points = GetInputPointManager();
    // Set before the prompt, so that points picked for this request and the matrix read at the end
    // refer to the same plane. The flag goes to the last entry of m_requestKeywords, so that
    // container must not be empty here.
    if (plane) {
        if (points)
            points->SetWorkingPlane(*plane);
        m_requestKeywords.back().flags |= 0x400;
    }
    SetPromptText(prompt, false);
    NotifyReactors([&](CKrInputContextReactor* r) {
        if (orientation)
            r->BeginGetOrientation(this);
        else
            r->BeginGetAngle(this);
    });
    CKrDatabase* database = KrUserIOText::programDatabase(m_document);
    // Read before anything below moves LASTPOINT, since this is the value the end handler puts
    // back.
    const OdGePoint3d remembered = database ? database->getLASTPOINT() : OdGePoint3d();
    // An angle works on its own value, written back on success only; an
    // orientation writes the caller's value on every way out.
    double value = 0.0;
    int code = kRtError;
    const auto end = gsl::finally([&] {
        // A base point stays LASTPOINT after a success, the earlier point
        // comes back after anything else.
        if (database)
            database->UpdateLastPoint(basePoint && code == kRtNorm ? *basePoint : remembered);
        if (result && (orientation || code == kRtNorm))
            *result = value;
        NotifyReactors([&](CKrInputContextReactor* r) {
            if (orientation)
                r->EndGetOrientation(code, this, value);
            else
                r->EndGetAngle(code, this, value);
        });
    });
    CKrUnitsFormatter& formatter = GetUnitsFormatter();
    // The three variables are read once, so all answers of one request are measured by the same
    // units, base and sense.
    const int units = formatter.IntVariable("AUNITS", 0);
    const bool clockwise = formatter.IntVariable("ANGDIR", 0) != 0;
    const double base = formatter.RealVariable("ANGBASE", 0.0);
    // Every answer becomes a direction (counter-clockwise from the world X
    // axis) before it ends the request: an orientation is that direction,
    // an angle the direction counted from ANGBASE, counter-clockwise.
    const auto finalAngle = [&](double direction) {
        // With ANGDIR 0 and a base of 90 degrees, a direction of 180 degrees stays 180 as an
        // orientation and becomes 90 as an angle.
        return orientation ? direction : CKrUtils::getRemAngleOf(direction, clockwise, base);
    };
    // A number given as an angle is measured as a person types one: from
    // ANGBASE, in the drawing's direction of angles.
    const auto numberDirection = [&](double radians) { return CKrUtils::getOrientationOf(radians, clockwise, base); };
    // Typed text read as an angle, for orientations as well: measured from
    // ANGBASE in ANGDIR, a bearing as the direction it names.
    const auto typedAngle = [&](const CKrString& text, double& direction) {
        // The drawing's own units are tried first, so they win when the text could be read in more
        // than one way. The direction is meaningful only when true is returned.
        const OdString odText = text.toOdString();
        for (const int kind : {units, -1})
            if (formatter.StringToAngle(odText, kind, direction, nullptr, false) == kRtNorm)
                return true;
        return false;
    };
    // A numeric answer (a real, an integer or an angle value) in the
    // drawing's angle units as the direction it gives; false when it is
    // none.
    const auto numericAngle = [&](CKrCommandExpression& answer) {
        const OdResBufPtr& buffer = answer.GetBuffer();
        // Also reads integer answers as a double. A kRtAngle value is already in radians and skips
        // the unit conversion. On failure the buffer is left alone, so the caller can still treat
        // the number as something else.
        double radians = buffer->getDouble();
        if (buffer->restype() != kRtAngle && !CKrUtils::ConvertAngle(radians, radians, units))
            return false;
        // From here on kRtAngle in the buffer means a direction, no longer a number as typed. With
        // decimal degrees, ANGDIR 0 and a base of 90 degrees, an answer of 30 becomes a direction
        // of 120, which finalAngle gives back as 30 for an angle and 120 for an orientation.
        answer.SetBuffer(OdResBuf::newRb(kRtAngle, numberDirection(radians)));
        return true;
    };
    const CKrKeywordTable* keywords = GetCurrentKeywords();
    const bool withKeywords = keywords && !keywords->IsEmpty();

    OdGePoint3d first;
    bool haveFirst = false;
    // A base point stands in for the first answer, so the loop below is skipped altogether.
    if (basePoint) {
        first = *basePoint;
        haveFirst = true;
        if (database)
            database->UpdateLastPoint(first);
    }
    const int kind = orientation ? 10 : 9;
    while (!haveFirst) {
        CKrUserIOTracker wrapper(tracker);
        ReinitializeDynamicInput(prompt, orientation ? 5 : 3);
        CKrCommandExpression answer = ReadTypedAnswer(prompt, kind, true, &wrapper, trackers, nullptr, true);
        const std::uint32_t flags = GetRequestFlags();
        if (IsEndingAnswer(answer, code))
            return code;
        bool invalid = false;
        switch (answer.GetBuffer()->restype()) {
        case kRtString: {
            EchoAnswer(answer);
            const CKrString text = CKrString(answer.GetBuffer()->getString());
            OdGePoint3d point;
            double angle = 0;
            // Point first, angle second, and the rules for other text last: text that could be
            // either is taken as a point. An angle from typedAngle is already a direction and must
            // not go through numberDirection again.
            if (formatter.StringToPoint(point, text.toOdString(), nullptr, nullptr) == kRtNorm) {
                answer.SetBuffer(OdResBuf::newRb(kRt3dPoint, point));
            } else if (typedAngle(text, angle)) {
                answer.SetBuffer(OdResBuf::newRb(kRtAngle, angle));
            } else if (const int rule = TypedTextAnswer(text, defaultValue, value, flags)) {
                return code = rule;
            } else {
                invalid = true;
            }
            break;
        }
        case kRtPoint2d:
        case kRt3dPoint:
            // A picked point is shown as a typed one.
            EchoPointAnswer(answer);
            break;
        case kRtAngle:
        case kRtReal:
        case kRtShort:
        case kRtLong:
            EchoAnswer(answer);
            // The result can be ignored: a number that does not convert keeps its type, matches
            // neither test below and so gets the refusal message.
            numericAngle(answer);
            break;
        default:
            // An entity name or another value of a script is no angle.
            invalid = true;
            break;
        }
        // Fills the shown form in only if nothing has set it for this answer.
        if (m_lastInput.isEmpty())
            m_lastInput = KrUserIOText::shownForm(answer.GetBuffer());
        const int judged = answer.GetBuffer()->restype();
        if (!invalid && judged == kRtAngle) {
            // A complete angle needs no second point, so the whole request ends here.
            value = finalAngle(answer.GetBuffer()->getDouble());
            return code = kRtNorm;
        }
        if (!invalid && (judged == kRt3dPoint || judged == kRtPoint2d)) {
            first = answer.GetBuffer()->getPoint3d();
            // The later steps work in world coordinates, so a point given in the user coordinate
            // system is converted before it is kept.
            if (answer.IsUCS())
                first = formatter.PointFromUCS(first);
            haveFirst = true;
            break;
        }
        const char* text = orientation
                               ? (withKeywords ? "Requires a valid numeric angle or two points, or an option keyword."
                                               : "Requires a valid numeric angle or two points.")
                               : (withKeywords ? "Requires valid numeric angle or two points, or option keyword."
                                               : "Requires valid numeric angle or two points.");
        WriteInputMessage(!invalidMessage.isEmpty() ? invalidMessage
                                                    : CKrString(QStringLiteral("\n") + KrUserIOText::tr(text)));
    }

    // With a base point this is the first question the user sees, so the caller's prompt is used.
    // Otherwise the caller's prompt has been answered with a point and the built-in one asks for
    // the second.
    const CKrString secondPrompt =
        basePoint ? prompt
                  : CKrString(QStringLiteral("<b>") + KrUserIOText::tr("Specify second point") + QStringLiteral("</b>&raquo;"));
    // The rubber band and LASTPOINT both start from the first point from here on; the distance
    // branch below reads them back as its reference.
    if (points)
        points->SetBasePoint(&first);
    if (database)
        database->UpdateLastPoint(first);
    // One line tracker serves the whole loop, so the line from the first point carries on after a
    // refused answer. It wraps the caller's tracker.
    CKrUserIOLineTracker line(tracker, first, (GetRequestFlags() & 0x20) != 0, false);
    for (;;) {
        ReinitializeDynamicInput(secondPrompt, orientation ? 5 : 3);
        CKrCommandExpression answer = ReadTypedAnswer(secondPrompt, kind, true, &line, trackers, &line, true);
        const std::uint32_t flags = GetRequestFlags();
        if (IsEndingAnswer(answer, code))
            return code;
        bool invalid = false;
        switch (answer.GetBuffer()->restype()) {
        case kRtString: {
            EchoAnswer(answer);
            const CKrString text = CKrString(answer.GetBuffer()->getString());
            OdGePoint3d point;
            double number = 0;
            // Unlike in the first loop, the reader is also handed the first point.
            if (formatter.StringToPoint(point, text.toOdString(), nullptr, &first) == kRtNorm) {
                answer.SetBuffer(OdResBuf::newRb(kRt3dPoint, point));
            } else if (basePoint && typedAngle(text, number)) {
                answer.SetBuffer(OdResBuf::newRb(kRtAngle, number));
            } else if (!basePoint && formatter.StringToReal(text.toOdString(), number, false, true) == kRtNorm) {
                answer.SetBuffer(OdResBuf::newRb(kRtReal, number));
            } else if (const int rule = TypedTextAnswer(text, defaultValue, value, flags, false)) {
                return code = rule;
            } else {
                // Text that is no value is refused here whatever 0x80 says.
                invalid = true;
            }
            break;
        }
        case kRtPoint2d:
        case kRt3dPoint:
            // A picked point is shown as a typed one.
            EchoPointAnswer(answer);
            break;
        case kRtAngle:
        case kRtReal:
            // A real that is no angle stays a distance along the rubber band.
            EchoAnswer(answer);
            numericAngle(answer);
            break;
        case kRtShort:
        case kRtLong:
            EchoAnswer(answer);
            // Without a base point an integer is not tried as an angle at all. In both failing
            // cases it becomes a real, which is handled as a distance below; after a successful
            // conversion the buffer keeps its angle.
            if (!basePoint || !numericAngle(answer))
                answer.SetBuffer(OdResBuf::newRb(kRtReal, answer.GetBuffer()->getDouble()));
            break;
        // Ends the request, whereas the first loop refuses such a type and asks again.
        default:
            return code = ShownFormAsKeyword(answer) ? kRtKeyword : kRtError;
        }
        if (m_lastInput.isEmpty())
            m_lastInput = KrUserIOText::shownForm(answer.GetBuffer());
        const int judged = answer.GetBuffer()->restype();
        if (!invalid && judged == kRtAngle) {
            value = finalAngle(answer.GetBuffer()->getDouble());
            return code = kRtNorm;
        }
        OdGePoint3d second;
        bool haveSecond = false;
        if (!invalid && judged == kRtReal) {
            // A distance along the rubber band from the reference point.
            OdGePoint3d reference = database ? database->getLASTPOINT() : first;
            OdGePoint3d rubber = reference;
            if (points) {
                points->GetBasePoint(reference);
                rubber = points->GetRubberLinePoint();
            }
            const OdGeVector3d v = rubber - reference;
            const double d = answer.GetBuffer()->getDouble();
            // The length test avoids a division by zero. With the reference at (0,0), the band
            // ending at (3,4) and a distance of 10, the second point is (6,8), the same direction
            // as the band. A distance of -10 gives (-6,-8), the opposite direction.
            second = v.length() > OdGeContext::gTol.equalPoint() ? reference + v * (d / v.length()) : reference;
            haveSecond = true;
        } else if (!invalid && (judged == kRt3dPoint || judged == kRtPoint2d)) {
            second = answer.GetBuffer()->getPoint3d();
            if (answer.IsUCS())
                second = formatter.PointFromUCS(second);
            haveSecond = true;
        }
        // The first point is kept, so only the second answer is asked for again.
        if (!haveSecond) {
            const char* text = withKeywords ? "Requires a valid numeric angle or a second point, or an option keyword."
                                            : "Requires a valid numeric angle or a second point.";
            WriteInputMessage(!invalidMessage.isEmpty() ? invalidMessage
                                                        : CKrString(QStringLiteral("\n") + KrUserIOText::tr(text)));
            continue;
        }
        // Stays the identity without a manager, in which case the angle is measured in the world
        // XY plane.
        OdGeMatrix3d toPlane;
        if (points)
            toPlane = points->WorldToWorkingPlaneMatrix();
        OdGePoint3d a = toPlane * first;
        OdGePoint3d b = toPlane * second;
        // Dropping the heights projects both points onto the working plane, so a difference in
        // elevation does not affect the angle.
        a.z = b.z = 0.0;
        // atan2 gives a value from -pi to pi, and negative ones are moved up by a full turn. From
        // (0,0) to (0,-1) it gives -pi/2, which becomes 3pi/2. Two points that coincide in the
        // plane give 0.
        double angle = std::atan2(b.y - a.y, b.x - a.x);
        if (angle < 0)
            angle += 2 * M_PI;
        value = finalAngle(angle);
        return code = kRtNorm;
    }
}

namespace {
// The angle from a to b turning about the axis, 0 up to 2 pi.
double valueAngleAbout(const OdGeVector3d& a, const OdGeVector3d& b, const OdGeVector3d& axis)
{
    // The first argument is the sine and the second the cosine, both scaled by the two lengths, so
    // a and b need not be unit vectors. Both should lie in the plane across the axis. For a along
    // X, b along -Y and the axis along Z this is atan2(-1, 0), or -pi/2, returned as 3pi/2.
    // Reversing the axis reverses the sense of the turn.
    double angle = std::atan2(a.crossProduct(b).dotProduct(axis.normal()), a.dotProduct(b));
    if (angle < 0)
        angle += 2 * M_PI;
    return angle;
}
} // namespace

// Lets the caller speak in angles measured from the X axis that the plane's normal alone
// determines, while GetAngle works from the plane's actual X axis. The default is converted on the
// way in and the result on the way out, so the two conversions must remain inverses of each other.
int CKrUserIOImpl::GetAngleInOcs(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                                 double* result, const CKrRange<double>*, CKrEdInputTracker* tracker,
                                 const CKrString& invalidMessage, bool lineFlag, const CKrTrackerList* trackers,
                                 const OdGePlane* plane)
{
    // The plane given wins over the manager's working plane; with neither, the default plane is
    // used.
    OdGePlane frame;
    if (plane)
        frame = *plane;
    else if (CKrInputPointManager* points = GetInputPointManager())
        frame = points->GetWorkingPlane();
    OdGePoint3d origin;
    OdGeVector3d xAxis, yAxis;
    frame.getCoordSystem(origin, xAxis, yAxis);
    // Taken from the two axes so that a positive turn about it leads from the X axis towards the Y
    // axis.
    const OdGeVector3d normal = xAxis.crossProduct(yAxis);
    const OdGeVector3d worldX(1, 0, 0);
    const OdGeVector3d worldZ(0, 0, 1);
    double converted = 0;
    // Turns world X by the default, carries it into the plane and measures it from the plane's X
    // axis. For a plane with normal Z whose X axis is (0,1,0), a default of pi/2 gives the vector
    // (0,1,0) and so a converted value of 0.
    if (defaultValue) {
        OdGeVector3d v = worldX;
        v.transformBy(OdGeMatrix3d::rotation(*defaultValue, worldZ));
        v.transformBy(OdGeMatrix3d::planeToWorld(normal));
        converted = valueAngleAbout(xAxis, v, normal);
    }
    double angle = 0;
    const int code = GetAngle(prompt, defaultValue ? &converted : nullptr, basePoint, &angle, nullptr, tracker,
                              invalidMessage, lineFlag, trackers, plane);
    // On anything but success the caller's result is left untouched.
    if (code != kRtNorm)
        return code;
    // The way back: the plane's X axis is turned by the answer, taken out of the plane and
    // measured from world X about Z. In the example above, an answer of 0 leaves (0,1,0) and gives
    // pi/2 again.
    OdGeVector3d w = xAxis;
    w.transformBy(OdGeMatrix3d::rotation(angle, normal));
    w.transformBy(OdGeMatrix3d::worldToPlane(normal));
    if (result)
        *result = valueAngleAbout(worldX, w, worldZ);
    return code;
}
