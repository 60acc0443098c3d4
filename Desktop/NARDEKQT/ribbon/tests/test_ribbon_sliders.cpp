// The ribbon's sliders: transparency of the selection or of new objects,
// hatch transparency, circle smoothing, and the plain slider's face.
#include "KrHatchCommandSettings.h"
#include "KrRibbonPropertyTestSupport.h"
#include "KrRibbonSliders.h"
#include "OdDbHatch.h"
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <optional>
#include <doctest/doctest.h>

namespace KrRibbonSliderTest {
using namespace KrRibbonPropertyTest;

// Returns the packed 32-bit form, so a check compares the method in the high byte and the alpha in
// the low byte at once: 0x0200007F is "by alpha" with alpha 127. The id must belong to an entity,
// as the result of the cast is used without a test.
OdUInt32 Transparency(const OdDbObjectId& id)
{
    return OdDbEntity::cast(id.openObject(OdDb::kForRead).get())->transparency().serializeOut();
}

void SetTransparency(const OdDbObjectId& id, OdUInt32 value)
{
    // Takes the same packed form that Transparency() returns, so a case can write a value and
    // compare it bit for bit. The entity is opened for write in one expression and closed when the
    // statement ends, which leaves it free for the slider to open.
    OdCmTransparency transparency;
    transparency.serializeIn(value);
    OdDbEntity::cast(id.openObject(OdDb::kForWrite).get())->setTransparency(transparency);
}

OdUInt32 Variable(OdDbDatabase* db, const char* name)
{
    // The variable holds a signed 32-bit number. The cast makes it comparable with the unsigned
    // values that Transparency() and FromPercent() give.
    return OdUInt32(db->getSysVar(OdString(name))->getInt32());
}

// Types into the value field as a user would and leaves it.
void Type(QLineEdit* field, const QString& text)
{
    // With the whole text selected, the first key replaces the old value instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, text);
    // keyClicks() sends no Return and moves no focus, so the signal that ends an edit is raised by
    // hand. Without it the slider would not be told that the typing is over.
    emit field->editingFinished();
}
} // namespace KrRibbonSliderTest

TEST_CASE("transparency values and the ribbon's percentages convert both ways")
{
    using namespace KrRibbonTransparency;
    // Alpha counts opacity, so it runs against the percentage: 0xFF is 0 % and 0 is 100 %. Alpha
    // 0x7F is 127, which leaves 128 of 255, or 50.2 %, read as 50; 0x19 is 25, which leaves 230 of
    // 255, or 90.2 %, read as 90.
    const std::pair<OdUInt32, int> reads[] = {
        {0x020000FF, 0}, {0x0200007F, 50}, {0x02000019, 90}, {0x02000000, 100},
        // Any method but by alpha reads 0 %.
        {0x00000000, 0}, {0x01000019, 0}, {0x03000019, 0},
    };
    for (const auto& [value, percent] : reads) {
        CAPTURE(value);
        CHECK(ToPercent(value) == percent);
    }
    // Writing cuts the fraction off: 50 % of 255 is 127.5 and becomes 0x7F, and the 10 % left at
    // 90 is 25.5 and becomes 0x19. Percentages outside 0 to 100 are pulled to the nearer end, so
    // -5 writes as 0 and 150 as 100.
    const std::pair<int, OdUInt32> writes[] = {
        {0, 0x020000FF}, {50, 0x0200007F}, {90, 0x02000019}, {-5, 0x020000FF}, {150, 0x02000000},
    };
    for (const auto& [percent, value] : writes) {
        CAPTURE(percent);
        CHECK(FromPercent(percent) == value);
    }
    // The fraction lost in writing must not show up as a shifted percentage when the value is read
    // back.
    CHECK(ToPercent(FromPercent(50)) == 50);
}

