/*
 * Checks where system variables get and put their values: in the drawing's header, in the host
 * services, or worked out at the moment of reading. getValue() takes a drawing and a name and
 * returns a result buffer, setValue() takes one, and the tests then look at the header, the host
 * or the current layout to see what happened. TILEMODE goes further and switches layouts through
 * the layout manager, which tells its reactors. The remaining tests cover swapping dictionary ids
 * and names inside a buffer, reuse of buffers and a layout's extents. The query for the shown view
 * is shared by the whole program, so the test that sets it also restores it.
 */
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHeaderVariables.h"
#include "OdDbHostAppServices2.h"
#include "OdDbLayoutManagerReactor.h"
#include "OdDbScale.h"
#include "OdSysVarDict.h"
#include "OdaTestSupport.h"
#include <QDateTime>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <cmath>
#include <pwd.h>
#include <unistd.h>

TEST_CASE("the kit's own entries read and write the drawing header and the host services' base")
{
    // A dictionary of its own, not the shared one, because the test adds an entry and clears it.
    OdSmartPtr<OdSysVarDictionary> dict = OdRxObjectImpl<OdSysVarDictionary>::createObject();
    odSysVarDictInitKitEntries(dict.get());
    // The 73 that the program replaces or keeps, the 15 host settings and
    // every other header variable of a drawing file.
    int headerRows = 0;
    // Called only for the count it leaves in `headerRows`, so a new header variable raises the
    // expected total by itself; a new entry of the other two groups needs its number changed
    // below.
    odDbHeaderVariables(headerRows);
    const OdUInt32 kitEntries = OdUInt32(73 + 15 + headerRows);
    for (const char* name : {"BACKZ", "CTAB", "GRIDMODE", "SNAPMODE", "STUDENTDRAWING", "MENUNAME", "RE_INIT",
                             "VerticalApplicationsMode", "TableIndicator", "TRACEOSNAP"}) {
        CAPTURE(name);
        const OdSysVarInfoPtr info = dict->getInfo(OdString(name));
        REQUIRE(info);
        // These entries can be written; the ones worked out at each read, such as DATE, have no
        // setter.
        CHECK(bool(info->m_setter));
    }
    // Counted after the lookups, so a lookup that added an entry would show.
    CHECK(dict->numEntries() == kitEntries);

    // Made bare, without the standard contents of createDatabase(), so its header values are still
    // unset.
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    // An unset header value reads as a new drawing's; a set one as itself,
    // in the program's kind of buffer whatever group code the header keeps.
    const OdResBufPtr unset = dict->getValue(db.get(), OdString("GRIDMODE"));
    CHECK(unset->restype() == kRtShort);
    CHECK(unset->getInt16() == 0);
    CHECK(dict->getValue(db.get(), OdString("UCSICON"))->getInt16() == 3);
    // Written under group code 70, yet read back as kRtShort: the entry settles the type of the
    // answer, not the buffer that was stored.
    dict->setValue(db.get(), OdString("GRIDMODE"), OdResBuf::newRb(70, OdInt16(1)).get());
    CHECK(dict->getValue(db.get(), OdString("GRIDMODE"))->restype() == kRtShort);
    CHECK(dict->getValue(db.get(), OdString("GRIDMODE"))->getInt16() == 1);
    CHECK(db->headerVar(OdString("GRIDMODE"))->getInt16() == 1);
    CHECK_THROWS_AS(dict->getValue(nullptr, OdString("GRIDMODE")), OdError);

    // The host settings go to the base's own copy, through the drawing's
    // host services; without them there is nothing to read.
    CHECK_THROWS_AS(dict->getValue(db.get(), OdString("TRACEOSNAP")), OdError);
    OdStaticRxObject<OdDbHostAppServices2> host;
    db->setAppServices(&host);
    dict->setValue(db.get(), OdString("TRACEOSNAP"), OdResBuf::newRb(kRtShort, OdInt16(1)).get());
    // The qualified name calls the base's own function without virtual dispatch, so the check
    // reads the base's copy even if a getter is overridden.
    CHECK(host.OdDbHostAppServices2::getTRACEOSNAP() == 1);
    // 0xC2ADADAD is 3266162093, more than a signed 32-bit number holds, so it is read and compared
    // as 64 bits.
    CHECK(dict->getValue(db.get(), OdString("TableIndicatorColor"))->getInt64() == 0xC2ADADADll);

    // A second start adds nothing and replaces nothing; clearing gives the
    // dictionary back as the kit starts it.
    const OdSysVarInfoPtr before = dict->getInfo(OdString("BACKZ"));
    odSysVarDictInitKitEntries(dict.get());
    // Compares the pointers: the entry is the same object, not an equal one put in its place.
    CHECK(dict->getInfo(OdString("BACKZ")) == before);
    CHECK(dict->numEntries() == kitEntries);
    dict->putInfo(OdString("KRODATESTEXTRA"), OdSysVarInfo::createObject(OdString(), [](OdDbDatabase*) {
                      return OdResBuf::newRb(kRtShort, OdInt16(1));
                  }));
    dict->clear();
    CHECK_FALSE(dict->has(OdString("KRODATESTEXTRA")));
    CHECK(dict->numEntries() == kitEntries);
    // `before` still holds the old entry, so the new one cannot have got the same address by
    // chance.
    CHECK(dict->getInfo(OdString("BACKZ")) != before);
}

