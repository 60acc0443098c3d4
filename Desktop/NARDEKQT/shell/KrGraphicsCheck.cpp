/*
 * Decides at start-up which graphics back-end draws the views, and puts it in place.
 * CreateProfileStarter runs before the application object exists: it takes the driver's probe
 * results from the cache or probes anew, picks a starter by command line, user settings or
 * automatic order, and lets it Prepare the Qt attributes and default surface format.
 * PrepareSharedGLContexts then sets the context sharing, still before the application.
 * CheckDriverBlacklist follows later: it shows warnings, calls Start to install the render device
 * gate, and schedules a check of a cached probe. The gate slot, the probe cache record and the
 * profile infos in CKrGLDriverInfo are the state these steps share.
 */
#include "KrGraphicsCheck.h"
#include "KrTestUtils.h"
#include "KrApplicationImpl.h"
#include "KrGLDriverInfo.h"
#include "KrHostAppServices.h"
#include "KrIniFile.h"
#include "KrLogger.h"
#include "KrMessageBox.h"
#include "KrStartupSwitches.h"
#include "KrTimer.h"
#include "KrUtils.h"
#include "KrViGate.h"
#include "KrWinProcess.h"
#include "KrWinRegistry.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <map>
#include <strings.h>
#include <sys/stat.h>
#include <mutex>
#include <vector>

namespace {
// Keys under which IsDialogEnabled and SetDialogEnabled know the two boxes; both calls must use
// the same text.
const char* const kDriverDialog = "DriverIncompatibilityDialog";
const char* const kDeprecationDialog = "CompatibilityDeprecationDialog";

// Attributes that must be set before the application object: once one
// exists they can no longer take effect and are left alone.
void setEarlyAttribute(Qt::ApplicationAttribute attribute, bool on)
{
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(attribute, on);
}

// A Qt GUI application for the time of a probe, with an attribute set while
// it lives; the running application serves when there is one.
class TemporaryGuiApplication
{
public:
    // With an application already running nothing is created and m_app stays empty, which tells
    // the destructor to leave the attribute alone as well.
    explicit TemporaryGuiApplication(Qt::ApplicationAttribute attribute) : m_attribute(attribute)
    {
        if (QCoreApplication::instance())
            return;
        // Has to come before the constructor below, because Qt reads such attributes while the
        // application object is built.
        QCoreApplication::setAttribute(m_attribute, true);
        // Static because QGuiApplication keeps referring to argc and argv for as long as it lives,
        // beyond the end of this constructor.
        static int argc = 1;
        static char arg0[] = "velmc";
        static char* argv[] = {arg0, nullptr};
        m_app = std::make_unique<QGuiApplication>(argc, argv);
    }
    ~TemporaryGuiApplication()
    {
        if (!m_app)
            return;
        // The application goes first, so the attribute holds during its whole life. It is then
        // cleared, not put back to an earlier value: code that wants the same attribute for the
        // real application must set it after the probe.
        m_app.reset();
        QCoreApplication::setAttribute(m_attribute, false);
    }
    TemporaryGuiApplication(const TemporaryGuiApplication&) = delete;
    TemporaryGuiApplication& operator=(const TemporaryGuiApplication&) = delete;

private:
    Qt::ApplicationAttribute m_attribute;
    // Empty when another application was already running.
    std::unique_ptr<QGuiApplication> m_app;
};

// The one owner of the installed gate. The slot is allocated once and not freed, so the gate is
// not destroyed among the static objects at exit, when things it uses may be gone already.
std::unique_ptr<CKrRenderDeviceGate>& gateSlot()
{
    static auto* const slot = new std::unique_ptr<CKrRenderDeviceGate>;
    return *slot;
}

// Puts a new gate in the slot and destroys the one before it. The returned pointer is borrowed: it
// holds until the next installGate or ExchangeRenderDeviceGate.
template <class Gate>
CKrRenderDeviceGate* installGate()
{
    gateSlot() = std::make_unique<Gate>();
    return gateSlot().get();
}

// Start's format: Prepare made it the default already, before the shared
// context existed; it is set again only when it differs (the debug option).
void keepDefaultFormat(const QSurfaceFormat& format)
{
    if (!(QSurfaceFormat::defaultFormat() == format))
        QSurfaceFormat::setDefaultFormat(format);
}

// Returns the listed spelling whatever the case of the input, so "D3D11" gives "d3d11". Any other
// text, the empty one included, gives an empty string.
CKrString anglePlatformName(const QString& text)
{
    for (const char* name : {"d3d11", "d3d9", "warp"})
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return CKrString(QLatin1String(name));
    return CKrString();
}

// Free functions have no translation context of their own, so the callers name the one their texts
// are filed under.
QString tr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}
} // namespace

// --- starters ----------------------------------------------------------------------

ProfileStarter::~ProfileStarter() = default;