TEST_CASE("the transparency slider shows the selection's percentage, or *VARIES* when it differs")
{
    using namespace KrRibbonSliderTest;
    PropertyScope scope;
    CKrRibbonSliderTransparencyImpl slider;
    // The two lines get different values while both belong to the scope's initial selection, which
    // is why the first Update() finds no common percentage.
    SetTransparency(scope.lines[0], KrRibbonTransparency::FromPercent(50));
    SetTransparency(scope.lines[1], KrRibbonTransparency::FromPercent(30));
    slider.Update();
    // The slider has no position for "differs", so it rests at 0 and the text field alone tells
    // that case from a true 0 %.
    CHECK(slider.GetSlider()->value() == 0);
    CHECK(slider.GetValueField()->text() == QLatin1String("*VARIES*"));
    CHECK(slider.IsValid());

    scope.Select({scope.lines[0]});
    slider.Update();
    CHECK(slider.GetSlider()->value() == 50);
    CHECK(slider.GetValueField()->text() == QLatin1String("50"));

    // Nothing selected: the percentage of new objects.
    scope.Select({});
    // 0x02000019 reads as 90 %. The selection is empty by now, so neither line's 50 or 30 may
    // appear.
    scope.db()->setSysVar(OdString("CETRANSPARENCY"), OdResBuf::newRb(90, OdInt32(0x02000019)));
    slider.Update();
    CHECK(slider.GetValueField()->text() == QLatin1String("90"));
    CHECK(slider.GetSlider()->value() == 90);
}

TEST_CASE("the transparency slider sets the selection, or new objects' transparency without one")
{
    using namespace KrRibbonSliderTest;
    PropertyScope scope;
    CKrRibbonSliderTransparencyImpl slider;
    // Kept to prove later that a change made on a selection leaves the default for new objects
    // alone.
    const OdUInt32 current = Variable(scope.db(), "CETRANSPARENCY");

    // A dimension that stands for a dynamic constraint keeps its own.
    OdDbObjectPtr model = scope.db()->getModelSpaceId().openObject(OdDb::kForWrite);
    auto dimension = OdRxObjectImpl<OdDbDimension>::createObject();
    dimension->setConstraintDynamic(true);
    // Both pointers are released right after the append, so that the model space and the dimension
    // are closed before the slider opens the selected objects for write.
    const OdDbObjectId constraint = OdDbBlockTableRecord::cast(model.get())->appendEntity(dimension.get());
    model.release();
    dimension.release();
    // The constraint stands between the two lines, so the second line also shows that skipping an
    // object does not end the loop over the selection.
    scope.Select({scope.lines[0], constraint, scope.lines[1]});
    slider.Update();

    // Typed values outside 0 to 90 are taken back.
    for (const char* refused : {"91", "-1", "x"}) {
        CAPTURE(refused);
        Type(slider.GetValueField(), QString::fromLatin1(refused));
        CHECK(slider.GetValueField()->text() == QLatin1String("0"));
        CHECK(Transparency(scope.lines[0]) == 0);
    }
    Type(slider.GetValueField(), QStringLiteral("50"));
    CHECK(Transparency(scope.lines[0]) == 0x0200007F);
    CHECK(Transparency(scope.lines[1]) == 0x0200007F);
    CHECK(Transparency(constraint) == 0);
    // A typed value also moves the slider, so the two controls keep showing the same percentage.
    CHECK(slider.GetSlider()->value() == 50);
    CHECK(Variable(scope.db(), "CETRANSPARENCY") == current);
    // One step takes it back.
    REQUIRE(scope.db()->undo());
    CHECK(Transparency(scope.lines[0]) == 0);
    CHECK(Transparency(scope.lines[1]) == 0);

    // Moving the slider with nothing selected sets the variable.
    scope.Select({});
    // There is no Update() after the selection is emptied, so the slider must look at the
    // selection when it is moved. The old position was 50; QSlider reports a change only when the
    // value differs.
    slider.GetSlider()->setValue(90);
    CHECK(Variable(scope.db(), "CETRANSPARENCY") == 0x02000019);
    CHECK(slider.GetValueField()->text() == QLatin1String("90"));
    CHECK(Transparency(scope.lines[0]) == 0);
    // 0 % is written as by alpha and fully opaque, 0x020000FF, and not as raw 0, which is a
    // different method although it also reads 0 %.
    slider.GetSlider()->setValue(0);
    CHECK(Variable(scope.db(), "CETRANSPARENCY") == 0x020000FF);
}

