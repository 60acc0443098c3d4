#pragma once
// The kernel's face of the main window (its frame) and of its status bar.
// The main window implements both; the application object knows the frame.
#include "KrString.h"
#include "OdGe.h"
#include <QList>
#include <Qt>
#include <QStringList>
#include <QtGlobal>

class CKrCommandWindow;
class CKrUIDockWidget;
class CKrUIObject;
class CKrDocument;
class CKrMatrixToolbar;
class CKrToolBars;
class OdDbDatabase;
class QDockWidget;
class QLabel;
class QMainWindow;
class QMdiArea;
class QSize;
class QWidget;

// What the command window shows: whether it and the second (floating)
// window are visible, and the lines of their history panes (-1 without a
// second window).
struct KrCommandWindowState
{
    bool visible = false;
    bool secondVisible = false;
    int lines = 0;
    int secondLines = -1;
};

// The kernel's face of the status bar.
class CKrStatusBar
{
public:
    virtual ~CKrStatusBar() = default;
    // Shows the progress bar (reset) in place of the coordinate read-out and
    // the caption as status text.
    virtual void BeginProgress(const CKrString& caption) = 0;
    // Hides the progress bar, shows the read-out again and blanks the status
    // text and the read-out.
    virtual void EndProgress() = 0;
    // A percentage from 0 to 100, truncated toward zero; only while progress
    // is on.
    virtual void SetProgress(double percent) = 0;
    // The text of the left status label (left true) or of the coordinate
    // read-out. A bar without them answers an empty text.
    virtual CKrString GetText(bool /*left*/) const { return CKrString(); }
    // Shows the text in the left status label (left true; an empty text
    // brings the bar's standing text back) or in the coordinate read-out,
    // which widens for a longer text and never narrows. A bar without them
    // ignores it.
    virtual void SetText(const CKrString& /*text*/, bool /*left*/) {}
    // The bar as a widget; null for a bar that is none.
    virtual QWidget* GetWidget() { return nullptr; }
    // The bar's native window id (asking makes the bar a native widget);
    // 0 without a widget. (A WId, which is a quintptr; this header
    // does without the GUI module.)
    virtual quintptr GetWindowId() { return 0; }
    // The coordinate read-out for 1, null for every other value.
    virtual QLabel* GetLabel(int /*which*/) { return nullptr; }
    // Shows the bar's model and sheet buttons (true) or hides them while the
    // drawing's layout tabs stand in their place (false). A bar without them
    // ignores it.
    virtual void ShowModelSheetButtons(bool /*show*/) {}
    // Shows (a drawing is open) or hides the drafting buttons and the
    // read-out. The default has none.
    virtual void EnableButtons(bool /*enable*/) {}
    // Shows the point in the coordinate read-out, formatted by the active
    // drawing's units; relative to the point (secondPoint - point) when
    // COORDS is 2, relativeAllowed is true and a second point is given.
    virtual void SetCoordinates(const OdGePoint3d& /*point*/, bool /*relativeAllowed*/,
                                const OdGePoint3d* /*secondPoint*/) {}
    // Refreshes the buttons and labels from the document when it is the
    // active one.
    virtual void UpdateFromDocument(CKrDocument* /*document*/) {}
    // After a change of a system variable of the database (null: of the
    // host): the status text shows MODEMACRO anew. A bar without it ignores
    // it.
    virtual void RefreshAfterSysVarChange(OdDbDatabase* /*database*/) {}
    // The MODEL toggle names the space the drawing works in: "SHEET" when
    // paperActive, else "MODEL". A bar without it ignores it.
    virtual void SetMODELState(bool /*paperActive*/) {}
};

// How the main window shows the drawings: in its MDI area, or (top-level
// mode) each in a window of its own.
class CKrDocumentWindowManager
{
public:
    virtual ~CKrDocumentWindowManager() = default;
    virtual bool IsTopLevelMode() const = 0;
    // The drawings' own windows while in top-level mode.
    virtual QList<QWidget*> GetTopLevelWindows() const = 0;
    // The MDI area that holds the drawing windows; null in top-level mode.
    virtual QMdiArea* GetWorkspaceArea() const { return nullptr; }
    // Puts a drawing window into its frame (an MDI sub-window or a window
    // of its own) and places it; answers the frame.
    virtual QWidget* AddDocumentWindow(QWidget* /*window*/) { return nullptr; }
    virtual void RemoveDocumentWindow(QWidget* /*window*/) {}
    virtual void ActivateDocumentWindow(QWidget* /*window*/) {}
    // The frame activated last (top-level) or the active sub-window.
    virtual QWidget* GetActiveFrame() const { return nullptr; }
    // The number of the document after (forward) or before the active one,
    // wrapping around.
    virtual int NextDocumentId(bool /*forward*/) const { return 0; }
    // The last frame's place from / to the current profile's settings
    // (top-level mode only).
    virtual void LoadWindowSettings() {}
    virtual void SaveWindowSettings() {}
    virtual void ResetCascadeOffset() {}
    // The clean-screen mode and the border space of an embedding container
    // suspend the drawing tabs of the MDI area.
    virtual void SetFullScreen(bool /*on*/) {}
    // The drawing tab control above the MDI area while FILETABSTATE shows
    // the drawing tabs; null otherwise (top-level mode, tabs off, or the
    // control suspended by the clean screen or an embedding container).
    virtual QWidget* GetDrawingTabControl() const { return nullptr; }
};

