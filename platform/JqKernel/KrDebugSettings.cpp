#include "KrDebugSettings.h"
#include "KrIniFile.h"
#include "KrInternal.h"
#include "KrUtils.h"
#include <QHash>
#include <QSettings>
#include <QStringList>
#include <mutex>
#include <optional>

namespace {
struct DebugSettings
{
    std::mutex mutex;
    QString loadedFrom;                          // file the values were read from
    QHash<QString, QString> fileValues;          // lower-case names
    QHash<QString, std::optional<QString>> runtime; // set (value) or unset (nullopt) at run time
    QHash<QString, QString> descriptions;
};

DebugSettings& settings()
{
    static DebugSettings s;
    return s;
}

QString key(const CKrString& name) { return name.toLower(); }

// Reads the file at first use, and again when the user data root has moved.
void load(DebugSettings& s)
{
    const QString file = CKrUtils::userDataRoot() + QLatin1String("/debug_settings.ini");
    if (s.loadedFrom == file)
        return;
    s.fileValues = KrInternal::readDebugSettingsFile(file);
    s.loadedFrom = file;
}

QString value(DebugSettings& s, const QString& k)
{
    load(s);
    const auto it = s.runtime.constFind(k);
    if (it != s.runtime.constEnd())
        return it->value_or(QString());
    return s.fileValues.value(k);
}
} // namespace

QHash<QString, QString> KrInternal::readDebugSettingsFile(const QString& path)
{
    QHash<QString, QString> values;
    const auto ini = KrWin::OpenIniFile(path, "debug settings");
    if (!ini)
        return values;
    for (const QString& name : ini->childKeys()) {
        // The INI reader splits values at commas; they are one text here.
        const QVariant v = ini->value(name);
        values.insert(name.toLower(), v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char(','))
                                                                        : v.toString());
    }
    return values;
}

CKrString CKrDebugSettings::Get(const CKrString& name)
{
    DebugSettings& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return value(s, key(name));
}

bool CKrDebugSettings::IsValueSet(const CKrString& name)
{
    DebugSettings& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return !value(s, key(name)).isEmpty();
}

void CKrDebugSettings::Set(const CKrString& name, const CKrString& value)
{
    DebugSettings& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.runtime.insert(key(name), QString(value));
}

void CKrDebugSettings::Unset(const CKrString& name)
{
    DebugSettings& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.runtime.insert(key(name), std::nullopt);
}

void CKrDebugSettings::SetDescription(const CKrString& name, const CKrString& description)
{
    DebugSettings& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.descriptions.insert(key(name), description);
}

CKrString CKrDebugSettings::GetDescription(const CKrString& name)
{
    DebugSettings& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.descriptions.value(key(name));
}

void CKrDebugSettings::Reload()
{
    DebugSettings& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.runtime.clear();
    s.loadedFrom.clear();
}
