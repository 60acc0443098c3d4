// The hatch tab: the controls the row makes for the hatch ids, their
// numbers in the hatch settings, their first states from the settings or
// the hatches being edited, and the key handling of the angle box.
#include "KrHatchCommandSettings.h"
#include "KrHatchControls.h"
#include "KrObjectAnnotationContext.h"
#include "KrRibbonPropertyTestSupport.h"
#include "KrRibbonTrackerTestSupport.h"
#include "KrRibbonRowImpl.h"
#include "KrRibbonSliders.h"
#include "OdDbHatch.h"
#include "QtnRibbonPage.h"
#include <algorithm>
#include <QAbstractButton>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <doctest/doctest.h>

namespace KrRibbonHatchTest {
using namespace KrRibbonPropertyTest;
using KrRibbonTest::CommandButton;
using KrRibbonTest::Control;
using KrRibbonTest::Definition;
using KrRibbonTest::Row;

// Stands in for a toggle read from a customization: the tip and definition reference are empty,
// and whatever is set is dropped. The toggles made from it therefore differ in their control id
// alone, which is what the row has to go by when it picks the hatch toggle to build.
class HatchToggleItem : public KrRibbonTest::RowItem<CKrUIRibbonToggleButton, CKrUIRibbonItem::kToggleButton>
{
public:
    using RowItem::RowItem;
    const CKrString& GetTip() const override { return m_none; }
    void SetTip(const CKrString&) override {}
    int GetButtonStyle() const override { return 3; }
    void SetButtonStyle(int) override {}
    const CKrString& GetDefinitionRef() const override { return m_none; }

private:
    // The getters return references, so the empty string has to be a member that lives as long as
    // the item.
    CKrString m_none;
};

// Host services whose pattern files are one small file of ANSI31.
class HatchPatternHost : public CKrHostAppServicesImpl
{
public:
    // The name is compared without regard to case and as a bare file name, so "ACAD.PAT" is found
    // and a name with a folder in front is not. The imperial and the metric name lead to the same
    // file, so a lookup gives ANSI31 whichever of them is asked for. For other names the result is
    // an empty string, which means not found.
    OdString findFile(const OdString& fileName, OdDbDatabase*, FindFileHint) override
    {
        const QString name = QString(fileName).toLower();
        if (name != QLatin1String("acad.pat") && name != QLatin1String("acadiso.pat"))
            return OdString();
        return OdString(dir.filePath(QStringLiteral("acad.pat")));
    }
    // The folder and the pattern file in it are deleted with the host, so the host has to outlive
    // every pattern lookup.
    QTemporaryDir dir;
};

// The items of a whole hatch tab in one row, in a document whose ribbon
// tracker shows the tab of selected hatches; the settings back as they were
// at the end.
struct HatchScope
{
    // Declared first and so destroyed last: the services in the scope below hold a plain pointer
    // to this host.
    OdStaticRxObject<HatchPatternHost> patternHost;
    KrRibbonTrackerTest::TrackerWorld scope{0};
    // The command buttons are handed plain pointers to these definitions. Declared before the
    // items, they are destroyed after them.
    std::vector<std::unique_ptr<Definition>> definitions;
    // Owns the items; the row below gets plain pointers to them and is destroyed first.
    std::vector<std::unique_ptr<CKrUIRibbonRowItem>> items;
    Row row;

