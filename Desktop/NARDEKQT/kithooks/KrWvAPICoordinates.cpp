// The Wv API helper's coordinate-system history and layout operations.
#include "KrCCSInfo.h"
#include "KrDatabase.h"
#include "KrHistoryStack.h"
#include "KrHostAppServices.h"
#include "KrLayoutControl.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrWvAPIHelperImpl.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdError.h"

namespace {
// The drawing's "CCS" history, null without one.
CKrCCSHistory* ccsHistory(CKrDatabase* database)
{
    // Each link may be missing, and a stack of another class under the same name fails the cast,
    // so callers have a single null to test.
    CKrDatabaseHistory* history = database ? database->GetDatabaseHistory() : nullptr;
    CKrHistoryStack* stack = history ? history->GetHistory(CKrString(QStringLiteral("CCS"))) : nullptr;
    return dynamic_cast<CKrCCSHistory*>(stack);
}
} // namespace

// Records the drawing's current coordinate system on top of its history. False means that the
// drawing has no such history and nothing was stored.
bool CKrWvAPIHelperImpl::PushCurrentCCS(OdSmartPtr<CKrDatabase> database)
{
    CKrCCSInfo info;
    info.Init(database.get());
    CKrCCSHistory* history = ccsHistory(database.get());
    if (!history)
        return false;
    history->PushCCS(info);
    return true;
}

// Reads the top record and leaves it on the stack, so a second call gives the same answer until
// something else is pushed or popped. When it returns false the three output arguments are
// untouched.
bool CKrWvAPIHelperImpl::GetPreviousCCS(OdSmartPtr<CKrDatabase> database, OdGeMatrix3d& matrix, OdDbObjectId& named,
                                        int& orthographic)
{
    CKrCCSHistory* history = ccsHistory(database.get());
    if (!history || history->IsCCSEmpty())
        return false;
    const CKrCCSInfo* top = history->TopCCS();
    if (!top)
        return false;
    named = top->GetNamedCCS();
    orthographic = top->GetOrthoCCS();
    if (!named.isNull() && orthographic != 0)
    {
        const OdGeVector3d x = top->GetXAxis();
        const OdGeVector3d y = top->GetYAxis();
        // The third axis is derived from the stored two, which keeps the frame right-handed: x
        // (1,0,0) and y (0,1,0) give z (0,0,1).
        matrix.setCoordSystem(top->GetOrigin(), x, y, x.crossProduct(y));
    }
    else
    {
        matrix.setToIdentity();
    }
    return true;
}

void CKrWvAPIHelperImpl::FixEmptyLayouts(OdArray<OdDbObjectId> layouts, CKrDatabase* database)
{
    // The host services' plot-settings validator is asked for first (its
    // answer is not kept): a host makes it ready before layouts change.
    if (CKrSystemServices* services = GetKrSystemServices())
        if (CKrHostAppServices* host = services->GetHostAppServices())
            (void)host->plotSettingsValidator();
    // Layouts are handled one after another, and an id that opens as something else throws. The
    // layouts before it have then been dealt with and those after it have not.
    for (const OdDbObjectId& id : layouts)
    {
        // The smart pointer holds the layout open for writing until the end of this pass, so the
        // cast pointer must not outlive it.
        const OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        const OdDbLayout* layout = OdDbLayout::cast(object.get());
        if (!layout)
            throw OdError_NotThatKindOfClass(object ? object->isA() : OdDbObject::desc(), OdDbLayout::desc());
        const OdDbObjectId viewportId =
            CKrLayoutControl::FixEmptyLayout(layout->getLayoutName(), database, false, nullptr);
        // A null id means there is no viewport to zoom for this layout, which is no error; the
        // next layout follows.
        if (viewportId.isNull())
            continue;
        const OdDbObjectPtr viewportObject = viewportId.openObject(OdDb::kForWrite);
        auto* viewport = OdDbViewport::cast(viewportObject.get());
        if (!viewport)
            throw OdError_NotThatKindOfClass(viewportObject ? viewportObject->isA() : OdDbObject::desc(),
                                             OdDbViewport::desc());
        CKrLayoutControl::ZoomViewportToExtents(viewport, database, 1.02);
    }
}
