#pragma once
// Opening and saving drawings (group "preferences_opensave"): the keys, the
// default save format and the current one.
#include "KrFileData.h"
#include "KrPreferencesIO.h"

class CKrPreferencesOpenSaveImpl : public CKrPreferencesOpenSave
{
public:
    CKrPreferencesOpenSaveImpl() : m_fileData(CKrFileData::Create()) {}

    KR_PREF_ACCESSORS(KR_PREFERENCES_OPENSAVE_KEYS)

    // The first format of the program's save formats: its code (the file
    // data takes its file type and version) and its file type.
    OdInt32 GetDefaultSaveAsType() override;
    OdInt32 GetDefaultSaveAsFileType() override;
    // The file data takes the format of "SaveAsType" (the mechanical file
    // type of "SaveAsFileType" in place of a plain drawing), and
    // SAVEFILTERINDEX its place in the list of save formats. A code that
    // names no format counts as the first format. A value that
    // SAVEFILTERINDEX refuses throws OdError_InvalidSysvarValue.
    void ApplySaveAsFormat() override;

    // The file data is set to the default format before the two save-format
    // keys are read with the computed defaults.
    void LoadOpenSave(CKrSettings& store);
    void SaveOpenSave(CKrSettings& store) const;

    // The file type and version of the current save format.
    const CKrFileData& GetFileData() const { return *m_fileData; }

private:
    KR_PREF_MEMBERS(KR_PREFERENCES_OPENSAVE_KEYS)
    CKrFileDataPtr m_fileData;
};
