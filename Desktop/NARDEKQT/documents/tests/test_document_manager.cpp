// The document manager: numbers, the list, activation, closing, new
// drawings and the reactors' events.
#include "KrCommandsHistory.h"
#include "KrDocumentStub.h"
#include "KrDocumentsTestSupport.h"
#include "KrFileData.h"
#include "KrHostAppServices.h"
#include "KrInterfaces.h"
#include "KrProxyNotice.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIStub.h"
#include "OdDbDatabase.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {
// Every event of the manager as a line: the event and the document's number.
struct ManagerEventLog : CKrDocumentManagerReactor
{
    QStringList events;
    // A null document gives "-", which keeps it apart from a document without a number yet, whose
    // line ends in -1.
    static QString n(CKrDocument* d) { return d ? QString::number(d->GetDocumentId()) : QStringLiteral("-"); }
    void DocumentCreateStarted(CKrDocument* d) override { events << "createStarted " + n(d); }
    void DocumentCreated(CKrDocument* d) override { events << "created " + n(d); }
    void DocumentToBeDestroyed(CKrDocument* d) override { events << "toBeDestroyed " + n(d); }
    void DocumentDestroyed(CKrDocument* d, const CKrString&) override { events << "destroyed " + n(d); }
    void DatabaseAttached(CKrDocument* d) override { events << "attached " + n(d); }
    void DatabaseDetached(CKrDocument* d) override { events << "detached " + n(d); }
    void DocumentToBeActivated(CKrDocument* d) override { events << "toBeActivated " + n(d); }
    void DocumentToBeDeactivated(CKrDocument* d) override { events << "toBeDeactivated " + n(d); }
    void DocumentActivated(CKrDocument* d) override { events << "activated " + n(d); }
    void DocumentCreateCanceled(CKrDocument* d) override { events << "createCanceled " + n(d); }
    void DocumentBecameCurrent(CKrDocument* d) override { events << "becameCurrent " + n(d); }
    // The one event without a document; its line ends in 1 or 0 for the flag instead of a number.
    void DocumentActivationModified(bool on) override { events << QStringLiteral("activationModified %1").arg(on); }
};

struct StateUI : CKrUIStub
{
    // -1 until the manager first reports, then 0 for no active document and 1 for one, so a case
    // can tell "never told" from either state.
    int state = -1;
    void SetNoDocumentState(bool noDocument, bool) override { state = noDocument ? 0 : 1; }
    int GetNoDocumentState() const override { return state; }
};
} // namespace

TEST_CASE("document numbers: the smallest free number, 0 with none open" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    // Asking does not use the number up: the first document made below still gets 0.
    CHECK(w.manager->AllocateDocumentNumber() == 0);
    std::vector<CKrDocument*> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(w.newDocument());
    for (int i = 0; i < 4; ++i)
        CHECK(made[size_t(i)]->GetDocumentId() == i);
    // Leaves a gap below 3, so the next document must take 2 and not 4. The pointer made[2] is not
    // used after this.
    w.manager->CloseDocument(made[2]); // 0, 1 and 3 stay
    CHECK(w.newDocument()->GetDocumentId() == 2);
    CHECK(w.manager->GetDocumentById(3) == made[3]);
    w.manager->CloseAllDocuments();
    CHECK(w.manager->GetDocumentCount() == 0);
    CHECK(w.newDocument()->GetDocumentId() == 0);
}

