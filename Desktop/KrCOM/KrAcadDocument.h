#pragma once
// The automation object of one open drawing (coclass AcadDocument, not
// creatable by clients). The documents collection makes one per document,
// attaches it (SetDocument) and detaches it when the document goes; a
// detached object lives on while clients hold it, answers E_FAIL from every
// member that needs the drawing and raises no events.
//
// The drawing kit's database members (IAcadDatabase) are answered by the
// kit's automation object of the document's database; the document's own
// members read and write variables, post commands, group undo steps, run
// transactions and activate the drawing. The object raises
// _DAcadDocumentEvents to the sinks advised on its connection point from
// the editor's, the command stack's, the LISP engine's, the database's and
// the document manager's notifications that concern its document.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"
#include "KrComEvents.h"
#include "KrDocumentManager.h"
#include "KrEditor.h"
#include "OdDbDatabase.h"
#include "OdDbLayoutManagerReactor.h"
#include "OdEdCommandStack.h"
#include "OdSmartPtr.h"
#include <memory>

class CKrAcadDocument;
class CKrAcadPlot;
class CKrAcadSelectionSets;
class CKrAcadUtility;

// The event numbers of _DAcadDocumentEvents that the object raises.
namespace KrAcadDocumentEvent {
constexpr DISPID kBeginSave = 0x1;
constexpr DISPID kEndSave = 0x2;
constexpr DISPID kBeginCommand = 0x6;
constexpr DISPID kEndCommand = 0x7;
constexpr DISPID kBeginLisp = 0x8;
constexpr DISPID kEndLisp = 0x9;
constexpr DISPID kLispCancelled = 0xa;
constexpr DISPID kSelectionChanged = 0xb;
constexpr DISPID kActivate = 0xc;
constexpr DISPID kDeactivate = 0xd;
constexpr DISPID kObjectAdded = 0x15;
constexpr DISPID kObjectErased = 0x16;
constexpr DISPID kObjectModified = 0x17;
constexpr DISPID kWindowMovedOrResized = 0x1d;
constexpr DISPID kLayoutSwitched = 0x1f;
constexpr DISPID kWindowChanged = 0x20;
constexpr DISPID kBeginClose = 0x21;
constexpr DISPID kBeginDocClose = 0x22;
} // namespace KrAcadDocumentEvent

// The object's faces towards the program's notifications.
class CKrAcadDocumentEditorFace : public CKrEditorReactor,
                                  public OdEdCommandStackReactor,
                                  public OdEdLispEngineReactor,
                                  public OdDbLayoutManagerReactor
{
public:
    explicit CKrAcadDocumentEditorFace(CKrAcadDocument* owner) : m_owner(owner) {}

    void beginSave(OdDbDatabase* db, const OdString& intendedName) override;
    void saveComplete(OdDbDatabase* db, const OdString& actualName) override;
    void beginClose(OdDbDatabase* db) override;
    void pickfirstModified() override;
    void docFrameMovedOrResized(OdUInt64 windowId, bool moved) override;
    void windowStateChanged(int kind, int state) override;
    void commandWillStart(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;
    void lispWillStart(OdEdCommandContext* context, const OdString& firstLine) override;
    void lispEnded(OdEdCommandContext* context) override;
    void lispCancelled(OdEdCommandContext* context) override;
    void layoutSwitched(const OdString& layoutName, const OdDbObjectId& layoutId) override;
    // The editor's own command events (by name) are left to the command
    // stack's, which carry the command and its drawing.
    using OdEditorReactor::commandEnded;
    using OdEditorReactor::commandWillStart;

private:
    CKrAcadDocument* m_owner;
};

class CKrAcadDocumentDatabaseFace : public OdDbDatabaseReactor
{
public:
    explicit CKrAcadDocumentDatabaseFace(CKrAcadDocument* owner) : m_owner(owner) {}
    void objectAppended(const OdDbDatabase* db, const OdDbObject* object) override;
    void objectModified(const OdDbDatabase* db, const OdDbObject* object) override;
    void objectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased) override;

private:
    CKrAcadDocument* m_owner;
};

