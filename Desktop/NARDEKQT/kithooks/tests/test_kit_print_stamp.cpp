// The print stamp: when one is wanted, the overlay that shows it, and where
// its lines go, measured with a text model of fixed-width characters.
#include "KrApplicationPeers.h"
#include "KrExportSettings.h"
#include "KrExtensionsImpl.h"
#include "KrKitHooksTestServices.h"
#include "KrPlotConfigManager.h"
#include "KrPlotter.h"
#include "KrPreferencesImpl.h"
#include "KrPrintStamp.h"
#include "KrProfileStubs.h"
#include "KrTestSupport.h"
#include "OdGiRecorder.h"
#include "OdStreamBuf.h"
#include <doctest/doctest.h>
#include <vector>

namespace {
// A plot configuration that knows at most one device. A test takes the plotter away by changing
// the device name, which then matches nothing, or by clearing hasPlotter, which keeps the name but
// yields null.
class StampPlotManager : public CKrPlotConfigManager
{
public:
    CKrString GetCurrentDeviceName() const override { return device; }
    void SetCurrentDevice(const CKrString& name) override { device = name; }
    CKrPlotterBase* GetPlotDevice(const CKrString& name) const override
    {
        // The argument is compared, not the device field, so a caller has to pass on the current
        // name to reach the plotter.
        return name == CKrString(QStringLiteral("Stamp.pc3")) && hasPlotter ? &plotter : nullptr;
    }
    CKrString device{QStringLiteral("Stamp.pc3")};
    bool hasPlotter = true;
    // Mutable because the const GetPlotDevice hands out a pointer through which the plotter can be
    // changed.
    mutable CKrPlotterBase plotter;
};

// Holds the preferences by value, so what a test sets through the fixture's output() stays in
// force until the fixture ends.
class StampProfile : public CKrProfileStub
{
public:
    CKrPreferences& GetPreferences() override { return preferences; }
    CKrPreferencesImpl preferences;
};

class StampProfiles : public CKrProfileManagerStub
{
public:
    CKrProfile* GetActiveProfile() const override { return profile; }
    // Null means no active profile; the fixture fills it in, and one test sets it back to null for
    // a while.
    CKrProfile* profile = nullptr;
};

class StampServices : public CKrTestServices
{
public:
    CKrProfileManager& GetProfileManager() override { return profiles; }
    StampProfiles profiles;
};

// Answers the two stamp questions separately: decides says whether the sheet set has a say, wants
// is what it says. That lets a test set wants while decides is off.
class StampSheets : public CKrSheetSetInterface
{
public:
    void Open(const CKrString&, bool) override {}
    bool DecidesPrintStamp() const override { return decides; }
    bool WantsPrintStamp() const override { return wants; }
    bool decides = false;
    bool wants = false;
};

// Every character is as wide and as high as the style's text size.
class FixedWidthContext : public OdGiContext
{
public:
    void textExtentsBox(const OdGiTextStyle& style, const char16_t* text, int length, OdUInt32,
                        OdGePoint3d& minPoint, OdGePoint3d& maxPoint, OdGePoint3d*) override
    {
        int n = length;
        // A negative length means that the text ends at its null character, so the characters are
        // counted here.
        if (n < 0)
            for (n = 0; text[n]; ++n)
            {
            }
        // The box starts at the origin and has no descent. With the default size, "AB" measures 2
        // * 5.08 = 10.16 wide and 5.08 high, and the expected positions below rest on these
        // numbers.
        minPoint = OdGePoint3d::kOrigin;
        maxPoint = OdGePoint3d(n * style.textSize(), style.textSize(), 0.0);
    }
};

struct StampLine
{
    OdGePoint3d position;
    OdGeVector3d direction;
    QString text;
    double size;
    QString typeface;
};

// A sheet of 200 x 100 mm at 254 dpi (10 pixels a millimetre) shown with
// one drawing unit a millimetre, its lower left corner at the origin.
struct StampFixture
{
    // Sets up every condition for a stamp, so that a test can take away one at a time. The profile
    // goes in first because the stamp preference belongs to it.
    StampFixture()
    {
        services.profiles.profile = &profile;
        // 254 dots per 25.4 mm are 10 pixels a millimetre, so a stamp value of 10 pixels becomes 1
        // mm.
        settings.SetDPI(254, 254);
        settings.SetPaper({0.0, 0.0, 210.0, 110.0}, {0.0, 0.0, 200.0, 100.0});
        settings.SetPrintStampText(QStringLiteral("AB"));
        plots.plotter.SetExportSettings(&settings);
        SetPlotConfigManagerForTests(&plots);
        SetKrSheetSetInterface(nullptr);
        // The stamp is off by default, so it has to be chosen here.
        output().SetPlotStampDisplayPlotStamp(true);
        view = OdRxObjectImpl<OdGsView>::createObject();
        // 2000 x 1000 pixels over a field of 200 x 100 units give the same 10 pixels a unit in
        // both directions.
        view->setDeviceSize(2000, 1000);
        // The target is the middle of the field, which puts the lower left corner at (100 - 100,
        // 50 - 50). The view position lies one unit above it, so the view looks straight down on
        // the sheet.
        root.AddPrintStampToView(OdGePoint3d(100.0, 50.0, 1.0), OdGePoint3d(100.0, 50.0, 0.0),
                                 OdGeVector3d(0.0, 1.0, 0.0), 200.0, 100.0, view);
        recorder.setContext(&context);
    }
    ~StampFixture()
    {
        // Both hooks are global and would outlive the fixture's members, so they are cleared
        // before those are destroyed.
        SetPlotConfigManagerForTests(nullptr);
        SetKrSheetSetInterface(nullptr);
    }
    CKrPreferencesOutput& output() { return *profile.preferences.GetOutput(); }
    // Draws the view's only drawable afresh and returns its texts in the order drawn. Since each
    // call draws again, a changed preference or stamp text shows without adding the stamp a second
    // time.
    std::vector<StampLine> draw()
    {
        REQUIRE(view->numDrawables() == 1);
        // Without this the texts of an earlier draw would be returned again.
        recorder.clear();
        recorder.draw(view->drawableAt(0));
        std::vector<StampLine> lines;
        for (const OdGiRecordedPrimitive& p : recorder.primitives())
            if (p.kind == OdGiRecordedPrimitive::kText)
                lines.push_back({p.points[0], p.text->direction, QString(p.text->text), p.text->style.textSize(),
                                 QString(p.text->style.ttfDescriptor().typeface())});
        return lines;
    }

