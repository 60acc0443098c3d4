// Drawing windows: their titles, their placement by the window manager in
// the workspace area or in frames of their own, what closing and the
// keyboard post, the workspace area's drawing tabs and sub-window rules,
// the document-manager reactor's frames and cursors, and what a person
// sees in a drawing window.
#include "KrApplicationPeers.h"
#include "KrCommandToken.h"
#include "KrCustomEvent.h"
#include "KrDesignResource.h"
#include "KrDocumentWindowImpl.h"
#include "KrGLDriverInfo.h"
#include "KrInputPointManagerImpl.h"
#include "KrSharedDisplayContext.h"
#include "KrDisplayContext.h"
#include "KrHitTestInfo.h"
#include "KrDocumentWindowsTestSupport.h"
#include "KrInkShare.h"
#include "KrApplication.h"
#include "KrCommandsHistory.h"
#include "KrSystemLogTail.h"
#include "KrWorkspaceImpl.h"
#include "OdDbEntities.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMenu>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {
// Works for the MDI layout, where the parent of the document widget is a QMdiSubWindow.
// qobject_cast gives null for a different parent, such as the QMainWindow of a top-level frame, so
// tests built with KrWindowsWorld(true) cast to QMainWindow instead.
QMdiSubWindow* subWindowOf(CKrDocument* document)
{
    return qobject_cast<QMdiSubWindow*>(document->GetDocumentWidget()->parentWidget());
}

// The static_cast is unchecked: the caller must hand in a document whose real type is
// CKrDocumentImpl. Tests REQUIRE the document first, because a null pointer would be dereferenced
// here.
CKrDocumentWindowImpl* drawingWindowOf(CKrDocument* document)
{
    return static_cast<CKrDocumentImpl*>(document)->GetDrawingWindow();
}
} // namespace

TEST_CASE("drawing window titles follow UseFullPath, the full-path preference, read-only and the ignore property" *
          kKrRunnerOnly)
{
    // ComposeTitle takes the separator as an argument, so the rows below spell out forward slashes
    // and do not depend on the platform's own separator.
    const QChar slash('/');
    // Each row gives a path, the UseFullPath number, the full-path preference and the title to
    // expect. The number is not a hard cap on the length: 15 yields "/a/.../drawing.dwg", which
    // has 18 characters, and 12 yields ".../drawing.dwg", which has 15. Zero drops the folders,
    // and 100 leaves the 20-character path whole. The [*] is Qt's placeholder for the modified
    // mark, and windowTitle() returns it literally.
    const struct
    {
        const char* path;
        int n;
        bool fullPath;
        const char* title;
    } cases[] = {
        {"/a/b/c/d/drawing.dwg", 0, false, "drawing.dwg[*]"},
        {"/a/b/c/d/drawing.dwg", 15, false, "/a/.../drawing.dwg[*]"},
        {"/a/b/c/d/drawing.dwg", 12, false, ".../drawing.dwg[*]"},
        {"C:/a/b/c/drawing.dwg", 12, false, ".../drawing.dwg[*]"},
        {"C:/a/b/c/drawing.dwg", 15, false, "C:/.../drawing.dwg[*]"},
        {"/a/b/c/d/drawing.dwg", 100, false, "/a/b/c/d/drawing.dwg[*]"},
        {"ab/drawing.dwg", 10, false, "ab/drawing.dwg[*]"},                // two parts: whole
        {"/a/b/c/d/drawing.dwg", 1, true, "/display/drawing.dwg[*]"},      // the display path
        {"ab/drawing.dwg", 1, true, "ab/drawing.dwg[*]"},                  // fewer than 3 parts
    };
    for (const auto& c : cases) {
        CAPTURE(c.path);
        CAPTURE(c.n);
        CHECK(CKrDocumentWindowImpl::ComposeTitle(QString::fromUtf8(c.path), QStringLiteral("/display/drawing.dwg"),
                                                  c.n, c.fullPath, slash) == QString::fromUtf8(c.title));
    }

    KrWindowsWorld w;
    QTemporaryDir dir;
    // The file has to exist on disk, because QFileInfo::canonicalFilePath(), used for the expected
    // title further down, returns an empty string for a missing file.
    const QString path = w.writeDrawing(dir.filePath(QStringLiteral("plan.dxf")));
    CKrDocumentImpl* document = w.newDocument();
    REQUIRE(document);
    CKrDocumentWindowImpl* window = drawingWindowOf(document);
    REQUIRE(window);
    CKrPreferences& preferences = w.windowProfiles.profile.preferences;
    // UseFullPath 0 leaves the bare file name, so the next check sees the read-only suffix without
    // folders in front of it. The sub-window has to carry the same text as the drawing window
    // inside it.
    preferences.GetUser()->SetUseFullPath(0);
    window->SetDocumentTitle(path, true);
    CHECK(window->windowTitle() == QStringLiteral("plan.dxf[*]- Read Only"));
    CHECK(subWindowOf(document)->windowTitle() == window->windowTitle());
    // The full path in the title bar wins over UseFullPath: the canonical path.
    preferences.GetOpenSave()->SetFullFilePathInTitleBar(true);
    // The path goes in with a redundant "/./" so that the check can tell a canonical path from one
    // that was copied through unchanged. The false argument also has to take the read-only suffix
    // away again.
    window->SetDocumentTitle(dir.path() + QStringLiteral("/./plan.dxf"), false);
    CHECK(window->windowTitle() == QFileInfo(path).canonicalFilePath() + QStringLiteral("[*]"));
    // The preference goes off before the property is set, so the title that follows can be put
    // down to the property alone. The property replaces the file name, and the [*] placeholder is
    // still appended.
    preferences.GetOpenSave()->SetFullFilePathInTitleBar(false);
    window->setProperty("KR-IGNORE-FILENAME", QStringLiteral("Embedded drawing"));
    window->UpdateTitle();
    CHECK(window->windowTitle() == QStringLiteral("Embedded drawing[*]"));
}