// The buffer is changed in place, its type along with its value. Mode 0 turns an id into a name,
// mode 1 a name into an id.
TEST_CASE("dictionary items by name: an id becomes its entry's name and a name its entry's id")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdSmartPtr<OdDbDictionary> layouts = OdRxObjectImpl<OdDbDictionary>::createObject();
    const OdDbObjectId dictId = db->addOdDbObject(layouts.get());
    OdSmartPtr<OdDbDictionary> sheet = OdRxObjectImpl<OdDbDictionary>::createObject();
    // setAt() both enters the new object under the name and returns the id it got in the drawing.
    const OdDbObjectId sheetId = layouts->setAt(OdString("Layout1"), sheet.get());

    OdAdsName ads;
    // The first number of an ads name carries the object's handle.
    ads.id[0] = OdInt64(OdUInt64(sheetId.getHandle()));
    OdResBufPtr rb = OdResBuf::newRb(kRtEntName, ads);
    map_type_DICT_ITEM_ID(dictId, rb.get(), 0, nullptr);
    CHECK(rb->restype() == kRtString);
    CHECK(rb->getString() == OdString("Layout1"));

    // The same buffer goes back the other way and must end with the id it started from.
    map_type_DICT_ITEM_ID(dictId, rb.get(), 1, nullptr);
    CHECK(rb->restype() == kRtEntName);
    CHECK(rb->getName() == ads);

    // A name that is no entry is an error and leaves the buffer.
    OdResBufPtr missing = OdResBuf::newRb(kRtString, OdString("Nowhere"));
    CHECK_THROWS_AS(map_type_DICT_ITEM_ID(dictId, missing.get(), 1, nullptr), OdError);
    CHECK(missing->getString() == OdString("Nowhere"));
    // An id that is no entry stays, or gets the default name.
    OdAdsName other;
    // The dictionary's own id serves as the stranger: it is a real object, but not an entry of
    // itself.
    other.id[0] = OdInt64(OdUInt64(dictId.getHandle()));
    OdResBufPtr stray = OdResBuf::newRb(kRtEntName, other);
    map_type_DICT_ITEM_ID(dictId, stray.get(), 0, nullptr);
    CHECK(stray->restype() == kRtEntName);
    const OdString fallback("Model");
    // The call before left the id in the buffer, so it can be tried again, this time with a name
    // to fall back on.
    map_type_DICT_ITEM_ID(dictId, stray.get(), 0, &fallback);
    CHECK(stray->getString() == fallback);
    // No dictionary to look in.
    CHECK_THROWS_AS(map_type_DICT_ITEM_ID(OdDbObjectId(), rb.get(), 0, nullptr), OdError);
    CHECK_THROWS_AS(map_type_DICT_ITEM_ID(dictId, nullptr, 0, nullptr), OdError);
}

