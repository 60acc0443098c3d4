/*
 * Exercises the choice and start of a graphics back-end with doctest: switches, saved user choice,
 * probed OpenGL profiles and a driver blacklist go in, and a ProfileStarter comes out whose Start
 * sets the surface format, the render device gate and the host variables. GraphicsFixture replaces
 * the machine's answers with a table and its files with a temporary folder, so most cases run the
 * real selection code against a made-up driver. Probe results are remembered process-wide, so a
 * case that changes the table must call ResetProfileInfo before it expects a new answer. The
 * driver warnings, the probe cache and the driver identity are covered on top of that. A few cases
 * at the end work without the table, two of them on the real machine or the running program.
 */
#include "KrSystemServicesImpl.h"
#include "KrGLDriverInfo.h"
#include "KrGraphicsCheck.h"
#include "KrHostAppServicesImpl.h"
#include "KrMessageBox.h"
#include "KrStartupSwitchesImpl.h"
#include "KrTestSupport.h"
#include "KrTestUtils.h"
#include "KrUtils.h"
#include "KrViGate.h"
#include "KrWinRegistry.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <map>

namespace {
// Takes the list by value, so the prepend changes a copy. The program name must come first as in a
// real command line, and args.size() is read after the prepend and so counts it.
std::unique_ptr<CKrStartupSwitches> switchesOf(QStringList args)
{
    args.prepend(QStringLiteral("velmc"));
    return std::make_unique<CKrStartupSwitchesImpl>(args.size(), nullptr, args);
}

// A null starter gives false for every T, so a choice that returned nothing fails the checks
// instead of crashing them.
template <class T>
bool is(const std::unique_ptr<ProfileStarter>& starter)
{
    return dynamic_cast<T*>(starter.get()) != nullptr;
}

// The process-wide state of the graphics check as it was (inside velmc it
// is the running program's), put back at the end.
struct KernelGraphicsState
{
    // The snapshot is made by the member initialisers, so declaring an object of this type is
    // enough to save the state. The indexes 0 to 2 here must match the loop in the destructor.
    CKrGLProfileInfo profiles[3] = {CKrGLDriverInfo::GetProfileInfo(0), CKrGLDriverInfo::GetProfileInfo(1),
                                    CKrGLDriverInfo::GetProfileInfo(2)};
    // A copy, although the getter hands out the global object itself: the destructor assigns
    // through that same getter to put the old content back.
    GLDriver::Blacklist blacklist = GLDriver::GetGlobalBlacklist();
    // Takes ownership of the running gate and leaves none installed. A case therefore starts
    // without a gate, and the one it finds later was made by the starter under test.
    std::unique_ptr<CKrRenderDeviceGate> gate = ExchangeRenderDeviceGate(nullptr);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    int mode = CKrGLDriverInfo::getGraphicsMode();
    QString probeCache = GraphicsProbeCacheFile();
    QByteArray angle = qgetenv("QT_ANGLE_PLATFORM");
    // qgetenv gives an empty array both for an unset variable and for one set to nothing, so this
    // flag is needed to restore the right one of the two.
    bool hadAngle = qEnvironmentVariableIsSet("QT_ANGLE_PLATFORM");

    // Runs also when a REQUIRE ends the case early, because the exception unwinds the fixture that
    // holds this object.
    ~KernelGraphicsState()
    {
        for (int p = 0; p < 3; ++p)
            CKrGLDriverInfo::SetProfileInfo(p, profiles[p]);
        GLDriver::GetGlobalBlacklist() = blacklist;
        // Hands the saved gate back. The gate a case left behind comes out as the return value and
        // is destroyed at the end of this statement.
        ExchangeRenderDeviceGate(std::move(gate));
        QSurfaceFormat::setDefaultFormat(format);
        CKrGLDriverInfo::setGraphicsMode(mode);
        SetGraphicsProbeCacheFile(probeCache);
        if (hadAngle)
            qputenv("QT_ANGLE_PLATFORM", angle);
        else
            qunsetenv("QT_ANGLE_PLATFORM");
    }
};

// Probes answered from a table, every process-wide setting of the graphics
// check put back afterwards.
struct GraphicsFixture
{
    // What the fake driver reports for each profile. A profile that is missing here is answered
    // with a default CKrGLProfileInfo, which stands for "not usable".
    std::map<int, CKrGLProfileInfo> machine;
    // Number of probes for each profile. Reading a missing key with [] inserts 0, so a check
    // against 0 also works for a profile that was never probed.
    std::map<int, int> probes;
    // Holds the two registry files, the blacklist, the session folder and the probe cache of a
    // case, and removes them with the fixture.
    QTemporaryDir dir;
    OPENGLPROFILE_USER_PARAMS oldParams;
    // Evaluated before the constructor body clears the user settings. Moving this into the body
    // after the clear would lose the user's own choice.
    bool hadParams = OPENGLPROFILE_USER_PARAMS::hasUserSettings();
    CKrMessageBox::Hook oldHook = CKrMessageBox::GetHook();
    // Members are initialised before the constructor body runs, so this saves the state before the
    // body resets anything. As the last member it is destroyed first, right after the destructor
    // body.
    KernelGraphicsState kernel;

