#include "KrNoteEditorTracker.h"
#include "KrCommandExpression.h"
#include <QEvent>
#include <QKeyEvent>

namespace {
CKrNoteEditor* g_currentEditor = nullptr;
} // namespace

bool CKrNoteEditorTracker::eventFilter(QObject*, QEvent* event, bool& done, CKrCommandExpression& expression)
{
    // Escape leaves the editor: the wait ends with a cancel.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        expression.SetBuffer(OdResBuf::newRb(kRtCancel));
        done = true;
        return true;
    }
    return false;
}

CKrNoteEditor* CKrNoteEditorManager::GetCurrentEditor()
{
    return g_currentEditor;
}

void CKrNoteEditorManager::SetCurrentEditor(CKrNoteEditor* editor)
{
    g_currentEditor = editor;
}
