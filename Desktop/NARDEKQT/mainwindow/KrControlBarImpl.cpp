/*
 * Builds a control bar by wrapping a native window in a QWinHost and handing that host to the main
 * window, which puts it in a dock. The order matters: an earlier dock goes first, then the window
 * is wrapped, the dock created and the host's parent settled.
 */
#include "KrControlBarImpl.h"
#include "KrMainWindowImpl.h"
#include "QWinHost.h"

bool CKrControlBarImpl::Create(const CKrString& title, const CKrString& dockName, KrNativeWindowId window, int area,
                               int allowedAreas, int minWidth, int minHeight, int maxWidth, int maxHeight, int width,
                               int height)
{
    // A second Create replaces the first dock rather than leaving it behind.
    if (m_dockWidget || m_content)
        KrDockableItemRelease(m_dockWidget, m_content);
    m_name = title;
    auto* host = new QWinHost;
    if (!host->setWindow(WId(window))) {
        delete host;
        return false;
    }
    m_content = host;
    CKrMainWindowImpl* main = KrDockableItemsMainWindow();
    QWidget* dock = main ? main->CreateDockWidget(host, Qt::DockWidgetArea(area), Qt::DockWidgetAreas(allowedAreas),
                                                  title, dockName, minWidth, minHeight, maxWidth, maxHeight, width,
                                                  height, false, false, false, CKrString(), CKrString())
                         : nullptr;
    m_dockWidget = dock;
    // Reparents only when the dock does not already hold the host, directly or deeper down, so a
    // container between the two stays in place.
    if (dock && host->parentWidget() != dock && !dock->isAncestorOf(host))
        host->setParent(dock);
    host->ensurePolished();
    return dock != nullptr;
}
