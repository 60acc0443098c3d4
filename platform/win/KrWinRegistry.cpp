/*
 * Keeps registry keys and values in INI files through QSettings. A RegistryKey holds just its root
 * and path parts; an operation that touches the store opens the root's file anew, enters the key's
 * groups with enter() and works there, and the writing ones sync before they report a change as
 * written. Names are matched ignoring case and then used as the file spells them. Entries that
 * begin with "@@" are bookkeeping: they keep empty keys alive and remember value types, and
 * callers neither see nor write them by name. Operations on a key whose m_valid is false end
 * before a file is opened.
 */
#include "KrWinRegistry.h"
#include "KrIniFile.h"
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace KrWin {
namespace {
// Guards the two file names below, not the files themselves.
QMutex g_mutex;
QString g_machineFile;
QString g_userFile;

QStringList splitPath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Skipping empty parts makes "/SOFTWARE//Velm/" the same key as "SOFTWARE/Velm".
    return p.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The file's names of the default value and of the hidden entry that keeps
// a key without values.
const QString kDefaultValueName = QStringLiteral("@");
const QString kKeyMarker = QStringLiteral("@@");
// The hidden entry that keeps a value's Windows type: this prefix and the
// value's stored name. Every hidden entry begins with the key marker.
const QString kTypePrefix = QStringLiteral("@@type_");

bool isHidden(const QString& storedKey)
{
    // "@" alone is the default value and is not hidden; "@@" and "@@type_Level" are.
    return storedKey.startsWith(kKeyMarker);
}

QString storedName(const QString& valueName)
{
    return valueName.isEmpty() ? kDefaultValueName : valueName;
}

// QSettings group names may not contain '/', and INI keys are stored
// escaped by QSettings itself.
QString findIgnoringCase(const QStringList& names, const QString& wanted)
{
    for (const QString& n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

// Opens the file and enters the groups of the key's parts as they are
// spelled in the file; parts not present yet keep the asked spelling.
// found tells whether every part existed.
void enter(QSettings& s, const QStringList& parts, bool& found)
{
    found = true;
    for (const QString& part : parts) {
        // After the first missing part no lookup is made, since nothing can exist below it. With
        // "Software" in the file, SOFTWARE\Velm enters Software and then Velm as asked, so a write
        // joins the existing group instead of starting a second one that differs in case.
        QString actual = found ? findIgnoringCase(s.childGroups(), part) : QString();
        if (actual.isEmpty()) {
            found = false;
            actual = part;
        }
        s.beginGroup(actual);
    }
}
// The root's file, checked before Qt's reader sees it; null when it is
// damaged and stays in place (the machine's root always does).
std::unique_ptr<QSettings> openRoot(RegistryRoot root)
{
    return OpenIniFile(RegistryFile(root), "registry",
                       root == RegistryRoot::LocalMachine ? IniFileOwner::Machine : IniFileOwner::User);
}
} // namespace

void SetRegistryFiles(const QString& machineFile, const QString& userFile)
{
    QMutexLocker lock(&g_mutex);
    g_machineFile = machineFile;
    g_userFile = userFile;
}

QString RegistryFile(RegistryRoot root)
{
    QMutexLocker lock(&g_mutex);
    if (root == RegistryRoot::LocalMachine) {
        // A name set by SetRegistryFiles wins over the environment variable, and that over the
        // built-in path. The choice is made at the call, so a change takes effect with the next
        // operation.
        if (!g_machineFile.isEmpty())
            return g_machineFile;
        const QString env = qEnvironmentVariable("KR_REGISTRY_MACHINE");
        return env.isEmpty() ? QStringLiteral("/etc/xdg/velmc/registry.ini") : env;
    }
    if (!g_userFile.isEmpty())
        return g_userFile;
    const QString env = qEnvironmentVariable("KR_REGISTRY_USER");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velmc/registry.ini");
}

RegistryKey::RegistryKey(RegistryRoot root, const QString& path)
    : m_valid(root == RegistryRoot::LocalMachine || root == RegistryRoot::CurrentUser), m_root(root),
      m_parts(splitPath(path))
{
}

// The first part names the root and the rest is the key's path. A root that matches no name leaves
// m_root at CurrentUser, so m_valid and not root() tells whether the key has a store.
RegistryKey::RegistryKey(const QString& nativePath)
{
    QStringList parts = splitPath(nativePath);
    const QString root = parts.isEmpty() ? QString() : parts.takeFirst();
    if (root.compare(QLatin1String("HKEY_LOCAL_MACHINE"), Qt::CaseInsensitive) == 0)
        m_root = RegistryRoot::LocalMachine;
    else if (root.compare(QLatin1String("HKEY_CURRENT_USER"), Qt::CaseInsensitive) == 0)
        m_root = RegistryRoot::CurrentUser;
    else {
        // The roots without a store: known, empty, never written.
        m_valid = false;
        if (root.compare(QLatin1String("HKEY_CLASSES_ROOT"), Qt::CaseInsensitive) == 0)
            m_root = RegistryRoot::ClassesRoot;
        else if (root.compare(QLatin1String("HKEY_USERS"), Qt::CaseInsensitive) == 0)
            m_root = RegistryRoot::Users;
        else if (root.compare(QLatin1String("HKEY_CURRENT_CONFIG"), Qt::CaseInsensitive) == 0)
            m_root = RegistryRoot::CurrentConfig;
    }
    m_parts = parts;
}

bool RegistryKey::exists() const
{
    if (!m_valid)
        return false;
    const auto file = openRoot(m_root);
    if (!file)
        return {};
    QSettings& s = *file;
    bool found = false;
    enter(s, m_parts, found);
    // The hidden marker counts among childKeys, so a key made by create() exists with no value,
    // and a key with only subkeys exists too.
    return found && (!s.childKeys().isEmpty() || !s.childGroups().isEmpty());
}

QVariant RegistryKey::value(const QString& name) const
{
    if (!m_valid)
        return QVariant();
    const auto file = openRoot(m_root);
    if (!file)
        return {};
    QSettings& s = *file;
    bool found = false;
    enter(s, m_parts, found);
    if (!found)
        return QVariant();
    if (isHidden(name))
        return QVariant();
    const QString actual = findIgnoringCase(s.childKeys(), storedName(name));
    return actual.isEmpty() ? QVariant() : s.value(actual);
}

bool RegistryKey::setValue(const QString& name, const QVariant& value) const
{
    if (!m_valid)
        return false;
    QDir().mkpath(QFileInfo(RegistryFile(m_root)).absolutePath());
    const auto file = openRoot(m_root);
    if (!file)
        return {};
    QSettings& s = *file;
    bool found = false;
    enter(s, m_parts, found);
    if (isHidden(name))
        return false;
    const QString actual = findIgnoringCase(s.childKeys(), storedName(name));
    const QString stored = actual.isEmpty() ? storedName(name) : actual;
    s.setValue(stored, value);
    // The old type goes, or typedValue would read the new value by it: text "abc" over an earlier
    // RegDword would come back as 0.
    s.remove(kTypePrefix + stored);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool RegistryKey::setTypedValue(const QString& name, RegistryType type, const QVariant& value) const
{
    // The value is converted to the stored form of its type before any file is opened, so an
    // unsupported type is refused without touching the store.
    QVariant stored;
    switch (type) {
    case RegString:
    case RegExpandString: stored = value.toString(); break;
    case RegDword:
    // qint64 holds the whole unsigned range: 0xFFFFFFFF is stored as 4294967295, not as -1.
    case RegDwordBigEndian: stored = qint64(value.toUInt()); break;
    case RegQword: stored = value.toLongLong(); break;
    case RegMultiString: stored = value.toStringList(); break;
    case RegNone:
    case RegBinary: stored = value.toByteArray(); break;
    default: return false;
    }
    if (!m_valid || isHidden(name))
        return false;
    QDir().mkpath(QFileInfo(RegistryFile(m_root)).absolutePath());
    const auto file = openRoot(m_root);
    if (!file)
        return false;
    QSettings& s = *file;
    bool found = false;
    enter(s, m_parts, found);
    const QString actual = findIgnoringCase(s.childKeys(), storedName(name));
    const QString key = actual.isEmpty() ? storedName(name) : actual;
    s.setValue(key, stored);
    // The type sits beside the value under the same stored spelling, so typedValue finds it: Level
    // as RegDword also writes @@type_Level with 4.
    s.setValue(kTypePrefix + key, int(type));
    s.sync();
    return s.status() == QSettings::NoError;
}

QVariant RegistryKey::typedValue(const QString& name, int* type) const
{
    // Set first, so that the early returns below report -1.
    if (type)
        *type = -1;
    if (!m_valid || isHidden(name))
        return QVariant();
    const auto file = openRoot(m_root);
    if (!file)
        return {};
    QSettings& s = *file;
    bool found = false;
    enter(s, m_parts, found);
    if (!found)
        return QVariant();
    const QString actual = findIgnoringCase(s.childKeys(), storedName(name));
    if (actual.isEmpty())
        return QVariant();
    const QVariant raw = s.value(actual);
    bool typed = false;
    const int kind = s.value(kTypePrefix + actual).toInt(&typed);
    int result = RegString;
    QVariant value;
    if (!typed) {
        // Without a type entry the stored form decides: bytes read as RegBinary, the rest as text,
        // so a number written by setValue comes back as its digits.
        result = raw.type() == QVariant::ByteArray ? RegBinary : RegString;
        value = result == RegBinary ? raw : QVariant(raw.toString());
    } else {
        result = kind;
        switch (kind) {
        case RegDword:
        case RegDwordBigEndian: value = raw.toUInt(); break;
        case RegQword: value = raw.toLongLong(); break;
        case RegMultiString: value = raw.toStringList(); break;
        case RegNone:
        case RegBinary: value = raw.toByteArray(); break;
        // RegString and RegExpandString land here, and so does a number that names no known type;
        // type still reports the number as stored.
        default: value = raw.toString(); break;
        }
    }
    if (type)
        *type = result;
    return value;
}

bool RegistryKey::removeValue(const QString& name) const
{
    if (!m_valid)
        return false;
    const auto file = openRoot(m_root);
    if (!file)
        return {};
    QSettings& s = *file;
    bool found = false;
    enter(s, m_parts, found);
    const QString actual = findIgnoringCase(s.childKeys(), storedName(name));
    if (!found || actual.isEmpty() || isHidden(name))
        return false;
    s.remove(actual);
    // Left behind, the type entry would make an empty key count as filled in the check below.
    s.remove(kTypePrefix + actual);
    // The key above stays, even when nothing else is left in it.
    if (m_parts.size() > 1 && s.childKeys().isEmpty() && s.childGroups().isEmpty())
        s.setValue(kKeyMarker, QString());
    s.sync();
    return s.status() == QSettings::NoError;
}

QStringList RegistryKey::valueNames() const
{
    if (!m_valid)
        return {};
    const auto file = openRoot(m_root);
    if (!file)
        return {};
    QSettings& s = *file;
    bool found = false;
    enter(s, m_parts, found);
    QStringList names;
    if (found)
        for (const QString& name : s.childKeys())
            if (!isHidden(name))
                names << (name == kDefaultValueName ? QString() : name);
    return names;
}

bool RegistryKey::create() const
{
    if (!m_valid)
        return false;
    QDir().mkpath(QFileInfo(RegistryFile(m_root)).absolutePath());
    const auto file = openRoot(m_root);
    if (!file)
        return false;
    QSettings& s = *file;
    bool found = false;
    enter(s, m_parts, found);
    // A key that already has anything in it needs no marker. The keys above need none either: they
    // exist through the group written below them.
    if (found && (!s.childKeys().isEmpty() || !s.childGroups().isEmpty()))
        return true;
    s.setValue(kKeyMarker, QString());
    s.sync();
    return s.status() == QSettings::NoError;
}

bool RegistryKey::remove() const
{
    if (!m_valid || m_parts.isEmpty())
        return false;
    const auto file = openRoot(m_root);
    if (!file)
        return false;
    QSettings& s = *file;
    bool found = false;
    // The parent is entered, not the key, since the last part is itself what gets removed. A
    // parent that is missing means the key is gone already.
    enter(s, m_parts.mid(0, m_parts.size() - 1), found);
    if (!found)
        return true;
    const QString actual = findIgnoringCase(s.childGroups(), m_parts.last());
    if (actual.isEmpty())
        return true;
    s.remove(actual);
    // The key above stays, even when nothing else is left in it.
    if (m_parts.size() > 1 && s.childKeys().isEmpty() && s.childGroups().isEmpty())
        s.setValue(kKeyMarker, QString());
    s.sync();
    return s.status() == QSettings::NoError;
}

QStringList RegistryKey::subKeyNames() const
{
    if (!m_valid)
        return {};
    const auto file = openRoot(m_root);
    if (!file)
        return {};
    QSettings& s = *file;
    bool found = false;
    enter(s, m_parts, found);
    return found ? s.childGroups() : QStringList();
}

RegistryKey RegistryKey::subKey(const QString& name) const
{
    RegistryKey k = *this;
    // The name may hold several parts: "A\B" goes two levels down, and an empty name gives the
    // same key again. Nothing is opened, so the key need not exist.
    k.m_parts << splitPath(name);
    return k;
}

} // namespace KrWin
