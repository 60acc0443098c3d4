/*
 * Drives an editor reactor through its callbacks and checks what it does to documents, status bar
 * toggles, posted events, translations and drawing files. A test subclass replaces the reactor's
 * links to the program with fakes that write down each call as text, so most cases call a callback
 * and compare the log. Some cases put the reactor on a private editor instead and change a
 * variable through the host or the database, so that the change reaches it by notification. Three
 * cases swap the global system services for stubs and put the previous ones back at the end. Logs
 * pile up until they are cleared or taken, so the order of calls within a case matters.
 */
#include "KrCustomEvent.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrReactorDocuments.h"
#include "KrEditorReactorImpl.h"
#include "KrExtensionsImpl.h"
#include "KrFileData.h"
#include "KrHostAppServicesImpl.h"
#include "KrMainFrameStub.h"
#include "KrPropertiesWindow.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrReactorTestSupport.h"
#include "KrServices.h"
#include "KrUtils.h"
#include "OdDbSymbolTables.h"
#include "OdDxfGroups.h"
#include "OdStreamBuf.h"
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <doctest/doctest.h>

namespace {
// The custom events the reactor posts, by receiver.
struct PostedEvents
{
    // Anything not addressed to the application object lands in the frame list, whatever its
    // receiver is.
    QList<QPair<int, CKrDocument*>> application, frame;
    // Empties the application list as it returns it, so a check sees just the events since the
    // previous take. The frame list is left alone and keeps growing for the whole case.
    QList<QPair<int, CKrDocument*>> take() { return std::exchange(application, {}); }
};

// A main window with the status bar's toggles, counting toggle signals.
struct StatusWindow : QMainWindow
{
    // Has to stay 0: the reactor must set the toggles without their toggled signal going out,
    // since a signal would look like a click by the user.
    int signalsSeen = 0;
    StatusWindow()
    {
        for (const char* name : {"ESNAP", "ORTHO", "POLAR", "ETRACK", "QINPUT"}) {
            auto* button = new QToolButton;
            // The object name is the key by which checked() finds the button again.
            button->setObjectName(QLatin1String(name));
            button->setCheckable(true);
            QObject::connect(button, &QToolButton::toggled, [this] { ++signalsSeen; });
            statusBar()->addWidget(button);
        }
    }
    // The lookup result is used without a null test, so the name must be one of the five given in
    // the constructor.
    bool checked(const char* name) const { return findChild<QToolButton*>(QLatin1String(name))->isChecked(); }
};

// Replaces each link from the reactor to the program by a public field or a log that a case can
// set and read. The logic under test stays in the base class; nothing here decides anything beyond
// sorting events by receiver.
class TestEditorReactor : public CKrEditorReactorImpl
{
public:
    FakeReactorDocuments documents;
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    // Stays null unless a case sets it, and LANGUAGE handling takes a different path depending on
    // that.
    QMainWindow* window = nullptr;
    PostedEvents events;
    QObject applicationObject;
    bool scriptRunning = false;
    QStringList notified;
    // Language ids in the order in which their translations were asked for; an empty list means no
    // reload took place.
    QList<int> reloaded;
    int menuFileCleared = 0;
    // Compared with the extension of a saved file to tell a temporary save: "/d/x.wv$" matches it,
    // "/d/x.dwg" does not.
    CKrString tempExtension = CKrString("wv$");

protected:
    CKrReactorDocuments& Documents() override { return documents; }
    CKrHostAppServicesImpl* Host() override { return &host; }
    QMainWindow* MainWindow() override { return window; }
    QObject* EventTarget() override { return &applicationObject; }
    void PostEvent(QObject* receiver, QEvent* event) override
    {
        auto* custom = dynamic_cast<CKrCustomEvent*>(event);
        // Another kind of event ends the case here, before the null pointer is used below.
        REQUIRE(custom);
        (receiver == &applicationObject ? events.application : events.frame)
            << qMakePair(int(event->type()), custom->GetDocument());
        // Posting hands the event over to the receiver's queue. No queue exists here, so the
        // override has to free it, after type and document have been copied out.
        delete event;
    }
    bool IsScriptRunning() override { return scriptRunning; }
    void NotifyApplications(int code, const CKrString& text) override
    {
        // Gives entries such as "15 a.dwg". An empty text leaves the blank at the end, as in "16
        // ".
        notified << QStringLiteral("%1 %2").arg(code).arg(text);
    }
    void ReloadTranslationsFor(int languageId) override { reloaded << languageId; }
    CKrString TemporaryFileExtension() override { return tempExtension; }
    void ClearMenuFileLocation() override
    {
        ++menuFileCleared;
        order << QStringLiteral("menu file cleared");
    }
    void SaveCustomization() override { order << QStringLiteral("customization saved"); }

public:
    // One log shared by ClearMenuFileLocation and SaveCustomization, because two separate counters
    // could not show which came first.
    QStringList order;
};

// A reactor listening on a private editor, as the services add it.
struct ReactorOnEditor
{
    // Declared before the reactor so that the editor outlives it. The destructor body runs before
    // either member goes, so the reactor is taken off while both still exist.
    PrivateEditorScope scope;
    OdStaticRxObject<TestEditorReactor> reactor;
    ReactorOnEditor() { scope.editor->addReactor(&reactor); }
    ~ReactorOnEditor() { scope.editor->removeReactor(&reactor); }
};
} // namespace