    GraphicsFixture()
    {
        // The saved choice is read and cleared before the registry files are redirected. The
        // destructor goes the other way round: it ends the redirection first and then writes the
        // choice back.
        oldParams.readFromSettings();
        OPENGLPROFILE_USER_PARAMS::clearUserSettings();
        KrWin::SetRegistryFiles(dir.filePath(QStringLiteral("machine.ini")), dir.filePath(QStringLiteral("user.ini")));
        CKrGLDriverInfo::ResetProfileInfo();
        // The lambda holds this fixture's address, so the destructor has to take the probe out
        // again; a later probe would otherwise use a dead object. Each call is counted, also for a
        // profile the table does not have.
        CKrGLDriverInfo::SetProfileProbe([this](int profile) {
            ++probes[profile];
            auto it = machine.find(profile);
            return it == machine.end() ? CKrGLProfileInfo() : it->second;
        });
        GLDriver::GetGlobalBlacklist().Clear();
        // Every case probes its own table (the cache has cases of its own).
        SetGraphicsProbeCacheFile(QString());
    }
    ~GraphicsFixture()
    {
        CKrGLDriverInfo::SetProfileProbe({});
        KrWin::SetRegistryFiles(QString(), QString());
        if (hadParams)
            oldParams.writeToSettings();
        else
            OPENGLPROFILE_USER_PARAMS::clearUserSettings();
        CKrMessageBox::SetHook(oldHook);
    }
    // Enters a usable driver, replacing an earlier entry for the profile. The vendor is the same
    // for each profile but the renderer ends in the profile number, so a blacklist pattern can hit
    // one profile and spare the others. The table is read at the next probe; results already
    // remembered stay as they are.
    void usable(int profile, int major, int minor)
    {
        CKrGLProfileInfo info;
        info.usable = true;
        info.major = major;
        info.minor = minor;
        info.vendor = CKrString(QStringLiteral("Vendor"));
        info.renderer = CKrString(QStringLiteral("Renderer %1").arg(profile));
        machine[profile] = info;
    }
    void blacklistFile(const QString& json)
    {
        // WriteOnly truncates, so a second call replaces the earlier blacklist. The file is closed
        // when f goes out of scope, which puts the text on disk before the caller loads it.
        QFile f(dir.filePath(QStringLiteral("gl_blacklist.json")));
        REQUIRE(f.open(QIODevice::WriteOnly));
        f.write(json.toUtf8());
    }
    std::unique_ptr<ProfileStarter> create(const QStringList& args = {})
    {
        // The switches are a temporary that dies with this statement, so the returned starter must
        // not keep a reference to them.
        return CreateProfileStarter(*switchesOf(args), CKrString(dir.path()));
    }
};

// Keeps a kernel dialog switch as it was.
struct DialogSwitch
{
    // Must stay declared before old, whose initialiser already reads it.
    CKrString name;
    bool old;
    explicit DialogSwitch(const char* n) : name(QLatin1String(n)), old(CKrUtils::IsDialogEnabled(name))
    {
        // Switched on whatever the user had, so that a case starts from a box that is still due.
        CKrUtils::SetDialogEnabled(name, true);
    }
    ~DialogSwitch() { CKrUtils::SetDialogEnabled(name, old); }
    bool enabled() const { return CKrUtils::IsDialogEnabled(name); }
};

// One call of the message box hook, recorded so that a case can check what would have been shown.
struct Box
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};
} // namespace

// Only the core profile is in the table, yet each of the other back-ends is chosen when its switch
// asks for it: a switch is not checked against the probes. The words match in any case, and an
// unknown one gives the compatibility profile.
TEST_CASE_FIXTURE(GraphicsFixture, "graphics choice by switch tests no result")
{
    usable(OPENGL_PROFILE_CORE, 4, 6);
    struct Case
    {
        const char* text;
        int kind; // 0 core, 1 compatibility, 2 ANGLE, 3 QPainter, 4 GLES
    };
    const Case cases[] = {{"angle", 2}, {"core", 0}, {"comp", 1}, {"Compatibility", 1},
                          {"qpainter", 3}, {"GLES", 4}, {"unknown", 1}};
    for (const Case& c : cases) {
        CAPTURE(c.text);
        auto switches = switchesOf({QStringLiteral("/glprofile"), QLatin1String(c.text)});
        ProfileResultBundle results = GetProfileResults(*switches, GLDriver::GetGlobalBlacklist());
        const auto starter = ChooseProfileStarter(results, *switches);
        // The order must follow the numbers in Case::kind, which is used as the index. For "comp",
        // kind 1 picks the compatibility entry.
        const bool kinds[] = {is<CoreProfileStarter>(starter), is<CompatibilityProfileStarter>(starter),
                              is<AngleStarter>(starter), is<QPainterProfileStarter>(starter), is<GLESStarter>(starter)};
        CHECK(kinds[c.kind]);
        // Reached by the "angle" row alone; the starter keeps the word it was chosen by.
        if (auto* angle = dynamic_cast<AngleStarter*>(starter.get()))
            CHECK(angle->ModeText() == QLatin1String(c.text));
        // Asking for ANGLE by switch does not probe it at this stage. The counter is not cleared
        // between rows, so 0 holds for the rows before as well.
        CHECK(probes[OPENGL_PROFILE_ANGLE] == 0);
    }
}

