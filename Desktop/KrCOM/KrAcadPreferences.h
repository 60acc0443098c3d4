#pragma once
// The application's preferences object (coclass AcadPreferences, reached
// only through the application's Preferences property) and its nine tab
// objects. A tab keeps no values: each property reads or writes, at the
// moment of the call, one live setting of the current profile or one host
// variable.
//
// Conversions at this boundary:
//  - a VARIANT_BOOL counts as true only when it is VARIANT_TRUE (-1);
//  - a number put into a host variable must fit the variable's width
//    (OdInt16, OdInt8, …): a value that does not is refused with
//    E_INVALIDARG and nothing is stored, before the variable's own check
//    (which refuses with E_FAIL and an exception record);
//  - an enumeration that maps to one bit takes bit 0 of the value.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"

#define KR_ACAD_PREF_MEMBER(kind, name, dispid, ...) KrComFunction<__VA_ARGS__> KR_COM_SLOT(kind, name);

#define KR_ACAD_PREF_TAB_CLASS(NAME, TABLE)                                                                            \
    class CKrAcadPreferences##NAME : public CComObjectRootEx<CComMultiThreadModel>,                                   \
                                     public IDispatchImpl<IAcadPreferences##NAME>                                     \
    {                                                                                                                  \
    public:                                                                                                            \
        BEGIN_COM_MAP(CKrAcadPreferences##NAME)                                                                        \
        COM_INTERFACE_ENTRY(IDispatch)                                                                                 \
        COM_INTERFACE_ENTRY(IAcadPreferences##NAME)                                                                    \
        END_COM_MAP()                                                                                                  \
        TABLE(KR_ACAD_PREF_MEMBER)                                                                                     \
    };

KR_ACAD_PREF_TAB_CLASS(Files, KR_IACADPREFERENCESFILES_TABLE)
KR_ACAD_PREF_TAB_CLASS(Display, KR_IACADPREFERENCESDISPLAY_TABLE)
KR_ACAD_PREF_TAB_CLASS(OpenSave, KR_IACADPREFERENCESOPENSAVE_TABLE)
KR_ACAD_PREF_TAB_CLASS(Output, KR_IACADPREFERENCESOUTPUT_TABLE)
KR_ACAD_PREF_TAB_CLASS(System, KR_IACADPREFERENCESSYSTEM_TABLE)
KR_ACAD_PREF_TAB_CLASS(User, KR_IACADPREFERENCESUSER_TABLE)
KR_ACAD_PREF_TAB_CLASS(Drafting, KR_IACADPREFERENCESDRAFTING_TABLE)
KR_ACAD_PREF_TAB_CLASS(Selection, KR_IACADPREFERENCESSELECTION_TABLE)
KR_ACAD_PREF_TAB_CLASS(Profiles, KR_IACADPREFERENCESPROFILES_TABLE)

// Owns one object per tab, made in FinalConstruct (Files first, Profiles
// last) and let go in FinalRelease. Each tab property hands out a new
// reference to the same tab object; the preferences object answers none of
// the tab interfaces itself.
class CKrAcadPreferences : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadPreferences>
{
public:
    BEGIN_COM_MAP(CKrAcadPreferences)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadPreferences)
    END_COM_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    KR_IACADPREFERENCES_TABLE(KR_ACAD_PREF_MEMBER)

private:
    CComPtr<CComObject<CKrAcadPreferencesFiles>> m_files;
    CComPtr<CComObject<CKrAcadPreferencesDisplay>> m_display;
    CComPtr<CComObject<CKrAcadPreferencesOpenSave>> m_openSave;
    CComPtr<CComObject<CKrAcadPreferencesOutput>> m_output;
    CComPtr<CComObject<CKrAcadPreferencesSystem>> m_system;
    CComPtr<CComObject<CKrAcadPreferencesUser>> m_user;
    CComPtr<CComObject<CKrAcadPreferencesDrafting>> m_drafting;
    CComPtr<CComObject<CKrAcadPreferencesSelection>> m_selection;
    CComPtr<CComObject<CKrAcadPreferencesProfiles>> m_profiles;
};
