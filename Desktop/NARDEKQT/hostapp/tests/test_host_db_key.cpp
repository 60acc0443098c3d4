/*
 * Writes a database header with dwgOutHeader into a memory stream, reads it back with dwgInHeader,
 * and checks which rows, references and values pass at a given version and filer type. KeyFixture
 * supplies a drawing whose services are the tested host. The helpers written, readBack and
 * rowsWritten wrap it in a KeyFiler, which records references and, with a trace attached, 32-bit
 * values. CKrDbKey::RowTrace tells which rows were passed while it was alive. Reading changes the
 * database, so cases that compare streams write them all before reading the first.
 */
#include "KrDbKey.h"
#include "KrHostTestSupport.h"
#include "OdDbDictionary.h"
#include "OdDbSymbolTables.h"
#include <QDir>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// A filer over memory that keeps the references it is told of and, while
// a row trace runs, the 32-bit values written with the row of each.
struct KeyFiler : OdDbStreamFiler
{
    // In the order of arrival and with duplicates kept, because the wblock and purge cases check
    // positions in this list.
    QList<OdDbObjectId> references;
    QList<QPair<int, OdInt32>> int32s;
    // Not owned. While it is null, int32s stays empty; the caller keeps the trace alive for as
    // long as the filer writes.
    const CKrDbKey::RowTrace* trace = nullptr;
    KeyFiler(OdStreamBuf* stream, OdDbDatabase* db, FilerType type, int version) : OdDbStreamFiler(stream, db, type)
    {
        setDwgVersion(version);
    }
    void addReference(const OdDbObjectId& id, int type) override
    {
        // A reference of another type fails the check but is still recorded, so the lists compared
        // later stay complete.
        CHECK(type == 1);
        references << id;
    }
    void wrInt32(OdInt32 value) override
    {
        // The value belongs to the row traced last. Before the first row the list is empty and
        // back() would be undefined, hence the test.
        if (trace && !trace->rows().empty())
            int32s << qMakePair(trace->rows().back(), value);
        OdDbStreamFiler::wrInt32(value);
    }
};

// Answers every read with made-up values of the kind asked for.
struct MadeUpFiler : OdDbDwgFiler
{
    OdDbDatabase* db;
    FilerType type;
    int version;
    // One counter feeds all kinds of value, so what a read returns depends on its position in the
    // stream and hardly ever repeats.
    unsigned n = 0;
    MadeUpFiler(OdDbDatabase* d, FilerType t, int v) : db(d), type(t), version(v) {}
    FilerType filerType() const override { return type; }
    int dwgVersion(int* maintenance) const override
    {
        if (maintenance)
            *maintenance = 0;
        return version;
    }
    OdDbDatabase* database() const override { return db; }
    OdUInt64 tell() const override { return 0; }
    // There is no stream behind this filer: seeking does nothing and tell() stays at 0, so it only
    // serves code that reads straight through.
    void seek(OdInt64, OdDb::FilerSeekType) override {}
    void rdBytes(void* buffer, OdUInt32 count) override
    {
        auto* bytes = static_cast<unsigned char*>(buffer);
        // The low byte of n * 7 + 3: the first bytes are 10, 17 and 24, and at n = 37 the sum 262
        // wraps to 6.
        for (OdUInt32 i = 0; i < count; ++i)
            bytes[i] = static_cast<unsigned char>(++n * 7 + 3);
    }
    void wrBytes(const void*, OdUInt32) override {}
    OdString rdString() override { return OdString("made up %1").arg(++n); }
    OdDbHandle rdHandle() override { return OdDbHandle(0x100000 + ++n); }
    // Eighths are exact in binary, so the value stays the same when it is written and compared:
    // 0.125 first when n starts at 0.
    double rdDouble() override { return double(++n) / 8; }
};

struct KeyFixture
{
    // Members are built in this order and destroyed in reverse, so the kit is there before the
    // service objects and outlives them.
    KrHostTest::Kit kit;
    QTemporaryDir dir;
    OdSmartPtr<CKrHostAppServicesImpl> host = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    OdDbHostAppServices2Ptr kitHost = OdRxObjectImpl<OdDbHostAppServices2>::createObject();

