// The program's type library and its class ids.
#include "KrAcadInterfaces.h"

// Held as a pointer to a string literal, so it is set before any dynamic initializer runs and
// KrAcadTypeLib() can read it even when another file's static initializer makes the first call.
const char* const kKrAcadTypeLibModule = "velmc";

// These values are a contract with clients: a compiled client or a registration holds the GUID and
// not the name, so a changed digit makes the class unreachable for them. A const at namespace
// scope is private to its file in C++ unless an earlier declaration says extern, so a new id also
// needs such a declaration in a header before other files can use it.
const CLSID CLSID_AcadApplication = KrGuidFromLiteral("{5D82EB88-6813-49B1-B2E4-9FF4AB059188}");
const CLSID CLSID_AcadDocument = KrGuidFromLiteral("{2442F501-36EB-49B6-90DB-E7B08321048D}");
const CLSID CLSID_AcadDocuments = KrGuidFromLiteral("{D94F4E4A-F6DF-4D5C-B456-4D6439DB46FC}");
const CLSID CLSID_AcadLayerStateManager = KrGuidFromLiteral("{C14AA9C6-61B6-434C-8D68-5B0DEF7F8F54}");
const CLSID CLSID_AcadPreferences = KrGuidFromLiteral("{12430EFD-F033-449C-9048-4CC9B7523781}");
const CLSID CLSID_AcadSecurityParams = KrGuidFromLiteral("{9E74A1E6-DAB1-4FC3-AAE9-CFB1EA0063BD}");
const CLSID CLSID_AcadSelectionSet = KrGuidFromLiteral("{A644053B-0C85-45FF-9A29-C5B15C42CCA1}");
const CLSID CLSID_AcadUtility = KrGuidFromLiteral("{7F5E1886-1095-441C-AB0D-172A7A56C9FB}");
// The last two are of type IID, not CLSID: they identify interfaces, to be asked for on an object,
// and not classes to create. Neither has an entry in the list of KrAcadTypeLib().
const IID DIID__DAcadDocumentEvents = KrGuidFromLiteral("{54F35F8E-A221-4320-8F44-515A661DA58F}");
const IID DIID__DAcadApplicationEvents = KrGuidFromLiteral("{B0345195-7DBC-4163-B80B-CA7D6B91B0DD}");

// Builds the library description on the first call and hands out the same object from then on; C++
// makes that first construction thread-safe. The interface definitions below are given this
// function and not an object, so they do not depend on a global library being initialized before
// them.
const KrComTypeLibInfo& KrAcadTypeLib()
{
    // The list has one address for each interface defined with the macro below, and an interface
    // added there needs its entry here too. The order differs between the two: IAcadState follows
    // the selection sets here and precedes them below. Taking the address of a static member is
    // valid even before that member is initialized.
    static const KrComTypeLibInfo library(
        "{99177AEA-8914-410F-B601-3ED3F5AF451F}", 24, 7, "ZOLT_AC_X", kKrAcadTypeLibModule,
        {&IAcadApplication::typeInfoData, &IAcadApplication2::typeInfoData, &IAcadDocuments::typeInfoData,
         &IAcadDocument::typeInfoData, &IAcadUtility::typeInfoData, &IAcadSelectionSets::typeInfoData,
         &IAcadSelectionSet::typeInfoData, &IAcadState::typeInfoData,
         &IAcadPlot::typeInfoData, &IAcadSecurityParams::typeInfoData, &IAcadLayerStateManager::typeInfoData,
         &IAcadPreferences::typeInfoData, &IAcadMenuBar::typeInfoData, &IAcadMenuGroups::typeInfoData,
         &IAcadPreferencesFiles::typeInfoData, &IAcadPreferencesDisplay::typeInfoData,
         &IAcadPreferencesOpenSave::typeInfoData, &IAcadPreferencesOutput::typeInfoData,
         &IAcadPreferencesDrafting::typeInfoData, &IAcadPreferencesSelection::typeInfoData,
         &IAcadPreferencesSystem::typeInfoData, &IAcadPreferencesUser::typeInfoData,
         &IAcadPreferencesProfiles::typeInfoData,
         &IAcadMenuGroup::typeInfoData, &IAcadPopupMenus::typeInfoData, &IAcadPopupMenu::typeInfoData,
         &IAcadPopupMenuItem::typeInfoData, &IAcadToolbars::typeInfoData, &IAcadToolbar::typeInfoData,
         &IAcadToolbarItem::typeInfoData});
    return library;
}

// Arguments are the interface, its direct base, its member table and the library function. Most
// build on IDispatch; IAcadApplication2 extends IAcadApplication, and IAcadDocument extends
// IAcadDatabase, which is not in the list above. In COM the base's slots come first in the vtable,
// so the base named here has to agree with the one the interface is declared with.
KR_COM_DEFINE_INTERFACE_INFO(IAcadApplication, IDispatch, KR_IACADAPPLICATION_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadApplication2, IAcadApplication, KR_IACADAPPLICATION2_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadDocuments, IDispatch, KR_IACADDOCUMENTS_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadDocument, IAcadDatabase, KR_IACADDOCUMENT_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadUtility, IDispatch, KR_IACADUTILITY_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadState, IDispatch, KR_IACADSTATE_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadSelectionSet, IDispatch, KR_IACADSELECTIONSET_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadSelectionSets, IDispatch, KR_IACADSELECTIONSETS_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPlot, IDispatch, KR_IACADPLOT_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadSecurityParams, IDispatch, KR_IACADSECURITYPARAMS_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadLayerStateManager, IDispatch, KR_IACADLAYERSTATEMANAGER_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPreferences, IDispatch, KR_IACADPREFERENCES_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadMenuBar, IDispatch, KR_IACADMENUBAR_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadMenuGroups, IDispatch, KR_IACADMENUGROUPS_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPreferencesFiles, IDispatch, KR_IACADPREFERENCESFILES_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPreferencesDisplay, IDispatch, KR_IACADPREFERENCESDISPLAY_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPreferencesOpenSave, IDispatch, KR_IACADPREFERENCESOPENSAVE_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPreferencesOutput, IDispatch, KR_IACADPREFERENCESOUTPUT_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPreferencesDrafting, IDispatch, KR_IACADPREFERENCESDRAFTING_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPreferencesSelection, IDispatch, KR_IACADPREFERENCESSELECTION_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPreferencesSystem, IDispatch, KR_IACADPREFERENCESSYSTEM_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPreferencesUser, IDispatch, KR_IACADPREFERENCESUSER_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPreferencesProfiles, IDispatch, KR_IACADPREFERENCESPROFILES_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadMenuGroup, IDispatch, KR_IACADMENUGROUP_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPopupMenus, IDispatch, KR_IACADPOPUPMENUS_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPopupMenu, IDispatch, KR_IACADPOPUPMENU_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPopupMenuItem, IDispatch, KR_IACADPOPUPMENUITEM_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadToolbars, IDispatch, KR_IACADTOOLBARS_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadToolbar, IDispatch, KR_IACADTOOLBAR_TABLE, KrAcadTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadToolbarItem, IDispatch, KR_IACADTOOLBARITEM_TABLE, KrAcadTypeLib)
