/*
 * Loads an icon from a Qt resource file by registering the file once under a root of its own,
 * remembering that root in a map shared by all calls, and checking that the image reads before the
 * caller's icon is replaced.
 */
#include "KrLoadIconsFromDll.h"
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMap>
#include <QResource>

namespace {
// Registered libraries: file path -> resource root.
QMap<QString, QString>& loadIconsLibraries()
{
    static QMap<QString, QString> libraries;
    return libraries;
}
} // namespace

int CKrLoadIconsFromDll::loadQIcon(const CKrString& resource, const CKrString& name, QIcon& icon)
{
    const QString library = resource;
    if (library.isEmpty() || QString(name).isEmpty() || !QFileInfo(library).isFile())
        return 1;
    QMap<QString, QString>& libraries = loadIconsLibraries();
    auto found = libraries.find(library);
    if (found == libraries.end()) {
        // The first library gets /kr_icon_library/0, the next /kr_icon_library/1. A failed
        // registration is not recorded, so its number is used again.
        const QString root = QStringLiteral("/kr_icon_library/%1").arg(libraries.size());
        if (!QResource::registerResource(library, root))
            return 1;
        found = libraries.insert(library, root);
    }
    QString inside = name;
    while (inside.startsWith(QLatin1Char('/')))
        inside.remove(0, 1);
    const QString path = QLatin1Char(':') + found.value() + QLatin1Char('/') + inside;
    if (!QFileInfo(path).isFile() || !QImageReader(path).canRead())
        return 1;
    icon = QIcon(path);
    return 0;
}