TEST_CASE("closing: the next active document and the events, in order" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    struct Tabs : CKrDocumentTabs
    {
        // What the case wants proposed; the closing document passed in is ignored. Null means the
        // tab bar has no proposal.
        CKrDocument* proposal = nullptr;
        CKrDocument* GetNextDocumentAfterClose(CKrDocument*) override { return proposal; }
        bool SwitchToDocument(int) override { return true; }
    } tabs;
    w.manager->SetDocumentTabs(&tabs);
    // In the first row the tab bar proposes document 0, but with a tab state of 0 it is not asked,
    // and the last one left, 2, becomes active. The second row makes the same close with state 1
    // and gets 0. The third closes 2 without a proposal, so 1 is the last one left.
    const struct
    {
        const char* name;
        short fileTabState;
        int closed;   // index of the closed (active) document
        int proposed; // index the tab bar proposes, -1 none
        int next;     // index of the document that becomes active
    } cases[] = {
        {"no tab bar: the last remaining document", 0, 1, 0, 2},
        {"tab bar: its proposal", 1, 1, 0, 0},
        {"tab bar without a proposal: the last one", 1, 2, -1, 1},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        w.host->setFILETABSTATE(c.fileTabState);
        // A braced list is evaluated from left to right, so docs[0] is the oldest document, and
        // "last" in the rows means the highest index.
        CKrDocument* docs[3] = {w.newDocument(), w.newDocument(), w.newDocument()};
        w.manager->ActivateDocument(docs[c.closed]);
        tabs.proposal = c.proposed >= 0 ? docs[c.proposed] : nullptr;
        // Added only now, so that making and activating the three documents leaves no lines in it.
        ManagerEventLog log;
        w.manager->AddReactor(&log);
        // Taken before the close, since the document may not be asked for its number afterwards.
        const QString closed = QString::number(docs[c.closed]->GetDocumentId());
        const QString next = QString::number(docs[c.next]->GetDocumentId());
        w.manager->CloseDocument(docs[c.closed]);
        CHECK(w.manager->GetActiveDocument() == docs[c.next]);
        // The old document is gone altogether before the next one hears that it will be activated,
        // so at "destroyed" no successor has been announced yet.
        CHECK(log.events == QStringList({"toBeDeactivated " + closed, "toBeDestroyed " + closed, "detached " + closed,
                                         "destroyed " + closed, "toBeActivated " + next, "activated " + next,
                                         "becameCurrent " + next}));
        w.manager->RemoveReactor(&log);
        w.manager->CloseAllDocuments();
    }
    // tabs is destroyed before w, whose destructor still closes documents; the manager must not
    // keep a pointer to it.
    w.manager->SetDocumentTabs(nullptr);

    // A document that is not in the list: nothing happens.
    CKrDocument* only = w.newDocument();
    ManagerEventLog log;
    w.manager->AddReactor(&log);
    CKrDocumentStub stranger;
    w.manager->CloseDocument(&stranger);
    CHECK(log.events.isEmpty());
    // The only document: no active document afterwards, no activation events.
    w.manager->CloseDocument(only);
    CHECK(w.manager->GetActiveDocument() == nullptr);
    CHECK(log.events == QStringList({"toBeDeactivated 0", "toBeDestroyed 0", "detached 0", "destroyed 0"}));
    w.manager->RemoveReactor(&log);
}

TEST_CASE("a close asked for from inside the same close does nothing; the first one ends the document once" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    CKrDocument* other = w.newDocument();
    CKrDocument* closing = w.newDocument();
    REQUIRE(w.manager->GetActiveDocument() == closing);
    // A reactor of the close (as an automation client's event sink may)
    // asks for the same close again, and for the other document's.
    struct Again : ManagerEventLog
    {
        CKrDocumentManager* manager = nullptr;
        CKrDocument* target = nullptr;
        bool seenClosing = false;
        void DocumentToBeDeactivated(CKrDocument* d) override
        {
            ManagerEventLog::DocumentToBeDeactivated(d);
            // The document must already count as closing when the first event of its close is
            // sent; afterwards IsClosingDocument is false again.
            seenClosing = manager->IsClosingDocument(d);
            // Without the closing mark this nested call would send the same event again and
            // recurse without end.
            manager->CloseDocument(target);
        }
    } again;
    again.manager = w.manager.get();
    again.target = closing;
    const QString id = QString::number(closing->GetDocumentId());
    w.manager->AddReactor(&again);
    w.manager->CloseDocument(closing);
    w.manager->RemoveReactor(&again);
    CHECK(again.seenClosing);
    CHECK_FALSE(w.manager->IsOpenDocument(closing));
    CHECK_FALSE(w.manager->IsClosingDocument(closing));
    // The total over both calls: the nested one must not add a second "destroyed" line.
    CHECK(again.events.count(QStringLiteral("destroyed ") + id) == 1);
    CHECK(w.manager->GetActiveDocument() == other);
    CHECK(w.manager->GetDocumentCount() == 1);
}

