#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHeaderVariables.h"
#include "OdDbHostAppServices2.h"
#include "OdDbLayoutManagerReactor.h"
#include "OdSysVarDict.h"
#include <QTemporaryDir>
#include <doctest/doctest.h>

TEST_CASE("the kit's own entries read and write the drawing header and the host services' base")
{
    OdSmartPtr<OdSysVarDictionary> dict = OdRxObjectImpl<OdSysVarDictionary>::createObject();
    odSysVarDictInitKitEntries(dict.get());
    // The 73 that the program replaces or keeps, the 15 host settings and
    // every other header variable of a drawing file.
    int headerRows = 0;
    odDbHeaderVariables(headerRows);
    const OdUInt32 kitEntries = OdUInt32(73 + 15 + headerRows);
    for (const char* name : {"BACKZ", "CTAB", "GRIDMODE", "SNAPMODE", "STUDENTDRAWING", "MENUNAME", "RE_INIT",
                             "VerticalApplicationsMode", "TableIndicator", "TRACEOSNAP"}) {
        CAPTURE(name);
        const OdSysVarInfoPtr info = dict->getInfo(OdString(name));
        REQUIRE(info);
        CHECK(bool(info->m_setter));
    }
    CHECK(dict->numEntries() == kitEntries);

    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    // An unset header value reads as an empty buffer; a set one as itself.
    CHECK_FALSE(dict->getValue(db.get(), OdString("GRIDMODE"))->hasValue());
    dict->setValue(db.get(), OdString("GRIDMODE"), OdResBuf::newRb(70, OdInt16(1)).get());
    CHECK(dict->getValue(db.get(), OdString("GRIDMODE"))->getInt16() == 1);
    CHECK(db->headerVar(OdString("GRIDMODE"))->getInt16() == 1);
    CHECK_THROWS_AS(dict->getValue(nullptr, OdString("GRIDMODE")), OdError);

    // The host settings go to the base's own copy, through the drawing's
    // host services; without them there is nothing to read.
    CHECK_THROWS_AS(dict->getValue(db.get(), OdString("TRACEOSNAP")), OdError);
    OdStaticRxObject<OdDbHostAppServices2> host;
    db->setAppServices(&host);
    dict->setValue(db.get(), OdString("TRACEOSNAP"), OdResBuf::newRb(kRtShort, OdInt16(1)).get());
    CHECK(host.OdDbHostAppServices2::getTRACEOSNAP() == 1);
    CHECK(dict->getValue(db.get(), OdString("TableIndicatorColor"))->getInt64() == 0xC2ADADADll);

    // A second start adds nothing and replaces nothing; clearing gives the
    // dictionary back as the kit starts it.
    const OdSysVarInfoPtr before = dict->getInfo(OdString("BACKZ"));
    odSysVarDictInitKitEntries(dict.get());
    CHECK(dict->getInfo(OdString("BACKZ")) == before);
    CHECK(dict->numEntries() == kitEntries);
    dict->putInfo(OdString("KRODATESTEXTRA"), OdSysVarInfo::createObject(OdString(), [](OdDbDatabase*) {
                      return OdResBuf::newRb(kRtShort, OdInt16(1));
                  }));
    dict->clear();
    CHECK_FALSE(dict->has(OdString("KRODATESTEXTRA")));
    CHECK(dict->numEntries() == kitEntries);
    CHECK(dict->getInfo(OdString("BACKZ")) != before);
}

