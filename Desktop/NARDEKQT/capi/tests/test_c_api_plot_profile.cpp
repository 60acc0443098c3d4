// Plot devices and media names, profile values and bitmaps through the
// interface.
#include "KrAPIBitmaps.h"
#include "KrCApiAppSupport.h"
#include "KrUserIOStub.h"
#include "OdDbPlotSettingsValidator.h"
#include <QImage>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <cstring>

namespace KrCApiPlotProfileTest {

using namespace KrCApiTest;

// A validator with one device whose canonical media have the locale names
// given.
struct MediaValidator : OdDbPlotSettingsValidator2
{
    // Adds "Plotter" behind the devices of the base class, whose own "None" therefore comes first
    // in the device test.
    OdArray<OdString> plotDeviceList() override
    {
        OdArray<OdString> devices = OdDbPlotSettingsValidator2::plotDeviceList();
        devices.push_back(OdString("Plotter"));
        return devices;
    }
    OdResult canonicalMediaNameList(OdDbPlotSettings* settings, OdArray<OdString>& names) override
    {
        // Only "Plotter" answers from the table; settings for another device go to the base class.
        if (QString(settings->getPlotCfgName()) != QStringLiteral("Plotter"))
            return OdDbPlotSettingsValidator2::canonicalMediaNameList(settings, names);
        names.clear();
        for (const auto& entry : media)
            names.push_back(OdString(entry.first));
        return eOk;
    }
    OdString getLocaleMediaName(OdDbPlotSettings* settings, const OdString& canonical) override
    {
        if (QString(settings->getPlotCfgName()) != QStringLiteral("Plotter"))
            return OdDbPlotSettingsValidator2::getLocaleMediaName(settings, canonical);
        // The canonical name must match exactly, case included. An unknown one yields an empty
        // string, the same as a medium listed without a locale name.
        for (const auto& entry : media)
            if (QString(canonical) == entry.first)
                return OdString(entry.second);
        return OdString();
    }
    // Pairs of canonical name and locale name, handed out in this order, so any sorting seen in a
    // test is done by the interface.
    std::vector<std::pair<QString, QString>> media;
};

struct PlotHost : ApiHost
{
    OdDbPlotSettingsValidator* plotSettingsValidator() override { return &validator; }
    // A plain member that lives as long as the host; the pointer given out above must not be used
    // beyond that.
    OdStaticRxObject<MediaValidator> validator;
};

struct PlotServices : AppServices
{
    // The getter is const while callers need a host they can change, so the constness is cast
    // away.
    CKrHostAppServices* GetHostAppServices() const override { return const_cast<PlotHost*>(&plotHost); }
    PlotHost plotHost;
};

// Collects the string of each record, so it suits only chains made of text records. A null chain
// gives an empty list, and the chain stays the caller's to release.
QStringList Texts(const hvt_resbufW* list)
{
    QStringList texts;
    for (; list; list = list->rbnext)
        texts << KrAPIText(list->resval.rstring);
    return texts;
}

} // namespace KrCApiPlotProfileTest

using namespace KrCApiPlotProfileTest;

TEST_CASE("Media names: one entry per locale name ignoring case, sorted, empty ones left out")
{
    IdDrawing drawing(1);
    PlotServices services;
    services.Open(drawing);
    // Five media shrink to three names: "a4" and "A4" count as one and appear as "A4", and HIDDEN
    // drops out for its empty locale name. The order given here is deliberately not the sorted
    // one.
    services.plotHost.validator.media = {{"ISO_A4", "a4"}, {"ISO_A3", "A3"}, {"ISO_A4_2", "A4"}, {"HIDDEN", ""},
                                         {"LETTER", "Letter"}};
    hvt_resbufW* media = nullptr;
    REQUIRE(drawing.api.GetMediaNamesW(L"Plotter", &media) == 5100);
    CHECK(Texts(media) == QStringList{"A3", "A4", "Letter"});
    KrAPIReleaseW(media);
    media = nullptr;
    CHECK(drawing.api.GetMediaNamesW(L"No such plotter", &media) == -5001);
    // A refused call leaves the caller's pointer as it was.
    CHECK(media == nullptr);

    hvt_resbufW* devices = nullptr;
    REQUIRE(drawing.api.GetPlotDevicesW(&devices) == 5100);
    CHECK(Texts(devices) == QStringList{"None", "Plotter"});
    KrAPIReleaseW(devices);
}

