// The DIESEL evaluator: the expressions of captions and "$M=" macros.
#include "KrDIESELParser.h"
#include "KrDatabase.h"
#include "KrDocumentStub.h"
#include "KrHostAppServicesImpl.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrUtils.h"
#include "OdSysVarDict.h"
#include <doctest/doctest.h>
#include <cstdlib>
#include <ctime>

namespace {

QString diesel(const QString& text, CKrDocument* document = nullptr)
{
    CKrDIESELParser parser(document, 1);
    return parser.ParseString(CKrString(text));
}

// Host services whose MENUECHO is the case's and whose new drawings can be
// made to fail.
class DieselHost : public CKrHostAppServicesImpl
{
public:
    OdInt16 getMENUECHO() const override { return menuEcho; }
    OdDbDatabasePtr createDatabase(bool createDefault, OdDb::MeasurementValue measurement) override
    {
        ++made;
        if (failCreate)
            throw OdError(eNotImplemented);
        // The program's class of drawing, as the application registers it.
        OdDbDatabasePtr database = OdRxObjectImpl<CKrDatabase>::createObject();
        if (createDefault)
            database->initialize(measurement);
        return database;
    }
    OdInt16 menuEcho = 0;
    bool failCreate = false;
    int made = 0;
};

class DieselServices : public CKrSystemServicesStub
{
public:
    CKrHostAppServices* GetHostAppServices() const override { return host; }
    void WriteMessage(const CKrString& text, CKrDocument* document) override
    {
        messages << text;
        CHECK(document == expectedDocument);
    }
    CKrHostAppServices* host = nullptr;
    CKrDocument* expectedDocument = nullptr;
    QStringList messages;
};

struct DieselWorld
{
    DieselWorld() : m_previous(GetKrSystemServices())
    {
        services.host = &host;
        SetKrSystemServices(&services);
    }
    ~DieselWorld() { SetKrSystemServices(m_previous); }
    DieselWorld(const DieselWorld&) = delete;
    DieselWorld& operator=(const DieselWorld&) = delete;

    OdStaticRxObject<DieselHost> host;
    DieselServices services;

private:
    CKrSystemServices* m_previous;
};

class DieselDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr GetDatabase() const override { return database; }
    OdDbDatabasePtr database;
};

