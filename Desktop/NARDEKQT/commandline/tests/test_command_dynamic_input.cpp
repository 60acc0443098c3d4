// The command line's side of the dynamic-input tooltip, the text of a
// remembered colour, and a click into the autocomplete list.
#define QTEST_QPA_MOUSE_HANDLING // clicks go through the window system (buttons held)
#include "KrAutocomplete.h"
#include "KrColorText.h"
#include "KrCommandNameList.h"
#include "KrCommandWindowTestSupport.h"
#include "KrDynamicInputTrackerStub.h"
#include "KrHostAppServicesImpl.h"
#include "KrInputPointManagerStub.h"
#include "KrTestSupport.h"
#include "OdRxObject.h"
#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <doctest/doctest.h>

using namespace KrCommandWindowTest;

namespace {
// Sends the key straight to the widget, which needs no focus for it, and returns once it is
// handled, so results can be checked at once. A key that should type something needs its text
// passed as well.
void dynKey(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
}

// Services with host variables (DYNMODE).
class DynServices : public WinServices
{
public:
    CKrHostAppServices* GetHostAppServices() const override { return &host; }
    mutable OdStaticRxObject<CKrHostAppServicesImpl> host;
};

// Sets up a document with a stub tooltip and dynamic input switched on. The destructor undoes each
// global setting, so the next case does not meet pointers into this fixture.
struct DynFixture
{
    DynFixture()
    {
        document = std::make_shared<WinDocument>();
        services.manager.document = document;
        SetKrSystemServices(&services);
        services.host.setDYNMODE(1);
        // The creator has to be in place before CreateFor, which makes the tooltip through it.
        // That is also what makes the cast to the stub type on the next line valid.
        CKrDynamicInputTracker::SetCreator([](CKrDocument*) { return std::make_unique<CKrDynamicInputTrackerStub>(); });
        tracker = static_cast<CKrDynamicInputTrackerStub*>(CKrDynamicInputTracker::CreateFor(document.get()));
        // The mouse is over the drawing view unless a case moves it.
        CKrCommandLine::SetWidgetAtFunction([this](const QPoint&) { return under; });
    }
    ~DynFixture()
    {
        // The function holds a pointer to this fixture and must not outlive it.
        CKrCommandLine::SetWidgetAtFunction(nullptr);
        // Goes before the services are restored and while the document, the key of the
        // registration, still exists.
        CKrDynamicInputTracker::DestroyFor(document.get());
        CKrDynamicInputTracker::SetCreator(nullptr);
        SetKrSystemServices(previous);
    }
    CKrSystemServices* previous = GetKrSystemServices();
    DynServices services;
    std::shared_ptr<WinDocument> document;
    // Not owned here: the tooltip lives until DestroyFor or DestroyAll ends it.
    CKrDynamicInputTrackerStub* tracker = nullptr;
    QWidget* under = nullptr;
};
} // namespace

TEST_CASE_FIXTURE(DynFixture, "keys typed while the dynamic-input tooltip is shown go to it, else to the line")
{
    REQUIRE(tracker);
    REQUIRE(CKrDynamicInputTracker::GetTracker(document.get()) == tracker);
    CKrCommandWindow window;
    window.SetDocument(document.get());
    CKrCommandLine* line = window.GetCommandLine();
    QWidget other;
    // The first row meets all the conditions for the tooltip to get the key. Each later row breaks
    // exactly one of them, and the 5 goes to the line instead, after the "1" in the row that has
    // typed text.
    struct Row
    {
        const char* name;
        int dynmode;
        bool shown;
        const char* typedBefore; // already on the line
        bool external;           // the line took the focus from outside
        bool overOther;          // the mouse is over a widget that is not the view
        const char* line;        // the line's input after typing "5"
        const char* tooltip;     // the tooltip's text after it
    } rows[] = {
        {"tooltip shown, empty line", 1, true, "", false, false, "", "5"},
        {"dynamic input off", 0, true, "", false, false, "5", ""},
        {"tooltip not on the screen", 1, false, "", false, false, "5", ""},
        {"the line holds typed text", 1, true, "1", false, false, "15", ""},
        {"focus came from outside", 1, true, "", true, false, "5", ""},
        {"mouse over another widget", 1, true, "", false, true, "5", ""},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        services.host.setDYNMODE(OdInt16(row.dynmode));
        // The tooltip is hidden while the line gets its starting text, so that the preparation
        // does not depend on the state the previous row left.
        tracker->shown = false;
        line->SetInputText(CKrString(row.typedBefore), true);
        tracker->text.clear();
        tracker->shown = row.shown;
        tracker->focusExternal = row.external;
        under = row.overOther ? &other : nullptr;
        dynKey(line, Qt::Key_5, QStringLiteral("5"));
        CHECK(line->GetInputText() == QString::fromLatin1(row.line));
        CHECK(tracker->text == QString::fromLatin1(row.tooltip));
    }

    // Enter with text in the tooltip is the tooltip's: the line submits nothing.
    services.host.setDYNMODE(1);
    // The last row left the mouse over the other widget. This is put back, since Enter is to be
    // tested with the tooltip's conditions met; the tooltip itself is still shown from that row.
    under = nullptr;
    tracker->focusExternal = false;
    line->SetInputText(CKrString(), true);
    tracker->text = QStringLiteral("10,20");
    const int posts = services.posts.size();
    dynKey(line, Qt::Key_Return);
    CHECK(tracker->submitted == QStringList({"10,20"}));
    CHECK(services.posts.size() == posts);
    // Without text the line submits its own (empty) line.
    dynKey(line, Qt::Key_Return);
    // Required, not just checked, because last() may not be called on an empty list.
    REQUIRE(services.posts.size() == posts + 1);
    CHECK(services.posts.last().text == QStringLiteral("\n"));
}

