#include "KrGraphicsCheck.h"
#include "KrTestUtils.h"
#include "KrApplicationImpl.h"
#include "KrGLDriverInfo.h"
#include "KrHostAppServices.h"
#include "KrMessageBox.h"
#include "KrStartupSwitches.h"
#include "KrTimer.h"
#include "KrUtils.h"
#include "KrWinProcess.h"
#include "KrWinRegistry.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSurfaceFormat>

namespace {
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
    explicit TemporaryGuiApplication(Qt::ApplicationAttribute attribute) : m_attribute(attribute)
    {
        if (QCoreApplication::instance())
            return;
        QCoreApplication::setAttribute(m_attribute, true);
        static int argc = 1;
        static char arg0[] = "velmc";
        static char* argv[] = {arg0, nullptr};
        m_app = std::make_unique<QGuiApplication>(argc, argv);
    }
    ~TemporaryGuiApplication()
    {
        if (!m_app)
            return;
        m_app.reset();
        QCoreApplication::setAttribute(m_attribute, false);
    }
    TemporaryGuiApplication(const TemporaryGuiApplication&) = delete;
    TemporaryGuiApplication& operator=(const TemporaryGuiApplication&) = delete;

private:
    Qt::ApplicationAttribute m_attribute;
    std::unique_ptr<QGuiApplication> m_app;
};

std::unique_ptr<CKrRenderDeviceGate>& gateSlot()
{
    static auto* const slot = new std::unique_ptr<CKrRenderDeviceGate>;
    return *slot;
}

template <class Gate>
CKrRenderDeviceGate* installGate()
{
    gateSlot() = std::make_unique<Gate>();
    return gateSlot().get();
}

CKrString anglePlatformName(const QString& text)
{
    for (const char* name : {"d3d11", "d3d9", "warp"})
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return CKrString(QLatin1String(name));
    return CKrString();
}

QString tr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}
} // namespace

// --- starters ----------------------------------------------------------------------

ProfileStarter::~ProfileStarter() = default;

void ProfileStarter::FinishStart(CKrHostAppServices* host, const GLDriver::Blacklist& blacklist)
{
    if (!host)
        return;
    if (blacklist.DisplayOptions() > 0)
        host->setDISPLAYOPTIONS(host->getDISPLAYOPTIONS() | blacklist.DisplayOptions());
    host->setRENDERENGINE(2);
}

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

void CoreProfileStarter::Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist)
{
    CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_CORE);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setVersion(3, 3);
    const CKrGLProfileInfo core = CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_CORE);
    if (core.major == 4) {
        if (core.minor >= 4) {
            format.setVersion(4, 4);
            if (host && (host->getDEVOPTIONS() & 0x200))
                format.setOption(QSurfaceFormat::DebugContext);
        } else if (core.minor >= 1) {
            format.setVersion(4, core.minor);
        }
    }
    QSurfaceFormat::setDefaultFormat(format);
    installGate<CKrRenderDeviceGLGate>();
    FinishStart(host, blacklist);
}

void CompatibilityProfileStarter::Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist)
{
    CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_COMPATIBILITY);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 0);
    QSurfaceFormat::setDefaultFormat(format);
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
    if (host)
        host->setRENDERENGINE(1);
}

void GLESStarter::Prepare()
{
    setEarlyAttribute(Qt::AA_UseDesktopOpenGL, true);
    CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_GLES);
}

void GLESStarter::StartGLES(CKrHostAppServices* host, GLDriver::Blacklist& blacklist)
{
    CKrRenderDeviceGate* gate = QSurfaceFormat::defaultFormat().majorVersion() < 3
                                    ? installGate<CKrRenderDeviceGLESGate>()
                                    : installGate<CKrRenderDeviceGLES30Gate>();
    if (!gate->IsHighlightTypeSupported(0))
        SetSelectionEffects(host, 1);
    FinishStart(host, blacklist);
}

void GLESStarter::Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist)
{
    StartGLES(host, blacklist);
}

void AngleStarter::Prepare()
{
    if (!CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_ANGLE).initialized)
        ProbeAngle(m_modeText, m_platformText);
    setEarlyAttribute(Qt::AA_UseOpenGLES, true);
    SetAnglePlatform(m_modeText, m_platformText, GLDriver::GetGlobalBlacklist());
    CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_ANGLE);
    int major = 3, minor = 0;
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
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGLES);
    format.setVersion(major, minor);
    QSurfaceFormat::setDefaultFormat(format);
}

