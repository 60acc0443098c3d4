#pragma once
// The dialog that asks for the name to save the current workspace under: it
// proposes the existing workspaces, refuses names that cannot be workspace
// names and asks before an existing workspace is replaced.
#include "KrDialog.h"
#include "KrString.h"

class QComboBox;

class CKrDlgNewWorkspace : public CKrDialog
{
    Q_OBJECT
public:
    explicit CKrDlgNewWorkspace(QWidget* parent = nullptr);
    // The name typed, without white space at either end.
    CKrString GetWorkspaceName() const;

    // The 13 characters a workspace name must not hold.
    static const QString& InvalidCharacters();

public slots:
    // Save: the name is checked; the dialog ends accepted only for a usable
    // name (a new one, or an existing one the user agrees to replace).
    void on_buttonBox_saved();

private:
    QComboBox* m_name;
};
