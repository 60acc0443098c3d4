/*
 * Answers process-wide questions about the environment, folders, dialog switches, languages,
 * exceptions and angles through static functions. Two answers carry others: the program folder
 * decides where the built-in language table points, and the user data root decides which switch
 * file is read. The state sits in function-local statics built on first use, except that the user
 * data override is read while the program's statics are initialised. Mutexes guard the stored
 * paths, the cached data root and the dialog switches.
 */
#include "KrUtils.h"
#include "KrIniFile.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrInternal.h"
#include "OdError.h"
#include <QCoreApplication>
#include <cmath>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSettings>
#include <cstdlib>
#include <exception>
#include <mutex>

// ---------------------------------------------------------------------------
// Environment

CKrString CKrUtilsBase::getenv(const CKrString& name, bool* exists)
{
    const QByteArray key = name.toLocal8Bit();
    // An empty name reads as a variable that is not set.
    const char* value = key.isEmpty() ? nullptr : std::getenv(key.constData());
    if (exists)
        *exists = value != nullptr;
    // The text is copied at once, as a later setenv or unsetenv may invalidate the pointer.
    return value ? CKrString(QString::fromLocal8Bit(value)) : CKrString();
}

void CKrUtilsBase::putenv(const CKrString& name, const CKrString& value)
{
    // setenv and unsetenv refuse such names, so they are dropped before the call.
    if (name.isEmpty() || name.contains(QLatin1Char('=')))
        return;
    const QByteArray key = name.toLocal8Bit();
    if (value.isEmpty())
        ::unsetenv(key.constData());
    else
        ::setenv(key.constData(), value.toLocal8Bit().constData(), 1);
}

// ---------------------------------------------------------------------------
// Program location and working folder

namespace {
std::mutex& utilsMutex()
{
    static std::mutex m;
    return m;
}

struct Locations
{
    // An empty appDir or appFile means "not set, ask Qt"; workingDir has no such fallback and is
    // answered as it is.
    CKrString appDir, appFile, workingDir;
};

Locations& locations()
{
    static Locations l;
    return l;
}
} // namespace

CKrString CKrUtils::applicationDirPath()
{
    {
        // The inner block releases the lock before Qt is asked; the stored path is copied while
        // the lock is still held.
        std::lock_guard<std::mutex> lock(utilsMutex());
        if (!locations().appDir.isEmpty())
            return locations().appDir;
    }
    // Qt can tell the program's path only once an application object exists; before that the
    // answer is empty.
    return QCoreApplication::instance() ? CKrString(QCoreApplication::applicationDirPath()) : CKrString();
}

CKrString CKrUtils::applicationFilePath()
{
    {
        std::lock_guard<std::mutex> lock(utilsMutex());
        if (!locations().appFile.isEmpty())
            return locations().appFile;
    }
    return QCoreApplication::instance() ? CKrString(QCoreApplication::applicationFilePath()) : CKrString();
}

void CKrUtils::SetApplicationDirPath(const CKrString& path)
{
    std::lock_guard<std::mutex> lock(utilsMutex());
    // An empty path takes the override away, and Qt's answer counts again.
    locations().appDir = path;
}

void CKrUtils::SetApplicationFilePath(const CKrString& path)
{
    std::lock_guard<std::mutex> lock(utilsMutex());
    locations().appFile = path;
}

CKrString CKrUtils::GetWorkingDirPath()
{
    std::lock_guard<std::mutex> lock(utilsMutex());
    return locations().workingDir;
}

void CKrUtils::SetWorkingDirPath(const CKrString& path)
{
    std::lock_guard<std::mutex> lock(utilsMutex());
    locations().workingDir = path;
}

// ---------------------------------------------------------------------------
// User data root

namespace {
// The override as the environment held it at process start. Reached through
// a function so that initialisers of other files may use it too.
const CKrString& userDataOverride()
{
    static const CKrString value = CKrUtilsBase::getenv(CKrString("KR_HOLVANE_APPDATA_DIR"));
    return value;
}
// Forces the read during static initialisation; without it the first caller of userDataRoot would
// fix the value, perhaps after a putenv.
[[maybe_unused]] const CKrString& g_userDataOverrideAtStart = userDataOverride();
} // namespace

CKrString CKrUtils::DefaultUserDataRoot()
{
    const QString product = KrResourcesOrDefault().appProgramName() + QLatin1String(" x64");
    const QString appName = QCoreApplication::applicationName();

    // The settings object is not cheap; the answer only changes with the
    // application and product names.
    static std::mutex cacheMutex;
    static QString cachedKey, cachedRoot;
    // The line feed keeps the two names apart: "ab" with "c" and "a" with "bc" would otherwise
    // give the same key.
    const QString key = appName + QLatin1Char('\n') + product;
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (cachedRoot.isEmpty() || cachedKey != key) {
        const QSettings settings(QSettings::IniFormat, QSettings::UserScope, appName, QString());
        // Only the folder of the settings file is used. With a file "/home/u/.config/app.ini" and
        // the product "velmc x64" the root is "/home/u/.config/velmc x64".
        cachedRoot = QFileInfo(settings.fileName()).path() + QLatin1Char('/') + product;
        cachedKey = key;
    }
    return cachedRoot;
}

