#pragma once
// The automation application object (coclass AcadApplication of
// "ZOLT_AC_X"): the root of the object model. The first instance made in
// the process is the process-wide application object, the parent
// (Application) of every automation object and of the drawing kit's
// automation objects; later instances (a client's CreateInstance) share its
// documents, preferences, menu bar and menu groups.
//
// In a normally started program RegisterAutomationServer (KrComServer.h)
// makes it during start-up; in a process started for embedding it is the
// first instance a client makes, and every instance then installs the
// message filter (KrMessageFilter.h) for its lifetime.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"
#include "KrComEvents.h"
#include "KrEditor.h"
#include "OdEdCommandStack.h"
#include "OdSmartPtr.h"

class CKrAcadDocuments;
class CKrDocument;
class OdGsView;
class CKrAcadPreferences;
class CKrAcadMenuBar;
class CKrAcadMenuGroups;
struct IMessageFilter;

class CKrAcadApplication;

// The event numbers of _DAcadApplicationEvents that the application raises.
namespace KrAcadApplicationEvent {
constexpr DISPID kSysVarChanged = 1;
constexpr DISPID kAppActivate = 3;
constexpr DISPID kAppDeactivate = 4;
constexpr DISPID kWindowMovedOrResized = 5;
constexpr DISPID kBeginQuit = 8;
constexpr DISPID kBeginLisp = 15;
constexpr DISPID kEndLisp = 16;
constexpr DISPID kBeginCommand = 17;
constexpr DISPID kEndCommand = 18;
constexpr DISPID kBeginSave = 19;
constexpr DISPID kEndSave = 20;
constexpr DISPID kBeginOpen = 21;
constexpr DISPID kEndOpen = 22;
constexpr DISPID kLispCancelled = 24;
constexpr DISPID kWindowChanged = 25;
} // namespace KrAcadApplicationEvent

