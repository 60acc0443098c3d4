/*
 * Checks the system variable table by building it into the kit's dictionary and then reading,
 * writing, replacing and removing entries by name. A Table object sets up a case: it starts the
 * kit if needed, puts stub services with a real host services object in place, resets the
 * dictionary, runs the build, and undoes all this when it is destroyed. Drawings come from its
 * drawing() or activeDrawing(), the second with an undo controller in memory whose records a case
 * can count. Because the dictionary, the kept kit functions and the current services are global, a
 * case declares its Table first, so that its drawings are released before the teardown.
 */
#include "KrDatabase.h"
#include "KrDatabaseModule.h"
#include "KrDocumentStub.h"
#include "KrHostAppModule.h"
#include "KrServices.h"
#include "KrSysVarCallbacks.h"
#include "KrSysVarInstall.h"
#include "KrSystemServicesStub.h"
#include "KrSystemVariableTable.h"
#include "KrTestSupport.h"
#include "OdDbHeaderVariables.h"
#include "OdEditor.h"
#include "OdRxSystemServices.h"
#include "OdStreamBuf.h"
#include "OdSysVarDict.h"
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <doctest/doctest.h>

namespace {
// The kit for one case: this runner's own, or the one that runs already.
struct KitRun
{
    OdStaticRxObject<OdRxSystemServices> services;
    // Evaluated before the constructor body calls odInitialize, so it records whether the kit was
    // already running. The destructor then shuts down only a kit that this object started.
    const bool own = !odIsInitialized();
    KitRun()
    {
        if (own)
            odInitialize(&services);
    }
    ~KitRun()
    {
        if (own)
            odUninitialize();
    }
};

// An undo store in memory, last in, first out: PushRecord appends a copy of the bytes and
// PopRecord takes the newest one off the end.
struct MemoryController : OdDbUndoController
{
    QList<QByteArray> records;
    void PushRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32) override
    {
        // The bytes need no initial value, because getBytes fills the whole of the requested size.
        QByteArray bytes(int(size), Qt::Uninitialized);
        source->getBytes(bytes.data(), size);
        records.append(bytes);
    }
    bool HasRecords() const override { return !records.isEmpty(); }
    OdUInt32 PopRecord(OdStreamBuf* destination) override
    {
        // takeLast needs a list that is not empty, so popping with nothing stored ends in an error
        // before it.
        if (records.isEmpty())
            throw OdError(eEndOfFile);
        const QByteArray record = records.takeLast();
        destination->putBytes(record.constData(), OdUInt32(record.size()));
        // PushRecord does not store its third argument, so there is nothing to give back here but
        // 0.
        return 0;
    }
    void ClearRecords() override { records.clear(); }
};

struct Document : CKrDocumentStub
{
    OdDbDatabasePtr database;
    OdDbDatabasePtr GetDatabase() const override { return database; }
};

// A manager of at most one document, which Table puts straight into `active`. Opening and creating
// give null, and closing, queued input and reactors do nothing, so a case must not rely on them.
struct DocumentManager : CKrDocumentManager
{
    std::shared_ptr<CKrDocument> active;
    CKrDocument* OpenDocument(const CKrString&, const OdCodePageId*, const CKrOpenDocumentRequest&, const OdString&) override
    {
        return nullptr;
    }
    CKrDocument* NewDocument(const CKrString&, const CKrNewDocumentRequest&, const OdString&, const CKrString&) override
    {
        return nullptr;
    }
    void CloseDocument(CKrDocument*) override {}
    void CloseAllDocuments() override {}
    CKrDocument* GetActiveDocument() const override { return active.get(); }
    // The argument is ignored: the active document stays the one in `active`, whichever is asked
    // for.
    CKrDocument* ActivateDocument(CKrDocument*) override { return GetActiveDocument(); }
    int GetDocumentCount() const override { return active ? 1 : 0; }
    CKrDocument* GetDocument(int index) const override { return index == 0 ? active.get() : nullptr; }
    bool IsOpenDocument(const CKrDocument* d) const override { return d && d == active.get(); }
    // Null even for the active document's own drawing; a lookup by database finds nothing in these
    // tests.
    CKrDocument* FindDocumentByDatabase(const OdDbDatabase*) const override { return nullptr; }
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument* d) const override
    {
        return IsOpenDocument(d) ? active : nullptr;
    }
    std::shared_ptr<CKrDocument> GetActiveDocumentRef() const override { return active; }
    void UpdateAllDocuments() override {}
    void CheckAndReportXrefFileNotFound(OdDbDatabase*) override {}
    void QueueInput(CKrDocument*, const CKrCommandExpressionPtr&) override {}
    void AddReactor(CKrDocumentManagerReactor*) override {}
    void RemoveReactor(CKrDocumentManagerReactor*) override {}
    bool HasReactor(CKrDocumentManagerReactor*) const override { return false; }
};