// The last common step of the starters. The blacklist's display options are ORed in, so bits the
// host already has stay set: 0x4 in the host and 0x2 from the blacklist give 0x6. Without a host
// there is nothing to set.
void ProfileStarter::FinishStart(CKrHostAppServices* host, const GLDriver::Blacklist& blacklist)
{
    if (!host)
        return;
    if (blacklist.DisplayOptions() > 0)
        host->setDISPLAYOPTIONS(host->getDISPLAYOPTIONS() | blacklist.DisplayOptions());
    // QPainterProfileStarter::Start overwrites this value after the call.
    host->setRENDERENGINE(2);
}

// Gives selection and preselection the same effect, for gates that lack the highlight type asked
// about.
void ProfileStarter::SetSelectionEffects(CKrHostAppServices* host, short value)
{
    if (!host)
        return;
    host->setSELECTIONEFFECT(value);
    host->setPRESELECTIONEFFECT(value);
}

void DesktopGLStarter::Prepare()
{
    setEarlyAttribute(Qt::AA_UseDesktopOpenGL, true);
}

QSurfaceFormat CoreProfileStarter::SurfaceFormat(bool debugContext)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setVersion(3, 3);
    // Reads the stored probe result, so the core profile must have been probed or loaded from the
    // cache before Prepare or Start.
    const CKrGLProfileInfo core = CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_CORE);
    if (core.major == 4) {
        if (core.minor >= 4) {
            format.setVersion(4, 4);
            if (debugContext)
                format.setOption(QSurfaceFormat::DebugContext);
        } else if (core.minor >= 1) {
            format.setVersion(4, core.minor);
        }
    }
    return format;
}

// No host is at hand yet, so the developer option for a debug context has to wait until Start.
void CoreProfileStarter::Prepare()
{
    DesktopGLStarter::Prepare();
    QSurfaceFormat::setDefaultFormat(SurfaceFormat());
}

void CoreProfileStarter::Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist)
{
    CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_CORE);
    // Bit 0x200 of DEVOPTIONS asks for a debug context; without a host it counts as off. The
    // format is compared with the default first, so an equal one is not set again.
    keepDefaultFormat(SurfaceFormat(host && (host->getDEVOPTIONS() & 0x200)));
    installGate<CKrRenderDeviceGLGate>();
    FinishStart(host, blacklist);
}

// Version 2.0 is the least that is asked for; a driver may answer with a higher compatible
// version.
QSurfaceFormat CompatibilityProfileStarter::SurfaceFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 0);
    return format;
}

void CompatibilityProfileStarter::Prepare()
{
    DesktopGLStarter::Prepare();
    QSurfaceFormat::setDefaultFormat(SurfaceFormat());
}

void CompatibilityProfileStarter::Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist)
{
    CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_COMPATIBILITY);
    keepDefaultFormat(SurfaceFormat());
    // The new gate is asked right after it is installed: without highlight type 2 both effects
    // fall back to 0.
    if (!installGate<CKrRenderDeviceGLCompatibilityGate>()->IsHighlightTypeSupported(2))
        SetSelectionEffects(host, 0);
    FinishStart(host, blacklist);
}

void QPainterProfileStarter::Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist)
{
    CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_QPAINTER);
    installGate<CKrRenderDeviceQPainterGate>();
    SetSelectionEffects(host, 0);
    FinishStart(host, blacklist);
    // Must follow FinishStart, which has just set the render engine to 2 for every starter that
    // calls it.
    if (host)
        host->setRENDERENGINE(1);
}

// The graphics mode is set here and not in Start, so Prepare has to run before Start for the mode
// to be right.
void GLESStarter::Prepare()
{
    setEarlyAttribute(Qt::AA_UseDesktopOpenGL, true);
    CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_GLES);
}

// Shared by the GLES and ANGLE starters. The major version of the default format picks the gate:
// 2.0 gives the GLES gate, 3.0 the GLES30 gate. AngleStarter::Prepare sets that format itself;
// GLESStarter::Prepare leaves it alone, so there the default already in force decides.
void GLESStarter::StartGLES(CKrHostAppServices* host, GLDriver::Blacklist& blacklist)
{
    CKrRenderDeviceGate* gate = QSurfaceFormat::defaultFormat().majorVersion() < 3
                                    ? installGate<CKrRenderDeviceGLESGate>()
                                    : installGate<CKrRenderDeviceGLES30Gate>();
    // The fallback goes the other way here than for the compatibility profile: without highlight
    // type 0 both effects become 1.
    if (!gate->IsHighlightTypeSupported(0))
        SetSelectionEffects(host, 1);
    FinishStart(host, blacklist);
}

void GLESStarter::Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist)
{
    StartGLES(host, blacklist);
}

