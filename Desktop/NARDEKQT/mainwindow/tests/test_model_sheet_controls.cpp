// The status bar's MODEL toggle and its model and sheet pair: what they
// post to the active document and how they follow the drawing.
#include "KrModelSheetControls.h"
#include "KrStatusControlsTestWorld.h"
#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

namespace {
const QStringList kSheetActivation = {"-5002", "-5002", "5005:_.SHEET_CONTROL", "5005:_ACTIVATE"};

QStringList modelSheetMenuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString());
    return texts;
}
} // namespace

TEST_CASE("sheet menu: the drawing's sheets sorted without the model, the current one checked, above the button; "
          "a choice posts a literal activation" *
          kStatusControlsRunnerOnly)
{
    StatusControlsWorld world;
    world.addSheets({"Plan", "Layout2"});
    world.setHeader("TILEMODE", 0); // Layout1 (the paper-space block) is current
    world.setHeader("CVPORT", 1);
    QStatusBar bar;
    CKrModelSheetControls controls(&bar);
    bar.addWidget(controls.GetGroup3Widget());
    bar.setGeometry(100, 500, 600, 30); // room above for the menu
    bar.show();
    controls.ShowModelSheetButtons(true);
    CHECK(controls.GetGroup3Widget()->isVisible());
    CHECK_FALSE(controls.GetModelToggleButton()->isVisible());
    CHECK(controls.GetSheetButton()->isChecked());
    CHECK_FALSE(controls.GetModelButton()->isChecked());
    CHECK(controls.GetModelLayoutId().isValid());

    controls.popupSheetMenu();
    QMenu* menu = controls.GetSheetMenu();
    REQUIRE(menu);
    CHECK(modelSheetMenuTexts(menu) == QStringList({"Layout1 [x]", "Layout2", "Plan"}));
    // The menu stands directly above the sheet button.
    const QPoint buttonTop = controls.GetSheetButton()->mapToGlobal(QPoint(0, 0));
    CHECK(menu->pos() == QPoint(buttonTop.x(), buttonTop.y() - menu->height()));

    menu->actions().at(2)->trigger();
    REQUIRE(world.services.posts.size() == 1);
    const StatusControlsPost& post = world.services.posts.back();
    CHECK(post.items == kSheetActivation + QStringList({"5005:Plan", "5000"}));
    CHECK(post.data.flag(8) == 1);
    CHECK(post.data.flag(11) == 1);
    CHECK(post.data.IsLiteral()); // a name that looks like an expression stays a name
    CHECK(controls.GetSheetButton()->toolTip() == QLatin1String("Plan"));

    // Closing without a choice: the button is checked exactly when a sheet is current.
    controls.GetSheetButton()->setChecked(false);
    menu->hide();
    CHECK(controls.GetSheetButton()->isChecked());

    // The model button activates the model layout by its name.
    controls.GetModelButton()->click();
    REQUIRE(world.services.posts.size() == 2);
    CHECK(world.services.posts.back().items == kSheetActivation + QStringList({"5005:Model", "5000"}));

    // The menu is refilled on every popup.
    world.addSheets({"A"});
    controls.popupSheetMenu();
    CHECK(modelSheetMenuTexts(menu) == QStringList({"A", "Layout1 [x]", "Layout2", "Plan"}));
    // The entries of the earlier popups are gone.
    CHECK(controls.GetSheetButton()->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    int entries = 0;
    for (QAction* child : menu->findChildren<QAction*>())
        entries += child->text().isEmpty() ? 0 : 1; // the menu's own action has no text
    CHECK(entries == 4);
    menu->hide();
}

TEST_CASE("MODEL toggle: what it posts in the model layout, in a sheet's viewport and on the sheet, and its text" *
          kStatusControlsRunnerOnly)
{
    StatusControlsWorld world;
    QStatusBar bar;
    CKrModelSheetControls controls(&bar);
    QToolButton* toggle = controls.GetModelToggleButton();
    CHECK(toggle->objectName() == QLatin1String("MODEL"));
    CHECK(toggle->toolTip().isEmpty());

    struct Case
    {
        OdInt16 tilemode;
        OdInt16 cvport;
        QStringList posted;
        const char* text;
    };
    const Case cases[] = {
        {1, 2, {"-5002", "-5002", "5005:._TILEMODE", "5010:0", "5000"}, "MODEL"},
        {0, 2, {"-5002", "-5002", "5005:._SHEETMODE", "5000"}, "MODEL"},
        {0, 1, {"-5002", "-5002", "5005:._MODELMODE", "5000"}, "SHEET"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        world.setHeader("TILEMODE", c.tilemode);
        world.setHeader("CVPORT", c.cvport);
        world.services.posts.clear();
        toggle->click();
        REQUIRE(world.services.posts.size() == 1);
        CHECK(world.services.posts[0].items == c.posted);
        CHECK_FALSE(world.services.posts[0].data.IsLiteral());
        CHECK(toggle->isChecked()); // always shown checked
        CHECK(toggle->text() == QLatin1String(c.text));
    }

    // A suspended bar keeps its state.
    bool suspended = true;
    controls.SetSuspendedQuery([&suspended] { return suspended; });
    controls.SetMODELState(false);
    CHECK(toggle->text() == QLatin1String("SHEET"));
    suspended = false;
    controls.SetMODELState(false);
    CHECK(toggle->text() == QLatin1String("MODEL"));

    // Without a document nothing is posted.
    world.services.documents.document.reset();
    world.services.posts.clear();
    toggle->click();
    CHECK(world.services.posts.empty());
}

TEST_CASE("model and sheet pair: shown in the toggle's place, the sheet button keeps its first geometry one pixel "
          "shorter, a stored id of another kind is reported, not thrown" *
          kStatusControlsRunnerOnly)
{
    StatusControlsWorld world;
    QStatusBar bar;
    CKrModelSheetControls controls(&bar);
    bar.addWidget(controls.GetModelToggleButton());
    bar.addWidget(controls.GetGroup3Widget());
    bar.resize(600, 30);
    bar.show();
    controls.ShowModelSheetButtons(false);
    CHECK(controls.GetModelToggleButton()->isVisible());
    CHECK_FALSE(controls.GetGroup3Widget()->isVisible());
    CHECK_FALSE(controls.GetModelLayoutId().isValid()); // only with the pair visible

    controls.ShowModelSheetButtons(true);
    CHECK(controls.GetModelButton()->isChecked()); // the model layout is current
    CHECK(controls.GetSheetButton()->text() == QLatin1String(" Sheet"));
    CHECK(controls.GetModelButton()->toolTip() == QLatin1String("Model"));
    const QRect kept = controls.GetSheetButtonGeometry();
    CHECK(controls.GetSheetButton()->geometry() == kept);
    // What the layout gives the button, against what it keeps.
    controls.GetGroup3Widget()->layout()->invalidate();
    controls.GetGroup3Widget()->layout()->activate();
    const QRect laidOut = controls.GetSheetButton()->geometry();
    CHECK(kept == QRect(laidOut.topLeft(), QPoint(laidOut.right(), laidOut.bottom() - 1)));
    controls.GetSheetButton()->setGeometry(QRect(0, 0, 200, 40));
    controls.UpdateModelSheetButtons();
    controls.UpdateModelSheetButtons();
    CHECK(controls.GetSheetButton()->geometry() == kept);

    // An entry whose id names something else than a layout.
    QAction wrong(QStringLiteral("x"));
    wrong.setData(QVariant(qlonglong(OdUInt64(world.db()->getModelSpaceId().getHandle()))));
    QObject::connect(&wrong, &QAction::triggered, &controls, &CKrModelSheetControls::OnSetCurrentLayout);
    world.services.posts.clear();
    wrong.trigger();
    CHECK(world.services.posts.empty());
    CHECK(world.services.lines.size() == 1);
}
