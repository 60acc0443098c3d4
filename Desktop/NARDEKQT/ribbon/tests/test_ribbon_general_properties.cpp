// The lists of the selected entities' general properties (layer, colour,
// line type, line weight, transparency) that the ribbon's contextual tabs
// and the properties palette show: what they show, what a choice writes,
// and the drawing's current values while nothing is selected.
#include "KrComboControls.h"
#include "KrPropertiesWindow.h"
#include "KrPropertyWrite.h"
#include "KrRibbonPropertyTestSupport.h"
#include <functional>
#include <memory>
#include <doctest/doctest.h>

namespace KrRibbonGeneralTest {
using namespace KrRibbonPropertyTest;

// The record is named before it is added because a symbol table finds its records by name. The
// returned id is that of the record in the drawing.
OdDbObjectId generalAddLayer(OdDbDatabase* db, const char* name)
{
    auto layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
    layer->setName(OdString(name));
    return OdDbSymbolTable::cast(db->getLayerTableId().openObject(OdDb::kForWrite).get())->add(layer.get());
}

// Opens the entity for reading only. The returned pointer keeps it open, so the cases use it
// within one expression and release it before the next write.
OdDbEntityPtr generalEntity(const OdDbObjectId& id)
{
    return OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
}

// Picks the entry of the text as a click on it does; false without one.
bool generalPick(QComboBox& list, const QString& text)
{
    const int index = list.findText(text);
    if (index < 0)
        return false;
    // Setting the index from code does not emit activated in Qt; only a user's pick does. The
    // signal is therefore emitted by hand, after the index is set, so that a handler reading the
    // current entry sees the new one.
    list.setCurrentIndex(index);
    emit list.activated(index);
    return true;
}

struct GeneralList
{
    const char* name;
    // A factory and not a finished list, because the list must be created after the case has
    // opened its drawing. The caller owns the result.
    std::function<CKrQtComboBox*()> make;
    const char* shown;  // what the lines show at first
    const char* chosen; // the entry picked
    // The entity's property after the choice, and before it.
    std::function<bool(const OdDbEntity&)> changed;
    // Tested after the undo. It asks for the original value itself, so ending up with some third
    // value would fail as well.
    std::function<bool(const OdDbEntity&)> unchanged;
};

// The picked entries map to stored values: "Red" is colour index 1, and "0.50 mm" is 50 because
// line weights are kept in hundredths of a millimetre.
std::vector<GeneralList> generalLists()
{
    return {
        {"layer", [] { return new CKrQtDetailedLayerComboBox(nullptr, nullptr, true, true); }, "0", "Walls",
         [](const OdDbEntity& e) { return e.layer() == OdString("Walls"); },
         [](const OdDbEntity& e) { return e.layer() == OdString("0"); }},
        {"colour", [] { return new CKrQtStandardColorComboBox(nullptr, nullptr, true); }, "ByLayer", "Red",
         [](const OdDbEntity& e) { return e.color() == OdCmEntityColor::byACI(1); },
         [](const OdDbEntity& e) { return (e.color().colorMethod() == OdCmEntityColor::kByLayer); }},
        {"line type", [] { return new CKrQtLineTypeComboBox(nullptr, nullptr, true); }, "ByLayer", "Continuous",
         [](const OdDbEntity& e) { return e.linetype() == OdString("Continuous"); },
         [](const OdDbEntity& e) { return e.linetype() == OdString("ByLayer"); }},
        {"line weight", [] { return new CKrQtStandardLineWeightCombobox(nullptr, nullptr); }, "ByLayer", "0.50 mm",
         [](const OdDbEntity& e) { return e.lineWeight() == 50; },
         [](const OdDbEntity& e) { return e.lineWeight() == OdDb::kLnWtByLayer; }},
        {"transparency", [] { return new CKrQtTransparencyComboBox(nullptr, nullptr); }, "ByLayer", "30 %",
         [](const OdDbEntity& e) {
             // Compares the packed form of the transparency, so the method and the amount must
             // both match what 30 percent converts to.
             return e.transparency().serializeOut() == KrRibbonTransparency::FromPercent(30);
         },
         [](const OdDbEntity& e) { return e.transparency().method() == OdCmTransparency::kByLayer; }},
    };
}
} // namespace KrRibbonGeneralTest

