// The frame's command-window state, the active drawing's scroll bars, docks
// around UI objects, the status bar's place, the properties window's custom
// widgets, the current image transform and the style's usage record.
#include "KrCIP.h"
#include "KrCommandWindow.h"
#include "KrCustomImageTransform.h"
#include "KrCustomPropertiesWidgets.h"
#include "KrDockWidgetImpl.h"
#include "KrDocumentManager.h"
#include "KrMainWindowImpl.h"
#include "KrPropertiesWindow.h"
#include "KrServices.h"
#include "KrStatusBar.h"
#include "KrSystemServices.h"
#include "KrUIDockWidget.h"
#include "OdError.h"
#include <algorithm>

namespace {
// Places other modules' widgets in the properties window it was made for.
class CKrCustomPropertiesWidgetManagerImpl : public CKrCustomPropertiesWidgetManager
{
public:
    explicit CKrCustomPropertiesWidgetManagerImpl(QWidget* propertiesWindow) : m_window(propertiesWindow) {}
    void AddCustomWidget(QWidget* widget) override
    {
        // The cast gives null for a window of another class as well as for a destroyed one; the
        // widget is then left untouched.
        if (auto* window = qobject_cast<CKrPropertiesWindow*>(m_window))
            window->addCustomWidget(widget);
    }
    void RemoveCustomWidget(QWidget* widget) override
    {
        if (auto* window = qobject_cast<CKrPropertiesWindow*>(m_window))
            window->removeCustomWidget(widget);
    }

private:
    // Turns null by itself when the properties window is destroyed, so the manager may outlive it.
    QPointer<QWidget> m_window;
};

// Keeps the image transform set last; the transform is its setter's.
class CKrCustomImageTransformHelperImpl : public CKrCustomImageTransformHelper
{
public:
    // A second transform replaces the first and nothing is stacked, so clearing leaves none rather
    // than bringing the earlier one back.
    void SetCurrentTransform(CKrImageTransform* transform) override { m_transform = transform; }
    void ClearCurrentTransform() override { m_transform = nullptr; }
    CKrImageTransform* GetCurrentTransform() const override { return m_transform; }
    CKrImageTransform* GetActiveTransform() const override { return m_transform; }

private:
    // Neither owned nor watched: whoever set the transform has to clear it before destroying it,
    // or the getters return a dangling pointer.
    CKrImageTransform* m_transform = nullptr;
};

// The active drawing's window; null without one.
CKrDocumentWindow* activeDocumentWindow()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        CKrDocument* document = services->GetDocumentManager().GetActiveDocument();
        return document ? document->GetDocumentWindow() : nullptr;
    } catch (const OdError&) {
        // An OdError while asking for the document counts as having no active drawing, so the
        // scroll bar getters return null instead of passing it on.
        return nullptr;
    }
}
} // namespace

int CKrMainWindowImpl::GetCommandWindowState(KrCommandWindowState& state) const
{
    // The caller's state is not written on this path, so the result has to be checked before the
    // fields are read.
    if (!m_commandWindow)
        return -5001;
    CKrCommandWindow::State own;
    // The fields are copied whatever GetState returns, and its result goes to the caller
    // unchanged.
    const int result = m_commandWindow->GetState(own);
    state.visible = own.visible;
    state.secondVisible = own.secondVisible;
    state.lines = own.lines;
    state.secondLines = own.secondLines;
    return result;
}

QWidget* CKrMainWindowImpl::GetHorizontalScrollBar() const
{
    // Looked up anew on each call, so the answer follows the active drawing; a kept pointer would
    // still belong to the drawing that was active before.
    CKrDocumentWindow* window = activeDocumentWindow();
    return window ? window->GetHorizontalScrollBarWidget() : nullptr;
}

QWidget* CKrMainWindowImpl::GetVerticalScrollBar() const
{
    CKrDocumentWindow* window = activeDocumentWindow();
    return window ? window->GetVerticalScrollBarWidget() : nullptr;
}

CKrUIDockWidget* CKrMainWindowImpl::CreateUIDockWidget(CKrUIObject* object, Qt::DockWidgetArea area,
                                                       Qt::DockWidgetAreas allowedAreas, const CKrString& title,
                                                       const CKrString& name, int minimumWidth, int minimumHeight,
                                                       int maximumWidth, int maximumHeight, int initialWidth,
                                                       int initialHeight, bool visible, bool defaultVisible,
                                                       bool persistent, const CKrString& iconFile,
                                                       const CKrString& description)
{
    if (!object)
        return nullptr;
    // A handle that is no widget is no content.
    auto* content = qobject_cast<QWidget*>(object->GetHandle());
    auto* dock = new CKrUIDockWidget(area);
    // The wrapper is returned whatever CreateDockWidget gives, so a non-null result does not prove
    // that a dock stands behind it. Only a null object makes this method return null.
    dock->SetHandle(CreateDockWidget(content, area, allowedAreas, title, name, minimumWidth, minimumHeight,
                                     maximumWidth, maximumHeight, initialWidth, initialHeight, visible,
                                     defaultVisible, persistent, iconFile, description));
    return dock;
}