CKrString CKrUtils::userDataRoot()
{
    const CKrString& value = userDataOverride();
    return value.isEmpty() ? DefaultUserDataRoot() : value;
}

// ---------------------------------------------------------------------------
// Dialog switches

namespace {
struct DialogSwitches
{
    std::mutex mutex;
    QString loadedFrom; // the file the map was read from
    QHash<QString, bool> enabled;
};

DialogSwitches& dialogSwitches()
{
    static DialogSwitches d;
    return d;
}

QString dialogSwitchesFile() { return CKrUtils::userDataRoot() + QLatin1String("/dialog_switches.ini"); }

// Reads the file once, and again only when the user data root has moved.
void loadDialogSwitches(DialogSwitches& d, const QString& file)
{
    // The caller holds d.mutex. The path is never empty, as it ends in the file name, so the first
    // call always gets past this test.
    if (d.loadedFrom == file)
        return;
    d.enabled.clear();
    // Noted before the file is opened: a file that cannot be opened is not tried again on each
    // query, and its dialogs count as enabled.
    d.loadedFrom = file;
    const auto settings = KrWin::OpenIniFile(file, "dialog switches");
    if (!settings)
        return;
    for (const QString& key : settings->childKeys())
        d.enabled.insert(key, settings->value(key, true).toBool());
}
} // namespace

bool CKrUtils::IsDialogEnabled(const CKrString& name)
{
    DialogSwitches& d = dialogSwitches();
    // Worked out before the lock is taken, because userDataRoot may lock the cache mutex of
    // DefaultUserDataRoot; this way the two locks never nest.
    const QString file = dialogSwitchesFile();
    std::lock_guard<std::mutex> lock(d.mutex);
    loadDialogSwitches(d, file);
    // A name without an entry is enabled.
    return d.enabled.value(name, true);
}

void CKrUtils::SetDialogEnabled(const CKrString& name, bool enabled)
{
    DialogSwitches& d = dialogSwitches();
    const QString file = dialogSwitchesFile();
    QSettings::Status status = QSettings::NoError;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        // Loading must come before the insert: a load afterwards would clear the map and lose the
        // new value.
        loadDialogSwitches(d, file);
        // The map is changed first, so the choice holds for this run even when saving fails.
        d.enabled.insert(name, enabled);
        // userDataRoot creates nothing, so the folder may not exist yet.
        QDir().mkpath(QFileInfo(file).path());
        const auto settings = KrWin::OpenIniFile(file, "dialog switches");
        if (settings) {
            settings->setValue(name, enabled);
            // Writes the file now; the status read next would otherwise not cover the write.
            settings->sync();
            status = settings->status();
        } else {
            status = QSettings::AccessError;
        }
    }
    if (status != QSettings::NoError)
        KR_SYSTEM_LOG("CKrUtils::SetDialogEnabled", CKrString("Cannot save dialog switch %1 to %2").arg(name, file));
}

// ---------------------------------------------------------------------------
// Languages

namespace {
QList<CKrLanguageInfo> builtInLanguages(const QString& programFolder)
{
    const QString dir = programFolder + QLatin1String("/translations");
    // The system entry has no code and points at the translations folder itself, the others at a
    // subfolder: "/opt/app" gives "/opt/app/translations/de" for id 2.
    return {CKrLanguageInfo(0, CKrString(), CKrString("System"), dir),
            CKrLanguageInfo(1, CKrString("en"), CKrString("English"), dir + QLatin1String("/en"), CKrString("english")),
            CKrLanguageInfo(2, CKrString("de"), CKrString("German"), dir + QLatin1String("/de"), CKrString("german")),
            CKrLanguageInfo(3, CKrString("fr"), CKrString("French"), dir + QLatin1String("/fr"), CKrString("french"))};
}
} // namespace

QList<CKrLanguageInfo> CKrLanguageManager::GetLanguages() const { return m_languages; }

void CKrLanguageManager::SetLanguages(const QList<CKrLanguageInfo>& languages)
{
    m_languages = languages;
    // Keeps followProgramFolder from replacing the caller's table when the program folder changes.
    m_builtIn = false;
}

int CKrLanguageManager::GetSystemLangId() const
{
    // Any negative id means "not set", so SetSystemLangId(-1) brings back the detection below.
    if (m_systemLangId >= 0)
        return m_systemLangId;
    // Keeps the language without the country: "de_AT" becomes "de", which gives id 2 in the
    // built-in table.
    const QString code = QLocale::system().name().section(QLatin1Char('_'), 0, 0);
    for (const CKrLanguageInfo& info : m_languages) {
        if (info.GetLangId() != 0 && !code.isEmpty() && info.GetCode().compare(code, Qt::CaseInsensitive) == 0)
            return info.GetLangId();
    }
    return 1;
}

void CKrLanguageManager::SetSystemLangId(int id) { m_systemLangId = id; }