TEST_CASE("MDI windows cascade from the area's size; top-level frames start maximised and reopen where the last "
          "one closed" *
          kKrRunnerOnly)
{
    {
        // Plain QWidgets stand in for drawings here, so this part tests the manager's placement
        // without opening a document. The 1200 by 800 area is fixed because the expected sizes and
        // the point where the cascade restarts depend on it.
        KrWindowsWorld w(false, QSize(1200, 800));
        // Twelve windows are enough to go past the restart and see the cascade resume: indexes 0
        // to 7 sit at y 0 to 210, index 8 is back at 0, and indexes 9 to 11 sit at 30, 60 and 90.
        QList<QRect> frames;
        for (int i = 0; i < 12; ++i) {
            QWidget* frame = w.mainFrame.manager->AddDocumentWindow(new QWidget);
            REQUIRE(frame);
            frames << frame->geometry();
        }
        CHECK(frames.at(0) == QRect(0, 0, 963, 533));
        CHECK(frames.at(1).topLeft() == QPoint(30, 30));
        // The cascade restarts once y + 30 + 533 reaches 800: the ninth
        // window (y 240 + 30 + 533 >= 800) is at (0, 0) again.
        for (int i = 1; i < frames.size(); ++i) {
            const int previousY = frames.at(i - 1).y();
            CAPTURE(i);
            // The expected y comes from the window before. For index 7 the previous y is 180, and
            // 180 + 593 = 773 stays under 800, so y is 210. For index 8 it is 210, and 210 + 593 =
            // 803 reaches 800, so y is 0. The x follows y, which keeps the cascade on the
            // diagonal.
            CHECK(frames.at(i).y() == (previousY + 30 + 30 + 533 >= 800 ? 0 : previousY + 30));
            CHECK(frames.at(i).x() == frames.at(i).y());
        }
        CHECK(frames.at(8).topLeft() == QPoint(0, 0));
    }

    // Declared outside the block so that the settings outlive the first world. They are the one
    // thing handed from the first session to the second.
    KrWindowsMemorySettings stored;
    {
        KrWindowsWorld w(true);
        w.mainFrame.manager->LoadWindowSettings();
        CKrDocument* document = w.newDocument();
        REQUIRE(document);
        auto* frame = qobject_cast<QMainWindow*>(document->GetDocumentWidget()->parentWidget());
        REQUIRE(frame);
        CHECK(frame->windowState().testFlag(Qt::WindowMaximized));
        // The frame starts maximised, so it is put back to the normal state before it gets a
        // geometry of its own. Otherwise there would be no normal 800 by 600 window to remember.
        frame->setWindowState(Qt::WindowNoState);
        frame->setGeometry(40, 50, 800, 600);
        // The document closes before the settings are saved, so the manager must still know the
        // frame's size after the close. Copying the values before SaveWindowSettings would miss
        // last_document_width and last_document_height.
        w.manager->CloseDocument(document);
        w.mainFrame.manager->SaveWindowSettings();
        stored.values = w.windowProfiles.profile.settings.values;
        CHECK(stored.GetValue<int>(CKrString("window"), CKrString("last_document_width")) == 800);
        CHECK(stored.GetValue<int>(CKrString("window"), CKrString("last_document_height")) == 600);
    }
    KrWindowsWorld next(true);
    next.windowProfiles.profile.settings.values = stored.values;
    // The settings have to be in the profile before they are loaded, and loaded before the first
    // document is made, because the new frame takes its size and state from them. With stored
    // values the frame no longer starts maximised.
    next.mainFrame.manager->LoadWindowSettings();
    CKrDocument* reopened = next.newDocument();
    REQUIRE(reopened);
    QWidget* frame = reopened->GetDocumentWidget()->parentWidget();
    CHECK_FALSE(frame->windowState().testFlag(Qt::WindowMaximized));
    CHECK(frame->size() == QSize(800, 600));
    // The position is compared with the manager's own record and not with the 40, 50 set in the
    // first session.
    CHECK(frame->pos() == next.mainFrame.manager->GetLastFramePosition());
}

TEST_CASE("closing a window, Ctrl+Tab and Ctrl+F4 post their chains to the active document" * kKrRunnerOnly)
{
    KrWindowsWorld w;
    CKrDocument* first = w.newDocument();
    CKrDocument* second = w.newDocument();
    REQUIRE(first);
    REQUIRE(second);
    // The checks below depend on which drawing is active. The one created last is, so first is the
    // inactive window and second the active one.
    REQUIRE(w.manager->GetActiveDocument() == second);
    const QString firstId = QString::number(first->GetDocumentId());
    const QString secondId = QString::number(second->GetDocumentId());

    w.posts.clear();
    // close() returns false when the window refuses its close event. The window answers by posting
    // a command chain, and for an inactive drawing that chain activates the document by its id and
    // does not close it. The target is second, since the active document is the one that gets the
    // chain.
    CHECK_FALSE(first->GetDocumentWidget()->close()); // the window stays
    REQUIRE(w.posts.size() == 1);
    CHECK(KrWindowsWorld::texts(w.posts.at(0)) ==
          QStringList({"<cancel>", "_SETACTIVEDOCUMENT", "_NU", firstId, "<end>"}));
    CHECK(w.posts.at(0).target == second);

    w.posts.clear();
    // For the active drawing the same refusal posts _CLOSE, with no document id, because the chain
    // goes to the document it is meant for.
    CHECK_FALSE(second->GetDocumentWidget()->close());
    REQUIRE(w.posts.size() == 1);
    CHECK(KrWindowsWorld::texts(w.posts.at(0)) == QStringList({"<cancel>", "_CLOSE", "<end>"}));

    // Keys reach the area through the drawing window; Ctrl+Tab and
    // Ctrl+Shift+Tab go to the next or previous drawing tab.
    QWidget* target = second->GetDocumentWidget();
    // With two drawings open, next and previous both lead to the other one, so both Tab rows
    // expect the id of first. Qt reports Ctrl+Shift+Tab as Key_Backtab, hence the different key in
    // the second row.
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList chain;
    } keys[] = {
        {Qt::Key_Tab, Qt::ControlModifier, {"<cancel>", "<cancel>", "_SETACTIVEDOCUMENT", "_NU", firstId, "<end>"}},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
         {"<cancel>", "<cancel>", "_SETACTIVEDOCUMENT", "_NU", firstId, "<end>"}},
        {Qt::Key_F4, Qt::ControlModifier, {"<cancel>", "_CLOSE", "<end>"}},
    };
    for (const auto& k : keys) {
        CAPTURE(k.key);
        // The world records the posted chains and does not run them, so second stays active
        // through the loop and each row starts from the same state. Clearing here keeps the count
        // of one per key meaningful.
        w.posts.clear();
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
        QCoreApplication::sendEvent(target, &press);
        CHECK(press.isAccepted());
        REQUIRE(w.posts.size() == 1);
        CHECK(KrWindowsWorld::texts(w.posts.at(0)) == k.chain);
        // Flag 8 of the posted data tells the two kinds of chain apart: 1 for the switches between
        // documents, 0 for the close.
        CHECK(w.posts.at(0).data.flag(8) == (k.key == Qt::Key_F4 ? 0 : 1));
    }
    // Backwards from the first wraps to the last.
    CHECK(w.mainFrame.manager->NextDocumentId(true) == first->GetDocumentId());
    // NextDocumentId only answers which document would come next and does not switch to it, so the
    // test activates first itself before asking again.
    w.manager->ActivateDocument(first);
    CHECK(w.mainFrame.manager->NextDocumentId(false) == second->GetDocumentId());
    CHECK(secondId == QString::number(w.mainFrame.manager->NextDocumentId(true)));
}

