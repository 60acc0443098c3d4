/*
 * Keeps two unowned process-wide pointers, the open editor and the registered manager; of the two,
 * the manager's is atomic.
 */
#include "KrNoteEditorManager.h"
#include <atomic>

namespace {
CKrNoteEditor* g_currentEditor = nullptr;
std::atomic<CKrNoteEditorManager*> g_manager{nullptr};
} // namespace

std::shared_ptr<CKrNoteEditorConfig> CKrNoteEditorConfig::DefaultConfig()
{
    // A new object on each call, so a caller may change its settings without affecting other
    // editors.
    return std::make_shared<CKrNoteEditorConfig>();
}

CKrNoteEditor* CKrNoteEditorManager::GetCurrentEditor() { return g_currentEditor; }

void CKrNoteEditorManager::SetCurrentEditor(CKrNoteEditor* editor) { g_currentEditor = editor; }

CKrNoteEditorManager* GetKrNoteEditorManager() { return g_manager.load(); }

void SetKrNoteEditorManager(CKrNoteEditorManager* manager) { g_manager = manager; }