// Makes the drawing windows' manager of a main window: the documents
// register the maker, the main window calls it while it is built (the
// manager then is a child of the window). Null without a maker.
using CKrDocumentWindowManagerMaker = CKrDocumentWindowManager* (*)(QMainWindow* mainWindow, bool topLevelMode);
void SetKrDocumentWindowManagerMaker(CKrDocumentWindowManagerMaker maker);
CKrDocumentWindowManager* CreateKrDocumentWindowManager(QMainWindow* mainWindow, bool topLevelMode);

class CKrMainFrame
{
public:
    // Sent (synchronously) to the main window to open the drawings that
    // second instances handed over.
    static constexpr int kOpenHandedOverEvent = 1517;

    virtual ~CKrMainFrame() = default;

    // The main window itself (a QMainWindow).
    virtual QWidget* GetWidget() = 0;
    // The window's status bar as the kernel sees it; null without one.
    virtual CKrStatusBar* GetStatusBar() = 0;
    // Repaints the status bar at once, for callers that keep the event loop
    // from running (GetStatusBarWidget()->repaint()); nothing without one.
    virtual void RepaintStatusBar() {}
    virtual QMdiArea* GetMdiArea() const = 0;
    // The widget of the document area, whose width the drawing tabs take;
    // null: the MDI area is (callers fall back to GetMdiArea).
    virtual QWidget* GetDocumentAreaWidget() const { return nullptr; }
    // The command window and the dock that holds it.
    virtual CKrCommandWindow* GetCommandWindow() const = 0;
    virtual QDockWidget* GetCommandWindowDock() const = 0;
    // The command window's input line has the keyboard focus.
    virtual bool IsCommandLineFocused() const { return false; }
    // The plain text of the line that the command window shows last for the
    // active document (its prompt, what was typed and what was printed after
    // it); empty on a fresh line or without a command window.
    virtual CKrString GetCommandWindowLineText() const { return CKrString(); }
    // The second (floating) command window exists and has the keyboard focus.
    virtual bool IsSecondCommandWindowFocused() const { return false; }
    virtual void SetUIReady() = 0;
    virtual bool IsUIReady() const = 0;
    virtual void SetBusy(bool busy) = 0;
    virtual bool IsBusy() const = 0;
    // Drawings named by hand-over messages, waiting to be opened.
    virtual const QStringList& GetDrawingsToOpen() const = 0;
    // Takes the command line a second instance handed over; result tells
    // whether it was taken.
    virtual void HandleMessage(const QString& message, bool& result) = 0;
    // Sets the status bar's toggle button of that object name ("SNAP",
    // "GRID", "ORTHO", "POLAR", "ESNAP", "ETRACK", "QINPUT", "LWT",
    // "Dynamic CCS") checked or not, with its signals blocked; nothing
    // without the button, while the bar is suspended or while the window
    // is torn down.
    virtual void SetStatusBarToggle(const QString& name, bool checked) = 0;
    virtual bool IsStatusBarToggleChecked(const QString& name) const = 0;
    // The command window takes the display preferences (text font and size,
    // text window colours) again; nothing without a command window.
    virtual void ApplyCommandWindowDisplaySettings() {}
    // The Options toolbar shows the options of the prompt now waiting.
    virtual void UpdateOptionsToolbar() {}
    // What a click on a toggle does: runs the status bar's slot of the
    // button of that object name ("SNAP", "GRID", "ORTHO", "POLAR",
    // "ESNAP", "3DESNAP", "ETRACK", "QINPUT", "CYCLINGSELECTION", "LWT",
    // "Dynamic CCS", "DBBSHOW", "ANNOMONITOR") with the wanted state; the
    // slot writes the variable. Nothing without a status bar.
    virtual void SwitchDrawingAid(const QString& name, bool on) = 0;
    // The main window's title (the title of message boxes about it).
    virtual QString GetWindowTitle() const { return QString(); }
    // The title becomes the product name of the host application services
    // followed directly by the suffix (SetWindowTitle).
    virtual void SetTitleSuffix(const QString& suffix);
    // The main window shows the title as its window title.
    virtual void SetWindowTitle(const QString& /*title*/) {}

    // The registry of live classic toolbars and the tool matrix, null while
    // the window has none.
    virtual CKrToolBars* GetToolBars() const { return nullptr; }
    virtual CKrMatrixToolbar* GetMatrixToolbar() const { return nullptr; }
    // The properties window, null without one.
    virtual QWidget* GetPropertiesWindow() const { return nullptr; }
    // True while the clean-screen toggle is being carried out.
    virtual bool IsProcessingFullScreen() const { return false; }
    // The placement of the drawings' windows, null without one.
    virtual CKrDocumentWindowManager* GetDocumentWindowManager() const { return nullptr; }