TEST_CASE("the workspace area follows FILETABSTATE and full screen, and keeps its sub-window rules" * kKrRunnerOnly)
{
    KrWindowsWorld w;
    CKrWorkspaceImpl* area = w.workspace();
    w.host->setFILETABSTATE(1);
    // The test notifies the area by hand after setting the variable. The area reads the new value
    // in sysVarChanged, so the set and the call belong together wherever this case changes
    // FILETABSTATE.
    area->sysVarChanged(nullptr, OdString("FILETABSTATE"));
    REQUIRE(area->GetDrawingTabCtrl());
    // The tab strip occupies a viewport margin at the top, so sub-windows are laid out below it.
    // The margin must go back to 0 when the strip goes, or an empty band would remain.
    CHECK(area->GetViewportMargins().top() == area->GetDrawingTabCtrl()->height());
    w.host->setFILETABSTATE(0);
    area->sysVarChanged(nullptr, OdString("FILETABSTATE"));
    CHECK_FALSE(area->GetDrawingTabCtrl());
    CHECK(area->GetViewportMargins().top() == 0);

    // FILETABSTATE 0 during full screen keeps the tabs away afterwards.
    w.host->setFILETABSTATE(1);
    area->sysVarChanged(nullptr, OdString("FILETABSTATE"));
    // Full screen hides the strip although FILETABSTATE is still 1. On leaving, the area has to go
    // by the current value, now 0. If it restored what it showed before full screen, the strip
    // would return against the setting.
    area->SetFullScreen(true);
    CHECK_FALSE(area->GetDrawingTabCtrl());
    w.host->setFILETABSTATE(0);
    area->sysVarChanged(nullptr, OdString("FILETABSTATE"));
    area->SetFullScreen(false);
    CHECK_FALSE(area->GetDrawingTabCtrl());
    CHECK(area->GetViewportMargins().top() == 0);
    // Border space of an embedding container hides them; none brings them back.
    w.host->setFILETABSTATE(1);
    area->sysVarChanged(nullptr, OdString("FILETABSTATE"));
    // The container's 40 pixels replace the strip's margin and are not added to it, so the margins
    // must equal the border space exactly. Null margins mean that there is no container space, and
    // FILETABSTATE, still 1, applies again.
    area->SetInPlaceBorderSpace(QMargins(0, 40, 0, 0));
    CHECK_FALSE(area->GetDrawingTabCtrl());
    CHECK(area->GetViewportMargins() == QMargins(0, 40, 0, 0));
    area->SetInPlaceBorderSpace(QMargins());
    REQUIRE(area->GetDrawingTabCtrl());
    CHECK(area->GetViewportMargins().top() == area->GetDrawingTabCtrl()->height());

    CKrDocument* first = w.newDocument();
    CKrDocument* second = w.newDocument();
    REQUIRE(first);
    REQUIRE(second);
    QMdiSubWindow* window = subWindowOf(first);
    // The text is looked up through QMdiSubWindow's own translation context, so it matches the
    // entry Qt would put in the system menu even when a translation is loaded.
    const QString stayOnTop = QMdiSubWindow::tr("Stay on &Top");
    for (QAction* action : window->systemMenu()->actions())
        CHECK(action->text() != stayOnTop);

    // A minimised, previously maximised sub-window restores maximised.
    window->showMaximized();
    window->showMinimized();
    CHECK(drawingWindowOf(first)->GetPreferredWindowState().testFlag(Qt::WindowMaximized));
    window->showNormal();
    CHECK(window->isMaximized());

    // A click on the disabled window of the inactive document activates it.
    REQUIRE(w.manager->GetActiveDocument() == second);
    REQUIRE_FALSE(window->isEnabled()); // its document's deactivation disabled it
    w.posts.clear();
    // QWidget::event discards mouse presses on a disabled widget, so this press has to be handled
    // before it gets that far. The window is enabled at once, while the change of active document
    // is left to the posted chain.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    CHECK(window->isEnabled());
    REQUIRE(w.posts.size() == 1);
    CHECK(KrWindowsWorld::texts(w.posts.at(0)) ==
          QStringList({"<cancel>", "_SETACTIVEDOCUMENT", "_NU", QString::number(first->GetDocumentId()), "<end>"}));

    // An id is outside text: it is logged as given.
    CKrSystemLogTail log;
    CHECK_FALSE(CKrWorkspaceImpl::FindDockWidget(CKrString("pal%s%n")));
    // The runner has no application object; velmc's /ut run has one.
    if (GetKrApplication())
        CHECK(log.Holding(QStringLiteral("Cannot find widget with ID 'pal%s%n' among dock widgets")).size() == 1);
    else
        CHECK(log.Holding(QStringLiteral("Failed to get main app")).size() == 1);
}

TEST_CASE("the reactor shows the first frame maximised, the next like the active one, and sets the view's cursor" *
          kKrRunnerOnly)
{
    // Each drawing with a view of its own (the painter-only graphics).
    const int mode = CKrGLDriverInfo::getGraphicsMode();
    // The mode is chosen before the world is built, so the drawing windows are created under it.
    // With a shared view, the cursors of first and second could not be compared as they are below.
    CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_QPAINTER);
    // Puts the old graphics mode back on the way out, including when a REQUIRE ends the case
    // early. It is declared before the world, so it is destroyed after it, and the mode does not
    // change while windows still exist.
    struct Restore
    {
        int mode;
        ~Restore() { CKrGLDriverInfo::setGraphicsMode(mode); }
    } restore{mode};
    KrWindowsWorld w;
    w.mainFrame.show();
    w.host->setCURSORTYPE(0);
    CKrDocument* first = w.newDocument();
    REQUIRE(first);
    CHECK(subWindowOf(first)->isMaximized());
    CHECK(first->FindViewWidget()->cursor().shape() == Qt::BlankCursor);
    // Brings the active frame out of the maximised state, so that the second frame has something
    // else to follow. If it stayed maximised, the check on the second frame could not tell copying
    // the active one from maximising each new frame.
    subWindowOf(first)->showNormal();
    CKrDocument* second = w.newDocument();
    REQUIRE(second);
    CHECK(subWindowOf(second)->isVisible());
    CHECK_FALSE(subWindowOf(second)->isMaximized());
    // The outgoing drawing: arrow cursor, frame disabled.
    CHECK(first->FindViewWidget()->cursor().shape() == Qt::ArrowCursor);
    CHECK_FALSE(subWindowOf(first)->isEnabled());
    CHECK(subWindowOf(second)->isEnabled());
    CHECK(second->FindViewWidget()->cursor().shape() == Qt::BlankCursor);
    // With CURSORTYPE 1 the active drawing gets the arrow too. The variable is set before the
    // activation, and the activation is what applies the cursor to the view.
    w.host->setCURSORTYPE(1);
    w.manager->ActivateDocument(first);
    CHECK(first->FindViewWidget()->cursor().shape() == Qt::ArrowCursor);
}

