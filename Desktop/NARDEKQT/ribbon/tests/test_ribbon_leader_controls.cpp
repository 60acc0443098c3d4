// The controls of the leader, multileader and tolerance tabs: what the
// factories make, what the controls show for the selection and what a
// pick or an edit writes, as one undoable change.
#include "KrObjectAnnotationContext.h"
#include "KrRibbonColorControls.h"
#include "KrRibbonContextualTab.h"
#include "KrRibbonLeaderControls.h"
#include "KrRibbonPropertyTestSupport.h"
#include "KrRibbonToleranceControls.h"
#include "OdDbLeader.h"
#include "OdDbMLeader.h"
#include "QtnRibbonBar.h"
#include <QTest>
#include <doctest/doctest.h>
#include <memory>

namespace KrRibbonLeaderTest {
using namespace KrRibbonPropertyTest;

// Opens the model space for writing and appends the entity there. Just the id goes back: the tests
// open the object again for each check, so they read what the database holds and not a pointer
// kept from its making.
template <class T> OdDbObjectId leaderAppend(PropertyScope& scope, OdSmartPtr<T> entity)
{
    OdDbObjectPtr model = scope.db()->getModelSpaceId().openObject(OdDb::kForWrite);
    return OdDbBlockTableRecord::cast(model.get())->appendEntity(entity.get());
}

// Sets just what differs from a freshly created leader: with splined false and arrow true the
// object keeps the form createObject gave it. The scale is written in either case, 1.0 unless the
// caller gives another.
OdDbObjectId leaderAdd(PropertyScope& scope, bool splined, bool arrow, double scale = 1.0)
{
    auto leader = OdRxObjectImpl<OdDbLeader>::createObject();
    if (splined)
        leader->setToSplineLeader();
    if (!arrow)
        leader->disableArrowHead();
    leader->setDimscale(scale);
    return leaderAppend(scope, leader);
}

// A direction of 0 stands for horizontal text and 1 for vertical, the two values the enabling
// check further down relies on. With text false the content type stays as created, which the flow
// list treats as having no text.
OdDbObjectId leaderAddMLeader(PropertyScope& scope, int direction, bool text = true)
{
    auto leader = OdRxObjectImpl<OdDbMLeader>::createObject();
    if (text)
        leader->setContentType(OdDbMLeader::kMTextContent);
    leader->setTextAttachmentDirection(direction);
    return leaderAppend(scope, leader);
}

// Opens the object anew at each call, so a check made after a pick or an undo sees the state of
// that moment. The cast gives null for an object of another class and the callers dereference the
// result at once, so the id must belong to a T.
template <class T> OdSmartPtr<T> leaderRead(const OdDbObjectId& id)
{
    return OdSmartPtr<T>(T::cast(id.openObject(OdDb::kForRead).get()));
}

// A control the factory makes for the id, owned by the case.
template <class T> std::unique_ptr<T> leaderMake(QWidget* (*factory)(CKrUIRibbonRowItem*, QWidget*), const char* id)
{
    // The item is a local of this call while the returned control outlives it, so the item serves
    // the factory call alone. The control gets no parent, which leaves the returned pointer as its
    // one owner.
    KrRibbonTest::Control item(QString::fromLatin1(id), QStringLiteral("tip"));
    QWidget* made = factory(&item, nullptr);
    T* typed = dynamic_cast<T*>(made);
    // REQUIRE leaves the function by an exception when it fails. A widget of another class has no
    // owner at this point, so it is deleted first; for a factory that made nothing the delete of
    // null does nothing.
    if (!typed)
        delete made;
    REQUIRE(typed);
    return std::unique_ptr<T>(typed);
}

// Types the text as a user would and leaves the field.
void leaderType(CKrRibbonLineEditControlBase& field, const QString& text)
{
    // Update first, so that the field starts from the value of the current selection; then the
    // whole text is selected, so that the typed keys replace it instead of being added to it.
    field.Update();
    field.selectAll();
    QTest::keyClicks(&field, text);
    // The signal is sent by hand because a field that was never shown has no keyboard focus to
    // lose. It is what makes the field take the typed text as finished.
    emit field.editingFinished();
}

// The left or top attachment list counting its writes with the
// transactions open at each.
template <class Base> class CountedAttachment : public Base
{
public:
    // Made without a parent, so a test can keep the list on the stack.
    CountedAttachment() : Base(nullptr) {}
    void SetAttachment(CKrVariant value) override
    {
        // The count is taken before the base class writes. One entry is added per write, so a
        // result of {1} proves two things at once: there was a single write, and one transaction
        // was open around it. A write outside the pick's bracket would add a 0, a second write
        // another entry.
        transactions.push_back(this->GetKrDatabase()->numActiveTransactions());
        Base::SetAttachment(value);
    }
    // One entry per call of SetAttachment, in call order; a test that reuses the list clears it
    // between picks.
    std::vector<int> transactions;
};
} // namespace KrRibbonLeaderTest

