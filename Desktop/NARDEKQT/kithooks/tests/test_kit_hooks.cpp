/*
 * Exercises the hook objects through which the drawing kit calls back into the program: vetoes,
 * logging, main-thread work, xref checks, purging, layouts, views and add-ins. The first test
 * installs and removes the process-wide set, while the others build a hook object on the stack and
 * call its methods directly. What a hook needs from the program comes from small fakes:
 * CKrTestServices, made current by a CKrTestServicesScope, and subclasses that record what reaches
 * them. Some tests also register the address of a local object process-wide, as an extension, plot
 * manager or filter, and must take it back before that object goes away.
 */
#include "KrApplications.h"
#include "KrBimEventReactor.h"
#include "KrDatabase.h"
#include "KrEditor.h"
#include "KrFileBuf.h"
#include "KrExtensionsImpl.h"
#include "KrHostAppServicesImpl.h"
#include "KrKitHookObjects.h"
#include "KrKitHooksModule.h"
#include "KrKitHooksTestServices.h"
#include "KrLayoutManagerReactor.h"
#include "KrModificationFilter.h"
#include "KrPlotConfigManager.h"
#include "KrTestSupport.h"
#include "KrUserFolders.h"
#include "KrViewportViews.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbSymbolTables.h"
#include "OdDbHatch.h"
#include "OdDbTable.h"
#include "OdDbXrefGraph.h"
#include "OdaKit.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <doctest/doctest.h>
#include <set>
#include <thread>

TEST_CASE("hooks install together; removal keeps the root hook until the next installation" * kKrRunnerOnly)
{
    // The test needs a process in which no hook is registered yet, so it stops here instead of
    // examining hooks that somebody else installed.
    REQUIRE_FALSE(GetKrDbCoreExtension());

    InstallKrExtensions();
    auto* core = dynamic_cast<CKrDbCoreExtensionImpl*>(GetKrDbCoreExtension());
    REQUIRE(core);
    CHECK(core->IsDrawImageFrameEnabled());
    CHECK(dynamic_cast<CKrDbExtensionImpl*>(GetKrDbExtension()));
    CHECK(dynamic_cast<CKrGeExtensionImpl*>(GetKrGeExtension()));
    CHECK(dynamic_cast<CKrDbRootExtensionImpl*>(GetKrDbRootExtension()));
    // The pointer is kept so that the last check can compare identities: after removal the very
    // same root object must still be registered, not merely some root hook.
    CKrRootExtension* root = GetKrRootExtension();
    CHECK(dynamic_cast<CKrRootExtensionImpl*>(root));

    RemoveKrExtensions();
    CHECK(GetKrDbCoreExtension() == nullptr);
    CHECK(GetKrDbExtension() == nullptr);
    CHECK(GetKrGeExtension() == nullptr);
    CHECK(GetKrDbRootExtension() == nullptr);
    CHECK(GetKrRootExtension() == root);
}

namespace {
// An editor reactor that the command stack holds as well.
struct StackEditorReactor : CKrEditorReactor, OdEdCommandStackReactor
{
};
} // namespace

TEST_CASE("editor reactors veto only while allowed, and collecting the vetoes clears them all")
{
    CKrRootExtensionImpl root;
    OdStaticRxObject<StackEditorReactor> first;
    OdStaticRxObject<StackEditorReactor> second;
    // This reactor is on the command stack but is no editor reactor. Together with the null entry
    // in the array it makes both walks step over elements that have no veto state.
    OdStaticRxObject<OdEdCommandStackReactor> plain;
    OdEdCommandStackReactorArray reactors{OdSmartPtr<OdEdCommandStackReactor>(&first), nullptr,
                                          OdSmartPtr<OdEdCommandStackReactor>(&plain),
                                          OdSmartPtr<OdEdCommandStackReactor>(&second)};

    first.veto(); // outside the window: not recorded
    CHECK(first.vetoState() == 0);
    // Opens the veto window: the state of both editor reactors goes from 0 to kVetoAllowed, and
    // only from then on does veto() leave a mark.
    CHECK(root.AllowReactorVeto(reactors));
    CHECK(first.vetoState() == CKrEditorReactor::kVetoAllowed);
    CHECK(second.vetoState() == CKrEditorReactor::kVetoAllowed);
    first.veto();
    // Only the first reactor has vetoed, and it is also the first in the array. The second must be
    // back at 0 as well, so collecting has to visit the whole array and may not stop at the first
    // veto it finds.
    CHECK(root.IsReactorVeto(reactors));
    CHECK(first.vetoState() == 0);
    CHECK(second.vetoState() == 0);
    // Asking again gives false because the first answer used the veto up; a caller that needs the
    // result twice has to keep it.
    CHECK_FALSE(root.IsReactorVeto(reactors));

    root.AddCallback([] {});
    root.AddCallback([] {});
    CHECK(root.GetCallbackCount() == 2);
}