    // Adds 8 command buttons, 16 controls and 8 toggles, 32 items in all. The settings are reset
    // before the items are made, because they are one object shared by all cases and could still
    // hold the values of an earlier one.
    HatchScope()
    {
        QFile file(patternHost.dir.filePath(QStringLiteral("acad.pat")));
        REQUIRE(file.open(QIODevice::WriteOnly));
        // One pattern with one family of lines: angle 45, origin 0,0 and lines .125 apart. ANSI31
        // is thus the one name a lookup in the file can find.
        file.write("*ANSI31, ANSI Iron, Brick, Stone masonry\n45, 0,0, 0,.125\n");
        file.close();
        // From here on the services look for pattern files in the temporary folder, so the file
        // has to be written and closed by now.
        scope.services.host = &patternHost;
        // Selected hatches have a tab of their own, as in the shipped
        // customization.
        scope.AddTab(scope.main, QStringLiteral("ID_TabHatchEdit"), QStringLiteral("Hatch Editor"));
        scope.AddSelector(scope.main, QStringLiteral("AcHatchSelected"), {QStringLiteral("ID_TabHatchEdit")});
        Reset();
        for (const char* id : {"ID_HATCHSPECIFYPOINT", "ID_HATCHSPECIFYENTITY", "ID_HatchRebuildBoundry",
                               "ID_HatchDeleteBoundry", "ID_HatchHighlightBoundry", "ID_PatternStylePreview",
                               "ID_SPECIFY_COORDINATE", "ID_HATCH_MATCH_PROPERTY"}) {
            // The vector may move its elements as it grows, but the definitions they own stay
            // where they are, so the pointer given to the button below stays valid.
            definitions.push_back(std::make_unique<Definition>(QString::fromLatin1(id), QString::fromLatin1(id),
                                                               QStringLiteral("^C^C_HATCHEDIT")));
            Add(new CommandButton(QString::fromLatin1(id), definitions.back().get()));
        }
        for (const char* id : {"KrHatchPatternTypeCombo", "KrHatchPatternControlCB", "KrHatchAngleCombo",
                               "KrHatchScaleCombo", "KrHatchSpacingLineEdit", "KrHatchISOPenWidthCombo",
                               "KrHatchUseBoundaryCB", "KrHatchBoundaryPreserveCB", "KrHatchPlacementCB",
                               "KrHatchDisplayCB", "KrHatchOriginCB", "KrHatchTransparencySlider", "KrHatchGapLE",
                               "KrHatchLayerCB", "KrHatchLineColorCB", "KrHatchBackgroundColorCB"})
            Add(new Control(QString::fromLatin1(id), QStringLiteral("tip")));
        for (const char* id : {"KrHatchAddInterSectingLines", "KrHatchScaleSheetUnit", "KrHatchCurrentDrawingOrigin",
                               "KrHatchSetAsDefault", "KrHatchModeAnnotative", "KrHatchAssociativeMode",
                               "KrHatchSeperateMode", "KrHatchFindInternalRegion"})
            Add(new HatchToggleItem(QString::fromLatin1(id)));
    }
    // The body runs before the members are destroyed, so the document is still there when its
    // settings are removed from the shared table.
    ~HatchScope()
    {
        HatchCommandSettings::getHCS()->removeSettings(scope.document.get());
        Reset();
    }
    HatchScope(const HatchScope&) = delete;
    HatchScope& operator=(const HatchScope&) = delete;

