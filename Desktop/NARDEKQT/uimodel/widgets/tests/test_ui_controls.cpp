// The drop-down lists that command definitions make: the class of each id,
// the arguments it is made with, and the settings every control gets.
#include "KrComboControls.h"
#include "KrUIDefinitionControls.h"
#include "KrUILiveSide.h"
#include "KrUIModelTestSupport.h"
#include "KrUIShortcuts.h"
#include <QWidget>
#include <memory>
#include <typeinfo>

namespace {
// One row of the table: the id and preview choice passed in, then what the made control must
// report.
struct ControlCase
{
    // The spelling varies in case on purpose of the check: "CONTROL_LAYER" and "control_Layer"
    // must both lead to the layer list.
    const char* id;
    bool preview;
    // A reference suffices, as type_info objects last until the program ends.
    const std::type_info& type;
    QVector<bool> flags; // the constructor's flags; empty for the lists without
    // False for the scale list, which is expected without a parent although one is passed in.
    bool parented;
    bool disabledOnCommand;
};

// A preview request usually selects a class of its own, but the visibility-state row asks for a
// preview and expects the ordinary class. The flags can differ too: the layer list takes two, its
// preview one.
const ControlCase kControls[] = {
    {"CONTROL_LAYER", false, typeid(CKrQtDetailedLayerComboBox), {true, true}, true, true},
    {"control_Layer", true, typeid(CKrQtDetailedLayerComboBoxPreview), {true}, true, true},
    {"control_Layer_state", false, typeid(CKrQtDetailedLayerStateComboBox), {true}, true, true},
    {"control_OPTColor", true, typeid(CKrQtStandardColorComboBoxPreview), {true}, true, true},
    {"control_Linetype", false, typeid(CKrQtLineTypeComboBox), {true}, true, true},
    {"control_LineWeight", false, typeid(CKrQtStandardLineWeightCombobox), {}, true, true},
    {"control_Plotstyle", false, typeid(CKrQtPlotStylePropertiesComboBox), {true, true, true}, true, true},
    {"control_TextStyle", false, typeid(CKrQtTextStyleCombobox), {true}, true, true},
    {"control_DimStyle", true, typeid(CKrQtDimStyleComboboxPreview), {true}, true, true},
    {"control_RlStyle", false, typeid(CKrQtRichLineStyleCombobox), {true}, true, true},
    {"control_TableStyle", false, typeid(CKrQtTableStyleCombobox), {true}, true, true},
    {"control_MleaderStyle", false, typeid(CKrQtMleaderStyleCombobox), {true}, true, true},
    {"control_VisibilityState", true, typeid(CKrQtVisibilityStateComboBox), {}, true, false},
    {"control_VisibilityElement", false, typeid(CKrQtVisibilityElementComboBox), {}, true, false},
    {"control_Macro", true, typeid(CKrQtMacroComboBoxPreview), {true, true}, true, true},
    {"control_scalelist_combo", false, typeid(CKrQtScaleListCombobox), {true}, false, true},
};

// The caller owns the result. The name and description set here are the texts that the control's
// "Title" and "Description" properties must show.
CKrUIItemDefinition* control(const QString& id)
{
    CKrUIItemDefinition* definition = NewKrUIItemDefinition(CKrString(id), nullptr);
    definition->SetName(CKrString("Layer"));
    definition->SetDescription(CKrString("The current layer"));
    return definition;
}
} // namespace

