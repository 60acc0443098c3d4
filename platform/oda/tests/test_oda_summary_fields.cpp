// Summary information kept in the drawing, fields evaluated by context, and
// the code-page table with its conversions.
#include "OdCodePage.h"
#include "OdDbField.h"
#include "OdDbHeaderSetters.h"
#include "OdDbSummaryInfo.h"
#include "OdaKit.h"
#include <QTemporaryDir>
#include <QTextCodec>
#include <doctest/doctest.h>

TEST_CASE("summary information travels with the drawing file, custom properties in their order")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    // Declared before the drawings it makes, so it is destroyed after the pointers to them.
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);

    OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(db.get());
    CHECK(info->getTitle().isEmpty());
    CHECK(info->numCustomInfo() == 0);
    info->setTitle(OdString("Ground floor"));
    info->setAuthor(OdString(u"J\u00f6rg"));
    info->setLastSavedBy(OdString("someone"));
    info->setCustomSummaryInfo(OdString("Client"), OdString("North"));
    info->setCustomSummaryInfo(OdString("Phase"), OdString("2"));
    // The value is replaced in place: the property keeps its first spelling "Client" and index 0,
    // and the count stays 2.
    info->setCustomSummaryInfo(OdString("client"), OdString("South")); // same key, letter case aside
    // A key of blanks alone is refused, so the bad property never reaches the count checked after
    // reading.
    CHECK_THROWS_AS(info->setCustomSummaryInfo(OdString(" "), OdString("x")), OdError);
    // The edited info object is put into its drawing before the file is written; the file is
    // written from the drawing, not from `info`.
    oddbPutSummaryInfo(info.get());

    const QString path = dir.filePath("info.dxf");
    db->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
    OdDbDatabasePtr read = services.readFile(OdString(path));
    OdDbDatabaseSummaryInfoPtr back = oddbGetSummaryInfo(read.get());
    CHECK(back->getTitle() == OdString("Ground floor"));
    CHECK(back->getAuthor() == OdString(u"J\u00f6rg"));
    CHECK(back->getLastSavedBy() == OdString("someone"));
    CHECK(back->getSubject().isEmpty());
    // The reads by index below throw when out of range, so the test stops here if the count is
    // wrong.
    REQUIRE(back->numCustomInfo() == 2);
    OdString key, value;
    back->getCustomSummaryInfo(0, key, value);
    CHECK((key == OdString("Client") && value == OdString("South")));
    back->getCustomSummaryInfo(1, key, value);
    CHECK((key == OdString("Phase") && value == OdString("2")));
    // Two properties have the indexes 0 and 1; 2 is the first one past the end.
    CHECK_THROWS_AS(back->getCustomSummaryInfo(2, key, value), OdError);

    // A property taken out goes from the drawing too; the others stay.
    CHECK(back->deleteCustomSummaryInfo(OdString("CLIENT")));
    // The key went with the call above, whatever its letter case, so a second removal reports that
    // it found nothing.
    CHECK_FALSE(back->deleteCustomSummaryInfo(OdString("Client")));
    oddbPutSummaryInfo(back.get());
    // Asked for anew from the drawing, so the check sees what was put there and not the object
    // that was edited.
    OdDbDatabaseSummaryInfoPtr after = oddbGetSummaryInfo(read.get());
    REQUIRE(after->numCustomInfo() == 1);
    CHECK(after->getCustomSummaryInfo(OdString("phase"), value));
    CHECK(value == OdString("2"));

    CHECK_THROWS_AS(oddbGetSummaryInfo(nullptr), OdError);
    // An info object made on its own came from no drawing, so there is nowhere to put it.
    OdDbDatabaseSummaryInfoPtr loose = OdRxObjectImpl<OdDbDatabaseSummaryInfo>::createObject();
    CHECK_THROWS_AS(oddbPutSummaryInfo(loose.get()), OdError);
}

TEST_CASE("summary information goes into a drawing that has no named-objects dictionary yet")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    // Here the drawing starts without the dictionary: reading its summary must still work, and
    // putting one back has to create the dictionary first.
    OdDbDatabasePtr db = services.createDatabase(false);
    OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(db.get());
    info->setKeywords(OdString("k"));
    oddbPutSummaryInfo(info.get());
    CHECK_FALSE(db->getNamedObjectsDictionaryId().isNull());
    CHECK(oddbGetSummaryInfo(db.get())->getKeywords() == OdString("k"));
}

