#pragma once
// The command library's in-place table editor, as far as shortcut keys
// reach it: while a table cell is edited in a drawing, the editor's content
// manager gets every shortcut key first and may take it. The manager is
// registered by the editor (none until then: no table is ever edited).
class CKrDocument;
class QKeySequence;

class KrContentManager
{
public:
    virtual ~KrContentManager() = default;
    // True when the editor took the key (the shortcut then runs nothing).
    virtual bool ProcessShortcuts(const QKeySequence& key) = 0;
    // The editor took the last key typed: the command line swallows it.
    virtual bool GetSkipLastKeyboardInput() const { return false; }
};

class CKrTableEditor
{
public:
    virtual ~CKrTableEditor() = default;
    virtual KrContentManager* ContentManager() = 0;
};

class CKrTableEditorManager
{
public:
    virtual ~CKrTableEditorManager() = default;
    // Whether a table of the document is being edited in place.
    virtual bool IsInTableEdit(CKrDocument* document) const = 0;
    virtual CKrTableEditor* GetActiveEditor() const = 0;
};

// The registered manager (not owned), or null.
CKrTableEditorManager* GetKrTableEditorManager();
void SetKrTableEditorManager(CKrTableEditorManager* manager);
