/*
 * Exercises the document manager end to end: opening and closing documents, telling reactors,
 * looking documents up from a second thread, and reading drawing files. The cases build their
 * managers as locals, so no open document carries over from one to the next. Those that read a
 * drawing first build DocumentOpenServices, which installs itself as the global system services
 * and collects alerts and messages for the checks. It has to be declared before the manager, so
 * that the manager is destroyed while those services are still installed.
 */
#include "KrCommandContextImpl.h"
#include "KrDatabaseModule.h"
#include "KrDocumentManagerImpl.h"
#include "KrHostAppServicesImpl.h"
#include "KrInputPointManager.h"
#include "KrProxyNotice.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "OdDbHeaderSetters.h"
#include "OdaKit.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <atomic>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {
// System services whose host services read drawings, keeping the alerts.
struct DocumentOpenServices : CKrSystemServicesStub
{
    OdStaticRxObject<OdRxSystemServices> kitServices;
    // Member initializers run before the constructor body, so this records the state before
    // odInitialize is called. Only a fixture that started the kit shuts it down again.
    const bool ownKit = !odIsInitialized();
    OdSmartPtr<CKrHostAppServicesImpl> host;
    // Read before the constructor installs this object, so the destructor can put the earlier
    // services back.
    CKrSystemServices* previous = GetKrSystemServices();
    QStringList alerts;
    QStringList messages;
    // The drawings are read into the program's own database class.
    bool ownClasses = false;

    DocumentOpenServices()
    {
        if (ownKit)
            odInitialize(&kitServices);
        host = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
        // The class lookup needs a running kit, hence its place after odInitialize. When the
        // classes are already registered, the fixture neither registers nor unregisters them.
        ownClasses = odrxFindClass(OdString("CKrDatabaseImpl")) == nullptr;
        if (ownClasses)
            KrRegisterDatabaseClasses();
        SetKrSystemServices(this);
    }
    ~DocumentOpenServices() override
    {
        // Teardown runs in reverse order of setup. The host is released by hand because member
        // destructors run only after this body, which would be after the classes are unregistered
        // and the kit is shut down.
        SetKrSystemServices(previous);
        host.release();
        if (ownClasses)
            KrUnregisterDatabaseClasses();
        if (ownKit)
            odUninitialize();
    }
    void WriteMessage(const CKrString& text, CKrDocument*) override { messages << text; }
    // Lends a plain pointer; the fixture keeps ownership through its smart pointer.
    CKrHostAppServices* GetHostAppServices() const override { return host.get(); }
    int ShowAlert(const CKrString& text, const CKrString&, unsigned) override
    {
        alerts << text;
        // Every alert gets the same answer at once, so no test waits for a user.
        return 1;
    }
};
} // namespace

TEST_CASE("new documents become active and closing one activates the last")
{
    CKrDocumentManagerImpl manager;
    CKrDocument* first = manager.NewDocument(CKrString());
    CKrDocument* second = manager.NewDocument(CKrString());
    // REQUIRE ends the case on null, because the following lines dereference both pointers.
    REQUIRE(first);
    REQUIRE(second);
    CHECK(first->GetFileName() == "Drawing1.dwg");
    CHECK(second->GetFileName() == "Drawing2.dwg");
    CHECK(first->GetDatabase());
    CHECK(manager.GetActiveDocument() == second);
    // The second document is the active one here, so closing it forces the manager to choose
    // another.
    manager.CloseDocument(second);
    CHECK(manager.GetActiveDocument() == first);
    CHECK(manager.GetDocumentCount() == 1);
    manager.CloseAllDocuments();
    CHECK(manager.GetActiveDocument() == nullptr);
}

TEST_CASE("queued input lands on the document's first list")
{
    CKrDocumentManagerImpl manager;
    CKrDocument* doc = manager.NewDocument(CKrString());
    auto expression = std::make_shared<CKrCommandExpression>(OdResBuf::newRb(kDxfText, OdString("LINE")),
                                                             CKrExpressionParserData());
    manager.QueueInput(doc, expression);
    // Must stop the case on an empty list, since front() on one is undefined.
    REQUIRE(doc->GetInputList1().size() == 1);
    CHECK(doc->GetInputList1().front()->GetResBuf()->getString() == "LINE");
}

