#pragma once
// One entity selection of a document's user-input service: the direct
// modes (last, all, a window of given corners ...) and the interactive
// loop in which the user picks, opens windows, polygons and fences, types
// option keywords and ends with Enter.
#include "KrKeywordArray.h"
#include "KrKeywordTable.h"
#include "KrSelectionFilter.h"
#include "KrSelectionSet.h"
#include "KrUserIO.h"
#include "OdGe.h"
#include <vector>

class CKrDocument;
class CKrFrameTracker;
class CKrSelectionSetImplPrivate;
class CKrUserIOImpl;
class OdGsView;

// The option keywords a selection offers for its option flags (0x1
// Window, 0x2 Last, 0x4 Crossing, 0x10 BOX, 0x8 ALL, 0x20 Fence and
// CRossline, 0x40 WPolygon, 0x80 CPolygon, 0x100 EGroup, 0x1000 Add,
// 0x2000 Remove, 0x4000 Multiple, 0x8000 Previous, 0x10000 Undo, 0x20000
// AUto, 0x40000 SIngle), as (global, local) pairs in the table's order.
// SUbobject (0x80000) and Object (0x100000) are not offered: there is no
// sub-entity selection to switch to.
CKrKeywordArray KrSelectionOptionKeywords(int optionFlags);

// A selection's own input request on the service's stack, for as long as
// the scope lives (kind 1 a selection into a set, 2 an entity pick, 3 a
// nested pick).
class CKrSelectionRequestScope
{
public:
    CKrSelectionRequestScope(CKrUserIOImpl& io, int kind, CKrSelectionSet* set, bool entityPick, bool nested,
                             bool keepPickfirst);
    ~CKrSelectionRequestScope();
    CKrSelectionRequestScope(const CKrSelectionRequestScope&) = delete;
    CKrSelectionRequestScope& operator=(const CKrSelectionRequestScope&) = delete;
    CKrInputContext& Request() const { return m_request; }

private:
    CKrUserIOImpl& m_io;
    CKrInputContext& m_request;
};

class CKrSelectionRequest
{
public:
    CKrSelectionRequest(CKrUserIOImpl& io, CKrDocument* document);

    int DoSSGet(int mode, CKrSelectionSet* set, int optionFlags, const CKrString& prompt,
                const CKrString& removePrompt, const CKrSelectionFilter* filter, std::vector<OdGePoint3d>* points,
                bool single, int removeFlags);
    int SelectSingleEntity(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter,
                           OdGePoint3d& point, bool& pointReturned, int optionFlags, int removeFlags,
                           bool keepPickfirst);
    // One entity inside block references (DoNentsel): the mode from the
    // mode flags, the transform and the containers of the pick's path.
    int SelectNestedEntity(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter,
                           OdGePoint3d& point, int pointGiven, OdGeMatrix3d& transform,
                           std::vector<OdDbObjectId>& containers, int modeFlags, int removeFlags, bool keepPickfirst,
                           std::vector<OdDbObjectId>& path);

    // Further trackers of the caller that run beside the selection's own
    // while it waits for points (may be null).
    void SetCallerTrackers(const CKrTrackerList* trackers) { m_callerTrackers = trackers; }
    // The selection's own input request, under which its point reads run
    // (null: the reads are plain point requests).
    void SetInputRequest(CKrInputContext* request) { m_request = request; }

private:
    bool TakeSet(CKrSelectionSet* set);
    using Ids = std::vector<OdDbObjectId>;

    int RunSelection(int mode, int optionFlags, bool& single);
    int RunInteractiveSelection(int mode, int optionFlags, bool& single, const OdGePoint3d* firstPoint);
    void BuildSelectionKeywords(int optionFlags);
    bool DispatchSelectionOption(int& mode, bool& single, int& result);
    void SelectGroupByName();
    int PickOrWindowStep(const OdGePoint3d& point, int mode);
    int WindowFromPoint(const OdGePoint3d& point, int mode);
    int GatherPointSeries(std::vector<OdGePoint3d>& series, int mode);

    // A point through the service's point request with the keywords and
    // input flags; 5100 with the point, -5005 a keyword or an empty answer
    // (the last input text), -5002, -5001. Entity names and points that
    // queued input hands over are taken into the set and the supplied
    // point.
    // The retry text is shown for an answer the point input cannot use;
    // the step's trackers run after the caller's; a base point draws the
    // rubber band from it.
    int AskPoint(const CKrString& prompt, std::uint32_t flags, const CKrKeywordArray& keywords, OdGePoint3d& point,
                 const CKrString& retryText = CKrString(), const CKrTrackerList& stepTrackers = CKrTrackerList(),
                 const OdGePoint3d* basePoint = nullptr);
    // Takes the entities and the point of a queued answer list (its points
    // in the user coordinate system when ucs); false for an item it cannot
    // hold.
    bool TakeSuppliedInput(const OdResBuf* answer, bool ucs = false);
    // What a pick prompt shows after an answer it cannot use.
    CKrString RetryText() const;
    // A frame that a press-and-drag still held follows until the release:
    // 1 when its lasso selected (the outline then replaces the click point
    // in the points), 2 with the release point as the opposite corner, 0
    // when the drag gave neither (the corner is asked for).
    int FollowDrag(CKrFrameTracker& frame, OdGePoint3d& opposite);

    void PrintResults();
    void Write(const CKrString& text);
    bool SystemOutputSuppressed() const;
    bool CommandOutputSuppressed() const;
    OdGsView* ActiveView() const;
    double PickAperture() const;
    void RecordUndo();
    int HostInt(const char* name) const;

    CKrUserIOImpl& m_io;
    CKrDocument* m_document;
    CKrSelectionSetImplPrivate* m_set = nullptr;
    CKrSelectionFilter m_filter;
    std::vector<OdGePoint3d> m_localPoints;
    std::vector<OdGePoint3d>* m_points = &m_localPoints;
    CKrString m_prompt, m_removePrompt;
    bool m_pointOnly = false;
    bool m_entitySelect = false;
    bool m_keepPickfirst = false;
    // The caller's own keywords (InitGet before the request).
    CKrKeywordTable m_callerKeywords;
    std::uint32_t m_callerFlags = 0;
    // The options alone, and the options with the caller's keywords.
    CKrKeywordTable m_selectionTable;
    CKrKeywordArray m_merged;
    // One copy of the members per recorded step.
    std::vector<Ids> m_undo;
    bool m_entitiesSupplied = false;
    bool m_pointSupplied = false;
    OdGePoint3d m_suppliedPoint;
    const CKrTrackerList* m_callerTrackers = nullptr;
    // The press that answered the step's point is dragged and still held.
    bool m_dragHeld = false;
    CKrInputContext* m_request = nullptr;
};
