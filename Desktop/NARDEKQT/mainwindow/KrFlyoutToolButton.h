#pragma once
// A toolbar button standing for another toolbar of the customization: it
// shows one of that toolbar's commands, and a press pops the toolbar up
// beside it. The command picked there runs and, unless the toolbar shows
// its own icon, becomes the button's command until another is picked, also
// across a hide and show of the toolbar that holds the button (which makes
// the button anew).
#include "KrString.h"
#include <QBasicTimer>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

class CKrUIToolbarItem;
class CKrFlyoutToolBar;

class CKrFlyoutToolButton : public QToolButton
{
    Q_OBJECT
public:
    // For a flyout item; GetFlyoutToolBar() is null (and the caller drops
    // the button) when the item's target toolbar is missing or obsolete.
    CKrFlyoutToolButton(CKrUIToolbarItem* item, QWidget* parent);
    ~CKrFlyoutToolButton() override;

    CKrFlyoutToolBar* GetFlyoutToolBar() const { return m_flyoutToolBar; }
    const CKrString& GetTargetReference() const { return m_targetReference; }
    bool UsesToolbarIcon() const { return m_usesToolbarIcon; }
    // The reference is this button's or that of a flyout enclosing it.
    bool IsInFlyoutChain(const CKrString& reference) const;

    // The toolbar a flyout reference names: "group.toolbar" in that group
    // first (alias, then UID), then the whole reference in the item's own
    // group and in every group. Null when none.
    static CKrUIToolbarItem* FindTargetToolbar(const CKrString& reference, CKrUIToolbarItem* item);

public slots:
    void showMenu();
    void hideMenu();
    void showFlyout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // The button with a mark in its lower right corner: a flyout.
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyDefaultActionRule(QAction* candidate, bool targetHasDefinition);
    // Remembers the picked entry for the buttons made later for the same item.
    void RememberChoice(QAction* action);

    // The flyout item's UID and its target: the key of the remembered pick.
    QString m_choiceKey;

    CKrString m_targetReference;
    CKrFlyoutToolBar* m_flyoutToolBar = nullptr;
    QBasicTimer m_popupTimer;
    bool m_usesToolbarIcon = false;
};

// The popup of a flyout button.
class CKrFlyoutToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit CKrFlyoutToolBar(QWidget* parent);

    QObject* HoveredWidget() const { return m_hoveredWidget; }
    QAction* ChosenAction() const { return m_chosenAction; }
    void SetChosenAction(QAction* action) { m_chosenAction = action; }
    void ClearChoice()
    {
        m_hoveredWidget = nullptr;
        m_chosenAction = nullptr;
    }

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QObject> m_hoveredWidget;
    QPointer<QAction> m_chosenAction;
};
