// The kernel's pieces behind the status bar: the OSMODE bits of the snap
// modes, the custom object snaps and the pop-up arrow icon's number.
#include "KrCustomOsnapManager.h"
#include "KrUtils.h"
#include <doctest/doctest.h>

TEST_CASE("object-snap modes map to their OSMODE bits; 15 is the bit that suppresses the running snaps")
{
    // Mode n gives the bit 1 << (n - 1): 6 gives 32 and 15 gives 16384. Modes outside 1 to 15 give
    // 0, which sets no bit.
    const struct
    {
        int mode;
        int bit;
    } rows[] = {{1, 1}, {2, 2}, {3, 4}, {6, 32}, {14, 8192}, {15, 16384}, {0, 0}, {16, 0}, {-1, 0}};
    for (const auto& row : rows) {
        CAPTURE(row.mode);
        CHECK(CKrUtils::ConvertToOSMODE(row.mode) == row.bit);
    }
    CHECK_FALSE(CKrUtils::isDynamicUcsEnabled());
    CKrUtils::SetDynamicUcsEnabled(true);
    CHECK(CKrUtils::isDynamicUcsEnabled());
    // The flag belongs to the whole process and the case expects to find it off, so it is switched
    // off again.
    CKrUtils::SetDynamicUcsEnabled(false);
}

TEST_CASE("custom object snaps: named modes in their order, each on or off")
{
    CKrCustomOsnapManager manager;
    CHECK(manager.addCustomOsnapMode(CKrString("Thread")));
    CHECK(manager.addCustomOsnapMode(CKrString("Axis")));
    // A name already there and an empty name are both refused, and the list stays as it was. Names
    // are compared with their case, as "axis" shows below.
    CHECK_FALSE(manager.addCustomOsnapMode(CKrString("Axis")));
    CHECK_FALSE(manager.addCustomOsnapMode(CKrString()));
    CHECK(manager.getAllModes() == QStringList({"Thread", "Axis"}));
    CHECK(manager.getCustomOsnapMode(CKrString("Axis")));
    CHECK_FALSE(manager.getCustomOsnapMode(CKrString("axis")));
    CHECK_FALSE(manager.activateOsnapMode(CKrString("None")));
    CHECK(manager.activateOsnapMode(CKrString("Axis")));
    CHECK(manager.isActive(CKrString("Axis")));
    CHECK_FALSE(manager.isActive(CKrString("Thread")));
    CHECK(manager.deactivateOsnapMode(CKrString("Axis")));
    CHECK_FALSE(manager.isActive(CKrString("Axis")));
    // Switched on first, so that the removal is seen to end the active state along with the mode.
    manager.activateOsnapMode(CKrString("Thread"));
    CHECK(manager.removeCustomOsnapMode(CKrString("Thread")));
    CHECK_FALSE(manager.isActive(CKrString("Thread")));
    CHECK(manager.getAllModes() == QStringList({"Axis"}));
    // The shared manager is one object for all callers, apart from the local one used above.
    CHECK(GetKrCustomOsnapManager() == GetKrCustomOsnapManager());
}
