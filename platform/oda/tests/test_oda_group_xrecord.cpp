// Groups and Xrecords as typed objects: their members, read from another
// program's drawing, changed here and read back by it.
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbGroup.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTables.h"
#include "OdDbTable.h"
#include "OdResBuf.h"
#include "OdaKit.h"
#include <QProcess>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace oda_group_xrecord {

// Runs the script with the file's path as sys.argv[1] and returns what it prints, trimmed at both
// ends. A script that fails ends the test case here, so callers need not check the result for
// that.
QString runPython(const QString& python, const char* script, const QString& file)
{
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), file});
    // Also false when the program could not be started; the limit is two minutes.
    REQUIRE(p.waitForFinished(120000));
    // Has to stand before the exit code check: INFO adds its text to the failures that come after
    // it in this scope, and this text holds the Python traceback.
    INFO(p.readAllStandardError().toStdString());
    REQUIRE(p.exitCode() == 0);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Opens the object and casts it to T. A null id, a failed open and an object of another class give
// the same null pointer, so callers that need the object test it with REQUIRE. The object stays
// open as long as the returned pointer is held, which is why the callers put it in short scopes.
template <class T> OdSmartPtr<T> openAt(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return OdSmartPtr<T>();
    return OdSmartPtr<T>(dynamic_cast<T*>(object.get()));
}

// Writes a chain as "code:value" items parted by spaces, so that a whole chain can be compared in
// one check. A point (1, 2, 3) under code 10 becomes "10:1,2,3"; a null chain gives an empty text.
QString chainText(const OdResBuf* rb)
{
    QStringList out;
    for (; rb; rb = rb->next().get()) {
        const int code = rb->restype();
        // The group code decides which getter may be asked, since a node holds one kind of value.
        // Codes outside the ranges tested here fall through to getString, so a test with another
        // numeric code needs its range added first.
        if (code >= 10 && code <= 17) {
            const OdGePoint3d p = rb->getPoint3d();
            out << QStringLiteral("%1:%2,%3,%4").arg(code).arg(p.x).arg(p.y).arg(p.z);
        } else if (code >= 40 && code <= 59) {
            out << QStringLiteral("%1:%2").arg(code).arg(rb->getDouble());
        } else if ((code >= 60 && code <= 99) || (code >= 270 && code <= 289)) {
            out << QStringLiteral("%1:%2").arg(code).arg(rb->getInt64());
        } else if (code >= 310 && code <= 319) {
            // Bytes go out as hex: 0x0a 0x0b is written "0a0b".
            out << QStringLiteral("%1:%2").arg(code).arg(QString::fromLatin1(rb->getBinaryChunk().toHex()));
        } else {
            out << QStringLiteral("%1:%2").arg(code).arg(QString(rb->getString()));
        }
    }
    return out.join(QLatin1Char(' '));
}

} // namespace oda_group_xrecord

using namespace oda_group_xrecord;

