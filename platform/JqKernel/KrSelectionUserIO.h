#pragma once
// The entity selections of a document's user-input service, beside its
// other requests (the service implements both faces; KrSelectionUserIO
// finds this one).
#include "KrSelectionFilter.h"
#include "KrUserIO.h"
#include "OdGe.h"
#include <cstdint>
#include <vector>

class CKrSelectionSet;

// A client's transformation for a drag (C interface): the cursor point
// (three doubles) and a matrix (four rows of four, identity on the way in),
// both of which it may change; 5100 draws the entities through the matrix,
// -5001 ends the drag as cancelled, anything else draws nothing.
using KrDragGenCallback = int (*)(double point[3], double matrix[4][4]);

class CKrSelectionUserIO
{
public:
    virtual ~CKrSelectionUserIO() = default;
    // Entity selection into the set: mode word (low byte the mode, 0x100
    // single, 0x200 nested, 0x400 point-only), the option keywords offered,
    // the prompts (empty: the standard ones), the filter and the given
    // points (either may be null). 5100 entities selected, 5000 none, -5001
    // error, -5002 cancel, -5005 a keyword that the selection did not take
    // (GetLastKeyword).
    virtual int DoSSGet(int mode, CKrSelectionSet* set, int optionFlags, const CKrString& prompt,
                        const CKrString& removePrompt, const CKrSelectionFilter* filter,
                        std::vector<OdGePoint3d>* points, bool single, int removeFlags,
                        const CKrTrackerList* trackers) = 0;
    // One entity by one pick, and the point picked; the keep-pickfirst form
    // leaves the document's pickfirst set alone.
    virtual int DoEntsel(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter,
                         OdGePoint3d& point, bool& pointReturned, int optionFlags, int removeFlags,
                         const CKrTrackerList* trackers) = 0;
    virtual int DoEntselKeepPickfirst(const CKrString& prompt, CKrSelectionSet* set,
                                      const CKrSelectionFilter* filter, OdGePoint3d& point, bool& pointReturned,
                                      int optionFlags, int removeFlags, const CKrTrackerList* trackers) = 0;

    // The object selection the Wv API module asks for: the prompt, the set,
    // the module's array argument, a pick point when present (in the
    // coordinates the matrix maps to the world; null matrix: world), the
    // further given points (may be null), the option flags, the remove
    // flags and the module's last argument. With a point the objects under
    // it are selected (point-only), else the user selects. The two
    // arguments of the module mean nothing to this service: a service that
    // understands them overrides this operation. Answers as DoSSGet.
    virtual int SelectObjects(const CKrString& prompt, CKrSelectionSet* set, void* /*arrayArgument*/,
                              const OdGePoint3d* point, bool pointPresent, const OdGeMatrix3d* matrix,
                              std::vector<OdGePoint3d>* points, std::uint32_t optionFlags, std::uint32_t removeFlags,
                              void* /*lastArgument*/)
    {
        constexpr int kUser = 1;
        constexpr int kPointOnly = 0x400;
        std::vector<OdGePoint3d> given;
        if (points)
            given = *points;
        int mode = kUser;
        if (pointPresent && point) {
            OdGePoint3d world = *point;
            if (matrix)
                world.transformBy(*matrix);
            given.insert(given.begin(), world);
            mode |= kPointOnly;
        }
        return DoSSGet(mode, set, int(optionFlags), prompt, CKrString(), nullptr, &given, false, int(removeFlags),
                       nullptr);
    }

    // One entity inside block references: the set receives the innermost
    // entity picked; the point (in: where to pick when pointGiven is not 0;
    // out: the pick point), the transform from that entity's coordinates
    // to the world and the containing block references (outermost first).
    // modeFlags choose the selection (none of 0x1, 0x4, 0x10, 0x20, 0x40,
    // 0x80: one pick; 0x10 or 0x1 with 0x4: interactive; 0x1 window; 0x4
    // crossing; 0x20 fence; 0x40 window polygon; 0x80 crossing polygon) and
    // are the option flags offered. 5100 picked, -5001 nothing, -5002
    // cancel, -5005 a keyword or Enter. The keep-pickfirst form leaves the
    // document's pickfirst set alone. A service without it answers -5001.
    virtual int DoNentsel(const CKrString& /*prompt*/, CKrSelectionSet* /*set*/, const CKrSelectionFilter* /*filter*/,
                          OdGePoint3d& /*point*/, int /*pointGiven*/, OdGeMatrix3d& /*transform*/,
                          std::vector<OdDbObjectId>& /*containers*/, int /*modeFlags*/, int /*removeFlags*/,
                          const CKrTrackerList* /*trackers*/)
    {
        return -5001;
    }
    virtual int DoNentselKeepPickfirst(const CKrString& /*prompt*/, CKrSelectionSet* /*set*/,
                                       const CKrSelectionFilter* /*filter*/, OdGePoint3d& /*point*/,
                                       int /*pointGiven*/, OdGeMatrix3d& /*transform*/,
                                       std::vector<OdDbObjectId>& /*containers*/, int /*modeFlags*/,
                                       int /*removeFlags*/, const CKrTrackerList* /*trackers*/)
    {
        return -5001;
    }
    // Drags the set's entities, drawn through the matrix the client's
    // callback gives for each cursor point, until the user gives a point
    // (cursor type 2 shows the pick box, 1 keeps it hidden). 5100 with the
    // point (the callback sees it last), 5005 typed text that is no
    // keyword, -5005 a keyword, -5002 cancel (also when the callback
    // answers -5001), -5001 error. A service without it answers -5001.
    virtual int DragGen(const CKrString& /*prompt*/, CKrSelectionSet* /*set*/, KrDragGenCallback /*callback*/,
                        int /*cursorType*/, OdGePoint3d& /*point*/, const CKrTrackerList* /*trackers*/)
    {
        return -5001;
    }
};

// The selection face of a user-input service; null when it has none.
inline CKrSelectionUserIO* KrSelectionUserIO(CKrUserIO* io) { return dynamic_cast<CKrSelectionUserIO*>(io); }