TEST_CASE("the smoothing slider sets the viewport's circle sides through the display quality command")
{
    using namespace KrRibbonSliderTest;
    PropertyScope scope(0);
    CKrRibbonSliderArcCircleSmoothingImpl slider;
    CHECK(slider.GetMinimum() == 1);
    CHECK(slider.GetMaximum() == 20000);
    CHECK(slider.GetValue() == 1000);
    // Setting the value alone sends no command; the release does. The expected list would hold
    // more than one entry for 2500 otherwise. This keeps a drag from sending a command at each
    // position it passes.
    slider.GetSlider()->setValue(2500);
    emit slider.GetSlider()->sliderReleased();
    Type(slider.GetValueField(), QStringLiteral("1000"));
    // 20001 is one above the maximum: no third command follows and the field returns to the 1000
    // taken before it.
    Type(slider.GetValueField(), QStringLiteral("20001"));
    CHECK(scope.services.expressions ==
          std::vector<QString>{"^C^C_DISPLAYQUALITY y 2500", "^C^C_DISPLAYQUALITY y 1000"});
    CHECK(slider.GetValueField()->text() == QLatin1String("1000"));
}

TEST_CASE("Escape in the hatch transparency field takes the edit back, or else cancels the command")
{
    using namespace KrRibbonSliderTest;
    PropertyScope scope(0);
    // The settings come from a static accessor and may carry values from another case, so both
    // flags are cleared before the slider reads its first value.
    HatchCommandSettings::getHCS()->SetEditMode(false);
    HatchCommandSettings::getHCS()->SetUseCurrent(false);
    CKrRibbonSliderHPTransparencyImpl slider;
    slider.Update();
    // Escape restores the last accepted text, so the checks below mean something only if that text
    // is "0" at the start.
    REQUIRE(slider.GetLastAcceptedText() == QLatin1String("0"));
    QLineEdit* field = slider.GetValueField();

    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("40"));
    // The key goes to the slider widget and not to the field, so it is the slider that decides
    // between the two uses of Escape. Typing has marked the field as modified, which selects
    // taking the edit back, and nothing is sent.
    QTest::keyClick(&slider, Qt::Key_Escape);
    CHECK(field->text() == QLatin1String("0"));
    CHECK(scope.services.sent.empty());

    // With the modified mark cleared there is no edit to take back, so the same key now sends its
    // message instead.
    field->setModified(false);
    QTest::keyClick(&slider, Qt::Key_Escape);
    CHECK(scope.services.sent == std::vector<std::vector<int>>{{-5002}});

    // Return takes a value: the next hatch's transparency, bracketed by the
    // editor's hatch events.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("50"));
    emit field->returnPressed();
    // 50 % arrives in the packed form, 255 * 50 / 100 cut to 127, or 0x7F, under the by-alpha
    // method.
    CHECK(Variable(scope.db(), "HPTRANSPARENCY") == 0x0200007F);
    CHECK(scope.log.events ==
          std::vector<std::string>{"start RIBBON_HATCH_MODELESS", "end RIBBON_HATCH_MODELESS"});
    // A transaction left open would keep later changes of the drawing inside it, so the count must
    // be back at zero.
    CHECK(scope.db()->numActiveTransactions() == 0);
    // A refused value brings the last accepted text back.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("95"));
    // 95 lies above what the field accepts. The text comes back as "50" and not "0", so the
    // accepted value of the previous Return has replaced the first one.
    emit field->returnPressed();
    CHECK(field->text() == QLatin1String("50"));
}

