// Dragging geometry: the drag data read back byte by byte (big-endian
// counts, QVariant fields and doubles), the temporary drawing and its
// removal, the in-process reading that wants this run's token, and one
// drag at a time.
#include "KrEditor.h"
#include "KrExtCommands.h"
#include "KrGeometryDrop.h"
#include "OdEdCommandStack.h"
#include "OdRxDynamicLinker.h"
#include "KrGeometryDrag.h"
#include "KrSelectionTestWorld.h"
#include "KrTestSupport.h"
#include "OdDbHostAppServices.h"
#include "OdDbMLeader.h"
#include "OdDbPolylines.h"
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <cstring>
#include <gsl/gsl>

namespace {
// Big-endian reading, independent of QDataStream.
struct DragBytes
{
    // The position moves forward with each read, so fields have to be taken in the order in which
    // they were written.
    QByteArray bytes;
    int at = 0;
    // Builds the value from the highest byte down: 00 00 00 02 gives 2. At most 8 bytes fit, and
    // that many must remain. The quint8 cast keeps bytes above 127 from being sign-extended into
    // the bits already read.
    quint64 take(int n)
    {
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | quint8(bytes.at(at++));
        return v;
    }
    // The eight bytes are first put in order as an integer, then copied bit by bit into the
    // double; 3F F8 followed by six zero bytes gives 1.5.
    double takeDouble()
    {
        const quint64 bits = take(8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Checked after the last field, so surplus bytes at the end of the data fail the test as well.
    bool done() const { return at == bytes.size(); }
};

// Logs how each save starts and ends, so that the test can compare the number of begins with the
// number of completes and aborts.
struct DragSaveWatcher : CKrEditorReactor
{
    void beginSaveEx(OdDbDatabase*, const OdString&, OdInt32 type, OdInt32 version) override
    {
        events << QStringLiteral("begin %1 %2").arg(type).arg(version);
    }
    void saveComplete(OdDbDatabase*, const OdString&) override { events << "complete"; }
    void abortSave(OdDbDatabase*) override { events << "abort"; }
    QStringList events;
};
} // namespace

TEST_CASE("geometry drag: the drag data, the temporary drawing and its removal" * kKrRunnerOnly)
{
    SelWorld w;
    w.document->database->setAppServices(&w.world.host);
    DragSaveWatcher watcher;
    CKrEditorPtr editor = CKrEditor::createObject();
    editor->addReactor(&watcher);
    const OdEditorPtr previous = odedSetEditor(editor);
    // Runs on every way out, including a REQUIRE that throws, so later tests get the earlier
    // editor back.
    const auto restore = gsl::finally([&] { odedSetEditor(previous); });

    // These coordinates have exact binary forms, which is why the checks below may compare doubles
    // with ==.
    const OdGePoint3d base(1.5, -2, 0.25);
    QString file;
    int nested = 0;
    // Plays the part of the drag loop: StartDragGeometry calls it with the finished data while the
    // drag is still open. The value returned tells whether the drop landed in this process, and
    // that decides what happens to the temporary drawing.
    const auto exec = [&](QMimeData* data, bool here) {
        REQUIRE(data);
        CHECK(data->text() == "._DROPGEOMETRY");
        REQUIRE(data->urls().size() == 1);
        // Kept outside the callback, because the subcases ask after the drag whether the file
        // still exists.
        file = data->urls().first().toLocalFile();
        CHECK(QFileInfo(file).suffix() == "dxf");
        CHECK(QFileInfo(file).exists());
        // No access for group or others. Qt reports the rights of the current user next to those
        // of the owner, so both pairs belong to the expected value.
        CHECK(QFile(file).permissions() == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                            QFileDevice::WriteUser));
        CHECK(data->data("DATABASE").startsWith(CKrGeometryDrag::RunToken()));
        // The address of the database must not leave the process, so its decimal form may not
        // appear in the data.
        CHECK_FALSE(data->data("DATABASE").contains(QByteArray::number(quintptr(w.document->database.get()))));

        // A four-byte count comes first, then 13 bytes for each entity: a four-byte type, a
        // one-byte null flag and the eight-byte handle. Two entities make 4 + 2 * 13 = 30 bytes.
        DragBytes entities{data->data("ENTITIES")};
        CHECK(entities.take(4) == 2);
        for (const OdDbObjectId& id : {w.a, w.c}) {
            CHECK(entities.take(4) == 5);    // QVariant of an unsigned 64-bit integer
            CHECK(entities.take(1) == 0);    // not null
            CHECK(entities.take(8) == quint64(OdUInt64(id.getHandle())));
        }
        CHECK(entities.done());
        // Four bytes for the number of coordinates, then three doubles, 28 bytes in all.
        DragBytes point{data->data("BASE_POINT")};
        CHECK(point.take(4) == 3);
        CHECK(point.takeDouble() == 1.5);
        CHECK(point.takeDouble() == -2);
        CHECK(point.takeDouble() == 0.25);
        CHECK(point.done());
        // Only the program's own types: no OLE format is offered.
        for (const char* ole : {"Embed Source", "Link Source", "Link Source Descriptor", "Object Descriptor",
                                "Enhanced Metafile", "Windows Metafile"}) {
            CAPTURE(ole);
            CHECK_FALSE(data->formats().contains(QString::fromLatin1(ole)));
        }

        // The drawing holds the dragged entities, its base at the base point.
        OdStaticRxObject<OdDbHostAppServices> reader;
        // The file is opened through separate host services, so it has to be a complete drawing by
        // itself and cannot lean on the source document.
        OdDbDatabasePtr dragged = reader.readFile(OdString(file));
        REQUIRE(dragged);
        OdDbObjectPtr space;
        REQUIRE(dragged->getModelSpaceId().openObject(space) == eOk);
        CHECK(static_cast<OdDbBlockTableRecord*>(space.get())->entityCount() == 2);
        CHECK(dragged->getSysVar(OdString("INSBASE"))->getPoint3d() == base);

        // In this process with the token: the entities and the base point.
        std::vector<OdDbObjectId> ids;
        OdGePoint3d at;
        CHECK(CKrGeometryDrag::ReadInProcess(data, true, w.document.get(), ids, at));
        CHECK(ids == SelIds{w.a, w.c});
        CHECK(at == base);
        // Offered by another program, or with another token: not ours.
        CHECK_FALSE(CKrGeometryDrag::ReadInProcess(data, false, w.document.get(), ids, at));
        QMimeData forged;
        // The document id is the right one, and the other two formats are copied from the real
        // drag, so only the token can be the reason for the refusal.
        forged.setData("DATABASE", "0123:" + QByteArray::number(w.document->GetDocumentId()));
        forged.setData("ENTITIES", data->data("ENTITIES"));
        forged.setData("BASE_POINT", data->data("BASE_POINT"));
        CHECK_FALSE(CKrGeometryDrag::ReadInProcess(&forged, true, w.document.get(), ids, at));

        // A second hold during the drag starts nothing.
        nested = CKrGeometryDrag::StartDragGeometry(w.document.get(), {w.b}, base, [](QMimeData*) { return true; });
        // The nested call above has returned by now. Its own callback would report a drop, so the
        // -5001 checked later shows that this callback's answer was not used.
        return here;
    };