// Works in two rounds: first each factory is called directly with an id, then the dispatcher has
// to find the right factory by itself from the title of the page.
TEST_CASE("the contextual tabs' factories: each id of the leader, multileader and tolerance tabs, ignoring case")
{
    using namespace KrRibbonLeaderTest;
    PropertyScope scope(0);
    struct Case
    {
        QWidget* (*factory)(CKrUIRibbonRowItem*, QWidget*);
        const char* id;
        const char* made; // null: nothing
    };
    // Some ids are written in other letter cases on purpose. The rows with null hold an id that
    // the factory must turn down: KrLeaderTypeCombo gives a list from the leader factory and
    // nothing from the multileader one, so a factory that answered for its neighbour's ids would
    // fail here.
    const Case cases[] = {
        {&CreateLeaderControl, "KrLeaderArrowSizeEdit", "CKrLeaderArrowSizeLE"},
        {&CreateLeaderControl, "krarrowcombo", "CKrLeaderArrowCombo"},
        {&CreateLeaderControl, "KrLeaderTypeCombo", "CKrLeaderTypeCombo"},
        {&CreateLeaderControl, "KrLeaderDimScaleEdit", "CKrLeaderDimScaleEdit"},
        {&CreateLeaderControl, "KrLeaderTextOffsetEdit", "CKrLeaderTextOffsetEdit"},
        {&CreateLeaderControl, "KrLeaderAnnotativeScale", "CKrLeaderAnnotativeScaleButtonLineEdit"},
        {&CreateLeaderControl, "KrLeaderAnnotative", "CKrRibbonAnnotativeComboBox"},
        {&CreateLeaderControl, "krleaderdimlinelcolorcombo", "CKrLeaderDimLineLColorCB"},
        {&CreateLeaderControl, "KrMleaderArrowCombo", nullptr},
        {&CreateMultileaderControl, "KrMleaderColorCombo", "CKrMleaderLineColorCB"},
        {&CreateMultileaderControl, "KrMLeaderArrowSizeEdit", "CKrMleaderArrowSizeLE"},
        {&CreateMultileaderControl, "krmleaderarrowsizeedit", "CKrMleaderArrowSizeLE"},
        {&CreateMultileaderControl, "KrMleaderHeightEdit", "CKrMleaderHeightLE"},
        {&CreateMultileaderControl, "KrMleaderArrowTypeCombo", "CKrMleaderTypeCB"},
        {&CreateMultileaderControl, "KrMleaderLinetypeCombo", "CKrMleaderLineTypeCB"},
        {&CreateMultileaderControl, "KrMleaderAttachmentTypeCombo", "CKrMleaderAttachmentTypeCB"},
        {&CreateMultileaderControl, "KrMleaderLeftAttachmentCombo", "CKrMleaderLeftAttachmentCB"},
        {&CreateMultileaderControl, "KrMleaderBottomAttachmentCombo", "CKrMleaderBottomAttachmentCB"},
        {&CreateMultileaderControl, "KrMleaderDirectionCombo", "CKrMleaderDirectionCB"},
        {&CreateMultileaderControl, "KrMleaderExtensionCombo", "CKrMleaderExtensionCB"},
        {&CreateMultileaderControl, "KrMleaderJustifyCombo", "CKrMleaderJustifyCB"},
        {&CreateMultileaderControl, "KrLeaderTypeCombo", nullptr},
        {&CreateToleranceControl, "KrToleranceTextHeight", "CKrRibbonToleranceTextHeightLineEdit"},
        {&CreateToleranceControl, "KrToleranceDimScaleOverall", "CKrRibbonToleranceDimScaleOverallLineEdit"},
        {&CreateToleranceControl, "KrToleranceAnnotativeScale", "CKrToleranceAnnotativeScaleButtonLineEdit"},
        {&CreateToleranceControl, "KrToleranceAnnotative", "CKrRibbonAnnotativeComboBox"},
        {&CreateToleranceControl, "KrToleranceText", "CKrRibbonToleranceTextColorComboBox"},
        {&CreateToleranceControl, "KRTOLERANCEDIMLINELCOLOR", "CKrRibbonToleranceDimLineLColorComboBox"},
        {&CreateToleranceControl, "KrToleranceHeight", nullptr},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        KrRibbonTest::Control item(QString::fromLatin1(c.id), QStringLiteral("The tip"));
        // The factory gets a null parent, so the pointer has to own the widget; it is deleted at
        // the end of each round.
        std::unique_ptr<QWidget> made(c.factory(&item, nullptr));
        // A row that expects nothing ends here, before the checks below would dereference the null
        // pointer.
        if (!c.made) {
            CHECK_FALSE(made);
            continue;
        }
        REQUIRE(made);
        // The name comes from the meta object, so it is the class that was really made and not the
        // QWidget the factory returns. A control class without its own Q_OBJECT would report the
        // name of its base and fail the comparison.
        CHECK(QLatin1String(made->metaObject()->className()) == QLatin1String(c.made));
        CHECK(made->toolTip() == QStringLiteral("The tip"));
    }
    // Sizes at 96 dpi.
    CHECK(leaderMake<CKrLeaderTypeCombo>(&CreateLeaderControl, "KrLeaderTypeCombo")->width() == 150);
    CHECK(leaderMake<CKrMleaderHeightLE>(&CreateMultileaderControl, "KrMleaderHeightEdit")->width() == 120);

    // The dispatcher hands the tabs' items to these factories by the title
    // of the current page.
    CKrApplicationStub application;
    // The stub is a local of this case, so the application set before is kept and put back at the
    // end; otherwise the global pointer would outlive the object it points to.
    CKrApplication* previous = GetKrApplication();
    SetKrApplication(&application);
    Qtitan::RibbonMainWindow window;
    auto* bar = new Qtitan::RibbonBar;
    window.setRibbonBar(bar);
    // The dispatcher is handed the item and a parent but no page. It has to reach the ribbon bar,
    // and with it the current title, through the application's window.
    application.window = &window;
    const struct
    {
        const char* title;
        const char* id;
        const char* made;
    } pages[] = {
        {"Leader Selection", "KrLeaderTypeCombo", "CKrLeaderTypeCombo"},
        {"Multileader Selection", "KrMleaderDirectionCombo", "CKrMleaderDirectionCB"},
        {"Tolerance", "KrToleranceTextHeight", "CKrRibbonToleranceTextHeightLineEdit"},
    };
    for (const auto& page : pages) {
        CAPTURE(page.title);
        // Empties the bar before each round so that the page added next has index 0. If the Leader
        // Selection page stayed, index 0 would still be that page when the multileader id is asked
        // for.
        while (bar->getPageCount() > 0)
            bar->removePage(0);
        bar->addPage(QString::fromLatin1(page.title));
        bar->setCurrentPageIndex(0);
        KrRibbonTest::Control item(QString::fromLatin1(page.id), QStringLiteral("tip"));
        std::unique_ptr<QWidget> made(CKrRibbonContextualTab::Get().CreatePropertyControl(&item, nullptr));
        // The dispatcher may give null for an id it does not place, and the next check
        // dereferences the result.
        REQUIRE(made);
        CHECK(QLatin1String(made->metaObject()->className()) == QLatin1String(page.made));
    }
    SetKrApplication(previous);
}