TEST_CASE("a field evaluates in the contexts of its option, from the drawing's variables and file name")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);
    // Only the name is set; no such file is needed, as the Filename field gives the text of the
    // name.
    db->setFilename(OdString("/work/plans/level1.dxf"));
    db->setLTSCALE(2.5);

    struct Case
    {
        const char* code;
        // A set of context bits joined with |. The field is evaluated only if the context asked
        // for is among them.
        int option;
        OdResult result;
        const char* value;
        int evaluated;
    };
    // A code that cannot be worked out shows "####" and returns eInvalidInput: it is found but not
    // evaluated. A field whose option lacks the context is no error: eOk, an empty value and both
    // counts 0. Text without a field code evaluates to itself.
    const Case cases[] = {
        {"%<\\AcVar Filename>%", OdDbField::kOnSave, eOk, "/work/plans/level1.dxf", 1},
        {"%<\\AcVar ltscale \\f \"%lu2\">%", OdDbField::kAutomatic, eOk, "2.5", 1},
        {"%<\\AcVar NOSUCHVARIABLE>%", OdDbField::kOnSave, eInvalidInput, "####", 0},
        {"%<\\AcObjProp Object(%<\\_ObjId 1>%).Area>%", OdDbField::kOnSave, eInvalidInput, "####", 0},
        {"plain text", OdDbField::kOnSave, eOk, "plain text", 1},
        {"%<\\AcVar Filename>%", OdDbField::kOnOpen | OdDbField::kOnPlot, eOk, "", 0}, // not on save
    };
    for (const Case& c : cases) {
        CAPTURE(c.code);
        OdDbFieldPtr field = OdRxObjectImpl<OdDbField>::createObject();
        // The field joins the drawing before it is evaluated: evaluate() is given a null below, so
        // the file name and LTSCALE can come only from the drawing that holds the field.
        db->addOdDbObject(field.get());
        field->setFieldCode(OdString(c.code));
        field->setEvaluationOption(c.option);
        int found = 0, evaluated = 0;
        CHECK(field->evaluate(OdDbField::kOnSave, nullptr, &found, &evaluated) == c.result);
        CHECK(field->getValue() == OdString(c.value));
        // `found` follows the option alone, even when the evaluation fails; `evaluated` counts
        // successes. NOSUCHVARIABLE therefore gives 1 and 0.
        CHECK(found == ((c.option & OdDbField::kOnSave) ? 1 : 0));
        CHECK(evaluated == c.evaluated);
        // The state flag is set by success only, so a failed or skipped field stays without it.
        CHECK(bool(field->getState() & OdDbField::kEvaluated) == (c.evaluated == 1));
    }
}

TEST_CASE("a field's children belong to its drawing and are reached by index")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);
    // In no drawing, so it has none to put a child into, and appendChild() throws.
    OdDbFieldPtr loose = OdRxObjectImpl<OdDbField>::createObject();
    OdDbFieldPtr child = OdRxObjectImpl<OdDbField>::createObject();
    CHECK_THROWS_AS(loose->appendChild(child.get()), OdError);

    OdDbFieldPtr parent = OdRxObjectImpl<OdDbField>::createObject();
    db->addOdDbObject(parent.get());
    // The child was not added to the drawing by hand: appendChild() does that, gives it its id and
    // makes the parent its owner.
    const OdDbObjectId childId = parent->appendChild(child.get());
    CHECK(parent->childCount() == 1);
    CHECK(parent->getChildId(0) == childId);
    CHECK(child->ownerId() == parent->objectId());
    // With one child the only valid index is 0.
    CHECK_THROWS_AS(parent->getChild(1, OdDb::kForRead), OdError);
}

