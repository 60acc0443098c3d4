#pragma once
// The options of the prompt the running command waits on, as a row of
// buttons with a help button. Docked (attached to the "OptionToolBar" dock)
// it says "No command options available" while the prompt has none;
// floating in its own window, the window shows only while there are
// options.
#include <QWidget>
#include <functional>

class CKrDockWidgetImpl;
class QAction;
class QDockWidget;
class QLabel;
class QToolBar;

class CKrOptionToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit CKrOptionToolBar(QWidget* parent = nullptr);

    // Docked form: the widget goes into the dock and follows its moves.
    void AttachToDock(CKrDockWidgetImpl* dock);
    void AttachToDock(QDockWidget* dock);
    // Rebuilds the buttons from the current prompt.
    void UpdateOptions();

    // Where the keyword actions come from; empty: from the UI manager.
    using KeywordSource = std::function<QList<QAction*>(QObject* parent)>;
    static void SetKeywordSource(KeywordSource source);

    QLabel* Label() const { return m_label; }
    QAction* HelpAction() const { return m_helpAction; }
    QToolBar* OuterBar() const { return m_outerBar; }
    QToolBar* KeywordBar() const { return m_keywordBar; }
    int ContentHeight() const { return m_contentHeight; }
    bool IsDetached() const { return m_detached; }

public slots:
    void OnTopLevelChanged(bool floating);
    void OnLocationChanged(Qt::DockWidgetArea area);
    void OnHelpClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<QAction*> FetchKeywordActions();
    // The dock holding the widget (docked form), else null.
    QDockWidget* Dock() const;
    // The help button's width on the outer bar.
    int HelpButtonWidth() const;
    // Deletes the keyword actions the bar holds now, after emptying it.
    void DropKeywordActions();

    QLabel* m_label = nullptr;
    QAction* m_helpAction = nullptr;
    QToolBar* m_outerBar = nullptr;
    QToolBar* m_keywordBar = nullptr;
    int m_dockMinimumHeight = 30;
    int m_floatingMaximumHeight = 50;
    int m_contentHeight = 0;
    int m_labelMargin = 10;
    bool m_detached = true;
};
