// The C interface's face of the program's mouse hook.
#include "KrDocumentStub.h"
#include "KrHvtWrapper.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include <doctest/doctest.h>
#include <cmath>
#include <limits>

namespace {
// The program's mouse hook as the C interface reaches it.
struct RecordingMouseHook : CKrMouseHookFace
{
    KrMouseHookCallback callback = nullptr;
    int mode = -1;
    void SetMouseHook(KrMouseHookCallback c, int m) override
    {
        callback = c;
        mode = m;
    }
    bool HasMouseHook() const override { return callback != nullptr; }
    int GetMouseHookMode() const override { return mode; }
    int DispatchMouseEvent(int, const OdGePoint3d&, const OdGePoint3d&) override { return 5100; }
};

struct DrawingDocument : CKrDocumentStub
{
    OdDbDatabasePtr database;
    OdDbDatabasePtr GetDatabase() const override { return database; }
};

int mouseClient(int, const double*, const double*)
{
    return 5100;
}
} // namespace

TEST_CASE("the C interface sets and clears the program's mouse hook without a drawing; its mode needs one")
{
    CHvtWrapper application;
    // While the program keeps no mouse hook nothing is set (the program's
    // own hook, when it runs, comes back afterwards).
    CKrMouseHookFace* const programs = GetKrMouseHookFace();
    SetKrMouseHookFace(nullptr);
    CHECK(application.SetMouseHook(&mouseClient, 1) == -5001);

    RecordingMouseHook hook;
    SetKrMouseHookFace(&hook);
    CHECK(application.SetMouseHook(&mouseClient, 9) == 5100);
    CHECK((hook.callback == &mouseClient));
    CHECK(hook.mode == 9); // the hook takes the mode into its range
    CHECK(application.GetMouseHookMode() == -5001);
    DrawingDocument document;
    OdStaticRxObject<OdDbHostAppServices> services;
    document.database = services.createDatabase();
    CHvtWrapper drawing;
    drawing.SetDocument(&document);
    CHECK(drawing.GetMouseHookMode() == 9);
    CHECK(application.ClearMouseHook() == 5100);
    CHECK_FALSE(hook.HasMouseHook());
    CHECK(hook.mode == 0);
    SetKrMouseHookFace(programs);
}
