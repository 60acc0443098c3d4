/*
 * Declares a scope object through which a client puts prompts to a document's user. Construct it,
 * make the requests while it lives, and let it go out of scope to return the document to its
 * quiescent state. The requests share one service pointer and hand back an int status, with the
 * answer itself going to the caller's variables.
 */
#pragma once
// One input request of a client over a document (an automation client's
// prompt): for as long as the object lives the document's user-input
// service is out of its quiescent state (its end is told at the start and
// its begin again at the end), and each request goes to the service's face
// that has it. A document without a service, or a service without that
// face, answers -5001 and asks nothing.
#include "KrSelectionFilter.h"
#include "KrTypedUserIO.h"
#include "KrUserIO.h"
#include "OdGe.h"
#include <vector>

// Named only, since this header uses them by pointer or reference; a reference to a vector of
// OdDbObjectId does not need the full type either.
class CKrDocument;
class CKrSelectionSet;
class OdDbObjectId;

// Best held as a local variable: its lifetime is what brackets the requests, and a temporary would
// end the bracket with its statement.
class CKrQuiescentUserIO
{
public:
    // Explicit, so a document pointer passed by mistake cannot start and end a bracket through a
    // silent conversion. Null is accepted.
    explicit CKrQuiescentUserIO(CKrDocument* document);
    ~CKrQuiescentUserIO();
    // A copy would send a second begin notice from its own destructor, with no end notice to match
    // it.
    CKrQuiescentUserIO(const CKrQuiescentUserIO&) = delete;
    CKrQuiescentUserIO& operator=(const CKrQuiescentUserIO&) = delete;

    // Null when the document was null or has no service.
    CKrUserIO* GetUserIO() const { return m_io; }

    // The result is written through the pointer, so read it only after checking the returned
    // status.
    int GetInt(const CKrString& prompt, const int* defaultValue, int* result,
               const CKrUserIO::CKrRange<int>* range = nullptr, CKrEdInputTracker* tracker = nullptr,
               const CKrString& invalidMessage = CKrString(), const CKrTrackerList* trackers = nullptr);
    int GetDouble(const CKrString& prompt, const double* defaultValue, double* result,
                  const CKrUserIO::CKrRange<double>* range = nullptr, CKrTracker* tracker = nullptr,
                  const CKrString& invalidMessage = CKrString(), const CKrTrackerList* trackers = nullptr);
    // With a base point the distance can be given from there; the optional arguments start after
    // the result, so a caller may stop at it.
    int GetDist(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint, double* result,
                const CKrUserIO::CKrRange<double>* range = nullptr, CKrEdInputTracker* tracker = nullptr,
                const CKrString& invalidMessage = CKrString(), bool lineFlag = false,
                const CKrTrackerList* trackers = nullptr, const OdGePlane* plane = nullptr);
    int GetAngle(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint, double* result,
                 const CKrUserIO::CKrRange<double>* range = nullptr, CKrEdInputTracker* tracker = nullptr,
                 const CKrString& invalidMessage = CKrString(), bool lineFlag = false,
                 const CKrTrackerList* trackers = nullptr, const OdGePlane* plane = nullptr);
    int GetOrient(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint, double* result,
                  const CKrUserIO::CKrRange<double>* range = nullptr, CKrEdInputTracker* tracker = nullptr,
                  const CKrString& invalidMessage = CKrString(), bool lineFlag = false,
                  const CKrTrackerList* trackers = nullptr, const OdGePlane* plane = nullptr);
    // The default point is an argument of its own, apart from the base point; either pointer may
    // be given without the other as far as this class is concerned.
    int GetPoint(const CKrString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d* basePoint,
                 OdGePoint3d* result, CKrEdInputTracker* tracker = nullptr,
                 const CKrString& invalidMessage = CKrString(), bool lineFlag = false,
                 const CKrTrackerList* trackers = nullptr, const OdGePlane* plane = nullptr);
    int GetCorner(const CKrString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d* basePoint,
                  OdGePoint3d* result, CKrEdInputTracker* tracker = nullptr,
                  const CKrString& invalidMessage = CKrString(), const CKrTrackerList* trackers = nullptr,
                  const OdGePlane* plane = nullptr);
    int GetKeyword(const CKrString& prompt, const CKrString& defaultKeyword, CKrString* result,
                   CKrEdInputTracker* tracker = nullptr, const CKrTrackerList* trackers = nullptr);
    // The tracker argument is accepted to keep the call like the others, but has no effect; use
    // the tracker list.
    int GetString(bool allowSpaces, const CKrString& prompt, const CKrString& defaultText, CKrString* result,
                  CKrEdInputTracker* tracker = nullptr, const CKrTrackerList* trackers = nullptr);
    // The flags have no defaults, so each caller states them.
    int DoEntsel(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter, OdGePoint3d& point,
                 bool& pointReturned, int optionFlags, int removeFlags, const CKrTrackerList* trackers = nullptr);
    // The caller supplies the containers vector; it is not cleared here before the request.
    int DoNentsel(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter,
                  OdGePoint3d& point, int pointGiven, OdGeMatrix3d& transform, std::vector<OdDbObjectId>& containers,
                  int modeFlags, int removeFlags, const CKrTrackerList* trackers = nullptr);

private:
    // Not owned and never deleted here; set once by the constructor.
    CKrUserIO* m_io = nullptr;
};
