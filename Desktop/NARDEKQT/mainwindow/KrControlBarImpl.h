/*
 * Declares the dock item that hosts a native window, with two Create overloads that share one
 * implementation.
 */
#pragma once
// A control bar: one native window hosted in a dock of the main window.
#include "KrDockableItemImpl.h"
#include <QObject>

class CKrControlBarImpl : public QObject, public CKrDockableItemImpl<CKrControlBar>
{
    Q_OBJECT
public:
    CKrControlBarImpl() = default;
    bool Create(const CKrString& title, const CKrString& dockName, KrNativeWindowId window, int area,
                int allowedAreas, int minWidth, int minHeight, int maxWidth, int maxHeight, int width,
                int height) override;
    // The one name serves as both title and dock name: "Tools" gives a dock that is titled "Tools"
    // and is also registered under "Tools".
    bool Create(const CKrString& name, KrNativeWindowId window, int area, int allowedAreas, int minWidth,
                int minHeight, int maxWidth, int maxHeight, int width, int height) override
    {
        return Create(name, name, window, area, allowedAreas, minWidth, minHeight, maxWidth, maxHeight, width,
                      height);
    }
};