TEST_CASE("a switch runs whole: an activation and a close asked for in the middle of it follow it, a new drawing is "
          "refused" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    CKrDocument* a = w.newDocument();
    CKrDocument* b = w.newDocument();
    CKrDocument* c = w.newDocument();
    REQUIRE(w.manager->GetActiveDocument() == c);
    // A reactor (an add-in's, or the automation faces whose sinks call
    // back) asks for more while b is being made active.
    struct Asker : ManagerEventLog
    {
        CKrDocumentManager* manager = nullptr;
        CKrDocument *b = nullptr, *a = nullptr, *c = nullptr;
        bool asked = false;
        // A marker that is never dereferenced. Only a call of NewDocument can replace it, so the
        // null checked later proves that the call was made and refused.
        CKrDocument* made = reinterpret_cast<CKrDocument*>(1);
        void DocumentActivated(CKrDocument* d) override
        {
            ManagerEventLog::DocumentActivated(d);
            // Activations reach this reactor again when the put-off requests run; the two tests
            // make it ask once, and only in the switch to b.
            if (d != b || asked)
                return;
            asked = true;
            manager->ActivateDocument(a);
            manager->CloseDocument(c);
            made = manager->NewDocument(CKrString());
        }
    } asker;
    asker.manager = w.manager.get();
    asker.a = a;
    asker.b = b;
    asker.c = c;
    w.manager->AddReactor(&asker);
    // ActivateDocument returns the document that was active before the call, here c, and not the
    // one it activates.
    CHECK(w.manager->ActivateDocument(b) == c);
    // The switch ended as it began, with nothing of the requests in it.
    CHECK(w.manager->GetActiveDocument() == b);
    CHECK(w.manager->GetDocumentCount() == 3);
    CHECK(asker.made == nullptr);
    // a, b and c have the numbers 0, 1 and 2. Activation is switched off between leaving c and
    // announcing b, and on again before "activated"; no line of document 0 may appear in between.
    CHECK(asker.events == QStringList({"toBeDeactivated 2", "activationModified 0", "toBeActivated 1",
                                       "activationModified 1", "activated 1", "becameCurrent 1"}));
    // From the event loop, the requests in the order they were made.
    asker.events.clear();
    // Delivers the queued requests here, without an event loop. Until this call both of them are
    // still waiting.
    QCoreApplication::sendPostedEvents();
    // The first six lines are the whole switch from b to a. The close of c follows with only
    // three, because c is not active: nothing is deactivated and no successor is activated.
    CHECK(asker.events == QStringList({"toBeDeactivated 1", "activationModified 0", "toBeActivated 0",
                                       "activationModified 1", "activated 0", "becameCurrent 0", "toBeDestroyed 2",
                                       "detached 2", "destroyed 2"}));
    CHECK(w.manager->GetActiveDocument() == a);
    CHECK(w.manager->GetDocumentCount() == 2);
    w.manager->RemoveReactor(&asker);
}

TEST_CASE("a reactor that leaves during a delivery is not called again; others still are" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    struct Leaving : ManagerEventLog
    {
        CKrDocumentManager* manager = nullptr;
        void DocumentCreateStarted(CKrDocument* d) override
        {
            ManagerEventLog::DocumentCreateStarted(d);
            // Changes the manager's list while the manager is still delivering this very event
            // from it.
            manager->RemoveReactor(this);
        }
    } leaving;
    leaving.manager = w.manager.get();
    ManagerEventLog staying;
    w.manager->AddReactor(&leaving);
    w.manager->AddReactor(&leaving); // once only
    w.manager->AddReactor(&staying);
    w.newDocument();
    // The new document has no number yet when its creation starts.
    CHECK(leaving.events == QStringList{"createStarted -1"});
    CHECK_FALSE(w.manager->HasReactor(&leaving));
    // This reactor stands behind the one that left, so it would miss the event if the removal
    // shifted the list under the running delivery.
    CHECK(staying.events.contains("createStarted -1"));
    CHECK(staying.events.contains("activated 0"));
    w.manager->RemoveReactor(&staying);
}

