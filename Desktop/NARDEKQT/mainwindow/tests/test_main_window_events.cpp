// The main window's events: what a second start hands over, drawings
// posted for opening, the resize floor, closing, typed keys and drops.
#include "KrAPIHelperImpl.h"
#include "KrApplicationPeers.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrCustomEvent.h"
#include "KrDelayedUIResetter.h"
#include "KrMainWindowEventsWorld.h"
#include "KrMainWindowImpl.h"
#include "KrOpenFilesEvent.h"
#include "KrProtocolHandler.h"
#include "KrEditor.h"
#include "KrTableEditor.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdRxDynamicLinker.h"
#include "OdEditor.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <doctest/doctest.h>

using namespace KrMainWindowEventsWorld;

namespace {
// Stands in for the handler of links and only keeps what it is given, so a row can compare the
// list. It is registered by address, so the registration has to be dropped before the object goes
// out of scope.
class EventsTestLinkHandler : public CKrProtocolHandler
{
public:
    void Open(const CKrString& url) override { opened << QString(url); }
    void ProcessPendingRequest() override {}
    QStringList opened;
};

// Counts the events of the given types that reach the object.
class EventsTestRecorder : public QObject
{
public:
    // The types are held as plain ints so that the program's own event numbers and Qt's
    // QEvent::Type values can be compared in the same list.
    explicit EventsTestRecorder(std::initializer_list<int> types) : m_types(types) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (std::find(m_types.begin(), m_types.end(), int(event->type())) != m_types.end())
            seen << int(event->type());
        // Returning false lets the event go on to its receiver, so recording does not change what
        // the watched object does with it.
        return false;
    }
    // Kept in order of arrival and with repeats, so a comparison with a one-element list also
    // catches an event that came twice.
    QList<int> seen;

private:
    std::vector<int> m_types;
};

// Builds the message a second start sends: each argument in double quotes, one space between them
// and one after the last. {"/opt/velmc", "/tmp/b b.dwg"} becomes "/opt/velmc" "/tmp/b b.dwg" plus
// a space, and the quotes are what keep the blank inside the path. Quotes within an argument are
// not escaped, so arguments must not contain any.
QString eventsTestArgs(std::initializer_list<const char*> args)
{
    QStringList quoted;
    for (const char* arg : args)
        quoted << QLatin1Char('"') + QString::fromUtf8(arg) + QLatin1Char('"');
    return quoted.join(QLatin1Char(' ')) + QLatin1Char(' ');
}
} // namespace