TEST_CASE("COM API calls are logged while DEBUGMODE has bit 0x40" * kKrRunnerOnly)
{
    // The logs of the run's private temporary folder (the runner gives each
    // run a temporary folder of its own).
    const QDir dir{QString(KrPrivateTempFolder())};
    const QString path = dir.filePath("VELM_COM_API.log");
    // A log left in the folder would make the checks that no file was written fail, and would add
    // to the line counts further down.
    QFile::remove(path);
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    CKrTestServices services;
    // The root hook is never handed this host. It gets at DEBUGMODE through the current services,
    // so the host has to be entered there before anything is logged.
    services.host = &host;
    const CKrTestServicesScope scope(&services);
    CKrRootExtensionImpl root;
    CHECK(root.GetLogFolder() == KrPrivateTempFolder());
    const OdString info("/src/KrAcadApplication.cpp");

    // 0x3f sets the six bits below 0x40 and leaves 0x40 clear. A test for a nonzero DEBUGMODE
    // would log here, a test of the single bit does not.
    host.setDEBUGMODE(0x3f);
    root.WriteAPILog("get_Visible", "VELM_COM_API.log", &info);
    CHECK_FALSE(QFile::exists(path));

    host.setDEBUGMODE(0x40);
    // With logging switched on, three calls still write nothing: one without an API name, one
    // without a log name, and one whose log name would climb out of the log folder.
    root.WriteAPILog(nullptr, "VELM_COM_API.log", &info);
    root.WriteAPILog("get_Visible", nullptr, &info);
    root.WriteAPILog("get_Visible", "../VELM_COM_API.log", &info);
    CHECK_FALSE(QFile::exists(path));
    CHECK_FALSE(QFile::exists(dir.filePath("../VELM_COM_API.log")));

    // Reads the file afresh on each call. If it cannot be opened the list is empty, so the size
    // checks stop the test before a line is indexed.
    auto lines = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).split('\n') : QStringList();
    };
    root.WriteAPILog("get_Visible", "VELM_COM_API.log", &info);
    root.WriteAPILog("put_Visible", "VELM_COM_API.log", nullptr);
    QStringList log = lines();
    // Two calls give four pieces: the date line, one line per call, and the empty string that
    // split() returns after the final line break.
    REQUIRE(log.size() == 4);
    CHECK(QDateTime::fromString(log[0], Qt::TextDate).isValid());
    // With extra information the line gains three tabs and a "More Info" part; with a null
    // pointer, as in the next entry, it ends after the API name.
    CHECK(log[1] == "\tAPI Name: get_Visible\t\t\tMore Info: /src/KrAcadApplication.cpp");
    CHECK(log[2] == "\tAPI Name: put_Visible");
    CHECK(log[3].isEmpty());

    // A later run appends to the log of an earlier one, after a date line.
    CKrRootExtensionImpl nextRun;
    // This object has not written yet, so it puts its own date line first although the file
    // already has one.
    nextRun.WriteAPILog("Quit", "VELM_COM_API.log", nullptr);
    log = lines();
    // Three earlier lines, a new date line, the entry and the empty tail make six. Index 3, the
    // empty tail before, now holds the second date.
    REQUIRE(log.size() == 6);
    CHECK(QDateTime::fromString(log[3], Qt::TextDate).isValid());
    CHECK(log[4] == "\tAPI Name: Quit");

    // A log deleted while the program runs starts again with a date line.
    REQUIRE(QFile::remove(path));
    nextRun.WriteAPILog("Quit", "VELM_COM_API.log", nullptr);
    log = lines();
    // This object had already written its date line, so remembering that alone would not do: the
    // new file has to get one too. Date, entry and empty tail make three.
    REQUIRE(log.size() == 3);
    CHECK(QDateTime::fromString(log[0], Qt::TextDate).isValid());
}

