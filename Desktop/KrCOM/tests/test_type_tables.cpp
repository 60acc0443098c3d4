// The automation interfaces' tables against the members, vtable order and
// dispatch ids the interfaces are specified with. One row per member; an
// interface's rows start at slot 7 (after IUnknown's and IDispatch's) or
// after its base's.
#include "OdOxInterfaces.h"
#include <doctest/doctest.h>
#include <string>
#include <vector>

namespace {
// A row holding this value skips the dispatch id comparison at the end of the test; its name and
// slot are still compared.
constexpr DISPID kAnyDispid = 0x7fffffff; // the interface's specification gives none

// The name and dispatch id are typed in as the expected values, while the slot comes from the
// interface as compiled. The slot it should have is not stored: it follows from the row's
// position.
struct MemberRow
{
    const char* member; // as the vtable and the call log name it
    int slot;           // KrCom::VtableSlot of the interface's member
    DISPID dispid;
};

// The table is held by reference, so it must outlive the rows. A first slot of 7 counts three
// methods of IUnknown and four of IDispatch, in slots 0 to 6.
struct InterfaceRows
{
    const char* name;
    const KrComInterfaceInfo& info;
    int firstSlot;
    std::vector<MemberRow> rows;
};

// The order of the rows is itself part of what is tested, so a row may only move if the specified
// vtable order does. CopyObjects, at index 3, has to be in slot 7 + 3 = 10.
std::vector<InterfaceRows> specifiedInterfaces()
{
    using D = IAcadDatabase;
    using KrCom::VtableSlot;
    return {
        {"IAcadDatabase",
         D::typeInfoData(),
         7,
         {
             {"get_ModelSpace", VtableSlot(&D::get_ModelSpace), kAnyDispid},
             {"get_PaperSpace", VtableSlot(&D::get_PaperSpace), kAnyDispid},
             {"get_Blocks", VtableSlot(&D::get_Blocks), kAnyDispid},
             {"CopyObjects", VtableSlot(&D::CopyObjects), kAnyDispid},
             {"get_Groups", VtableSlot(&D::get_Groups), kAnyDispid},
             {"get_DimStyles", VtableSlot(&D::get_DimStyles), kAnyDispid},
             {"get_Layers", VtableSlot(&D::get_Layers), kAnyDispid},
             {"get_Linetypes", VtableSlot(&D::get_Linetypes), kAnyDispid},
             {"get_Dictionaries", VtableSlot(&D::get_Dictionaries), kAnyDispid},
             {"get_RegisteredApplications", VtableSlot(&D::get_RegisteredApplications), kAnyDispid},
             {"get_TextStyles", VtableSlot(&D::get_TextStyles), kAnyDispid},
             {"get_UserCoordinateSystems", VtableSlot(&D::get_UserCoordinateSystems), kAnyDispid},
             {"get_Views", VtableSlot(&D::get_Views), kAnyDispid},
             {"get_Viewports", VtableSlot(&D::get_Viewports), kAnyDispid},
             {"get_ElevationModelSpace", VtableSlot(&D::get_ElevationModelSpace), kAnyDispid},
             {"put_ElevationModelSpace", VtableSlot(&D::put_ElevationModelSpace), kAnyDispid},
             {"get_ElevationPaperSpace", VtableSlot(&D::get_ElevationPaperSpace), kAnyDispid},
             {"put_ElevationPaperSpace", VtableSlot(&D::put_ElevationPaperSpace), kAnyDispid},
             {"get_Limits", VtableSlot(&D::get_Limits), kAnyDispid},
             {"put_Limits", VtableSlot(&D::put_Limits), kAnyDispid},
             {"HandleToObject", VtableSlot(&D::HandleToObject), kAnyDispid},
             {"ObjectIdToObject", VtableSlot(&D::ObjectIdToObject), kAnyDispid},
             {"get_Layouts", VtableSlot(&D::get_Layouts), kAnyDispid},
             {"get_PlotConfigurations", VtableSlot(&D::get_PlotConfigurations), kAnyDispid},
             {"get_Preferences", VtableSlot(&D::get_Preferences), kAnyDispid},
             {"get_FileDependencies", VtableSlot(&D::get_FileDependencies), kAnyDispid},
             {"get_SummaryInfo", VtableSlot(&D::get_SummaryInfo), kAnyDispid},
             {"get_SectionManager", VtableSlot(&D::get_SectionManager), kAnyDispid},
             {"get_Materials", VtableSlot(&D::get_Materials), kAnyDispid},
         }},
    };
}
} // namespace

// Each row is held against two sources, the type info entry at the same index and the slot in the
// compiled vtable, so a pass ties entry i to slot firstSlot + i.
TEST_CASE("the automation interfaces' tables give their members in the specified vtable order with the specified "
          "dispatch ids")
{
    for (const InterfaceRows& itf : specifiedInterfaces()) {
        CAPTURE(itf.name);
        CHECK(QString::fromLatin1(itf.info.name) == QLatin1String(itf.name));
        // This must stop the test rather than just record a failure: the loop below indexes the
        // members by row number and would read past the end of a shorter table.
        REQUIRE(itf.info.memberCount == itf.rows.size());
        for (std::size_t i = 0; i < itf.rows.size(); ++i) {
            const MemberRow& row = itf.rows[i];
            const KrComMemberInfo& member = itf.info.members[i];
            CAPTURE(row.member);
            CHECK(member.slotName().toStdString() == row.member);
            // Two methods swapped in the interface's declaration fail here even when the type info
            // table still lists them in the specified order.
            CHECK(row.slot == itf.firstSlot + int(i));
            if (row.dispid != kAnyDispid)
                CHECK(member.dispid == row.dispid);
        }
    }
}