TEST_CASE("TILEMODE written by name makes the model layout or the last sheet current through the layout manager")
{
    // A reactor that writes down the name of each layout it is told about, in order, so that the
    // test can also see when no switch was told.
    struct Switches : OdStaticRxObject<OdDbLayoutManagerReactor>
    {
        QStringList names;
        void layoutSwitched(const OdString& name, const OdDbObjectId&) override { names << QString(name); }
    } switches;
    OdStaticRxObject<OdDbHostAppServices2> host;
    host.layoutManager()->addReactor(&switches);
    // A drawing with the layouts every written drawing has.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layouts.dxf"));
    host.createDatabase()->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
    OdDbDatabasePtr db = host.readFile(OdString(path));
    REQUIRE(db);
    const OdSysVarDictionaryPtr dict = odSysVarDictionary();
    // Follows the drawing's current layout id to the layout's name at each call, so nothing is
    // remembered between the writes.
    const auto layoutName = [&db] {
        OdDbObjectPtr layout;
        REQUIRE(db->currentLayoutId().openObject(layout) == eOk);
        return QString(OdDbLayout::cast(layout.get())->getLayoutName());
    };
    // The rows below count on starting in the model layout: the first one has to cause a switch.
    REQUIRE(layoutName() == QStringLiteral("Model"));

    struct Row
    {
        OdInt16 value;
        const char* current;
        const char* switched; // null: no switch told
    };
    // Writing 0 leads to the sheet, the second 0 finds it current already and tells nobody, and 1
    // leads back to the model. The rows depend on each other's order.
    const Row rows[] = {{0, "Layout1", "Layout1"}, {0, "Layout1", nullptr}, {1, "Model", "Model"}};
    for (const Row& row : rows) {
        CAPTURE(row.value);
        // Emptied for each row, so that only the switches of this write are compared.
        switches.names.clear();
        dict->setValue(db.get(), OdString("TILEMODE"), OdResBuf::newRb(kRtShort, row.value).get());
        CHECK(db->headerVar(OdString("TILEMODE"))->getInt16() == row.value);
        CHECK(layoutName() == QLatin1String(row.current));
        CHECK(switches.names == (row.switched ? QStringList{QLatin1String(row.switched)} : QStringList()));
    }
    // A value TILEMODE does not take changes nothing.
    CHECK_THROWS_AS(dict->setValue(db.get(), OdString("TILEMODE"), OdResBuf::newRb(kRtShort, OdInt16(2)).get()),
                    OdError);
    // The refused 2 must leave the layout as the last row did.
    CHECK(layoutName() == QStringLiteral("Model"));
    // The manager holds the address of a local object, so the reactor is taken off when the test
    // is done with it.
    host.layoutManager()->removeReactor(&switches);

    // A drawing without layouts only has the value written.
    OdDbDatabasePtr bare = OdRxObjectImpl<OdDbDatabase>::createObject();
    // Nothing to switch to is no error here: the header still takes the 0.
    dict->setValue(bare.get(), OdString("TILEMODE"), OdResBuf::newRb(kRtShort, OdInt16(0)).get());
    CHECK(bare->headerVar(OdString("TILEMODE"))->getInt16() == 0);
}

// Clearing the list gives up 200 buffers at once, so the next round may get their memory again.
// All 200 are made before the first is read, so two buffers sharing memory would show as a wrong
// number.
TEST_CASE("result buffers keep working when their memory is reused")
{
    std::vector<OdResBufPtr> held;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 200; ++i)
            held.push_back(OdResBuf::newRb(kRtString, OdString::number(i)));
        for (int i = 0; i < 200; ++i)
            CHECK(held[size_t(i)]->getString() == OdString::number(i));
        held.clear();
    }
}

