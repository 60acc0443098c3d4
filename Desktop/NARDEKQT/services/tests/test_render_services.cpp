/*
 * Tries the system services: font lists, views rendered to images, the objects they create, and
 * the answer to OLE requests, with a last test that draws a file preview through the C interface.
 * Pictures are judged by counting or sampling pixels, with sizes and colours chosen so that the
 * expected numbers can be worked out by hand. Several tests swap process-wide objects, such as the
 * database extension, the class registry entries, the message box hook and the translator. Those
 * must be put back before the test ends, or later tests would run with them.
 */
#include "KrFilesTestEnvironment.h"
#include "KrAPI.h"
#include "KrAPIBitmaps.h"
#include "KrTestSupport.h"
#include "KrPreferences.h"
#include "OdDbHostAppServices.h"
#include "KrCapiBagFiler.h"
#include "KrProfileImpl.h"
#include "KrKitExtensions.h"
#include "KrMessageBox.h"
#include "KrRasterImage.h"
#include "KrSystemServicesImpl.h"
#include "KrTTFDatabase.h"
#include "KrVectorizeDevice.h"
#include "KrViewDrawInfo.h"
#include "OdDbDrawables.h"
#include "OdRxDictionary.h"
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTranslator>
#include <doctest/doctest.h>

namespace {
// Leaves an empty file, which is enough here because the shape fonts are listed by file name.
void touchFile(const QString& path)
{
    QFile f(path);
    REQUIRE(f.open(QIODevice::WriteOnly));
}

QStringList names(const OdArray<CKrString>& fonts)
{
    QStringList out;
    for (const CKrString& f : fonts)
        out << f;
    return out;
}

// Compares red, green and blue only. The top byte is masked off, so 0xFF102030 and 0x00102030
// count as the same colour.
int countColor(const QImage& image, QRgb rgb)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF) ? 1 : 0;
    return n;
}

// Stands in for the database extension and records each mode it is given, so a test can see that a
// mode was set and then put back.
struct ModeHook : CKrDbExtension
{
    int mode = 0;
    QList<int> history;
    int GetMode() const override { return mode; }
    void SetMode(int m) override
    {
        mode = m;
        history << m;
    }
};

// A drawable whose drawing fails.
struct Failing : OdDbDrawableEntity
{
    bool subWorldDraw(OdGiWorldDraw*) const override { throw OdError(eInvalidInput); }
    // Gives a valid box, so fitting the view succeeds and the failure comes only from drawing.
    bool getGeomExtents(OdGePoint3d& min, OdGePoint3d& max) const override
    {
        min = OdGePoint3d(0, 0, 0);
        max = OdGePoint3d(1, 1, 0);
        return true;
    }
};
} // namespace

TEST_CASE("shape and TrueType fonts by kind")
{
    QTemporaryDir a, b;
    touchFile(a.filePath(QStringLiteral("romans.shx")));
    touchFile(a.filePath(QStringLiteral("notes.txt")));
    touchFile(b.filePath(QStringLiteral("txt.shx")));
    // A folder with a font's ending, which must not be listed. The missing folder in the next line
    // must be passed over without an error.
    QDir(b.path()).mkdir(QStringLiteral("folder.shx"));
    const QStringList folders{a.path(), b.path(), a.filePath(QStringLiteral("missing"))};
    const QStringList shx{QStringLiteral("romans.shx"), QStringLiteral("txt.shx")};
    REQUIRE(CKrTTFDatabase::instance() != nullptr);
    // The installed families differ between machines, so the expected list is taken from the same
    // database the service uses.
    const QStringList families = CKrTTFDatabase::instance()->getFamilyNames();

    // 1 asks for shape fonts, 2 for TrueType families, and 0 for both with the shape fonts first.
    // A kind outside these, such as 3, gives an empty list.
    CHECK(names(CKrSystemServicesImpl::CollectFonts(1, folders)) == shx);
    CHECK(names(CKrSystemServicesImpl::CollectFonts(2, folders)) == families);
    CHECK(names(CKrSystemServicesImpl::CollectFonts(0, folders)) == shx + families);
    CHECK(CKrSystemServicesImpl::CollectFonts(3, folders).isEmpty());
    // No current profile: no font folders.
    CKrSystemServicesImpl services(nullptr);
    CHECK(services.CollectShxFonts(1).isEmpty());
}

