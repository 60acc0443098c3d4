// Running commands through the interface (typed lists and chains), marking
// them undefined, and translating their names.
#include "KrCApiHostSupport.h"
#include "KrCApiTestSupport.h"
#include "KrDisplayDevice.h"
#include "OdEdCommandStack.h"
#include <QImage>
#include <doctest/doctest.h>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

namespace KrCApiCommandsTest {

using namespace KrCApiTest;

// Services that record every chain handed to the command processing and
// answer with the type given.
struct CommandsServices : ActiveDocument
{
    using ActiveDocument::ActiveDocument;
    // The chain is recorded as a deep copy, because the sender may release or change its own chain
    // after the call and the cases look at the records later. A null chain is recorded as a null
    // entry, so the count in sent still equals the number of calls. An answer of 0 stands for no
    // result buffer at all, not for a buffer of type 0.
    OdResBufPtr SendStringToExecute(CKrDocument* document, const CKrExpressionParserData*,
                                    const OdResBufPtr& chain) override
    {
        sentTo.push_back(document);
        sent.push_back(chain.isNull() ? OdResBufPtr() : chain->copyChain());
        return answer == 0 ? OdResBufPtr() : OdResBuf::newRb(answer);
    }
    // The method is const but must return a pointer to a changeable host. The cast is legal
    // because the services objects themselves are not const.
    CKrHostAppServices* GetHostAppServices() const override { return const_cast<ApiHost*>(&host); }

    // The restype of the reply buffer. A case changes it before a run to see how the interface
    // maps that reply to its own return value.
    int answer = 5100;
    std::vector<OdResBufPtr> sent;
    std::vector<CKrDocument*> sentTo;
    ApiHost host;
};

// A display device that only counts its Update calls; the other operations do nothing or give an
// empty value, so updates changes for no other reason.
struct CommandsCountingDevice : CKrDisplayDeviceBase
{
    bool isViewportNumberAdded(OdInt16) const override { return false; }
    void Update() override { ++updates; }
    void Rebuild() override {}
    void Regenerate(const OdDbObjectId&) override {}
    void DropLayout(const OdDbObjectId&) override {}
    void SetCurrentLayout(const OdDbObjectId&) override {}
    OdDbObjectId GetCurrentLayout() const override { return {}; }
    void RenderToImage(QImage&) override {}
    OdUInt32 GetBackgroundColor() const override { return 0; }
    int updates = 0;
};

// The device pointer is borrowed: whoever sets it must keep the device alive as long as the
// document can be asked for it.
struct CommandsDeviceDocument : ApiDocument
{
    CKrDisplayDeviceBase* GetDevice() const override { return device; }
    CKrDisplayDeviceBase* device = nullptr;
};

// A drawing whose document has a display device.
struct CommandsDeviceDrawing
{
    // The database, interface and device are put into the document before SetDocument is called,
    // so the interface is attached to a document that can already answer for all three.
    CommandsDeviceDrawing()
    {
        database = OdRxObjectImpl<ApiDatabase>::createObject();
        database->initialize(OdDb::kEnglish);
        document->database = database;
        document->api = &api;
        document->device = &device;
        api.SetDocument(document.get());
    }
    int Errno() const { return database->errorNumber; }
    // ERRNO after a refused search (106), as ApiDrawing leaves it.
    int RefuseASearch()
    {
        // The empty file name makes the search fail. Cases use this to put a known value into
        // ERRNO, so that a value read afterwards must come from the call under test.
        wchar_t path[260] = {};
        api.FindFileW(L"", path);
        return Errno();
    }
    // Members are destroyed in reverse order, so the interface object goes first and the device
    // last. The document holds plain pointers to both, and the device therefore outlives the
    // document's last use by this drawing.
    CommandsCountingDevice device;
    std::shared_ptr<CommandsDeviceDocument> document = std::make_shared<CommandsDeviceDocument>();
    OdSmartPtr<ApiDatabase> database;
    CHvtWrapper api;
};

// A command with separate global and local names whose execution does nothing; the cases need it
// only for lookups, translation and the undefined flag.
class CommandsNamedCommand : public OdEdCommand
{
public:
    CommandsNamedCommand(const char* global, const char* local) : m_global(global), m_local(local) {}
    const OdString groupName() const override { return OdString("KR_TEST_CAPI_COMMANDS"); }
    const OdString globalName() const override { return m_global; }
    const OdString localName() const override { return m_local; }
    void execute(OdEdCommandContext*) override {}

private:
    OdString m_global;
    OdString m_local;
};

// Registers the test command for the scope. The command stack is shared by the whole program, so
// the destructor removes the whole group again; without that the names would still be found by
// later cases.
struct CommandsRegistered
{
    CommandsRegistered()
    {
        odedRegCmds()->addCommand(OdRxObjectImpl<CommandsNamedCommand>::createObject("_KRTESTMOVE", "VERSCHIEBEN").get());
    }
    ~CommandsRegistered() { odedRegCmds()->removeGroup(OdString("KR_TEST_CAPI_COMMANDS")); }
};

} // namespace KrCApiCommandsTest