TEST_CASE("a new drawing posts its initialisation command, and a failed one leaves without destroy events" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    CKrDocument* first = w.newDocument();
    REQUIRE(first);
    // Drops the post that the first drawing made for itself, so the count of 1 below belongs to
    // the second.
    w.posts.clear();
    CKrDocument* made = w.manager->NewDocument(CKrString(), CKrNewDocumentRequest::FromKind(0), OdString("extra"),
                                               CKrString(QStringLiteral("Plan.dwg")));
    REQUIRE(made);
    CHECK(made->GetFileName() == "Plan.dwg");
    CHECK(w.manager->GetActiveDocument() == made);
    REQUIRE(w.posts.size() == 1);
    CHECK(w.posts[0].target == made);
    CHECK(w.posts[0].data.flag(0) == 1);
    CHECK(w.posts[0].data.flag(1) == 1);
    // The items of the posted chain in order: the command's name, then its arguments. Only one of
    // text and number is compared, depending on the type. "extra" and "Plan.dwg" are the third and
    // fourth arguments of the NewDocument call above, handed on unchanged.
    const struct
    {
        int type;
        QString text;
        qint64 number;
    } expected[] = {{kRtString, "._DOCINIT", 0}, {kRtShort, {}, 42}, {kRtLong, {}, 0}, {kRtLong, {}, 0},
                    {kRtLong, {}, -1},           {kRtLong, {}, 0},   {kRtString, "extra", 0},
                    {kRtString, "Plan.dwg", 0},  {kRtString, "", 0}, {kRtShort, {}, 0}};
    OdResBufPtr item = w.posts[0].chain;
    for (const auto& e : expected) {
        REQUIRE(item);
        CHECK(item->restype() == e.type);
        if (e.type == kRtString)
            CHECK(QString(item->getString()) == e.text);
        else
            CHECK(item->getInt64() == e.number);
        item = item->next();
    }
    // The chain must end here, so an argument added to the command fails the case until it is
    // listed above.
    CHECK_FALSE(item);
    // An empty entry never repeats the initialisation command.
    REQUIRE(made->GetCommandsHistory());
    CHECK(made->GetCommandsHistory()->GetLastCommand(false).isEmpty());

    // The command fails: the new document goes without destroy events.
    ManagerEventLog log;
    w.manager->AddReactor(&log);
    // The next post is answered with kRtError and its command never runs, which is how the manager
    // learns that the initialisation failed.
    w.failPosts = 1;
    CHECK(w.manager->NewDocument(CKrString()) == nullptr);
    // The number is given between the two events: -1 at the start, then 2, since 0 and 1 are
    // taken. Because "created" never came, no destroy events follow either.
    CHECK(log.events == QStringList({"createStarted -1", "createCanceled 2"}));
    CHECK(w.manager->GetDocumentCount() == 2);
    CHECK(w.manager->GetActiveDocument() == made);
    w.manager->RemoveReactor(&log);

    // SDI with a drawing open: the active document is used again.
    w.host->setSDI(true);
    w.posts.clear();
    CKrDocument* again = w.manager->NewDocument(CKrString());
    // The same object comes back and the count stays at 2, yet the initialisation command is
    // posted once more, this time to the existing document.
    CHECK(again == made);
    CHECK(w.manager->GetDocumentCount() == 2);
    REQUIRE(w.posts.size() == 1);
    CHECK(w.posts[0].target == made);
    w.host->setSDI(false);
}

TEST_CASE("a template that does not load is reported before the drawing is made without it" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    struct Attached : CKrDocumentManagerReactor
    {
        KrDocumentsWorld* world = nullptr;
        // How many messages there were when the drawing was attached; -1 if that never happened.
        int messagesSeen = -1;
        void DatabaseAttached(CKrDocument*) override { messagesSeen = world->messages.size(); }
    } attached;
    attached.world = &w;
    w.manager->AddReactor(&attached);
    QFile broken(dir.filePath(QStringLiteral("broken.dwt")));
    REQUIRE(broken.open(QIODevice::WriteOnly));
    // Group 10 of the line should hold a coordinate but reads "ten", so this file exists and fails
    // while being read. The second path covers the other failure, a file that is not there.
    broken.write("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nten\n");
    broken.close();
    for (const QString& path : {broken.fileName(), dir.filePath(QStringLiteral("missing.dwt"))}) {
        CAPTURE(path);
        w.messages.clear();
        CKrDocument* document = w.newDocument(CKrString(path));
        REQUIRE(document);
        REQUIRE(document->GetDatabase());
        // The reader may have said why first; the template's message follows,
        // before the drawing is attached.
        const QString told = QStringLiteral("The template %1 could not be loaded").arg(path);
        int at = -1;
        for (int i = 0; i < w.messages.size() && at < 0; ++i)
            if (w.messages.at(i).startsWith(told))
                at = i;
        CHECK(at >= 0);
        // at is an index and messagesSeen a count: a message at index 0 was written before the
        // attaching only if at least 1 had been counted by then.
        CHECK(attached.messagesSeen > at);
    }
    w.manager->RemoveReactor(&attached);
}

