#include "KrWinRegistry.h"
#include "KrIniFile.h"
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace KrWin {
namespace {
QMutex g_mutex;
QString g_machineFile;
QString g_userFile;

QStringList splitPath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return p.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The file's names of the default value and of the hidden entry that keeps
// a key without values.
const QString kDefaultValueName = QStringLiteral("@");
const QString kKeyMarker = QStringLiteral("@@");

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

RegistryKey::RegistryKey(RegistryRoot root, const QString& path) : m_root(root), m_parts(splitPath(path)) {}

RegistryKey::RegistryKey(const QString& nativePath)
{
    QStringList parts = splitPath(nativePath);
    const QString root = parts.isEmpty() ? QString() : parts.takeFirst();
    if (root.compare(QLatin1String("HKEY_LOCAL_MACHINE"), Qt::CaseInsensitive) == 0)
        m_root = RegistryRoot::LocalMachine;
    else if (root.compare(QLatin1String("HKEY_CURRENT_USER"), Qt::CaseInsensitive) == 0)
        m_root = RegistryRoot::CurrentUser;
    else
        m_valid = false;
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
    if (name == kKeyMarker)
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
    const QString actual = findIgnoringCase(s.childKeys(), storedName(name));
    s.setValue(actual.isEmpty() ? storedName(name) : actual, value);
    s.sync();
    return s.status() == QSettings::NoError;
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
    if (!found || actual.isEmpty() || name == kKeyMarker)
        return false;
    s.remove(actual);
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
            if (name != kKeyMarker)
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
    k.m_parts << splitPath(name);
    return k;
}

} // namespace KrWin