// The order is core, ANGLE, compatibility, then QPainter. Core and compatibility are probed in
// each row, ANGLE only when core is missing or blacklisted.
TEST_CASE_FIXTURE(GraphicsFixture, "automatic graphics choice in order of preference")
{
    struct Case
    {
        const char* name;
        bool core, angle, compatibility;
        // Null means that there is no blacklist file for the row.
        const char* blacklist;
        int kind; // 0 core, 1 compatibility, 2 ANGLE, 3 QPainter
        bool angleProbed;
    };
    // In "blacklisted core" the pattern "renderer 1$" matches "Renderer 1" in spite of the
    // capital, and feature 1 rules core out; ANGLE is then probed, found missing, and
    // compatibility is taken. With DirectX disabled, ANGLE is probed and usable but still passed
    // over. An entry without conditions matches no driver, so core stays.
    const Case cases[] = {
        {"core usable", true, true, true, nullptr, 0, false},
        {"ANGLE next", false, true, true, nullptr, 2, true},
        {"compatibility next", false, false, true, nullptr, 1, true},
        {"nothing usable", false, false, false, nullptr, 3, true},
        {"blacklisted core", true, false, true, R"({"entries":[{"renderer":"renderer 1$","features":1}]})", 1, true},
        {"DirectX disabled", false, true, true, R"({"entries":[{"vendor":"vendor","directxDisabled":true}]})", 1, true},
        {"an entry without conditions", true, true, true, R"({"entries":[{"features":1}]})", 0, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // The fixture lives for the whole case, so each row has to drop the table, the counters
        // and the remembered results of the row before. Without the reset nothing would be probed
        // again and the counts below would stay at 0.
        machine.clear();
        probes.clear();
        CKrGLDriverInfo::ResetProfileInfo();
        if (c.core)
            usable(OPENGL_PROFILE_CORE, 4, 5);
        if (c.angle)
            usable(OPENGL_PROFILE_ANGLE, 3, 0);
        if (c.compatibility)
            usable(OPENGL_PROFILE_COMPATIBILITY, 4, 5);
        // A row without a blacklist would otherwise read the file of an earlier row.
        QFile::remove(dir.filePath(QStringLiteral("gl_blacklist.json")));
        if (c.blacklist)
            blacklistFile(QString::fromLatin1(c.blacklist));
        const auto starter = create();
        const bool kinds[] = {is<CoreProfileStarter>(starter), is<CompatibilityProfileStarter>(starter),
                              is<AngleStarter>(starter), is<QPainterProfileStarter>(starter)};
        CHECK(kinds[c.kind]);
        CHECK(probes[OPENGL_PROFILE_CORE] == 1);
        CHECK(probes[OPENGL_PROFILE_COMPATIBILITY] == 1);
        CHECK(probes[OPENGL_PROFILE_ANGLE] == (c.angleProbed ? 1 : 0));
    }
}

// A saved choice replaces the automatic order, but GLES needs a usable compatibility profile:
// without one the choice falls back to the automatic one, here core. A mode outside the known
// values, such as 9, is treated in the same way.
TEST_CASE_FIXTURE(GraphicsFixture, "saved user choice of the graphics back-end")
{
    struct Case
    {
        const char* name;
        int mode;
        bool compatibility;
        int kind; // 0 core, 1 compatibility, 3 QPainter, 4 GLES
    };
    const Case cases[] = {
        {"QPainter, always", GRAPHICS_MODE_QPAINTER, true, 3},
        {"GLES with compatibility", GRAPHICS_MODE_GLES, true, 4},
        {"GLES without compatibility", GRAPHICS_MODE_GLES, false, 0},
        {"compatibility", GRAPHICS_MODE_COMPATIBILITY, true, 1},
        {"an unknown mode", 9, true, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        machine.clear();
        CKrGLDriverInfo::ResetProfileInfo();
        usable(OPENGL_PROFILE_CORE, 4, 5);
        if (c.compatibility)
            usable(OPENGL_PROFILE_COMPATIBILITY, 4, 5);
        OPENGLPROFILE_USER_PARAMS params;
        params.mode = c.mode;
        REQUIRE(params.writeToSettings());
        const auto starter = create();
        // The fixed false fills the place of ANGLE, which no row expects, so that the numbers keep
        // the meaning they have in the other tables.
        const bool kinds[] = {is<CoreProfileStarter>(starter), is<CompatibilityProfileStarter>(starter), false,
                              is<QPainterProfileStarter>(starter), is<GLESStarter>(starter)};
        CHECK(kinds[c.kind]);
    }
    // A switch goes before the saved choice.
    CHECK(is<CoreProfileStarter>(create({QStringLiteral("/glprofile"), QStringLiteral("core")})));
}

TEST_CASE_FIXTURE(GraphicsFixture, "core profile context version from the probed driver")
{
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    struct Case
    {
        int minor, wantMajor, wantMinor;
        bool debug;
    };
    // The third row sets the debug option on a 4.2 driver, which must not lead to a debug context.
    const Case cases[] = {{6, 4, 4, false}, {4, 4, 4, true}, {2, 4, 2, true}, {0, 3, 3, false}};
    for (const Case& c : cases) {
        CAPTURE(c.minor);
        CKrGLDriverInfo::ResetProfileInfo();
        usable(OPENGL_PROFILE_CORE, 4, c.minor);
        // No CreateProfileStarter runs here, so the probe has to be made by hand before Start can
        // read the driver's version.
        CKrGLDriverInfo::InitializeProfileInfo(OPENGL_PROFILE_CORE);
        host.setDEVOPTIONS(c.debug ? 0x200 : 0);
        CoreProfileStarter starter;
        starter.Start(&host, GLDriver::GetGlobalBlacklist());
        const QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        CHECK(format.profile() == QSurfaceFormat::CoreProfile);
        CHECK(format.majorVersion() == c.wantMajor);
        CHECK(format.minorVersion() == c.wantMinor);
        // Only a 4.4 context is a debug context.
        CHECK(format.testOption(QSurfaceFormat::DebugContext) == (c.debug && c.wantMinor == 4 && c.wantMajor == 4));
        CHECK(CKrGLDriverInfo::getGraphicsMode() == GRAPHICS_MODE_CORE);
        CHECK(GetRenderDeviceGate()->Name() == QStringLiteral("CKrRenderDeviceGLGate"));
    }
    host.setDEVOPTIONS(0);
}

// A platform given by switch wins over the saved one, and the saved one over the blacklist. The
// result is lower case whatever the input was, and a name that is not known gives an empty
// platform.
TEST_CASE_FIXTURE(GraphicsFixture, "ANGLE platform and context version")
{
    struct Case
    {
        const char* name;
        QStringList args;
        const char* saved; // the user's "angleplatform", or null
        int features;
        const char* platform;
    };
    // With "/glprofile angle" and no platform the saved "d3d9" is not used and the result is
    // empty. Without switches or a saved value the features decide: 4 alone gives d3d9, 4 with 8
    // gives warp, and 8 alone leaves d3d11.
    const Case cases[] = {
        {"switches", {QStringLiteral("/glprofile"), QStringLiteral("angle"), QStringLiteral("/angleplatform"), QStringLiteral("WARP")}, "d3d9", 0, "warp"},
        {"angle alone", {QStringLiteral("/glprofile"), QStringLiteral("angle")}, "d3d9", 0, ""},
        {"unknown platform", {QStringLiteral("/glprofile"), QStringLiteral("angle"), QStringLiteral("/angleplatform"), QStringLiteral("vulkan")}, nullptr, 0, ""},
        {"user setting", {}, "D3D9", 4, "d3d9"},
        {"blacklist d3d9", {}, nullptr, 4, "d3d9"},
        {"blacklist warp", {}, nullptr, 4 | 8, "warp"},
        {"default", {}, nullptr, 8, "d3d11"},
    };
    KrWin::RegistryKey key(KrWin::RegistryRoot::CurrentUser,
                           QStringLiteral("Software\\%1\\%2")
                               .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName()));
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // Removed first, so that a row with a null saved value does not pick up the value of the
        // row before.
        key.removeValue(QStringLiteral("angleplatform"));
        if (c.saved)
            REQUIRE(key.setValue(QStringLiteral("angleplatform"), QString::fromLatin1(c.saved)));
        GLDriver::GetGlobalBlacklist().Set(c.features, false, 0, CKrString());
        auto switches = switchesOf(c.args);
        CHECK(SetAnglePlatform(switches->GetGraphicsProfile(), switches->GetAnglePlatform(),
                               GLDriver::GetGlobalBlacklist()) == QLatin1String(c.platform));
        // Checked apart from the value, because an empty platform must still set the variable and
        // the comparison below would also pass if it were unset.
        CHECK(qEnvironmentVariableIsSet("QT_ANGLE_PLATFORM"));
        CHECK(qgetenv("QT_ANGLE_PLATFORM") == QByteArray(c.platform));
    }

    // The version: the probed one without a platform, 2.0 for d3d9, else 3.0.
    usable(OPENGL_PROFILE_ANGLE, 3, 1);
    struct Version
    {
        const char* platform;
        int major, minor;
    };
    // The probed driver is 3.1. That version is used when no platform is named; a named platform
    // brings its own version, 2.0 or 3.0, whatever the probe said.
    const Version versions[] = {{"", 3, 1}, {"d3d9", 2, 0}, {"warp", 3, 0}, {"d3d11", 3, 0}};
    for (const Version& v : versions) {
        CAPTURE(v.platform);
        AngleStarter starter(CKrString(QStringLiteral("angle")), CKrString(QLatin1String(v.platform)));
        starter.Prepare();
        CHECK(CKrGLDriverInfo::getGraphicsMode() == GRAPHICS_MODE_ANGLE);
        CHECK(QSurfaceFormat::defaultFormat().renderableType() == QSurfaceFormat::OpenGLES);
        CHECK(QSurfaceFormat::defaultFormat().majorVersion() == v.major);
        CHECK(QSurfaceFormat::defaultFormat().minorVersion() == v.minor);
    }
    CHECK(probes[OPENGL_PROFILE_ANGLE] == 1); // probed by the first Prepare only
}