TEST_CASE("Profile values by the kind the store holds")
{
    IdDrawing drawing(1);
    AppServices services;
    services.Open(drawing);
    CKrUserIOStub io;
    // Profile values are available only while the document has user input, as the last subcase
    // shows by taking it away.
    drawing.document->userIO = &io;
    MemorySettings& store = services.profile.settings;
    // Keys are the section and the name joined by a slash. doctest runs the test body anew for
    // each subcase, so each starts from these values.
    store.values = {{"G/count", 7},
                    {"G/scale", 2.5},
                    {"G/name", QStringLiteral("abc")},
                    {"G/blob", QByteArray("xyz", 3)},
                    {"G/big", qlonglong(1) << 40}};

    SUBCASE("reading")
    {
        hvt_resbufW* value = nullptr;
        REQUIRE(drawing.api.GetProfileValueW(L"G", L"count", &value) == 5100);
        CHECK(value->restype == 5010);
        CHECK(value->resval.rlong == 7);
        KrAPIReleaseW(value);
        REQUIRE(drawing.api.GetProfileValueW(L"G", L"blob", &value) == 5100);
        CHECK(value->restype == 5022);
        REQUIRE(value->resval.rbinary.clen == 3);
        // Compares four bytes although the length is 3: the fourth is the literal's closing zero,
        // which must also stand behind the data in the record.
        CHECK(std::memcmp(value->resval.rbinary.buf, "xyz", 4) == 0); // with the zero byte behind
        KrAPIReleaseW(value);
        value = nullptr;
        // 1 shifted left by 40 is 1099511627776, too large for 32 bits; the read is refused
        // instead of returning a cut-off number.
        CHECK(drawing.api.GetProfileValueW(L"G", L"big", &value) == -5001);
        CHECK(drawing.api.GetProfileValueW(L"G", L"missing", &value) == -5001);
        CHECK(value == nullptr);
    }
    SUBCASE("writing only where the kinds pair up")
    {
        // The record must match the stored kind: the integer takes 5010 but neither text nor the
        // short 5003, the real takes 5001 and the bytes take 5022.
        const struct
        {
            const wchar_t* key;
            hvt_resbufW* value;
            int result;
        } cases[] = {
            {L"count", KrAPIBuildList(5005, L"text", 0), -5001},
            {L"count", KrAPIBuildList(5003, 9, 0), -5001},
            {L"name", KrAPIBuildList(5003, 9, 0), -5001},
            {L"scale", KrAPIBuildList(5001, 4.5, 0), 5100},
            {L"count", KrAPIBuildList(5010, 11, 0), 5100},
            {L"blob", KrAPIBuildList(5022, 2, "pq", 0), 5100},
        };
        for (const auto& c : cases) {
            CAPTURE(QString::fromWCharArray(c.key));
            CHECK(drawing.api.SetProfileValueW(L"G", c.key, c.value) == c.result);
            // The chain remains the test's whether the write was accepted or refused, so it is
            // released exactly once here.
            KrAPIReleaseW(c.value);
        }
        // The 11 comes from the fifth case.
        CHECK(store.values["G/count"] == QVariant(11));
        CHECK(store.values["G/name"] == QVariant(QStringLiteral("abc")));
        CHECK(store.values["G/scale"] == QVariant(4.5));
        CHECK(store.values["G/blob"] == QVariant(QByteArray("pq")));
    }
    SUBCASE("no document with user input, no value")
    {
        drawing.document->userIO = nullptr;
        hvt_resbufW* value = nullptr;
        CHECK(drawing.api.GetProfileValueW(L"G", L"count", &value) == -5001);
    }
}

TEST_CASE("Bitmaps are keys of the image table")
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("icon.png"));
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 128));
    REQUIRE(image.save(path));
    ApiDrawing drawing;
    const std::wstring wide = path.toStdWString();

    // The file exists, but without a place to put the handle the load is refused.
    CHECK(drawing.api.LoadBitmapW(wide.c_str(), nullptr) == -5001);
    CHECK(drawing.api.LoadBitmapW(L"/no/such/file.png", nullptr) == -5001);
    std::int64_t handle = 0;
    REQUIRE(drawing.api.LoadBitmapW(wide.c_str(), &handle) == 5100);
    const QImage kept = KrAPIBitmapImage(handle);
    CHECK(kept.size() == QSize(4, 3));
    // The file was saved from a plain ARGB32 image; the table holds it with premultiplied alpha.
    CHECK(kept.format() == QImage::Format_ARGB32_Premultiplied);
    CHECK(KrAPIReleaseBitmap(handle));
    // The first release removed the key, so a second one reports false and a lookup gives a null
    // image.
    CHECK_FALSE(KrAPIReleaseBitmap(handle));
    CHECK(KrAPIBitmapImage(handle).isNull());
}