TEST_CASE("a drawing made from a template holds no lock on it, and closing it leaves another's lock" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    const QString templ = w.writeDrawing(dir.filePath(QStringLiteral("standard.dwt")));
    CKrDocument* free = w.newDocument(CKrString(templ));
    REQUIRE(free);
    // The drawing remembers its template but stays untitled, so the template is not taken for the
    // drawing's own file.
    CHECK(w.drawing(free)->GetFileData()->GetTemplateFileName() == templ);
    CHECK_FALSE(w.drawing(free)->IsTitled());
    // A fresh object for the path sees the file as another user of it would; the lock file is
    // looked for on disk as well.
    CHECK_FALSE(CKrFileData::Create(CKrString(templ))->IsInUse());
    CHECK_FALSE(QFile::exists(CKrFileData::LockFilePath(CKrString(templ))));

    const CKrFileDataPtr other = CKrFileData::Create(CKrString(templ));
    // From here on the template is locked by someone else. A new drawing must still be made from
    // it, and closing the two drawings must not take that lock away.
    REQUIRE(other->Lock());
    CKrDocument* untitled = w.newDocument(CKrString(templ));
    REQUIRE(untitled);
    w.manager->CloseDocument(untitled);
    w.manager->CloseDocument(free);
    // The lock is checked through its holder, on disk and through a fresh object, since a lock
    // file deleted by the closing could leave the holder still believing in its lock.
    CHECK(other->IsLocked());
    CHECK(QFile::exists(CKrFileData::LockFilePath(CKrString(templ))));
    CHECK(CKrFileData::Create(CKrString(templ))->IsInUse());
    other->Unlock();
}

TEST_CASE("activation: through the window as through the document, from the no-document state" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    StateUI ui;
    w.ui = &ui;
    CKrDocument* first = w.newDocument();
    CKrDocument* second = w.newDocument();
    CHECK(w.manager->ActivateDocument(second) == second); // already active: nothing
    // Both documents stay open; there is merely no active one, which the UI hears as state 0.
    w.manager->DeactivateActiveDocument();
    CHECK(ui.state == 0);
    CHECK(w.manager->GetActiveDocument() == nullptr);
    ManagerEventLog log;
    w.manager->AddReactor(&log);
    QWidget* window = first->GetDocumentWidget();
    REQUIRE(window); // the runner and velmc are GUI applications
    // Null because no document was active before, not because the call failed: the next line finds
    // the window's document active.
    CHECK(w.manager->ActivateDocumentByWindow(window) == nullptr);
    CHECK(w.manager->GetActiveDocument() == first);
    CHECK(ui.state == 1);
    // With nothing active before, the switch has no "toBeDeactivated" line and no
    // "activationModified 0".
    CHECK(log.events ==
          QStringList({"toBeActivated 0", "activationModified 1", "activated 0", "becameCurrent 0"}));
    w.manager->RemoveReactor(&log);
    // ui is destroyed before w, and w would go on handing it out through GetUI while it closes its
    // documents.
    w.ui = nullptr;
}

TEST_CASE("activation: while the API helper holds activation off, no drawing is activated, made or opened; allowed "
          "again, the switch runs" *
          KrProgramOnly("it switches the running program's drawings through the program's API helper"))
{
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    CKrAPIHelper* helper = GetKrAPIHelper();
    REQUIRE(helper);
    CKrHostAppServices* host = services->GetHostAppServices();
    REQUIRE(host);
    CKrDocumentManager& documents = services->GetDocumentManager();
    QTemporaryDir folder;
    QStringList paths;
    for (const char* name : {"kractivation1.dxf", "kractivation2.dxf", "kractivation3.dxf"}) {
        paths << folder.filePath(QLatin1String(name));
        host->createDatabase()->writeFile(OdString(paths.last()), OdDb::kDxf, OdDb::kDHL_1032);
    }
    CKrDocument* first = documents.OpenDocument(CKrString(paths[0]));
    REQUIRE(first);
    CKrDocument* second = documents.OpenDocument(CKrString(paths[1]));
    REQUIRE(second);
    REQUIRE(documents.GetActiveDocument() == second);
    // Counted here and compared relatively, because the running program may have other drawings
    // open.
    const int count = documents.GetDocumentCount();
    ManagerEventLog log;
    documents.AddReactor(&log);

    CHECK(helper->AllowDocumentActivation(false) == &documents);
    CHECK_FALSE(documents.IsActivationAllowed());
    // While activation is held off the call returns the document that stays active. The successful
    // call further down returns second as well, so only GetActiveDocument tells the two apart.
    CHECK(documents.ActivateDocument(first) == second);
    CHECK(documents.GetActiveDocument() == second);
    CHECK(documents.NewDocument() == nullptr);
    // The third file exists and is not open yet, so nothing but the hold can be the reason for the
    // null.
    CHECK(documents.OpenDocument(CKrString(paths[2])) == nullptr);
    CHECK(documents.GetDocumentCount() == count);
    CHECK(log.events.isEmpty());

    // Has to come before the end of the case: the hold belongs to the running program and would
    // otherwise keep its drawings from being switched or opened.
    CHECK(helper->AllowDocumentActivation(true) == &documents);
    CHECK(documents.ActivateDocument(first) == second);
    CHECK(documents.GetActiveDocument() == first);
    CHECK(log.events.contains(QStringLiteral("activated %1").arg(first->GetDocumentId())));
    documents.RemoveReactor(&log);
    // Closes the drawings this case opened, and no others, before the folder with their files is
    // removed.
    documents.CloseDocument(second);
    documents.CloseDocument(first);
}

