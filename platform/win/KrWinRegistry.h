#pragma once
// Linux form of the Windows registry: two INI files, one for the machine
// root (HKEY_LOCAL_MACHINE) and one for the user root (HKEY_CURRENT_USER).
// The other roots (HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG) are
// known by name but hold nothing and take no writes.
// Key and value names are found ignoring case, as the registry does, and
// keep the case they were written with. The default value of a key is the
// value of the empty name (kept as "@" in the file, as .reg files write
// it); a key without values keeps a hidden entry so that it exists.
//
// Never hand "HKEY_…" paths to QSettings' native format here: on Linux it
// would write INI files into the working folder.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace KrWin {

enum class RegistryRoot { LocalMachine, CurrentUser, ClassesRoot, Users, CurrentConfig };

// The Windows value types that a value keeps with it.
enum RegistryType
{
    RegNone = 0,
    RegString = 1,
    RegExpandString = 2,
    RegBinary = 3,
    RegDword = 4,
    RegDwordBigEndian = 5,
    RegMultiString = 7,
    RegQword = 11,
};

// Files behind the roots. Defaults: $KR_REGISTRY_MACHINE or
// /etc/xdg/velmc/registry.ini, and $KR_REGISTRY_USER or
// <config folder>/velmc/registry.ini. Empty arguments restore the defaults.
void SetRegistryFiles(const QString& machineFile, const QString& userFile);
QString RegistryFile(RegistryRoot root);

// A key below a root, e.g. RegistryKey(LocalMachine, "SOFTWARE\\Velm\\CrashHandling").
class RegistryKey
{
public:
    RegistryKey(RegistryRoot root, const QString& path);
    // A full native path: "HKEY_LOCAL_MACHINE\\SOFTWARE\\…" or
    // "HKEY_CURRENT_USER\\…" (the other roots' names give keys that never
    // exist); any other root gives a key that never exists.
    explicit RegistryKey(const QString& nativePath);

    RegistryRoot root() const { return m_root; }

    bool exists() const;
    // The value, or an invalid QVariant when absent.
    QVariant value(const QString& name) const;
    QString stringValue(const QString& name) const { return value(name).toString(); }
    // Writes a value, creating the key; false when the file cannot be written.
    bool setValue(const QString& name, const QVariant& value) const;
    bool removeValue(const QString& name) const;
    // The same with the value's Windows type: a string (1, 2), a 32-bit
    // integer (4, 5, read back as its number), a 64-bit integer (11), a
    // string list (7) or bytes (0, 3); other types are refused. A value
    // written without a type reads as 1 (text) or 3 (bytes).
    bool setTypedValue(const QString& name, RegistryType type, const QVariant& value) const;
    // The value in the form above and its type; an invalid QVariant (type
    // -1) when absent.
    QVariant typedValue(const QString& name, int* type) const;
    // Makes the key (and the keys above it) exist, with no value of its
    // own; false when the file cannot be written.
    bool create() const;
    // Removes the key with its values and every subkey; true when the key
    // is gone afterwards (also when it never existed), false when the file
    // cannot be written.
    bool remove() const;
    // The names of the values (the default value as an empty name).
    QStringList valueNames() const;
    QStringList subKeyNames() const;
    RegistryKey subKey(const QString& name) const;

private:
    bool m_valid = true;
    RegistryRoot m_root = RegistryRoot::CurrentUser;
    QStringList m_parts;
};

} // namespace KrWin
