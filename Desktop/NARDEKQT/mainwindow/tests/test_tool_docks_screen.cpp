// What a person sees of the tool matrix and the options toolbar: the main
// window on the screen (a virtual X server in the screen run), grabbed and
// compared with plain widgets drawn with the same texts.
#include "KrInkShare.h"
#include "KrMainWindowImpl.h"
#include "KrMatrixToolbarImpl.h"
#include "KrMatrixToolbarWidget.h"
#include "KrOptionToolBar.h"
#include "KrTestSupport.h"
#include "KrToolMatrixColumn.h"
#include "KrUIItems.h"
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QToolBar>
#include <QWindow>
#include <doctest/doctest.h>
#include <functional>
#include <memory>
#include <vector>

namespace {
// Runs the event loop until done() holds or about five seconds have passed. It reports no result,
// so after a timeout the caller's own checks have to notice that the condition is not met. A
// condition that stays false turns the call into a plain wait of about five seconds.
void toolDocksSettle(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition may turn true while layout and paint events are still queued behind it; these
    // further rounds let them run before anything is measured or grabbed.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A toolbar with three buttons, for the matrix's rows.
struct ToolDocksScreenChildren : CKrUIToolbarItemCollection
{
    // Plain pointers that are not owned here; ToolDocksScreenItem::owned keeps the objects alive.
    std::vector<CKrUIToolbarItem*> items;
    bool Add(CKrUIToolbarItem* item) override
    {
        items.push_back(item);
        return true;
    }
    bool Remove(CKrUIToolbarItem*) override { return false; }
    unsigned GetCount() const override { return unsigned(items.size()); }
    // An index past the end gives null rather than reading beyond the vector.
    CKrUIToolbarItem* GetAt(unsigned index) const override { return index < items.size() ? items[index] : nullptr; }
    void SetGroup(CKrUIGroup*) override {}
    CKrString GetUidPrefix() const override { return CKrString(); }
    bool InsertAfter(CKrUIToolbarItem*, CKrUIToolbarItem*) override { return false; }
    void Clear(bool) override { items.clear(); }
    bool Contains(const CKrUIToolbarItem*) const override { return false; }
    CKrUIToolbarItem* FindByName(const CKrString&) const override { return nullptr; }
    CKrUIToolbarItem* FindByAlias(const CKrString&) const override { return nullptr; }
    CKrUIToolbarItem* FindById(const CKrString&) const override { return nullptr; }
};

// Stands for a toolbar as well as for one of its buttons. The matrix state (in or out, index,
// visible, expanded) is really stored, because the matrix writes it and reads it back; most other
// getters give a fixed answer and their setters do nothing.
struct ToolDocksScreenItem : CKrUIToolbarItem
{
    CKrString uid, name;
    OdArray<CKrString> aliases;
    CKrString target;
    ToolDocksScreenChildren children;
    // Held through unique_ptr so that a child's address stays the same when the vector grows; the
    // children collection keeps those addresses.
    std::vector<std::unique_ptr<ToolDocksScreenItem>> owned;
    bool inMatrix = false, visibleInMatrix = true, expanded = true;
    int matrixIndex = -1;

    ToolDocksScreenItem(const QString& id, const QString& display) : uid(id), name(display) {}
    // The text serves as both UID and name, so the L and M buttons of different toolbars share
    // their UIDs; the toolbars themselves get distinct ones, S0, S1 and so on.
    void child(const QString& display)
    {
        owned.push_back(std::make_unique<ToolDocksScreenItem>(display, display));
        children.Add(owned.back().get());
    }
    const CKrString& GetUID() const override { return uid; }
    void SetUID(const CKrString& value) override { uid = value; }
    bool IsObsolete() const override { return false; }
    void SetObsolete(bool) override {}
    bool IsRuntime() const override { return false; }
    void SetGroup(CKrUIGroup*) override {}
    CKrUIGroup* GetGroup() const override { return nullptr; }
    const CKrString& GetName() const override { return name; }
    void SetName(const CKrString& value) override { name = value; }
    const OdArray<CKrString>& GetAliases() const override { return aliases; }
    void AddAlias(const CKrString&) override {}
    void SetDefinition(CKrUIItemDefinition*) override {}
    CKrUIItemDefinition* GetDefinition() const override { return nullptr; }
    CKrUIToolbarItem* GetParent() const override { return nullptr; }
    CKrUIToolbarItemCollection* GetItems() override { return &children; }
    int GetType() const override { return kButton; }
    bool IsEmpty() const override { return children.items.empty(); }
    bool IsSeparator() const override { return false; }
    void MakeSeparator() override {}
    bool IsOnByDefault() const override { return false; }
    void SetOnByDefault(bool) override {}
    int GetOrientation() const override { return kRight; }
    void SetOrientation(int) override {}
    bool IsMovable() const override { return true; }
    void SetMovable(bool) override {}
    int GetDefaultXLocation() const override { return 0; }
    void SetDefaultXLocation(int) override {}
    int GetDefaultYLocation() const override { return 0; }
    void SetDefaultYLocation(int) override {}
    bool IsInToolMatrix() const override { return inMatrix; }
    void SetInToolMatrix(bool in) override { inMatrix = in; }
    int GetMatrixIndex() const override { return matrixIndex; }
    void SetMatrixIndex(int index) override { matrixIndex = index; }
    bool IsExpanded() const override { return expanded; }
    void SetExpanded(bool value) override { expanded = value; }
    bool IsVisibleInToolMatrix() const override { return visibleInMatrix; }
    void SetVisibleInToolMatrix(bool visible) override { visibleInMatrix = visible; }
    int GetRows() const override { return 1; }
    void SetRows(int) override {}
    const CKrString& GetFlyoutTarget() const override { return target; }
    void SetFlyoutTarget(const CKrString& value) override { target = value; }
    int GetDockRow() const override { return -1; }
    void SetDockRow(int) override {}
    int GetDockColumn() const override { return -1; }
    void SetDockColumn(int) override {}
    const CKrString& GetObjectName() const override { return uid; }
    void SetObjectName(const CKrString&) override {}
};

// The part of the window's grab that the widget covers.
QImage toolDocksPart(const QImage& windowGrab, QWidget* window, QWidget* widget)
{
    // mapTo gives the widget's corner in the window's coordinates, which are also the coordinates
    // of the grab as long as one widget unit is one image pixel. A part lying outside the grab
    // would come back as empty pixels, not as a smaller image.
    const QRect at(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return windowGrab.copy(at);
}
} // namespace

// One window is carried through every stage, so the order matters: the small view is filled until
// a second column opens, a single grab is compared with the reference toolbar and with the
// column's own drawing, and the switch to the large view comes last because it may delete the
// columns.
TEST_CASE("the tool matrix and the options toolbar as the user sees them: two columns beside the dock, Yes and No" *
          KrRunnerOnly{"the running program's own main window and docks stand where this case's window is grabbed"})
{
    // Set before the window is built. The texts must stay equal to those of the reference toolbar
    // further down, or the two pictures would differ for a reason that has nothing to do with the
    // drawing.
    CKrOptionToolBar::SetKeywordSource([](QObject* parent) {
        return QList<QAction*>{new QAction(QStringLiteral("&Yes"), parent), new QAction(QStringLiteral("&No"), parent)};
    });
    CKrMatrixToolbarWidget::SetActionSource([](CKrUIToolbarItem* child, QObject* owner) {
        return new QAction(QString(child->GetName()), owner);
    });
    // The two sources are static and would outlive this case. The object is declared before the
    // window, so it is destroyed after it, and its destructor also runs when a REQUIRE throws out
    // of the case.
    struct Restore
    {
        ~Restore()
        {
            CKrOptionToolBar::SetKeywordSource({});
            CKrMatrixToolbarWidget::SetActionSource({});
        }
    } restore;

    CKrMainWindowImpl window;
    // The matrix alone in the right area (the properties dock would share
    // its tab stack).
    QWidget* properties = window.GetPropertiesDock();
    // The removed dock and its content, which it leaves without a parent.
    std::unique_ptr<QWidget> removedContent(window.GetPropertiesWindow());
    REQUIRE(window.RemoveDockWidget(properties));
    // Ownership is taken after the REQUIRE, when the window has given the dock up; taken earlier,
    // a refused removal would leave two owners.
    std::unique_ptr<QWidget> removed(properties);
    window.resize(1000, 700);
    window.show();
    window.SetUIReady();
    auto* matrixDock = qobject_cast<QDockWidget*>(window.GetToolMatrixDock());
    auto* optionsDock = qobject_cast<QDockWidget*>(window.GetOptionsDock());
    auto* matrix = dynamic_cast<CKrMatrixToolbarImpl*>(window.GetMatrixToolbar());
    REQUIRE(matrixDock);
    REQUIRE(optionsDock);
    REQUIRE(matrix);
    optionsDock->show();
    matrixDock->show();
    // The window handle is null until the native window exists, hence the test before isExposed().
    toolDocksSettle([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    // The case does not rely on the view the matrix starts in; it switches only when that is the
    // large one.
    if (!matrix->IsSmallView())
        matrix->toggleSmallView();
    matrix->DocumentCreated();
    std::vector<std::unique_ptr<ToolDocksScreenItem>> items;
    // How many rows fill a column depends on font and style, so toolbars are added until the
    // second column appears. The limit of 100 turns a matrix that never opens one into a failed
    // REQUIRE below instead of an endless loop.
    for (int i = 0; i < 100 && matrix->Columns().size() < 2; ++i) {
        items.push_back(std::make_unique<ToolDocksScreenItem>(QStringLiteral("S%1").arg(i), QStringLiteral("Bar %1").arg(i)));
        items.back()->child(QStringLiteral("L"));
        items.back()->child(QStringLiteral("M"));
        REQUIRE(matrix->AddToolBar(items.back().get(), -1));
    }
    REQUIRE(matrix->Columns().size() == 2);
    CKrToolMatrixColumn* second = matrix->Columns()[1];
    second->show();
    window.UpdateOptionsToolbar();
    CKrOptionToolBar* options = window.GetOptionToolBar();
    // Both parts have to be ready before the grab: the column visible and the keyword bar filled
    // with its two actions.
    toolDocksSettle([&] { return second->isVisible() && options->KeywordBar()->actions().size() == 2; });

    // The dock settles where the properties' tab stack had left the area
    // wide; the moved dock says so to the matrix (positionChanged), which
    // places its columns again.
    toolDocksSettle([] { return false; });
    // Docked right, the second column stands beside the dock towards the
    // drawing area.
    CHECK(window.dockWidgetArea(matrixDock) == Qt::RightDockWidgetArea);
    // The dock and the column can have different parents, so both rectangles are brought into the
    // window's coordinates before they are compared.
    const QRect dockRect(matrixDock->mapTo(&window, QPoint(0, 0)), matrixDock->size());
    const QRect columnRect(second->mapTo(&window, QPoint(0, 0)), second->size());
    // A small overlap with the dock is accepted. With the dock's left edge at 900 the column's
    // last pixel may be at 902 but not at 903.
    CHECK(columnRect.right() < dockRect.left() + 3);
    // Bounds the distance on the other side: a column 40 wide beside a dock at 900 must start to
    // the right of 780, so it cannot sit somewhere far off in the drawing area.
    CHECK(columnRect.left() > dockRect.left() - 3 * columnRect.width());
    CHECK(window.dockWidgetArea(optionsDock) == Qt::TopDockWidgetArea);

    // One grab serves both the options and the column comparison. RGB32 gives the images a common
    // format without an alpha channel.
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb window_back = window.palette().color(QPalette::Window).rgb();
    // A pixel counts as ink when it is more than 60 gray levels darker than the window's
    // background: with a background of 240, 179 is ink and 180 is not. The rule needs a light
    // palette; with a background of 60 or darker no pixel could qualify.
    const auto isInk = [window_back](QRgb p) { return qGray(p) < qGray(window_back) - 60; };

    // The options: two buttons reading Yes and No, as a plain toolbar with
    // the same actions draws them.
    QWidget holder;
    auto* reference = new QToolBar(&holder);
    reference->addAction(QStringLiteral("&Yes"));
    reference->addAction(QStringLiteral("&No"));
    // A movable toolbar may draw a handle, which would add ink and push the buttons aside.
    reference->setMovable(false);
    // Given the size of the real keyword bar so that the two images cover the same area and the
    // buttons can land in the same places.
    reference->setGeometry(QRect(QPoint(0, 0), options->KeywordBar()->size()));
    holder.resize(options->KeywordBar()->size());
    holder.show();
    toolDocksSettle([&] { return holder.windowHandle() && holder.windowHandle()->isExposed(); });
    const QImage expectedOptions = reference->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shownOptions = toolDocksPart(shown, &window, options->KeywordBar());
    // The pictures are written before the checks, so they are there to look at when a comparison
    // fails.
    if (qEnvironmentVariableIsSet("KR_SCREEN_DUMP")) {
        shown.save("/tmp/mw59c_shown.png");
        shownOptions.save("/tmp/mw59c_options.png");
        expectedOptions.save("/tmp/mw59c_expected.png");
    }
    // Compared in both directions, with the images swapped, so that neither ink missing from the
    // window nor ink added to it is overlooked. Both calls pass 3 as the last argument, which the
    // column and list comparisons leave at its default.
    const auto optionsInk = KrInkShare(shownOptions, expectedOptions, isInk, 3);
    const auto referenceInk = KrInkShare(expectedOptions, shownOptions, isInk, 3);
    CHECK(referenceInk.first > 20);
    CHECK(referenceInk.second >= 0.9);
    CHECK(optionsInk.second >= 0.9);

    // The second column on the screen is the column as drawn by itself.
    const QImage shownColumn = toolDocksPart(shown, &window, second);
    // A widget's own grab draws it without its siblings, while the window's grab shows what lies
    // on top at that place. A column covered or cut off in the window would therefore differ here.
    const QImage ownColumn = second->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto columnInk = KrInkShare(ownColumn, shownColumn, isInk);
    CHECK(columnInk.first > 20);
    CHECK(columnInk.second >= 0.95);

    // The large view: the list in the dock, no column beside it any more.
    // The small view's columns may be deleted with it.
    const QPointer<CKrToolMatrixColumn> secondColumn(second);
    matrix->toggleSmallView();
    // The raw pointer second must not be used after the toggle. The guarded pointer turns null if
    // the column is deleted, and a hidden column or an empty column list ends the wait just as
    // well.
    toolDocksSettle([&] { return !secondColumn || !secondColumn->isVisible() || matrix->Columns().empty(); });
    CHECK_FALSE(matrix->IsSmallView());
    REQUIRE(matrix->ScrollArea());
    CHECK(matrix->ScrollArea()->isVisible());
    const QImage large = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The viewport is compared rather than the whole scroll area, which leaves the frame and the
    // scroll bars out of the picture.
    const QImage list = toolDocksPart(large, &window, matrix->ScrollArea()->viewport());
    const QImage listOwn = matrix->ScrollArea()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto listInk = KrInkShare(listOwn, list, isInk);
    CHECK(listInk.first > 20);
    CHECK(listInk.second >= 0.95);
    window.hide();
}
