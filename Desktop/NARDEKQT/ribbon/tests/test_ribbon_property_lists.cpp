// The ribbon's drop-down lists: property lists over the selection, the
// annotative list, the text size list and the row's command list.
#include "KrCIPCommandsOrigin.h"
#include "KrObjectAnnotationContext.h"
#include "KrRibbonComboBoxes.h"
#include "KrRibbonPropertyTestSupport.h"
#include "OdDbHatch.h"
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
    IndexList() : CKrRibbonComboBoxControlBase(nullptr) { addItems({"zero", "one", "two"}); }
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override
    {
        for (const auto& [id, index] : values)
            if (id == object->objectId())
                value = CKrVariant(qint32(index));
    }
    void SetValue(int index) override
    {
        written.push_back(index);
        transactions.push_back(GetKrDatabase()->numActiveTransactions());
    }
    void Pick(int index) { emit activated(index); }
    std::vector<std::pair<OdDbObjectId, int>> values;
    std::vector<int> written, transactions;
};

OdDbObjectId AddDimension(PropertyScope& scope, bool annotative)
{
    OdDbObjectPtr model = scope.db()->getModelSpaceId().openObject(OdDb::kForWrite);
    auto dimension = OdRxObjectImpl<OdDbDimension>::createObject();
    const OdDbObjectId id = OdDbBlockTableRecord::cast(model.get())->appendEntity(dimension.get());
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
    CHECK(list.written == std::vector<int>{0});
    CHECK(list.transactions == std::vector<int>{1});
    CHECK(scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    CHECK(scope.log.transactions == std::vector<int>{0, 0});

    // The values agree again: the entry goes before the common value shows.
    list.values = {{scope.lines[0], 2}, {scope.lines[1], 2}, {scope.lines[2], 2}};
    list.Update();
    CHECK(list.count() == 3);
    CHECK(list.VariesIndex() == -1);
    CHECK(list.currentIndex() == 2);

    // Nothing selected: the current entry stays.
    scope.Select({});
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
    CHECK(scope.db()->numActiveTransactions() == 0);
    list.Update();
    CHECK(list.currentText() == QLatin1String("No"));
    emit list.activated(0);
    CHECK(CKrObjectAnnotationContext::IsAnnotative(annotative));
    CHECK(CKrObjectAnnotationContext::IsAnnotative(plain));
}

TEST_CASE("the text size list inserts the drawing's size in order and sets the size picked")
{
    using namespace KrRibbonListTest;
    PropertyScope scope(0);
    CKrRibbonFontSizeComboBoxImpl list;
    REQUIRE(list.count() == 1);
    CHECK(list.itemData(0).toDouble() == scope.db()->getTEXTSIZE());
    list.clear();
    list.InsertSize(0.25);
    list.InsertSize(0.125);
    scope.db()->setTEXTSIZE(0.18);
    list.UpdateInternal();
    REQUIRE(list.count() == 3);
    CHECK(list.itemText(0) == QLatin1String("0.125"));
    CHECK(list.itemText(1) == QLatin1String("0.18"));
    CHECK(list.itemText(2) == QLatin1String("0.25"));
    CHECK(list.currentIndex() == 1);
    // A size already listed is not listed twice.
    list.UpdateInternal();
    CHECK(list.count() == 3);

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
        static void Note(void* context, CKrRibbonItem*, CKrRibbonItemEvent* event)
        {
            static_cast<Heard*>(context)->events.push_back({event->kind, event->value});
        }
    } heard;
    list.SetClickHandler({&heard, &Heard::Note});
    QSignalSpy commands(&list, &CKrRibbonComboBoxImpl::executeCommand);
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
