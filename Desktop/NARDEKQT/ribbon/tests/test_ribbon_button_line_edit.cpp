// The annotation scale field with its "..." button, and the scales dialog
// it opens.
#include "KrObjectAnnotationContext.h"
#include "KrRibbonButtonLineEdit.h"
#include "KrRibbonPropertyTestSupport.h"
#include "KrRibbonRowImpl.h"
#include "OdDbScale.h"
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>
#include <doctest/doctest.h>

namespace KrRibbonButtonLineEditTest {
using namespace KrRibbonPropertyTest;

// Each test builds its own drawing here, with the scales 1:2 and 1:4 already added. Their ids are
// kept so that a test can hand them out or compare against them directly.
struct ButtonEditScaleScope
{
    PropertyScope scope{3};
    OdDbObjectId half, quarter;
    ButtonEditScaleScope()
    {
        half = odDbAddScale(scope.db(), OdString("1:2"), 1, 2);
        quarter = odDbAddScale(scope.db(), OdString("1:4"), 1, 4);
    }
    // The override call comes first, then the scales go on in list order. An empty list makes only
    // that call. REQUIRE ends the test case at the first scale that is refused, so no later check
    // runs on a half-prepared object.
    void Annotative(const OdDbObjectId& id, std::initializer_list<OdDbObjectId> scales)
    {
        CKrObjectAnnotationContext::UpdateDimensionsOverrides(id, true);
        for (const OdDbObjectId& scale : scales)
            REQUIRE(CKrObjectAnnotationContext::AddScale(id, scale));
    }
    // The names come in the order GetScaleIds returns them, so comparing with a list checks order
    // as well as content.
    QStringList Names(const OdDbObjectId& object) const
    {
        QStringList names;
        for (const OdDbObjectId& scale : CKrObjectAnnotationContext::GetScaleIds(object))
            names << QString(OdDbAnnotationScale::of(scale)->name());
        return names;
    }
};
} // namespace KrRibbonButtonLineEditTest
using namespace KrRibbonButtonLineEditTest;

