/*
 * Turns row definitions into strips of widgets, for the live ribbon and for the customization
 * preview. Each Build walks the definition's items, asks the matching Create method for a widget,
 * reparents it and hands it to AddWidget; the live row then applies the item's enabled and visible
 * flags, while the preview tags the widget with the item's UID. Both rows rest on one layout whose
 * last item is a spacer, so insertions go in front of it and positions count widgets, not layout
 * items. Once a live row is built, items can still be added, inserted or removed through their
 * item faces.
 */
#include "KrRibbonRowImpl.h"
#include "KrHatchCommandSettings.h"
#include "KrRibbonButtonImpl.h"
#include "KrRibbonContextualTab.h"
#include "KrRibbonRowItems.h"
#include "KrRibbonSplitButtonImpl.h"
#include "KrRibbonToggleButtonImpl.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIRibbonItems.h"
#include "OdRxDynamicLinker.h"
#include "QtnRibbonBar.h"
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
CKrUI* rowUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

// The group takes its icon from the first item built that has one.
void rowGiveGroupIcon(Qtitan::RibbonGroup* group, const QIcon& icon)
{
    // The null test makes the first icon win; later items leave the group's icon alone.
    if (group && group->icon().isNull() && !icon.isNull())
        group->setIcon(icon);
}

QIcon rowDefinitionIcon(CKrUIItemDefinition* definition)
{
    // A missing definition gives a null icon, which rowGiveGroupIcon ignores, so a later item can
    // still supply one.
    return definition ? definition->GetIcon(CKrUtils::GetRibbonSmallButtonSize().width()) : QIcon();
}

// Keeps a widget disabled whatever enables it later: the control's own
// state (a command ending, a selection changing) never enables an item
// that its definition disables.
class CKrRibbonRowKeepDisabled : public QObject
{
public:
    explicit CKrRibbonRowKeepDisabled(QWidget* widget) : QObject(widget)
    {
        // The name lets rowApplyFlags find this object among the widget's direct children and not
        // install a second one. As a child of the widget it is deleted with it.
        setObjectName(QStringLiteral("KrRibbonRowKeepDisabled"));
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends EnabledChange after the state has changed. WA_ForceDisabled tells whether the
        // widget itself was disabled, where isEnabled() would also be false because of a disabled
        // parent. setEnabled(false) sets the attribute before it sends its own event, so the
        // nested call finds it set and the recursion ends.
        if (event->type() == QEvent::EnabledChange)
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && !widget->testAttribute(Qt::WA_ForceDisabled))
                widget->setEnabled(false);
        // The event still reaches the widget, which has to repaint for its new state.
        return false;
    }
};

// Compares pointers with the controls registered in the hatch settings, so a control has to be
// registered before rowApplyFlags runs for it.
bool rowIsHatchControl(const QWidget* widget)
{
    const HatchCommandSettings* settings = HatchCommandSettings::getHCS();
    for (int number : settings->GetControlNumbers())
        if (settings->GetControl(number) == widget)
            return true;
    return false;
}

// Called after the widget has its parent and its place in the row: setParent hides a widget, so a
// visible flag applied earlier would be lost.
void rowApplyFlags(QWidget* widget, const CKrUIRibbonRowItem* item)
{
    widget->setEnabled(item->IsEnabled());
    widget->setVisible(item->IsVisible());
    // An item that its definition disables stays so. The hatch controls'
    // states are only their first states: the hatch command changes them.
    if (!item->IsEnabled() && !rowIsHatchControl(widget) &&
        !widget->findChild<QObject*>(QStringLiteral("KrRibbonRowKeepDisabled"), Qt::FindDirectChildrenOnly))
        new CKrRibbonRowKeepDisabled(widget);
}

// The row kinds: the items a row holds.
bool rowKind(int kind)
{
    // These are the kinds of live items, a different enum from the CKrUIRibbonItem types that
    // Build switches on. Rows, panels and panel breaks fall to the default and are refused by
    // AddItem and InsertItem.
    switch (kind) {
    case CKrRibbonItem::kSplitButton:
    case CKrRibbonItem::kCommandButton:
    case CKrRibbonItem::kGallery:
    case CKrRibbonItem::kRowPanel:
    case CKrRibbonItem::kComboBox:
    case CKrRibbonItem::kSlider:
    case CKrRibbonItem::kCheckBox:
    case CKrRibbonItem::kCheckList:
    case CKrRibbonItem::kSeparator:
    case CKrRibbonItem::kButton:
    case CKrRibbonItem::kToggleButton:
    case CKrRibbonItem::kTextBox:
    case CKrRibbonItem::kMenuButton:
    case CKrRibbonItem::kLabel:
    case CKrRibbonItem::kForm:
        return true;
    default:
        return false;
    }
}

