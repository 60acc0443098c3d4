/*
 * Hands out main-window layout records through a replaceable maker function. One function
 * registers the maker; the other calls it with the requested kind, or falls back to a do-nothing
 * record while none is registered, so callers get an object to work with either way.
 */
#include "KrUI.h"
#include <atomic>

namespace {
// Atomic, so registering and creating may happen on different threads without a lock.
std::atomic<KrMainWindowLayoutFactory> g_layoutFactory{nullptr};

// The record of a program without the main window's module: it has no
// window to record or restore, and keeps nothing.
class EmptyMainWindowLayout : public CKrMainWindowLayout
{
public:
    explicit EmptyMainWindowLayout(int kind) : m_kind(kind) {}
    int GetKind() const override { return m_kind; }
    bool Restore(QWidget*, int, CKrDockWidget*) override { return false; }
    void Save(QWidget*, int, bool) override {}
    void LoadFromWorkspace(int, bool) override {}
    DockWidgetData* FindDockWidgetData(const CKrString&) override { return nullptr; }
    ToolBarData* GetToolBarData(const CKrString&, bool) override { return nullptr; }
    int GetDockWidgetCount() const override { return 0; }
    bool IsGeometryEmpty() const override { return true; }
    const QByteArray& GetGeometry() const override { return m_none; }
    void SetGeometry(const QByteArray&) override {}
    int GetScreenIndex() const override { return -1; }
    void LoadSettings(CKrSettings&, int, CKrString) override {}
    void SaveSettings(CKrSettings&, int) override {}

private:
    int m_kind;
    // GetGeometry answers a reference, so the empty array must live as long as the record.
    const QByteArray m_none;
};
} // namespace

void SetKrMainWindowLayoutFactory(KrMainWindowLayoutFactory factory) { g_layoutFactory = factory; }

std::unique_ptr<CKrMainWindowLayout> CreateKrMainWindowLayout(int kind)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread registers a
    // different maker in between.
    if (const KrMainWindowLayoutFactory factory = g_layoutFactory.load())
        return factory(kind);
    return std::make_unique<EmptyMainWindowLayout>(kind);
}