TEST_CASE_FIXTURE(DynFixture, "Up and Down show remembered values in the tooltip; Down past the newest returns to pointer input")
{
    CKrCommandWindow window;
    window.SetDocument(document.get());
    CKrCommandLine* line = window.GetCommandLine();
    // The history gets a single value, so one Up reaches it and the first Down is already past the
    // newest.
    document->commands.AddValue(CKrCommandsHistory::kCommandNames, OdResBuf::newRb(kRtString, OdString("LINE")));
    dynKey(line, Qt::Key_Up);
    CHECK(tracker->keywordInput);
    CHECK(tracker->text == QStringLiteral("LINE"));
    // The recalled name goes to the tooltip alone; the line must stay empty, or the next keys
    // would belong to it.
    CHECK(line->GetInputText().isEmpty());
    dynKey(line, Qt::Key_Down); // nothing newer: back to pointer input
    CHECK_FALSE(tracker->keywordInput);
    CHECK(tracker->text.isEmpty());
    dynKey(line, Qt::Key_Down); // nothing to leave: the keyword list opens
    CHECK(tracker->keywordList);
}

TEST_CASE_FIXTURE(DynFixture, "the line's or the pane's focus from a click tells the tooltip while the window stands alone")
{
    CKrCommandWindow window;
    window.SetDocument(document.get());
    // The command line and the output pane are separate widgets that each get their own focus
    // events, so both are tried.
    for (QWidget* target : {static_cast<QWidget*>(window.GetCommandLine()), static_cast<QWidget*>(window.GetOutputWindow())}) {
        for (const int dynmode : {0, 1}) {
            CAPTURE(dynmode);
            services.host.setDYNMODE(OdInt16(dynmode));
            // The stub keeps the mark once it is set, so it is cleared before each event.
            tracker->focusExternal = false;
            QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
            QCoreApplication::sendEvent(target, &in);
            CHECK(tracker->focusExternal == (dynmode > 0));
        }
        // A focus that the keyboard moved is not from outside.
        tracker->focusExternal = false;
        // The inner loop ended with DYNMODE at 1, where a click does set the mark. The false below
        // therefore comes from the focus reason, not from the variable.
        QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(target, &tab);
        CHECK_FALSE(tracker->focusExternal);
    }
}

TEST_CASE_FIXTURE(WinFixture, "a remembered colour reads as the colour prompt takes it")
{
    CKrCommandWindow window;
    window.SetDocument(document.get());
    CKrCommandLine* line = window.GetCommandLine();
    CKrCommandsHistory& history = document->commands;
    history.BeginGetColor(nullptr); // a colour prompt waits
    // A true colour is remembered as its packed value. The cast puts those bits into the signed
    // type that the history's long values use.
    const OdInt32 trueColor = OdInt32(OdCmEntityColor(255, 128, 0).serializeOut());
    for (const OdInt32 stored : {OdInt32(7), OdInt32(256), OdInt32(0), trueColor})
        history.AddValue(CKrCommandsHistory::kColors, OdResBuf::newRb(kRtLong, stored));
    // Newest first.
    for (const char* expected : {"255,128,0", "ByBlock", "ByLayer", "7"}) {
        dynKey(line, Qt::Key_Up);
        CHECK(line->GetInputText().toStdString() == std::string(expected));
        OdCmEntityColor read;
        // A recalled text is submitted like a typed one, so each form that the history writes has
        // to be readable by the prompt.
        CHECK(KrReadColorText(QString(line->GetInputText()), read)); // the prompt takes it back
    }
}

