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
#include "OdSmartPtr.h"

class CKrAcadDocuments;
class CKrAcadPreferences;
class CKrAcadMenuBar;
class CKrAcadMenuGroups;
struct IMessageFilter;

// The application's face towards the program's editor.
// TODO(KrCOM): the application events turn the editor's, the command
// stack's and the LISP engine's notifications into _DAcadApplicationEvents.
class CKrAcadApplicationEvents : public CKrEditorReactor
{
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

private:
    HRESULT createChildren();

    CComPtr<CComObject<CKrAcadDocuments>> m_documents;
    CComPtr<CComObject<CKrAcadPreferences>> m_preferences;
    CComPtr<CComObject<CKrAcadMenuBar>> m_menuBar;
    CComPtr<CComObject<CKrAcadMenuGroups>> m_menuGroups;
    IMessageFilter* m_previousFilter = nullptr; // referenced while installed
    bool m_filterInstalled = false;
    bool m_editorReactorAdded = false;
    OdStaticRxObject<CKrAcadApplicationEvents> m_events;
    KrComConnectionPoint m_eventsPoint;
};

// Makes a new application object (constructor, FinalConstruct), no
// reference added: E_POINTER for a null out-pointer, the failure of
// FinalConstruct (the object is gone then).
HRESULT CreateApplicationObject(CComObject<CKrAcadApplication>** application);

// The process-wide application object, or null; no reference added.
CKrAcadApplication* GetAcadApplicationObject();