TEST_CASE("work handed to the main thread has run there when the call returns")
{
    CKrDbCoreExtensionImpl core;
    QThread* const gui = QCoreApplication::instance()->thread();

    QThread* ranOn = nullptr;
    // Called on the GUI thread itself, the work has to run at once. Nothing is processing events
    // at this point, so waiting for a queued call would never end.
    core.ExecuteInMainThread([&] { ranOn = QThread::currentThread(); });
    CHECK(ranOn == gui);
    // Invoking an empty std::function throws std::bad_function_call, so an empty one has to be
    // noticed and dropped before the call.
    core.ExecuteInMainThread(std::function<void()>());

    ranOn = nullptr;
    // The GUI thread polls this flag while the worker runs, hence the atomic. The plain variables
    // beside it are read only after join(), which orders them.
    std::atomic<bool> returned{false};
    bool finishedBeforeReturn = false;
    std::thread worker([&] {
        bool finished = false;
        core.ExecuteInMainThread([&] {
            ranOn = QThread::currentThread();
            finished = true;
        });
        // Copies the flag straight after the call returns. It is true only if the work had
        // finished by then, so merely queueing the work would leave it false.
        finishedBeforeReturn = finished;
        returned = true;
    });
    // The worker waits for work that only this thread can do, so events must be processed until it
    // reports back. Joining right away would leave the two threads waiting for each other.
    while (!returned)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    CHECK(ranOn == gui);
    CHECK(finishedBeforeReturn);
}

TEST_CASE("nested command groups echo GROUP once" * kKrRunnerOnly)
{
    CKrTestServices services;
    const CKrTestServicesScope scope(&services);
    CKrDbCoreExtensionImpl core;
    auto echoes = [&services] { return services.commandLine.size(); };

    // The depth goes 1, 2, 1, 0, and just the step from 0 to 1 writes GROUP. Since the depth is
    // back at 0, the next pair echoes again and the count becomes 2.
    core.BeginGroupEcho();
    core.BeginGroupEcho();
    core.EndGroupEcho();
    core.EndGroupEcho();
    CHECK(echoes() == 1);
    CHECK(services.commandLine[0].text == "GROUP");
    core.BeginGroupEcho();
    core.EndGroupEcho();
    CHECK(echoes() == 2);
    // An end without a begin leaves the next begin silent.
    core.EndGroupEcho();
    // The lone end took the depth from 0 to -1. This begin brings it to 0, not 1, so nothing is
    // echoed and the depth reads 0 afterwards.
    core.BeginGroupEcho();
    CHECK(echoes() == 2);
    CHECK(core.GetGroupEchoDepth() == 0);
}

namespace {
// Drawings with external references whose files lie in a temporary folder;
// the test services find a path when the folder has its file.
struct XrefDrawings
{
    QTemporaryDir dir;
    CKrTestServices services;
    // Takes the address of the services, so it must be declared after them; it is then also
    // destroyed before them.
    CKrTestServicesScope scope{&services};
    // Holds a counted reference to each drawing, which keeps the plain pointers returned by
    // drawing() valid until the fixture ends.
    std::vector<OdDbDatabasePtr> drawings;

    XrefDrawings() { REQUIRE(dir.isValid()); }
    ~XrefDrawings()
    {
        // Tests link drawings in rings, such as c to d and back to c. The links are cut here,
        // while the list still holds every drawing, and not during the release of the drawings.
        for (const OdDbDatabasePtr& drawing : drawings)
            for (const OdDbObjectId& block : odDbXrefBlocks(drawing.get()))
                odDbDetachXref(block);
    }
    // A loaded drawing of that file (it exists on disk unless told not to).
    OdDbDatabase* drawing(const QString& file, bool exists = true)
    {
        OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
        // Only the name is set and nothing is read, so a drawing can carry the path of a file that
        // does not exist.
        db->setFilename(OdString(dir.filePath(file)));
        if (exists)
            addFile(file);
        drawings.push_back(db);
        return db.get();
    }
    void addFile(const QString& file)
    {
        QFile f(dir.filePath(file));
        REQUIRE(f.open(QIODevice::WriteOnly));
        // Each file is entered under two keys, the bare name that attach() stores and the full
        // path that drawing() sets. Both lead to the same full path, so an xref path and a
        // drawing's own name can be compared.
        services.files.insert(file, CKrString(dir.filePath(file)));
        services.files.insert(dir.filePath(file), CKrString(dir.filePath(file)));
    }
    // An xref block of host attaching the file, its drawing loaded or not.
    OdDbObjectId attach(OdDbDatabase* host, const QString& blockName, const QString& file,
                        OdDbDatabase* loaded = nullptr)
    {
        const OdDbObjectId block = odDbAttachXref(host, OdString(blockName), OdString(file));
        // Without a loaded drawing the block has just its path, and the check has nothing further
        // to walk below it.
        if (loaded)
            odDbSetXrefDatabase(block, loaded);
        return block;
    }
    bool check(OdDbDatabase* host, const OdDbObjectId& block)
    {
        // A new hook object for each check, so that no result can depend on an earlier one.
        CKrDbCoreExtensionImpl core;
        const OdDbBlockTableRecordPtr record(block.openObject());
        return core.CheckXrefCircularReference(host, record.get());
    }
};
} // namespace

