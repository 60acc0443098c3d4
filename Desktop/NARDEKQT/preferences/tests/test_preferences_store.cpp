// Loading and saving the preference categories through a settings store.
#include "KrPathMacros.h"
#include "KrPreferencesImpl.h"
#include "KrPreferencesTestSupport.h"
#include "KrProfileImpl.h"
#include "KrProfilePaths.h"
#include "KrSaveFormats.h"
#include <QFile>
#include <QSet>

using KrPreferencesTables::kDisplayGroup;

namespace {
// Puts the path macros back when the test ends.
class MacrosGuard
{
public:
    // The list is held by value, so the macros set later cannot change it. The guard has to be
    // declared before the test calls SetPathMacros, or it would save and restore the test's own
    // macros.
    MacrosGuard() : m_macros(GetPathMacros()) {}
    ~MacrosGuard() { SetPathMacros(m_macros); }

private:
    QList<KrPathMacro> m_macros;
};

// Points the user data folder at a folder of the test; restores it after.
class UserDataOverride
{
public:
    // Both members are filled in the initializer list, before the body overwrites the variable.
    // Two are needed because qgetenv alone gives an empty array for a variable that is unset and
    // for one that is set to nothing.
    explicit UserDataOverride(const QString& folder)
        : m_wasSet(qEnvironmentVariableIsSet("KR_HOLVANE_APPDATA_DIR")), m_old(qgetenv("KR_HOLVANE_APPDATA_DIR"))
    {
        qputenv("KR_HOLVANE_APPDATA_DIR", QFile::encodeName(folder));
        // Called after the variable has its new value, and again in the destructor after the old
        // one is back, so that it runs with the value then in force.
        InitUserDataOverrides();
    }
    ~UserDataOverride()
    {
        // A variable that did not exist is removed, not set to an empty text, because
        // qEnvironmentVariableIsSet tells the two apart.
        if (m_wasSet)
            qputenv("KR_HOLVANE_APPDATA_DIR", m_old);
        else
            qunsetenv("KR_HOLVANE_APPDATA_DIR");
        InitUserDataOverrides();
    }
    // A copy would run the restoring destructor a second time, possibly in the middle of another
    // test that has set the variable again.
    UserDataOverride(const UserDataOverride&) = delete;
    UserDataOverride& operator=(const UserDataOverride&) = delete;

private:
    bool m_wasSet;
    QByteArray m_old;
};

// Names are lowered so that the comparison ignores case; the expected side in the save test is
// lowered the same way, and both must stay so.
QSet<QString> keysOf(CKrSettings& store, const QString& group)
{
    QSet<QString> keys;
    for (const CKrString& key : store.GetChildKeys(group))
        keys.insert(key.toLower());
    return keys;
}
} // namespace