TEST_CASE("the general property lists show what the selected entities share and write a choice to each of them "
          "as one undo step")
{
    using namespace KrRibbonGeneralTest;
    for (const GeneralList& c : generalLists()) {
        CAPTURE(c.name);
        // A new drawing for each list, so the log and the undo history hold nothing from the list
        // before.
        PropertyScope scope;
        generalAddLayer(scope.db(), "Walls");
        std::unique_ptr<CKrQtComboBox> list(c.make());
        list->Update();
        CHECK(list->currentText() == QLatin1String(c.shown));
        REQUIRE(generalPick(*list, QLatin1String(c.chosen)));
        for (const OdDbObjectId& line : scope.lines)
            CHECK(c.changed(*generalEntity(line)));
        // Two lines are changed inside a single start and end pair, which is what lets one undo
        // below restore both.
        CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
        // Reads the entities again, so the text compared next comes from what was written and not
        // from the pick itself.
        list->Update();
        CHECK(list->currentText() == QLatin1String(c.chosen));
        // One step takes the choice back from both.
        REQUIRE(scope.db()->undo());
        for (const OdDbObjectId& line : scope.lines)
            CHECK(c.unchanged(*generalEntity(line)));
    }
}

TEST_CASE("the general property lists mark differing entities, and without a selection show and set the "
          "drawing's current values")
{
    using namespace KrRibbonGeneralTest;
    PropertyScope scope;
    const OdDbObjectId walls = generalAddLayer(scope.db(), "Walls");
    // Moves one line directly, without a list, so the two selected lines no longer share a layer.
    OdDbEntity::cast(scope.lines[0].openObject(OdDb::kForWrite).get())->setLayer(walls);
    CKrQtDetailedLayerComboBox layers(nullptr, nullptr, true, true);
    layers.SetVARIESString(QString());
    layers.Update();
    // The layers differ: the empty mixed-value entry; picking it writes
    // nothing.
    CHECK_FALSE(layers.currentData().isValid());
    CHECK(layers.currentText().isEmpty());
    // The mixed entry is added to the real layers and does not replace them, so the user can still
    // choose one.
    CHECK(layers.findText(QStringLiteral("Walls")) >= 0);
    scope.log.events.clear();
    // The mixed entry is current, so this picks it again. It stands for no layer, and writing it
    // would overwrite the differing layers.
    emit layers.activated(layers.currentIndex());
    CHECK(scope.log.events.empty());
    CHECK(generalEntity(scope.lines[1])->layer() == OdString("0"));

    // Nothing selected: the current layer and colour, and a choice makes
    // them current for new objects.
    scope.Select({});
    layers.Update();
    CHECK(layers.currentText() == QStringLiteral("0"));
    REQUIRE(generalPick(layers, QStringLiteral("Walls")));
    CHECK(scope.db()->getCLAYER() == walls);
    CKrQtStandardColorComboBox colours(nullptr, nullptr, true);
    colours.Update();
    CHECK(colours.currentText() == QStringLiteral("ByLayer"));
    REQUIRE(generalPick(colours, QStringLiteral("Blue")));
    CHECK(scope.db()->getCECOLOR() == OdCmEntityColor::byACI(5));
    // The blue went to CECOLOR only; a line that already exists keeps ByLayer.
    CHECK(generalEntity(scope.lines[1])->color().colorMethod() == OdCmEntityColor::kByLayer);
}

TEST_CASE("the properties palette lists the selected line's general properties; a layer chosen there moves the "
          "line")
{
    using namespace KrRibbonGeneralTest;
    PropertyScope scope;
    const OdDbObjectId walls = generalAddLayer(scope.db(), "Walls");
    generalAddLayer(scope.db(), "Doors");
    OdDbEntity::cast(scope.lines[0].openObject(OdDb::kForWrite).get())->setLayer(walls);
    // Only the first line is selected, so the second can show that a choice stays within the
    // selection.
    scope.Select({scope.lines[0]});
    CKrPropertiesWindow window;
    window.UpdateProperties();
    CHECK(window.GetSelectionText() == QStringLiteral("1 object selected"));
    QStringList names;
    for (QComboBox* list : window.GetPropertyLists())
        names << list->objectName();
    // The list compares order as well as names, so adding or moving a property in the palette
    // means changing this line.
    CHECK(names == QStringList{"PropertiesColor", "PropertiesLayer", "PropertiesLinetype", "PropertiesLineweight",
                               "PropertiesTransparency"});
    auto* layer = window.findChild<CKrQtComboBox*>(QStringLiteral("PropertiesLayer"));
    REQUIRE(layer);
    layer->Update();
    CHECK(layer->currentText() == QStringLiteral("Walls"));
    REQUIRE(generalPick(*layer, QStringLiteral("Doors")));
    CHECK(generalEntity(scope.lines[0])->layer() == OdString("Doors"));
    CHECK(generalEntity(scope.lines[1])->layer() == OdString("0"));
    // Undoes the choice alone: the line returns to Walls, the layer it was given directly, and not
    // to layer 0.
    REQUIRE(scope.db()->undo());
    CHECK(generalEntity(scope.lines[0])->layer() == OdString("Walls"));
}
