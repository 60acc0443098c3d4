#include "KrUIModelServices.h"
#include "KrHostAppServices.h"
#include "KrMainFrame.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUILiveSide.h"
#include "KrUIModel.h"
#include <QCoreApplication>
#include <QUuid>

namespace {
// Windows-style alert flags: one OK button, the warning icon.
constexpr unsigned kAlertOk = 0x00;
constexpr unsigned kAlertWarning = 0x30;

CKrProfile* currentProfile()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
}
} // namespace

namespace {
CKrUILiveSide* g_liveSide = nullptr;
} // namespace

CKrUILiveSide* KrUILiveSide()
{
    return g_liveSide;
}

CKrUILiveSide* KrUISetLiveSide(CKrUILiveSide* side)
{
    CKrUILiveSide* previous = g_liveSide;
    g_liveSide = side;
    return previous;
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
    return CKrString(QUuid::createUuid().toString());
}

CKrUIItemDefinition* KrUICreateItemDefinition(const CKrString& id, CKrUIContext* context)
{
    if (CKrUI* ui = KrUIManager())
        return ui->CreateItemDefinition(id, context);
    return NewKrUIItemDefinition(id, context);
}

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

CKrUIAccelerator* KrUICreateAccelerator(CKrUIItemDefinition* definition, const CKrString& uid)
{
    if (CKrUI* ui = KrUIManager())
        return ui->CreateAccelerator(definition, uid);
    CKrUIAccelerator* accelerator = NewKrUIAccelerator(uid);
    accelerator->SetDefinition(definition);
    return accelerator;
}

CKrMainFrame* KrUIMainFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}

CKrSettings* KrUIProfileSettings()
{
    CKrSystemServices* services = GetKrSystemServices();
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

CKrString KrUIExpandAlias(const CKrString& text)
{
    CKrProfile* profile = currentProfile();
    return profile ? profile->ResolveAlias(text) : CKrString();
}