using namespace KrCApiCommandsTest;

TEST_CASE("A typed list runs as one chain; refused lists run nothing")
{
    CommandsDeviceDrawing drawing;
    CommandsServices services(drawing.document);
    // An elevation other than 0 makes it visible whether a 2D point got its height from the
    // drawing.
    drawing.database->setHeaderVar(OdString("ELEVATION"), OdResBuf::newRb(40, 7.0).get());

    SUBCASE("nothing but the end")
    {
        // The list starts with its end mark, so there is nothing to run: the result is 5000,
        // neither the success 5100 nor the error -5001.
        CHECK(drawing.api.RunCommandW(0) == 5000);
        CHECK(services.sent.empty());
    }
    SUBCASE("unbalanced list brackets")
    {
        // A bracket is opened and never closed. ERRNO stays 0 here, unlike the refusals below,
        // which set it to 22.
        CHECK(drawing.api.RunCommandW(5005, L"_LINE", 5016, 5003, 1, 0) == -5001);
        CHECK(services.sent.empty());
        CHECK(drawing.Errno() == 0);
    }
    SUBCASE("a kind a typed list may not hold")
    {
        CHECK(drawing.api.RunCommandW(5005, L"_LINE", 5011, 0) == -5001);
        CHECK(drawing.Errno() == 22);
        CHECK(services.sent.empty());
    }
    SUBCASE("a null text or point is refused, not read")
    {
        // The arguments are variadic, so the cast fixes the pointer type that is passed; no
        // parameter declaration would convert it.
        CHECK(drawing.api.RunCommandW(5005, static_cast<const wchar_t*>(nullptr), 0) == -5001);
        CHECK(drawing.Errno() == 22);
        // ERRNO is already 22 from the call before. Moving it to 106 first proves that the null
        // point sets 22 itself.
        REQUIRE(drawing.RefuseASearch() == 106);
        CHECK(drawing.api.RunCommandA(5002, static_cast<const double*>(nullptr), 0) == -5001);
        CHECK(drawing.Errno() == 22);
        CHECK(services.sent.empty());
    }
    SUBCASE("a 2D point reaches the command at the elevation; a long text whole")
    {
        const double point[3] = {1.0, 2.0, 99.0};
        const std::wstring longText(300, L'x');
        // The point is given as 5002, a 2D kind, so its third number 99 must not get through: (1,
        // 2, 99) arrives as (1, 2, 7) with ELEVATION at 7. The 300 characters must arrive without
        // being cut.
        CHECK(drawing.api.RunCommandW(5005, L"_CIRCLE", 5002, point, 5005, longText.c_str(), 5001, 2.5, 0) == 5100);
        REQUIRE(services.sent.size() == 1);
        // The chain goes to the document the interface is attached to.
        CHECK(services.sentTo[0] == drawing.document.get());
        OdResBuf* rb = services.sent[0].get();
        REQUIRE(rb);
        CHECK(rb->restype() == kRtString);
        CHECK(QString(rb->getString()) == QStringLiteral("_CIRCLE"));
        rb = rb->next().get();
        REQUIRE(rb);
        CHECK(rb->restype() == kRt3dPoint);
        CHECK(rb->getPoint3d() == OdGePoint3d(1.0, 2.0, 7.0));
        rb = rb->next().get();
        REQUIRE(rb);
        CHECK(QString(rb->getString()).size() == 300);
        rb = rb->next().get();
        REQUIRE(rb);
        CHECK(rb->getDouble() == 2.5);
    }
}

