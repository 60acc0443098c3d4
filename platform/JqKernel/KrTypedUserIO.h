#pragma once
// The typed requests of a document's user-input service, beside its point
// and selection faces (the service implements all of them; KrTypedUserIO
// finds this one): whole and real numbers, angles, orientations, the
// opposite corner of a rectangle and keywords, each answering a result
// code (5100 with the answer, -5005 a keyword or an empty answer that the
// request allows, -5002 cancel, -5001 error, 5000 none); and the prompt
// texts that show a text or keyword default.
#include "KrInputPointManager.h"
#include "KrInterfaces.h"
#include "KrUserIO.h"
#include "OdGe.h"

class CKrTypedUserIO
{
public:
    virtual ~CKrTypedUserIO() = default;

    virtual int GetInt(const CKrString& prompt, const int* defaultValue, int* result,
                       const CKrUserIO::CKrRange<int>* range = nullptr, CKrEdInputTracker* tracker = nullptr,
                       const CKrString& invalidMessage = CKrString(), const CKrTrackerList* trackers = nullptr) = 0;
    virtual int GetDouble(const CKrString& prompt, const double* defaultValue, double* result,
                          const CKrUserIO::CKrRange<double>* range = nullptr, CKrTracker* tracker = nullptr,
                          const CKrString& invalidMessage = CKrString(), const CKrTrackerList* trackers = nullptr) = 0;
    // An angle from the drawing's base angle, or an absolute orientation, in
    // radians: typed, or the direction of two points (the first may be the
    // base point).
    virtual int GetAngle(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                         double* result, const CKrUserIO::CKrRange<double>* range = nullptr,
                         CKrEdInputTracker* tracker = nullptr, const CKrString& invalidMessage = CKrString(),
                         bool lineFlag = false, const CKrTrackerList* trackers = nullptr,
                         const OdGePlane* plane = nullptr) = 0;
    virtual int GetOrient(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                          double* result, const CKrUserIO::CKrRange<double>* range = nullptr,
                          CKrEdInputTracker* tracker = nullptr, const CKrString& invalidMessage = CKrString(),
                          bool lineFlag = false, const CKrTrackerList* trackers = nullptr,
                          const OdGePlane* plane = nullptr) = 0;
    // The opposite corner from the first corner (basePoint, required).
    virtual int GetCorner(const CKrString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d* basePoint,
                          OdGePoint3d* result, CKrEdInputTracker* tracker = nullptr,
                          const CKrString& invalidMessage = CKrString(), const CKrTrackerList* trackers = nullptr,
                          const OdGePlane* plane = nullptr) = 0;
    // One of the request's keywords (an empty answer gives the default).
    virtual int GetKeyword(const CKrString& prompt, const CKrString& defaultKeyword, CKrString* result,
                           CKrEdInputTracker* tracker = nullptr, const CKrTrackerList* trackers = nullptr) = 0;

    // Prompt texts with a text or a keyword as the default (the number,
    // point and distance prompts are the service's own, CKrUserIO).
    virtual CKrString FormatStringPrompt(const CKrString& message, const CKrString& defaultText) = 0;
    virtual CKrString FormatKeywordPrompt(const CKrString& defaultKeyword, const CKrString& message) = 0;
};

// The typed face of a user-input service; null when it has none.
inline CKrTypedUserIO* KrTypedUserIO(CKrUserIO* io) { return dynamic_cast<CKrTypedUserIO*>(io); }
