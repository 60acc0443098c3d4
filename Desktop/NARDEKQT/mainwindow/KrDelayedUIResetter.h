#pragma once
// The reset of the user interface that a second start asks for
// ("ResetAppUi"): it waits until no dialog, menu or command is in the way,
// starts a new drawing, and when that command has ended closes the other
// drawings (asking about changed ones), maximizes the remaining one and
// brings the default workspace back.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class CKrMainWindowImpl;
class QWidget;

class CKrDelayedUIResetter : public QObject
{
    Q_OBJECT
public:
    CKrDelayedUIResetter();
    ~CKrDelayedUIResetter() override;

    // FILEDIA becomes 1; a reset starts unless one is pending already.
    void RequestReset(CKrMainWindowImpl* window);
    // A reset waits for the way to be free (the new-drawing command is
    // not posted yet).
    bool IsRequestPending() const { return !m_target.isNull(); }
    // The watcher of the new-drawing command is registered.
    bool IsWatching() const { return m_watching; }

    // The editor's command notifications (global names).
    void CommandWillStart(const QString& globalName);
    void CommandFinished(const QString& globalName);

    // How long the watcher waits for the new-drawing command to start.
    void SetGiveUpInterval(int milliseconds) { m_giveUp.setInterval(milliseconds); }

    // Rejects each visible modal dialog among the widget's descendants
    // that has no visible dialog of its own; answers whether one was.
    static bool CloseOpenDialogs(QWidget* widget);
    // Closes each visible menu among the descendants that has no visible
    // submenu; answers whether one was.
    static bool CloseOpenMenus(QWidget* widget);

private slots:
    void OnResetTimer();
    void OnGiveUp();

private:
    class Watcher;
    void Attempt();
    void StartWatching(CKrMainWindowImpl* window);
    void StopWatching();

    QPointer<CKrMainWindowImpl> m_target;
    QPointer<CKrMainWindowImpl> m_window;
    std::unique_ptr<Watcher> m_watcher;
    bool m_watching = false;
    // The command the watcher saw start, and the variables it changed.
    bool m_commandStarted = false;
    int m_savedExpert = 0;
    bool m_savedFileDia = true;
    // FILEDIA before the request set it, for a reset given up.
    bool m_fileDiaBeforeRequest = true;
    bool m_fileDiaBeforeKnown = false;
    QTimer m_giveUp;
};