TEST_CASE("a drawing window shows its drawing: the screen device's picture matches the bitmap device's" *
          kKrRunnerOnly)
{
    KrWindowsWorld w;
    w.mainFrame.resize(1000, 700);
    w.mainFrame.show();
    QTemporaryDir dir;
    const QString path = w.writeDrawing(dir.filePath(QStringLiteral("shown.dxf")));
    auto* document = static_cast<CKrDocumentImpl*>(w.manager->OpenDocument(CKrString(path)));
    REQUIRE(document);
    OdDbDatabasePtr database = document->GetDatabase();
    {
        // The block ends the write access: the smart pointers release model space and the new
        // entities here, before the device reads the database for the zoom and the picture.
        OdDbObjectPtr model = database->getModelSpaceId().openObject(OdDb::kForWrite);
        auto* space = OdDbBlockTableRecord::cast(model.get());
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(OdGePoint3d(0, 0, 0));
        line->setEndPoint(OdGePoint3d(100, 60, 0));
        // Colour index 1 is red and, for the circle, 3 is green. Both stand out from the
        // background, which the ink test further down relies on.
        line->setColorIndex(1);
        space->appendEntity(line.get());
        auto circle = OdRxObjectImpl<OdDbCircle>::createObject();
        circle->setCenter(OdGePoint3d(50, 30, 0));
        circle->setRadius(20);
        circle->setColorIndex(3);
        space->appendEntity(circle.get());
    }
    QWidget* view = document->FindViewWidget();
    REQUIRE(view);
    REQUIRE(view->isVisible());
    document->ForwardToDevice(3, 0, 0); // the drawing's extents
    document->RefreshDevice();
    // Let the screen device record and paint.
    for (int i = 0; i < 50 && view->size().isValid(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Both pictures end up in RGB32, so the comparison is between plain colours and does not
    // depend on how each source stores alpha.
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(view->size(), QImage::Format_ARGB32_Premultiplied);
    document->GetDevice()->RenderToImage(expected);
    expected = expected.convertToFormat(QImage::Format_RGB32);
    // grab() answers in device pixels while expected has the widget's logical size, so equal sizes
    // also mean that the display is not scaled. The pixel comparison needs the two to coincide.
    REQUIRE(shown.size() == expected.size());
    // Ink: pixels that differ from the background. Each picture's ink must
    // lie within 2 pixels of the other's.
    const QRgb background = expected.pixel(0, 0);
    const auto isInk = [background](QRgb p) { return p != background; };
    // The comparison runs both ways because one direction is not enough: ink on the screen without
    // a partner in the bitmap shows up in the first share, and bitmap ink that the screen lacks
    // shows up in the second.
    const auto shownInk = KrInkShare(shown, expected, isInk);
    const auto expectedInk = KrInkShare(expected, shown, isInk);
    // Guards the two shares: without a minimum amount of ink, two nearly empty pictures could
    // agree and pass. The limit of 0.97 leaves 3 percent of the ink for small differences between
    // the devices.
    CHECK(expectedInk.first > 100); // the line and the circle are drawn
    CHECK(shownInk.second >= 0.97);
    CHECK(expectedInk.second >= 0.97);
}

namespace document_window_drop_tests {
// Drag data that records which of its formats were read.
class OleOnlyMimeData : public QMimeData
{
public:
    // Mutable because retrieveData is const in QMimeData and has to add to the list all the same.
    mutable QStringList read;

protected:
    // QMimeData fetches its contents through this virtual method, so each read of a format's data
    // is noted before the base class answers. Asking for the list of formats, or whether one is
    // present, does not pass through here.
    QVariant retrieveData(const QString& format, QVariant::Type type) const override
    {
        read << format;
        return QMimeData::retrieveData(format, type);
    }
};
} // namespace document_window_drop_tests
using document_window_drop_tests::OleOnlyMimeData;

TEST_CASE("drops on a drawing window: files by suffix, code only where trusted, no outside geometry" * kKrRunnerOnly)
{
    KrWindowsWorld w;
    CKrDocument* document = w.newDocument();
    REQUIRE(document);
    // A running command refuses every drag, and a disabled window gets
    // none: the new drawing's own start-up work (posted to the event loop)
    // ends first, which takes longer on a loaded machine.
    CKrDocumentWindowImpl* window = drawingWindowOf(document);
    REQUIRE(window);
    // The timer starts out invalid, which forces at least one round: a new drawing can look idle
    // while its work is still queued. The body then starts the timer, and the loop goes on until
    // the command has ended and the window is enabled, or 10 seconds have passed. isValid() is
    // tested first, so elapsed() is not asked of a timer that has not started.
    for (QElapsedTimer waited;
         !waited.isValid() || ((document->IsCommandActive() || !window->isEnabled()) && waited.elapsed() < 10000);) {
        if (!waited.isValid())
            waited.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Turns a wait that ran out into a clear failure here. Without it, the drops below would fail
    // one after another for a reason that has nothing to do with them.
    REQUIRE_FALSE(document->IsCommandActive());
    REQUIRE(window->isEnabled());
    QTemporaryDir dir;
    // The files hold a single byte, so their contents cannot identify them, and the suffix is what
    // the window has to go by.
    auto file = [&](const QString& name) {
        return KrDocumentsWorld::writeBytes(dir.filePath(name), QByteArrayLiteral("0"));
    };
    // The name holds a quote, a backslash, spaces and letters outside ASCII, which are the
    // characters that could break the quoted string of the LOAD expression.
    const QString odd = file(QString::fromUtf8("we\"ird \\ \xC3\xBCn\xC3\xAF.lsp"));
    // Backslashes are doubled before the quotes are escaped. In the other order, the backslash
    // just added in front of a quote would be doubled as well, and the quote would end the string
    // again.
    const QString oddLiteral = QString(odd).replace("\\", "\\\\").replace("\"", "\\\"");
    // A row describes one drag, what it may post and whether its drop is accepted. Accepted and
    // posted are separate results: script files from an untrusted place are accepted, yet nothing
    // is posted for them. Two drawings at once are refused, and so is a drawing that arrives
    // together with the geometry text, although a single drawing opens.
    const struct
    {
        QStringList names; // files of the drag (made in the folder)
        QString text;      // the drag's text, when not empty
        bool trusted;
        QStringList chain; // what is posted (nothing: empty)
        bool accepted;
    } cases[] = {
        // A drawing opens (an open request to the application, below).
        {{"X.DWG"}, "", true, {}, true},
        // Pictures, DGN files and sheet sets have no command to attach them
        // here: refused, and nothing reaches the command line.
        {{"photo one.jpg"}, "", true, {}, false},
        {{"scan.tif"}, "", true, {}, false},
        {{"site.dgn"}, "", true, {}, false},
        {{"plan.dst"}, "", true, {}, false},
        {{QFileInfo(odd).fileName()}, "", true, {"(LOAD \"" + oddLiteral + "\")\n", "<end>"}, true},
        {{"run.scr"}, "", true, {"_LOADSCRIPT", dir.filePath("run.scr"), "<end>"}, true},
        {{"macro.mcr"}, "", false, {}, true},
        {{QFileInfo(odd).fileName()}, "", false, {}, true},
        {{"a.dwg", "b.dwg"}, "", true, {}, false},
        {{"a.dwg"}, "._DROPGEOMETRY", true, {}, false},
        {{}, "xxBLOCKLIBRARY_chair", true, {}, false},
    };
    // The open requests the drops post to the application, by file name.
    struct OpenRequests : QObject
    {
        QStringList files;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (int(event->type()) != kEvtOpenRequest)
                return false;
            auto* custom = static_cast<CKrCustomEvent*>(event);
            files += static_cast<CKrOpenRequest*>(custom->GetPayload())->fileNames;
            return true;
        }
    } opened;
    QCoreApplication::instance()->installEventFilter(&opened);
    for (const auto& c : cases) {
        const std::string names = c.names.join('|').toStdString();
        const std::string text = c.text.toStdString();
        CAPTURE(names);
        CAPTURE(text);
        INFO("command active: " << document->IsCommandActive());
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& name : c.names)
            urls << QUrl::fromLocalFile(file(name));
        data.setUrls(urls);
        if (!c.text.isEmpty())
            data.setText(c.text);
        w.security.allows = [&c](const QString&) { return c.trusted; };
        // Starts from 0 for each row, so that the change to 1 during the drag and the return to 0
        // after the drop are both visible. The return is required for refused drops too.
        w.host->setCURSORTYPE(0);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        CHECK(enter.isAccepted());
        CHECK(w.host->getCURSORTYPE() == 1); // while the drag is over the window
        w.posts.clear();
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Clears the flag first, so that acceptance can come from the window's handling of the
        // drop alone.
        drop.setAccepted(false);
        QCoreApplication::sendEvent(window, &drop);
        CHECK(drop.isAccepted() == c.accepted);
        CHECK(w.host->getCURSORTYPE() == 0); // back after the drop
        if (c.chain.isEmpty()) {
            CHECK(w.posts.empty());
        } else {
            REQUIRE(w.posts.size() == 1);
            CHECK(KrWindowsWorld::texts(w.posts.at(0)) == c.chain);
            CHECK(w.posts.at(0).target == document);
        }
    }
    // The open requests are posted, so they are still queued when the loop ends. They have to be
    // delivered while the filter is installed, or they would reach the application itself.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&opened);
    // One request for the whole table: X.DWG, whose capital suffix counts as well. The names a.dwg
    // and b.dwg must not turn up, since the rows that use them are refused.
    CHECK(opened.files == QStringList{dir.filePath("X.DWG")});
    // The item is what follows the marker, and text in front of the marker is dropped. Without a
    // marker the answer is empty, so plain text is not mistaken for a block.
    CHECK(KrBlockLibraryItem(QStringLiteral("xxBLOCKLIBRARY_chair")) == QStringLiteral("chair"));
    CHECK(KrBlockLibraryItem(QStringLiteral("chair")).isEmpty());

    // Another program's OLE object (an address in its "Embed Source"): the
    // drag is refused, the drop does nothing, and the bytes are never read.
    OleOnlyMimeData ole;
    ole.setData(QStringLiteral("Embed Source"), QByteArray(8, '\x7f'));
    // Forgets whatever was read while the data was being set up, so that the list holds reads made
    // during the drag and the drop.
    ole.read.clear();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &ole, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(window, &enter);
    CHECK_FALSE(enter.isAccepted());
    w.posts.clear();
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &ole, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    // The drop is sent although the drag was refused, which Qt itself would not do. The drop
    // handler therefore has to refuse the object by its own check.
    QCoreApplication::sendEvent(window, &drop);
    CHECK_FALSE(drop.isAccepted());
    CHECK(w.posts.empty());
    CHECK_FALSE(ole.read.contains(QStringLiteral("Embed Source")));
}

TEST_CASE("a drawing window tells the editor's reactors its native id when it moves or is resized" * kKrRunnerOnly)
{
    // OdStaticRxObject lets the reactor live on the stack without being deleted by reference
    // counting. The editor is given its address, so it has to be removed before the variable goes
    // out of scope.
    struct FrameReactor : OdStaticRxObject<OdEditorReactor>
    {
        QList<QPair<OdUInt64, bool>> calls;
        void docFrameMovedOrResized(OdUInt64 id, bool moved) override { calls << qMakePair(id, moved); }
    } reactor;
    KrWindowsWorld w;
    CKrDocument* document = w.newDocument();
    REQUIRE(document);
    QWidget* window = document->GetDocumentWidget();
    w.editor->addReactor(&reactor);
    window->move(window->pos() + QPoint(7, 3));
    // The events are also sent by hand because Qt postpones the move and resize events of a hidden
    // widget until it is shown. The real move may add a call of its own, which is why the count is
    // checked as at least 2 and the checks look at the first and last entries.
    QMoveEvent moved(window->pos(), window->pos() - QPoint(7, 3));
    QCoreApplication::sendEvent(window, &moved);
    QResizeEvent resized(QSize(300, 200), window->size());
    QCoreApplication::sendEvent(window, &resized);
    w.editor->removeReactor(&reactor);
    REQUIRE(reactor.calls.size() >= 2);
    // The id is the window's native handle, and the flag is true for a move and false for a
    // resize.
    CHECK(reactor.calls.first() == qMakePair(OdUInt64(window->winId()), true));
    CHECK(reactor.calls.last() == qMakePair(OdUInt64(window->winId()), false));
}

TEST_CASE("drawing window layout and scroll bars: the view fills what the bars leave, the bars pan the view" *
          kKrRunnerOnly)
{
    KrWindowsWorld w;
    QTemporaryDir dir;
    const QString path = w.writeDrawing(dir.filePath(QStringLiteral("panned.dxf")));
    auto* document = static_cast<CKrDocumentImpl*>(w.manager->OpenDocument(CKrString(path)));
    REQUIRE(document);
    {
        OdDbObjectPtr model = document->GetDatabase()->getModelSpaceId().openObject(OdDb::kForWrite);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(OdGePoint3d(0, 0, 0));
        line->setEndPoint(OdGePoint3d(100, 10, 0));
        OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
    }
    CKrDocumentWindowImpl* window = drawingWindowOf(document);
    window->resize(600, 400);
    CKrPreferencesDisplay* display = w.windowProfiles.profile.preferences.GetDisplay();
    display->SetDisplayScrollBars(true);
    window->ArrangeWindows();
    QWidget* view = document->FindViewWidget();
    const int t = window->GetBottomBar()->height();
    // The view keeps the full width, and the vertical bar lies over its right edge. If the bottom
    // bar were 20 high, the view would be 600 by 380 and the vertical bar would stand at x 580, 20
    // wide and 380 high.
    CHECK(view->geometry() == QRect(0, 0, 600, 400 - t));
    CHECK(window->GetVerticalScrollBar()->geometry() == QRect(600 - t, 0, t, 400 - t));
    // The kernel's face of the window hands out the same bars.
    const CKrDocumentWindow* face = document->GetDocumentWindow();
    REQUIRE(face);
    CHECK(face->GetHorizontalScrollBarWidget() == window->GetHorizontalScrollBar());
    CHECK(face->GetVerticalScrollBarWidget() == window->GetVerticalScrollBar());
    // The scroll bars and the layout tabs both go off before the view is expected to fill the 600
    // by 400 window. ArrangeWindows is not called here, so the change of preference itself has to
    // bring about the new layout.
    display->SetDisplayScrollBars(false);
    display->SetDisplayLayoutTabs(false);
    CHECK(view->geometry() == QRect(0, 0, 600, 400));
    display->SetDisplayScrollBars(true);

    // Zooms again after the layout has settled, because the view's size has changed since the
    // drawing was opened. The centre read below is the reference for the panning checks.
    document->ForwardToDevice(3, 0, 0);
    OdGsView* gsView = document->GetActiveView();
    REQUIRE(gsView);
    QScrollBar* bar = window->GetHorizontalScrollBar();
    const double centreX = gsView->target().x;
    // 500 is the middle of the bar. Moving to 600 pans right, and coming back to 500 must undo
    // exactly that, so the pan follows the difference between the values.
    bar->setValue(600);
    CHECK(gsView->target().x > centreX); // right of the centre
    bar->setValue(500);
    CHECK(gsView->target().x == doctest::Approx(centreX));
    // A value after 0 re-centres the bar instead of panning.
    bar->setValue(0);
    const double leftX = gsView->target().x;
    CHECK(leftX < centreX);
    // The step from 0 to 700 must not pan: the bar jumps back to 500 and the target stays at
    // leftX. The drawing can thus be panned further left from there, with the bar in the middle
    // again.
    bar->setValue(700);
    CHECK(bar->value() == 500);
    CHECK(gsView->target().x == doctest::Approx(leftX));
    // The vertical bar: up is a smaller value.
    QScrollBar* vertical = window->GetVerticalScrollBar();
    const double centreY = gsView->target().y;
    // World y grows upwards while the value of a vertical bar grows downwards, so going to the
    // smaller value 400 must not lower the target.
    vertical->setValue(400);
    CHECK(gsView->target().y >= centreY);
}

TEST_CASE("top-level frames: typed keys go to the main window, the close button posts through the drawing window, "
          "and the first idle ticks of a window disable and enable it once" *
          kKrRunnerOnly)
{
    KrWindowsWorld w(true);
    struct KeySink : QObject
    {
        QList<int> keys;
        // Returns false, so the keys are noted and still go on to the main window.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress)
                keys << static_cast<QKeyEvent*>(event)->key();
            return false;
        }
    } sink;
    w.mainFrame.installEventFilter(&sink);
    CKrDocument* document = w.newDocument();
    REQUIRE(document);
    auto* frame = qobject_cast<QMainWindow*>(document->GetDocumentWidget()->parentWidget());
    REQUIRE(frame);
    CHECK(w.mainFrame.manager->IsDocumentFrame(frame));
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    QCoreApplication::sendEvent(frame, &letter);
    CHECK(sink.keys == QList<int>{Qt::Key_L});

    w.posts.clear();
    // As with sub-windows, the frame refuses to close and leaves the work to the posted chain. The
    // drawing window must still be the frame's central widget afterwards.
    CHECK_FALSE(frame->close());
    REQUIRE(w.posts.size() == 1);
    CHECK(KrWindowsWorld::texts(w.posts.at(0)) == QStringList({"<cancel>", "_CLOSE", "<end>"}));
    CHECK(frame->centralWidget() == document->GetDocumentWidget());

    CKrDocumentWindowImpl* window = drawingWindowOf(document);
    REQUIRE(window->IsStartupTimerRunning());
    if (document->GetCommandsHistory())
        document->GetCommandsHistory()->Clear();
    // The id -1 belongs to no running timer, so the window has to compare ids and ignore this
    // tick. Acting on it would disable the window too early.
    QTimerEvent tick(-1);
    // Another timer's ticks change nothing.
    QCoreApplication::sendEvent(window, &tick);
    CHECK(window->isEnabled());
    // Up to 40 waits of 50 ms, 2 seconds at most. The local event loop lets the window's own timer
    // fire, and the loop ends as soon as that timer has stopped. The window must then be enabled
    // again, or the drawing would take no input.
    for (int i = 0; i < 40 && window->IsStartupTimerRunning(); ++i) {
        QEventLoop wait;
        QTimer::singleShot(50, &wait, &QEventLoop::quit);
        wait.exec();
    }
    CHECK_FALSE(window->IsStartupTimerRunning());
    CHECK(window->isEnabled());
}

