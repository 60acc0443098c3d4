// The ribbon's drop-down lists: property lists over the selection, the
// annotative list, the text size list and the row's command list.
#include "KrCIPCommandsOrigin.h"
#include "KrObjectAnnotationContext.h"
#include "KrRibbonComboBoxes.h"
#include "KrRibbonPropertyTestSupport.h"
#include "OdDbHatch.h"
#include "OdDbMLeader.h"
#include "OdDmUtil.h"
#include "OdError.h"
#include <QAbstractItemView>
#include <QSignalSpy>
#include <doctest/doctest.h>

namespace KrRibbonListTest {
using namespace KrRibbonPropertyTest;

// A list of three entries whose values the case gives per object; a pick
// is noted with the open transactions.
class IndexList : public CKrRibbonComboBoxControlBase
{
public:
    // The three entries take indexes 0 to 2, so a mixed-value entry added at the end lands on 3.
    IndexList() : CKrRibbonComboBoxControlBase(nullptr) { addItems({"zero", "one", "two"}); }
    // An object without an entry in values leaves value as it came in. There is no early exit, so
    // if an id is listed twice the later index wins.
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override
    {
        for (const auto& [id, index] : values)
            if (id == object->objectId())
                value = CKrVariant(qint32(index));
    }
    // Notes the pick and changes neither the drawing nor values. A later Update therefore reads
    // the same values until the case replaces them.
    void SetValue(int index) override
    {
        written.push_back(index);
        transactions.push_back(GetKrDatabase()->numActiveTransactions());
    }
    // Emits the signal a user's choice would send, without moving the current index. In Qt,
    // setCurrentIndex alone does not send activated.
    void Pick(int index) { emit activated(index); }
    std::vector<std::pair<OdDbObjectId, int>> values;
    std::vector<int> written, transactions;
};

// Appends a dimension to model space and then sets it annotative or plain through its id.
OdDbObjectId AddDimension(PropertyScope& scope, bool annotative)
{
    OdDbObjectPtr model = scope.db()->getModelSpaceId().openObject(OdDb::kForWrite);
    auto dimension = OdRxObjectImpl<OdDbDimension>::createObject();
    const OdDbObjectId id = OdDbBlockTableRecord::cast(model.get())->appendEntity(dimension.get());
    // Both handles go before the override call, which gets the id alone. Otherwise the block
    // record and the dimension would still be held open for write here while it runs.
    model.release();
    dimension.release();
    CKrObjectAnnotationContext::UpdateDimensionsOverrides(id, annotative);
    return id;
}
} // namespace KrRibbonListTest

TEST_CASE("a property list shows the mixed-value entry only while the selected values disagree")
{
    using namespace KrRibbonListTest;
    PropertyScope scope(3);
    IndexList list;
    // The values 1, 1 and 2 disagree because of the last line alone, so a comparison that stopped
    // after the first two objects would miss it.
    list.values = {{scope.lines[0], 1}, {scope.lines[1], 1}, {scope.lines[2], 2}};
    list.Update();
    REQUIRE(list.count() == 4);
    CHECK(list.currentText() == QLatin1String("*VARIES*"));
    CHECK(list.VariesIndex() == 3);

    // Picking the mixed-value entry again writes nothing.
    list.Pick(3);
    CHECK(list.written.empty());
    CHECK(scope.log.events.empty());

    // A real pick: written once inside one transaction between the
    // editor's events.
    list.Pick(0);
    // The mixed-value entry sits behind the real ones, so index 0 still means "zero" while it is
    // shown and needs no shift before the write.
    CHECK(list.written == std::vector<int>{0});
    CHECK(list.transactions == std::vector<int>{1});
    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    // The log counts no open transaction at either event, while SetValue saw one. The order is
    // thus start event, transaction opened, write, transaction closed, end event.
    CHECK(scope.log.transactions == std::vector<int>{0, 0});

    // The values agree again: the entry goes before the common value shows.
    list.values = {{scope.lines[0], 2}, {scope.lines[1], 2}, {scope.lines[2], 2}};
    list.Update();
    CHECK(list.count() == 3);
    CHECK(list.VariesIndex() == -1);
    // The common value is itself the index to show: all three lines read 2, which is "two".
    CHECK(list.currentIndex() == 2);

    // Nothing selected: the current entry stays.
    scope.Select({});
    // Entry 1 differs from the 2 that values still gives each line, so an Update that read them
    // despite the empty selection would move the index.
    list.setCurrentIndex(1);
    list.Update();
    CHECK(list.currentIndex() == 1);
    CHECK(list.count() == 3);
}

