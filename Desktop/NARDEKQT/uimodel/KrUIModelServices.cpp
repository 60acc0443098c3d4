/*
 * Answers the customization model's requests by asking the kernel's service accessors afresh on
 * each call, so a service that appears or goes away is noticed at the next call. Creation and
 * deletion go to the UI manager when there is one, otherwise to the model's own factory functions
 * and plain delete. Two variables last between calls: the live-side pointer, and a count of holds
 * that decides whether group keys get bound. The file functions read, write and set aside XML
 * files and report failure through their return value.
 */
#include "KrUIModelServices.h"
#include "KrFileSystem.h"
#include "KrHostAppServices.h"
#include "KrMainFrame.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUILiveSide.h"
#include "KrUIModel.h"
#include "KrTrustedFile.h"
#include "KrUtils.h"
#include "KrXmlTree.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QUuid>
#include <QLoggingCategory>
#include <memory>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcModelServices, "velmc.uimodel.services")
} // namespace

namespace {
// Windows-style alert flags: one OK button, the warning icon.
constexpr unsigned kAlertOk = 0x00;
constexpr unsigned kAlertWarning = 0x30;

// The one place that looks up the profile for the path, alias and preference functions below. Null
// means either no services or no current profile; callers treat both alike.
CKrProfile* currentProfile()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
}
} // namespace

namespace {
// Not owned here: replacing the pointer deletes nothing, so whoever sets a side also keeps it
// alive while it is set.
CKrUILiveSide* g_liveSide = nullptr;
} // namespace

CKrUILiveSide* KrUILiveSide()
{
    return g_liveSide;
}

// Returns the side that was in place, so a caller can install its own for a while and then put the
// old one back. Null is accepted and leaves no live side.
CKrUILiveSide* KrUISetLiveSide(CKrUILiveSide* side)
{
    CKrUILiveSide* previous = g_liveSide;
    g_liveSide = side;
    return previous;
}

namespace {
// A count rather than a flag, so that holds can nest: with two alive it is 2, and ending the inner
// one leaves 1, which still counts as held.
int g_liveKeysHolds = 0;
} // namespace

CKrUILiveKeysHold::CKrUILiveKeysHold()
{
    ++g_liveKeysHolds;
}

CKrUILiveKeysHold::~CKrUILiveKeysHold()
{
    --g_liveKeysHolds;
}

bool KrUILiveKeysHeld()
{
    return g_liveKeysHolds > 0;
}

// Gives each key the sequence it already has; the call matters for what the setter does, not for a
// new value. While a hold is alive nothing happens here, and nothing in this function catches up
// later, so it has to be called again once the last hold has ended.
void KrUIBindGroupKeys(CKrUIGroup* group)
{
    if (!group || KrUILiveKeysHeld())
        return;
    // A copy of each list: a key taken over leaves its own collection.
    std::vector<CKrUIAccelerator*> accelerators;
    if (CKrUIAcceleratorsCollection* list = group->GetAccelerators())
        for (unsigned i = 0; i < list->GetCount(); ++i)
            accelerators.push_back(list->GetAt(i));
    for (CKrUIAccelerator* accelerator : accelerators)
        if (accelerator && !accelerator->GetKeySequence().isEmpty())
            accelerator->SetKeySequence(accelerator->GetKeySequence());
    // Collected only after the accelerators are done, so this copy reflects whatever their setters
    // changed.
    std::vector<CKrUITempOverrideKey*> keys;
    if (CKrUITempOverrideKeysCollection* list = group->GetTempOverrideKeys())
        for (unsigned i = 0; i < list->GetCount(); ++i)
            keys.push_back(list->GetAt(i));
    for (CKrUITempOverrideKey* key : keys)
        if (key && !key->GetKeySequence().isEmpty())
            key->SetKeySequence(key->GetKeySequence());
}

CKrUI* KrUIManager()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

CKrString KrUICreateUID()
{
    if (CKrUI* ui = KrUIManager())
        return ui->CreateUID();
    // QUuid writes the braces as well, giving the form {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}.
    return CKrString(QUuid::createUuid().toString());
}

CKrUIItemDefinition* KrUICreateItemDefinition(const CKrString& id, CKrUIContext* context)
{
    if (CKrUI* ui = KrUIManager())
        return ui->CreateItemDefinition(id, context);
    return NewKrUIItemDefinition(id, context);
}

// The manager is looked up at deletion time, not remembered from creation. A definition made
// without a manager therefore still goes to the manager if one exists by now.
void KrUIDeleteItemDefinition(CKrUIItemDefinition* definition)
{
    if (CKrUI* ui = KrUIManager())
        ui->DeleteItemDefinition(definition);
    else
        delete definition;
}

void KrUIDeleteItem(CKrUIItem* item)
{
    if (CKrUI* ui = KrUIManager())
        ui->DeleteItem(item);
    else
        delete item;
}

