#include "KrUIImpl.h"
#include "KrUtils.h"

CKrString GetTranslatorFolder(int languageId)
{
    CKrLanguageManager& languages = CKrUtils::GetLanguageManager();
    const int id = languageId < 0 ? languages.GetSystemLangId() : languageId;
    const CKrLanguageInfo* info = languages.GetInfoByLangId(id);
    if (!info)
        return CKrString();
    return CKrString(info->GetTranslatorDir() + QLatin1Char('/'));
}