namespace {
// The design resource module of a case: it keeps what was dropped.
struct CaseDesignResources : CKrDesignResourcesModule
{
    static QStringList& dropped()
    {
        static QStringList formats;
        return formats;
    }
    static CKrDocument*& target()
    {
        static CKrDocument* document = nullptr;
        return document;
    }
    void Drop(const QMimeData* data, CKrDocument* document) override
    {
        dropped() << data->formats();
        target() = document;
    }
};

// A tool palette manager that takes its own format.
struct CasePalettes : CKrToolPaletteManager
{
    int asked = 0, taken = 0;
    bool Drop(const QMimeData* data, bool perform) override
    {
        if (!data->hasFormat(QStringLiteral("application/x-case-tool")))
            return false;
        ++(perform ? taken : asked);
        return true;
    }
};

// The block library's handler: it keeps the items of its events.
struct CaseBlockLibrary : QObject
{
    QStringList items;
    QList<CKrDocument*> documents;
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::Type(kEvtBlockLibrary))
            return QObject::event(event);
        auto* library = static_cast<CKrBlockLibraryEvent*>(event);
        items << library->GetData()->GetItem();
        documents << library->GetDocument();
        return true;
    }
};
} // namespace

TEST_CASE("drops on a drawing window: a running command refuses every drag; design resources, tool palettes and the "
          "block library take their data; the drop point follows the drag" * kKrRunnerOnly)
{
    KrWindowsWorld w;
    CKrDocument* document = w.newDocument();
    REQUIRE(document);
    CKrDocumentWindowImpl* window = drawingWindowOf(document);
    REQUIRE(window);
    // The new drawing's own start-up work ends first (a running command
    // refuses drags, a disabled window gets none).
    for (QElapsedTimer waited;
         !waited.isValid() || ((document->IsCommandActive() || !window->isEnabled()) && waited.elapsed() < 10000);) {
        if (!waited.isValid())
            waited.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    REQUIRE_FALSE(document->IsCommandActive());
    QTemporaryDir dir;
    const QString drawing = KrDocumentsWorld::writeBytes(dir.filePath(QStringLiteral("a.dwg")), "0");
    w.posts.clear();
    // Drags the data over the window and drops it; answers whether the
    // drag and the drop were accepted.
    const auto dragAndDrop = [window](QMimeData& data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(window, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QCoreApplication::sendEvent(window, &drop);
        return std::make_pair(enter.isAccepted(), drop.isAccepted());
    };

    // doctest runs the case again from the top for each subcase, so each one gets its own world,
    // drawing and empty list of posts.
    SUBCASE("a running command refuses whatever is dragged")
    {
        CKrCommandContext* context = static_cast<CKrDocumentImpl*>(document)->GetCommandContext();
        REQUIRE(context);
        // A token on the context's stack makes the document count as being inside a command. It
        // has to be popped before the last check, which shows that the same files are welcome once
        // the command is gone.
        context->PushToken(CKrCommandToken(CKrString("LINE")));
        QMimeData files, text;
        files.setUrls({QUrl::fromLocalFile(drawing)});
        text.setText(QStringLiteral("some text"));
        for (QMimeData* data : {&files, &text}) {
            w.host->setCURSORTYPE(0);
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            enter.setAccepted(false);
            QCoreApplication::sendEvent(window, &enter);
            CHECK_FALSE(enter.isAccepted());
            // A refused drag must leave no saved cursor type behind. Qt sends no leave or drop
            // event to a widget that ignored the enter event, so nothing would come along later to
            // restore it.
            CHECK(window->GetSavedCursorTypes().empty());
            CHECK(w.host->getCURSORTYPE() == 0);
        }
        context->PopToken();
        CHECK(window->CanAcceptDrop(&files, nullptr));
    }
    SUBCASE("design resource data goes to the design resource module when it loads")
    {
        QMimeData data;
        data.setData(QStringLiteral("application/nardek.DR.Block"), QByteArrayLiteral("chair"));
        // Without the module the data is taken by nothing.
        CHECK(dragAndDrop(data) == std::make_pair(true, false));
        CHECK(w.posts.empty());
        odrxRegisterModuleFactory(OdString("KrDesignResources"),
                                  [] { return OdRxModulePtr(OdRxObjectImpl<CaseDesignResources>::createObject()); });
        // The factory is registered now, but the module is not loaded by the test: the drop has to
        // load it by name. The static list is emptied first so that it holds this drop alone.
        CaseDesignResources::dropped().clear();
        CHECK(dragAndDrop(data) == std::make_pair(true, true));
        CHECK(CaseDesignResources::dropped() == QStringList{QStringLiteral("application/nardek.DR.Block")});
        CHECK(CaseDesignResources::target() == document);
        CHECK(w.posts.empty());
        // The module is unloaded before its factory is unregistered. Left registered, it would
        // take design resource data in later cases as well.
        odrxDynamicLinker()->unloadModule(OdString("KrDesignResources"));
        odrxUnregisterModuleFactory(OdString("KrDesignResources"));
    }
    SUBCASE("a tool palette's data goes to the tool palette manager")
    {
        CasePalettes palettes;
        // The manager is registered by address and lives on this block's stack, so it must be
        // reset to null before the block ends. The reset also serves the next check, where the
        // same data are refused at the drag already.
        SetKrToolPaletteManager(&palettes);
        QMimeData data;
        data.setData(QStringLiteral("application/x-case-tool"), QByteArrayLiteral("tool"));
        CHECK(dragAndDrop(data) == std::make_pair(true, true));
        // How often the window asks is left open, but the data must be taken exactly once.
        CHECK(palettes.asked >= 1);
        CHECK(palettes.taken == 1);
        SetKrToolPaletteManager(nullptr);
        CHECK(dragAndDrop(data) == std::make_pair(false, false));
        CHECK(palettes.taken == 1);
    }
    SUBCASE("a block-library item reaches the block library's handler as an event, without what precedes the marker")
    {
        CaseBlockLibrary library;
        SetBlockLibEventHandlerInterface(&library);
        QMimeData data;
        data.setText(QStringLiteral("from elsewhere BLOCKLIBRARY_chair 2"));
        // The drop itself reports false although the item is delivered: the handler gets a posted
        // event, which arrives with processEvents.
        CHECK(dragAndDrop(data) == std::make_pair(true, false));
        QCoreApplication::processEvents();
        CHECK(library.items == QStringList{QStringLiteral("chair 2")});
        CHECK(library.documents == QList<CKrDocument*>{document});
        CHECK(w.posts.empty());
        SetBlockLibEventHandlerInterface(nullptr);
        dragAndDrop(data);
        // Events are processed before the count is checked, so that an item still posted without a
        // registered handler would have had its chance to arrive.
        QCoreApplication::processEvents();
        CHECK(library.items.size() == 1);
    }
    SUBCASE("the document's cursor point follows a drag over the window: the drop's point is where it went down")
    {
        QWidget* view = document->FindViewWidget();
        REQUIRE(view);
        QMimeData data;
        data.setText(QStringLiteral("nothing to take"));
        // Asks the manager anew on each call, so the checks below see the point as it stands after
        // the latest event.
        const auto cursor = [document] { return document->GetInputPointManager()->GetCursorPoint(); };
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        REQUIRE(enter.isAccepted());
        QDragMoveEvent move(QPoint(40, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        CHECK(cursor().x == doctest::Approx(40));
        // Window y runs down from the top, and the cursor point's y runs up from the bottom of the
        // view. With a view 400 high, 30 from the top becomes 370, and the drop at 70 becomes 330;
        // x is unchanged.
        CHECK(cursor().y == doctest::Approx(view->height() - 30));
        QDropEvent drop(QPointF(60, 70), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The drop comes at a new place with no move event before it, so the drop handler has to
        // set the point itself. This holds even though nothing takes the text.
        QCoreApplication::sendEvent(window, &drop);
        CHECK(cursor().x == doctest::Approx(60));
        CHECK(cursor().y == doctest::Approx(view->height() - 70));
    }
}

namespace {
// Counts the calls that an input point manager makes to its trackers, which shows which drawing a
// mouse event reached.
struct CountingTracker : CKrTracker
{
    int seen = 0;
    bool DoAction(CKrHitTestInfo&) override
    {
        ++seen;
        return false;
    }
};

// Red ink: pixels clearly red.
int redPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 80 && c.blue() < 80)
                ++count;
        }
    return count;
}
} // namespace

TEST_CASE("drawing windows share one display context with RENDERENGINE 2 or 5: the view stands in the active "
          "drawing's window, the others show a picture of theirs" * kKrRunnerOnly)
{
    const int mode = CKrGLDriverInfo::getGraphicsMode();
    // Puts the mode back after whichever subcase ran, also when a REQUIRE ends it early. It is
    // declared ahead of the worlds in the subcases, so it outlives them.
    struct Restore
    {
        int mode;
        ~Restore() { CKrGLDriverInfo::setGraphicsMode(mode); }
    } restore{mode};

    SUBCASE("which context a window takes")
    {
        // Sharing needs both conditions: RENDERENGINE 2 or 5, and a graphics mode other than the
        // painter-only one. The third row fails on the mode, the last two on the engine.
        const struct
        {
            int engine, graphicsMode;
            bool shared;
        } rows[] = {{2, GRAPHICS_MODE_CORE, true}, {5, GRAPHICS_MODE_GLES, true}, {2, GRAPHICS_MODE_QPAINTER, false},
                    {0, GRAPHICS_MODE_CORE, false}, {1, GRAPHICS_MODE_CORE, false}};
        for (const auto& row : rows) {
            CAPTURE(row.engine);
            CAPTURE(row.graphicsMode);
            // A new world for each row, with the engine and the mode set before the first drawing,
            // since a window takes its context when it is made. Sharing a context and having the
            // same view widget must go together.
            KrWindowsWorld w;
            w.host->setRENDERENGINE(OdInt16(row.engine));
            CKrGLDriverInfo::setGraphicsMode(row.graphicsMode);
            CKrDocument* first = w.newDocument();
            CKrDocument* second = w.newDocument();
            REQUIRE(first);
            REQUIRE(second);
            CHECK((drawingWindowOf(first)->GetSharedDisplayContext() != nullptr) == row.shared);
            CHECK((first->FindViewWidget() == second->FindViewWidget()) == row.shared);
        }
    }

    SUBCASE("frames of their own: the view follows the active frame too")
    {
        KrWindowsWorld w(true);
        w.host->setRENDERENGINE(5);
        CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_CORE);
        CKrDocument* first = w.newDocument();
        CKrDocument* second = w.newDocument();
        REQUIRE(first);
        REQUIRE(second);
        QWidget* view = first->FindViewWidget();
        REQUIRE(view);
        CHECK(view->parentWidget() == second->GetDocumentWidget());
        w.manager->ActivateDocument(first);
        CHECK(view->parentWidget() == first->GetDocumentWidget());
        CHECK(drawingWindowOf(first)->IsDeviceLive());
        CHECK_FALSE(drawingWindowOf(second)->IsDeviceLive());
        // isVisibleTo asks whether the picture would show if its window did. The main frame is not
        // shown in this subcase, so isVisible() could not answer that.
        CHECK(drawingWindowOf(second)->GetSnapshotView()->isVisibleTo(drawingWindowOf(second)));
    }

    SUBCASE("switching between two drawings")
    {
        KrWindowsWorld w;
        w.mainFrame.resize(1000, 700);
        w.mainFrame.show();
        w.host->setRENDERENGINE(2);
        CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_CORE);
        auto* first = static_cast<CKrDocumentImpl*>(w.newDocument());
        REQUIRE(first);
        {
            OdDbObjectPtr model = first->GetDatabase()->getModelSpaceId().openObject(OdDb::kForWrite);
            auto line = OdRxObjectImpl<OdDbLine>::createObject();
            line->setStartPoint(OdGePoint3d(0, 0, 0));
            line->setEndPoint(OdGePoint3d(100, 60, 0));
            line->setColorIndex(1);
            OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
        }
        // The line is zoomed to and drawn before the second drawing exists. Creating that one
        // takes the view away from first, and the picture left behind has to contain the line
        // already.
        first->ForwardToDevice(3, 0, 0);
        first->RefreshDevice();
        auto* second = static_cast<CKrDocumentImpl*>(w.newDocument());
        REQUIRE(second);
        CKrDocumentWindowImpl* a = drawingWindowOf(first);
        CKrDocumentWindowImpl* b = drawingWindowOf(second);
        CKrSharedDisplayContext* shared = a->GetSharedDisplayContext();
        REQUIRE(shared);
        CHECK(b->GetSharedDisplayContext() == shared);
        // A QPointer becomes null when its widget is destroyed, which is how the end of this
        // subcase sees that the shared view has gone.
        QPointer<QWidget> view = first->FindViewWidget();
        REQUIRE(view);
        // Tells whether the shared context currently works with the document's device. The cast
        // brings both pointers to a comparable type.
        const auto served = [shared](CKrDocumentImpl* document) {
            return static_cast<CKrDisplayDeviceBase*>(shared->GetDisplayContext()->GetDevice()) == document->GetDevice();
        };
        // value(0) gives null for an empty scene, and the cast passes null on, so a window without
        // a picture yields a null image and no crash.
        const auto snapshot = [](CKrDocumentWindowImpl* window) {
            auto* item = qgraphicsitem_cast<QGraphicsPixmapItem*>(window->GetSnapshotView()->scene()->items().value(0));
            return item ? item->pixmap().toImage() : QImage();
        };

        // The second drawing is active: the view is in its window and paints
        // its drawing; the first window shows the picture of its line.
        CHECK(shared->GetCurrentDocument() == second);
        CHECK(view->parentWidget() == b);
        CHECK(served(second));
        CHECK(b->IsDeviceLive());
        CHECK_FALSE(b->GetSnapshotView()->isVisibleTo(b));
        CHECK_FALSE(a->IsDeviceLive());
        CHECK(a->GetSnapshotView()->isVisibleTo(a));
        // Red is the colour of the line, and first is the drawing that contains it, so red pixels
        // show that the picture is of the right drawing.
        CHECK(redPixels(snapshot(a)) > 50);
        auto* firstPoints = static_cast<CKrInputPointManagerImpl*>(first->GetInputPointManager());
        auto* secondPoints = static_cast<CKrInputPointManagerImpl*>(second->GetInputPointManager());
        CHECK(firstPoints->GetHitTestRefreshCount() >= 1);

        // The view's events are the served drawing's alone.
        CountingTracker firstTracker, secondTracker;
        firstPoints->AddTracker(&firstTracker, false);
        secondPoints->AddTracker(&secondTracker, false);
        const auto move = [&view](QPoint at) {
            QMouseEvent event(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &event);
        };
        move(QPoint(20, 20));
        CHECK(firstTracker.seen == 0);
        CHECK(secondTracker.seen >= 1);

        // Back to the first: the view moves into its window and paints the
        // line again; the second window now shows its picture.
        w.manager->ActivateDocument(first);
        CHECK(shared->GetCurrentDocument() == first);
        CHECK(view->parentWidget() == a);
        CHECK(served(first));
        CHECK(a->IsDeviceLive());
        CHECK_FALSE(a->GetSnapshotView()->isVisibleTo(a));
        CHECK(b->GetSnapshotView()->isVisibleTo(b));
        CHECK(redPixels(snapshot(b)) == 0);
        CHECK(redPixels(static_cast<CKrDisplayDevice*>(first->GetDevice())->Picture()) > 50);
        // The second tracker has already counted earlier moves, so its count is noted and must
        // stay the same after the next move.
        const int before = secondTracker.seen;
        move(QPoint(30, 30));
        CHECK(firstTracker.seen >= 1);
        CHECK(secondTracker.seen == before);
        // The trackers are local variables registered by address. They are removed while both
        // documents still exist, because the managers belong to the documents closed below.
        firstPoints->RemoveTracker(&firstTracker);
        secondPoints->RemoveTracker(&secondTracker);

        // Closing the other drawing leaves the view with the first; the
        // context and its view go with the last window.
        w.manager->CloseDocument(second);
        // Widgets released with deleteLater stay alive until their DeferredDelete events are
        // handled. Sending these now makes the deletion happen before the checks, so the view is
        // seen to survive the closing of second for real.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        REQUIRE(view);
        CHECK(view->parentWidget() == a);
        CHECK(served(first));
        w.manager->CloseDocument(first);
        // Once the last window is gone, view is null, and shared, a and b must no longer be used.
        // The third drawing therefore asks its own window for a context.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CHECK_FALSE(view);
        auto* third = static_cast<CKrDocumentImpl*>(w.newDocument());
        REQUIRE(third);
        CKrSharedDisplayContext* next = drawingWindowOf(third)->GetSharedDisplayContext();
        REQUIRE(next);
        CHECK(third->FindViewWidget()->parentWidget() == drawingWindowOf(third));
        CHECK(next->GetCurrentDocument() == third);
    }
}
