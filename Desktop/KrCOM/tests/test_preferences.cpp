/*
 * Checks the preferences automation objects by calling their COM getters and setters and then
 * reading the same setting from the other side: the profile's preferences, the host variables, the
 * support files or a fake window. Most cases build a PrefWorld, which swaps the process-wide
 * system services for stubs around a real profile manager and puts the old ones back when it is
 * destroyed. The fakes record what they are told, and an editor reactor records variable changes,
 * so a case can tell a refused value from one that was stored. Because that state is global, those
 * cases carry a run restriction and must not overlap. The last case uses the running program's own
 * services and windows instead, and puts back the settings it changes.
 */
#include "../../NARDEKQT/services/tests/KrFilesTestEnvironment.h"
#include "KrAcadPreferences.h"
#include "KrComApiFrame.h"
#include "KrComAtl.h"
#include "KrComVariant.h"
#include "KrAcadApplication.h"
#include "KrCommandWindow.h"
#include "KrDocumentManager.h"
#include "KrMainFrame.h"
#include "KrSystemServices.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrHostVariableBodies.h"
#include "KrKitExtensions.h"
#include "KrMachineSettings.h"
#include "KrMainFrameStub.h"
#include "KrPreferencesHost.h"
#include "KrProfileManagerImpl.h"
#include "KrSystemLogTail.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrVariableBodies.h"
#include "OdEditor.h"
#include <QDir>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <functional>
#include <memory>

namespace acad_preferences_tests {

// A drawing window that remembers what it was told to show.
struct PrefWindow : CKrDocumentWindow
{
    // Starts at -1, meaning "never told", so that a later 0 proves an explicit call to hide and
    // not just an untouched default. sheetTabs and the status bar's modelSheetButtons work the
    // same way.
    int scrollBars = -1;
    int sheetTabs = -1;
    void ShowScrollBars(bool show) override { scrollBars = show ? 1 : 0; }
    void ShowSheetTabs(bool show) override { sheetTabs = show ? 1 : 0; }
};

struct PrefDrawing : CKrDocumentStub
{
    PrefWindow window;
    // The override is const but must return a pointer through which the window can be changed,
    // hence the cast. The window lives inside the drawing, so the pointer is valid only as long as
    // the drawing is.
    CKrDocumentWindow* GetDocumentWindow() const override { return const_cast<PrefWindow*>(&window); }
};

// Open drawings, the first one active.
struct PrefDocuments : CKrDocumentManagerStub
{
    std::vector<std::shared_ptr<PrefDrawing>> drawings;
    CKrDocument* GetActiveDocument() const override { return drawings.empty() ? nullptr : drawings.front().get(); }
    int GetDocumentCount() const override { return int(drawings.size()); }
    CKrDocument* GetDocument(int i) const override
    {
        // An index outside 0..size-1 answers null, as does the active drawing when none is open.
        return i >= 0 && i < int(drawings.size()) ? drawings[std::size_t(i)].get() : nullptr;
    }
};

struct PrefStatusBar : CKrStatusBar
{
    int modelSheetButtons = -1;
    void BeginProgress(const CKrString&) override {}
    void EndProgress() override {}
    void SetProgress(double) override {}
    void ShowModelSheetButtons(bool show) override { modelSheetButtons = show ? 1 : 0; }
};

struct PrefFrame : CKrMainFrameStub
{
    PrefStatusBar statusBar;
    // A counter and not a flag, so a case can prove both that an unchanged setting causes no
    // restyle and that a changed one causes exactly one.
    int commandWindowRestyled = 0;
    CKrStatusBar* GetStatusBar() override { return &statusBar; }
    void ApplyCommandWindowDisplaySettings() override { ++commandWindowRestyled; }
};

// The system services seen by the code under test. host and profiles must be filled in before the
// object is installed, since GetProfileManager dereferences its pointer unchecked; frame may stay
// null, which stands for a program without a main frame.
struct PrefServices : CKrSystemServicesStub
{
    CKrHostAppServices* host = nullptr;
    CKrProfileManager* profiles = nullptr;
    PrefDocuments documents;
    PrefFrame* frame = nullptr;
    // The colour case uses 1 as the light style and 2 as the dark one.
    int theme = 1;
    QStringList messages;
    CKrHostAppServices* GetHostAppServices() const override { return host; }
    CKrProfileManager& GetProfileManager() override { return *profiles; }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrMainFrame* GetMainFrame() const override { return frame; }
    int GetColorTheme() const override { return theme; }
    // Both output routes append to one list, so a case can check the text without caring which
    // route carried it.
    void WriteMessage(const CKrString& text, CKrDocument*) override { messages << QString(text); }
    void WriteToCommandLine(const CKrString& text, CKrDocument*) override { messages << QString(text); }
};

// Keeps "will" and "changed" notices in one list in arrival order, so comparing the list checks
// the number of setter calls as well as their order.
struct PrefEvents : OdEditorReactor
{
    QStringList events;
    void sysVarWillChange(OdDbDatabase*, const OdString& name) override { events << QStringLiteral("will ") + name; }
    void sysVarChanged(OdDbDatabase*, const OdString& name) override { events << QStringLiteral("changed ") + name; }
};

// BEDITNAME as the display category reads it.
struct PrefBlockEditing : KrPreferencesHost::Variables
{
    CKrString block;
    CKrString BlockEditName() const override { return block; }
};

// A private installation, user data folder and machine-wide store, the
// program's host services and profile manager behind stub system
// services, and the preferences object.
struct PrefWorld
{
    // Members are built in the order declared and destroyed in reverse, so the environment is
    // ready before the profile manager and outlives it.
    KrFilesTest::Environment env;
    QTemporaryDir machine;
    CKrProfileManagerImpl profiles{KrFilesProfileManagerContext()};
    PrefServices services;
    // Read while the members are initialised, before the constructor body installs the stubs, so
    // it holds the services that the destructor has to put back.
    CKrSystemServices* previous = GetKrSystemServices();
    // A reactor whose lifetime belongs to this object and not to its reference count, so the
    // editor never deletes it; it must be removed from the editor before this object goes.
    OdStaticRxObject<PrefEvents> events;
    CComPtr<CComObject<CKrAcadPreferences>> preferences;