TEST_CASE("code pages: header names, ids and text through the page's codec")
{
    struct Case
    {
        OdCodePageId id;
        const char* name;
    };
    const Case names[] = {{CP_ASCII, "ASCII"},         {CP_8859_2, "ISO8859-2"}, {CP_DOS437, "DOS437"},
                          {CP_DOS866, "DOS866"},       {CP_ANSI_1251, "ANSI_1251"}, {CP_ANSI_1252, "ANSI_1252"},
                          {CP_ANSI_932, "ANSI_932"},   {CP_BIG5, "BIG5"},        {CP_ANSI_1258, "ANSI_1258"},
                          {CP_UTF_8, "UTF8"}};
    for (const Case& c : names) {
        CAPTURE(c.name);
        CHECK(QString(QLatin1String(odCodePageName(c.id))) == QLatin1String(c.name));
        // The lookup has to put up with other letter case and a blank at the end: "ansi_1251 "
        // still finds CP_ANSI_1251.
        CHECK(odCodePageByName(OdString(QString(QLatin1String(c.name)).toLower() + " ")) == c.id);
    }
    // The two directions fail differently: an id without a name gives a null pointer, a name
    // without an id gives CP_UNDEFINED.
    CHECK(odCodePageName(CP_UNDEFINED) == nullptr);
    CHECK(odCodePageName(OdCodePageId(45)) == nullptr);
    CHECK(odCodePageByName(OdString("ANSI_99")) == CP_UNDEFINED);

    struct Text
    {
        OdCodePageId id;
        const char16_t* text;
        QByteArray bytes;
    };
    const Text texts[] = {
        {CP_ANSI_1251, u"\u041f\u043b\u0430\u043d", QByteArray("\xcf\xeb\xe0\xed")},
        {CP_ANSI_1252, u"Caf\u00e9 \u20ac", QByteArray("Caf\xe9 \x80")},
        {CP_DOS437, u"\u00e9\u2502", QByteArray("\x82\xb3")},
        {CP_ASCII, u"plain", QByteArray("plain")},
    };
    for (const Text& t : texts) {
        CAPTURE(odCodePageName(t.id));
        // Which codecs exist depends on how Qt was built, so a page without one is reported and
        // passed over instead of failing the test.
        if (!odCodePageCodec(t.id)) {
            MESSAGE("this build's codecs lack ", odCodePageName(t.id));
            continue;
        }
        // Starts as false, so the first check of it shows that the conversion set it.
        bool ok = false;
        CHECK(odCodePageFromUnicode(OdString(t.text), t.id, &ok) == t.bytes);
        CHECK(ok);
        CHECK(odCodePageToUnicode(t.bytes, t.id, &ok) == OdString(t.text));
        CHECK(ok);
    }

    // Refusals: no codec, a character the page lacks, bytes beyond ASCII.
    bool ok = true;
    CHECK(odCodePageCodec(CP_JOHAB) == nullptr);
    CHECK(odCodePageFromUnicode(OdString("x"), CP_JOHAB, &ok).isEmpty());
    CHECK_FALSE(ok);
    // Set back to true before each refusal; otherwise the false of the call before would pass the
    // check.
    ok = true;
    // The page has no Cyrillic letters. The answer is empty and `ok` false, not a text with a
    // substitute character in it.
    CHECK(odCodePageFromUnicode(OdString(u"\u041f"), CP_ANSI_1252, &ok).isEmpty());
    CHECK_FALSE(ok);
    ok = true;
    CHECK(odCodePageFromUnicode(OdString(u"\u00e9"), CP_ASCII, &ok).isEmpty());
    CHECK_FALSE(ok);
    ok = true;
    // ASCII ends at 7F, so the byte E9 is refused on the way in as its letter was on the way out.
    CHECK(odCodePageToUnicode(QByteArray("\xe9"), CP_ASCII, &ok).isEmpty());
    CHECK_FALSE(ok);
}

TEST_CASE("the drawing's code page is kept by its header name for every named page")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);
    // ANSI_1252 comes last on purpose: the checks after the loop read the header name it leaves.
    for (const OdCodePageId id : {CP_ANSI_1251, CP_DOS850, CP_8859_9, CP_ANSI_1252}) {
        odDbSetDWGCODEPAGE(db.get(), id);
        CHECK(odDbGetDWGCODEPAGE(db.get()) == id);
    }
    CHECK(QString(db->headerVar(OdString("DWGCODEPAGE"))->getString()) == QLatin1String("ANSI_1252"));
    CHECK_THROWS_AS(odDbSetDWGCODEPAGE(db.get(), CP_UNDEFINED), OdError);
    // The refused call above must leave the page that was set before it.
    CHECK(odDbGetDWGCODEPAGE(db.get()) == CP_ANSI_1252);
}
