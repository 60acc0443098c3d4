#include "KrTableEditor.h"

namespace {
CKrTableEditorManager* g_tableEditorManager = nullptr;
} // namespace

CKrTableEditorManager* GetKrTableEditorManager()
{
    return g_tableEditorManager;
}

void SetKrTableEditorManager(CKrTableEditorManager* manager)
{
    g_tableEditorManager = manager;
}