TEST_CASE("an xref that references its own file is reported once" * kKrRunnerOnly)
{
    XrefDrawings x;
    // doctest runs the test case again from the top for each subcase, so each of them starts with
    // its own folder, host drawing and empty message list.
    OdDbDatabase* host = x.drawing("host.dwg");

    SUBCASE("through a nested xref")
    {
        OdDbDatabase* b = x.drawing("b.dwg");
        const OdDbObjectId blockB = x.attach(host, "B", "b.dwg", b);
        OdDbDatabase* c = x.drawing("c.dwg");
        x.attach(b, "C", "c.dwg", c);
        x.attach(c, "Back", "b.dwg"); // not loaded: its path counts
        // The walk goes from B (b.dwg) to C (c.dwg) to Back, whose path resolves to b.dwg again,
        // the file it started from.
        CHECK(x.check(host, blockB));
        // The message names the block that was checked, B, and not the nested block that closes
        // the circle.
        CHECK(x.services.messageTexts() == QStringList{"Error: Xref \"B\" contains circular reference"});
        // Compared as sets: how many hints came does not matter, as long as there was at least one
        // and every one was 5.
        CHECK(QSet<int>(x.services.hints.begin(), x.services.hints.end()) == QSet<int>{5});
    }
    SUBCASE("nested xrefs of other files, and a block that is no xref")
    {
        OdDbDatabase* b = x.drawing("b.dwg");
        const OdDbObjectId blockB = x.attach(host, "B", "b.dwg", b);
        x.attach(b, "C", "c.dwg");
        x.addFile("c.dwg");
        CHECK_FALSE(x.check(host, blockB));
        const OdDbObjectId plain = OdDbBlockTableRecord::createObject(host, OdString("Plain"))->objectId();
        // For an ordinary block the answer is a plain false, without a message.
        CHECK_FALSE(x.check(host, plain));
        CHECK(x.services.messageTexts().isEmpty());
    }
    SUBCASE("a cycle of other drawings ends the walk")
    {
        OdDbDatabase* a = x.drawing("a.dwg");
        const OdDbObjectId blockA = x.attach(host, "A", "a.dwg", a);
        OdDbDatabase* c = x.drawing("c.dwg");
        OdDbDatabase* d = x.drawing("d.dwg");
        x.attach(a, "C", "c.dwg", c);
        x.attach(c, "D", "d.dwg", d);
        x.attach(d, "C2", "c.dwg", c);
        // From a the walk reaches c, d and then c again. The ring does not contain a.dwg, so the
        // answer is false, but a walk that did not recognise drawings it has already seen would
        // circle between c and d forever.
        CHECK_FALSE(x.check(host, blockA));
        CHECK(x.services.messageTexts().isEmpty());
    }
    SUBCASE("files that cannot be found are nobody's")
    {
        const OdDbObjectId lost = x.attach(host, "Lost", "lost.dwg");
        OdDbDatabase* missing = x.drawing("missing.dwg", false);
        odDbSetXrefDatabase(lost, missing);
        x.attach(missing, "Gone", "gone.dwg");
        // Neither lost.dwg nor gone.dwg is known to the services. Two failed lookups must not
        // count as the same file, or Gone would look like a reference back to Lost.
        CHECK_FALSE(x.check(host, lost));
        CHECK(x.services.messageTexts().isEmpty());
    }
}

namespace {
// A program database with a reference set and a file-data name.
class ProgramDatabase : public CKrDatabase
{
public:
    const std::set<OdDbObjectId>& GetReferenceSet() const override { return references; }
    OdString GetFileDataName() const override { return fileDataName; }
    std::set<OdDbObjectId> references;
    OdString fileDataName;
};

OdDbObjectId addObject(OdDbDatabase& db)
{
    // Only the id outlives the statement; from then on the tests refer to the object by that id.
    return db.addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
}
} // namespace

