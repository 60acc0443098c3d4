#pragma once
// Where drawing windows live. In MDI mode every drawing window is a
// sub-window of the one workspace area, which the manager makes the main
// window's central widget; in top-level mode each gets a frame of its own
// (a QMainWindow child of the main window), whose order of activation the
// manager keeps and whose last place it remembers in the current
// profile's settings (group "window"). New windows are placed by the
// cascade rule. The main window makes one manager while it is built.
#include "KrMainFrame.h"
#include <QList>
#include <QObject>

class CKrWorkspaceImpl;
class QMainWindow;
class QMdiSubWindow;

class CKrDocumentWindowManagerImpl : public QObject, public CKrDocumentWindowManager
{
    Q_OBJECT
public:
    CKrDocumentWindowManagerImpl(QMainWindow* mainWindow, bool topLevelMode);
    ~CKrDocumentWindowManagerImpl() override;

    // The maker the documents register with the kernel.
    static CKrDocumentWindowManager* Create(QMainWindow* mainWindow, bool topLevelMode);

    CKrWorkspaceImpl* GetWorkspace() const { return m_workspace; }

    // CKrDocumentWindowManager
    bool IsTopLevelMode() const override { return m_topLevelMode; }
    QList<QWidget*> GetTopLevelWindows() const override;
    QMdiArea* GetWorkspaceArea() const override;
    QWidget* AddDocumentWindow(QWidget* window) override;
    void RemoveDocumentWindow(QWidget* window) override;
    void ActivateDocumentWindow(QWidget* window) override;
    QWidget* GetActiveFrame() const override;
    int NextDocumentId(bool forward) const override;
    void LoadWindowSettings() override;
    void SaveWindowSettings() override;
    void ResetCascadeOffset() override { m_cascadeX = m_cascadeY = 0; }
    void SetFullScreen(bool on) override;
    QWidget* GetDrawingTabControl() const override;

    bool IsDocumentFrame(QMainWindow* frame) const { return m_frames.contains(frame); }
    QSize GetLastFrameSize() const { return QSize(m_lastWidth, m_lastHeight); }
    QPoint GetLastFramePosition() const { return QPoint(m_lastX, m_lastY); }

signals:
    void subWindowActivated(QWidget* window);

public slots:
    void OnSubWindowActivated(QMdiSubWindow* window);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QMainWindow* m_mainWindow;
    bool m_topLevelMode;
    CKrWorkspaceImpl* m_workspace = nullptr;
    QList<QMainWindow*> m_frames;
    QList<QMainWindow*> m_history;
    QMainWindow* m_activeFrame = nullptr;
    int m_cascadeX = 0;
    int m_cascadeY = 0;
    int m_lastWidth = -1;
    int m_lastHeight = -1;
    int m_lastX = 0;
    int m_lastY = 0;
};
