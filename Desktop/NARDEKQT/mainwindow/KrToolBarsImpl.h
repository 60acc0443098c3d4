#pragma once
// The main window's registry of classic toolbars: one live toolbar per
// toolbar item of the customization model, shown, hidden, placed and
// recorded into the layout records by the item.
#include "KrToolBars.h"
#include <QAbstractButton>
#include <QPointer>
#include <QToolBar>
#include <functional>
#include <vector>

class CKrMainWindowLayout;
class CKrToolBarImpl;
class CKrToolBarsImpl;
class CKrUIItemDefinition;
class CKrUIToolbarItemCollection;
class QAction;
class QMainWindow;

// A toolbar action names its command definition by a typed pointer in its
// data, never by a bare integer.
Q_DECLARE_METATYPE(CKrUIItemDefinition*)

// The small close button at the end of a floating toolbar: as high as the
// toolbar's icons and half as wide; only its top square (side: the width)
// takes presses and clicks.
class CKrCloseButton : public QAbstractButton
{
    Q_OBJECT
public:
    CKrCloseButton(int iconHeight, QWidget* parent);
    QSize sizeHint() const override { return {m_width, m_height}; }
    // The square that reacts, from (0, 0).
    QRect ActiveSquare() const { return {0, 0, m_width, m_width}; }

protected:
    bool hitButton(const QPoint& pos) const override { return ActiveSquare().contains(pos); }
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_width;
    int m_height;
};

// The widget of a classic toolbar in the main window: it lives while the
// toolbar is shown, keeps the toolbar locks, shows its close button while it
// floats and hands typed keys to the command line.
class CKrToolBarWidget : public QToolBar
{
    Q_OBJECT
public:
    // Without owner (a toolbar of its own) the close button hides nothing.
    explicit CKrToolBarWidget(QWidget* window, CKrToolBarImpl* owner = nullptr);

    CKrToolBarImpl* GetOwner() const { return m_owner; }
    CKrCloseButton* GetCloseButton() const { return m_closeButton; }
    // The toolbar's entry that holds the close button, or null.
    QAction* CloseButtonAction() const;
    // Shows the toolbar when a show was refused while the window's
    // interface was not ready (and no hide came since).
    void ShowIfWaiting();
    // Lets go of a native window it has as a child of the main window, so
    // that floating makes a fresh top-level one where it is put.
    void DropChildWindow();
    // Whether a drag at the global point is over the shown tool matrix
    // (never while LOCKUI locks docked toolbars); off it, the matrix's drop
    // mark goes.
    bool IsOverToolMatrix(const QPoint& globalPos) const;
    // The allowed areas kept while a drag is over the tool matrix; -1 while
    // none are kept.
    int SavedAllowedAreas() const { return m_savedAllowedAreas; }

public slots:
    // Showing waits until the main window has its user interface ready.
    void setVisible(bool visible) override;
    void OnMovableChanged(bool movable);
    void OnOrientationChanged(Qt::Orientation orientation);
    void OnIconSizeChanged(const QSize& size);
    void OnTopLevelChanged(bool topLevel);
    // A choice from a button's menu becomes the button's default action.
    void ChangeDefaultAction(QAction* action);
    void OnCloseButtonClicked(bool checked);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CKrToolBarImpl* m_owner;
    CKrCloseButton* m_closeButton;
    bool m_showWaiting = false;
    int m_savedAllowedAreas = -1;
};

// A live classic toolbar: made for one toolbar item, registered with the
// registry from its construction to its destruction.
class CKrToolBarImpl : public QObject, public CKrToolBar
{
    Q_OBJECT
public:
    // CreateWidget's flags.
    enum
    {
        kKeepHidden = 4,    // build and place, but do not show
        kKeepFloatPoint = 8 // a floating toolbar stays where it is
    };

    CKrToolBarImpl(CKrToolBarsImpl& registry, CKrUIToolbarItem* item);
    ~CKrToolBarImpl() override;

    CKrUIToolbarItem* GetItem() const override { return m_item; }
    // Builds the widget anew and places it as the current layout record
    // (else the item) says: floating at the saved point when that lies on a
    // screen, else docked at the saved row and column of the saved area.
    void CreateWidget(int flags);
    void DestroyWidget(bool flag) override;
    bool HasWidget() const override { return !m_widget.isNull(); }
    void SetMovable(bool movable) override;
    void SetDisabled(bool disabled);
    void SetToggleChecked(bool checked) override;
    // The widget exists and is shown.
    bool IsVisible() const;
    // The widget's area in the main window; 0 without widget.
    int GetToolBarArea() const;
    int GetArea() const override { return GetToolBarArea(); }
    bool IsFloating() const override;
    // LOCKUI: bit 1 locks docked toolbars, bit 4 floating ones.
    void ApplyLock();
    void UpdateIconSize();
    // 0 float at (x, y); 1 left, 2 right, 3 top, 4 bottom; 5 into the tool
    // matrix. A toolbar in the matrix comes out first, unless its row is
    // missing or hidden (then nothing happens).
    void DockAt(int code, int x = 0, int y = 0) override;
    // The user drags the toolbar's row out of the tool matrix: the toolbar
    // leaves the matrix, floats at the point as a window of its own and
    // Qt's own toolbar drag goes on from there. True, doing nothing, for a
    // toolbar that may not move; false without main window or matrix.
    bool TearOffFromToolMatrix(const QPoint& globalPos);
    CKrToolBarWidget* GetWidget() const override { return m_widget.data(); }
    // The checkable entry that shows the toolbar.
    QAction* GetToggleAction() const { return m_toggle; }
    CKrToolBarsImpl& GetRegistry() const { return m_registry; }

public slots:
    // The user's toggle: the item's default follows, and the registry shows
    // or hides the toolbar.
    void OnToolBarToggled(bool checked);

private:
    // The saved place: the layout record of the item, else the item's own.
    ToolBarData SavedPlace() const;
    void PlaceDocked(QMainWindow* window, const ToolBarData& place);

