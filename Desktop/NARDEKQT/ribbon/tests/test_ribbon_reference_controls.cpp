// The controls of the underlay and image tabs: the values they show for the
// selected underlays or images (other objects left alone), what a typed
// value or a chosen entry writes, and what the tabs' factories make.
#include "KrRibbonCommandControls.h"
#include "KrRibbonContextualTab.h"
#include "KrRibbonControlTestSupport.h"
#include "KrRibbonImageControls.h"
#include "KrRibbonSpecialToggles.h"
#include "KrRibbonSplitButtonImpl.h"
#include "KrRibbonUnderlayControls.h"
#include "OdDbUnderlay.h"
#include "QtnRibbonBar.h"
#include <QTest>
#include <doctest/doctest.h>
#include <functional>

namespace KrRibbonReferenceTest {
using namespace KrRibbonControlTest;

// A toggle item for the tab's toggle factory: a case gives it an id, the button style is fixed at
// 3 and the style setter ignores its argument.
class ReferenceToggleItem : public KrRibbonTest::RowItem<CKrUIRibbonToggleButton, CKrUIRibbonItem::kToggleButton>
{
public:
    using RowItem::RowItem;
    const CKrString& GetTip() const override { return m_tip; }
    void SetTip(const CKrString& tip) override { m_tip = tip; }
    int GetButtonStyle() const override { return 3; }
    void SetButtonStyle(int) override {}
    // Returns the same string as GetTip, so a SetTip changes the definition reference as well.
    const CKrString& GetDefinitionRef() const override { return m_tip; }

private:
    CKrString m_tip;
};

// The property drawing with two DGN underlays, two PDF underlays and two
// images besides its two lines, and the main window's ribbon bar whose
// current page a case names.
struct ReferenceScope
{
    // Declared first, so the drawing and its services exist before the other members and are
    // destroyed after them.
    ControlScope control;
    CKrApplicationStub application;
    // Read while the members are initialized, before the constructor's body installs the stub, so
    // it holds the application that was there before.
    CKrApplication* previousApplication = GetKrApplication();
    Qtitan::RibbonMainWindow window;
    // Made without a parent and handed to the window in the constructor; the scope itself does not
    // delete it.
    Qtitan::RibbonBar* bar = new Qtitan::RibbonBar;
    std::vector<OdDbObjectId> dgn, pdf, images;

    ReferenceScope()
    {
        window.setRibbonBar(bar);
        // Set before the stub is installed, so whoever asks the application for its window finds
        // one with a ribbon bar.
        application.window = &window;
        SetKrApplication(&application);
        for (int i = 0; i < 2; ++i) {
            // The smart pointer that createObject returns lives to the end of the statement, so
            // the entity stays alive until model space has taken it in. The kinds are added in
            // turns, while State reports them kind by kind.
            dgn.push_back(Add(OdRxObjectImpl<OdDbDgnReference>::createObject().get()));
            pdf.push_back(Add(OdRxObjectImpl<OdDbPdfReference>::createObject().get()));
            images.push_back(Add(OdRxObjectImpl<OdDbKeptRasterImage>::createObject().get()));
        }
    }
    // Runs before the members are destroyed, so the global pointer no longer points to the stub
    // when the stub and its window go.
    ~ReferenceScope() { SetKrApplication(previousApplication); }
    ReferenceScope(const ReferenceScope&) = delete;
    ReferenceScope& operator=(const ReferenceScope&) = delete;

