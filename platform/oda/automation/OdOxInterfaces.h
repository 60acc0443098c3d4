#pragma once
// The interfaces of the drawing kit's automation library (type library
// "ZOLT_DB_X" 24.7): drawing objects, entities, table records, collections,
// blocks and the database, each a table (KrComTypeInfo.h) in vtable order;
// and the three plain interfaces through which the program binds the
// library's objects to databases, applications and objects.
//
// Object ids cross these interfaces as numbers (LONG_PTR) that the library
// hands out from a table of its own (OdOxAutomation.h): a number is never
// an address.
#include "KrComTypeInfo.h"
#include "KrComTypes.h"

class OdDbDatabase;

// A drawing object.
// clang-format off
#define KR_IACADOBJECT_TABLE(X)                                                    \
    X(Get, Handle, 0x400, KrRetVal<BSTR>)                                          \
    X(Get, ObjectName, 0x401, KrRetVal<BSTR>)                                      \
    X(Get, ObjectID, 0x402, KrRetVal<LONG_PTR>)                                    \
    X(Get, Application, 0x403, KrRetVal<IDispatch*>)                               \
    X(Get, OwnerID, 0x404, KrRetVal<LONG_PTR>)
// clang-format on

struct IAcadObject : public IDispatch
{
    KR_COM_IID("{153A7BFD-AB55-48D4-81C7-22252D635ECE}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADOBJECT_TABLE)
};

// An entity: its common properties, and taking it out of the drawing,
// moving it and copying it. Color is a palette index: 0 by block, 1 to 255,
// 256 by layer. Points are arrays of three numbers (VT_ARRAY | VT_R8).
// Each change is an undo step of the drawing of its own.
// clang-format off
#define KR_IACADENTITY_TABLE(X)                                                    \
    X(Get, Layer, 0x500, KrRetVal<BSTR>)                                           \
    X(Put, Layer, 0x500, KrIn<BSTR>)                                               \
    X(Get, Color, 0x501, KrRetVal<LONG>)                                           \
    X(Put, Color, 0x501, KrIn<LONG>)                                               \
    X(Get, Linetype, 0x502, KrRetVal<BSTR>)                                        \
    X(Put, Linetype, 0x502, KrIn<BSTR>)                                            \
    X(Method, Delete, 0x503)                                                       \
    X(Method, Move, 0x504, KrIn<VARIANT>, KrIn<VARIANT>)                           \
    X(Method, Copy, 0x505, KrRetVal<IDispatch*>)
// clang-format on

struct IAcadEntity : public IAcadObject
{
    KR_COM_IID("{FFE64704-CEBD-4C88-A867-E7C821AFE488}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADENTITY_TABLE)
};

// The records of the tables that the document's active objects name, and
// layouts: each gives its name.
#define KR_IACADRECORD_TABLE(X) X(Get, Name, 0x1, KrRetVal<BSTR>)

struct IAcadLayer : public IAcadObject
{
    KR_COM_IID("{A5484251-D4DF-4F32-A23F-445882F48F1B}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADRECORD_TABLE)
};

struct IAcadLineType : public IAcadObject
{
    KR_COM_IID("{908A55EF-9ED0-4A36-BD47-AD0818AF9317}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADRECORD_TABLE)
};

struct IAcadDimStyle : public IAcadObject
{
    KR_COM_IID("{F1E716A4-FBC3-4893-A8C4-5E59A537D7CE}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADRECORD_TABLE)
};

struct IAcadTextStyle : public IAcadObject
{
    KR_COM_IID("{EE473D68-C42F-4A9D-8393-C3975C17BC4A}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADRECORD_TABLE)
};

struct IAcadUCS : public IAcadObject
{
    KR_COM_IID("{F5F78A02-09C6-49EB-812A-04B5ACC46F71}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADRECORD_TABLE)
};

struct IAcadViewport : public IAcadObject
{
    KR_COM_IID("{A9B1F951-1AA7-4C23-8D57-AA199803D381}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADRECORD_TABLE)
};

struct IAcadLayout : public IAcadObject
{
    KR_COM_IID("{50D89DB1-E146-428F-92BD-87F4EB9A46B4}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADRECORD_TABLE)
};

// A viewport of a paper-space layout (an entity).
// clang-format off
#define KR_IACADPVIEWPORT_TABLE(X)                                                 \
    X(Get, Width, 0x1, KrRetVal<double>)                                           \
    X(Get, Height, 0x2, KrRetVal<double>)
// clang-format on

struct IAcadPViewport : public IAcadEntity
{
    KR_COM_IID("{894A0DA6-C91F-458C-AC86-7FEDBF35CD30}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADPVIEWPORT_TABLE)
};

// The kinds of entities that model and paper space make, with their
// geometry. Angles are radians.
// clang-format off
#define KR_IACADLINE_TABLE(X)                                                      \
    X(Get, StartPoint, 0x1, KrRetVal<VARIANT>)                                     \
    X(Put, StartPoint, 0x1, KrIn<VARIANT>)                                         \
    X(Get, EndPoint, 0x2, KrRetVal<VARIANT>)                                       \
    X(Put, EndPoint, 0x2, KrIn<VARIANT>)                                           \
    X(Get, Length, 0x3, KrRetVal<double>)
// clang-format on

struct IAcadLine : public IAcadEntity
{
    KR_COM_IID("{4CEAB685-3AEB-40EE-9CBE-59CCB5683E98}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADLINE_TABLE)
};

// clang-format off
#define KR_IACADCIRCLE_TABLE(X)                                                    \
    X(Get, Center, 0x1, KrRetVal<VARIANT>)                                         \
    X(Put, Center, 0x1, KrIn<VARIANT>)                                             \
    X(Get, Radius, 0x2, KrRetVal<double>)                                          \
    X(Put, Radius, 0x2, KrIn<double>)
// clang-format on

struct IAcadCircle : public IAcadEntity
{
    KR_COM_IID("{A1B52F58-AA89-49CC-8DDF-2D2F9DD34BC2}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADCIRCLE_TABLE)
};

// clang-format off
#define KR_IACADARC_TABLE(X)                                                       \
    X(Get, Center, 0x1, KrRetVal<VARIANT>)                                         \
    X(Put, Center, 0x1, KrIn<VARIANT>)                                             \
    X(Get, Radius, 0x2, KrRetVal<double>)                                          \
    X(Put, Radius, 0x2, KrIn<double>)                                              \
    X(Get, StartAngle, 0x3, KrRetVal<double>)                                      \
    X(Put, StartAngle, 0x3, KrIn<double>)                                          \
    X(Get, EndAngle, 0x4, KrRetVal<double>)                                        \
    X(Put, EndAngle, 0x4, KrIn<double>)
// clang-format on

struct IAcadArc : public IAcadEntity
{
    KR_COM_IID("{A8FEB770-64E3-4292-ACEE-AC0CDBB1E646}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADARC_TABLE)
};

// clang-format off
#define KR_IACADTEXT_TABLE(X)                                                      \
    X(Get, TextString, 0x1, KrRetVal<BSTR>)                                        \
    X(Put, TextString, 0x1, KrIn<BSTR>)                                            \
    X(Get, InsertionPoint, 0x2, KrRetVal<VARIANT>)                                 \
    X(Put, InsertionPoint, 0x2, KrIn<VARIANT>)                                     \
    X(Get, Height, 0x3, KrRetVal<double>)                                          \
    X(Put, Height, 0x3, KrIn<double>)
// clang-format on

struct IAcadText : public IAcadEntity
{
    KR_COM_IID("{7C787268-92F3-4A0C-AC8E-CE916D3C79CA}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADTEXT_TABLE)
};

// A lightweight polyline: Coordinates are x, y of each vertex in turn.
// clang-format off
#define KR_IACADLWPOLYLINE_TABLE(X)                                                \
    X(Get, Coordinates, 0x1, KrRetVal<VARIANT>)                                    \
    X(Put, Coordinates, 0x1, KrIn<VARIANT>)                                        \
    X(Get, Closed, 0x2, KrRetVal<KrBool>)                                          \
    X(Put, Closed, 0x2, KrIn<KrBool>)
// clang-format on

struct IAcadLWPolyline : public IAcadEntity
{
    KR_COM_IID("{80E312A1-A5B4-4250-ACE9-16B9296F8230}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADLWPOLYLINE_TABLE)
};

// clang-format off
#define KR_IACADPOINT_TABLE(X)                                                     \
    X(Get, Coordinates, 0x1, KrRetVal<VARIANT>)                                    \
    X(Put, Coordinates, 0x1, KrIn<VARIANT>)
// clang-format on

struct IAcadPoint : public IAcadEntity
{
    KR_COM_IID("{22E40A2E-9DFA-4EF7-A8F6-41D8C5022B91}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADPOINT_TABLE)
};

// A collection of named objects: a symbol table's records or a
// dictionary's entries. Item takes a position (0 …) or a name (letter
// case ignored).
// clang-format off
#define KR_IACADCOLLECTION_TABLE(X)                                                \
    X(Method, Item, 0x0, KrIn<VARIANT>, KrRetVal<IAcadObject*>)                    \
    X(Get, Count, 0x1, KrRetVal<LONG>)                                             \
    X(Get, _NewEnum, -4, KrRetVal<IUnknown*>)                                      \
    X(Get, Application, 0x2, KrRetVal<IDispatch*>)
// clang-format on

struct IAcadCollection : public IDispatch
{
    KR_COM_IID("{DBEF9825-B39D-4603-8DD8-B52969E1F904}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADCOLLECTION_TABLE)
};

// The layers: a collection that also adds a layer (or gives the one of
// that name when it exists).
// clang-format off
#define KR_IACADLAYERS_TABLE(X)                                                    \
    X(Method, Add, 0x3, KrIn<BSTR>, KrRetVal<IAcadLayer*>)
// clang-format on

struct IAcadLayers : public IAcadCollection
{
    KR_COM_IID("{E87D58DA-2399-4AD8-8D82-372B79965D3B}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADLAYERS_TABLE)
};

// A block: its name and its entities (model and paper space are blocks),
// and the members that add entities to it (each an undo step of its own,
// with the drawing's current layer, colour and line type).
// clang-format off
#define KR_IACADBLOCK_TABLE(X)                                                                                  \
    X(Method, Item, 0x0, KrIn<VARIANT>, KrRetVal<IAcadEntity*>)                                                 \
    X(Get, Count, 0x1, KrRetVal<LONG>)                                                                          \
    X(Get, _NewEnum, -4, KrRetVal<IUnknown*>)                                                                   \
    X(Get, Name, 0x2, KrRetVal<BSTR>)                                                                           \
    X(Method, AddLine, 0x3, KrIn<VARIANT>, KrIn<VARIANT>, KrRetVal<IAcadLine*>)                                 \
    X(Method, AddCircle, 0x4, KrIn<VARIANT>, KrIn<double>, KrRetVal<IAcadCircle*>)                              \
    X(Method, AddArc, 0x5, KrIn<VARIANT>, KrIn<double>, KrIn<double>, KrIn<double>, KrRetVal<IAcadArc*>)        \
    X(Method, AddText, 0x6, KrIn<BSTR>, KrIn<VARIANT>, KrIn<double>, KrRetVal<IAcadText*>)                      \
    X(Method, AddLightWeightPolyline, 0x7, KrIn<VARIANT>, KrRetVal<IAcadLWPolyline*>)                           \
    X(Method, AddPoint, 0x8, KrIn<VARIANT>, KrRetVal<IAcadPoint*>)
// clang-format on

struct IAcadBlock : public IAcadObject
{
    KR_COM_IID("{B606B604-C49C-403A-A38E-DA7B31879A37}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADBLOCK_TABLE)
};

// The database. The program's document forwards these 29 members, in this
// order, to the database's object (its own interface derives from this).
// No member makes drawing objects (CopyObjects answers E_NOTIMPL).
// clang-format off
#define KR_IACADDATABASE_TABLE(X)                                                                        \
    X(Get, ModelSpace, 0x1, KrRetVal<IAcadBlock*>)                                                       \
    X(Get, PaperSpace, 0x2, KrRetVal<IAcadBlock*>)                                                       \
    X(Get, Blocks, 0x3, KrRetVal<IAcadCollection*>)                                                      \
    X(Method, CopyObjects, 0x4, KrIn<VARIANT>, KrIn<VARIANT>, KrOptInOut<VARIANT>, KrRetVal<VARIANT>)    \
    X(Get, Groups, 0x5, KrRetVal<IAcadCollection*>)                                                      \
    X(Get, DimStyles, 0x6, KrRetVal<IAcadCollection*>)                                                   \
    X(Get, Layers, 0x7, KrRetVal<IAcadCollection*>)                                                      \
    X(Get, Linetypes, 0x8, KrRetVal<IAcadCollection*>)                                                   \
    X(Get, Dictionaries, 0x9, KrRetVal<IAcadCollection*>)                                                \
    X(Get, RegisteredApplications, 0xa, KrRetVal<IAcadCollection*>)                                      \
    X(Get, TextStyles, 0xb, KrRetVal<IAcadCollection*>)                                                  \
    X(Get, UserCoordinateSystems, 0xc, KrRetVal<IAcadCollection*>)                                       \
    X(Get, Views, 0xd, KrRetVal<IAcadCollection*>)                                                       \
    X(Get, Viewports, 0xe, KrRetVal<IAcadCollection*>)                                                   \
    X(Get, ElevationModelSpace, 0xf, KrRetVal<double>)                                                   \
    X(Put, ElevationModelSpace, 0xf, KrIn<double>)                                                       \
    X(Get, ElevationPaperSpace, 0x10, KrRetVal<double>)                                                  \
    X(Put, ElevationPaperSpace, 0x10, KrIn<double>)                                                      \
    X(Get, Limits, 0x11, KrRetVal<VARIANT>)                                                              \
    X(Put, Limits, 0x11, KrIn<VARIANT>)                                                                  \
    X(Method, HandleToObject, 0x12, KrIn<BSTR>, KrRetVal<IDispatch*>)                                    \
    X(Method, ObjectIdToObject, 0x13, KrIn<LONG_PTR>, KrRetVal<IDispatch*>)                              \
    X(Get, Layouts, 0x14, KrRetVal<IAcadCollection*>)                                                    \
    X(Get, PlotConfigurations, 0x15, KrRetVal<IAcadCollection*>)                                         \
    X(Get, Preferences, 0x16, KrRetVal<IDispatch*>)                                                      \
    X(Get, FileDependencies, 0x60020017, KrRetVal<IDispatch*>)                                           \
    X(Get, SummaryInfo, 0x60020018, KrRetVal<IDispatch*>)                                                \
    X(Get, SectionManager, 0x60020019, KrRetVal<IDispatch*>)                                             \
    X(Get, Materials, 0x6002001a, KrRetVal<IAcadCollection*>)
// clang-format on

struct IAcadDatabase : public IDispatch
{
    KR_COM_IID("{236374B2-E248-484D-91D4-C13FA726645D}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADDATABASE_TABLE)
};

// Binds an automation object to its database: the first member takes the
// address of the database pointer; GetDatabase gives the database (no
// reference counted), GetClassID the object's class id.
struct IAcadBaseDatabase : public IUnknown
{
    KR_COM_IID("{CD3EB5B8-F3FC-48C2-84EE-954EFC4D4208}")
    virtual HRESULT SetDatabase(OdDbDatabase** ppDatabase) = 0;
    virtual HRESULT GetDatabase(OdDbDatabase** ppDatabase) = 0;
    virtual HRESULT GetClassID(CLSID* pClsid) = 0;
};

// The application object that an automation object names as its parent.
struct IRetrieveApplication : public IUnknown
{
    KR_COM_IID("{765B4640-664A-11CF-93F3-0800099EB3B7}")
    virtual HRESULT SetApplicationObject(IDispatch* pAppDisp) = 0;
    virtual HRESULT GetApplicationObject(IDispatch** ppAppDisp) = 0;
};

// The object behind a drawing object's automation object: the first member
// binds it to another object by its id number, the second gives that
// number (E_INVALIDARG for a number the library never handed out).
struct IAcadBaseObject : public IUnknown
{
    KR_COM_IID("{C9E0781D-BA3D-4224-9FA4-58ECEA2BC559}")
    virtual HRESULT SetObjectId(LONG_PTR objectId) = 0;
    virtual HRESULT GetObjectId(LONG_PTR* pObjectId) = 0;
};
