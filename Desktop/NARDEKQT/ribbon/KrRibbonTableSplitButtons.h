#pragma once
// The table buttons of the ribbon while a table cell is edited in place:
// merging cells, the cells' data type, formulas, automatic formulas and
// cell locking. Their entries run their commands; the editor's answers for
// the editing cells turn the button and its entries on and off, and the
// cells' data type or lock state is the checked entry.
#include "KrRibbonSplitButtonImpl.h"
#include "KrUIControls.h"

class CKrRibbonMergeTableCellsSplitButtonImpl : public CKrRibbonSplitButtonImpl, public CKrUIControl
{
    Q_OBJECT
public:
    enum Kind
    {
        kMerge = 0,
        kDataType = 1,
        kFormula = 2,
        kCellLocking = 3,
        kAutoFormula = 4
    };

    CKrRibbonMergeTableCellsSplitButtonImpl(QWidget* parent, int kind);

    QObject* GetQObject() const override { return const_cast<CKrRibbonMergeTableCellsSplitButtonImpl*>(this); }
    void UpdateInternal() override;
    int GetTableKind() const { return m_kind; }

public slots:
    // The editor changed its cells or their contents.
    void UpdateState() { Invalidate(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The active editor when the active drawing's table is edited in place.
    QObject* EditorInterface() const;
    void UpdateFromEditor();
    // Unchecks every entry; checks (making it checkable) the one at index.
    void CheckEntry(int index);

    int m_kind;
};
