/*
 * Forwards each input request to the part of the document's user-input service that handles it,
 * between an end and a begin of the quiescent state. The constructor fetches the service once and
 * the destructor uses the same pointer, so the service has to outlive the object. Requests go by
 * one of four ways: the typed face, the point face, the selection face or the service itself.
 * Whatever status the chosen one returns is passed back unchanged.
 */
#include "KrQuiescentUserIO.h"
#include "KrDocumentManager.h"
#include "KrPointUserIO.h"
#include "KrSelectionUserIO.h"

namespace {
// The one status made by this class itself; with it no output argument has been written.
constexpr int kQuiescentNoFace = -5001;
} // namespace

CKrQuiescentUserIO::CKrQuiescentUserIO(CKrDocument* document) : m_io(document ? document->GetUserIO() : nullptr)
{
    // Told before the first request can be made, so prompts run with the quiescent state already
    // ended.
    if (m_io)
        m_io->FireEndQuiescentState();
}

CKrQuiescentUserIO::~CKrQuiescentUserIO()
{
    // Also runs when a request throws and the stack unwinds, so the state is not left ended.
    // Without a service neither notice is sent.
    if (m_io)
        m_io->FireBeginQuiescentState();
}

int CKrQuiescentUserIO::GetInt(const CKrString& prompt, const int* defaultValue, int* result,
                               const CKrUserIO::CKrRange<int>* range, CKrEdInputTracker* tracker,
                               const CKrString& invalidMessage, const CKrTrackerList* trackers)
{
    // The face is looked up for each request and not kept; a null default or range is handed on as
    // it is.
    CKrTypedUserIO* typed = KrTypedUserIO(m_io);
    return typed ? typed->GetInt(prompt, defaultValue, result, range, tracker, invalidMessage, trackers)
                 : kQuiescentNoFace;
}

int CKrQuiescentUserIO::GetDouble(const CKrString& prompt, const double* defaultValue, double* result,
                                  const CKrUserIO::CKrRange<double>* range, CKrTracker* tracker,
                                  const CKrString& invalidMessage, const CKrTrackerList* trackers)
{
    // The same route as GetInt, with a plain CKrTracker where the other requests take a
    // CKrEdInputTracker.
    CKrTypedUserIO* typed = KrTypedUserIO(m_io);
    return typed ? typed->GetDouble(prompt, defaultValue, result, range, tracker,
                                    invalidMessage, trackers)
                 : kQuiescentNoFace;
}

int CKrQuiescentUserIO::GetDist(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                                double* result, const CKrUserIO::CKrRange<double>* range, CKrEdInputTracker* tracker,
                                const CKrString& invalidMessage, bool lineFlag, const CKrTrackerList* trackers,
                                const OdGePlane* plane)
{
    // A distance is asked of the point face, unlike the angle and the orientation below, which
    // belong to the typed face.
    CKrPointUserIO* point = KrPointUserIO(m_io);
    return point ? point->GetDist(prompt, defaultValue, basePoint, result, range, tracker, invalidMessage, lineFlag,
                                  trackers, plane)
                 : kQuiescentNoFace;
}

int CKrQuiescentUserIO::GetAngle(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                                 double* result, const CKrUserIO::CKrRange<double>* range,
                                 CKrEdInputTracker* tracker, const CKrString& invalidMessage, bool lineFlag,
                                 const CKrTrackerList* trackers, const OdGePlane* plane)
{
    // The base point and the plane go through untouched; neither is tested or replaced here when
    // null.
    CKrTypedUserIO* typed = KrTypedUserIO(m_io);
    return typed ? typed->GetAngle(prompt, defaultValue, basePoint, result, range, tracker, invalidMessage, lineFlag,
                                   trackers, plane)
                 : kQuiescentNoFace;
}