TEST_CASE("document-manager reactors hear creation, activation and destruction, and may leave while told")
{
    // Logs each notification as text, so that a whole sequence, order included, can be compared in
    // one check.
    struct Recorder : CKrDocumentManagerReactor
    {
        CKrDocumentManagerImpl* manager = nullptr;
        QStringList events;
        bool leaveOnDestroy = false;
        void documentCreated(CKrDocument* d) override { events << "created " + d->GetFileName(); }
        void documentActivated(CKrDocument* d) override { events << "activated " + d->GetFileName(); }
        void documentToBeDestroyed(CKrDocument* d) override
        {
            events << "destroyed " + d->GetFileName();
            // The removal happens inside the manager's own notification, so the manager has to
            // cope with its reactor list changing while it is telling it.
            if (leaveOnDestroy)
                manager->RemoveReactor(this);
        }
    };
    CKrDocumentManagerImpl manager;
    Recorder first, second;
    first.manager = second.manager = &manager;
    first.leaveOnDestroy = true;
    manager.AddReactor(&first);
    // Adding the same reactor twice must count once: the expected list below holds each event a
    // single time, and one RemoveReactor is enough to make HasReactor false.
    manager.AddReactor(&first);
    manager.AddReactor(&second);
    CKrDocument* a = manager.NewDocument(CKrString());
    manager.NewDocument(CKrString());
    // The first recorder leaves during this close, so its log ends with Drawing1 and never
    // mentions the destruction of Drawing2.
    manager.CloseDocument(a);
    manager.CloseAllDocuments();
    CHECK(first.events == QStringList({"created Drawing1.dwg", "activated Drawing1.dwg", "created Drawing2.dwg",
                                       "activated Drawing2.dwg", "destroyed Drawing1.dwg"}));
    // Drawing2 is closed after the first recorder has left, so this shows that the remaining
    // reactor is still told.
    CHECK(second.events.last() == "destroyed Drawing2.dwg");
    CHECK_FALSE(manager.HasReactor(&first));
    CHECK(manager.HasReactor(&second));
}

TEST_CASE("the document class registers once" * kKrRunnerOnly)
{
    // The case needs the class unregistered at the start, and its rxUninit leaves it that way
    // again.
    REQUIRE_FALSE(odrxFindClass(OdString("CKrDocumentImpl")));
    CKrDocumentImpl::rxInit();
    CHECK(odrxFindClass(OdString("CKrDocumentImpl"))->appName() == "KRARX");
    // The refused second registration must leave the first intact, because the next rxUninit is
    // expected to succeed. Only the one after that throws.
    CHECK_THROWS_AS(CKrDocumentImpl::rxInit(), OdError);
    CKrDocumentImpl::rxUninit();
    CHECK_THROWS_AS(CKrDocumentImpl::rxUninit(), OdError);
}

TEST_CASE("a closing document stops being live and lives on while a reference holds it")
{
    CKrDocumentManagerImpl manager;
    CKrDocument* doc = manager.NewDocument(CKrString());
    CHECK(manager.GetActiveDocumentRef().get() == doc);
    // The handle is the address of the document's database, which is how the manager finds the
    // owning document.
    CHECK(manager.FindDocumentByHandle(doc->GetDatabase().get()) == doc);
    std::shared_ptr<CKrDocument> held = manager.GetDocumentRef(doc);
    // Starts as true, so the check below also fails if the watcher is never called.
    bool liveWhenTold = true;
    struct Watcher : CKrDocumentManagerReactor
    {
        bool* live;
        void documentToBeDestroyed(CKrDocument* d) override { *live = d->IsLive(); }
    } watcher;
    watcher.live = &liveWhenTold;
    manager.AddReactor(&watcher);
    manager.CloseDocument(doc);
    // The watcher is declared after the manager and so is destroyed before it; it has to be taken
    // out of the reactor list first.
    manager.RemoveReactor(&watcher);
    CHECK_FALSE(liveWhenTold);
    CHECK_FALSE(manager.IsOpenDocument(doc));
    CHECK(manager.GetActiveDocumentRef().get() == nullptr);
    // The manager has let go of the document, so only this reference keeps doc valid for the
    // checks that follow.
    CHECK(held->GetCommandContext()->GetDocument() == doc); // still a whole document
    CHECK(manager.GetDocumentRef(doc).get() == nullptr);
}