// Loads from a store without a single key, so each value read back comes from the defaults and not
// from a file.
TEST_CASE("preferences: an empty store gives every default")
{
    TestStore store;
    CKrPreferencesImpl p;
    // Turned on first so that the last check means something: if the load left this value alone,
    // it would still be true there.
    p.GetContextualHelp()->SetContextualHelp(true);
    LoadPreferences(p, *store);

    CHECK(p.GetDisplay()->GetDisplayPaletteHideDelay() == 800);
    CHECK(p.GetDisplay()->GetTextFont() == QLatin1String("Courier"));
    CHECK(p.GetDisplay()->GetSelectedEntityColor() == 16755026);
    CHECK(p.GetDisplay()->Get3DSnapMarkerColor() == 16776960);
    CHECK(p.GetDisplay()->GetRibbonCustomizeButtonVisible());
    CHECK(p.GetDrafting()->GetDynaSnapMarkerSize() == 10);
    CHECK(p.GetDrafting()->GetSheetAnnoautoscaleValue() == -4);
    CHECK(p.GetCloudCommenting()->GetFilter() == 6059);
    CHECK(p.GetDynamicInputs()->GetTooltipsTransparency() == 30);
    CHECK(p.GetDimensionPalette()->GetDimensionPaletteEnabled());
    CHECK(p.GetOutput()->GetPlotStampLogFilePath() == QLatin1String("plot.log"));
    CHECK(p.GetOutput()->GetPlotStampFontName() == QLatin1String("Tahoma"));
    CHECK(p.GetOutput()->GetPlotStampLocation() == 2);
    CHECK(p.GetOutput()->GetPrinterPaperSizeAlert());
    CHECK(p.GetOpenSave()->GetTempFileExtension() == QLatin1String("wv$"));
    CHECK(p.GetPackAndGo()->GetIncludePrintConfigs());
    CHECK(p.GetPackAndGo()->GetPackageType() == 0);
    CHECK(p.GetHatch()->GetDefaultGradientColor() == 1);
    // The narrow epsilon matters. The usual one of doctest is about 0.000012 for small numbers,
    // which is more than the expected 0.000001, so a tolerance of 0 would pass as well.
    CHECK(p.GetDiscardDuplicatesSettings()->GetTolerance() == doctest::Approx(0.000001).epsilon(1e-12));
    CHECK(p.GetAutocomplete()->GetMidStringCharCount() == 3);
    CHECK(p.GetUser()->GetToggleLanguages() ==
          QLatin1String("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22"));
    // split keeps empty parts, so a separator too many at the end would give 36 parts and an empty
    // last one, and the checks below would fail.
    const QStringList properties = p.GetUser()->GetDrawingProperties().split(QLatin1Char(';'));
    CHECK(properties.size() == 35);
    CHECK(properties.first() == QLatin1String("Description"));
    CHECK(properties.last() == QLatin1String("Source"));
    CHECK(p.GetUser()->GetKeepPaperUnits() == -1);
    CHECK(p.GetMLeaderSettings()->GetLeaderLandingLineLength() == 8.0);
    CHECK(p.GetMLeaderSettings()->GetLeaderBlockName().isEmpty());
    CHECK(p.GetMLeaderSettings()->GetLeaderVertex() == 2);
    CHECK(p.GetTablet()->GetSectEighthRight() == QLatin1String("0,0"));
    CHECK_FALSE(p.GetTablet()->GetTabletEnabled());
    // Model space and paper space must start from the same plot defaults, so one loop holds the
    // expected values for both.
    for (CKrPreferencesPlotSettings* plot :
         std::initializer_list<CKrPreferencesPlotSettings*>{p.GetModelSpacePlotSettings(), p.GetPaperSpacePlotSettings()}) {
        CHECK(plot->GetCustomPrintScaleNumerator() == 1.0);
        CHECK(plot->GetUseStandardScale());
        CHECK(plot->GetPlotCentered());
        CHECK(plot->GetPrintToFile());
        CHECK(plot->GetUseLayersPDF());
        CHECK(plot->GetPlotViewHandle() == 0);
    }
    // In memory only: every load leaves it off.
    CHECK_FALSE(p.GetContextualHelp()->GetContextualHelp());
}

// Walks the key table and compares it with what a save produced. Loading and saving use separate
// stores, so a key found in the second one can only come from the save.
TEST_CASE("preferences: a save writes every key of the key lists with its default")
{
    TestStore loaded, saved;
    CKrPreferencesImpl p;
    LoadPreferences(p, *loaded);
    SavePreferences(p, *saved);

    const CKrSaveFormats formats(CKrSaveFormats::kAll);
    CKrSaveFileFormat first;
    // The first save format supplies the expected value for the keys whose table entry has no
    // fixed default.
    REQUIRE(formats.GetSaveFileFormat(0, first));
    std::map<QString, QSet<QString>> expected;
    for (const KrPreferenceKey& key : KrPreferenceKeys()) {
        CAPTURE(key.group);
        CAPTURE(key.name);
        // A key that is loaded but not saved has to be absent. It also stays out of the expected
        // set, so the comparison of whole groups below would catch it too.
        if (!key.saved) {
            CHECK_FALSE(saved->ContainsKey(key.group, key.name));
            continue;
        }
        expected[key.group].insert(key.name.toLower());
        const QVariant value = saved->GetVariant(key.group, key.name);
        // QVariant can compare equal across number types, so the type is checked apart from the
        // value: an int 1 written in place of a bool would otherwise go unnoticed.
        if (key.defaultValue.isValid()) {
            CHECK(value.userType() == key.defaultValue.userType());
            CHECK(value == key.defaultValue);
        } else if (key.name == QLatin1String("SaveAsType")) {
            CHECK(value.toInt() == CKrSaveFormats::Convert(first));
        } else {
            CHECK(value.toInt() == first.fileType);
        }
    }
    // Exactly those keys, and no group for contextual help.
    for (const auto& group : expected) {
        CAPTURE(group.first);
        // Equality works in both directions: a key the save left out fails, and so does one it
        // wrote without an entry in the table.
        CHECK(keysOf(*saved, group.first) == group.second);
    }
    // The loop above follows the table, so it would still pass if an entry and its save
    // disappeared together. This fixed count does not. If the group were missing, operator[] would
    // add an empty set and the size would be 0.
    CHECK(expected[KrPreferencesTables::kOutputGroup].size() == 36);
    CHECK_FALSE(saved->ContainsKey(kDisplayGroup, CKrString("RibbonCustomizeButtonVisible")));
    CHECK_FALSE(saved->ContainsGroup(KrPreferencesTables::kContextualHelpGroup));
    CHECK(saved->ContainsKey(KrPreferencesTables::kSystemGroup, CKrString("LoadMFCUI")));
}

