#pragma once
// The icon handler: icons and pixmaps by name, size and resource library,
// cached for the rest of the run. The main window's CKrIconHandlerImpl
// implements it and registers itself with SetKrIconHandler;
// GetKrIconHandler (KrServices.h) answers null before.
#include "KrString.h"

class QIcon;
class QPixmap;

class CKrIconHandler
{
public:
    virtual ~CKrIconHandler() = default;
    // The icon of the name at the size (pixels), looked up in the named
    // resource library when the name alone finds nothing. The reference
    // stays valid until the handler's cache changes; the icon is empty when
    // the name is empty, nothing is found, or the application runs without
    // a GUI.
    virtual const QIcon& GetIcon(const CKrString& name, int size, const CKrString& resource) = 0;
    // The same icon as a pixmap of size x size.
    virtual const QPixmap& GetPixmap(const CKrString& name, int size, const CKrString& resource) = 0;
    // The cache entry of the key, made empty when missing; an empty key
    // answers a shared empty object.
    virtual const QIcon& GetCachedIcon(const CKrString& key) = 0;
    virtual const QPixmap& GetCachedPixmap(const CKrString& key) = 0;
};
