#include "KrToolBarFill.h"
#include "KrFlyoutToolButton.h"
#include "KrMatrixToolbarWidget.h"
#include "KrUIItems.h"
#include <QAction>
#include <QToolBar>

bool KrFillToolBar(QToolBar* toolBar, CKrUIToolbarItem* item)
{
    CKrUIToolbarItemCollection* children = item ? item->GetItems() : nullptr;
    const unsigned count = children ? children->GetCount() : 0;
    for (unsigned i = 0; toolBar && i < count; ++i) {
        CKrUIToolbarItem* child = children->GetAt(i);
        if (!child)
            continue;
        // TODO(mainwindow): the viewport toolbars' list (TTB_47 ... TTB_512),
        // the file commands hidden while embedded with the simplified UI,
        // controls (the definition's CreateControl) and the action's DIESEL
        // label, once the customization model hands them out through the
        // kernel.
        switch (child->GetType()) {
        case CKrUIToolbarItem::kFlyout: {
            auto* button = new CKrFlyoutToolButton(child, toolBar);
            if (button->GetFlyoutToolBar())
                toolBar->addWidget(button);
            else
                delete button;
            break;
        }
        case CKrUIToolbarItem::kButton:
            if (child->IsSeparator()) {
                toolBar->addSeparator();
            } else if (QAction* action = KrToolbarItemAction(child, toolBar)) {
                action->setParent(toolBar);
                toolBar->addAction(action);
                action->setText(QString(child->GetName()));
            }
            break;
        default:
            break;
        }
    }
    if (toolBar)
        toolBar->resize(toolBar->sizeHint());
    return true;
}
