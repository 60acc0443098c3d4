/*
 * Finds icons in plain files or Qt resource libraries and keeps every looked-up result in a map
 * keyed by name, size and resource. Each request is logged first, so cached and refused ones are
 * listed too. Libraries are registered on first need and stay registered until the destructor.
 */
#include "KrIconHandler.h"
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QResource>
#include <map>
#include <tuple>

struct CKrIconHandlerStandIn::Data
{
    QList<Request> requests;
    std::map<std::tuple<QString, int, QString>, QIcon> cache;
    // Registered resource libraries: file path -> resource root.
    std::map<QString, QString> libraries;
    QIcon empty;
};

CKrIconHandlerStandIn::CKrIconHandlerStandIn() : d(new Data) {}

CKrIconHandlerStandIn::~CKrIconHandlerStandIn()
{
    for (const auto& library : d->libraries)
        QResource::unregisterResource(library.first, library.second);
    delete d;
}

QList<CKrIconHandlerStandIn::Request> CKrIconHandlerStandIn::Requests() const
{
    return d->requests;
}

const QIcon& CKrIconHandlerStandIn::GetIcon(const CKrString& name, int size, const CKrString& resource)
{
    d->requests.append(Request{name, size, resource});
    // Answered before the cache is touched, so the same request can still succeed once a GUI
    // application exists.
    if (name.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return d->empty;
    const auto key = std::make_tuple(QString(name), size, QString(resource));
    const auto cached = d->cache.find(key);
    if (cached != d->cache.end())
        return cached->second;

    QStringList candidates{name};
    if (!resource.isEmpty() && QFileInfo(resource).isFile()) {
        auto library = d->libraries.find(resource);
        if (library == d->libraries.end()) {
            // The count so far numbers the root: 0 for the first library, 1 for the second.
            // Entries are not removed while the handler lives, so roots stay distinct.
            const QString root = QStringLiteral("/kr_icon_library/%1").arg(d->libraries.size());
            if (QResource::registerResource(resource, root))
                library = d->libraries.emplace(resource, root).first;
        }
        if (library != d->libraries.end())
            candidates << QLatin1Char(':') + library->second + QLatin1Char('/') + name;
    }
    QIcon icon;
    for (const QString& path : candidates) {
        if (!QFileInfo(path).isFile())
            continue;
        QIcon found(path);
        // A QIcon made from an unreadable file need not be null, so a pixmap is rendered as the
        // test; size 0 is tested at 16.
        if (!found.pixmap(size > 0 ? size : 16).isNull()) {
            icon = found;
            break;
        }
    }
    // Failures are cached as empty icons too. Map nodes do not move, so references handed out
    // earlier survive later insertions.
    return d->cache.emplace(key, icon).first->second;
}
