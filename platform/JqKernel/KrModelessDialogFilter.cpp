/*
 * Keeps key presses meant for registered modeless dialogs from being taken as application
 * shortcuts. The hook holds a set of native window ids and puts one event filter on the
 * application while the set has entries; the filter reads that same set at each key event.
 */
#include "KrModelessDialogHook.h"
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <set>

namespace {
// The application event filter of the hook.
class CKrModelessDialogFilter : public QObject
{
public:
    // Keeps a reference, not a copy: windows added or removed later count at once, and the set
    // must outlive the filter.
    explicit CKrModelessDialogFilter(const std::set<std::uint64_t>& windows) : m_windows(windows) {}

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        // An open menu takes the keys.
        if (QApplication::activePopupWidget() || !receiver->isWidgetType())
            return false;
        const auto* target = static_cast<QWidget*>(receiver);
        for (std::uint64_t window : m_windows) {
            // Answers null for an id that belongs to no widget of this process, so a dialog
            // already destroyed is just skipped.
            const QWidget* dialog = QWidget::find(WId(window));
            if (!dialog || (dialog != target && !dialog->isAncestorOf(target)))
                continue;
            // The dialog's key: the application's shortcuts leave it alone,
            // and the dialog's widget receives it as Qt delivers it.
            if (type == QEvent::ShortcutOverride) {
                // Qt sends ShortcutOverride before it tries the shortcuts; accepting it makes the
                // key arrive as an ordinary KeyPress.
                event->accept();
                return true;
            }
            return false;
        }
        return false;
    }

private:
    const std::set<std::uint64_t>& m_windows;
};

class CKrWidgetModelessDialogHook : public CKrModelessDialogHook
{
public:
    int Install(std::uint64_t window) override
    {
        if (!m_filter) {
            auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
            // Leaves before the insert, so a failed call records no window.
            if (!app)
                return -1;
            m_filter = new CKrModelessDialogFilter(m_windows);
            // Deleted with the application when the last dialog outlives it.
            m_filter->setParent(app);
            app->installEventFilter(m_filter);
        }
        m_windows.insert(window);
        return 0;
    }

    int Remove(std::uint64_t window) override
    {
        // A set holds a window once however often it was installed, so a single Remove drops it.
        if (m_windows.erase(window) == 0)
            return -5001;
        if (m_windows.empty() && m_filter) {
            if (QCoreApplication* app = QCoreApplication::instance())
                app->removeEventFilter(m_filter);
            // Deleting clears the QPointer, so IsInstalled turns false and the next Install builds
            // a new filter.
            delete m_filter.data();
        }
        return 5100;
    }

    bool IsInstalled() const override { return !m_filter.isNull(); }
    std::vector<std::uint64_t> GetWindows() const override { return {m_windows.begin(), m_windows.end()}; }

private:
    std::set<std::uint64_t> m_windows;
    QPointer<CKrModelessDialogFilter> m_filter;
};
} // namespace

CKrModelessDialogHook* KrWidgetModelessDialogHook()
{
    static CKrWidgetModelessDialogHook hook;
    return &hook;
}