// A fixed time zone for the case, two hours east of universal time.
struct DieselTimeZone
{
    DieselTimeZone()
    {
        const char* tz = std::getenv("TZ");
        m_had = tz != nullptr;
        if (tz)
            m_previous = tz;
        setenv("TZ", "KRT-02", 1);
        tzset();
    }
    ~DieselTimeZone()
    {
        if (m_had)
            setenv("TZ", m_previous.constData(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    QByteArray m_previous;
};

} // namespace

TEST_CASE("DIESEL expressions and their results")
{
    const QString x235(235, QLatin1Char('x'));
    const QString x300(300, QLatin1Char('x'));
    const struct
    {
        QString input;
        QString expected;
    } cases[] = {
        {"abc", "abc"},
        {"$x and $ (", "$x and $ ("},
        {"\"$(+,1,2)\"", "$(+,1,2)"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"$(+,1,2)", "3"},
        {"$(/,1,3)", "0.333333333333"},
        {"$(*,2.5,2)", "5"},
        {"$(-,0,0)", "0"},
        {"$(-,10,1,2)", "7"},
        {"$(+,0.5)", "0.5"},
        {"$(+)", "0"},
        {"$(*)", "1"},
        {"$(and)", "1"},
        {"$(=,1,1.00000000001)", "1"},
        {"$(!=,1,1.1)", "1"},
        {"$(<,1,2)", "1"},
        {"$(>,1,2)", "0"},
        {"$(>=,2,2)", "1"},
        {"$(and,0x0F,6)", "6"},
        {"$(or,010,1)", "9"},
        {"$(xor,5,3)", "6"},
        {"$(foo)", " $(FOO)?? "},
        {"$(+,a,1)", " $(+,??) "},
        {"x$(foo)y", "x $(FOO)?? "},
        {"$(+,1,2", "$?"},
        {"a$(+,1,2", "a$?"},
        {"$(upper,$(foo))", " $(UPPER,??) "},
        {"$(upper,\"ab\"c)", "ABC"},
        {"$(+,1,1,1,1,1,1,1,1,1,1)", "$?"},
        {"$(+,1,1,1,1,1,1,1,1,1)", "9"},
        {"$(if,1,yes,no)", "yes"},
        {"$(if,0,yes)", ""},
        {"$(if,0,yes,$(foo))", " $(IF,??) "},
        {"$(if,1,yes,$(foo))", "yes"},
        {"$(index,1,\"a,b,c\")", "b"},
        {"$(index,5,\"a,b\")", ""},
        {"$(index,-1,\"a,b\")", " $(INDEX,??) "},
        {"$(nth,1,a,b,c)", "b"},
        {"$(nth,3,a,b,c)", " $(NTH,??) "},
        {"$(nth,0,a,$(foo))", "a"},
        {"$(substr,abcdef,2,3)", "bcd"},
        {"$(substr,abcdef,3)", "cdef"},
        {"$(substr,abcdef,0)", ""},
        {"$(substr,abcdef,7)", ""},
        {"$(strfill,ab,3)", "ababab"},
        {"$(strfill,x,235)", x235},
        {"$(strfill,x,236)", " $(++)"},
        {"$(strlen,\"a,b\")", "3"},
        {"$(eq,abc,ABC)", "0"},
        {"$(eq,abc,abc)", "1"},
        {"$(eval,$(strfill,$,1)(+,1,1))", "2"},
        {"$(strfill,$,1)(+,1,1)", "$(+,1,1)"},
        {"$(fix,-2.7)", "-2"},
        {"$(fix,2.7)", "2"},
        {"$(ge,1)", " $(GE)?? "},
        {"$($(strfill,+,1),2,2)", "4"},
        {x300, x300.left(237) + " $(++)"},
        // Characters are UTF-16 code units: a character outside the basic
        // plane counts two.
        {QString::fromUtf8("$(strlen,\xF0\x9F\x98\x80)"), "2"},
        {QString::fromUtf8("$(substr,a\xF0\x9F\x98\x80z,2,2)"), QString::fromUtf8("\xF0\x9F\x98\x80")},
        // Numbers and integers that cannot be held give markers, never an
        // overflowing buffer or an undefined conversion.
        {"$(*,1e200,1e200)", " $(++)"},
        {"$(+,1e250)", " $(++)"},
        {"$(fix,1e20)", " $(FIX,??) "},
        {"$(fix,nan)", " $(FIX,??) "},
        {"$(and,99999999999)", " $(AND,??) "},
        {"$(or,0x100000000)", " $(OR,??) "},
        {"$(-,0,1e-13)", "-0"},
        {"$(time,1)", " $(TIME,??) "},
    };
    for (const auto& c : cases) {
        CAPTURE(c.input);
        CHECK(diesel(c.input) == c.expected);
    }
}

TEST_CASE("DIESEL output limits: a call that would overflow the level, and the argument area")
{
    // 230 literal characters and a call of 7 more do not fit under 236.
    const QString head(230, QLatin1Char('a'));
    CHECK(diesel(head + "$(strfill,b,7)tail") == head + " $(++)");
    CHECK(diesel(head + "$(strfill,b,6)") == head + "bbbbbb");
    // An argument area of 237 characters fails the split.
    CHECK(diesel("$(strlen," + QString(236, QLatin1Char('c')) + ")") == "$?");
    CHECK(diesel("$(strlen," + QString(220, QLatin1Char('c')) + ")") == "220");
}

TEST_CASE("EVAL nests 32 deep at most and its count returns to zero")
{
    // A variable whose value evaluates to itself again: only the EVAL
    // count ends the re-evaluation.
    CKrUtilsBase::putenv(CKrString("KR_DIESEL_LOOP"), CKrString("$(eval,$(getenv,KR_DIESEL_LOOP))"));
    CHECK(diesel("$(eval,$(getenv,KR_DIESEL_LOOP))") == " $(EVAL,??) ");
    CHECK(diesel("$(eval,$(strfill,$,1)(+,1,1))") == "2");
    CKrUtilsBase::putenv(CKrString("KR_DIESEL_LOOP"), CKrString());
    CHECK(diesel("$(getenv,KR_DIESEL_LOOP)") == "");
    CKrUtilsBase::putenv(CKrString("KR_DIESEL_LONG"), CKrString(QString(236, QLatin1Char('v'))));
    CHECK(diesel("$(getenv,KR_DIESEL_LONG)") == " $(++)");
    CKrUtilsBase::putenv(CKrString("KR_DIESEL_LONG"), CKrString());
}

TEST_CASE("DIESEL GETVAR reads the variable dictionary of the document's drawing or of a default one" *
          kKrRunnerOnly)
{
    DieselWorld world;
    DieselDocument document;
    document.database = OdRxObjectImpl<CKrDatabase>::createObject();
    odSysVarDictionary()->setValue(document.database.get(), OdString("DWGNAME"),
                                   OdResBuf::newRb(kRtString, OdString("plan.dwg")).get());
    CHECK(diesel("$(getvar,\"  dwgname \")", &document) == "plan.dwg");
    CHECK(diesel("$(getvar,'dwgname')", &document) == "plan.dwg");
    CHECK(diesel("$(getvar,ltscale)", &document) == "1");
    CHECK(diesel("$(getvar,nosuchvar)", &document) == " $(GETVAR,??) ");
    CHECK(diesel("$(getvar)", &document) == " $(GETVAR,??) ");
    CHECK(world.host.made == 0);

    SUBCASE("without a document one default drawing answers each evaluation")
    {
        CHECK(diesel("$(getvar,ltscale)$(getvar,ltscale)") == "11");
        CHECK(world.host.made == 1);
    }
    SUBCASE("a default drawing that cannot be made fails GETVAR, nothing is thrown")
    {
        world.host.failCreate = true;
        QString result;
        CHECK_NOTHROW(result = diesel("a$(getvar,ltscale)"));
        CHECK(result == "a $(GETVAR,??) ");
    }
    SUBCASE("without host services there is no drawing and the value is empty")
    {
        world.services.host = nullptr;
        CHECK(diesel("[$(getvar,ltscale)]") == "[]");
    }
}

TEST_CASE("DIESEL trace: with MENUECHO bit 8 a macro's input and output are written for its document")
{
    DieselWorld world;
    DieselDocument document;
    world.services.expectedDocument = &document;
    world.host.menuEcho = 8;
    CKrDIESELParser macro(&document, 0);
    CHECK(macro.ParseString(CKrString("x$(+,1,2)")) == "x3");
    CHECK(world.services.messages == QStringList({"$M= input:", "x$(+,1,2)", "$M= output:x3"}));

    world.services.messages.clear();
    CKrDIESELParser caption(&document, 1);
    caption.ParseString(CKrString("$(+,1,2)"));
    CKrDIESELParser noDocument(nullptr, 0);
    noDocument.ParseString(CKrString("$(+,1,2)"));
    world.host.menuEcho = 7;
    macro.ParseString(CKrString("$(+,1,2)"));
    CHECK(world.services.messages.isEmpty());
}

TEST_CASE("DIESEL EDTIME prints a date value with its time of day in the local time zone")
{
    DieselTimeZone zone;
    // Day 2460000 is Friday 24 February 2023; 18:30 universal time is 20:30
    // two hours east.
    CHECK(diesel("$(edtime,2460000.770833333333,DDDD\",\" D MONTH YYYY H:MMam/pm)") ==
          "Friday, 24 February 2023 8:30pm");
    CHECK(diesel("$(edtime,2460000.770833333333,HH:MM A/P)") == "08:30 P");
    // 09:05:07 universal time.
    CHECK(diesel("$(edtime,2460000.37855324074074,DDD MON YY MO HH SS dd m)") == "Fri Feb 23 02 11 07 24 2");
    CHECK(diesel("$(edtime,2460000.37855324074074,h AM/PM)") == "11 AM");
    CHECK(diesel("$(edtime,x,DD)") == " $(EDTIME,??) ");
    // Zero is now: a weekday name comes out whatever the day is.
    const QString today = diesel("$(edtime,0,DDDD\",\" D MONTH YYYY H:MMam/pm)");
    const QStringList days = {"Sunday,", "Monday,", "Tuesday,", "Wednesday,", "Thursday,", "Friday,", "Saturday,"};
    CHECK(days.contains(today.section(QLatin1Char(' '), 0, 0)));
    CHECK((today.endsWith("am") || today.endsWith("pm")));
    // TIME is the current universal time, packed.
    const qlonglong before = OdTimeStamp(OdTimeStamp::kInitUniversalTime).packedValue();
    const qlonglong now = diesel("$(time)").toLongLong();
    CHECK(now >= before);
    CHECK(now - before < 60000);
}