struct Services : CKrSystemServicesStub
{
    DocumentManager documents;
    // Not owned: it points at the object that Table::host keeps alive, and stays null until
    // Table's constructor sets it.
    CKrHostAppServices* host = nullptr;
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrHostAppServices* GetHostAppServices() const override { return host; }
};

// Keeps the order and the names of the events but not the values, so a case can compare the whole
// list with the expected pairs.
struct EventLog : OdEditorReactor
{
    QStringList events;
    void sysVarWillChange(OdDbDatabase*, const OdString& name) override { events << QStringLiteral("will ") + name; }
    void sysVarChanged(OdDbDatabase*, const OdString& name) override { events << QStringLiteral("changed ") + name; }
};

// A kit entry of BACKZ with a plain function, so that the kept getter can be
// told apart from any other.
OdResBufPtr kitBackz(OdDbDatabase*)
{
    return OdResBuf::newRb(kRtReal, 42.0);
}

// The setting of a case: the kit with its own entries (as it starts), the
// services with a host services object registered, the program's database
// class, and the table built over it. `prepare` runs on the kit's
// dictionary before the build.
struct Table
{
    // Declared first and therefore destroyed last: the host services, the log and the controller
    // below are released while the kit still runs.
    KitRun kit;
    Services services;
    // Read before the constructor body puts this object's services in place, so that the
    // destructor can restore what was there.
    CKrSystemServices* previous = GetKrSystemServices();
    CKrHostAppServicesPtr host = CreateKrHostAppServices();
    // Whether the program's database class is still unregistered. Only then does this object
    // register it, and unregister it again, so classes that someone else registered survive the
    // case.
    bool ownClasses = !odrxFindClass(OdString("CKrDatabaseImpl"));
    OdStaticRxObject<EventLog> log;
    OdSmartPtr<MemoryController> controller;

    template <class Prepare>
    explicit Table(Prepare prepare)
    {
        // The host pointer is filled in before the services become current, so code that asks for
        // the host services during the build finds them.
        services.host = host.get();
        SetKrSystemServices(&services);
        if (ownClasses)
            KrRegisterDatabaseClasses();
        // The kept kit functions are global and could still be those of an earlier case; the build
        // below has to keep what this dictionary holds.
        KrClearSavedSdkSysVars();
        odSysVarDictionary()->clear(); // as the kit starts it
        prepare(*odSysVarDictionary());
        RegisterSystemVariables();
        odedEditor()->addReactor(&log);
    }
    Table() : Table([](OdSysVarDictionary&) {}) {}
    ~Table()
    {
        // The log is a member of this object, so the editor must let go of it before it is
        // destroyed. The active document goes next, which drops its drawing before the database
        // classes are unregistered.
        odedEditor()->removeReactor(&log);
        services.documents.active.reset();
        KrClearSavedSdkSysVars();
        odSysVarDictionary()->clear();
        if (ownClasses)
            KrUnregisterDatabaseClasses();
        SetKrSystemServices(previous);
    }

    OdDbDatabasePtr drawing()
    {
        // The drawing is created through the class registered by name, so it is of the program's
        // own database class, which the drawing variables need.
        OdRxClass* cls = odrxFindClass(OdString("CKrDatabaseImpl"));
        REQUIRE(cls);
        // The temporary that create() returns lives to the end of this statement, long enough for
        // the checked pointer to take its own reference.
        OdDbDatabasePtr db = OdDbDatabasePtr::checked(cls->create().get());
        REQUIRE(db);
        db->setAppServices(host.get());
        return db;
    }
    // A drawing that is the active document's and records undo.
    OdDbDatabasePtr activeDrawing()
    {
        auto document = std::make_shared<Document>();
        document->database = drawing();
        // Kept in the Table as well, so that a case can count the records. Another call replaces
        // both the controller and the active document.
        controller = OdRxObjectImpl<MemoryController>::createObject();
        document->database->setUndoController(controller.get());
        services.documents.active = document;
        return document->database;
    }
};

