#include "KrVariableSources.h"
#include <QFile>
#include <QVariant>
#include <atomic>
#include <unistd.h>

namespace {
std::atomic<CViReveroVaroGate*> g_renderGate{nullptr};
std::atomic<CKrMainWindowState*> g_mainWindowState{nullptr};
std::atomic<CKrUIWorkspaces*> g_uiWorkspaces{nullptr};
std::atomic<CKrDocumentStates*> g_documentStates{nullptr};
std::atomic<bool> g_simplifiedUI{false};
} // namespace

CViReveroVaroGate* GetViReveroVaroGate() { return g_renderGate.load(); }
void SetViReveroVaroGate(CViReveroVaroGate* gate) { g_renderGate = gate; }
CKrMainWindowState* GetKrMainWindowState() { return g_mainWindowState.load(); }
void SetKrMainWindowState(CKrMainWindowState* state) { g_mainWindowState = state; }
CKrUIWorkspaces* GetKrUIWorkspaces() { return g_uiWorkspaces.load(); }
void SetKrUIWorkspaces(CKrUIWorkspaces* workspaces) { g_uiWorkspaces = workspaces; }
CKrDocumentStates* GetKrDocumentStates() { return g_documentStates.load(); }
void SetKrDocumentStates(CKrDocumentStates* states) { g_documentStates = states; }

bool KrIsSimplifiedUI() { return g_simplifiedUI.load(); }
void KrSetSimplifiedUI(bool simplified) { g_simplifiedUI = simplified; }

bool KrIsWidgetVisible(const QObject* widget)
{
    // QWidget's property "visible" reads QWidget::isVisible.
    return widget && widget->property("visible").toBool();
}

CKrDockWidget* CKrMainWindowState::FindDockWidgetOf(const QObject* content) const
{
    if (!content)
        return nullptr;
    for (CKrDockWidget* dock : GetDockWidgets())
        if (dock && dock->GetContentWidget() == content)
            return dock;
    return nullptr;
}

std::uint64_t GetAllocatedMemory(std::int64_t processId)
{
    // /proc/<pid>/statm: total and resident pages.
    QFile statm(QStringLiteral("/proc/%1/statm").arg(processId));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return 0;
    bool ok = false;
    const qulonglong pages = fields.at(1).toULongLong(&ok);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (!ok || pageSize <= 0)
        return 0;
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

std::int64_t KrCurrentProcessId()
{
    return std::int64_t(::getpid());
}