    // A drawing with every table and dictionary, served by the host.
    OdDbDatabasePtr drawing()
    {
        // A new database is written as DXF and read again by the kit's own services, and the file
        // is removed once it is loaded.
        const QString file = QDir(dir.path()).filePath(QStringLiteral("key.dxf"));
        kitHost->createDatabase(true)->writeFile(OdString(file), OdDb::kDxf, OdDb::kDHL_CURRENT);
        OdDbDatabasePtr db = kitHost->readFile(OdString(file));
        QFile::remove(file);
        // The header key comes from the database's services. Left with the kit's own, dwgOutHeader
        // would throw, as the last case of these tests shows.
        db->setAppServices(host.get());
        return db;
    }
};

// Runs the header through a filer of the given type and version and returns the bytes. The version
// is the filer's, so one database can be written as any release.
QByteArray written(OdDbDatabase* db, OdDbDwgFiler::FilerType type, int version)
{
    OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew();
    KeyFiler filer(stream.get(), db, type, version);
    db->dwgOutHeader(&filer);
    return stream->data();
}

// Loads the bytes into the header of db, overwriting what it held. The names argument receives
// three strings; a caller that does not care leaves it null and a local array takes them.
void readBack(OdDbDatabase* db, const QByteArray& data, OdDbDwgFiler::FilerType type, int version,
              OdString* names = nullptr)
{
    OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew();
    stream->putBytes(data.constData(), OdUInt32(data.size()));
    // putBytes leaves the position behind the last byte, so without the rewind the header would be
    // read from the end of the stream.
    stream->seek(0, OdDb::kSeekFromStart);
    KeyFiler filer(stream.get(), db, type, version);
    OdString ignored[3];
    CHECK(db->dwgInHeader(&filer, names ? names : ignored) == eOk);
    CHECK(stream->tell() == stream->length()); // every byte read, no more
}

// The trace is not handed to the writer: it collects rows simply by being alive during the write,
// so it must be created first. The bytes themselves are dropped.
std::vector<int> rowsWritten(OdDbDatabase* db, OdDbDwgFiler::FilerType type, int version)
{
    CKrDbKey::RowTrace trace;
    written(db, type, version);
    return trace.rows();
}

bool hasRow(const std::vector<int>& rows, int row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// The id must be that of a dictionary, since the cast result is used directly. The entry's id is
// returned by value and stays usable after the dictionary object is let go.
OdDbObjectId entryAt(const OdDbObjectId& dictionaryId, const char* name)
{
    const OdDbObjectPtr object = dictionaryId.openObject();
    return OdDbDictionary::cast(object.get())->getAt(OdString(name));
}
} // namespace

TEST_CASE("the header written and read back at the same version and filer type restores every value" * kKrRunnerOnly)
{
    KeyFixture f;
    const OdDbDatabasePtr db = f.drawing();
    // All 21 combinations share one database. That works because each pass ends by restoring the
    // header to the bytes it wrote at its start.
    for (int version : {21, 23, 25, 27, 29, 31, 33}) {
        for (auto type : {OdDbDwgFiler::kFileFiler, OdDbDwgFiler::kCopyFiler, OdDbDwgFiler::kUndoFiler}) {
            CAPTURE(version);
            CAPTURE(int(type));
            const QByteArray first = written(db.get(), type, version);
            // Every value of the header changed by a stream of made-up values...
            MadeUpFiler madeUp(db.get(), type, version);
            OdString names[3];
            db->dwgInHeader(&madeUp, names);
            // Proves that the made-up values really changed the header. Without it the comparison
            // at the end would also hold for a reader that does nothing.
            CHECK(written(db.get(), type, version) != first);
            // ...comes back from the stream written before.
            readBack(db.get(), first, type, version);
            CHECK(written(db.get(), type, version) == first);
        }
    }
}

