/*
 * Finds out which OpenGL profiles work by making a short-lived context for each one asked about,
 * and keeps the answers in process-wide state under one mutex. The graphics mode is held apart
 * from that, in an atomic; getActiveProfile() turns it into the key under which glRenderer() looks
 * up a kept answer. A profile therefore has to be probed or set before its lookup says anything.
 * GPU devices come from sysfs into the same locked state. The user's saved choice goes through an
 * ini file and does not touch the mode in use.
 */
#include "KrGLDriverInfo.h"
#include "KrIniFile.h"
#include "KrUtils.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSettings>
#include <atomic>
#include <mutex>

namespace {
// The mutex guards the three fields below it, so they are read and written only while it is held.
struct DriverState
{
    std::mutex mutex;
    QMap<int, CKrGLProfileInfo> profiles;
    std::function<CKrGLProfileInfo(int)> probe;
    QList<GPUDeviceInfo::Device> devices;
};

DriverState& state()
{
    // Never deleted, so the state stays valid for callers that still run while static objects are
    // destroyed at exit.
    static auto* const s = new DriverState;
    return *s;
}

std::atomic<int> g_graphicsMode{GRAPHICS_MODE_UNKNOWN};

// Needs a current context. A null answer from the driver becomes an empty string.
CKrString glText(QOpenGLFunctions* f, GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(f->glGetString(name));
    return text ? CKrString(QString::fromLatin1(text)) : CKrString();
}

// Each early return leaves initialized true and usable false, which tells a failed probe from a
// profile that was never probed.
CKrGLProfileInfo probeWithContext(int profile)
{
    CKrGLProfileInfo info;
    info.initialized = true;
    // A plain QCoreApplication is not enough: contexts and surfaces need the platform plugin that
    // QGuiApplication loads.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return info;
    QSurfaceFormat format;
    switch (profile) {
    case OPENGL_PROFILE_CORE:
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CoreProfile);
        // OpenGL has core and compatibility profiles only from 3.2 on, so a lower request could
        // not ask for core.
        format.setVersion(3, 2);
        break;
    case OPENGL_PROFILE_COMPATIBILITY:
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 0);
        break;
    case OPENGL_PROFILE_ANGLE:
        // The offscreen platform makes its contexts through GLX on a display
        // and gives no OpenGL ES. Asking it for one is worse than refused:
        // the context it leaves destroys an X window it never made, and
        // Xlib's default error handler ends the process.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return info;
        format.setRenderableType(QSurfaceFormat::OpenGLES);
        format.setVersion(2, 0);
        break;
    default:
        return info;
    }
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create())
        return info;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, which may differ from the one asked
    // for; makeCurrent() needs the two to be compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return info;
    // After create() this is the driver's answer, not the request, so the tests below judge what
    // was really given.
    const QSurfaceFormat actual = context.format();
    info.major = actual.majorVersion();
    info.minor = actual.minorVersion();
    QOpenGLFunctions* f = context.functions();
    info.vendor = glText(f, GL_VENDOR);
    info.renderer = glText(f, GL_RENDERER);
    info.version = glText(f, GL_VERSION);
    switch (profile) {
    case OPENGL_PROFILE_CORE:
        // A 3.2 context is refused, 3.3 passes by its minor number, and 4.0 passes by its major
        // number alone.
        info.usable = !context.isOpenGLES() && actual.profile() == QSurfaceFormat::CoreProfile &&
                      (info.major > 3 || (info.major == 3 && info.minor >= 3));
        break;
    case OPENGL_PROFILE_COMPATIBILITY:
        // The profile kind is not compared here, because a context older than 3.2 has none;
        // desktop OpenGL 2.1 passes.
        info.usable = !context.isOpenGLES() && info.major >= 2;
        break;
    // Only OPENGL_PROFILE_ANGLE gets here, since the first switch has already returned for unknown
    // values.
    default:
        info.usable = context.isOpenGLES() && info.major >= 2;
        break;
    }
    // Released while both objects still exist; on return the surface is destroyed before the
    // context.
    context.doneCurrent();
    return info;
}

QString userParamsFile()
{
    return CKrUtils::userDataRoot() + QLatin1String("/opengl_profile.ini");
}

// Sysfs ids are text such as "0x10" with a newline; trimming and base 16, which accepts the
// prefix, give 16. An unreadable file or other text gives 0, which init() takes as no device.
unsigned readHex(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(f.readAll()).trimmed().toUInt(nullptr, 16);
}
} // namespace

void CKrGLDriverInfo::setGraphicsMode(int mode)
{
    g_graphicsMode = mode;
}

int CKrGLDriverInfo::getGraphicsMode()
{
    return g_graphicsMode.load();
}

int CKrGLDriverInfo::modeFromString(const CKrString& text)
{
    // The position in this list is the GRAPHICS_MODE value, so the order must follow the enum and
    // the loop bound the list's length: "ANGLE" matches the third name and gives 2.
    static const char* const kNames[] = {"core", "compatibility", "angle", "qpainter", "gles"};
    for (int i = 0; i < 5; ++i)
        if (text.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    return GRAPHICS_MODE_UNKNOWN;
}

void CKrGLDriverInfo::InitializeProfileInfo(int profile)
{
    // The probe is copied under the lock but called without it. The mutex is not recursive, so a
    // probe that called GetProfileInfo() under the lock would block itself. If two threads probe
    // the same profile, the later insert stays.
    std::function<CKrGLProfileInfo(int)> probe;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        probe = state().probe;
    }
    CKrGLProfileInfo info = probe ? probe(profile) : probeWithContext(profile);
    // A replaced probe may leave this flag unset; setting it here makes its result count as
    // probed.
    info.initialized = true;
    std::lock_guard<std::mutex> lock(state().mutex);
    state().profiles.insert(profile, info);
}