TEST_CASE("a document made in a slot of an object given to deleteLater leaves that object alone" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    // A QPointer turns null by itself when its object is deleted, so it can be asked safely at any
    // time.
    QPointer<QObject> doomed = new QObject;
    bool aliveAfterNew = false;
    bool made = false;
    QEventLoop loop;
    // The slot runs inside the event loop, as a tab's slot would.
    QTimer::singleShot(0, doomed.data(), [&] {
        // The object is only marked here; Qt deletes it when a deferred delete event is delivered.
        // If making a document delivered such events, the object would die while its own slot is
        // still running.
        doomed->deleteLater();
        made = w.newDocument() != nullptr;
        aliveAfterNew = !doomed.isNull();
        loop.quit();
    });
    loop.exec();
    CHECK(made);
    CHECK(aliveAfterNew);
    // No event loop runs here any more, so a deletion still pending is delivered by hand; it shows
    // that the object really was due to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHECK_FALSE(doomed);
}

TEST_CASE("the iterator, the resource stack and lookups by path" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    QTemporaryDir dir;
    CKrDocument* a = w.newDocument();
    CKrDocument* b = w.newDocument();
    const std::unique_ptr<CKrDocumentIterator> it = w.manager->NewIterator();
    REQUIRE(it);
    CHECK(it->GetDocument() == a);
    it->Step();
    CHECK(it->GetDocument() == b);
    it->Step();
    CHECK(it->Done());
    // Seek also works from the end: the iterator was done and stands on a document again.
    it->Seek(a);
    CHECK(it->GetDocument() == a);

    // Only their addresses matter, as two handles that can be told apart.
    int module1 = 0, module2 = 0;
    w.manager->PushResourceModule(&module1);
    w.manager->PushResourceModule(&module2);
    CHECK(w.manager->GetCurrentResourceModule() == &module2);
    w.manager->PopResourceModule();
    CHECK(w.manager->GetCurrentResourceModule() == &module1);
    w.manager->PushOwnResourceModule();
    CHECK(w.manager->GetCurrentResourceModule() == CKrDocumentManagerImpl::OwnModuleHandle());
    CHECK(CKrDocumentManagerImpl::OwnModuleHandle() != nullptr);

    // Paths compare as files do here: letter case counts, "." and ".." not.
    const QString path = w.writeDrawing(dir.filePath(QStringLiteral("Plan.dxf")));
    CKrDocument* opened = w.manager->OpenDocument(CKrString(path));
    REQUIRE(opened);
    // No folder x was made, so the path has to be resolved as text; looking it up on disk step by
    // step would fail.
    CHECK(w.manager->FindDocumentByPath(CKrString(dir.filePath(QStringLiteral("./x/../Plan.dxf")))) == opened);
    CHECK(w.manager->FindDocumentByPath(CKrString(dir.filePath(QStringLiteral("plan.dxf")))) == nullptr);
    CHECK(w.manager->FindDocumentByPath(CKrString(dir.filePath(QStringLiteral("other.dxf")))) == nullptr);
}