    StampServices services;
    // Takes the address of services, so it is declared after it: built later and destroyed
    // earlier.
    CKrTestServicesScope scope{&services};
    StampProfile profile;
    StampPlotManager plots;
    CKrExportSettings settings;
    CKrDbRootExtensionImpl root;
    OdGsViewPtr view;
    FixedWidthContext context;
    OdGiRecorder recorder;
};

// Positions come from sums and products of millimetre values and get a wider tolerance than the
// directions below.
bool near(const OdGePoint3d& a, const OdGePoint3d& b) { return a.distanceTo(b) < 1e-6; }
bool near(const OdGeVector3d& a, const OdGeVector3d& b) { return (a - b).length() < 1e-9; }
} // namespace

TEST_CASE("print stamp: wanted only with a plotter, its settings, a profile and the stamp chosen" * kKrRunnerOnly)
{
    StampFixture f;
    f.output().SetPlotStampDisplayPlotStamp(false);
    CHECK_FALSE(f.root.IsPrintStampEnabled()); // the preference's default: off
    f.output().SetPlotStampDisplayPlotStamp(true);
    CHECK(f.root.IsPrintStampEnabled());

    // While the sheet set decides, its choice alone counts.
    StampSheets sheets;
    SetKrSheetSetInterface(&sheets);
    struct Case
    {
        bool preference, decides, wants, enabled;
    };
    // The first two rows let the sheet set overrule the preference in both directions. In the last
    // two it does not decide, so wants is ignored and the preference counts again.
    for (const Case& c : {Case{true, true, false, false}, Case{false, true, true, true},
                          Case{false, false, true, false}, Case{true, false, false, true}})
    {
        CAPTURE(c.preference);
        CAPTURE(c.decides);
        CAPTURE(c.wants);
        f.output().SetPlotStampDisplayPlotStamp(c.preference);
        sheets.decides = c.decides;
        sheets.wants = c.wants;
        CHECK(f.root.IsPrintStampEnabled() == c.enabled);
    }
    // sheets is destroyed before the fixture, so the global pointer to it is cleared here. The
    // checks that follow then depend on the preference again, which is switched on next.
    SetKrSheetSetInterface(nullptr);
    f.output().SetPlotStampDisplayPlotStamp(true);

    // From here one condition fails at a time, and each is put right before the next, so every
    // false has a single cause. Suppression is kept in the root hook itself, apart from the
    // preference.
    f.root.SuppressPrintStamp(true);
    CHECK_FALSE(f.root.IsPrintStampEnabled());
    f.root.SuppressPrintStamp(false);
    f.plots.plotter.SetAllowsPrintStamp(false);
    CHECK_FALSE(f.root.IsPrintStampEnabled());
    f.plots.plotter.SetAllowsPrintStamp(true);
    f.services.profiles.profile = nullptr;
    CHECK_FALSE(f.root.IsPrintStampEnabled());
    f.services.profiles.profile = &f.profile;
    f.plots.plotter.SetExportSettings(nullptr);
    CHECK_FALSE(f.root.IsPrintStampEnabled());
    f.plots.plotter.SetExportSettings(&f.settings);
    f.plots.device = CKrString();
    CHECK_FALSE(f.root.IsPrintStampEnabled());
}