TEST_CASE("shape fonts of the current profile's font folders")
{
    KrFilesTest::Environment env;
    env.MakeDefaultFiles();
    CKrSystemServicesImpl services(nullptr);
    // The services own their profile manager; it is put into the context before StartUp, as in a
    // normal run.
    env.context.profiles = &services.GetProfileManager();
    services.GetProfileManager().StartUp();
    CKrProfile* profile = services.GetProfileManager().GetCurrentProfile();
    REQUIRE(profile);
    const QString fonts = env.root + QStringLiteral("/fonts");
    KrFilesTest::writeFile(fonts + QStringLiteral("/isocp.shx"));
    // Lies in the same folder and must stay out of the answer, since kind 1 asks for shape fonts
    // only.
    KrFilesTest::writeFile(fonts + QStringLiteral("/arial.ttf"));
    profile->GetSystemFiles()->SetFontsPaths({CKrString(fonts)});
    CHECK(names(services.CollectShxFonts(1)) == QStringList{QStringLiteral("isocp.shx")});
    CHECK(services.CollectShxFonts(3).isEmpty());
    services.GetProfileManager().ShutDown();
}

TEST_CASE("without draw information the picture takes the active profile's Display background of the drawing's "
          "active layout")
{
    krRegisterRasterServices();
    KrFilesTest::Environment env;
    env.MakeDefaultFiles();
    CKrSystemServicesImpl services(nullptr);
    env.context.profiles = &services.GetProfileManager();
    services.GetProfileManager().StartUp();
    CKrProfile* profile = services.GetProfileManager().GetActiveProfile();
    REQUIRE(profile);
    CKrPreferencesDisplay* display = profile->GetPreferences().GetDisplay();
    REQUIRE(display);
    // Windows colours, 0x00BBGGRR.
    display->SetGraphicsWinModelBackgrndColor(0x00302010);
    display->SetGraphicsWinLayoutBackgrndColor(0x00605040);
    // The host services live on the stack and are declared before the database, so they outlive
    // it.
    OdStaticRxObject<OdDbHostAppServices> host;
    const OdDbDatabasePtr db = host.createDatabase();
    REQUIRE(db->getActiveLayoutBTRId() == db->getModelSpaceId());
    auto model = CKrRasterImagePtr::checked(services.RenderViewToImage(6, 5, db.get(), {}).get());
    REQUIRE(model);
    // 6 by 5 pixels are 30, so every pixel must have the background colour. In 0x00302010 red is
    // the lowest byte, which gives red 0x10, green 0x20 and blue 0x30.
    CHECK(countColor(model->GetImage(), qRgb(0x10, 0x20, 0x30)) == 30);
    // TILEMODE 0 makes the paper space layout the active one. The line after it confirms the
    // switch, or the second picture would only repeat the first.
    db->setHeaderVar(OdString("TILEMODE"), OdResBuf::newRb(70, OdInt16(0)).get());
    REQUIRE(db->getActiveLayoutBTRId() == db->getPaperSpaceId());
    auto layout = CKrRasterImagePtr::checked(services.RenderViewToImage(6, 5, db.get(), {}).get());
    CHECK(countColor(layout->GetImage(), qRgb(0x40, 0x50, 0x60)) == 30);
    // Given draw information keeps its own palette.
    CKrViewDrawInfo info;
    info.InitializePalette(odcmAcadPalette(ODRGB(1, 2, 3)));
    auto given = CKrRasterImagePtr::checked(services.RenderViewToImage(6, 5, db.get(), {}, &info).get());
    CHECK(countColor(given->GetImage(), qRgb(1, 2, 3)) == 30);
    services.GetProfileManager().ShutDown();
}

