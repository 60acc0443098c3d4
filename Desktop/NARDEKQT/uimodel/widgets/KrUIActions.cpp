/*
 * Builds the Qt actions that stand for command definitions on toolbars and in menus. A definition
 * whose id is in the control table gets a ready-made control, and others get a plain action wired
 * to the command window. Menu actions are pooled: the definition remembers one shared action,
 * which owns any further ones, and a free one is reset, given the new item's data and passed
 * through the state rules. The pointer in an action's data is how a trigger finds its definition
 * or item, so it must be set whenever an action is made or reused.
 */
#include "KrUIActions.h"
#include "KrCommandWindow.h"
#include "KrMainFrame.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIControls.h"
#include "KrUIModelServices.h"
#include "KrUtils.h"
#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QMetaProperty>

namespace {
CKrMainFrame* mainFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}

CKrCommandWindow* commandWindow()
{
    CKrMainFrame* frame = mainFrame();
    return frame ? frame->GetCommandWindow() : nullptr;
}

// The controls of the command library, by definition id (ignoring case).
enum class ControlKind
{
    UndoRedo,
    Component,
    ComponentMacro,
    DimensionFeatures,
};
// The argument is cast to the action enum of the control class, so its numbers must follow that
// enum's values. For example, ID_CLOSECOMPONENT becomes CKrComponentControl::Action(5).
struct ControlEntry
{
    const char* id;
    ControlKind kind;
    int argument;
    bool disabledOnCommand;
};
const ControlEntry kControls[] = {
    {"ID_U", ControlKind::UndoRedo, 0, true},
    {"ID_REDO", ControlKind::UndoRedo, 1, true},
    {"ID_EDITCOMPONENT", ControlKind::Component, 0, true},
    {"ID_ADDELEMENTS", ControlKind::Component, 1, true},
    {"ID_REMOVEELEMENTS", ControlKind::Component, 2, true},
    {"ID_EDITBASEPOINT", ControlKind::Component, 3, true},
    {"ID_SAVECOMPONENT", ControlKind::Component, 4, true},
    {"ID_CLOSECOMPONENT", ControlKind::Component, 5, true},
    {"ID_CUSTOMBLOCK_VISIBILITY_STATES", ControlKind::Component, 6, true},
    {"ID_CUSTOMBLOCK_VISIBILITYSELECT", ControlKind::Component, 7, true},
    {"ID_CUSTOMBLOCK_HIDE", ControlKind::Component, 8, true},
    {"ID_CUSTOMBLOCK_SHOW", ControlKind::Component, 9, true},
    {"ID_CUSTOMBLOCK_VISIBILITY_MODE", ControlKind::Component, 10, true},
    {"ID_RECORDMACRO", ControlKind::ComponentMacro, 0, true},
    {"ID_STOPMACRO", ControlKind::ComponentMacro, 1, true},
    {"ID_RUNMACRO", ControlKind::ComponentMacro, 2, true},
    {"ID_LAUNCHEDITOR", ControlKind::ComponentMacro, 3, true},
    {"ID_DELETEMACRO", ControlKind::ComponentMacro, 4, true},
    {"ID_AUTOARRANGE", ControlKind::DimensionFeatures, 0, false},
    {"ID_AUTODIMENSION", ControlKind::DimensionFeatures, 1, false},
};

// KrUIActionData reads the value back as quint64, so both sides must keep this type. The action
// does not own what the pointer refers to.
QVariant pointerData(const void* pointer)
{
    return QVariant::fromValue<quint64>(quint64(reinterpret_cast<quintptr>(pointer)));
}

QAction* makeControl(const ControlEntry& entry, CKrUIItemDefinition* definition)
{
    CKrMainFrame* frame = mainFrame();
    QWidget* parent = frame ? frame->GetWidget() : nullptr;
    CKrControlAction* control = nullptr;
    // A new ControlKind needs a case here: control would otherwise stay null and be dereferenced
    // below.
    switch (entry.kind) {
    case ControlKind::UndoRedo: control = new CKrUndoRedoControl(parent, definition, entry.argument == 1); break;
    case ControlKind::Component:
        control = new CKrComponentControl(parent, definition, CKrComponentControl::Action(entry.argument));
        break;
    case ControlKind::ComponentMacro:
        control = new CKrComponentMacroControl(parent, definition, CKrComponentMacroControl::Action(entry.argument));
        break;
    case ControlKind::DimensionFeatures:
        control = new CKrQdDimensionFeaturesControl(parent, definition,
                                                    CKrQdDimensionFeaturesControl::Action(entry.argument));
        break;
    }
    if (entry.disabledOnCommand)
        control->SetDisabledOnCommand(true);
    // A control shows its definition's icon as a plain action does, and
    // carries the definition, so that a refresh (KrUIRefreshAction) finds
    // the icon of the current theme again.
    control->setData(pointerData(definition));
    control->setIcon(definition->GetIcon(CKrUtils::GetToolbarsIconSize()));
    return control;
}