TEST_CASE("print stamp: the overlay view and where the lines go" * kKrRunnerOnly)
{
    // doctest runs the test case again for each subcase, so each starts from a new fixture with
    // default preferences.
    StampFixture f;
    CHECK(f.view->clearColor() == OdGsView::kTransparent);

    SUBCASE("the defaults: upper right, along the height, 2.54 mm in, Tahoma 5.08 mm high")
    {
        const std::vector<StampLine> lines = f.draw();
        REQUIRE(lines.size() == 1);
        CHECK(lines[0].text == QStringLiteral("AB"));
        CHECK(lines[0].typeface == QStringLiteral("Tahoma"));
        CHECK(lines[0].size == doctest::Approx(5.08));
        // The baseline runs upwards, so the position is the lower end of the text: from the top
        // offset at 97.46 down by 10.16 to y = 87.30, with x at 197.46.
        CHECK(near(lines[0].direction, OdGeVector3d(0.0, 1.0, 0.0)));
        // The text ends 2.54 mm below the top; its glyphs lie left of x.
        CHECK(near(lines[0].position, OdGePoint3d(200.0 - 2.54, 100.0 - 2.54 - 2 * 5.08, 0.0)));
    }

    SUBCASE("units 1 act as 0; units 2 take the pixel values")
    {
        // Drawn before the units change, as the reference for the comparison with units 1.
        const std::vector<StampLine> millimetres = f.draw();
        f.output().SetPlotStampUnits(1);
        const std::vector<StampLine> one = f.draw();
        REQUIRE(one.size() == 1);
        CHECK(near(one[0].position, millimetres[0].position));
        CHECK(one[0].size == doctest::Approx(millimetres[0].size));
        f.output().SetPlotStampUnits(2); // 10 pixels: 1 mm here
        const std::vector<StampLine> pixels = f.draw();
        REQUIRE(pixels.size() == 1);
        CHECK(pixels[0].size == doctest::Approx(1.0));
        // The offset and the character size are both 1 mm: x = 200 - 1, and the two characters end
        // at 99 and start at 97.
        CHECK(near(pixels[0].position, OdGePoint3d(199.0, 99.0 - 2.0, 0.0)));
    }

    SUBCASE("at 0 degrees and location 0 three lines read top down, the last on the lower edge")
    {
        // Orientation 1 runs the text along the width and location 0 puts it in the lower left
        // corner, so wrapping is measured against 200 - 2 * 2.54 mm.
        f.output().SetPlotStampOrientation(1);
        f.output().SetPlotStampLocation(0);
        // 38 characters of 5.08 mm fit the 194.92 mm between the offsets.
        const QString first(38, QLatin1Char('a')), second(38, QLatin1Char('b')), last(4, QLatin1Char('c'));
        // 38 characters take 193.04 mm and a 39th would make 198.12, so the 80 characters break
        // into 38, 38 and 4.
        f.settings.SetPrintStampText(first + second + last);
        const std::vector<StampLine> lines = f.draw();
        REQUIRE(lines.size() == 3);
        // The lines are drawn from the bottom up, so the end of the text comes first.
        CHECK(lines[0].text == last);
        CHECK(lines[1].text == second);
        CHECK(lines[2].text == first);
        for (int k = 0; k < 3; ++k)
        {
            CAPTURE(k);
            CHECK(near(lines[size_t(k)].direction, OdGeVector3d(1.0, 0.0, 0.0)));
            // The baselines lie one text height apart: y = 2.54, 7.62 and 12.70.
            CHECK(near(lines[size_t(k)].position, OdGePoint3d(2.54, 2.54 + k * 5.08, 0.0)));
        }
        // On one line the text is not wrapped.
        f.output().SetPlotStampOnSingleLine(true);
        const std::vector<StampLine> single = f.draw();
        // The 80 characters are 406.4 mm long, wider than the sheet, and still stay on one line.
        REQUIRE(single.size() == 1);
        CHECK(single[0].text == first + second + last);
    }

    SUBCASE("upside down, the text turns by a half turn at the same corner")
    {
        f.output().SetPlotStampUpsideDown(true);
        const std::vector<StampLine> lines = f.draw();
        REQUIRE(lines.size() == 1);
        CHECK(near(lines[0].direction, OdGeVector3d(0.0, -1.0, 0.0)));
        // The turned text fills the same rectangle as the default one. Its baseline moves to the
        // other side, x = 192.38, and it starts at the upper end, y = 97.46, and runs down to
        // 87.30.
        CHECK(near(lines[0].position, OdGePoint3d(200.0 - 2.54 - 5.08, 100.0 - 2.54, 0.0)));
    }

    SUBCASE("a location the preference does not know is the upper right corner")
    {
        // The default location is the upper right corner, so its position serves as the reference.
        const std::vector<StampLine> corner = f.draw();
        for (int location : {4, -1, 1000})
        {
            CAPTURE(location);
            f.output().SetPlotStampLocation(location);
            const std::vector<StampLine> lines = f.draw();
            REQUIRE(lines.size() == 1);
            CHECK(near(lines[0].position, corner[0].position));
        }
    }

    SUBCASE("a character wider than the area: no stamp at all")
    {
        f.output().SetPlotStampFontSize(120.0); // one character: 120 mm of 94.92
        // The default orientation runs along the height, so the limit is 100 - 2 * 2.54 = 94.92
        // mm.
        CHECK(f.draw().empty());
        // The drawable is still in the view and reports success: having no room for the text is
        // not a failed draw.
        CHECK(f.view->drawableAt(0)->worldDraw(f.recorder.worldDraw()));
    }

    SUBCASE("a stamp wanted but no plotter, or no settings, at draw time: false; no configuration: true")
    {
        // Says yes even without a plotter, where the real hook says no. The drawable therefore
        // gets past that question and has to deal with the missing parts itself.
        struct AlwaysOn : CKrDbRootExtension
        {
            bool IsPrintStampEnabled() override { return true; }
        } alwaysOn;
        OdStaticRxObject<CKrPrintStampDrawable> drawable(f.view.get(), &alwaysOn);
        f.plots.hasPlotter = false;
        CHECK_FALSE(drawable.worldDraw(f.recorder.worldDraw()));
        f.plots.hasPlotter = true;
        f.plots.plotter.SetExportSettings(nullptr);
        CHECK_FALSE(drawable.worldDraw(f.recorder.worldDraw()));
        // The settings are still null here, yet the result turns to true, so the device name is
        // looked at before the plotter's settings.
        f.plots.device = CKrString();
        CHECK(drawable.worldDraw(f.recorder.worldDraw()));
        CHECK(f.recorder.primitives().empty());
    }

    // A null view must be left alone; this call only has to return.
    f.root.AddPrintStampToView(OdGePoint3d(), OdGePoint3d(), OdGeVector3d::kYAxis, 1.0, 1.0, OdGsViewPtr());
}

