#pragma once
// The objects that the system services own besides their embedded
// managers, in one record built with the services (private to the files
// that implement the facade).
#include "KrAutoModuleLoader.h"
#include "KrEditor.h"
#include "KrHostAppServices.h"
#include "KrHvtWrapper.h"
#include "KrInferencePointManager.h"
#include "KrInterfaces.h"
#include "KrKitHookObjects.h"
#include "KrServicesExtensions.h"
#include "KrSplineDrawableOverrule.h"
#include "KrSystemServicesImpl.h"
#include <QObject>
#include <QStringList>
#include <QTemporaryFile>
#include <memory>

class CKrSystemServices;

// The loaded macro-IDE host library and its two entries.
struct CKrVstaRecord
{
    using Creator = void* (*)(CKrSystemServices* services, void* a, void* b, void* c);
    using Destroyer = void (*)();
    void* module = nullptr;
    Creator creator = nullptr;
    Destroyer destroyer = nullptr;
};

// Follows the debug setting "CivilEnablers": on lets the civil object
// enablers load (bit value 2 of VerticalApplicationsMode), off blocks them.
class CKrCivilEnablersSettingReactor
{
public:
    CKrCivilEnablersSettingReactor(CKrModuleHandler* handler, CKrHostAppServices* host)
        : m_handler(handler), m_host(host) {}
    void OnValueChanged(bool on);

private:
    CKrModuleHandler* m_handler;
    CKrHostAppServices* m_host;
};

// The 155 module names of the civil object enablers, family by family.
const QStringList& CivilEnablerModules();
// The mechanical object enablers (25) and those blocked when they are not
// loaded (20).
const QStringList& MechanicalEnablerModules();
const QStringList& BlockedMechanicalModules();
// The AEC object enabler families unloaded at shut-down.
const QStringList& AecEnablerFamilies();

// Stand-ins of the maker's run-time classes that the services register by
// name (parent OdRxObject). Registering twice throws OdError 315, removing
// an unregistered one 255.
void KrRegisterNamedClass(const char* name);
void KrUnregisterNamedClass(const char* name);
bool KrIsNamedClassRegistered(const char* name);

struct CKrSystemServicesImpl::CKrFacadeParts
{
    CKrFacadeParts();
    ~CKrFacadeParts();

    std::unique_ptr<CKrDocumentManagerReactor> documentReactor;
    std::unique_ptr<CKrDocumentManagerReactor> xrefReactor;
    std::unique_ptr<CKrIO> io;
    CKrHostAppServicesPtr hostServices;
    OdStaticRxObject<CKrLayoutPaper> layoutPaper;
    OdStaticRxObject<CKrAbstractViewPE> viewPE;
    OdStaticRxObject<CKrAbstractViewportPE> viewportPE;
    OdStaticRxObject<CKrAbstractViewportTableRecordPE> viewportRecordPE;
    OdStaticRxObject<CKrAbstractViewTableRecordPE> viewRecordPE;
    CKrEditorPtr editor;
    OdSmartPtr<OdEditorImpl> sdkEditor;
    CKrWvAPIHelperImpl wvApiHelper;
    OdStaticRxObject<CKrRasterImageExplodeOverrule> rasterOverrule;
    OdStaticRxObject<CKrTableSelectionOverrule> tableOverrule;
    OdStaticRxObject<CKr3dSolidSelectionOverrule> solidOverrule;
    OdStaticRxObject<CKrSplineDrawableOverrule> splineOverrule;
    std::unique_ptr<QTemporaryFile> tempFolderMarker;
    std::unique_ptr<CKrActionMacroManager> actionMacros;
    std::unique_ptr<CKrVstaRecord> vsta;
    CHvtWrapper hvtWrapper;
    OdStaticRxObject<CKrAutoModuleLoader> autoModuleLoader;
    std::unique_ptr<CKrModuleHandler> moduleHandler;
    bool toolboxModulesLoaded = false;
    bool civilEnablersPresent = false;
    std::unique_ptr<CKrCivilEnablersSettingReactor> civilReactor;
    // Refuses the main window's close requests while the interface is locked.
    std::unique_ptr<QObject> closeGuard;
    // The inference points of the open drawings.
    std::unique_ptr<CKrInferencePointManager> inferencePoints;
};
