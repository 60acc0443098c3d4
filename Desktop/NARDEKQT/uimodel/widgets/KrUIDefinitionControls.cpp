/*
 * Turns a definition's id into a finished combo box by way of one static table. Each row pairs an
 * id with a maker function and with the settings to apply afterwards. KrUICreateControl looks the
 * row up, lets the maker build the normal or the preview widget, and then applies the settings,
 * the focus policy and the tool-tip properties in one place, so the makers only construct. A new
 * control therefore needs just a row here, provided its class derives from CKrQtComboBox or its
 * settings are kNone.
 */
#include "KrUIDefinitionControls.h"
#include "KrComboControls.h"
#include "KrUIModelServices.h"
#include "KrUtils.h"
#include <QIcon>
#include <QVariant>
#include <functional>
#include <vector>

namespace {
// Chooses what KrUICreateControl does to the widget once the maker has returned it. Any value but
// kNone makes it treat the widget as a CKrQtComboBox.
enum Settings
{
    kNone,      // the named coordinate systems: used as they come
    kCommon,    // the common settings
    kNoDisable, // the common settings, but kept enabled during commands
};

struct Control
{
    const char* id;
    Settings settings;
    std::function<QWidget*(QWidget* parent, bool preview)> make;
};

// Normal and Preview must both accept the same argument list, since one pack serves both. A plain
// nullptr keeps its own type through the pack and converts to whatever pointer the constructor
// takes; a literal 0 would arrive as an int and not convert.
template <class Normal, class Preview, class... Args>
QWidget* make(bool preview, Args... args)
{
    if (preview)
        return new Preview(args...);
    return new Normal(args...);
}

const std::vector<Control>& controls()
{
    // Built on the first call and kept for the life of the process, so the pointer to a row that
    // KrUICreateControl holds stays valid. The vector is const: rows cannot be added at run time.
    static const std::vector<Control> table = {
        {"control_OPTColor", kCommon,
         [](QWidget* p, bool v) {
             return make<CKrQtStandardColorComboBox, CKrQtStandardColorComboBoxPreview>(v, p, nullptr, true);
         }},
        {"control_Linetype", kCommon,
         [](QWidget* p, bool v) -> QWidget* {
             if (v) {
                 auto* list = new CKrQtLineTypeComboBoxPreview(p, nullptr, true);
                 list->SetOptionFlag(true);
                 return list;
             }
             auto* list = new CKrQtLineTypeComboBox(p, nullptr, true);
             list->SetOptionFlag(true);
             return list;
         }},
        {"control_LineWeight", kCommon,
         [](QWidget* p, bool v) {
             return make<CKrQtStandardLineWeightCombobox, CKrQtStandardLineWeightComboboxPreview>(v, p, nullptr);
         }},
        {"control_Layer", kCommon,
         [](QWidget* p, bool v) -> QWidget* {
             // The normal class takes one more argument than its preview twin, so the two cannot
             // share one argument pack and are constructed separately.
             if (v)
                 return new CKrQtDetailedLayerComboBoxPreview(p, nullptr, true);
             return new CKrQtDetailedLayerComboBox(p, nullptr, true, true);
         }},
        {"control_Layer_state", kCommon,
         [](QWidget* p, bool v) {
             return make<CKrQtDetailedLayerStateComboBox, CKrQtDetailedLayerStateComboBoxPreview>(v, p, nullptr, true);
         }},
        {"control_Plotstyle", kCommon,
         [](QWidget* p, bool v) {
             return make<CKrQtPlotStylePropertiesComboBox, CKrQtPlotStylePropertiesComboBoxPreview>(
                 v, true, true, p, static_cast<OdDbDatabase*>(nullptr), true, static_cast<const void*>(nullptr));
         }},
        {"control_TextStyle", kCommon,
         [](QWidget* p, bool v) {
             return make<CKrQtTextStyleCombobox, CKrQtTextStyleComboboxPreview>(v, p, nullptr, true);
         }},
        {"control_DimStyle", kCommon,
         [](QWidget* p, bool v) {
             return make<CKrQtDimStyleCombobox, CKrQtDimStyleComboboxPreview>(v, p, nullptr, true);
         }},
        {"control_RlStyle", kCommon,
         [](QWidget* p, bool v) {
             return make<CKrQtRichLineStyleCombobox, CKrQtRichLineStyleComboboxPreview>(v, p, nullptr, true);
         }},
        {"control_TableStyle", kCommon,
         [](QWidget* p, bool v) {
             return make<CKrQtTableStyleCombobox, CKrQtTableStyleComboboxPreview>(v, p, nullptr, true);
         }},
        {"control_MleaderStyle", kCommon,
         [](QWidget* p, bool v) {
             return make<CKrQtMleaderStyleCombobox, CKrQtMleaderStyleComboboxPreview>(v, p, nullptr, true);
         }},
        {"control_KrNamedCcsCombo", kNone, [](QWidget* p, bool) -> QWidget* { return new CKrCCSComboBox(p); }},
        {"control_VisibilityState", kNoDisable,
         [](QWidget* p, bool) -> QWidget* { return new CKrQtVisibilityStateComboBox(p); }},
        {"control_VisibilityElement", kNoDisable,
         [](QWidget* p, bool) -> QWidget* { return new CKrQtVisibilityElementComboBox(p); }},
        {"control_Macro", kCommon,
         [](QWidget* p, bool v) {
             return make<CKrQtMacroComboBox, CKrQtMacroComboBoxPreview>(v, p, nullptr, true, true);
         }},
        // The scale list is made without parent.
        {"control_scalelist_combo", kCommon,
         [](QWidget*, bool v) {
             return make<CKrQtScaleListCombobox, CKrQtScaleListComboboxPreview>(
                 v, static_cast<QWidget*>(nullptr), static_cast<OdDbDatabase*>(nullptr), true);
         }},
    };
    return table;
}
} // namespace