TEST_CASE("A chain run keeps the caller's chain and maps the answer")
{
    CommandsDeviceDrawing drawing;
    CommandsServices services(drawing.document);
    drawing.database->setHeaderVar(OdString("ELEVATION"), OdResBuf::newRb(40, 7.0).get());
    // AUNITS 0 means decimal degrees, so the angle 90.0 in the chain below stands for a quarter
    // turn.
    drawing.database->setHeaderVar(OdString("AUNITS"), OdResBuf::newRb(70, OdInt16(0)).get());

    SUBCASE("points and angles are adjusted in a copy")
    {
        const double point[3] = {3.0, 4.0, 0.0};
        hvt_resbufW* chain = KrAPIBuildList(5005, L"_ARC", 5002, point, 5004, 90.0, 0);
        // The builder gives the point the elevation 0: put it back to 2D.
        chain->rbnext->restype = 5002;
        // The same chain is run twice on purpose. Had the first run converted it in place, the
        // angle would already be about 1.571 and the second run would convert it again as degrees,
        // giving about 0.027.
        REQUIRE(drawing.api.RunCommandListW(chain) == 5100);
        REQUIRE(drawing.api.RunCommandListW(chain) == 5100);
        CHECK(chain->rbnext->restype == 5002);
        CHECK(chain->rbnext->rbnext->resval.rreal == 90.0);
        REQUIRE(services.sent.size() == 2);
        // Both runs must have sent the same adjusted values: the point as 3D with the height 7,
        // and 90 degrees as pi/2 radians.
        for (const OdResBufPtr& sent : services.sent) {
            const OdResBuf* second = sent->next().get();
            CHECK(second->restype() == kRt3dPoint);
            CHECK(second->getPoint3d().z == 7.0);
            CHECK(second->next()->getDouble() == doctest::Approx(M_PI / 2));
        }
        // Running a chain does not take it over, so the caller still has to release it.
        KrAPIReleaseW(chain);
    }
    SUBCASE("an empty chain sends one cancel, whose cancel answer is success")
    {
        // The processing answers -5002 to the cancel that stands in for the empty chain, and the
        // caller gets 5100. The same answer to a chain with content is passed on as -5002, as the
        // table in the next subcase shows.
        services.answer = -5002;
        CHECK(drawing.api.RunCommandListW(nullptr) == 5100);
        REQUIRE(services.sent.size() == 1);
        CHECK(services.sent[0]->restype() == kRtCancel);
        CHECK(services.sent[0]->next().isNull());
    }
    SUBCASE("answers")
    {
        hvt_resbufW* chain = KrAPIBuildList(5005, L"_REGEN", 0);
        // In this table 0 (no reply buffer), 5000 and 5100 all count as success, -5002 is handed
        // through, and -5001 as well as the unexpected 5019 end as -5001. One chain serves all
        // rows, since a run leaves it unchanged.
        const struct
        {
            int answer;
            int result;
        } cases[] = {{0, 5100}, {5000, 5100}, {5100, 5100}, {-5002, -5002}, {-5001, -5001}, {5019, -5001}};
        for (const auto& c : cases) {
            CAPTURE(c.answer);
            services.answer = c.answer;
            CHECK(drawing.api.RunCommandListW(chain) == c.result);
        }
        KrAPIReleaseW(chain);
    }
}