TEST_CASE("a closing document stops being open and lives on while a reference holds it" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    CKrDocument* doc = w.newDocument();
    CHECK(w.manager->GetActiveDocumentRef().get() == doc);
    CHECK(w.manager->FindDocumentByDatabase(doc->GetDatabase().get()) == doc);
    // A second owner beside the manager. It keeps doc valid for the checks after the close.
    std::shared_ptr<CKrDocument> held = w.manager->GetDocumentRef(doc);
    bool openWhenTold = false;
    struct Watcher : CKrDocumentManagerReactor
    {
        // Has no value until the case sets it, which must happen before the reactor is added.
        bool* open;
        // The document can still be called during this event, although it has already stopped
        // being open.
        void DocumentDestroyed(CKrDocument* d, const CKrString&) override { *open = d->IsOpen(); }
    } watcher;
    watcher.open = &openWhenTold;
    w.manager->AddReactor(&watcher);
    CHECK(doc->IsOpen());
    w.manager->CloseDocument(doc);
    w.manager->RemoveReactor(&watcher);
    CHECK_FALSE(openWhenTold);
    CHECK_FALSE(w.manager->IsOpenDocument(doc));
    CHECK(w.manager->GetActiveDocumentRef().get() == nullptr);
    CHECK(held->GetCommandContext()->GetDocument() == doc); // still a whole document
    CHECK_FALSE(held->IsOpen());
}

namespace {
// Closes the drawing it runs in, as the close command does.
class SelfCloseCommand : public OdEdCommand
{
public:
    const OdString groupName() const override { return OdString("KRDOCTEST"); }
    const OdString globalName() const override { return OdString("KRSELFCLOSE"); }
    void execute(OdEdCommandContext* ctx) override
    {
        // The document comes from the context the command runs in, not from the manager's active
        // document, so a drawing in the background closes itself. With another kind of context the
        // command does nothing.
        auto* context = dynamic_cast<CKrCommandContext*>(ctx);
        if (context && context->GetDocument())
            GetKrSystemServices()->GetDocumentManager().CloseDocument(context->GetDocument());
    }
};

// Tells whether the drawing was still there when its command ended.
struct EndWatcher : OdStaticRxObject<OdEdCommandStackReactor>
{
    // Weak on purpose: a shared reference would itself keep the document alive and make the check
    // worthless.
    std::weak_ptr<CKrDocument> document;
    int ends = 0;
    bool aliveAtEnd = false;
    void commandEnded(OdEdCommand*, OdEdCommandContext*) override
    {
        ++ends;
        // Read while the end of the command is being reported, the last moment at which the
        // command machinery may still need the drawing.
        aliveAtEnd = !document.expired();
    }
};
} // namespace

TEST_CASE("a drawing closed by its own command lives until the command has ended" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    CKrDocument* first = w.newDocument();
    CKrDocument* second = w.newDocument();
    REQUIRE((first && second));
    REQUIRE(w.manager->GetActiveDocument() == second);
    OdSmartPtr<SelfCloseCommand> command = OdRxObjectImpl<SelfCloseCommand>::createObject();
    odedRegCmds()->addCommand(command.get());
    EndWatcher watcher;
    watcher.document = w.manager->GetDocumentRef(first);
    odedRegCmds()->addReactor(&watcher);
    // The close posted to the drawing that is not the active one.
    w.SendStringToExecute(first, nullptr, OdResBuf::newRb(5005, OdString("KRSELFCLOSE")));
    odedRegCmds()->removeReactor(&watcher);
    odedRegCmds()->removeCmd(command.get());
    CHECK_FALSE(w.manager->IsOpenDocument(first));
    CHECK(w.manager->GetActiveDocument() == second);
    REQUIRE(watcher.ends == 1);
    CHECK(watcher.aliveAtEnd);
    // Back in the event loop it goes.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    CHECK(watcher.document.expired());
}

TEST_CASE("a worker finds drawings' documents while the GUI thread opens and closes others" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    CKrDocument* kept = w.newDocument();
    // Read before the worker starts, so that the worker only passes two addresses to the manager
    // and never touches the document itself.
    const OdDbDatabase* keptDatabase = kept->GetDatabase().get();
    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::thread worker([&] {
        while (!stop) {
            // Misses are counted and judged on the main thread after the join; one wrong answer in
            // any round is enough to fail.
            if (w.manager->FindDocumentByDatabase(keptDatabase) != kept)
                ++misses;
            (void)w.manager->GetDocumentRef(kept);
        }
    });
    // Each new document may move the list; the worker must never see it half moved.
    for (int round = 0; round < 40; ++round) {
        std::vector<CKrDocument*> opened;
        for (int i = 0; i < 8; ++i)
            opened.push_back(w.newDocument());
        for (CKrDocument* doc : opened)
            w.manager->CloseDocument(doc);
    }
    // Must come before the join, which would otherwise wait for ever; the join in turn must come
    // before w and its manager go.
    stop = true;
    worker.join();
    CHECK(misses == 0);
    CHECK(w.manager->GetDocumentCount() == 1);
}

