#pragma once
// What the C interface's environment, file and configuration operations
// reach of the rest of the program: the profiles, the host application
// services and their file search. Each answers null or empty when the
// program has not made it (services without a profile manager, no host
// application services).
#include <QString>

class CKrHostAppServices;
class CKrProfile;

namespace KrAPISystem {
CKrProfile* CurrentProfile();
CKrProfile* FixedProfile();
CKrHostAppServices* HostServices();
// The host services' search for a file (no drawing, default hint) in
// native separators; without host services, the name itself when it
// exists. Empty when not found.
QString FindFile(const QString& name);
} // namespace KrAPISystem

#include "KrPrivateProfile.h"

namespace KrAPISystem {
// The versioned per-user data folder (not made); empty when it is missing.
QString UserDataFolder();
// Copies what a private-profile read delivers (zeros of a listing
// included) into a caller's buffer of `size` characters with its
// terminating zero; the read was made for that size, so it fits.
void CopyProfileRead(const KrWin::ProfileRead& read, wchar_t* buffer, int size);
void CopyProfileRead(const KrWin::ProfileRead& read, char* buffer, int size);
} // namespace KrAPISystem