TEST_CASE("a layout's extents become the box of what its block draws, and invalid again when it draws nothing")
{
    OdStaticRxObject<OdDbHostAppServices2> host;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("extents.dxf"));
    host.createDatabase()->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
    OdDbDatabasePtr db = host.readFile(OdString(path));
    REQUIRE(db);
    // A drawing read back works in its model layout.
    const OdDbObjectId modelLayout = db->currentLayoutId();
    REQUIRE_FALSE(modelLayout.isNull());
    // Opens the layout for writing, has it work out its extents and returns the lowest and highest
    // corner. The layout is let go on return, so the drawing can be changed between two calls.
    const auto update = [&] {
        OdDbObjectPtr object = modelLayout.openObject(OdDb::kForWrite);
        auto* layout = OdDbLayout::cast(object.get());
        layout->updateExtents();
        return std::make_pair(layout->getExtMin(), layout->getExtMax());
    };
    OdDbObjectId lineId;
    {
        // The block around these lines lets go of the model space and the line before the extents
        // are worked out.
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        // Neither end is a corner of the box: y falls from 2 to -3 while x and z rise. The low
        // corner is therefore (1, -3, 0) and the high one (11, 2, 4), each mixing both ends.
        line->setStartPoint(OdGePoint3d(1, 2, 0));
        line->setEndPoint(OdGePoint3d(11, -3, 4));
        lineId = OdDbBlockTableRecord::cast(space.get())->appendEntity(line.get());
    }
    const auto [low, high] = update();
    CHECK(low.isEqualTo(OdGePoint3d(1, -3, 0)));
    CHECK(high.isEqualTo(OdGePoint3d(11, 2, 4)));

    lineId.openObject(OdDb::kForWrite)->erase(true);
    const auto [emptyLow, emptyHigh] = update();
    // A box whose highest x lies below its lowest is the sign for "nothing drawn"; the box of the
    // erased line must not remain.
    CHECK(emptyHigh.x < emptyLow.x);
}