TEST_CASE("the annotative list follows dimensions and makes all of them annotative or plain")
{
    using namespace KrRibbonListTest;
    PropertyScope scope(1);
    const OdDbObjectId annotative = AddDimension(scope, true);
    const OdDbObjectId plain = AddDimension(scope, false);
    REQUIRE(CKrObjectAnnotationContext::IsAnnotative(annotative));
    REQUIRE_FALSE(CKrObjectAnnotationContext::IsAnnotative(plain));

    // The list holds two entries, and the picks below rely on their order: index 0 makes
    // dimensions annotative ("Yes"), index 1 makes them plain ("No").
    CKrRibbonAnnotativeComboBox list(CKrString("Annotative"), nullptr);
    REQUIRE(list.isEnabled());
    REQUIRE(list.count() == 2);
    struct Case
    {
        const char* name;
        std::vector<OdDbObjectId> selection;
        bool varies;
        const char* shown;
    };
    const Case cases[] = {
        {"annotative and plain dimensions", {annotative, plain}, true, "*VARIES*"},
        {"two annotative dimensions", {annotative, annotative}, false, "Yes"},
        {"a plain dimension", {plain}, false, "No"},
        // Led by a line: no variation, the line's own value.
        {"a line, then dimensions", {scope.lines[0], annotative, plain}, false, "No"},
    };
    // One list serves all the cases in turn, so the *VARIES* left by the first must give way to
    // "Yes" in the second.
    for (const Case& c : cases) {
        CAPTURE(c.name);
        scope.Select(c.selection);
        CHECK(list.IsVaries() == c.varies);
        list.Update();
        CHECK(list.currentText() == QLatin1String(c.shown));
    }

    // "No" makes every selected dimension plain, as one change.
    scope.Select({annotative, plain});
    list.Update();
    emit list.activated(1);
    CHECK_FALSE(CKrObjectAnnotationContext::IsAnnotative(annotative));
    CHECK_FALSE(CKrObjectAnnotationContext::IsAnnotative(plain));
    // The write has closed its transaction by the time activated returns, so the count is back to
    // 0.
    CHECK(scope.db()->numActiveTransactions() == 0);
    // The bare signal did not choose an entry, so the text is checked after an Update has read the
    // dimensions again.
    list.Update();
    CHECK(list.currentText() == QLatin1String("No"));
    emit list.activated(0);
    CHECK(CKrObjectAnnotationContext::IsAnnotative(annotative));
    CHECK(CKrObjectAnnotationContext::IsAnnotative(plain));
}