    SUBCASE("dropped in this process: the drawing goes at once")
    {
        // The callback reports a drop in this process, so nobody needs the file any longer and it
        // must be gone once the call returns.
        CHECK(CKrGeometryDrag::StartDragGeometry(w.document.get(), {w.a, w.c}, base,
                                                 [&](QMimeData* d) { return exec(d, true); }) == 5100);
        CHECK(nested == -5001);
        CHECK_FALSE(QFileInfo(file).exists());
        // The dragged entities, in their order, are the document's pickfirst selection after the
        // drag.
        CHECK(w.document->pickfirst->GetIdArray() == SelIds{w.a, w.c});
    }
    SUBCASE("dropped elsewhere: the drawing stays until the session ends")
    {
        // Another program may still be reading the file after the drag has ended, so it is put on
        // the pending list and deleted only by RemovePendingFiles.
        CHECK(CKrGeometryDrag::StartDragGeometry(w.document.get(), {w.a, w.c}, base,
                                                 [&](QMimeData* d) { return exec(d, false); }) == 5100);
        CHECK(QFileInfo(file).exists());
        CHECK(CKrGeometryDrag::PendingFiles() == std::vector<QString>{file});
        CKrGeometryDrag::RemovePendingFiles();
        CHECK_FALSE(QFileInfo(file).exists());
    }
    // A save that began was ended.
    CHECK(watcher.events.count("complete") + watcher.events.count("abort") ==
          watcher.events.filter("begin").size());
    // The watcher lives on the stack, so the editor must let go of it before the test returns.
    editor->removeReactor(&watcher);
}

TEST_CASE("geometry drag: handles that name no live entity are left out" * kKrRunnerOnly)
{
    SelWorld w;
    // The path names no real file. That does not matter here, because reading within the process
    // goes by the handles and not by the drawing file.
    QMimeData* data = CKrGeometryDrag::BuildMimeData(w.document.get(), {w.a, w.b}, OdGePoint3d(), "/nonexistent.dxf");
    // The caller owns the data returned by BuildMimeData.
    const std::unique_ptr<QMimeData> owned(data);
    // Erased only after its handle was written, so the data still lists two entities while just
    // one can be used. The reading succeeds with the one that is left.
    w.b.openObject(OdDb::kForWrite)->erase(true);
    std::vector<OdDbObjectId> ids;
    OdGePoint3d at;
    CHECK(CKrGeometryDrag::ReadInProcess(data, true, w.document.get(), ids, at));
    CHECK(ids == SelIds{w.a});
}

TEST_CASE("DROPGEOMETRY: the drop's entities are copied at the drop point (a move within the drawing moves them), "
          "undo takes them back; an unknown or used drop id changes nothing" * kKrRunnerOnly)
{
    const OdString module(kKrExtCommandsModule);
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    // Noted before anything is registered or loaded. If the running program already had the
    // module, the test must leave it loaded and registered when it ends.
    const bool programs = odrxHasModuleFactory(module) && linker->isModuleLoaded(module);
    KrRegisterExtCommandsModule();
    REQUIRE(linker->loadApp(module));
    // The command can be looked up only after the module has been loaded.
    const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("DROPGEOMETRY"));
    REQUIRE(command);