int CKrQuiescentUserIO::GetOrient(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                                  double* result, const CKrUserIO::CKrRange<double>* range,
                                  CKrEdInputTracker* tracker, const CKrString& invalidMessage, bool lineFlag,
                                  const CKrTrackerList* trackers, const OdGePlane* plane)
{
    // Takes the same arguments as GetAngle but calls a separate request of the face, so the two
    // must not be merged.
    CKrTypedUserIO* typed = KrTypedUserIO(m_io);
    return typed ? typed->GetOrient(prompt, defaultValue, basePoint, result, range, tracker, invalidMessage, lineFlag,
                                    trackers, plane)
                 : kQuiescentNoFace;
}

int CKrQuiescentUserIO::GetPoint(const CKrString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d* basePoint,
                                 OdGePoint3d* result, CKrEdInputTracker* tracker, const CKrString& invalidMessage,
                                 bool lineFlag, const CKrTrackerList* trackers, const OdGePlane* plane)
{
    // The default point and the base point have the same type: swapped, they would still compile,
    // so keep their order.
    CKrPointUserIO* point = KrPointUserIO(m_io);
    return point ? point->GetPoint(prompt, defaultPoint, basePoint, result, tracker, invalidMessage, lineFlag,
                                   trackers, plane)
                 : kQuiescentNoFace;
}

int CKrQuiescentUserIO::GetCorner(const CKrString& prompt, const OdGePoint3d* defaultPoint,
                                  const OdGePoint3d* basePoint, OdGePoint3d* result, CKrEdInputTracker* tracker,
                                  const CKrString& invalidMessage, const CKrTrackerList* trackers,
                                  const OdGePlane* plane)
{
    // Although it asks for a point, this goes to the typed face, and that request has no line flag
    // to pass.
    CKrTypedUserIO* typed = KrTypedUserIO(m_io);
    return typed ? typed->GetCorner(prompt, defaultPoint, basePoint, result, tracker, invalidMessage, trackers, plane)
                 : kQuiescentNoFace;
}

int CKrQuiescentUserIO::GetKeyword(const CKrString& prompt, const CKrString& defaultKeyword, CKrString* result,
                                   CKrEdInputTracker* tracker, const CKrTrackerList* trackers)
{
    // The result is a string that the face fills; there is no message for invalid input to hand
    // on.
    CKrTypedUserIO* typed = KrTypedUserIO(m_io);
    return typed ? typed->GetKeyword(prompt, defaultKeyword, result, tracker, trackers) : kQuiescentNoFace;
}

int CKrQuiescentUserIO::GetString(bool allowSpaces, const CKrString& prompt, const CKrString& defaultText,
                                  CKrString* result, CKrEdInputTracker*, const CKrTrackerList* trackers)
{
    // The service answers this one directly, so no face is looked up. The single tracker is
    // unnamed because it is not used: null goes in its place, while the tracker list is passed on.
    return m_io ? m_io->GetString(allowSpaces, prompt, defaultText, result, nullptr, trackers) : kQuiescentNoFace;
}

int CKrQuiescentUserIO::DoEntsel(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter,
                                 OdGePoint3d& point, bool& pointReturned, int optionFlags, int removeFlags,
                                 const CKrTrackerList* trackers)
{
    // The set, the point and the returned flag are filled by the face. The two flag arguments are
    // both int, so a swap would go unnoticed by the compiler.
    CKrSelectionUserIO* selection = KrSelectionUserIO(m_io);
    return selection ? selection->DoEntsel(prompt, set, filter, point, pointReturned, optionFlags, removeFlags,
                                           trackers)
                     : kQuiescentNoFace;
}

int CKrQuiescentUserIO::DoNentsel(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter,
                                  OdGePoint3d& point, int pointGiven, OdGeMatrix3d& transform,
                                  std::vector<OdDbObjectId>& containers, int modeFlags, int removeFlags,
                                  const CKrTrackerList* trackers)
{
    // Goes to the same face as DoEntsel, with a transform and a list of containers as further
    // outputs. The point goes in by reference together with pointGiven, so the caller sets both
    // before the call.
    CKrSelectionUserIO* selection = KrSelectionUserIO(m_io);
    return selection ? selection->DoNentsel(prompt, set, filter, point, pointGiven, transform, containers, modeFlags,
                                            removeFlags, trackers)
                     : kQuiescentNoFace;
}