// Settles the ANGLE platform, the graphics mode and the default format ahead of the application
// object. StartGLES later reads the format to choose its gate.
void AngleStarter::Prepare()
{
    // When the command line picked ANGLE, or the cache held no ANGLE result, nothing has probed it
    // yet. The probe must come before the attribute is set below, because its temporary
    // application clears AA_UseOpenGLES when it ends.
    if (!CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_ANGLE).initialized)
        ProbeAngle(m_modeText, m_platformText);
    setEarlyAttribute(Qt::AA_UseOpenGLES, true);
    // Repeated even after a probe, since the probe may have been left out and the real application
    // needs the environment variable too.
    SetAnglePlatform(m_modeText, m_platformText, GLDriver::GetGlobalBlacklist());
    CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_ANGLE);
    int major = 3, minor = 0;
    // Platform 0 uses the version the probe found, so a probed 3.1 asks for 3.1. Platform 2 asks
    // for 2.0, and the others keep 3.0.
    switch (CKrGLDriverInfo::getAnglePlatform()) {
    case 0: {
        const CKrGLProfileInfo es = CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_ANGLE);
        // An unusable probe gives no version: the lowest one then.
        major = es.major > 0 ? es.major : 2;
        minor = es.major > 0 ? es.minor : 0;
        break;
    }
    case 2:
        major = 2;
        break;
    default:
        break;
    }
    // Starts from the default format, so that its other settings survive and only type and version
    // change.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGLES);
    format.setVersion(major, minor);
    QSurfaceFormat::setDefaultFormat(format);
}

void AngleStarter::Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist)
{
    GLESStarter::StartGLES(host, blacklist);
}

// Null until a starter has run Start. The slot keeps ownership, so callers must not delete the
// gate or hold it across an exchange.
CKrRenderDeviceGate* GetRenderDeviceGate()
{
    return gateSlot().get();
}

// The swap leaves the new gate in the slot and the previous one in the parameter, which goes to
// the caller as its owner. Passing null empties the slot.
std::unique_ptr<CKrRenderDeviceGate> ExchangeRenderDeviceGate(std::unique_ptr<CKrRenderDeviceGate> gate)
{
    std::swap(gate, gateSlot());
    return gate;
}

// --- the choice ------------------------------------------------------------------------

bool ProfileResult::IsUsable()
{
    // A deferred probe runs on the first question and is then dropped; its answer stays in value,
    // so later calls do not probe again. The disabled flag is applied after that.
    if (test) {
        value = test();
        test = nullptr;
    }
    return value && !disabled;
}

// Sources in order: the command line's platform when its mode is "angle", the saved setting, the
// blacklist, then "d3d11". The first source that applies decides, even if its name is not a listed
// one: the value is then empty and later sources are not asked. The warp feature counts only
// together with the D3D9 one; alone it still gives "d3d11".
CKrString SetAnglePlatform(const CKrString& modeText, const CKrString& platformText,
                           const GLDriver::Blacklist& blacklist)
{
    CKrString value;
    // The key is built from the organization and application names, which therefore must be set on
    // QCoreApplication before the first call.
    const KrWin::RegistryKey settings(KrWin::RegistryRoot::CurrentUser,
                                      QStringLiteral("Software\\%1\\%2")
                                          .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName()));
    const QVariant saved = settings.value(QStringLiteral("angleplatform"));
    if (modeText.compare(QLatin1String("angle"), Qt::CaseInsensitive) == 0)
        value = anglePlatformName(platformText);
    else if (saved.isValid())
        value = anglePlatformName(saved.toString());
    else if (blacklist.HasFeature(GLDriver::kAngleUseD3D9))
        value = CKrString(blacklist.HasFeature(GLDriver::kAngleUseWarp) ? QStringLiteral("warp") : QStringLiteral("d3d9"));
    else
        value = CKrString(QStringLiteral("d3d11"));
    // Qt looks at this variable when it brings ANGLE up, so it has to be set before the
    // application that will use it is created.
    KrWin::SetEnvironmentVariable(QStringLiteral("QT_ANGLE_PLATFORM"), value);
    return value;
}

// The platform goes into the environment first, then an application is created that picks it up,
// and the profile is probed while that application lives. With an application already running, the
// probe takes place inside it.
void ProbeAngle(const CKrString& modeText, const CKrString& platformText)
{
    SetAnglePlatform(modeText, platformText, GLDriver::GetGlobalBlacklist());
    TemporaryGuiApplication app(Qt::AA_UseOpenGLES);
    CKrGLDriverInfo::InitializeProfileInfo(OPENGL_PROFILE_ANGLE);
}

// Gathers what the choice needs. Core and compatibility are read from stored infos, so the caller
// must have probed them or loaded them before.
ProfileResultBundle GetProfileResults(const CKrStartupSwitches& switches, const GLDriver::Blacklist& blacklist)
{
    ProfileResultBundle results;
    const CKrString mode = switches.GetGraphicsProfile();
    const CKrString platform = switches.GetAnglePlatform();
    // ANGLE is put off until IsUsable asks, because its probe needs an application of its own and
    // the choice often ends earlier. The texts are captured by value, as the test runs after this
    // function has returned.
    results.angle.test = [mode, platform] {
        ProbeAngle(mode, platform);
        return CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_ANGLE).usable;
    };
    results.angle.disabled = blacklist.IsDirectxDisabled();
    results.core.value = CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_CORE).usable;
    results.core.disabled = blacklist.HasFeature(GLDriver::kDisableCoreProfile);
    results.compatibility.value = CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_COMPATIBILITY).usable;
    results.compatibility.disabled = blacklist.HasFeature(GLDriver::kDisableCompatibilityProfile);
    return results;
}