TEST_CASE("leader controls: the leader type, sizes and the overall scale of annotative leaders")
{
    using namespace KrRibbonLeaderTest;
    PropertyScope scope(0);
    // Both leaders begin without an arrowhead and differ in the spline alone, so they have types 0
    // and 1. The second has an overall scale of 2, which the scale field has to show later.
    const OdDbObjectId straight = leaderAdd(scope, false, false);
    const OdDbObjectId spline = leaderAdd(scope, true, false, 2.0);
    scope.Select({straight, spline});

    // The type of each: 1 for a spline plus 2 for an arrowhead.
    auto type = leaderMake<CKrLeaderTypeCombo>(&CreateLeaderControl, "KrLeaderTypeCombo");
    REQUIRE(type->count() == 4);
    CHECK(type->itemText(3) == QStringLiteral("Spline with arrow"));
    const struct
    {
        const char* name;
        std::vector<OdDbObjectId> selected;
        const char* shown;
    } shown[] = {
        {"a straight leader without arrow", {straight}, "Line with no arrow"},
        {"a spline without arrow", {spline}, "Spline with no arrow"},
        {"both", {straight, spline}, "*VARIES*"},
        {"a line among them does not count", {straight, scope.AddLine()}, "Line with no arrow"},
    };
    for (const auto& c : shown) {
        CAPTURE(c.name);
        scope.Select(c.selected);
        // The list is asked to read the selection again after each change. The same control serves
        // all four rows, so a row also proves that the text of the row before does not stay.
        type->Update();
        CHECK(type->currentText() == QLatin1String(c.shown));
    }

    // "Spline with arrow" on both: splined, with arrowheads, in one step.
    scope.Select({straight, spline});
    type->Update();
    // Drops what was logged so far, so that the comparison below sees the events of this pick
    // alone.
    scope.log.events.clear();
    // Sends the signal a user's pick would send. Index 3 is 1 + 2, a spline with an arrowhead.
    emit type->activated(3);
    // Two leaders are changed, yet there is one start and one end: the bracket goes around the
    // whole selection and not around each object. This is what lets a single undo take both back.
    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    for (const OdDbObjectId& id : {straight, spline}) {
        CHECK(leaderRead<OdDbLeader>(id)->isSplined());
        CHECK(leaderRead<OdDbLeader>(id)->hasArrowHead());
    }
    REQUIRE(scope.db()->undo());
    CHECK_FALSE(leaderRead<OdDbLeader>(straight)->isSplined());
    CHECK_FALSE(leaderRead<OdDbLeader>(straight)->hasArrowHead());
    // The second leader was a spline before the pick, so the arrowhead is the one thing the undo
    // has to take from it.
    CHECK_FALSE(leaderRead<OdDbLeader>(spline)->hasArrowHead());

    // Arrow size and text offset take 0, never a negative value.
    auto size = leaderMake<CKrLeaderArrowSizeLE>(&CreateLeaderControl, "KrLeaderArrowSizeEdit");
    // Both leaders are still selected, so one edit has to reach both.
    leaderType(*size, QStringLiteral("0"));
    CHECK(leaderRead<OdDbLeader>(straight)->dimasz() == 0.0);
    CHECK(leaderRead<OdDbLeader>(spline)->dimasz() == 0.0);
    // The size is 0 from the edit before, so a refused -1 leaves 0; had it been written, the check
    // would read -1.
    leaderType(*size, QStringLiteral("-1"));
    CHECK(leaderRead<OdDbLeader>(straight)->dimasz() == 0.0);
    auto gap = leaderMake<CKrLeaderTextOffsetEdit>(&CreateLeaderControl, "KrLeaderTextOffsetEdit");
    leaderType(*gap, QStringLiteral("0.25"));
    CHECK(leaderRead<OdDbLeader>(spline)->dimgap() == 0.25);

    // The overall scale: refused at 0; an annotative leader shows 0 and the
    // field is disabled.
    auto scale = leaderMake<CKrLeaderDimScaleEdit>(&CreateLeaderControl, "KrLeaderDimScaleEdit");
    // The spline alone is selected, because the two leaders have different scales and the field is
    // to show the 2 given at its making.
    scope.Select({spline});
    scale->Update();
    CHECK(scale->text() == QStringLiteral("2"));
    CHECK(scale->isEnabled());
    // Unlike the arrow size above, a scale of 0 must not be written: the leader keeps its 2.
    leaderType(*scale, QStringLiteral("0"));
    CHECK(leaderRead<OdDbLeader>(spline)->dimscale() == 2.0);
    // Makes the leader annotative directly, without a control. The REQUIRE after it makes sure of
    // this, since otherwise the field would rightly go on showing 2 and the checks below would
    // blame the wrong place.
    CKrObjectAnnotationContext::UpdateDimensionsOverrides(spline, true);
    REQUIRE(CKrObjectAnnotationContext::IsAnnotative(spline));
    scale->Update();
    CHECK(scale->text() == QStringLiteral("0"));
    CHECK_FALSE(scale->isEnabled());
    // The annotative list counts leaders among its objects.
    auto annotative = leaderMake<CKrRibbonAnnotativeComboBox>(&CreateLeaderControl, "KrLeaderAnnotative");
    annotative->Update();
    CHECK(annotative->currentText() == QStringLiteral("Yes"));
    // The straight leader was never made annotative, so the selection now holds one of each kind
    // and has no common answer.
    scope.Select({spline, straight});
    CHECK(annotative->IsVaries());
}