// Here the reactor finds its document as the active one, since the calls pass no context. The name
// it records is read back from that document's database.
TEST_CASE("a starting command is recorded under its name unless it is transparent or takes no undo mark")
{
    OdStaticRxObject<TestEditorReactor> reactor;
    FakeReactorDocument doc;
    reactor.documents.active = &doc;
    doc.tokens = 1;
    FakeCommand line("LINE", 0, "LINIE");
    FakeCommand setvar("SETVAR", 0);

    struct Case
    {
        const char* token;
        bool setVar;
        const char* recorded;
    };
    // For a variable typed as a command the token is cleaned up: "'_.OSMODE " loses the
    // apostrophe, the underscore, the point and the blank at its end. In "'._OSMODE" no underscore
    // follows the apostrophe, so that step removes nothing, the point goes next and the underscore
    // behind it stays. The last row ignores the token's text and takes the name from the command
    // object.
    const Case cases[] = {
        {"'_.OSMODE ", true, "OSMODE"},
        {"_OSMODE\n", true, "OSMODE"},
        {"'._OSMODE", true, "_OSMODE"}, // apostrophes, underscores, then points
        {"LINE", false, "LINIE"},      // the command's local name
    };
    for (const Case& c : cases) {
        INFO(c.token);
        // A fresh token for each row, so that no field set for the previous row carries over.
        doc.top = {};
        doc.top.present = true;
        doc.top.isSetVarCommand = c.setVar;
        doc.top.text = CKrString(c.token);
        reactor.commandWillStart(c.setVar ? &setvar : &line, nullptr);
        CHECK(QString(doc.database->GetCommandName()) == QLatin1String(c.recorded));
    }

    // A marker value: if either of the next two calls recorded a name, BEFORE would be gone. One
    // check after both therefore covers the flag and the transparent state.
    doc.database->SetCommandName(OdString("BEFORE"));
    FakeCommand noUndo("NOUNDO", 0x1000000);
    reactor.commandWillStart(&noUndo, nullptr);
    // The same LINE command was recorded as LINIE above, so the transparent state alone makes the
    // difference.
    doc.transparent = true;
    reactor.commandWillStart(&line, nullptr);
    CHECK(QString(doc.database->GetCommandName()) == QLatin1String("BEFORE"));
}

TEST_CASE("a starting command releases the pick-first selection only at the top level and without the pick-set flag")
{
    OdStaticRxObject<TestEditorReactor> reactor;
    FakeReactorDocument doc;
    FakeCommandContext ctx;
    // Ties the context to the document while no active document is set, so the reactor has to look
    // the document up by the context it is given.
    reactor.documents.contexts << std::make_pair(static_cast<OdEdCommandContext*>(&ctx), &doc);

    struct Case
    {
        const char* name;
        int tokens;
        bool lisp;
        OdInt32 flags;
        bool refersToCommand;
        bool cleared;
    };
    // Two tokens mean a nested command and keep the selection, unless LISP is running, where the
    // same count still releases it. Either of the flags 0x2 and 0x4000000 is enough to keep it,
    // and so is a token that refers to no command.
    const Case cases[] = {
        {"top level", 1, false, 0, true, true},
        {"inside another command", 2, false, 0, true, false},
        {"inside LISP", 2, true, 0, true, true},
        {"uses the pick-first set", 1, false, 0x2, true, false},
        {"keeps the pick-first set", 1, false, 0x4000000, true, false},
        {"no command behind the token", 1, false, 0, false, false},
    };
    for (const Case& c : cases) {
        INFO(c.name);
        // Without this the "clear" of the first row would still be in the log and the rows
        // expecting false would fail.
        doc.calls.clear();
        doc.tokens = c.tokens;
        doc.lisp = c.lisp;
        doc.top = {};
        doc.top.present = true;
        doc.top.refersToCommand = c.refersToCommand;
        FakeCommand cmd("CMD", c.flags);
        reactor.commandWillStart(&cmd, &ctx); // the context's document, not an active one
        CHECK(doc.calls.contains(QStringLiteral("clear")) == c.cleared);
    }
}

