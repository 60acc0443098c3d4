// The C interface's operations on the application's ini file: the
// application name with ".ini" in the "Support" folder of the per-user data
// folder, read and written with the private-profile functions. Neither the
// folder nor "Support" is made; without the per-user folder every operation
// fails (the integer read gives its default).
#include "KrAPIRecords.h"
#include "KrAPISystemAccess.h"
#include "KrHvtWrapper.h"
#include "KrResources.h"
#include <QCoreApplication>
#include <QDir>

namespace krapiiniops_detail {

QString IniFile()
{
    const QString folder = KrAPISystem::UserDataFolder();
    if (folder.isEmpty())
        return QString();
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QString(KrResourcesOrDefault().appProgramName());
    return QDir(folder).filePath(QStringLiteral("Support/") + name + QStringLiteral(".ini"));
}

// A missing wide string stays missing (a listing, a removal); a narrow one
// arrives as an empty one.
// (An empty text must not read as a missing one: never null.)
QString IniNonNull(const QString& text) { return text.isNull() ? QString(QLatin1String("")) : text; }
QString IniArg(const wchar_t* text) { return text ? IniNonNull(KrAPIText(text)) : QString(); }
QString IniNarrowArg(const char* text) { return IniNonNull(KrAPIText(text)); }
std::wstring IniWide(const char* text) { return KrAPIText(text).toStdWString(); }

} // namespace krapiiniops_detail

using namespace krapiiniops_detail;

int CKrAPIImpl::GetIniStringA(const char* section, const char* key, const char* defaultValue, char* buffer, int size)
{
    ResetErrno();
    const QString file = IniFile();
    if (file.isEmpty() || !buffer || size < 1)
        return -5001;
    const KrWin::ProfileRead read =
        KrWin::GetProfileString(IniNarrowArg(section), IniNarrowArg(key), IniNarrowArg(defaultValue), size, file);
    KrAPISystem::CopyProfileRead(read, buffer, size);
    return read.count > 0 ? 5100 : -5001;
}

int CKrAPIImpl::GetIniStringW(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, wchar_t* buffer,
                              int size)
{
    ResetErrno();
    const QString file = IniFile();
    if (file.isEmpty() || !buffer || size < 1)
        return -5001;
    const KrWin::ProfileRead read = KrWin::GetProfileString(IniArg(section), IniArg(key), IniArg(defaultValue), size, file);
    KrAPISystem::CopyProfileRead(read, buffer, size);
    return read.count > 0 ? 5100 : -5001;
}

int CKrAPIImpl::GetIniIntA(const char* section, const char* key, int defaultValue)
{
    return GetIniIntW(IniWide(section).c_str(), IniWide(key).c_str(), defaultValue);
}

int CKrAPIImpl::GetIniIntW(const wchar_t* section, const wchar_t* key, int defaultValue)
{
    ResetErrno();
    const QString file = IniFile();
    if (file.isEmpty())
        return defaultValue;
    return KrWin::GetProfileInt(IniArg(section), IniArg(key), defaultValue, file);
}

int CKrAPIImpl::WriteIniStringA(const char* section, const char* key, const char* value)
{
    return WriteIniStringW(IniWide(section).c_str(), IniWide(key).c_str(), IniWide(value).c_str());
}

int CKrAPIImpl::WriteIniStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value)
{
    ResetErrno();
    const QString file = IniFile();
    if (file.isEmpty())
        return -5001;
    return KrWin::WriteProfileString(IniArg(section), IniArg(key), IniArg(value), file) ? 5100 : -5001;
}

int CKrAPIImpl::WriteIniIntA(const char* section, const char* key, int value)
{
    return WriteIniIntW(IniWide(section).c_str(), IniWide(key).c_str(), value);
}

int CKrAPIImpl::WriteIniIntW(const wchar_t* section, const wchar_t* key, int value)
{
    const std::wstring text = QString::number(value).toStdWString();
    return WriteIniStringW(section, key, text.c_str());
}