    // Puts the shared settings into the state the cases count on: not editing, predefined ANSI31,
    // not annotative, associative by default, one hatch for all boundaries, and no controls in the
    // number table. It runs at both ends of a scope so that the order of the cases does not
    // matter.
    static void Reset()
    {
        HatchCommandSettings* settings = HatchCommandSettings::getHCS();
        settings->SetEditMode(false);
        settings->m_editedHatches.clear();
        settings->m_patternType = OdDbHatch::kPreDefined;
        settings->m_patternName = CKrString("ANSI31");
        settings->m_annotative = false;
        settings->m_associativeDefault = 1;
        settings->m_separateHatches = false;
        settings->ClearControls();
    }
    // Takes ownership of the item; the row only refers to it.
    void Add(CKrUIRibbonRowItem* item)
    {
        items.emplace_back(item);
        row.items.Add(item);
    }
    // The hatch tab's row built into a new group (owned by the caller).
    Qtitan::RibbonGroup* Build()
    {
        auto* group = new Qtitan::RibbonGroup;
        // The row widget is made inside the group and is not returned: callers reach its controls
        // by number and delete the group. The item row is only read, so it can be built several
        // times over, which the rebuild case relies on.
        auto* built = new CKrRibbonRowImpl(group);
        REQUIRE(built->Build(&row, group));
        return group;
    }
    // Appends a hatch to model space and returns its id. User-defined hatches get the name
    // "_USER", all others ANSI31. The boundary squares are 10 wide and start 20 apart, so loop 0
    // spans x 0 to 10 and loop 1 spans x 20 to 30: separate areas that do not touch.
    OdDbObjectId AddHatch(OdInt16 type, bool associative, int loops = 1, bool doubled = false)
    {
        auto hatch = OdRxObjectImpl<OdDbHatch>::createObject();
        hatch->setPattern(type, OdString(type == OdDbHatch::kUserDefined ? "_USER" : "ANSI31"));
        hatch->setAssociative(associative);
        hatch->setPatternDouble(doubled);
        for (int i = 0; i < loops; ++i) {
            const double x = 20.0 * i;
            OdArray<OdGePoint2d> square;
            for (const OdGePoint2d& p : {OdGePoint2d(x, 0), OdGePoint2d(x + 10, 0), OdGePoint2d(x + 10, 10),
                                         OdGePoint2d(x, 10)})
                square.push_back(p);
            // The empty array holds the bulges: without any, the sides are straight.
            hatch->appendLoop(OdDbHatch::kExternal, square, OdArray<double>());
        }
        OdDbObjectPtr model = scope.db()->getModelSpaceId().openObject(OdDb::kForWrite);
        return OdDbBlockTableRecord::cast(model.get())->appendEntity(hatch.get());
    }
    // The hatches selected: the document's ribbon tracker makes them the
    // ones the hatch controls edit.
    void Edit(const std::vector<OdDbObjectId>& hatches)
    {
        scope.Select(hatches);
        scope.SelectionChanged();
        HatchCommandSettings* settings = HatchCommandSettings::getHCS();
        REQUIRE(settings->IsEditMode());
        // Compared in order and not as a set, because the crossing-lines state depends on which
        // hatch comes first.
        REQUIRE(std::vector<OdDbObjectId>(settings->m_editedHatches.begin(), settings->m_editedHatches.end()) ==
                hatches);
    }
    // The selection emptied: the tab goes and the controls act on the next
    // hatch again.
    void Deselect()
    {
        scope.Select({});
        scope.SelectionChanged();
        REQUIRE_FALSE(HatchCommandSettings::getHCS()->IsEditMode());
    }
};

QWidget* HatchRegistered(int number)
{
    // Null when the number has no entry or the entry is no widget, so callers test the result
    // before they use it.
    return qobject_cast<QWidget*>(HatchCommandSettings::getHCS()->GetControl(number));
}

// Whether the control of the number is enabled within its group.
bool HatchEnabled(int number, const QWidget* group)
{
    // The state is asked relative to the group: a disabled parent between the widget and the group
    // counts, while the state of the group itself and of what lies above it does not.
    QWidget* widget = HatchRegistered(number);
    REQUIRE(widget);
    return widget->isEnabledTo(const_cast<QWidget*>(group));
}

bool HatchChecked(int number)
{
    // A number that is missing or belongs to no button ends the case here instead of passing as
    // unchecked.
    auto* button = qobject_cast<QAbstractButton*>(HatchRegistered(number));
    REQUIRE(button);
    return button->isChecked();
}
} // namespace KrRibbonHatchTest
using namespace KrRibbonHatchTest;

