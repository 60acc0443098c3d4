#pragma once
// The one way into a stored INI file (QSettings' INI format, which is also
// the native settings format on Linux). Qt's reader trusts the file: a value
// in its variant notation can declare a container of hundreds of millions of
// items, and the reader then throws std::bad_alloc from deep inside Qt the
// first time a key is read. So every INI file is first read once here, in a
// trial that catches what the reader throws. A file of the user that fails
// the trial is renamed aside as "<file>.damaged" (the damaged copy
// replaced) and the damage is reported. What the file held before the
// damage (its longest run of whole lines from the start that reads
// cleanly) is written back in its place, with the file's permissions, and
// used; a file with nothing readable before the damage leaves the caller
// with its defaults.
//
// Machine-wide files (the machine's registry root, the system's settings)
// are not the program's to move or write: a damaged one is left in place,
// reported, and ignored as if it were not there.
//
// A file that passed is remembered by its size and modification time, so a
// file read many times (the registry) is tried once until it changes; so is
// a damaged file left in place, which is reported once until it changes.
#include <QSettings>
#include <QString>
#include <functional>
#include <memory>

namespace KrWin {

enum class IniFileState
{
    Missing,       // no file: the caller's defaults apply
    Sound,         // read whole in the trial
    KeptAside,     // damaged; renamed (or copied and removed) to "<file>.damaged",
                   // and what came before the damage (if anything) in its place
    DamagedInPlace // damaged and not moved (a machine-wide file, or one that
                   // could not be moved): do not read or write it
};

// Whose file it is: the user's own, which a damage moves aside, or the
// machine's, which stays where it is.
enum class IniFileOwner
{
    User,
    Machine
};

// Tries the file; see the header comment. `reader` names the caller in the
// report ("cookie jar", "registry", ...).
IniFileState CheckIniFile(const QString& path, const char* reader, IniFileOwner owner = IniFileOwner::User);

// Keeps a file of the user aside that its reader found damaged by its own
// rules (a value that does not hold what it must), and reports it like
// CheckIniFile. `partialUsed`: the reader goes on with what it read before
// the damage (it writes that back itself), rather than its defaults.
IniFileState KeepIniFileAside(const QString& path, const QString& reason, const char* reader,
                              bool partialUsed = false);

// True when Qt's INI reader reads every key and value of the bytes without
// throwing or reporting a format error; `reason` says why not. Works on a
// private temporary copy: nothing of the caller's is touched. For tests and
// the fuzz driver.
bool IsIniDataReadable(const QByteArray& data, QString* reason = nullptr);

// The longest run of whole lines from the start of the bytes that Qt's INI
// reader reads cleanly (empty when not even one key does): what a damaged
// file held before its damage.
QByteArray ReadableIniPrefix(const QByteArray& data);

// A QSettings object on the checked file in INI format; null when the file
// is damaged in place (nothing may be read from or written to it then).
std::unique_ptr<QSettings> OpenIniFile(const QString& path, const char* reader,
                                       IniFileOwner owner = IniFileOwner::User);

// The application's native settings (organisation, application, scope) with
// every file QSettings reads for them checked first: the application's and
// the organisation's files of the scope and, for the user scope, the
// system's (the system's files are machine-wide). A damaged system file
// switches the fallbacks off; null when the first file itself is damaged in
// place.
std::unique_ptr<QSettings> OpenNativeSettings(QSettings::Scope scope, const QString& organization,
                                              const QString& application, const char* reader);
// The same for the organisation and application names of the process.
std::unique_ptr<QSettings> OpenNativeSettings(const char* reader);

// Where damage reports go: by default Qt's warning channel. The kernel
// routes them to the system log.
using IniDamageReporter = std::function<void(const QString& message)>;
void SetIniDamageReporter(IniDamageReporter reporter);

} // namespace KrWin
