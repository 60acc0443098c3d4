// Variables by name on the database: the dictionary's letter-case rule.
#include "OdDbDatabase.h"
#include "OdDbHostAppServices2.h"
#include "OdSysVarDict.h"
#include "OdaTestSupport.h"
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <string>

namespace {
// Registers throwaway entries in the shared system variable dictionary and checks which one a
// database reaches when the same name is spelled differently. A read or write by name tries the
// dictionary first and then the database's header values, so the cases check both the value and
// that no stray header variable appeared. The dictionary outlives each database, so whatever a
// case adds has to be removed again before the next one. The last cases follow the menu name
// between its two names, the header and a saved file.
OdResBufPtr shortValue(int v)
{
    return OdResBuf::newRb(kRtShort, OdInt16(v));
}

// Entries of the kit's dictionary for the length of a test case; each reads
// as its own tag and records what is written to it.
struct TaggedEntries
{
    QStringList keys;
    // One "name=value" string per write, with the name the entry was registered under, not the
    // spelling the caller used.
    QStringList written;

    // The reader copies its tag, but the writer keeps the address of this object, so the object
    // must stay in place and outlive its entries.
    void add(const char* key, int tag, bool readOnly = false)
    {
        const OdString name(key);
        keys << name;
        odSysVarDictionary()->putInfo(
            name, OdSysVarInfo::createObject(
                      name, [tag](OdDbDatabase*) { return shortValue(tag); },
                      [this, name](OdDbDatabase*, const OdResBuf* v) {
                          written << QStringLiteral("%1=%2").arg(name).arg(v->getInt16());
                      },
                      readOnly));
    }
    // Runs also when a REQUIRE ends the case early, so no entry is left behind with a writer that
    // points to a dead object.
    ~TaggedEntries()
    {
        for (const QString& key : keys)
            odSysVarDictionary()->remove(OdString(key));
    }
};
} // namespace

TEST_CASE("getSysVar and setSysVar find entries as the dictionary does: exact, single other case, upper case")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase();
    TaggedEntries entries;
    entries.add("KrOdaSingle", 1);
    entries.add("KrOdaPair", 2);
    entries.add("KRODAPAIR", 3);
    entries.add("KrOdaTwin", 4);
    entries.add("krodatwin", 5);

    struct Case
    {
        const char* asked;
        int tag; // 0: no entry answers
    };
    const Case cases[] = {
        {"KrOdaSingle", 1}, {"KRODASINGLE", 1}, {"krodasingle", 1}, // one entry, any spelling
        {"KrOdaPair", 2},   {"KRODAPAIR", 3},   {"krodapair", 3},   // exact, else the upper-case one
        {"KrOdaTwin", 4},   {"krodatwin", 5},   {"KRODATWIN", 0},   // no upper-case one: no guess
    };
    for (const Case& c : cases) {
        const std::string spelling = c.asked;
        CAPTURE(spelling);
        const OdString asked(c.asked);
        // Stops the case on a mismatch, because the checks below rely on the row's tag. For
        // "krodapair" neither entry matches exactly, so KRODAPAIR answers with 3.
        REQUIRE(bool(odSysVarDictionary()->findInfo(asked)) == (c.tag != 0));
        if (c.tag == 0) {
            // Nothing in the dictionary and nothing in the header.
            CHECK_THROWS_AS(db->getSysVar(asked), OdError);
            continue;
        }
        CHECK(db->getSysVar(asked)->getInt16() == c.tag);
        // Emptied for each row, so the comparison below proves exactly one write.
        entries.written.clear();
        db->setSysVar(asked, shortValue(7));
        // The registered name is expected: asking for "krodasingle" must record "KrOdaSingle=7".
        CHECK(entries.written == QStringList{odSysVarDictionary()->findName(asked) + "=7"});
        CHECK_FALSE(db->hasHeaderVar(asked));
    }
}

TEST_CASE("a read-only entry found under another spelling refuses the write and leaves the header alone")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase();
    TaggedEntries entries;
    entries.add("KRODAFIXED", 8, true);
    for (const char* asked : {"KRODAFIXED", "krodafixed", "KrOdaFixed"}) {
        const std::string spelling = asked;
        CAPTURE(spelling);
        CHECK_THROWS_AS(db->setSysVar(OdString(asked), shortValue(1)), OdError);
        // The refusal comes before the entry's writer is called, not after it.
        CHECK(entries.written.isEmpty());
        CHECK_FALSE(db->hasHeaderVar(OdString(asked)));
        CHECK(db->getSysVar(OdString(asked))->getInt16() == 8);
    }
}

