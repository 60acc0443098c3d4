/*
 * Declares the COM automation interfaces through which clients drive the CAD program: the
 * application object, its open documents, and below those the selection sets, plotting, user
 * input, menus and toolbars. Each dispatch interface draws its members from an X-macro table, so
 * one row settles a member's place in the vtable, its dispatch id and its parameters together. An
 * interface must be declared before a struct expands a table that names it, so contained objects
 * stand ahead of their containers and the application comes near the end. Row order, ids and types
 * form a binary contract with the clients compiled against them.
 */
#pragma once
// The automation interfaces of the program's type library "ZOLT_AC_X" 24.7
// {99177AEA-8914-410F-B601-3ED3F5AF451F}, each a table (KrComTypeInfo.h)
// in vtable order, and the class ids of its coclasses.
#include "KrComTypeInfo.h"
#include "KrComTypes.h"
#include "OdOxInterfaces.h"

// Returns the library's description by constant reference, so a caller has nothing to test for
// null, nothing to free and no means of altering it. The description and the tables below must
// agree: a client that works from the type library calls by the slots, ids and types it finds
// there, and the C++ compiler cannot tell when the two differ.
const KrComTypeLibInfo& KrAcadTypeLib();

// The type library's file: the program itself (LoadTypeLib finds the
// library by the program's file name).
extern const char* const kKrAcadTypeLibModule; // "velmc"

// Coclasses.
extern const CLSID CLSID_AcadApplication;         // {5D82EB88-6813-49B1-B2E4-9FF4AB059188}
// A class id names a class of objects and is a different number from the id of the interface those
// objects serve; IAcadDocument has its own further down. Activation takes the first and
// QueryInterface the second. Both are plain GUIDs to the compiler, so passing one for the other
// compiles and fails only at run time.
extern const CLSID CLSID_AcadDocument;            // {2442F501-36EB-49B6-90DB-E7B08321048D}
// CKrAcadDocuments, which implements the collection, does not mention this id in its declaration:
// its bases are the ATL object root and the dispatch implementation. Clients are handed the
// collection by the application's Documents property, already typed IAcadDocuments, and need no
// class id for that.
extern const CLSID CLSID_AcadDocuments;           // {D94F4E4A-F6DF-4D5C-B456-4D6439DB46FC}
// An object of this class is told its drawing through SetDatabase. No other row of its table
// supplies one, so a client makes that call before it saves, restores or exports a state.
extern const CLSID CLSID_AcadLayerStateManager;   // {C14AA9C6-61B6-434C-8D68-5B0DEF7F8F54}
// The matching interface comes with KrAcadPreferencesInterfaces.h, which is included halfway down.
// That include has to stay above IAcadApplication, whose Preferences row returns an
// IAcadPreferences pointer.
extern const CLSID CLSID_AcadPreferences;         // {12430EFD-F033-449C-9048-4CC9B7523781}
// The number in braces after each of these declarations is only a note for the reader; the linker
// binds the name to the value in its definition. Nothing compares the two, so an id that changes
// has to be changed in both places.
extern const CLSID CLSID_AcadSecurityParams;      // {9E74A1E6-DAB1-4FC3-AAE9-CFB1EA0063BD}
// A set comes into being through IAcadSelectionSets::Add, which takes its name, and goes through
// its own Delete. The collection's table has no row for removing one.
extern const CLSID CLSID_AcadSelectionSet;        // {A644053B-0C85-45FF-9A29-C5B15C42CCA1}
// A client reaches the utility object through a document's Utility property. That property has a
// Get row and no Put, so the object can be used but not replaced.
extern const CLSID CLSID_AcadUtility;             // {7F5E1886-1095-441C-AB0D-172A7A56C9FB}

// Whether the program is idle enough for a client's calls. Application is
// the application's IAcadApplication (typed IDispatch here).
// clang-format off
#define KR_IACADSTATE_TABLE(X)                                                                                         \
    X(Get, Application, 0x1, KrRetVal<IDispatch*>)                                                                   \
    X(Get, IsQuiescent, 0x2, KrRetVal<KrBool>)
// clang-format on