    // A named dock of the window: the dock of that name (any letter case)
    // takes the content, title, allowed areas, icon and description given;
    // else, with content, a new dock is made in the area and placed by the
    // document layout's record of it (without one it is shown as `visible`
    // says). A negative limit is none; an initial size of -1 is the
    // minimum. Answers the dock's widget, null without content and dock.
    virtual QWidget* CreateDockWidget(QWidget* /*content*/, Qt::DockWidgetArea /*area*/,
                                      Qt::DockWidgetAreas /*allowedAreas*/, const CKrString& /*title*/,
                                      const CKrString& /*name*/, int /*minimumWidth*/, int /*minimumHeight*/,
                                      int /*maximumWidth*/, int /*maximumHeight*/, int /*initialWidth*/,
                                      int /*initialHeight*/, bool /*visible*/, bool /*defaultVisible*/,
                                      bool /*persistent*/, const CKrString& /*iconFile*/,
                                      const CKrString& /*description*/)
    {
        return nullptr;
    }
    // Takes the dock out of the window, its content out of the dock; neither
    // is deleted. False for a widget that is no dock of the window.
    virtual bool RemoveDockWidget(QWidget* /*dock*/) { return false; }

    // The classic menu bar widget (in both modes); null without one.
    virtual QWidget* GetMenuBar() const { return nullptr; }
    // Native window ids (a WId, which is a quintptr; asking makes the widget
    // native): the main window's, the command line's and the command
    // history pane's; 0 without the widget.
    virtual quintptr GetWindowHandle() { return 0; }
    virtual quintptr GetCommandLineHandle() { return 0; }
    virtual quintptr GetCommandHistoryHandle() { return 0; }
    // The native window id of the drawings' MDI workspace; 0 when the window
    // has none (the top-level-windows mode).
    virtual quintptr GetWorkspaceHandle() { return 0; }
    // The command window's input line; null without a command window.
    virtual QWidget* GetCommandLine() const { return nullptr; }
    // The text typed in the command line now; empty without one.
    virtual CKrString GetCommandLineText() const { return CKrString(); }
    // Posts (queues) one key press carrying the text to the command line.
    virtual void PostTextToCommandLine(const CKrString& /*text*/) {}
    // Shows and raises the properties dock (the command line keeps the
    // keyboard focus), or hides it.
    virtual void ShowPropertiesWindow(bool /*show*/) {}
    // Shows the command dock, or closes it through its close handling
    // (which may ask first).
    virtual void ShowCommandWindow(bool /*show*/) {}
    // Shows and raises the tool matrix's dock, or hides it; nothing without
    // a matrix.
    virtual void ShowToolMatrix(bool /*show*/) {}
    // Clears the command window's history pane.
    virtual void ClearCommandHistory() {}
    // Shows or hides the second (floating) command window.
    virtual void ShowSecondCommandWindow(bool /*show*/) {}
    // The scroll bars of the active drawing's window; null without one.
    virtual QWidget* GetHorizontalScrollBar() const { return nullptr; }
    virtual QWidget* GetVerticalScrollBar() const { return nullptr; }

    // The command window's state: 5100 with the record filled; -5001, the
    // record untouched, without a command window.
    virtual int GetCommandWindowState(KrCommandWindowState& /*state*/) const { return -5001; }
    // A named dock around a UI object's handle (CreateDockWidget with the
    // handle as content; a handle that is no widget counts as none). Null
    // for a null object; else a new dock object, owned by the caller, whose
    // handle is the dock's widget (null when no dock was made).
    virtual CKrUIDockWidget* CreateUIDockWidget(CKrUIObject* /*object*/, Qt::DockWidgetArea /*area*/,
                                                Qt::DockWidgetAreas /*allowedAreas*/, const CKrString& /*title*/,
                                                const CKrString& /*name*/, int /*minimumWidth*/,
                                                int /*minimumHeight*/, int /*maximumWidth*/, int /*maximumHeight*/,
                                                int /*initialWidth*/, int /*initialHeight*/, bool /*visible*/,
                                                bool /*defaultVisible*/, bool /*persistent*/,
                                                const CKrString& /*iconFile*/, const CKrString& /*description*/)
    {
        return nullptr;
    }
    // RemoveDockWidget on the object's handle.
    virtual void RemoveUIDockWidget(CKrUIObject* /*object*/) {}
    // Sets or clears what IsProcessingFullScreen answers: the clean-screen
    // switch sets it, and its timer clears it again through the window's
    // slot "EndProcessingFullScreen()". A frame without the flag ignores it.
    virtual void SetProcessingFullScreen(bool /*processing*/) {}
    // Fits the ribbon's quick access bar to the window's new size; a frame
    // without a ribbon ignores it.
    virtual void UpdateQuickAccessBarGeometry(const QSize& /*newSize*/) {}
};

// The status bar of the application's main window; null without one.
CKrStatusBar* GetMainFrameStatusBar();
