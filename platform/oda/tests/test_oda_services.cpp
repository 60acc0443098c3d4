/*
 * Checks the services the whole process shares, from start and shutdown to the registry and the
 * variable dictionary, along with plain dictionaries and file streams. The start case takes one of
 * two paths, because the tests may also run inside an application that has already started the
 * kit. Cases that put entries into the shared registry or variable dictionary take them out again,
 * so that later cases find them as they were. The file case works in a temporary directory that
 * goes away with it.
 */
#include "OdaKit.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <functional>

namespace {
// Stands in for the real system services: loadModule hands back an empty module for whatever name
// it is given, so no module file is needed, and the count of unloads shows whether shutdown gave
// the module back.
class RecordingServices : public OdRxSystemServices
{
public:
    int unloads = 0;
    OdString resolveModuleName(const OdString& name) override { return name + OdString("_resolved"); }
    OdRxModulePtr loadModule(const OdString&, bool) override { return OdRxObjectImpl<OdRxModule>::createObject(); }
    void unloadModule(OdRxModule*) override { ++unloads; }
};
} // namespace

TEST_CASE("odInitialize refuses a second start and odUninitialize takes everything down")
{
    if (odIsInitialized()) {
        // Inside the running application: only the refusal can be checked.
        OdRxSystemServices* running = odrxSystemServices();
        // A refused start must leave the running application's services in place, so the pointer
        // taken before is compared afterwards.
        OdStaticRxObject<RecordingServices> other;
        CHECK_THROWS_WITH_AS(odInitialize(&other), doctest::Contains("already"), OdError);
        CHECK(odrxSystemServices() == running);
        return;
    }
    // A null argument must be refused before any state is set, as the next check shows.
    CHECK_THROWS_AS(odInitialize(nullptr), OdError);
    CHECK_FALSE(odIsInitialized());

    auto services = OdRxObjectImpl<RecordingServices>::createObject();
    odInitialize(services.get());
    CHECK(odrxSystemServices() == services.get());
    // One reference is the local pointer's and the other the kit's own; the count is back to 1
    // after odUninitialize.
    CHECK(services->numRefs() == 2);
    OdEditorPtr editor = odedEditor();
    REQUIRE(editor);
    CHECK(OdEditorImpl::cast(editor.get()) != nullptr);
    // The editor also serves as the source of events: both accessors give the same object.
    CHECK(odrxEvent().get() == editor.get());
    CHECK(odrxSysRegistry()->getAt(OdString("ODDB_SYSVARDICT")).get() == odSysVarDictionary().get());
    CHECK(odrxFindClass(OdString("OdDbDatabase")) == OdDbDatabase::desc());

    try {
        // Even the same services object is refused the second time, and the first start stays in
        // force.
        odInitialize(services.get());
        FAIL("a second odInitialize must throw");
    } catch (const OdError& e) {
        CHECK(e.code() == eAlreadyRegistered);
    }

    // A loaded module goes back through the services at the end.
    REQUIRE(odrxDynamicLinker()->loadModule(OdString("KrOdaInitProbe")));
    CHECK(odrxDynamicLinker()->isModuleLoaded(OdString("KrOdaInitProbe")));
    odUninitialize();
    CHECK_FALSE(odIsInitialized());
    CHECK(odrxSystemServices() == nullptr);
    CHECK_FALSE(odrxDynamicLinker()->isModuleLoaded(OdString("KrOdaInitProbe")));
    CHECK(services->unloads == 1);
    // The local editor pointer still holds the old object, so this shows that the kit has let go
    // of its own and not merely that the object has died.
    CHECK_FALSE(odedEditor());
    CHECK(odrxSysRegistry()->numEntries() == 0);
    CHECK(services->numRefs() == 1);
    odUninitialize(); // without a matching start: nothing happens
}