TEST_CASE("a new group and Xrecord: their defaults, members kept in order, refused changes leave them as they were")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);
    // Three points to group.
    OdArray<OdDbObjectId> points;
    {
        // Model space is held for writing while the lines are appended and let go at the end of
        // this block.
        const OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        for (int i = 0; i < 3; ++i) {
            OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
            line->setEndPoint(OdGePoint3d(i + 1, 0, 0));
            points.append(OdDbBlockTableRecord::cast(space.get())->appendEntity(line.get()));
        }
    }
    OdDbGroupPtr group = OdRxObjectImpl<OdDbGroup>::createObject();
    CHECK(group->description().isEmpty());
    CHECK_FALSE(group->isAnonymous());
    CHECK(group->isSelectable());
    CHECK(group->numEntities() == 0);
    OdDbObjectId groupId;
    {
        const auto groups = openAt<OdDbDictionary>(db->getGroupDictionaryId(), OdDb::kForWrite);
        REQUIRE(groups);
        // From here on the group is reached through the id that the dictionary gives back.
        groupId = groups->setAt(OdString("TRIO"), group.get());
    }
    {
        const auto g = openAt<OdDbGroup>(groupId, OdDb::kForWrite);
        REQUIRE(g);
        g->append(points[2]);
        g->append(points[0]);
        g->setDescription(OdString("three lines"));
        g->setSelectable(false);
        // The four refused calls come between good ones, so a call that changed the group before
        // throwing would show in the checks further down.
        CHECK_THROWS_AS(g->append(points[0]), OdError);         // already a member
        CHECK_THROWS_AS(g->append(OdDbObjectId()), OdError);    // no entity
        CHECK_THROWS_AS(g->remove(points[1]), OdError);         // no member
        CHECK_THROWS_AS(g->setDescription(OdString("two\nlines")), OdError);
        g->append(points[1]);
        g->remove(points[2]);
    }
    const auto g = openAt<OdDbGroup>(groupId);
    CHECK(g->allEntityIds() == OdArray<OdDbObjectId>{points[0], points[1]});
    CHECK(g->description() == "three lines");
    CHECK_FALSE(g->isSelectable());
    // The group's own groups in the order a file has them.
    QStringList codes;
    // Starts at the first group 100. If there is none, find gives a negative index, the loop does
    // not run and the check fails on an empty text. Code 340 comes twice since two members are
    // left.
    for (int i = g->dxfGroups().find(100); i >= 0 && i < g->dxfGroups().size(); ++i)
        codes << QString::number(g->dxfGroups().code(i));
    CHECK(codes.join(' ') == "100 300 70 71 340 340");

    OdDbXrecordPtr xrecord = OdRxObjectImpl<OdDbXrecord>::createObject();
    CHECK(xrecord->rbChain().isNull());
    CHECK(xrecord->mergeStyle() == 1);
    OdResBufPtr data = OdResBuf::newRb(1, OdString("note"));
    // setNext returns the node just attached, not the one it was called on, so the calls chain in
    // reading order: 1, then 10, then 70.
    data->setNext(OdResBuf::newRb(10, OdGePoint3d(1, 2, 3)))->setNext(OdResBuf::newRb(70, OdInt16(7)));
    xrecord->setFromRbChain(data.get());
    CHECK(chainText(xrecord->rbChain().get()) == "1:note 10:1,2,3 70:7");
    // A group the record cannot hold, or a text with a line break: refused, the data stays.
    for (const OdResBufPtr& bad : {OdResBuf::newRb(5, OdString("1F")), OdResBuf::newRb(1001, OdString("APP")),
                                   OdResBuf::newRb(1, OdString("a\nb"))}) {
        // Names the group code of the failing case, as the three cases share the same checks.
        CAPTURE(bad->restype());
        CHECK_THROWS_AS(xrecord->setFromRbChain(bad.get()), OdError);
        // Compared after each refusal, so a record that was emptied or half filled before the
        // throw is caught.
        CHECK(chainText(xrecord->rbChain().get()) == "1:note 10:1,2,3 70:7");
    }
    xrecord->setMergeStyle(2);
    CHECK(xrecord->mergeStyle() == 2);
    // Setting the merge style must leave the chain as it was.
    CHECK(chainText(xrecord->rbChain().get()) == "1:note 10:1,2,3 70:7");
}

