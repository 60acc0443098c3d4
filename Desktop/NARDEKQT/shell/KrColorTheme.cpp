#include "KrColorTheme.h"
#include "KrSystemServices.h"

int KrGetColorTheme()
{
    const CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetColorTheme() : 0;
}

void KrSetColorTheme(int theme)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->SetColorTheme(theme);
}