TEST_CASE("multileader controls: attachments written once inside the list's undo step, enabled by the text's "
          "direction, and the flow of the text")
{
    using namespace KrRibbonLeaderTest;
    PropertyScope scope(0);
    // Two alike with horizontal text, one with vertical text and one without text: the selections
    // below are put together from these four.
    const OdDbObjectId first = leaderAddMLeader(scope, 0);
    const OdDbObjectId second = leaderAddMLeader(scope, 0);
    const OdDbObjectId vertical = leaderAddMLeader(scope, 1);
    const OdDbObjectId textless = leaderAddMLeader(scope, 0, false);

    // Left: "Bottom of top line" (index 2) is attachment type 7, written
    // once per pick inside the pick's transaction.
    scope.Select({first, second});
    // Made directly and not by the factory, because the factory makes the plain class and the
    // count needs the override.
    CountedAttachment<CKrMleaderLeftAttachmentCB> left;
    REQUIRE(left.count() == 9);
    left.Update();
    CHECK(left.currentText() == QStringLiteral("Middle of top line"));
    scope.log.events.clear();
    emit left.activated(2);
    // One entry for two selected multileaders: the list calls SetAttachment once for the whole
    // selection, and does so while the pick's transaction is open.
    CHECK(left.transactions == std::vector<int>{1});
    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    for (const OdDbObjectId& id : {first, second})
        CHECK(leaderRead<OdDbMLeader>(id)->textAttachmentType(OdDbMLeaderStyle::kLeftLeader) ==
              OdDbMLeaderStyle::kAttachmentBottomOfTop);
    // Reads the selection back, so the text comes from the written attachment and not from the
    // pick; sending the signal does not move the list's current item.
    left.Update();
    CHECK(left.currentText() == QStringLiteral("Bottom of top line"));
    REQUIRE(scope.db()->undo());
    CHECK(leaderRead<OdDbMLeader>(first)->textAttachmentType(OdDbMLeaderStyle::kLeftLeader) ==
          OdDbMLeaderStyle::kAttachmentMiddleOfTop);

    // The side lists' table, both ways (index → type → index).
    const int typeOfIndex[9] = {0, 1, 7, 6, 2, 3, 4, 5, 8};
    // Index and type agree at 0, 1 and 8 alone. Types 7 and 6 stand at indexes 2 and 3, which
    // moves types 2 to 5 down to indexes 4 to 7: index 5 writes type 3, and Update has to turn
    // type 3 back into index 5. Going through all nine finds a swap in either direction.
    for (int index = 0; index < 9; ++index) {
        CAPTURE(index);
        left.transactions.clear();
        emit left.activated(index);
        CHECK(leaderRead<OdDbMLeader>(second)->textAttachmentType(OdDbMLeaderStyle::kLeftLeader) == typeOfIndex[index]);
        left.Update();
        CHECK(left.currentIndex() == index);
    }

    // Top: "Overline and center" is lined center (10), written once.
    scope.Select({vertical});
    // The vertical multileader is selected, since the top and bottom lists belong to vertical
    // text.
    CountedAttachment<CKrMleaderTopAttachmentCB> top;
    REQUIRE(top.count() == 2);
    CHECK(top.itemText(1) == QStringLiteral("Overline and center"));
    emit top.activated(1);
    CHECK(top.transactions == std::vector<int>{1});
    CHECK(leaderRead<OdDbMLeader>(vertical)->textAttachmentType(OdDbMLeaderStyle::kTopLeader) ==
          OdDbMLeaderStyle::kAttachmentLinedCenter);

    // Enabled by the direction of the text: all four off for a mixed
    // selection.
    CKrMleaderRightAttachmentCB right(nullptr);
    CKrMleaderBottomAttachmentCB bottom(nullptr);
    const struct
    {
        const char* name;
        std::vector<OdDbObjectId> selected;
        bool sides, above;
    } enabling[] = {
        {"horizontal", {first, second}, true, false},
        {"vertical", {vertical}, false, true},
        {"one of each", {first, vertical}, false, false},
    };
    for (const auto& c : enabling) {
        CAPTURE(c.name);
        scope.Select(c.selected);
        // The four lists are different classes, so the type of the braced list is written out as
        // pointers to their common base. A Side of up to 2 is the left or right list and is
        // compared with sides; a greater one is the top or bottom list and is compared with above.
        for (CKrMleaderSideAttachmentCB* list : std::initializer_list<CKrMleaderSideAttachmentCB*>{&left, &right, &top, &bottom}) {
            CAPTURE(list->Side());
            list->Update();
            CHECK(list->isEnabled() == (list->Side() <= 2 ? c.sides : c.above));
        }
    }

    // The flow of the text: "Vertical" writes top to bottom (3); a
    // multileader without text disables the list and reads "Horizontal".
    auto flow = leaderMake<CKrMleaderDirectionCB>(&CreateMultileaderControl, "KrMleaderDirectionCombo");
    scope.Select({first});
    flow->Update();
    CHECK(flow->isEnabled());
    CHECK(flow->currentText() == QStringLiteral("Horizontal"));
    // Index 1 is "Vertical". The number stored is not the index but the flow direction 3, so the
    // value read from the object tells whether the list translated it.
    emit flow->activated(1);
    CHECK(leaderRead<OdDbMLeader>(first)->mtextFlowDirection() == 3);
    flow->Update();
    CHECK(flow->currentText() == QStringLiteral("Vertical"));
    scope.Select({textless});
    // The list read "Vertical" a moment ago. Update has to set the text back as well as disable
    // the list, or the old selection's direction would stay on show.
    flow->Update();
    CHECK_FALSE(flow->isEnabled());
    CHECK(flow->currentText() == QStringLiteral("Horizontal"));

    // Text height: 0 is refused with the message, the field shows the
    // height again.
    scope.Select({first});
    auto height = leaderMake<CKrMleaderHeightLE>(&CreateMultileaderControl, "KrMleaderHeightEdit");
    leaderType(*height, QStringLiteral("2.5"));
    CHECK(leaderRead<OdDbMLeader>(first)->textHeight() == 2.5);
    // The refused 0 leaves the 2.5 of the edit before, which tells a refusal apart from a write
    // that failed in some other way.
    leaderType(*height, QStringLiteral("0"));
    CHECK(leaderRead<OdDbMLeader>(first)->textHeight() == 2.5);
    // Exactly one message in the whole case so far: the valid 2.5 and the picks before it raised
    // none. It is a REQUIRE because the next checks index the first alert.
    REQUIRE(scope.services.alerts.size() == 1);
    CHECK(scope.services.alerts[0].text == QStringLiteral("Value must be positive"));
    CHECK(scope.services.alerts[0].title == QStringLiteral("Error"));

    // The line types of the drawing by name; the multileader's shown.
    auto linetypes = leaderMake<CKrMleaderLineTypeCB>(&CreateMultileaderControl, "KrMleaderLinetypeCombo");
    REQUIRE(linetypes->count() > 0);
    // MatchFixedString compares the whole name without regard to case. It gives -1 when the name
    // is missing, hence the REQUIRE before the index is used.
    const int continuous = linetypes->findText(QStringLiteral("Continuous"), Qt::MatchFixedString);
    REQUIRE(continuous >= 0);
    emit linetypes->activated(continuous);
    // Each item carries the object id of its line type under UserRole + 1, and that id is what the
    // pick writes, not the name.
    CHECK(leaderRead<OdDbMLeader>(first)->leaderLineTypeId() ==
          linetypes->itemData(continuous, Qt::UserRole + 1).value<OdDbObjectId>());
    linetypes->Update();
    CHECK(linetypes->currentIndex() == continuous);
}