// Each row gives a new window one message and checks in two stages: directly after handleMessage
// the paths are only queued, and after the event loop has run they are opened and the queue is
// empty. The reset request is checked last, with a window of its own.
TEST_CASE("second start: drawings, links and the reset are handed over; code files are not" * kRunnerOnly)
{
    Scope world;
    Services& services = world.services;
    EventsTestLinkHandler cloud;
    SetKrCloudStorageProtocolHandler(nullptr);
    // A filter on the application object sees the events of every object in the main thread, so a
    // request is recorded whichever object it is addressed to. The second type is expected in no
    // row, and its arrival would fail the comparison.
    EventsTestRecorder appEvents({kEvtCloudRequest, kEvtBimRequest});
    qApp->installEventFilter(&appEvents);

    struct Case
    {
        const char* name;
        QString message;
        bool withCloudHandler;
        bool result;
        // The paths expected in the queue after the message, and the same paths in the same order
        // expected as opened once the events have run.
        QStringList queued;
        QStringList linksOpened;
        // Whether the cancelling command list below is sent. In the rows this goes together with a
        // message that was taken.
        bool cancelled;
    };
    const QString cancel = QStringLiteral("-5002 5000");
    // The first argument of each message is the program's own path and is expected in no list. The
    // second row registers a handler and still expects no link opened, because a drawing in the
    // message takes precedence.
    const Case cases[] = {
        {"two drawings", eventsTestArgs({"/opt/velmc", "/tmp/a.dwg", "/tmp/b b.dwg"}), false, true,
         {"/tmp/a.dwg", "/tmp/b b.dwg"}, {}, true},
        {"a drawing wins over a link", eventsTestArgs({"/opt/velmc", "/tmp/c.dxf", "/url", "https://host/x.dwg"}), true,
         true, {"/tmp/c.dxf"}, {}, true},
        {"a link with its handler", eventsTestArgs({"/opt/velmc", "/url", "https://host/x.dwg"}), true, true, {},
         {"https://host/x.dwg"}, true},
        {"a link without a handler", eventsTestArgs({"/opt/velmc", "/url", "https://host/x.dwg"}), false, false, {}, {},
         false},
        {"LISP and scripts stay out", eventsTestArgs({"/opt/velmc", "/tmp/x.lsp", "/tmp/x.scr"}), false, false, {}, {},
         false},
        {"other text", eventsTestArgs({"/opt/velmc", "/nologo"}), false, false, {}, {}, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // A window for each row, so the queue starts empty and the counting connection below ends
        // with the window.
        CKrMainWindowImpl window;
        int shown = 0;
        QObject::connect(&window, &CKrMainWindowImpl::needToShow, [&] { ++shown; });
        // An emit from a window whose signals are blocked reaches nobody, so shown can become 1
        // only if handleMessage lifts the block for needToShow.
        window.blockSignals(true); // the signal still reaches its receivers
        SetKrCloudStorageProtocolHandler(c.withCloudHandler ? &cloud : nullptr);
        cloud.opened.clear();
        services.sent.clear();
        appEvents.seen.clear();
        // Starts as the opposite of the expected value, so a result that handleMessage leaves
        // untouched fails. The row "other text" expects false and therefore starts with true.
        bool result = !c.result;
        window.handleMessage(c.message, result);
        CHECK(result == c.result);
        CHECK(shown == (c.result ? 1 : 0));
        // Has to be read before the events run, since the opening empties the queue.
        CHECK(window.GetDrawingsToOpen() == c.queued);
        CHECK(cloud.opened == c.linksOpened);
        CHECK(services.sent == (c.cancelled ? QStringList{cancel} : QStringList{}));
        QCoreApplication::processEvents();
        CHECK(appEvents.seen == (c.linksOpened.isEmpty() ? QList<int>{} : QList<int>{kEvtCloudRequest}));
        // The queued drawings open once the event loop runs.
        CHECK(services.documents.opened == c.queued);
        CHECK(window.GetDrawingsToOpen().isEmpty());
        // The list belongs to the world shared by the rows, so paths left here would turn up in
        // the next row's comparison.
        services.documents.opened.clear();
    }
    // The handler is a local object; without this the registration would still point to it after
    // the case has ended.
    SetKrCloudStorageProtocolHandler(nullptr);
    qApp->removeEventFilter(&appEvents);

    // Exactly "ResetAppUi" goes to the resetter, which posts the new
    // drawing once nothing is in the way.
    CKrMainWindowImpl window;
    bool result = false;
    // The trailing blank makes this a different text: the comparison is exact, and the request is
    // refused.
    window.handleMessage(QStringLiteral("ResetAppUi "), result);
    CHECK_FALSE(result);
    window.handleMessage(QStringLiteral("ResetAppUi"), result);
    CHECK(result);
    REQUIRE(window.GetDelayedUIResetter());
    CHECK(window.GetDelayedUIResetter()->IsRequestPending());
    QCoreApplication::processEvents();
    // The new drawing arrives in posted, not in sent, and only after the event loop has run; until
    // then the request counts as pending.
    CHECK(services.posted == QStringList{QStringLiteral("-5002 -5002 5005:_SMARTNEW 5000")});
}

// Two routes lead to an opened drawing. While the window is blocked or a command runs, paths go
// into the queue and open later from the event loop; otherwise the open-files event opens them
// before sendEvent returns.
TEST_CASE("posted drawings: queued while blocked, opened at the path found, reported when missing" * kRunnerOnly)
{
    Scope world;
    Services& services = world.services;
    // The answers of the file search: a name on the left is found at the path on the right.
    // missing.dwg is left out on purpose, which is what brings up its alert.
    services.found = {{"a.dwg", "/support/a.dwg"}, {"b.dwg", "/support/b.dwg"}, {"c.dwg", "/support/c.dwg"},
                      {"lib.lsp", "/support/lib.lsp"}};
    // The window hears of command ends through the editor.
    struct EditorScope
    {
        // Has to be declared before previous, because members are initialised in order of
        // declaration and the next line passes this editor on. The scope stands before the window,
        // so the editor is installed while the window is built and replaced only after the window
        // is gone.
        OdSmartPtr<CKrEditor> editor = CKrEditor::createObject();
        OdEditorPtr previous = odedSetEditor(OdEditorPtr(editor));
        ~EditorScope() { odedSetEditor(previous); }
    } editorScope;
    CKrMainWindowImpl window;

    // A modal window of another window blocks: the paths wait, and open
    // once it is gone.
    QEvent blocked(QEvent::WindowBlocked);
    // sendEvent calls the window directly and does not take ownership, so an event on the stack is
    // fine; a posted event would be deleted by the event queue.
    QCoreApplication::sendEvent(&window, &blocked);
    CKrOpenFilesEvent three(nullptr, {"a.dwg", "b.dwg", "c.dwg"});
    QCoreApplication::sendEvent(&window, &three);
    CHECK(window.GetDrawingsToOpen() == QStringList({"a.dwg", "b.dwg", "c.dwg"}));
    CHECK(services.documents.opened.isEmpty());
    QEvent unblocked(QEvent::WindowUnblocked);
    QCoreApplication::sendEvent(&window, &unblocked);
    QCoreApplication::processEvents();
    // Paths taken from the queue open under the names they were queued with, a.dwg and not
    // /support/a.dwg. The event sent directly below shows the other result, /support/b.dwg.
    CHECK(services.documents.opened == QStringList({"a.dwg", "b.dwg", "c.dwg"}));

    // Not blocked: the path found opens, an empty path opens with no name
    // (the drawing's initialisation asks for one), a missing name is
    // reported, a LISP file found is not opened.
    services.documents.opened.clear();
    CKrOpenFilesEvent mixed(nullptr, {"b.dwg", "", "missing.dwg", "lib.lsp"});
    QCoreApplication::sendEvent(&window, &mixed);
    // No processEvents comes before this: an unblocked window has opened the files by the time
    // sendEvent returns.
    CHECK(services.documents.opened == QStringList({"/support/b.dwg", ""}));
    // Only opened was cleared above, so requests still holds the earlier entries too; that is why
    // the last one is looked at.
    REQUIRE(services.documents.requests.size() >= 1);
    CHECK(services.documents.requests.back().flags == 32);
    CHECK(services.documents.requests.back().documentNumber == -1);
    CHECK(services.alerts == QStringList({"Error: Cannot find drawing missing.dwg."}));

    // 1517 waits while a command runs.
    services.documents.opened.clear();
    Document* active = services.documents.Add(QStringLiteral("active.dwg"));
    services.documents.active = active;
    active->commandActive = true;
    bool result = false;
    window.handleMessage(eventsTestArgs({"/opt/velmc", "/tmp/d.dwg"}), result);
    QCoreApplication::processEvents();
    CHECK(services.documents.opened.isEmpty());
    // The command's end lets them open.
    active->commandActive = false;
    // The window learns of the command's end through the editor and not by asking repeatedly. The
    // flag is lowered first, so a listener that asks again finds no command running.
    editorScope.editor->fire_commandEnded(OdString("LINE"));
    QCoreApplication::processEvents();
    CHECK(services.documents.opened == QStringList({"/tmp/d.dwg"}));
}

// The same activation takes one of two ways: a command list while the active document is idle, or
// a direct call to the document manager while it is busy. Each check also makes sure that the
// other way was not taken.
TEST_CASE("a drawing window activated while idle switches documents by command; busy, the manager switches" *
          kRunnerOnly)
{
    Scope world;
    Services& services = world.services;
    OdStaticRxObject<OdDbHostAppServices> kit;
    CKrMainWindowImpl window;
    QWidget firstView;
    QWidget secondView;
    QWidget strangerView;
    Document* first = services.documents.Add(QStringLiteral("first.dwg"));
    Document* second = services.documents.Add(QStringLiteral("second.dwg"));
    first->widget = &firstView;
    first->database = kit.createDatabase();
    first->id = 3;
    second->widget = &secondView;
    // The number reappears in the command list as 5005:700. It differs from the first document's
    // 3, so sending the wrong document's id would show.
    second->id = 700;
    services.documents.active = first;

    // The active document's own window, a window of no document and no
    // window send nothing.
    window.OnActiveDocumentChanged(&firstView);
    window.OnActiveDocumentChanged(&strangerView);
    window.OnActiveDocumentChanged(nullptr);
    CHECK(services.sent.isEmpty());
    CHECK(services.documents.activatedWindows.isEmpty());

    window.OnActiveDocumentChanged(&secondView);
    CHECK(services.sent == QStringList({"-5002 -5002 5005:_SETACTIVEDOCUMENT 5005:_NU 5005:700 5000"}));
    CHECK(services.documents.activatedWindows.isEmpty());

    // While a command runs nothing is sent.
    services.sent.clear();
    first->commandActive = true;
    window.OnActiveDocumentChanged(&secondView);
    CHECK(services.sent.isEmpty());
    // The manager receives the drawing's widget itself, exactly once, since the idle case above
    // left this list empty.
    CHECK(services.documents.activatedWindows == QList<QWidget*>({&secondView}));
}

// The parts share one window and build on each other only through its minimum size and its command
// line; each sends its event directly and then reads the window's state.
TEST_CASE("window events: the resize floor, closing, change events and typed keys" * kRunnerOnly)
{
    Scope world;
    Services& services = world.services;
    CKrMainWindowImpl window;
    // The sizes below are written for this floor. At another scale the floor would differ and the
    // comparisons would mean nothing, so the case stops here.
    REQUIRE(CKrMainWindowImpl::MinimumSizeFloor() == QSize(640, 480)); // scale 1.0 here

    window.setMinimumSize(100, 90);
    // Only the width, 500, is under the floor of 640; the height of 700 is above 480. One side
    // that is too small is enough to raise both minima.
    QResizeEvent small(QSize(500, 700), window.size());
    QCoreApplication::sendEvent(&window, &small);
    CHECK(window.minimumSize() == QSize(640, 480));
    QResizeEvent large(QSize(800, 600), QSize(640, 700));
    QCoreApplication::sendEvent(&window, &large);
    // At 800 x 600 both sides clear the floor, and the minimum set before, 100 x 90, comes back.
    // The window has to remember it while the floor is in force.
    CHECK(window.minimumSize() == QSize(100, 90));

    // Closing: the window stays, the running command is broken off and the
    // application is asked to exit.
    EventsTestRecorder exits({kEvtExit});
    window.installEventFilter(&exits);
    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    // A close event is created accepted, so this passes only if the window refuses it explicitly.
    CHECK_FALSE(close.isAccepted());
    CHECK(services.userBreak);
    QCoreApplication::processEvents();
    // The exit request is posted to the window, so it can be seen only after the event loop has
    // run.
    CHECK(exits.seen == QList<int>{kEvtExit});

    // A font change reaches the base handling, which takes the new font.
    QFont font = window.font();
    font.setPointSize(font.pointSize() + 3);
    window.setFont(font);
    CHECK(window.font().pointSize() == font.pointSize());

    // A typed letter that nothing took goes to the command line.
    REQUIRE(window.GetCommandWindow());
    CKrCommandLine* line = window.GetCommandWindow()->GetCommandLine();
    REQUIRE(line);
    window.GetCommandWindow()->setEnabled(true); // as with a drawing open
    line->setEnabled(true);
    EventsTestRecorder keys({QEvent::KeyPress});
    line->installEventFilter(&keys);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Key events are created accepted; ignoring this one first presents it as a letter that no
    // widget has taken.
    letter.ignore();
    QCoreApplication::sendEvent(&window, &letter);
    CHECK(keys.seen == QList<int>{QEvent::KeyPress});
    // A key without text that is no arrow stays.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&window, &shift);
    CHECK(keys.seen.size() == 1);
}

namespace {
// Notes the order of the calls and accepts enter, move and drop, so an accepted drag here means
// that the handler was asked.
class EventsTestDropHandler : public CKrDragDropHandler
{
public:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        calls << "enter";
        event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { calls << "leave"; }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        calls << "move";
        event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        calls << "drop";
        event->acceptProposedAction();
    }
    QStringList calls;
};

// Makes a real file, since a drag of a path that does not exist is refused. The content is one
// byte and no drawing. The file is closed when the local QFile is destroyed, and a failed REQUIRE
// ends the calling case.
QString eventsTestFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
}

