#pragma once
// The main window's registry of classic toolbars: one live toolbar per
// toolbar item of the customization model, shown, hidden, placed and
// recorded into the layout records by the item.
#include "KrToolBars.h"
#include <QPointer>
#include <QToolBar>
#include <functional>
#include <vector>

class CKrMainWindowLayout;
class CKrToolBarsImpl;
class CKrUIToolbarItemCollection;
class QAction;
class QMainWindow;

// The widget of a classic toolbar in the main window.
class CKrToolBarWidget : public QToolBar
{
    Q_OBJECT
public:
    using QToolBar::QToolBar;
};

// A live classic toolbar: made for one toolbar item, registered with the
// registry from its construction to its destruction.
class CKrToolBarImpl : public CKrToolBar
{
public:
    CKrToolBarImpl(CKrToolBarsImpl& registry, CKrUIToolbarItem* item);
    ~CKrToolBarImpl() override;
    CKrToolBarImpl(const CKrToolBarImpl&) = delete;
    CKrToolBarImpl& operator=(const CKrToolBarImpl&) = delete;

    CKrUIToolbarItem* GetItem() const override { return m_item; }
    // Builds the widget on first use, places it as the current layout
    // record (else the item) says, and shows it.
    void CreateWidget(int flags);
    void DestroyWidget(bool flag) override;
    bool HasWidget() const override { return !m_widget.isNull(); }
    void SetMovable(bool movable) override;
    void SetToggleChecked(bool checked) override;
    // The widget exists and is shown.
    bool IsVisible() const;
    CKrToolBarWidget* GetWidget() const { return m_widget.data(); }
    // The checkable entry that shows the toolbar.
    QAction* GetToggleAction() const { return m_toggle; }

private:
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
    CKrToolBarImpl* Find(const CKrString& objectName) const;
    bool IsToolBarVisible(const CKrUIToolbarItem* item) const override;
    void SetToolBarVisible(CKrUIToolbarItem* item, bool visible) override { SetToolBarVisible(item, visible, 0); }
    void SetToolBarVisible(CKrUIToolbarItem* item, bool visible, int flags);
    // Every item of the collection, in order.
    void ShowToolBars(CKrUIToolbarItemCollection* items, bool visible);
    // Records that one toolbar's place into the document layout; nothing
    // for an item without a live toolbar.
    void RecordToolBarPosition(CKrUIToolbarItem* item);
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
};
