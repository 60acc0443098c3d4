// The Profiles tab of the automation preferences: each member is one
// operation of the profile manager, whose result code the client gets as
// an HRESULT (with the profile's name in the error description when the
// operation failed).
#include "KrAcadPreferencesAccess.h"

namespace {
CKrString profilesText(BSTR value) { return CKrString(KrQStringFromBstr(value)); }

// The client's HRESULT of a profile manager's result code.
HRESULT profilesResult(int code, const char* operation, const QString& name)
{
    HRESULT hr = E_FAIL;
    switch (code) {
    case kProfileOk:
        return S_OK;
    case kProfileInvalidInput:
    case kProfileNoFileName:
    case kProfileNotFound:
        hr = E_INVALIDARG;
        break;
    default:
        break;
    }
    return KrComReportError(hr,
                            QStringLiteral("%1 of the profile \"%2\" failed (%3)")
                                .arg(QLatin1String(operation), name)
                                .arg(code),
                            IAcadPreferencesProfiles::iid());
}
} // namespace

KR_PREF_APPLICATION(CKrAcadPreferencesProfiles)

KR_PREF_PUT(CKrAcadPreferencesProfiles, ActiveProfile, BSTR, {
    const CKrString name = profilesText(value);
    // A name that matches no profile is the client's error, whatever the
    // manager calls it.
    if (!KrAcadPrefs::Profiles().FindProfileByName(name))
        return profilesResult(kProfileNotFound, "Activation", name);
    return profilesResult(KrAcadPrefs::Profiles().SetActiveProfileByName(name), "Activation", name);
})

KR_PREF_GET(CKrAcadPreferencesProfiles, ActiveProfile, BSTR, KrAcadPrefs::Out(KrAcadPrefs::CurrentProfile().GetName(), out);)

HRESULT CKrAcadPreferencesProfiles::ImportProfile(BSTR profileName, BSTR regFile, VARIANT_BOOL includePathInfo)
{
    return KR_COM_API_CALL("ImportProfile", [&]() -> HRESULT {
        const CKrString name = profilesText(profileName);
        return profilesResult(KrAcadPrefs::Profiles().CreateProfileFromXml(name, profilesText(regFile), CKrString(),
                                                              KrAcadPrefs::IsTrue(includePathInfo)),
                              "Import", name);
    });
}

HRESULT CKrAcadPreferencesProfiles::ExportProfile(BSTR profileName, BSTR regFile)
{
    return KR_COM_API_CALL("ExportProfile", [&]() -> HRESULT {
        const CKrString name = profilesText(profileName);
        return profilesResult(KrAcadPrefs::Profiles().ExportProfile(name, profilesText(regFile)), "Export", name);
    });
}

HRESULT CKrAcadPreferencesProfiles::DeleteProfile(BSTR profileName)
{
    return KR_COM_API_CALL("DeleteProfile", [&]() -> HRESULT {
        const CKrString name = profilesText(profileName);
        return profilesResult(KrAcadPrefs::Profiles().DeleteProfile(name), "Deletion", name);
    });
}

HRESULT CKrAcadPreferencesProfiles::ResetProfile(BSTR profile)
{
    return KR_COM_API_CALL("ResetProfile", [&]() -> HRESULT {
        const CKrString name = profilesText(profile);
        return profilesResult(KrAcadPrefs::Profiles().ResetProfile(name), "Reset", name);
    });
}

// The manager takes the new name first.
HRESULT CKrAcadPreferencesProfiles::RenameProfile(BSTR origProfileName, BSTR newProfileName)
{
    return KR_COM_API_CALL("RenameProfile", [&]() -> HRESULT {
        const CKrString from = profilesText(origProfileName);
        return profilesResult(KrAcadPrefs::Profiles().RenameProfile(profilesText(newProfileName), from, CKrString()), "Renaming",
                              from);
    });
}

HRESULT CKrAcadPreferencesProfiles::CopyProfile(BSTR oldProfileName, BSTR newProfileName)
{
    return KR_COM_API_CALL("CopyProfile", [&]() -> HRESULT {
        const CKrString from = profilesText(oldProfileName);
        return profilesResult(KrAcadPrefs::Profiles().CopyProfile(profilesText(newProfileName), from, CKrString()), "Copy", from);
    });
}

// The names in the manager's list order, as a BSTR array from index 0.
HRESULT CKrAcadPreferencesProfiles::GetAllProfileNames(VARIANT* names)
{
    return KR_COM_API_CALL("GetAllProfileNames", [&]() -> HRESULT {
        if (!names)
            return E_INVALIDARG;
        std::vector<CKrString> list;
        KrAcadPrefs::Profiles().GetAllProfileNames(list);
        // An [out] argument: what it held is not the member's to free.
        names->vt = VT_ARRAY | VT_BSTR;
        names->parray = SafeArrayCreateVector(VT_BSTR, 0, ULONG(list.size()));
        if (!names->parray)
            return E_FAIL;
        for (LONG i = 0; i < LONG(list.size()); ++i) {
            BSTR name = KrBstrFromQString(list[std::size_t(i)]);
            const HRESULT hr = SafeArrayPutElement(names->parray, &i, name);
            SysFreeString(name);
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    });
}