// The command line is obeyed as it stands: neither probe results nor the blacklist's disable flags
// are looked at. A text that names no known mode leads to the compatibility profile. ANGLE
// receives both switch texts, so that SetAnglePlatform can prefer the platform given there.
std::unique_ptr<ProfileStarter> ProfileStarterFromSwitch(const CKrStartupSwitches& switches)
{
    switch (CKrGLDriverInfo::modeFromString(switches.GetGraphicsProfile())) {
    case GRAPHICS_MODE_CORE: return std::make_unique<CoreProfileStarter>();
    case GRAPHICS_MODE_ANGLE:
        return std::make_unique<AngleStarter>(switches.GetGraphicsProfile(), switches.GetAnglePlatform());
    case GRAPHICS_MODE_QPAINTER: return std::make_unique<QPainterProfileStarter>();
    case GRAPHICS_MODE_GLES: return std::make_unique<GLESStarter>();
    default: return std::make_unique<CompatibilityProfileStarter>();
    }
}

// The order matters beyond preference: asking ANGLE triggers its probe, which is spared when core
// is usable. The painter needs no GL and closes the list, so a starter always comes back.
std::unique_ptr<ProfileStarter> ChooseAutomaticProfileStarter(ProfileResultBundle& results)
{
    if (results.core.IsUsable())
        return std::make_unique<CoreProfileStarter>();
    if (results.angle.IsUsable())
        return std::make_unique<AngleStarter>();
    if (results.compatibility.IsUsable())
        return std::make_unique<CompatibilityProfileStarter>();
    return std::make_unique<QPainterProfileStarter>();
}

// A saved mode is honoured only if its profile is usable; otherwise the automatic order decides.
// If compatibility is saved but disabled by the blacklist, a usable core profile is taken instead.
// The painter is accepted without a question.
std::unique_ptr<ProfileStarter> ProfileStarterFromUserSettings(ProfileResultBundle& results)
{
    OPENGLPROFILE_USER_PARAMS params;
    if (params.readFromSettings()) {
        switch (params.mode) {
        case GRAPHICS_MODE_CORE:
            if (results.core.IsUsable())
                return std::make_unique<CoreProfileStarter>();
            break;
        case GRAPHICS_MODE_COMPATIBILITY:
            if (results.compatibility.IsUsable())
                return std::make_unique<CompatibilityProfileStarter>();
            break;
        case GRAPHICS_MODE_ANGLE:
            if (results.angle.IsUsable())
                return std::make_unique<AngleStarter>();
            break;
        case GRAPHICS_MODE_QPAINTER: return std::make_unique<QPainterProfileStarter>();
        // GLES has no probe result of its own here, so the compatibility result stands in for it.
        case GRAPHICS_MODE_GLES:
            if (results.compatibility.IsUsable())
                return std::make_unique<GLESStarter>();
            break;
        default: break;
        }
    }
    return ChooseAutomaticProfileStarter(results);
}

// Any text in the graphics switch wins, then saved user settings, then the automatic order.
std::unique_ptr<ProfileStarter> ChooseProfileStarter(ProfileResultBundle& results, const CKrStartupSwitches& switches)
{
    if (!switches.GetGraphicsProfile().isEmpty())
        return ProfileStarterFromSwitch(switches);
    if (OPENGLPROFILE_USER_PARAMS::hasUserSettings())
        return ProfileStarterFromUserSettings(results);
    return ChooseAutomaticProfileStarter(results);
}

// --- the probe cache ----------------------------------------------------------------