// The separator between items.
QWidget* rowSeparator(CKrUIRibbonRowItem* item, QWidget* parent, int style)
{
    auto* separator = new CKrRibbonSeparatorImpl(parent, style);
    separator->setObjectName(KrUIRibbonItemName(item));
    return separator;
}
} // namespace

QAction* KrRibbonDefinitionAction(CKrUIItemDefinition* definition, QObject* owner)
{
    // Whatever the UI manager makes is either handed to the owner as an action or, if it is not a
    // QAction, deleted here. Deleting null is harmless, so the missing cases need no test. With a
    // null owner the action has no parent and the caller must delete it.
    CKrUI* ui = rowUI();
    QObject* made = ui && definition ? ui->CreateDefinitionAction(definition) : nullptr;
    auto* action = qobject_cast<QAction*>(made);
    if (action)
        action->setParent(owner);
    else
        delete made;
    return action;
}

// --- base ---------------------------------------------------------------------------------------

CKrRibbonRowBaseImpl::CKrRibbonRowBaseImpl(QWidget* parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Takes the width left over and so keeps the widgets together at the start of the row. It must
    // stay the last layout item, because the insertions compute their index from the count minus
    // one.
    m_spacer = new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    m_layout->addItem(m_spacer);
}

QList<QWidget*> CKrRibbonRowBaseImpl::Widgets() const
{
    // The spacer's item has no widget, so it is passed over and list positions are widget
    // positions.
    QList<QWidget*> widgets;
    for (int i = 0; i < m_layout->count(); ++i)
        if (QWidget* widget = m_layout->itemAt(i)->widget())
            widgets << widget;
    return widgets;
}

void CKrRibbonRowBaseImpl::AddWidget(QWidget* widget)
{
    if (!widget)
        return;
    // With only the spacer the count is 1 and the widget goes to index 0; with two widgets the
    // count is 3 and it goes to index 2, in front of the spacer each time.
    m_layout->insertWidget(qMax(m_layout->count() - 1, 0), widget, 0);
    if (qobject_cast<QComboBox*>(widget)) {
        // From now on the spacer takes no width of its own.
        m_spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
        // Qt requires this after changeSize; without it the layout may go on using the spacer's
        // old size.
        m_layout->invalidate();
        return;
    }
    // The row is the context object, so the connection ends with the row even if the button
    // outlives it.
    if (auto* button = qobject_cast<QToolButton*>(widget))
        connect(button, &QToolButton::triggered, this, [this] {
            KrRibbonGuarded([this] {
                // Works from the inside out: the row, its parent, then the whole ribbon. Without a
                // builder, a bar or a Qtitan ribbon behind it, only the first two are told.
                updateGeometry();
                if (QWidget* parent = parentWidget())
                    parent->updateGeometry();
                CKrRibbonUI* builder = GetKrRibbonUI();
                CKrRibbonBar* bar = builder ? builder->GetRibbonBar() : nullptr;
                if (auto* ribbon = bar ? qobject_cast<Qtitan::RibbonBar*>(bar->GetWidget()) : nullptr)
                    ribbon->updateLayout();
            });
        });
}

void CKrRibbonRowBaseImpl::InsertWidgetAt(int position, QWidget* widget)
{
    // Translates a widget position into a layout index. With widgets A and B and the spacer,
    // position 1 matches at B and inserts before it, while position 2 finds no match and appends
    // at index 2, before the spacer.
    int seen = 0;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (!m_layout->itemAt(i)->widget())
            continue;
        if (seen == position) {
            m_layout->insertWidget(i, widget, 0);
            return;
        }
        ++seen;
    }
    // At or past the number of widgets: appended, as AddWidget does.
    m_layout->insertWidget(qMax(m_layout->count() - 1, 0), widget, 0);
}

// --- the live row -------------------------------------------------------------------------------

CKrRibbonRowImpl::CKrRibbonRowImpl(QWidget* parent) : CKrRibbonWidget(parent) {}

bool CKrRibbonRowImpl::IsRowKind(int kind)
{
    return rowKind(kind);
}