// Sets one value of each storage kind, saves it to the file and loads it into a second preferences
// object, so nothing left in the first can answer the checks.
TEST_CASE("preferences: values of every kind come back from the file")
{
    QTemporaryDir folder;
    REQUIRE(folder.isValid());
    const QString library = QDir::toNativeSeparators(folder.path());
    // Declared before SetPathMacros replaces the list, so the macros of other tests come back even
    // when a REQUIRE below leaves the test early.
    const MacrosGuard macros;
    // The macro stands for the temporary folder, which makes the HomeLocation set below a path
    // that can be shortened with it.
    SetPathMacros({KrPathMacro(CKrString("KR_TEST_PATH"), CKrString(library))});

    TestStore store;
    CKrPreferencesImpl p;
    LoadPreferences(p, *store);
    p.GetDisplay()->SetGripAlpha(-7);                                        // int
    p.GetDisplay()->SetLayoutDisplayPaper(false);                            // int as bool
    p.GetDisplay()->SetPaletteIcons(false);                                  // bool
    // The sum is 0.30000000000000004 and the checks compare exactly. Text with 15 digits would
    // come back as 0.3 and fail, so doubles have to be written with enough digits to restore every
    // bit.
    p.GetDisplay()->SetEntitySelectionHighlightOpacity(0.1 + 0.2);           // double
    p.GetDiscardDuplicatesSettings()->SetTolerance(1.0e-9 / 3.0);
    p.GetDiscardDuplicatesSettings()->SetIgnoreObjectProperties(-1);         // answered as 64 bits
    p.GetDesignResources()->SetHomeLocation(CKrString(library + QStringLiteral("/blocks")));
    // The largest value of 16 unsigned bits; read as a signed 16-bit number it would come back as
    // -1.
    p.GetPackAndGo()->SetDestAction(65535);                                  // 16 bits
    p.GetPaperSpacePlotSettings()->SetPlotViewHandle(0x2A0);                 // 64-bit handle
    p.GetModelSpacePlotSettings()->SetPaperImageOrigin(OdGePoint2d(12.5, -3.25));
    p.GetUser()->SetAutoSaveOnSwitchingWorksapces(true);
    SavePreferences(p, *store);
    REQUIRE(store->Save());
    // One key is read in two ways: GetStringValue puts the folder in place of the macro, while
    // GetVariant shows the text as it is stored, still with %KR_TEST_PATH%.
    CHECK(store->GetStringValue(KrPreferencesTables::kDesignResourcesGroup, CKrString("HomeLocation")) ==
          library + QStringLiteral("/blocks"));
    CHECK(store->GetVariant(KrPreferencesTables::kDesignResourcesGroup, CKrString("HomeLocation")).toString() ==
          QStringLiteral("%KR_TEST_PATH%/blocks"));

    const auto reread = store.Reread();
    CKrPreferencesImpl q;
    LoadPreferences(q, *reread);
    CHECK(q.GetDisplay()->GetGripAlpha() == -7);
    CHECK_FALSE(q.GetDisplay()->GetLayoutDisplayPaper());
    CHECK_FALSE(q.GetDisplay()->GetPaletteIcons());
    CHECK(q.GetDisplay()->GetEntitySelectionHighlightOpacity() == 0.1 + 0.2);
    CHECK(q.GetDiscardDuplicatesSettings()->GetTolerance() == 1.0e-9 / 3.0);
    CHECK(q.GetDiscardDuplicatesSettings()->GetIgnoreObjectProperties() == -1);
    CHECK(q.GetDesignResources()->GetHomeLocation() == library + QStringLiteral("/blocks"));
    CHECK(q.GetPackAndGo()->GetDestAction() == 65535);
    CHECK(q.GetPaperSpacePlotSettings()->GetPlotViewHandle() == 0x2A0);
    CHECK(q.GetModelSpacePlotSettings()->GetPaperImageOrigin().x == 12.5);
    CHECK(q.GetModelSpacePlotSettings()->GetPaperImageOrigin().y == -3.25);
    CHECK(q.GetUser()->GetAutoSaveOnSwitchingWorksapces());
    // Setting without saving changes nothing in the store.
    q.GetDisplay()->SetGripAlpha(9);
    // The second load has to overwrite the 9 held in memory with the stored -7, so loading into an
    // object already in use is covered as well.
    LoadPreferences(q, *reread);
    CHECK(q.GetDisplay()->GetGripAlpha() == -7);
}

