#pragma once
// The icon handler: icons by name, size and resource library, cached for
// the rest of the run. The main window implements it and registers it with
// SetKrIconHandler; GetKrIconHandler (KrServices.h) answers null before.
#include "KrString.h"
#include <QList>

class QIcon;

class CKrIconHandler
{
public:
    virtual ~CKrIconHandler() = default;
    // The icon of the name at the size (pixels), looked up in the named
    // resource library when the name alone finds nothing. The reference
    // stays valid while the handler lives; the icon is empty when the name
    // is empty, nothing is found, or the application runs without a GUI.
    virtual const QIcon& GetIcon(const CKrString& name, int size, const CKrString& resource) = 0;
};

// The handler that stands in until the main window brings its own: it
// records every request, and finds an icon by its file or Qt resource path,
// or by that name inside a resource library (a Qt binary resource file,
// registered on first use). Icons are cached by (name, size, resource).
// TODO(mainwindow): the main window's icon handler (file variants by size,
// the icon folders, themes) replaces it.
class CKrIconHandlerStandIn : public CKrIconHandler
{
public:
    struct Request
    {
        CKrString name;
        int size = 0;
        CKrString resource;
    };

    CKrIconHandlerStandIn();
    ~CKrIconHandlerStandIn() override;
    CKrIconHandlerStandIn(const CKrIconHandlerStandIn&) = delete;
    CKrIconHandlerStandIn& operator=(const CKrIconHandlerStandIn&) = delete;

    const QIcon& GetIcon(const CKrString& name, int size, const CKrString& resource) override;
    // Every request so far, oldest first.
    QList<Request> Requests() const;

private:
    struct Data;
    Data* d;
};