    OdDbDatabase* db() const { return control.scope.db(); }
    // Appends the entity to model space and returns the id it gets there. The space is open for
    // write only inside this call; its smart pointer closes it on return, so the next Add can open
    // it again.
    OdDbObjectId Add(OdDbEntity* entity)
    {
        OdDbObjectPtr model = db()->getModelSpaceId().openObject(OdDb::kForWrite);
        return OdDbBlockTableRecord::cast(model.get())->appendEntity(entity);
    }
    void Select(const std::vector<OdDbObjectId>& ids) { control.document->selection->SetIdArray(ids); }
    // Leaves the bar with one page, which is also the current one. The tab's factories choose by
    // the current page, so a case calls this before it asks for a control.
    void Show(const char* title)
    {
        // The pages move up with each removal, so index 0 is valid until none is left.
        while (bar->getPageCount() > 0)
            bar->removePage(0);
        bar->addPage(QString::fromLatin1(title));
        bar->setCurrentPageIndex(0);
    }
    // Opens an object as a T. The object stays open as long as the returned pointer lives, so the
    // cases use the result within one statement or a short block, and the controls can then open
    // the same object for write. The callers use the result unchecked: the id must belong to a T.
    template <class T>
    OdSmartPtr<T> Open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
    {
        OdDbObjectPtr object = id.openObject(mode);
        return OdSmartPtr<T>(T::cast(object.get()));
    }
    // Everything that a case reads of the drawing's underlays and images.
    QString State()
    {
        // One word per object, in the order DGN, PDF, images, joined by spaces. The expected
        // strings of the cases rely on this order and on two objects of each kind.
        QStringList parts;
        for (const OdDbObjectId& id : dgn)
            parts << Underlay(id);
        for (const OdDbObjectId& id : pdf)
            parts << Underlay(id);
        for (const OdDbObjectId& id : images) {
            auto image = Open<OdDbRasterImage>(id);
            // The switches that are set, added up as show 1, unaligned 2, clip 4 and transparent
            // 8. A new image reads 3; with clipping and transparency also on it reads 15, and
            // clearing the clip switch leaves 11.
            int options = 0;
            for (auto option : {OdDbRasterImage::kShow, OdDbRasterImage::kShowUnAligned, OdDbRasterImage::kClip,
                                OdDbRasterImage::kTransparent})
                options |= image->isSetDisplayOpt(option) ? option : 0;
            parts << QStringLiteral("i%1/%2/%3/%4")
                         .arg(image->brightness())
                         .arg(image->contrast())
                         .arg(image->fade())
                         .arg(options);
        }
        return parts.join(QLatin1Char(' '));
    }
    // Contrast and fade, then one place each for on, clipped, monochrome and adjusted for
    // background, with a dash for a switch that is off. "u56/0/oc--" is contrast 56, fade 0, on
    // and clipped, neither monochrome nor adjusted.
    QString Underlay(const OdDbObjectId& id)
    {
        auto underlay = Open<OdDbUnderlayReference>(id);
        return QStringLiteral("u%1/%2/%3%4%5%6")
            .arg(underlay->contrast())
            .arg(underlay->fade())
            .arg(underlay->isOn() ? "o" : "-")
            .arg(underlay->isClipped() ? "c" : "-")
            .arg(underlay->isMonochrome() ? "m" : "-")
            .arg(underlay->isAdjustedForBackground() ? "a" : "-");
    }
};

// The widget the dispatcher makes for a control item of the current page,
// with the row as parent.
QWidget* referenceControl(const char* id, QWidget* row, const char* text = "Tip")
{
    // The item is gone when the function returns, so the cases look at the widget alone. The text
    // given here is what they expect as the tooltip.
    KrRibbonTest::Control item(QString::fromLatin1(id), QString::fromLatin1(text));
    return CKrRibbonContextualTab::Get().CreatePropertyControl(&item, row);
}

// Types the text as a user would and leaves the field.
void referenceType(CKrRibbonLineEditControlBase* field, const QString& text)
{
    // Without the selection the typed characters would join the shown value: "55.5" typed into a
    // field that shows "50" would not read 55.5.
    field->selectAll();
    // Sent key by key, so that the field's own input checks apply; QLineEdit's setText would pass
    // by a validator.
    QTest::keyClicks(field, text);
    // The field is neither shown nor focused, so leaving it would send nothing by itself; the
    // signal is emitted by hand.
    emit field->editingFinished();
}
} // namespace KrRibbonReferenceTest