TEST_CASE("which rows a stream carries by version and filer type" * kKrRunnerOnly)
{
    KeyFixture f;
    const OdDbDatabasePtr db = f.drawing();
    SUBCASE("R14: the R13/R14 rows and none of 2000 and later")
    {
        // Version 21 is the R14 stream here; 23 stands for 2000, 25 for 2004 and 33 for 2018 in
        // the cases below.
        const auto rows = rowsWritten(db.get(), OdDbDwgFiler::kFileFiler, 21);
        for (int row : {12, 13, 16, 24, 30, 31, 34, 38, 42, 48, 50, 52, 214, 215, 216, 217, 218})
            CHECK_MESSAGE(hasRow(rows, row), row);
        for (int row = 153; row <= 182; ++row)
            CHECK_MESSAGE(hasRow(rows, row), row);
        for (int row : {1, 25, 53, 99, 112, 123, 151, 196, 202, 219, 229, 254, 262, 277, 281, 288, 289, 292, 294, 310})
            CHECK_MESSAGE(!hasRow(rows, row), row);
    }
    SUBCASE("2000 carries the viewport entity header and its control object; 2004 neither")
    {
        const auto r2000 = rowsWritten(db.get(), OdDbDwgFiler::kFileFiler, 23);
        CHECK(hasRow(r2000, 13));
        CHECK(hasRow(r2000, 273));
        for (int row : {25, 53, 54, 55, 99, 100, 101, 284, 294})
            CHECK_MESSAGE(!hasRow(r2000, row), row);
        const auto r2004 = rowsWritten(db.get(), OdDbDwgFiler::kFileFiler, 25);
        CHECK_FALSE(hasRow(r2004, 13));
        CHECK_FALSE(hasRow(r2004, 273));
        CHECK(hasRow(r2004, 25));
        // Row 273 depends on two conditions: the version must be 2000 and the filer a file filer.
        // A copy filer at the same version leaves it out.
        CHECK_FALSE(hasRow(rowsWritten(db.get(), OdDbDwgFiler::kCopyFiler, 23), 273));
    }
    SUBCASE("HANDSEED only for drawing files")
    {
        CHECK(hasRow(rowsWritten(db.get(), OdDbDwgFiler::kFileFiler, 33), 105));
        // Row 105 is absent for these filers even at version 33, where the file filer writes it,
        // so the filer type alone decides.
        for (auto type : {OdDbDwgFiler::kCopyFiler, OdDbDwgFiler::kUndoFiler, OdDbDwgFiler::kIdFiler})
            CHECK_FALSE(hasRow(rowsWritten(db.get(), type, 33), 105));
    }
    SUBCASE("an id-collection filer over a 2018 drawing: the references, then 310 to 343 with their values")
    {
        const auto rows = rowsWritten(db.get(), OdDbDwgFiler::kIdFiler, 33);
        for (int row = 310; row <= 343; ++row)
            CHECK_MESSAGE(hasRow(rows, row), row);
        for (int row : {1, 2, 12, 14, 75, 97, 104, 105, 112, 288, 289})
            CHECK_MESSAGE(!hasRow(rows, row), row);
        for (int row : {106, 107, 110, 264, 272, 273, 276, 281, 305, 306, 309})
            CHECK_MESSAGE(hasRow(rows, row), row);
        // Nothing may follow row 343, which the membership checks above could not show.
        CHECK(rows.back() == 343);
    }
}

