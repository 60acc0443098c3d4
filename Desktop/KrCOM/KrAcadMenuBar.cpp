#include "KrAcadMenuBar.h"

HRESULT CKrAcadMenuBar::get_Count(LONG* count)
{
    // The menu bar's members run without the frame.
    if (!count)
        return E_INVALIDARG;
    *count = 0;
    return S_OK;
}