TEST_CASE("dictionaries keep insertion order, replace in place and fold case only when asked")
{
    auto dict = OdRxObjectImpl<OdRxDictionary>::createObject(true);
    auto a = OdRxObjectImpl<OdRxObject>::createObject();
    auto b = OdRxObjectImpl<OdRxObject>::createObject();
    auto c = OdRxObjectImpl<OdRxObject>::createObject();
    // Starts at a value no entry here has, so the 0 checked below must have been written by putAt.
    OdUInt32 id = 99;
    CHECK_FALSE(dict->putAt(OdString("Alpha"), a, &id));
    CHECK(id == 0);
    dict->putAt(OdString("Beta"), b);
    // Replacing hands back the object that was there, c goes in under the same key, and the index
    // stays 0.
    CHECK(dict->putAt(OdString("Alpha"), c, &id).get() == a.get());
    CHECK(id == 0);
    CHECK(dict->getAt(OdString("Alpha")).get() == c.get());
    CHECK_FALSE(dict->getAt(OdString("ALPHA")));
    CHECK(dict->keyAt(1) == "Beta");
    CHECK_THROWS_AS(dict->keyAt(2), OdError);
    CHECK_THROWS_AS(dict->putAt(OdString("Null"), OdRxObjectPtr()), OdError);

    // Removal keeps the indexes of the later entries right.
    dict->putAt(OdString("Gamma"), a);
    CHECK(dict->remove(OdString("Alpha")).get() == c.get());
    CHECK_FALSE(dict->remove(OdString("Alpha")));
    CHECK(dict->numEntries() == 2);
    // Alpha, Beta and Gamma were at 0, 1 and 2; without Alpha, Beta is at 0 and Gamma at 1.
    // Looking up by name and by index must agree on that.
    CHECK(dict->getAt(OdString("Gamma")).get() == a.get());
    CHECK(dict->getAtIndex(1).get() == a.get());

    auto folded = OdRxObjectImpl<OdRxDictionary>::createObject(false);
    folded->putAt(OdString("OsMode"), a);
    CHECK(folded->getAt(OdString("OSMODE")).get() == a.get());
    // Folding affects only the lookup: the key keeps the spelling it was stored with.
    CHECK(folded->keyAt(0) == "OsMode");

    // Every change of what a key answers counts; reading does not.
    struct Step
    {
        const char* what;
        std::function<void()> step;
        bool counts;
    };
    // The order matters, since each step works on what the earlier ones left: the second removal
    // finds nothing only because the first took Delta out, and clear still has Beta and Gamma to
    // drop.
    const Step steps[] = {
        {"read", [&] { dict->getAt(OdString("Gamma")); }, false},
        {"store", [&] { dict->putAt(OdString("Delta"), b); }, true},
        {"replace", [&] { dict->putAt(OdString("Delta"), c); }, true},
        {"remove", [&] { dict->remove(OdString("Delta")); }, true},
        {"remove nothing", [&] { dict->remove(OdString("Delta")); }, false},
        {"clear", [&] { dict->clear(); }, true},
    };
    for (const Step& s : steps) {
        CAPTURE(s.what);
        const OdUInt64 before = dict->generation();
        s.step();
        // Only whether the number changed is compared, not by how much.
        CHECK((dict->generation() != before) == s.counts);
    }
}

TEST_CASE("the system registry holds named services")
{
    OdRxDictionaryPtr registry = odrxSysRegistry();
    const OdString key("KrOdaTestService");
    auto service = OdRxObjectImpl<OdRxObject>::createObject();
    CHECK_FALSE(registry->putAt(key, service));
    CHECK(odrxSysRegistry()->getAt(key).get() == service.get());
    CHECK(registry->remove(key).get() == service.get());
    CHECK_FALSE(registry->has(key));
}

