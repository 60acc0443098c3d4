/*
 * Asks the file manager on the bus to show a file, and opens the parent folder itself when the bus
 * is not connected or the call ends in an error. The other entry points lead to the two-argument
 * function, which returns before the outcome is known.
 */
#include "KrContainingFolder.h"
#include "KrDocumentTabBar.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
void openFolderOf(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
} // namespace

void KrShowFileInFolder(const QString& path)
{
    KrShowFileInFolder(path, QDBusConnection::sessionBus());
}

void KrShowFileInFolder(const QString& path, const QDBusConnection& bus)
{
    if (path.isEmpty())
        return;
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)}
         << QString();
    // No answer within 5000 ms counts as an error too, so the folder still opens.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection(bus).asyncCall(call, 5000));
    // The path is captured by value because the handler runs after this function has returned.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<> reply = *finished;
        if (reply.isError())
            openFolderOf(path);
        // The watcher has no parent and must free itself, but not while its own signal is being
        // delivered.
        finished->deleteLater();
    });
}

void CKrDocumentTabBar::OpenContainingFolder(const QString& path)
{
    KrShowFileInFolder(path);
}