// Offers the paths as file URLs, the way a file manager does. The caller owns the data: events
// keep only a pointer to it, so it must live until the event has been handled. A temporary passed
// straight into a call lives long enough.
std::unique_ptr<QMimeData> eventsTestMime(const QStringList& paths)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    return mime;
}

// Drag data that records which of its formats were read.
class EventsTestOleMime : public QMimeData
{
public:
    mutable QStringList read;

protected:
    // QMimeData's reading functions, such as data(), text() and urls(), come through here, while
    // asking which formats exist does not. The list therefore tells reading a format from merely
    // noticing it.
    QVariant retrieveData(const QString& format, QVariant::Type type) const override
    {
        read << format;
        return QMimeData::retrieveData(format, type);
    }
};

// A drag entering at the point; Qt hands the later move and drop events to
// the widget that accepted it.
bool eventsTestEnter(QWidget& window, const QMimeData& mime, const QPoint& at = QPoint(5, 5))
{
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so a true result can come only from whoever handles the event.
    enter.ignore();
    QCoreApplication::sendEvent(&window, &enter);
    return enter.isAccepted();
}
} // namespace

TEST_CASE("drops: drawings and code files are taken, templates and drops during a command are not" * kRunnerOnly)
{
    Scope world;
    Services& services = world.services;
    QTemporaryDir dir;
    const QString drawing = eventsTestFile(dir, QStringLiteral("PART.DWG"));
    const QString text = eventsTestFile(dir, QStringLiteral("notes.txt"));
    const QString foreign = eventsTestFile(dir, QString::fromUtf8("plan \xC3\xBC 2.dxf"));
    const QString templ = eventsTestFile(dir, QStringLiteral("a.dwt"));
    const QString lisp = eventsTestFile(dir, QStringLiteral("tool.lsp"));
    CKrMainWindowImpl window;
    window.resize(800, 600);
    window.show();

    // One usable file is enough for the drag to be accepted, although notes.txt beside it will not
    // be opened. The capital letters in PART.DWG do not matter.
    CHECK(eventsTestEnter(window, *eventsTestMime({drawing, text})));
    CHECK(eventsTestEnter(window, *eventsTestMime({foreign})));
    CHECK_FALSE(eventsTestEnter(window, *eventsTestMime({templ})));
    CHECK_FALSE(eventsTestEnter(window, *eventsTestMime({QDir(dir.path()).filePath("gone.dwg")})));

    // The drop opens what the drag offered, names exactly as given; a LISP
    // file only from a trusted folder.
    const auto drop = [&window](const QMimeData& mime) {
        REQUIRE(eventsTestEnter(window, mime));
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QCoreApplication::sendEvent(&window, &event);
        return event.isAccepted();
    };
    // Four files are dropped and two open, in the order given. The text file and the LISP file are
    // passed over without the drop being refused.
    CHECK(drop(*eventsTestMime({drawing, text, foreign, lisp})));
    CHECK(services.documents.opened == QStringList({drawing, foreign}));
    // This setting alone makes the difference for tool.lsp, which was passed over a moment ago and
    // opens below.
    services.security.trusted = dir.path();
    services.documents.opened.clear();
    CHECK(drop(*eventsTestMime({lisp})));
    CHECK(services.documents.opened == QStringList({lisp}));

    // Design resource data opens only when it comes as a file.
    services.documents.opened.clear();
    auto resource = eventsTestMime({drawing});
    resource->setData(QStringLiteral("application/nardek.DR.Block"), "block");
    CHECK(drop(*resource));
    CHECK(services.documents.opened.isEmpty());
    // The block format is still in the same data object, so this also shows that the file format
    // decides when both are present.
    resource->setData(QStringLiteral("application/nardek.DR.File"), "file");
    CHECK(drop(*resource));
    CHECK(services.documents.opened == QStringList({drawing}));

    // Geometry dragged between drawings is ignored here.
    services.documents.opened.clear();
    auto geometry = eventsTestMime({drawing});
    geometry->setText(QStringLiteral("._dropgeometry"));
    // The drag may enter; only the drop itself is refused, so both steps are checked separately.
    REQUIRE(eventsTestEnter(window, *geometry));
    QDropEvent geometryDrop(QPointF(5, 5), Qt::CopyAction, geometry.get(), Qt::LeftButton, Qt::NoModifier);
    geometryDrop.ignore();
    QCoreApplication::sendEvent(&window, &geometryDrop);
    CHECK_FALSE(geometryDrop.isAccepted());
    CHECK(services.documents.opened.isEmpty());

    // On a drawing window that shows a document: accepted, nothing opened.
    Document* shown = services.documents.Add(QStringLiteral("shown.dwg"));
    auto* view = new QWidget(window.centralWidget());
    view->setGeometry(window.centralWidget()->rect());
    view->show();
    shown->widget = view;
    // Event positions are relative to the window that receives them, so the view's centre has to
    // be converted.
    const QPoint inside = view->mapTo(&window, view->rect().center());
    auto mime = eventsTestMime({drawing});
    REQUIRE(eventsTestEnter(window, *mime, inside));
    QDropEvent onDrawing(QPointF(inside), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    onDrawing.ignore();
    QCoreApplication::sendEvent(&window, &onDrawing);
    CHECK(onDrawing.isAccepted());
    CHECK(services.documents.opened.isEmpty());

    // Another program's OLE object (an address in its "Embed Source") is
    // refused, and its bytes are never read.
    {
        EventsTestOleMime ole;
        ole.setData(QStringLiteral("Embed Source"), QByteArray(8, '\x7f'));
        // Setting up the data may have been noted already; from here on only the window's reads
        // count.
        ole.read.clear();
        CHECK_FALSE(eventsTestEnter(window, ole));
        CHECK_FALSE(eventsTestEnter(window, ole, inside));
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &ole, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        // Sent although no drag was accepted before it, so the drop has to refuse the data on its
        // own.
        QCoreApplication::sendEvent(&window, &event);
        CHECK(services.documents.opened.isEmpty());
        CHECK_FALSE(ole.read.contains(QStringLiteral("Embed Source")));
    }

    // During a command every drop is refused.
    services.documents.active = shown;
    shown->commandActive = true;
    CHECK_FALSE(eventsTestEnter(window, *eventsTestMime({drawing})));
    shown->commandActive = false;

    // A registered handler gets the four events and nothing else happens.
    CKrAPIHelperImpl helper;
    EventsTestDropHandler handler;
    helper.SetDragDropHandler(&handler);
    auto templateOnly = eventsTestMime({templ}); // the handler decides, not the window
    CHECK(eventsTestEnter(window, *templateOnly));
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, templateOnly.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&window, &leave);
    CHECK(eventsTestEnter(window, *templateOnly));
    // Carries the data with the drawing, which the window would open by itself. That nothing opens
    // shows that the handler replaces the window's own treatment.
    QDropEvent handedDrop(QPointF(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &handedDrop);
    CHECK(handler.calls == QStringList({"enter", "move", "leave", "enter", "drop"}));
    CHECK(services.documents.opened.isEmpty());
}

namespace {
// Adds " shown" to the path when show is true, so one string comparison covers both arguments.
class EventsTestSheetSets : public CKrSheetSetInterface
{
public:
    void Open(const CKrString& fileName, bool show) override
    {
        opened << QString(fileName) + (show ? QLatin1String(" shown") : QLatin1String(""));
    }
    QStringList opened;
};

class EventsTestTables : public CKrTableEditorManager
{
public:
    // Exactly one document counts as being edited, the one in editing, which lets the case move
    // the edit from another document to the active one.
    bool IsInTableEdit(CKrDocument* document) const override { return document == editing; }
    CKrTableEditor* GetActiveEditor() const override { return nullptr; }
    CKrDocument* editing = nullptr;
};
} // namespace

TEST_CASE("posted sheet sets go to the sheet-set manager while its module is loaded; a table edit ends first" *
          kRunnerOnly)
{
    Scope world;
    Services& services = world.services;
    services.found = {{"set.dst", "/support/set.dst"}, {"a.dwg", "/support/a.dwg"}};
    CKrMainWindowImpl window;
    const OdString module(QStringLiteral("KrSheetGroupManager"));
    const auto post = [&window](const QStringList& paths) {
        CKrOpenFilesEvent event(nullptr, paths);
        QCoreApplication::sendEvent(&window, &event);
    };

    // Without the sheet-set module the file opens as any other.
    REQUIRE_FALSE(odrxDynamicLinker()->isModuleLoaded(module));
    post({"set.dst"});
    CHECK(services.documents.opened == QStringList({"/support/set.dst"}));

    services.documents.opened.clear();
    // The module has to be declared present before it can be loaded. The linker is shared by the
    // whole program, so both settings are undone below; otherwise the REQUIRE_FALSE above would
    // fail in a later run of this case.
    odrxDynamicLinker()->setModuleAvailability(module, OdRxModuleAvailability::kPresent);
    REQUIRE(odrxDynamicLinker()->loadModule(module));
    // Nothing falls back to opening the set as a drawing. The check for an empty opened list
    // further down covers this call too.
    post({"set.dst"}); // no interface: nothing opens
    EventsTestSheetSets sheetSets;
    SetKrSheetSetInterface(&sheetSets);
    post({"set.dst"});
    SetKrSheetSetInterface(nullptr);
    odrxDynamicLinker()->unloadModule(module);
    odrxDynamicLinker()->setModuleAvailability(module, OdRxModuleAvailability::kDefault);
    CHECK(sheetSets.opened == QStringList({"/support/set.dst shown"}));
    CHECK(services.documents.opened.isEmpty());

    // A table edited in place in the active document is ended ("^C^C")
    // before a drawing opens; in another document it is left alone.
    EventsTestTables tables;
    CKrTableEditorManager* previousTables = GetKrTableEditorManager();
    SetKrTableEditorManager(&tables);
    Document* active = services.documents.Add(QStringLiteral("active.dwg"));
    services.documents.active = active;
    tables.editing = services.documents.Add(QStringLiteral("other.dwg"));
    post({"a.dwg"});
    CHECK(services.sent.isEmpty());
    tables.editing = active;
    post({"a.dwg"});
    SetKrTableEditorManager(previousTables);
    CHECK(services.sent == QStringList({QStringLiteral("-5002 -5002 5000")}));
    // Both posts open the drawing; ending the table edit comes in addition to the opening and does
    // not replace it.
    CHECK(services.documents.opened == QStringList({"/support/a.dwg", "/support/a.dwg"}));
}