// Returns the whole message, not the bare variable name, so callers look for the name with
// contains().
OdString nameOf(const OdError& e)
{
    return e.description();
}

// The value is narrowed to 16 bits, so an int outside that range would not arrive as given; the
// case that needs 70000 builds a 32-bit value itself.
OdResBufPtr shortRb(int v)
{
    return OdResBuf::newRb(kRtShort, OdInt16(v));
}
} // namespace

TEST_CASE("the table: 606 keys, RE-INIT moved, CTAB alone converts, read-only entries have no setter" * kKrRunnerOnly)
{
    Table t;
    OdSysVarDictionaryPtr dict = odSysVarDictionary();
    QStringList names = GetSystemVariableTableNames();
    REQUIRE(names.size() == 606);
    // removeDuplicates edits the list in place. A result of 0 also means that the loops below
    // still run over the full table.
    CHECK(names.removeDuplicates() == 0);
    CHECK(names.first() == "MENUNAME");
    CHECK(names.last() == "TRACEOSNAP");

    int readOnly = 0;
    for (const QString& name : names) {
        CAPTURE(name);
        const OdSysVarInfoPtr info = dict->getInfo(OdString(name));
        REQUIRE(info);
        // The dictionary's reference and this one: nothing else holds it.
        CHECK(info->numRefs() == 2);
        CHECK(bool(info->m_getter));
        CHECK(bool(info->m_mapper) == (name == "CTAB"));
        CHECK(info->isReadOnly() == IsSystemVariableReadOnly(name));
        // A guarded setting keeps its setter for the confirmed change.
        CHECK(bool(info->m_setter) == (!IsSystemVariableReadOnly(name) || info->m_guarded));
        readOnly += info->isReadOnly() ? 1 : 0;
    }
    // 109 read-only by their rows, and the five settings that guard loading.
    CHECK(readOnly == 114);
    CHECK(dict->has(OdString("RE-INIT")));
    CHECK_FALSE(dict->has(OdString("RE_INIT")));
    // Besides the table, the kit's own entries of the header variables that
    // the program does not take over, and nothing else.
    CHECK(dict->has(OdString("ORTHOMODE")));
    CHECK(dict->has(OdString("LTSCALE")));
    // The loop above shows that the table's names are in the dictionary; this one goes the other
    // way and catches keys that nobody expects.
    for (const OdString& key : dict->names()) {
        CAPTURE(key);
        // The extra parentheses turn the condition into one bool first, because doctest cannot
        // take apart an expression joined by ||.
        CHECK((names.contains(key) || key == QLatin1String("RE-INIT") || key == QLatin1String("ORTHOMODE") ||
               odDbHeaderVariable(key)));
    }
    for (const char* guarded : {"SECURELOAD", "TRUSTEDPATHS", "LEGACYCODESEARCH", "ACADLSPASDOC", "SECUREREMOTEACCESS"}) {
        CAPTURE(guarded);
        CHECK(IsSystemVariableReadOnly(QString::fromLatin1(guarded)));
        const OdSysVarInfoPtr info = dict->getInfo(OdString(guarded));
        REQUIRE(info);
        CHECK(info->m_guarded);
        CHECK(info->isReadOnly());
    }
    // Only the guarded ones.
    int guardedCount = 0;
    for (const QString& name : names)
        guardedCount += dict->getInfo(OdString(name))->m_guarded ? 1 : 0;
    // Together with the five names checked above, a total of five rules out a guarded entry
    // elsewhere in the table.
    CHECK(guardedCount == 5);

    // An install over an entry that the build gave a conversion (CTAB's)
    // keeps the entry and takes the conversion away.
    const OdSysVarInfoPtr ctab = dict->getInfo(OdString("CTAB"));
    OdSysVarInfoPtr entry;
    // The dictionary is fetched from the system registry as a plain OdRxDictionary. That the
    // install finds the same CTAB object shows that it is the one odSysVarDictionary() gives.
    InstallSysVar(false, OdRxDictionary::cast(odrxSysRegistry()->getAt(OdString("ODDB_SYSVARDICT")).get()), entry,
                  CKrString(QStringLiteral("CTAB")), &SysVarGet_CTAB, &SysVarSet_CTAB);
    CHECK(entry.get() == ctab.get());
    CHECK_FALSE(entry->m_mapper);
    CHECK(bool(entry->m_setter));
}