TEST_CASE("variable dictionary entries are case-sensitive and honour read-only")
{
    OdSysVarDictionaryPtr dict = odSysVarDictionary();
    // The getters and setter below capture these locals by reference, so the entries must leave
    // the shared dictionary before the function returns; the removals at the end see to that.
    OdInt16 upper = 1;
    OdInt16 mixed = 2;
    OdSysVarInfoPtr upperInfo = OdSysVarInfo::createObject(
        OdString(), [&](OdDbDatabase*) { return OdResBuf::newRb(kRtShort, upper); },
        [&](OdDbDatabase*, const OdResBuf* rb) { upper = rb->getInt16(); });
    // No setter is given, which makes the entry read-only. Its own name is overwritten by putInfo
    // with the key it is stored under.
    OdSysVarInfoPtr mixedInfo = OdSysVarInfo::createObject(
        OdString("ignored"), [&](OdDbDatabase*) { return OdResBuf::newRb(kRtShort, mixed); });
    const OdString upperName("KRODATESTINDICATOR");
    const OdString mixedName("KrOdaTestIndicator");
    dict->putInfo(upperName, upperInfo);
    dict->putInfo(mixedName, mixedInfo);

    CHECK(mixedInfo->m_name == mixedName);
    CHECK(dict->getValue(nullptr, upperName)->getInt16() == 1);
    CHECK(dict->getValue(nullptr, mixedName)->getInt16() == 2);
    dict->setValue(nullptr, upperName, OdResBuf::newRb(kRtShort, OdInt16(7)).get());
    CHECK(upper == 7);
    CHECK(mixedInfo->isReadOnly());
    CHECK_THROWS_AS(dict->setValue(nullptr, mixedName, OdResBuf::newRb(kRtShort, OdInt16(7)).get()), OdError);
    // The flag bars writing even though this entry has a setter; upper staying at 7 shows that the
    // setter was not run.
    upperInfo->m_readOnly = true;
    CHECK_THROWS_AS(dict->setValue(nullptr, upperName, OdResBuf::newRb(kRtShort, OdInt16(8)).get()), OdError);
    CHECK(upper == 7);
    CHECK_THROWS_AS(dict->getValue(nullptr, OdString("KRODATESTNOSUCHVAR")), OdError);

    // A foreign object under a name is no entry.
    dict->putAt(OdString("KRODATESTFOREIGN"), OdRxObjectImpl<OdRxObject>::createObject());
    // The dictionary accepts the foreign object, but getInfo checks the type and answers null.
    CHECK_FALSE(dict->getInfo(OdString("KRODATESTFOREIGN")));

    dict->remove(upperName);
    dict->remove(mixedName);
    dict->remove(OdString("KRODATESTFOREIGN"));
    CHECK_FALSE(dict->has(upperName));
}

TEST_CASE("system services answer file questions and open file streams")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const OdString path = dir.filePath("probe.bin");
    OdStaticRxObject<OdRxSystemServices> services;

    // For a missing file the size and both times are -1 and not an error; only opening it throws.
    CHECK(services.getFileSize(path) == -1);
    CHECK(services.getFileMTime(path) == -1);
    CHECK(services.getFileCTime(path) == -1);
    CHECK_FALSE(services.accessFile(path, Oda::kFileRead));

    // doctest runs the whole case anew for each subcase, so each starts with an empty directory
    // and no probe.bin.
    SUBCASE("opening errors")
    {
        CHECK_THROWS_AS(services.createFile(OdString()), OdError);
        try {
            services.createFile(path);
            FAIL("a missing file must not open");
        } catch (const OdError& e) {
            CHECK(e.code() == eFileNotFound);
        }
    }

    SUBCASE("write, append without truncation, read back")
    {
        {
            // The inner scope releases the stream, so the bytes are in the file before its size is
            // asked for.
            OdStreamBufPtr out = services.createFile(path, Oda::kFileWrite, Oda::kShareDenyNo, Oda::kCreateNew);
            const char text[] = "abcdef";
            out->putBytes(text, 6);
        }
        CHECK(services.getFileSize(path) == 6);
        CHECK(services.getFileMTime(path) > 0);
        CHECK(services.accessFile(path, Oda::kFileRead | Oda::kFileWrite));
        CHECK_THROWS_AS(services.createFile(path, Oda::kFileWrite, Oda::kShareDenyNo, Oda::kCreateNew), OdError);
        {
            // Opening for writing keeps the content; writing at the end appends.
            OdStreamBufPtr out = services.createFile(path, Oda::kFileWrite, Oda::kShareDenyNo, Oda::kOpenAlways);
            CHECK(out->length() == 6);
            out->seek(0, OdDb::kSeekFromEnd);
            out->putByte('g');
        }
        OdStreamBufPtr in = services.createFile(path);
        CHECK(in->length() == 7);
        CHECK(in->getByte() == 'a');
        // Two back from the end of the 7 bytes is position 5, so the read gives f and g and leaves
        // the stream exactly at its end. Reading on, or seeking past the end, then throws.
        in->seek(-2, OdDb::kSeekFromEnd);
        char tail[2] = {};
        in->getBytes(tail, 2);
        CHECK(tail[0] == 'f');
        CHECK(tail[1] == 'g');
        CHECK(in->isEof());
        CHECK_THROWS_AS(in->getByte(), OdError);
        CHECK_THROWS_AS(in->seek(1, OdDb::kSeekFromEnd), OdError);

        // Comes last because it empties the file the checks above read from.
        OdStreamBufPtr truncated =
            services.createFile(path, Oda::kFileWrite, Oda::kShareDenyNo, Oda::kTruncateExisting);
        CHECK(truncated->length() == 0);
    }
}