TEST_CASE("definition controls: the class and arguments of each id and the common settings")
{
    UIModelWorld world;
    QWidget parent;
    for (const ControlCase& c : kControls) {
        CAPTURE(c.id);
        CAPTURE(c.preview);
        std::unique_ptr<CKrUIItemDefinition> definition(control(QString::fromLatin1(c.id)));
        // The control is destroyed at the end of each round, before the parent. Qt then takes it
        // off the parent's child list, so it is not deleted twice.
        std::unique_ptr<QWidget> made(KrUICreateControl(definition.get(), &parent, c.preview));
        REQUIRE(made);
        // Compares the exact dynamic type; a cast would also accept a derived class.
        CHECK(typeid(*made) == c.type);
        auto* combo = dynamic_cast<CKrQtComboBox*>(made.get());
        REQUIRE(combo);
        CHECK(combo->GetDatabase() == nullptr);
        CHECK(combo->GetFlags() == c.flags);
        CHECK(made->parentWidget() == (c.parented ? &parent : nullptr));
        // QByteArray makes this a comparison of the characters; two plain char pointers would be
        // compared by address.
        const bool scaleList = QByteArray(c.id) == "control_scalelist_combo";
        CHECK(made->focusPolicy() == (scaleList ? Qt::ClickFocus : Qt::NoFocus));
        CHECK(combo->minimumContentsLength() == 15);
        CHECK(combo->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon);
        CHECK(combo->GetVARIESString().isEmpty());
        CHECK(combo->IsDisabledOnCommand() == c.disabledOnCommand);
        CHECK(made->property("Title").toString() == QStringLiteral("Layer"));
        CHECK(made->property("Description").toString() == QStringLiteral("The current layer"));
        CHECK(made->property("Image").isValid());
    }

    // The line-type list gets its own option; the plot-style list no
    // property description.
    std::unique_ptr<CKrUIItemDefinition> linetype(control(QStringLiteral("control_Linetype")));
    std::unique_ptr<QWidget> lines(KrUICreateControl(linetype.get(), &parent, true));
    CHECK(static_cast<CKrQtLineTypeComboBoxPreview*>(lines.get())->GetOptionFlag());
    std::unique_ptr<CKrUIItemDefinition> plot(control(QStringLiteral("control_Plotstyle")));
    std::unique_ptr<QWidget> styles(KrUICreateControl(plot.get(), &parent, false));
    CHECK(static_cast<CKrQtPlotStylePropertiesComboBox*>(styles.get())->GetDescription() == nullptr);
}

TEST_CASE("definition controls: the coordinate-system list, plain tool tips and unknown ids")
{
    UIModelWorld world;
    QWidget parent;
    std::unique_ptr<CKrUIItemDefinition> ccs(control(QStringLiteral("control_KrNamedCcsCombo")));
    std::unique_ptr<QWidget> list(KrUICreateControl(ccs.get(), &parent, true));
    // Required, because the static_cast further down relies on the type.
    REQUIRE(dynamic_cast<CKrCCSComboBox*>(list.get()));
    CHECK(list->parentWidget() == &parent);
    CHECK(list->focusPolicy() == Qt::NoFocus);
    // Made as it comes: no common settings.
    CHECK(static_cast<QComboBox*>(list.get())->minimumContentsLength() == 0);

    // With this mode value the same layer control must come without the three properties. One that
    // was never set reads as an invalid QVariant.
    world.host.debugMode = 0x40000000;
    std::unique_ptr<CKrUIItemDefinition> layer(control(QStringLiteral("control_Layer")));
    std::unique_ptr<QWidget> plain(KrUICreateControl(layer.get(), &parent, false));
    for (const char* name : {"Title", "Description", "Image"}) {
        CAPTURE(name);
        CHECK_FALSE(plain->property(name).isValid());
    }

    // "control_Layers" is a known id plus one letter, so a match on the beginning alone would
    // wrongly make a layer list. Unknown and empty ids give null and no substitute widget.
    for (const char* id : {"control_Layers", "ID_LINE", ""}) {
        CAPTURE(id);
        std::unique_ptr<CKrUIItemDefinition> other(control(QString::fromLatin1(id)));
        CHECK(KrUICreateControl(other.get(), &parent, false) == nullptr);
    }
    CHECK(KrUICreateControl(nullptr, &parent, false) == nullptr);

    // Through the definition's face (a toolbar asks so): the live side makes
    // the toolbar's control with the toolbar as parent; none without a live
    // side, none for a parent that is no widget.
    CKrUILiveSide* previous = KrUISetLiveSide(nullptr);
    CHECK(layer->CreateControl(&parent) == nullptr);
    KrUISetLiveSide(KrUIStandardLiveSide());
    // The face returns a plain QObject, which the caller owns here. Being declared after the
    // parent, it is deleted first.
    std::unique_ptr<QObject> made(layer->CreateControl(&parent));
    CHECK(dynamic_cast<CKrQtDetailedLayerComboBox*>(made.get()));
    CHECK(static_cast<QWidget*>(made.get())->parentWidget() == &parent);
    // A widget's parent must itself be a widget, so this object gives null even though the id is
    // known.
    QObject notWidget;
    CHECK(layer->CreateControl(&notWidget) == nullptr);
    std::unique_ptr<CKrUIItemDefinition> line(control(QStringLiteral("ID_LINE")));
    CHECK(line->CreateControl(&parent) == nullptr);
    KrUISetLiveSide(previous);
}