TEST_CASE("a worker finds drawings' documents while the GUI thread opens and closes others")
{
    CKrDocumentManagerImpl manager;
    CKrDocument* kept = manager.NewDocument(CKrString());
    // Taken before the thread starts, so the worker passes a plain address and never goes through
    // the document to get it.
    const OdDbDatabase* keptDatabase = kept->GetDatabase().get();
    std::atomic<bool> stop{false};
    // The worker counts wrong answers instead of asserting, which leaves a single check after the
    // join.
    std::atomic<int> misses{0};
    std::thread worker([&] {
        while (!stop) {
            if (manager.FindDocumentByHandle(keptDatabase) != kept)
                ++misses;
            (void)manager.GetDocumentRef(kept);
        }
    });
    // Each new document may move the list; the worker must never see it half moved.
    for (int round = 0; round < 200; ++round) {
        // Each round takes the count from 1 to 9 and back, so 200 rounds make 1600 openings and
        // closings beside the running lookups.
        std::vector<CKrDocument*> opened;
        for (int i = 0; i < 8; ++i)
            opened.push_back(manager.NewDocument(CKrString()));
        for (CKrDocument* doc : opened)
            manager.CloseDocument(doc);
    }
    stop = true;
    // The join must come before the manager is destroyed, as the worker uses it, and a std::thread
    // destroyed while joinable ends the program.
    worker.join();
    CHECK(misses == 0);
    CHECK(manager.GetDocumentCount() == 1);
}

TEST_CASE("the modeless stack: the top flag tells whether a modeless operation interrupts")
{
    CKrDocumentManagerImpl manager;
    CKrDocument* doc = manager.NewDocument(CKrString());
    doc->SetModelessOperation(true); // nothing runs: nothing to mark
    CHECK(doc->IsModelessStackEmpty());
    CHECK_FALSE(doc->IsModelessOperation());
    // The stack now grows to false, then true on top, and the flag answered is the top one.
    doc->PushModelessFlag(false);
    doc->PushModelessFlag(true);
    CHECK(doc->IsModelessOperation());
    // Setting rewrites the top entry in place and pushes nothing: two entries remain, both false.
    doc->SetModelessOperation(false);
    CHECK_FALSE(doc->IsModelessOperation());
    doc->PopModelessFlag();
    // After the pop the entry from the first push is on top, and this turns it from false to true.
    doc->SetModelessOperation(true);
    CHECK(doc->IsModelessOperation());
    doc->PopModelessFlag();
    doc->PopModelessFlag(); // an empty stack stays empty
    CHECK(doc->IsModelessStackEmpty());
}

TEST_CASE("opening a missing drawing does not answer an unsaved one")
{
    CKrDocumentManagerImpl manager;
    CKrDocument* unsaved = manager.NewDocument(CKrString());
    REQUIRE(unsaved);
    // Only rules out the unsaved document as the answer; a null result passes too.
    CHECK(manager.OpenDocument(CKrString(QStringLiteral("/no/such/folder/b.dwg"))) != unsaved);
}

TEST_CASE("the proxy notice exists once and leaves the document manager with its deletion" * kKrRunnerOnly)
{
    REQUIRE_FALSE(CKrProxyNotice::Get());
    CKrDocumentManagerImpl manager;
    CKrProxyNotice::Create(manager);
    CKrProxyNotice* notice = CKrProxyNotice::Get();
    REQUIRE(notice);
    // A second Create keeps the existing notice, as the unchanged pointer shows.
    CKrProxyNotice::Create(manager);
    CHECK(CKrProxyNotice::Get() == notice);
    CHECK(manager.HasReactor(notice));
    CKrProxyNotice::Destroy();
    CHECK(CKrProxyNotice::Get() == nullptr);
    // After Destroy the pointer serves only as an address to look for and must not be
    // dereferenced.
    CHECK_FALSE(manager.HasReactor(notice));
}