void AngleStarter::Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist)
{
    GLESStarter::StartGLES(host, blacklist);
}

CKrRenderDeviceGate* GetRenderDeviceGate()
{
    return gateSlot().get();
}

std::unique_ptr<CKrRenderDeviceGate> ExchangeRenderDeviceGate(std::unique_ptr<CKrRenderDeviceGate> gate)
{
    std::swap(gate, gateSlot());
    return gate;
}

// --- the choice ------------------------------------------------------------------------

bool ProfileResult::IsUsable()
{
    if (test) {
        value = test();
        test = nullptr;
    }
    return value && !disabled;
}

CKrString SetAnglePlatform(const CKrString& modeText, const CKrString& platformText,
                           const GLDriver::Blacklist& blacklist)
{
    CKrString value;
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
    KrWin::SetEnvironmentVariable(QStringLiteral("QT_ANGLE_PLATFORM"), value);
    return value;
}

void ProbeAngle(const CKrString& modeText, const CKrString& platformText)
{
    SetAnglePlatform(modeText, platformText, GLDriver::GetGlobalBlacklist());
    TemporaryGuiApplication app(Qt::AA_UseOpenGLES);
    CKrGLDriverInfo::InitializeProfileInfo(OPENGL_PROFILE_ANGLE);
}

ProfileResultBundle GetProfileResults(const CKrStartupSwitches& switches, const GLDriver::Blacklist& blacklist)
{
    ProfileResultBundle results;
    const CKrString mode = switches.GetGraphicsProfile();
    const CKrString platform = switches.GetAnglePlatform();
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
        case GRAPHICS_MODE_GLES:
            if (results.compatibility.IsUsable())
                return std::make_unique<GLESStarter>();
            break;
        default: break;
        }
    }
    return ChooseAutomaticProfileStarter(results);
}

std::unique_ptr<ProfileStarter> ChooseProfileStarter(ProfileResultBundle& results, const CKrStartupSwitches& switches)
{
    if (!switches.GetGraphicsProfile().isEmpty())
        return ProfileStarterFromSwitch(switches);
    if (OPENGLPROFILE_USER_PARAMS::hasUserSettings())
        return ProfileStarterFromUserSettings(results);
    return ChooseAutomaticProfileStarter(results);
}

std::unique_ptr<ProfileStarter> CreateProfileStarter(const CKrStartupSwitches& switches, const CKrString& appFolder)
{
    // The GPU devices are read from the system; no application is needed.
    GPUDeviceInfo::init();
    {
        TemporaryGuiApplication app(Qt::AA_UseDesktopOpenGL);
        CKrGLDriverInfo::InitializeProfileInfo(OPENGL_PROFILE_CORE);
        CKrGLDriverInfo::InitializeProfileInfo(OPENGL_PROFILE_COMPATIBILITY);
        GLDriver::GetGlobalBlacklist(appFolder);
    }
    ProfileResultBundle results = GetProfileResults(switches, GLDriver::GetGlobalBlacklist());
    std::unique_ptr<ProfileStarter> starter = ChooseProfileStarter(results, switches);
    starter->Prepare();
    return starter;
}

// --- warnings and start -------------------------------------------------------------

QString DriverIncompatibilityText(const QString& driver, const QString& supportUrl)
{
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
    ShowDriverWarnings(application ? &application->GetStartupSwitches() : nullptr,
                       application ? &application->GetSystemServices() : nullptr, starter, host);
}

void ShowDriverWarnings(const CKrStartupSwitches* switches, CKrSystemServices* services, ProfileStarter* starter,
                        CKrHostAppServices* host)
{
    const bool skip = switches && switches->IsSkipDriverWarnings();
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
    if (dynamic_cast<CompatibilityProfileStarter*>(starter) && !embedding && CKrUtils::IsDialogEnabled(deprecation)) {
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

void CheckDriverBlacklist(CKrApplication* application, ProfileStarter* starter, CKrHostAppServices* host,
                          const CKrString& folder, bool flag)
{
    if (!starter)
        return;
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("main::CKrDriverBlacklist")));
    // Without a screen only the software renderer is offered and nobody
    // can answer the warnings.
    if (CKrTestUtils::CanShowDialogs())
        ShowDriverWarnings(application, starter, host);
    starter->Start(host, GLDriver::GetGlobalBlacklist());
    GLDriver::WriteGLInfoFile(CKrString(), flag ? std::nullopt : std::optional<CKrString>(folder));
}
