// The status bar's annotation area against a drawing: the scales of the
// drawing in the menu's list, the current scale's text, what choosing a
// scale changes and posts, and the menu's entries.
#include "KrSelectionSetStub.h"
#include "KrAnnotationScaleList.h"
#include "KrDatabase.h"
#include "KrSelectionSet.h"
#include "KrStatusBar.h"
#include "KrStatusControlsTestWorld.h"
#include "OdDbEntities.h"
#include "OdDbScale.h"
#include "OdStreamBuf.h"
#include "KrObjectAnnotationContext.h"
#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include "KrUtils.h"
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QResource>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>

namespace {
// A drawing of the program's database class that records the undo names.
class ScaleTestDatabase : public CKrDatabase
{
public:
    void RecordUndoName(const CKrString& name) override { undoNames << name; }
    QStringList undoNames;
};

using ScaleTestSelection = CKrSelectionSetStub;

class ScaleTestDocument : public StatusControlsDocument
{
public:
    CKrSelectionSet* GetSelectionSet() const override { return &selection; }
    mutable ScaleTestSelection selection;
};

// The world with the drawing written by python3-ezdxf
// (data/annotation_scales.py): scales 1:1, 1:2, 1:50, 1:100, 1:20_XREF,
// CANNOSCALE 1:1; "Layout1" current with viewports 2 (0.02), 3 (0.05), 4
// (0.0200005), 5 (0.0123) and 6 (locked, 0.01).
struct ScaleWorld
{
    StatusControlsWorld world;
    std::shared_ptr<ScaleTestDocument> document = std::make_shared<ScaleTestDocument>();
    OdSmartPtr<ScaleTestDatabase> db = OdRxObjectImpl<ScaleTestDatabase>::createObject();

    ScaleWorld()
    {
        db->setAppServices(&world.kit);
        const QString file =
            QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("data/annotation_scales.dxf"));
        OdStreamBufPtr stream = OdFileBuf::open(OdString(file), Oda::kFileRead, Oda::kOpenExisting);
        db->readFile(stream.get());
        document->database = db;
        world.services.documents.document = document;
        CKrObjectAnnotationContext::SetXrefScalesIncluded(false);
    }
    ~ScaleWorld() { world.services.documents.document = world.document; }

    void setHeader(const char* name, OdInt16 value) { db->initHeaderVar(OdString(name), OdResBuf::newRb(70, value).get()); }
    OdDbObjectId viewport(int number) const
    {
        const OdDbObjectPtr layoutObject = db->findLayoutNamed(OdString("Layout1")).openObject();
        const auto* layout = dynamic_cast<const OdDbLayout*>(layoutObject.get());
        REQUIRE(layout);
        for (const OdDbObjectId& id : layout->getViewportArray()) {
            const OdDbObjectPtr object = id.openObject();
            if (static_cast<const OdDbViewport*>(object.get())->number() == number)
                return id;
        }
        FAIL("no viewport " << number);
        return OdDbObjectId();
    }
    double customScale(int number) const
    {
        const OdDbObjectPtr object = viewport(number).openObject();
        return static_cast<const OdDbViewport*>(object.get())->customScale();
    }
    void select(std::initializer_list<int> numbers)
    {
        document->selection.Clear();
        for (int number : numbers)
            document->selection.Append(viewport(number));
    }
};

QStringList scaleRows(CKrQtWidgetAnnotationScaleList& list)
{
    QStringList rows;
    for (int i = 0; i < list.GetListWidget()->count(); ++i)
        rows << list.GetListWidget()->item(i)->text();
    return rows;
}

QStringList menuEntries(QMenu* menu)
{
    QStringList entries;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else if (qobject_cast<QWidgetAction*>(action))
            entries << QStringLiteral("[list]");
        else
            entries << action->text() + (action->isCheckable() ? (action->isChecked() ? " [x]" : " [ ]") : "");
    }
    return entries;
}

QAction* menuEntry(QMenu* menu, int kind)
{
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->data().toInt() == kind && !qobject_cast<QWidgetAction*>(action))
            return action;
    return nullptr;
}
} // namespace