// The update count of a real properties window is the measure here. It must rise by one per reason
// to read again and stand still for the steps in between, which serve as counterchecks.
TEST_CASE("the properties window reads the selection again after a released pick-first set and a PICKADD change" *
          KrRunnerOnly("it replaces the system services, which the running program's own window uses"))
{
    // The reactor reaches the window by way of the system services, their main frame and the
    // frame's properties window, so both stubs are needed to lead it to the local one.
    struct Frame : CKrMainFrameStub
    {
        CKrPropertiesWindow* properties = nullptr;
        QWidget* GetPropertiesWindow() const override { return properties; }
    } frame;
    struct Services : CKrSystemServicesStub
    {
        CKrMainFrame* frame = nullptr;
        CKrMainFrame* GetMainFrame() const override { return frame; }
    } services;
    CKrPropertiesWindow properties;
    frame.properties = &properties;
    services.frame = &frame;
    // The services are a global pointer, and the stub lives on this case's stack, so the previous
    // ones must be back before the case returns. CHECK rather than REQUIRE is used in between, as
    // a failed REQUIRE would leave the case before that.
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);

    OdStaticRxObject<TestEditorReactor> reactor;
    FakeReactorDocument doc;
    FakeCommandContext ctx;
    reactor.documents.contexts << std::make_pair(static_cast<OdEdCommandContext*>(&ctx), &doc);
    doc.tokens = 1;
    doc.top = {};
    doc.top.present = true;
    doc.top.refersToCommand = true;
    doc.hasSelection = true;
    // Flag 0x2 keeps the pick-first set, so although a selection exists there is nothing new to
    // read and the count stays at 0.
    FakeCommand keeps("KEEPS", 0x2);
    reactor.commandWillStart(&keeps, &ctx);
    CHECK(properties.GetUpdateCount() == 0);
    FakeCommand releases("RELEASES", 0);
    doc.selectionEmpty = true; // an empty set: released, nothing to read again
    reactor.commandWillStart(&releases, &ctx);
    CHECK(doc.calls.contains(QStringLiteral("clear")));
    CHECK(properties.GetUpdateCount() == 0);
    // The same command once more, now with objects in the set, so the release changes what the
    // window shows and the count goes from 0 to 1.
    doc.selectionEmpty = false;
    reactor.commandWillStart(&releases, &ctx);
    CHECK(properties.GetUpdateCount() == 1);
    reactor.sysVarChanged(nullptr, OdString("PICKADD"));
    CHECK(properties.GetUpdateCount() == 2);
    // A variable with a similar name must not count; the window answers to PICKADD here, not to
    // the common beginning.
    reactor.sysVarChanged(nullptr, OdString("PICKBOX"));
    CHECK(properties.GetUpdateCount() == 2);
    SetKrSystemServices(previous);
}

// The document logs "update 1" and "update 2" for the two display updates, and the events are
// taken from the application list. An ended command posts 1292, a cancelled one 1295.
TEST_CASE("after a command the display is updated and the post-command event goes out unless LISP or a script runs")
{
    OdStaticRxObject<TestEditorReactor> reactor;
    FakeReactorDocument doc;
    reactor.documents.active = &doc;
    FakeCommand line("LINE", 0);
    FakeCommand mainSelect("_MAINSELECT", 0);

    reactor.commandEnded(&line, nullptr);
    CHECK(doc.calls.isEmpty()); // no display device: nothing
    CHECK(reactor.events.take().isEmpty());

    // The display device is the one thing changed since the call above, so the updates and the
    // event depend on it.
    doc.device = true;
    reactor.commandEnded(&line, nullptr);
    CHECK(doc.calls == QStringList({"update 1", "update 2"}));
    CHECK(reactor.events.take() == QList<QPair<int, CKrDocument*>>({{1292, &doc}}));

    doc.calls.clear();
    // The selection command skips the first update but still gets the second one and its event.
    reactor.commandEnded(&mainSelect, nullptr);
    CHECK(doc.calls == QStringList({"update 2"}));
    CHECK(reactor.events.take().size() == 1);

    doc.calls.clear();
    // Three calls follow before the events are looked at: one under a script, then an end and a
    // cancel under LISP. The list gathers them all, so a single empty check covers the three.
    reactor.scriptRunning = true;
    reactor.commandEnded(&line, nullptr);
    reactor.scriptRunning = false;
    doc.lisp = true;
    reactor.commandEnded(&line, nullptr);
    reactor.commandCancelled(&line, nullptr);
    CHECK(reactor.events.take().isEmpty());
    doc.lisp = false;
    // With LISP off again the same cancel does post, which shows that the silence before came from
    // the LISP state.
    reactor.commandCancelled(&line, nullptr);
    CHECK(reactor.events.take() == QList<QPair<int, CKrDocument*>>({{1295, &doc}}));

    doc.calls.clear();
    // The start logs "modeless 1" and the end "modeless 0" before the two updates. The pair posts
    // one event in total, not one each.
    reactor.modelessOperationWillStart(OdString("palette"));
    reactor.modelessOperationEnded(OdString("palette"));
    CHECK(doc.calls == QStringList({"modeless 1", "modeless 0", "update 1", "update 2"}));
    CHECK(reactor.events.take().size() == 1);
}

