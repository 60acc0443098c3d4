// The C interface's environment names. Three sources answer a get, in this
// order: the built-in names (the current profile's file locations and
// System preferences, MAXHATCHDENSITY, the program folder), the process
// environment, and the stored system environment (the fixed profile's
// settings group "system_environment"), which keeps names set through the
// interface from one run to the next. A get can instead read an ini file.
//
// Names beginning with "LD_" are never set: they would change how every
// program started from here, in this run and the next, is linked.
#include "KrAPIRecords.h"
#include "KrAPISystemAccess.h"
#include "KrHostAppServices.h"
#include "KrHvtWrapper.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrSettings.h"
#include "KrSystemFiles.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <string>

namespace krapienvironmentops_detail {

const char* const kStoredGroup = "system_environment";
// The longest built-in value that the size-less lookup hands out: the
// buffer its callers have always been told to hold.
const int kLookupBufferSize = 26000;

enum class EnvironmentBuiltin
{
    None, ProgramFolder, Drivers, Fonts, MenuFolder, Support, Temp, Help, Drawings, AliasFile,
    HistoryLines, MaxArray, NotifyTime, MaxHatch, SmartNewTemplate
};

// The built-in name, matched ignoring case but "QnewTemplate" exactly; the
// narrow form knows the first twelve only.
EnvironmentBuiltin EnvironmentLookup(const QString& name, bool narrow)
{
    static const struct
    {
        const char* suffix;
        EnvironmentBuiltin kind;
    } config[] = {
        {"SYS", EnvironmentBuiltin::ProgramFolder}, {"CFG", EnvironmentBuiltin::Drivers}, {"DEV", EnvironmentBuiltin::ProgramFolder},
        {"FONT", EnvironmentBuiltin::Fonts},        {"MNU", EnvironmentBuiltin::MenuFolder}, {"SUP", EnvironmentBuiltin::Support},
        {"TMP", EnvironmentBuiltin::Temp},          {"HLP", EnvironmentBuiltin::Help},     {"DWG", EnvironmentBuiltin::Drawings},
        {"CMD", EnvironmentBuiltin::ProgramFolder}, {"DLG", EnvironmentBuiltin::Support},  {"KEY", EnvironmentBuiltin::AliasFile},
    };
    const QString upper = name.toUpper();
    for (const auto& entry : config) {
        const QString suffix = QLatin1String(entry.suffix);
        if (upper == QLatin1String("CAD") + suffix || upper == QLatin1String("TOVM") + suffix)
            return entry.kind;
    }
    if (narrow)
        return EnvironmentBuiltin::None;
    if (upper == QLatin1String("CMDHISTLINES"))
        return EnvironmentBuiltin::HistoryLines;
    if (upper == QLatin1String("MAXARRAY"))
        return EnvironmentBuiltin::MaxArray;
    if (upper == QLatin1String("XNOTIFYTIME"))
        return EnvironmentBuiltin::NotifyTime;
    if (upper == QLatin1String("MAXHATCH"))
        return EnvironmentBuiltin::MaxHatch;
    if (name == QLatin1String("QnewTemplate"))
        return EnvironmentBuiltin::SmartNewTemplate;
    return EnvironmentBuiltin::None;
}

// Native separators, no trailing separators, none before a ";".
QString FinishedValue(const QString& value)
{
    QString text = QDir::toNativeSeparators(value);
    const QChar separator = QDir::separator();
    text.replace(QString(separator) + QLatin1Char(';'), QStringLiteral(";"));
    while (text.contains(QString(separator) + QLatin1Char(';')))
        text.replace(QString(separator) + QLatin1Char(';'), QStringLiteral(";"));
    while (text.size() > 1 && text.endsWith(separator))
        text.chop(1);
    return text;
}

QString Joined(const KrPathList& list)
{
    QStringList parts;
    for (const CKrString& path : list)
        parts << path;
    return parts.join(QLatin1Char(';'));
}

QString SingleSeparators(QString text)
{
    const QString doubled = QString(QDir::separator()) + QDir::separator();
    while (text.contains(doubled))
        text.replace(doubled, QString(QDir::separator()));
    return text;
}

CKrPreferencesSystem* SystemPreferences(CKrProfile* profile)
{
    if (!profile)
        return nullptr;
    try {
        return &profile->GetSystemPreferences();
    } catch (const OdError&) {
        return nullptr;
    }
}

// The built-in value; false when the name is not built-in or its profile,
// category or services are missing.
bool BuiltinValue(EnvironmentBuiltin kind, QString* value)
{
    if (kind == EnvironmentBuiltin::None)
        return false;
    if (kind == EnvironmentBuiltin::ProgramFolder) {
        *value = FinishedValue(CKrUtils::applicationDirPath());
        return true;
    }
    if (kind == EnvironmentBuiltin::MaxHatch) {
        CKrHostAppServices* host = KrAPISystem::HostServices();
        if (!host)
            return false;
        *value = QString::number(host->getMAXHATCHDENSITY());
        return true;
    }
    CKrProfile* profile = KrAPISystem::CurrentProfile();
    if (kind == EnvironmentBuiltin::HistoryLines || kind == EnvironmentBuiltin::MaxArray || kind == EnvironmentBuiltin::NotifyTime) {
        CKrPreferencesSystem* system = SystemPreferences(profile);
        if (!system)
            return false;
        const OdInt32 number = kind == EnvironmentBuiltin::HistoryLines ? system->GetOutputMaxLineCount()
                               : kind == EnvironmentBuiltin::MaxArray   ? system->GetMaxArray()
                                                             : system->GetXNotifyTime();
        *value = QString::number(number);
        return true;
    }
    CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
    if (!files)
        return false;
    switch (kind) {
    case EnvironmentBuiltin::Drivers: *value = FinishedValue(Joined(files->GetDriversPaths())); break;
    case EnvironmentBuiltin::Fonts: *value = FinishedValue(Joined(files->GetFontsPaths())); break;
    case EnvironmentBuiltin::Support: *value = FinishedValue(Joined(files->GetSupportPaths())); break;
    case EnvironmentBuiltin::Drawings: *value = FinishedValue(Joined(files->GetDrawingsPaths())); break;
    case EnvironmentBuiltin::Temp: *value = FinishedValue(files->GetTempPath()); break;
    case EnvironmentBuiltin::Help: *value = FinishedValue(files->GetHelpFile()); break;
    case EnvironmentBuiltin::SmartNewTemplate: *value = FinishedValue(files->GetSmartNewTemplateFile()); break;
    case EnvironmentBuiltin::MenuFolder:
        *value = FinishedValue(SingleSeparators(
            QDir::toNativeSeparators(QFileInfo(files->GetMenuFile()).absolutePath() + QLatin1Char('/'))));
        break;
    case EnvironmentBuiltin::AliasFile:
        *value = FinishedValue(SingleSeparators(
            QDir::toNativeSeparators(files->GetAliasPath() + QLatin1Char('/') + QLatin1String("alias.xml"))));
        break;
    default: return false;
    }
    return true;
}

// The key that keeps a name in the stored system environment. The settings
// store compares its keys without regard to case and reads "/" and "\\" as
// group separators, while the names of the environment are case-sensitive
// and may hold any character: every character other than a lower-case
// ASCII letter, a digit, "_", "-" and "." is written as "%" and its four
// hexadecimal digits, so that each name keeps a key of its own, as given.
// A name of lower-case letters is its own key (as keys were stored before).
QString StoredKey(const QString& name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.')
            key += c;
        else
            key += QStringLiteral("%%1").arg(u, 4, 16, QLatin1Char('0'));
    }
    return key;
}