// Each row of the table gets its own drawing, has the tab make the field, types into it and
// compares the state of all six objects, so a write to the wrong kind shows up as well as a
// missing one.
TEST_CASE("underlay and image fields: a typed value is rounded up, kept in the setting's range and written to "
          "every selected object of the tab's kind as one undoable change")
{
    using namespace KrRibbonReferenceTest;
    // The drawing as ReferenceScope makes it: two DGN underlays, two PDF underlays and two images.
    // It is both the expected result of the rows that change nothing and the state that an undo
    // must bring back.
    const QString before = QStringLiteral("u50/0/o--- u50/0/o--- u50/0/o--- u50/0/o--- i50/50/0/3 i50/50/0/3");
    struct Case
    {
        const char* title;
        const char* id;
        const char* typed;
        const char* after;
    };
    // Rounding goes up: 37.2 gives 38, 55.5 gives 56 and 0.2 gives 1. The range comes on top: a
    // DGN contrast of 10 becomes 20 and a DGN fade of 95 becomes 80. The lower-case
    // "krdgncontrastedit" shows that the case of a field's id does not matter.
    const Case cases[] = {
        {"DGN Underlay", "KrDGNFadeEdit", "37.2", "u50/38/o--- u50/38/o--- u50/0/o--- u50/0/o--- i50/50/0/3 i50/50/0/3"},
        {"DGN Underlay", "krdgncontrastedit", "10", "u20/0/o--- u20/0/o--- u50/0/o--- u50/0/o--- i50/50/0/3 i50/50/0/3"},
        {"DGN Underlay", "KrDGNFadeEdit", "95", "u50/80/o--- u50/80/o--- u50/0/o--- u50/0/o--- i50/50/0/3 i50/50/0/3"},
        {"PDF Underlay", "KrPDFContrastEdit", "55.5", "u50/0/o--- u50/0/o--- u56/0/o--- u56/0/o--- i50/50/0/3 i50/50/0/3"},
        {"PDF Underlay", "KrPDFFadeEdit", "0", "u50/0/o--- u50/0/o--- u50/0/o--- u50/0/o--- i50/50/0/3 i50/50/0/3"},
        {"Image Selection", "KrImageBrightnessEdit", "49.01", "u50/0/o--- u50/0/o--- u50/0/o--- u50/0/o--- i50/50/0/3 i50/50/0/3"},
        {"Image Selection", "KrImageBrightnessEdit", "70.5", "u50/0/o--- u50/0/o--- u50/0/o--- u50/0/o--- i71/50/0/3 i71/50/0/3"},
        {"Image Selection", "KrImageContrastEdit", "100", "u50/0/o--- u50/0/o--- u50/0/o--- u50/0/o--- i50/100/0/3 i50/100/0/3"},
        {"Image Selection", "KrImageFadeEdit", "0.2", "u50/0/o--- u50/0/o--- u50/0/o--- u50/0/o--- i50/50/1/3 i50/50/1/3"},
        // Refused by the field: nothing written.
        {"Image Selection", "KrImageFadeEdit", "101", "u50/0/o--- u50/0/o--- u50/0/o--- u50/0/o--- i50/50/0/3 i50/50/0/3"},
        {"PDF Underlay", "KrPDFContrastEdit", "-1", "u50/0/o--- u50/0/o--- u50/0/o--- u50/0/o--- i50/50/0/3 i50/50/0/3"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        CAPTURE(c.typed);
        // Made anew for each row, so neither the event log nor an earlier change carries over into
        // the next check.
        ReferenceScope scope;
        // Everything selected: the lines and the other kinds are left alone.
        std::vector<OdDbObjectId> all = scope.control.scope.lines;
        for (const auto* kind : {&scope.dgn, &scope.pdf, &scope.images})
            all.insert(all.end(), kind->begin(), kind->end());
        scope.Select(all);
        scope.Show(c.title);
        // Declared after the scope and so destroyed before it. It is the field's parent and
        // deletes the field, so no other owner is needed.
        QWidget row;
        auto* field = dynamic_cast<CKrRibbonLineEditControlBase*>(referenceControl(c.id, &row));
        REQUIRE(field);
        CHECK(field->parentWidget() == &row);
        CHECK(field->toolTip() == QLatin1String("Tip"));
        CHECK(field->width() == 100);
        // The common value of the tab's kind only (the others give none).
        CHECK(field->text() == QLatin1String(QByteArray(c.id).toLower().contains("fade") ? "0" : "50"));
        referenceType(field, QString::fromLatin1(c.typed));
        // Compares the whole drawing and not just the field's own kind.
        CHECK(scope.State() == QLatin1String(c.after));
        // A row can end where it began: 49.01 is rounded up to the 50 that is already there, and a
        // refused entry writes nothing. Such rows have no change of their own whose log and undo
        // could be checked.
        if (scope.State() != before) {
            // A single start and end for both objects, which is why one undo below has to restore
            // the two together.
            CHECK(scope.control.scope.log.events ==
                  std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
            REQUIRE(scope.db()->undo());
            CHECK(scope.State() == before);
        }
    }
}

// Each row of the table sets one switch to the opposite of what the selected objects have,
// compares all six objects and undoes the change. Two images that disagree follow after the loop.
TEST_CASE("underlay and image lists: Yes and No set and clear one switch of the tab's kind, others untouched; "
          "disagreeing objects show the mixed-value entry, other kinds count for nothing")
{
    using namespace KrRibbonReferenceTest;
    struct Case
    {
        const char* title;
        const char* id;
        int index;
        const char* after;
    };
    // Before: DGN underlays on and monochrome, PDF underlays on and
    // clipped, images shown, unaligned, clipped and transparent (15).
    const Case cases[] = {
        {"PDF Underlay", "KrPDFUnderlayCombo", 0, "u50/0/o-m- u50/0/o-m- u50/0/-c-- u50/0/-c-- i50/50/0/15 i50/50/0/15"},
        {"PDF Underlay", "KrShowPDFClippedCombo", 0, "u50/0/o-m- u50/0/o-m- u50/0/o--- u50/0/o--- i50/50/0/15 i50/50/0/15"},
        {"PDF Underlay", "KrPDFMonochrome", 1, "u50/0/o-m- u50/0/o-m- u50/0/ocm- u50/0/ocm- i50/50/0/15 i50/50/0/15"},
        {"PDF Underlay", "KrShowPDFAdjustForBackground", 1,
         "u50/0/o-m- u50/0/o-m- u50/0/oc-a u50/0/oc-a i50/50/0/15 i50/50/0/15"},
        {"DGN Underlay", "KrDGNMonochrome", 0, "u50/0/o--- u50/0/o--- u50/0/oc-- u50/0/oc-- i50/50/0/15 i50/50/0/15"},
        {"DGN Underlay", "KrDGNUnderlayCombo", 0, "u50/0/--m- u50/0/--m- u50/0/oc-- u50/0/oc-- i50/50/0/15 i50/50/0/15"},
        {"DGN Underlay", "KrShowDGNClippedCombo", 1, "u50/0/ocm- u50/0/ocm- u50/0/oc-- u50/0/oc-- i50/50/0/15 i50/50/0/15"},
        {"DGN Underlay", "KrShowDGNAdjustForBackground", 1,
         "u50/0/o-ma u50/0/o-ma u50/0/oc-- u50/0/oc-- i50/50/0/15 i50/50/0/15"},
        {"Image Selection", "KrImageTransparencyCombo", 0, "u50/0/o-m- u50/0/o-m- u50/0/oc-- u50/0/oc-- i50/50/0/7 i50/50/0/7"},
        {"Image Selection", "KrShowImageCombo", 0, "u50/0/o-m- u50/0/o-m- u50/0/oc-- u50/0/oc-- i50/50/0/14 i50/50/0/14"},
        {"Image Selection", "KrShowClippedCombo", 0, "u50/0/o-m- u50/0/o-m- u50/0/oc-- u50/0/oc-- i50/50/0/11 i50/50/0/11"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        ReferenceScope scope;
        // The setup writes directly to the objects and not through the controls. Each pointer is a
        // temporary, so the object is closed again before a list reads or writes it.
        for (const OdDbObjectId& id : scope.dgn)
            scope.Open<OdDbUnderlayReference>(id, OdDb::kForWrite)->setIsMonochrome(true);
        for (const OdDbObjectId& id : scope.pdf)
            scope.Open<OdDbUnderlayReference>(id, OdDb::kForWrite)->setIsClipped(true);
        for (const OdDbObjectId& id : scope.images) {
            auto image = scope.Open<OdDbRasterImage>(id, OdDb::kForWrite);
            // Added to the 3 of a new image, clip 4 and transparent 8 give the 15 that the table
            // starts from.
            image->setDisplayOpt(OdDbRasterImage::kClip, true);
            image->setDisplayOpt(OdDbRasterImage::kTransparent, true);
        }
        // Taken after the setup: the one undo below must stop here and not take back the switches
        // that were just set.
        const QString before = scope.State();
        // A line first: it gives no value.
        std::vector<OdDbObjectId> all = scope.control.scope.lines;
        for (const auto* kind : {&scope.dgn, &scope.pdf, &scope.images})
            all.insert(all.end(), kind->begin(), kind->end());
        scope.Select(all);
        scope.Show(c.title);
        // Made without a parent, unlike the fields above, so the case has to own the list itself.
        auto* combo = dynamic_cast<CKrRibbonComboBoxControlBase*>(referenceControl(c.id, nullptr, "Shown"));
        REQUIRE(combo);
        std::unique_ptr<QWidget> owner(combo);
        CHECK(combo->toolTip() == QLatin1String("Shown"));
        // Counted before Update, with No at 0 and Yes at 1. A mixed-value entry, when there is
        // one, stands behind them at index 2.
        REQUIRE(combo->count() == 2);
        CHECK(combo->itemText(0) == QLatin1String("No"));
        CHECK(combo->itemText(1) == QLatin1String("Yes"));
        combo->Update();
        // A negative index means that there is no mixed-value entry: both objects of the tab's
        // kind agree, and the lines and the other kinds do not spoil that.
        CHECK(combo->VariesIndex() < 0);
        // The table names the entry to choose, so the list must first show the other one: a row
        // with index 0 (No) starts on 1 (Yes).
        CHECK(combo->currentIndex() == 1 - c.index);
        combo->setCurrentIndex(c.index);
        // QComboBox sends activated for a user's choice but not for setCurrentIndex, so the choice
        // is reported by hand.
        emit combo->activated(c.index);
        CHECK(scope.State() == QLatin1String(c.after));
        REQUIRE(scope.db()->undo());
        CHECK(scope.State() == before);
    }

    // Two images that disagree: the mixed-value entry, gone once they agree.
    ReferenceScope scope;
    // The first image now has 3 + 8 = 11, the second still 3, so they differ in transparency
    // alone.
    scope.Open<OdDbRasterImage>(scope.images[0], OdDb::kForWrite)->setDisplayOpt(OdDbRasterImage::kTransparent, true);
    // The line has no transparency switch and stands first; it must neither supply the value nor
    // make it count as mixed.
    scope.Select({scope.control.scope.lines[0], scope.images[0], scope.images[1]});
    scope.Show("Image Selection");
    std::unique_ptr<QWidget> owner(referenceControl("KrImageTransparencyCombo", nullptr));
    auto* combo = dynamic_cast<CKrRibbonComboBoxControlBase*>(owner.get());
    REQUIRE(combo);
    combo->Update();
    CHECK(combo->VariesIndex() == 2);
    CHECK(combo->currentIndex() == 2);
    // Choosing Yes while the list shows the mixed entry writes to both images, so both end at 11.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    // The list is brought up to date with the drawing again; now that the images agree, the entry
    // at index 2 is gone and Yes is current.
    combo->Update();
    CHECK(combo->VariesIndex() < 0);
    CHECK(combo->currentIndex() == 1);
    CHECK(scope.State().endsWith(QLatin1String("i50/50/0/11 i50/50/0/11")));

    // Fields likewise: "*VARIES*" for images only.
    scope.Open<OdDbRasterImage>(scope.images[1], OdDb::kForWrite)->setFade(20);
    // The first image still has fade 0 and the second has 20. The field shows this right after it
    // is made, without an Update.
    std::unique_ptr<QWidget> fadeOwner(referenceControl("KrImageFadeEdit", nullptr));
    auto* fade = dynamic_cast<CKrRibbonLineEditControlBase*>(fadeOwner.get());
    REQUIRE(fade);
    CHECK(fade->text() == QLatin1String("*VARIES*"));
    // With one image left in the selection there is nothing to disagree with. The field already
    // exists, so it needs an Update to take over the new selection.
    scope.Select({scope.images[1], scope.control.scope.lines[0]});
    fade->Update();
    CHECK(fade->text() == QLatin1String("20"));
}

TEST_CASE("underlay and image tabs: command buttons, toggles, the clip split button and the definition lookup")
{
    using namespace KrRibbonReferenceTest;
    ReferenceScope scope;
    CKrRibbonContextualTab& tab = CKrRibbonContextualTab::Get();
    // Tells whether the tab makes its own command button for a definition id on the current page.
    // On the way it checks that the item is enabled exactly when a button was made.
    const auto commandButton = [&](const char* definitionId) {
        KrRibbonTest::Definition definition(QString::fromLatin1(definitionId), QStringLiteral("Clip"),
                                            QStringLiteral("^C^C_X"));
        KrRibbonTest::CommandButton item(QStringLiteral("Button"), &definition);
        // Starts out disabled, so that an enabled item afterwards can only come from the factory.
        item.enabled = false;
        // Declared after the definition and the item, so the button is destroyed before the two
        // objects it was made from.
        std::unique_ptr<QWidget> made(tab.CreateCommandButton(&item));
        // The cast of a null widget is null too, so "nothing made" and "another kind of widget"
        // both count as false.
        const bool control = dynamic_cast<CKrRibbonContextualTabCommandButtonControl*>(made.get()) != nullptr;
        CHECK(item.enabled == control);
        return control;
    };
    struct ButtonCase
    {
        const char* title;
        const char* definition;
        bool made;
    };
    // Each page accepts its own ids and refuses those of another: ID_PDFLAYER gives a button on
    // the PDF page and none on the DGN page. The rows in mixed or lower case show that the case of
    // the id does not matter.
    const ButtonCase buttons[] = {
        {"PDF Underlay", "ID_PDFLAYER", true},
        {"DGN Underlay", "ID_PDFLAYER", false},
        {"PDF Underlay", "id_pdfclip_delete", true},
        {"PDF Underlay", "ID_PDFCLIP_CONTEXTUAL_RIBBON", true},
        {"DGN Underlay", "ID_DGNCLIP_CONTEXTUAL_RIBBON", true},
        {"DGN Underlay", "ID_DGNCLIP_DELETE", true},
        {"DGN Underlay", "ID_LAYERSDGN", false},
        {"Image Selection", "ID_IMAGECLIP_CONTEXTUAL_RIBBON", true},
        {"Image Selection", "Id_ImageClip_Delete", true},
        {"Image Selection", "ID_DGNCLIP_DELETE", false},
        {"Reference", "ID_XCLIP_CONTEXTUAL_RIBBON", true},
        {"Reference", "ID_EDITCOMPONENT_XREF", true},
        {"Reference", "ID_XCLIP_DELETE", true},
        {"Reference", "ID_IMAGECLIP_DELETE", false},
    };
    for (const ButtonCase& b : buttons) {
        CAPTURE(b.title);
        CAPTURE(b.definition);
        scope.Show(b.title);
        CHECK(commandButton(b.definition) == b.made);
    }
    // Without an active document, or without a definition: nothing.
    scope.Show("PDF Underlay");
    auto document = scope.control.services.documents.document;
    // The page and the id are a pair that gave a button in the table above, so the missing
    // document is the one reason for getting none.
    scope.control.services.documents.document = nullptr;
    CHECK_FALSE(commandButton("ID_PDFLAYER"));
    // Put back before the next check, so that this one fails for its missing definition and not
    // for the missing document.
    scope.control.services.documents.document = document;
    KrRibbonTest::CommandButton bare(QStringLiteral("Button"), nullptr);
    CHECK(tab.CreateCommandButton(&bare) == nullptr);

    // Toggles: the snap ids exactly, the reference manager's as the tab
    // says.
    struct ToggleCase
    {
        const char* title;
        const char* id;
        const char* made;
    };
    // The pages differ in how they compare the reference manager's id: the DGN page wants it
    // exactly, the PDF and image pages take it in any case. The spelling "Toogle" is part of the
    // snap ids and has to stay as it is.
    const ToggleCase toggles[] = {
        {"DGN Underlay", "KrDGNOSNAPDataBoundToogleButton", "DGN"},
        {"DGN Underlay", "krdgnosnapdataboundtooglebutton", "null"},
        {"DGN Underlay", "KrRibbonExternalRefManagerToggleButton", "REF"},
        {"DGN Underlay", "krribbonexternalrefmanagertogglebutton", "null"},
        {"DGN Underlay", "KrPDFOSNAPDataBoundToogleButton", "null"},
        {"PDF Underlay", "KrPDFOSNAPDataBoundToogleButton", "PDF"},
        {"PDF Underlay", "KRPDFOSNAPDATABOUNDTOOGLEBUTTON", "null"},
        {"PDF Underlay", "krribbonexternalrefmanagertogglebutton", "REF"},
        {"Image Selection", "KRRIBBONEXTERNALREFMANAGERTOGGLEBUTTON", "REF"},
        {"Image Selection", "KrDGNOSNAPDataBoundToogleButton", "null"},
        {"Reference", "krribbonexternalrefmanagertogglebutton", "REF"},
    };
    for (const ToggleCase& t : toggles) {
        CAPTURE(t.title);
        CAPTURE(t.id);
        scope.Show(t.title);
        ReferenceToggleItem item(QString::fromLatin1(t.id));
        std::unique_ptr<QWidget> made(tab.CreateToggleButton(&item));
        // Stays "null" when no widget was made, since all three casts then fail.
        QString kind = QStringLiteral("null");
        if (dynamic_cast<CKrRibbonDGNUnderlayEntitySnapModeToggleButtonImpl*>(made.get()))
            kind = QStringLiteral("DGN");
        else if (dynamic_cast<CKrRibbonPDFUnderlayEntitySnapModeToggleButtonImpl*>(made.get()))
            kind = QStringLiteral("PDF");
        else if (dynamic_cast<CKrRibbonExternalRefManagerToggleButtonImpl*>(made.get()))
            kind = QStringLiteral("REF");
        CHECK(kind == QLatin1String(t.made));
        // A toggle with a parent would have a second owner besides the unique_ptr.
        if (made)
            CHECK(made->parentWidget() == nullptr);
    }

    // The clip split button on any page: the clip definitions of group
    // "MAIN" it finds, in their fixed order.
    scope.control.Define("ID_-CLIP_DELETE", "Delete clip", "^C^C_CLIP _D");
    scope.control.Define("ID_-CLIP_RECTANGULAR", "Rectangular", "^C^C_CLIP _R");
    scope.control.Define("ID_-CLIP_SELECT_POLYLINE", "Polyline", "^C^C_CLIP _S");
    // "Home" is no underlay or image page: unlike the command buttons, the clip button does not
    // depend on the current page.
    for (const char* title : {"Home", "Image Selection", "DGN Underlay"}) {
        CAPTURE(title);
        scope.Show(title);
        // The id is matched in any case: lower case here, mixed case further down.
        std::unique_ptr<QWidget> made(tab.CreateGalleryItem(CKrString("krclipcontrol"), CKrString("Clip")));
        auto* split = dynamic_cast<CKrRibbonSplitButtonImpl*>(made.get());
        REQUIRE(split);
        // The first entry is the current one.
        CHECK(split->text() == QLatin1String("Rectangular"));
        CHECK(split->GetSplitButtonStyle() == 1);
        CHECK(split->GetListStyle() == 3);
        QStringList entries;
        // Each entry's data holds the command text of its definition, so text and command are
        // compared as a pair.
        for (QAction* action : split->GetActionList())
            entries << action->text() + QLatin1Char('=') + action->data().toString();
        CHECK(entries == QStringList{QStringLiteral("Rectangular=^C^C_CLIP _R"),
                                     QStringLiteral("Polyline=^C^C_CLIP _S"),
                                     QStringLiteral("Delete clip=^C^C_CLIP _D")});
        CHECK(scope.control.definitions[1]->sizes.back() == CKrUtils::GetRibbonSmallButtonSize().width());
        CHECK(tab.CreateGalleryItem(CKrString("KrOtherGallery"), CKrString("Clip")) == nullptr);
        // The id names a gallery the tab builds itself and not a definition of the group, so the
        // lookup by definition finds nothing.
        CHECK(tab.FindDefinition(&scope.control.services.mainUI.main, CKrString("KrClipControl")) == nullptr);
    }
    // None of the definitions: a button without entries, showing its text.
    scope.control.services.mainUI.main.definitions.items.clear();
    std::unique_ptr<QWidget> emptyOwner(tab.CreateGalleryItem(CKrString("KrClipControl"), CKrString("Clip")));
    auto* empty = dynamic_cast<CKrRibbonSplitButtonImpl*>(emptyOwner.get());
    REQUIRE(empty);
    CHECK(empty->GetActionList().isEmpty());
    CHECK(empty->text() == QLatin1String("Clip"));
}
