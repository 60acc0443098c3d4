#pragma once
// The in-place editor of a sheet tab's name belongs to the main window; the
// sheet tab bar of a drawing window makes it through the factory that the
// main window registers, and knows it through this face.
#include <functional>

class QLineEdit;
class QString;
class QWidget;

class CKrLayoutRenameEditor
{
public:
    virtual ~CKrLayoutRenameEditor() = default;
    // The editor as a line edit. It emits textChanged(const QString&, int)
    // with the tab index on every change of its text, and editingFinished
    // when a rename was confirmed; it deletes itself when it closes.
    virtual QLineEdit* GetLineEdit() = 0;
    // The layout's name when editing begins, shown as the text.
    virtual void SetStartName(const QString& name) = 0;
};

using KrLayoutRenameEditorFactory = std::function<CKrLayoutRenameEditor*(int tabIndex, QWidget* parent)>;

// Registers the factory (an empty one unregisters).
void KrSetLayoutRenameEditorFactory(KrLayoutRenameEditorFactory factory);
// A new editor for the tab, a child of parent; null while no factory is
// registered (no main window: names are not edited in place).
CKrLayoutRenameEditor* KrCreateLayoutRenameEditor(int tabIndex, QWidget* parent);