TEST_CASE("annotation scales in the drawing: the list by name, CANNOSCALE, a viewport's scales" *
          kStatusControlsRunnerOnly)
{
    ScaleWorld w;
    OdDbDatabase* db = w.db.get();
    QStringList names;
    for (const OdDbObjectId& id : odDbScaleIds(db))
        names << QString(OdDbAnnotationScale::of(id)->name());
    CHECK(names == QStringList({"1:1", "1:2", "1:50", "1:100", "1:20_XREF"}));
    CHECK(CKrObjectAnnotationContext::GetScaleValue(db, CKrString("1:100")) == doctest::Approx(0.01));
    CHECK(CKrObjectAnnotationContext::GetScaleValue(db, CKrString("none")) == 0.0);
    CHECK(CKrObjectAnnotationContext::GetByName(db, CKrString("1:50"))->scale() == doctest::Approx(0.02));
    // The reference scales are listed only while they are included.
    std::vector<CKrString> listed = CKrObjectAnnotationContext(db).GetScales(0);
    CHECK(listed.size() == 4);
    CKrObjectAnnotationContext::SetXrefScalesIncluded(true);
    CHECK(CKrObjectAnnotationContext(db).GetScales(0).size() == 5);
    CKrObjectAnnotationContext::SetXrefScalesIncluded(false);

    REQUIRE(db->getCANNOSCALE());
    CHECK(QString(db->getCANNOSCALE()->name()) == QLatin1String("1:1"));
    db->setCANNOSCALE(CKrObjectAnnotationContext::GetByName(db, CKrString("1:100")).get());
    CHECK(QString(db->getCANNOSCALE()->name()) == QLatin1String("1:100"));
    // A scale of another drawing is refused.
    OdDbDatabasePtr other = w.world.kit.createDatabase();
    CHECK_THROWS_AS(other->setCANNOSCALE(db->getCANNOSCALE().get()), OdError);

    CHECK(w.customScale(2) == doctest::Approx(0.02));
    CHECK(w.customScale(5) == doctest::Approx(0.0123));
    {
        OdDbObjectPtr object = w.viewport(2).openObject(OdDb::kForWrite);
        auto* viewport = static_cast<OdDbViewport*>(object.get());
        viewport->setCustomScale(0.01);
        viewport->setAnnotationScaleId(odDbFindScale(db, OdString("1:100")));
        CHECK_THROWS_AS(viewport->setCustomScale(0.0), OdError);
        viewport->setStandardScale(OdDbViewport::kScaleToFit);
        // The model's lines, 400 by 300, fill the square viewport's width.
        CHECK(viewport->customScale() == doctest::Approx(80.0 / 400.0));
        CHECK(viewport->viewCenter().x == doctest::Approx(200.0));
    }
    // The drawing written and read again keeps the scales, the current one
    // and the viewport's scale.
    const QString copy = QDir::temp().filePath(QStringLiteral("annotation_scales_copy.dxf"));
    {
        OdStreamBufPtr out = OdFileBuf::open(OdString(copy), Oda::kFileWrite, Oda::kCreateAlways);
        db->writeFile(out.get(), OdDb::kDxf, OdDb::kDHL_CURRENT);
    }
    OdDbDatabasePtr again = w.world.kit.createDatabase(false);
    {
        OdStreamBufPtr in = OdFileBuf::open(OdString(copy), Oda::kFileRead, Oda::kOpenExisting);
        again->readFile(in.get());
    }
    CHECK(odDbScaleIds(again.get()).size() == 5);
    REQUIRE(again->getCANNOSCALE());
    CHECK(QString(again->getCANNOSCALE()->name()) == QLatin1String("1:100"));
    bool found = false;
    const OdDbObjectPtr layoutObject = again->findLayoutNamed(OdString("Layout1")).openObject();
    for (const OdDbObjectId& id : static_cast<const OdDbLayout*>(layoutObject.get())->getViewportArray()) {
        const OdDbObjectPtr object = id.openObject();
        const auto* viewport = static_cast<const OdDbViewport*>(object.get());
        if (viewport->number() != 2)
            continue;
        found = true;
        CHECK(viewport->standardScale() == OdDbViewport::kScaleToFit);
        REQUIRE(OdDbAnnotationScale::of(viewport->annotationScaleId()));
        CHECK(QString(OdDbAnnotationScale::of(viewport->annotationScaleId())->name()) == QLatin1String("1:100"));
    }
    CHECK(found);
    QFile::remove(copy);
}

