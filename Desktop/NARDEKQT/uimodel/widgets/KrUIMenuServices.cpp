/*
 * Answers the live menus' two lookups afresh at each call, from the system services and the main
 * window's state. Nothing is cached here, so a menu built later sees the profile and docks of that
 * moment.
 */
#include "KrUIMenuServices.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrVariableSources.h"
#include <QDockWidget>

CKrRecentFiles* KrUIRecentFiles()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    CKrProfileManager& profiles = services->GetProfileManager();
    // The order is the precedence: the fixed profile is asked only when the current one is null or
    // has no list.
    for (CKrProfile* profile : {profiles.GetCurrentProfile(), profiles.GetFixedProfile()})
        if (CKrRecentFiles* files = profile ? profile->GetRecentFiles() : nullptr)
            return files;
    return nullptr;
}

QDockWidget* KrUIFindPalette(const CKrString& paletteName)
{
    CKrMainWindowState* window = GetKrMainWindowState();
    if (!window)
        return nullptr;
    for (CKrDockWidget* dock : window->GetDockWidgets())
        if (dock && dock->GetName().compare(paletteName, Qt::CaseInsensitive) == 0)
            return qobject_cast<QDockWidget*>(dock->GetDockWidget());
    return nullptr;
}
