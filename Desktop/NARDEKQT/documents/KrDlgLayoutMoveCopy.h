#pragma once
// The sheet dialogs of the sheet tabs: Move/Copy picks the sheet before
// which the chosen sheets go, whether they are copied, and whether a copy
// takes its active print configuration along (the tab bar then posts the
// commands); Rename Sheet renames a layout itself.
#include "KrDialog.h"
#include "KrDocumentManager.h"
#include "KrString.h"
#include "OdDbObject.h"
#include <QList>
#include <QMap>

class CKrQtDialogButtonBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

class CKrDlgLayoutMoveCopy : public CKrDialog
{
    Q_OBJECT
public:
    CKrDlgLayoutMoveCopy(CKrDocument* document, const QList<OdDbObjectId>& sheets, QWidget* parent);

    bool IsCopy() const;
    // The list's current row: row r is the place before the sheet at tab
    // position r + 1; the last row, "(move to end)", the place after the
    // last sheet.
    int GetTargetRow() const;
    // One flag per sheet that opens as a layout, in sheet order: whether
    // its active print configuration is copied along.
    QList<bool> GetCopyConfigurationFlags() const;

    QListWidget* GetList() const { return m_list; }
    QCheckBox* GetCopyBox() const { return m_copy; }
    QCheckBox* GetCopyConfigurationBox() const { return m_copyConfiguration; }

public slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_CopyCheckbox_clicked(bool bChecked);

private:
    // The widget set.
    CKrQtDialogButtonBox* m_buttons = nullptr;
    QLabel* m_prompt = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_copy = nullptr;
    QCheckBox* m_copyConfiguration = nullptr;
    QLabel* m_label = nullptr;

    CKrDocument* m_document;
    QList<OdDbObjectId> m_sheets;
    QMap<CKrString, bool> m_configurationFlags;
};

class CKrDlgLayoutRename : public CKrDialog
{
    Q_OBJECT
public:
    CKrDlgLayoutRename(const CKrString& name, QWidget* parent);

    QLineEdit* GetNameField() const { return m_name; }
    QCheckBox* GetCopyConfigurationBox() const { return m_copyConfiguration; }

public slots:
    void on_buttonBox_rejected();
    void on_buttonBox_accepted();

private:
    QLineEdit* m_name = nullptr;
    CKrQtDialogButtonBox* m_buttons = nullptr;
    QCheckBox* m_copyConfiguration = nullptr;
    CKrString m_oldName;
};
