/*
 * Keeps the running contexts as a chain: g_activeContext is the innermost, and m_next leads
 * outwards. Start and Resume both go through Run, which makes the context active, calls Execute
 * and leaves the clean-up to a local Scope object, whose destructor also runs on a throw.
 */
#include "KrCommandExpression.h"
#include <atomic>

namespace {
std::atomic<void*> g_arenaBuffer{nullptr};
std::atomic<std::size_t> g_arenaSize{0};
CKrExecutionContext* g_activeContext = nullptr;
} // namespace

void CKrExecutionContext::CreateAllocator(void* buffer, std::size_t size)
{
    // An arena without memory has no size.
    g_arenaBuffer = buffer;
    g_arenaSize = buffer ? size : 0;
}

void* CKrExecutionContext::ArenaBuffer() { return g_arenaBuffer.load(); }
std::size_t CKrExecutionContext::ArenaSize() { return g_arenaSize.load(); }

CKrExecutionContext::~CKrExecutionContext()
{
    // A context destroyed while it runs must not stay active.
    if (g_activeContext == this)
        g_activeContext = m_next;
}

CKrExecutionContext* CKrExecutionContext::GetActiveKrExecutionContext()
{
    return g_activeContext;
}

OdResBufPtr CKrExecutionContext::Start(CKrExecutionContext* parent)
{
    return Run(parent, true);
}

OdResBufPtr CKrExecutionContext::Resume()
{
    return Run(m_parent, false);
}

OdResBufPtr CKrExecutionContext::Run(CKrExecutionContext* parent, bool setParent)
{
    struct Scope
    {
        CKrExecutionContext* self;
        CKrExecutionContext* previous;
        bool first;
        ~Scope()
        {
            --self->m_depth;
            g_activeContext = previous;
            // A nested run of the same context leaves the links alone, as the outer run still uses
            // them.
            if (first) {
                self->m_next = nullptr;
                self->m_parent = nullptr;
            }
        }
    };
    const bool first = m_depth == 0;
    if (first) {
        // A context must not become its own next, or a walk outwards would never end.
        m_next = g_activeContext == this ? nullptr : g_activeContext;
        if (setParent)
            m_parent = parent;
    }
    // Built before g_activeContext changes, so that it remembers the context to restore.
    Scope scope{this, g_activeContext, first};
    ++m_depth;
    g_activeContext = this;
    return Execute();
}