CKrGLProfileInfo CKrGLDriverInfo::GetProfileInfo(int profile)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    // A profile with no entry gives a default value with initialized false, and no entry is added.
    return state().profiles.value(profile);
}

void CKrGLDriverInfo::SetProfileProbe(std::function<CKrGLProfileInfo(int)> probe)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().probe = std::move(probe);
}

void CKrGLDriverInfo::ResetProfileInfo()
{
    // Only the results go; a replaced probe and the device list stay.
    std::lock_guard<std::mutex> lock(state().mutex);
    state().profiles.clear();
}

void CKrGLDriverInfo::SetProfileInfo(int profile, const CKrGLProfileInfo& info)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (info.initialized)
        state().profiles.insert(profile, info);
    else
        state().profiles.remove(profile);
}

int CKrGLDriverInfo::getAnglePlatform()
{
    // An unset variable reads as empty text and so ends at 0, as does any unlisted name.
    const QString platform = qEnvironmentVariable("QT_ANGLE_PLATFORM").toLower();
    if (platform == QLatin1String("d3d11"))
        return 1;
    if (platform == QLatin1String("d3d9"))
        return 2;
    if (platform == QLatin1String("warp"))
        return 3;
    return 0;
}

int CKrGLDriverInfo::getActiveProfile()
{
    // The two enums number their values differently: mode 0 (core) gives profile 1, and mode 1
    // (compatibility) gives profile 0. A mode must not be used directly as a profile key.
    switch (getGraphicsMode()) {
    case GRAPHICS_MODE_CORE: return OPENGL_PROFILE_CORE;
    case GRAPHICS_MODE_COMPATIBILITY: return OPENGL_PROFILE_COMPATIBILITY;
    case GRAPHICS_MODE_ANGLE:
    case GRAPHICS_MODE_GLES: return OPENGL_PROFILE_ANGLE;
    default: return -1;
    }
}

CKrString CKrGLDriverInfo::glRenderer()
{
    const int profile = getActiveProfile();
    // Also empty when the mode has a profile but nothing was kept for it yet.
    return profile < 0 ? CKrString() : GetProfileInfo(profile).renderer;
}

void GPUDeviceInfo::init()
{
    // Gathered in a local list, so the mutex is not held during file reads and a second call
    // replaces the devices instead of adding to them.
    QList<Device> devices;
    const QDir drm(QStringLiteral("/sys/class/drm"));
    // The patterns match card0 and card10 but not connector entries such as card0-DP-1, which
    // would repeat the same device.
    for (const QString& card : drm.entryList({QStringLiteral("card?"), QStringLiteral("card??")}, QDir::Dirs)) {
        const QString device = drm.filePath(card + QStringLiteral("/device"));
        Device d;
        d.vendorId = readHex(device + QStringLiteral("/vendor"));
        d.deviceId = readHex(device + QStringLiteral("/device"));
        // The driver entry is a link whose target ends in the driver's name; without the link the
        // name is empty.
        d.driver = QFileInfo(QFileInfo(device + QStringLiteral("/driver")).symLinkTarget()).fileName();
        if (d.vendorId)
            devices << d;
    }
    std::lock_guard<std::mutex> lock(state().mutex);
    state().devices = devices;
}

QList<GPUDeviceInfo::Device> GPUDeviceInfo::devices()
{
    // The caller gets its own list, empty until init() has run.
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().devices;
}

bool OPENGLPROFILE_USER_PARAMS::hasUserSettings()
{
    // Asks only whether the key exists; readFromSettings() also needs its value to be a number.
    const auto settings = KrWin::OpenIniFile(userParamsFile(), "graphics profile");
    return settings && settings->contains(QStringLiteral("mode"));
}

bool OPENGLPROFILE_USER_PARAMS::readFromSettings()
{
    const auto settings = KrWin::OpenIniFile(userParamsFile(), "graphics profile");
    if (!settings)
        return false;
    bool ok = false;
    // A missing key fails the conversion just as non-numeric text does, and then the mode member
    // keeps its value.
    const int value = settings->value(QStringLiteral("mode")).toInt(&ok);
    if (!ok)
        return false;
    mode = value;
    return true;
}

bool OPENGLPROFILE_USER_PARAMS::writeToSettings() const
{
    // The first save may come before the user data folder exists.
    QDir().mkpath(QFileInfo(userParamsFile()).path());
    const auto settings = KrWin::OpenIniFile(userParamsFile(), "graphics profile");
    if (!settings)
        return false;
    settings->setValue(QStringLiteral("mode"), mode);
    // QSettings may put off writing, so the status below tells of this save only after a sync.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

void OPENGLPROFILE_USER_PARAMS::clearUserSettings()
{
    const auto settings = KrWin::OpenIniFile(userParamsFile(), "graphics profile");
    if (!settings)
        return;
    // Removes the one key and leaves other settings in the file alone.
    settings->remove(QStringLiteral("mode"));
    settings->sync();
}