TEST_CASE("a failed command is told on the command line, for no document" *
          KrRunnerOnly("it replaces the system services, which the running program's own window uses"))
{
    // Keeps the document argument with the text, because the message has to come with a null
    // document even though the context leads to a real one.
    struct Services : CKrSystemServicesStub
    {
        QList<QPair<QString, CKrDocument*>> messages;
        void WriteMessage(const CKrString& text, CKrDocument* document) override
        {
            messages << qMakePair(QString(text), document);
        }
    } services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);

    OdStaticRxObject<TestEditorReactor> reactor;
    FakeReactorDocument doc;
    FakeCommandContext ctx;
    reactor.documents.contexts << std::make_pair(static_cast<OdEdCommandContext*>(&ctx), &doc);
    FakeCommand line("LINE", 0);
    reactor.commandFailed(&line, &ctx);
    // Put back before the checks, so that nothing below runs with the stub in place.
    SetKrSystemServices(previous);

    const CKrString expected = CKrUtils::getBaseString(3);
    // Without this an empty base string would match an empty message and the comparison below
    // would prove nothing.
    CHECK_FALSE(expected.isEmpty());
    CHECK(services.messages == QList<QPair<QString, CKrDocument*>>({{QString(expected), nullptr}}));
}

TEST_CASE("LISP evaluations reset the document's C API flag")
{
    OdStaticRxObject<TestEditorReactor> reactor;
    FakeReactorDocument doc;
    reactor.documents.active = &doc;
    for (int event = 0; event < 3; ++event) {
        // Each round starts a record anew, so that every one of the three callbacks has a set flag
        // to reset and none profits from the round before.
        doc.wrapper.StartUndoRecord();
        REQUIRE(doc.wrapper.IsUndoRecordStarted());
        if (event == 0)
            reactor.lispWillStart(nullptr, OdString("(+ 1 2)"));
        else if (event == 1)
            reactor.lispEnded(nullptr);
        else
            reactor.lispCancelled(nullptr);
        CHECK_FALSE(doc.wrapper.IsUndoRecordStarted());
    }
}

// The listener hears changes of the target, not of the depth: with outer and inner nested it is
// called once with outer and once with null. The depth goes 1, 2, then 1 after the abort and 0
// after the end.
TEST_CASE("nested attaches keep the outermost target and saves notify the C applications")
{
    OdStaticRxObject<TestEditorReactor> reactor;
    QList<OdDbDatabase*> targets;
    reactor.SetAttachTargetListener([&](OdDbDatabase* target) { targets << target; });
    FakeReactorDocument doc;
    reactor.documents.active = &doc;
    CKrDatabaseImplPtr outer = CKrDatabaseImpl::createObject(), inner = CKrDatabaseImpl::createObject();

    reactor.beginAttach(outer.get(), OdString("a.dwg"), nullptr);
    reactor.beginAttach(inner.get(), OdString("b.dwg"), nullptr);
    CHECK(reactor.GetAttachTarget() == outer.get());
    // Closes the inner attach, so the target has to remain the outer database until the matching
    // end.
    reactor.abortAttach(nullptr);
    CHECK(reactor.GetAttachTarget() == outer.get());
    reactor.endAttach(outer.get());
    CHECK(reactor.GetAttachTarget() == nullptr);
    reactor.endAttach(outer.get()); // unmatched: stays at rest
    CHECK(reactor.GetAttachDepth() == 0);
    CHECK(targets == QList<OdDbDatabase*>({outer.get(), nullptr}));

    // No title change is expected until a save is complete, is not temporary and belongs to the
    // active drawing; the next two calls each miss one of these conditions.
    reactor.beginSave(doc.GetDatabase().get(), OdString("/d/x.dwg"));
    reactor.saveComplete(doc.GetDatabase().get(), OdString("/d/x.wv$"));   // a temporary save
    reactor.saveComplete(outer.get(), OdString("/d/other.dwg"));     // not the active drawing
    CHECK(doc.calls.isEmpty());
    reactor.saveComplete(doc.GetDatabase().get(), OdString("/d/x.dwg"));
    // The entry holds the title text followed by the read-only mark, here 0.
    CHECK(doc.calls == QStringList({"title /d/x.dwg 0"}));
    // A drawing with a display name of its own shows that name, and the
    // read-only mark of its file data.
    REQUIRE(doc.database->GetFileData());
    doc.database->GetFileData()->SetDisplayName(CKrString("Shown plan"));
    doc.database->GetFileData()->SetReadOnly(true);
    reactor.saveComplete(doc.GetDatabase().get(), OdString("/d/y.dwg"));
    CHECK(doc.calls == QStringList({"title /d/x.dwg 0", "title Shown plan 1"}));
    // The notifications are wider than the title updates: code 5 goes out for the temporary save
    // and for the other drawing too. Three calls closed an attach above but there are two entries
    // with 16, so one of those calls notifies nobody.
    CHECK(reactor.notified == QStringList({"15 a.dwg", "15 b.dwg", "16 ", "16 ", "4 /d/x.dwg", "5 /d/x.wv$",
                                           "5 /d/other.dwg", "5 /d/x.dwg", "5 /d/y.dwg"}));
}

