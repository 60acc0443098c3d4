#pragma once
// Where the application-wide system variables that report the state of the
// program find it: the render base's highlighting answer, the main window
// (its docks, properties and command windows, the ribbon's menu-bar
// controls), the UI manager's workspaces, the documents' action recorders
// and views, and the process's memory.
//
// Each source is an interface that its owner implements and registers with
// its Set… call (null removes it); the Get… call answers null while none is
// registered, and the variables then report their "nothing there" value.
// Nothing here uses QtWidgets: a widget is handed over as its QObject.
#include "KrApplicationPeers.h"
#include "KrDockWidgetData.h"
#include "KrString.h"
#include "KrUIItems.h"
#include "OdGe.h"
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <cstdint>

class CKrDisplayDeviceBase;
class CKrDocument;
class QIcon;
class QImage;

// --- the render base --------------------------------------------------------

// Highlight types of the render base: 0 dashed, 2 coloured.
enum KrHighlightType
{
    kKrHighlightDashed = 0,
    kKrHighlightColored = 2,
};

class CViReveroVaroGate
{
public:
    virtual ~CViReveroVaroGate() = default;
    // Whether the detected graphics hardware can show that highlight type.
    virtual bool IsHighlightSupported(int highlightType) const = 0;
    // The render base draws without the GL context that prints use: the
    // main window's updates need not wait for a print.
    virtual bool DrawsWithoutPrintContext() const { return false; }
    // The picture of what the device shows: the drawing with what the
    // document's trackers draw over it (flags: none are defined). False,
    // leaving the image null, for a device the gate cannot picture.
    virtual bool GetTrackerPicture(CKrDisplayDeviceBase* /*device*/, QImage& /*image*/, int /*flags*/) const
    {
        return false;
    }
};
CViReveroVaroGate* GetViReveroVaroGate();
// The graphics start-up registers the render base's gate once it has chosen
// the back-end; none before (the callers then assume every highlighting kind
// and updates that wait for a print's GL context).
void SetViReveroVaroGate(CViReveroVaroGate* gate);

// --- the main window --------------------------------------------------------

// Whether the widget (given as its QObject) is visible, as QWidget::isVisible
// tells; false for null.
bool KrIsWidgetVisible(const QObject* widget);

// The icon side of a dock widget.
class CKrIconizableDockWidget
{
public:
    // The title bar's icon and the file it was loaded from; a dock without
    // a title bar of its own keeps none (GetIcon leaves the icon as given:
    // the kernel's core knows icons only by name).
    virtual void SetIcon(const QIcon& /*icon*/) {}
    virtual void GetIcon(QIcon& /*icon*/) const {}
    virtual void SetIconFileName(const QString& /*fileName*/) {}
    virtual QString GetIconFileName() const { return QString(); }
    virtual ~CKrIconizableDockWidget() = default;
};

// One dock widget of the main window.
class CKrDockWidget : public CKrIconizableDockWidget
{
public:
    // The object name of its widget, lower-cased: the key of its layout
    // records.
    virtual CKrString GetName() const = 0;
    // The dock window itself, and the widget that it hosts.
    virtual QObject* GetDockWidget() const = 0;
    virtual QObject* GetContentWidget() const = 0;
    // The description (tool tip) and the path of the title-bar icon that the
    // dock was made with.
    virtual CKrString GetDescription() const { return CKrString(); }
    virtual QString GetIconPath() const { return QString(); }
    // Shown in front within its dock group.
    virtual bool IsOnTop() const { return false; }
    // Shown whenever a saved state is applied, and by a layout that has no
    // record of the dock.
    virtual bool IsDefaultVisible() const { return false; }
    // Keeps its state across the document and no-document layouts (the
    // no-document layout records only such docks).
    virtual bool IsPersistent() const { return false; }
    // A fresh record of the dock's state: as a plain window, its position,
    // size and visibility; palettes fill the rest.
    virtual DockWidgetData GetData() const;
    // Applies the record: as a plain window, moved to (x, y), resized to
    // (w, h), and shown when the record or IsDefaultVisible says so.
    virtual void SetData(const DockWidgetData& data);
    // A palette's auto-hide held off (the no-document state): expanded,
    // its content in the dock and its pin disabled; false gives the pin
    // back. Docks without auto-hide do nothing.
    virtual void SetAutohideDisabled(bool /*disabled*/) {}

