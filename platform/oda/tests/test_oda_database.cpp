/*
 * Exercises the database through its host services: header variables and their notices, the
 * contents of a new drawing, custom constructors, file search and reading, object notices with
 * undo, security parameters and purge. Reactors write what they hear into string lists, and the
 * cases compare those lists with the exact expected order, clearing them between steps. The
 * editor, the variable dictionary and the database class's constructor are shared by the whole
 * process, so a case that changes one puts it back. Many notices are sent when a smart pointer
 * closes its object, which is why inner blocks end just before a check.
 */
#include "OdaKit.h"
#include "OdDbHostAppServices2.h"
#include "OdTestUndoMemory.h"
#include "OdSecurityParams.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// Listens to a database and to the editor at once and keeps one list for both, so a test can check
// how the notices of the two sources interleave.
struct HeaderLog : OdDbDatabaseReactor, OdEditorReactor
{
    QStringList events;
    void headerSysVarWillChange(const OdDbDatabase*, const OdString& n) override { events << "db will " + n; }
    void headerSysVarChanged(const OdDbDatabase*, const OdString& n) override { events << "db changed " + n; }
    void goodbye(const OdDbDatabase*) override { events << "goodbye"; }
    void sysVarWillChange(OdDbDatabase* db, const OdString& n) override
    {
        // A change reported without a database is not recorded, so the list holds only variables
        // that belong to a drawing.
        if (db)
            events << "editor will " + n;
    }
    void sysVarChanged(OdDbDatabase* db, const OdString& n) override
    {
        if (db)
            events << "editor changed " + n;
    }
    void databaseConstructed(OdDbDatabase*) override { events << "constructed"; }
};

// Adds nothing to the base class but a type of its own, which lets a dynamic_cast tell whether
// createDatabase used the registered constructor.
struct ProgramDatabase : OdDbDatabase
{
    static OdRxObjectPtr create() { return OdRxObjectImpl<ProgramDatabase>::createObject(); }
};

// Puts a fresh editor in place for the test and gives the old one back.
struct HeaderEditorSwap
{
    OdEditorPtr previous;
    OdSmartPtr<OdEditorImpl> editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    // The member initializers have already run here, so the new editor exists before it is
    // installed. The returned smart pointer keeps the old editor until the destructor hands it
    // back, also when a REQUIRE leaves the test early.
    HeaderEditorSwap() { previous = odedSetEditor(editor); }
    ~HeaderEditorSwap() { odedSetEditor(previous); }
};

// Narrows to 16 bits, so callers pass values that fit an OdInt16.
OdResBufPtr shortRb(int v) { return OdResBuf::newRb(kRtShort, OdInt16(v)); }
} // namespace

