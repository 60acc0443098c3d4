// The dimension tabs' property controls: which control an id makes, when
// the arrow and format lists are enabled, what they show for the selected
// dimensions and what an entered value writes (one undoable change).
#include "KrRibbonDimensionControls.h"
#include "KrRibbonPropertyTestSupport.h"
#include "OdDmUtil.h"
#include <QTest>
#include <doctest/doctest.h>

namespace KrRibbonDimensionTest {
using namespace KrRibbonPropertyTest;
using K = OdDbDimensionKind;

// The property scope with selected dimensions in place of lines.
struct DimScope : PropertyScope
{
    // Passes 0 to the base, then appends one dimension per kind to model space and selects them
    // all. dims keeps the order of the list, so with {kRotated, kRadial} dims[1] is the radial
    // one.
    explicit DimScope(std::initializer_list<K> kinds) : PropertyScope(0)
    {
        for (K kind : kinds) {
            OdDbObjectPtr model = db()->getModelSpaceId().openObject(OdDb::kForWrite);
            dims.push_back(OdDbBlockTableRecord::cast(model.get())->appendEntity(odDbNewDimension(kind).get()));
        }
        Select(dims);
    }
    // Changes a dimension directly, not through a control, so it leaves no RIBBON_VALUE events in
    // the log. Cases use it to set up values and can then expect the log to hold only what the
    // control did.
    template <class F> void Write(size_t i, F&& f)
    {
        OdDbObjectPtr object = dims[i].openObject(OdDb::kForWrite);
        f(*OdDbDimension::cast(object.get()));
    }
    // The return type is a plain auto, so the result is a copy and stays valid after the object is
    // released.
    template <class F> auto Read(size_t i, F&& f)
    {
        OdDbObjectPtr object = dims[i].openObject(OdDb::kForRead);
        return f(*OdDbDimension::cast(object.get()));
    }
    std::vector<OdDbObjectId> dims;
};

// Builds the control through the same factory the ribbon uses and hands ownership to the caller.
// An unknown id or a control of another class gives a null pointer.
template <class T> std::unique_ptr<T> make(const char* id)
{
    QWidget* made = CreateDimensionControl(QString::fromLatin1(id), QStringLiteral("tip"), nullptr);
    auto* typed = dynamic_cast<T*>(made);
    // The cast also fails when nothing was made, and deleting null does nothing. A control of the
    // wrong class is freed here because nobody else owns it.
    if (!typed)
        delete made;
    return std::unique_ptr<T>(typed);
}

// Types the text as a user would and presses Return.
void typeInto(QLineEdit* edit, const QString& text)
{
    // Selecting first makes the typed characters replace the shown value instead of being added to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Stands for leaving the field: editingFinished is emitted by hand, so neither the focus nor the
// Return key is involved.
void typeAndLeave(CKrRibbonLineEditControlBase* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
    emit edit->editingFinished();
}
} // namespace KrRibbonDimensionTest

using namespace KrRibbonDimensionTest;

TEST_CASE("dimension controls: the control of each id, ids compared ignoring case")
{
    DimScope scope({K::kRotated});
    struct Case
    {
        const char* id;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        bool (*is)(QWidget*);
    };
    const Case cases[] = {
        {"kRDIMENSIONTEXTHEIGHT", [](QWidget* w) { return !!dynamic_cast<CKrRibbonDimensionTextHeightLineEdit*>(w); }},
        {"KrDimensionArrowSize", [](QWidget* w) { return !!dynamic_cast<CKrRibbonDimensionArrowSize*>(w); }},
        {"krdimensionscalelinearlineedit",
         [](QWidget* w) { return !!dynamic_cast<CKrRibbonDimensionScaleLinearLineEdit*>(w); }},
        {"KrDimensionArrow", [](QWidget* w) {
             // A cast to a base class also succeeds for a derived one. The first arrow case
             // therefore rules out CKrRibbonDimensionArrow1, and the next rules out
             // CKrRibbonDimensionArrow2, so each id is tied to its own class.
             return dynamic_cast<CKrRibbonDimensionArrow*>(w) && !dynamic_cast<CKrRibbonDimensionArrow1*>(w);
         }},
        {"KrDimensionArrow1", [](QWidget* w) {
             return dynamic_cast<CKrRibbonDimensionArrow1*>(w) && !dynamic_cast<CKrRibbonDimensionArrow2*>(w);
         }},
        {"KRDIMENSIONARROW2", [](QWidget* w) { return !!dynamic_cast<CKrRibbonDimensionArrow2*>(w); }},
        {"KrDimensionTextColor", [](QWidget* w) { return !!dynamic_cast<CKrRibbonDimensionTextColorCombo*>(w); }},
        {"KrDimensionDecimalSeparatorLineEdit",
         [](QWidget* w) { return !!dynamic_cast<CKrRibbonDimensionDecimalSeparatorLineEdit*>(w); }},
        {"KrDimensionUnitSystemCombo", [](QWidget* w) { return !!dynamic_cast<CKrRibbonDimensionUnitSystemCombo*>(w); }},
        {"KrDimensionDecimalAngleFormat",
         [](QWidget* w) { return !!dynamic_cast<CKrDimensionDecimalAngleFormatCombo*>(w); }},
        {"KrDimensionAnnotative", [](QWidget* w) { return !!dynamic_cast<CKrRibbonAnnotativeComboBox*>(w); }},
        {"KrDimensionAnnotativeScale", [](QWidget* w) { return !!dynamic_cast<CKrDimensionAnnotativeScaleCB*>(w); }},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        std::unique_ptr<QWidget> made(CreateDimensionControl(QString::fromLatin1(c.id), QStringLiteral("tip"), nullptr));
        REQUIRE(made);
        CHECK(c.is(made.get()));
        CHECK(made->toolTip() == QLatin1String("tip"));
    }
    // One extra letter after a known id makes nothing, so the whole id is compared and not just
    // its beginning.
    CHECK(CreateDimensionControl(QStringLiteral("KrDimensionTextHeightX"), QString(), nullptr) == nullptr);
    // The text height field is 150 pixels wide at 96 dpi.
    CHECK(make<CKrRibbonDimensionTextHeightLineEdit>("KrDimensionTextHeight")->width() == 150);
}

TEST_CASE("dimension controls: the arrow and angle lists by the kinds selected")
{
    struct Case
    {
        const char* name;
        std::initializer_list<K> kinds;
        bool arrow, twoArrows, unit, angle;
    };
    // A list is enabled only when the whole selection suits it. Two rotated dimensions enable the
    // pair of arrow lists and two radial kinds the single one, but rotated with radial enables
    // neither. That mixed pair still has lengths in common, so the unit list stays enabled; the
    // angle list needs angular kinds throughout.
    const Case cases[] = {
        {"rotated and radial", {K::kRotated, K::kRadial}, false, false, true, false},
        {"two rotated", {K::kRotated, K::kRotated}, false, true, true, false},
        {"radial and jogged radius", {K::kRadial, K::kRadialLarge}, true, false, true, false},
        {"two angular kinds", {K::k2LineAngular, K::k3PointAngular}, false, true, false, true},
        {"arc and ordinate", {K::kArc, K::kOrdinate}, false, false, true, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        DimScope scope(c.kinds);
        // The arrow lists are asked straight after creation, without Update, so their enabled
        // state must already be right then. The unit and angle lists are asked after an Update.
        CHECK(make<CKrRibbonDimensionArrow>("KrDimensionArrow")->isEnabled() == c.arrow);
        CHECK(make<CKrRibbonDimensionArrow1>("KrDimensionArrow1")->isEnabled() == c.twoArrows);
        CHECK(make<CKrRibbonDimensionArrow2>("KrDimensionArrow2")->isEnabled() == c.twoArrows);
        auto unit = make<CKrRibbonDimensionUnitSystemCombo>("KrDimensionUnitSystemCombo");
        auto angle = make<CKrDimensionDecimalAngleFormatCombo>("KrDimensionDecimalAngleFormat");
        unit->Update();
        angle->Update();
        CHECK(unit->isEnabled() == c.unit);
        CHECK(angle->isEnabled() == c.angle);
    }
    // A line among the dimensions disables them all.
    DimScope scope({K::kRotated});
    scope.Select({scope.dims[0], scope.AddLine()});
    CHECK_FALSE(make<CKrRibbonDimensionArrow1>("KrDimensionArrow1")->isEnabled());
}

// With DIMSAH off both ends draw DIMBLK. Giving the first end its own arrowhead means turning
// DIMSAH on, and from then on the second end reads DIMBLK2. The old DIMBLK must therefore be
// copied there, or the second end would change its look too.
TEST_CASE("dimension controls: a first arrowhead chosen while DIMSAH is off keeps the second side's look")
{
    DimScope scope({K::kRotated});
    const OdDbObjectId tick = OdDmUtil::getArrowId(OdString("_ARCHTICK"), scope.db());
    REQUIRE_FALSE(tick.isNull());
    // Only DIMBLK is set, so the tick reaches both ends through the shared variable.
    scope.Write(0, [&](OdDbDimension& d) { OdDbDimVars::setDimblk(d, tick); });
    auto first = make<CKrRibbonDimensionArrow1>("KrDimensionArrow1");
    auto second = make<CKrRibbonDimensionArrow2>("KrDimensionArrow2");
    first->Update();
    // displayNames maps the shown text to the block name, so key() searches backwards from "DOT"
    // to the text. It returns an empty string when there is no such entry, which the next line
    // rules out.
    const QString dot = first->displayNames().key(QStringLiteral("DOT"));
    REQUIRE_FALSE(dot.isEmpty());
    // Changing the index is the user's choice here, and it triggers the write.
    first->setCurrentIndex(first->findText(dot));

    const OdDbObjectId dotId = OdDmUtil::getArrowId(OdString("_DOT"), scope.db());
    CHECK(scope.Read(0, [](OdDbDimension& d) { return OdDbDimVars::dimsah(d); }));
    CHECK(scope.Read(0, [](OdDbDimension& d) { return OdDbDimVars::dimblk(d); }).isNull());
    CHECK(scope.Read(0, [](OdDbDimension& d) { return OdDbDimVars::dimblk1(d); }) == dotId);
    CHECK(scope.Read(0, [](OdDbDimension& d) { return OdDbDimVars::dimblk2(d); }) == tick);
    // Four variables change but there is a single start and end pair, so one undo takes back the
    // whole choice.
    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    // The second list shows the former look.
    CKrVariant shown;
    // Reads the value straight from the dimension, so the second list needs no Update to show that
    // DIMBLK2 now holds the tick.
    second->GetValue(scope.dims[0].openObject(), shown);
    CHECK(shown.GetObjectId() == tick);
}

TEST_CASE("dimension controls: the unit format list shows a mixed value, writes the chosen one, and drops the mixed item")
{
    DimScope scope({K::kRotated, K::kAligned});
    // The two dimensions get different formats, 2 and 4, so that the list has no common value to
    // show.
    scope.Write(0, [](OdDbDimension& d) { OdDbDimVars::setDimlunit(d, 2); });
    scope.Write(1, [](OdDbDimension& d) { OdDbDimVars::setDimlunit(d, 4); });
    auto unit = make<CKrRibbonDimensionUnitSystemCombo>("KrDimensionUnitSystemCombo");
    unit->Update();
    // Six formats plus the mixed item, which is added last and so has index 6.
    REQUIRE(unit->count() == 7);
    CHECK(unit->currentText() == QLatin1String("*VARIES*"));
    CHECK(unit->VariesIndex() == 6);
    // Choosing the mixed item writes nothing.
    unit->Apply(6);
    CHECK(scope.log.events.empty());

    // Engineering is stored as 3, a value neither dimension had, so reading 3 from both shows that
    // both were written.
    unit->setCurrentIndex(unit->findText(QStringLiteral("Engineering")));
    for (size_t i = 0; i < 2; ++i)
        CHECK(scope.Read(i, [](OdDbDimension& d) { return OdDbDimVars::dimlunit(d); }) == 3);
    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    // The mixed item goes away at the next Update, once the values agree. The count falls from 7
    // to 6 and VariesIndex becomes -1.
    unit->Update();
    CHECK(unit->count() == 6);
    CHECK(unit->VariesIndex() == -1);
    CHECK(unit->currentText() == QLatin1String("Engineering"));
}

TEST_CASE("dimension controls: the angle format is written inside one undoable step; an angle format without item shows none")
{
    DimScope scope({K::k2LineAngular, K::k3PointAngular});
    auto angle = make<CKrDimensionDecimalAngleFormatCombo>("KrDimensionDecimalAngleFormat");
    angle->Update();
    REQUIRE(angle->currentText() == QLatin1String("Decimal degrees"));
    // Index and stored value coincide in this list: index 3 writes DIMAUNIT 3, and the initial 0
    // was shown as "Decimal degrees".
    angle->setCurrentIndex(3);
    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    for (size_t i = 0; i < 2; ++i)
        CHECK(scope.Read(i, [](OdDbDimension& d) { return OdDbDimVars::dimaunit(d); }) == 3);
    // A single undo must bring both dimensions back to 0. Two separate steps would leave one of
    // them at 3.
    REQUIRE(scope.db()->undo());
    for (size_t i = 0; i < 2; ++i)
        CHECK(scope.Read(i, [](OdDbDimension& d) { return OdDbDimVars::dimaunit(d); }) == 0);

    // Both dimensions agree on 4, for which the list has no item. This is not a mixed value, so
    // neither a format nor the mixed item may be shown and both indexes below are -1.
    for (size_t i = 0; i < 2; ++i)
        scope.Write(i, [](OdDbDimension& d) { OdDbDimVars::setDimaunit(d, 4); });
    angle->Update();
    CHECK(angle->currentIndex() == -1);
    CHECK(angle->VariesIndex() == -1);
}

TEST_CASE("dimension controls: the decimal separator field")
{
    DimScope scope({K::kRotated, K::kRotated});
    scope.Write(0, [](OdDbDimension& d) { OdDbDimVars::setDimdsep(d, u'.'); });
    scope.Write(1, [](OdDbDimension& d) { OdDbDimVars::setDimdsep(d, u','); });
    auto edit = make<CKrRibbonDimensionDecimalSeparatorLineEdit>("KrDimensionDecimalSeparatorLineEdit");
    edit->Update();
    CHECK(edit->text() == QLatin1String("*VARIES*"));

    typeInto(edit.get(), QStringLiteral(";"));
    for (size_t i = 0; i < 2; ++i)
        CHECK(scope.Read(i, [](OdDbDimension& d) { return OdDbDimVars::dimdsep(d); }) == u';');
    CHECK(scope.services.alerts.empty());
    // Takes the semicolon back, so the dimensions hold '.' and ',' again for the refusals that
    // follow.
    REQUIRE(scope.db()->undo());
    CHECK(scope.Read(1, [](OdDbDimension& d) { return OdDbDimVars::dimdsep(d); }) == u',');

    // Two characters: the user is told, the text comes back, nothing is
    // written.
    edit->Update();
    // The accepted semicolon left its events in the log, which would hide whether the refused
    // entry wrote anything.
    scope.log.events.clear();
    typeInto(edit.get(), QStringLiteral("ab"));
    REQUIRE(scope.services.alerts.size() == 1);
    CHECK(scope.services.alerts[0].text == QLatin1String("Decimal separator must be one character"));
    CHECK(scope.services.alerts[0].title == QLatin1String("Error"));
    CHECK(scope.services.alerts[0].flags == 0);
    CHECK(edit->text() == QLatin1String("*VARIES*"));
    CHECK(scope.log.events.empty());

    // A separator a dimension refuses: the others are written and the user
    // hears how many refused.
    scope.services.alerts.clear();
    edit->selectAll();
    // keyClicks sends its characters as Latin-1, which has no euro sign, so the text is inserted
    // directly. It replaces the selection as typing would.
    edit->insert(QStringLiteral("\u20ac"));
    QTest::keyClick(edit.get(), Qt::Key_Return);
    REQUIRE(scope.services.alerts.size() == 1);
    CHECK(scope.services.alerts[0].text.startsWith(QLatin1String("2 dimension(s) refused")));
    // Both dimensions refused, hence the 2 in the message, and the first one still has the '.' it
    // was given at the start.
    CHECK(scope.Read(0, [](OdDbDimension& d) { return OdDbDimVars::dimdsep(d); }) == u'.');
}

TEST_CASE("dimension controls: the number fields refuse what the variable refuses and write the rest")
{
    struct Case
    {
        const char* id;
        const char* typed;
        int code;
        double written; // NaN: refused
        const char* alert;
    };
    // NaN marks a refused entry because 0 and negative numbers are valid results in this table.
    // NaN does not compare equal even to itself, so the loop asks std::isnan.
    const double refused = std::numeric_limits<double>::quiet_NaN();
    // The limits belong to the variable and not to the field type: 0 is refused as a text height
    // but written as an arrow size, and -2 is accepted as a linear scale.
    const Case cases[] = {
        {"KrDimensionTextHeight", "0", OdDbDimVars::kDimtxt, refused, "Value must be positive"},
        {"KrDimensionTextHeight", "5", OdDbDimVars::kDimtxt, 5.0, nullptr},
        {"KrDimensionArrowSize", "0", OdDbDimVars::kDimasz, 0.0, nullptr},
        {"KrDimensionScaleLinearLineEdit", "-2", OdDbDimVars::kDimlfac, -2.0, nullptr},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        CAPTURE(c.typed);
        DimScope scope({K::kRotated, K::kAligned});
        std::unique_ptr<QWidget> made(CreateDimensionControl(QString::fromLatin1(c.id), QString(), nullptr));
        auto* edit = dynamic_cast<CKrDimensionLineEditControlBase*>(made.get());
        REQUIRE(edit);
        edit->Update();
        const QString before = edit->text();
        typeAndLeave(edit, QString::fromLatin1(c.typed));
        for (size_t i = 0; i < 2; ++i) {
            // Looks for an override stored on the dimension itself under the variable's code. A
            // refused entry must leave none, so the result is null; merely reading the effective
            // value could not tell the two apart.
            const OdResBufPtr value = scope.Read(i, [&](OdDbDimension& d) { return OdDbDimVars::override(d, c.code); });
            if (std::isnan(c.written)) {
                CHECK(value.isNull());
            } else {
                REQUIRE(value);
                CHECK(value->getDouble() == c.written);
            }
        }
        if (c.alert) {
            // Two dimensions are selected but one message is expected, so the entry is refused as
            // a whole and not once per dimension.
            REQUIRE(scope.services.alerts.size() == 1);
            CHECK(scope.services.alerts[0].text == QLatin1String(c.alert));
            CHECK(scope.services.alerts[0].title == QLatin1String("Error"));
            CHECK(edit->text() == before);
        } else {
            CHECK(scope.services.alerts.empty());
        }
    }
}

TEST_CASE("dimension controls: the text colour list reports agreement and writes the colour")
{
    DimScope scope({K::kRotated, K::kRotated});
    auto color = make<CKrRibbonDimensionTextColorCombo>("KrDimensionTextColor");
    OdCmColor shown;
    // Returns true when the selected dimensions agree and puts their colour in the argument. New
    // dimensions agree on ByBlock.
    CHECK(color->GetDimensionColor(shown));
    CHECK(shown.colorMethod() == OdCmEntityColor::kByBlock);
    scope.Write(1, [](OdDbDimension& d) { OdDbDimVars::setDimclrt(d, OdCmColor(OdCmEntityColor::byACI(1))); });
    CHECK_FALSE(color->GetDimensionColor(shown));
    // The dimensions differ at this point, ByBlock and index 1, so finding 3 in both shows that
    // neither was skipped.
    color->SetDimensionColor(OdCmColor(OdCmEntityColor::byACI(3)));
    for (size_t i = 0; i < 2; ++i)
        CHECK(scope.Read(i, [](OdDbDimension& d) { return OdDbDimVars::dimclrt(d).colorIndex(); }) == 3);
    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    // The list shows the drawing colour itself, not a palette look-alike.
    color->Update();
    CHECK(color->currentText() == QStringLiteral("Green"));
    scope.log.events.clear();
    // Picks ByBlock as a click would, through the activated signal, with FindColor giving the
    // index of the entry.
    emit color->activated(color->FindColor(OdCmColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock))));
    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    CHECK(scope.Read(0, [](OdDbDimension& d) { return int(OdDbDimVars::dimclrt(d).colorMethod()); }) ==
          int(OdCmEntityColor::kByBlock));
    // Nothing selected: agreement, the colour left alone.
    scope.Select({});
    OdCmColor kept(OdCmEntityColor::byACI(5));
    // With an empty selection the argument must not be touched, so the colour of index 5 put in
    // beforehand has to survive the call.
    CHECK(color->GetDimensionColor(kept));
    CHECK(kept.colorIndex() == 5);
}