TEST_CASE("annotation scale text: the Model tab, a viewport worked in, selected viewports" * kStatusControlsRunnerOnly)
{
    ScaleWorld w;
    // Model tab: CANNOSCALE's name.
    w.setHeader("TILEMODE", 1);
    CHECK(CKrStatusBarImpl::GetCurrentAnnotationScaleText() == QLatin1String("1:1"));
    // On the sheet: the selected viewports' common scale (within 1e-6), a
    // listed scale by its name, another one as a number with LUPREC
    // decimals, "*VARIES*" for different ones, CANNOSCALE without any.
    w.setHeader("TILEMODE", 0);
    w.setHeader("CVPORT", 1);
    const struct
    {
        std::initializer_list<int> selected;
        const char* text;
    } rows[] = {
        {{}, "1:1"},          {{2}, "1:50"},   {{2, 4}, "1:50"}, {{2, 3}, "*VARIES*"},
        {{5}, "0.0123"},      {{3}, "0.0500"}, {{6}, "1:100"},
    };
    for (const auto& row : rows) {
        w.select(row.selected);
        CAPTURE(row.text);
        CHECK(CKrStatusBarImpl::GetCurrentAnnotationScaleText() == QLatin1String(row.text));
    }
    w.setHeader("LUPREC", 2);
    w.select({5});
    CHECK(CKrStatusBarImpl::GetCurrentAnnotationScaleText() == QLatin1String("0.01"));
    // Inside viewport 5: its scale once it has an annotation scale, else
    // CANNOSCALE.
    w.setHeader("LUPREC", 4);
    w.select({});
    w.setHeader("CVPORT", 5);
    CHECK(CKrStatusBarImpl::GetCurrentAnnotationScaleText() == QLatin1String("1:1"));
    {
        OdDbObjectPtr object = w.viewport(5).openObject(OdDb::kForWrite);
        static_cast<OdDbViewport*>(object.get())->setAnnotationScaleId(odDbFindScale(w.db.get(), OdString("1:2")));
    }
    CHECK(CKrStatusBarImpl::GetCurrentAnnotationScaleText() == QLatin1String("0.0123"));

    // The label shows the text in parentheses.
    CKrStatusBarImpl bar;
    w.setHeader("CVPORT", 1);
    w.select({2, 3});
    bar.UpdateFromDocument(w.document.get());
    CHECK(bar.AnnotationScaleLabel()->text() == QLatin1String("(*VARIES*)"));
    w.select({5});
    bar.RefreshAfterSysVarChange(w.db.get());
    CHECK(bar.AnnotationScaleLabel()->toolTip() == QLatin1String("(0.0123)"));
}