// The application's face towards the program's editor, command stack and
// LISP engine: each notification it hears raises its event to the sinks
// advised on the application, before the notification returns.
class CKrAcadApplicationEvents : public CKrEditorReactor,
                                 public OdEdCommandStackReactor,
                                 public OdEdLispEngineReactor
{
public:
    explicit CKrAcadApplicationEvents(CKrAcadApplication* owner) : m_owner(owner) {}

    void beginSave(OdDbDatabase* db, const OdString& intendedName) override;
    void saveComplete(OdDbDatabase* db, const OdString& actualName) override;
    void beginDwgOpen(const OdString& fileName) override;
    void endDwgOpen(const OdString& fileName) override;
    void mainFrameMovedOrResized(QWidget* window, bool moved) override;
    // A sink's Cancel vetoes the quit.
    void beginQuit() override;
    void sysVarChanged(OdDbDatabase* db, const OdString& name) override;
    void appActivated() override;
    void appDeactivated() override;
    void windowStateChanged(int kind, int state) override;
    void commandWillStart(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;
    void lispWillStart(OdEdCommandContext* context, const OdString& firstLine) override;
    void lispEnded(OdEdCommandContext* context) override;
    void lispCancelled(OdEdCommandContext* context) override;
    // The command stack's events carry the command.
    using OdEditorReactor::commandEnded;
    using OdEditorReactor::commandWillStart;

    // Whether a client ever advised a sink.
    bool HasSinks() const;

private:
    HRESULT fire(DISPID dispid, VARIANT* args = nullptr, UINT count = 0);
    HRESULT fireText(DISPID dispid, const OdString& text);
    CKrAcadApplication* m_owner;
};

class CKrAcadApplication : public CComObjectRootEx<CComMultiThreadModel>,
                           public CComCoClass<CKrAcadApplication, &CLSID_AcadApplication>,
                           public IDispatchImpl<IAcadApplication2>,
                           public IRetrieveHostAppServices,
                           public KrComConnectionPointContainer
{
public:
    CKrAcadApplication();
    ~CKrAcadApplication();

    BEGIN_COM_MAP(CKrAcadApplication)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadApplication)
    COM_INTERFACE_ENTRY(IAcadApplication2)
    COM_INTERFACE_ENTRY(IRetrieveHostAppServices)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    // The children (no reference added); null before FinalConstruct.
    CKrAcadDocuments* GetDocuments() const;
    CKrAcadPreferences* GetPreferences() const;
    CKrAcadMenuBar* GetMenuBar() const;
    CKrAcadMenuGroups* GetMenuGroups() const;
    KrComConnectionPoint& GetEventsConnectionPoint() { return m_eventsPoint; }
    // The face through which the program's notifications reach the sinks.
    CKrAcadApplicationEvents& EventsFace() { return m_events; }

    // IRetrieveHostAppServices
    HRESULT GetHostAppServices(void** ppHostAppServices) override;

    // IAcadApplication
    HRESULT get_Visible(VARIANT_BOOL* visible) override;
    HRESULT put_Visible(VARIANT_BOOL visible) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_Caption(BSTR* caption) override;
    HRESULT get_Application(IDispatch** application) override;
    HRESULT get_ActiveDocument(IAcadDocument** document) override;
    HRESULT put_ActiveDocument(IAcadDocument* document) override;
    HRESULT get_FullName(BSTR* name) override;
    HRESULT get_Height(LONG* height) override;
    HRESULT put_Height(LONG height) override;
    HRESULT get_WindowLeft(LONG* left) override;
    HRESULT put_WindowLeft(LONG left) override;
    HRESULT get_Path(BSTR* path) override;
    HRESULT get_LocaleId(LONG* locale) override;
    HRESULT get_WindowTop(LONG* top) override;
    HRESULT put_WindowTop(LONG top) override;
    HRESULT get_Version(BSTR* version) override;
    HRESULT get_Width(LONG* width) override;
    HRESULT put_Width(LONG width) override;
    HRESULT get_Preferences(IAcadPreferences** preferences) override;
    HRESULT get_StatusId(IDispatch* viewport, VARIANT_BOOL* active) override;
    HRESULT ListArx(VARIANT* list) override;
    HRESULT LoadArx(BSTR name) override;
    HRESULT GetInterfaceObject(BSTR progId, IDispatch** object) override;
    HRESULT UnloadArx(BSTR name) override;
    HRESULT Update() override;
    HRESULT Quit() override;
    HRESULT Zoom(LONG type, VARIANT params) override;
    HRESULT get_VBE(IDispatch** vbe) override;
    HRESULT get_MenuGroups(IAcadMenuGroups** menuGroups) override;
    HRESULT get_MenuBar(IAcadMenuBar** menuBar) override;
    HRESULT LoadDVB(BSTR name) override;
    HRESULT UnloadDVB(BSTR name) override;
    HRESULT get_Documents(IAcadDocuments** documents) override;
    HRESULT Eval(BSTR expression) override;
    HRESULT get_WindowState(LONG* state) override;
    HRESULT put_WindowState(LONG state) override;
    HRESULT RunMacro(BSTR macroPath) override;
    HRESULT ZoomExtents() override;
    HRESULT ZoomAll() override;
    HRESULT ZoomCenter(VARIANT center, double magnify) override;
    HRESULT ZoomScaled(double scale, LONG scaleType) override;
    HRESULT ZoomWindow(VARIANT lowerLeft, VARIANT upperRight) override;
    HRESULT ZoomPickWindow() override;
    HRESULT GetAcadState(IAcadState** state) override;
    HRESULT ZoomPrevious() override;
    HRESULT get_HWND(LONG* hwnd) override;
    // IAcadApplication2
    HRESULT ListDrx(VARIANT* list) override;
    HRESULT SetShadeMode(LONG mode) override;

    // The active document's view, with its own call record "_getView":
    // S_FALSE without an active drawing or view, E_FAIL without the
    // documents child.
    HRESULT ActiveView(CKrDocument*& document, OdGsView*& view);

private:
    HRESULT createChildren();
    template <class ZoomBody>
    HRESULT WithActiveView(const char* method, ZoomBody zoom);

    CComPtr<CComObject<CKrAcadDocuments>> m_documents;
    CComPtr<CComObject<CKrAcadPreferences>> m_preferences;
    CComPtr<CComObject<CKrAcadMenuBar>> m_menuBar;
    CComPtr<CComObject<CKrAcadMenuGroups>> m_menuGroups;
    IMessageFilter* m_previousFilter = nullptr; // referenced while installed
    bool m_filterInstalled = false;
    bool m_editorReactorAdded = false;
    OdStaticRxObject<CKrAcadApplicationEvents> m_events{this};
    KrComConnectionPoint m_eventsPoint;
};

// Makes a new application object (constructor, FinalConstruct), no
// reference added: E_POINTER for a null out-pointer, the failure of
// FinalConstruct (the object is gone then).
HRESULT CreateApplicationObject(CComObject<CKrAcadApplication>** application);

// The class a client's ProgID names for GetInterfaceObject: the program's
// and the drawing kit's libraries ("ZOLT_AC_X", "ZOLT_DB_X") are looked up
// versioned (".24.7"), each also under the other's name; any other ProgID
// as given. The lookup's failure otherwise.
HRESULT KrInterfaceObjectClass(const QString& progId, CLSID& clsid);

// The process-wide application object, or null; no reference added.
CKrAcadApplication* GetAcadApplicationObject();