namespace {
// The profiles that are saved, loaded and checked again. ANGLE may be missing from a cache, since
// it is probed only when the choice reaches it.
const int kCachedProfiles[] = {OPENGL_PROFILE_COMPATIBILITY, OPENGL_PROFILE_CORE, OPENGL_PROFILE_ANGLE};
// How long after the start-up the remembered probe is checked.
constexpr int kProbeCheckDelayMs = 5000;

// What this run knows of the remembered probe; the mutex guards the other fields.
struct ProbeCache
{
    std::mutex mutex;
    // Tells a path set on purpose, which may be empty to switch the cache off, from no path set,
    // which means the default place.
    bool pathSet = false;
    QString path;
    // Whether the last CreateProfileStarter took its results from the cache.
    bool fromCache = false;
    // Keeps repeated CheckDriverBlacklist calls from starting a second check.
    bool checkScheduled = false;
};

ProbeCache& probeCache()
{
    static auto* const cache = new ProbeCache;
    return *cache;
}

// Profile number 1 becomes the group "profile1". The numbers are thus part of the stored format:
// renumbering the constants would attach old entries to the wrong profiles.
QString profileGroup(int profile) { return QStringLiteral("profile%1").arg(profile); }

// Covers each field that saveProbe stores. A field added to the cache belongs here too, or a
// change in it would go unnoticed.
bool sameProbe(const CKrGLProfileInfo& a, const CKrGLProfileInfo& b)
{
    return a.initialized == b.initialized && a.usable == b.usable && a.major == b.major && a.minor == b.minor &&
           a.vendor == b.vendor && a.renderer == b.renderer && a.version == b.version;
}

// The remembered profiles for this driver identity, put in place; false when
// there are none (or they are of another identity).
bool loadCachedProbe(const QString& file, const QString& identity)
{
    // An empty path means the cache is switched off.
    if (file.isEmpty())
        return false;
    const auto settings = KrWin::OpenIniFile(file, "graphics probe cache");
    if (!settings || settings->value(QStringLiteral("identity")).toString() != identity)
        return false;
    // The entries are collected first and put in place only once the set is complete, so a partial
    // cache leaves CKrGLDriverInfo untouched and the caller probes as usual.
    std::vector<std::pair<int, CKrGLProfileInfo>> found;
    for (int profile : kCachedProfiles) {
        settings->beginGroup(profileGroup(profile));
        // This key marks a group that was really written; a profile without it stays unknown
        // instead of being read as unusable.
        if (settings->contains(QStringLiteral("usable"))) {
            CKrGLProfileInfo info;
            // Not stored in the cache, because saveProbe writes initialized profiles only.
            info.initialized = true;
            info.usable = settings->value(QStringLiteral("usable")).toBool();
            info.major = settings->value(QStringLiteral("major")).toInt();
            info.minor = settings->value(QStringLiteral("minor")).toInt();
            info.vendor = CKrString(settings->value(QStringLiteral("vendor")).toString());
            info.renderer = CKrString(settings->value(QStringLiteral("renderer")).toString());
            info.version = CKrString(settings->value(QStringLiteral("version")).toString());
            found.emplace_back(profile, info);
        }
        settings->endGroup();
    }
    // The probe always covers core and compatibility.
    const auto has = [&](int profile) {
        return std::any_of(found.begin(), found.end(), [profile](const auto& p) { return p.first == profile; });
    };
    // A missing ANGLE entry is no reason to refuse: the profile stays uninitialized and is probed
    // if the choice or AngleStarter::Prepare needs it.
    if (!has(OPENGL_PROFILE_CORE) || !has(OPENGL_PROFILE_COMPATIBILITY))
        return false;
    for (const auto& p : found)
        CKrGLDriverInfo::SetProfileInfo(p.first, p.second);
    return true;
}

// Writes the infos that CKrGLDriverInfo holds at the time of the call, so callers must save before
// they put other values there.
void saveProbe(const QString& file, const QString& identity)
{
    if (file.isEmpty())
        return;
    // The cache folder need not exist on a first run.
    QDir().mkpath(QFileInfo(file).path());
    const auto settings = KrWin::OpenIniFile(file, "graphics probe cache");
    if (!settings)
        return;
    // Removes groups of an earlier identity; otherwise an old ANGLE entry could remain and pass as
    // one of the new driver.
    settings->clear();
    settings->setValue(QStringLiteral("identity"), identity);
    for (int profile : kCachedProfiles) {
        const CKrGLProfileInfo info = CKrGLDriverInfo::GetProfileInfo(profile);
        if (!info.initialized)
            continue;
        settings->beginGroup(profileGroup(profile));
        settings->setValue(QStringLiteral("usable"), info.usable);
        settings->setValue(QStringLiteral("major"), info.major);
        settings->setValue(QStringLiteral("minor"), info.minor);
        settings->setValue(QStringLiteral("vendor"), QString(info.vendor));
        settings->setValue(QStringLiteral("renderer"), QString(info.renderer));
        settings->setValue(QStringLiteral("version"), QString(info.version));
        settings->endGroup();
    }
    // Writes the values out now instead of at some later moment.
    settings->sync();
}

// Whether a file name is one of the GL libraries: "libGL*.so*",
// "libEGL*.so*", "libOpenGL*.so*", "libgallium*.so*", "libvulkan*.so*" or
// "libnvidia-gl*.so*", in any case.
bool isDriverLibraryName(const QString& name)
{
    static const QLatin1String prefixes[] = {QLatin1String("libGL"),      QLatin1String("libEGL"),
                                             QLatin1String("libOpenGL"),  QLatin1String("libgallium"),
                                             QLatin1String("libvulkan"),  QLatin1String("libnvidia-gl")};
    for (const QLatin1String& prefix : prefixes)
        if (name.startsWith(prefix, Qt::CaseInsensitive) &&
            name.indexOf(QLatin1String(".so"), prefix.size(), Qt::CaseInsensitive) >= 0)
            return true;
    return false;
}

// Whether a name as the folder holds it may be a GL library. The library
// folders hold thousands of files: the plain ASCII names are sorted out on
// their bytes, which needs no text object; a name with other bytes goes
// through isDriverLibraryName, whose case rule knows more than ASCII.
bool mayBeDriverLibraryName(const char* name)
{
    for (const char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 0x80)
            return isDriverLibraryName(QFile::decodeName(name));
    static const char* const prefixes[] = {"libgl", "libegl", "libopengl", "libgallium", "libvulkan", "libnvidia-gl"};
    for (const char* prefix : prefixes) {
        const size_t length = std::strlen(prefix);
        if (::strncasecmp(name, prefix, length) != 0)
            continue;
        // Looks for ".so" anywhere after the prefix, so "libGLX_mesa.so.0" matches and "libGL.a"
        // does not. The three tests run left to right and stop at the terminator, so nothing past
        // the end of the name is read.
        for (const char* c = name + length; c[0] && c[1] && c[2]; ++c)
            if (c[0] == '.' && std::tolower(static_cast<unsigned char>(c[1])) == 's' &&
                std::tolower(static_cast<unsigned char>(c[2])) == 'o')
                return true;
        // No prefix in the list is the start of another, so once one has matched the rest cannot.
        return false;
    }
    return false;
}

// The names of the GL libraries in a folder, sorted; none when the folder
// cannot be read. Read with the system's directory calls: only the few
// names that match become text.
QStringList driverLibraryNames(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
        if (mayBeDriverLibraryName(entry->d_name))
            names << QFile::decodeName(entry->d_name);
    ::closedir(dir);
    // The system returns entries in no fixed order, and the identity hash depends on order:
    // unsorted names could change it although no driver did.
    std::sort(names.begin(), names.end());
    return names;
}

// The GL libraries and driver modules of the library folders, by name,
// size and modification time.
void describeDriverFiles(QCryptographicHash& hash)
{
    QStringList folders = qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QStringLiteral("/usr/lib/x86_64-linux-gnu") << QStringLiteral("/lib/x86_64-linux-gnu")
            << QStringLiteral("/usr/lib/aarch64-linux-gnu") << QStringLiteral("/usr/lib64") << QStringLiteral("/usr/lib");
    // Path, size and time stand for the content, which is not read. Replacing a library normally
    // changes at least one of them and so the identity.
    const auto add = [&hash](const QFileInfo& info) {
        hash.addData(info.absoluteFilePath().toUtf8());
        hash.addData(QByteArray::number(info.size()) + ' ' +
                     QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n');
    };
    // /lib is often a link to /usr/lib: a folder met again under another
    // path is not read twice (its files still count under each path).
    std::map<std::pair<dev_t, ino_t>, QStringList> read;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        struct stat st {};
        QStringList names;
        // Device and inode identify a folder whatever path leads to it. If they cannot be had, the
        // folder is read without being remembered.
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
            names = driverLibraryNames(folder);
        else if (const auto found = read.find({st.st_dev, st.st_ino}); found != read.end())
            names = found->second;
        else
            names = read[{st.st_dev, st.st_ino}] = driverLibraryNames(folder);
        for (const QString& name : names) {
            const QFileInfo info(dir, name);
            // Follows links, so a link to a library counts with its target's size and time, while
            // a dangling link is left out.
            if (info.isFile())
                add(info);
        }
        // Driver modules carry names of many kinds, so every file in the "dri" subfolder counts;
        // sorting by name keeps the hash stable.
        for (const QFileInfo& info : QDir(dir.filePath(QStringLiteral("dri"))).entryInfoList(QDir::Files, QDir::Name))
            add(info);
    }
}
} // namespace