// Four groups are built from the same row, and the first one lives to the end. That makes it
// possible to tell an entry that was replaced from one that was removed.
TEST_CASE("the hatch tab registers its controls by number; a rebuild replaces them, a removed page leaves none")
{
    HatchScope hatch;
    std::unique_ptr<Qtitan::RibbonGroup> first(hatch.Build());
    QList<int> expected;
    // 0 to 32 are 33 numbers; without 27 there are 32, one for each item of the scope.
    for (int number = 0; number <= 32; ++number)
        if (number != 27) // the transparency drop-down is not in this row
            expected << number;
    QList<int> numbers = HatchCommandSettings::getHCS()->GetControlNumbers();
    // Sorted because the order in which the table gives its numbers is not under test.
    std::sort(numbers.begin(), numbers.end());
    CHECK(numbers == expected);
    QWidget* firstAngle = HatchRegistered(9);
    REQUIRE(qobject_cast<CKrHatchAngleCB*>(firstAngle));
    CHECK(first->isAncestorOf(firstAngle));
    CHECK(firstAngle->toolTip() == QStringLiteral("tip"));
    REQUIRE(qobject_cast<CKrRibbonSliderHPTransparencyImpl*>(HatchRegistered(28)));
    CHECK(qobject_cast<CKrRibbonSliderHPTransparencyImpl*>(HatchRegistered(28))->GetValueField()->maximumWidth() == 25);

    // Built again: only the second widgets are in the table.
    std::unique_ptr<Qtitan::RibbonGroup> second(hatch.Build());
    CHECK(second->isAncestorOf(HatchRegistered(9)));
    CHECK(second->isAncestorOf(HatchRegistered(28)));
    CHECK(second->isAncestorOf(HatchRegistered(0)));
    CHECK(second->isAncestorOf(HatchRegistered(19)));
    // The first group still exists, so the address of its angle box cannot have been used again: a
    // different pointer means a new widget.
    CHECK(HatchRegistered(9) != firstAngle);

    // The page of the second set goes: no entry is left to it, the first
    // set's widgets are not brought back.
    second.reset();
    CHECK(HatchCommandSettings::getHCS()->GetControlNumbers().isEmpty());
    CHECK(HatchRegistered(9) == nullptr);

    // The buttons reach the handler: a pressed pick-points button announces 0,
    // a toggle keeps its state in the settings.
    std::unique_ptr<Qtitan::RibbonGroup> third(hatch.Build());
    QSignalSpy pressed(CKrHatchRibbonBtnClickHandler::Get(), &CKrHatchRibbonBtnClickHandler::ButtonPressed);
    // The signal is emitted directly, so the check covers the connection to the handler and needs
    // no visible widget or mouse.
    qobject_cast<QAbstractButton*>(HatchRegistered(0))->pressed();
    REQUIRE(pressed.count() == 1);
    CHECK(pressed.at(0).at(0).toInt() == 0);
    // The reset left the setting false, so one toggle has to make it true.
    qobject_cast<QAbstractButton*>(HatchRegistered(21))->toggle();
    CHECK(HatchCommandSettings::getHCS()->m_separateHatches);
    // Built again over the same handler: one connection per widget.
    std::unique_ptr<Qtitan::RibbonGroup> fourth(hatch.Build());
    // The spy still holds the press made on the third group. Without clearing it the count below
    // would be 2 even with one connection.
    pressed.clear();
    qobject_cast<QAbstractButton*>(HatchRegistered(0))->pressed();
    CHECK(pressed.count() == 1);
}

