// The categories that do more than keep their keys: plot settings, display,
// open and save.
#include "KrPreferencesImpl.h"
#include "KrPreferencesTestSupport.h"
#include "KrResources.h"
#include "KrSaveFormats.h"
#include "OdDbDatabase.h"

using KrPreferencesTables::kDisplayGroup;

namespace {
// A new database with TILEMODE set to the given value. A negative value leaves the variable unset,
// which the tests use for a drawing without a current layout.
OdDbDatabasePtr databaseWithTileMode(int tileMode)
{
    OdDbDatabasePtr database = OdRxObjectImpl<OdDbDatabase>::createObject();
    if (tileMode >= 0)
        database->initHeaderVar(OdString(QStringLiteral("TILEMODE")),
                                OdResBuf::newRb(kRtShort, OdInt16(tileMode)).get());
    return database;
}

// Gives the position of a format in the list of all save formats, the number the tests expect in
// saveFilterIndex. The index starts at -1, which no valid position equals.
int indexOf(const CKrSaveFileFormat& format)
{
    auto data = CKrFileData::Create();
    data->SetFileType(format.fileType);
    data->SetFileVersion(format.version);
    int index = -1;
    CKrSaveFormats(CKrSaveFormats::kAll).GetIndexFromFormat(*data, index);
    return index;
}
} // namespace

// Both plot settings objects read the shared PDF value from one key in the paper-space group, so a
// save followed by a load brings them together.
TEST_CASE("plot settings: the shared PDF keys follow the paper-space object")
{
    TestStore store;
    CKrPreferencesImpl p;
    LoadPreferences(p, *store);
    CKrPreferencesPlotSettings* model = p.GetModelSpacePlotSettings();
    CKrPreferencesPlotSettings* paper = p.GetPaperSpacePlotSettings();

    paper->SetUseLayersPDF(false);
    SavePreferences(p, *store);
    LoadPreferences(p, *store);
    CHECK_FALSE(model->GetUseLayersPDF());
    CHECK_FALSE(paper->GetUseLayersPDF());

    // Saved first, the model-space value is overwritten by the paper-space one.
    model->SetUseLayersPDF(true);
    // The model object holds true and the paper object still false; after the round trip both read
    // false.
    SavePreferences(p, *store);
    LoadPreferences(p, *store);
    CHECK_FALSE(model->GetUseLayersPDF());
    CHECK_FALSE(paper->GetUseLayersPDF());

    // The model-space object does not take this value: its getter stays false after the set, and
    // no key appears in its group.
    model->SetScaleLineWeight(true);
    paper->SetScaleLineWeight(true);
    CHECK_FALSE(model->GetScaleLineWeight());
    CHECK(paper->GetScaleLineWeight());
    SavePreferences(p, *store);
    CHECK(store->ContainsKey(KrPreferencesTables::kPlotSettingsPaperGroup, CKrString("ScaleLineWeight")));
    CHECK_FALSE(store->ContainsKey(KrPreferencesTables::kPlotSettingsModelGroup, CKrString("ScaleLineWeight")));
    CHECK_FALSE(store->ContainsKey(KrPreferencesTables::kPlotSettingsModelGroup, CKrString("UseLayersPDF")));

    // The session value is never stored.
    paper->SetSessionValue(5);
    // Loading does not reset the session value, so 5 survives, while a newly built object starts
    // at 0.
    LoadPreferences(p, *store);
    CHECK(paper->GetSessionValue() == 5);
    CHECK(CKrPreferencesImpl().GetPaperSpacePlotSettings()->GetSessionValue() == 0);
}

TEST_CASE("plot settings: the object of the active drawing's current layout")
{
    CKrPreferencesImpl p;
    FakeNeighbours n;
    FakeDocument document;
    // Paper space is the answer whenever the layout cannot be determined: without a drawing,
    // without a database or without a current layout.
    CHECK(p.GetPlotSettings() == p.GetPaperSpacePlotSettings()); // no drawing
    n.services.documents.active = &document;
    CHECK(p.GetPlotSettings() == p.GetPaperSpacePlotSettings()); // no database

    struct Case
    {
        int tileMode; // -1: no current layout
        bool model;
    };
    // TILEMODE 1 means model space and selects that object; 0 and the unset variable both give the
    // paper-space one.
    for (const Case c : {Case{-1, false}, Case{1, true}, Case{0, false}}) {
        CAPTURE(c.tileMode);
        document.database = databaseWithTileMode(c.tileMode);
        CHECK(p.GetPlotSettings() ==
              (c.model ? static_cast<CKrPreferencesPlotSettings*>(p.GetModelSpacePlotSettings())
                       : p.GetPaperSpacePlotSettings()));
    }
    // The document is reached through the system services, so without them the last drawing no
    // longer counts.
    SetKrSystemServices(nullptr);
    CHECK(p.GetPlotSettings() == p.GetPaperSpacePlotSettings());
}