// An empty path switches the cache off: loading and saving both return at once.
void SetGraphicsProbeCacheFile(const QString& path)
{
    ProbeCache& cache = probeCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.pathSet = true;
    cache.path = path;
}

// The path that was set, even an empty one, or else a file in the user's cache folder. Empty also
// when the system names no such folder.
QString GraphicsProbeCacheFile()
{
    ProbeCache& cache = probeCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.pathSet)
        return cache.path;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/gl_probe.ini");
}

// A digest of what can change the driver's answers: environment variables, GPUs, library files,
// and the Qt and program versions. Starting with LIBGL_ALWAYS_SOFTWARE=1, for example, gives
// another identity than starting without it, so the cached probe is not used. The device list must
// have been read by GPUDeviceInfo::init before.
QString GraphicsDriverIdentity()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_XCB_GL_INTEGRATION",
                             "QT_OPENGL", "QT_ANGLE_PLATFORM", "LIBGL_ALWAYS_SOFTWARE", "LIBGL_ALWAYS_INDIRECT",
                             "LIBGL_DRIVERS_PATH", "GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE",
                             "MESA_GL_VERSION_OVERRIDE", "MESA_GLSL_VERSION_OVERRIDE", "__GLX_VENDOR_LIBRARY_NAME",
                             "__EGL_VENDOR_LIBRARY_FILENAMES", "DRI_PRIME"}) {
        hash.addData(name);
        // An unset variable and an empty one give the same bytes. The name and the line end keep
        // neighbouring values apart.
        hash.addData("=" + qgetenv(name) + '\n');
    }
    for (const GPUDeviceInfo::Device& device : GPUDeviceInfo::devices())
        hash.addData(QStringLiteral("gpu %1 %2 %3\n").arg(device.vendorId).arg(device.deviceId).arg(device.driver).toUtf8());
    describeDriverFiles(hash);
    hash.addData(QByteArray("qt ") + qVersion() + '\n');
    hash.addData(QCoreApplication::applicationVersion().toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

bool GraphicsProbeFromCache()
{
    ProbeCache& cache = probeCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.fromCache;
}

// Probes the driver again and compares the answers with those this run started from. The new probe
// goes through the same CKrGLDriverInfo entries, hence the copy taken first and put back at the
// end.
bool VerifyCachedGraphicsProbe()
{
    std::vector<std::pair<int, CKrGLProfileInfo>> remembered;
    for (int profile : kCachedProfiles)
        remembered.emplace_back(profile, CKrGLDriverInfo::GetProfileInfo(profile));
    bool same = true;
    {
        TemporaryGuiApplication app(Qt::AA_UseDesktopOpenGL);
        for (const auto& p : remembered) {
            // A profile this run never probed has nothing to compare with.
            if (!p.second.initialized)
                continue;
            CKrGLDriverInfo::InitializeProfileInfo(p.first);
            // The probe above stands outside this condition, so the remaining profiles are renewed
            // even after a difference was found.
            same = same && sameProbe(p.second, CKrGLDriverInfo::GetProfileInfo(p.first));
        }
    }
    if (!same) {
        // Must come before the old infos are put back below, because saveProbe reads the current
        // ones.
        saveProbe(GraphicsProbeCacheFile(), GraphicsDriverIdentity());
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "VerifyCachedGraphicsProbe", 0x21, 1,
               QStringLiteral("The OpenGL driver answers otherwise than its remembered probe; the new probe is "
                              "remembered and applies from the next start."));
    } else {
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "VerifyCachedGraphicsProbe", 0x21, 1,
               QStringLiteral("The OpenGL driver answers as its remembered probe did."));
    }
    // This run keeps the choice it made.
    for (const auto& p : remembered)
        CKrGLDriverInfo::SetProfileInfo(p.first, p.second);
    return same;
}

