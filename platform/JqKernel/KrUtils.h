#pragma once
// Kernel utilities: program location, environment, working folder, user
// data root, once-only dialog switches, languages and the catch-all handler.
#include "KrString.h"
#include "OdDbUnits.h"
#include <QList>
#include <QPoint>
#include <QSize>

class QIcon;
class QByteArray;
class QFile;
class OdDbDatabase;
class OdDbObjectId;
class OdDbBlockTableRecord;

class CKrUtilsBase
{
public:
    // Value of an environment variable; exists (when given) tells whether it
    // is set at all, so an empty value can be told from a missing one.
    static CKrString getenv(const CKrString& name, bool* exists = nullptr);
    // Sets the variable; an empty value removes it (as the platform's
    // putenv does). A name that is empty or holds "=" is left alone.
    static void putenv(const CKrString& name, const CKrString& value);
    // The login name of the user running the program (KrUserName.cpp).
    static CKrString getUserName();
};

class CKrLanguageInfo
{
public:
    CKrLanguageInfo(int id, const CKrString& code, const CKrString& name, const CKrString& translatorDir,
                    const CKrString& folderName = CKrString())
        : m_id(id), m_code(code), m_name(name), m_translatorDir(translatorDir), m_folderName(folderName) {}
    int GetLangId() const { return m_id; }
    CKrString GetCode() const { return m_code; }
    CKrString GetName() const { return m_name; }
    // Folder of the language's translation files, without trailing separator.
    CKrString GetTranslatorDir() const { return m_translatorDir; }
    // The name of the language's folders among the default files (the
    // start-up menu's, for one): "english" for id 1; empty for the system
    // entry.
    CKrString GetFolderName() const { return m_folderName; }

private:
    int m_id;
    CKrString m_code, m_name, m_translatorDir, m_folderName;
};

class CKrLanguageManager
{
public:
    // The language table: id 0 is the system language entry. The built-in
    // table has 0 (system), 1 "en", 2 "de" and 3 "fr", with translator folders
    // below "<applicationDirPath>/translations"; it follows the program folder.
    QList<CKrLanguageInfo> GetLanguages() const;
    void SetLanguages(const QList<CKrLanguageInfo>& languages);
    // Unless set, the table's id of the system locale's language, else 1.
    int GetSystemLangId() const;
    void SetSystemLangId(int id);
    // Null when the id is not in the table. Valid until the table changes.
    const CKrLanguageInfo* GetInfoByLangId(int id) const;
    // Back to the built-in table and the system locale's language.
    void ResetToDefaults();

private:
    friend class CKrUtils;
    void followProgramFolder();

    QList<CKrLanguageInfo> m_languages;
    int m_systemLangId = -1;
    bool m_builtIn = false;
    CKrString m_builtInDir;
};

class CKrUtils : public CKrUtilsBase
{
public:
    // Colours of keyword lists in prompts (colour texts for a font tag):
    // the keywords and a default value among them, and a default value
    // shown on its own.
    // A value in the angle units of the kind (AUNITS: 0, 1 and 4 degrees,
    // 2 grads, 3 radians) in radians; false, `out` unchanged, for another
    // kind or a value that is not finite.
    static bool ConvertAngle(double& out, double value, int unitKind);
    // An absolute direction (radians counter-clockwise from the world X
    // axis) as the angle from the base angle, counted counter-clockwise
    // whatever the drawing's direction of angles (ANGDIR only says how a
    // person types an angle); 0 up to 2 pi.
    static double getRemAngleOf(double direction, bool clockwise, double baseAngle);
    // An angle as a person gives it (from the base angle, clockwise when
    // asked) as the absolute direction, counter-clockwise from the world X
    // axis; 0 up to 2 pi.
    static double getOrientationOf(double angle, bool clockwise, double baseAngle);

    static CKrString getKwdOptionColor();
    static CKrString getKwdDefaultColor();

    static CKrString applicationDirPath();
    static CKrString applicationFilePath();
    static void SetApplicationDirPath(const CKrString& path);
    static void SetApplicationFilePath(const CKrString& path);

    static CKrString GetWorkingDirPath();
    static void SetWorkingDirPath(const CKrString& path);

