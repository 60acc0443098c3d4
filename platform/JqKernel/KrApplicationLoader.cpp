/*
 * Chooses the loader anew at each call, so loads made while no application is registered go
 * straight to KrWin.
 */
#include "KrApplication.h"
#include "KrWinLibrary.h"

void* KrLoadLibrary(const QString& path)
{
    if (CKrApplication* application = GetKrApplication())
        return application->LoadLibrary(path);
    return KrWin::LoadLibraryW(path);
}