TEST_CASE("a DXF drawing opens into a document through the host services' reader")
{
    DocumentOpenServices services;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plan.dxf"));
    {
        // The inner scope drops this database before the file is opened, so the document's content
        // comes from the file.
        OdDbDatabasePtr made = services.host->createDatabase();
        made->writeFile(OdString(file), OdDb::kDxf, OdDb::kDHL_1032);
    }
    CKrDocumentManagerImpl manager;
    struct Created : CKrDocumentManagerReactor
    {
        QStringList names;
        void documentCreated(CKrDocument* d) override { names << d->GetFileName(); }
    } created;
    manager.AddReactor(&created);
    CKrDocument* document = manager.OpenDocument(CKrString(file));
    REQUIRE(document);
    CHECK(document->GetFileName() == file);
    CHECK(manager.GetActiveDocument() == document);
    REQUIRE(document->GetDatabase());
    // The version matches the one passed to writeFile above.
    CHECK(document->GetDatabase()->originalFileVersion() == OdDb::kDHL_1032);
    CHECK(!document->GetDatabase()->getModelSpaceId().isNull());
    CHECK(created.names == QStringList{file});
    // The same file again is the same document.
    CHECK(manager.OpenDocument(CKrString(dir.filePath(QStringLiteral("./plan.dxf")))) == document);
    // The second path differs from the first by "./", so the match can't rest on comparing the
    // path strings as given.
    CHECK(manager.GetDocumentCount() == 1);
    CHECK(services.alerts.isEmpty());
    // The reactor leaves before the documents close and before it goes out of scope ahead of the
    // manager.
    manager.RemoveReactor(&created);
    manager.CloseAllDocuments();
}

TEST_CASE("a drawing that can't be read is reported with the reader's reason and opens no document")
{
    DocumentOpenServices services;
    QTemporaryDir dir;
    CKrDocumentManagerImpl manager;
    // The reader reports what it can't read by its error table: a DWG is a
    // version it doesn't support; a damaged file says why and offers a
    // recovery (declined here).
    const struct
    {
        const char* name;
        // The DWG bytes pass an explicit length, six characters plus six zeros making 12; without
        // it QByteArray would stop at the first zero and keep six.
        QByteArray bytes;
        const char* message;
        const char* alert;
    } cases[] = {
        {"binary.dwg", QByteArray("AC1032\0\0\0\0\0\0", 12), nullptr,
         "This version of drawing file is not supported."},
        {"broken.dxf", QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nten\n"), "line 8",
         "Drawing file requires recovery.\nDo you want to proceed?"},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        QFile file(dir.filePath(QLatin1String(c.name)));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // Cleared for each file, so front() below belongs to the current one.
        services.alerts.clear();
        services.messages.clear();
        CHECK(manager.OpenDocument(CKrString(file.fileName())) == nullptr);
        CHECK(manager.GetDocumentCount() == 0);
        INFO((services.messages + services.alerts).join(QStringLiteral(" | ")).toStdString());
        if (c.message) {
            REQUIRE(services.messages.size() >= 1);
            CHECK(services.messages.front().startsWith(QStringLiteral("Unable to open file. Error")));
            CHECK(services.messages.front().contains(QLatin1String(c.message)));
        }
        REQUIRE(!services.alerts.isEmpty());
        CHECK(services.alerts.front() == QLatin1String(c.alert));
    }
    // A missing file in the words of the start-up and drop roads; a folder says what it is.
    const QString missing = dir.filePath(QStringLiteral("missing.dxf"));
    const QString folder = dir.filePath(QStringLiteral("folder.dwg"));
    // The folder carries a drawing's extension, so the name alone can't tell it from a file.
    REQUIRE(QDir().mkpath(folder));
    const struct
    {
        QString name;
        QString alert;
    } refused[] = {
        {missing, QStringLiteral("Cannot find drawing %1.").arg(missing)},
        {folder, QStringLiteral("Cannot open drawing %1.\nIt is a folder, not a drawing.").arg(folder)},
    };
    for (const auto& r : refused) {
        CAPTURE(r.name);
        services.alerts.clear();
        CHECK(manager.OpenDocument(CKrString(r.name)) == nullptr);
        // Comparing the whole list also demands exactly one alert.
        CHECK(services.alerts == QStringList{r.alert});
    }
    CHECK(manager.GetDocumentCount() == 0);
}

