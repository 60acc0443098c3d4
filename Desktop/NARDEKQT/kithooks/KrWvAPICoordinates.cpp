// The Wv API helper's coordinate-system history operations.
#include "KrCCSInfo.h"
#include "KrDatabase.h"
#include "KrHistoryStack.h"
#include "KrWvAPIHelperImpl.h"

namespace {
// The drawing's "CCS" history, null without one.
CKrCCSHistory* ccsHistory(CKrDatabase* database)
{
    CKrDatabaseHistory* history = database ? database->GetDatabaseHistory() : nullptr;
    CKrHistoryStack* stack = history ? history->GetHistory(CKrString(QStringLiteral("CCS"))) : nullptr;
    return dynamic_cast<CKrCCSHistory*>(stack);
}
} // namespace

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
        matrix.setCoordSystem(top->GetOrigin(), x, y, x.crossProduct(y));
    }
    else
    {
        matrix.setToIdentity();
    }
    return true;
}