TEST_CASE("read-only variables are refused by name, also where the kit's entry had a setter" * kKrRunnerOnly)
{
    Table t;
    OdDbDatabasePtr db = t.drawing();
    // The kit starts MENUNAME, DWGNAME and the others with a setter of its own.
    db->setHeaderVar(OdString("MENU"), OdResBuf::newRb(kRtString, OdString("acad")).get());
    // MENUNAME shows the header's MENU, so the header write gives it a known value although
    // writing MENUNAME by name is refused below.
    CHECK(KrGetSystemVariable(OdString("MENUNAME"), db.get())->getString() == OdString("acad"));
    struct Case
    {
        const char* name;
        OdResBufPtr value;
    };
    const Case cases[] = {
        {"MENUNAME", OdResBuf::newRb(kRtString, OdString("other"))},
        {"DWGNAME", OdResBuf::newRb(kRtString, OdString("x.dwg"))},
        {"BACKZ", OdResBuf::newRb(kRtReal, 3.0)},
        {"ACADVER", OdResBuf::newRb(kRtString, OdString("1"))},
        {"DBMOD", shortRb(4)},
        {"SECURELOAD", shortRb(0)},
        {"TRUSTEDPATHS", OdResBuf::newRb(kRtString, OdString("/tmp"))},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        const OdResBufPtr before = KrGetSystemVariable(OdString(c.name), db.get());
        // Both ways in are tried, the program's function and the drawing's own setSysVar, so that
        // neither gets round the read-only rule.
        CHECK_THROWS_AS(KrSetSystemVariable(OdString(c.name), db.get(), c.value.get()), OdError);
        CHECK_THROWS_AS(db->setSysVar(OdString(c.name), c.value.get()), OdError);
        CHECK(KrGetSystemVariable(OdString(c.name), db.get())->value() == before->value());
    }
    // Asks the holder directly: the refused 0 must not have reached the host services, whatever
    // the read by name shows.
    CHECK(t.host->getSECURELOAD() == 1);
}

TEST_CASE("a replaced drawing variable keeps the kit's own pair; one the kit lacks keeps none" * kKrRunnerOnly)
{
    // Runs before the build, which therefore meets a BACKZ entry with known functions and no
    // CGEOCS entry at all. The BACKZ setter does nothing; it is there so that there is a setter to
    // keep.
    Table t([](OdSysVarDictionary& dict) {
        dict.putInfo(OdString("BACKZ"), OdSysVarInfo::createObject(OdString("BACKZ"), &kitBackz,
                                                                   [](OdDbDatabase*, const OdResBuf*) {}));
        dict.remove(OdString("CGEOCS"));
    });
    const OdSysVarInfoPtr backz = odSysVarDictionary()->getInfo(OdString("BACKZ"));
    REQUIRE(backz);
    // target() gives null unless the stored function is exactly a plain pointer of this type,
    // hence the REQUIRE before it is dereferenced.
    const KrSysVarGetter* kept = KrSavedSdkSysVar(OdString("BACKZ"))->getter.target<KrSysVarGetter>();
    REQUIRE(kept);
    CHECK((*kept == &kitBackz));
    CHECK(bool(KrSavedSdkSysVar(OdString("BACKZ"))->setter));
    // The program's entry: its getter, no setter.
    const KrSysVarGetter* getter = backz->m_getter.target<KrSysVarGetter>();
    REQUIRE(getter);
    CHECK((*getter == &SysVarGet_BACKZ));
    CHECK_FALSE(backz->m_setter);
    OdDbDatabasePtr db = t.drawing();
    // The entry's getter is SysVarGet_BACKZ, yet the answer is kitBackz's 42.0, so the program's
    // getter passes the read on to the kept one.
    CHECK(KrGetSystemVariable(OdString("BACKZ"), db.get())->getDouble() == 42.0);

    // The record for CGEOCS can still be looked up; it is its two functions that are empty.
    CHECK_FALSE(KrSavedSdkSysVar(OdString("CGEOCS"))->getter);
    CHECK_FALSE(KrSavedSdkSysVar(OdString("CGEOCS"))->setter);
    // The value is set on the database object and read by name, which shows that CGEOCS works from
    // the program's own storage without a kept kit getter.
    CKrDatabase* own = dynamic_cast<CKrDatabase*>(db.get());
    REQUIRE(own);
    REQUIRE(own->setCGEOCS(OdString("UTM84-32N")));
    CHECK(KrGetSystemVariable(OdString("CGEOCS"), db.get())->getString() == OdString("UTM84-32N"));

    // GRIDMODE goes through the kit's getter, which reads the drawing header.
    db->setHeaderVar(OdString("GRIDMODE"), OdResBuf::newRb(70, OdInt16(1)).get());
    CHECK(KrGetSystemVariable(OdString("GRIDMODE"), db.get())->getBool());
}