CKrUIMenuItem* KrUICreateMenuItem(int type, const CKrString& objectClass, const CKrString& secondKey,
                                  const CKrString& uid)
{
    if (CKrUI* ui = KrUIManager())
        return ui->CreateMenuItem(type, objectClass, secondKey, uid);
    return NewKrUIMenuItem(type, objectClass, secondKey, uid);
}

void KrUIDeleteMenuItem(CKrUIMenuItem* item)
{
    if (CKrUI* ui = KrUIManager())
        ui->DeleteMenuItem(item);
    else
        delete item;
}

CKrUIToolbarItem* KrUICreateToolbarItem(int kind, const CKrString& uid)
{
    if (CKrUI* ui = KrUIManager())
        return ui->CreateToolbarItem(kind, uid);
    return NewKrUIToolbarItem(kind, uid);
}

void KrUIDeleteToolbarItem(CKrUIToolbarItem* item)
{
    if (CKrUI* ui = KrUIManager())
        ui->DeleteToolbarItem(item);
    else
        delete item;
}

// Both routes must yield an accelerator tied to the definition. The model's own factory takes only
// the UID, so the definition is set in a second step there.
CKrUIAccelerator* KrUICreateAccelerator(CKrUIItemDefinition* definition, const CKrString& uid)
{
    if (CKrUI* ui = KrUIManager())
        return ui->CreateAccelerator(definition, uid);
    CKrUIAccelerator* accelerator = NewKrUIAccelerator(uid);
    accelerator->SetDefinition(definition);
    return accelerator;
}

// The manager's call takes one more string, which is passed empty; the fallback has no such
// argument.
CKrUIButton* KrUICreateButton(CKrUIItemDefinition* definition, int number)
{
    if (CKrUI* ui = KrUIManager())
        return ui->CreateButton(definition, number, CKrString());
    return NewKrUIButton(definition, number);
}

CKrUIDoubleClickAction* KrUICreateDoubleClickAction(const CKrString& className)
{
    if (CKrUI* ui = KrUIManager())
        return ui->CreateDoubleClickAction(className, CKrString());
    return NewKrUIDoubleClickAction(className);
}

CKrUITempOverrideKey* KrUICreateTempOverrideKey(const CKrString& uid)
{
    if (CKrUI* ui = KrUIManager())
        return ui->CreateTempOverrideKey(uid);
    return NewKrUITempOverrideKey(uid);
}

// Falls back to the model's own menu in two cases: no manager, or a manager that returns null. The
// item, menu and toolbar functions above instead pass a null from the manager on to the caller.
CKrUITabletMenu* KrUICreateTabletMenu()
{
    if (CKrUI* ui = KrUIManager())
        if (CKrUITabletMenu* menu = ui->CreateTabletMenu())
            return menu;
    return NewKrUITabletMenu();
}

CKrUIImageItem* KrUICreateImageItem(const CKrString& name, const CKrString& uid)
{
    if (CKrUI* ui = KrUIManager())
        if (CKrUIImageItem* item = ui->CreateImageItem(name, uid))
            return item;
    return NewKrUIImageItem(name, uid);
}

CKrMainFrame* KrUIMainFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}

CKrSettings* KrUIProfileSettings()
{
    CKrSystemServices* services = GetKrSystemServices();
    // The profile is tested first because the settings are asked of the manager, not of the
    // profile; without this test the manager would be asked for settings of a profile that is not
    // there.
    if (!services || !services->GetProfileManager().GetCurrentProfile())
        return nullptr;
    return services->GetProfileManager().GetCurrentProfileSettings();
}

bool KrUIInNoDocumentState()
{
    CKrUI* ui = KrUIManager();
    return ui && ui->IsInNoDocumentState();
}

int KrUIDebugMode()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host ? int(host->getDEBUGMODE()) : 0;
}

// Reads the host variable, while KrUIColorTheme asks the system services. The two have different
// fallbacks, 1 here and 0 there, so they cannot stand in for each other.
int KrUIColorThemeVariable()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host ? int(host->getCOLORTHEME()) : 1;
}

int KrUIColorTheme()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetColorTheme() : 0;
}

void KrUIShowWarning(const QString& text)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    CKrMainFrame* frame = services->GetMainFrame();
    // A missing frame and a frame with an empty title both end up with the application name.
    QString title = frame ? frame->GetWindowTitle() : QString();
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    services->ShowAlert(CKrString(text), CKrString(title), kAlertOk | kAlertWarning);
}

KrPathList KrUISupportPaths()
{
    CKrProfile* profile = currentProfile();
    CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
    return files ? files->GetSupportPaths() : KrPathList();
}

// The result tells only whether a profile exists. Without one the folder is left as the caller had
// it; with a profile but no system files it is set to empty and the result is still true.
bool KrUITempPath(CKrString* folder)
{
    CKrProfile* profile = currentProfile();
    if (!profile)
        return false;
    CKrSystemFiles* files = profile->GetSystemFiles();
    *folder = files ? files->GetTempPath() : CKrString();
    return true;
}