TEST_CASE("groups and Xrecords of another program's drawing read typed, and what is written here reads there")
{
    const QString python = QStringLiteral(KR_ODA_EZDXF_PYTHON);
    // The path comes in as a macro; when it is empty the case ends here with a message, since both
    // the drawing to read and the check of the written one need that interpreter.
    if (python.isEmpty()) {
        doctest::skip();
        MESSAGE("skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
        return;
    }
    // Removes itself with both drawings when the case ends.
    QTemporaryDir dir;
    const QString theirs = dir.filePath(QStringLiteral("theirs.dxf"));
    const QString ours = dir.filePath(QStringLiteral("ours.dxf"));
    // Three lines; group PAIR holds the second and the first, in that order.
    runPython(python, R"(
import sys, ezdxf
doc = ezdxf.new("R2018")
msp = doc.modelspace()
a = msp.add_line((0, 0), (1, 0))
b = msp.add_line((0, 1), (1, 1))
c = msp.add_line((0, 2), (1, 2))
doc.groups.new("PAIR", description="two lines", selectable=False).extend([b, a])
x = doc.rootdict.add_xrecord("KRDATA")
x.extend([(1, "text"), (40, 2.5), (10, (1, 2, 3)), (70, 7), (310, b"\x0a\x0b")])
doc.saveas(sys.argv[1])
)",
              theirs);
    // Declared before the databases it makes, so it is destroyed after them.
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr db = services.readFile(OdString(theirs));
    REQUIRE(db);
    OdArray<OdDbObjectId> lines;
    {
        const OdDbObjectPtr space = db->getModelSpaceId().openObject();
        // The ids come in the order the script added the lines: lines[0] is a, lines[1] is b and
        // lines[2] is c. The checks below rest on this.
        lines = OdDbBlockTableRecord::cast(space.get())->entityIds();
    }
    REQUIRE(lines.size() == 3);
    OdDbObjectId pairId, dataId;
    {
        const auto groups = openAt<OdDbDictionary>(db->getGroupDictionaryId());
        REQUIRE(groups);
        pairId = groups->getAt(OdString("PAIR"));
        const auto root = openAt<OdDbDictionary>(db->getNamedObjectsDictionaryId());
        dataId = root->getAt(OdString("KRDATA"));
    }
    {
        const auto pair = openAt<OdDbGroup>(pairId);
        REQUIRE(pair);
        // The script extended the group with [b, a], so a reader that sorted the members by
        // position or handle would fail here.
        CHECK(pair->allEntityIds() == OdArray<OdDbObjectId>{lines[1], lines[0]});
        CHECK(pair->description() == "two lines");
        CHECK_FALSE(pair->isSelectable());
        CHECK_FALSE(pair->isAnonymous());
        const auto data = openAt<OdDbXrecord>(dataId);
        REQUIRE(data);
        // One item for each kind of value that chainText tells apart: text, real, point, integer
        // and binary.
        CHECK(chainText(data->rbChain().get()) == "1:text 40:2.5 10:1,2,3 70:7 310:0a0b");
    }
    // Changed here: the pair loses its first line and takes the third, a
    // new group holds the first line, the record gets other data.
    {
        const auto pair = openAt<OdDbGroup>(pairId, OdDb::kForWrite);
        // The pair goes from [1, 0] to [0] and, with the next line, to [0, 2].
        pair->remove(lines[1]);
        pair->append(lines[2]);
        pair->setDescription(OdString("changed"));
        OdDbGroupPtr solo = OdRxObjectImpl<OdDbGroup>::createObject();
        const auto groups = openAt<OdDbDictionary>(db->getGroupDictionaryId(), OdDb::kForWrite);
        const OdDbObjectId soloId = groups->setAt(OdString("SOLO"), solo.get());
        // The group is opened, changed and let go within this one statement.
        openAt<OdDbGroup>(soloId, OdDb::kForWrite)->append(lines[0]);
        const auto data = openAt<OdDbXrecord>(dataId, OdDb::kForWrite);
        OdResBufPtr chain = OdResBuf::newRb(1, OdString("other"));
        // 70000 does not fit in 16 bits, so a value cut short on the way out or in would show.
        chain->setNext(OdResBuf::newRb(90, OdInt32(70000)));
        data->setFromRbChain(chain.get());
    }
    // Written after the block above has let go of the objects it held open for writing.
    db->writeFile(OdString(ours), OdDb::kDxf, OdDb::kDHL_CURRENT);
    // Handles are what both programs can name an entity by; object ids mean nothing outside this
    // process.
    const QString handles = QStringLiteral("%1 %2 %3")
                                .arg(QString(lines[0].getHandle().ascii()), QString(lines[1].getHandle().ascii()),
                                     QString(lines[2].getHandle().ascii()));
    // Prints the number of audit errors, then one line per group in order of name, then the
    // record's tags. A group line is name, description, selectable flag and sorted handles; SOLO
    // has no description, which leaves two spaces after its name.
    const QString seen = runPython(python, R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
out = ["errors %d" % len(doc.audit().errors)]
for name, group in sorted(doc.groups):
    out.append("%s %s %d %s" % (name, group.dxf.description, group.dxf.selectable,
                                ",".join(sorted(e.dxf.handle for e in group))))
x = doc.rootdict["KRDATA"]
out.append(" ".join("%d:%s" % (t.code, t.value) for t in x.tags))
print("\n".join(out))
)",
                                   ours);
    const QStringList h = handles.split(QLatin1Char(' '));
    QStringList pairHandles{h[0], h[2]};
    // Sorted as text, as the script does with its handles, so that both sides agree whatever the
    // lengths of the handles.
    pairHandles.sort();
    const QString pairSorted = pairHandles.join(QLatin1Char(','));
    INFO(seen.toStdString());
    // (That reader keeps a group's members as a set: their order is checked
    // by reading the file here again.)
    CHECK(seen.split(QLatin1Char('\n'))
          == QStringList{QStringLiteral("errors 0"), QStringLiteral("PAIR changed 0 %1").arg(pairSorted),
                         QStringLiteral("SOLO  1 %1").arg(h[0]), QStringLiteral("1:other 90:70000")});
    // A second database with ids of its own: the group is looked up by name again and its members
    // are compared by handle.
    const OdDbDatabasePtr again = services.readFile(OdString(ours));
    REQUIRE(again);
    OdDbObjectId againPair;
    {
        const auto groups = openAt<OdDbDictionary>(again->getGroupDictionaryId());
        againPair = groups->getAt(OdString("PAIR"));
    }
    const auto pair = openAt<OdDbGroup>(againPair);
    REQUIRE(pair);
    const OdArray<OdDbHandle> members = pair->memberHandles();
    REQUIRE(members.size() == 2);
    // The order [0, 2] left by the remove and append above, now after a round trip through the
    // file.
    CHECK(QString(members[0].ascii()) == h[0]);
    CHECK(QString(members[1].ascii()) == h[2]);
}