TEST_CASE_FIXTURE(GraphicsFixture, "each starter's gate and host variables")
{
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    struct Case
    {
        const char* name;
        // A factory, so that each row starts a fresh object with no state from an earlier Start.
        std::function<std::unique_ptr<ProfileStarter>()> make;
        // The GLES and ANGLE starters pick their gate by the version of the default surface
        // format: major 2 gives the GLES gate and major 3 the GLES30 gate.
        int esMajor; // default format's major version before Start (0: not set)
        const char* gate;
        short effects; // both selection effects after Start
        short renderEngine;
    };
    const Case cases[] = {
        {"core", [] { return std::make_unique<CoreProfileStarter>(); }, 0, "CKrRenderDeviceGLGate", 0, 2},
        {"compatibility", [] { return std::make_unique<CompatibilityProfileStarter>(); }, 0,
         "CKrRenderDeviceGLCompatibilityGate", 0, 2},
        {"QPainter", [] { return std::make_unique<QPainterProfileStarter>(); }, 0, "CKrRenderDeviceQPainterGate", 0, 1},
        {"GLES 2", [] { return std::make_unique<GLESStarter>(); }, 2, "CKrRenderDeviceGLESGate", 1, 2},
        {"GLES 3", [] { return std::make_unique<GLESStarter>(); }, 3, "CKrRenderDeviceGLES30Gate", 0, 2},
        {"ANGLE 2", [] { return std::make_unique<AngleStarter>(); }, 2, "CKrRenderDeviceGLESGate", 1, 2},
    };
    // 0x20 is the display option that each starter must add to the host's own. The host begins a
    // row with 0x1 and has to end with 0x21, so the old bit must survive.
    GLDriver::GetGlobalBlacklist().Set(0, false, 0x20, CKrString());
    for (const Case& c : cases) {
        CAPTURE(c.name);
        host.setSELECTIONEFFECT(0);
        host.setPRESELECTIONEFFECT(0);
        host.setRENDERENGINE(0);
        host.setDISPLAYOPTIONS(0x1);
        if (c.esMajor) {
            QSurfaceFormat format;
            format.setVersion(c.esMajor, 0);
            QSurfaceFormat::setDefaultFormat(format);
        }
        // The starter is gone after this statement while its gate is still used below, so the gate
        // must not depend on the starter.
        c.make()->Start(&host, GLDriver::GetGlobalBlacklist());
        CHECK(GetRenderDeviceGate()->Name() == QLatin1String(c.gate));
        CHECK(host.getSELECTIONEFFECT() == c.effects);
        CHECK(host.getPRESELECTIONEFFECT() == c.effects);
        CHECK(host.getRENDERENGINE() == c.renderEngine);
        CHECK(host.getDISPLAYOPTIONS() == (0x1 | 0x20));
    }
    // The compatibility gate keeps effects it can draw: on stays on only
    // where highlight type 2 is supported.
    host.setSELECTIONEFFECT(1);
    // Together with the core row above, which begins at 0 and ends at 0, this shows that the core
    // starter leaves the effect as it finds it.
    CoreProfileStarter().Start(&host, GLDriver::GetGlobalBlacklist());
    CHECK(host.getSELECTIONEFFECT() == 1);
    host.setSELECTIONEFFECT(1);
    host.setPRESELECTIONEFFECT(1);
    host.setRENDERENGINE(0);
    host.setDISPLAYOPTIONS(0);
    // Without host services the gate is still made.
    QPainterProfileStarter().Start(nullptr, GLDriver::GetGlobalBlacklist());
    CHECK(GetRenderDeviceGate()->Name() == QStringLiteral("CKrRenderDeviceQPainterGate"));
}