TEST_CASE("the scale field shows the common current scale, VARIES, or goes off for a plain object")
{
    struct Case
    {
        const char* name;
        // These are the kinds for lines[0] and lines[1], applied by the give lambda below.
        int first, second; // 0 plain, 1 annotative at 1:2, 2 at 1:4, 3 at 1:2 and 1:4
        bool currentQuarter; // CANNOSCALE 1:4
        bool enabled;
        const char* text;
    };
    // In the third row the first line has 1:2 and 1:4 and the second only 1:4. With CANNOSCALE at
    // 1:4 both count as 1:4, so that is shown. In the fourth row CANNOSCALE is left alone, the
    // first line counts as 1:2 like the second, and the field shows 1:2. The last two rows differ
    // only in order: one plain object turns the field off wherever it stands.
    const Case cases[] = {
        {"different current scales", 1, 2, false, true, "*VARIES*"},
        {"the same scale", 1, 1, false, true, "1:2"},
        {"the drawing's current scale first", 3, 2, true, true, "1:4"},
        {"without it, the object's first scale", 3, 1, false, true, "1:2"},
        {"annotative, then plain", 1, 0, false, false, ""},
        {"plain, then annotative", 0, 1, false, false, ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // A fresh scope for each case keeps the scales and CANNOSCALE of one row out of the next.
        ButtonEditScaleScope scales;
        // Kind 0 matches no branch, which leaves the line plain.
        const auto give = [&](const OdDbObjectId& id, int kind) {
            if (kind == 1)
                scales.Annotative(id, {scales.half});
            else if (kind == 2)
                scales.Annotative(id, {scales.quarter});
            else if (kind == 3)
                scales.Annotative(id, {scales.half, scales.quarter});
        };
        give(scales.scope.lines[0], c.first);
        give(scales.scope.lines[1], c.second);
        if (c.currentQuarter)
            scales.scope.db()->setCANNOSCALE(OdDbAnnotationScale::of(scales.quarter).get());
        scales.scope.Select({scales.scope.lines[0], scales.scope.lines[1]});
        CKrRibbonButtonLineEditBase field(nullptr, nullptr, false);
        field.Update();
        CHECK(field.isEnabled() == c.enabled);
        CHECK(field.GetScaleEdit()->text() == QString::fromLatin1(c.text));
        // Differing scales still count as valid: the *VARIES* row expects true here, and only the
        // rows with a plain object expect false.
        CHECK(field.IsValid() == c.enabled);
    }

    // Nothing selected: the field keeps what it showed.
    ButtonEditScaleScope scales;
    scales.Annotative(scales.scope.lines[0], {scales.half});
    scales.scope.Select({scales.scope.lines[0]});
    CKrRibbonButtonLineEditBase field(nullptr, nullptr, false);
    field.Update();
    REQUIRE(field.GetScaleEdit()->text() == QStringLiteral("1:2"));
    scales.scope.Select({});
    field.Invalidate();
    field.Update();
    CHECK(field.GetScaleEdit()->text() == QStringLiteral("1:2"));
}

TEST_CASE("the scale field's parts, its place at the end of a row and its \"...\" button")
{
    ButtonEditScaleScope scales;
    CKrRibbonRowImpl row;
    auto* field = new CKrRibbonButtonLineEditBase(&row, nullptr, false);
    CHECK(field->GetScaleEdit()->width() == 126);
    // No Update is called on this field, so these checks see it as the constructor leaves it.
    CHECK_FALSE(field->GetScaleEdit()->isEnabled());
    CHECK(field->GetScaleEdit()->focusPolicy() == Qt::NoFocus);
    CHECK(field->GetDialogButton()->text() == QStringLiteral("..."));
    CHECK(field->GetDialogButton()->minimumSize() == QSize(20, 20));
    CHECK(field->GetDialogButton()->maximumSize() == QSize(20, 20));
    // A dynamic property is looked up by its exact name; if it were never set, toBool would give
    // false and the check would fail.
    CHECK(field->property("preventLoseFocus").toBool());
    // The row no longer stretches behind it.
    CHECK(row.GetSpacer()->sizeHint() == QSize(0, 0));
    CHECK(row.GetSpacer()->sizePolicy().horizontalPolicy() == QSizePolicy::Minimum);

    // "..." opens the dialog for the document's whole selection, also for
    // a field made for another drawing.
    OdArray<OdDbObjectId> shown;
    int opened = 0;
    // The callback holds references to the locals shown and opened, so it has to be taken out
    // again before they go out of scope.
    CKrObjectAnnotationContext::SetAddRemoveUI([&](const OdArray<OdDbObjectId>& objects) {
        shown = objects;
        ++opened;
    });
    // Declared before the field, the second database is destroyed after it.
    OdDbDatabasePtr other = scales.scope.host.createDatabase();
    CKrRibbonButtonLineEditBase foreign(nullptr, other.get(), false);
    foreign.GetDialogButton()->click();
    CKrObjectAnnotationContext::SetAddRemoveUI({});
    CHECK(opened == 1);
    // Nothing is selected explicitly in this case, so the check relies on the scope starting with
    // all its lines selected.
    CHECK(shown == OdArray<OdDbObjectId>(scales.scope.lines.begin(), scales.scope.lines.end()));
    // No dialog set up: nothing opens and nothing claims it did.
    CHECK_FALSE(CKrObjectAnnotationContext(shown).ShowAddRemoveUI());
}

TEST_CASE("the scales dialog gives every object the listed scales")
{
    ButtonEditScaleScope scales;
    const OdDbObjectId a = scales.scope.lines[0], b = scales.scope.lines[1];
    scales.Annotative(a, {scales.half});
    // The second line gets no scale from the helper, yet the dialog is expected to list 1:2, which
    // was given to the first line alone.
    scales.Annotative(b, {});
    CKrDlgAnnotationScales dialog(OdArray<OdDbObjectId>{a, b});
    CHECK(dialog.Listed() == QStringList({"1:2"}));
    CHECK_FALSE(dialog.AddScale(QStringLiteral("1:2")));
    // Refused for a different reason than the line above: 1:2 is already listed, while 3:7 is not
    // a scale this scope adds.
    CHECK_FALSE(dialog.AddScale(QStringLiteral("3:7")));
    CHECK(dialog.AddScale(QStringLiteral("1:4")));
    CHECK(dialog.RemoveScale(QStringLiteral("1:2")));
    CHECK_FALSE(dialog.RemoveScale(QStringLiteral("1:2")));
    // Nothing is written before OK.
    CHECK(scales.Names(a) == QStringList({"1:2"}));
    // The list went from 1:2 to 1:2 and 1:4, then to 1:4 alone. Applying it takes 1:2 off the
    // first line as well as adding 1:4 to both.
    dialog.Apply();
    CHECK(scales.Names(a) == QStringList({"1:4"}));
    CHECK(scales.Names(b) == QStringList({"1:4"}));
    // Two objects are changed inside a single start and end pair, not one pair per object.
    CHECK(scales.scope.log.events == std::vector<std::string>{"start RIBBON_VALUE", "end RIBBON_VALUE"});
    // The scales are the drawing's own SCALE objects.
    CHECK(CKrObjectAnnotationContext::GetScaleIds(b)[0] == scales.quarter);
}