// Each colour has a stored value and a use-default flag. While the flag is set the getter answers
// from the theme; the setter compares with that theme colour to decide the flag.
TEST_CASE("display: the text window colours and their use-default flags")
{
    FakeNeighbours n;
    FakeMainFrame frame;
    n.services.frame = &frame;
    const OdInt32 role0 = 0x010101, role7 = 0x080808; // the fake palette
    TestStore store;
    CKrPreferencesImpl p;
    CKrPreferencesDisplay* display = p.GetDisplay();

    SUBCASE("with the flags set the getters answer the theme's colours")
    {
        LoadPreferences(p, *store);
        // 16777215 is 0xFFFFFF, white. Under this theme the background is white and the text has
        // role 0; under theme 3 the background takes role 0 and the text role 7.
        CHECK(display->GetTextWinBackgrndColor() == 16777215);
        CHECK(display->GetTextWinTextColor() == role0);
        n.services.theme = 3;
        CHECK(display->GetTextWinBackgrndColor() == role0);
        CHECK(display->GetTextWinTextColor() == role7);
        // Setting what the getter answers changes nothing.
        display->SetTextWinTextColor(role7);
        CHECK(frame.commandWindowUpdates == 0);
        SavePreferences(p, *store);
        // The stored colour is still 0, not the theme's 0x080808: the theme colour is worked out
        // on reading and does not leak into the store.
        CHECK(store->GetVariant(kDisplayGroup, CKrString("TextWinTextColor")) == QVariant(0));
        CHECK(store->GetVariant(kDisplayGroup, CKrString("TextWinUseDefaultTextColor")) == QVariant(true));
    }
    SUBCASE("setting the theme's colour sets the flag, another colour clears it")
    {
        // The flag is cleared in the store before loading, so the getter answers the stored 0
        // rather than the theme's white.
        store->SetVariant(kDisplayGroup, CKrString("TextWinUseDefaultBackgrndColor"), QVariant(false));
        store->SetVariant(kDisplayGroup, CKrString("TextWinBackgrndColor"), QVariant(0));
        LoadPreferences(p, *store);
        CHECK(display->GetTextWinBackgrndColor() == 0);

        // White is this theme's own background, so the setter turns the flag on. The colour then
        // follows the theme, as the change to theme 3 shows.
        display->SetTextWinBackgrndColor(16777215);
        CHECK(frame.commandWindowUpdates == 1);
        SavePreferences(p, *store);
        CHECK(store->GetVariant(kDisplayGroup, CKrString("TextWinUseDefaultBackgrndColor")) == QVariant(true));
        CHECK(store->GetVariant(kDisplayGroup, CKrString("TextWinBackgrndColor")) == QVariant(16777215));
        n.services.theme = 3;
        CHECK(display->GetTextWinBackgrndColor() == role0);

        // Back to the theme with a white background, so that 0 differs from the default and clears
        // the flag.
        n.services.theme = 0;
        display->SetTextWinBackgrndColor(0);
        CHECK(frame.commandWindowUpdates == 2);
        // With the flag cleared the chosen 0 holds under all four themes.
        for (int theme : {0, 1, 2, 3}) {
            n.services.theme = theme;
            CHECK(display->GetTextWinBackgrndColor() == 0);
        }
        SavePreferences(p, *store);
        CHECK(store->GetVariant(kDisplayGroup, CKrString("TextWinUseDefaultBackgrndColor")) == QVariant(false));
    }
}

TEST_CASE("display: scroll bars and layout tabs reach the open windows")
{
    FakeNeighbours n;
    FakeMainFrame frame;
    n.services.frame = &frame;
    FakeDocumentWindow window;
    FakeDocument withWindow, withoutWindow;
    withWindow.window = &window;
    // The document without a window comes first, so the loop over the documents must skip it and
    // still reach the second one.
    n.services.documents.documents = {&withoutWindow, &withWindow};
    CKrPreferencesImpl p;
    CKrPreferencesDisplay* display = p.GetDisplay();

    display->SetDisplayScrollBars(true);
    CHECK(window.scrollBars == 1);
    display->SetDisplayScrollBars(false);
    CHECK(window.scrollBars == 0);

    struct Case
    {
        bool on;
        const char* blockEditName;
        int sheetTabs, statusBarTabs;
    };
    // Outside the block editor the tabs are in one place: on gives 1 in the drawing window and 0
    // in the status bar, off the reverse. With a block name such as DOOR both are 0.
    const Case cases[] = {{true, "", 1, 0}, {false, "", 0, 1}, {true, "DOOR", 0, 0}, {false, "DOOR", 0, 0}};
    for (const Case& c : cases) {
        CAPTURE(c.on);
        CAPTURE(c.blockEditName);
        n.variables.blockEditName = CKrString(c.blockEditName);
        display->SetDisplayLayoutTabs(c.on);
        // The setting keeps what was chosen even while block editing hides the tabs in both
        // places.
        CHECK(display->GetDisplayLayoutTabs() == c.on);
        CHECK(window.sheetTabs == c.sheetTabs);
        CHECK(frame.statusBar.layoutTabs == c.statusBarTabs);
    }

    // Without a main window only the drawing windows are told.
    n.services.frame = nullptr;
    // -1 is a value the setter does not write, so finding it again shows that the status bar was
    // left alone.
    frame.statusBar.layoutTabs = -1;
    // The last case left DOOR here, which would hide the tabs in the window as well.
    n.variables.blockEditName.clear();
    display->SetDisplayLayoutTabs(true);
    CHECK(window.sheetTabs == 1);
    CHECK(frame.statusBar.layoutTabs == -1);
}

