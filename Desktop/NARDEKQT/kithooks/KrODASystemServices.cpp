#include "KrODASystemServices.h"
#include "KrInterfaces.h"
#include "KrTestUtils.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QThread>

CODASystemServices::CODASystemServices() = default;

OdString CODASystemServices::resolveModuleName(const OdString& name)
{
    if (name.isEmpty())
        return OdString();
    const QFileInfo info(name);
    QString bare = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    bare.remove(QLatin1String(kModuleSuffix));
    if (m_moduleHandler && m_moduleHandler->IsModuleBlocked(bare))
        return OdString();
    if (!info.suffix().isEmpty())
        return name;
    return OdString(name + QLatin1String(kModuleSuffix) + QStringLiteral(".tx"));
}

namespace {
// Takes keyboard events off the queue while the poll delivers the others.
class KeyboardDrain : public QObject
{
public:
    bool escape = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                escape = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            return true;
        default:
            return false;
        }
    }
};
} // namespace

bool CODASystemServices::PollUserBreak()
{
    if (CKrTestUtils::IsATFMode())
        return false;
    if (m_lastPoll.isValid() && m_lastPoll.elapsed() < 500)
        return false;
    m_lastPoll.start();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    KeyboardDrain drain;
    app->installEventFilter(&drain);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    app->removeEventFilter(&drain);
    return drain.escape;
}