TEST_CASE("a drawing the user may not read is reported as unreadable" * doctest::skip(::geteuid() == 0) *
          doctest::description("root reads every file"))
{
    DocumentOpenServices services;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("locked.dxf")));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.close();
    // Leaves the owner write permission only, so opening the file for reading fails although it
    // exists. The file is empty, but the expected reason is the permission, not the content.
    REQUIRE(file.setPermissions(QFileDevice::WriteOwner));
    CKrDocumentManagerImpl manager;
    CHECK(manager.OpenDocument(CKrString(file.fileName())) == nullptr);
    CHECK(services.alerts ==
          QStringList{QStringLiteral("Cannot open drawing %1.\nThe file cannot be read: Permission denied.").arg(file.fileName())});
}

TEST_CASE("the input points' working plane is the drawing's coordinate system")
{
    DocumentOpenServices services;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ucs.dxf"));
    {
        OdDbDatabasePtr made = services.host->createDatabase();
        made->writeFile(OdString(file), OdDb::kDxf, OdDb::kDHL_1032);
    }
    CKrDocumentManagerImpl manager;
    CKrDocument* document = manager.OpenDocument(CKrString(file));
    REQUIRE(document);
    OdDbDatabasePtr db = document->GetDatabase();
    REQUIRE(db);
    CKrInputPointManager* points = document->GetInputPointManager();
    REQUIRE(points);
    const struct
    {
        // The first three vectors go into the drawing's header; the last three are what the input
        // points must answer. In the second row (0,5,0) becomes (0,1,0) and (-2,0,0) becomes
        // (-1,0,0). Where the axes span no plane, the stored origin is dropped too: (4,4,4) comes
        // back as (0,0,0).
        const char* name;
        OdGePoint3d origin;
        OdGeVector3d x, y;         // stored
        OdGePoint3d wantOrigin;
        OdGeVector3d wantX, wantY; // answered
    } cases[] = {
        {"world", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"turned and moved, axes made unit", {1, 2, 3}, {0, 5, 0}, {-2, 0, 0}, {1, 2, 3}, {0, 1, 0}, {-1, 0, 0}},
        {"standing plane", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"parallel axes make no plane: world", {4, 4, 4}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"a zero axis makes no plane: world", {4, 4, 4}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        // The header changes under the same open document, so the working plane has to follow the
        // current values and not those at opening.
        odDbSetUCSORG(db.get(), c.origin);
        odDbSetUCSXDIR(db.get(), c.x);
        odDbSetUCSYDIR(db.get(), c.y);
        OdGePoint3d o;
        OdGeVector3d x, y;
        points->GetWorkingPlaneSystem(o, x, y);
        CHECK(o == c.wantOrigin);
        CHECK(x == c.wantX);
        CHECK(y == c.wantY);
        // The world-to-plane matrix takes the origin to 0 and the axes to
        // the plane's own.
        const OdGeMatrix3d toPlane = points->WorldToWorkingPlaneMatrix();
        CHECK((toPlane * c.wantOrigin).distanceTo(OdGePoint3d()) < 1e-12);
        // In the second row the origin (1,2,3) plus the X axis (0,1,0) gives (1,3,3), which must
        // map to (1,0,0).
        CHECK((toPlane * (c.wantOrigin + c.wantX)).distanceTo(OdGePoint3d(1, 0, 0)) < 1e-12);
        CHECK((toPlane * (c.wantOrigin + c.wantY)).distanceTo(OdGePoint3d(0, 1, 0)) < 1e-12);
        // The cross product gives the plane's normal, so this also proves the system right-handed.
        // For the standing plane, (1,0,0) crossed with (0,0,1) is (0,-1,0), and that direction
        // must become plane Z.
        CHECK((toPlane * (c.wantOrigin + c.wantX.crossProduct(c.wantY))).distanceTo(OdGePoint3d(0, 0, 1)) < 1e-12);
    }
    manager.CloseAllDocuments();
}