TEST_CASE("rendering a view into a raster image")
{
    krRegisterRasterServices(); // what the kit's start does first
    CKrSystemServicesImpl services(nullptr);
    // doctest runs this set-up again for each subcase, so every one starts with an empty database.
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();

    SUBCASE("no entities: the background colour of the draw information")
    {
        CKrViewDrawInfo info;
        info.InitializePalette(odcmAcadPalette(ODRGB(10, 20, 30)));
        auto image = CKrRasterImagePtr::checked(services.RenderViewToImage(40, 30, db.get(), {}, &info).get());
        REQUIRE(image);
        CHECK(image->pixelWidth() == 40);
        CHECK(image->pixelHeight() == 30);
        CHECK(image->GetImage().format() == QImage::Format_ARGB32);
        CHECK(countColor(image->GetImage(), qRgb(10, 20, 30)) == 40 * 30);

        auto plain = CKrRasterImagePtr::checked(services.RenderViewToImage(8, 8, db.get(), {}).get());
        // No draw information is given and no profile has been started, so the colour comes from a
        // default CKrViewDrawInfo. 8 by 8 pixels are 64.
        CHECK(countColor(plain->GetImage(), CKrViewDrawInfo().GetBackgroundColor().rgb()) == 64);
    }
    SUBCASE("entities are fitted with a margin, extents computed in the hook's mode")
    {
        ModeHook hook;
        // The old extension is kept and put back right after rendering, because the hook lives on
        // this stack frame.
        CKrDbExtension* oldHook = GetKrDbExtension();
        SetKrDbExtension(&hook);
        OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::createObject(db.get(), OdDbBlockTableRecord::modelSpaceName());
        // With only two control points the curve is the straight diagonal of a 10 by 10 square.
        OdDbSplineImplPtr line = OdDbSplineImpl::createByControlPoints({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0)}, 1);
        line->setColor(OdCmEntityColor(255, 0, 0));
        model->appendEntity(line.get());
        auto image = CKrRasterImagePtr::checked(services.RenderViewToImage(100, 100, db.get(), {line.get()}).get());
        SetKrDbExtension(oldHook);
        // The hook starts in mode 0. Rendering sets 1 for the extents and then restores the 0 it
        // found, with no other change in between.
        CHECK(hook.history == QList<int>{1, 0});
        // The margin makes the box 1.2 times as large: 100 / 1.2 = 83.3 pixels for the square,
        // which leaves 16.7, or 8.3 on each side.
        const QImage& picture = image->GetImage();
        // The diagonal runs from about (8.3, 91.7) to (91.7, 8.3), through
        // the centres of the pixels with x + y = 99: rows grow downwards.
        CHECK(qRed(picture.pixel(49, 50)) > 128);
        CHECK(qRed(picture.pixel(89, 10)) > 128);
        CHECK(qRed(picture.pixel(20, 79)) > 128);
        // This pixel lies on the other diagonal. It would be red if the rows were not turned over.
        CHECK(qRed(picture.pixel(10, 10)) < 64);
        // Row 2 lies within the 8.3 pixel margin, so the line must not reach it anywhere.
        for (int x = 0; x < 100; ++x)
            CHECK(qRed(picture.pixel(x, 2)) < 64);
    }
    SUBCASE("a failing entity keeps what was drawn")
    {
        Failing failing;
        CKrViewDrawInfo info;
        info.InitializePalette(odcmAcadPalette(ODRGB(200, 200, 200)));
        auto image = CKrRasterImagePtr::checked(services.RenderViewToImage(10, 10, db.get(), {&failing}, &info).get());
        REQUIRE(image);
        // The error thrown while drawing does not leave RenderViewToImage: an image comes back
        // with all of its 10 by 10 pixels in the background colour.
        CHECK(countColor(image->GetImage(), qRgb(200, 200, 200)) == 100);
    }
    const ODCOLORREF* light = odcmAcadPalette(ODRGB(255, 255, 255));
    // Entry 0 is the background itself, and entry 7 is the colour that contrasts with it: black on
    // white here, white on black in the last check.
    CHECK(light[0] == ODRGB(255, 255, 255));
    CHECK(light[7] == ODRGB(0, 0, 0));
    CHECK(light[1] == ODRGB(255, 0, 0));
    CHECK(odcmAcadPalette(ODRGB(0, 0, 0))[7] == ODRGB(255, 255, 255));
}

