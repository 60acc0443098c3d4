#include "OdaKit.h"
#include "OdDbHostAppServices2.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
struct HeaderLog : OdDbDatabaseReactor, OdEditorReactor
{
    QStringList events;
    void headerSysVarWillChange(const OdDbDatabase*, const OdString& n) override { events << "db will " + n; }
    void headerSysVarChanged(const OdDbDatabase*, const OdString& n) override { events << "db changed " + n; }
    void goodbye(const OdDbDatabase*) override { events << "goodbye"; }
    void sysVarWillChange(OdDbDatabase* db, const OdString& n) override
    {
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

struct ProgramDatabase : OdDbDatabase
{
    static OdRxObjectPtr create() { return OdRxObjectImpl<ProgramDatabase>::createObject(); }
};

// Puts a fresh editor in place for the test and gives the old one back.
struct HeaderEditorSwap
{
    OdEditorPtr previous;
    OdSmartPtr<OdEditorImpl> editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    HeaderEditorSwap() { previous = odedSetEditor(editor); }
    ~HeaderEditorSwap() { odedSetEditor(previous); }
};

OdResBufPtr shortRb(int v) { return OdResBuf::newRb(kRtShort, OdInt16(v)); }
} // namespace

TEST_CASE("header variables ignore letter case, convert numbers and fire each change once")
{
    HeaderEditorSwap swap;
    OdStaticRxObject<HeaderLog> log;
    swap.editor->addReactor(&log);
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);
    db->addReactor(&log);
    CHECK(log.events == QStringList{"constructed"});
    CHECK(db->appServices() == &services);
    CHECK(db->getSysVar(OdString("measurement"))->getInt16() == 1);
    log.events.clear();

    db->setSysVar(OdString("Measurement"), OdResBuf::newRb(kRtLong, OdInt32(0)));
    OdResBufPtr stored = db->headerVar(OdString("MEASUREMENT"));
    CHECK(stored->restype() == kRtShort);
    CHECK(stored->getInt16() == 0);
    CHECK(log.events
          == QStringList{"db will MEASUREMENT", "editor will MEASUREMENT", "db changed MEASUREMENT",
                         "editor changed MEASUREMENT"});

    log.events.clear();
    db->setSysVar(OdString("MEASUREMENT"), shortRb(0));
    CHECK(log.events.isEmpty()); // unchanged
    CHECK_THROWS_AS(db->setSysVar(OdString("MEASUREMENT"), OdResBuf::newRb(kRtString, "metric")),
                    OdError_InvalidSysvarValue);
    CHECK_THROWS_AS(db->setSysVar(OdString("MEASUREMENT"), OdResBufPtr()), OdError);
    CHECK_THROWS_AS(db->getSysVar(OdString("KRODANOSUCHVAR")), OdError);

    // The copy handed out does not reach the stored value.
    stored->setInt16(5);
    CHECK(db->getSysVar(OdString("MEASUREMENT"))->getInt16() == 0);

    db->enableNotifications(false);
    db->setSysVar(OdString("USERS1"), OdResBuf::newRb(kRtString, "note"));
    CHECK(log.events == QStringList{"editor will USERS1", "editor changed USERS1"});
    CHECK(db->headerVarNames() == OdArray<OdString>{OdString("HANDSEED"), OdString("MEASUREMENT"), OdString("CLAYER"),
                                                    OdString("CELTYPE"), OdString("TEXTSTYLE"), OdString("DIMSTYLE"),
                                                    OdString("USERS1")});

    log.events.clear();
    db.release();
    CHECK(log.events == QStringList{"goodbye"});
}

TEST_CASE("a new drawing has its tables, standard records, spaces and layouts, and the standard records are current")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const auto recordName = [](const OdDbObjectId& id) {
        const OdDbObjectPtr object = id.isNull() ? OdDbObjectPtr() : id.openObject();
        const auto* record = OdDbSymbolTableRecord::cast(object.get());
        return record ? QString(record->getName()) : QString();
    };
    for (const OdDb::MeasurementValue measurement : {OdDb::kEnglish, OdDb::kMetric}) {
        CAPTURE(int(measurement));
        OdDbDatabasePtr db = services.createDatabase(true, measurement);
        CHECK(db->getMEASUREMENT() == measurement);
        CHECK_FALSE(db->hasUndo());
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
        db->writeFile(OdString(dir.filePath(QStringLiteral("new%1.dxf").arg(int(measurement)))), OdDb::kDxf,
                      OdDb::kDHL_CURRENT);
        CHECK(db->objectIds().size() == before);
    }
    CHECK(services.createDatabase(false)->getModelSpaceId().isNull());
}