    // Line A (0,0)-(10,0) and circle C about (50,0) dragged from (0,0) and
    // dropped at (100,40).
    const auto lines = [](SelWorld& w) {
        // Ids that cannot be opened are passed over, so the result holds the lines that are
        // present now, in the order of the model space.
        std::vector<std::pair<OdGePoint3d, OdGePoint3d>> found;
        OdDbObjectPtr space;
        REQUIRE(w.document->database->getModelSpaceId().openObject(space) == eOk);
        for (const OdDbObjectId& id : static_cast<OdDbBlockTableRecord*>(space.get())->entityIds()) {
            OdDbObjectPtr object;
            if (id.openObject(object) == eOk)
                if (const auto* line = OdDbLine::cast(object.get()))
                    found.emplace_back(line->startPoint(), line->endPoint());
        }
        return found;
    };
    // The radius of 5 is tested along with the centre, so a copy that was changed in size does not
    // count.
    const auto circleAt = [](SelWorld& w, const OdGePoint3d& centre) {
        OdDbObjectPtr space;
        REQUIRE(w.document->database->getModelSpaceId().openObject(space) == eOk);
        for (const OdDbObjectId& id : static_cast<OdDbBlockTableRecord*>(space.get())->entityIds()) {
            OdDbObjectPtr object;
            if (id.openObject(object) == eOk)
                if (const auto* circle = OdDbCircle::cast(object.get()))
                    if (circle->center().isEqualTo(centre) && std::abs(circle->radius() - 5) < 1e-9)
                        return true;
        }
        return false;
    };
    struct Row
    {
        const char* action;
        bool knownId;
        // The drawing starts with two lines. A copy of A makes three, a move keeps two, and a
        // stale id changes nothing and leaves two.
        int linesAfter;   // A, B and the copies
        bool copiedHere;  // A's copy (or A itself) at (100,40)-(110,40)
        bool originalStays;
    };
    // Within one drawing LINK is expected to do the same as COPY.
    const Row rows[] = {
        {"COPY", true, 3, true, true},
        {"LINK", true, 3, true, true},
        {"MOVE", true, 2, true, false},
        {"COPY", false, 2, false, true},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.action));
        CAPTURE(row.knownId);
        SelWorld w;
        // Keeps the undo records in memory as a stack: the record pushed last is handed back
        // first, together with its tag.
        struct Undo : OdDbUndoController
        {
            std::vector<std::pair<OdUInt32, QByteArray>> records;
            void PushRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32 tag) override
            {
                // The bytes are copied out at once, so the record does not depend on the stream
                // after the call.
                QByteArray bytes(int(size), '\0');
                source->getBytes(bytes.data(), size);
                records.emplace_back(tag, bytes);
            }
            bool HasRecords() const override { return !records.empty(); }
            OdUInt32 PopRecord(OdStreamBuf* destination) override
            {
                // An empty stack is reported as an end of file instead of reading back() from an
                // empty vector.
                if (records.empty())
                    throw OdError(eEndOfFile);
                // Taken by value, because pop_back would leave a reference to the last element
                // dangling.
                const auto record = records.back();
                records.pop_back();
                destination->putBytes(record.second.constData(), OdUInt32(record.second.size()));
                return record.first;
            }
            void ClearRecords() override { records.clear(); }
        };
        OdSmartPtr<Undo> undo = OdRxObjectImpl<Undo>::createObject();
        // The controller has to be in place and a record opened before the command runs, otherwise
        // there would be nothing to undo below.
        w.document->database->setUndoController(undo.get());
        w.document->database->startUndoRecord();
        KrGeometryDrop::Payload drop;
        drop.sourceDocument = w.document->GetDocumentId();
        // A and C are dragged and B is not, so B has to be there unchanged in all the rows.
        drop.handles = {OdUInt64(w.a.getHandle()), OdUInt64(w.c.getHandle())};
        drop.basePoint = OdGePoint3d(0, 0, 0);
        QString id = KrGeometryDrop::Register(drop);
        // Taking the payload uses the id up, which turns a properly formed id into one that the
        // command can no longer find.
        if (!row.knownId) {
            KrGeometryDrop::Payload taken;
            REQUIRE(KrGeometryDrop::Take(id, taken)); // used up: the id is stale now
        }
        // Answered in the order in which the command asks: drop point, action, drop id. The id has
        // a leading blank, which the command must tolerate.
        w.answer({selPoint(100, 40), selText(row.action), OdResBuf::newRb(kRtString, OdString(" " + id))});
        command->execute(&w.document->context);
        const auto after = lines(w);
        CHECK(int(after.size()) == row.linesAfter);
        const auto has = [](const std::vector<std::pair<OdGePoint3d, OdGePoint3d>>& in, double x0, double y0,
                            double x1, double y1) {
            return std::any_of(in.begin(), in.end(), [&](const auto& l) {
                return l.first.isEqualTo(OdGePoint3d(x0, y0, 0)) && l.second.isEqualTo(OdGePoint3d(x1, y1, 0));
            });
        };
        // The shift is the drop point minus the base point, here (100,40). Line A therefore lands
        // at (100,40)-(110,40), and the circle's centre goes from (50,0) to (150,40).
        CHECK(has(after, 100, 40, 110, 40) == row.copiedHere);
        CHECK(has(after, 0, 0, 10, 0) == row.originalStays);
        CHECK(circleAt(w, {150, 40, 0}) == row.copiedHere);
        CHECK(circleAt(w, {50, 0, 0}) == row.originalStays);
        // The id is used up: a second run with it changes nothing.
        KrGeometryDrop::Payload again;
        CHECK_FALSE(KrGeometryDrop::Take(id, again));
        if (row.knownId) {
            w.document->database->startUndoRecord();
            // One undo must reverse the whole drop, for a move as well as for a copy: two lines
            // again, with A and C back in their first places.
            CHECK(w.document->database->undo());
            const auto undone = lines(w);
            CHECK(undone.size() == 2);
            CHECK(has(undone, 0, 0, 10, 0));
            CHECK_FALSE(has(undone, 100, 40, 110, 40));
            CHECK(circleAt(w, {50, 0, 0}));
            CHECK_FALSE(circleAt(w, {150, 40, 0}));
        }
        // Detached before the smart pointer releases the controller at the end of this pass.
        w.document->database->setUndoController(nullptr);
    }
    // The unload is expected to return true only if this test was the one that loaded the module;
    // if the program had it before, it stays.
    CHECK(linker->unloadModule(module) == !programs);
    if (!programs)
        KrUnregisterExtCommandsModule();
}

