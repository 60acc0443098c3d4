#pragma once
// The machine-wide settings store: the settings of the program that hold
// for every user and every profile of the machine (the key group
// "security" among them). On Windows the local machine's branch of the
// registry; here the system-scope settings of the organisation and program
// names of the kernel resources (an INI file below the first XDG system
// configuration folder, "/etc/xdg/<organisation>/<program>.conf"), which an
// unprivileged user can read but not write.
//
// A write opens the store, writes and closes it before the call returns. A
// read answers from the values the store's files held when they were last
// read, and reads them again once a file has changed (its size, times or
// inode differ, or it came or went) or this process wrote: another
// process's change is seen at the next read. A file changed less than a
// second ago is read at every read, as its stamp could miss a second change
// within the same tick of the file system's clock.
//
// The security settings decide which code the program loads. They are
// changed only inside a CKrSecuritySettingsChange scope, which the options
// dialog or an explicit user command opens after the user confirmed the
// change; every change made in such a scope is written to the system log.
#include "KrString.h"
#include <QVariant>
#include <optional>

namespace KrMachineSettings {

// The stored value of the key ("group/name"); nothing when it is absent or
// the store cannot be read.
std::optional<QVariant> Read(const QString& key);

// Writes the key and makes sure that it reached the store: false when the
// store cannot be written (no rights, a damaged file, a full disk); the
// store then keeps its former value.
bool Write(const QString& key, const QVariant& value);

// For tests: the store becomes "<folder>/<organisation>/<program>.conf" in
// INI format; an empty folder brings the system scope back.
void SetFolderForTests(const QString& folder);

} // namespace KrMachineSettings

// Opens the right to change the security settings for the current thread,
// for the life of the object. `origin` names who asks ("OPTIONS dialog",
// "SECURITYOPTIONS command") and goes into the log with each change.
// Scopes nest; the innermost origin is logged.
class CKrSecuritySettingsChange
{
public:
    explicit CKrSecuritySettingsChange(const CKrString& origin);
    ~CKrSecuritySettingsChange();
    CKrSecuritySettingsChange(const CKrSecuritySettingsChange&) = delete;
    CKrSecuritySettingsChange& operator=(const CKrSecuritySettingsChange&) = delete;

    // Whether a scope is open on this thread, and its origin (empty without).
    static bool IsOpen();
    static CKrString Origin();

    // Writes one record of a change (or a refused change) of a security
    // setting to the system log: variable, new value, origin, outcome.
    static void Log(const CKrString& variable, const CKrString& value, const CKrString& outcome);

private:
    CKrString m_previous;
    bool m_wasOpen;
};