// The doctest runner enters this case anew for each subcase, so the hook, the recorded boxes and
// the dialog switch are set up afresh each time. The checks after the last subcase run in each of
// those passes.
TEST_CASE_FIXTURE(GraphicsFixture, "the software fallback warns once about the driver")
{
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    CKrSystemServicesImpl services(nullptr);
    DialogSwitch driverBox("DriverIncompatibilityDialog");
    QList<Box> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ignore;
    // The hook takes the locals by reference, so a subcase can set answer after this point and
    // still have it returned.
    CKrMessageBox::SetHook([&](QMessageBox::Icon icon, const QString& title, const QString& text,
                               QMessageBox::StandardButtons buttons) {
        boxes << Box{icon, title, text, buttons};
        return answer;
    });
    const auto plain = switchesOf({});
    QPainterProfileStarter software;

    SUBCASE("Abort quits and leaves the switch on")
    {
        // Abort ends the program with exit code 0 but does not count as having dealt with the
        // warning: the switch stays on and the box comes again at the next start.
        answer = QMessageBox::Abort;
        ShowDriverWarnings(plain.get(), &services, &software, &host);
        REQUIRE(boxes.size() == 1);
        CHECK(boxes[0].icon == QMessageBox::Critical);
        CHECK(boxes[0].title == QStringLiteral("Driver incompatibility"));
        CHECK(boxes[0].text == QStringLiteral("The video card driver is out-dated and can cause display and "
                                              "stability problems. Please update the driver."));
        CHECK(boxes[0].buttons == (QMessageBox::Abort | QMessageBox::Ignore));
        CHECK(services.IsQuitting());
        CHECK(services.GetQuitExitCode() == 0);
        CHECK(driverBox.enabled());
        CHECK((host.getDISPLAYOPTIONS() & 0x10000) != 0);
    }
    SUBCASE("Ignore switches the box off for later starts")
    {
        // The driver text of the blacklist is put into the sentence after "driver"; in the Abort
        // subcase it is empty and the sentence closes up without a double space.
        GLDriver::GetGlobalBlacklist().Set(0, false, 0, CKrString(QStringLiteral("Acme 1.0")));
        ShowDriverWarnings(plain.get(), &services, &software, &host);
        REQUIRE(boxes.size() == 1);
        CHECK(boxes[0].text.contains(QStringLiteral("The video card driver Acme 1.0 is out-dated")));
        CHECK_FALSE(services.IsQuitting());
        CHECK_FALSE(driverBox.enabled());
        // Plays a second start. The count stays at 1 because Ignore has turned the switch off.
        ShowDriverWarnings(plain.get(), &services, &software, &host);
        CHECK(boxes.size() == 1);
    }
    SUBCASE("one start with /skipdriverwarnings switches it off")
    {
        // The switch does more than silence one start: it turns the dialog switch off, so the
        // plain start after it shows nothing either. The temporary switches live until the end of
        // the statement, which covers the call.
        ShowDriverWarnings(switchesOf({QStringLiteral("/skipdriverwarnings")}).get(), &services, &software, &host);
        CHECK(boxes.isEmpty());
        CHECK_FALSE(driverBox.enabled());
        ShowDriverWarnings(plain.get(), &services, &software, &host);
        CHECK(boxes.isEmpty());
    }
    SUBCASE("the compatibility profile's notice, once, never when embedded")
    {
        DialogSwitch notice("CompatibilityDeprecationDialog");
        CompatibilityProfileStarter compatibility;
        // The embedded start comes first on purpose. It must neither show the notice nor use up
        // its one showing, otherwise the plain start below would record no box.
        ShowDriverWarnings(switchesOf({QStringLiteral("/embedding")}).get(), &services, &compatibility, &host);
        CHECK(boxes.isEmpty());
        ShowDriverWarnings(plain.get(), &services, &compatibility, &host);
        ShowDriverWarnings(plain.get(), &services, &compatibility, &host);
        REQUIRE(boxes.size() == 1);
        CHECK(boxes[0].icon == QMessageBox::Warning);
        CHECK(boxes[0].title == QStringLiteral("OpenGL Compatibility Profile Deprecation Notice"));
        CHECK(boxes[0].text.startsWith(QStringLiteral("The OpenGL Compatibility Profile is deprecated")));
        CHECK(boxes[0].buttons == QMessageBox::Ok);
        CHECK_FALSE(notice.enabled());
        // The two dialogs have separate switches; showing the notice leaves the driver warning
        // due.
        CHECK(driverBox.enabled());
    }
    CHECK(DriverIncompatibilityText(QString(), QStringLiteral("https://help.example"))
              .endsWith(QStringLiteral("<p>Visit for help: <a href=\"https://help.example\">https://help.example</a></p>")));
    host.setDISPLAYOPTIONS(0);
}