struct IAcadState : public IDispatch
{
    // The three IUnknown methods and the four of IDispatch fill vtable slots 0 to 6, so the rows
    // of a table on IDispatch begin at slot 7: here Application is slot 7 and IsQuiescent slot 8.
    // Dispatch ids are a separate numbering, 1 and 2 in this case. The answer of IsQuiescent
    // describes the moment of the call, so a client that waits for the program asks again each
    // time.
    KR_COM_IID("{9109D6BC-16A8-45E9-901A-1B5E87EDFBE9}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADSTATE_TABLE)
};

// A named selection set of a document and the document's collection of
// them. Selection modes: 0 window, 1 crossing, 2 fence, 3 previous, 4 last,
// 5 all, 6 window polygon, 7 crossing polygon. Application is handed out as
// the application's IAcadApplication (typed IDispatch here).
// clang-format off
#define KR_IACADSELECTIONSET_TABLE(X)                                                                                  \
    X(Method, Item, 0x0, KrIn<VARIANT>, KrRetVal<IAcadEntity*>)                                                      \
    X(Get, Count, 0x1, KrRetVal<LONG>)                                                                               \
    X(Get, _NewEnum, -4, KrRetVal<IUnknown*>)                                                                        \
    X(Get, Name, 0x2, KrRetVal<BSTR>)                                                                                \
    X(Method, Highlight, 0x3, KrIn<KrBool>)                                                                          \
    X(Method, Erase, 0x4)                                                                                            \
    X(Method, Update, 0x5)                                                                                           \
    X(Get, Application, 0x6, KrRetVal<IDispatch*>)                                                                   \
    X(Method, AddItems, 0x7, KrIn<VARIANT>)                                                                          \
    X(Method, RemoveItems, 0x8, KrIn<VARIANT>)                                                                       \
    X(Method, Clear, 0x9)                                                                                            \
    X(Method, Select, 0xa, KrIn<LONG>, KrOpt<VARIANT>, KrOpt<VARIANT>, KrOpt<VARIANT>, KrOpt<VARIANT>)               \
    X(Method, SelectAtPoint, 0xb, KrIn<VARIANT>, KrOpt<VARIANT>, KrOpt<VARIANT>)                                     \
    X(Method, SelectByPolygon, 0xc, KrIn<LONG>, KrIn<VARIANT>, KrOpt<VARIANT>, KrOpt<VARIANT>)                       \
    X(Method, SelectOnScreen, 0xd, KrOpt<VARIANT>, KrOpt<VARIANT>)                                                   \
    X(Method, Delete, 0xe)
// clang-format on

struct IAcadSelectionSet : public IDispatch
{
    // Two ids are fixed by automation itself: 0 marks the default member, here Item, and -4 is
    // where a for-each loop looks for the enumerator. Slots do not follow ids: _NewEnum is the
    // third row and so takes slot 9, whatever its id. An optional VARIANT still occupies its place
    // in a C++ call; by automation's convention an omitted one arrives as VT_ERROR with
    // DISP_E_PARAMNOTFOUND, which is not the same as VT_EMPTY.
    KR_COM_IID("{95B3740B-0DA8-45A7-A3EF-4064E55200BD}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADSELECTIONSET_TABLE)
};

// clang-format off
#define KR_IACADSELECTIONSETS_TABLE(X)                                                                                 \
    X(Method, Item, 0x0, KrIn<VARIANT>, KrRetVal<IAcadSelectionSet*>)                                                \
    X(Get, Count, 0x1, KrRetVal<LONG>)                                                                               \
    X(Get, _NewEnum, -4, KrRetVal<IUnknown*>)                                                                        \
    X(Get, Application, 0x60020003, KrRetVal<IDispatch*>)                                                            \
    X(Method, Add, 0x2, KrIn<BSTR>, KrRetVal<IAcadSelectionSet*>)
// clang-format on

struct IAcadSelectionSets : public IDispatch
{
    // The id of Application is 0x60020000 plus its row counted from 0: Item 0, Count 1, _NewEnum
    // 2, Application 3, hence 0x60020003. Type-library tools number members this way when they are
    // given no id, while Add carries a plain 2. The numbers are written out here and do not move
    // with the rows, so a row inserted higher up would leave the id as it is but shift the slot.
    KR_COM_IID("{0523C9AF-CEAC-441E-A19D-6DAEE40CE854}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADSELECTIONSETS_TABLE)
};

// Named layer states of a drawing database. Masks (AcLayerStateMask): 0
// none, 1 on/off, 2 frozen, 4 locked, 8 plot, 16 new viewport, 32 colour,
// 64 line type, 128 line weight, 256 plot style, 65535 all.
// clang-format off
#define KR_IACADLAYERSTATEMANAGER_TABLE(X)                                                                             \
    X(Method, SetDatabase, 0x60020000, KrIn<IAcadDatabase*>)                                                         \
    X(Put, Mask, 0x60020001, KrIn<BSTR>, KrIn<LONG>)                                                                 \
    X(Get, Mask, 0x60020001, KrIn<BSTR>, KrRetVal<LONG>)                                                             \
    X(Method, Save, 0x60020003, KrIn<BSTR>, KrIn<LONG>)                                                              \
    X(Method, Restore, 0x60020004, KrIn<BSTR>)                                                                       \
    X(Method, Delete, 0x60020005, KrIn<BSTR>)                                                                        \
    X(Method, Rename, 0x60020006, KrIn<BSTR>, KrIn<BSTR>)                                                            \
    X(Method, Import, 0x60020007, KrIn<BSTR>)                                                                        \
    X(Method, Export, 0x60020008, KrIn<BSTR>, KrIn<BSTR>)
// clang-format on

struct IAcadLayerStateManager : public IDispatch
{
    // Mask is a property with an argument: the state's name comes first, the value last. Its Put
    // row stands before its Get, the reverse of the document's properties, which makes writing
    // slot 8 and reading slot 9. Swapping the two would send a compiled client's read to the
    // writer, although both keep the id 0x60020001. Masks are sums, so 1 + 2 + 4 = 7 covers
    // on/off, frozen and locked. The named flags add up to 511, less than the 65535 that stands
    // for all, so test single bits and not equality with the sum.
    KR_COM_IID("{0E5E3CB6-403E-482B-92E0-D475363DDE8F}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADLAYERSTATEMANAGER_TABLE)
};

// How a drawing is to be encrypted and signed when it is saved: a view on
// the parameters the active drawing's database keeps. Action flags: 1
// encrypt data, 2 encrypt properties, 16 sign, 32 add a time stamp;
// Algorithm 26625 is RC4.
// clang-format off
#define KR_IACADSECURITYPARAMS_TABLE(X)                                                                                \
    X(Put, Action, 1, KrIn<LONG>)                                                                                    \
    X(Get, Action, 1, KrRetVal<LONG>)                                                                                \
    X(Put, Password, 2, KrIn<BSTR>)                                                                                  \
    X(Get, Password, 2, KrRetVal<BSTR>)                                                                              \
    X(Put, ProviderType, 3, KrIn<LONG>)                                                                              \
    X(Get, ProviderType, 3, KrRetVal<LONG>)                                                                          \
    X(Put, ProviderName, 4, KrIn<BSTR>)                                                                              \
    X(Get, ProviderName, 4, KrRetVal<BSTR>)                                                                          \
    X(Put, Algorithm, 5, KrIn<LONG>)                                                                                 \
    X(Get, Algorithm, 5, KrRetVal<LONG>)                                                                             \
    X(Put, KeyLength, 6, KrIn<LONG>)                                                                                 \
    X(Get, KeyLength, 6, KrRetVal<LONG>)                                                                             \
    X(Put, Subject, 7, KrIn<BSTR>)                                                                                   \
    X(Get, Subject, 7, KrRetVal<BSTR>)                                                                               \
    X(Put, Issuer, 8, KrIn<BSTR>)                                                                                    \
    X(Get, Issuer, 8, KrRetVal<BSTR>)                                                                                \
    X(Put, SerialNumber, 9, KrIn<BSTR>)                                                                              \
    X(Get, SerialNumber, 9, KrRetVal<BSTR>)                                                                          \
    X(Put, Comment, 10, KrIn<BSTR>)                                                                                  \
    X(Get, Comment, 10, KrRetVal<BSTR>)                                                                              \
    X(Put, TimeServer, 11, KrIn<BSTR>)                                                                               \
    X(Get, TimeServer, 11, KrRetVal<BSTR>)
// clang-format on

struct IAcadSecurityParams : public IDispatch
{
    // Every property here is a pair with Put first, and the ids run from 1 to 11 without a gap.
    // The property with id n is therefore written through slot 5 + 2n and read through slot 6 +
    // 2n; for Algorithm, id 5, that gives 15 and 16. Action is a sum of its flags: 1 + 2 = 3
    // encrypts data and properties, 3 + 16 + 32 = 51 also signs and adds the time stamp. A string
    // that is read belongs to the caller, who frees it with SysFreeString.
    KR_COM_IID("{FC86C8DD-37BE-46DC-9C8D-C0BDDE2AE774}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADSECURITYPARAMS_TABLE)
};

// The document's plot object: plots layouts of its drawing (preview mode
// travels as a 32-bit integer).
// clang-format off
#define KR_IACADPLOT_TABLE(X)                                                                                          \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Get, QuietErrorMode, 0x60020001, KrRetVal<KrBool>)                                                             \
    X(Put, QuietErrorMode, 0x60020001, KrIn<KrBool>)                                                                 \
    X(Get, NumberOfCopies, 0x60020003, KrRetVal<LONG>)                                                               \
    X(Put, NumberOfCopies, 0x60020003, KrIn<LONG>)                                                                   \
    X(Get, BatchPlotProgress, 0x60020005, KrRetVal<KrBool>)                                                          \
    X(Put, BatchPlotProgress, 0x60020005, KrIn<KrBool>)                                                              \
    X(Method, DisplayPlotPreview, 0x60020007, KrIn<LONG>)                                                            \
    X(Method, PlotToFile, 0x60020008, KrIn<BSTR>, KrOpt<VARIANT>, KrRetVal<KrBool>)                                  \
    X(Method, PlotToDevice, 0x60020009, KrOpt<VARIANT>, KrRetVal<KrBool>)                                            \
    X(Method, SetLayoutsToPlot, 0x6002000a, KrIn<VARIANT>)                                                           \
    X(Method, StartBatchMode, 0x6002000b, KrIn<LONG>)
// clang-format on

struct IAcadPlot : public IDispatch
{
    // A Get and Put pair shares one id but uses up two rows, so the numbering skips:
    // QuietErrorMode has 0x60020001 and NumberOfCopies 0x60020003. Copies and error mode are
    // properties, not arguments of PlotToFile or PlotToDevice, so a client sets them before it
    // plots. Both plot methods report twice, by HRESULT and by a boolean; the boolean means
    // something only when the HRESULT is a success.
    KR_COM_IID("{0CB6340E-A762-4B81-AB0E-09DBE9966FF3}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADPLOT_TABLE)
};

// The user-input methods of a document, its conversions and URL members.
// Angle units, units and coordinate systems travel as 32-bit integers.
// clang-format off
#define KR_IACADUTILITY_TABLE(X)                                                                                       \
    X(Method, AngleToReal, 0x60020000, KrIn<BSTR>, KrIn<LONG>, KrRetVal<double>)                                    \
    X(Method, AngleToString, 0x60020001, KrIn<double>, KrIn<LONG>, KrIn<LONG>, KrRetVal<BSTR>)                      \
    X(Method, DistanceToReal, 0x60020002, KrIn<BSTR>, KrIn<LONG>, KrRetVal<double>)                                 \
    X(Method, RealToString, 0x60020003, KrIn<double>, KrIn<LONG>, KrIn<LONG>, KrRetVal<BSTR>)                       \
    X(Method, TranslateCoordinates, 0x60020004, KrIn<VARIANT>, KrIn<LONG>, KrIn<LONG>, KrIn<LONG>, KrOpt<VARIANT>,   \
      KrRetVal<VARIANT>)                                                                                               \
    X(Method, InitializeUserInput, 0x60020005, KrIn<LONG>, KrOpt<VARIANT>)                                           \
    X(Method, GetInteger, 0x60020006, KrOpt<VARIANT>, KrRetVal<LONG>)                                                \
    X(Method, GetReal, 0x60020007, KrOpt<VARIANT>, KrRetVal<double>)                                                 \
    X(Method, GetInput, 0x60020008, KrRetVal<BSTR>)                                                                  \
    X(Method, GetKeyword, 0x60020009, KrOpt<VARIANT>, KrRetVal<BSTR>)                                                \
    X(Method, GetString, 0x6002000a, KrIn<LONG>, KrOpt<VARIANT>, KrRetVal<BSTR>)                                     \
    X(Method, GetAngle, 0x6002000b, KrOpt<VARIANT>, KrOpt<VARIANT>, KrRetVal<double>)                                \
    X(Method, AngleFromXAxis, 0x6002000c, KrIn<VARIANT>, KrIn<VARIANT>, KrRetVal<double>)                            \
    X(Method, GetCorner, 0x6002000d, KrIn<VARIANT>, KrOpt<VARIANT>, KrRetVal<VARIANT>)                               \
    X(Method, GetDistance, 0x6002000e, KrOpt<VARIANT>, KrOpt<VARIANT>, KrRetVal<double>)                             \
    X(Method, GetOrientation, 0x6002000f, KrOpt<VARIANT>, KrOpt<VARIANT>, KrRetVal<double>)                          \
    X(Method, GetPoint, 0x60020010, KrOpt<VARIANT>, KrOpt<VARIANT>, KrRetVal<VARIANT>)                               \
    X(Method, PolarPoint, 0x60020011, KrIn<VARIANT>, KrIn<double>, KrIn<double>, KrRetVal<VARIANT>)                  \
    X(Method, CreateTypedArray, 0x60020012, KrInOut<VARIANT>, KrIn<LONG>, KrIn<VARIANT>)                             \
    X(Method, GetEntity, 0x60020013, KrInOut<IDispatch*>, KrInOut<VARIANT>, KrOpt<VARIANT>)                          \
    X(Method, Prompt, 0x60020014, KrIn<BSTR>)                                                                        \
    X(Method, GetSubEntity, 0x60020015, KrInOut<IDispatch*>, KrInOut<VARIANT>, KrInOut<VARIANT>, KrInOut<VARIANT>,  \
      KrOpt<VARIANT>)                                                                                                  \
    X(Method, IsURL, 0x60020016, KrIn<BSTR>, KrRetVal<KrBool>)                                                       \
    X(Method, GetRemoteFile, 0x60020017, KrIn<BSTR>, KrInOut<BSTR>, KrIn<KrBool>)                                    \
    X(Method, PutRemoteFile, 0x60020018, KrIn<BSTR>, KrIn<BSTR>)                                                     \
    X(Method, IsRemoteFile, 0x60020019, KrIn<BSTR>, KrInOut<BSTR>, KrRetVal<KrBool>)                                 \
    X(Method, LaunchBrowserDialog, 0x6002001a, KrInOut<BSTR>, KrIn<BSTR>, KrIn<BSTR>, KrIn<BSTR>, KrIn<BSTR>,       \
      KrIn<KrBool>, KrRetVal<KrBool>)                                                                                  \
    X(Method, GetObjectIdString, 0x6002001b, KrIn<IDispatch*>, KrIn<KrBool>, KrRetVal<BSTR>)
// clang-format on

struct IAcadUtility : public IDispatch
{
    // The low part of each id is the row counted from 0: GetPoint is row 16, hence 0x60020010. The
    // KrInOut parameters are read as well as written. By COM's rules a method releases the object,
    // or frees the string, that comes in before it stores a new one, so the caller must start with
    // null or a valid value; an uninitialised variable would be released as if it were real.
    // GetEntity and GetSubEntity deliver the picked object and its details this way and have no
    // return value besides the HRESULT.
    KR_COM_IID("{090DF597-F2E5-432C-8C20-55DEE75683EF}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADUTILITY_TABLE)
};

// One open drawing: the drawing kit's database members first (IAcadDatabase),
// then the document's own in DISPID order. Application is the
// application's IAcadApplication, Open and New hand out the new drawing's
// IAcadDocument (each typed IDispatch here).
// clang-format off
#define KR_IACADDOCUMENT_TABLE(X)                                                                                      \
    X(Get, Plot, 0x17, KrRetVal<IAcadPlot*>)                                                                         \
    X(Get, ActiveLayer, 0x18, KrRetVal<IAcadLayer*>)                                                                 \
    X(Put, ActiveLayer, 0x18, KrIn<IAcadLayer*>)                                                                     \
    X(Get, ActiveLinetype, 0x19, KrRetVal<IAcadLineType*>)                                                           \
    X(Put, ActiveLinetype, 0x19, KrIn<IAcadLineType*>)                                                               \
    X(Get, ActiveDimStyle, 0x1a, KrRetVal<IAcadDimStyle*>)                                                           \
    X(Put, ActiveDimStyle, 0x1a, KrIn<IAcadDimStyle*>)                                                               \
    X(Get, ActiveTextStyle, 0x1b, KrRetVal<IAcadTextStyle*>)                                                         \
    X(Put, ActiveTextStyle, 0x1b, KrIn<IAcadTextStyle*>)                                                             \
    X(Get, ActiveUCS, 0x1c, KrRetVal<IAcadUCS*>)                                                                     \
    X(Put, ActiveUCS, 0x1c, KrIn<IAcadUCS*>)                                                                         \
    X(Get, ActiveViewport, 0x1d, KrRetVal<IAcadViewport*>)                                                           \
    X(Put, ActiveViewport, 0x1d, KrIn<IAcadViewport*>)                                                               \
    X(Get, ActivePViewport, 0x1e, KrRetVal<IAcadPViewport*>)                                                         \
    X(Put, ActivePViewport, 0x1e, KrIn<IAcadPViewport*>)                                                             \
    X(Get, ActiveSpace, 0x1f, KrRetVal<LONG>)                                                                        \
    X(Put, ActiveSpace, 0x1f, KrIn<LONG>)                                                                            \
    X(Get, SelectionSets, 0x20, KrRetVal<IAcadSelectionSets*>)                                                       \
    X(Get, ActiveSelectionSet, 0x21, KrRetVal<IAcadSelectionSet*>)                                                   \
    X(Get, FullName, 0x22, KrRetVal<BSTR>)                                                                           \
    X(Get, Name, 0x23, KrRetVal<BSTR>)                                                                               \
    X(Get, Path, 0x24, KrRetVal<BSTR>)                                                                               \
    X(Get, ObjectSnapMode, 0x25, KrRetVal<KrBool>)                                                                   \
    X(Put, ObjectSnapMode, 0x25, KrIn<KrBool>)                                                                       \
    X(Get, ReadOnly, 0x26, KrRetVal<KrBool>)                                                                         \
    X(Get, Saved, 0x27, KrRetVal<KrBool>)                                                                            \
    X(Get, MSpace, 0x28, KrRetVal<KrBool>)                                                                           \
    X(Put, MSpace, 0x28, KrIn<KrBool>)                                                                               \
    X(Get, Utility, 0x29, KrRetVal<IAcadUtility*>)                                                                   \
    X(Method, Open, 0x2a, KrIn<BSTR>, KrOpt<VARIANT>, KrRetVal<IDispatch*>)                                          \
    X(Method, AuditInfo, 0x2b, KrIn<KrBool>)                                                                         \
    X(Method, Import, 0x2c, KrIn<BSTR>, KrIn<VARIANT>, KrIn<double>, KrRetVal<IDispatch*>)                           \
    X(Method, Export, 0x2d, KrIn<BSTR>, KrIn<BSTR>, KrIn<IAcadSelectionSet*>)                                        \
    X(Method, New, 0x2e, KrIn<BSTR>, KrRetVal<IDispatch*>)                                                           \
    X(Method, Save, 0x2f)                                                                                            \
    X(Method, SaveAs, 0x30, KrIn<BSTR>, KrOpt<VARIANT>, KrOpt<VARIANT>)                                              \
    X(Method, Wblock, 0x31, KrIn<BSTR>, KrIn<IAcadSelectionSet*>)                                                    \
    X(Method, PurgeAll, 0x32)                                                                                        \
    X(Method, GetVariable, 0x33, KrIn<BSTR>, KrRetVal<VARIANT>)                                                      \
    X(Method, SetVariable, 0x34, KrIn<BSTR>, KrIn<VARIANT>)                                                          \
    X(Method, LoadShapeFile, 0x35, KrIn<BSTR>)                                                                       \
    X(Method, Regen, 0x36, KrIn<LONG>)                                                                               \
    X(Get, PickfirstSelectionSet, 0x37, KrRetVal<IDispatch*>)                                                        \
    X(Get, Active, 0x38, KrRetVal<KrBool>)                                                                           \
    X(Method, Activate, 0x39)                                                                                        \
    X(Method, Close, 0x3a, KrOpt<VARIANT>, KrOpt<VARIANT>)                                                           \
    X(Get, WindowState, 0x3b, KrRetVal<LONG>)                                                                        \
    X(Put, WindowState, 0x3b, KrIn<LONG>)                                                                            \
    X(Get, Width, 0x3c, KrRetVal<LONG>)                                                                              \
    X(Put, Width, 0x3c, KrIn<LONG>)                                                                                  \
    X(Get, Height, 0x3d, KrRetVal<LONG>)                                                                             \
    X(Put, Height, 0x3d, KrIn<LONG>)                                                                                 \
    X(Get, ActiveLayout, 0x3e, KrRetVal<IAcadLayout*>)                                                               \
    X(Method, SendCommand, 0x3f, KrIn<BSTR>)                                                                         \
    X(Get, HWND, 0x40, KrRetVal<LONG>)                                                                               \
    X(Get, WindowTitle, 0x41, KrRetVal<BSTR>)                                                                        \
    X(Get, Application, 0x42, KrRetVal<IDispatch*>)                                                                  \
    X(Get, Database, 0x43, KrRetVal<IAcadDatabase*>)                                                                 \
    X(Method, StartUndoMark, 0x44)                                                                                   \
    X(Method, EndUndoMark, 0x45)                                                                                     \
    X(Method, StartTransaction, 0x50)                                                                                \
    X(Method, EndTransaction, 0x51)                                                                                  \
    X(Method, AbortTransaction, 0x52)                                                                                \
    X(Method, NumActiveTransactions, 0x53, KrRetVal<LONG>)
// clang-format on

struct IAcadDocument : public IAcadDatabase
{
    // Through IAcadDatabase the first row, Plot, comes after the seven IDispatch slots and all the
    // database members, so a member added to the database interface moves every slot here. One
    // Invoke serves both sets, so an id in this table must not be one the database uses; these
    // begin at 0x17 and leave a gap between 0x45 and 0x50. ActiveLayout, Saved and Database have a
    // Get row alone and offer nothing to assign to. NumActiveTransactions yields just a count but
    // is a Method, so clients invoke it as a call, not as a property.
    KR_COM_IID("{1E76D5C2-3E1C-4584-8FB2-5BC61017A7B2}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADDOCUMENT_TABLE)
};

// The document's events (a dispinterface).
extern const IID DIID__DAcadDocumentEvents; // {54F35F8E-A221-4320-8F44-515A661DA58F}

// The collection of open documents. Its Application is handed out as the
// application's IAcadApplication interface (typed IDispatch here: the
// application's table names this collection).
// clang-format off
#define KR_IACADDOCUMENTS_TABLE(X)                                                                                     \
    X(Method, Item, 0x0, KrIn<VARIANT>, KrRetVal<IAcadDocument*>)                                                    \
    X(Get, _NewEnum, -4, KrRetVal<IUnknown*>)                                                                        \
    X(Get, Count, 0x60020002, KrRetVal<LONG>)                                                                        \
    X(Get, Application, 0x60020003, KrRetVal<IDispatch*>)                                                            \
    X(Method, Add, 0x60020004, KrOpt<VARIANT>, KrRetVal<IAcadDocument*>)                                             \
    X(Method, Open, 0x60020005, KrIn<BSTR>, KrOpt<VARIANT>, KrOpt<VARIANT>, KrRetVal<IAcadDocument*>)               \
    X(Method, Close, 0x60020006)
// clang-format on

struct IAcadDocuments : public IDispatch
{
    // CKrAcadDocuments shows what the rows become in C++. Get Count with KrRetVal<LONG> is HRESULT
    // get_Count(LONG*), and both optional VARIANTs of Open are ordinary by-value parameters ahead
    // of the IAcadDocument** result. The class marks all these members override, so a changed name
    // or type in a row stops it from compiling. Exchanging two rows still compiles and breaks only
    // the clients that call by slot.
    KR_COM_IID("{639C9248-DB48-4803-93F6-101CDC2F0AA1}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADDOCUMENTS_TABLE)
};

// The preferences with their tab objects.
#include "KrAcadPreferencesInterfaces.h"

// The menus and toolbars of the loaded customization groups. Application
// is the application's IAcadApplication, and a parent that would name an
// interface declared later travels typed IDispatch. The enumerations (menu
// group, menu file, menu item, toolbar item and dock-status types) travel
// as 32-bit integers.
// clang-format off
#define KR_IACADPOPUPMENUITEM_TABLE(X)                                                                                 \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Get, Parent, 0x60020001, KrRetVal<IDispatch*>)                                                                 \
    X(Get, Label, 0x60020002, KrRetVal<BSTR>)                                                                        \
    X(Put, Label, 0x60020002, KrIn<BSTR>)                                                                            \
    X(Get, TagString, 0x60020004, KrRetVal<BSTR>)                                                                    \
    X(Put, TagString, 0x60020004, KrIn<BSTR>)                                                                        \
    X(Get, Enable, 0x60020006, KrRetVal<KrBool>)                                                                     \
    X(Put, Enable, 0x60020006, KrIn<KrBool>)                                                                         \
    X(Get, Check, 0x60020008, KrRetVal<KrBool>)                                                                      \
    X(Put, Check, 0x60020008, KrIn<KrBool>)                                                                          \
    X(Get, Type, 0x6002000a, KrRetVal<LONG>)                                                                         \
    X(Get, SubMenu, 0x6002000b, KrRetVal<IDispatch*>)                                                                \
    X(Get, Macro, 0x6002000c, KrRetVal<BSTR>)                                                                        \
    X(Put, Macro, 0x6002000c, KrIn<BSTR>)                                                                            \
    X(Get, Index, 0x6002000e, KrRetVal<LONG>)                                                                        \
    X(Get, Caption, 0x6002000f, KrRetVal<BSTR>)                                                                      \
    X(Get, HelpString, 0x60020010, KrRetVal<BSTR>)                                                                   \
    X(Put, HelpString, 0x60020010, KrIn<BSTR>)                                                                       \
    X(Method, Delete, 0x60020012)                                                                                    \
    X(Get, EndSubMenuLevel, 0x60020013, KrRetVal<LONG>)                                                              \
    X(Put, EndSubMenuLevel, 0x60020013, KrIn<LONG>)
// Name takes rows 5 and 6 under the single id 0x60020005, so NameNoMnemonic, row 7, has
// 0x60020007. AddMenuItem and AddSeparator return a typed item, whereas AddSubMenu returns a bare
// IDispatch, which a C++ caller has to query for the interface it wants to use. Both the pointer
// returned and the one queried are references the caller must release.
#define KR_IACADPOPUPMENU_TABLE(X)                                                                                     \
    X(Method, Item, 0x0, KrIn<VARIANT>, KrRetVal<IAcadPopupMenuItem*>)                                               \
    X(Get, _NewEnum, -4, KrRetVal<IUnknown*>)                                                                        \
    X(Get, Count, 0x60020002, KrRetVal<LONG>)                                                                        \
    X(Get, Application, 0x60020003, KrRetVal<IDispatch*>)                                                            \
    X(Get, Parent, 0x60020004, KrRetVal<IDispatch*>)                                                                 \
    X(Get, Name, 0x60020005, KrRetVal<BSTR>)                                                                         \
    X(Put, Name, 0x60020005, KrIn<BSTR>)                                                                             \
    X(Get, NameNoMnemonic, 0x60020007, KrRetVal<BSTR>)                                                               \
    X(Get, ShortcutMenu, 0x60020008, KrRetVal<KrBool>)                                                               \
    X(Get, OnMenuBar, 0x60020009, KrRetVal<KrBool>)                                                                  \
    X(Method, AddMenuItem, 0x6002000a, KrIn<VARIANT>, KrIn<BSTR>, KrIn<BSTR>, KrRetVal<IAcadPopupMenuItem*>)         \
    X(Method, AddSubMenu, 0x6002000b, KrIn<VARIANT>, KrIn<BSTR>, KrRetVal<IDispatch*>)                               \
    X(Method, AddSeparator, 0x6002000c, KrIn<VARIANT>, KrRetVal<IAcadPopupMenuItem*>)                                \
    X(Method, InsertInMenuBar, 0x6002000d, KrIn<VARIANT>)                                                            \
    X(Method, RemoveFromMenuBar, 0x6002000e)                                                                         \
    X(Get, TagString, 0x6002000f, KrRetVal<BSTR>)
// The two menu-bar methods identify their menu differently: InsertMenuInMenuBar by a BSTR, with a
// VARIANT after it, RemoveMenuFromMenuBar by a VARIANT alone. IAcadPopupMenu has a pair of its own
// for a menu already in hand, so a change in how menus enter or leave the bar concerns both
// interfaces.
#define KR_IACADPOPUPMENUS_TABLE(X)                                                                                    \
    X(Method, Item, 0x0, KrIn<VARIANT>, KrRetVal<IAcadPopupMenu*>)                                                   \
    X(Get, _NewEnum, -4, KrRetVal<IUnknown*>)                                                                        \
    X(Get, Count, 0x60020002, KrRetVal<LONG>)                                                                        \
    X(Get, Application, 0x60020003, KrRetVal<IDispatch*>)                                                            \
    X(Get, Parent, 0x60020004, KrRetVal<IDispatch*>)                                                                 \
    X(Method, Add, 0x60020005, KrIn<BSTR>, KrRetVal<IAcadPopupMenu*>)                                                \
    X(Method, InsertMenuInMenuBar, 0x60020006, KrIn<BSTR>, KrIn<VARIANT>)                                            \
    X(Method, RemoveMenuFromMenuBar, 0x60020007, KrIn<VARIANT>)
// GetBitmaps has two results, and only one value can be a method's return value, so both names
// come back through KrInOut strings. A script has to pass variables there, and a C++ caller starts
// them at null or at a BSTR it owns. SetBitmaps takes the same two strings as plain input, which
// stay the caller's to free.
#define KR_IACADTOOLBARITEM_TABLE(X)                                                                                   \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Get, Parent, 0x60020001, KrRetVal<IDispatch*>)                                                                 \
    X(Get, Name, 0x60020002, KrRetVal<BSTR>)                                                                         \
    X(Put, Name, 0x60020002, KrIn<BSTR>)                                                                             \
    X(Get, TagString, 0x60020004, KrRetVal<BSTR>)                                                                    \
    X(Put, TagString, 0x60020004, KrIn<BSTR>)                                                                        \
    X(Get, Type, 0x60020006, KrRetVal<LONG>)                                                                         \
    X(Get, Flyout, 0x60020007, KrRetVal<IDispatch*>)                                                                 \
    X(Get, Macro, 0x60020008, KrRetVal<BSTR>)                                                                        \
    X(Put, Macro, 0x60020008, KrIn<BSTR>)                                                                            \
    X(Get, Index, 0x6002000a, KrRetVal<LONG>)                                                                        \
    X(Get, HelpString, 0x6002000b, KrRetVal<BSTR>)                                                                   \
    X(Put, HelpString, 0x6002000b, KrIn<BSTR>)                                                                       \
    X(Method, GetBitmaps, 0x6002000d, KrInOut<BSTR>, KrInOut<BSTR>)                                                  \
    X(Method, SetBitmaps, 0x6002000e, KrIn<BSTR>, KrIn<BSTR>)                                                        \
    X(Method, AttachToolbarToFlyout, 0x6002000f, KrIn<BSTR>, KrIn<BSTR>)                                             \
    X(Method, Delete, 0x60020010)
// The names left and top are in lower case in the rows themselves. Automation looks names up
// without regard to case, but an implementation in C++ has to spell get_left exactly as the table
// yields it. Width, Height and DockStatus can only be read; the writable properties of placement
// are left, top and FloatingRows, and docking is changed by the methods Dock and Float.
#define KR_IACADTOOLBAR_TABLE(X)                                                                                       \
    X(Method, Item, 0x0, KrIn<VARIANT>, KrRetVal<IAcadToolbarItem*>)                                                 \
    X(Get, _NewEnum, -4, KrRetVal<IUnknown*>)                                                                        \
    X(Get, Count, 0x60020002, KrRetVal<LONG>)                                                                        \
    X(Get, Application, 0x60020003, KrRetVal<IDispatch*>)                                                            \
    X(Get, Parent, 0x60020004, KrRetVal<IDispatch*>)                                                                 \
    X(Get, Name, 0x60020005, KrRetVal<BSTR>)                                                                         \
    X(Put, Name, 0x60020005, KrIn<BSTR>)                                                                             \
    X(Get, Visible, 0x60020007, KrRetVal<KrBool>)                                                                    \
    X(Put, Visible, 0x60020007, KrIn<KrBool>)                                                                        \
    X(Get, DockStatus, 0x60020009, KrRetVal<LONG>)                                                                   \
    X(Get, LargeButtons, 0x6002000a, KrRetVal<KrBool>)                                                               \
    X(Get, left, 0x6002000b, KrRetVal<LONG>)                                                                         \
    X(Put, left, 0x6002000b, KrIn<LONG>)                                                                             \
    X(Get, top, 0x6002000d, KrRetVal<LONG>)                                                                          \
    X(Put, top, 0x6002000d, KrIn<LONG>)                                                                              \
    X(Get, Width, 0x6002000f, KrRetVal<LONG>)                                                                        \
    X(Get, Height, 0x60020010, KrRetVal<LONG>)                                                                       \
    X(Get, FloatingRows, 0x60020011, KrRetVal<LONG>)                                                                 \
    X(Put, FloatingRows, 0x60020011, KrIn<LONG>)                                                                     \
    X(Get, HelpString, 0x60020013, KrRetVal<BSTR>)                                                                   \
    X(Put, HelpString, 0x60020013, KrIn<BSTR>)                                                                       \
    X(Method, AddToolbarButton, 0x60020015, KrIn<VARIANT>, KrIn<BSTR>, KrIn<BSTR>, KrIn<BSTR>, KrOpt<VARIANT>,       \
      KrRetVal<IAcadToolbarItem*>)                                                                                     \
    X(Method, AddSeparator, 0x60020016, KrIn<VARIANT>, KrRetVal<IAcadToolbarItem*>)                                  \
    X(Method, Dock, 0x60020017, KrIn<LONG>)                                                                          \
    X(Method, Float, 0x60020018, KrIn<LONG>, KrIn<LONG>, KrIn<LONG>)                                                 \
    X(Method, Delete, 0x60020019)                                                                                    \
    X(Get, TagString, 0x6002001a, KrRetVal<BSTR>)
// LargeButtons can be written here but only read on a single toolbar, so a client chooses the
// button size for the whole collection at once and not toolbar by toolbar.
#define KR_IACADTOOLBARS_TABLE(X)                                                                                      \
    X(Method, Item, 0x0, KrIn<VARIANT>, KrRetVal<IAcadToolbar*>)                                                     \
    X(Get, _NewEnum, -4, KrRetVal<IUnknown*>)                                                                        \
    X(Get, Count, 0x60020002, KrRetVal<LONG>)                                                                        \
    X(Get, Application, 0x60020003, KrRetVal<IDispatch*>)                                                            \
    X(Get, Parent, 0x60020004, KrRetVal<IDispatch*>)                                                                 \
    X(Get, LargeButtons, 0x60020005, KrRetVal<KrBool>)                                                               \
    X(Put, LargeButtons, 0x60020005, KrIn<KrBool>)                                                                   \
    X(Method, Add, 0x60020007, KrIn<BSTR>, KrRetVal<IAcadToolbar*>)
// Menus and Toolbars are typed pointers because both collections are declared ahead of the group.
// Unload belongs to the group, while Load belongs to the collection of groups, so the client that
// unloads one still holds a reference to the object it called and has to release it as usual.
#define KR_IACADMENUGROUP_TABLE(X)                                                                                     \
    X(Get, Application, 0x60020000, KrRetVal<IDispatch*>)                                                            \
    X(Get, Parent, 0x60020001, KrRetVal<IDispatch*>)                                                                 \
    X(Get, Name, 0x60020002, KrRetVal<BSTR>)                                                                         \
    X(Get, Type, 0x60020003, KrRetVal<LONG>)                                                                         \
    X(Get, MenuFileName, 0x60020004, KrRetVal<BSTR>)                                                                 \
    X(Get, Menus, 0x60020005, KrRetVal<IAcadPopupMenus*>)                                                            \
    X(Get, Toolbars, 0x60020006, KrRetVal<IAcadToolbars*>)                                                           \
    X(Method, Unload, 0x60020007)                                                                                    \
    X(Method, Save, 0x60020008, KrIn<LONG>)                                                                          \
    X(Method, SaveAs, 0x60020009, KrIn<BSTR>, KrIn<LONG>)
// Load is the only row that brings in a group, and it returns the group it loaded, so a client
// need not search the collection afterwards. There is no row for removal; that is the Unload of
// the group itself.
#define KR_IACADMENUGROUPS_TABLE(X)                                                                                    \
    X(Method, Item, 0x0, KrIn<VARIANT>, KrRetVal<IAcadMenuGroup*>)                                                   \
    X(Get, _NewEnum, -4, KrRetVal<IUnknown*>)                                                                        \
    X(Get, Count, 0x60020002, KrRetVal<LONG>)                                                                        \
    X(Get, Application, 0x60020003, KrRetVal<IDispatch*>)                                                            \
    X(Get, Parent, 0x60020004, KrRetVal<IDispatch*>)                                                                 \
    X(Method, Load, 0x60020005, KrIn<BSTR>, KrOpt<VARIANT>, KrRetVal<IAcadMenuGroup*>)
// None of these rows changes the menu bar. Menus are put on it by IAcadPopupMenu::InsertInMenuBar
// or IAcadPopupMenus::InsertMenuInMenuBar and taken off by the matching remove methods. Item
// returns the same interface as the popup-menu collection does, so a menu found here can be edited
// like any other.
#define KR_IACADMENUBAR_TABLE(X)                                                                                       \
    X(Method, Item, 0x0, KrIn<VARIANT>, KrRetVal<IAcadPopupMenu*>)                                                   \
    X(Get, _NewEnum, -4, KrRetVal<IUnknown*>)                                                                        \
    X(Get, Count, 0x60020002, KrRetVal<LONG>)                                                                        \
    X(Get, Application, 0x60020003, KrRetVal<IDispatch*>)                                                            \
    X(Get, Parent, 0x60020004, KrRetVal<IDispatch*>)
// clang-format on

struct IAcadPopupMenuItem : public IDispatch
{
    // The item must precede IAcadPopupMenu, whose rows return it by typed pointer. The way back,
    // through Parent and SubMenu, is typed IDispatch, so this struct does not depend on any menu
    // interface that follows it.
    KR_COM_IID("{02455309-4946-4518-8D8A-FF7E2ED25BC6}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADPOPUPMENUITEM_TABLE)
};

// The table macros above are mere text until a struct expands them, so they could stand in any
// order. From these structs on the order counts: this one needs IAcadPopupMenuItem, and
// IAcadPopupMenus in turn needs this one.
struct IAcadPopupMenu : public IDispatch
{
    // The id is written separately from the table, so a struct copied from its neighbour compiles
    // even when the old id is left in. QueryInterface would then hand out a pointer to the wrong
    // vtable; each new interface needs a fresh id.
    KR_COM_IID("{0935A527-54DD-40D4-82B6-B93F1781F124}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADPOPUPMENU_TABLE)
};

// Item takes a VARIANT, so the signature leaves open whether a client selects by number or by
// name, and from which number counting starts. Those choices lie with the implementation and
// should be the same for all the menu and toolbar collections, since scripts treat them alike.
struct IAcadPopupMenus : public IDispatch
{
    // The enumerator is typed IUnknown, as is usual in automation: the caller queries it for
    // IEnumVARIANT and releases both pointers. Each element then arrives inside a VARIANT, which
    // the caller clears.
    KR_COM_IID("{F1DF60FD-B6C9-4764-A32E-F28ECD055AC3}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADPOPUPMENUS_TABLE)
};

// Flyout would name the toolbar interface, which is declared only after this one, and so it is
// typed IDispatch. The link between an item and its flyout is made by AttachToolbarToFlyout, which
// takes two strings and no toolbar pointer.
struct IAcadToolbarItem : public IDispatch
{
    // Delete acts on the item, not on the client's pointer. Whoever calls it still owns a
    // reference and must release it, and should not count on the other members working afterwards.
    // The same holds for the Delete of menu items, toolbars and selection sets.
    KR_COM_IID("{280A0E83-1DCB-4FBF-AA5C-67C11E7C2285}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADTOOLBARITEM_TABLE)
};

// A toolbar plays two parts: it is an element of IAcadToolbars and itself a collection of items,
// with Item, _NewEnum and Count. Since Item has id 0, a script that applies an index directly to a
// toolbar gets one of its items.
struct IAcadToolbar : public IDispatch
{
    // Positions and sizes are 32-bit LONGs and may be negative as far as the type goes, so an
    // implementation has to decide what it accepts. Float takes three of them in one call, whereas
    // left, top and FloatingRows are set one at a time, each with a call of its own.
    KR_COM_IID("{EC7E02E5-6546-42C9-A740-1BA6E7598B5D}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADTOOLBAR_TABLE)
};

// Add takes a name and nothing else, and returns the new toolbar. Buttons, docking and visibility
// are set afterwards through the IAcadToolbar it hands back, so a client keeps that pointer until
// the toolbar is complete.
struct IAcadToolbars : public IDispatch
{
    // A new row belongs at the end of the table. Placed after LargeButtons, for example, it would
    // take over slot 14 from Add, and a client compiled earlier would call it with the arguments
    // meant for Add.
    KR_COM_IID("{9747CEB9-C52F-4C0F-8DA9-54049482C32A}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADTOOLBARS_TABLE)
};

// This struct joins the two branches above, the popup menus and the toolbars, and so has to follow
// both collections. MenuFileName has no Put row; a group gets another file name only by way of
// SaveAs.
struct IAcadMenuGroup : public IDispatch
{
    // Save takes just the file type and SaveAs the name and then the type. Each type is an
    // unchecked LONG, so a value outside the enumeration reaches the implementation and has to be
    // turned down there.
    KR_COM_IID("{E26C5722-17A2-4993-B911-2DB0344FFC58}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADMENUGROUP_TABLE)
};

// The application returns this collection from its MenuGroups property, so menus and toolbars are
// reached by going from application to group to collection. No document takes part in that path:
// the tables tie menus to the program, not to a drawing.
struct IAcadMenuGroups : public IDispatch
{
    // The VARIANT of Load is optional for automation callers only. A C++ caller has to fill it in,
    // and a VARIANT that was never initialised would be taken for a real argument.
    KR_COM_IID("{97E838B3-5719-4049-82C2-87BB5FC4408E}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADMENUGROUPS_TABLE)
};

// The bar is a view on popup menus that groups provide, with the five members shared by the
// collections around it: item, enumerator, count, application and parent. Code that walks one of
// those collections can walk this one in the same way.
struct IAcadMenuBar : public IDispatch
{
    // The bar can change between two calls, as menus are inserted or removed through the other
    // interfaces. A loop from Count and Item therefore has to allow for Item failing on an index
    // that was valid when Count was read.
    KR_COM_IID("{BAC6D22C-733B-4B6B-86CD-A03E0CA9F852}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADMENUBAR_TABLE)
};

// The application. Window states: 1 normal, 2 minimised, 3 maximised;
// zoom-scale types 0 absolute, 1 relative to the view, 2 relative to paper
// space; shade modes -1 … 6.
// clang-format off
#define KR_IACADAPPLICATION_TABLE(X)                                                            \
    X(Get, Visible, 1, KrRetVal<KrBool>)                                                        \
    X(Put, Visible, 1, KrIn<KrBool>)                                                            \
    X(Get, Name, 2, KrRetVal<BSTR>)                                                             \
    X(Get, Caption, 3, KrRetVal<BSTR>)                                                          \
    X(Get, Application, 4, KrRetVal<IDispatch*>)                                                \
    X(Get, ActiveDocument, 5, KrRetVal<IAcadDocument*>)                                         \
    X(Put, ActiveDocument, 5, KrIn<IAcadDocument*>)                                             \
    X(Get, FullName, 6, KrRetVal<BSTR>)                                                         \
    X(Get, Height, 7, KrRetVal<LONG>)                                                           \
    X(Put, Height, 7, KrIn<LONG>)                                                               \
    X(Get, WindowLeft, 8, KrRetVal<LONG>)                                                       \
    X(Put, WindowLeft, 8, KrIn<LONG>)                                                           \
    X(Get, Path, 9, KrRetVal<BSTR>)                                                             \
    X(Get, LocaleId, 10, KrRetVal<LONG>)                                                        \
    X(Get, WindowTop, 11, KrRetVal<LONG>)                                                       \
    X(Put, WindowTop, 11, KrIn<LONG>)                                                           \
    X(Get, Version, 12, KrRetVal<BSTR>)                                                         \
    X(Get, Width, 13, KrRetVal<LONG>)                                                           \
    X(Put, Width, 13, KrIn<LONG>)                                                               \
    X(Get, Preferences, 14, KrRetVal<IAcadPreferences*>)                                        \
    X(Get, StatusId, 17, KrIn<IDispatch*>, KrRetVal<KrBool>)                                    \
    X(Method, ListArx, 18, KrRetVal<VARIANT>)                                                   \
    X(Method, LoadArx, 19, KrInExact<BSTR>)                                                     \
    X(Method, GetInterfaceObject, 20, KrIn<BSTR>, KrRetVal<IDispatch*>)                         \
    X(Method, UnloadArx, 23, KrInExact<BSTR>)                                                   \
    X(Method, Update, 24)                                                                       \
    X(Method, Quit, 25)                                                                         \
    X(Method, Zoom, 26, KrIn<LONG>, KrIn<VARIANT>)                                              \
    X(Get, VBE, 27, KrRetVal<IDispatch*>)                                                       \
    X(Get, MenuGroups, 28, KrRetVal<IAcadMenuGroups*>)                                          \
    X(Get, MenuBar, 29, KrRetVal<IAcadMenuBar*>)                                                \
    X(Method, LoadDVB, 30, KrIn<BSTR>)                                                          \
    X(Method, UnloadDVB, 31, KrIn<BSTR>)                                                        \
    X(Get, Documents, 32, KrRetVal<IAcadDocuments*>)                                            \
    X(Method, Eval, 33, KrIn<BSTR>)                                                             \
    X(Get, WindowState, 34, KrRetVal<LONG>)                                                     \
    X(Put, WindowState, 34, KrIn<LONG>)                                                         \
    X(Method, RunMacro, 35, KrIn<BSTR>)                                                         \
    X(Method, ZoomExtents, 36)                                                                  \
    X(Method, ZoomAll, 37)                                                                      \
    X(Method, ZoomCenter, 38, KrIn<VARIANT>, KrIn<double>)                                      \
    X(Method, ZoomScaled, 39, KrIn<double>, KrIn<LONG>)                                         \
    X(Method, ZoomWindow, 40, KrIn<VARIANT>, KrIn<VARIANT>)                                     \
    X(Method, ZoomPickWindow, 41)                                                               \
    X(Method, GetAcadState, 42, KrRetVal<IAcadState*>)                                          \
    X(Method, ZoomPrevious, 43)                                                                 \
    X(Get, HWND, 44, KrRetVal<LONG>)
// The ids go on from 44, the last one of the application table, because a single Invoke answers
// for both tables and an id used twice would leave one member out of reach. SetShadeMode takes a
// signed LONG, as its range starts at -1, and no row reads the mode back.
#define KR_IACADAPPLICATION2_TABLE(X)                                                           \
    X(Method, ListDrx, 45, KrRetVal<VARIANT>)                                                   \
    X(Method, SetShadeMode, 46, KrIn<LONG>)
// clang-format on

struct IAcadApplication : public IDispatch
{
    // Returning documents, menus, preferences and state by typed pointer ties this struct to a
    // place after all of them, while those objects refer back to the application as IDispatch and
    // so avoid a circle of declarations. StatusId is a Get that takes an object as argument. The
    // ids 15, 16, 21 and 22 have no row. LoadArx and UnloadArx mark their string KrInExact where
    // the other methods use KrIn, a distinction to keep when rows are edited.
    KR_COM_IID("{283A82E0-75B5-4CD8-B8A1-DFB666076738}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADAPPLICATION_TABLE)
};

// The extra members sit in a derived interface with an id of its own, so IAcadApplication keeps
// its length. The vtable of this interface begins with the whole of the other, which lets one
// object serve both kinds of client; a client that knows only the shorter interface never sees the
// additions.
struct IAcadApplication2 : public IAcadApplication
{
    // The 47 rows of IAcadApplication fill slots 7 to 53, so ListDrx is slot 54 and SetShadeMode
    // slot 55. A row appended to the application table would push both along by one, and nothing
    // in this header would fail to compile, so further members belong after SetShadeMode or in
    // another derived interface.
    KR_COM_IID("{D2B31CDB-B266-4F77-BBB7-607E494F6A79}")
    KR_COM_INTERFACE_MEMBERS(KR_IACADAPPLICATION2_TABLE)
};

// The application's events (a dispinterface: sinks are called through
// IDispatch::Invoke).
extern const IID DIID__DAcadApplicationEvents; // {B0345195-7DBC-4163-B80B-CA7D6B91B0DD}

// Hands the host application services to partners inside the process (a
// raw pointer: never across processes).
struct IRetrieveHostAppServices : public IUnknown
{
    // This interface rests on IUnknown and has no table, so scripts cannot call it by name; a
    // partner obtains it with QueryInterface and this id. Its method is slot 3, right after those
    // of IUnknown. The result is an untyped pointer: both sides must agree on the class behind it
    // and be built compatibly, since a wrong cast goes unnoticed by the compiler.
    KR_COM_IID("{0E25DE83-2257-4B6D-B73B-33F1D21FFD8D}")
    virtual HRESULT GetHostAppServices(void** ppHostAppServices) = 0;

protected:
    // Being protected, the destructor keeps anyone from deleting the object through an interface
    // pointer; its life is governed by AddRef and Release. It is not declared virtual, because a
    // virtual destructor would add entries to a vtable whose layout callers in other modules rely
    // on.
    ~IRetrieveHostAppServices() = default;
};
