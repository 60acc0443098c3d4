#include "KrDocumentTransition.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <deque>
#include <utility>

namespace {
int g_depth = 0;
std::deque<std::function<void()>> g_waiting;
bool g_flushPosted = false;

void flush();

// The waiting works run from the event loop once the outermost change has
// ended; without an application they run at its end.
void scheduleFlush()
{
    if (g_waiting.empty() || g_flushPosted)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        flush();
        return;
    }
    g_flushPosted = true;
    QMetaObject::invokeMethod(
        app,
        [] {
            g_flushPosted = false;
            flush();
        },
        Qt::QueuedConnection);
}

void flush()
{
    while (!g_waiting.empty() && g_depth == 0) {
        std::function<void()> work = std::move(g_waiting.front());
        g_waiting.pop_front();
        try {
            if (work)
                work();
        } catch (...) {
            // A work that fails leaves the others to run.
        }
    }
}
} // namespace

KrDocumentTransition::Scope::Scope()
{
    ++g_depth;
}

KrDocumentTransition::Scope::~Scope()
{
    if (--g_depth == 0)
        scheduleFlush();
}

bool KrDocumentTransition::IsActive()
{
    return g_depth > 0;
}

void KrDocumentTransition::RunAfter(std::function<void()> work)
{
    if (!work)
        return;
    if (g_depth == 0 && g_waiting.empty()) {
        work();
        return;
    }
    g_waiting.push_back(std::move(work));
    if (g_depth == 0)
        scheduleFlush();
}

int KrDocumentTransition::PendingCount()
{
    return int(g_waiting.size());
}