TEST_CASE("an entry that reads its own variable by another spelling reaches the header, not itself")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase();
    const OdString key("KrOdaWrapping");
    // Gives the header a value of its own, which the entry below wraps.
    db->initHeaderVar(key, shortValue(3).get());
    int reads = 0;
    odSysVarDictionary()->putInfo(
        key, OdSysVarInfo::createObject(
                 key,
                 [&](OdDbDatabase* d) {
                     ++reads;
                     // While the entry runs, a lookup of its own variable passes it over, so this
                     // reads the header's 3 and returns 30. Otherwise the reader would call itself
                     // without end.
                     return shortValue(d->getSysVar(OdString("KRODAWRAPPING"))->getInt16() * 10);
                 },
                 [](OdDbDatabase* d, const OdResBuf* v) {
                     // Writing 4 from outside stores 5 in the header by the same rule.
                     d->setSysVar(OdString("krodawrapping"), shortValue(v->getInt16() + 1));
                 }));
    CHECK(db->getSysVar(OdString("krodawrapping"))->getInt16() == 30);
    CHECK(reads == 1);
    db->setSysVar(OdString("KRODAWRAPPING"), shortValue(4));
    CHECK(db->headerVar(key)->getInt16() == 5);
    // The reader refers to a local of this case, so the entry must go before the case ends.
    odSysVarDictionary()->remove(key);
}

TEST_CASE("the kit's host settings are reached in any spelling")
{
    OdStaticRxObject<OdDbHostAppServices2> host;
    OdDbDatabasePtr db = host.createDatabase();
    const OdSysVarDictionaryPtr kit = kitEntries();
    kit->setValue(db.get(), OdString("traceosnap"), shortValue(1).get());
    // Asks the host object directly, which shows that the entry stored the value there and not in
    // the database.
    CHECK(host.OdDbHostAppServices2::getTRACEOSNAP() == 1);
    CHECK(kit->getValue(db.get(), OdString("TraceOSnap"))->getInt16() == 1);
    CHECK(kit->getValue(db.get(), OdString("TableIndicatorColor"))->getInt64() ==
          kit->getValue(db.get(), OdString("TABLEINDICATORCOLOR"))->getInt64());
    CHECK_FALSE(db->hasHeaderVar(OdString("TRACEOSNAP")));
}

TEST_CASE("the drawing's menu name is the header's MENU value, also read as MENUNAME")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase();
    const OdSysVarDictionaryPtr kit = kitEntries();
    CHECK(db->getMENUNAME().isEmpty());
    db->initHeaderVar(OdString("MENU"), OdResBuf::newRb(kRtString, OdString("drafting")).get());
    CHECK(db->getMENUNAME() == OdString("drafting"));
    CHECK(db->getSysVar(OdString("menuname"))->getString() == OdString("drafting"));
    CHECK(kit->getValue(db.get(), OdString("menuname"))->getString() == OdString("drafting"));
    // A menu name given by the kit's own entry lands where the file keeps it.
    kit->setValue(db.get(), OdString("MENUNAME"), OdResBuf::newRb(kRtString, OdString("other")).get());
    CHECK(db->getMENUNAME() == OdString("other"));
    // The value is kept under MENU alone; a second header variable could let the two names
    // disagree.
    CHECK_FALSE(db->hasHeaderVar(OdString("MENUNAME")));
}

TEST_CASE("a drawing file's $MENU is the menu name, and a menu name set is saved there")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("menu.dxf"));
    {
        // The inner block closes the file, so its bytes are on disk before the database reads it.
        QFile file(in);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n  9\n$MENU\n  1\ndrafting\n"
                   "  0\nENDSEC\n  0\nEOF\n");
    }
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.readFile(OdString(in));
    CHECK(db->getMENUNAME() == OdString("drafting"));
    CHECK(db->getSysVar(OdString("MenuName"))->getString() == OdString("drafting"));

    // Changed after reading, so the saved text shows the new value and not an echo of the input.
    kitEntries()->setValue(db.get(), OdString("menuname"), OdResBuf::newRb(kRtString, OdString("other")).get());
    const QString out = dir.filePath(QStringLiteral("saved.dxf"));
    db->writeFile(OdString(out), OdDb::kDxf, OdDb::kDHL_1032);
    QFile saved(out);
    REQUIRE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The line break after $MENU keeps this from matching a longer variable name.
    CHECK(bytes.contains("$MENU\n  1\nother\n"));
    CHECK_FALSE(bytes.contains("$MENUNAME"));
}