TEST_CASE_FIXTURE(GraphicsFixture, "without a screen the software fallback still marks DISPLAYOPTIONS and ends its "
                                   "warning")
{
    // The runner has no screen: no box can be shown or answered.
    REQUIRE_FALSE(CKrTestUtils::CanShowDialogs());
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    host.setDISPLAYOPTIONS(0);
    DialogSwitch driverBox("DriverIncompatibilityDialog");
    DialogSwitch deprecationBox("CompatibilityDeprecationDialog");
    int boxes = 0;
    // Would answer Abort if it were asked; the count of 0 at the end shows that it never was.
    CKrMessageBox::SetHook([&](QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons) {
        ++boxes;
        return QMessageBox::Abort;
    });
    const QString session = dir.filePath(QStringLiteral("session"));
    QDir().mkpath(session);

    QPainterProfileStarter software;
    CheckDriverBlacklist(nullptr, &software, &host, CKrString(session), true);
    CHECK((host.getDISPLAYOPTIONS() & 0x10000) != 0);
    // The driver warning counts as done although nobody saw it, unlike the deprecation notice
    // further down, which stays due.
    CHECK_FALSE(driverBox.enabled());
    CompatibilityProfileStarter compatibility;
    CheckDriverBlacklist(nullptr, &compatibility, &host, CKrString(session), true);
    CHECK(deprecationBox.enabled()); // not shown, so still to be shown once
    CHECK(boxes == 0);
    host.setDISPLAYOPTIONS(0);
    host.setRENDERENGINE(0);
}

// CreateProfileStarter returns with the default surface format already in place, so contexts
// created before Start get the right one. Start must then leave that format unchanged.
TEST_CASE_FIXTURE(GraphicsFixture, "core and compatibility formats are the default from Prepare on")
{
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    struct Row
    {
        const char* name;
        QStringList args;
        int major, minor;
        QSurfaceFormat::OpenGLContextProfile profile;
    };
    usable(OPENGL_PROFILE_CORE, 4, 6);
    usable(OPENGL_PROFILE_COMPATIBILITY, 4, 6);
    // The core context is cut from 4.6 to 4.4, while the compatibility profile asks for 2.0
    // whatever the driver offers.
    const Row rows[] = {
        {"core from a 4.6 driver", {}, 4, 4, QSurfaceFormat::CoreProfile},
        {"compatibility by switch", {QStringLiteral("/glprofile"), QStringLiteral("compatibility")}, 2, 0,
         QSurfaceFormat::CompatibilityProfile},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // Puts the format back to Qt's default, so that a row cannot pass on the format the row
        // before has set.
        QSurfaceFormat::setDefaultFormat(QSurfaceFormat());
        const auto starter = create(row.args);
        const QSurfaceFormat prepared = QSurfaceFormat::defaultFormat();
        CHECK(prepared.profile() == row.profile);
        CHECK(prepared.majorVersion() == row.major);
        CHECK(prepared.minorVersion() == row.minor);
        starter->Start(&host, GLDriver::GetGlobalBlacklist());
        CHECK(QSurfaceFormat::defaultFormat() == prepared);
    }
    host.setRENDERENGINE(0);
}

