#include "KrAcadMenuGroups.h"
#include "KrComApiFrame.h"

HRESULT CKrAcadMenuGroups::get_Count(LONG* count)
{
    return KR_COM_API_CALL("get_Count", [&]() -> HRESULT {
        if (!count)
            return E_INVALIDARG;
        *count = 0;
        return S_OK;
    });
}