TEST_CASE("header variables ignore letter case, convert numbers and fire each change once")
{
    // The editor must be in place before the database is made, or the log would miss the
    // "constructed" notice.
    HeaderEditorSwap swap;
    OdStaticRxObject<HeaderLog> log;
    swap.editor->addReactor(&log);
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);
    db->addReactor(&log);
    // The database is built with its variables already filled in, yet the editor reactor hears
    // only the construction and no variable changes.
    CHECK(log.events == QStringList{"constructed"});
    CHECK(db->appServices() == &services);
    CHECK(db->getSysVar(OdString("measurement"))->getInt16() == 1);
    log.events.clear();

    // The value arrives as a 32-bit long under a mixed-case name. It has to be stored as a short
    // under the one spelling MEASUREMENT, and the notices use that spelling too.
    db->setSysVar(OdString("Measurement"), OdResBuf::newRb(kRtLong, OdInt32(0)));
    OdResBufPtr stored = db->headerVar(OdString("MEASUREMENT"));
    CHECK(stored->restype() == kRtShort);
    CHECK(stored->getInt16() == 0);
    // Both reactors hear the "will" notice before either hears "changed", and the database's
    // reactor comes before the editor's in each pair.
    CHECK(log.events
          == QStringList{"db will MEASUREMENT", "editor will MEASUREMENT", "db changed MEASUREMENT",
                         "editor changed MEASUREMENT"});

    log.events.clear();
    db->setSysVar(OdString("MEASUREMENT"), shortRb(0));
    CHECK(log.events.isEmpty()); // unchanged
    // Numbers are converted between widths, but a string for a numeric variable is refused with
    // its own error class; a null buffer and an unknown name raise errors as well.
    CHECK_THROWS_AS(db->setSysVar(OdString("MEASUREMENT"), OdResBuf::newRb(kRtString, "metric")),
                    OdError_InvalidSysvarValue);
    CHECK_THROWS_AS(db->setSysVar(OdString("MEASUREMENT"), OdResBufPtr()), OdError);
    CHECK_THROWS_AS(db->getSysVar(OdString("KRODANOSUCHVAR")), OdError);

    // The copy handed out does not reach the stored value.
    stored->setInt16(5);
    // stored now holds 5 while the database still answers 0, so headerVar gave out a separate
    // buffer.
    CHECK(db->getSysVar(OdString("MEASUREMENT"))->getInt16() == 0);

    // Turning notifications off silences the database's own reactors only; the editor still
    // reports the change of USERS1.
    db->enableNotifications(false);
    db->setSysVar(OdString("USERS1"), OdResBuf::newRb(kRtString, "note"));
    CHECK(log.events == QStringList{"editor will USERS1", "editor changed USERS1"});
    // The comparison depends on order: USERS1, first set just above, comes last, and the
    // differently spelled writes to MEASUREMENT have added no second entry.
    CHECK(db->headerVarNames() == OdArray<OdString>{OdString("HANDSEED"), OdString("MEASUREMENT"), OdString("CLAYER"),
                                                    OdString("CELTYPE"), OdString("TEXTSTYLE"), OdString("DIMSTYLE"),
                                                    OdString("TDCREATE"), OdString("TDUCREATE"), OdString("TDUPDATE"),
                                                    OdString("TDUUPDATE"), OdString("USERS1")});

    log.events.clear();
    // Drops the last reference and so destroys the database. The goodbye still arrives although
    // notifications are off, and log is declared earlier, so it is alive to receive it.
    db.release();
    CHECK(log.events == QStringList{"goodbye"});
}

TEST_CASE("a new drawing has its tables, standard records, spaces and layouts, and the standard records are current")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    // Gives an empty name for a null id or for an object that is no symbol table record, so a
    // wrong id shows up as a failed comparison instead of a null dereference. The name is copied
    // while object still holds the record.
    const auto recordName = [](const OdDbObjectId& id) {
        const OdDbObjectPtr object = id.isNull() ? OdDbObjectPtr() : id.openObject();
        const auto* record = OdDbSymbolTableRecord::cast(object.get());
        return record ? QString(record->getName()) : QString();
    };
    // Runs the whole check for both measurement systems, since the standard records must not
    // depend on which one is chosen.
    for (const OdDb::MeasurementValue measurement : {OdDb::kEnglish, OdDb::kMetric}) {
        CAPTURE(int(measurement));
        OdDbDatabasePtr db = services.createDatabase(true, measurement);
        CHECK(db->getMEASUREMENT() == measurement);
        CHECK_FALSE(db->hasUndo());
        // Model and paper space must each be a real block table record that is tied to a layout.
        for (const OdDbObjectId& space : {db->getModelSpaceId(), db->getPaperSpaceId()}) {
            REQUIRE_FALSE(space.isNull());
            const OdDbObjectPtr object = space.openObject();
            const auto* block = OdDbBlockTableRecord::cast(object.get());
            REQUIRE(block != nullptr);
            CHECK_FALSE(block->getLayoutId().isNull());
        }
        // Held in the header by name, not only read back as a default.
        const struct
        {
            // Each row pairs the id the getter returns with the name expected for it. The loop
            // follows the id to its record and then reads the same name from the header, so the
            // two ways of asking must agree.
            const char* variable;
            OdDbObjectId current;
            const char* record;
        } current[] = {{"CLAYER", db->getCLAYER(), "0"},
                       {"CELTYPE", db->getCELTYPE(), "ByLayer"},
                       {"TEXTSTYLE", db->getTEXTSTYLE(), "Standard"},
                       {"DIMSTYLE", db->getDIMSTYLE(), "Standard"}};
        for (const auto& c : current) {
            CAPTURE(c.variable);
            CHECK(recordName(c.current) == QLatin1String(c.record));
            // Required rather than checked, because the next line dereferences the buffer found
            // under this name.
            REQUIRE(db->hasHeaderVar(OdString(c.variable)));
            CHECK(QString(db->headerVar(OdString(c.variable))->getString()) == QLatin1String(c.record));
        }
        {
            const OdDbObjectPtr object = db->getLinetypeTableId().openObject();
            const auto* linetypes = OdDbSymbolTable::cast(object.get());
            REQUIRE(linetypes != nullptr);
            CHECK(linetypes->has(OdString("Continuous")));
        }
        // Saving finds nothing missing.
        const auto before = db->objectIds().size();
        // The measurement value goes into the file name, so the two passes write separate files.
        // An object count that grew during the save would mean the new drawing lacked something
        // the writer had to add.
        db->writeFile(OdString(dir.filePath(QStringLiteral("new%1.dxf").arg(int(measurement)))), OdDb::kDxf,
                      OdDb::kDHL_CURRENT);
        CHECK(db->objectIds().size() == before);
    }
    // With false the database is made without its default contents, so there is no model space and
    // its id is null.
    CHECK(services.createDatabase(false)->getModelSpaceId().isNull());
}

