#pragma once
// Run-time classes of the drawing objects that the application extends or
// overrules. Beyond what every object has they carry no data yet.
#include "OdDbObject.h"
#include "OdRxKitClass.h"

class OdDbEntity : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbEntity)

    // The block that holds the entity: its owner.
    OdDbObjectId blockId() const { return ownerId(); }
};

class OdDbRasterImage : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbRasterImage)
};

class OdDbSpline : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbSpline)
};

class OdDb3dSolid : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDb3dSolid)
};

class OdDbViewport : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbViewport)
};

class OdDbSymbolTableRecord : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbSymbolTableRecord)
};

class OdDbViewTableRecord : public OdDbSymbolTableRecord
{
    ODKIT_DECLARE_MEMBERS(OdDbViewTableRecord)
};

class OdDbViewportTableRecord : public OdDbSymbolTableRecord
{
    ODKIT_DECLARE_MEMBERS(OdDbViewportTableRecord)
};

class OdDbLayout : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbLayout)
};

class OdGsView : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdGsView)
};

// DWG object type numbers of the classes above.
namespace OdDwgType {
enum : int
{
    kViewport = 34,
    kSpline = 36,
    k3dSolid = 38,
    kViewTableRecord = 61,
    kViewportTableRecord = 65,
    kLayout = 82,
};
} // namespace OdDwgType

// The kit's table of DWG classes by fixed object type number
// (g_odDbRegistredDwgClasses); null for a number it does not know.
OdRxClass* odDbRegisteredDwgClass(int dwgType);