TEST_CASE("tolerance controls: a text height of 0 is refused; annotative tolerances show no overall scale")
{
    using namespace KrRibbonLeaderTest;
    PropertyScope scope(0);
    const OdDbObjectId tolerance = leaderAppend(scope, OdRxObjectImpl<OdDbFcf>::createObject());
    scope.Select({tolerance});
    auto height = leaderMake<CKrRibbonToleranceTextHeightLineEdit>(&CreateToleranceControl, "KrToleranceTextHeight");
    leaderType(*height, QStringLiteral("2.5"));
    CHECK(leaderRead<OdDbFcf>(tolerance)->dimtxt() == 2.5);
    // The default follows the accepted edit, so it is now the 2.5 that comes back after the
    // refusals below.
    CHECK(height->defaultValue() == 2.5);
    // The field refuses 0; a 0 that reaches the write is refused with the
    // message and the previous text comes back.
    leaderType(*height, QStringLiteral("0"));
    CHECK(leaderRead<OdDbFcf>(tolerance)->dimtxt() == 2.5);
    CHECK(height->text() == QStringLiteral("2.5"));
    // Types 0 without finishing the edit, so the field really reads "0" when the write is called
    // directly. The return to "2.5" can then be seen as the work of the refused write.
    height->selectAll();
    QTest::keyClicks(height.get(), QStringLiteral("0"));
    height->setControlData(CKrVariant(0.0));
    CHECK(leaderRead<OdDbFcf>(tolerance)->dimtxt() == 2.5);
    // One message for two attempts with 0: the one typed and finished above was stopped by the
    // field in silence, and the direct write gave this one.
    REQUIRE(scope.services.alerts.size() == 1);
    CHECK(scope.services.alerts[0].text == QStringLiteral("Value must be positive"));
    CHECK(scope.services.alerts[0].title == QStringLiteral("Error"));
    CHECK(scope.services.alerts[0].flags == 0u);
    CHECK(height->text() == QStringLiteral("2.5"));

    auto scale = leaderMake<CKrRibbonToleranceDimScaleOverallLineEdit>(&CreateToleranceControl,
                                                                      "KrToleranceDimScaleOverall");
    CHECK(scale->width() == 120);
    leaderType(*scale, QStringLiteral("4"));
    CHECK(leaderRead<OdDbFcf>(tolerance)->dimscale() == 4.0);
    CHECK(scale->isEnabled());
    // The scale was just set to 4 and the field was enabled, so both the 0 and the disabled state
    // can come from the annotative setting alone.
    CKrObjectAnnotationContext::UpdateDimensionsOverrides(tolerance, true);
    scale->Update();
    CHECK(scale->text() == QStringLiteral("0"));
    CHECK_FALSE(scale->isEnabled());
}