TEST_CASE("variable dictionary entries answer for the database, reaching the header from inside")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase();
    const OdString name("KRODAWRAPPED");
    // Puts 3 into the header directly, before an entry of that name exists in the dictionary.
    db->initHeaderVar(name, shortRb(3).get());
    int reads = 0;
    // An entry that wraps the database's own variable, read back by name.
    OdSysVarInfoPtr entry = OdSysVarInfo::createObject(
        OdString(),
        [&](OdDbDatabase* d) {
            // Counts the calls and returns ten times the header value. The getSysVar inside uses
            // the entry's own name and must reach the header, otherwise the entry would call
            // itself without end.
            ++reads;
            return OdResBuf::newRb(kRtShort, OdInt16(d->getSysVar(name)->getInt16() * 10));
        },
        [&](OdDbDatabase* d, const OdResBuf* v) { d->setSysVar(name, shortRb(v->getInt16() + 1)); });
    odSysVarDictionary()->putInfo(name, entry);

    // The header holds 3, so the entry's read gives 3 * 10 = 30.
    CHECK(db->getSysVar(name)->getInt16() == 30);
    // The entry's write adds one, so 4 is stored as 5. reads stays at 1 afterwards: neither
    // setting the variable nor headerVar runs the entry's read, and the next getSysVar gives 5 *
    // 10 = 50.
    db->setSysVar(name, shortRb(4));
    CHECK(db->headerVar(name)->getInt16() == 5);
    CHECK(reads == 1);
    // Another spelling finds the same entry, whose own read reaches the header.
    CHECK(db->getSysVar(OdString("KrOdaWrapped"))->getInt16() == 50);

    // The flag is looked at on each write, so setting it on an entry already in the dictionary
    // takes effect at once.
    entry->m_readOnly = true;
    CHECK_THROWS_AS(db->setSysVar(name, shortRb(1)), OdError);
    // The dictionary is not owned by this database, so an entry left behind would still hold
    // lambdas that refer to this test's local variables.
    odSysVarDictionary()->remove(name);
}

TEST_CASE("createDatabase makes the class's registered constructor's database")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdRxClass* cls = OdDbDatabase::desc();
    const OdRxClass::Constructor previous = cls->constructor();
    // The constructor belongs to the class description and serves every later createDatabase, so
    // it is put back right after the one call that needs it and before any check.
    cls->setConstructor(&ProgramDatabase::create);
    OdDbDatabasePtr db = services.createDatabase(false);
    cls->setConstructor(previous);

    CHECK(dynamic_cast<ProgramDatabase*>(db.get()) != nullptr);
    // The argument false also holds for a program's own class: the database comes without the
    // default header variables.
    CHECK_FALSE(db->hasHeaderVar(OdString("MEASUREMENT")));
    CHECK(dynamic_cast<ProgramDatabase*>(services.createDatabase().get()) == nullptr);

    // A constructor that makes something else is refused.
    cls->setConstructor([] { return OdRxObjectPtr(OdRxObjectImpl<OdRxObject>::createObject()); });
    // The constructor returns a plain OdRxObject. createDatabase has to check the type it gets and
    // throw, not hand out a pointer to something that is no database.
    CHECK_THROWS_AS(services.createDatabase(), OdError_NotThatKindOfClass);
    cls->setConstructor(previous);
}

