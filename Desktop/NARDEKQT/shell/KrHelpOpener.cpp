/*
 * Checks the requested help file before handing it to the desktop, and registers that function as
 * the help service's opener.
 */
#include "KrHelpOpener.h"
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool KrOpenHelpRequest(const CKrHelp::Request& request, QWidget* /*parent*/)
{
    const QString file = request.file;
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    // The suffix test also catches launchers without execute permission.
    if (!info.isFile() || info.isExecutable() ||
        info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void KrRegisterHelpOpener()
{
    GetKrHelp()->SetOpener(&KrOpenHelpRequest);
}
