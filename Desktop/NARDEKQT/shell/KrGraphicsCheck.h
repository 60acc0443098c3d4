#pragma once
// The graphics back-end check: before the application object exists the
// OpenGL profiles are probed, the driver blacklist is read and one of five
// back-ends is chosen (core profile, compatibility profile, ANGLE, OpenGL
// ES, QPainter). The chosen starter prepares Qt at once and, later in the
// start-up, creates the render device gate and adjusts the host variables.
#include "KrRenderDeviceGL.h"
#include "KrString.h"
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

class CoreProfileStarter : public DesktopGLStarter
{
public:
    void Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist) override;
};

class CompatibilityProfileStarter : public DesktopGLStarter
{
public:
    void Start(CKrHostAppServices* host, GLDriver::Blacklist& blacklist) override;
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
std::unique_ptr<ProfileStarter> CreateProfileStarter(const CKrStartupSwitches& switches, const CKrString& appFolder);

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
void ShowDriverWarnings(const CKrStartupSwitches* switches, CKrSystemServices* services, ProfileStarter* starter,
                        CKrHostAppServices* host);
// Warnings, the starter's Start with the global blacklist and the GL
// information file (into the folder unless the flag is set), with the host
// services of the application's system services.
void CheckDriverBlacklist(CKrApplication* application, ProfileStarter* starter, const CKrString& folder, bool flag);
// The same with the host services given.
void CheckDriverBlacklist(CKrApplication* application, ProfileStarter* starter, CKrHostAppServices* host,
                          const CKrString& folder, bool flag);