// Doctest runs the case anew for each subcase, so the window, the reactor and both documents start
// fresh every time. The check at the end therefore applies to each of the three.
TEST_CASE("snap variables keep the status bar toggles, the input points and ORTHOMODE in step")
{
    ReactorOnEditor on;
    TestEditorReactor& reactor = on.reactor;
    StatusWindow window;
    reactor.window = &window;
    FakeReactorDocument first, second;
    reactor.documents.active = &first;
    // ORTHOMODE is kept per drawing, so the reactor needs the whole list to turn it off in the
    // second drawing, which is not active.
    reactor.documents.all = {&first, &second};
    CKrHostAppServicesImpl& host = reactor.host;

    SUBCASE("OSMODE")
    {
        struct Case
        {
            int osmode;
            bool esnap;
        };
        // The bit 0x4000 switches snapping off while the modes stay stored: 7 | 0x4000 is 16391,
        // the toggle goes off, yet the input points still receive the full value, "osmode 16391".
        for (const Case& c : {Case{7, true}, Case{0, false}, Case{7 | 0x4000, false}}) {
            first.calls.clear();
            host.setOSMODE(OdInt16(c.osmode));
            CHECK(window.checked("ESNAP") == c.esnap);
            CHECK(first.calls == QStringList({QStringLiteral("osmode %1").arg(c.osmode)}));
        }
    }
    SUBCASE("polar tracking turns ORTHOMODE off everywhere, ORTHOMODE turns polar tracking off")
    {
        // Each of these two calls already posts one 1257 to the main frame, which are the first
        // two entries in the list checked at the end.
        setORTHOMODE(first.database.get(), true);
        setORTHOMODE(second.database.get(), true);
        CHECK(window.checked("ORTHO"));
        first.calls.clear();
        // Bit 0x8 is polar tracking and 0x10 object snap tracking, 0x18 together. Polar tracking
        // and ORTHOMODE exclude each other, so setting the first clears the second in both
        // drawings.
        host.setDYNASNAP(OdInt16(0x8 | 0x10));
        CHECK_FALSE(getORTHOMODE(first.database.get()));
        CHECK_FALSE(getORTHOMODE(second.database.get()));
        CHECK(window.checked("POLAR"));
        CHECK(window.checked("ETRACK"));
        CHECK_FALSE(window.checked("ORTHO"));
        CHECK(first.calls.contains(QStringLiteral("otrack 1")));
        CHECK(first.calls.last() == QStringLiteral("ortho 0"));

        // The exclusion the other way round: the polar bit is taken out of 0x18 and 0x10 is left,
        // so object snap tracking survives. This one change adds the fifth event, after the two
        // from switching ORTHOMODE off.
        setORTHOMODE(second.database.get(), true);
        CHECK(host.getDYNASNAP() == 0x10);
        CHECK(window.checked("ORTHO"));
        CHECK_FALSE(window.checked("POLAR"));
        // The main frame hears which drawings changed.
        CHECK(reactor.events.frame == QList<QPair<int, CKrDocument*>>({{1257, &first},
                                                                       {1257, &second},
                                                                       {1257, &first},
                                                                       {1257, &second},
                                                                       {1257, &second}}));
    }
    SUBCASE("dynamic input")
    {
        host.setDYNMODE(OdInt16(2));
        CHECK(window.checked("QINPUT"));
        // A negative value keeps the chosen mode but means off, so the toggle follows the sign and
        // not merely whether the value is nonzero.
        host.setDYNMODE(OdInt16(-2));
        CHECK_FALSE(window.checked("QINPUT"));
    }
    // Runs after whichever subcase was entered; the toggles have changed by now, but none of them
    // may have signalled it.
    CHECK(window.signalsSeen == 0);
}

TEST_CASE("ORTHOMODE of a foreign database raises the class mismatch; display variables redraw")
{
    OdStaticRxObject<TestEditorReactor> reactor;
    // A database of the library's base class rather than the program's own, which is what the
    // ORTHOMODE handling cannot accept.
    OdDbDatabasePtr plain = OdDbDatabasePtr::checked(OdDbDatabase::pseudoConstructor().get());
    REQUIRE(plain);
    CHECK_THROWS_AS(reactor.sysVarChanged(plain.get(), OdString("ORTHOMODE")), OdError);

    FakeReactorDocument doc;
    reactor.documents.active = &doc;
    // Neither a device nor a graphics model is set yet, so the variable has nothing to redraw and
    // the log stays empty.
    reactor.sysVarChanged(nullptr, OdString("FIELDDISPLAY"));
    CHECK(doc.calls.isEmpty());
    doc.device = doc.graphicsModel = true;
    reactor.sysVarChanged(nullptr, OdString("FIELDDISPLAY"));
    reactor.sysVarChanged(nullptr, OdString("XFADECTL"));
    reactor.sysVarChanged(nullptr, OdString("xfadectl")); // names compare with their case
    // The lower-case name adds nothing, so three calls leave three entries: FIELDDISPLAY accounts
    // for the first two and XFADECTL for the last.
    CHECK(doc.calls == QStringList({"field display", "redraw", "redraw"}));
}

