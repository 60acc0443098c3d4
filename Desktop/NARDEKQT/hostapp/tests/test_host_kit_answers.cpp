// The host services' answers to the kit that lean on the kernel: TrueType
// files by descriptor, the application error's own warning and the
// kernel's bitmap device as the last resort.
#include "KrHostTestSupport.h"
#include "KrTTFDatabase.h"
#include "OdTxErrorContext.h"
#include <doctest/doctest.h>

using namespace KrHostTest;

namespace {
// Renders nothing: the device cases only compare its address with what the host returns.
struct Device : CKrVectorizeDevice
{
    void Render(const OdArray<const OdGiDrawable*>&, const CKrViewDrawInfo&) override {}
};

// A context of another class than the application error's.
struct OtherContext : OdRxObject
{
};
} // namespace

TEST_CASE("a TrueType descriptor gives the full path of the closest style the font database knows")
{
    Kit kit;
    const OdSmartPtr<CKrHostAppServicesImpl> services = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    CKrHostAppServicesImpl& host = *services;
    CKrTTFDatabase fonts;
    // The two flags are bold and italic. Vera has a plain and a bold face, so both can be matched
    // exactly.
    fonts.addStyle(CKrTTFStyle(QStringLiteral("Vera"), QStringLiteral("/fonts/vera.ttf"), false, false));
    fonts.addStyle(CKrTTFStyle(QStringLiteral("Vera"), QStringLiteral("/fonts/verabd.ttf"), true, false));
    // Only a bold italic face: a plain request takes it all the same.
    fonts.addStyle(CKrTTFStyle(QStringLiteral("Mono"), QStringLiteral("/fonts/monobi.ttf"), true, true));
    // The host gets the address of a local object, so fonts must live until it is replaced; the
    // null set further down ends that use.
    host.SetFontDatabase(&fonts);

    // Builds a descriptor that carries only a file name, to reach the lookup by file instead of by
    // face and style.
    const auto byFile = [](const char* file) {
        OdTtfDescriptor descriptor;
        descriptor.setFileName(OdString(file));
        return descriptor;
    };
    struct Case
    {
        const char* name;
        OdTtfDescriptor descriptor;
        const char* path; // null: no file
    };
    // Names match in any letter case: vera finds the face Vera, and VERABD.TTF finds verabd.ttf.
    // The file is given without its folder, yet the answer is the full path.
    const Case cases[] = {
        {"plain", OdTtfDescriptor(OdString("vera"), false, false), "/fonts/vera.ttf"},
        {"bold", OdTtfDescriptor(OdString("Vera"), true, false), "/fonts/verabd.ttf"},
        {"closest", OdTtfDescriptor(OdString("Mono"), false, false), "/fonts/monobi.ttf"},
        {"by file", byFile("VERABD.TTF"), "/fonts/verabd.ttf"},
        {"unknown face", OdTtfDescriptor(OdString("Nope"), false, false), nullptr},
        {"unknown file", byFile("nope.ttf"), nullptr},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // Preset so that a failed lookup can be seen to leave the output string alone, which a
        // merely empty result would not show.
        OdString file("unchanged");
        CHECK(host.ttfFileNameByDescriptor(c.descriptor, file) == (c.path != nullptr));
        CHECK(QString(file) == (c.path ? QString::fromLatin1(c.path) : QStringLiteral("unchanged")));
    }

    host.SetFontDatabase(nullptr); // no font database: no file, nothing touched
    OdString file("unchanged");
    CHECK_FALSE(host.ttfFileNameByDescriptor(OdTtfDescriptor(OdString("Vera"), false, false), file));
    CHECK(file == "unchanged");
}

TEST_CASE("an application error about the architectural base objects has its own warning, by kind")
{
    Kit kit;
    const OdSmartPtr<CKrHostAppServicesImpl> services = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    CKrHostAppServicesImpl& host = *services;
    // Reports what one call added: the last warning if the list grew, otherwise the text
    // (nothing). Warnings pile up in the host, so the count before the call has to be compared.
    const auto warned = [&host](const OdError& error) {
        const auto before = host.warnings().size();
        host.warning(error);
        return host.warnings().size() == before ? QStringLiteral("(nothing)") : QString(host.warnings().back());
    };
    const QString earlier = QString(CKrHostAppServicesImpl::kEarlierAecObjectsText);
    CHECK(earlier.startsWith(QLatin1String("This drawing contains earlier version objects")));
    CHECK(warned(odrxTxApplicationError(OdTxApplicationErrorContext::kEarlierVersion, OdString("AecBase"))) == earlier);
    CHECK(warned(odrxTxApplicationError(OdTxApplicationErrorContext::kEarlierVersion, OdString("AECBASE"))) == earlier);
    // Same application name, other kind: a missing application is passed over in silence instead
    // of getting the general description.
    CHECK(warned(odrxTxApplicationError(OdTxApplicationErrorContext::kApplicationMissing, OdString("aecbase"))) ==
          "(nothing)");
    // Anything else warns with the error's description.
    const QString description = QString(odrxResultDescription(eTxError));
    // The whole name has to match. AecBase2 only begins like AecBase and gets the general text.
    CHECK(warned(odrxTxApplicationError(OdTxApplicationErrorContext::kEarlierVersion, OdString("AecBase2"))) ==
          description);
    CHECK(warned(OdError(eTxError)) == description);
    // The error code is right but the context is of another class, so the error's own text is
    // used.
    const OdRxObjectPtr other = OdRxObjectImpl<OtherContext>::createObject();
    CHECK(warned(OdError(eTxError, OdString("other context"), other.get())) == "other context");
    const OdTxApplicationErrorContextPtr aec =
        OdTxApplicationErrorContext::createObject(OdTxApplicationErrorContext::kEarlierVersion, OdString("AecBase"));
    // The reverse: the context is right but the code is not eTxError. Both are needed for the
    // special warning.
    CHECK(warned(OdError(eInvalidInput, OdString("bad input"), aec.get())) == "bad input");
}

TEST_CASE("the kernel's bitmap device is the last resort of the bitmap device request" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServicesImpl& host = *f.host;
    // Neither graphics module exists here.
    CHECK_FALSE(host.gsBitmapDevice(nullptr, nullptr, 0));
    // The services were asked once and had no device to give, so the empty answer came at the end
    // of the search and not from an early refusal.
    CHECK(f.services.bitmapDevicesAsked == 1);

    f.services.bitmapDevice = OdRxObjectImpl<Device>::createObject();
    for (const OdUInt32 flags : {0u, 2u}) {
        CAPTURE(flags);
        const OdGsDevicePtr device = host.gsBitmapDevice(nullptr, nullptr, flags);
        // The very object of the services is returned, not a new device or a wrapper around it.
        CHECK(device.get() == f.services.bitmapDevice.get());
    }
    // Reset after the loop, so that the next check counts only the refused request.
    f.services.bitmapDevicesAsked = 0;
    CHECK_FALSE(host.gsBitmapDevice(nullptr, nullptr, 6)); // refused before anything is asked
    CHECK(f.services.bitmapDevicesAsked == 0);

    // Without system services the request must still end in an empty answer. The fixture's
    // services are put back before the fixture is torn down.
    SetKrSystemServices(nullptr);
    CHECK_FALSE(host.gsBitmapDevice(nullptr, nullptr, 0));
    SetKrSystemServices(&f.services);
}