// The first step of the start-up, to be called before the real application is created: an existing
// one would keep Prepare's attributes from taking effect.
std::unique_ptr<ProfileStarter> CreateProfileStarter(const CKrStartupSwitches& switches, const CKrString& appFolder)
{
    // The GPU devices are read from the system; no application is needed.
    GPUDeviceInfo::init();
    const QString cacheFile = GraphicsProbeCacheFile();
    // Hashing walks the library folders, so it is spared when there is no cache. It is done before
    // SetAnglePlatform can change QT_ANGLE_PLATFORM, which is part of the identity; the next start
    // can then arrive at the same value.
    const QString identity = cacheFile.isEmpty() ? QString() : GraphicsDriverIdentity();
    const bool fromCache = loadCachedProbe(cacheFile, identity);
    if (!fromCache) {
        // Limited to this block on purpose: the temporary application must be gone before Prepare,
        // as setEarlyAttribute does nothing while one exists.
        TemporaryGuiApplication app(Qt::AA_UseDesktopOpenGL);
        CKrGLDriverInfo::InitializeProfileInfo(OPENGL_PROFILE_CORE);
        CKrGLDriverInfo::InitializeProfileInfo(OPENGL_PROFILE_COMPATIBILITY);
    }
    GLDriver::GetGlobalBlacklist(appFolder);
    ProfileResultBundle results = GetProfileResults(switches, GLDriver::GetGlobalBlacklist());
    std::unique_ptr<ProfileStarter> starter = ChooseProfileStarter(results, switches);
    starter->Prepare();
    // What was probed now (the ANGLE probe too, when the choice reached it).
    if (!fromCache)
        saveProbe(cacheFile, identity);
    // Locked only now, because GraphicsProbeCacheFile above takes the same mutex, which a thread
    // cannot lock twice.
    ProbeCache& cache = probeCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.fromCache = fromCache;
    // A new choice may have its own check scheduled.
    cache.checkScheduled = false;
    return starter;
}

// --- warnings and start -------------------------------------------------------------

QString DriverIncompatibilityText(const QString& driver, const QString& supportUrl)
{
    // Without a driver name the general wording is used, so that no gap shows in the sentence.
    QString text =
        driver.isEmpty()
            ? tr("CKrOverallWindowGL", "The video card driver is out-dated and can cause display and stability "
                                       "problems. Please update the driver.")
            : tr("CKrOverallWindowGL", "The video card driver %1 is out-dated and can cause display and stability "
                                       "problems. Please update the driver.")
                  .arg(driver);
    if (!supportUrl.isEmpty())
        text += tr("CKrOverallWindowGL", "<p>Visit for help: <a href=\"%1\">%1</a></p>").arg(supportUrl);
    return text;
}

void ShowDriverWarnings(CKrApplication* application, ProfileStarter* starter, CKrHostAppServices* host)
{
    // Without a screen nobody can answer the boxes; the rest still applies.
    ShowDriverWarnings(application ? &application->GetStartupSwitches() : nullptr,
                       application ? &application->GetSystemServices() : nullptr, starter, host,
                       CKrTestUtils::CanShowDialogs());
}