class CKrAcadDocumentManagerFace : public CKrDocumentManagerReactor
{
public:
    explicit CKrAcadDocumentManagerFace(CKrAcadDocument* owner) : m_owner(owner) {}
    void DocumentActivated(CKrDocument* document) override;
    void DocumentToBeDeactivated(CKrDocument* document) override;

private:
    CKrAcadDocument* m_owner;
};

class QTimer;

class CKrAcadDocument : public CComObjectRootEx<CComMultiThreadModel>,
                        public IDispatchImpl<IAcadDocument>,
                        public IRetrieveApplication,
                        public IAcadBaseDatabase,
                        public KrComConnectionPointContainer
{
public:
    CKrAcadDocument();
    ~CKrAcadDocument();

    BEGIN_COM_MAP(CKrAcadDocument)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadDocument)
    COM_INTERFACE_ENTRY(IAcadDatabase)
    COM_INTERFACE_ENTRY(IRetrieveApplication)
    COM_INTERFACE_ENTRY(IAcadBaseDatabase)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    // Attaches the object to its document (null detaches it): the editor
    // and database reactors follow the document, and the children learn it.
    void SetDocument(CKrDocument* document);
    CKrDocument* GetDocument() const { return m_document; }
    // Removes the database reactor from the document's database (before
    // the collection detaches the object).
    void DetachDatabaseReactor();
    // The kit's automation object of the document's database, counted; null
    // without a document or when the kit has none.
    CComPtr<IAcadDatabase> GetDatabaseObject();
    // The document's database; null without a document.
    OdDbDatabase* GetDatabase() const;
    // Whether the object has a document and it is the active one.
    bool IsActiveDocument() const;
    CKrAcadUtility* GetUtility() const;
    CKrAcadSelectionSets* GetSelectionSets() const;
    KrComConnectionPoint& GetEventsConnectionPoint() { return m_eventsPoint; }
    // Whether a client has ever advised (the point has slots).
    bool HasSinks() const { return m_eventsPoint.slotCount() > 0; }

    // IRetrieveApplication
    HRESULT SetApplicationObject(IDispatch* pAppDisp) override;
    HRESULT GetApplicationObject(IDispatch** ppAppDisp) override;
    // IAcadBaseDatabase
    HRESULT SetDatabase(OdDbDatabase** ppDatabase) override;
    HRESULT GetDatabase(OdDbDatabase** ppDatabase) override;
    HRESULT GetClassID(CLSID* pClsid) override;

    // IAcadDatabase, answered by the kit's object of the database
    HRESULT get_ModelSpace(IAcadBlock** out) override;
    HRESULT get_PaperSpace(IAcadBlock** out) override;
    HRESULT get_Blocks(IAcadCollection** out) override;
    HRESULT CopyObjects(VARIANT objects, VARIANT owner, VARIANT* idPairs, VARIANT* result) override;
    HRESULT get_Groups(IAcadCollection** out) override;
    HRESULT get_DimStyles(IAcadCollection** out) override;
    HRESULT get_Layers(IAcadCollection** out) override;
    HRESULT get_Linetypes(IAcadCollection** out) override;
    HRESULT get_Dictionaries(IAcadCollection** out) override;
    HRESULT get_RegisteredApplications(IAcadCollection** out) override;
    HRESULT get_TextStyles(IAcadCollection** out) override;
    HRESULT get_UserCoordinateSystems(IAcadCollection** out) override;
    HRESULT get_Views(IAcadCollection** out) override;
    HRESULT get_Viewports(IAcadCollection** out) override;
    HRESULT get_ElevationModelSpace(double* out) override;
    HRESULT put_ElevationModelSpace(double value) override;
    HRESULT get_ElevationPaperSpace(double* out) override;
    HRESULT put_ElevationPaperSpace(double value) override;
    HRESULT get_Limits(VARIANT* out) override;
    HRESULT put_Limits(VARIANT value) override;
    HRESULT HandleToObject(BSTR handle, IDispatch** out) override;
    HRESULT ObjectIdToObject(LONG_PTR id, IDispatch** out) override;
    HRESULT get_Layouts(IAcadCollection** out) override;
    HRESULT get_PlotConfigurations(IAcadCollection** out) override;
    HRESULT get_Preferences(IDispatch** out) override;
    HRESULT get_FileDependencies(IDispatch** out) override;
    HRESULT get_SummaryInfo(IDispatch** out) override;
    HRESULT get_SectionManager(IDispatch** out) override;
    HRESULT get_Materials(IAcadCollection** out) override;

    // IAcadDocument
    HRESULT get_ActiveLayer(IAcadLayer** layer) override;
    HRESULT put_ActiveLayer(IAcadLayer* layer) override;
    HRESULT get_ActiveLinetype(IAcadLineType** linetype) override;
    HRESULT put_ActiveLinetype(IAcadLineType* linetype) override;
    HRESULT get_ActiveDimStyle(IAcadDimStyle** style) override;
    HRESULT put_ActiveDimStyle(IAcadDimStyle* style) override;
    HRESULT get_ActiveTextStyle(IAcadTextStyle** style) override;
    HRESULT put_ActiveTextStyle(IAcadTextStyle* style) override;
    HRESULT get_ActiveSpace(LONG* space) override;
    HRESULT put_ActiveSpace(LONG space) override;
    HRESULT get_ActiveUCS(IAcadUCS** ucs) override;
    HRESULT put_ActiveUCS(IAcadUCS* ucs) override;
    HRESULT get_ActiveViewport(IAcadViewport** viewport) override;
    HRESULT put_ActiveViewport(IAcadViewport* viewport) override;
    HRESULT get_ActivePViewport(IAcadPViewport** viewport) override;
    HRESULT put_ActivePViewport(IAcadPViewport* viewport) override;
    HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) override;
    HRESULT get_MSpace(VARIANT_BOOL* on) override;
    HRESULT put_MSpace(VARIANT_BOOL on) override;
    HRESULT get_SelectionSets(IAcadSelectionSets** sets) override;
    HRESULT get_ActiveSelectionSet(IAcadSelectionSet** set) override;
    HRESULT get_FullName(BSTR* name) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_Path(BSTR* path) override;
    HRESULT get_ObjectSnapMode(VARIANT_BOOL* on) override;
    HRESULT put_ObjectSnapMode(VARIANT_BOOL on) override;
    HRESULT get_Saved(VARIANT_BOOL* saved) override;
    HRESULT get_PickfirstSelectionSet(IDispatch** set) override;
    HRESULT get_Active(VARIANT_BOOL* active) override;
    HRESULT get_WindowState(LONG* state) override;
    HRESULT put_WindowState(LONG state) override;
    HRESULT get_Width(LONG* width) override;
    HRESULT put_Width(LONG width) override;
    HRESULT get_Height(LONG* height) override;
    HRESULT put_Height(LONG height) override;
    HRESULT get_ActiveLayout(IAcadLayout** layout) override;
    HRESULT get_HWND(LONG* hwnd) override;
    HRESULT get_WindowTitle(BSTR* title) override;
    HRESULT get_Application(IDispatch** application) override;
    HRESULT get_Database(IAcadDatabase** database) override;
    HRESULT get_Utility(IAcadUtility** utility) override;
    HRESULT GetVariable(BSTR name, VARIANT* value) override;
    HRESULT SetVariable(BSTR name, VARIANT value) override;
    HRESULT Regen(LONG whichViewports) override;
    HRESULT Activate() override;
    HRESULT SendCommand(BSTR command) override;
    HRESULT StartUndoMark() override;
    HRESULT EndUndoMark() override;
    HRESULT StartTransaction() override;
    HRESULT EndTransaction() override;
    HRESULT AbortTransaction() override;
    HRESULT NumActiveTransactions(LONG* count) override;
    HRESULT get_Plot(IAcadPlot** plot) override;
    // The files (KrAcadDocumentFiles.cpp).
    HRESULT Open(BSTR fullName, VARIANT password, IDispatch** document) override;
    HRESULT AuditInfo(VARIANT_BOOL fixErrors) override;
    HRESULT Import(BSTR fileName, VARIANT insertionPoint, double scaleFactor, IDispatch** object) override;
    HRESULT Export(BSTR fileName, BSTR extension, IAcadSelectionSet* selectionSet) override;
    HRESULT New(BSTR templateFileName, IDispatch** document) override;
    HRESULT Save() override;
    HRESULT SaveAs(BSTR fullFileName, VARIANT saveAsType, VARIANT securityParams) override;
    HRESULT Wblock(BSTR fileName, IAcadSelectionSet* selectionSet) override;
    HRESULT PurgeAll() override;
    HRESULT LoadShapeFile(BSTR fullName) override;
    HRESULT Close(VARIANT saveChanges, VARIANT fileName) override;
    // Export's DXF route: the selected entities of this drawing written to
    // a new DXF file (".dxf" appended when the name's suffix is not exactly
    // "dxf" and its folder exists).
    HRESULT exportDXF(BSTR fileName, IAcadSelectionSet* selectionSet);

    // Raising events (the faces call these): to every sink advised.
    HRESULT Fire(DISPID dispid, VARIANT* args = nullptr, UINT count = 0);
    HRESULT FireText(DISPID dispid, const OdString& text);
    // BeginDocClose with the cancel flag; a sink's cancel vetoes the close.
    void FireBeginDocClose();
    // SelectionChanged when the document is the active one.
    void FireSelectionChanged();
    CKrAcadDocumentEditorFace& EditorFace() { return m_editorFace; }
    // The document manager's notices reach the object through the documents
    // collection, which listens for every document object (an object never
    // outlives its place in the manager's reactor list that way).
    CKrAcadDocumentManagerFace& ManagerFace() { return m_managerFace; }
    // The drawing changed while no command runs (an automation client's
    // change through the drawing objects): the window shows it soon, once
    // for a burst of changes. A command shows its changes itself.
    void ScheduleRedraw();

