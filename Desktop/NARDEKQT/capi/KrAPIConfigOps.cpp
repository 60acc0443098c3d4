// The C interface's configuration values: "APPDATA/<section…>/<key>" names
// kept as strings in "APPDATA.INI" in the per-user data folder (never in
// the program's folder), in the section named by everything before the
// last slash, literally.
#include "KrAPIRecords.h"
#include "KrAPISystemAccess.h"
#include "KrHvtWrapper.h"
#include <QDir>
#include <string>

namespace krapiconfigops_detail {

// Splits a value name into section and key; false for a name without the
// prefix (compared ignoring case), without a key after its last slash, or
// with a section or key longer than 255 characters.
bool SplitName(const QString& name, QString* section, QString* key)
{
    if (!name.startsWith(QLatin1String("APPDATA/"), Qt::CaseInsensitive))
        return false;
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    *section = name.left(slash);
    *key = name.mid(slash + 1);
    return !key->isEmpty() && section->size() <= 255 && key->size() <= 255;
}

QString ConfigFile()
{
    const QString folder = KrAPISystem::UserDataFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("APPDATA.INI"));
}

} // namespace krapiconfigops_detail

using namespace krapiconfigops_detail;

int CKrAPIImpl::GetCfgA(const char* name, char* buffer, int size)
{
    ResetErrno();
    if (!buffer || size < 1)
        return -5001;
    std::wstring wide(std::size_t(size) + 1, L'\0');
    const int result = GetCfgW(KrAPIText(name).toStdWString().c_str(), &wide[0], size);
    // The caller's buffer is written in every case (empty after a failure).
    KrAPICopyToBuffer(result == 5100 ? KrAPIText(wide.c_str()) : QString(), buffer, size);
    return result;
}

int CKrAPIImpl::GetCfgW(const wchar_t* name, wchar_t* buffer, int size)
{
    ResetErrno();
    QString section;
    QString key;
    if (!name || !SplitName(KrAPIText(name), &section, &key))
        return -5001;
    const QString file = ConfigFile();
    if (file.isEmpty() || !buffer || size < 1)
        return -5001;
    const KrWin::ProfileRead read = KrWin::GetProfileString(section, key, QStringLiteral(""), size, file);
    KrAPISystem::CopyProfileRead(read, buffer, size);
    return read.count > 0 ? 5100 : -5001;
}

int CKrAPIImpl::SetCfgA(const char* name, const char* value)
{
    return SetCfgW(KrAPIText(name).toStdWString().c_str(), KrAPIText(value).toStdWString().c_str());
}

int CKrAPIImpl::SetCfgW(const wchar_t* name, const wchar_t* value)
{
    ResetErrno();
    QString section;
    QString key;
    if (!name || !SplitName(KrAPIText(name), &section, &key))
        return -5001;
    const QString file = ConfigFile();
    if (file.isEmpty())
        return -5001;
    // A missing value removes the key; an empty one is written.
    QString text;
    if (value) {
        text = KrAPIText(value);
        if (text.isNull())
            text = QLatin1String("");
    }
    return KrWin::WriteProfileString(section, key, text, file) ? 5100 : -5001;
}
