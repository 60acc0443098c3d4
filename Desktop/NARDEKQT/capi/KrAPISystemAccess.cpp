/*
 * Gives the C interface one way to the profiles, the host services, the file search and the user's
 * data folder, and copies private-profile text into callers' buffers. The profile and host getters
 * start from the global system services and answer null when a link on the way is missing. Nothing
 * is cached here, so every call asks the services again. The two copying functions differ only in
 * character width.
 */
#include "KrAPISystemAccess.h"
#include "KrHostAppServices.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include <QDir>
#include <QFileInfo>

namespace KrAPISystem {

namespace {
CKrProfileManager* profileManager()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    // The getter returns a reference and cannot answer null, so an OdError from it is turned into
    // null here.
    try {
        return &services->GetProfileManager();
    } catch (const OdError&) {
        return nullptr;
    }
}
} // namespace

CKrProfile* CurrentProfile()
{
    CKrProfileManager* manager = profileManager();
    return manager ? manager->GetCurrentProfile() : nullptr;
}

CKrProfile* FixedProfile()
{
    CKrProfileManager* manager = profileManager();
    return manager ? manager->GetFixedProfile() : nullptr;
}

CKrHostAppServices* HostServices()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

QString FindFile(const QString& name)
{
    if (name.isEmpty())
        return QString();
    QString found;
    if (CKrHostAppServices* host = HostServices())
        found = QString(host->findFile(OdString(name)));
    // The bare name is tried only after the host's search gave nothing.
    if (found.isEmpty() && QFileInfo::exists(name))
        found = QFileInfo(name).absoluteFilePath();
    return QDir::toNativeSeparators(found);
}

} // namespace KrAPISystem

#include "KrAPIRecords.h"
#include "KrPathMacros.h"
#include <algorithm>
#include <cstring>
#include <string>

namespace KrAPISystem {

QString UserDataFolder()
{
    const QString folder = QString(GetKrUserDataPath(0, true, false));
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void CopyProfileRead(const KrWin::ProfileRead& read, wchar_t* buffer, int size)
{
    if (!buffer || size < 1)
        return;
    const std::wstring text = read.text.toStdWString();
    // The size includes the terminating zero: with size 4, "ABCDE" is copied as "ABC" and a zero.
    const std::size_t count = std::min(text.size(), std::size_t(size - 1));
    std::copy(text.begin(), text.begin() + std::ptrdiff_t(count), buffer);
    buffer[count] = L'\0';
}

void CopyProfileRead(const KrWin::ProfileRead& read, char* buffer, int size)
{
    if (!buffer || size < 1)
        return;
    const QByteArray bytes = KrAPINarrow(read.text);
    const int count = std::min(bytes.size(), size - 1);
    std::memcpy(buffer, bytes.constData(), std::size_t(count));
    buffer[count] = '\0';
}

} // namespace KrAPISystem
