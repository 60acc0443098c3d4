#pragma once
// The graphics back-end check: before the application object exists the
// OpenGL profiles are probed, the driver blacklist is read and one of five
// back-ends is chosen (core profile, compatibility profile, ANGLE, OpenGL
// ES, QPainter). The chosen starter prepares Qt at once and, later in the
// start-up, creates the render device gate and adjusts the host variables.
#include "KrRenderDeviceGL.h"
#include "KrString.h"
#include <QSurfaceFormat>
#include <functional>
#include <memory>

class CKrApplication;
class CKrHostAppServices;
class CKrStartupSwitches;
class CKrSystemServices;

class ProfileStarter
{
public:
    virtual ~ProfileStarter();
    // Qt attributes, environment and default surface format, before the
    // application object is made.
    virtual void Prepare() = 0;
    // Creates the render device gate; adjusts the host variables when there
    // are host services.
    virtual void Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist) = 0;

protected:
    // What every starter does last: DISPLAYOPTIONS |= the blacklist's
    // display options (when above 0), RENDERENGINE := 2.
    static void FinishStart(CKrHostAppServices* host, const GLDriver::Blacklist& blacklist);
    static void SetSelectionEffects(CKrHostAppServices* host, short value);
};

class DesktopGLStarter : public ProfileStarter
{
public:
    void Prepare() override;
};

// The core and compatibility starters make their surface format the
// default already in Prepare: once the application object has made the
// shared context, a default of another version or profile would no longer
// match it. Start keeps it (adding only the debug option when asked).
class CoreProfileStarter : public DesktopGLStarter
{
public:
    void Prepare() override;
    void Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist) override;
    // Core profile, 3.3; from a probed 4.x: 4.4 for 4.4 and later, 4.minor
    // for 4.1 to 4.3.
    static QSurfaceFormat SurfaceFormat(bool debugContext = false);
};

class CompatibilityProfileStarter : public DesktopGLStarter
{
public:
    void Prepare() override;
    void Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist) override;
    // Compatibility profile, 2.0.
    static QSurfaceFormat SurfaceFormat();
};

class QPainterProfileStarter : public DesktopGLStarter
{
public:
    void Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist) override;
};

class GLESStarter : public ProfileStarter
{
public:
    void Prepare() override;
    void Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist) override;
    // The OpenGL ES gate by the default format's version, the selection
    // effects on when it lacks highlight type 0, then FinishStart.
    static void StartGLES(CKrHostAppServices* host, GLDriver::Blacklist& blacklist);
};

class AngleStarter : public ProfileStarter
{
public:
    // The /glprofile and /angleplatform texts when chosen by switch.
    AngleStarter(const CKrString& modeText = CKrString(), const CKrString& platformText = CKrString())
        : m_modeText(modeText), m_platformText(platformText) {}
    void Prepare() override;
    void Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist) override;
    const CKrString& ModeText() const { return m_modeText; }
    const CKrString& PlatformText() const { return m_platformText; }

private:
    CKrString m_modeText;
    CKrString m_platformText;
};

// One back-end's verdict: a test run at most once (its answer becomes the
// value), the value and the blacklist's veto.
struct ProfileResult
{
    std::function<bool()> test;
    bool value = false;
    bool disabled = false;
    bool IsUsable();
};

struct ProfileResultBundle
{
    ProfileResult angle;
    ProfileResult core;
    ProfileResult compatibility;
};

// ANGLE: probed on demand (ProbeAngle with the switch texts), vetoed when
// DirectX is disabled; core and compatibility: the probed profiles, vetoed
// by blacklist features 1 and 2.
ProfileResultBundle GetProfileResults(const CKrStartupSwitches& switches, const GLDriver::Blacklist& blacklist);
// The /glprofile switch, else the user's saved choice, else the automatic
// order core, ANGLE, compatibility, QPainter.
std::unique_ptr<ProfileStarter> ChooseProfileStarter(ProfileResultBundle& results, const CKrStartupSwitches& switches);
// By switch text: no result is tested; an unknown text gives compatibility.
std::unique_ptr<ProfileStarter> ProfileStarterFromSwitch(const CKrStartupSwitches& switches);
// The saved choice when its back-end is usable (QPainter always; GLES needs
// compatibility), else the automatic choice.
std::unique_ptr<ProfileStarter> ProfileStarterFromUserSettings(ProfileResultBundle& results);
std::unique_ptr<ProfileStarter> ChooseAutomaticProfileStarter(ProfileResultBundle& results);