private:
    friend class CKrAcadDocumentEditorFace;
    CKrDocumentManager* documentManager() const;
    template <class Body>
    HRESULT forwardDatabase(const char* method, Body body);

    CKrDocument* m_document = nullptr;
    CComPtr<CComObject<CKrAcadSelectionSets>> m_selectionSets;
    CComPtr<CComObject<CKrAcadUtility>> m_utility;
    CComPtr<CComObject<CKrAcadPlot>> m_plot;
    bool m_layoutReactorAdded = false;
    OdDbDatabase* m_reactorDatabase = nullptr; // the database our database face is on
    OdStaticRxObject<CKrAcadDocumentEditorFace> m_editorFace{this};
    OdStaticRxObject<CKrAcadDocumentDatabaseFace> m_databaseFace{this};
    CKrAcadDocumentManagerFace m_managerFace{this};
    KrComConnectionPoint m_eventsPoint;
    std::unique_ptr<QTimer> m_redrawTimer; // made with the first change
};

// The variable's value read from the drawing (through the variable's
// mapper) as a VARIANT: VT_I2, VT_I4, VT_R8, VT_BOOL (a switch variable,
// the drawing's own switches such as XEDIT included), VT_BSTR or a point
// array by its result type; E_FAIL for a variable the drawing lacks, one
// whose mapper fails, or a value of another type. With a method name, a
// kit error of the read is that method's exception record too.
HRESULT KrVariableToVariant(OdDbDatabase* database, const OdString& name, VARIANT* value,
                            const char* method = nullptr);
