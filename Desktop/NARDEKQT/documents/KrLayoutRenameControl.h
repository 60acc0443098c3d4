#pragma once
// The in-place editor of a sheet tab's name: Enter, Return or losing the
// focus renames the layout through CKrLayoutControl::Rename on the active
// document's drawing (a refused name keeps the editor open on Enter and
// Return); Escape closes it without renaming. At most 255 characters.
// TODO(mainwindow): the main window's own CKrLayoutRenameControl replaces
// this one.
#include <QLineEdit>

class CKrLayoutRenameControl : public QLineEdit
{
    Q_OBJECT
public:
    CKrLayoutRenameControl(int index, QWidget* parent);
    // The name to rename from, shown as the text.
    void SetName(const QString& name);
    const QString& GetName() const { return m_name; }
    int GetIndex() const { return m_index; }

signals:
    void textChanged(const QString& text, int index);

public slots:
    void onTextChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Renames when the text differs; false when the rename was refused.
    bool Commit();

    int m_index;
    QString m_name;
    bool m_menuOpen = false;
    bool m_closing = false;
    bool m_committing = false;
};
