#pragma once
// Stand-ins of the desktop for the drawing tabs' cases: a file manager on
// a private D-Bus and a handler of file URLs.
#include <QObject>
#include <QStringList>
#include <QUrl>

class KrTabsFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList items;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        (void)startupId;
        items += uris;
    }
};

class KrTabsFolderOpener : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};