TEST_CASE("purges keep what the program references and the named objects, once each")
{
    CKrDbCoreExtensionImpl core;
    OdStaticRxObject<ProgramDatabase> db;
    const OdDbObjectId a = addObject(db);
    const OdDbObjectId b = addObject(db);
    const OdDbObjectId c = addObject(db);
    const OdDbObjectId d = addObject(db);
    db.references = {a, c};

    OdArray<OdDbObjectId> candidates{a, b, a, c, d};
    // The result is false even though the list has been shortened, so what was filtered out can be
    // seen only in the array.
    CHECK_FALSE(core.FilterPurgeIds(&db, candidates));
    // Each referenced id strikes out one occurrence. From a, b, a, c, d the reference to a removes
    // the first a and the one to c removes c, which leaves b, a, d in their old order.
    CHECK(candidates == OdArray<OdDbObjectId>{b, a, d});

    OdDbDictionaryPtr named = OdRxObjectImpl<OdDbDictionary>::createObject();
    named->setAt(OdString("ACAD_ENTRY"), d);
    // Makes the dictionary the drawing's named-object dictionary, so its entry d becomes something
    // a purge has to keep.
    db.dxfFileState().namedObjects = db.addOdDbObject(named.get());
    CHECK_FALSE(core.FilterPurgeIds(&db, candidates));
    // The second pass starts from b, a, d. The remaining a goes because of the reference set, d
    // because of the dictionary entry, and b is left.
    CHECK(candidates == OdArray<OdDbObjectId>{b});

    OdUInt32 counts[3] = {0, 0, 0};
    // The counts run parallel to this list, so the array needs a slot for each id in it. The
    // reference to a is noted at its first position only, giving 1, 0, 0; c is referenced but not
    // listed and counts nowhere.
    const OdArray<OdDbObjectId> purge{a, b, a};
    CHECK_FALSE(core.CountHostReferences(&db, purge, counts));
    CHECK(counts[0] == 1);
    CHECK(counts[1] == 0);
    CHECK(counts[2] == 0);
    // A null count array is accepted, with the same false as its answer.
    CHECK_FALSE(core.CountHostReferences(&db, purge, nullptr));

    // A plain drawing of the kit has no program references or file data.
    OdStaticRxObject<OdDbDatabase> plain;
    OdArray<OdDbObjectId> same{a};
    core.FilterPurgeIds(&plain, same);
    CHECK(same.size() == 1);
    OdString name("unchanged");
    // On failure the output string must stay as it was, which is why it starts with a recognisable
    // text.
    CHECK_FALSE(core.GetDatabaseFileName(&plain, name));
    CHECK(name == "unchanged");
    db.fileDataName = OdString("/drawings/plan.dwg");
    CHECK(core.GetDatabaseFileName(&db, name));
    CHECK(name == "/drawings/plan.dwg");
}

namespace {
struct LayoutLog : CKrLayoutManagerReactor
{
    QStringList events;
    void layoutToBeActivated(const OdString& name, const OdDbObjectId&) override { events << "to be " + name; }
    void layoutActivated(const OdString& name, const OdDbObjectId&) override { events << "activated " + name; }
};

struct AuditingHook : CKrDbExtensionImpl
{
    // Answers eOk so that the forwarded result differs from the eNotImplemented that is given when
    // no hook is registered.
    OdResult AuditDualDimPlaceholder(OdDbDatabase*, OdDbAuditInfo*) override { return eOk; }
};

struct RecordingPlotManager : CKrPlotConfigManager
{
    CKrString GetCurrentDeviceName() const override { return device; }
    void SetCurrentDevice(const CKrString& name) override
    {
        device = name;
        // Counts the calls, because a device set again to its present name would not show in the
        // name alone.
        ++sets;
    }
    CKrString device;
    int sets = 0;
};

struct OddIdsOut : CKrModificationFilter
{
    // Lets even handles through and keeps odd ones out.
    bool Accept(const OdDbObjectId& id) const override { return OdUInt64(id.getHandle()) % 2 == 0; }
};
} // namespace

