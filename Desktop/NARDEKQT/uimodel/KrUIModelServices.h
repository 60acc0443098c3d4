#pragma once
// What the customization model asks of the rest of the program, in one
// place: the UI manager's factory, the host variables DEBUGMODE and
// COLORTHEME, the colour theme, the warning box, and the current profile's
// support folders and command aliases. Everything is reached through the
// kernel's service accessors; without a service the model goes on as the
// comments say (a test registers fakes in their place).
#include "KrString.h"
#include "KrSystemFiles.h"
#include "KrUIItems.h"

class CKrMainFrame;
class CKrSettings;
class CKrUI;

// Bit 30 of DEBUGMODE: no texts on actions and buttons, no tool-tip
// properties, no CUIX import and no default help menu.
constexpr int kKrDebugModePlainUI = 0x40000000;

// The UI manager, or null without services or manager.
CKrUI* KrUIManager();
// A new UID from the UI manager; without one a new UUID of the same form.
CKrString KrUICreateUID();
// A definition made and deleted by the UI manager; without one by the
// model itself.
CKrUIItemDefinition* KrUICreateItemDefinition(const CKrString& id, CKrUIContext* context = nullptr);
void KrUIDeleteItemDefinition(CKrUIItemDefinition* definition);
// Destroys an item through the UI manager (directly without one).
void KrUIDeleteItem(CKrUIItem* item);
// A menu item made and destroyed by the UI manager; without one by the
// model itself.
CKrUIMenuItem* KrUICreateMenuItem(int type, const CKrString& objectClass, const CKrString& secondKey,
                                  const CKrString& uid);
void KrUIDeleteMenuItem(CKrUIMenuItem* item);

// Toolbar items and accelerators made by the UI manager; without one by
// the model itself. Deleting a toolbar item through the manager also takes
// its live toolbar out of the main window.
CKrUIToolbarItem* KrUICreateToolbarItem(int kind, const CKrString& uid);
void KrUIDeleteToolbarItem(CKrUIToolbarItem* item);
CKrUIAccelerator* KrUICreateAccelerator(CKrUIItemDefinition* definition, const CKrString& uid);
CKrUIButton* KrUICreateButton(CKrUIItemDefinition* definition, int number);
CKrUIDoubleClickAction* KrUICreateDoubleClickAction(const CKrString& className);
CKrUITempOverrideKey* KrUICreateTempOverrideKey(const CKrString& uid);
// A tablet menu / image-menu entry made by the UI manager; without one by
// the model itself. KrUIDeleteItem destroys them.
CKrUITabletMenu* KrUICreateTabletMenu();
CKrUIImageItem* KrUICreateImageItem(const CKrString& name, const CKrString& uid);

// The main window's frame, null before the main window exists (the live
// objects of the model are neither made nor changed then).
CKrMainFrame* KrUIMainFrame();
// The current profile's settings store, null without a current profile.
CKrSettings* KrUIProfileSettings();
// Whether the UI manager is in its no-document state (false without one).
bool KrUIInNoDocumentState();

// DEBUGMODE, 0 without host services.
int KrUIDebugMode();
// COLORTHEME, 1 (its default) without host services.
int KrUIColorThemeVariable();
// The system services' colour theme value (0 light, 3 dark), 0 without them.
int KrUIColorTheme();

// The warning box of the model (warning icon, one OK button): titled with
// the main window's title, else the application's name.
void KrUIShowWarning(const QString& text);

// The current profile's support folders, in search order; empty without a
// current profile.
KrPathList KrUISupportPaths();
// Whether there is a current profile, and its temporary-files folder
// ("temp_path", possibly empty) in `folder`.
bool KrUITempPath(CKrString* folder);
// The command the current profile's aliases give for the text; empty
// without a profile or alias.
CKrString KrUIExpandAlias(const CKrString& text);

// The current profile's user preference "AutoSaveOnSwitchingWorksapces";
// false without a profile.
bool KrUIAutoSaveWorkspaces();
// The id of the interface language that workspace texts are kept under:
// the host's UI language, the system language while that is 0, and 2
// without system services or host services.
int KrUICurrentLanguageId();
// Whether the macro IDE integration is there (never on this platform).
bool KrUIHasVstaIntegration();
// The version the overlay indexes select by: "Product/version" of the
// installation's default files (the system services'); empty without them.
CKrString KrUIProductVersion();

struct CKrXmlError;
struct CKrXmlDocument;
class QLoggingCategory;
// Reads a machine-wide file (an overlay index, an overlay) only when no
// other user can have written it (it and its folder belong to root or to
// this user, and neither is writable by group or others). False with
// `untrusted` set, the log saying why, when it may not be trusted or
// cannot be opened; false with the parse error when it does not parse.
bool KrUIReadMachineXml(const QString& path, CKrXmlDocument& document, CKrXmlError* error, bool* untrusted);
// The warning text of a file that did not parse.
QString KrUIXmlErrorText(const CKrXmlError& error, const QString& path);
// Reads a difference file: false when it is no readable file, and false
// with the warning box when it does not parse.
bool KrUIReadDifferenceFile(const QString& path, CKrXmlDocument& document);
// Writes a difference file in place of the old one (through a temporary
// ".bak2" beside it, so a failed write leaves the old file); false, logged
// under the category, when it could not be written.
bool KrUIWriteDifferenceFile(const CKrXmlDocument& document, const QString& path, const QLoggingCategory& category);
// Moves a file that failed to load out of the way under a free name beside
// it ("<file>.error", ".error.1", ...); the new name, or empty when there
// was no file or it could not be moved.
QString KrUIKeepFileAside(const QString& path);

// Takes a menu or toolbar that left its group's list out of every
// workspace's menus or toolbars (the start-up workspace's included).
void KrUIRemoveFromWorkspaces(CKrUIMenuItem* menu);
void KrUIRemoveFromWorkspaces(CKrUIToolbarItem* toolbar);