bool CKrRibbonRowImpl::Build(CKrUIRibbonRow* row, Qtitan::RibbonGroup* group)
{
    // A missing or empty definition is not an error: the row stays as it is and the result is
    // true.
    CKrUIRibbonRowItemCollection* items = row ? row->GetItems() : nullptr;
    if (!items || items->GetCount() == 0)
        return true;
    for (unsigned i = 0; i < items->GetCount(); ++i) {
        CKrUIRibbonRowItem* item = items->GetAt(i);
        if (!item)
            continue;
        switch (item->GetType()) {
        case CKrUIRibbonItem::kSplitButton: {
            auto* split = static_cast<CKrUIRibbonSplitButton*>(item);
            QWidget* widget = CreateSplitButton(split);
            // A split button without entries would show an arrow that opens
            // nothing: it is left out.
            auto* button = qobject_cast<QToolButton*>(widget);
            // A widget that is no QToolButton passes this test unchecked. The delete is right for
            // both cases, since deleting null does nothing.
            if (!widget || (button && (!button->menu() || button->menu()->actions().isEmpty()))) {
                delete widget;
                break;
            }
            widget->setParent(group);
            if (group && group->icon().isNull()) {
                CKrUIRibbonRowItemCollection* entries = split->GetItems();
                // Only the first command button among the entries is asked: the loop ends there
                // even if its definition has no icon, and the group then waits for a later item.
                for (unsigned e = 0; entries && e < entries->GetCount(); ++e)
                    if (CKrUIRibbonRowItem* entry = entries->GetAt(e);
                        entry && entry->GetType() == CKrUIRibbonItem::kCommandButton) {
                        rowGiveGroupIcon(group,
                                         rowDefinitionIcon(static_cast<CKrUIRibbonCommandButton*>(entry)->GetDefinition()));
                        break;
                    }
            }
            AddWidget(widget);
            rowApplyFlags(widget, item);
            break;
        }
        case CKrUIRibbonItem::kCommandButton: {
            auto* command = static_cast<CKrUIRibbonCommandButton*>(item);
            CKrUIItemDefinition* definition = command->GetDefinition();
            // The add-ins command appears only if its module is loaded at this moment; loading the
            // module later does not add the button to a row already built. The test comes before
            // the creation, so nothing has to be deleted.
            if (definition && QString(definition->GetId()).compare(QLatin1String("ID_WvADDINS"), Qt::CaseInsensitive) == 0 &&
                !odrxDynamicLinker()->isModuleLoaded(OdString("wvApi")))
                break;
            QWidget* widget = CreateCommandButton(command);
            if (!widget)
                break;
            widget->setParent(group);
            rowGiveGroupIcon(group, rowDefinitionIcon(definition));
            AddWidget(widget);
            rowApplyFlags(widget, item);
            break;
        }
        // The spacer counts as one layout item, so a count of 2 means one widget is present. Items
        // left out above do not count: a separator that follows only an omitted split button is
        // dropped as well.
        case CKrUIRibbonItem::kSeparator:
            // Only after a first widget.
            if (GetLayout()->count() >= 2)
                AddWidget(rowSeparator(item, group, static_cast<CKrUIRibbonSeparator*>(item)->GetSeparatorStyle()));
            break;
        case CKrUIRibbonItem::kRowPanel:
            // The creator receives the group itself, so no reparenting is done here.
            if (QWidget* widget = CreateRowPanel(static_cast<CKrUIRibbonRowPanel*>(item), group)) {
                AddWidget(widget);
                rowApplyFlags(widget, item);
            }
            break;
        case CKrUIRibbonItem::kControl:
        case CKrUIRibbonItem::kGallery: {
            // The sources are tried in turn, each only while there is no widget yet, so the first
            // that knows the id wins. A gallery has one fallback; a control has three: label,
            // hatch control, property control.
            QWidget* widget = CreateControl(item->GetId(), item->GetText());
            if (item->GetType() == CKrUIRibbonItem::kGallery) {
                // The contextual tab's gallery factory answers on every page.
                if (!widget)
                    widget = CKrRibbonContextualTab::Get().CreateGalleryItem(item->GetId(), item->GetText());
            } else {
                if (!widget)
                    widget = CreateLabel(item);
                if (!widget)
                    widget = CreateHatchControl(item);
                // Must run before setObjectName below, which replaces the name compared here, and
                // before rowApplyFlags, which reads the flag set here. While a hatch is being
                // edited the flag becomes false and the box is shown disabled.
                if (widget && widget->objectName().compare(QLatin1String("CKrHatchBoundaryPreserveCB"),
                                                           Qt::CaseInsensitive) == 0)
                    item->SetEnabled(!HatchCommandSettings::getHCS()->IsEditMode());
                if (!widget)
                    widget = CKrRibbonContextualTab::Get().CreatePropertyControl(item, this);
            }
            // An id that no source knows leaves no gap in the row; the next item follows directly.
            if (!widget)
                break;
            widget->setObjectName(KrUIRibbonItemName(item));
            widget->setParent(group);
            AddWidget(widget);
            rowApplyFlags(widget, item);
            break;
        }
        case CKrUIRibbonItem::kToggleButton:
            if (QWidget* widget = CreateToggleButton(static_cast<CKrUIRibbonToggleButton*>(item))) {
                widget->setParent(group);
                // The icon comes from the finished button, not from a definition as for command
                // buttons. A widget of another class gives none.
                if (auto* button = qobject_cast<QAbstractButton*>(widget))
                    rowGiveGroupIcon(group, button->icon());
                AddWidget(widget);
                rowApplyFlags(widget, item);
            }
            break;
        case CKrUIRibbonItem::kButton:
            if (QWidget* widget = CreateButton(static_cast<CKrUIRibbonButton*>(item))) {
                widget->setParent(group);
                if (auto* button = qobject_cast<QAbstractButton*>(widget))
                    rowGiveGroupIcon(group, button->icon());
                AddWidget(widget);
            }
            break;
        case CKrUIRibbonItem::kDataBoundDropDown:
            if (QWidget* widget = CreateDataBoundDropDown(static_cast<CKrUIRibbonDataBoundDropDown*>(item))) {
                widget->setObjectName(KrUIRibbonItemName(item));
                widget->setParent(group);
                AddWidget(widget);
                // A drop-down that its customization text disables ("~")
                // shows so, as the controls do.
                rowApplyFlags(widget, item);
            }
            break;
        // Unknown item types are skipped without a sign to the caller, as the result is true in
        // any case.
        default:
            break;
        }
    }
    return true;
}

