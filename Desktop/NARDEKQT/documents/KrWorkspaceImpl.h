#pragma once
// The workspace area: the MDI area that holds the drawing windows in MDI
// mode. Above the sub-windows it keeps room for the drawing tab control
// while FILETABSTATE is on (and neither the clean-screen mode nor the
// border space of an embedding container suspends it); it switches
// documents with Ctrl+Tab, closes the active one with Ctrl+F4, and turns a
// click on a disabled drawing sub-window into an activation of its
// document.
#include "KrDebugSettings.h"
#include "KrDrawingTabCtrl.h"
#include "KrEditor.h"
#include "OdRxObject.h"
#include <QMargins>
#include <QMdiArea>

class QMdiSubWindow;

class CKrWorkspaceImpl : public QMdiArea, public OdStaticRxObject<CKrEditorReactor>, public CKrDebugSettings::IReactor
{
    Q_OBJECT
public:
    explicit CKrWorkspaceImpl(QWidget* parent);
    ~CKrWorkspaceImpl() override;

    QMdiSubWindow* AddSubWindow(QWidget* widget);
    void RemoveSubWindow(QWidget* widget);
    // Sends the screen-change event (216) to the widget and, parents before
    // children, to all its descendant widgets.
    static void SendScreenChangeEvent(QWidget* widget);
    bool ShowStartPage();
    Q_INVOKABLE void ApplyFileTabState();
    void SetInPlaceBorderSpace(const QMargins& margins);
    void SetFullScreen(bool on);
    void ShowDrawingTabCtrl();
    void DestroyDrawingTabCtrl();
    void FitDrawingTabCtrl();
    void UpdateViewportMargins(int showTabs);
    // The tab control while FILETABSTATE is on; else null.
    CKrDrawingTabCtrl* GetDrawingTabCtrl() const;
    QWidget* GetStartPageWindow() const { return m_startPage; }
    QMargins GetViewportMargins() const { return viewportMargins(); }
    // The main window's dock widget whose object name is the id, ignoring
    // case; logs and answers null when there is none.
    static QObject* FindDockWidget(const CKrString& id);

    // CKrEditorReactor
    void sysVarChanged(OdDbDatabase* database, const OdString& name) override;
    // CKrDebugSettings::IReactor
    void OnDebugSettingChanged(const CKrString& key, bool value) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddStartPageWindow();
    bool HandleSubWindowEvent(QMdiSubWindow* window, QEvent* event);

    CKrDrawingTabCtrl* m_tabCtrl = nullptr;
    QWidget* m_startPage = nullptr;
    int m_tabCtrlMinimumWidth = 0;
    bool m_fullScreen = false;
    bool m_tabsWanted = false;
    bool m_inPlace = false;
    // The sub-window that went was maximized and none took its place yet:
    // the next one activated is shown maximized.
    bool m_maximizeNext = false;
    OdEditorPtr m_editor; // the editor this area was added to
};