namespace KrRibbonLeaderColorTest {
using namespace KrRibbonLeaderTest;

// A colour by index. In the checks below 1 shows as "Red", 3 as "Green", and 42 as "Color 42"
// because it has no standard item.
OdCmColor aci(int index)
{
    return OdCmColor(OdCmEntityColor::byACI(OdInt16(index)));
}

// For the colours that are a method and not an index, such as ByBlock.
OdCmColor byMethod(OdCmEntityColor::ColorMethod method)
{
    return OdCmColor(OdCmEntityColor::byMethod(method));
}

// This and the two functions after it take the scope alone, so that their addresses fit the add
// and addForeign pointers of a ColorCase; a default argument is not part of a function's type and
// would not help there.
OdDbObjectId addLeader(PropertyScope& scope)
{
    return leaderAdd(scope, false, true);
}

OdDbObjectId addMLeader(PropertyScope& scope)
{
    return leaderAddMLeader(scope, 0);
}

OdDbObjectId addTolerance(PropertyScope& scope)
{
    return leaderAppend(scope, OdRxObjectImpl<OdDbFcf>::createObject());
}

// One colour property of one kind of object, read and written directly.
struct ColorCase
{
    // Each row joins a factory and an id with plain functions for one property, so a single loop
    // can test properties of different classes. Read and write go to the object itself, which
    // keeps the control from being checked against its own code.
    QWidget* (*factory)(CKrUIRibbonRowItem*, QWidget*);
    const char* id;
    OdDbObjectId (*add)(PropertyScope&);
    // Adds an object of another family, which the list under test has to pass over.
    OdDbObjectId (*addForeign)(PropertyScope&);
    OdCmColor (*read)(const OdDbObjectId&);
    void (*write)(const OdDbObjectId&, const OdCmColor&);
    // What a selection that begins with a foreign object shows.
    const char* foreignFirst = "Red";
};

// The getter is a template argument, so each instance is an ordinary function with the same
// signature whatever the class, and its address can stand in the table. As with leaderRead, the id
// must belong to a T.
template <class T, OdCmColor (T::*Get)() const> OdCmColor readAs(const OdDbObjectId& id)
{
    return (leaderRead<T>(id).get()->*Get)();
}

// The counterpart of readAs for setters. It starts no bracket of its own, so the logged events
// come from the controls and not from this preparation.
template <class T, void (T::*Set)(const OdCmColor&)> void writeAs(const OdDbObjectId& id, const OdCmColor& color)
{
    OdSmartPtr<T> object(T::cast(id.openObject(OdDb::kForWrite).get()));
    (object.get()->*Set)(color);
}
} // namespace KrRibbonLeaderColorTest