// doctest runs the body once for each SUBCASE, so every one of them starts with a new, empty
// store.
TEST_CASE("preferences: the typed reads convert what the store holds")
{
    TestStore store;
    const CKrString group("preferences_test");
    const CKrString key("value");
    SUBCASE("missing group or key: the default")
    {
        OdInt32 i = 0;
        ReadIntSetting(key, 5, i, group, *store);
        CHECK(i == 5);
        // The group now exists but the key does not. The second read uses another default, 6, so
        // the 5 left in the variable by the first read cannot pass for it.
        store->SetVariant(group, CKrString("other"), QVariant(1));
        ReadIntSetting(key, 6, i, group, *store);
        CHECK(i == 6);
        CKrString text;
        ReadStringSetting(key, CKrString("fallback"), text, group, *store);
        CHECK(text == QLatin1String("fallback"));
    }
    SUBCASE("integers: numbers and number texts convert, other text gives 0")
    {
        // Each pair is a stored value and the expected answer. The default 77 stands only for
        // values that do not fit; text that is no number gives 0 instead. Fractions are rounded,
        // not cut: 2.6 becomes 3. The lowest 32-bit number, -2147483648, still fits, while
        // 2147483648 is one too many.
        const std::pair<QVariant, OdInt32> cases[] = {
            {QVariant(QStringLiteral("abc")), 0}, {QVariant(QStringLiteral("12")), 12},
            {QVariant(QStringLiteral("")), 0},    {QVariant(3.0), 3},
            {QVariant(true), 1},                  {QVariant(2.6), 3},
            // Outside 32 bits: the default, not the low bits.
            {QVariant(QStringLiteral("2147483648")), 77}, {QVariant(qlonglong(1) << 32), 77},
            {QVariant(1e10), 77},                 {QVariant(QStringLiteral("-2147483648")), INT32_MIN},
        };
        for (const auto& c : cases) {
            CAPTURE(c.first);
            store->SetVariant(group, key, c.first);
            // Starts at 99, which no row expects, so a read that leaves the variable untouched
            // fails.
            OdInt32 i = 99;
            ReadIntSetting(key, 77, i, group, *store);
            CHECK(i == c.second);
        }
    }
    SUBCASE("booleans: \"\", \"0\" and \"false\" in any case are false, other text true")
    {
        const std::pair<const char*, bool> cases[] = {{"false", false}, {"FALSE", false}, {"0", false},
                                                      {"", false},      {"no", true},     {"1", true},
                                                      {"yes", true}};
        for (const auto& c : cases) {
            CAPTURE(c.first);
            store->SetVariant(group, key, QVariant(QString::fromLatin1(c.first)));
            // Both the starting value and the default are the opposite of the expected answer, so
            // only a converted value can pass. Thus "no" has to give true although the default
            // passed is false.
            bool b = !c.second;
            ReadBoolSetting(key, !c.second, b, group, *store);
            CHECK(b == c.second);
        }
    }
    SUBCASE("doubles and 64-bit integers")
    {
        double d = 1.0;
        store->SetVariant(group, key, QVariant(QStringLiteral("abc")));
        ReadDoubleSetting(key, 4.5, d, group, *store);
        // The key is present, so the default 4.5 does not apply, and text that is no number counts
        // as 0.
        CHECK(d == 0.0);
        store->SetVariant(group, key, QVariant(QStringLiteral("2.5")));
        ReadDoubleSetting(key, 4.5, d, group, *store);
        CHECK(d == 2.5);
        OdInt64 n = 0;
        // All 64 bits are set. Read as a signed number that is -1, so here the bits are kept and
        // the default 3 is not used, unlike a value too large for 32 bits.
        store->SetVariant(group, key, QVariant::fromValue<quint64>(0xFFFFFFFFFFFFFFFFull));
        ReadInt64Setting(key, 3, n, group, *store);
        CHECK(n == -1);
    }
    SUBCASE("through a category: a present integer that is not a number loads as 0, not the default")
    {
        // The same rules have to hold when a whole category is loaded: the delay becomes 0 and not
        // its default 800, and a flag stored as "no" is on.
        store->SetVariant(kDisplayGroup, CKrString("DisplayPaletteHideDelay"), QVariant(QStringLiteral("abc")));
        store->SetVariant(kDisplayGroup, CKrString("PaletteIcons"), QVariant(QStringLiteral("false")));
        store->SetVariant(kDisplayGroup, CKrString("AngBaseTrackerActivationValue"), QVariant(QStringLiteral("no")));
        CKrPreferencesImpl p;
        LoadPreferences(p, *store);
        CHECK(p.GetDisplay()->GetDisplayPaletteHideDelay() == 0);
        CHECK_FALSE(p.GetDisplay()->GetPaletteIcons());
        CHECK(p.GetDisplay()->GetAngBaseTrackerActivationValue());
    }
}