// Every property that QAction itself declares takes the value of a new
// action.
void resetAction(QAction* action)
{
    const QAction fresh;
    const QMetaObject& meta = QAction::staticMetaObject;
    // Starting at propertyOffset leaves out what QObject declares, so the object name survives.
    // Data and signal connections are not properties either: the caller has to set the data again
    // and must not connect twice.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.isWritable())
            property.write(action, property.read(&fresh));
    }
}
// Whether the action is an entry of the menu, or of a widget on the screen.
bool entryInUse(QAction* action, const QMenu* menu)
{
    // The target menu counts even while it is still hidden, since it is being filled at that
    // moment. With a null menu only visible widgets count.
    for (QWidget* widget : action->associatedWidgets())
        if (widget == menu || widget->isVisible())
            return true;
    return false;
}

// The definition's shared menu action when it is free for another entry of
// `menu`, else its first further action that is, else a new further action
// (the shared one owns them). The action taken leaves the closed menus that
// still hold it.
QAction* freeMenuAction(QAction* shared, QMenu* menu)
{
    QAction* chosen = nullptr;
    if (!entryInUse(shared, menu)) {
        chosen = shared;
    } else {
        for (QAction* further : shared->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
            if (!entryInUse(further, menu)) {
                chosen = further;
                break;
            }
    }
    if (!chosen)
        return new QAction(shared);
    // Left in a closed menu, the action would show the new entry's text and state there too.
    // associatedWidgets returns a list of its own, so removing while looping over it is fine.
    for (QWidget* widget : chosen->associatedWidgets())
        widget->removeAction(chosen);
    return chosen;
}
} // namespace

quint64 KrUIActionData(const QAction* action)
{
    return action ? action->data().value<quint64>() : 0;
}

QAction* KrUICreateAction(CKrUIItemDefinition* definition)
{
    if (!definition)
        return nullptr;
    // A control is returned as it is, without the connection, texts and tips that a plain action
    // gets below.
    for (const ControlEntry& entry : kControls)
        if (definition->GetId().compare(QLatin1String(entry.id), Qt::CaseInsensitive) == 0)
            return makeControl(entry, definition);

    auto* action = new QAction(QCoreApplication::instance());
    action->setData(pointerData(definition));
    if (CKrCommandWindow* window = commandWindow())
        QObject::connect(action, &QAction::triggered, window, &CKrCommandWindow::OnAcceleratorAction);
    action->setIcon(definition->GetIcon(CKrUtils::GetToolbarsIconSize()));
    if (KrUIDebugMode() & kKrDebugModePlainUI) {
        action->setToolTip(definition->GetName());
    } else {
        action->setText(definition->GetName());
        action->setToolTip(definition->GetDescription());
    }
    action->setStatusTip(definition->GetDescription());
    return action;
}

QAction* KrUICreateMenuAction(CKrUIItemDefinition* definition, CKrUIMenuItem* item, QMenu* menu)
{
    if (!definition)
        return nullptr;
    auto* action = qobject_cast<QAction*>(definition->GetMenuAction());
    if (action) {
        action = freeMenuAction(action, menu);
        // Clears what the last entry left behind, such as a disabled or hidden state, which some
        // state rules would not undo themselves.
        resetAction(action);
    } else {
        action = new QAction(QCoreApplication::instance());
        definition->SetMenuAction(action);
    }
    action->setData(pointerData(item));
    // A reused action is already connected. Without the unique connection each rebuilt menu would
    // add another, and one click would run the command several times.
    if (CKrCommandWindow* window = commandWindow())
        QObject::connect(action, &QAction::triggered, window, &CKrCommandWindow::OnAcceleratorMenuAction,
                         Qt::UniqueConnection);
    const QIcon& icon = definition->GetIcon(CKrUtils::GetToolbarsIconSize());
    if (!icon.isNull())
        action->setIcon(icon);
    action->setToolTip(definition->GetName());
    action->setStatusTip(definition->GetDescription());
    // Must come after the tips are set: the rule for remembered dimension styles replaces the tool
    // tip with the style's name.
    KrUIApplyMenuActionState(*definition, action);
    return action;
}
