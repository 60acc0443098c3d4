#pragma once
// The Toolbars dialog of the TOOLBARS command: every toolbar of the loaded
// customization groups with a check mark that shows whether it is on
// screen; ticking or clearing one shows or hides that toolbar at once.
#include <QDialog>

class CKrToolBars;
class CKrUIToolbarItem;
class QTreeWidget;
class QTreeWidgetItem;

class CKrToolBarsDialog : public QDialog
{
    Q_OBJECT
public:
    CKrToolBarsDialog(CKrToolBars* toolBars, QWidget* parent);

    QTreeWidget* GetList() const { return m_list; }

private:
    void Fill();
    void OnItemChanged(QTreeWidgetItem* entry, int column);

    CKrToolBars* m_toolBars;
    QTreeWidget* m_list;
};

// The TOOLBARS command in the kit's command stack while a main window
// exists (registered once, taken away with the last window).
void KrRegisterToolBarsCommand();
void KrUnregisterToolBarsCommand();