    CKrToolBarsImpl& m_registry;
    CKrUIToolbarItem* m_item;
    QPointer<CKrToolBarWidget> m_widget;
    QAction* m_toggle;
};

class CKrToolBarsImpl : public CKrToolBars
{
public:
    // The toolbars go into that window (null: none is shown).
    explicit CKrToolBarsImpl(QMainWindow* window);
    // Deletes every registered toolbar.
    ~CKrToolBarsImpl() override;
    CKrToolBarsImpl(const CKrToolBarsImpl&) = delete;
    CKrToolBarsImpl& operator=(const CKrToolBarsImpl&) = delete;

    CKrToolBar* FindToolBar(const CKrString& objectName) const override { return Find(objectName); }
    CKrToolBar* CreateToolBar(CKrUIToolbarItem* item) override { return item ? Obtain(item) : nullptr; }
    CKrToolBarImpl* Find(const CKrString& objectName) const;
    // The live toolbar made for the item, else the one of its object name
    // (an empty name matches none).
    CKrToolBarImpl* FindByItem(const CKrUIToolbarItem* item) const;
    bool IsToolBarVisible(const CKrUIToolbarItem* item) const override;
    void SetToolBarVisible(CKrUIToolbarItem* item, bool visible) override { SetToolBarVisible(item, visible, 0); }
    void SetToolBarVisible(CKrUIToolbarItem* item, bool visible, int flags);
    // Every item of the collection, in order.
    void ShowToolBars(CKrUIToolbarItemCollection* items, bool visible);
    // Records that one toolbar's place into the document layout; nothing
    // for an item without a live toolbar.
    void RecordToolBarPosition(CKrUIToolbarItem* item);
    // The window was maximized, left full screen or came back: every shown
    // classic toolbar of the current workspace records its place and is
    // built again there, so that it takes its place in the new frame.
    void ReplaceWorkspaceToolBars();
    void RemoveToolBar(CKrToolBar* toolBar) override;
    void RemoveToolBar(CKrUIToolbarItem* item);
    QList<QToolBar*> GetToolBarWidgets() const override;
    void SaveToolBarsToLayout(bool updateWorkspace) override;
    void ApplyLayoutToolBars(int kind, int mode) override;
    void RecordToolBarLayout(int kind, int source, bool reset) override;
    // The whole form: from the workspace's toolbar definitions or from the
    // live toolbars (limited to one widget / one toolbar when given).
    void RecordToolBarLayout(bool fromWorkspace, int kind, bool reset, const QToolBar* onlyWidget,
                             bool updateWorkspace, const CKrToolBarImpl* toolBar);
    bool GetToolBarState(const CKrString& name, ToolBarData& record) const override;

    void Register(CKrToolBarImpl* toolBar);
    void Unregister(CKrToolBarImpl* toolBar);
    const std::vector<CKrToolBarImpl*>& GetRegistered() const { return m_toolBars; }
    QMainWindow* GetWindow() const { return m_window; }

    // Where the layout records come from; by default the UI manager's.
    using LayoutSource = std::function<CKrMainWindowLayout*(int kind)>;
    void SetLayoutSource(LayoutSource source) { m_layoutSource = std::move(source); }
    CKrMainWindowLayout* Layout(int kind) const;
    // The tool matrix; by default the main frame's.
    void SetMatrix(CKrMatrixToolbar* matrix) { m_matrix = matrix; }
    CKrMatrixToolbar* Matrix() const;
    // LOCKUI changed: every live toolbar applies it.
    void ApplyLock() override;
    void SetToolBarsVisible(const QList<CKrToolBar*>& toolBars, bool visible, int flags) override;
    // The window's interface became ready: the toolbars asked to show before
    // show now.
    void ShowWaitingToolBars();

private:
    CKrToolBarImpl* Obtain(CKrUIToolbarItem* item);
    void SetToolBarsVisible(const std::vector<CKrToolBarImpl*>& toolBars, bool visible, int flags, int kind);
    // Documents as top-level windows: a toolbar shown without a record
    // floats (the four palette-like ones) or joins the tool matrix.
    void ApplyTopLevelRule(CKrToolBarImpl* toolBar, int kind);
    void ShowOrHide(CKrToolBarImpl* toolBar, bool visible, int flags);

    QPointer<QMainWindow> m_window;
    std::vector<CKrToolBarImpl*> m_toolBars;
    LayoutSource m_layoutSource;
    CKrMatrixToolbar* m_matrix = nullptr;
};