TEST_CASE("display: the font, its size and the toolbar buttons act on a change only")
{
    FakeNeighbours n;
    FakeMainFrame frame;
    FakeUI ui;
    n.services.frame = &frame;
    n.services.ui = &ui;
    CKrPreferencesImpl p;
    CKrPreferencesDisplay* display = p.GetDisplay();

    // Courier and 10 are what a new object already holds, so setting them causes no update.
    // Monospace and 12 differ and cause one update apiece.
    display->SetTextFont(CKrString("Courier"));
    display->SetTextFontSize(10);
    CHECK(frame.commandWindowUpdates == 0);
    display->SetTextFont(CKrString("Monospace"));
    display->SetTextFontSize(12);
    CHECK(frame.commandWindowUpdates == 2);

    display->SetUseLargeToolbarsButtons(false);
    CHECK(ui.toolBarRefreshes == 0);
    display->SetUseLargeToolbarsButtons(true);
    CHECK(ui.toolBarRefreshes == 1);
    CHECK(display->GetUseLargeToolbarsButtons());
}

TEST_CASE("toolbar icons: the ribbon is rebuilt and keeps its page while RIBBONSTATE is on")
{
    struct Case
    {
        const char* what;
        OdInt32 ribbonState, debugMode;
        bool ribbonEnabled;
        int pageBefore, pagesAfter;
        int updates, pageAfter;
    };
    // Pages count from 0. Page 7 of a ribbon rebuilt with 4 pages becomes 3, the last one. Without
    // pages, or with RIBBONSTATE off, the rebuild ends on page 0. In the last two rows nothing is
    // rebuilt, so page 3 stays.
    const Case cases[] = {
        {"page kept", 1, 0, true, 3, 5, 1, 3},
        {"page lowered to the last one", 1, 0, true, 7, 4, 1, 3},
        {"no pages to select", 1, 0, true, 2, 0, 1, 0},
        {"RIBBONSTATE off", 0, 0, true, 3, 5, 1, 0},
        {"menus asked for by DEBUGMODE", 1, 0x40000000, true, 3, 5, 0, 3},
        {"ribbon not shown", 1, 0, false, 3, 5, 0, 3},
    };
    // The loop is the body of the subcase, so all rows run in one pass, with new fakes for each
    // row.
    SUBCASE("with a main window")
    for (const Case& c : cases) {
        CAPTURE(c.what);
        FakeNeighbours n;
        FakeMainFrame frame;
        FakeUI ui;
        FakeRibbonBar ribbon;
        n.services.frame = &frame;
        n.services.ui = &ui;
        n.ribbonUI.bar = &ribbon;
        ui.ribbon = &ribbon;
        ui.pagesAfterUpdate = c.pagesAfter;
        ribbon.enabled = c.ribbonEnabled;
        // Eight pages make page 7, the highest one used in the table, a valid start.
        ribbon.pages = 8;
        ribbon.current = c.pageBefore;
        n.variables.ribbonState = c.ribbonState;
        n.variables.debugMode = c.debugMode;

        CKrPreferencesImpl p;
        ApplyDisplayPreferences(p);
        // The repaint, the toolbar refresh and the command window update happen once in every row,
        // even where the ribbon is not rebuilt.
        CHECK(ribbon.repaints == 1);
        CHECK(ui.ribbonUpdates == c.updates);
        CHECK(ribbon.current == c.pageAfter);
        CHECK(ui.toolBarRefreshes == 1);
        CHECK(frame.commandWindowUpdates == 1);
    }
    SUBCASE("nothing without a main window")
    {
        // The frame is deliberately not set here, while the ribbon and the UI are, so the zero
        // counts come from the absent main window alone.
        FakeNeighbours n;
        FakeUI ui;
        FakeRibbonBar ribbon;
        n.services.ui = &ui;
        n.ribbonUI.bar = &ribbon;
        RefreshToolbarIcons();
        CHECK(ribbon.repaints == 0);
        CHECK(ui.toolBarRefreshes == 0);
    }
}