TEST_CASE("the leader attachment list: nine places, and whether the multileaders attach their text alike")
{
    using namespace KrRibbonListTest;
    PropertyScope scope;
    // Makes a multileader with the given direction, appends it to model space and returns its id.
    // The handles close when the lambda returns, so the id can be opened again later.
    const auto leader = [&](int direction) {
        auto made = OdRxObjectImpl<OdDbMLeader>::createObject();
        made->setTextAttachmentDirection(direction);
        OdDbObjectPtr model = scope.db()->getModelSpaceId().openObject(OdDb::kForWrite);
        return OdDbBlockTableRecord::cast(model.get())->appendEntity(made.get());
    };
    const OdDbObjectId horizontal = leader(0), vertical = leader(1), alsoHorizontal = leader(0);
    scope.Select({});
    // The second argument decides whether the constructor fills the list: true gives the nine
    // places, false leaves it empty.
    CKrRibbonLeaderAttachmentComboBox list(nullptr, true);
    REQUIRE(list.count() == 9);
    CHECK(list.itemText(0) == QStringLiteral("Top of top line"));
    CHECK(list.itemText(4) == QStringLiteral("Middle of text"));
    CHECK(list.itemText(8) == QStringLiteral("Underline all text"));
    CKrRibbonLeaderAttachmentComboBox bare(nullptr, false);
    CHECK(bare.count() == 0);

    struct Case
    {
        const char* name;
        std::vector<OdDbObjectId> selected;
        bool varies;
    };
    // The first selected object decides whether a comparison takes place. Directions 0 and 1
    // behind a line count as no variation, while a line after the first multileader is passed over
    // and the rest are still compared.
    const Case cases[] = {
        {"nothing selected", {}, false},
        {"alike", {horizontal, alsoHorizontal}, false},
        {"one vertical", {horizontal, vertical}, true},
        {"a line among them is skipped", {horizontal, scope.lines[0], alsoHorizontal}, false},
        {"a line first", {scope.lines[0], horizontal, vertical}, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        scope.Select(c.selected);
        CHECK(list.IsTextAttachmentDirectionVaries() == c.varies);
    }
    // The direction is the multileader's group 271.
    OdDbObjectPtr object = vertical.openObject(OdDb::kForRead);
    const auto* read = dynamic_cast<const OdDbDxfRawGroups*>(object.get());
    REQUIRE(read);
    // The lookup gives a position in the group list, not the value. It must be checked as not
    // negative before text() may use it.
    const int index = read->dxfGroups().find(271);
    REQUIRE(index >= 0);
    CHECK(read->dxfGroups().text(index) == "1");
    // Directions 0 and 1 were accepted above; 2 is refused with an OdError instead of being
    // stored.
    CHECK_THROWS_AS(OdRxObjectImpl<OdDbMLeader>::createObject()->setTextAttachmentDirection(2), OdError);
}

TEST_CASE("the text size list inserts the drawing's size in order and sets the size picked")
{
    using namespace KrRibbonListTest;
    PropertyScope scope(0);
    CKrRibbonFontSizeComboBoxImpl list;
    REQUIRE(list.count() == 1);
    // A new list already holds one entry, the drawing's current text size, with the number kept as
    // item data.
    CHECK(list.itemData(0).toDouble() == scope.db()->getTEXTSIZE());
    list.clear();
    // The larger size goes in first, so the order checked below comes from sorting and not from
    // the order of the calls.
    list.InsertSize(0.25);
    list.InsertSize(0.125);
    scope.db()->setTEXTSIZE(0.18);
    // Reads the drawing's size, adds it if it is missing and makes it current. Here 0.18 goes
    // between 0.125 and 0.25, at index 1.
    list.UpdateInternal();
    REQUIRE(list.count() == 3);
    CHECK(list.itemText(0) == QLatin1String("0.125"));
    CHECK(list.itemText(1) == QLatin1String("0.18"));
    CHECK(list.itemText(2) == QLatin1String("0.25"));
    CHECK(list.currentIndex() == 1);
    // A size already listed is not listed twice.
    list.UpdateInternal();
    CHECK(list.count() == 3);

    // Changing the index from code is enough to write the size here, with no activated signal. The
    // index goes from 1 to 2, which stores 0.25.
    list.setCurrentIndex(2);
    CHECK(scope.db()->getTEXTSIZE() == 0.25);
}

TEST_CASE("a row's list runs the macro of the entry chosen and counts it as a ribbon command")
{
    using namespace KrRibbonListTest;
    PropertyScope scope(0);
    CKrRibbonComboBoxImpl list;
    CHECK(list.GetKind() == CKrRibbonItem::kComboBox);
    list.AddEntry(QIcon(), CKrString("Line"));
    list.setItemData(0, QStringLiteral("^C^C_LINE"));
    list.AddEntry(QIcon(), CKrString("Circle"));
    list.setItemData(1, QStringLiteral("^C^C_CIRCLE"));
    CHECK(list.GetCount() == 2);

    struct Heard
    {
        std::vector<std::pair<int, int>> events;
        // A plain function pointer carries no state, so the context comes back untyped and is cast
        // to the Heard it was registered with.
        static void Note(void* context, CKrRibbonItem*, CKrRibbonItemEvent* event)
        {
            static_cast<Heard*>(context)->events.push_back({event->kind, event->value});
        }
    } heard;
    list.SetClickHandler({&heard, &Heard::Note});
    QSignalSpy commands(&list, &CKrRibbonComboBoxImpl::executeCommand);
    // The recorder is reached through a global function and may already hold counts, so the case
    // compares against this reading. The key is the macro's command without the leading ^C^C.
    const int before = GetCommandsOriginRecorder()->Commands(CKrCIPCommandsOriginRecorder::kRibbon)[CKrString("_CIRCLE")];
    emit list.activated(1);
    // The handler hears of it, and the macro is posted all the same.
    CHECK(heard.events == std::vector<std::pair<int, int>>{{3, 1}});
    REQUIRE(commands.count() == 1);
    CHECK(commands.at(0).at(0).toString() == QLatin1String("^C^C_CIRCLE"));
    CHECK(GetCommandsOriginRecorder()->Commands(CKrCIPCommandsOriginRecorder::kRibbon)[CKrString("_CIRCLE")] ==
          before + 1);

    // Without an active drawing nothing runs.
    scope.services.documents.document.reset();
    emit list.activated(0);
    // The count is still the 1 from the Circle pick, so the Line macro was not sent.
    CHECK(commands.count() == 1);
}

TEST_CASE("the customization editor's list never opens")
{
    CKrRibbonComboBoxPreviewImpl preview;
    preview.addItems({"a", "b"});
    preview.show();
    preview.showPopup();
    CHECK_FALSE(preview.view()->isVisible());
}

namespace KrRibbonArrowTest {
using namespace KrRibbonPropertyTest;

// Arrow list whose values the case gives per object; writes are noted with
// the open transactions.
class ArrowList : public CKrQtRibbonArrowComboBox
{
public:
    // An object without an entry in arrows leaves value untouched, as in the index list above.
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override
    {
        for (const auto& [id, arrow] : arrows)
            if (id == object->objectId())
                value = CKrVariant(arrow);
    }
    void SetValue(CKrVariant value) override
    {
        written.push_back(value.GetObjectId());
        transactions.push_back(GetKrDatabase()->numActiveTransactions());
    }
    // Picks by moving the current index, not by sending activated, so the text must name an entry
    // other than the current one for the index to change.
    void Pick(const QString& text) { setCurrentIndex(findText(text)); }
    std::vector<std::pair<OdDbObjectId, OdDbObjectId>> arrows;
    std::vector<OdDbObjectId> written;
    std::vector<int> transactions;
};
} // namespace KrRibbonArrowTest

TEST_CASE("arrowheads: built-in arrows by name, a user block shown by its name, a pick written once")
{
    using namespace KrRibbonArrowTest;
    PropertyScope scope(3);
    OdDbDatabase* db = scope.db();
    // The arrows' names and blocks.
    CHECK(OdDmUtil::getArrowId(OdString(""), db).isNull());
    CHECK(OdDmUtil::arrowName(OdDbObjectId()) == OdString(""));
    CHECK(OdDmUtil::isBuiltInArrow(OdString("_open")));
    CHECK(OdDmUtil::isBuiltInArrow(OdString("Dot")));
    CHECK_FALSE(OdDmUtil::isBuiltInArrow(OdString("MyArrow")));
    CHECK(OdDmUtil::getArrowId(OdString("MyArrow"), db).isNull());
    const OdDbObjectId open = OdDmUtil::getArrowId(OdString("OPEN"), db);
    REQUIRE_FALSE(open.isNull());
    // Case and a leading underscore do not matter for built-in arrows: "OPEN" and "_Open" give the
    // same block.
    CHECK(OdDmUtil::getArrowId(OdString("_Open"), db) == open);
    CHECK(OdDmUtil::arrowName(open) == OdString("OPEN"));
    // The lambda closes the block table and the new block before the lookups below. "MyArrow" gave
    // a null id earlier and now resolves to this block.
    const OdDbObjectId mine = [db] {
        OdDbObjectPtr blocks = db->getBlockTableId().openObject(OdDb::kForWrite);
        auto block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        block->setName(OdString("MyArrow"));
        return OdDbSymbolTable::cast(blocks.get())->add(block.get());
    }();
    CHECK(OdDmUtil::getArrowId(OdString("MyArrow"), db) == mine);
    CHECK(OdDmUtil::arrowName(mine) == OdString("MyArrow"));

    ArrowList list;
    REQUIRE(list.isEnabled());
    // Twenty entries come before the user arrow entry, which is last at index 20.
    REQUIRE(list.count() == 21);
    CHECK(list.itemText(20) == CKrQtArrowheadComboBox::getUserArrowName());
    list.arrows = {{scope.lines[0], open}, {scope.lines[1], open}, {scope.lines[2], mine}};

    // Two open arrows: "Open"; with the user block among them: VARIES; the
    // user block alone: its name first in the list.
    scope.Select({scope.lines[0], scope.lines[1]});
    list.Update();
    CHECK(list.currentText() == QStringLiteral("Open"));
    scope.Select(scope.lines);
    list.Update();
    CHECK(list.currentText() == list.GetVARIESString());
    scope.Select({scope.lines[2]});
    list.Update();
    CHECK(list.currentIndex() == 0);
    CHECK(list.currentText() == QStringLiteral("MyArrow"));
    CHECK(list.VariesIndex() < 0);

    // A built-in arrow picked: its block (made now) written in one transaction.
    scope.Select({scope.lines[0], scope.lines[1]});
    // Brings the list back to "Open", so that picking "Dot" is a real change of index.
    list.Update();
    scope.log.events.clear();
    list.Pick(QStringLiteral("Dot"));
    REQUIRE(list.written.size() == 1);
    CHECK(list.written[0] == OdDmUtil::getArrowId(OdString("DOT"), db));
    CHECK(OdDmUtil::arrowName(list.written[0]) == OdString("DOT"));
    CHECK(list.transactions == std::vector<int>{1});
    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});

    // "User Arrow...": the block the user picks is written; the dialog
    // offers the drawing's own blocks only.
    QStringList offered;
    // The callback answers in place of a user. It accepts if Choose finds the block name and
    // otherwise rejects, which would leave nothing written.
    CKrDlgDimStyleUserArrow::SetAnswer([&](CKrDlgDimStyleUserArrow& dialog) {
        offered = dialog.Blocks();
        CHECK(dialog.HelpId() == 1449);
        return dialog.Choose(QStringLiteral("MyArrow")) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    list.written.clear();
    list.Pick(CKrQtArrowheadComboBox::getUserArrowName());
    // The drawing also holds the blocks made for the open and dot arrows by now, yet they are not
    // offered.
    CHECK(offered == QStringList({"MyArrow"}));
    CHECK(list.written == std::vector<OdDbObjectId>{mine});
    CHECK(list.itemText(0) == QStringLiteral("MyArrow"));

    // Cancelled: nothing written, no operation announced, the selection's
    // arrow shown again.
    CKrDlgDimStyleUserArrow::SetAnswer([](CKrDlgDimStyleUserArrow&) { return int(QDialog::Rejected); });
    list.written.clear();
    scope.log.events.clear();
    list.Pick(CKrQtArrowheadComboBox::getUserArrowName());
    // The answer is set on the class, not on one dialog, so it is cleared here to keep it from
    // reaching later cases.
    CKrDlgDimStyleUserArrow::SetAnswer({});
    CHECK(list.written.empty());
    CHECK(scope.log.events.empty());
    // SetValue only noted the earlier picks, so both selected lines still read the open arrow and
    // the list returns to it.
    CHECK(list.currentText() == QStringLiteral("Open"));
}
