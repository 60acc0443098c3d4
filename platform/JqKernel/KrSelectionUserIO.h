#pragma once
// The entity selections of a document's user-input service, beside its
// other requests (the service implements both faces; KrSelectionUserIO
// finds this one).
#include "KrSelectionFilter.h"
#include "KrUserIO.h"
#include "OdGe.h"
#include <vector>

class CKrSelectionSet;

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
};

// The selection face of a user-input service; null when it has none.
inline CKrSelectionUserIO* KrSelectionUserIO(CKrUserIO* io) { return dynamic_cast<CKrSelectionUserIO*>(io); }
