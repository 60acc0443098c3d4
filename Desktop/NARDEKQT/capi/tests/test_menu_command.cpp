// The C interface's menu command reports success only for the UI manager's
// 5100, and never asks it about an empty command.
#include "KrAPIMenuCommand.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrUIStub.h"
#include <QStringList>
#include <doctest/doctest.h>

namespace {
class MenuCommandUI : public CKrUIStub
{
public:
    int MenuCommand(const CKrString& command, CKrString& result) override
    {
        asked << command;
        result = CKrString(QStringLiteral("~"));
        return answer;
    }
    QStringList asked;
    int answer = 5100;
};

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
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    CKrString result;
    // No UI manager: an error.
    CHECK(KrAPIMenuCommand(CKrString(QStringLiteral("P1.1=?")), result) == -5001);
    services.ui = &ui;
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
    ui.asked.clear();
    CHECK(KrAPIMenuCommand(CKrString(), result) == -5001);
    CHECK(ui.asked.isEmpty());
    SetKrSystemServices(previous);
}
