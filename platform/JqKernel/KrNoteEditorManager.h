#pragma once
// The note editor: the in-place editor of a text entity inside the drawing
// view. A note-editor manager (a module that brings its own editor) may
// claim editor modes; the user-input service then hands it the whole
// editing. Without a registered manager the service runs the input
// module's own editor tracker.
#include <memory>

class CKrCommandExpression;
class CKrDocument;
class CKrNoteEditorTracker;
class OdDbEntity;
class OdGePlane;
class QEvent;
class QObject;

// How an editor edits: a single-line editor ends on Enter, a multi-line
// one starts a new paragraph there and ends on Ctrl+Enter.
class CKrNoteEditorConfig
{
public:
    bool multiLine = false;
    // The editor's settings when the caller names none (single line).
    static std::shared_ptr<CKrNoteEditorConfig> DefaultConfig();
};

// One open note editor of a manager.
class CKrNoteEditor
{
public:
    virtual ~CKrNoteEditor() = default;
    // 1 while it edits.
    virtual int GetState() const = 0;
    virtual bool eventFilter(QObject* receiver, QEvent* event, bool& done, CKrCommandExpression& expression) = 0;
};

class CKrNoteEditorManager
{
public:
    virtual ~CKrNoteEditorManager() = default;
    // Whether the manager edits in the editor mode.
    virtual bool HandlesMode(int mode) const = 0;
    // Opens its editor on the entity in the document (the working plane,
    // the caller's int and bool and extra argument passed through); may
    // throw OdError.
    virtual void StartEditor(CKrDocument* document, OdDbEntity* entity, int mode, const OdGePlane& plane, int value,
                             bool flag, void* extra, const std::shared_ptr<CKrNoteEditorConfig>& config) = 0;
    // The tracker that takes the events while its editor is open.
    virtual CKrNoteEditorTracker* GetEditorTracker() = 0;
    // Closes the editor StartEditor opened (also after a failed start).
    virtual void EndEditor() = 0;

    // The editor open now (the input loops hand it the events first), or
    // null.
    static CKrNoteEditor* GetCurrentEditor();
    static void SetCurrentEditor(CKrNoteEditor* editor);
};

// The registered manager (not owned), or null; null unregisters.
CKrNoteEditorManager* GetKrNoteEditorManager();
void SetKrNoteEditorManager(CKrNoteEditorManager* manager);