    // What the dock window (a QDockWidget for the main window's docks)
    // answers, read through its properties.
    bool IsQDockWidget() const;
    // QDockWidget::allowedAreas (bits 1 left, 2 right, 4 top, 8 bottom);
    // -1 when the window is no QDockWidget.
    int GetAllowedAreas() const;
    bool IsVisible() const;
    // Shows or hides the dock window.
    void SetVisible(bool visible) const;
    CKrString GetWindowTitle() const;
    // Makes the dock shown by default (IsDefaultVisible); docks that keep
    // no such state ignore it.
    virtual void SetDefaultVisible(bool /*on*/) {}
};

class CKrMainWindowState
{
public:
    virtual ~CKrMainWindowState() = default;
    // The dock widgets among the main window's descendants, in the order of
    // Qt's recursive child search; owned by the main window.
    virtual QList<CKrDockWidget*> GetDockWidgets() const = 0;
    // The first dock widget that hosts the widget, or null.
    virtual CKrDockWidget* FindDockWidgetOf(const QObject* content) const;
    // The dock widget whose own window is the given widget, or null. The
    // widget is known by its address only (a widget's QObject part starts
    // where the widget does), so that code without the widgets library can
    // ask.
    CKrDockWidget* FindDockWidgetAt(const void* widget) const;
    virtual QObject* GetPropertiesWindow() const = 0;
    virtual QObject* GetCommandWindow() const = 0;
    // The ribbon's menu-bar controls: false when the window has no ribbon
    // bar or the ribbon has no quick access bar (nothing is done then).
    virtual bool HasRibbonMenuBarControls() const = 0;
    // Shows or hides the ribbon's system menu bar.
    virtual void SetSystemMenuBarVisible(bool visible) = 0;
    // The text of the quick access bar's show/hide action.
    virtual void SetMenuBarActionText(const QString& text) = 0;
};
// Registered by the main window for its life.
CKrMainWindowState* GetKrMainWindowState();
void SetKrMainWindowState(CKrMainWindowState* state);

// --- the UI manager's workspaces ----------------------------------------------

class CKrUIWorkspaces
{
public:
    virtual ~CKrUIWorkspaces() = default;
    // Null when there is none.
    virtual CKrUIWorkspace* GetCurrentWorkspace() const = 0;
    // Every workspace in the manager's order (by name, letter case counting).
    virtual QList<CKrUIWorkspace*> GetWorkspaces() const = 0;
    // Makes it current and applies it (the profile takes its name).
    virtual void ActivateWorkspace(CKrUIWorkspace* workspace) = 0;
    // Asks for a deferred rebuild of menus, ribbon and toolbars (fullReload:
    // the customization is read again); a pending request is replaced.
    virtual void PostUpdate(bool fullReload) = 0;
    // Builds the menu bar again for the current MENUBAR.
    virtual void OnMenuBarChanged() = 0;
    // The clean-screen flag.
    virtual bool IsFullScreen() const = 0;
};
// Registered by the UI manager for its life.
CKrUIWorkspaces* GetKrUIWorkspaces();
void SetKrUIWorkspaces(CKrUIWorkspaces* workspaces);

// --- the documents ------------------------------------------------------------

class CKrActionRecorderState
{
public:
    virtual ~CKrActionRecorderState() = default;
    virtual bool IsRecording() const = 0;
    virtual bool IsPlaying() const = 0;
};

// What the documents' recorders and views report.
class CKrDocumentStates
{
public:
    virtual ~CKrDocumentStates() = default;
    // The document's action recorder; null when it has none.
    virtual const CKrActionRecorderState* GetActionRecorder(const CKrDocument* document) const = 0;
    // Whether one viewport of the document's display is maximized.
    virtual bool IsViewportMaximized(const CKrDocument* document) const = 0;
    // The size of the view that shows the active viewport; false when the
    // document has no such view.
    virtual bool GetActiveViewSize(const CKrDocument* document, OdGePoint2d& size) const = 0;
};
// The document manager registers the documents' states while it lives.
CKrDocumentStates* GetKrDocumentStates();
void SetKrDocumentStates(CKrDocumentStates* states);

// Whether the user interface is the simplified one (of an embedded start);
// set by the start-up, false until then.
bool KrIsSimplifiedUI();
void KrSetSimplifiedUI(bool simplified);

// --- the process ----------------------------------------------------------------

// The memory that the process of that id has in use, in bytes (its resident
// set); 0 when it cannot be read.
std::uint64_t GetAllocatedMemory(std::int64_t processId);
std::int64_t KrCurrentProcessId();