TEST_CASE("LANGUAGE reloads the translations before the main window; after it the customization is saved and the "
          "menu file follows")
{
    ReactorOnEditor on;
    TestEditorReactor& reactor = on.reactor;
    // No main window is set yet, as during startup: the translations are reloaded and neither the
    // customization nor the menu file is touched.
    reactor.host.setLANGUAGE(2);
    CHECK(reactor.reloaded == QList<int>({2}));
    CHECK(reactor.menuFileCleared == 0);
    QMainWindow window;
    reactor.window = &window;
    // With a window present the roles are reversed: the reload list still holds just the 2 from
    // before, and the menu file location is cleared once.
    reactor.host.setLANGUAGE(3);
    CHECK(reactor.reloaded == QList<int>({2}));
    CHECK(reactor.menuFileCleared == 1);
    // The customization is saved before the menu file follows the language.
    CHECK(reactor.order == QStringList({"customization saved", "menu file cleared"}));
}

// Works on a temporary program folder, so the result depends on the files written here.
// LoadTranslators also changes the default locale, which is why that is saved and restored.
TEST_CASE("the translators of a language come from its messages folder, eleven in their order")
{
    const QStringList names = {"kernel", "commands", "gui", "properties", "qt", "extcommands",
                               "thirdparty", "appUi", "application", "toolbox", "mechanical"};
    QTemporaryDir program;
    const QLocale oldLocale;
    CKrLanguageManager& languages = CKrUtils::GetLanguageManager();
    const CKrLanguageInfo* german = languages.GetInfoByLangId(2);
    REQUIRE(german);
    // The language manager supplies a full path, of which the last part is used to build the same
    // folder below the temporary one.
    const QString languageFolder = QFileInfo(german->GetTranslatorDir()).fileName();

    // Nothing to read: nothing loaded, nothing replaced.
    QString folder;
    CHECK(LoadTranslators(2, program.path(), &folder).isEmpty());
    CHECK(folder.isEmpty());

    // A file that loads and one that does not.
    QDir(program.path()).mkpath(QStringLiteral("messages/") + languageFolder);
    QFile empty(program.filePath(QStringLiteral("messages/%1/gui.qm").arg(languageFolder)));
    REQUIRE(empty.open(QIODevice::WriteOnly));
    empty.write(QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd"));
    empty.close();
    // Stands for a file that exists but cannot be loaded; its translator must still be in the
    // result so that the positions do not shift.
    QFile broken(program.filePath(QStringLiteral("messages/%1/qt.qm").arg(languageFolder)));
    REQUIRE(broken.open(QIODevice::WriteOnly));
    broken.write("not a translation");
    broken.close();

    OdArray<QTranslator*> translators = LoadTranslators(2, program.path(), &folder);
    CHECK(folder == QDir::toNativeSeparators(program.filePath(QStringLiteral("messages/") + languageFolder)));
    // Eleven come back although two files exist, so a translator's index can be relied on to tell
    // which name it belongs to.
    REQUIRE(translators.size() == 11);
    for (int i = 0; i < 11; ++i) {
        INFO(names.at(i).toStdString());
        const bool loaded = names.at(i) == QLatin1String("gui");
        // A translator has a file path once it has loaded a file, so the path should end in the
        // expected name for "gui" and for none of the others.
        CHECK(translators[size_t(i)]->filePath().endsWith(names.at(i) + QStringLiteral(".qm")) == loaded);
        // The returned translators belong to the caller, which has to delete them.
        delete translators[size_t(i)];
    }
    CHECK(QLocale().language() == QLocale::German);

    // Without the language's folder, "messages" itself.
    QDir(program.filePath(QStringLiteral("messages/") + languageFolder)).removeRecursively();
    // The folder "messages" is still there but holds no files, so this checks the choice of folder
    // and the count, not the loading.
    translators = LoadTranslators(2, program.path(), &folder);
    CHECK(folder == QDir::toNativeSeparators(program.filePath(QStringLiteral("messages"))));
    CHECK(translators.size() == 11);
    for (QTranslator* t : translators)
        delete t;
    // The default locale is shared by the whole process, and German would otherwise stay set for
    // the cases that follow.
    QLocale::setDefault(oldLocale);
}

namespace {
// The program's database class, registered for a case unless it is.
struct DatabaseClasses
{
    // Decided once, before the constructor body registers anything. The destructor relies on the
    // same answer, so classes that were registered by someone else are never taken away.
    const bool own = odrxFindClass(OdString("CKrDatabaseImpl")) == nullptr;
    DatabaseClasses()
    {
        if (own)
            KrRegisterDatabaseClasses();
    }
    ~DatabaseClasses()
    {
        if (own)
            KrUnregisterDatabaseClasses();
    }
};
} // namespace

TEST_CASE("a drawing read from a file: the drawing variables of its MEASUREMENT, its name for the kit, its paper limits")
{
    // Declared first so that it is destroyed last, after the reactor and its host are gone.
    const DatabaseClasses classes;
    ReactorOnEditor on;
    CKrHostAppServicesImpl& host = on.reactor.host;
    QTemporaryDir dir;
    REQUIRE(dir.isValid());

    // A drawing file of each measurement, its sheet an A4 paper turned to
    // landscape with margins of 10 and 5 mm.
    const auto writeDrawing = [&](OdInt16 measurement, const QString& path) {
        OdDbDatabasePtr made = host.createDatabase(true, OdDb::MeasurementValue(measurement));
        // The new database is passed through memory and read back into the program's class, which
        // gives a drawing whose paper space layout can be edited before it goes to disk.
        OdStreamBufPtr buffer = OdFlatMemStream::createNew(QByteArray());
        made->writeFile(buffer.get(), OdDb::kDxf, OdDb::kDHL_CURRENT);
        // Writing leaves the position at the end, so reading has to start over from the beginning.
        buffer->seek(0, OdDb::kSeekFromStart);
        CKrDatabaseImplPtr drawing = CKrDatabaseImpl::createObject();
        drawing->readFile(buffer.get());
        OdDbObjectPtr block = drawing->getPaperSpaceId().openObject();
        REQUIRE(block);
        OdDbObjectPtr layout = OdDbBlockTableRecord::cast(block.get())->getLayoutId().openObject(OdDb::kForWrite);
        REQUIRE(layout);
        // The page settings are changed as the raw DXF groups kept with the layout, not through
        // setters, so they end up in the file as plain group codes.
        OdDbDxfKept& kept = layout->dxfKeptForWrite();
        for (const auto& [code, text] : {std::pair<int, const char*>{40, "10.0"}, {41, "5.0"}, {42, "10.0"},
                                         {43, "5.0"}, {44, "210.0"}, {45, "297.0"}, {72, "1"}, {73, "1"}}) {
            const int at = kept.residue.find(code);
            if (at >= 0) {
                kept.residue.replace(at, text);
            } else {
                // An appended group needs an anchor of its own to say where it is written, here at
                // the end. A replaced one keeps its place, so no anchor is added above.
                kept.residue.append(code, text);
                kept.anchors.push_back({OdDbDxfKept::kAtEnd, 0});
            }
        }
        // The layout was opened for writing, so it and its block are let go before the drawing is
        // written out.
        layout.release();
        block.release();
        OdStreamBufPtr file = OdFileBuf::open(OdString(path), Oda::kFileWrite, Oda::kCreateAlways);
        drawing->writeFile(file.get(), OdDb::kDxf, OdDb::kDHL_CURRENT);
    };

    struct Row
    {
        OdInt16 measurement;
        double nudgeOffset, clExtension, dimRailFirstOffset;
    };
    // The values of a metric row and an imperial one; the nudge offset, for instance, is 2.5 for
    // measurement 1 and 0.1 for measurement 0.
    for (const Row& r : {Row{1, 2.5, 2.5, 10.0}, Row{0, 0.1, 0.25, 0.4}}) {
        CAPTURE(r.measurement);
        // A new drawing of that measurement has its values already.
        OdDbDatabasePtr made = host.createDatabase(true, OdDb::MeasurementValue(r.measurement));
        auto* fresh = dynamic_cast<CKrDatabaseImpl*>(made.get());
        REQUIRE(fresh);
        CHECK(fresh->getNUDGEOFFSET() == r.nudgeOffset);

        const QString path = dir.filePath(QStringLiteral("drawing%1.dxf").arg(r.measurement));
        writeDrawing(r.measurement, path);
        OdDbDatabasePtr read = host.readFile(OdString(path));
        auto* drawing = dynamic_cast<CKrDatabaseImpl*>(read.get());
        REQUIRE(drawing);
        CHECK(drawing->getNUDGEOFFSET() == r.nudgeOffset);
        CHECK(drawing->getCLEXTENSION() == r.clExtension);
        CHECK(drawing->getDIMRAILFIRSTOFFSET() == r.dimRailFirstOffset);
        CHECK(drawing->getPLIMMIN() == OdGePoint2d(0, 0));
        // The sheet of 210 by 297 is turned, so the limits run to 297 by 210. They start at 0,0
        // and keep the full size, so the margins of 10 and 5 do not enter into them.
        CHECK(drawing->getPLIMMAX() == OdGePoint2d(297, 210));

        // The file name, as the kit and its hooks ask for it.
        const QString elsewhere = dir.filePath(QStringLiteral("drawing.dxf"));
        REQUIRE(drawing->SetFileData(*CKrFileData::Create(CKrString(elsewhere))));
        // Asked through the base class, as library code that knows nothing of the program's class
        // would do.
        CHECK(static_cast<OdDbDatabase*>(drawing)->getFilename() == elsewhere);
        CKrDbCoreExtensionImpl core;
        OdString named;
        CHECK(core.GetDatabaseFileName(drawing, named));
        CHECK(named == elsewhere);
    }
}

// Uses the program's real reactor documents rather than the fakes, over stubs that lead from the
// services to the document manager, its document and the device.
TEST_CASE("the program's documents paint again after a command or a modeless operation: the first post-command "
          "update is the display device's update" *
          KrRunnerOnly("it replaces the system services, which the running program's own window uses"))
{
    struct Device : CKrDisplayDeviceBase
    {
        // Counts Update alone; the other operations do nothing, so a rebuild in place of an update
        // would leave the count at 0.
        int updates = 0;
        bool isViewportNumberAdded(OdInt16) const override { return false; }
        void Update() override { ++updates; }
        void Rebuild() override {}
        void Regenerate(const OdDbObjectId&) override {}
        void DropLayout(const OdDbObjectId&) override {}
        void SetCurrentLayout(const OdDbObjectId&) override {}
        OdDbObjectId GetCurrentLayout() const override { return OdDbObjectId(); }
        void RenderToImage(QImage&) override {}
        OdUInt32 GetBackgroundColor() const override { return 0; }
    } device;
    struct Document : CKrDocumentStub
    {
        CKrDisplayDeviceBase* device = nullptr;
        CKrDisplayDeviceBase* GetDevice() const override { return device; }
    };
    struct Services : CKrSystemServicesStub
    {
        CKrDocumentManagerStub documents;
        CKrDocumentManager& GetDocumentManager() override { return documents; }
    } services;
    auto document = std::make_shared<Document>();
    document->device = &device;
    services.documents.document = document;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    CKrReactorDocumentPtr active = GetKrReactorDocuments().GetActive();
    REQUIRE(active.get() != nullptr);
    REQUIRE(active->HasDevice());
    active->FirstPostCommandUpdate();
    CHECK(device.updates == 1);
    // Without a device nothing is painted, and nothing fails.
    document->device = nullptr;
    // Asks for the active document again, now that the stub returns no device; the count must stay
    // at 1.
    GetKrReactorDocuments().GetActive()->FirstPostCommandUpdate();
    CHECK(device.updates == 1);
    SetKrSystemServices(previous);
}

// The DXF text is written by hand so that the handles are known in advance and the modified object
// can be named exactly.
TEST_CASE("DGNFRAME marks the drawing's DGN underlays modified, so that their frames are drawn anew")
{
    const DatabaseClasses classes;
    OdStaticRxObject<TestEditorReactor> reactor;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("underlays.dxf"));
    {
        // A DGN and a PDF underlay, each named as a reactor by its definition.
        QFile file(path);
        // The enclosing block destroys the file object and thereby closes it, so the text is
        // completely on disk before the host reads it.
        REQUIRE(file.open(QIODevice::WriteOnly));
        // Codes and values alternate, each written on a line of its own. The DGN underlay 2A
        // points to its definition 2B by group 340, and 2B names 2A among its reactors; 2C and 2D
        // are the same pair for the PDF. From those reactors a definition leads back to its
        // underlays.
        const char* const groups[] = {
            "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1027", "0", "ENDSEC",
            "0", "SECTION", "2", "ENTITIES",
            "0", "DGNUNDERLAY", "5", "2A", "100", "AcDbEntity", "8", "0", "100", "AcDbUnderlayReference", "340", "2B",
            "0", "PDFUNDERLAY", "5", "2C", "100", "AcDbEntity", "8", "0", "100", "AcDbUnderlayReference", "340", "2D",
            "0", "ENDSEC",
            "0", "SECTION", "2", "OBJECTS",
            "0", "DICTIONARY", "5", "C", "330", "0", "100", "AcDbDictionary", "3", "ACAD_DGNDEFINITIONS", "350", "2E",
            "3", "ACAD_PDFDEFINITIONS", "350", "2F",
            "0", "DICTIONARY", "5", "2E", "330", "C", "100", "AcDbDictionary", "3", "plan-Default", "350", "2B",
            "0", "DICTIONARY", "5", "2F", "330", "C", "100", "AcDbDictionary", "3", "sheet-1", "350", "2D",
            "0", "DGNDEFINITION", "5", "2B", "102", "{ACAD_REACTORS", "330", "2E", "330", "2A", "102", "}", "330", "2E",
            "100", "AcDbUnderlayDefinition", "1", "plan.dgn", "2", "Default",
            "0", "PDFDEFINITION", "5", "2D", "102", "{ACAD_REACTORS", "330", "2F", "330", "2C", "102", "}", "330", "2F",
            "100", "AcDbUnderlayDefinition", "1", "sheet.pdf", "2", "1",
            "0", "ENDSEC", "0", "EOF"};
        for (const char* group : groups)
            file.write(QByteArray(group) + '\n');
    }
    OdDbDatabasePtr drawing = reactor.host.readFile(OdString(path));
    REQUIRE(drawing);
    struct Modified : OdDbDatabaseReactor
    {
        QStringList names;
        void objectModified(const OdDbDatabase*, const OdDbObject* object) override
        {
            // Handles identify the objects independently of load order and can be compared with
            // those in the text above.
            names << QString(object->objectId().getHandle().ascii());
        }
    };
    OdStaticRxObject<Modified> modified;
    // Added after the file has been read, so that changes made during loading are not in the list.
    drawing->addReactor(&modified);
    // The counterpart that must change nothing, though the drawing does hold a PDF underlay.
    reactor.sysVarChanged(drawing.get(), OdString("PDFFRAME"));
    CHECK(modified.names.isEmpty());
    reactor.sysVarChanged(drawing.get(), OdString("DGNFRAME"));
    // Just the DGN reference appears: neither its definition 2B nor the PDF underlay 2C may be
    // marked.
    CHECK(modified.names == QStringList{QStringLiteral("2A")});
    // The local reactor is destroyed before the drawing, which must not be left holding a pointer
    // to it.
    drawing->removeReactor(&modified);
}