const CKrLanguageInfo* CKrLanguageManager::GetInfoByLangId(int id) const
{
    for (const CKrLanguageInfo& info : m_languages) {
        // Points into m_languages, so a table rebuilt by followProgramFolder, which
        // GetLanguageManager calls, invalidates it too. With duplicate ids the first entry wins.
        if (info.GetLangId() == id)
            return &info;
    }
    return nullptr;
}

void CKrLanguageManager::ResetToDefaults()
{
    m_builtInDir = CKrUtils::applicationDirPath();
    m_languages = builtInLanguages(m_builtInDir);
    m_builtIn = true;
    m_systemLangId = -1;
}

void CKrLanguageManager::followProgramFolder()
{
    const CKrString dir = CKrUtils::applicationDirPath();
    // Rebuilds the table only when the folder really changed, which spares pointers from
    // GetInfoByLangId.
    if (m_builtIn && dir != m_builtInDir) {
        m_builtInDir = dir;
        m_languages = builtInLanguages(dir);
    }
}

CKrLanguageManager& CKrUtils::GetLanguageManager()
{
    // Created once by the first caller and never deleted, so it can still be used while other
    // statics are destroyed.
    static CKrLanguageManager* manager = [] {
        auto* m = new CKrLanguageManager;
        m->ResetToDefaults();
        return m;
    }();
    manager->followProgramFolder();
    return *manager;
}

// ---------------------------------------------------------------------------
// Catch-all handler

CKrString CKrUtils::Lippincott()
{
    CKrString text;
    // Rethrowing with no exception in flight would end the program through std::terminate.
    if (!std::current_exception()) {
        text = CKrString("No exception");
    } else {
        try {
            // Throws the current exception again so that the handlers below can sort it by type.
            throw;
        } catch (const OdError& e) {
            // An error without a description of its own is told by the text of its code.
            text = e.description().isEmpty() ? CKrString(odrxResultDescription(e.code())) : CKrString(e.description());
        } catch (const std::exception& e) {
            text = CKrString(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            text = CKrString("Unknown exception");
        }
    }
    KR_SYSTEM_LOG("Lippincott", text);
    return text;
}

CKrString CKrUtils::quoteString(const CKrString& text, bool onOwnLine)
{
    QString quoted = QLatin1Char('*') + text + QLatin1Char('*');
    if (onOwnLine)
        quoted += QLatin1Char('\n');
    return CKrString(quoted);
}

CKrString CKrUtils::getBaseString(int id)
{
    switch (id) {
    case 3:
        return CKrString(QCoreApplication::translate("CKrUtils", "The command failed."));
    default:
        return CKrString();
    }
}

CKrString CKrUtils::getKwdOptionColor() { return QStringLiteral("#4a90d9"); }

CKrString CKrUtils::getKwdDefaultColor() { return QStringLiteral("#d98c1a"); }

namespace {
double krUtilsNormalAngle(double a)
{
    // fmod keeps the sign of its first argument: -450 degrees leaves -90, which the next step
    // turns into 270.
    a = std::fmod(a, 2 * M_PI);
    if (a < 0)
        a += 2 * M_PI;
    // A value a rounding step below 2 pi reads as 0.
    return a >= 2 * M_PI ? 0.0 : a;
}
} // namespace

bool CKrUtils::ConvertAngle(double& out, double value, int unitKind)
{
    // Tested before anything is written, so a refused value leaves `out` as it was.
    if (!std::isfinite(value))
        return false;
    switch (unitKind) {
    case 0:
    case 1:
    case 4: out = value * M_PI / 180.0; return true;
    // 400 grads make a full turn: 100 grads give pi / 2.
    case 2: out = value * M_PI / 200.0; return true;
    case 3: out = value; return true;
    default: return false;
    }
}

double CKrUtils::getRemAngleOf(double direction, bool, double baseAngle)
{
    // The direction flag is ignored. Direction 30 degrees from base 90 gives -60, normalised to
    // 300.
    return krUtilsNormalAngle(direction - baseAngle);
}

double CKrUtils::getOrientationOf(double angle, bool clockwise, double baseAngle)
{
    // From base 90 degrees, an angle of 30 gives 60 clockwise and 120 otherwise. Without clockwise
    // this undoes getRemAngleOf.
    return krUtilsNormalAngle(baseAngle + (clockwise ? -angle : angle));
}

int CKrUtils::TimerModifier(int milliseconds)
{
    bool ok = false;
    const double factor = qEnvironmentVariable("KR_TIMER_MODIFIER").toDouble(&ok);
    if (!ok || !(factor > 0) || factor > 1000)
        return milliseconds;
    // The fraction is cut off: 15 ms at a factor of 0.5 gives 7.
    return int(milliseconds * factor);
}

QByteArray CKrUtils::GetUserAgent()
{
    const CKrResources* resources = GetKrResources();
    const QString product = resources ? QString(resources->appProgramName()) : QCoreApplication::applicationName();
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("1.0");
    // Both texts go in with one arg call, so a "%2" inside the product name is not taken for a
    // placeholder.
    return QStringLiteral("%1/%2").arg(product, version).toLatin1();
}