// Sets QT_ANGLE_PLATFORM and answers its value: with the mode text "angle"
// the platform text ("d3d11", "d3d9", "warp", any case; else empty);
// otherwise the user's setting "angleplatform"
// (HKEY_CURRENT_USER\Software\<organisation>\<application>) mapped the
// same way; otherwise "d3d9" for blacklist feature 4 ("warp" with 8 too),
// else "d3d11".
CKrString SetAnglePlatform(const CKrString& modeText, const CKrString& platformText,
                           const GLDriver::Blacklist& blacklist);
// Probes OpenGL ES (profile 2) in a temporary application object.
void ProbeAngle(const CKrString& modeText, const CKrString& platformText);

// Probes the machine, reads the blacklist of the application folder,
// chooses the starter and prepares it. Runs before the application object
// exists; when one exists already it probes with it.
//
// Probing costs a temporary application object and the loading of the GL
// driver, which the real application object then loads again. So the
// probe's results are remembered in the probe cache file for the identity
// of the driver (GraphicsDriverIdentity); a start that finds them there
// probes nothing before the application object, and checks them again with
// the real application some seconds after the start-up (see
// CheckDriverBlacklist): results that changed replace the remembered ones
// for the next start and are logged.
std::unique_ptr<ProfileStarter> CreateProfileStarter(const CKrStartupSwitches& switches, const CKrString& appFolder);

// The probe cache file: by default "gl_probe.ini" in the application's
// cache folder; an empty path switches the cache off.
void SetGraphicsProbeCacheFile(const QString& path);
QString GraphicsProbeCacheFile();
// What identifies the GL driver without loading it: the window system and
// display, the variables that steer the GL libraries, the GPU devices, the
// GL libraries and driver modules (name, size, modification time), and the
// Qt and program versions. A digest in hexadecimal.
QString GraphicsDriverIdentity();
// Whether the profiles in use came from the cache at this start.
bool GraphicsProbeFromCache();
// Probes the profiles again with the running application and compares them
// with the remembered ones; changed results replace them in the cache (the
// choice of this run stays). Answers whether they were the same.
bool VerifyCachedGraphicsProbe();

// The process-wide render device gate (null before a starter started).
CKrRenderDeviceGate* GetRenderDeviceGate();
// Puts a gate in the slot and gives back the one it held.
std::unique_ptr<CKrRenderDeviceGate> ExchangeRenderDeviceGate(std::unique_ptr<CKrRenderDeviceGate> gate);

// The driver warning's text: the driver named when there is one, and the
// support address when given.
QString DriverIncompatibilityText(const QString& driver, const QString& supportUrl = QString());
// The software fallback warning and the compatibility deprecation notice,
// with the application's switches and services.
void ShowDriverWarnings(CKrApplication* application, ProfileStarter* starter, CKrHostAppServices* host);
// The same with the switches and the services (that quit on Abort) given.
// Without `showBoxes` (no screen or nobody to answer) the boxes alone are
// left out: the software fallback still sets DISPLAYOPTIONS bit 0x10000 and
// switches its warning off, as a start with /skipdriverwarnings does.
void ShowDriverWarnings(const CKrStartupSwitches* switches, CKrSystemServices* services, ProfileStarter* starter,
                        CKrHostAppServices* host, bool showBoxes = true);
// Warnings, the starter's Start with the global blacklist and the GL
// information file (into the folder unless the flag is set), with the host
// services of the application's system services.
void CheckDriverBlacklist(CKrApplication* application, ProfileStarter* starter, const CKrString& folder, bool flag);
// The same with the host services given.
void CheckDriverBlacklist(CKrApplication* application, ProfileStarter* starter, CKrHostAppServices* host,
                          const CKrString& folder, bool flag);

// Qt's shared GL context (Qt::AA_ShareOpenGLContexts, which makes the
// application object load the GL driver and create a context) lets GL views
// in different windows share their resources. It is needed only when the
// chosen back-end draws with GL (not the QPainter back-end) and the drawing
// views render through GL widgets; otherwise nothing would ever use it and
// it would only delay the first window.
bool NeedsSharedGLContexts(const ProfileStarter* starter, bool viewsRenderThroughGL);
// Before the application object: when the starter needs the shared context
// with this platform's views (GLDriver::ViewsRenderThroughGL), sets its
// attribute; otherwise clears it and makes the top-level widgets plain
// raster windows (Qt::AA_ForceRasterWidgets), so that no window loads the
// GL driver to choose a GL-capable visual that no child would use. Answers
// whether the shared context is asked for.
bool PrepareSharedGLContexts(const ProfileStarter* starter);
