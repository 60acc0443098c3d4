/*
 * Passes the theme number to and from the system services and supplies theme colours to the
 * preferences.
 */
#include "KrColorTheme.h"
#include "KrPreferencesHost.h"
#include "KrProductStyle.h"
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

void KrRegisterProductPalette()
{
    KrPreferencesHost::SetThemeColorSource([](int role) {
        // Red takes the lowest byte: red 0x11, green 0x22, blue 0x33 give 0x332211.
        const QColor colour = KrProductStyle::GetQuorelColor(role);
        return OdUInt32(colour.red()) | OdUInt32(colour.green()) << 8 | OdUInt32(colour.blue()) << 16;
    });
}
