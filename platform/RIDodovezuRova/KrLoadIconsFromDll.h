#pragma once
// Icons inside icon resource libraries. Here a library is a Qt binary
// resource file (.rcc); it is registered on its first use and stays
// registered for the rest of the run.
#include "KrString.h"

class QIcon;

class CKrLoadIconsFromDll
{
public:
    // 0 with the icon of the name (a path inside the library) when the
    // library registers and holds a loadable image of that name; 1 with
    // the icon left as it was otherwise.
    static int loadQIcon(const CKrString& resource, const CKrString& name, QIcon& icon);
};