CKrString KrUIExpandAlias(const CKrString& text)
{
    CKrProfile* profile = currentProfile();
    return profile ? profile->ResolveAlias(text) : CKrString();
}

bool KrUIAutoSaveWorkspaces()
{
    CKrProfile* profile = currentProfile();
    CKrPreferencesUser* user = profile ? profile->GetPreferences().GetUser() : nullptr;
    return user && user->GetAutoSaveOnSwitchingWorksapces();
}

int KrUICurrentLanguageId()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    if (!host)
        return 2;
    // A language id of 0 from the host counts as not set. For example, 0 gives the system
    // language, while 7 is returned as it is.
    const int language = host->GetUILanguageId();
    return language != 0 ? language : CKrUtils::GetLanguageManager().GetSystemLangId();
}

bool KrUIHasVstaIntegration()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services && services->GetVstaIntegration();
}

CKrString KrUIProductVersion()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDefaultFilesVersion() : CKrString();
}

bool KrUIReadMachineXml(const QString& path, CKrXmlDocument& document, CKrXmlError* error, bool* untrusted)
{
    // Cleared first so that a caller can tell the two failures apart: refused or unopened leaves
    // it true, a parse error leaves it false.
    if (untrusted)
        *untrusted = false;
    QFile file(path);
    QString why;
    // The check and the opening are one call, and the content is read below through the same open
    // file, not by opening the path a second time.
    if (!KrTrustedFile::OpenMachineFile(file, QIODevice::ReadOnly, &why)) {
        if (untrusted)
            *untrusted = true;
        qCWarning(lcModelServices).noquote() << "The machine-wide file" << QDir::toNativeSeparators(path)
                                             << "is not read:" << why;
        // The parse error is not filled in on this path, so callers should look at the flag before
        // using it.
        return false;
    }
    return KrReadXml(file.readAll(), document, error);
}

QString KrUIXmlErrorText(const CKrXmlError& error, const QString& path)
{
    return QStringLiteral("Xml error: %1, line = %2, column = %3 \nwhile loading %4")
        .arg(error.message)
        .arg(error.line)
        .arg(error.column)
        .arg(path);
}

bool KrUIReadDifferenceFile(const QString& path, CKrXmlDocument& document)
{
    const QFileInfo info(path);
    // A missing file is an ordinary case and returns false silently; only a file that is there but
    // does not parse brings up the warning box.
    if (!info.isFile() || !info.isReadable())
        return false;
    CKrXmlError error;
    if (!KrReadXmlFile(path, document, &error)) {
        KrUIShowWarning(KrUIXmlErrorText(error, path));
        return false;
    }
    return true;
}

bool KrUIWriteDifferenceFile(const CKrXmlDocument& document, const QString& path, const QLoggingCategory& category)
{
    QString error;
    // The category comes from the caller, so the message is logged under the part of the model
    // that wanted the file written.
    if (!KrWriteFileReplacing(KrWriteXml(document, 4), path, path + QLatin1String(".bak2"), &error)) {
        qCWarning(category).noquote() << "The difference file" << path << "was not written:" << error;
        return false;
    }
    return true;
}

QString KrUIKeepFileAside(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QString();
    QString aside = path + QLatin1String(".error");
    // The link test is needed because exists() follows links and reports false for one whose
    // target is gone, although the name is taken. With ".error" and ".error.1" present, the loop
    // stops at ".error.2".
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QLatin1String(".error.") + QString::number(n);
    // QFile::rename does not overwrite, so a name taken since the loop makes the move fail and the
    // result empty.
    return QFile::rename(path, aside) ? aside : QString();
}

namespace {
// Shared by menus and toolbars; the member pointer selects which list of each workspace is
// searched. The item is only taken out of the lists, not deleted here.
template <class Item, class List>
void removeFromWorkspaces(Item* item, List* (CKrUIWorkspace::*list)())
{
    CKrUI* ui = KrUIManager();
    if (!ui || !item)
        return;
    // The iterator belongs to this function and may be null, which the loop condition tests before
    // each use.
    std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> workspaces(ui->GetAllWorkspaces(true));
    for (; workspaces && !workspaces->IsDone(); workspaces->Next())
        if (CKrUIWorkspace* workspace = workspaces->Current())
            if (List* items = (workspace->*list)())
                items->Remove(item);
}
} // namespace

void KrUIRemoveFromWorkspaces(CKrUIMenuItem* menu) { removeFromWorkspaces(menu, &CKrUIWorkspace::GetMenus); }

void KrUIRemoveFromWorkspaces(CKrUIToolbarItem* toolbar)
{
    removeFromWorkspaces(toolbar, &CKrUIWorkspace::GetToolbars);
}