// Follows values that do not fit through a load, a save without changes and a save after a setter.
TEST_CASE("preferences: a 16-bit key stored outside 16 bits")
{
    TestStore store;
    const CKrString hatch = KrPreferencesTables::kHatchGroup;
    const CKrString packAndGo = KrPreferencesTables::kPackAndGoGroup;
    // 70000 is 65536 + 4464, so cutting it to 16 bits would give a number that looks valid.
    store->SetVariant(hatch, CKrString("DefaultGradientColor"), QVariant(70000));
    store->SetVariant(packAndGo, CKrString("SaveFormat"), QVariant(70000));
    // A negative number is out of range too; cut to 16 bits it would be 65535, the very value that
    // DestAction holds legitimately in the next line.
    store->SetVariant(packAndGo, CKrString("BindType"), QVariant(-1));
    store->SetVariant(packAndGo, CKrString("DestAction"), QVariant(65535));
    CKrPreferencesImpl p;
    LoadPreferences(p, *store);

    // The default, not the low 16 bits (4464).
    CHECK(p.GetHatch()->GetDefaultGradientColor() == 1);
    CHECK(p.GetPackAndGo()->GetSaveFormat() == 0);
    CHECK(p.GetPackAndGo()->GetBindType() == 0);
    CHECK(p.GetPackAndGo()->GetDestAction() == 65535);

    // Written back as stored while no setter ran; a setter's value after.
    SavePreferences(p, *store);
    // The getters gave defaults, yet the save must not put those defaults over what the store
    // holds. A load followed by a save therefore loses nothing.
    CHECK(store->GetVariant(hatch, CKrString("DefaultGradientColor")) == QVariant(70000));
    CHECK(store->GetVariant(packAndGo, CKrString("SaveFormat")) == QVariant(70000));
    CHECK(store->GetVariant(packAndGo, CKrString("BindType")) == QVariant(-1));
    // The setter gets exactly the number that cutting 70000 would give, to show that once a setter
    // has run its value is written, whatever was stored before.
    p.GetHatch()->SetDefaultGradientColor(4464);
    SavePreferences(p, *store);
    CHECK(store->GetVariant(hatch, CKrString("DefaultGradientColor")) == QVariant(4464));
}

