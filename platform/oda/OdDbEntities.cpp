#include "OdDbEntities.h"

ODKIT_DEFINE_MEMBERS(OdDbEntity, OdDbObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbRasterImage, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbSpline, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDb3dSolid, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbViewport, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbSymbolTableRecord, OdDbObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbViewTableRecord, OdDbSymbolTableRecord, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbViewportTableRecord, OdDbSymbolTableRecord, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbLayout, OdDbObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdGsView, OdRxObject, nullptr)

OdRxClass* odDbRegisteredDwgClass(int dwgType)
{
    switch (dwgType) {
    case OdDwgType::kViewport: return OdDbViewport::desc();
    case OdDwgType::kSpline: return OdDbSpline::desc();
    case OdDwgType::k3dSolid: return OdDb3dSolid::desc();
    case OdDwgType::kViewTableRecord: return OdDbViewTableRecord::desc();
    case OdDwgType::kViewportTableRecord: return OdDbViewportTableRecord::desc();
    case OdDwgType::kLayout: return OdDbLayout::desc();
    default: return nullptr;
    }
}