void CKrMainWindowImpl::RemoveUIDockWidget(CKrUIObject* object)
{
    // The dock is identified by the content widget, not by the wrapper from CreateUIDockWidget, so
    // the object must still give the handle it gave at creation.
    if (auto* widget = object ? qobject_cast<QWidget*>(object->GetHandle()) : nullptr)
        RemoveDockWidget(widget);
}

CKrStatusBarImpl* CKrMainWindowImpl::GetStatusBarImpl() const
{
    if (m_statusBar)
        return m_statusBar;
    // Searching the children avoids QMainWindow::statusBar(), which would create a plain bar when
    // there is none. A status bar of another class gives null.
    return qobject_cast<CKrStatusBarImpl*>(findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly));
}

void CKrMainWindowImpl::CreateStatusBar()
{
    // A bar that is already a direct child is reused, so a second one is not put beside it.
    auto* bar = findChild<CKrStatusBarImpl*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = new CKrStatusBarImpl(this);
    m_statusBar = bar;
    // Without a main window of the drawings the status bar belongs to the
    // command window's tool window, which grows to hold it.
    auto* commandWindow = IsTopLevelWindowsMode() ? qobject_cast<CKrDockWidgetMac*>(m_commandDock) : nullptr;
    if (!commandWindow) {
        // Also the way taken when the command dock is missing or of another class. QMainWindow
        // takes ownership of the bar and deletes a different one set before.
        setStatusBar(bar);
        return;
    }
    const QSize minimum = commandWindow->minimumSize();
    // The width need only fit the wider of the two, while the heights add up: a minimum of 300 by
    // 100 with a bar hinting 420 wide and standing 22 high becomes 420 by 122.
    commandWindow->setMinimumSize(std::max(minimum.width(), bar->sizeHint().width()),
                                  minimum.height() + bar->height());
    commandWindow->setStatusBar(bar);
}

void CKrMainWindowImpl::RegisterCustomServices()
{
    // Both earlier registrations are read before they are replaced below, since
    // UnregisterCustomServices puts them back.
    m_previousPropertiesWidgets = GetCustomPropertiesWidgetManager();
    m_previousImageTransformHelper = GetCustomImageTransformHelper();
    // The manager takes the window pointer once, here, so the properties window has to exist by
    // now; made with null, it would ignore each widget.
    m_customPropertiesWidgets = std::make_unique<CKrCustomPropertiesWidgetManagerImpl>(m_propertiesWindow);
    SetCustomPropertiesWidgetManager(m_customPropertiesWidgets.get());
    m_imageTransformHelper = std::make_unique<CKrCustomImageTransformHelperImpl>();
    SetCustomImageTransformHelper(m_imageTransformHelper.get());
}

void CKrMainWindowImpl::UnregisterCustomServices()
{
    // The registrations from before this window come back; a later
    // window's stay.
    if (GetCustomPropertiesWidgetManager() == m_customPropertiesWidgets.get())
        SetCustomPropertiesWidgetManager(m_previousPropertiesWidgets);
    // Checked apart from the properties widgets, because someone else may have replaced only one
    // of the two.
    if (GetCustomImageTransformHelper() == m_imageTransformHelper.get())
        SetCustomImageTransformHelper(m_previousImageTransformHelper);
    // Destroyed only after the global registrations have let go of them; the other order would
    // leave those pointing at freed objects.
    m_customPropertiesWidgets.reset();
    m_imageTransformHelper.reset();
}

void CKrMainWindowImpl::RecordUserInterfaceStyle()
{
    CKrCIP* usageData = GetKrCIP();
    CKrCIPEventSink* sink = usageData ? usageData->GetEventSink() : nullptr;
    CKrSystemServices* services = GetKrSystemServices();
    // Without usage data or its sink nothing is recorded; missing system services do not stop the
    // record.
    if (!sink)
        return;
    // Theme 1 is recorded as LIGHT and theme 2 or above as DARK; without system services the
    // record says LIGHT.
    const bool dark = services && services->GetColorTheme() >= 2;
    sink->SendCountedValue(CKrString("UserInterface"), CKrString("Style"), 1,
                           CKrString(dark ? "DARK" : "LIGHT"));
}
