#pragma once
// The kernel's OpenGL driver information: the graphics mode in use, the
// probed OpenGL profiles, the GPU devices of the machine and the user's
// saved OpenGL profile choice.
#include "KrString.h"
#include <QList>
#include <functional>

// Graphics modes.
enum GRAPHICS_MODE
{
    GRAPHICS_MODE_UNKNOWN = -1,
    GRAPHICS_MODE_CORE = 0,
    GRAPHICS_MODE_COMPATIBILITY = 1,
    GRAPHICS_MODE_ANGLE = 2,
    GRAPHICS_MODE_QPAINTER = 3,
    GRAPHICS_MODE_GLES = 4,
};

// Probed profiles.
enum OPENGL_PROFILE
{
    OPENGL_PROFILE_COMPATIBILITY = 0,
    OPENGL_PROFILE_CORE = 1,
    OPENGL_PROFILE_ANGLE = 2, // OpenGL ES
};

struct CKrGLProfileInfo
{
    bool initialized = false; // probed
    bool usable = false;      // a context of the profile works
    int major = 0;
    int minor = 0;
    CKrString vendor;
    CKrString renderer;
    CKrString version;
};

class CKrGLDriverInfo
{
public:
    static void setGraphicsMode(int mode);
    static int getGraphicsMode();
    // "core" 0, "compatibility" 1, "angle" 2, "qpainter" 3, "gles" 4 (any
    // case); -1 for any other text.
    static int modeFromString(const CKrString& text);

    // Probes the profile with a context of the running Qt GUI application
    // (none: not usable) and keeps the result. Core asks for 3.2 or later
    // and is usable from 3.3; compatibility asks for 2.0; OpenGL ES for 2.0.
    static void InitializeProfileInfo(int profile);
    static CKrGLProfileInfo GetProfileInfo(int profile);
    // Replaces the probe (tests); an empty function restores the real one.
    static void SetProfileProbe(std::function<CKrGLProfileInfo(int profile)> probe);
    // Forgets every probed profile.
    static void ResetProfileInfo();
    // Puts a profile's information in place (an uninitialised one forgets it).
    static void SetProfileInfo(int profile, const CKrGLProfileInfo& info);

    // The ANGLE platform asked for through QT_ANGLE_PLATFORM: 0 none (the
    // native OpenGL ES driver), 1 "d3d11", 2 "d3d9", 3 "warp".
    static int getAnglePlatform();
    // The profile of the graphics mode: core 1, compatibility 0, ANGLE and
    // GLES 2; -1 for QPainter or no mode.
    static int getActiveProfile();
    // The renderer text of the active profile; empty without one.
    static CKrString glRenderer();
};

// The GPU devices of the machine (PCI vendor and device ids, driver name).
class GPUDeviceInfo
{
public:
    struct Device
    {
        unsigned vendorId = 0;
        unsigned deviceId = 0;
        CKrString driver;
    };
    // Reads the devices (/sys/class/drm); needs no GL.
    static void init();
    static QList<Device> devices();
};

// The OpenGL profile the user chose (the graphics settings), kept in
// "opengl_profile.ini" of the user data root.
struct OPENGLPROFILE_USER_PARAMS
{
    int mode = GRAPHICS_MODE_UNKNOWN; // a GRAPHICS_MODE

    static bool hasUserSettings();
    // False when nothing is saved.
    bool readFromSettings();
    bool writeToSettings() const;
    static void clearUserSettings();
};