// The update count is cumulative. With the value 0 or 2 bit 1 is clear and the run adds one
// update; with the value 1 it adds none, so the count goes 1, 1, 2.
TEST_CASE("A run updates the display device unless DEVOPTIONS bit 1 is set")
{
    CommandsDeviceDrawing drawing;
    CommandsServices services(drawing.document);
    CHECK(drawing.api.RunCommandW(5005, L"_REGEN", 0) == 5100);
    CHECK(drawing.device.updates == 1);
    services.host.devOptions = 1;
    CHECK(drawing.api.RunCommandW(5005, L"_REGEN", 0) == 5100);
    CHECK(drawing.device.updates == 1);
    services.host.devOptions = 2;
    CHECK(drawing.api.RunCommandW(5005, L"_REGEN", 0) == 5100);
    CHECK(drawing.device.updates == 2);
}

TEST_CASE("Command names: translation, undefine and redefine")
{
    ApiDrawing drawing;
    ActiveDocument services(drawing.document);
    CommandsRegistered commands;

    wchar_t* wide = nullptr;
    // The wide form translates in both directions: a global name gives the local one and a local
    // name the global one. Each returned string belongs to the caller and goes back through
    // FreeStringW before the pointer is reused.
    REQUIRE(drawing.api.GetCommandNameW(L"_KRTESTMOVE", &wide) == 5100);
    CHECK(KrAPIText(wide) == QStringLiteral("VERSCHIEBEN"));
    drawing.api.FreeStringW(wide);
    REQUIRE(drawing.api.GetCommandNameW(L"VERSCHIEBEN", &wide) == 5100);
    CHECK(KrAPIText(wide) == QStringLiteral("_KRTESTMOVE"));
    drawing.api.FreeStringW(wide);
    // The pointer is filled with a non-null value first, so the null check below proves that a
    // failed lookup clears it. This value is never read or freed.
    wide = reinterpret_cast<wchar_t*>(&drawing);
    CHECK(drawing.api.GetCommandNameW(L"NOSUCHCOMMAND", &wide) == -5001);
    CHECK(wide == nullptr);

    // The narrow form differs from the wide one: it returns the global name whichever of the two
    // names it is given.
    for (const char* name : {"_KRTESTMOVE", "VERSCHIEBEN"}) {
        CAPTURE(name);
        char* narrow = nullptr;
        REQUIRE(drawing.api.GetCommandNameA(name, &narrow) == 5100);
        CHECK(std::strcmp(narrow, "_KRTESTMOVE") == 0);
        drawing.api.FreeStringA(narrow);
    }

    // The command object is kept from before the undefine, so its flag can be read directly
    // without another lookup by name.
    const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("_KRTESTMOVE"));
    REQUIRE(!command.isNull());
    // The command is undefined by its local name in lower case and redefined by its global name
    // through the narrow form; both must reach the same object.
    CHECK(drawing.api.UndefineCommandW(L"verschieben") == 5100);
    CHECK(command->isUndefined());
    CHECK(drawing.api.RedefineCommandA("_KRTESTMOVE") == 5100);
    CHECK_FALSE(command->isUndefined());
    CHECK(drawing.api.UndefineCommandW(L"NOSUCHCOMMAND") == -5001);
    // The failed undefine of an unknown name reports -5001 but leaves ERRNO alone.
    CHECK(drawing.Errno() == 0);
}

TEST_CASE("The toolbar configuration runs its command; the unavailable text is empty")
{
    CommandsDeviceDrawing drawing;
    CommandsServices services(drawing.document);
    CHECK(drawing.api.ConfigureToolBars() == 5100);
    REQUIRE(services.sent.size() == 1);
    CHECK(QString(services.sent[0]->getString()) == QStringLiteral("_TBCONFIG"));
    // The answer of the command processing becomes the result of the toolbar call too, so a cancel
    // reaches the caller as -5002.
    services.answer = -5002;
    CHECK(drawing.api.ConfigureToolBars() == -5002);

    // Both buffers start with text to show the difference between the forms: both return -5001,
    // but the narrow one writes an empty string while the wide one leaves the buffer untouched.
    char narrow[8] = "keep";
    CHECK(drawing.api.GetUnavailableTextA(narrow, 8) == -5001);
    CHECK(narrow[0] == '\0');
    wchar_t wide[8] = L"keep";
    CHECK(drawing.api.GetUnavailableTextW(wide, 8) == -5001);
    CHECK(std::wcscmp(wide, L"keep") == 0);
}