// Two things are kept apart here: the save type in the preferences and the format in the file
// data. ApplySaveAsFormat carries the first over to the second and sets the save filter index.
TEST_CASE("open and save: the default save format and the current one")
{
    FakeNeighbours n;
    const CKrSaveFormats formats(CKrSaveFormats::kAll);
    CKrSaveFileFormat first;
    REQUIRE(formats.GetSaveFileFormat(0, first));
    TestStore store;
    CKrPreferencesImpl p;
    CKrPreferencesOpenSaveImpl* openSave = p.GetOpenSave();
    // Builds the pair anew on each call, so the same lambda can be used before and after the
    // format is applied.
    const auto fileFormat = [openSave] {
        return CKrSaveFileFormat{openSave->GetFileData().GetFileType(), openSave->GetFileData().GetFileVersion()};
    };

    SUBCASE("an empty store: the first format")
    {
        LoadPreferences(p, *store);
        CHECK(openSave->GetSaveAsType() == CKrSaveFormats::Convert(first));
        CHECK(openSave->GetSaveAsFileType() == first.fileType);
        CHECK(fileFormat() == first);
        openSave->ApplySaveAsFormat();
        CHECK(n.variables.saveFilterIndex == 0);
    }
    SUBCASE("a stored format stays until it is applied")
    {
        // Written before loading, so the type is read from the store. The file data still has the
        // first format until ApplySaveAsFormat is called.
        store->SetVariant(KrPreferencesTables::kOpenSaveGroup, CKrString("SaveAsType"), QVariant(kKrSaveDwg2013));
        LoadPreferences(p, *store);
        CHECK(openSave->GetSaveAsType() == kKrSaveDwg2013);
        CHECK(fileFormat() == first);
        openSave->ApplySaveAsFormat();
        const CKrSaveFileFormat dwg2013 = *CKrSaveFormats::Convert(kKrSaveDwg2013);
        CHECK(fileFormat() == dwg2013);
        CHECK(n.variables.saveFilterIndex == indexOf(dwg2013));
        // Rules out a comparison that holds for the wrong reason: -1 would mean the format was not
        // found, and 0 is the first format.
        CHECK(n.variables.saveFilterIndex > 0);
    }
    SUBCASE("a code that names no format counts as the first format")
    {
        LoadPreferences(p, *store);
        openSave->SetSaveAsType(999);
        openSave->ApplySaveAsFormat();
        CHECK(fileFormat() == first);
        CHECK(n.variables.saveFilterIndex == 0);
        // Applying falls back to the first format but does not correct the preference, which keeps
        // 999.
        CHECK(openSave->GetSaveAsType() == 999);
    }
    SUBCASE("an index that SAVEFILTERINDEX refuses is passed on")
    {
        LoadPreferences(p, *store);
        openSave->SetSaveAsType(kKrSaveDwg2000);
        // Lowers the highest index the variable accepts to 1, below that of the chosen format. The
        // exception must reach the caller, and the index stays at its starting value of -1.
        n.variables.maxSaveFilterIndex = 1;
        CHECK_THROWS_AS(openSave->ApplySaveAsFormat(), OdError_InvalidSysvarValue);
        CHECK(n.variables.saveFilterIndex == -1);
    }
    SUBCASE("a drawing format with a mechanical file type")
    {
        // Swaps in resources of its own for this subcase and puts the previous ones back when it
        // leaves scope, also when a check throws.
        struct Mechanical
        {
            Mechanical() : previous(GetKrResources()) { SetKrResources(&resources); }
            ~Mechanical() { SetKrResources(previous); }
            // Declared before resources, so it is initialised first; the destructor body restores
            // it before resources is destroyed.
            CKrResources* previous;
            CKrResourcesImpl resources{CKrString(), true};
        } edition;
        LoadPreferences(p, *store);
        openSave->SetSaveAsType(kKrSaveDwg2018);
        openSave->SetSaveAsFileType(CKrFileData::kMechanicalDwg);
        openSave->ApplySaveAsFormat();
        // The applied format takes its file type from SetSaveAsFileType and its version from the
        // 2018 drawing format.
        const CKrSaveFileFormat expected{CKrFileData::kMechanicalDwg, CKrSaveFormats::Convert(kKrSaveDwg2018)->version};
        CHECK(fileFormat() == expected);
        // Makes sure that the list has this mechanical format at all; otherwise the next check
        // could compare -1 with -1.
        CHECK(indexOf(expected) > 0);
        CHECK(n.variables.saveFilterIndex == indexOf(expected));
    }
}