TEST_CASE("values with rules of their own: XCLIPFRAME, the flags word, the R13/R14 block names" * kKrRunnerOnly)
{
    KeyFixture f;
    const OdDbDatabasePtr db = f.drawing();
    // Sets a header variable by name on the shared database, so a value stays in force until a
    // later call or readBack replaces it.
    const auto setValue = [&db](const char* name, const OdResBufPtr& value) {
        db->initHeaderVar(OdString(name), value.get());
    };
    SUBCASE("XCLIPFRAME 2 is 2 from 2010 on and its lowest bit before")
    {
        setValue("XCLIPFRAME", OdResBuf::newRb(kRtShort, OdInt16(2)));
        // Both streams are written while the variable is still 2, because the first readBack
        // changes it.
        const QByteArray at29 = written(db.get(), OdDbDwgFiler::kCopyFiler, 29);
        const QByteArray at28 = written(db.get(), OdDbDwgFiler::kCopyFiler, 28);
        // The value 2 is binary 10, so its lowest bit is 0 and the version 28 stream gives 0.
        // Reading it first also proves that the 2 found afterwards comes from the version 29
        // stream.
        readBack(db.get(), at28, OdDbDwgFiler::kCopyFiler, 28);
        CHECK(db->headerVar(OdString("XCLIPFRAME"))->getInt16() == 0);
        readBack(db.get(), at29, OdDbDwgFiler::kCopyFiler, 29);
        CHECK(db->headerVar(OdString("XCLIPFRAME"))->getInt16() == 2);
    }
    SUBCASE("the flags word: lineweight index 0 with the display and editing on is 0; bit 9 reads as no display")
    {
        // Clears the other parts of the flags word, so that the values checked below show only the
        // lineweight, display and editing bits.
        for (const char* name : {"ENDCAPS", "JOINSTYLE", "EXTNAMES", "PSTYLEMODE", "OLESTARTUP", "CELWEIGHT"})
            setValue(name, OdResBuf::newRb(kRtShort, OdInt16(0)));
        setValue("LWDISPLAY", OdResBuf::newRb(kDxfBool, true));
        setValue("XEDIT", OdResBuf::newRb(kDxfBool, true));
        // Writes the header with a trace attached and returns the 32-bit value that was written in
        // row 288. Each call writes anew and so sees the variables as they are at that moment.
        const auto flagsWord = [&db]() {
            OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew();
            CKrDbKey::RowTrace trace;
            KeyFiler filer(stream.get(), db.get(), OdDbDwgFiler::kCopyFiler, 33);
            filer.trace = &trace;
            db->dwgOutHeader(&filer);
            for (const auto& value : filer.int32s)
                if (value.first == 288)
                    return value.second;
            // FAIL throws, so the return after it is never reached; it only completes the lambda.
            FAIL("no flags word");
            return -1;
        };
        // Display and editing are both on and yet the word is 0: their bits are stored inverted
        // and are set when the feature is off.
        CHECK(flagsWord() == 0);
        setValue("LWDISPLAY", OdResBuf::newRb(kDxfBool, false));
        setValue("CELWEIGHT", OdResBuf::newRb(kRtShort, OdInt16(-1)));
        const OdInt32 word = flagsWord();
        // Lineweight -1 is stored as index 29 in the low bits, and the display being off sets bit
        // 9: 512 + 29 = 541.
        CHECK(word == ((1 << 9) | 29));
        setValue("LWDISPLAY", OdResBuf::newRb(kDxfBool, true));
        readBack(db.get(), written(db.get(), OdDbDwgFiler::kCopyFiler, 33), OdDbDwgFiler::kCopyFiler, 33);
        CHECK(db->headerVar(OdString("LWDISPLAY"))->getBool() == true);
        setValue("LWDISPLAY", OdResBuf::newRb(kDxfBool, false));
        const QByteArray off = written(db.get(), OdDbDwgFiler::kCopyFiler, 33);
        // Switched on again before reading, so that the false found afterwards can only have come
        // from the stream.
        setValue("LWDISPLAY", OdResBuf::newRb(kDxfBool, true));
        readBack(db.get(), off, OdDbDwgFiler::kCopyFiler, 33);
        CHECK(db->headerVar(OdString("LWDISPLAY"))->getBool() == false);
    }
    SUBCASE("an R14 stream carries the DIMBLK names; the caller gets them, a newer stream leaves them")
    {
        // The marker text tells an untouched name from one that was overwritten with an empty
        // string.
        OdString names[3] = {OdString("keep"), OdString("keep"), OdString("keep")};
        readBack(db.get(), written(db.get(), OdDbDwgFiler::kFileFiler, 33), OdDbDwgFiler::kFileFiler, 33, names);
        CHECK(names[0] == OdString("keep"));
        readBack(db.get(), written(db.get(), OdDbDwgFiler::kFileFiler, 21), OdDbDwgFiler::kFileFiler, 21, names);
        CHECK(names[0].isEmpty()); // DIMBLK names no record: an empty name
        // Neither a null id nor the id of a table, which is no record, is an error: both give an
        // empty name.
        CHECK(CKrDbKey::ReadSymbolRecordName(OdDbObjectId()).isEmpty());
        CHECK(CKrDbKey::ReadSymbolRecordName(db->getLayerTableId()).isEmpty());
    }
}