TEST_CASE("the core hook keeps its state and forwards what it cannot answer" * kKrRunnerOnly)
{
    CKrDbCoreExtensionImpl core;

    const OdGePoint2d five[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}};
    core.SetPointList(5, five);
    CHECK(core.GetPointList().size() == 5);
    CHECK(core.GetPointList()[4] == OdGePoint2d(0, 2));
    // A count of zero empties the list even though the pointer is valid: the new points replace
    // the old ones and are not added to them.
    core.SetPointList(0, five);
    CHECK(core.GetPointList().empty());

    // The save flag and target are the save's own (set only while it writes).
    CHECK_FALSE(core.SaveInProgressFlag());
    CHECK(core.SaveTargetFileName().isEmpty());
    core.SetCoreFlag(true);
    CHECK(core.GetCoreFlag());

    OdStaticRxObject<OdDbLayoutManagerReactor> kitReactor;
    // This reactor is of the kit's own class and not a CKrLayoutManagerReactor; the notification
    // has to cope with it and return normally.
    core.NotifyLayoutActivated(&kitReactor, OdString("Layout1"), OdDbObjectId());
    OdStaticRxObject<LayoutLog> reactor;
    core.NotifyLayoutToBeActivated(&reactor, OdString("Layout1"), OdDbObjectId());
    core.NotifyLayoutActivated(&reactor, OdString("Layout1"), OdDbObjectId());
    CHECK(reactor.events == QStringList{"to be Layout1", "activated Layout1"});

    // The registered hook is put back below, since the one set in between is a local object. A
    // failed CHECK does not end the test, so the restoring call is still reached.
    CKrDbExtension* previous = GetKrDbExtension();
    SetKrDbExtension(nullptr);
    CHECK(core.ForwardAuditDualDimPlaceholder(nullptr, nullptr) == eNotImplemented);
    AuditingHook hook;
    SetKrDbExtension(&hook);
    CHECK(core.ForwardAuditDualDimPlaceholder(nullptr, nullptr) == eOk);
    SetKrDbExtension(previous);

    CHECK_FALSE(core.ForwardToBimReactor(nullptr, 1, 2));
    CHECK_FALSE(core.ForwardToBimReactorSingle(nullptr));
    // Forwarding to the BIM reactor must answer false without loading the module just to find out.
    CHECK_FALSE(odrxDynamicLinker()->isModuleLoaded(OdString("KrBIM")));

    RecordingPlotManager plot;
    plot.device = CKrString("DWG To PDF.pc3");
    SetPlotConfigManagerForTests(&plot);
    core.SetCurrentPlotDevice(OdString("dwg to pdf.PC3"));
    // The names differ only in letter case, so the device counts as current already and the
    // manager is not called. The next name is really different and goes through.
    CHECK(plot.sets == 0);
    core.SetCurrentPlotDevice(OdString("PublishToWeb PNG.pc3"));
    CHECK(plot.device == "PublishToWeb PNG.pc3");
    // The manager is a local object, so its registration ends before the function does.
    SetPlotConfigManagerForTests(nullptr);

    OdStaticRxObject<OdDbDatabase> db;
    // The test relies on two objects added in a row getting one odd and one even handle; exactly
    // one of them then passes the filter.
    const OdDbObjectId first = addObject(db);
    const OdDbObjectId second = addObject(db);
    OddIdsOut filter;
    CKrModificationFilterManager::GetManager()->AddFilter(&filter);
    const OdArray<OdDbObjectId> modified = core.FilterModifiedObjects({first, second});
    // Taken out before the REQUIRE below, which leaves the function on failure and would otherwise
    // leave the manager with the address of a dead filter.
    CKrModificationFilterManager::GetManager()->RemoveFilter(&filter);
    REQUIRE(modified.size() == 1);
    CHECK(OdUInt64(modified[0].getHandle()) % 2 == 0);
}

namespace {
// A program database whose document shows one viewport in a view.
class ViewDatabase : public CKrDatabase, public CKrViewportViews
{
public:
    OdSmartPtr<OdGsView> GetViewportView(const OdDbObjectId& viewport) const override
    {
        // A null id also matches while nothing has been set as shown, which the checks on the
        // empty drawing make use of.
        return viewport == shown ? view : OdSmartPtr<OdGsView>();
    }
    OdDbObjectId shown;
    OdSmartPtr<OdGsView> view = OdRxObjectImpl<OdGsView>::createObject();
};
} // namespace