TEST_CASE("dictionary items by name: an id becomes its entry's name and a name its entry's id")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdSmartPtr<OdDbDictionary> layouts = OdRxObjectImpl<OdDbDictionary>::createObject();
    const OdDbObjectId dictId = db->addOdDbObject(layouts.get());
    OdSmartPtr<OdDbDictionary> sheet = OdRxObjectImpl<OdDbDictionary>::createObject();
    const OdDbObjectId sheetId = layouts->setAt(OdString("Layout1"), sheet.get());

    OdAdsName ads;
    ads.id[0] = OdInt64(OdUInt64(sheetId.getHandle()));
    OdResBufPtr rb = OdResBuf::newRb(kRtEntName, ads);
    map_type_DICT_ITEM_ID(dictId, rb.get(), 0, nullptr);
    CHECK(rb->restype() == kRtString);
    CHECK(rb->getString() == OdString("Layout1"));

    map_type_DICT_ITEM_ID(dictId, rb.get(), 1, nullptr);
    CHECK(rb->restype() == kRtEntName);
    CHECK(rb->getName() == ads);

    // A name that is no entry is an error and leaves the buffer.
    OdResBufPtr missing = OdResBuf::newRb(kRtString, OdString("Nowhere"));
    CHECK_THROWS_AS(map_type_DICT_ITEM_ID(dictId, missing.get(), 1, nullptr), OdError);
    CHECK(missing->getString() == OdString("Nowhere"));
    // An id that is no entry stays, or gets the default name.
    OdAdsName other;
    other.id[0] = OdInt64(OdUInt64(dictId.getHandle()));
    OdResBufPtr stray = OdResBuf::newRb(kRtEntName, other);
    map_type_DICT_ITEM_ID(dictId, stray.get(), 0, nullptr);
    CHECK(stray->restype() == kRtEntName);
    const OdString fallback("Model");
    map_type_DICT_ITEM_ID(dictId, stray.get(), 0, &fallback);
    CHECK(stray->getString() == fallback);
    // No dictionary to look in.
    CHECK_THROWS_AS(map_type_DICT_ITEM_ID(OdDbObjectId(), rb.get(), 0, nullptr), OdError);
    CHECK_THROWS_AS(map_type_DICT_ITEM_ID(dictId, nullptr, 0, nullptr), OdError);
}

TEST_CASE("TILEMODE written by name makes the model layout or the last sheet current through the layout manager")
{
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
    const auto layoutName = [&db] {
        OdDbObjectPtr layout;
        REQUIRE(db->currentLayoutId().openObject(layout) == eOk);
        return QString(OdDbLayout::cast(layout.get())->getLayoutName());
    };
    REQUIRE(layoutName() == QStringLiteral("Model"));

    struct Row
    {
        OdInt16 value;
        const char* current;
        const char* switched; // null: no switch told
    };
    const Row rows[] = {{0, "Layout1", "Layout1"}, {0, "Layout1", nullptr}, {1, "Model", "Model"}};
    for (const Row& row : rows) {
        CAPTURE(row.value);
        switches.names.clear();
        dict->setValue(db.get(), OdString("TILEMODE"), OdResBuf::newRb(kRtShort, row.value).get());
        CHECK(db->headerVar(OdString("TILEMODE"))->getInt16() == row.value);
        CHECK(layoutName() == QLatin1String(row.current));
        CHECK(switches.names == (row.switched ? QStringList{QLatin1String(row.switched)} : QStringList()));
    }
    // A value TILEMODE does not take changes nothing.
    CHECK_THROWS_AS(dict->setValue(db.get(), OdString("TILEMODE"), OdResBuf::newRb(kRtShort, OdInt16(2)).get()),
                    OdError);
    CHECK(layoutName() == QStringLiteral("Model"));
    host.layoutManager()->removeReactor(&switches);

    // A drawing without layouts only has the value written.
    OdDbDatabasePtr bare = OdRxObjectImpl<OdDbDatabase>::createObject();
    dict->setValue(bare.get(), OdString("TILEMODE"), OdResBuf::newRb(kRtShort, OdInt16(0)).get());
    CHECK(bare->headerVar(OdString("TILEMODE"))->getInt16() == 0);
}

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
    const auto update = [&] {
        OdDbObjectPtr object = modelLayout.openObject(OdDb::kForWrite);
        auto* layout = OdDbLayout::cast(object.get());
        layout->updateExtents();
        return std::make_pair(layout->getExtMin(), layout->getExtMax());
    };
    OdDbObjectId lineId;
    {
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(OdGePoint3d(1, 2, 0));
        line->setEndPoint(OdGePoint3d(11, -3, 4));
        lineId = OdDbBlockTableRecord::cast(space.get())->appendEntity(line.get());
    }
    const auto [low, high] = update();
    CHECK(low.isEqualTo(OdGePoint3d(1, -3, 0)));
    CHECK(high.isEqualTo(OdGePoint3d(11, 2, 4)));

    lineId.openObject(OdDb::kForWrite)->erase(true);
    const auto [emptyLow, emptyHigh] = update();
    CHECK(emptyHigh.x < emptyLow.x);
}