TEST_CASE("host services find existing files and refuse to read what is no drawing")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    // The file is created empty: the search only needs it to exist, and the read further down
    // needs it to have no content.
    QFile file(dir.filePath("pattern.pat"));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.close();
    OdStaticRxObject<OdDbHostAppServices> services;
    // findFile answers with an absolute path in the platform's own separators, so the expected
    // value is built the same way.
    const OdString expected = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());

    // A full path is found without a database. The bare name on the next line is not, because
    // nothing says which folder to look in.
    CHECK(services.findFile(OdString(file.fileName()), nullptr, OdDbHostAppServices::kPatternFile) == expected);
    CHECK(services.findFile(OdString("pattern.pat")).isEmpty());
    CHECK(services.findFile(OdString()).isEmpty());
    OdDbDatabasePtr db = services.createDatabase();
    // Only the name is set and no such drawing exists on disk. Its folder is enough for the search
    // to find a bare file name beside it.
    db->setFilename(OdString(dir.filePath("drawing.dwg")));
    CHECK(services.findFile(OdString("pattern.pat"), db.get()) == expected);
    CHECK(services.findFile(OdString("missing.pat"), db.get()).isEmpty());

    CHECK(services.getMtMode() == 0);
    try {
        // The file exists but holds no bytes, so the error is eEndOfFile and its description names
        // the file; a file that does not exist gives eFileNotFound instead.
        services.readFile(OdString(file.fileName()));
        FAIL("an empty file is no drawing");
    } catch (const OdError& e) {
        CHECK(e.code() == eEndOfFile);
        CHECK(e.description().contains(file.fileName()));
    }
    try {
        services.readFile(OdString(dir.filePath("missing.dwg")));
        FAIL("a missing drawing must throw");
    } catch (const OdError& e) {
        CHECK(e.code() == eFileNotFound);
    }
}

TEST_CASE("a drawing read by the host services is announced as constructed, then as opened under its file name")
{
    struct OpenLog : OdEditorReactor
    {
        QStringList events;
        void databaseConstructed(OdDbDatabase*) override { events << "constructed"; }
        void dwgFileOpened(OdDbDatabase* db, const OdString& fileName) override
        {
            // Records only the last part of the path, because the temporary folder differs from
            // run to run, and notes whether a database came with the notice.
            events << QStringLiteral("opened %1 %2").arg(QFileInfo(fileName).fileName()).arg(db ? "db" : "none");
        }
    };
    HeaderEditorSwap swap;
    OdStaticRxObject<OpenLog> log;
    swap.editor->addReactor(&log);
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString path = dir.filePath("drawing.dxf");
    OdStaticRxObject<OdDbHostAppServices> plain;
    OdStaticRxObject<OdDbHostAppServices2> host;
    {
        // The inner block destroys the stream and the source database before the file is read
        // back.
        OdDbDatabasePtr source = plain.createDatabase();
        OdStreamBufPtr out = OdFileBuf::open(OdString(path), Oda::kFileWrite, Oda::kCreateAlways);
        source->writeFile(out.get(), OdDb::kDxf, OdDb::kDHL_CURRENT);
    }
    // Making the source database was itself announced as constructed, so the list is emptied
    // before the reads are observed.
    log.events.clear();

    // The casts give both list elements one pointer type, without which the braced list could not
    // be deduced. Both kinds of host services must announce a read in the same way.
    for (OdDbHostAppServices* services : {static_cast<OdDbHostAppServices*>(&plain),
                                          static_cast<OdDbHostAppServices*>(&host)}) {
        CHECK(services->readFile(OdString(path)));
        CHECK(log.events == QStringList{"constructed", "opened drawing.dxf db"});
        log.events.clear();
    }
    // A read that fails announces nothing.
    QFile broken(dir.filePath("broken.dxf"));
    REQUIRE(broken.open(QIODevice::WriteOnly));
    // Starts like a DXF section but breaks off after an unknown section name, so the read fails in
    // the middle.
    broken.write("0\nSECTION\n2\nNONSENSE");
    broken.close();
    CHECK_THROWS_AS(host.readFile(OdString(broken.fileName())), OdError);
    CHECK(log.events.isEmpty());
}