TEST_CASE("colour lists of the leader, multileader and tolerance tabs: the common colour, the mixed item, and a pick "
          "written to the family's objects in one undo step")
{
    using namespace KrRibbonLeaderColorTest;
    const ColorCase cases[] = {
        {&CreateLeaderControl, "KrLeaderDimLineLColorCombo", &addLeader, &addMLeader,
         &readAs<OdDbLeader, &OdDbLeader::dimclrd>, &writeAs<OdDbLeader, &OdDbLeader::setDimclrd>, "*VARIES*"},
        {&CreateMultileaderControl, "KrMleaderColorCombo", &addMLeader, &addLeader,
         &readAs<OdDbMLeader, &OdDbMLeader::leaderLineColor>, &writeAs<OdDbMLeader, &OdDbMLeader::setLeaderLineColor>,
         "*VARIES*"},
        {&CreateToleranceControl, "KrToleranceText", &addTolerance, &addLeader,
         &readAs<OdDbFcf, &OdDbFcf::dimclrt>, &writeAs<OdDbFcf, &OdDbFcf::setDimclrt>},
        {&CreateToleranceControl, "KrToleranceDimLineLColor", &addTolerance, &addMLeader,
         &readAs<OdDbFcf, &OdDbFcf::dimclrd>, &writeAs<OdDbFcf, &OdDbFcf::setDimclrd>},
    };
    for (const ColorCase& c : cases) {
        CAPTURE(c.id);
        // Each row gets a scope of its own, so objects, selection, log and undo steps of one
        // property do not reach the next.
        PropertyScope scope(0);
        // A foreign object among them neither gives the colour nor counts
        // as a difference, and it is not written; the leaders' and the
        // multileaders' lists show mixed when the selection begins with one.
        const OdDbObjectId foreign = c.addForeign(scope);
        const OdDbObjectId first = c.add(scope);
        const OdDbObjectId second = c.add(scope);
        c.write(first, aci(1));
        c.write(second, aci(1));
        // The two objects of the family agree on red, so what the list shows here depends on the
        // foreign object standing first: "*VARIES*" or "Red", as the row says.
        scope.Select({foreign, first, second});
        auto list = leaderMake<CKrQtColorComboBox>(c.factory, c.id);

        // ByLayer, ByBlock and the seven standard colours.
        const char* names[] = {"ByLayer", "ByBlock", "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White"};
        REQUIRE(list->count() == 9);
        for (int i = 0; i < 9; ++i)
            CHECK(list->itemText(i) == QLatin1String(names[i]));

        list->Update();
        CHECK(list->currentText() == QLatin1String(c.foreignFirst));
        // The same three objects with the foreign one in the middle: now each list has to show the
        // common red.
        scope.Select({first, foreign, second});
        list->Update();
        CHECK(list->currentText() == QStringLiteral("Red"));

        // Disagreeing objects show the mixed item.
        c.write(second, byMethod(OdCmEntityColor::kByBlock));
        list->Update();
        CHECK(list->currentText() == QStringLiteral("*VARIES*"));

        // A pick writes both objects in one bracket; the mixed item goes
        // once they agree.
        scope.log.events.clear();
        // FindColor turns the colour into the index of its item, so the test does not depend on
        // where green stands in the list.
        emit list->activated(list->FindColor(aci(3)));
        CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
        for (const OdDbObjectId& id : {first, second})
            CHECK(c.read(id).entityColor() == aci(3).entityColor());
        list->Update();
        CHECK(list->currentText() == QStringLiteral("Green"));
        // The mixed item is an extra one beside the nine. Both its absence and the count are
        // checked, so that it neither stays behind nor takes a standard colour with it when it
        // goes.
        CHECK(list->findText(QStringLiteral("*VARIES*")) < 0);
        CHECK(list->count() == 9);

        // One UNDO takes the whole pick back.
        REQUIRE(scope.db()->undo());
        // The two had different colours before the pick, red and ByBlock, and each must get its
        // own back. The direct write of ByBlock came before the bracket and has to survive the
        // undo.
        CHECK(c.read(first).entityColor() == aci(1).entityColor());
        CHECK(c.read(second).entityColor() == byMethod(OdCmEntityColor::kByBlock).entityColor());

        // An index colour beyond the standard ones gets its own item;
        // ByLayer is written as such.
        c.write(first, aci(42));
        c.write(second, aci(42));
        list->Update();
        CHECK(list->currentText() == QStringLiteral("Color 42"));
        // Index 0 is ByLayer, the first of the names checked above. The method is compared here
        // because the colour must be stored as ByLayer and not as the index of some layer's
        // colour.
        emit list->activated(0);
        for (const OdDbObjectId& id : {first, second})
            CHECK(c.read(id).colorMethod() == OdCmEntityColor::kByLayer);
    }
}