TEST_CASE("the modeless stack: the top flag tells whether a modeless operation interrupts" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    CKrDocument* doc = w.newDocument();
    doc->SetModelessOperation(true); // nothing runs: nothing to mark
    CHECK(doc->IsModelessStackEmpty());
    CHECK_FALSE(doc->IsModelessOperation());
    doc->PushModelessFlag(false);
    doc->PushModelessFlag(true);
    CHECK(doc->IsModelessOperation());
    // Changes the top flag in place and pops nothing: both entries are still there for the first
    // two pops below.
    doc->SetModelessOperation(false);
    CHECK_FALSE(doc->IsModelessOperation());
    doc->PopModelessFlag();
    doc->PopModelessFlag();
    doc->PopModelessFlag(); // an empty stack stays empty
    CHECK(doc->IsModelessStackEmpty());
}

TEST_CASE("the document class registers once" * kKrRunnerOnly)
{
    // Needs a process in which the class is not registered. The rxUninit further down leaves it
    // that way again; a second rxInit or rxUninit throws instead of being ignored.
    REQUIRE_FALSE(odrxFindClass(OdString("CKrDocumentImpl")));
    CKrDocumentImpl::rxInit();
    CHECK(odrxFindClass(OdString("CKrDocumentImpl"))->appName() == "KRARX");
    CHECK_THROWS_AS(CKrDocumentImpl::rxInit(), OdError);
    CKrDocumentImpl::rxUninit();
    CHECK_THROWS_AS(CKrDocumentImpl::rxUninit(), OdError);
}

TEST_CASE("the proxy notice exists once and leaves the document manager with its deletion" * kKrRunnerOnly)
{
    REQUIRE_FALSE(CKrProxyNotice::Get());
    CKrDocumentManagerImpl manager;
    CKrProxyNotice::Create(manager);
    CKrProxyNotice* notice = CKrProxyNotice::Get();
    REQUIRE(notice);
    // A second Create keeps the first notice, so the pointer taken above stays good.
    CKrProxyNotice::Create(manager);
    CHECK(CKrProxyNotice::Get() == notice);
    CHECK(manager.HasReactor(notice));
    // Comes before the manager leaves its scope, because the notice is one of its reactors.
    CKrProxyNotice::Destroy();
    CHECK(CKrProxyNotice::Get() == nullptr);
    // notice no longer points to an object and serves only as an address to look for in the list.
    CHECK_FALSE(manager.HasReactor(notice));
}

TEST_CASE("a world made and let go inside another leaves the initialisation command to the outer one")
{
    // As a case's world inside the running program: the program's own
    // registration outlives the inner world's.
    KrDocumentsWorld outer;
    // Looks the command up anew on each call, by its global name within its group, so a removal by
    // the inner world would show at once.
    const auto docInit = [] {
        const OdEdCommandStackPtr stack = odedRegCmds();
        return stack && stack->lookupCmd(OdString("DOCINIT"), OdEdCommandStack::kGlobalNames,
                                         OdString(kKrDocInitGroup));
    };
    REQUIRE(docInit());
    // The second round shows that the first left the registration as it found it, and not merely
    // one step nearer to being removed.
    for (int round = 0; round < 2; ++round) {
        CAPTURE(round);
        {
            // The kit and CKrDatabaseImpl are present by now, so ownKit and ownClasses are false
            // and the inner world neither sets them up nor takes them down. Its services, editor
            // and database constructor do replace the outer ones until its destructor puts those
            // back.
            KrDocumentsWorld inner;
            CHECK(inner.newDocument() != nullptr);
        }
        CHECK(docInit());
        // Makes a whole drawing in the outer world, which goes further than the lookup: the
        // services, editor and constructor put back by the inner destructor must work again too.
        CKrDocument* made = outer.newDocument();
        REQUIRE(made);
        CHECK(made->GetDatabase());
    }
}