void CKrRibbonRowImpl::AddItem(CKrRibbonItem* item)
{
    // A null item or one of a kind that does not sit in rows gives no widget, and only the
    // geometry is refreshed.
    QWidget* widget = item && rowKind(item->GetKind()) ? KrRibbonItemWidget(item) : nullptr;
    if (widget) {
        // Goes straight to the layout, not through AddWidget, so the spacer change for combo boxes
        // and the relayout connection for tool buttons do not apply here. A text box or form gets
        // its style once it is in place.
        GetLayout()->insertWidget(qMax(GetLayout()->count() - 1, 0), widget, 0);
        if (item->GetKind() == kTextBox || item->GetKind() == kForm)
            item->ApplyRibbonStyle();
    }
    updateGeometry();
}

void CKrRibbonRowImpl::InsertItem(int index, CKrRibbonItem* item)
{
    // An index at or past the number of widgets appends, as AddItem does
    // (the widget is never left outside the row).
    if (index < 0 || index >= GetItemCount()) {
        AddItem(item);
        return;
    }
    // Here the index is known to name an existing widget, so InsertWidgetAt finds its place before
    // that widget.
    if (QWidget* widget = item && rowKind(item->GetKind()) ? KrRibbonItemWidget(item) : nullptr)
        InsertWidgetAt(index, widget);
    updateGeometry();
}

void CKrRibbonRowImpl::RemoveItem(CKrRibbonItem* item)
{
    // Qt only takes the widget out of the layout: it is neither hidden nor deleted and keeps its
    // parent, so its further fate is up to the caller.
    if (QWidget* widget = item && rowKind(item->GetKind()) ? KrRibbonItemWidget(item) : nullptr)
        GetLayout()->removeWidget(widget);
    updateGeometry();
}

void CKrRibbonRowImpl::RemoveItemAt(int index)
{
    // value() yields null for an index out of range, so a bad index removes nothing.
    if (QWidget* widget = Widgets().value(index))
        GetLayout()->removeWidget(widget);
    updateGeometry();
}

int CKrRibbonRowImpl::GetItemCount() const
{
    return Widgets().size();
}

CKrRibbonItem* CKrRibbonRowImpl::GetItemAt(int index) const
{
    // An index out of range becomes a null widget and so a null item. Null also comes back for a
    // widget whose class is not among the known faces, though GetItemCount counts it.
    return KrRibbonItemFace(Widgets().value(index));
}

