// System variables read and written by name through the interface.
#include "KrCApiTestSupport.h"
#include "KrUnitsFormatter.h"
#include "OdDbSymbolTables.h"
#include "OdGi.h"
#include "OdSysVarDict.h"
#include <doctest/doctest.h>
#include <array>
#include <cstring>
#include <map>

namespace KrCApiSysVarsTest {

using namespace KrCApiTest;

// A drawing whose units formatter knows its UCS.
class UcsDatabase : public ApiDatabase
{
public:
    // The formatter is built on the first call and kept, so later calls return the same object and
    // its raw pointer stays valid while the database holds it. The override is const, hence the
    // mutable member and the const_cast when the formatter is told its drawing.
    CKrUnitsFormatter* GetUnitsFormatter() const override
    {
        if (formatter.isNull()) {
            formatter = OdRxObjectImpl<CKrUnitsFormatter>::createObject();
            formatter->SetKrDatabase(const_cast<UcsDatabase*>(this));
        }
        return formatter.get();
    }
    mutable OdSmartPtr<CKrUnitsFormatter> formatter;
};

struct UcsDrawing
{
    explicit UcsDrawing(double originX)
    {
        database = OdRxObjectImpl<UcsDatabase>::createObject();
        database->initialize(OdDb::kEnglish);
        // Only the x of the UCS origin moves, so a world point differs from its UCS form by
        // originX in x alone: with an origin of 10, world x 15 is 5 in the UCS.
        database->setHeaderVar(OdString("UCSORG"), OdResBuf::newRb(10, OdGePoint3d(originX, 0, 0)).get());
        document->database = database;
        document->api = &api;
        api.SetDocument(document.get());
    }
    // The document keeps the addresses of this object's api, so a UcsDrawing has to stay where it
    // was built.
    std::shared_ptr<ApiDocument> document = std::make_shared<ApiDocument>();
    OdSmartPtr<UcsDatabase> database;
    CHvtWrapper api;
};

// Variables of the case's own in the kit's dictionary for the scope: each
// holds one value, counts its setter calls, and is read-only without a
// setter. Entries of those names that were there come back afterwards.
struct TestVariables
{
    // The entries' functions hold a pointer to this object, so none may remain in the dictionary
    // after it is gone. A null previous entry means the name was free before and is removed;
    // otherwise the earlier entry is put back.
    ~TestVariables()
    {
        for (auto& [name, previous] : replaced) {
            if (previous.isNull())
                odSysVarDictionary()->remove(OdString(name));
            else
                odSysVarDictionary()->putInfo(OdString(name), previous);
        }
    }
    // Getter and setter both capture this object and look the value up by name at call time, so a
    // change made through either side is seen at once. The object must not be moved or copied
    // while its entries are registered.
    void Add(const QString& name, const OdResBufPtr& value, bool writable = true)
    {
        values[name] = value;
        // Left empty for a read-only variable; the absence of a setter is what the write test
        // relies on to get 5019.
        OdSysVarInfo::Setter setter;
        if (writable)
            setter = [this, name](OdDbDatabase*, const OdResBuf* v) {
                ++sets[name];
                // The incoming value belongs to the caller, who may release it right after the
                // call, so a copy is kept.
                values[name] = v->copyChain();
            };
        const OdSysVarInfoPtr entry = OdSysVarInfo::createObject(
            OdString(name), [this, name](OdDbDatabase*) { return values[name]->copyChain(); }, setter);
        // The dictionary hands back the entry it displaced, null if there was none. A name added
        // twice keeps its first displaced entry, because emplace does not overwrite, so the
        // destructor still restores the state from before the case.
        replaced.emplace(name, odSysVarDictionary()->putInfo(OdString(name), entry));
    }
    std::map<QString, OdResBufPtr> values;
    std::map<QString, int> sets;
    std::map<QString, OdSysVarInfoPtr> replaced;
};

// Services that record what is written as messages.
struct MessageServices : ActiveDocument
{
    using ActiveDocument::ActiveDocument;
    void WriteMessage(const CKrString& text, CKrDocument*) override { messages << text; }
    QStringList messages;
};

OdResBufPtr ColorValue(const OdCmEntityColor& color)
{
    return OdResBuf::newRb(5011, OdInt32(color.serializeOut()));
}

} // namespace KrCApiSysVarsTest