TEST_CASE("the kit works out the clock, the account, the view, the annotation scale and the coordinate system at "
          "each read")
{
    const OdSysVarDictionaryPtr dict = kitEntries();
    OdStaticRxObject<OdDbHostAppServices2> host;
    // Nobody shows drawings here: the view is the active viewport record's.
    struct QueryScope
    {
        // Initialized before the constructor's body runs, so it holds the query that was set
        // earlier and not the empty one.
        OdDbShownViewQuery kept = odDbShownViewQuery();
        QueryScope() { odDbSetShownViewQuery({}); }
        // Runs when a REQUIRE ends the test early too, so later tests find the query they expect.
        ~QueryScope() { odDbSetShownViewQuery(kept); }
    } queryScope;
    const auto value = [&dict](OdDbDatabase* db, const char* name) { return dict->getValue(db, OdString(name)); };
    // Checks the buffer's type first, then hands over the point; directions such as VIEWDIR come
    // as points too and are turned into vectors by the caller.
    const auto point = [&](OdDbDatabase* db, const char* name) {
        const OdResBufPtr rb = value(db, name);
        CHECK(rb->restype() == kRt3dPoint);
        return rb->getPoint3d();
    };

    // A new drawing: made now, in the world's coordinate system, seen from
    // above, at the scale 1:1.
    OdDbDatabasePtr made = host.createDatabase(true, OdDb::kEnglish);
    const QDateTime now = QDateTime::currentDateTime();
    // The day number plus the part of the day since midnight: 06:00 is 21600000 / 86400000 = 0.25.
    const double julian = double(now.date().toJulianDay()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    // One minute as a part of a day, the room left for the time that passes between making the
    // drawing, reading the clock here and each getValue().
    const double minute = 1.0 / 1440;
    CHECK(std::abs(value(made.get(), "DATE")->getDouble() - julian) < minute);
    CHECK(std::abs(value(made.get(), "TDCREATE")->getDouble() - julian) < minute);
    CHECK(std::abs(value(made.get(), "TDUPDATE")->getDouble() - julian) < minute);
    const double cdate = value(made.get(), "CDATE")->getDouble();
    // The whole part is the date as yyyymmdd, built here from year, month and day.
    CHECK(std::floor(cdate) == now.date().year() * 10000.0 + now.date().month() * 100.0 + now.date().day());
    // The fraction holds the clock: .1430 times 10000 is 1430, which the next line splits into
    // 1430 / 100 = 14 hours and 1430 % 100 = 30 minutes.
    const double clock = (cdate - std::floor(cdate)) * 1e4; // hhmm.sscc
    const QTime shown(int(clock) / 100, int(clock) % 100);
    // The seconds were cut off above, which alone makes up to 59 of difference, hence the wide
    // limit.
    CHECK(std::abs(shown.secsTo(now.time())) <= 120);
    // The expected name is that of the account the process acts as, taken from the system and not
    // from the environment.
    const passwd* account = ::getpwuid(::geteuid());
    REQUIRE(account);
    CHECK(QString(value(made.get(), "LOGINNAME")->getString()) == QString::fromLocal8Bit(account->pw_name));
    CHECK(near(point(made.get(), "VIEWDIR").asVector(), OdGeVector3d(0, 0, 1)));
    CHECK(value(made.get(), "VIEWTWIST")->getDouble() == 0.0);
    CHECK(value(made.get(), "CANNOSCALEVALUE")->getDouble() == 1.0);
    CHECK(value(made.get(), "WORLDUCS")->getInt16() == 1);
    CHECK(value(made.get(), "UCSICON")->getInt16() == 3);
    // Moving the origin by 5 along x is enough to leave the world's coordinate system. Nothing
    // writes WORLDUCS itself; its next read has to notice.
    made->setHeaderVar(OdString("UCSORG"), OdResBuf::newRb(10, OdGePoint3d(5, 0, 0)).get());
    CHECK(value(made.get(), "WORLDUCS")->getInt16() == 0);
    // The clock moves on between reads: nothing is kept.
    CHECK_FALSE(dict->getInfo(OdString("DATE"))->m_setter);
    CHECK_FALSE(dict->getInfo(OdString("LOGINNAME"))->m_setter);

    // A drawing another program wrote: ORTHOMODE of its header, as a short
    // whatever group code the file gave it; the view of its active viewport
    // record, turned by 30 degrees; its creation date as the file says.
    OdDbDatabasePtr read = host.readFile(OdString(KR_DXF_TEST_DATA "/ezdxf_view_and_sheet.dxf"));
    REQUIRE(read);
    const OdResBufPtr ortho = value(read.get(), "ORTHOMODE");
    CHECK(ortho->restype() == kRtShort);
    CHECK(ortho->getInt16() == 1);
    CHECK(value(read.get(), "TDCREATE")->getDouble() == doctest::Approx(2459000.5));
    // Made unit length on both sides, since only the direction matters and the file may keep
    // another length.
    CHECK(near(point(read.get(), "VIEWDIR").asVector().normal(), OdGeVector3d(1, -1, 1).normal()));
    CHECK(near(point(read.get(), "TARGET"), OdGePoint3d(10, 20, 0)));
    // kPi / 6 is 30 degrees in radians.
    CHECK(value(read.get(), "VIEWTWIST")->getDouble() == doctest::Approx(kPi / 6));
    CHECK(value(read.get(), "VIEWSIZE")->getDouble() == doctest::Approx(120.0));

    // Whoever shows the drawing answers for the view.
    odDbSetShownViewQuery([&](const OdDbDatabase* database, OdDbShownView& view) {
        // Answers for one drawing only. With false the kit goes back to the viewport record, which
        // is why the drawing made above still looks along (0, 0, 1) at the end.
        if (database != read.get())
            return false;
        view.center = OdGePoint3d(1, 2, 3);
        view.height = 42.0;
        view.target = OdGePoint3d(4, 5, 6);
        view.direction = OdGeVector3d(0, -1, 0);
        view.twist = 0.25;
        return true;
    });
    CHECK(near(point(read.get(), "VIEWCTR"), OdGePoint3d(1, 2, 3)));
    // The file's own height is 120, so 42 can only come from the query; the other values differ
    // from the file's as well.
    CHECK(value(read.get(), "VIEWSIZE")->getDouble() == 42.0);
    CHECK(near(point(read.get(), "TARGET"), OdGePoint3d(4, 5, 6)));
    CHECK(near(point(read.get(), "VIEWDIR").asVector(), OdGeVector3d(0, -1, 0)));
    CHECK(value(read.get(), "VIEWTWIST")->getDouble() == 0.25);
    CHECK(near(point(made.get(), "VIEWDIR").asVector(), OdGeVector3d(0, 0, 1)));

    // The annotation scale's value is the current scale's.
    const OdDbObjectId half = odDbAddScale(made.get(), OdString("1:2"), 1.0, 2.0);
    // The scale has to be made current; adding it to the drawing alone would leave the value at 1.
    made->setCANNOSCALE(OdDbAnnotationScale::of(half).get());
    CHECK(value(made.get(), "CANNOSCALEVALUE")->getDouble() == 0.5);
}
