#pragma once
// The in-place editor of a sheet tab's name. The sheet tab bar makes it on a
// double click on a sheet's tab (through the kernel's editor factory, which
// the main window registers). Return or Enter renames the layout through
// CKrLayoutControl::Rename on the active document's drawing and closes; a
// refused name keeps the editor open for a correction. Losing the focus
// tries the rename once and closes whatever the result; Escape closes
// without renaming. The editor keeps these three keys: none reaches the
// command line or a shortcut of the window. At most 255 characters.
#include "KrLayoutRenameEditor.h"
#include "KrString.h"
#include <QLineEdit>

class CKrLayoutRenameControl : public QLineEdit, public CKrLayoutRenameEditor
{
    Q_OBJECT
public:
    CKrLayoutRenameControl(int tabIndex, QWidget* parent);

    // Registers the control as the kernel's editor of sheet tab names.
    static void RegisterEditorFactory();

    QLineEdit* GetLineEdit() override { return this; }
    void SetStartName(const QString& name) override;
    const CKrString& GetStartName() const { return m_startName; }
    int GetTabIndex() const { return m_tabIndex; }

    // Renames the layout from the start name to the text when they differ;
    // false when there is no drawing or the rename was refused.
    bool Commit();

signals:
    void textChanged(const QString& text, int index);

public slots:
    void onTextChanged(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CKrString m_startName;
    qint32 m_tabIndex;
    // While a rename runs, while the context menu is open and once closing:
    // a focus loss then neither renames nor closes.
    bool m_busy = false;
};
