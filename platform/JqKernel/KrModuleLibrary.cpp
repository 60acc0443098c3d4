/*
 * Turns a module name into an absolute path, or an empty one when the name is refused, and loads
 * only from a path that is not empty.
 */
#include "KrModuleLibrary.h"
#include "KrApplication.h"
#include "KrUtils.h"
#include <QDir>
#include <QFileInfo>

CKrString KrModuleLibraryPath(const CKrString& name)
{
    if (name.isEmpty())
        return CKrString();
    // An absolute name is only normalised; whether the file exists is left for the load to find
    // out.
    if (QFileInfo(name).isAbsolute())
        return CKrString(QDir::cleanPath(name));
    const QString folder = QDir::cleanPath(CKrUtils::applicationDirPath());
    if (folder.isEmpty())
        return CKrString();
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
    // cleanPath has resolved ".." by now: with folder /opt/app, "../x.so" becomes /opt/x.so and is
    // refused. The slash in the prefix also refuses /opt/app2/x.so.
    if (!path.startsWith(folder + QLatin1Char('/')))
        return CKrString();
    if (QFileInfo(path).isFile())
        return CKrString(path);
    // The returned path still ends in ".dll" although the file found is the ".so".
    if (path.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive) &&
        QFileInfo(path.left(path.size() - 4) + QStringLiteral(".so")).isFile())
        return CKrString(path);
    return CKrString();
}

void* KrLoadModuleLibrary(const CKrString& name)
{
    const CKrString path = KrModuleLibraryPath(name);
    return path.isEmpty() ? nullptr : KrLoadLibrary(path);
}
