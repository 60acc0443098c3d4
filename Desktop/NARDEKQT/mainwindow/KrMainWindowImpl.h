#pragma once
// The main window: it registers itself with the application object, takes
// command lines handed over by second instances and opens their drawings.
#include "KrString.h"
#include <QMainWindow>
#include <QStringList>

class QDockWidget;
class QMdiArea;
class CKrCommandWindow;
class CKrStatusBar;

// The frame face of the main window that the kernel and the services use.
class CKrMainFrame
{
public:
    virtual ~CKrMainFrame() = default;
    virtual QWidget* GetWidget() = 0;
    // The window's status bar as the kernel sees it; null without one.
    virtual CKrStatusBar* GetStatusBar() = 0;
};

class CKrMainWindowImpl : public QMainWindow, public CKrMainFrame
{
    Q_OBJECT
public:
    static constexpr int kOpenHandedOverEvent = 1517;

    explicit CKrMainWindowImpl(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CKrMainWindowImpl() override;

    QWidget* GetWidget() override { return this; }
    CKrStatusBar* GetStatusBar() override;
    CKrMainFrame* GetMainFrame() { return this; }
    QMdiArea* GetMdiArea() const { return m_mdiArea; }
    void SetUIReady() { m_uiReady = true; }
    bool IsUIReady() const { return m_uiReady; }
    void SetBusy(bool busy) { m_busy = busy; }
    bool IsBusy() const { return m_busy; }
    const QStringList& GetDrawingsToOpen() const { return m_drawingsToOpen; }
    // The command window and the dock that holds it.
    CKrCommandWindow* GetCommandWindow() const { return m_commandWindow; }
    QDockWidget* GetCommandWindowDock() const { return m_commandDock; }
    // Sets the status bar's toggle button of that object name ("ESNAP",
    // "ORTHO", "POLAR", "ETRACK", "QINPUT") checked or not, with its
    // signals blocked; nothing without the button or while the window is
    // torn down.
    void SetStatusBarToggle(const QString& name, bool checked);
    bool IsStatusBarToggleChecked(const QString& name) const;
    // What a click on a toggle does: sets the aid's system variable as a
    // transparent command of the active document. Without the variable
    // the button goes back.
    void SwitchDrawingAid(const QString& name, bool on);

public slots:
    void handleMessage(const QString& message, bool& result);

signals:
    void needToShow();

protected:
    bool event(QEvent* event) override;

private:
    void OpenHandedOverDrawings();

    QMdiArea* m_mdiArea = nullptr;
    QDockWidget* m_commandDock = nullptr;
    CKrCommandWindow* m_commandWindow = nullptr;
    bool m_tearingDown = false;
    QStringList m_drawingsToOpen;
    bool m_uiReady = false;
    bool m_busy = false;
};