// The type of the starter decides what is shown: the painter brings the driver warning, the
// compatibility profile the deprecation notice, and the others, or a null starter, nothing.
void ShowDriverWarnings(const CKrStartupSwitches* switches, CKrSystemServices* services, ProfileStarter* starter,
                        CKrHostAppServices* host, bool showBoxes)
{
    // Holds for the driver box alone; the display option below is set in either case.
    const bool skip = (switches && switches->IsSkipDriverWarnings()) || !showBoxes;
    const bool embedding = switches && switches->IsEmbedding();

    if (dynamic_cast<QPainterProfileStarter*>(starter)) {
        if (host)
            host->setDISPLAYOPTIONS(host->getDISPLAYOPTIONS() | 0x10000);
        const QString message =
            DriverIncompatibilityText(GLDriver::GetGlobalBlacklist().GetBlackListedDriverInfo());
        const CKrString dialog = CKrString(QLatin1String(kDriverDialog));
        if (!skip && !embedding && CKrUtils::IsDialogEnabled(dialog)) {
            const QMessageBox::StandardButton answer = CKrMessageBox::critical(
                nullptr, tr("CKrOverallWindowGL", "Driver incompatibility"), message,
                QMessageBox::Abort | QMessageBox::Ignore, QMessageBox::Abort);
            // Any answer but Ignore asks the program to quit. Returning here leaves the dialog
            // enabled, so the question comes again at the next start.
            if (answer != QMessageBox::Ignore) {
                if (services)
                    services->Quit(0);
                return;
            }
        }
        CKrUtils::SetDialogEnabled(dialog, false);
        return;
    }

    const CKrString deprecation = CKrString(QLatin1String(kDeprecationDialog));
    // The switch that skips driver warnings is not consulted for this notice; embedding and
    // showBoxes are.
    if (dynamic_cast<CompatibilityProfileStarter*>(starter) && !embedding && showBoxes &&
        CKrUtils::IsDialogEnabled(deprecation)) {
        // Static, so the text is translated once, in the language in force when it is first
        // needed.
        static const QString text =
            tr("CKrCommandOpenGLProfile",
               "The OpenGL Compatibility Profile is deprecated and will be removed in future versions. To ensure "
               "continued functionality, it is highly recommended to update your drivers or consider upgrading your "
               "hardware.");
        CKrMessageBox::warning(nullptr, tr("Main", "OpenGL Compatibility Profile Deprecation Notice"), text,
                               QMessageBox::Ok);
        CKrUtils::SetDialogEnabled(deprecation, false);
    }
}

void CheckDriverBlacklist(CKrApplication* application, ProfileStarter* starter, const CKrString& folder, bool flag)
{
    CheckDriverBlacklist(application, starter,
                         application ? application->GetSystemServices().GetHostAppServices() : nullptr, folder, flag);
}

// Runs once the host services are there, after CreateProfileStarter. The warnings come before
// Start, so display options they set are already in the host when FinishStart ORs in the
// blacklist's.
void CheckDriverBlacklist(CKrApplication* application, ProfileStarter* starter, CKrHostAppServices* host,
                          const CKrString& folder, bool flag)
{
    if (!starter)
        return;
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("main::CKrDriverBlacklist")));
    ShowDriverWarnings(application ? &application->GetStartupSwitches() : nullptr,
                       application ? &application->GetSystemServices() : nullptr, starter, host,
                       CKrTestUtils::CanShowDialogs());
    starter->Start(host, GLDriver::GetGlobalBlacklist());
    // The render base's gate answers for the back-end chosen. Its views
    // paint with a painter unless they render through GL: only then would
    // the main window's updates have to wait for a print's GL context.
    CViReveroVaroGateImpl& gate = CViReveroVaroGateImpl::Get();
    gate.SetDrawsWithoutPrintContext(!GLDriver::ViewsRenderThroughGL());
    SetViReveroVaroGate(&gate);
    GLDriver::WriteGLInfoFile(CKrString(), flag ? std::nullopt : std::optional<CKrString>(folder));

    // A remembered probe is checked once the start-up is over, away from it.
    ProbeCache& cache = probeCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Only a run that used the cache needs the check, and the probe needs a GUI application. The
    // lock is held while the timer is set up, not when it fires, so VerifyCachedGraphicsProbe can
    // take the mutex itself.
    if (cache.fromCache && !cache.checkScheduled && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        cache.checkScheduled = true;
        // With the application as context object, the call is dropped if the application ends
        // within the five seconds.
        QTimer::singleShot(kProbeCheckDelayMs, QCoreApplication::instance(), [] { VerifyCachedGraphicsProbe(); });
    }
}

// --- Qt's shared GL context ----------------------------------------------------------

bool NeedsSharedGLContexts(const ProfileStarter* starter, bool viewsRenderThroughGL)
{
    // The painter back-end makes no GL contexts worth sharing, and a missing starter counts as no
    // need.
    return viewsRenderThroughGL && starter && !dynamic_cast<const QPainterProfileStarter*>(starter);
}

// To be called after the starter is chosen and before the application exists. The attribute is
// read back, not the wish returned: with an application already running the calls change nothing,
// and the caller learns what really holds.
bool PrepareSharedGLContexts(const ProfileStarter* starter)
{
    const bool shared = NeedsSharedGLContexts(starter, GLDriver::ViewsRenderThroughGL());
    setEarlyAttribute(Qt::AA_ShareOpenGLContexts, shared);
    // The exact opposite of sharing: when the views do not render through GL, Qt is told to keep
    // its windows on raster surfaces.
    setEarlyAttribute(Qt::AA_ForceRasterWidgets, !shared);
    return QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts);
}