    // Root of the per-user data, without trailing separator: the value of
    // KR_HOLVANE_APPDATA_DIR, unchanged, when it was set and not empty at
    // process start (later changes of the variable have no effect); else
    // DefaultUserDataRoot(). Creates nothing.
    static CKrString userDataRoot();
    // The folder of the per-user settings file of the application (QSettings,
    // INI format, user scope, organisation = application name), a separator
    // and "<appProgramName> x64" ("velmc x64" without resources).
    static CKrString DefaultUserDataRoot();

    // Once-only dialogs: enabled until SetDialogEnabled(name, false); kept in
    // "dialog_switches.ini" in the user data root across runs.
    static bool IsDialogEnabled(const CKrString& name);
    static void SetDialogEnabled(const CKrString& name, bool enabled = false);

    static CKrLanguageManager& GetLanguageManager();

    // The screen's scale: KrHighDPIUtils::GetDPIFactor of the primary
    // screen (JqKernelGui). A factor set with SetDpiFactor (tests) stands
    // for it; 0 gives the screen's back.
    static double dpiFactor();
    static void SetDpiFactor(double factor);

    // Icons (JqKernelGui). The toolbar icon size: the current profile's
    // display preference "LargeToolbarsIconSize" when
    // "UseLargeToolbarsButtons" is set, else "SmallToolbarsIconSize"; 20
    // without a current profile.
    static int GetToolbarsIconSize();
    // The icon of a Qt resource path or a file path when it holds an image
    // that gives a pixmap at the size; empty otherwise and whenever the
    // application runs without a GUI. The flag is the callers' and changes
    // nothing here.
    static QIcon LoadIconFromResource(const CKrString& name, int size, bool flag);
    // The icon of the kernel's icon table by number (the file commands'
    // pictures: 5 new, 6 new with frame, 7 open, 8 open from cloud, 12 to 15
    // save, save all, save as, save to cloud, 18 to 22 close, close all,
    // close others, first, last, 71 the pop-up arrow, 72 the current item), taken from the
    // desktop's icon theme; empty for other numbers, without a GUI and when
    // the theme has no such picture. The
    // flag is the callers' and changes nothing here.
    static QIcon GetIcon(int id, int size, bool flag);
    // The file of a picture of the program's own resources below the root
    // (":/images"): the scalable picture drawn for the colour scheme in
    // force (the UI style value 2 and above is dark), root/svg_icons/<light
    // or dark>/<folder><name>.svg, else the light scheme's. A window's icon
    // (windowType 1: docks and palettes, whose title bars show it small)
    // may also be the small picture root/small_icons/<folder><name>.png.
    // Empty when no such file exists (windowType 0 and 1 only).
    static CKrString getIconPath(const CKrString& name, const CKrString& folder, const CKrString& root,
                                 int windowType);

    // Logical pixels of a size the program's widgets are laid out with,
    // scaled by the factor of the display (1 unless set: Qt scales logical
    // pixels for high-density screens itself).
    static int dpiScaled(int pixels);
    static void SetDpiScale(double factor);
    // The icon sizes of the ribbon's big and small buttons, square, in
    // pixels already scaled (dpiScaled): the ribbon style's sizes from the
    // active profile's display preferences (CKrRibbonStyle), else the
    // preferences' defaults, 32 and 20. (Defined with the ribbon style, in
    // the kernel's widget part.)
    static QSize GetRibbonBigButtonSize();
    static QSize GetRibbonSmallButtonSize();
    // A timer interval the program's widgets wait for (palette show and
    // hide delays, the clean-screen toggle), in milliseconds: scaled by the
    // factor in KR_TIMER_MODIFIER when it holds one above 0 and up to 1000,
    // else unchanged.
    static int TimerModifier(int milliseconds);