bool StoredEnvironmentValue(const QString& name, QString* value)
{
    CKrProfile* fixed = KrAPISystem::FixedProfile();
    if (!fixed)
        return false;
    CKrSettings& settings = fixed->GetSettings();
    const CKrString key(StoredKey(name));
    if (!settings.ContainsKey(CKrString(QLatin1String(kStoredGroup)), key))
        return false;
    *value = settings.GetStringValue(CKrString(QLatin1String(kStoredGroup)), key);
    return true;
}

bool StoreEnvironmentValue(const QString& name, const QString& value)
{
    CKrProfile* fixed = KrAPISystem::FixedProfile();
    if (!fixed)
        return false;
    CKrSettings& settings = fixed->GetSettings();
    const CKrString key(StoredKey(name));
    if (value.isEmpty())
        settings.Remove(CKrString(QLatin1String(kStoredGroup)), key);
    else
        settings.SetStringValue(CKrString(QLatin1String(kStoredGroup)), key, value);
    return true;
}

// A path as the file locations keep it: "." and ".." parts, doubled and
// trailing separators gone, forward slashes.
QString CleanPath(const QString& path)
{
    QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path.trimmed()));
    if (clean == QLatin1String("."))
        return QString();
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

// Sets a built-in name: 5100, -5001 when refused; `handled` false for a
// name that is not settable as built-in.
int SetBuiltin(const QString& name, const QString& value, bool* handled)
{
    *handled = true;
    const QString upper = name.toUpper();
    auto is = [&](const char* suffix) {
        return upper == QLatin1String("CAD") + QLatin1String(suffix) ||
               upper == QLatin1String("TOVM") + QLatin1String(suffix);
    };
    CKrProfile* profile = KrAPISystem::CurrentProfile();
    CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
    if (is("SUP") || is("DLG") || is("CFG") || is("FONT") || is("DWG")) {
        KrPathList list;
        for (const QString& part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString clean = CleanPath(part);
            if (!clean.isEmpty())
                list.push_back(CKrString(clean));
        }
        if (list.empty() || !files)
            return -5001;
        if (is("SUP") || is("DLG"))
            files->SetSupportPaths(list);
        else if (is("CFG"))
            files->SetDriversPaths(list);
        else if (is("FONT"))
            files->SetFontsPaths(list);
        else
            files->SetDrawingsPaths(list);
        return 5100;
    }
    if (is("TMP") || is("HLP") || name == QLatin1String("QnewTemplate")) {
        if (!files)
            return -5001;
        const CKrString clean(CleanPath(value));
        if (is("TMP"))
            files->SetTempPath(clean);
        else if (is("HLP"))
            files->SetHelpFile(clean);
        else
            files->SetSmartNewTemplateFile(clean);
        return 5100;
    }
    const bool lines = upper == QLatin1String("CMDHISTLINES");
    const bool array = upper == QLatin1String("MAXARRAY");
    const bool notify = upper == QLatin1String("XNOTIFYTIME");
    // Text that is no number reads as 0.
    const int number = value.trimmed().toInt();
    if (lines || array || notify) {
        if (!profile)
            return -5001;
        // Without a System category nothing is stored.
        if (CKrPreferencesSystem* system = SystemPreferences(profile)) {
            if (lines)
                system->SetOutputMaxLineCount(number);
            else if (array)
                system->SetMaxArray(number);
            else
                system->SetXNotifyTime(number);
        }
        return 5100;
    }
    if (upper == QLatin1String("MAXHATCH")) {
        CKrHostAppServices* host = KrAPISystem::HostServices();
        if (!host)
            return -5001;
        try {
            host->setMAXHATCHDENSITY(OdUInt32(number));
        } catch (const OdError&) {
            return -5001;
        }
        return 5100;
    }
    *handled = false;
    return -5001;
}

