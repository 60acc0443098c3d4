#pragma once
// The process-wide icon service: an icon name becomes a file on disk (the
// variant drawn for the wanted size when there is one, searched in the
// custom icon folder, the support folders and the program folder), or an
// icon of a resource library. Every icon and pixmap made stays cached by
// name for the rest of the run.
#include "KrIconHandler.h"
#include <QIcon>
#include <QMap>
#include <QPixmap>

class CKrIconHandlerImpl : public CKrIconHandler
{
public:
    // Registers itself with SetKrIconHandler; the destructor withdraws the
    // registration when it is still this handler's.
    CKrIconHandlerImpl();
    ~CKrIconHandlerImpl() override;
    CKrIconHandlerImpl(const CKrIconHandlerImpl&) = delete;
    CKrIconHandlerImpl& operator=(const CKrIconHandlerImpl&) = delete;

    const QIcon& GetIcon(const CKrString& name, int size, const CKrString& resource) override;
    const QPixmap& GetPixmap(const CKrString& name, int size, const CKrString& resource) override;
    const QIcon& GetCachedIcon(const CKrString& key) override;
    const QPixmap& GetCachedPixmap(const CKrString& key) override;

    // True empties both caches; from then on every lookup answers the
    // empty objects (shut-down).
    void SetCachingDisabled(bool disabled);

    // The file of the name: the name itself when it exists, else the first
    // of the custom icon folder, the support folders and the program
    // folder that holds it; empty when none does or there is no current
    // profile. Double quotes in the name are dropped.
    static QString ResolveIconFile(const QString& name);
    // The variant drawn for the size when it exists (20 and 40: "-20";
    // 24: "-48"; 32: "-32", then "-48"), else the resolved file.
    static QString SizedIconFile(const QString& name, int size);
    // folder/base + variant + suffix, base up to the name's first dot:
    // "icons/line.png" with "-20." gives "icons/line-20.png".
    static QString MakeVariantName(const QString& path, const QString& variant);

private:
    QMap<QString, QIcon> m_iconCache;
    QMap<QString, QPixmap> m_pixmapCache;
    bool m_cachingDisabled = false;
};