    // Whether the file is a compiled file of shapes (not a font of
    // characters); false when it cannot be read.
    static bool IsShapeFile(const CKrString& fileName);
    // Dynamic blocks: their support is off unless switched on (no module
    // edits dynamic blocks yet); references then answer their own block.
    static bool IsDynBlockSupportEnabled() { return dynBlockSupport(); }
    static void SetDynBlockSupportEnabled(bool on) { dynBlockSupport() = on; }
    // The dynamic block a block reference shows: the block that the
    // anonymous block of a changed reference names (extended data
    // "AcDbBlockRepBTag", a handle), else the reference's own block when it
    // is a dynamic block (extended data "AcDbDynamicBlockGUID"); null for
    // any other object and any other block.
    static OdDbObjectId GetDynBlockId(const OdDbObjectId& reference);
    // The name a dynamic block shows (the name of a block with the extended
    // data "AcDbDynamicBlockGUID"); empty for a null or any other block.
    static CKrString GetDynBlockName(const OdDbBlockTableRecord* block);
    // A block name that the drawing's block table does not hold yet ("A$C"
    // and eight hexadecimal digits); empty without a drawing.
    static CKrString GenerateUniqueBlockName(OdDbDatabase* database);
    // The short text of drawing units ("mm", "in", "ft", ...); empty for
    // undefined units and numbers outside the range.
    static CKrString GetStringForUnitScalingFactorShort(OdDb::UnitsValue units);
    // Whether the drawing splits dimensions automatically where other
    // objects cross them: the answer of the query a module sets, else no.
    static bool IsAutoSplitDimEnabled(const OdDbDatabase* database);
    static void SetAutoSplitDimQuery(bool (*query)(const OdDbDatabase*));

    // Turns the exception in flight into a system-log record and answers its
    // text; meant for catch blocks (outside one it answers "No exception").
    static CKrString Lippincott();

    // The User-Agent text of the program's HTTP requests: "<program>/<version>"
    // (the resources' program name, else the application's name; version
    // "1.0" when the application has none), in Latin-1.
    static QByteArray GetUserAgent();

    // The text codec a legacy text file (a menu, a script) is read with,
    // told from its first bytes without moving the file's position: a byte
    // order mark gives "UTF-16LE", "UTF-16BE" or "UTF-8"; text that is valid
    // UTF-8 gives "UTF-8"; any other text the legacy code page (by default
    // "windows-1252"). Empty for a file that is not open for reading.
    static CKrString DetermineCharFormat(QFile* file);
    static CKrString DetermineCharFormat(const QByteArray& bytes);
    // The legacy code page's codec name (an unknown name is refused).
    static bool SetLegacyCodePage(const CKrString& codecName);
    static CKrString GetLegacyCodePage();

    // A short notice of the command line, set off from the text around it:
    // the text between two asterisks ("*Cancel*"); with onOwnLine a line
    // feed follows, so that the notice ends its line.
    static CKrString quoteString(const CKrString& text, bool onOwnLine);
    // The kernel's base message of a number (translated, context
    // "CKrUtils"): 3 tells that a command failed. Empty for a number
    // without a message.
    static CKrString getBaseString(int id);

    // The OSMODE bit of an object-snap mode (1 endpoint = 1, 2 midpoint = 2,
    // ... 14 parallel = 8192, 15 "snaps off" = 16384, the bit that suppresses
    // the running snaps); 0 for any other mode.
    static int ConvertToOSMODE(int osnapMode);
    // Whether the dynamic coordinate system is offered (its status-bar
    // button): false unless a module that provides it said so.
    static bool isDynamicUcsEnabled();
    static void SetDynamicUcsEnabled(bool enabled);
    // Whether the point (global, in logical pixels) lies on the available
    // geometry of one of the screens; false without a GUI.
    static bool isPointOnVisibleScreen(const QPoint& point);
    // The width of one caption button that the program draws in its own
    // title area: 0 unless set, as the window manager draws the caption
    // buttons outside the window on this platform.
    static int captionWidth() { return captionWidthValue(); }
    static void SetCaptionWidth(int width) { captionWidthValue() = width; }
    // Whether the ribbon shows its own contextual tabs for the selection and
    // the hatch command: while RIBBONCONTEXTUALMODE is not 0 (its default
    // is 1; on without host application services), or while the developer
    // bit 0x10000 of DEBUGMODE2 is set. With it on the ribbon's own
    // contextual tabs edit what they take (a hatch's double click is left
    // to the hatch tab).
    static bool IsEnabledDebugMode2_Contextual_Tabs();

private:
    static int& captionWidthValue()
    {
        static int width = 0;
        return width;
    }
    static bool& dynBlockSupport()
    {
        static bool on = false;
        return on;
    }
};