// Copies at most size - 1 characters and a zero.
template <typename Char>
void CopyEnvironmentCut(const std::basic_string<Char>& text, Char* buffer, int size)
{
    const std::size_t count = std::min(text.size(), std::size_t(size - 1));
    std::copy(text.begin(), text.begin() + std::ptrdiff_t(count), buffer);
    buffer[count] = Char(0);
}

std::wstring WideOf(const QString& text) { return text.toStdWString(); }
std::string NarrowOf(const QString& text)
{
    const QByteArray bytes = KrAPINarrow(text);
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace krapienvironmentops_detail

using namespace krapienvironmentops_detail;

int CKrAPIImpl::GetBuiltInEnvironmentValueA(const char* name, char* value)
{
    ResetErrno();
    QString text;
    if (!name || !value || !BuiltinValue(EnvironmentLookup(KrAPIText(name), true), &text))
        return -5001;
    // The caller's buffer has no size: only what its callers were always
    // told to provide is handed out.
    const std::string narrow = NarrowOf(text);
    if (narrow.size() >= std::size_t(kLookupBufferSize)) {
        SetErrno(149);
        return -5001;
    }
    std::memcpy(value, narrow.c_str(), narrow.size() + 1);
    return 5100;
}

int CKrAPIImpl::GetBuiltInEnvironmentValueW(const wchar_t* name, wchar_t* value)
{
    ResetErrno();
    QString text;
    if (!name || !value || !BuiltinValue(EnvironmentLookup(KrAPIText(name), false), &text))
        return -5001;
    const std::wstring wide = WideOf(text);
    if (wide.size() >= std::size_t(kLookupBufferSize)) {
        SetErrno(149);
        return -5001;
    }
    std::copy(wide.begin(), wide.end(), value);
    value[wide.size()] = L'\0';
    return 5100;
}

int CKrAPIImpl::GetEnvA(const char* name, const char* section, const char* file, int size, char* value)
{
    ResetErrno();
    if (!value || !name || !*name || size < 1)
        return -5001;
    const QString key = KrAPIText(name);
    if (section && file) {
        if (!*section || !*file)
            return -5001;
        const KrWin::ProfileRead read =
            KrWin::GetProfileString(KrAPIText(section), key, QStringLiteral(""), size, KrAPIText(file));
        KrAPISystem::CopyProfileRead(read, value, size);
        return read.count > 0 ? 5100 : -5001;
    }
    QString text;
    if (BuiltinValue(EnvironmentLookup(key, true), &text)) {
        const std::string narrow = NarrowOf(text);
        if (std::size_t(size) <= narrow.size()) {
            SetErrno(149);
            return -5001;
        }
        std::memcpy(value, narrow.c_str(), narrow.size() + 1);
        return 5100;
    }
    bool exists = false;
    text = CKrUtilsBase::getenv(CKrString(key), &exists);
    if (!exists && !StoredEnvironmentValue(key, &text))
        return -5001;
    CopyEnvironmentCut(NarrowOf(text), value, size);
    return 5100;
}

int CKrAPIImpl::GetEnvW(const wchar_t* name, const wchar_t* section, const wchar_t* file, int size, wchar_t* value)
{
    ResetErrno();
    if (!value || !name || !*name || size < 1)
        return -5001;
    const QString key = KrAPIText(name);
    if (section && file) {
        if (!*section || !*file)
            return -5001;
        const KrWin::ProfileRead read =
            KrWin::GetProfileString(KrAPIText(section), key, QStringLiteral(""), size, KrAPIText(file));
        KrAPISystem::CopyProfileRead(read, value, size);
        return read.count > 0 ? 5100 : -5001;
    }
    QString text;
    if (BuiltinValue(EnvironmentLookup(key, false), &text)) {
        const std::wstring wide = WideOf(text);
        if (std::size_t(size) <= wide.size()) {
            SetErrno(149);
            return -5001;
        }
        std::copy(wide.begin(), wide.end(), value);
        value[wide.size()] = L'\0';
        return 5100;
    }
    bool exists = false;
    text = CKrUtilsBase::getenv(CKrString(key), &exists);
    if (!exists && !StoredEnvironmentValue(key, &text))
        return -5001;
    CopyEnvironmentCut(WideOf(text), value, size);
    return 5100;
}

int CKrAPIImpl::SetEnvA(const char* name, const char* value)
{
    if (!name)
        return SetEnvW(nullptr, L"");
    return SetEnvW(KrAPIText(name).toStdWString().c_str(), KrAPIText(value).toStdWString().c_str());
}

int CKrAPIImpl::SetEnvW(const wchar_t* name, const wchar_t* value)
{
    ResetErrno();
    if (!name || !*name || !value)
        return -5001;
    const QString key = KrAPIText(name);
    const QString text = KrAPIText(value);
    bool handled = false;
    const int result = SetBuiltin(key, text, &handled);
    if (handled)
        return result;
    if (key.contains(QLatin1Char('=')) || key.startsWith(QLatin1String("LD_"), Qt::CaseInsensitive))
        return -5001;
    CKrUtilsBase::putenv(CKrString(key), CKrString(text));
    return StoreEnvironmentValue(key, text) ? 5100 : -5001;
}