TEST_CASE_FIXTURE(GraphicsFixture, "a remembered probe spares the probing until the driver changes")
{
    // The "cache" folder does not exist yet; writing the cache has to create it, as the check for
    // the file below shows.
    const QString cache = dir.filePath(QStringLiteral("cache/gl_probe.ini"));
    // Turns on the cache that the fixture has turned off for the other cases.
    SetGraphicsProbeCacheFile(cache);
    usable(OPENGL_PROFILE_CORE, 4, 6);
    usable(OPENGL_PROFILE_COMPATIBILITY, 4, 6);

    CHECK(is<CoreProfileStarter>(create()));
    CHECK_FALSE(GraphicsProbeFromCache());
    CHECK(probes[OPENGL_PROFILE_CORE] == 1);
    REQUIRE(QFile::exists(cache));

    // The next start: the same choice, nothing probed.
    CKrGLDriverInfo::ResetProfileInfo();
    usable(OPENGL_PROFILE_CORE, 4, 1); // the table is not asked
    CHECK(is<CoreProfileStarter>(create()));
    CHECK(GraphicsProbeFromCache());
    CHECK(probes[OPENGL_PROFILE_CORE] == 1);
    // 6 comes from the cache; the table now says 1, so a probe would have shown here.
    CHECK(CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_CORE).minor == 6);
    CHECK(CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_CORE).renderer == QStringLiteral("Renderer 1"));

    // The check after the start-up finds the driver changed: this run keeps
    // its 4.6, the next start takes 4.1 from the cache.
    CHECK_FALSE(VerifyCachedGraphicsProbe());
    CHECK(CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_CORE).minor == 6);
    // Forgetting the remembered results stands for a new process: what the next create() knows
    // comes from the cache file.
    CKrGLDriverInfo::ResetProfileInfo();
    create();
    CHECK(GraphicsProbeFromCache());
    CHECK(CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_CORE).minor == 1);
    CHECK(VerifyCachedGraphicsProbe());

    // Another driver identity probes again.
    const QByteArray old = qgetenv("GALLIUM_DRIVER");
    // The variable is part of the driver identity, so changing it is enough to make the cache
    // stale without touching a library. There is no ResetProfileInfo here: the changed identity
    // alone brings the new probe.
    qputenv("GALLIUM_DRIVER", old + "-other");
    // The check after the start-up has probed as well, so the count is compared with its value at
    // this point and not with a fixed number.
    const int before = probes[OPENGL_PROFILE_CORE];
    create();
    CHECK_FALSE(GraphicsProbeFromCache());
    CHECK(probes[OPENGL_PROFILE_CORE] == before + 1);
    // A null array means that the variable was unset. The old identity must be back before the
    // next step, or the probe there could be due to the identity and not to the damage.
    if (old.isNull())
        qunsetenv("GALLIUM_DRIVER");
    else
        qputenv("GALLIUM_DRIVER", old);

    // A damaged cache is kept aside and the machine probed.
    QFile file(cache);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nidentity=@Variant(\\0\\0\\0\\v/\\0\\0\\x2)\n");
    // Closed by hand because file stays in scope; the text must be on disk before create() reads
    // it.
    file.close();
    CKrGLDriverInfo::ResetProfileInfo();
    create();
    CHECK_FALSE(GraphicsProbeFromCache());
    CHECK(QFile::exists(cache + QStringLiteral(".damaged")));
}

// The identity tells whether a cached probe still fits the driver. It has to change with each GL
// library and stay the same for other files, otherwise a start would use stale results or probe
// for nothing.
TEST_CASE("the driver identity follows the GL libraries of the library path and no other file")
{
    QTemporaryDir libraries;
    REQUIRE(libraries.isValid());
    const QByteArray oldPath = qgetenv("LD_LIBRARY_PATH");
    // The temporary folder goes in front of the old path, which is kept so that the system's
    // libraries are still found.
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(libraries.path()) + (oldPath.isEmpty() ? "" : ":" + oldPath));
    // Creates the file or replaces its content. It is closed on return, so the next identity sees
    // the finished file.
    const auto write = [&libraries](const char* name, const QByteArray& content) {
        QFile file(libraries.filePath(QString::fromUtf8(name)));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write("libGL.so.1", "a");
    const QString first = GraphicsDriverIdentity();
    CHECK(GraphicsDriverIdentity() == first);
    // Files that are no GL library leave it.
    write("libfoo.so.1", "a");
    write("libGL.txt", "a");
    write("libEGLnotes", "a");
    write("libGL\xc3\xa9.txt", "a");
    CHECK(GraphicsDriverIdentity() == first);
    // A GL library that changes, or a new one, changes it.
    write("libGL.so.1", "ab");
    const QString second = GraphicsDriverIdentity();
    CHECK(second != first);
    // Compared with second and not with first, so each step proves the effect of its own file.
    write("libEGL_mesa.so.0", "a");
    const QString third = GraphicsDriverIdentity();
    CHECK(third != second);
    // The names are compared in any case, also beyond ASCII.
    write("LIBvulkan.SO.1", "a");
    const QString upper = GraphicsDriverIdentity();
    CHECK(upper != third);
    write("libGL\xc3\xa9.so", "a");
    CHECK(GraphicsDriverIdentity() != upper);
    // A module of the driver folder too.
    QDir(libraries.path()).mkpath(QStringLiteral("dri"));
    // Taken after the folder is made, so that the difference below comes from the module and not
    // from the new folder.
    const QString beforeModule = GraphicsDriverIdentity();
    write("dri/swrast_dri.so", "a");
    CHECK(GraphicsDriverIdentity() != beforeModule);
    if (oldPath.isNull())
        qunsetenv("LD_LIBRARY_PATH");
    else
        qputenv("LD_LIBRARY_PATH", oldPath);
}