TEST_CASE("annotation menu: the list of the drawing's scales where it can be used, the entries and what they post" *
          kStatusControlsRunnerOnly)
{
    ScaleWorld w;
    CKrStatusBarImpl bar;
    QMenu* menu = bar.AnnotationMenu();
    const auto list = [&]() -> CKrQtWidgetAnnotationScaleList* {
        return bar.ScaleListAction() ? qobject_cast<CKrQtWidgetAnnotationScaleList*>(bar.ScaleListAction()->defaultWidget())
                                     : nullptr;
    };
    w.world.services.host.setANNOAUTOSCALE(-3);
    w.world.services.host.setSELECTIONANNODISPLAY(1);

    // The Model tab: the list without "Scale to fit", the current scale
    // marked.
    w.setHeader("TILEMODE", 1);
    bar.BuildAnnotationMenu();
    REQUIRE(list());
    CHECK(scaleRows(*list()) == QStringList({"1:1", "1:2", "1:50", "1:100"}));
    CHECK(list()->GetListWidget()->currentItem()->text() == QLatin1String("1:1"));
    CHECK(menuEntries(menu) == QStringList({"[list]", "Scale list...", "Display reference scales [ ]", "-",
                                            "Show all annotation representations for selected entity [x]",
                                            "Show annotation entities for current scale only [ ]",
                                            "Automatically add scale to annotative entities [ ]"}));
    // The current scale of a reference is listed while references are not.
    w.db->setCANNOSCALE(CKrObjectAnnotationContext::GetByName(w.db.get(), CKrString("1:20_XREF")).get());
    bar.BuildAnnotationMenu();
    CHECK(scaleRows(*list()).last() == QLatin1String("1:20_XREF"));
    CHECK(list()->GetListWidget()->currentItem()->text() == QLatin1String("1:20_XREF"));
    // "Display reference scales" switches them in.
    menuEntry(menu, CKrQtWidgetAnnotationScaleList::XrefScales)->trigger();
    CHECK(CKrObjectAnnotationContext::IsXrefScalesIncluded());
    CKrObjectAnnotationContext::SetXrefScalesIncluded(false);

    // Choosing 1:100 on the Model tab posts CANNOSCALE with the name marked
    // literal.
    list()->slot_itemClicked(list()->GetListWidget()->item(3));
    REQUIRE(w.world.services.posts.size() == 1);
    CHECK(w.world.services.posts.back().items ==
          QStringList({"-5002", "-5002", "5005:_ANNOTATIVEINTERNAL", "5005:CANNOSCALE", "5005:1:100", "5000"}));
    CHECK(w.world.services.posts.back().data.flag(1) == 1);
    CHECK(w.world.services.posts.back().data.flag(8) == 1);
    CHECK(w.world.services.posts.back().data.IsLiteral());
    CHECK(bar.AnnotationScaleLabel()->toolTip() == QLatin1String("(1:100)"));

    // ANNOAUTOSCALE -3: unchecked, choosing it posts 3; at 0 it posts 1.
    bar.BuildAnnotationMenu();
    menuEntry(menu, CKrQtWidgetAnnotationScaleList::AutoScale)->trigger();
    CHECK(w.world.services.posts.back().items ==
          QStringList({"-5002", "-5002", "5005:_ANNOTATIVEINTERNAL", "5005:ANNOAUTOSCALE", "5010:3", "5000"}));
    w.world.services.host.setANNOAUTOSCALE(0);
    bar.BuildAnnotationMenu();
    menuEntry(menu, CKrQtWidgetAnnotationScaleList::AutoScale)->trigger();
    CHECK(w.world.services.posts.back().items.at(4) == QLatin1String("5010:1"));
    menuEntry(menu, CKrQtWidgetAnnotationScaleList::SelectionDisplay)->trigger();
    CHECK(w.world.services.posts.back().items ==
          QStringList({"-5002", "-5002", "5005:_ANNOTATIVEINTERNAL", "5005:SELECTIONANNODISPLAY", "5010:0", "5000"}));
    // "Scale list..." posts the editor's command as menu-macro text.
    menuEntry(menu, CKrQtWidgetAnnotationScaleList::EditScaleList)->trigger();
    CHECK(w.world.services.posts.back().items == QStringList({"1000:_EDITSCALELIST", "5000"}));

    // On the sheet: the list only while an unlocked viewport is selected,
    // "Scale to fit" first.
    w.setHeader("TILEMODE", 0);
    w.setHeader("CVPORT", 1);
    w.select({});
    bar.BuildAnnotationMenu();
    CHECK_FALSE(list());
    CHECK(menuEntries(menu).first() == QLatin1String("Scale list..."));
    CHECK_FALSE(menuEntries(menu).contains(QStringLiteral("Display reference scales [ ]")));
    w.select({6});
    bar.BuildAnnotationMenu();
    CHECK_FALSE(list());
    w.select({6, 2});
    bar.BuildAnnotationMenu();
    REQUIRE(list());
    CHECK(scaleRows(*list()).first() == QLatin1String("Scale to fit"));
}

TEST_CASE("choosing a scale: inside a viewport, on the sheet for the selected viewports, failures reported" *
          kStatusControlsRunnerOnly)
{
    ScaleWorld w;
    CKrStatusBarImpl bar;
    const auto chooseRow = [&](const QString& text) {
        bar.BuildAnnotationMenu();
        auto* list = qobject_cast<CKrQtWidgetAnnotationScaleList*>(bar.ScaleListAction()->defaultWidget());
        REQUIRE(list);
        const QList<QListWidgetItem*> items = list->GetListWidget()->findItems(text, Qt::MatchExactly);
        REQUIRE(items.size() == 1);
        list->slot_itemClicked(items.front());
    };
    w.setHeader("TILEMODE", 0);

    // Inside viewport 3: 1:100 records the undo name, sets the viewport
    // and posts CANNOSCALE.
    w.setHeader("CVPORT", 3);
    chooseRow(QStringLiteral("1:100"));
    CHECK(w.db->undoNames == QStringList({"VIEWPORT SCALE"}));
    CHECK(w.customScale(3) == doctest::Approx(0.01));
    REQUIRE(w.world.services.posts.size() == 1);
    CHECK(w.world.services.posts.back().items.mid(2, 3) ==
          QStringList({"5005:_ANNOTATIVEINTERNAL", "5005:CANNOSCALE", "5005:1:100"}));
    CHECK_FALSE(w.db->isUndoBlockStarted());
    // "Scale to fit" there changes only the viewport, clears the selection
    // and posts nothing.
    w.select({2});
    chooseRow(QStringLiteral("Scale to fit"));
    CHECK(w.world.services.posts.size() == 1);
    CHECK(w.document->selection.GetCount() == 0);
    {
        const OdDbObjectPtr object = w.viewport(3).openObject();
        CHECK(static_cast<const OdDbViewport*>(object.get())->standardScale() == OdDbViewport::kScaleToFit);
    }

    // On the sheet: the selected viewports take the scale and its value;
    // nothing is posted.
    w.setHeader("CVPORT", 1);
    w.select({2, 4});
    chooseRow(QStringLiteral("1:2"));
    CHECK(w.world.services.posts.size() == 1);
    CHECK(w.customScale(2) == doctest::Approx(0.5));
    CHECK(w.customScale(4) == doctest::Approx(0.5));
    CHECK(CKrStatusBarImpl::GetCurrentAnnotationScaleText() == QLatin1String("1:2"));

    // An object of the selection that is no entity: the choice and the
    // menu's popup are told on the command line and the program goes on.
    bar.BuildAnnotationMenu();
    auto* list = qobject_cast<CKrQtWidgetAnnotationScaleList*>(bar.ScaleListAction()->defaultWidget());
    REQUIRE(list);
    w.document->selection.Append(odDbScaleListId(w.db.get()));
    w.world.services.lines.clear();
    list->slot_itemClicked(list->GetListWidget()->item(1));
    CHECK(w.world.services.lines.size() == 1);
    bar.AnnotationButton()->setChecked(true);
    bar.popupAnnotationScaleListWidget();
    CHECK(w.world.services.lines.size() == 2);
    CHECK(w.customScale(2) == doctest::Approx(0.5));
}

