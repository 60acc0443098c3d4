#include "KrMachineSettings.h"
#include "KrIniFile.h"
#include "KrInternal.h"
#include "KrResources.h"
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <memory>
#include <mutex>

namespace {
std::mutex& folderMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& testFolder()
{
    static QString folder;
    return folder;
}

const char* const kReader = "machine-wide settings";

std::unique_ptr<QSettings> openStore()
{
    const CKrResources& resources = KrResourcesOrDefault();
    const QString organisation = resources.appManufacturer();
    const QString program = resources.appProgramNamePretty();
    QString folder;
    {
        std::lock_guard<std::mutex> lock(folderMutex());
        folder = testFolder();
    }
    if (!folder.isEmpty()) {
        const QString file = folder + QLatin1Char('/') + organisation + QLatin1Char('/') + program +
                             QStringLiteral(".conf");
        QDir().mkpath(QFileInfo(file).path());
        return KrWin::OpenIniFile(file, kReader, KrWin::IniFileOwner::Machine);
    }
    return KrWin::OpenNativeSettings(QSettings::SystemScope, organisation, program, kReader);
}

struct ChangeScope
{
    bool open = false;
    CKrString origin;
};

ChangeScope& threadScope()
{
    thread_local ChangeScope scope;
    return scope;
}
} // namespace

namespace KrMachineSettings {

std::optional<QVariant> Read(const QString& key)
{
    const std::unique_ptr<QSettings> store = openStore();
    if (!store || !store->contains(key))
        return std::nullopt;
    return store->value(key);
}

bool Write(const QString& key, const QVariant& value)
{
    const std::unique_ptr<QSettings> store = openStore();
    if (!store || !store->isWritable())
        return false;
    store->setValue(key, value);
    store->sync();
    return store->status() == QSettings::NoError;
}

void SetFolderForTests(const QString& folder)
{
    std::lock_guard<std::mutex> lock(folderMutex());
    testFolder() = folder;
}

} // namespace KrMachineSettings

CKrSecuritySettingsChange::CKrSecuritySettingsChange(const CKrString& origin)
    : m_previous(threadScope().origin), m_wasOpen(threadScope().open)
{
    threadScope().open = true;
    threadScope().origin = origin;
}

CKrSecuritySettingsChange::~CKrSecuritySettingsChange()
{
    threadScope().open = m_wasOpen;
    threadScope().origin = m_previous;
}

bool CKrSecuritySettingsChange::IsOpen()
{
    return threadScope().open;
}

CKrString CKrSecuritySettingsChange::Origin()
{
    return threadScope().open ? threadScope().origin : CKrString();
}

void CKrSecuritySettingsChange::Log(const CKrString& variable, const CKrString& value, const CKrString& outcome)
{
    const CKrString origin = IsOpen() ? Origin() : CKrString(QStringLiteral("no explicit change"));
    KR_SYSTEM_LOG("CKrSecuritySettingsChange",
                  CKrString(QStringLiteral("Security setting %1 set to \"%2\" by %3: %4"))
                      .arg(variable, value, origin, outcome));
}
