#include "KrToolBarFill.h"
#include "KrActiveDocument.h"
#include "KrApplication.h"
#include "KrDIESELParser.h"
#include "KrFlyoutToolButton.h"
#include "KrMatrixToolbarWidget.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "KrUIModel.h"
#include "KrVariableSources.h"
#include "OdError.h"
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QToolBar>
#include <QToolButton>
#include <iterator>

namespace {
// The toolbar that holds one of these buttons is the viewport toolbar.
const char* const kViewportButtons[] = {"TTB_47", "TTB_48", "TTB_49", "TTB_50", "TTB_511", "TTB_512"};

// The file commands an embedded run with the simplified interface leaves
// to its host.
const char* const kFileCommands[] = {"ID_NEW",  "ID_TB_NEW",  "ID_AM_NEW",  "ID_OPEN",       "ID_SAVE",
                                     "ID_SAVETOCLOUDSTORAGE", "ID_OPENFROMCLOUDSTORAGE", "ID_PLOT",
                                     "ID_BATCHPRINT", "ID_PREVIEW"};

template <size_t N>
bool fillNamed(const QString& text, const char* const (&names)[N])
{
    for (const char* name : names)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool fillHidesFileCommands()
{
    CKrApplication* app = GetKrApplication();
    return app && app->IsEmbedding() && KrIsSimplifiedUI();
}

CKrUI* fillUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

// A button whose name is a DIESEL expression: its text is the expression's
// result on the active drawing, and a leading "~" there disables it.
void fillApplyDieselLabel(QAction* action, const CKrString& name)
{
    CKrDocument* document = nullptr;
    try {
        document = ACTIVE_DOCUMENT();
    } catch (const OdError&) {
        document = nullptr; // services without documents
    }
    CKrDIESELParser diesel(document, 1);
    CKrString text;
    bool disabled = false;
    bool checked = false;
    ParseMenuLabelPrefix(diesel.ParseString(name), text, disabled, checked);
    action->setIconText(QString(text));
    action->setEnabled(!disabled);
}
} // namespace

bool KrFillToolBar(QToolBar* toolBar, CKrUIToolbarItem* item)
{
    CKrUIToolbarItemCollection* children = item ? item->GetItems() : nullptr;
    const unsigned count = children ? children->GetCount() : 0;
    const bool hideFileCommands = count > 0 && fillHidesFileCommands();
    bool viewportListSet = false;
    for (unsigned i = 0; toolBar && i < count; ++i) {
        CKrUIToolbarItem* child = children->GetAt(i);
        if (!child)
            continue;
        if (!viewportListSet && fillNamed(QString(child->GetUID()), kViewportButtons)) {
            viewportListSet = true;
            if (CKrUI* ui = fillUI())
                ui->SetViewportToolBarItems(children);
            QCoreApplication::postEvent(toolBar, new QEvent(QEvent::ToolBarChange));
        }
        CKrUIItemDefinition* definition = child->GetDefinition();
        if (hideFileCommands && definition && fillNamed(QString(definition->GetId()), kFileCommands))
            continue;
        switch (child->GetType()) {
        case CKrUIToolbarItem::kControl: {
            // A vertical toolbar holds no drop-down lists.
            if (toolBar->orientation() != Qt::Horizontal || !definition)
                break;
            QObject* made = definition->CreateControl(toolBar);
            auto* control = qobject_cast<QWidget*>(made);
            if (!control) {
                delete made;
                break;
            }
            child->SetWidget(control);
            toolBar->addWidget(control);
            break;
        }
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
                child->SetAction(action);
                action->setParent(toolBar);
                if (child->IsDieselLabel())
                    fillApplyDieselLabel(action, child->GetName());
                toolBar->addAction(action);
                // An item without a name of its own keeps its command's.
                if (!child->GetName().isEmpty())
                    action->setText(QString(child->GetName()));
                // A command without an icon shows its text on its button.
                if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
                    button && action->icon().isNull())
                    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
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
