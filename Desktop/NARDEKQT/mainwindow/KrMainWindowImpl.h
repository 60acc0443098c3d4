#pragma once
// The main window: it registers itself with the application object, takes
// command lines handed over by second instances and opens their drawings.
#include "KrMainFrame.h"
#include <QMainWindow>

class CKrMainWindowImpl : public QMainWindow, public CKrMainFrame
{
    Q_OBJECT
public:
    explicit CKrMainWindowImpl(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CKrMainWindowImpl() override;

    QWidget* GetWidget() override { return this; }
    CKrStatusBar* GetStatusBar() override;
    QMdiArea* GetMdiArea() const override { return m_mdiArea; }
    // The window is ready: the drawing frames' last place comes back.
    void SetUIReady() override;
    bool IsUIReady() const override { return m_uiReady; }
    void SetBusy(bool busy) override { m_busy = busy; }
    bool IsBusy() const override { return m_busy; }
    const QStringList& GetDrawingsToOpen() const override { return m_drawingsToOpen; }
    CKrCommandWindow* GetCommandWindow() const override { return m_commandWindow; }
    QDockWidget* GetCommandWindowDock() const override { return m_commandDock; }
    // The command window takes the display preferences again.
    void ApplyCommandWindowDisplaySettings() override;
    void HandleMessage(const QString& message, bool& result) override { handleMessage(message, result); }
    void SetStatusBarToggle(const QString& name, bool checked) override;
    bool IsStatusBarToggleChecked(const QString& name) const override;
    // Without the variable the button goes back.
    void SwitchDrawingAid(const QString& name, bool on) override;
    QString GetWindowTitle() const override { return windowTitle(); }
    CKrDocumentWindowManager* GetDocumentWindowManager() const override { return m_windowManager; }

public slots:
    void handleMessage(const QString& message, bool& result);
    // A drawing window became the active one of the area or of the frames:
    // its document becomes the active document.
    void OnActiveDocumentChanged(QWidget* window);

signals:
    void needToShow();

protected:
    bool event(QEvent* event) override;

private:
    void OpenHandedOverDrawings();
    // The system preference TopLevelMode of the current profile (off
    // without one); read once, when the window is built.
    static bool TopLevelModePreference();

    QMdiArea* m_mdiArea = nullptr;
    CKrDocumentWindowManager* m_windowManager = nullptr; // a child of the window
    QDockWidget* m_commandDock = nullptr;
    CKrCommandWindow* m_commandWindow = nullptr;
    bool m_tearingDown = false;
    QStringList m_drawingsToOpen;
    bool m_uiReady = false;
    bool m_busy = false;
};