CKrRibbonItem* KrRibbonItemFace(QWidget* widget)
{
    if (!widget)
        return nullptr;
    // By the exact class: a subclass with a class name of its own is not
    // one of the faces looked for here.
    const QString name = QString::fromLatin1(widget->metaObject()->className());
    // The exact name proves the first cast valid. The second goes through the button's own face,
    // so the item returned is the one beneath that face.
    if (name == QLatin1String("CKrRibbonCommandButtonImpl"))
        return static_cast<CKrRibbonCommandButton*>(static_cast<CKrRibbonCommandButtonImpl*>(widget));
    if (name == QLatin1String("CKrRibbonButtonImpl"))
        return static_cast<CKrRibbonButton*>(static_cast<CKrRibbonButtonImpl*>(widget));
    if (name == QLatin1String("CKrRibbonToggleButtonImpl"))
        return static_cast<CKrRibbonToggleButton*>(static_cast<CKrRibbonToggleButtonImpl*>(widget));
    static const QStringList faces = {
        QStringLiteral("CKrRibbonSplitButtonImpl"), QStringLiteral("CKrRibbonSeparatorImpl"),
        QStringLiteral("CKrRibbonRowPanelImpl"),    QStringLiteral("CKrRibbonToggleButtonImpl"),
        QStringLiteral("CKrRibbonCheckBoxImpl"),    QStringLiteral("CKrRibbonTextBoxImpl"),
        QStringLiteral("CKrRibbonCheckListImpl"),   QStringLiteral("CKrRibbonComboBoxImpl"),
        QStringLiteral("CKrRibbonLabelImpl"),       QStringLiteral("QWidget"),
        QStringLiteral("CKrRibbonMenuButtonImpl"),  QStringLiteral("CKrRibbonSliderBaseImpl"),
        QStringLiteral("CKrRibbonFormImpl"),
    };
    // The name test comes first, then the cast decides. "QWidget" is also the name reported by a
    // QWidget subclass without Q_OBJECT; it passes if it has an item face, while a plain QWidget
    // yields null.
    return faces.contains(name) ? dynamic_cast<CKrRibbonItem*>(widget) : nullptr;
}

// --- the preview's row --------------------------------------------------------------------------

CKrRibbonRowPreviewImpl::CKrRibbonRowPreviewImpl(QWidget* parent) : CKrRibbonRowBaseImpl(parent) {}

bool CKrRibbonRowPreviewImpl::Build(CKrUIRibbonRow* row, Qtitan::RibbonGroup* owner)
{
    CKrUIRibbonRowItemCollection* items = row ? row->GetItems() : nullptr;
    if (!items || items->GetCount() == 0)
        return true;
    // A made widget shows the item: parented to the preview, marked with
    // the item's UID, watched by the preview.
    const auto show = [&](QWidget* widget, CKrUIRibbonRowItem* item) {
        // An item for which nothing was made leaves no trace in the preview.
        if (!widget)
            return;
        widget->setParent(owner);
        // SelectItem of the preview panel finds widgets by this property; the event filter lets
        // the panel see their mouse events.
        widget->setProperty("UID", QVariant(QString(item->GetUID())));
        if (owner)
            widget->installEventFilter(owner);
        AddWidget(widget);
    };
    // Unlike the live row, no enabled or visible flags are applied and no group icon is set.
    for (unsigned i = 0; i < items->GetCount(); ++i) {
        CKrUIRibbonRowItem* item = items->GetAt(i);
        if (!item)
            continue;
        switch (item->GetType()) {
        case CKrUIRibbonItem::kSplitButton:
            show(CreateSplitButton(static_cast<CKrUIRibbonSplitButton*>(item)), item);
            break;
        case CKrUIRibbonItem::kCommandButton:
            show(CreateCommandButton(static_cast<CKrUIRibbonCommandButton*>(item)), item);
            break;
        // The rule of the live row, but with style 0 whatever the definition says. A separator
        // gets no UID and no filter here, so it is not picked as an item.
        case CKrUIRibbonItem::kSeparator:
            if (GetLayout()->count() >= 2)
                AddWidget(rowSeparator(item, owner, 0));
            break;
        case CKrUIRibbonItem::kRowPanel:
            // The panel's widget is added without a UID or filter of its own from this method.
            if (QWidget* widget = CreateRowPanel(static_cast<CKrUIRibbonRowPanel*>(item), owner))
                AddWidget(widget);
            break;
        case CKrUIRibbonItem::kControl:
        case CKrUIRibbonItem::kGallery:
            // Only CreateControl is asked; the label, hatch and contextual tab fallbacks of the
            // live row are not tried.
            show(CreateControl(item->GetId(), item->GetText()), item);
            break;
        case CKrUIRibbonItem::kToggleButton:
            show(CreateToggleButton(static_cast<CKrUIRibbonToggleButton*>(item)), item);
            break;
        case CKrUIRibbonItem::kButton:
            show(CreateButton(static_cast<CKrUIRibbonButton*>(item)), item);
            break;
        case CKrUIRibbonItem::kDataBoundDropDown:
            show(CreateDataBoundDropDown(static_cast<CKrUIRibbonDataBoundDropDown*>(item)), item);
            break;
        default:
            break;
        }
    }
    return true;
}
