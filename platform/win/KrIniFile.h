#pragma once
// The one way into a stored INI file (QSettings' INI format, which is also
// the native settings format on Linux). Qt's reader trusts the file: a value
// in its variant notation can declare a container of hundreds of millions of
// items, and the reader then throws std::bad_alloc from deep inside Qt the
// first time a key is read. So every INI file is first read once here, in a
// trial that catches what the reader throws. A file that fails the trial is
// renamed aside as "<file>.damaged" (the damaged copy replaced), the damage
// is reported, and the caller goes on with its defaults.
//
// A file that passed is remembered by its size and modification time, so a
// file read many times (the registry) is tried once until it changes.
#include <QSettings>
#include <QString>
#include <functional>
#include <memory>

namespace KrWin {

enum class IniFileState
{
    Missing,       // no file: the caller's defaults apply
    Sound,         // read whole in the trial
    KeptAside,     // damaged; renamed (or copied and removed) to "<file>.damaged"
    DamagedInPlace // damaged and could not be moved: do not read or write it
};

// Tries the file; see the header comment. `reader` names the caller in the
// report ("cookie jar", "registry", ...).
IniFileState CheckIniFile(const QString& path, const char* reader);

// Keeps a file aside that its reader found damaged by its own rules (a
// value that does not hold what it must), and reports it like CheckIniFile.
IniFileState KeepIniFileAside(const QString& path, const QString& reason, const char* reader);

// True when Qt's INI reader reads every key and value of the bytes without
// throwing or reporting a format error; `reason` says why not. Works on a
// private temporary copy: nothing of the caller's is touched. For tests and
// the fuzz driver.
bool IsIniDataReadable(const QByteArray& data, QString* reason = nullptr);

// A QSettings object on the checked file in INI format; null when the file
// is damaged in place (nothing may be read from or written to it then).
std::unique_ptr<QSettings> OpenIniFile(const QString& path, const char* reader);

// The application's native settings (organisation, application, scope) with
// every file QSettings reads for them checked first: the application's and
// the organisation's files of the scope and, for the user scope, the
// system's. A damaged system file that cannot be moved switches the
// fallbacks off; null when the first file itself is damaged in place.
std::unique_ptr<QSettings> OpenNativeSettings(QSettings::Scope scope, const QString& organization,
                                              const QString& application, const char* reader);
// The same for the organisation and application names of the process.
std::unique_ptr<QSettings> OpenNativeSettings(const char* reader);

// Where damage reports go: by default Qt's warning channel. The kernel
// routes them to the system log.
using IniDamageReporter = std::function<void(const QString& message)>;
void SetIniDamageReporter(IniDamageReporter reporter);

} // namespace KrWin