TEST_CASE("variable dictionary entries answer for the database, reaching the header from inside")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase();
    const OdString name("KRODAWRAPPED");
    db->initHeaderVar(name, shortRb(3).get());
    int reads = 0;
    // An entry that wraps the database's own variable, read back by name.
    OdSysVarInfoPtr entry = OdSysVarInfo::createObject(
        OdString(),
        [&](OdDbDatabase* d) {
            ++reads;
            return OdResBuf::newRb(kRtShort, OdInt16(d->getSysVar(name)->getInt16() * 10));
        },
        [&](OdDbDatabase* d, const OdResBuf* v) { d->setSysVar(name, shortRb(v->getInt16() + 1)); });
    odSysVarDictionary()->putInfo(name, entry);

    CHECK(db->getSysVar(name)->getInt16() == 30);
    db->setSysVar(name, shortRb(4));
    CHECK(db->headerVar(name)->getInt16() == 5);
    CHECK(reads == 1);
    // Another spelling finds the same entry, whose own read reaches the header.
    CHECK(db->getSysVar(OdString("KrOdaWrapped"))->getInt16() == 50);

    entry->m_readOnly = true;
    CHECK_THROWS_AS(db->setSysVar(name, shortRb(1)), OdError);
    odSysVarDictionary()->remove(name);
}

TEST_CASE("createDatabase makes the class's registered constructor's database")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdRxClass* cls = OdDbDatabase::desc();
    const OdRxClass::Constructor previous = cls->constructor();
    cls->setConstructor(&ProgramDatabase::create);
    OdDbDatabasePtr db = services.createDatabase(false);
    cls->setConstructor(previous);

    CHECK(dynamic_cast<ProgramDatabase*>(db.get()) != nullptr);
    CHECK_FALSE(db->hasHeaderVar(OdString("MEASUREMENT")));
    CHECK(dynamic_cast<ProgramDatabase*>(services.createDatabase().get()) == nullptr);

    // A constructor that makes something else is refused.
    cls->setConstructor([] { return OdRxObjectPtr(OdRxObjectImpl<OdRxObject>::createObject()); });
    CHECK_THROWS_AS(services.createDatabase(), OdError_NotThatKindOfClass);
    cls->setConstructor(previous);
}

TEST_CASE("host services find existing files and refuse to read what is no drawing")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    QFile file(dir.filePath("pattern.pat"));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.close();
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdString expected = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());

    CHECK(services.findFile(OdString(file.fileName()), nullptr, OdDbHostAppServices::kPatternFile) == expected);
    CHECK(services.findFile(OdString("pattern.pat")).isEmpty());
    CHECK(services.findFile(OdString()).isEmpty());
    OdDbDatabasePtr db = services.createDatabase();
    db->setFilename(OdString(dir.filePath("drawing.dwg")));
    CHECK(services.findFile(OdString("pattern.pat"), db.get()) == expected);
    CHECK(services.findFile(OdString("missing.pat"), db.get()).isEmpty());

    CHECK(services.getMtMode() == 0);
    try {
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
        OdDbDatabasePtr source = plain.createDatabase();
        OdStreamBufPtr out = OdFileBuf::open(OdString(path), Oda::kFileWrite, Oda::kCreateAlways);
        source->writeFile(out.get(), OdDb::kDxf, OdDb::kDHL_CURRENT);
    }
    log.events.clear();

    for (OdDbHostAppServices* services : {static_cast<OdDbHostAppServices*>(&plain),
                                          static_cast<OdDbHostAppServices*>(&host)}) {
        CHECK(services->readFile(OdString(path)));
        CHECK(log.events == QStringList{"constructed", "opened drawing.dxf db"});
        log.events.clear();
    }
    // A read that fails announces nothing.
    QFile broken(dir.filePath("broken.dxf"));
    REQUIRE(broken.open(QIODevice::WriteOnly));
    broken.write("0\nSECTION\n2\nNONSENSE");
    broken.close();
    CHECK_THROWS_AS(host.readFile(OdString(broken.fileName())), OdError);
    CHECK(log.events.isEmpty());
}