TEST_CASE("the active viewport's graphics view is the one the program database shows it in")
{
    CKrDbCoreExtensionImpl core;
    OdSmartPtr<ViewDatabase> db = OdRxObjectImpl<ViewDatabase>::createObject();
    // A real drawing is read for its viewport table, its paper-space block and the layout that
    // belongs to it.
    db->readFile(OdFileBuf::open(OdString(QStringLiteral(KR_DXF_TEST_DATA "/model_2018.dxf")), Oda::kFileRead,
                                 Oda::kOpenExisting)
                     .get());
    const OdSmartPtr<OdDbSymbolTable> viewports(db->getViewportTableId().openObject());
    const OdDbObjectId active = viewports->getAt(OdString("*Active"));
    REQUIRE_FALSE(active.isNull());
    CHECK(core.GetActiveViewportGsView(db.get(), true).isNull()); // shown nowhere
    db->shown = active;
    // With true the viewport comes from the *Active record of the viewport table. With false the
    // layout decides, and its active viewport is not yet the one shown.
    CHECK(core.GetActiveViewportGsView(db.get(), true) == db->view);
    CHECK(core.GetActiveViewportGsView(db.get(), false).isNull());

    // Paper space: the active viewport of the paper-space block's layout.
    const OdDbBlockTableRecordPtr paper(db->getPaperSpaceId().openObject());
    REQUIRE(paper);
    const OdSmartPtr<OdDbLayout> layout(paper->getLayoutId().openObject(OdDb::kForWrite));
    REQUIRE(layout);
    // The fake knows a single shown viewport, so the layout is pointed at that same id and the
    // paper-space path can find the view.
    layout->setActiveViewportId(active);
    CHECK(core.GetActiveViewportGsView(db.get(), false) == db->view);

    CHECK(core.GetActiveViewportGsView(nullptr, true).isNull());
    OdStaticRxObject<OdDbDatabase> plain;
    // A null database gives a null view, but a drawing that cannot supply viewport views is an
    // error and throws.
    CHECK_THROWS_AS(core.GetActiveViewportGsView(&plain, true), OdError_NotThatKindOfClass);
    // A drawing without tables or layouts has no active viewport.
    OdSmartPtr<ViewDatabase> empty = OdRxObjectImpl<ViewDatabase>::createObject();
    // Nothing is set as shown here, so the fake would hand out its view for a null id. A null
    // result therefore means that the hook never asks it with one.
    CHECK(core.GetActiveViewportGsView(empty.get(), true).isNull());
    CHECK(core.GetActiveViewportGsView(empty.get(), false).isNull());
}

namespace {
struct ForwardTarget : OdRxObject, OdDbCoreForwardTarget
{
    OdRxObjectPtr forwardedCall(int value) override
    {
        calls << value;
        // Returns itself, so a test can tell by the pointer that the call arrived and that its
        // result was passed back.
        return OdRxObjectPtr(this);
    }
    OdRxObjectPtr forwardedQuery() override
    {
        // Queries are noted as -1, which keeps them apart from the integer calls in one list and
        // shows the order.
        calls << -1;
        return OdRxObjectPtr(this);
    }
    QList<int> calls;
};
} // namespace

TEST_CASE("the core hook reaches tables, dimensions, file buffers and forward targets")
{
    CKrDbCoreExtensionImpl core;

    OdDbTablePtr table = OdRxObjectImpl<OdDbTable>::createObject();
    const OdDbBlockReferencePtr insert = OdRxObjectImpl<OdDbBlockReference>::createObject();
    CHECK(core.CastToTable(OdDbBlockReferencePtr(table)) == table);
    // A plain block reference is not an error for the cast: it gives null, just as a null pointer
    // does.
    CHECK(core.CastToTable(insert).isNull());
    CHECK(core.CastToTable(OdDbBlockReferencePtr()).isNull());
    core.SetTableHasClonedBlock(OdDbObjectPtr(table), true);
    CHECK(table->hasClonedBlock());
    // Set to false as well, to show that the argument is stored and the flag not simply raised.
    core.SetTableHasClonedBlock(OdDbObjectPtr(table), false);
    CHECK_FALSE(table->hasClonedBlock());
    // Unlike the cast above, this call throws for an object that is no table, while a null pointer
    // is ignored.
    CHECK_THROWS_AS(core.SetTableHasClonedBlock(OdDbObjectPtr(insert), true), OdError_NotThatKindOfClass);
    core.SetTableHasClonedBlock(OdDbObjectPtr(), true); // nothing to note

    OdSmartPtr<OdDbDimension> dimension = OdRxObjectImpl<OdDbDimension>::createObject();
    CHECK_FALSE(core.IsDynamicDimension(OdDbEntityPtr(dimension)));
    dimension->setDynamicDimension(true);
    CHECK(core.IsDynamicDimension(OdDbEntityPtr(dimension)));
    CHECK_FALSE(core.IsDynamicDimension(OdRxObjectImpl<OdDbLine>::createObject()));
    CHECK_FALSE(core.IsDynamicDimension(OdDbEntityPtr()));

    OdStaticRxObject<ForwardTarget> target;
    CHECK(core.ForwardIntegerCall(&target, 7).get() == &target);
    CHECK(core.ForwardQueryCall(&target).get() == &target);
    CHECK(target.calls == QList<int>{7, -1});
    // The block reference is no forward target, so there is nobody to call and the result is null.
    CHECK(core.ForwardIntegerCall(insert.get(), 7).isNull());
    CHECK(core.ForwardQueryCall(nullptr).isNull());

    // Declared before the buffer and the stream, so the folder is removed only after both of them
    // have let go of the file in it.
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    CKrFileBufPtr buffer = CKrFileBuf::createObject();
    CHECK(core.ForwardFileBufCall(buffer.get()).isNull()); // nothing open yet
    REQUIRE(buffer->Open(CKrString(path), Oda::kFileWrite, Oda::kCreateAlways, Oda::kShareDenyNo));
    const OdStreamBufPtr file = core.ForwardFileBufCall(buffer.get());
    REQUIRE(file);
    // Comparing file names shows that the stream handed out belongs to the file the buffer has
    // just opened.
    CHECK(file->fileName() == buffer->fileName());
    CHECK(core.ForwardFileBufCall(file.get()).isNull()); // no kernel buffer
    CHECK(core.ForwardFileBufCall(nullptr).isNull());
}