    // The order matters. The stub services get their pointers before they are installed, and they
    // are installed before the profile manager starts. The reactor is added after start-up, so
    // start-up changes leave no events, and the preferences object comes last, when what it may
    // ask for is in place.
    PrefWorld()
    {
        env.MakeDefaultFiles();
        KrMachineSettings::SetFolderForTests(machine.path());
        KrRegisterHostVariableBodies();
        env.context.profiles = &profiles;
        services.host = &env.host;
        services.profiles = &profiles;
        SetKrSystemServices(&services);
        profiles.StartUp();
        odedEditor()->addReactor(&events);
        REQUIRE(KrComNewObject(preferences) == S_OK);
    }
    // The preferences object is released first, while the stub services are still installed, and
    // the profile manager shuts down before the earlier services return.
    ~PrefWorld()
    {
        preferences.Release();
        odedEditor()->removeReactor(&events);
        profiles.ShutDown();
        SetKrSystemServices(previous);
        KrClearHostVariableBodies();
        KrMachineSettings::SetFolderForTests(QString());
    }

    CKrHostAppServices& host() { return env.host; }
    // Looks up the current profile on each call, so after a profile switch it answers the new
    // profile's preferences. Don't keep the reference across a switch.
    CKrPreferences& prefs() { return profiles.GetCurrentProfile()->GetPreferences(); }
    CKrSystemFiles& files() { return *profiles.GetCurrentProfile()->GetSystemFiles(); }
    // Replaces the whole list, so pointers to earlier drawings and their windows are dead
    // afterwards unless someone else shares them. The first new drawing becomes the active one; a
    // count of 0 leaves none active.
    void openDrawings(int count)
    {
        services.documents.drawings.clear();
        for (int i = 0; i < count; ++i)
            services.documents.drawings.push_back(std::make_shared<PrefDrawing>());
    }
    // Takes the getter as a member pointer, so one helper serves each tab:
    // tab(&IAcadPreferences::get_Files) yields the Files tab. The getter's reference goes straight
    // into the smart pointer, and the caller's copy releases it.
    template <class Tab>
    CComPtr<Tab> tab(HRESULT (IAcadPreferences::*get)(Tab**))
    {
        CComPtr<Tab> out;
        REQUIRE((preferences->*get)(&out) == S_OK);
        REQUIRE(out);
        return out;
    }
};

// Counts the exception records of the method frame while it is installed.
class ExceptionRecords : public CKrRootExtension
{
public:
    // Installs itself and remembers the extension it replaces. Because the destructor puts that
    // one back, nested instances must end in reverse order, which scoped locals guarantee.
    ExceptionRecords() : m_previous(GetKrRootExtension()) { SetKrRootExtension(this); }
    ~ExceptionRecords() override { SetKrRootExtension(m_previous); }
    void WriteAPILog(const char*, const char* logFileName, const OdString*) override
    {
        // Only records addressed to the exception log count; others are dropped, and nothing is
        // passed on to the previous extension while this one is installed.
        if (QString::fromLatin1(logFileName) == QLatin1String(KrComApiFrame::kExceptionLog))
            ++count;
    }
    int grown() const { return count; }
    int count = 0;

private:
    CKrRootExtension* m_previous;
};

// Takes ownership of the string and frees it, so the caller's variable dangles afterwards. It must
// be overwritten by the next getter or set to null before it is read again.
QString text(BSTR value)
{
    const QString result = KrQStringFromBstr(value);
    SysFreeString(value);
    return result;
}

const KrRunnerOnly kOwnWorld{"it replaces the running program's services, profiles and host variables"};

// Each tab interface begins with Application; a read-write property has
// its put entry right before its get entry, under one dispatch id.
TEST_CASE("preferences: the tab interfaces' layout")
{
    const std::vector<const KrComInterfaceInfo*> tabs = {
        &IAcadPreferencesFiles::typeInfoData(),     &IAcadPreferencesDisplay::typeInfoData(),
        &IAcadPreferencesOpenSave::typeInfoData(),  &IAcadPreferencesOutput::typeInfoData(),
        &IAcadPreferencesDrafting::typeInfoData(),  &IAcadPreferencesSelection::typeInfoData(),
        &IAcadPreferencesSystem::typeInfoData(),    &IAcadPreferencesUser::typeInfoData(),
        &IAcadPreferencesProfiles::typeInfoData()};
    for (const KrComInterfaceInfo* tab : tabs) {
        CAPTURE(tab->name);
        // Required and not just checked, because the next lines read members[0].
        REQUIRE(tab->memberCount > 0);
        CHECK(tab->members[0].slotName() == QStringLiteral("get_Application"));
        CHECK(tab->members[0].dispid == 0x60020000);
        for (UINT i = 1; i < tab->memberCount; ++i) {
            const KrComMemberInfo& member = tab->members[i];
            CAPTURE(member.name);
            if (member.kind == KrComMemberKind::kPut) {
                // A put entry in the last position stops the case here, before members[i + 1]
                // would be read past the end of the table.
                REQUIRE(i + 1 < tab->memberCount);
                CHECK(tab->members[i + 1].kind == KrComMemberKind::kGet);
                CHECK(QString::fromLatin1(tab->members[i + 1].name) == QString::fromLatin1(member.name));
                CHECK(tab->members[i + 1].dispid == member.dispid);
            }
        }
    }
    const auto dispid = [](const KrComInterfaceInfo& info, const char* name) {
        return info.dispidOf(QString::fromLatin1(name));
    };
    // Dispatch ids are part of the contract with clients that bind by number, so fixed values are
    // pinned here. Id 0 is the automation default value, which makes SupportPath the default
    // property of the Files tab.
    CHECK(dispid(IAcadPreferencesFiles::typeInfoData(), "SupportPath") == 0);
    CHECK(dispid(IAcadPreferencesFiles::typeInfoData(), "QNewTemplateFile") == 0x6002003e);
    CHECK(dispid(IAcadPreferencesDisplay::typeInfoData(), "XRefFadeIntensity") == 0x60020033);
    CHECK(dispid(IAcadPreferencesUser::typeInfoData(), "SCMTimeValue") == 0x60020017);
    CHECK(dispid(IAcadPreferencesProfiles::typeInfoData(), "GetAllProfileNames") == 0x60020009);
    CHECK(dispid(IAcadPreferences::typeInfoData(), "Profiles") == 0x60020009);
}

TEST_CASE("preferences: one object per tab, no tab interface on the preferences object" * kOwnWorld)
{
    PrefWorld w;
    CComPtr<IAcadPreferencesFiles> first = w.tab(&IAcadPreferences::get_Files);
    CComPtr<IAcadPreferencesFiles> second = w.tab(&IAcadPreferences::get_Files);
    // Both calls must yield the same object, so a client may ask for a tab again without getting a
    // second copy.
    CHECK(first.p == second.p);
    first.Release();
    second.Release();
    CComPtr<IAcadPreferencesFiles> again = w.tab(&IAcadPreferences::get_Files);
    CHECK(again->AddRef() >= 2); // still held by the preferences object
    // Balances the explicit AddRef above, leaving the count to the smart pointers.
    again->Release();

    void* files = nullptr;
    // A client reaches a tab only through its getter; asking the preferences object itself for the
    // tab's interface is refused and yields no pointer.
    CHECK(w.preferences->QueryInterface(IAcadPreferencesFiles::iid(), &files) == E_NOINTERFACE);
    CHECK(files == nullptr);
    // A null output pointer is answered with E_INVALIDARG, both on the preferences object and on a
    // tab.
    CHECK(w.preferences->get_Profiles(nullptr) == E_INVALIDARG);
    CHECK(w.tab(&IAcadPreferences::get_Display)->get_CursorSize(nullptr) == E_INVALIDARG);
}

TEST_CASE("preferences: booleans, widths and ranges at the automation boundary" * kOwnWorld)
{
    PrefWorld w;
    CComPtr<IAcadPreferencesDisplay> display = w.tab(&IAcadPreferences::get_Display);
    CComPtr<IAcadPreferencesOpenSave> openSave = w.tab(&IAcadPreferences::get_OpenSave);
    CComPtr<IAcadPreferencesOutput> output = w.tab(&IAcadPreferences::get_Output);
    CComPtr<IAcadPreferencesSelection> selection = w.tab(&IAcadPreferences::get_Selection);

    // Only VARIANT_TRUE is true.
    w.prefs().GetDisplay()->SetLayoutDisplayPaper(true);
    // VARIANT_TRUE is -1, so a client's 1 counts as false. The setting was made true just before,
    // so the change to false is visible.
    REQUIRE(display->put_LayoutDisplayPaper(1) == S_OK);
    CHECK_FALSE(w.prefs().GetDisplay()->GetLayoutDisplayPaper());
    REQUIRE(display->put_LayoutDisplayPaper(VARIANT_TRUE) == S_OK);
    CHECK(w.prefs().GetDisplay()->GetLayoutDisplayPaper());

    // One row of the range table: the setter to call, a reader of the stored variable, the value
    // and the expected result. The lambdas capture locals by reference and so must not outlive
    // this case.
    struct Case
    {
        const char* what;
        std::function<HRESULT(LONG)> put;
        std::function<LONG()> stored;
        LONG value;
        HRESULT expected;
    };
    CKrHostAppServices& h = w.host();
    const auto cursor = [&](LONG v) { return display->put_CursorSize(v); };
    const auto fade = [&](LONG v) { return display->put_XRefFadeIntensity(v); };
    const auto quality = [&](LONG v) { return output->put_OLEQuality(v); };
    const auto percent = [&](LONG v) { return openSave->put_IncrementalSavePercent(v); };
    const auto interval = [&](LONG v) { return openSave->put_AutoSaveInterval(v); };
    const auto policy = [&](LONG v) { return output->put_PlotPolicy(v); };
    const auto pickbox = [&](LONG v) { return selection->put_PickBoxSize(v); };
    const auto griphot = [&](LONG v) { return selection->put_GripColorSelected(v); };
    // The large values catch narrowing before the range check. Cut to 16 bits, 65636 becomes 100,
    // which the row before has already stored, so the stored value alone would not show the
    // mistake; 65537 becomes 1 and would. In the same way 259 cut to 8 bits is 3, the value
    // already stored, while 260 becomes 4. Keep the order of these rows.
    const std::vector<Case> cases = {
        {"CURSORSIZE 0", cursor, [&] { return LONG(h.getCURSORSIZE()); }, 0, E_FAIL},
        {"CURSORSIZE 100", cursor, [&] { return LONG(h.getCURSORSIZE()); }, 100, S_OK},
        {"CURSORSIZE 65636", cursor, [&] { return LONG(h.getCURSORSIZE()); }, 65636, E_INVALIDARG},
        {"CURSORSIZE 65537", cursor, [&] { return LONG(h.getCURSORSIZE()); }, 65537, E_INVALIDARG},
        {"XFADECTL 91", fade, [&] { return LONG(h.getXFADECTL()); }, 91, E_FAIL},
        {"OLEQUALITY 3", quality, [&] { return LONG(h.getOLEQUALITY()); }, 3, S_OK},
        {"OLEQUALITY 259", quality, [&] { return LONG(h.getOLEQUALITY()); }, 259, E_INVALIDARG},
        {"OLEQUALITY 260", quality, [&] { return LONG(h.getOLEQUALITY()); }, 260, E_INVALIDARG},
        {"ISAVEPERCENT 65636", percent, [&] { return LONG(h.getISAVEPERCENT()); }, 65636, E_INVALIDARG},
        {"SAVETIME 600", interval, [&] { return LONG(h.getSAVETIME()); }, 600, S_OK},
        {"SAVETIME 601", interval, [&] { return LONG(h.getSAVETIME()); }, 601, E_FAIL},
        {"SAVETIME -1", interval, [&] { return LONG(h.getSAVETIME()); }, -1, E_FAIL},
        {"PSTYLEPOLICY 2", policy, [&] { return LONG(h.getPSTYLEPOLICY()); }, 2, E_FAIL},
        {"PICKBOX 51", pickbox, [&] { return LONG(h.getPICKBOX()); }, 51, E_FAIL},
        {"PICKBOX 0", pickbox, [&] { return LONG(h.getPICKBOX()); }, 0, S_OK},
        {"GRIPHOT 0", griphot, [&] { return LONG(h.getGRIPHOT()); }, 0, E_FAIL},
        {"GRIPHOT 255", griphot, [&] { return LONG(h.getGRIPHOT()); }, 255, S_OK},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        // Read anew for each row, because accepted rows change the variable for the rows after
        // them.
        const LONG before = c.stored();
        ExceptionRecords records;
        // Events left by an accepted row would otherwise make a later refused row fail.
        w.events.events.clear();
        CHECK(c.put(c.value) == c.expected);
        if (c.expected == S_OK) {
            CHECK(c.stored() == c.value);
        } else {
            CHECK(c.stored() == before);
            // A refusal must come before the "will" notice too, so that reactors never hear of a
            // change that does not happen.
            CHECK(w.events.events.isEmpty());
            // Only the variable's own refusal is an exception; a value too
            // wide for the variable is the client's error.
            CHECK((records.grown() > 0) == (c.expected == E_FAIL));
        }
    }
}

TEST_CASE("preferences: bit properties change one bit with one setter call" * kOwnWorld)
{
    PrefWorld w;
    CComPtr<IAcadPreferencesDrafting> drafting = w.tab(&IAcadPreferences::get_Drafting);
    CComPtr<IAcadPreferencesUser> user = w.tab(&IAcadPreferences::get_User);
    CKrHostAppServices& h = w.host();

    // 0x23 has bits 0x20, 2 and 1 set. Turning the magnet on adds bit 4 and gives 0x27; turning
    // the marker off removes bit 1 and gives 0x26. The neighbouring bits must survive both calls.
    h.setDYNASNAP(0x23);
    w.events.events.clear();
    REQUIRE(drafting->put_DynaSnapMagnet(VARIANT_TRUE) == S_OK);
    CHECK(h.getDYNASNAP() == 0x27);
    // One will/changed pair shows that the property wrote the combined value once and did not go
    // through an intermediate value.
    CHECK(w.events.events == QStringList{"will DYNASNAP", "changed DYNASNAP"});
    REQUIRE(drafting->put_DynaSnapMarker(VARIANT_FALSE) == S_OK);
    CHECK(h.getDYNASNAP() == 0x26);
    VARIANT_BOOL on = VARIANT_FALSE;
    REQUIRE(drafting->get_AutoTrackTooltip(&on) == S_OK);
    CHECK(on == VARIANT_TRUE);

    // Adds bit 2 to the existing 1, giving 3.
    h.setTRACKPATH(1);
    REQUIRE(drafting->put_PolarTrackingVector(VARIANT_TRUE) == S_OK);
    CHECK(h.getTRACKPATH() == 3);

    // Here the whole value is replaced: switching the menus on turns 16 into 11, that is 8 + 2 +
    // 1. Bit 16 is gone, so the time mode then reads false.
    h.setSHORTCUTMENU(16);
    REQUIRE(user->put_ShortCutMenuDisplay(VARIANT_TRUE) == S_OK);
    CHECK(h.getSHORTCUTMENU() == 11);
    on = VARIANT_TRUE;
    REQUIRE(user->get_SCMTimeMode(&on) == S_OK);
    CHECK(on == VARIANT_FALSE);

    // The mode numbers a client passes are not the variable's bits: command mode 2 turns 4 into 0,
    // and a stored 3 reads as edit mode 1. Putting default mode 3 leaves the stored 3 as it is.
    h.setSHORTCUTMENU(4);
    REQUIRE(user->put_SCMCommandMode(2) == S_OK);
    CHECK(h.getSHORTCUTMENU() == 0);
    h.setSHORTCUTMENU(3);
    LONG mode = -1;
    REQUIRE(user->get_SCMEditMode(&mode) == S_OK);
    CHECK(mode == 1);
    REQUIRE(user->put_SCMDefaultMode(3) == S_OK);
    CHECK(h.getSHORTCUTMENU() == 3);
}

TEST_CASE("preferences: the Files tab's lists, folders and defaults" * kOwnWorld)
{
    PrefWorld w;
    CComPtr<IAcadPreferencesFiles> files = w.tab(&IAcadPreferences::get_Files);
    const QString base = w.env.root;
    const QString a = base + QStringLiteral("/a"), b = base + QStringLiteral("/b");
    QDir().mkpath(a);
    QDir().mkpath(b);

    // The list is tidied on the way in: the empty entry and the missing folder are dropped and the
    // trailing slash is removed, so four entries become the two folders a and b.
    REQUIRE(files->put_SupportPath(CComBSTR(a + ";;" + base + "/missing;" + b + "/")) == S_OK);
    CHECK(w.files().GetSupportPaths().size() == 2);
    BSTR out = nullptr;
    REQUIRE(files->get_SupportPath(&out) == S_OK);
    CHECK(text(out) == a + ";" + b);

    // Unlike the support path, the drivers path keeps entries that name no folder made here.
    REQUIRE(files->put_DriversPath(CComBSTR("x;y")) == S_OK);
    REQUIRE(files->get_DriversPath(&out) == S_OK);
    CHECK(text(out) == QStringLiteral("x;y"));
    w.files().SetDriversPaths({});
    // text() has freed the earlier string, so the pointer is cleared to make the null check after
    // the failing call meaningful.
    out = nullptr;
    CHECK(files->get_DriversPath(&out) == E_FAIL);
    CHECK(out == nullptr);
    // The put succeeds although its only folder is missing; that folder is dropped, and the get
    // then fails on the empty list.
    REQUIRE(files->put_SupportPath(CComBSTR(base + "/missing")) == S_OK);
    CHECK(files->get_SupportPath(&out) == E_FAIL);

    QDir().mkpath(base + QStringLiteral("/save"));
    // The doubled slash in the stored value is reduced to a single trailing one when read. Putting
    // a folder that does not exist is refused.
    w.host().setSAVEFILEPATH(OdString(base + QStringLiteral("/save//")));
    REQUIRE(files->get_AutoSavePath(&out) == S_OK);
    CHECK(text(out) == base + QStringLiteral("/save/"));
    CHECK(files->put_AutoSavePath(CComBSTR(base + "/nowhere")) == E_FAIL);

    // The path is simplified and closed with a slash before it is stored: /t/../u becomes /u/.
    REQUIRE(files->put_TemplateDwgPath(CComBSTR(base + "/t/../u")) == S_OK);
    CHECK(QString(w.files().GetTemplateDwgPath()) == base + QStringLiteral("/u/"));

    // Both calls report success, but the path given for the project is not returned: it reads back
    // empty.
    REQUIRE(files->SetProjectFilePath(CComBSTR("P"), CComBSTR(base)) == S_OK);
    REQUIRE(files->GetProjectFilePath(CComBSTR("P"), &out) == S_OK);
    CHECK(text(out).isEmpty());

    QMap<int, CKrString> menus;
    menus.insert(0, CKrString("neutral.xml"));
    w.files().SetLanguageTable(KrLanguageLocation::MenuFile, menus);
    // With no menu file set, the getter falls back to the language table's entry under key 0.
    w.files().SetMenuFile(CKrString());
    REQUIRE(files->get_MenuFile(&out) == S_OK);
    CHECK(text(out) == QStringLiteral("neutral.xml"));
}

TEST_CASE("preferences: the Display tab's colours, font size and sheet tabs" * kOwnWorld)
{
    PrefWorld w;
    PrefFrame frame;
    w.services.frame = &frame;
    w.openDrawings(2);
    CComPtr<IAcadPreferencesDisplay> display = w.tab(&IAcadPreferences::get_Display);
    CKrPreferencesDisplay& category = *w.prefs().GetDisplay();

    // A stored colour (the flag cleared), then white under a light style.
    w.services.theme = 1;
    REQUIRE(display->put_TextWinBackgrndColor(0x123456) == S_OK);
    CHECK(category.GetTextWinBackgrndColor() == 0x123456);
    REQUIRE(display->put_TextWinBackgrndColor(0xFFFFFF) == S_OK);
    ULONG color = 0;
    REQUIRE(display->get_TextWinBackgrndColor(&color) == S_OK);
    CHECK(color == 0xFFFFFFu);
    // The flag is set: a dark style now answers its own default.
    KrPreferencesHost::SetThemeColorSource([](int role) { return role == 0 ? 0x202020u : 0u; });
    w.services.theme = 2;
    // White was the last colour put, yet the dark style answers 0x202020. White is the light
    // style's default, so putting it marked the colour as following the style instead of storing
    // it as a fixed one.
    REQUIRE(display->get_TextWinBackgrndColor(&color) == S_OK);
    CHECK(color == 0x202020u);
    // The colour source is set through a static function and would stay in force for later cases
    // if it were not removed.
    KrPreferencesHost::SetThemeColorSource(nullptr);

    LONG size = 0;
    REQUIRE(display->get_TextFontSize(&size) == S_OK);
    // Counting starts afresh, so only the font size puts below are measured: the same size must
    // not restyle the command window, and a size 2 larger must do so once.
    frame.commandWindowRestyled = 0;
    REQUIRE(display->put_TextFontSize(size) == S_OK);
    CHECK(frame.commandWindowRestyled == 0);
    REQUIRE(display->put_TextFontSize(size + 2) == S_OK);
    CHECK(frame.commandWindowRestyled == 1);

    PrefBlockEditing editing;
    editing.block = CKrString("DOOR");
    // While a block is being edited, here DOOR, asking for layout tabs still hides them. The fake
    // variables are a local object, so the earlier ones are put back right after the call.
    KrPreferencesHost::Variables* before = KrPreferencesHost::SetHostVariables(&editing);
    REQUIRE(display->put_DisplayLayoutTabs(VARIANT_TRUE) == S_OK);
    KrPreferencesHost::SetHostVariables(before);
    for (const auto& drawing : w.services.documents.drawings)
        CHECK(drawing->window.sheetTabs == 0);
    CHECK(frame.statusBar.modelSheetButtons == 0);

    REQUIRE(display->put_DisplayScrollBars(VARIANT_FALSE) == S_OK);
    // The setting reaches each open drawing, not just the active one.
    for (const auto& drawing : w.services.documents.drawings)
        CHECK(drawing->window.scrollBars == 0);
    // The frame was declared after the world and is destroyed before it, so the services must let
    // go of it before the world's destructor runs.
    w.services.frame = nullptr;
}

TEST_CASE("preferences: the System tab reports the variables' refusals" * kOwnWorld)
{
    PrefWorld w;
    CComPtr<IAcadPreferencesSystem> system = w.tab(&IAcadPreferences::get_System);

    w.openDrawings(2);
    ExceptionRecords records;
    // The single-drawing variable refuses to change while two drawings are open. The client gets
    // E_FAIL, the user gets the message, and the refusal is recorded as an exception; with one
    // drawing open the same call succeeds.
    CHECK(system->put_SingleDocumentMode(VARIANT_TRUE) == E_FAIL);
    CHECK(w.services.messages ==
          QStringList{QStringLiteral("The SDI variable cannot be reset unless there is only one drawing open.")});
    // Starts as true, so the check below passes only if the getter really writes false.
    VARIANT_BOOL on = VARIANT_TRUE;
    REQUIRE(system->get_SingleDocumentMode(&on) == S_OK);
    CHECK(on == VARIANT_FALSE);
    CHECK(records.grown() > 0);
    w.openDrawings(1);
    CHECK(system->put_SingleDocumentMode(VARIANT_TRUE) == S_OK);
    CHECK(w.host().getSDI());
    CHECK(system->put_SingleDocumentMode(VARIANT_FALSE) == S_OK);

    // Never written: true. A client cannot change it.
    REQUIRE(system->get_LoadAcadLspInAllDocuments(&on) == S_OK);
    CHECK(on == VARIANT_TRUE);
    const CKrSystemLogTail log;
    CHECK(system->put_LoadAcadLspInAllDocuments(VARIANT_FALSE) == E_ACCESSDENIED);
    // The refused put must leave no value at all in the machine-wide store, not even a stored
    // false, since an absent value is what reads as true.
    CHECK_FALSE(KrMachineSettings::Read(QStringLiteral("security/lspasdoc")).has_value());
    REQUIRE(system->get_LoadAcadLspInAllDocuments(&on) == S_OK);
    CHECK(on == VARIANT_TRUE);
    CHECK(log.Holding(QStringLiteral("Security setting ACADLSPASDOC")).size() == 1);
}

TEST_CASE("preferences: the Profiles tab answers the manager's results" * kOwnWorld)
{
    PrefWorld w;
    CComPtr<IAcadPreferencesProfiles> tab = w.tab(&IAcadPreferences::get_Profiles);
    // Unpacks the returned array into a list and checks its form on each call: strings, with a
    // lower bound of 0. Bounds are inclusive, so an empty array with upper bound -1 yields an
    // empty list. SafeArrayGetElement hands out a copy of each string, which text() frees, while
    // the variant frees the array itself.
    const auto names = [&] {
        CComVariant all;
        REQUIRE(tab->GetAllProfileNames(&all) == S_OK);
        REQUIRE(all.vt == (VT_ARRAY | VT_BSTR));
        LONG lower = -1, upper = -1;
        SafeArrayGetLBound(all.parray, 1, &lower);
        SafeArrayGetUBound(all.parray, 1, &upper);
        CHECK(lower == 0);
        QStringList list;
        for (LONG i = lower; i <= upper; ++i) {
            BSTR name = nullptr;
            SafeArrayGetElement(all.parray, &i, &name);
            list << text(name);
        }
        return list;
    };
    BSTR out = nullptr;
    REQUIRE(tab->get_ActiveProfile(&out) == S_OK);
    const QString current = text(out);
    REQUIRE(names().contains(current));

    // The active profile cannot be deleted. The error description must name it, so that the
    // client's user can see which profile was meant.
    CHECK(tab->DeleteProfile(CComBSTR(current)) == E_FAIL);
    CHECK(KrComPeekErrorDescription().contains(current));
    CHECK(names().contains(current));

    REQUIRE(tab->CopyProfile(CComBSTR(current), CComBSTR("A")) == S_OK);
    // Copies a profile that is not active, so the source need not be the current one; the newest
    // copy is listed last.
    REQUIRE(tab->CopyProfile(CComBSTR("A"), CComBSTR("B")) == S_OK);
    CHECK(names().last() == QStringLiteral("B"));

    // An unknown name is the client's error, and the active profile must stay as it was.
    CHECK(tab->put_ActiveProfile(CComBSTR("nobody")) == E_INVALIDARG);
    REQUIRE(tab->get_ActiveProfile(&out) == S_OK);
    CHECK(text(out) == current);

    // Renaming the active profile keeps it active under its new name. From here on, current holds
    // a name that is no longer in use.
    REQUIRE(tab->RenameProfile(CComBSTR(current), CComBSTR("Renamed")) == S_OK);
    REQUIRE(tab->get_ActiveProfile(&out) == S_OK);
    CHECK(text(out) == QStringLiteral("Renamed"));

    const QString notXml = w.env.root + QStringLiteral("/not.xml");
    KrFilesTest::writeFile(notXml, "not a settings file");
    CHECK(tab->ImportProfile(CComBSTR("Imported"), CComBSTR(notXml), VARIANT_TRUE) ==
          E_INVALIDARG);
    // A failed import must not leave an empty profile behind under the requested name.
    CHECK_FALSE(names().contains(QStringLiteral("Imported")));

    // Names made of dots would leave the profiles folder.
    const QString outside = w.env.userData + QStringLiteral("/profile.xml");
    KrFilesTest::writeFile(outside, "mine");
    CHECK(tab->DeleteProfile(CComBSTR("..")) == E_INVALIDARG);
    // The file's unchanged content shows that the name was refused before anything was removed.
    CHECK(KrFilesTest::readFile(outside) == "mine");
}
// The running program's drawing window and command window follow the
// Display tab.
TEST_CASE("fresh program: the Display tab shows and hides the drawing's scroll bars and sizes the command window's "
          "font" * KrProgramOnly("it works on the running program's drawing and command windows"))
{
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    CKrDocumentManager& manager = services->GetDocumentManager();
    CKrDocument* drawing = manager.NewDocument();
    REQUIRE(drawing);
    // Lets events queued by opening the drawing be handled before its window and scroll bars are
    // looked up.
    QCoreApplication::processEvents();
    CKrDocumentWindow* window = drawing->GetDocumentWindow();
    REQUIRE(window);
    QWidget* horizontal = window->GetHorizontalScrollBarWidget();
    QWidget* vertical = window->GetVerticalScrollBarWidget();
    REQUIRE(horizontal);
    REQUIRE(vertical);

    CKrAcadApplication* application = GetAcadApplicationObject();
    REQUIRE(application);
    CComPtr<IAcadPreferences> preferences;
    REQUIRE(application->get_Preferences(&preferences) == S_OK);
    CComPtr<IAcadPreferencesDisplay> display;
    REQUIRE(preferences->get_Display(&display) == S_OK);
    // Keeps the user's setting so that it can be put back after both states have been tried.
    VARIANT_BOOL shown = VARIANT_FALSE;
    REQUIRE(display->get_DisplayScrollBars(&shown) == S_OK);

    REQUIRE(display->put_DisplayScrollBars(VARIANT_FALSE) == S_OK);
    // isHidden reports the widget's own hidden state; a check on visibility would also depend on
    // whether its parent windows are shown.
    CHECK(horizontal->isHidden());
    CHECK(vertical->isHidden());
    REQUIRE(display->put_DisplayScrollBars(VARIANT_TRUE) == S_OK);
    CHECK_FALSE(horizontal->isHidden());
    CHECK_FALSE(vertical->isHidden());
    display->put_DisplayScrollBars(shown);

    CKrMainFrame* frame = services->GetMainFrame();
    REQUIRE(frame);
    CKrCommandWindow* commandWindow = frame->GetCommandWindow();
    REQUIRE(commandWindow);
    LONG size = 0;
    REQUIRE(display->get_TextFontSize(&size) == S_OK);
    // The new size must differ from the current one, since putting an unchanged size does not
    // restyle the command window: 14 becomes 12, and any other size becomes 14.
    const LONG other = size == 14 ? 12 : 14;
    REQUIRE(display->put_TextFontSize(other) == S_OK);
    CHECK(commandWindow->font().pointSize() == other);
    display->put_TextFontSize(size);
    // A stored size of 0 or less is shown as 10 points, so restoring 0 must give a font of 10.
    CHECK(commandWindow->font().pointSize() == (size > 0 ? size : 10));

    // The drawing is closed only if the manager still lists it, because the raw pointer may no
    // longer be valid otherwise.
    if (manager.IsOpenDocument(drawing))
        manager.CloseDocument(drawing);
}
} // namespace acad_preferences_tests