TEST_CASE("a plain slider's face sets the slider and the value field")
{
    CKrRibbonSliderBaseImpl slider;
    // Values go in through the general slider interface and are read back from the Qt widgets,
    // which shows that the interface reaches the controls underneath.
    CKrRibbonSlider& face = slider;
    face.SetId(CKrString("Opacity"));
    // The range is set before the value because QSlider holds its value within the range in force
    // at that moment.
    face.SetMinimum(5);
    face.SetMaximum(40);
    face.SetValue(12);
    // The text is set on its own and may carry a unit; it is shown as given and leaves the value
    // at 12.
    face.SetText(CKrString("12 %"));
    face.SetTextBoxWidth(30);
    CHECK(face.GetKind() == CKrRibbonItem::kSlider);
    CHECK(slider.GetSlider()->objectName() == QLatin1String("Opacity"));
    CHECK(slider.GetSlider()->minimum() == 5);
    CHECK(slider.GetSlider()->maximum() == 40);
    CHECK(face.GetValue() == 12);
    CHECK(slider.GetValueField()->text() == QLatin1String("12 %"));
    CHECK(face.GetTextBoxWidth() == 30);
    // Disabling through the interface reaches the slider widget alone; the value field stays open
    // for typing.
    face.SetEnabled(false);
    CHECK_FALSE(slider.GetSlider()->isEnabled());
    CHECK(slider.GetValueField()->isEnabled());
}

TEST_CASE("a by-layer hatch transparency reads as the layer's own transparency")
{
    using namespace KrRibbonSliderTest;
    PropertyScope scope(2);
    HatchCommandSettings::getHCS()->SetEditMode(false);
    HatchCommandSettings::getHCS()->SetUseCurrent(false);
    // Raw 0 is the by-layer state here, so the percentage shown has to come from a layer.
    scope.db()->setSysVar(OdString("HPTRANSPARENCY"), OdResBuf::newRb(90, OdInt32(0)));
    // Layers with their transparency as a file keeps it, and one without.
    const auto layer = [&](const char* name, std::optional<OdInt32> transparency) {
        auto record = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
        record->setName(OdString(name));
        const OdDbObjectId id =
            OdDbSymbolTable::cast(scope.db()->getLayerTableId().openObject(OdDb::kForWrite).get())->add(record.get());
        if (transparency) {
            // The transparency travels as extended data: group 1001 names the application and
            // group 1071 carries the 32-bit packed value. A layer given no value gets no such
            // data, which is a different case from a stored opaque value.
            OdResBufPtr xdata = OdResBuf::newRb(1001, "AcCmTransparency");
            xdata->setNext(OdResBuf::newRb(1071, *transparency));
            id.openObject(OdDb::kForWrite)->setXData(xdata.get());
        }
        return id;
    };
    const OdDbObjectId half = layer("Half", 0x0200007F);
    const OdDbObjectId faint = layer("Faint", 0x02000019);
    const OdDbObjectId plain = layer("Plain", std::nullopt);
    // By block has no meaning for a layer, so this value must fall back to opaque instead of being
    // decoded as alpha 0, which would read 100 %.
    const OdDbObjectId byBlock = layer("ByBlockLayer", 0x01000000);
    OdDbEntity::cast(scope.lines[0].openObject(OdDb::kForWrite).get())->setLayer(half);
    OdDbEntity::cast(scope.lines[1].openObject(OdDb::kForWrite).get())->setLayer(faint);

    struct Case
    {
        const char* name;
        OdDbObjectId current;
        std::vector<OdDbObjectId> selection;
        QString shown;
    };
    // The current layer is chosen to disagree with the selection where there is one: "Plain" would
    // show 0, so the 50 of the fifth case can come only from the line's own layer.
    const Case cases[] = {
        {"no selection: the current layer's 50 %", half, {}, "50"},
        {"no selection: the current layer's 90 %", faint, {}, "90"},
        {"no selection: a layer without its own is opaque", plain, {}, "0"},
        {"no selection: a layer's by-block value is opaque", byBlock, {}, "0"},
        {"a selected object: its layer, not the current one", plain, {scope.lines[0]}, "50"},
        {"objects on layers that differ", plain, {scope.lines[0], scope.lines[1]}, "*VARIES*"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        scope.db()->setCLAYER(c.current);
        scope.Select(c.selection);
        // A new slider for each case, so that no text or position from the case before can pass
        // for a fresh result.
        CKrRibbonSliderHPTransparencyImpl slider;
        slider.Update();
        CHECK(slider.GetValueField()->text() == c.shown);
        CHECK(slider.GetSlider()->value() == (c.shown == "*VARIES*" ? 0 : c.shown.toInt()));
    }
}