TEST_CASE("DROPGEOMETRY: polylines of vertices and multileaders are dropped and moved; a drop with a proxy is "
          "refused as a whole" * kKrRunnerOnly)
{
    const OdString module(kKrExtCommandsModule);
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const bool programs = odrxHasModuleFactory(module) && linker->isModuleLoaded(module);
    KrRegisterExtCommandsModule();
    REQUIRE(linker->loadApp(module));
    const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("DROPGEOMETRY"));
    REQUIRE(command);
    struct Row
    {
        const char* action;
        bool proxy;
        // Without a proxy there are five entities at the start, and copying two gives seven. With
        // the proxy there are six, and the refusal keeps it at six for both actions.
        int entitiesAfter; // A, B, C, the polyline, the multileader (the proxy) and the copies
        bool movedThere;   // a polyline and a multileader stand at the drop point
        bool originalsStay;
    };
    const Row rows[] = {
        {"COPY", false, 7, true, true},
        {"MOVE", false, 5, true, false},
        {"COPY", true, 6, false, true},
        {"MOVE", true, 6, false, true},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.action));
        CAPTURE(row.proxy);
        SelWorld w;
        // A 3D polyline from (0,0,0) and a multileader's text in (0,0)-(2,1).
        OdSmartPtr<OdDb3dPolyline> polyline = OdRxObjectImpl<OdDb3dPolyline>::createObject();
        // The entity is given its place in the drawing first, and its points are added afterwards.
        const OdDbObjectId p = w.append(polyline.get());
        polyline->appendPoint(OdGePoint3d(0, 0, 0));
        polyline->appendPoint(OdGePoint3d(1, 1, 1));
        // The reference is given up so that the test holds nothing on the polyline while the
        // command works on it.
        polyline = OdSmartPtr<OdDb3dPolyline>();
        OdSmartPtr<OdDbMLeader> leader = OdRxObjectImpl<OdDbMLeader>::createObject();
        leader->setContentType(OdDbMLeader::kMTextContent);
        // The box serves as the position: its lower corner at (0,0,0) has to be at (100,40,0)
        // after the drop.
        leader->setContentGeomExtents(OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0)));
        const OdDbObjectId m = w.append(leader.get());
        leader = OdSmartPtr<OdDbMLeader>();
        KrGeometryDrop::Payload drop;
        drop.sourceDocument = w.document->GetDocumentId();
        drop.handles = {OdUInt64(p.getHandle()), OdUInt64(m.getHandle())};
        // The polyline and the multileader stay in the payload, so these rows show that a single
        // proxy stops the entities that could have been dropped too.
        if (row.proxy) {
            OdSmartPtr<OdDbProxyEntity> proxy = OdRxObjectImpl<OdDbProxyEntity>::createObject();
            drop.handles.push_back(OdUInt64(w.append(proxy.get()).getHandle()));
        }
        w.answer({selPoint(100, 40), selText(row.action),
                  OdResBuf::newRb(kRtString, OdString(" " + KrGeometryDrop::Register(drop)))});
        command->execute(&w.document->context);

        // Each comparison adds 0 or 1, so the checks below can ask for exactly one entity at each
        // place and would notice a doubled copy.
        int entities = 0, polylinesThere = 0, polylinesHome = 0, leadersThere = 0, leadersHome = 0;
        OdDbObjectPtr space;
        REQUIRE(w.document->database->getModelSpaceId().openObject(space) == eOk);
        for (const OdDbObjectId& id : static_cast<OdDbBlockTableRecord*>(space.get())->entityIds()) {
            ++entities;
            OdDbObjectPtr object;
            REQUIRE(id.openObject(object) == eOk);
            OdGePoint3d start;
            // The cast gives null for other kinds of entity, and the second condition also leaves
            // out a polyline whose start cannot be read.
            if (const auto* line = OdDb3dPolyline::cast(object.get()); line && line->getStartPoint(start) == eOk) {
                polylinesThere += start.isEqualTo(OdGePoint3d(100, 40, 0));
                polylinesHome += start.isEqualTo(OdGePoint3d(0, 0, 0));
            }
            OdGeExtents3d box;
            if (const auto* note = OdDbMLeader::cast(object.get()); note && note->getContentGeomExtents(box) == eOk) {
                leadersThere += box.minPoint().isEqualTo(OdGePoint3d(100, 40, 0));
                leadersHome += box.minPoint().isEqualTo(OdGePoint3d(0, 0, 0));
            }
        }
        CHECK(entities == row.entitiesAfter);
        // Both kinds have to be at the drop point for this to be true, so a row that expects no
        // movement would not by itself notice one of them moving; the entity count covers a stray
        // copy.
        CHECK((polylinesThere == 1 && leadersThere == 1) == row.movedThere);
        CHECK((polylinesHome == 1 && leadersHome == 1) == row.originalsStay);
        // The message must appear in the proxy rows and be absent from the others.
        CHECK(w.wrote(QStringLiteral("Command rejected due to proxy entities.")) == row.proxy);
        CHECK_FALSE(w.wrote(QStringLiteral("could not be dropped")));
    }
    CHECK(linker->unloadModule(module) == !programs);
    if (!programs)
        KrUnregisterExtCommandsModule();
}

