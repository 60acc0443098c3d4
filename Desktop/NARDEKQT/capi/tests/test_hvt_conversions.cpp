// The C interface's real-to-text and angle-to-text conversions, and its face of
// the program's mouse hook.
#include "KrDocumentStub.h"
#include "KrHvtWrapper.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include <doctest/doctest.h>
#include <cmath>
#include <limits>

TEST_CASE("the C interface turns reals and angles into text by mode and precision")
{
    const CHvtWrapper api;
    const struct
    {
        bool angle;
        double value;
        int mode, precision, status;
        const char* text;
    } cases[] = {
        {false, 1234.5678, 2, 2, 5100, "1234.57"},
        {false, -0.5, 2, 0, 5100, "-0"},
        {false, 1234.5678, 1, 3, 5100, "1.235E+03"},
        {false, 2.0, 2, 20, 5100, "2.00000000"}, // precision at most 8
        {false, 1e300, 2, 2, -5001, ""},          // longer than 99 characters
        {false, std::numeric_limits<double>::infinity(), 2, 2, -5001, ""},
        {false, 1.0, 4, 2, -5001, ""},            // architectural: not served
        {true, std::atan(1.0), 0, 1, 5100, "45.0"},
        {true, std::atan(1.0), 2, 0, 5100, "50g"},
        {true, 1.5, 3, 2, 5100, "1.50r"},
        {true, 1.5, 1, 2, -5001, ""},
    };
    for (const auto& c : cases) {
        CAPTURE(c.value);
        CAPTURE(c.mode);
        CKrString text;
        const int status = c.angle ? api.AngleToText(c.value, c.mode, c.precision, text)
                                   : api.RealToText(c.value, c.mode, c.precision, text);
        CHECK(status == c.status);
        if (status == 5100)
            CHECK(text == QString::fromLatin1(c.text));
    }
}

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