using namespace KrCApiSysVarsTest;

TEST_CASE("Variables read by type, in upper case")
{
    ApiDrawing drawing;
    ActiveDocument services(drawing.document);
    TestVariables variables;
    const OdDbObjectPtr layers = drawing.database->getLayerTableId().openObject();
    const auto* table = dynamic_cast<const OdDbSymbolTable*>(layers.get());
    REQUIRE(table);
    const OdDbObjectId layer = table->getAt(OdString("0"));
    REQUIRE(!layer.isNull());
    OdAdsName layerName;
    // The name carries the layer's handle; reading the variable must turn it into the layer's
    // name, "0".
    layerName.id[0] = OdInt64(OdUInt64(layer.getHandle()));
    OdCmEntityColor byLayer;
    OdCmEntityColor trueColor(10, 20, 30);
    OdCmEntityColor byBlock;
    // The colour method sits in the top byte of the packed value and the rest stays zero. ByBlock
    // must read as 0 and ByLayer as 256, both as 5003, while the true colour comes back packed as
    // 5010.
    byBlock.serializeIn(OdUInt32(OdCmEntityColor::kByBlock) << 24);
    OdResBufPtr int8 = OdResBuf::newRb(280);
    // A negative byte shows that the sign survives: the result must be -1, not 255.
    int8->setInt8(-1);
    OdResBufPtr flag = OdResBuf::newRb(kDxfBool);
    flag->setBool(true);

    variables.Add("KRTESTLAYER", OdResBuf::newRb(330, layerName));
    variables.Add("KRTESTNOID", OdResBuf::newRb(330, OdAdsName()));
    variables.Add("KRTESTFLAG", flag);
    variables.Add("KRTESTBYTE", int8);
    variables.Add("KRTESTBYLAYER", ColorValue(byLayer));
    variables.Add("KRTESTBYBLOCK", ColorValue(byBlock));
    variables.Add("KRTESTTRUE", ColorValue(trueColor));
    variables.Add("KRTESTNAME", OdResBuf::newRb(kRtEntName, OdAdsName()));

    // The result type decides which column is compared: text for 5005, integer for 5003 and 5010.
    // The KRTESTNAME row fails although the variable exists, because its value is of a type that
    // is not read.
    const struct
    {
        const wchar_t* name;
        int result;
        int type;
        int integer;
        const char* text;
    } cases[] = {
        {L"krtestlayer", 5100, 5005, 0, "0"},
        {L"KRTESTNOID", 5100, 5005, 0, ""},
        {L"KrTestFlag", 5100, 5003, 1, nullptr},
        {L"KRTESTBYTE", 5100, 5003, -1, nullptr},
        {L"KRTESTBYLAYER", 5100, 5003, 256, nullptr},
        {L"KRTESTBYBLOCK", 5100, 5003, 0, nullptr},
        {L"KRTESTTRUE", 5100, 5010, int(trueColor.serializeOut()), nullptr},
        {L"KRTESTNAME", -5001, 0, 0, nullptr},
        {L"NOSUCHVARIABLE", -5001, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        CAPTURE(QString::fromWCharArray(c.name));
        hvt_resbufW value{};
        REQUIRE(drawing.api.GetVarW(c.name, &value) == c.result);
        if (c.result != 5100)
            continue;
        CHECK(value.restype == c.type);
        CHECK(value.rbnext == nullptr);
        if (c.type == 5005) {
            CHECK(KrAPIText(value.resval.rstring) == QLatin1String(c.text));
            // The text was handed to the caller, so it is freed here, the empty one included.
            drawing.api.FreeStringW(value.resval.rstring);
        } else if (c.type == 5003) {
            CHECK(value.resval.rint == c.integer);
        } else {
            CHECK(value.resval.rlong == c.integer);
        }
    }

    // The narrow twin gives its own copy of a text.
    Utf8Locale utf8;
    hvt_resbufA narrow{};
    REQUIRE(drawing.api.GetVarA("krtestlayer", &narrow) == 5100);
    char* text = nullptr;
    // The pointer is copied bytewise from the offset of the union, which needs neither a matching
    // member type nor alignment.
    std::memcpy(&text, reinterpret_cast<char*>(&narrow) + offsetof(hvt_resbufA, resval), sizeof text);
    CHECK(std::strcmp(text, "0") == 0);
    drawing.api.FreeStringA(text);
}

// The two origins differ so that the wrong drawing would show: world 15 gives 5 with the own
// origin of 10, but -85 with the active drawing's 100.
TEST_CASE("3D point variables read in the UCS of the object's own drawing")
{
    UcsDrawing own(10.0);
    UcsDrawing active(100.0);
    ActiveDocument services(active.document);
    TestVariables variables;
    variables.Add("KRTESTPOINT", OdResBuf::newRb(kRt3dPoint, OdGePoint3d(15, 1, 2)));
    variables.Add("VIEWCTR", OdResBuf::newRb(kRt3dPoint, OdGePoint3d(15, 1, 2)));

    hvt_resbufW value{};
    REQUIRE(own.api.GetVarW(L"KRTESTPOINT", &value) == 5100);
    CHECK(value.restype == 5009);
    CHECK(value.resval.rpoint[0] == 5.0);
    // VIEWCTR holds the same point as KRTESTPOINT yet is returned unconverted.
    REQUIRE(own.api.GetVarW(L"VIEWCTR", &value) == 5100);
    CHECK(value.resval.rpoint[0] == 15.0);

    // Written points are taken in the same UCS.
    hvt_resbufW* point = KrAPIBuildList(5009, std::array<double, 3>{1.0, 2.0, 3.0}.data(), 0);
    REQUIRE(own.api.SetVarW(L"KRTESTPOINT", point) == 5100);
    // UCS x 1 plus the origin's 10 is stored as 11; y and z pass unchanged.
    CHECK(variables.values["KRTESTPOINT"]->getPoint3d() == OdGePoint3d(11, 2, 3));
    KrAPIReleaseW(point);
}

// doctest runs the body anew for each subcase, so each one starts with both values at 3 and no
// setter calls.
TEST_CASE("Writing variables")
{
    ApiDrawing drawing;
    MessageServices services(drawing.document);
    TestVariables variables;
    variables.Add("KRTESTNUMBER", OdResBuf::newRb(kRtShort, OdInt16(3)));
    variables.Add("KRTESTFIXED", OdResBuf::newRb(kRtShort, OdInt16(3)), false);

    SUBCASE("a read-only variable is reported and left")
    {
        hvt_resbufW* value = KrAPIBuildList(5003, 4, 0);
        CHECK(drawing.api.SetVarW(L"krtestfixed", value) == 5019);
        // The message shows the name in upper case although the call gave it in lower case.
        CHECK(services.messages == QStringList{QStringLiteral("KRTESTFIXED is read only.\n")});
        CHECK(variables.values["KRTESTFIXED"]->getInt16() == 3);
        KrAPIReleaseW(value);
    }
    SUBCASE("the current value changes nothing; another is stored once; only the first record counts")
    {
        // The first record equals the stored 3, so the setter must not run, and the text record
        // behind it must cause no error.
        hvt_resbufW* same = KrAPIBuildList(5003, 3, 5005, L"ignored", 0);
        CHECK(drawing.api.SetVarW(L"KRTESTNUMBER", same) == 5100);
        CHECK(variables.sets["KRTESTNUMBER"] == 0);
        hvt_resbufW* other = KrAPIBuildList(5003, 5, 0);
        CHECK(drawing.api.SetVarW(L"krtestnumber", other) == 5100);
        CHECK(variables.sets["KRTESTNUMBER"] == 1);
        CHECK(variables.values["KRTESTNUMBER"]->getInt16() == 5);
        KrAPIReleaseW(same);
        KrAPIReleaseW(other);
    }
    SUBCASE("unknown variable or no drawing")
    {
        hvt_resbufW* value = KrAPIBuildList(5003, 5, 0);
        CHECK(drawing.api.SetVarW(L"NOSUCHVARIABLE", value) == -5001);
        // The value 5 differs from the stored 3, so a call that got through would have raised the
        // setter count.
        CHECK(services.application.SetVarW(L"KRTESTNUMBER", value) == -5001);
        CHECK(variables.sets["KRTESTNUMBER"] == 0);
        KrAPIReleaseW(value);
    }
}
