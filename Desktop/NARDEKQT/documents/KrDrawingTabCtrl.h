#pragma once
// The drawing tab control: the strip above the MDI area that holds the
// drawing tab bar with its own buttons: "New Drawing" right after the last
// tab, two half-width arrows that scroll the tabs and "List All Drawings"
// at the right end, which opens a list of all open drawings. It lays these
// out itself, paints its background, offers a small context menu outside
// the tabs and moves the layout preview popup between the tabs and the
// document list. The workspace area creates and destroys it.
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class CKrDocumentTabBar;
class QWidgetAction;

class CKrQNewButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void enterEvent(QEvent* event) override;
};

class CKrHalfSpinButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void enterEvent(QEvent* event) override;
};

class CKrDocumentList : public QListWidget
{
public:
    using QListWidget::QListWidget;
};

// The menu that hosts the document list: it hands the pointer on to the
// preview popup while the popup lies under it.
class CKrDocumentListMenu : public QMenu
{
public:
    using QMenu::QMenu;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

class CKrDrawingTabCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit CKrDrawingTabCtrl(QWidget* parent);
    ~CKrDrawingTabCtrl() override;

    void UpdateLayout();
    // Activates the next (or previous) drawing tab.
    void ActivateNextTab(bool forward);
    void UpdateIcons();
    bool IsPointerNearPreview() const;

    CKrDocumentTabBar* GetTabBar() const { return m_tabBar; }
    QToolButton* GetNewButton() const { return m_newButton; }
    QToolButton* GetLeftArrow() const { return m_leftArrow; }
    QToolButton* GetRightArrow() const { return m_rightArrow; }
    QToolButton* GetListButton() const { return m_listButton; }
    CKrDocumentList* GetDocumentList() const { return m_documentList.data(); }
    CKrDocumentListMenu* GetListMenu() const { return m_listMenu; }
    QMenu* GetSmallContextMenu() const { return m_smallMenu; }
    bool IsListShown() const { return m_listShown; }

public slots:
    void ShowDocumentList();
    void OnNewDocumentTab();
    void contextMenuEvent(QContextMenuEvent* event) override;
    void displaySmallContextMenu();
    QAction* CreateAction(const QIcon& icon, const QString& sText, const char* sResiver);
    QAction* CreateAction(const QString& sText, const char* sResiver);
    void OnExpansionMenuHovered(QListWidgetItem* itemUnderCursor);
    void OnExpansionMenuTriggered(QListWidgetItem* itemUnderCursor);
    void OnExpansionBtnMenuLeave();
    void OnSpin1();
    void OnSpin2();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int BarHeight() const;
    int ButtonHeight() const;
    QToolButton* ScrollButton(int which) const;

    CKrDocumentTabBar* m_tabBar = nullptr;
    CKrQNewButton* m_newButton = nullptr;
    CKrHalfSpinButton* m_leftArrow = nullptr;
    CKrHalfSpinButton* m_rightArrow = nullptr;
    QToolButton* m_listButton = nullptr;
    QPointer<CKrDocumentList> m_documentList; // the list action deletes it
    CKrDocumentListMenu* m_listMenu = nullptr;
    QPointer<QWidgetAction> m_listAction;
    bool m_listShown = false;
    QMenu* m_smallMenu = nullptr;
};
