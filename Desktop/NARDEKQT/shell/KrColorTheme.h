#pragma once
// The user-interface colour theme number (0 and 1 light, 2 and above dark)
// as the system services hold it: 0 without services, and setting it
// without services changes nothing.
int KrGetColorTheme();
void KrSetColorTheme(int theme);

// Makes the kernel's product palette the source of the theme colours that
// the preferences read (KrPreferencesHost::ThemeColor).
void KrRegisterProductPalette();
