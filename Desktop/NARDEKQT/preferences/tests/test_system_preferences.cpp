/*
 * Exercises CKrPreferencesSystemImpl against throwaway stores, profiles and documents. The first
 * case walks one object through load, change and save, then loads a second object from the same
 * store to see what survived. The second goes through a profile manager, where reading a
 * preference also moves an old key to another profile. The third separates the setter, which
 * reaches the open documents, from loading, which changes only the preference object.
 */
#include "KrPreferencesTestSupport.h"
#include "KrProfileTestSupport.h"

TEST_CASE("system preferences: defaults, keys that are read but not written, dialog flags")
{
    TestStore store;
    CKrPreferencesSystemImpl system;
    system.LoadSystem(*store);
    CHECK(system.GetLispDebugPort() == 9995);
    CHECK(system.GetOutputMaxLineCount() == 100);
    CHECK(system.GetMaxArray() == 100000);
    CHECK(system.GetXNotifyTime() == 5);
    CHECK(system.GetCheckForVantraUpdates());
    for (const char* dialog : {"AppCastShowDialog", "WelcomeShowDialog", "DriverIncompatibilityDialog",
                               "CompatibilityDeprecationDialog"})
        CHECK(system.GetDialogFlag(CKrString(dialog)));
    CHECK_FALSE(system.GetDialogFlag(CKrString("PrintDialogQuickPreview")));
    CHECK(system.GetDialogFlag(CKrString("NoSuchDialog")));

    const CKrString group("preferences_system");
    store->SetIntValue(group, CKrString("3DMousePlugged"), 1);
    system.LoadSystem(*store);
    CHECK(system.Get3DMousePlugged()); // stored by another writer
    system.SetUsePerformanceMonitor(true);
    system.Set3DMousePlugged(false);
    system.SetDialogFlag(CKrString("MyDialog"), false);
    system.SetDialogFlag(CKrString("WelcomeShowDialog"), false);
    system.SaveSystem(*store);
    // The save writes dialog flags but leaves these two keys alone: no monitor key appears, and
    // the mouse key keeps the 1 stored above although false was set.
    CHECK_FALSE(store->ContainsKey(group, CKrString("UsePerformanceMonitor")));
    CHECK(store->GetValue<int>(group, CKrString("3DMousePlugged")) == 1);
    CHECK(store->GetValue<int>(group, CKrString("MyDialog")) == 0);
    CHECK(store->GetValue<int>(group, CKrString("WelcomeShowDialog")) == 0);

    CKrPreferencesSystemImpl again;
    again.LoadSystem(*store);
    CHECK_FALSE(again.GetDialogFlag(CKrString("WelcomeShowDialog")));
    // The store holds 0 for this name, yet a fresh load answers true, just as it does for a name
    // that was never stored.
    CHECK(again.GetDialogFlag(CKrString("MyDialog"))); // not one of the five
}

TEST_CASE("system preferences: the old top-level mode moves to the fixed profile")
{
    ProfileWorld w;
    CKrProfileImpl* work = w.add(QStringLiteral("Work"));
    REQUIRE(w.manager.SetActiveProfile(work) == kProfileOk);
    work->GetSettings().SetIntValue(CKrString("preferences_system"), CKrString("TopLevelMode"), 1);
    // The old key is planted after the profile became active, so activation alone cannot account
    // for the move.
    CHECK(work->GetSystemPreferences().GetTopLevelMode());
    CHECK_FALSE(work->GetSettings().ContainsKey(CKrString("preferences_system"), CKrString("TopLevelMode")));
    CHECK(w.manager.GetFixedProfile()->GetSettings().GetValue<int>(CKrString("mac_ui"), CKrString("top_mode")) == 1);
}

namespace {
class HistoryDocument : public FakeDocument
{
public:
    void SetCommandHistoryLimit(int maxLines) override { limit = maxLines; }
    // Starts at -1 so that a document that was told nothing differs from one that got a limit.
    int limit = -1;
};
} // namespace

TEST_CASE("system preferences: the history line limit reaches every open drawing")
{
    FakeNeighbours neighbours;
    HistoryDocument a, b;
    neighbours.services.documents.documents = {&a, &b};
    CKrPreferencesSystemImpl system;
    system.SetOutputMaxLineCount(50);
    CHECK(a.limit == 50);
    CHECK(b.limit == 50);
    TestStore store;
    store->SetIntValue(CKrString("preferences_system"), CKrString("OutputMaxLineCount"), 70);
    system.LoadSystem(*store);
    CHECK(system.GetOutputMaxLineCount() == 70);
    CHECK(a.limit == 50); // loading has no effect on the drawings
}