namespace {
class TestApp : public CKrAppInfo
{
public:
    explicit TestApp(const CKrString& path) : m_path(path) {}
    const CKrString& GetModulePath() const override { return m_path; }
    void SetName(const CKrString&) override {}
    // The getters return references and so need a member behind them. The path serves for name and
    // description too, and m_none for the lists.
    const CKrString& GetName() const override { return m_path; }
    void SetLoadControls(int) override {}
    int GetLoadControls() const override { return 0; }
    void SetDescription(const CKrString&) override {}
    const CKrString& GetDescription() const override { return m_path; }
    void SetManaged(bool) override {}
    bool IsManaged() const override { return false; }
    void SetGroups(const QStringList&) override {}
    const QStringList& GetGroups() const override { return m_none; }
    void SetCommandValues(const QStringList&) override {}
    const QStringList& GetCommandValues() const override { return m_none; }
    void SetCommandNames(const QStringList&) override {}
    const QStringList& GetCommandNames() const override { return m_none; }
    bool IsLoaded() const override { return loaded; }
    bool loaded = false;

private:
    CKrString m_path;
    QStringList m_none;
};

class TestApplications : public CKrApplications
{
public:
    CKrAppInfo* CreateAppInfo(const CKrString& path) override
    {
        // Each entry is allocated on its own, so the pointers returned here stay valid when the
        // vector grows.
        apps.push_back(std::make_unique<TestApp>(path));
        return apps.back().get();
    }
    int GetAppInfoCount() const override { return int(apps.size()); }
    CKrAppInfo* GetAppInfo(int index) const override { return apps.at(size_t(index)).get(); }
    void SetLoadGate(LoadGate) override {}
    bool HasLoadGate() const override { return true; }
    bool CanLoad(const CKrString&) const override { return true; }
    bool LoadApp(CKrAppInfo& app) override
    {
        // Noted inside the load, because the hook must bring it to the GUI thread and the add-in
        // manager itself would not complain.
        loadedOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        // Valid because CreateAppInfo is the one place that makes entries, and it makes only
        // TestApp objects.
        static_cast<TestApp&>(app).loaded = true;
        ++loads;
        return true;
    }
    void LoadStartupApps() override {}
    void UnloadAll() override {}
    int GetLoadedCount() const override { return loads; }

    std::vector<std::unique_ptr<TestApp>> apps;
    int loads = 0;
    bool loadedOnGuiThread = false;
};
} // namespace

TEST_CASE("the kit asks for add-ins that the add-in manager knows" * kKrRunnerOnly)
{
    TestApplications applications;
    applications.CreateAppInfo(CKrString("/opt/addins/Tools.krx"));
    CKrTestServices services;
    services.applications = &applications;
    const CKrTestServicesScope scope(&services);
    CKrDbCoreExtensionImpl core;

    // A path that the add-in manager does not list is refused without an attempt to load it.
    CHECK_FALSE(core.LoadApplication(OdString("/opt/addins/Unknown.krx")));
    CHECK(applications.loads == 0);
    // File names differ in letter case here.
    CHECK_FALSE(core.LoadApplication(OdString("/opt/addins/tools.krx")));
    CHECK(core.LoadApplication(OdString("/opt/addins/Tools.krx")));
    CHECK(applications.loads == 1);
    CHECK(applications.loadedOnGuiThread);
    // The add-in already reports itself as loaded, so the answer is true while the load count
    // stays at 1.
    CHECK(core.LoadApplication(OdString("/opt/addins/Tools.krx")));
    CHECK(applications.loads == 1);
}