TEST_CASE_FIXTURE(WinFixture, "a click on an autocomplete entry runs it" * kKrRunnerOnly)
{
    QTemporaryDir folder;
    QFile file(folder.path() + QStringLiteral("/alias.xml"));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write("<aliases><record alias='qzone'/><record alias='qztwo'/></aliases>");
    // Closed before the load, so that the whole text is on the disk when the list reads it.
    file.close();
    CKrCommandNameList::Instance().Reset();
    CKrCommandNameList::Instance().Load(folder.path());

    CKrCommandWindow window;
    window.resize(600, 200);
    window.SetDocument(document.get());
    window.PutString(CKrString(""), document.get());
    window.show();
    REQUIRE(QTest::qWaitForWindowExposed(&window));
    CKrCommandLine* line = window.GetCommandLine();
    line->setFocus();
    dynKey(line, Qt::Key_Q, QStringLiteral("q"));
    dynKey(line, Qt::Key_Z, QStringLiteral("z"));
    CKrAutocompleteContainer* container = CKrAutocompleteHandler::instance()->getContainer();
    REQUIRE(container);
    REQUIRE(container->isListVisible());
    QListView* list = container->GetListView();
    // The list's window has to be on the screen first, because the click travels through the
    // window system.
    REQUIRE(QTest::qWaitForWindowExposed(list->window()));
    // Row 1 is the second entry. The entries are sorted, so QZONE is in row 0 and QZTWO follows.
    const QModelIndex second = list->model()->index(1, 0);
    REQUIRE(second.data().toString() == QStringLiteral("QZTWO"));
    const int posts = services.posts.size();
    // An item view gets its mouse events on the viewport, and visualRect is in viewport
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(second).center());
    CHECK_FALSE(container->isListVisible());
    REQUIRE(services.posts.size() > posts);
    // The line feed shows that the click submits the name and does not merely put it on the line.
    CHECK(services.posts.last().text == QStringLiteral("QZTWO\n"));
    window.hide();
    CKrCommandNameList::Instance().Reset();
}

TEST_CASE_FIXTURE(DynFixture, "tooltips of documents the current manager does not know stay registered; a new "
                              "document at a known address gets a fresh one")
{
    // A document of another manager, whose input point manager holds its tooltip.
    struct Points : CKrInputPointManagerStub
    {
        // Only records who is registered; the tooltips are not owned by this list.
        void AddTracker(CKrTracker* tracker, bool) override { held.append(tracker); }
        void RemoveTracker(CKrTracker* tracker) override { held.removeAll(tracker); }
        QList<CKrTracker*> held;
    } points;
    WinDocument other;
    // Set before CreateFor, since that call registers the tooltip with the document's input point
    // manager.
    other.points = &points;
    CKrDynamicInputTracker* first = CKrDynamicInputTracker::CreateFor(&other);
    REQUIRE(first);
    CHECK(points.held == QList<CKrTracker*>({first}));
    // The existing tooltip is returned and not registered a second time, as the single entry
    // checked further down confirms.
    CHECK(CKrDynamicInputTracker::CreateFor(&other) == first); // one per document

    // The reactor's end: the open document's tooltip goes, the other stays
    // where its input point manager can still reach it.
    CKrDynamicInputTracker::DestroyAll();
    // From here on the fixture's tracker pointer is stale and must not be used. Its destructor
    // asks by document, for which nothing is registered any more.
    CHECK(CKrDynamicInputTracker::GetTracker(document.get()) == nullptr);
    CHECK(CKrDynamicInputTracker::GetTracker(&other) == first);
    CHECK(points.held == QList<CKrTracker*>({first}));

    // Created anew at that address (the old document went without its
    // events): a fresh tooltip, registered.
    points.held.clear();
    // With true as the second argument the call does not hand back the tooltip already known for
    // this address, as the plain call above did.
    CKrDynamicInputTracker* fresh = CKrDynamicInputTracker::CreateFor(&other, true);
    REQUIRE(fresh);
    CHECK(CKrDynamicInputTracker::GetTracker(&other) == fresh);
    CHECK(points.held == QList<CKrTracker*>({fresh}));
    // Must come before the two locals go, because it takes the tooltip out of the registry and out
    // of the input point manager.
    CKrDynamicInputTracker::DestroyFor(&other);
    CHECK(points.held.isEmpty());
    CHECK(CKrDynamicInputTracker::GetTracker(&other) == nullptr);
}