namespace {
// The object notices a database gives, each as "<notice> <handle>".
struct ObjectLog : OdStaticRxObject<OdDbDatabaseReactor>
{
    // Filled by the overrides below. The handle in each entry shows which object a notice was
    // about, so a notice for the block cannot pass for one about its line.
    QStringList events;
    QList<OdDb::OpenMode> modes; // the object's open mode at each modified notice
    OdGePoint3d seenStart;       // a line's start as the modified notice read it
    bool throwOnModified = false;
    static QString h(const OdDbObject* o) { return o->getDbHandle().ascii(); }
    void objectAppended(const OdDbDatabase*, const OdDbObject* o) override { events << "appended " + h(o); }
    void objectErased(const OdDbDatabase*, const OdDbObject* o, bool erased) override
    {
        // One callback serves both directions: the flag is true for an erasure and false when the
        // object is brought back.
        events << (erased ? "erased " : "unerased ") + h(o);
    }
    void objectModified(const OdDbDatabase*, const OdDbObject* o) override
    {
        // Recorded before the possible throw at the end, so a notice whose handler fails is still
        // counted.
        events << "modified " + h(o);
        modes << o->openMode();
        if (const auto* line = dynamic_cast<const OdDbLine*>(o))
            seenStart = line->startPoint();
        if (throwOnModified)
            throw OdError(eInvalidInput, OdString("refused"));
    }
};
} // namespace

TEST_CASE("object notices: appended at the add, modified once per written opening, none for erasing or reading")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    db->initialize(OdDb::kEnglish);
    // The undo controller is set before the reactor is added, so nothing from the setup reaches
    // the log.
    OdSmartPtr<OdTestUndoMemory> undo = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    db->setUndoController(undo.get());
    ObjectLog log;
    db->addReactor(&log);
    const QString model = db->getModelSpaceId().getHandle().ascii();

    // Adding through a block: the entity is appended, the block (written
    // for its list) reported modified when it closes.
    OdDbObjectId id;
    {
        // line is declared before space, so at the end of the block space is destroyed first. Its
        // closing sends the modified notice, which is why the check inside sees only the append.
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        id = OdDbBlockTableRecord::cast(space.get())->appendEntity(line.get());
        CHECK(log.events == QStringList({"appended " + id.getHandle().ascii()}));
    }
    const QString handle = id.getHandle().ascii();
    CHECK(log.events == QStringList({"appended " + handle, "modified " + model}));
    // Starts a record after the append, so that the line's creation is not part of what is undone
    // later.
    db->startUndoRecord();

    // Two writes in one opening: one notice at the close, the object
    // readable (open for notify) while the reactors look.
    log.events.clear();
    log.modes.clear();
    {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        OdDbLine::cast(object.get())->setStartPoint(OdGePoint3d(1, 2, 3));
        OdDbLine::cast(object.get())->setEndPoint(OdGePoint3d(4, 5, 6));
        // Both setters have run, but nothing is reported while the object is still open for
        // writing.
        CHECK(log.events.isEmpty());
    }
    CHECK(log.events == QStringList({"modified " + handle}));
    // The opening was for write, yet the reactor saw kForNotify: the mode changes before the
    // notice goes out. The start point read inside the callback already has its new value.
    CHECK(log.modes == QList<OdDb::OpenMode>({OdDb::kForNotify}));
    CHECK(log.seenStart == OdGePoint3d(1, 2, 3));
    // This mark bounds the undo below. It takes back the erasures and the write of (7, 7, 7) but
    // stops before the write of (1, 2, 3).
    db->startUndoRecord();

    // Openings that write nothing report nothing.
    log.events.clear();
    { OdDbObjectPtr reading = id.openObject(OdDb::kForRead); }
    { OdDbObjectPtr writable = id.openObject(OdDb::kForWrite); }
    CHECK(log.events.isEmpty());

    // Erasing and bringing back are erasures only; a write followed by an
    // erasure in the same opening reports no modification either.
    {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        // Erasing and bringing back inside one opening do not cancel out; each gives its own
        // notice.
        REQUIRE(object->erase() == eOk);
        REQUIRE(object->erase(false) == eOk);
    }
    {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        OdDbLine::cast(object.get())->setStartPoint(OdGePoint3d(7, 7, 7));
        REQUIRE(object->erase() == eOk);
    }
    // Three notices from two openings. The new start point (7, 7, 7) leaves no "modified" entry
    // because the line was erased before its opening ended.
    CHECK(log.events == QStringList({"erased " + handle, "unerased " + handle, "erased " + handle}));

    // Undo writes back what it restores and reports it, as it reports the
    // erasures it takes back.
    log.events.clear();
    REQUIRE(db->undo());
    // Tests for presence only, so neither the order of the undo's notices nor further ones are
    // fixed here.
    CHECK(log.events.contains("unerased " + handle));
    CHECK(log.events.contains("modified " + handle));
    CHECK(OdDbLine::cast(id.openObject().get())->startPoint() == OdGePoint3d(1, 2, 3));

    // A reactor's exception stays inside the close; later closes report again.
    log.events.clear();
    // The close runs while the smart pointer is destroyed, where an escaping exception would
    // normally end the program. Two entries are expected: one from the failing handler and one
    // from the next opening.
    log.throwOnModified = true;
    {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        OdDbLine::cast(object.get())->setThickness(2.0);
    }
    log.throwOnModified = false;
    {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        OdDbLine::cast(object.get())->setThickness(3.0);
    }
    CHECK(log.events == QStringList({"modified " + handle, "modified " + handle}));

    // A reactor removed hears nothing more.
    db->removeReactor(&log);
    log.events.clear();
    {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        OdDbLine::cast(object.get())->setThickness(4.0);
    }
    CHECK(log.events.isEmpty());

    // A drawing read from a file reports none of the objects it brings or
    // completes, also to reactors that were there before the read.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notices.dxf"));
    db->writeFile(OdString(file), OdDb::kDxf, OdDb::kDHL_1032);
    OdDbDatabasePtr read = OdRxObjectImpl<OdDbDatabase>::createObject();
    // Added before the read on purpose: an object brought in by the file must not be mistaken for
    // a newly appended one.
    read->addReactor(&log);
    OdStreamBufPtr stream = OdFileBuf::open(OdString(file), Oda::kFileRead, Oda::kOpenExisting);
    read->readFile(stream.get());
    CHECK(log.events.isEmpty());
    // Afterwards its objects report as any others.
    {
        // The line keeps its handle through the file, so the handle from the first database finds
        // its counterpart in the second.
        OdDbObjectPtr object = read->getOdDbObjectId(id.getHandle()).openObject(OdDb::kForWrite);
        OdDbLine::cast(object.get())->setThickness(5.0);
    }
    CHECK(log.events == QStringList({"modified " + handle}));
    read->removeReactor(&log);
}