namespace render_services_tests {
// Marks the texts of the system services' translation context.
class RenderTestTranslator : public QTranslator
{
public:
    // The base class calls a translator without a loaded file empty. This one makes its texts in
    // translate(), so it has to say that it is not.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        // A null string tells Qt that there is no translation here, so texts of other contexts
        // stay as they are.
        if (qstrcmp(context, "CKrSystemServicesImpl") != 0)
            return QString();
        return QStringLiteral("CKrSystemServicesImpl: ") + QString::fromUtf8(source);
    }
};
} // namespace render_services_tests
using render_services_tests::RenderTestTranslator;

TEST_CASE("object services: devices, clipper, bag filer, modeler and OLE")
{
    CKrSystemServicesImpl services(nullptr);

    SUBCASE("a bitmap device draws into its picture")
    {
        OdSmartPtr<CKrVectorizeDevice> device = services.CreateBitmapDevice();
        REQUIRE(device);
        CKrViewDrawInfo info;
        info.InitializeOutputSize(5, 4);
        device->Render({}, info);
        // The picture can be reached only through the concrete class, hence the cast from the
        // general device.
        auto* bitmap = dynamic_cast<CKrGDIBitmapDevice*>(device.get());
        REQUIRE(bitmap);
        CHECK(bitmap->GetImage().size() == QSize(5, 4));
    }
    SUBCASE("the geometry clipper keeps what lies in the rectangle")
    {
        OdSmartPtr<CKrGeometryClipper> clipper = services.CreateGeometryClipper();
        REQUIRE(clipper);
        using Points = OdArray<OdGePoint3d>;
        struct Case
        {
            const char* name;
            Points in;
            OdArray<Points> out;
        };
        // The rectangle runs from (0,0) to (10,10). "through" is cut at x = 0 and x = 10 and keeps
        // its inner point. "out and back in" leaves and returns, which makes two pieces, with the
        // stretch at x = 15 dropped. In "z follows" x = 0 is halfway from -10 to 10, so z is
        // halfway from 0 to 20, that is 10.
        const Case cases[] = {
            {"through", {{-5, 5, 0}, {5, 5, 0}, {15, 5, 0}}, {{{0, 5, 0}, {5, 5, 0}, {10, 5, 0}}}},
            {"outside", {{-5, 5, 0}, {-1, 5, 0}}, {}},
            {"out and back in", {{5, 5, 0}, {15, 5, 0}, {15, 8, 0}, {5, 8, 0}}, {{{5, 5, 0}, {10, 5, 0}}, {{10, 8, 0}, {5, 8, 0}}}},
            {"z follows", {{-10, 5, 0}, {10, 5, 20}}, {{{0, 5, 10}, {10, 5, 20}}}},
        };
        for (const Case& c : cases) {
            CAPTURE(c.name);
            const OdArray<Points> pieces = clipper->ClipPolyline(c.in, OdGePoint2d(0, 0), OdGePoint2d(10, 10));
            // The sizes are required, not just checked, because the loops below use them to index
            // the expected points.
            REQUIRE(pieces.size() == c.out.size());
            for (size_t i = 0; i < pieces.size(); ++i) {
                REQUIRE(pieces[i].size() == c.out[i].size());
                for (size_t j = 0; j < pieces[i].size(); ++j) {
                    CHECK(pieces[i][j].x == doctest::Approx(c.out[i][j].x));
                    CHECK(pieces[i][j].y == doctest::Approx(c.out[i][j].y));
                    CHECK(pieces[i][j].z == doctest::Approx(c.out[i][j].z));
                }
            }
        }
    }
    SUBCASE("the bag filer needs its run-time class")
    {
        // The classes may already be registered when this runs. Both states are noted first, so
        // the registry can be left as it was found.
        const bool registered = odrxFindClass(OdString("CKrBagFilerImpl")) != nullptr;
        const bool base = odrxFindClass(OdString("CKrBagFiler")) != nullptr;
        if (!registered) {
            // FAIL throws doctest's own exception, not an OdError, so the handler below does not
            // swallow it.
            try {
                services.CreateBagFiler(nullptr, 1, nullptr, 1);
                FAIL("no error");
            } catch (const OdError& e) {
                CHECK(e.code() == eNotRegistered);
            }
            // A base class registered on its own is taken out before the whole set is registered,
            // and is put back at the end after the set has been removed.
            if (base)
                CKrBagFiler::rxUninit();
            KrRegisterBagFilerClasses();
        }
        OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
        OdResBufPtr chain = OdResBuf::newRb(kRtShort, OdInt16(7));
        OdSmartPtr<CKrBagFiler> filer = services.CreateBagFiler(db.get(), 27, chain.get(), 1);
        REQUIRE(filer.get());
        CHECK(filer->isA()->name() == OdString("CKrBagFilerImpl"));
        if (!registered) {
            KrUnregisterBagFilerClasses();
            if (base)
                CKrBagFiler::rxInit();
        }
    }
    SUBCASE("the modeler by its class name")
    {
        const OdString key("OdModelerGeometryCreator");
        // The smart pointer keeps the registered creator alive while its entry is missing from the
        // registry.
        const OdRxObjectPtr old = odrxSysRegistry()->getAt(key);
        odrxSysRegistry()->remove(key);
        CHECK(services.GetModelerGeometryCreator() == 0);
        struct Case
        {
            const char* cls;
            int answer;
        };
        // The answer depends on the class name of the registered object: one name gives 1, another
        // 2, and any other class gives 3. No entry at all gave 0 above.
        for (const Case& c : {Case{"OdModelerGeometryCreatorABImpl", 1}, Case{"OdSpaModelerCreatorImpl", 2},
                              Case{"OdOtherModelerCreator", 3}}) {
            OdRxClass* cls = odrxFindClass(OdString(c.cls));
            // A class that already exists is used as it is. Only one made here is deleted below.
            OdRxClass* own = cls ? nullptr : newOdRxClass(OdString(c.cls), OdRxObject::desc());
            if (own)
                cls = own;
            // Reports whatever class it is given, so the names can be tried without the real
            // modelers.
            struct Creator : OdRxObject
            {
                OdRxClass* cls = nullptr;
                OdRxClass* isA() const override { return cls; }
            };
            auto creator = OdRxObjectImpl<Creator>::createObject();
            static_cast<Creator*>(creator.get())->cls = cls;
            odrxSysRegistry()->putAt(key, creator);
            CHECK(services.GetModelerGeometryCreator() == c.answer);
            // The entry goes before the class is deleted, since the registered object's isA()
            // points to that class.
            odrxSysRegistry()->remove(key);
            if (own)
                deleteOdRxClass(own);
        }
        odrxSysRegistry()->remove(key);
        if (old)
            odrxSysRegistry()->putAt(key, old);
    }
    SUBCASE("OLE objects cannot be served here")
    {
        CKrMessageBox::Hook oldHook = CKrMessageBox::GetHook();
        QStringList texts;
        // Takes the place of the message box: it notes the text and answers Ok, so the test does
        // not wait for a user.
        CKrMessageBox::SetHook([&](QMessageBox::Icon, const QString&, const QString& text, QMessageBox::StandardButtons) {
            texts << text;
            return QMessageBox::Ok;
        });
        // A null id is answered with false and no message. An object of another class, three lines
        // further down, is an error instead.
        CHECK_FALSE(services.LaunchOleServer(OdDbObjectId()));
        OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
        OdSmartPtr<OdDbObject> plain = OdRxObjectImpl<OdDbObject>::createObject();
        CHECK_THROWS_AS(services.LaunchOleServer(db->addOdDbObject(plain.get())), OdError_NotThatKindOfClass);
        OdSmartPtr<OdDbObject> frame(OdRxObjectImpl<OdDbOle2Frame>::createObject().get());
        const OdDbObjectId frameId = db->addOdDbObject(frame.get());
        // The warning is the services' own text, translated in their
        // context.
        RenderTestTranslator translator;
        QCoreApplication::installTranslator(&translator);
        CHECK_FALSE(services.LaunchOleServer(frameId));
        QCoreApplication::removeTranslator(&translator);
        // Exactly one text in total: the null id and the wrong class before it left no message.
        // The prefix shows that the text was looked up in the services' own context.
        CHECK(texts == QStringList{QStringLiteral("CKrSystemServicesImpl: Failed to launch server application.")});
        texts = QStringList{QStringLiteral("Failed to launch server application.")};
        // An erased frame is not there to be served.
        frame->erase();
        // An erased frame throws, where a live one gives false and a warning. The size check that
        // follows shows that no second warning was added.
        CHECK_THROWS_AS(services.LaunchOleServer(frameId), OdError);
        CHECK(texts.size() == 1);
        CKrMessageBox::SetHook(oldHook);
        QMimeData data;
        // Besides answering false, the export must leave the mime data without any format.
        CHECK_FALSE(services.ExportOleData(&data, frame, 10, 10));
        CHECK(data.formats().isEmpty());
    }
}

