#pragma once
// The list of dimension arrowheads (the built-in arrows, the user arrows
// already chosen and the "User Arrow..." entry) and the dialog that picks
// a block of the drawing as a user arrow.
#include "KrComboControls.h"
#include <QDialog>
#include <QMap>
#include <functional>

class QListWidget;

class CKrQtArrowheadComboBox : public CKrQtComboBox
{
    Q_OBJECT
public:
    explicit CKrQtArrowheadComboBox(QWidget* parent = nullptr);

    // The drawing whose blocks are the arrows (null: none yet).
    void setDB(OdDbDatabase* database) { m_database = database; }
    OdDbDatabase* getDB() const { return m_database; }
    // Fills the list: each built-in arrow by its display text (its name as
    // the entry's data), then "User Arrow...".
    void reload();
    // Makes the entry of the arrow block current: a built-in arrow's entry
    // (the closed filled one for a null id); a user block is shown by its
    // name, added before "User Arrow..." when the list lacks it.
    void setCurrentValue(const OdDbObjectId& blockId);
    // The text of the entry that picks a block as a user arrow.
    static QString getUserArrowName();
    // The arrow names by display text.
    const QMap<QString, QString>& displayNames() const { return m_names; }

private:
    OdDbDatabase* m_database = nullptr;
    QMap<QString, QString> m_names;
};

// Picks a block of the drawing (no layouts, no anonymous or dependent
// blocks) as a user arrow; accepted, the name is the block's.
class CKrDlgDimStyleUserArrow : public QDialog
{
    Q_OBJECT
public:
    CKrDlgDimStyleUserArrow(OdDbDatabase* database, QString& name, int helpId, QWidget* parent = nullptr);
    int exec() override;
    // The blocks offered, in the drawing's order.
    QStringList Blocks() const;
    // Chooses the block of that name (false when it is not offered).
    bool Choose(const QString& name);
    int HelpId() const { return m_helpId; }

    // Tests answer the dialog in place of a user: the function gets the
    // dialog and returns its result (an empty function restores the user).
    using Answer = std::function<int(CKrDlgDimStyleUserArrow& dialog)>;
    static void SetAnswer(Answer answer);

private:
    void Accept();

    QString& m_name;
    int m_helpId;
    QListWidget* m_list;
};