QWidget* KrUICreateControl(CKrUIItemDefinition* definition, QWidget* parent, bool preview)
{
    if (!definition)
        return nullptr;
    const Control* found = nullptr;
    // Whole-string comparison keeps ids with a common beginning apart: "CONTROL_LAYER" finds
    // control_Layer and not control_Layer_state, so the order of the rows does not matter.
    for (const Control& control : controls())
        if (definition->GetId().compare(QLatin1String(control.id), Qt::CaseInsensitive) == 0) {
            found = &control;
            break;
        }
    if (!found)
        return nullptr;
    QWidget* widget = found->make(parent, preview);
    if (found->settings != kNone) {
        // The cast is unchecked. It holds only because each row that is not kNone makes a class
        // derived from CKrQtComboBox; a row breaking this would give undefined behaviour here, not
        // a null pointer.
        auto* combo = static_cast<CKrQtComboBox*>(widget);
        combo->setMinimumContentsLength(15);
        // The policy by its name: the value 2 of older headers is the plain
        // minimum-contents-length policy, without room for the icon.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // True for kCommon and false for kNoDisable; this is the one difference between the two
        // settings.
        combo->SetDisabledOnCommand(found->settings == kCommon);
        combo->SetVARIESString(QString());
    }
    const bool scaleList = qstrcmp(found->id, "control_scalelist_combo") == 0;
    widget->setFocusPolicy(scaleList ? Qt::ClickFocus : Qt::NoFocus);
    // The properties are read from the definition once, at creation. A later change of its name,
    // description or icon does not reach a control that already exists.
    if (!(KrUIDebugMode() & kKrDebugModePlainUI)) {
        widget->setProperty("Description", QVariant(QString(definition->GetDescription())));
        widget->setProperty("Title", QVariant(QString(definition->GetName())));
        widget->setProperty("Image", QVariant(definition->GetIcon(CKrUtils::GetToolbarsIconSize())));
    }
    return widget;
}
