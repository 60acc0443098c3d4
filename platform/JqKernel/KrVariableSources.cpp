/*
 * Holds the registration slots through which the system variables reach the main window, the
 * workspaces, the documents and the render gate, gives dock widgets their property-based defaults,
 * and reads a process's resident memory from /proc. Each slot is an atomic raw pointer that a
 * setter replaces and a getter loads; ownership stays with the registrant, which has to clear its
 * slot before it goes away. Widgets are reached through QObject's property and class-name lookups
 * alone.
 */
#include "KrVariableSources.h"
#include <QFile>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {
// Atomic access makes each load or store whole across threads, but it does not keep the object
// alive: a caller relies on the owner outliving its use of the pointer.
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

// An object without such a property yields an invalid QVariant, which converts to false.
bool KrIsWidgetVisible(const QObject* widget)
{
    // QWidget's property "visible" reads QWidget::isVisible.
    return widget && widget->property("visible").toBool();
}

// The name is looked up along the meta-object chain, so classes derived from QDockWidget count as
// well.
bool CKrDockWidget::IsQDockWidget() const
{
    const QObject* widget = GetDockWidget();
    return widget && widget->inherits("QDockWidget");
}

int CKrDockWidget::GetAllowedAreas() const
{
    if (!IsQDockWidget())
        return -1;
    // A dock allowed on the left and right only gives 1 + 2 = 3.
    const QVariant areas = GetDockWidget()->property("allowedAreas");
    // A flags property reads as its registered type or as an integer.
    return areas.canConvert<int>() ? areas.toInt() : int(areas.value<unsigned>());
}

DockWidgetData CKrDockWidget::GetData() const
{
    DockWidgetData data;
    if (const QObject* widget = GetDockWidget()) {
        // QWidget's properties "pos" and "size" read its position and size.
        const QPoint position = widget->property("pos").toPoint();
        const QSize size = widget->property("size").toSize();
        data.x = position.x();
        data.y = position.y();
        data.w = size.width();
        data.h = size.height();
        // QWidget::isVisible is also false while an ancestor is hidden, so a record taken at such
        // a moment says hidden.
        data.visible = KrIsWidgetVisible(widget);
    }
    return data;
}

void CKrDockWidget::SetData(const DockWidgetData& data)
{
    QObject* widget = GetDockWidget();
    if (!widget)
        return;
    // Geometry goes first, so that a window shown by the last step appears in its place.
    widget->setProperty("pos", QPoint(data.x, data.y));
    widget->setProperty("size", QSize(data.w, data.h));
    widget->setProperty("visible", data.visible || IsDefaultVisible());
}

bool CKrDockWidget::IsVisible() const { return KrIsWidgetVisible(GetDockWidget()); }

void CKrDockWidget::SetVisible(bool visible) const
{
    if (QObject* widget = GetDockWidget())
        widget->setProperty("visible", visible);
}

CKrString CKrDockWidget::GetWindowTitle() const
{
    const QObject* widget = GetDockWidget();
    return widget ? CKrString(widget->property("windowTitle").toString()) : CKrString();
}

CKrDockWidget* CKrMainWindowState::FindDockWidgetOf(const QObject* content) const
{
    // Without this test a null content would match the first dock that hosts nothing.
    if (!content)
        return nullptr;
    for (CKrDockWidget* dock : GetDockWidgets())
        if (dock && dock->GetContentWidget() == content)
            return dock;
    return nullptr;
}

namespace {
// The resident pages of /proc/<pid>/statm ("size resident shared ..."), in
// bytes; 0 when the text is not that.
std::uint64_t residentBytes(const char* text, std::size_t size)
{
    // sysconf answers -1 on failure, which the pageSize test below turns into 0 bytes.
    static const long pageSize = ::sysconf(_SC_PAGESIZE);
    const char* const end = text + size;
    // The first space ends the total size, and the resident count follows it. For "2500 600 300"
    // from_chars reads 600 and stops at the next space; with 4096-byte pages that is 2457600
    // bytes.
    const char* p = std::find(text, end, ' ');
    std::uint64_t pages = 0;
    if (p == end || std::from_chars(p + 1, end, pages).ec != std::errc() || pageSize <= 0)
        return 0;
    return pages * std::uint64_t(pageSize);
}

// The process's own statm, opened once (again after a fork): each read of
// it from its start gives the counts of that moment.
std::mutex g_ownStatmMutex;
// Both are guarded by g_ownStatmMutex; -1 means that no file is open.
int g_ownStatm = -1;
pid_t g_ownStatmPid = 0;

std::uint64_t ownResidentBytes()
{
    std::lock_guard<std::mutex> lock(g_ownStatmMutex);
    // A forked child inherits the descriptor, but it still refers to the parent's statm, so a
    // changed process id forces a new open.
    if (g_ownStatm < 0 || g_ownStatmPid != ::getpid()) {
        if (g_ownStatm >= 0)
            ::close(g_ownStatm);
        // A failed open leaves -1 here, so the next call tries again.
        g_ownStatm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        g_ownStatmPid = ::getpid();
        if (g_ownStatm < 0)
            return 0;
    }
    char text[128];
    // Reading at offset 0 needs no seek between calls.
    const ssize_t got = ::pread(g_ownStatm, text, sizeof text, 0);
    return got > 0 ? residentBytes(text, std::size_t(got)) : 0;
}
} // namespace

std::uint64_t GetAllocatedMemory(std::int64_t processId)
{
    // The counts change all the time: read at every call, the process's
    // own without opening the file again.
    if (processId == std::int64_t(::getpid()))
        return ownResidentBytes();
    QFile statm(QStringLiteral("/proc/%1/statm").arg(processId));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = statm.read(128);
    return residentBytes(text.constData(), std::size_t(text.size()));
}

std::int64_t KrCurrentProcessId()
{
    return std::int64_t(::getpid());
}

CKrDockWidget* CKrMainWindowState::FindDockWidgetAt(const void* widget) const
{
    // A dock without a window would otherwise match a null address.
    if (!widget)
        return nullptr;
    for (CKrDockWidget* dock : GetDockWidgets())
        if (dock && static_cast<const void*>(dock->GetDockWidget()) == widget)
            return dock;
    return nullptr;
}