TEST_CASE("print stamp: the device gets an overlay of its model view unless stamps are suppressed" * kKrRunnerOnly)
{
    StampFixture f;
    OdSmartPtr<OdDbDatabase> database = OdRxObjectImpl<OdDbDatabase>::createObject();
    database->readFile(OdFileBuf::open(OdString(QStringLiteral(KR_DXF_TEST_DATA "/model_2018.dxf")), Oda::kFileRead,
                                       Oda::kOpenExisting)
                           .get());
    // A drawing that was not read would have no current layout, and the checks below would then
    // say nothing about the stamp.
    REQUIRE_FALSE(database->currentLayoutId().isNull());
    OdGiContextForDbDatabase context;
    context.setDatabase(database.get());
    OdGsDevicePtr device = OdRxObjectImpl<OdGsDevice>::createObject();
    // The only view at first is the model view, so the count shows whether an overlay was added.
    device->addView(device->createView().get());

    // No drawing context: nothing.
    f.root.AddPrintStampToDevice(device.get());
    CHECK(device->numViews() == 1);
    device->setUserGiContext(&context);

    // With the context set, nothing but the suppression can keep the overlay out; the same call
    // adds it once that is lifted.
    f.root.SuppressPrintStamp(true);
    f.root.AddPrintStampToDevice(device.get());
    CHECK(device->numViews() == 1);
    f.root.SuppressPrintStamp(false);
    f.root.AddPrintStampToDevice(device.get());
    REQUIRE(device->numViews() == 2);
    const OdGsView* overlay = device->viewAt(1);
    // The overlay is drawn over the model view, so it must not paint a background over the
    // drawing.
    CHECK(overlay->clearColor() == OdGsView::kTransparent);
    CHECK(overlay->isVisible());
    CHECK(overlay->numDrawables() == 1);
    CHECK(near(overlay->target(), OdGePoint3d::kOrigin));
    CHECK(near(overlay->upVector(), OdGeVector3d(0.0, 1.0, 0.0)));
    CHECK(overlay->fieldWidth() > 0.0);
    // A null device must be left alone; this call only has to return.
    f.root.AddPrintStampToDevice(nullptr);
}