TEST_CASE_FIXTURE(GraphicsFixture, "the driver check starts the back-end and writes the GL information")
{
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    usable(OPENGL_PROFILE_CORE, 4, 6);
    const auto starter = create();
    REQUIRE(is<CoreProfileStarter>(starter));
    const QString session = dir.filePath(QStringLiteral("session"));
    QDir().mkpath(session);
    // Cleared first, so that the gate found below must have been installed by
    // CheckDriverBlacklist.
    SetViReveroVaroGate(nullptr);
    // The last argument decides about the report: true starts the back-end without writing
    // gl_info.txt, false further down writes it into the session folder.
    CheckDriverBlacklist(nullptr, starter.get(), &host, CKrString(session), true);
    CHECK_FALSE(QFile::exists(session + QStringLiteral("/gl_info.txt")));
    // The render base's gate answers from now on; its views paint with a
    // painter, so updates never wait for a print's GL context.
    REQUIRE(GetViReveroVaroGate() == &CViReveroVaroGateImpl::Get());
    CHECK(GetViReveroVaroGate()->DrawsWithoutPrintContext());
    CHECK(GetViReveroVaroGate()->IsHighlightSupported(kKrHighlightDashed));
    CHECK(GetViReveroVaroGate()->IsHighlightSupported(kKrHighlightColored));
    CheckDriverBlacklist(nullptr, starter.get(), &host, CKrString(session), false);
    QFile info(session + QStringLiteral("/gl_info.txt"));
    REQUIRE(info.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(info.readAll());
    CHECK(text.contains(QStringLiteral("graphics mode: 0")));
    CHECK(text.contains(QStringLiteral("renderer \"Renderer 1\"")));
    // Profile and renderer are those of the probed table entry, so the active driver is taken from
    // the probe result of the started back-end.
    CHECK(CKrGLDriverInfo::getActiveProfile() == OPENGL_PROFILE_CORE);
    CHECK(CKrGLDriverInfo::glRenderer() == QStringLiteral("Renderer 1"));
    CHECK(host.getRENDERENGINE() == 2);
    host.setRENDERENGINE(0);
}

// A file that cannot be parsed makes Load return false and leaves the features at 0. One bad entry
// in a readable file is skipped and does not spoil the others.
TEST_CASE_FIXTURE(GraphicsFixture, "a damaged blacklist applies nothing")
{
    usable(OPENGL_PROFILE_CORE, 4, 6);
    // The entries are matched against the probed driver, so it has to be known before Load.
    CKrGLDriverInfo::InitializeProfileInfo(OPENGL_PROFILE_CORE);
    blacklistFile(QStringLiteral("{\"entries\": [ {\"renderer\": \"Renderer\", \"features\": 3"));
    GLDriver::Blacklist blacklist;
    CHECK_FALSE(blacklist.Load(CKrString(dir.path())));
    CHECK(blacklist.Features() == 0);
    // The first entry matches "Renderer 1". The second names another vendor and the third has a
    // pattern that is no valid expression, so their feature 1 must not show up: the result is
    // exactly 2, not 3.
    blacklistFile(QStringLiteral(R"({"entries":[{"renderer":"renderer","features":2,"displayOptions":4},
                                                {"vendor":"other","features":1},
                                                {"renderer":"[","features":1}]})"));
    CHECK(blacklist.Load(CKrString(dir.path())));
    CHECK(blacklist.Features() == 2);
    CHECK(blacklist.DisplayOptions() == 4);
    CHECK(blacklist.GetBlackListedDriverInfo() == QStringLiteral("Renderer 1"));
}

// The result depends on the machine, so the checks hold for any driver: a profile must be marked
// as initialized even if it turned out unusable, and core by switch is returned in either case.
TEST_CASE("probing the real machine never fails the choice")
{
    KernelGraphicsState kernel;
    CKrGLDriverInfo::ResetProfileInfo();
    QTemporaryDir dir;
    auto switches = switchesOf({QStringLiteral("/glprofile"), QStringLiteral("core")});
    const auto starter = CreateProfileStarter(*switches, CKrString(dir.path()));
    CHECK(is<CoreProfileStarter>(starter));
    CHECK(CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_CORE).initialized);
    CHECK(CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_COMPATIBILITY).initialized);
    // Needed because the choice above is made by switch and does not ask for ANGLE.
    ProbeAngle(CKrString(), CKrString());
    const CKrGLProfileInfo es = CKrGLDriverInfo::GetProfileInfo(OPENGL_PROFILE_ANGLE);
    CHECK(es.initialized);
    // The version counts only for a usable profile; without one the check passes.
    CHECK((!es.usable || es.major >= 2));
}

// Both conditions must hold: the views render through GL and the back-end is a GL one. A null
// starter is allowed and counts as no GL back-end.
TEST_CASE("Qt's shared GL context only for a GL back-end whose views render through GL")
{
    struct Row
    {
        const char* name;
        std::unique_ptr<ProfileStarter> starter;
        bool glViews;
        bool shared;
    };
    Row rows[] = {
        {"core, GL views", std::make_unique<CoreProfileStarter>(), true, true},
        {"compatibility, GL views", std::make_unique<CompatibilityProfileStarter>(), true, true},
        {"GLES, GL views", std::make_unique<GLESStarter>(), true, true},
        {"ANGLE, GL views", std::make_unique<AngleStarter>(), true, true},
        {"software renderer, GL views", std::make_unique<QPainterProfileStarter>(), true, false},
        {"no starter, GL views", nullptr, true, false},
        {"core, painted views", std::make_unique<CoreProfileStarter>(), false, false},
        {"ANGLE, painted views", std::make_unique<AngleStarter>(), false, false},
        {"software renderer, painted views", std::make_unique<QPainterProfileStarter>(), false, false},
    };
    // By reference, since a row owns its starter through a unique_ptr and cannot be copied.
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CHECK(NeedsSharedGLContexts(row.starter.get(), row.glViews) == row.shared);
    }
}

// The start-up's own choice can be seen only in the program that main
// started; a runner's application object was made by the runner.
TEST_CASE("the running program has Qt's shared GL context and GL-capable windows exactly when its views need them" *
          KrProgramOnly("it looks at the application object that velmc's start-up made"))
{
    // Graphics mode 3 is the software renderer.
    const bool expected = GLDriver::ViewsRenderThroughGL() && CKrGLDriverInfo::getGraphicsMode() != 3;
    // Qt reads this attribute when the application object is built, so the start-up has to settle
    // the back-end before that; setting it later would create no shared context.
    CHECK(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts) == expected);
    // The attribute is only the request; the context itself shows that Qt carried it out.
    CHECK((QOpenGLContext::globalShareContext() != nullptr) == expected);
    // Without GL views the windows are plain raster windows.
    CHECK(QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets) == !expected);
}
