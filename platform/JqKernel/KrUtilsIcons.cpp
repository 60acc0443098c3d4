#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

int CKrUtils::GetToolbarsIconSize()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetActiveProfile() : nullptr;
    CKrPreferencesDisplay* display = profile ? profile->GetPreferences().GetDisplay() : nullptr;
    if (!display)
        return 20;
    return display->GetUseLargeToolbarsButtons() ? display->GetLargeToolbarsIconSize()
                                                 : display->GetSmallToolbarsIconSize();
}

QIcon CKrUtils::LoadIconFromResource(const CKrString& name, int size, bool /*flag*/)
{
    if (name.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        !QFileInfo(name).isFile())
        return QIcon();
    QIcon icon(name);
    return icon.pixmap(size > 0 ? size : 16).isNull() ? QIcon() : icon;
}