TEST_CASE("an add-in's preview of a drawing file shows the drawing's entities at their extents grown by a fifth, "
          "on the model background" *
          KrProgramOnly("it draws through the running program's C interface"))
{
    // A red line from (0,0) to (100,50): the box of its extents grown by 1.2
    // about its centre fills the square preview's width, so the line runs
    // from 1/12 to 11/12 of the width, rising from 17/24 to 7/24 of the
    // height (rows grow downwards).
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("line.dxf"));
    {
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        // A minimal DXF of code and value pairs. Code 62 with value 1 makes the line red, 10, 20
        // and 30 are its start, and 11, 21 and 31 its end.
        out.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                  "0\nLINE\n8\n0\n62\n1\n10\n0.0\n20\n0.0\n30\n0.0\n11\n100.0\n21\n50.0\n31\n0.0\n"
                  "0\nENDSEC\n0\nEOF\n");
    }
    CKrAPI2* api = KRAPI();
    REQUIRE(api);
    // Starts out white, so the black corners checked at the end prove that the background was
    // painted and not just left alone.
    QImage white(256, 256, QImage::Format_ARGB32);
    white.fill(Qt::white);
    const std::int64_t bitmap = KrAPIStoreBitmap(white);
    const std::wstring name = file.toStdWString();
    REQUIRE(api->DrawFilePreviewW(name.c_str(), bitmap, 0) == 5100);
    // The picture is fetched before the stored bitmap is released, since the handle is given up on
    // the next line.
    const QImage drawn = KrAPIBitmapImage(bitmap);
    KrAPIReleaseBitmap(bitmap);
    REQUIRE(drawn.size() == QSize(256, 256));
    // The limits are loose, so pixels blended with the background at the line's edge can still
    // count as red.
    const auto red = [&](int x, int y) {
        const QColor c(drawn.pixel(x, y));
        return c.red() > 128 && c.green() < 100 && c.blue() < 100;
    };
    int left = -1, right = -1;
    // Columns are scanned from left to right, so the first hit gives the left end and the last hit
    // the right end. Both stay -1 if nothing is red, which fails the checks.
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y)
            if (red(x, y)) {
                if (left < 0)
                    left = x;
                right = x;
            }
    // 256 / 12 = 21.3 and 11 * 256 / 12 = 234.7.
    CHECK(left >= 19);
    // With the lower limit this allows 19 to 24 around 21.3; the right end has 232 to 237 around
    // 234.7.
    CHECK(left <= 24);
    CHECK(right >= 232);
    CHECK(right <= 237);
    // Halfway the line passes the centre; the corners keep the model
    // background (black by default).
    bool centre = false;
    // At x = 128 the line should be at y = 128, and six rows to either side are allowed.
    for (int y = 122; y <= 134; ++y)
        centre = centre || red(128, y);
    CHECK(centre);
    // The line runs from about (21, 181) to (235, 75), so both sampled corners lie well away from
    // it.
    CHECK(QColor(drawn.pixel(2, 2)).rgb() == qRgb(0, 0, 0));
    CHECK(QColor(drawn.pixel(253, 253)).rgb() == qRgb(0, 0, 0));
}
