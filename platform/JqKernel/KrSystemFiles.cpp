/*
 * Looks the folder up afresh on each call, going from the services to the profile to its files; a
 * null on the way gives an empty text.
 */
#include "KrSystemFiles.h"
#include "KrProfileManager.h"
#include "KrSystemServices.h"
#include "OdError.h"

QString KrCurrentProfileTempPath()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return QString();
    // An OdError from the later calls ends in the empty text too.
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
        return files ? QString(files->GetTempPath()) : QString();
    } catch (const OdError&) {
        // Services without a profile manager.
    }
    return QString();
}
