#pragma once
// Trackers that own a document's input for a while, and the in-place text
// (note) editor's tracker.
#include "KrNoteEditorManager.h"
#include "OdDbEntities.h"
#include "OdGe.h"
#include <QObject>
#include <QString>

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
// Built on a text (single-line text or paragraph text) it edits the text:
// typed characters go to the end, Backspace takes the last one back, Enter
// (Ctrl+Enter with a multi-line configuration, where Enter starts a new
// paragraph) writes the text into the entity and ends with 5100. Escape
// ends with a cancel and leaves the entity as it was.
class CKrNoteEditorTracker : public CKrEditorTracker
{
public:
    CKrNoteEditorTracker() = default;
    // The entity, the editor mode, the working plane, the caller's bool and
    // int (kept for the editor) and the configuration (the default one when
    // null).
    CKrNoteEditorTracker(const OdDbEntityPtr& entity, int mode, const OdGePlane& plane, bool flag, int value,
                         std::shared_ptr<CKrNoteEditorConfig> config);
    // True when it consumed the event.
    virtual bool eventFilter(QObject* receiver, QEvent* event, bool& done, CKrCommandExpression& expression);

    // The text as edited so far (paragraphs of a multi-line text as "\P").
    const QString& GetText() const { return m_text; }
    int GetMode() const { return m_mode; }

private:
    OdDbEntityPtr m_entity;
    int m_mode = 0;
    std::shared_ptr<CKrNoteEditorConfig> m_config = CKrNoteEditorConfig::DefaultConfig();
    QString m_text;
};