TEST_CASE("hatch buttons and toggles take their first state from the hatches being edited or the settings")
{
    struct Case
    {
        const char* name;
        int hatches;       // hatches edited (0: not editing)
        bool associative;  // of each edited hatch
        bool annotative;   // of each edited hatch
        bool settingsAnnotative;
        bool pickEnabled;      // 0-3
        bool highlightEnabled; // 4
        bool defaultEnabled;   // 17
        bool annotativeChecked, annotativeEnabled;
        bool associativeChecked, associativeEnabled;
    };
    // The rows show the rules: with two edited hatches everything in the table is off, even though
    // both are associative. With one hatch, highlighting needs an associative hatch. An annotative
    // state, of the hatch or of the settings, leaves the associative toggle unchecked and
    // disabled.
    const Case cases[] = {
        {"two edited hatches", 2, true, false, false, false, false, false, false, false, false, false},
        {"one associative plain hatch", 1, true, false, false, true, true, true, false, true, true, true},
        {"one annotative hatch, not associative", 1, false, true, false, true, false, true, true, true, true, false},
        {"creating, annotative settings", 0, false, false, true, true, true, true, true, true, true, false},
        {"creating, plain settings", 0, false, false, false, true, true, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        HatchScope hatch;
        std::vector<OdDbObjectId> ids;
        for (int i = 0; i < c.hatches; ++i) {
            ids.push_back(hatch.AddHatch(OdDbHatch::kPreDefined, c.associative));
            // The hatch is made annotative before it is selected and before the row is built,
            // since the buttons read their first state during the build.
            if (c.annotative)
                CKrObjectAnnotationContext::UpdateDimensionsOverrides(ids.back(), true);
        }
        // Edit requires that edit mode comes on, so it is left out when the case has no hatch.
        if (!ids.empty())
            hatch.Edit(ids);
        // Set after the selection and before the build. In the row of the annotative hatch the
        // settings say false and the toggle is still expected checked: while editing, the hatch
        // decides.
        HatchCommandSettings::getHCS()->m_annotative = c.settingsAnnotative;
        std::unique_ptr<Qtitan::RibbonGroup> group(hatch.Build());
        for (int number : {0, 1, 2, 3})
            CHECK(HatchEnabled(number, group.get()) == c.pickEnabled);
        CHECK(HatchEnabled(4, group.get()) == c.highlightEnabled);
        CHECK(HatchEnabled(17, group.get()) == c.defaultEnabled);
        CHECK(HatchChecked(18) == c.annotativeChecked);
        CHECK(HatchEnabled(18, group.get()) == c.annotativeEnabled);
        CHECK(HatchChecked(19) == c.associativeChecked);
        CHECK(HatchEnabled(19, group.get()) == c.associativeEnabled);
        // The boundary-keeping list only when creating; the gap edit too.
        CHECK(HatchEnabled(22, group.get()) == (c.hatches == 0));
        CHECK(HatchEnabled(29, group.get()) == (c.hatches == 0));
    }
}

TEST_CASE("the pattern decides which of angle, scale, spacing, pattern list and crossing lines apply")
{
    struct Case
    {
        const char* name;
        int type;
        const char* pattern;
        bool angle, scale, spacing, patternList, crossing;
    };
    // A user-defined pattern is described by angle and spacing and has no scale. A solid fill has
    // no lines to turn or scale. NOSUCH behaves like the solid fill because the only pattern file
    // holds nothing but ANSI31; the pattern list stays enabled so that another pattern can be
    // chosen.
    const Case cases[] = {
        {"user-defined", OdDbHatch::kUserDefined, "_USER", true, false, true, false, true},
        {"predefined ANSI31", OdDbHatch::kPreDefined, "ANSI31", true, true, false, true, false},
        {"predefined solid fill", OdDbHatch::kPreDefined, "SOLID", false, false, false, true, false},
        {"a name no pattern file holds", OdDbHatch::kPreDefined, "NOSUCH", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        HatchScope hatch;
        // Set after the scope has reset the settings to ANSI31 and before the build that reads
        // them.
        HatchCommandSettings::getHCS()->m_patternType = c.type;
        HatchCommandSettings::getHCS()->m_patternName = CKrString(c.pattern);
        std::unique_ptr<Qtitan::RibbonGroup> group(hatch.Build());
        CHECK(HatchEnabled(9, group.get()) == c.angle);
        CHECK(HatchEnabled(10, group.get()) == c.scale);
        CHECK(HatchEnabled(11, group.get()) == c.spacing);
        CHECK(HatchEnabled(8, group.get()) == c.patternList);
        CHECK(HatchEnabled(7, group.get()) == c.crossing);
    }

    // Editing: a user-defined hatch among them turns the pattern list off;
    // crossing lines follow the first user-defined hatch that has them.
    HatchScope hatch;
    const OdDbObjectId user = hatch.AddHatch(OdDbHatch::kUserDefined, true, 2, true);
    const OdDbObjectId predefined = hatch.AddHatch(OdDbHatch::kPreDefined, true);
    hatch.Edit({user, predefined});
    std::unique_ptr<Qtitan::RibbonGroup> group(hatch.Build());
    CHECK_FALSE(HatchEnabled(8, group.get()));
    CHECK(HatchChecked(7));
    CHECK(HatchEnabled(7, group.get()));
    // The first hatch has two loops: separate hatches apply, unchecked.
    CHECK(HatchEnabled(21, group.get()));
    CHECK_FALSE(HatchChecked(21));
    // The same two hatches with the predefined one in front: crossing lines are now unchecked and
    // disabled, so the order of the edited hatches counts.
    hatch.Edit({predefined, user});
    // The earlier group is still alive here; the lookups by number reach the controls built last.
    std::unique_ptr<Qtitan::RibbonGroup> again(hatch.Build());
    CHECK_FALSE(HatchChecked(7));
    CHECK_FALSE(HatchEnabled(7, again.get()));
}

TEST_CASE("while hatches are edited the angle and scale boxes show their common value and write a new one to "
          "each of them as one undo step")
{
    HatchScope hatch;
    const OdDbObjectId first = hatch.AddHatch(OdDbHatch::kPreDefined, true);
    const OdDbObjectId second = hatch.AddHatch(OdDbHatch::kPreDefined, true);
    // Opens the hatch anew at each call, so a check sees the value the database holds after a
    // write or an undo.
    const auto hatchAt = [](const OdDbObjectId& id) { return OdDbHatch::cast(id.openObject(OdDb::kForRead).get()); };
    // The first hatch keeps scale 1.0, so the two differ and the scale box has no common value to
    // show.
    OdDbHatch::cast(second.openObject(OdDb::kForWrite).get())->setPatternScale(2.0);
    hatch.Edit({first, second});
    std::unique_ptr<Qtitan::RibbonGroup> group(hatch.Build());
    auto* scale = qobject_cast<CKrHatchScaleCB*>(HatchRegistered(10));
    auto* angle = qobject_cast<CKrHatchAngleCB*>(HatchRegistered(9));
    REQUIRE(scale);
    REQUIRE(angle);
    // The scales differ: no value; the angles agree.
    CHECK(scale->lineEdit()->text().isEmpty());
    CHECK(angle->lineEdit()->text() == QStringLiteral("0"));
    // A widget that is not shown cannot take the keyboard focus, which the typing below needs.
    group->show();

    // The old text is selected first so that the keys replace it; Return then hands the value
    // over.
    const auto type = [](CKrRibbonComboBoxCtrlBase* box, const QString& text) {
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    };
    type(scale, QStringLiteral("1.5"));
    // 1.5 has an exact binary form and can be compared directly. The angle further down is
    // converted from degrees to radians and is therefore compared approximately.
    CHECK(hatchAt(first)->patternScale() == 1.5);
    CHECK(hatchAt(second)->patternScale() == 1.5);
    // The log has to hold exactly one start and one end although two hatches were written; a pair
    // for each hatch would need two undos.
    CHECK(hatch.scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    // One step takes both back.
    REQUIRE(hatch.scope.db()->undo());
    CHECK(hatchAt(first)->patternScale() == 1.0);
    CHECK(hatchAt(second)->patternScale() == 2.0);

    type(angle, QStringLiteral("30"));
    CHECK(hatchAt(first)->patternAngle() == doctest::Approx(30.0 * M_PI / 180.0));
    CHECK(hatchAt(second)->patternAngle() == doctest::Approx(30.0 * M_PI / 180.0));

    // Creating a hatch: a value is the next hatch's, the drawing keeps its own.
    hatch.Deselect();
    // The first hatch is at 1.0 again after the undo. It has to stay there while the box itself
    // takes the 3.
    type(scale, QStringLiteral("3"));
    CHECK(scale->value() == 3.0);
    CHECK(hatchAt(first)->patternScale() == 1.0);
}

TEST_CASE("Escape in the hatch angle box brings back the typed-over text, then cancels the command")
{
    HatchScope hatch;
    std::unique_ptr<Qtitan::RibbonGroup> group(hatch.Build());
    auto* angle = qobject_cast<CKrHatchAngleCB*>(HatchRegistered(9));
    REQUIRE(angle);
    QLineEdit* edit = angle->lineEdit();
    REQUIRE(edit);
    const QString shown = edit->text();
    CHECK(shown == QStringLiteral("0"));
    group->show();
    angle->setFocus();
    // Keys go to the box's field, as the keyboard's do.
    QTest::keyClicks(edit, QStringLiteral("37"));
    // Nothing was selected before typing, so where the digits land depends on the cursor; the
    // check asks only that the text has changed.
    CHECK(edit->text() != shown);
    // Emptied so that the list compared below holds only what Escape posts: one entry with one
    // number.
    hatch.scope.services.posted.clear();
    QTest::keyClick(edit, Qt::Key_Escape);
    CHECK(edit->text() == shown);
    CHECK(angle->value() == 0.0);
    CHECK(hatch.scope.services.posted == std::vector<std::vector<int>>{{-5002}});

    // Return takes a typed angle.
    angle->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("30"));
    QTest::keyClick(edit, Qt::Key_Return);
    CHECK(angle->value() == 30.0);
}