TEST_CASE("a second build takes the program's own entries over without keeping them as the kit's" * kKrRunnerOnly)
{
    Table t;
    OdDbDatabasePtr db = t.drawing();
    const OdUInt32 entries = odSysVarDictionary()->numEntries();
    // The dictionary now holds the program's entries. Were they kept as the kit's, a getter that
    // passes the read on to the kept one would call itself without end.
    RegisterSystemVariables();
    // The kept getter still reads the header, not the program's entry again.
    const KrSysVarGetter* kept = KrSavedSdkSysVar(OdString("SNAPANG"))->getter.target<KrSysVarGetter>();
    // A null `kept` passes too: it means that the kept getter is not a plain function pointer, so
    // it cannot be SysVarGet_SNAPANG.
    CHECK_FALSE((kept && *kept == &SysVarGet_SNAPANG));
    KrSetSystemVariable(OdString("SNAPANG"), db.get(), OdResBuf::newRb(kRtReal, 0.5).get());
    CHECK(KrGetSystemVariable(OdString("SNAPANG"), db.get())->getDouble() == 0.5);
    CHECK(odSysVarDictionary()->numEntries() == entries);
}

TEST_CASE("writing by name: values reach the holder's checks and refusals are errors that name the variable" * kKrRunnerOnly)
{
    Table t;
    OdDbDatabasePtr db = t.drawing();
    struct Case
    {
        const char* name;
        OdResBufPtr value;
        bool accepted;
    };
    // The rows run in order on one drawing and one host, and later checks rely on that. 101 is one
    // above the top of 3DMSENSITIVITY's range. The text "7" and the real 7.5 lie near values that
    // PICKBOX takes, so it is their kind that gets them refused.
    const Case cases[] = {
        {"PICKBOX", shortRb(5), true},
        {"PICKBOX", shortRb(60), false},
        {"3DMSENSITIVITY", shortRb(101), false},
        {"CIRCLERAD", OdResBuf::newRb(kRtReal, -1.0), false},
        {"CIRCLERAD", OdResBuf::newRb(kRtReal, 2.5), true},
        // A value of another kind is refused, not turned into a number.
        {"PICKBOX", OdResBuf::newRb(kRtString, OdString("7")), false},
        {"PICKBOX", OdResBuf::newRb(kRtReal, 7.5), false},
        {"PICKBOX", OdResBuf::newRb(kRtLong, OdInt32(70000)), false},
        {"AUTONEWNAME", shortRb(1), false},
        {"LASTPOINT", OdResBuf::newRb(kRtString, OdString("1,2")), false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        const OdString name(c.name);
        const OdResBufPtr before = KrGetSystemVariable(name, db.get());
        if (c.accepted) {
            KrSetSystemVariable(name, db.get(), c.value.get());
            // Compared as doubles so that one check serves both the 16-bit 5 and the real 2.5.
            CHECK(KrGetSystemVariable(name, db.get())->getDouble() == c.value->getDouble());
            continue;
        }
        try {
            KrSetSystemVariable(name, db.get(), c.value.get());
            // FAIL leaves the case with doctest's own exception, not an OdError, so the handler
            // below does not swallow it.
            FAIL("accepted");
        } catch (const OdError& e) {
            CHECK(e.code() == eInvalidSysvarValue);
            CHECK(nameOf(e).contains(name));
        }
        CHECK(KrGetSystemVariable(name, db.get())->value() == before->value());
    }
    // Still the 5 of the first row: the refused PICKBOX rows after it changed nothing in the
    // holder either.
    CHECK(t.host->getPICKBOX() == 5);
    CHECK(dynamic_cast<CKrDatabase*>(db.get())->getCIRCLERAD() == 2.5);

    // A text goes to the setter as a copy; the writer's buffer is handed back.
    const OdResBufPtr text = OdResBuf::newRb(kRtString, OdString("DRAWING_"));
    const long refs = text->numRefs();
    KrSetSystemVariable(OdString("AUTONEWNAME"), db.get(), text.get());
    CHECK(text->numRefs() == refs);
    CHECK(t.host->getAUTONEWNAME() == OdString("DRAWING_"));
}

TEST_CASE("the settings that the kit's host services keep are written through the program's public setters" * kKrRunnerOnly)
{
    Table t;
    OdDbDatabasePtr db = t.activeDrawing();
    db->startUndoRecord();
    const int before = t.controller->records.size();
    KrSetSystemVariable(OdString("TRACEOSNAP"), db.get(), OdResBuf::newRb(280, OdInt16(1)).get());
    // Starting the next record before the count is compared means that the record with the change
    // is complete by then.
    db->startUndoRecord();
    CHECK(t.host->getTRACEOSNAP() == 1);
    // The kit's own copy follows, and a read by name shows the same.
    OdDbHostAppServices2& kitBase = *t.host;
    // The qualified name bypasses the program's override and reads the copy that the kit's base
    // class keeps.
    CHECK(kitBase.OdDbHostAppServices2::getTRACEOSNAP() == 1);
    CHECK(KrGetSystemVariable(OdString("TRACEOSNAP"), db.get())->getInt16() == 1);
    CHECK(t.log.events == QStringList({"will TRACEOSNAP", "changed TRACEOSNAP"}));
    CHECK(t.controller->records.size() > before);

    t.log.events.clear();
    // 2 is refused before anything is announced: both copies keep their 1 and the log, cleared
    // just above, stays empty.
    CHECK_THROWS_AS(KrSetSystemVariable(OdString("TRACEOSNAP"), db.get(), OdResBuf::newRb(280, OdInt16(2)).get()),
                    OdError_InvalidSysvarValue);
    CHECK(t.host->getTRACEOSNAP() == 1);
    CHECK(kitBase.OdDbHostAppServices2::getTRACEOSNAP() == 1);
    CHECK(t.log.events.isEmpty());
    CHECK_THROWS_AS(KrSetSystemVariable(OdString("TRACEPAPERCTL"), db.get(), shortRb(51).get()),
                    OdError_InvalidSysvarValue);

    // MtMode by name is the host services' query of the kit's base.
    const OdDbHostAppServices& base = *t.host;
    CHECK(KrGetSystemVariable(OdString("MtMode"), nullptr)->getInt16() == base.getMtMode());
}

TEST_CASE("host variables read alike through any drawing; drawing variables are each drawing's own" * kKrRunnerOnly)
{
    Table t;
    OdDbDatabasePtr a = t.drawing();
    OdDbDatabasePtr b = t.drawing();
    // Written through one drawing, then read without a drawing and through another: the value
    // belongs to the host services, and the drawing passed in does not select it.
    KrSetSystemVariable(OdString("OSMODE"), a.get(), shortRb(7).get());
    CHECK(KrGetSystemVariable(OdString("OSMODE"), nullptr)->getInt16() == 7);
    CHECK(KrGetSystemVariable(OdString("OSMODE"), b.get())->getInt16() == 7);
    KrSetSystemVariable(OdString("HPNAME"), a.get(), OdResBuf::newRb(kRtString, OdString("SOLID")).get());
    CHECK(KrGetSystemVariable(OdString("HPNAME"), a.get())->getString() == OdString("SOLID"));
    CHECK(KrGetSystemVariable(OdString("HPNAME"), b.get())->getString() != OdString("SOLID"));
    // Through the kit's own access by name as well.
    CHECK(a->getSysVar(OdString("HPNAME"))->getString() == OdString("SOLID"));

    // A drawing variable needs a drawing of the program's class.
    CHECK_THROWS_AS(KrGetSystemVariable(OdString("HPNAME"), nullptr), OdError);
    // A database of the kit's base class has no place for the program's drawing variables, so the
    // read fails with a class error and does not fall back to a default.
    OdDbDatabasePtr plain = OdRxObjectImpl<OdDbDatabase>::createObject();
    CHECK_THROWS_AS(KrGetSystemVariable(OdString("HPNAME"), plain.get()), OdError_NotThatKindOfClass);
    // DATE as a date, CDATE as a number; both read-only.
    CHECK(KrGetSystemVariable(OdString("DATE"), a.get())->restype() == kRtReal);
    CHECK(KrGetSystemVariable(OdString("CDATE"), a.get())->restype() == kRtReal);
}

TEST_CASE("TABLEINDICATOR and TableIndicator are two variables; a name without its letter case finds the upper-case one" * kKrRunnerOnly)
{
    Table t;
    OdSysVarDictionaryPtr dict = odSysVarDictionary();
    const OdSysVarInfoPtr upper = dict->getInfo(OdString("TABLEINDICATOR"));
    const OdSysVarInfoPtr mixed = dict->getInfo(OdString("TableIndicator"));
    REQUIRE(upper);
    REQUIRE(mixed);
    CHECK(upper.get() != mixed.get());
    CHECK(KrGetSystemVariable(OdString("TABLEINDICATOR"), nullptr)->restype() == kRtShort);
    CHECK(KrGetSystemVariable(OdString("TableIndicator"), nullptr)->restype() == kDxfBool);

    // Each of the two is changed in turn while the other is checked: after the 0 here
    // TableIndicator is still true, and clearing that one leaves the 0 alone.
    KrSetSystemVariable(OdString("TABLEINDICATOR"), nullptr, shortRb(0).get());
    CHECK(t.host->getTABLEINDICATOR() == 0);
    CHECK(t.host->getTableIndicator());
    KrSetSystemVariable(OdString("TableIndicator"), nullptr, OdResBuf::newRb(kDxfBool, false).get());
    CHECK_FALSE(t.host->getTableIndicator());
    CHECK(t.host->getTABLEINDICATOR() == 0);

    // An exact spelling wins; otherwise letter case is ignored and the upper-case name is
    // preferred. "Tableindicator" equals neither key and so finds TABLEINDICATOR, while MTMODE
    // finds MtMode, and RE_INIT differs from RE-INIT by more than case.
    const struct
    {
        const char* asked;
        const char* found;
    } cases[] = {
        {"TABLEINDICATOR", "TABLEINDICATOR"}, {"TableIndicator", "TableIndicator"},
        {"tableindicator", "TABLEINDICATOR"}, {"Tableindicator", "TABLEINDICATOR"},
        {"MTMODE", "MtMode"},                 {"re-init", "RE-INIT"},
        {"RE_INIT", ""},                      {"NOSUCHVARIABLE", ""},
    };
    for (const auto& c : cases) {
        CAPTURE(c.asked);
        CHECK(dict->findName(OdString(c.asked)) == OdString(c.found));
    }
    CHECK_THROWS_AS(KrGetSystemVariable(OdString("NOSUCHVARIABLE"), nullptr), OdError);
}

TEST_CASE("a read by name follows the dictionary: replaced, removed and added entries, also from inside a read" *
          kKrRunnerOnly)
{
    Table t;
    OdSysVarDictionaryPtr dict = odSysVarDictionary();
    // Makes an entry with a getter only. The number is captured by value, so the entry can outlive
    // the call that made it.
    const auto fixed = [](OdInt16 v) {
        return OdSysVarInfo::createObject(OdString(), [v](OdDbDatabase*) { return shortRb(v); });
    };
    // Reading in lower case before the entry is replaced matters: a lookup remembered for this
    // spelling would give the old value in the checks below.
    CHECK(KrGetSystemVariable(OdString("osmode"), nullptr)->getInt16() == t.host->getOSMODE());

    // This reference keeps the program's entry alive while it is out of the dictionary, so that it
    // can be put back afterwards.
    const OdSysVarInfoPtr own = dict->getInfo(OdString("OSMODE"));
    dict->putInfo(OdString("OSMODE"), fixed(11));
    CHECK(KrGetSystemVariable(OdString("osmode"), nullptr)->getInt16() == 11);
    CHECK(KrGetSystemVariable(OdString("OSMODE"), nullptr)->getInt16() == 11);
    dict->remove(OdString("OSMODE"));
    CHECK_THROWS_AS(KrGetSystemVariable(OdString("OSMODE"), nullptr), OdError);
    dict->putInfo(OdString("OSMODE"), own);

    // A name unknown at first is found once it is added.
    CHECK_THROWS_AS(KrGetSystemVariable(OdString("KRLATERVARIABLE"), nullptr), OdError);
    dict->putInfo(OdString("KRLATERVARIABLE"), fixed(5));
    CHECK(KrGetSystemVariable(OdString("KRLATERVARIABLE"), nullptr)->getInt16() == 5);

    // A getter that takes its own entry out of the dictionary and reads
    // others by name, the dictionary changing in between, still ends well.
    OdSysVarInfoPtr self = OdSysVarInfo::createObject(OdString(), [dict, &fixed](OdDbDatabase*) {
        // From here on the dictionary no longer holds the entry whose getter is running, so the
        // reader must hold a reference to it until the call returns.
        dict->remove(OdString("KRSELFREMOVING"));
        const OdInt16 first = KrGetSystemVariable(OdString("KRLATERVARIABLE"), nullptr)->getInt16();
        dict->putInfo(OdString("KRLATERVARIABLE"), fixed(6));
        const OdInt16 second = KrGetSystemVariable(OdString("KRLATERVARIABLE"), nullptr)->getInt16();
        return shortRb(OdInt16(first * 10 + second));
    });
    dict->putInfo(OdString("KRSELFREMOVING"), self);
    // Gives up the case's own reference. Otherwise it would keep the entry alive and hide a reader
    // that holds none.
    self.release();
    // The getter reads 5, replaces the entry and reads 6: 5 * 10 + 6 = 56. A stale second read
    // would give 55.
    CHECK(KrGetSystemVariable(OdString("KRSELFREMOVING"), nullptr)->getInt16() == 56);
    CHECK_THROWS_AS(KrGetSystemVariable(OdString("KRSELFREMOVING"), nullptr), OdError);
    dict->remove(OdString("KRLATERVARIABLE"));
}

TEST_CASE("installing: an entry found is taken over, a read-only install clears its setter, a foreign object is replaced")
{
    // A dictionary of its own, so the case touches no global table and needs no Table object.
    OdSmartPtr<OdRxDictionary> dict = OdRxObjectImpl<OdRxDictionary>::createObject();
    OdSysVarInfoPtr entry;
    const CKrString name(QStringLiteral("PICKBOX"));
    InstallSysVar(false, dict, entry, name, &SysVarGet_PICKBOX, &SysVarSet_PICKBOX);
    REQUIRE(entry);
    OdSysVarInfo* first = entry.get();
    CHECK(dict->getAt(OdString("PICKBOX")).get() == first);
    CHECK(entry->numRefs() == 2);
    CHECK(bool(entry->m_setter));

    // APERTURE's functions go in under the name PICKBOX so that the new getter can be told from
    // the old. A setter is passed as well, and the read-only flag alone leaves the entry without
    // one.
    InstallSysVar(true, dict, entry, name, &SysVarGet_APERTURE, &SysVarSet_APERTURE);
    CHECK(entry.get() == first);
    CHECK(dict->numEntries() == 1);
    CHECK_FALSE(entry->m_setter);
    CHECK((*entry->m_getter.target<KrSysVarGetter>() == &SysVarGet_APERTURE));

    // Releasing the out entry leaves the entry alive in the dictionary.
    entry.release();
    // One reference is the dictionary's; the other is the temporary that this lookup holds while
    // the count is read.
    CHECK(OdSysVarInfo::cast(dict->getAt(OdString("PICKBOX")).get())->numRefs() == 2);

    // An object under the key that is not a variable entry cannot be taken over, so the install
    // has to put a new entry in its place.
    dict->putAt(OdString("APERTURE"), OdRxObjectImpl<OdRxObject>::createObject());
    InstallSysVar(false, dict, entry, CKrString(QStringLiteral("APERTURE")), &SysVarGet_APERTURE,
                  &SysVarSet_APERTURE);
    CHECK(OdSysVarInfo::cast(dict->getAt(OdString("APERTURE")).get()) == entry.get());

    // Replacing without a kit entry keeps nothing and still installs.
    CKrSavedSdkSysVar saved;
    // The kept pair goes into a local record here, not the global store, and stays empty because
    // this dictionary has no SNAPANG yet.
    ReplaceSdkSysVar(false, dict, entry, CKrString(QStringLiteral("SNAPANG")), &saved, &SysVarGet_SNAPANG,
                     &SysVarSet_SNAPANG);
    CHECK_FALSE(saved.getter);
    CHECK(dict->has(OdString("SNAPANG")));
}

TEST_CASE("a value that the bindings cannot reach yet, or without host services, is an error, not a crash")
{
    KitRun kit;
    CKrSystemServicesStub bare;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&bare);
    // The bindings are called directly, past the dictionary and its checks, so the error has to
    // come from the bindings themselves.
    CHECK_THROWS_AS(SysVarGet_PICKBOX(nullptr), OdError);
    CHECK_THROWS_AS(SysVarSet_PICKBOX(nullptr, shortRb(3).get()), OdError);
    // `bare` is local, so the global pointer must be restored before it goes out of scope. The
    // CHECKs above do not leave the case when they fail, so this line is still reached.
    SetKrSystemServices(previous);
}