TEST_CASE("geometry dragged by another run: its drawing file in this user's temporary folder is read, another "
          "reader agrees, and the drop copies its model space with the layers it names; other files are refused" *
          kKrRunnerOnly)
{
    const OdGePoint3d base(2, 1, 0);
    QString file;
    {
        // A run drags line A on layer WALLS and circle C; no window of this
        // process takes it.
        SelWorld w;
        w.document->database->setAppServices(&w.world.host);
        {
            OdSmartPtr<OdDbLayerTableRecord> walls = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
            walls->setName(OdString("WALLS"));
            walls->setColor(OdCmEntityColor::byACI(5));
            // The layer goes into the table before the line is assigned to it, because setLayer
            // looks it up by name.
            const OdDbObjectPtr layers = w.document->database->getLayerTableId().openObject(OdDb::kForWrite);
            OdDbSymbolTable::cast(layers.get())->add(walls.get());
            OdDbEntity::cast(w.a.openObject(OdDb::kForWrite).get())->setLayer(OdString("WALLS"));
        }
        // Returning false means that no window here took the drop, so the file stays on disk after
        // this block and its drawing are gone.
        REQUIRE(CKrGeometryDrag::StartDragGeometry(w.document.get(), {w.a, w.c}, base, [&](QMimeData* data) {
                    file = data->urls().first().toLocalFile();
                    return false;
                }) == 5100);
    }
    REQUIRE(QFileInfo(file).isFile());
    // Set up as soon as the file is known to exist, so a REQUIRE failing further down does not
    // leave it in the temporary folder.
    const auto removeFiles = gsl::finally([] { CKrGeometryDrag::RemovePendingFiles(); });

    // What the other run offers: the marker, the file and its own token.
    QMimeData offered;
    offered.setText(QStringLiteral("._DROPGEOMETRY"));
    offered.setUrls({QUrl::fromLocalFile(file)});
    // The token differs from this run's own, so the drag counts as coming from elsewhere and only
    // the file can supply the geometry.
    offered.setData(QStringLiteral("DATABASE"), "0123456789abcdef0123456789abcdef:1");
    CHECK(KrGeometryDrop::DraggedDrawingFile(&offered, KrGeometryDrop::TempFolders()) == file);

    // Another program's reader: the two entities, the base point, no errors.
    const QString python = QStringLiteral(KR_INPUT_PYTHON);
    // The comparison runs only where Python can import ezdxf; otherwise the part is reported as
    // skipped and the rest of the test goes on.
    if (!python.isEmpty() && QProcess::execute(python, {"-c", "import ezdxf"}) == 0) {
        QProcess reader;
        reader.start(python, {"-c",
                              "import sys, ezdxf\n"
                              "doc = ezdxf.readfile(sys.argv[1])\n"
                              "b = doc.header['$INSBASE']\n"
                              "print(len(doc.audit().errors), ' '.join(e.dxftype() + ':' + e.dxf.layer for e in "
                              "doc.modelspace()), b[0], b[1])\n",
                              file});
        REQUIRE(reader.waitForFinished(120000));
        // The reader's error output is shown if the comparison below fails.
        INFO(reader.readAllStandardError().toStdString());
        // The output reads: no audit errors, the line on WALLS, the circle on layer 0, then x and
        // y of the base point.
        CHECK(QString::fromUtf8(reader.readAllStandardOutput()).trimmed() == "0 LINE:WALLS CIRCLE:0 2.0 1.0");
    } else {
        MESSAGE("ezdxf part skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
    }

    // Dropped on another drawing (without a WALLS layer) at (100,40).
    SelWorld target;
    KrGeometryDrop::Payload drop;
    REQUIRE(KrGeometryDrop::ReadDraggedDrawing(file, &target.world.host, drop));
    // The payload carries the drawing that was read, since there is no open document from which
    // the handles could be resolved.
    REQUIRE(drop.database);
    CHECK(drop.handles.size() == 2);
    CHECK(drop.basePoint.isEqualTo(base));
    const OdString module(kKrExtCommandsModule);
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const bool programs = odrxHasModuleFactory(module) && linker->isModuleLoaded(module);
    KrRegisterExtCommandsModule();
    REQUIRE(linker->loadApp(module));
    const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("DROPGEOMETRY"));
    REQUIRE(command);
    const QString id = KrGeometryDrop::Register(drop);
    // MOVE is answered, although the source is only a file: the result is still two new entities
    // in the target.
    target.answer({selPoint(100, 40), selText("MOVE"), OdResBuf::newRb(kRtString, OdString(" " + id))});
    command->execute(&target.document->context);
    OdDbObjectPtr space;
    REQUIRE(target.document->database->getModelSpaceId().openObject(space) == eOk);
    // The copies follow the target's own three entities in the order of the drag, which is why the
    // line is at index 3 and the circle at index 4.
    const OdArray<OdDbObjectId> ids = OdDbBlockTableRecord::cast(space.get())->entityIds();
    REQUIRE(ids.size() == 5); // A, B, C and the two copies
    const OdDbObjectPtr copiedLine = ids[3].openObject();
    REQUIRE(OdDbLine::cast(copiedLine.get()));
    // The shift is (100,40) minus the base point (2,1), so the line starts at (98,39) and the
    // circle's centre moves from (50,0) to (148,39).
    CHECK(OdDbLine::cast(copiedLine.get())->startPoint().isEqualTo(OdGePoint3d(98, 39, 0)));
    CHECK(OdDbLine::cast(copiedLine.get())->layer() == "WALLS");
    const OdDbObjectPtr layers = target.document->database->getLayerTableId().openObject();
    const OdDbObjectPtr walls = OdDbSymbolTable::cast(layers.get())->getAt(OdString("WALLS")).openObject();
    // The target had no such layer, so the drop has to bring the record with its colour and not
    // just the name.
    CHECK(OdDbLayerTableRecord::cast(walls.get())->colorIndex() == 5);
    const OdDbObjectPtr copiedCircle = ids[4].openObject();
    REQUIRE(OdDbCircle::cast(copiedCircle.get()));
    CHECK(OdDbCircle::cast(copiedCircle.get())->center().isEqualTo(OdGePoint3d(148, 39, 0)));
    CHECK(linker->unloadModule(module) == !programs);
    if (!programs)
        KrUnregisterExtCommandsModule();

    // Refused: not directly in the folder, another suffix, several files;
    // a link, a file others may write, one too large, one that is no
    // drawing are not read.
    const QDir temp(QFileInfo(file).absolutePath());
    // The genuine contents are reused for several of the files below, so those are refused for
    // their place, suffix or permissions and not for what they contain.
    QByteArray drawing;
    {
        QFile original(file);
        REQUIRE(original.open(QIODevice::ReadOnly));
        drawing = original.readAll();
    }
    // Sets the permissions explicitly after writing, so the result does not depend on the umask,
    // and returns the path for use inside the lists below.
    const auto put = [&](const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
        QFile made(path);
        REQUIRE(made.open(QIODevice::WriteOnly));
        made.write(bytes);
        made.close();
        REQUIRE(made.setPermissions(permissions));
        return path;
    };
    const QFileDevice::Permissions mine = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    REQUIRE(temp.mkpath("deeper"));
    const QString deeper = put(temp.filePath("deeper/drag.dxf"), drawing, mine);
    const QString dwg = put(temp.filePath("drag-copy.dwg"), drawing, mine);
    // Carries the same marker text as a real drag, which leaves the list of files as the only
    // thing that differs.
    const auto named = [](const QList<QUrl>& urls) {
        auto data = std::make_unique<QMimeData>();
        data->setText(QStringLiteral("._DROPGEOMETRY"));
        data->setUrls(urls);
        return data;
    };
    CHECK(KrGeometryDrop::DraggedDrawingFile(named({QUrl::fromLocalFile(deeper)}).get(), {temp.path()}).isEmpty());
    CHECK(KrGeometryDrop::DraggedDrawingFile(named({QUrl::fromLocalFile(dwg)}).get(), {temp.path()}).isEmpty());
    // The same acceptable file is named twice, so the number of files is what causes the refusal.
    CHECK(KrGeometryDrop::DraggedDrawingFile(
              named({QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)}).get(), {temp.path()})
              .isEmpty());
    CHECK(KrGeometryDrop::DraggedDrawingFile(named({QUrl(QStringLiteral("http://example.invalid/a.dxf"))}).get(),
                                             {temp.path()})
              .isEmpty());
    const QString link = temp.filePath("drag-link.dxf");
    REQUIRE(QFile::link(file, link));
    QFile large(temp.filePath("drag-large.dxf"));
    REQUIRE(large.open(QIODevice::WriteOnly));
    // One byte above the limit, the smallest size that has to be refused.
    REQUIRE(large.resize(KrGeometryDrop::kMaxDraggedDrawing + 1));
    large.close();
    REQUIRE(large.setPermissions(mine));
    const QString rows[] = {
        link,
        put(temp.filePath("drag-shared.dxf"), drawing, mine | QFileDevice::WriteGroup | QFileDevice::ReadGroup),
        large.fileName(),
        put(temp.filePath("drag-text.dxf"), "not a drawing\n", mine),
    };
    for (const QString& path : rows) {
        CAPTURE(path.toStdString());
        // All four have an acceptable name and place, so the first step returns the path. The
        // refusal has to come from ReadDraggedDrawing, which looks at the file itself.
        CHECK(KrGeometryDrop::DraggedDrawingFile(named({QUrl::fromLocalFile(path)}).get(), {temp.path()}) == path);
        KrGeometryDrop::Payload refused;
        CHECK_FALSE(KrGeometryDrop::ReadDraggedDrawing(path, &target.world.host, refused));
        // A refused reading must not leave a partly read drawing in the payload.
        CHECK(refused.database.isNull());
        // For the link this removes the link and not the drawing it points to.
        QFile::remove(path);
    }
    QFile::remove(deeper);
    QFile::remove(dwg);
}
