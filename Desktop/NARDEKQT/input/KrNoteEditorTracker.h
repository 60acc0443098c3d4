#pragma once
// Trackers that own a document's input for a while, and the in-place text
// (note) editor's tracker with its manager.
#include <QObject>

class QEvent;
class QKeySequence;
class CKrCommandExpression;

// A tracker set as a document's editor tracker object.
class CKrEditorTracker
{
public:
    virtual ~CKrEditorTracker() = default;
    // A shortcut key pressed while the tracker owns the input: the editor
    // gets it in place of the key's command. A tracker without keys of its
    // own lets it go.
    virtual void executeShortcut(const QKeySequence& /*key*/) {}
};

// The in-place text editor: while it owns the input, a waiting prompt hands
// it the events; it may end the wait (done) with an expression.
class CKrNoteEditorTracker : public CKrEditorTracker
{
public:
    // True when it consumed the event.
    virtual bool eventFilter(QObject* receiver, QEvent* event, bool& done, CKrCommandExpression& expression);
};

// One open note editor.
class CKrNoteEditor
{
public:
    virtual ~CKrNoteEditor() = default;
    // 1 while it edits.
    virtual int GetState() const = 0;
    virtual bool eventFilter(QObject* receiver, QEvent* event, bool& done, CKrCommandExpression& expression) = 0;
};

// The note editor manager: the current editor, or null.
class CKrNoteEditorManager
{
public:
    static CKrNoteEditor* GetCurrentEditor();
    static void SetCurrentEditor(CKrNoteEditor* editor);
};
