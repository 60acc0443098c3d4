// The C interface's menu command reports success only for the UI manager's
// 5100, and never asks it about an empty command; the function table lists
// the interface's functions.
#include "KrAPIFunctionTable.h"
#include "KrHvtWrapper.h"
#include "KrAPIMenuCommand.h"
#include "KrAPIUserInput.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrUIStub.h"
#include <QStringList>
#include <doctest/doctest.h>

namespace {
// Stands in for the UI manager: it records what it was asked and answers with whatever status the
// test has set. The lists show whether a call reached the manager at all, which a returned error
// alone cannot tell.
class MenuCommandUI : public CKrUIStub
{
public:
    int MenuCommand(const CKrString& command, CKrString& result) override
    {
        asked << command;
        // The text is written whatever the answer, so a test can see what becomes of it when the
        // status is a failure.
        result = CKrString(QStringLiteral("~"));
        return answer;
    }
    int CreateImageMenu(const CKrString& name, CKrString& text) override
    {
        images << name;
        text = CKrString(QStringLiteral("^C^CIMAGEMENU;g;%1;").arg(name));
        return imageAnswer;
    }
    QStringList asked;
    QStringList images;
    int answer = 5100;
    int imageAnswer = 5100;
};

// There is no UI manager until a test sets one, so the first call in a test can meet a null
// GetUI().
class MenuCommandServices : public CKrSystemServicesStub
{
public:
    CKrUI* GetUI() override { return ui; }
    CKrUI* ui = nullptr;
};
} // namespace

TEST_CASE("the C interface's menu command answers 5100 only for the manager's 5100")
{
    MenuCommandUI ui;
    MenuCommandServices services;
    // The services pointer is global while these objects are locals of the test, so the previous
    // one is kept and put back at the end; later tests would otherwise reach destroyed objects.
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    CKrString result;
    // No UI manager: an error.
    CHECK(KrAPIMenuCommand(CKrString(QStringLiteral("P1.1=?")), result) == -5001);
    services.ui = &ui;
    // Each status but 5100 collapses to -5001, even 5000 and the positive 1, so a test for "not
    // negative" would not be enough.
    const struct
    {
        int answer;
        int expected;
    } cases[] = {{5100, 5100}, {5000, -5001}, {-5001, -5001}, {1, -5001}};
    for (const auto& c : cases) {
        CAPTURE(c.answer);
        ui.answer = c.answer;
        CHECK(KrAPIMenuCommand(CKrString(QStringLiteral("P1.1=?")), result) == c.expected);
    }
    CHECK(result == QLatin1String("~"));
    // The last case left the answer at 1, which gives -5001 anyway; only the emptied list shows
    // that the empty command was refused before the manager was asked.
    ui.asked.clear();
    CHECK(KrAPIMenuCommand(CKrString(), result) == -5001);
    CHECK(ui.asked.isEmpty());
    SetKrSystemServices(previous);
}

TEST_CASE("the C interface's function table lists its functions; its menu command speaks UTF-16")
{
    const KrAPIFunctionTable* table = KrAPIGetFunctionTable();
    REQUIRE(table);
    // Two calls give the same pointer, so the table is one shared object and not a copy made for
    // each caller.
    CHECK(table == KrAPIGetFunctionTable());
    CHECK(table->size == sizeof(KrAPIFunctionTable));
    CHECK(table->version == 1);
    // Wrapped in bool, the comparison reaches doctest as a plain value and not as function
    // pointers to take apart and print.
    CHECK(bool(table->grRead == &KrAPIGrRead));
    CHECK(bool(table->getTrackedInput == &KrAPIGetTrackedInput));
    CHECK(bool(table->removeUserImage == &KrAPIRemoveUserImage));
    REQUIRE(bool(table->freeList));
    REQUIRE(bool(table->freeString));
    REQUIRE(bool(table->setUserImage));
    REQUIRE(bool(table->menuCommand));

    MenuCommandUI ui;
    MenuCommandServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    services.ui = &ui;
    char16_t* result = reinterpret_cast<char16_t*>(&ui); // overwritten on every path
    // The accented letter is one UTF-16 unit here and the two UTF-8 bytes C3 A9 in the expected
    // text, so a lossy conversion on the way would show.
    CHECK(table->menuCommand(u"P1.1=\u00e9?", &result) == 5100);
    CHECK(ui.asked == QStringList{QString::fromUtf8("P1.1=\xC3\xA9?")});
    REQUIRE(result);
    CHECK(QString::fromUtf16(result) == QLatin1String("~"));
    // The caller releases the string through the same table. The pointer itself keeps its old
    // value, so the null check below proves that the failing call wrote it.
    table->freeString(result);
    ui.answer = 5000;
    CHECK(table->menuCommand(u"P1.1=?", &result) == -5001);
    CHECK(result == nullptr);
    ui.asked.clear();
    CHECK(table->menuCommand(nullptr, &result) == -5001);
    CHECK(result == nullptr);
    // Here the result pointer is null as well, so the refusal must not write through it.
    CHECK(table->menuCommand(u"", nullptr) == -5001);
    CHECK(ui.asked.isEmpty());
    SetKrSystemServices(previous);
}

TEST_CASE("the C interface shows an image menu through the UI manager")
{
    MenuCommandUI ui;
    MenuCommandServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    CHvtWrapper api;
    CHECK(api.ShowImageMenuW(L"Bolts") == -5001); // no UI manager
    services.ui = &ui;
    const struct
    {
        int answer;
        int expected;
    } cases[] = {{5100, 5100}, {5000, -5001}, {-5001, -5001}};
    for (const auto& c : cases) {
        CAPTURE(c.answer);
        ui.imageAnswer = c.answer;
        CHECK(api.ShowImageMenuW(L"Bolts") == c.expected);
    }
    // The loop ended on -5001, so the good answer has to be set again before the narrow call.
    ui.imageAnswer = 5100;
    CHECK(api.ShowImageMenuA("Nuts") == 5100);
    // A missing or empty name never reaches the manager.
    ui.images.clear();
    CHECK(api.ShowImageMenuW(nullptr) == -5001);
    CHECK(api.ShowImageMenuW(L"") == -5001);
    CHECK(api.ShowImageMenuA(nullptr) == -5001);
    CHECK(ui.images.isEmpty());
    // One good call after the refusals leaves exactly one entry, which also shows the narrow name
    // arriving as the same text.
    CHECK(api.ShowImageMenuA("Nuts") == 5100);
    CHECK(ui.images == QStringList{QStringLiteral("Nuts")});
    SetKrSystemServices(previous);
}