TEST_CASE("annotation menu on the button: popup beside the button, keys hand over between list and menu, closing "
          "unchecks the button; icon 71 from the program's resources" *
          kStatusControlsRunnerOnly)
{
    const bool registered = QResource::registerResource(QStringLiteral(KR_PROGRAM_RESOURCES));
    ScaleWorld w;
    w.setHeader("TILEMODE", 1);
    CKrStatusBarImpl bar;
    bar.setGeometry(100, 600, 900, 30);
    bar.show();
    bar.EnableButtons(true);
    QToolButton* button = bar.AnnotationButton();
    QMenu* menu = bar.AnnotationMenu();
    // The annotation and sheet buttons show the program's pop-up arrow.
    CHECK_FALSE(button->icon().isNull());
    CHECK_FALSE(bar.SheetButton()->icon().isNull());
    CHECK(button->icon().pixmap(16).toImage() == CKrUtils::GetIcon(71, 16, false).pixmap(16).toImage());

    // A click on the unchecked button checks it and pops the menu up.
    button->click();
    REQUIRE(button->isChecked());
    REQUIRE(menu->isVisible());
    auto* list = qobject_cast<CKrQtWidgetAnnotationScaleList*>(bar.ScaleListAction()->defaultWidget());
    REQUIRE(list);
    CHECK(list->parentWidget() == menu);
    // The menu opens above the button when it does not fit below it.
    const QPoint buttonTop = button->mapToGlobal(QPoint(0, 0));
    if (buttonTop.y() + button->height() + menu->height() > QGuiApplication::primaryScreen()->availableGeometry().height()) {
        CHECK(menu->pos().y() < buttonTop.y());
        CHECK(menu->geometry().bottom() <= buttonTop.y());
    }

    const auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(list->GetListWidget(), &press);
    };
    // Down from the last row moves to "Scale list...", Up from the first to
    // the menu's last entry.
    const int rows = list->GetListWidget()->count();
    for (int i = 0; i < rows; ++i)
        key(Qt::Key_Down);
    CHECK(list->GetCurrentItem() == list->GetListWidget()->item(rows - 1));
    key(Qt::Key_Down);
    REQUIRE(menu->activeAction());
    CHECK(menu->activeAction()->text() == QLatin1String("Scale list..."));
    list->GetListWidget()->clearSelection();
    key(Qt::Key_Down); // nothing selected: the first row
    key(Qt::Key_Up);
    REQUIRE(menu->activeAction());
    CHECK(menu->activeAction()->text() == QLatin1String("Automatically add scale to annotative entities"));

    // Escape in the list closes the menu, which unchecks the button.
    key(Qt::Key_Escape);
    CHECK_FALSE(menu->isVisible());
    CHECK_FALSE(button->isChecked());
    // A checked button whose popup is asked for again gets a fresh list.
    button->click();
    REQUIRE(menu->isVisible());
    CHECK(bar.ScaleListAction()->defaultWidget() != nullptr);
    menu->hide();
    if (registered)
        QResource::unregisterResource(QStringLiteral(KR_PROGRAM_RESOURCES));
}
