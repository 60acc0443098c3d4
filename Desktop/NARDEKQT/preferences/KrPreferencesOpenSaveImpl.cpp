/*
 * Picks the default save format from the list of all formats, moves the open/save keys between the
 * store and the members, and turns the two stored codes into a file type and version. The file
 * data is shared state: both GetDefaultSaveAsType and ApplySaveAsFormat change it.
 */
#include "KrPreferencesOpenSaveImpl.h"
#include "KrPreferencesHost.h"
#include "KrPreferencesTables.h"
#include "KrSaveFormats.h"

namespace {
// Every save format the program offers.
CKrSaveFormats allSaveFormats() { return CKrSaveFormats(CKrSaveFormats::kAll, std::nullopt); }
} // namespace

OdInt32 CKrPreferencesOpenSaveImpl::GetDefaultSaveAsType()
{
    if (!allSaveFormats().GetFileData(0, *m_fileData))
        return kKrSaveUnknown;
    return CKrSaveFormats::Convert(CKrSaveFileFormat{m_fileData->GetFileType(), m_fileData->GetFileVersion()});
}

OdInt32 CKrPreferencesOpenSaveImpl::GetDefaultSaveAsFileType()
{
    CKrSaveFileFormat first;
    return allSaveFormats().GetSaveFileFormat(0, first) ? first.fileType : OdInt32(CKrFileData::kDwg);
}

void CKrPreferencesOpenSaveImpl::ApplySaveAsFormat()
{
    const CKrSaveFormats formats = allSaveFormats();
    CKrSaveFileFormat format;
    if (const auto known = CKrSaveFormats::Convert(KrAcSaveFormat(m_SaveAsType)))
        format = *known;
    else
        formats.GetSaveFileFormat(0, format);
    // Only a plain drawing format gives way to the mechanical type; a format with another file
    // type keeps it.
    if (format.fileType == CKrFileData::kDwg && CKrSaveFormats::IsMechanicalFileType(m_SaveAsFileType))
        format.fileType = m_SaveAsFileType;
    m_fileData->SetFileVersion(format.version);
    m_fileData->SetFileType(format.fileType);
    // The lookup reads the file data, so type and version must be set before it.
    int index = 0;
    formats.GetIndexFromFormat(*m_fileData, index);
    KrPreferencesHost::HostVariables().SetSaveFilterIndex(index);
}

void CKrPreferencesOpenSaveImpl::LoadOpenSave(CKrSettings& store)
{
    const CKrString group = KrPreferencesTables::kOpenSaveGroup;
    KR_PREF_LOAD_KEYS(KR_PREFERENCES_OPENSAVE_KEYS, store, group);
    // Read after the table's keys because these defaults are computed at run time. The file data
    // then holds the default format, whatever codes were read, until ApplySaveAsFormat runs.
    const OdInt32 defaultType = GetDefaultSaveAsType();
    const OdInt32 defaultFileType = GetDefaultSaveAsFileType();
    ReadIntSetting(KR_PREF_KEY(SaveAsType), defaultType, m_SaveAsType, group, store);
    ReadIntSetting(KR_PREF_KEY(SaveAsFileType), defaultFileType, m_SaveAsFileType, group, store);
}

void CKrPreferencesOpenSaveImpl::SaveOpenSave(CKrSettings& store) const
{
    KR_PREF_SAVE_KEYS(KR_PREFERENCES_OPENSAVE_KEYS, store, KrPreferencesTables::kOpenSaveGroup);
}