TEST_CASE("the tails of undo, purge and wblock filers" * kKrRunnerOnly)
{
    KeyFixture f;
    const OdDbDatabasePtr db = f.drawing();
    SUBCASE("undo streams of any version are read back by the rule they were written by")
    {
        OdDbHeaderStorage& storage = db->headerStorage();
        // The cache is filled by hand so that the undo stream has known ids to carry.
        storage.cachedDictionaries[OdDbHeaderStorage::kLayouts] = db->getLayoutDictionaryId();
        storage.cachedDictionaries[OdDbHeaderStorage::kGroups] = db->getGroupDictionaryId();
        for (int version : {21, 23, 25, 33}) {
            CAPTURE(version);
            const QByteArray data = written(db.get(), OdDbDwgFiler::kUndoFiler, version);
            // Only the layouts entry is cleared, so the checks show that it is restored from the
            // stream and that the groups entry is still right. The restored value also prepares
            // the next version's pass.
            storage.cachedDictionaries[OdDbHeaderStorage::kLayouts] = OdDbObjectId();
            readBack(db.get(), data, OdDbDwgFiler::kUndoFiler, version);
            CHECK(storage.cachedDictionaries[OdDbHeaderStorage::kLayouts] == db->getLayoutDictionaryId());
            CHECK(storage.cachedDictionaries[OdDbHeaderStorage::kGroups] == db->getGroupDictionaryId());
        }
    }
    SUBCASE("a wblock clone ends with exactly four references")
    {
        OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew();
        KeyFiler filer(stream.get(), db.get(), OdDbDwgFiler::kWblockCloneFiler, 33);
        db->dwgOutHeader(&filer);
        // REQUIRE rather than CHECK, because the four indexed accesses below need the size to be
        // right.
        REQUIRE(filer.references.size() == 4);
        const auto recordAt = [&db](const OdDbObjectId& table, const char* name) {
            const OdDbObjectPtr object = table.openObject();
            return OdDbSymbolTable::cast(object.get())->getAt(OdString(name));
        };
        // The order counts as well as the content: application, layer, text style, dimension
        // style.
        CHECK(filer.references[0] == recordAt(db->getRegAppTableId(), "ACAD"));
        CHECK(filer.references[1] == recordAt(db->getLayerTableId(), "0"));
        CHECK(filer.references[2] == recordAt(db->getTextStyleTableId(), "Standard"));
        CHECK(filer.references[3] == recordAt(db->getDimStyleTableId(), "Standard"));
    }
    SUBCASE("purge: the visual styles that exist among the defaults, and never a null id")
    {
        OdDbObjectPtr nodObject = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
        auto* nod = OdDbDictionary::cast(nodObject.get());
        // Plain dictionaries serve as the styles container and as its entries, since the case
        // compares only names and ids.
        const OdDbObjectId stylesId =
            nod->setAt(OdString("ACAD_VISUALSTYLE"), OdRxObjectImpl<OdDbDictionary>::createObject().get());
        // Lets go of the dictionary opened for writing before the header is filed; the block below
        // does the same for the styles through its scope.
        nodObject.release();
        {
            OdDbObjectPtr stylesObject = stylesId.openObject(OdDb::kForWrite);
            auto* styles = OdDbDictionary::cast(stylesObject.get());
            // Basic and Shaded are among the default names and Mine is not, so Mine must not be
            // reported although it exists.
            for (const char* name : {"Basic", "Mine", "Shaded"})
                styles->setAt(OdString(name), OdRxObjectImpl<OdDbDictionary>::createObject().get());
        }
        OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew();
        KeyFiler filer(stream.get(), db.get(), OdDbDwgFiler::kPurgeFiler, 33);
        db->dwgOutHeader(&filer);
        CHECK_FALSE(filer.references.contains(OdDbObjectId()));
        REQUIRE(filer.references.size() >= 2);
        // The styles are the last two references, in this order. The size was required to be at
        // least 2, so the start index cannot be negative.
        CHECK(filer.references.mid(filer.references.size() - 2) ==
              QList<OdDbObjectId>({entryAt(stylesId, "Basic"), entryAt(stylesId, "Shaded")}));
        CHECK_FALSE(filer.references.contains(entryAt(stylesId, "Mine")));
    }
}

TEST_CASE("the host hands out one key, and a database without a host key files no header" * kKrRunnerOnly)
{
    KeyFixture f;
    CHECK(f.host->getDbKey() == &CKrDbKey::Instance());
    CHECK(f.host->getDbKey() == f.host->getDbKey());
    // Made by the kit's own services and never given the tested host, unlike the fixture's
    // drawings.
    const OdDbDatabasePtr plain = f.kitHost->createDatabase(true);
    OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew();
    KeyFiler filer(stream.get(), plain.get(), OdDbDwgFiler::kCopyFiler, 33);
    CHECK_THROWS_AS(plain->dwgOutHeader(&filer), OdError);
}