TEST_CASE("preferences: keys with one spelling, keys without accessors and keys never written")
{
    TestStore store;
    const CKrString user = KrPreferencesTables::kUserGroup;
    const CKrString openSave = KrPreferencesTables::kOpenSaveGroup;
    // Only the spelling AutoSaveOnSwitchingWorksapces is loaded and saved. A 1 under this other
    // spelling is not picked up, so the getter stays false and the save writes 0 under the first.
    store->SetVariant(user, CKrString("AutoSaveOnSwitchingWorkspaces"), QVariant(1));
    // The two templates are set through the store itself and must survive the save unchanged.
    store->SetStringValue(openSave, CKrString("MetricTemplate"), QStringLiteral("metric.dwt"));
    store->SetStringValue(openSave, CKrString("ImperialTemplate"), QStringLiteral("imperial.dwt"));
    store->SetVariant(kDisplayGroup, CKrString("RibbonCustomizeButtonVisible"), QVariant(0));
    CKrPreferencesImpl p;
    LoadPreferences(p, *store);

    CHECK_FALSE(p.GetUser()->GetAutoSaveOnSwitchingWorksapces());
    CHECK_FALSE(p.GetDisplay()->GetRibbonCustomizeButtonVisible());
    // This key is loaded but never saved, so the true set here lives in memory until the next load
    // brings back the stored 0.
    p.GetDisplay()->SetRibbonCustomizeButtonVisible(true);
    SavePreferences(p, *store);
    CHECK(store->GetVariant(user, CKrString("AutoSaveOnSwitchingWorksapces")) == QVariant(0));
    CHECK(store->GetStringValue(openSave, CKrString("MetricTemplate")) == QLatin1String("metric.dwt"));
    CHECK(store->GetStringValue(openSave, CKrString("ImperialTemplate")) == QLatin1String("imperial.dwt"));
    // What the store held, not what was set in between.
    LoadPreferences(p, *store);
    CHECK_FALSE(p.GetDisplay()->GetRibbonCustomizeButtonVisible());
}

// Runs the same steps for a named profile and for the fixed one, which is chosen by an empty name.
TEST_CASE("preferences: a user profile loads and saves them, the fixed profile neither")
{
    QTemporaryDir folder;
    REQUIRE(folder.isValid());
    // Declared after the temporary folder and so destroyed before it: the variable no longer
    // points at the folder when that is removed.
    const UserDataOverride data(folder.filePath(QStringLiteral("data")));
    const CKrString delay("DisplayPaletteHideDelay");

    for (const bool fixed : {false, true}) {
        CAPTURE(fixed);
        const CKrString name = fixed ? CKrString() : CKrString("Work");
        {
            // The file is prepared in a block of its own, so this store is gone before the profile
            // opens the same file.
            const QString file = GetProfileSettingsPath(0, name, 0);
            REQUIRE_FALSE(file.isEmpty());
            const auto store = CreateKrSettingsStore(0, CKrString(file), 0);
            store->SetVariant(kDisplayGroup, delay, QVariant(5));
            // A second key tells whether the save wrote the preferences: the 9 set below reaches
            // the file of the user profile, while the fixed one must still hold 7.
            store->SetVariant(kDisplayGroup, CKrString("GripAlpha"), QVariant(7));
            REQUIRE(store->Save());
        }
        CKrProfileImpl profile(name, nullptr);
        profile.Load();
        CKrPreferencesDisplay* display = profile.GetPreferences().GetDisplay();
        // The user profile took the stored value; the fixed one keeps its defaults.
        CHECK(display->GetDisplayPaletteHideDelay() == (fixed ? 800 : 5));
        display->SetGripAlpha(9);
        // Save succeeds for both kinds of profile, so its result says nothing about the
        // preferences; the file has to be read again through a new store.
        REQUIRE(profile.Save());
        const auto reread = CreateKrSettingsStore(0, CKrString(profile.GetSettings().GetFileName()), 0);
        REQUIRE(reread->Load());
        CHECK(reread->GetVariant(kDisplayGroup, CKrString("GripAlpha")).toInt() == (fixed ? 7 : 9));
        // Only a user profile's save writes every key.
        CHECK(reread->ContainsGroup(KrPreferencesTables::kTabletGroup) == !fixed);
    }
}
