/*
 * Answers developer settings from two layers: values set or unset at run time, and below them the
 * values of an INI file read on demand. All state sits in one process-wide object behind one
 * mutex, and names are lowered before they are used as keys. Setting or unsetting a value first
 * changes the run-time layer under the lock, then releases it and tells the reactors watching that
 * name.
 */
#include "KrDebugSettings.h"
#include "KrIniFile.h"
#include "KrInternal.h"
#include "KrUtils.h"
#include <QHash>
#include <QPair>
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
    // An entry holding nullopt differs from no entry: it hides the file's value, while a missing
    // entry lets that value through.
    QHash<QString, std::optional<QString>> runtime; // set (value) or unset (nullopt) at run time
    QHash<QString, QString> descriptions;
    QList<QPair<QString, CKrDebugSettings::IReactor*>> reactors;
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
    // The caller must hold the mutex. The path is recorded even if the file gave no values, so it
    // is not tried again until the path changes or Reload clears it.
    const QString file = CKrUtils::userDataRoot() + QLatin1String("/debug_settings.ini");
    if (s.loadedFrom == file)
        return;
    s.fileValues = KrInternal::readDebugSettingsFile(file);
    s.loadedFrom = file;
}

QString value(DebugSettings& s, const QString& k)
{
    load(s);
    // The run-time layer wins. With "foo=1" in the file, Unset("Foo") stores nullopt under "foo",
    // and Get then gives an empty text instead of "1".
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
        // A line "x=a,b" arrives as the list "a", "b" and is joined back to "a,b".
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

namespace {
// Tells the reactors of the name, outside the lock (they may read settings).
void notifyDebugReactors(DebugSettings& s, const QString& k, const QString& text)
{
    // The matching reactors are copied under the lock, so a callback may add or remove reactors
    // without disturbing the loop below.
    QList<CKrDebugSettings::IReactor*> targets;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const auto& entry : s.reactors)
            if (entry.first == k)
                targets << entry.second;
    }
    static const QStringList onTexts = {"1", "true", "on", "yes", "enabled"};
    // Blanks around the text do not count, so " Yes " is on; the empty text passed by Unset is
    // off.
    const bool on = onTexts.contains(text.trimmed().toLower());
    for (CKrDebugSettings::IReactor* reactor : targets) {
        bool present = false;
        {
            // A reactor may have gone while an earlier one was told.
            std::lock_guard<std::mutex> lock(s.mutex);
            for (const auto& entry : s.reactors)
                present = present || (entry.first == k && entry.second == reactor);
        }
        if (present)
            reactor->OnDebugSettingChanged(CKrString(k), on);
    }
}
} // namespace

void CKrDebugSettings::Set(const CKrString& name, const CKrString& value)
{
    DebugSettings& s = settings();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The lock must end with this block, since notifyDebugReactors locks the same
        // non-recursive mutex again.
        s.runtime.insert(key(name), QString(value));
    }
    notifyDebugReactors(s, key(name), QString(value));
}

void CKrDebugSettings::Unset(const CKrString& name)
{
    DebugSettings& s = settings();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Stored even when the name was never set, so that a value from the file is hidden too.
        s.runtime.insert(key(name), std::nullopt);
    }
    notifyDebugReactors(s, key(name), QString());
}

void CKrDebugSettings::AddReactor(const CKrString& name, IReactor* reactor)
{
    DebugSettings& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    const QPair<QString, IReactor*> entry(key(name), reactor);
    // The list holds bare pointers and does not own them, so a reactor has to be removed before it
    // is destroyed.
    if (reactor && !s.reactors.contains(entry))
        s.reactors << entry;
}

void CKrDebugSettings::RemoveReactor(IReactor* reactor)
{
    DebugSettings& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Runs backwards because removeAt shifts the later entries down; a reactor may be listed under
    // several names.
    for (int i = s.reactors.size() - 1; i >= 0; --i)
        if (s.reactors.at(i).second == reactor)
            s.reactors.removeAt(i);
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
    // Descriptions and reactors are kept, and no reactor is told of the values dropped here.
    s.runtime.clear();
    // An empty path never equals the one built in load, so the next lookup that gets there reads
    // the file again.
    s.loadedFrom.clear();
}