TEST_CASE("a table composed after its groups were read takes the block they name as its own")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);
    {
        OdDbBlockTableRecordPtr block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        // The block is there before the table names it, so the second compose below can find it.
        block->setName(OdString("*T1"));
        const auto blocks = openAt<OdDbSymbolTable>(db->getBlockTableId(), OdDb::kForWrite);
        blocks->add(block.get());
    }
    OdDbTablePtr table = OdRxObjectImpl<OdDbTable>::createObject();
    OdDbObjectId tableId;
    {
        const auto space = openAt<OdDbBlockTableRecord>(db->getModelSpaceId(), OdDb::kForWrite);
        tableId = space->appendEntity(table.get());
    }
    // Lets go of the new table, so that it can be opened for writing through its id.
    table.release();
    const auto t = openAt<OdDbTable>(tableId, OdDb::kForWrite);
    // Set by hand first, so the checks can tell a compose that clears the flag from one that
    // leaves it.
    krSetHasClonedBlock(t, true);
    t->setBlockName(OdString("NOSUCH"));
    // A block name that is not in the block table gives eKeyNotFound and leaves the flag as it
    // was.
    CHECK(t->composeForLoad(OdDb::kDxf, OdDb::DwgVersion(33), nullptr) == eKeyNotFound);
    CHECK(t->hasClonedBlock());
    t->setBlockName(OdString("*T1"));
    // Now the name is found: the same call succeeds and clears the flag.
    CHECK(t->composeForLoad(OdDb::kDxf, OdDb::DwgVersion(33), nullptr) == eOk);
    CHECK_FALSE(t->hasClonedBlock());
}