TEST_CASE("a database gives security parameters only after it was given a set, and keeps a copy")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase();
    OdSecurityParams read;
    // A marker value: when the database has no parameters the call returns false and must leave
    // the caller's structure as it was.
    read.sComment = "untouched";
    CHECK_FALSE(db->securityParams(read));
    CHECK(read.sComment == OdString("untouched"));
    CHECK(OdSecurityParams().nAlgId == 26625);
    CHECK(OdSecurityParams().nKeyLength == 40);

    OdSecurityParams given;
    given.nFlags = 3;
    given.password = "secret";
    given.sComment = "c";
    db->setSecurityParams(given);
    // Changed after the set was handed over; reading back "c" shows that the database does not
    // refer to the caller's structure.
    given.sComment = "changed after";
    REQUIRE(db->securityParams(read));
    CHECK(read.nFlags == 3);
    CHECK(read.password == OdString("secret"));
    CHECK(read.sComment == OdString("c"));
    // given never set this field, so the default travels with the copy.
    CHECK(read.nAlgId == 26625);
}

TEST_CASE("purge leaves the records that nothing uses and takes out the used ones")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase();
    // Adds a layer and returns its id. The table is open for write only during the call, so it is
    // closed again before the next layer is added.
    auto addLayer = [&](const char* name, const char* linetype) {
        OdDbObjectPtr table = db->getLayerTableId().openObject(OdDb::kForWrite);
        auto layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
        layer->setName(OdString(name));
        layer->setLinetypeName(OdString(linetype));
        return OdDbSymbolTable::cast(table.get())->add(layer.get());
    };
    const OdDbObjectId unused = addLayer("UNUSED", "Continuous");
    const OdDbObjectId walls = addLayer("WALLS", "Continuous");
    {
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        // This reference from an entity is the only difference between WALLS and UNUSED.
        line->setLayer(walls);
        static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
    }
    const OdDbObjectId zero = OdDbSymbolTable::cast(db->getLayerTableId().openObject().get())->getAt("0");
    // Both new layers name this linetype, so it counts as used although no entity asks for it
    // directly.
    const OdDbObjectId continuous =
        OdDbSymbolTable::cast(db->getLinetypeTableId().openObject().get())->getAt("Continuous");
    const OdDbObjectId model = db->getModelSpaceId();
    OdArray<OdDbObjectId> ids;
    for (const OdDbObjectId& id : {unused, walls, zero, continuous, model})
        ids.push_back(id);
    // The list is filtered in place: five candidates go in, and the ids still there afterwards are
    // those that could be removed.
    db->purge(ids);
    // Required, because the next line reads the first element.
    REQUIRE(ids.size() == 1);
    CHECK(ids[0] == unused);
}
