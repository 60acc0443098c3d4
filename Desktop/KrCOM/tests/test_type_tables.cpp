// The automation interfaces' tables against the members, vtable order and
// dispatch ids the interfaces are specified with. One row per member; an
// interface's rows start at slot 7 (after IUnknown's and IDispatch's) or
// after its base's.
#include "KrAcadInterfaces.h"
#include "OdOxInterfaces.h"
#include <doctest/doctest.h>
#include <string>
#include <vector>

namespace {
constexpr DISPID kAnyDispid = 0x7fffffff; // the interface's specification gives none

struct MemberRow
{
    const char* member; // as the vtable and the call log name it
    int slot;           // KrCom::VtableSlot of the interface's member
    DISPID dispid;
};

struct InterfaceRows
{
    const char* name;
    const KrComInterfaceInfo& info;
    int firstSlot;
    std::vector<MemberRow> rows;
};

std::vector<InterfaceRows> specifiedInterfaces()
{
    using D = IAcadDatabase;
    using A = IAcadApplication;
    using A2 = IAcadApplication2;
    using KrCom::VtableSlot;
    return {
        {"IAcadApplication",
         A::typeInfoData(),
         7,
         {
             {"get_Visible", VtableSlot(&A::get_Visible), 1},
             {"put_Visible", VtableSlot(&A::put_Visible), 1},
             {"get_Name", VtableSlot(&A::get_Name), 2},
             {"get_Caption", VtableSlot(&A::get_Caption), 3},
             {"get_Application", VtableSlot(&A::get_Application), 4},
             {"get_ActiveDocument", VtableSlot(&A::get_ActiveDocument), 5},
             {"put_ActiveDocument", VtableSlot(&A::put_ActiveDocument), 5},
             {"get_FullName", VtableSlot(&A::get_FullName), 6},
             {"get_Height", VtableSlot(&A::get_Height), 7},
             {"put_Height", VtableSlot(&A::put_Height), 7},
             {"get_WindowLeft", VtableSlot(&A::get_WindowLeft), 8},
             {"put_WindowLeft", VtableSlot(&A::put_WindowLeft), 8},
             {"get_Path", VtableSlot(&A::get_Path), 9},
             {"get_LocaleId", VtableSlot(&A::get_LocaleId), 10},
             {"get_WindowTop", VtableSlot(&A::get_WindowTop), 11},
             {"put_WindowTop", VtableSlot(&A::put_WindowTop), 11},
             {"get_Version", VtableSlot(&A::get_Version), 12},
             {"get_Width", VtableSlot(&A::get_Width), 13},
             {"put_Width", VtableSlot(&A::put_Width), 13},
             {"get_Preferences", VtableSlot(&A::get_Preferences), 14},
             {"get_StatusId", VtableSlot(&A::get_StatusId), 17},
             {"ListArx", VtableSlot(&A::ListArx), 18},
             {"LoadArx", VtableSlot(&A::LoadArx), 19},
             {"GetInterfaceObject", VtableSlot(&A::GetInterfaceObject), 20},
             {"UnloadArx", VtableSlot(&A::UnloadArx), 23},
             {"Update", VtableSlot(&A::Update), 24},
             {"Quit", VtableSlot(&A::Quit), 25},
             {"Zoom", VtableSlot(&A::Zoom), 26},
             {"get_VBE", VtableSlot(&A::get_VBE), 27},
             {"get_MenuGroups", VtableSlot(&A::get_MenuGroups), 28},
             {"get_MenuBar", VtableSlot(&A::get_MenuBar), 29},
             {"LoadDVB", VtableSlot(&A::LoadDVB), 30},
             {"UnloadDVB", VtableSlot(&A::UnloadDVB), 31},
             {"get_Documents", VtableSlot(&A::get_Documents), 32},
             {"Eval", VtableSlot(&A::Eval), 33},
             {"get_WindowState", VtableSlot(&A::get_WindowState), 34},
             {"put_WindowState", VtableSlot(&A::put_WindowState), 34},
             {"RunMacro", VtableSlot(&A::RunMacro), 35},
             {"ZoomExtents", VtableSlot(&A::ZoomExtents), 36},
             {"ZoomAll", VtableSlot(&A::ZoomAll), 37},
             {"ZoomCenter", VtableSlot(&A::ZoomCenter), 38},
             {"ZoomScaled", VtableSlot(&A::ZoomScaled), 39},
             {"ZoomWindow", VtableSlot(&A::ZoomWindow), 40},
             {"ZoomPickWindow", VtableSlot(&A::ZoomPickWindow), 41},
             {"GetAcadState", VtableSlot(&A::GetAcadState), 42},
             {"ZoomPrevious", VtableSlot(&A::ZoomPrevious), 43},
             {"get_HWND", VtableSlot(&A::get_HWND), 44},
         }},
        {"IAcadApplication2",
         A2::typeInfoData(),
         54,
         {
             {"ListDrx", VtableSlot(&A2::ListDrx), 45},
             {"SetShadeMode", VtableSlot(&A2::SetShadeMode), 46},
         }},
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

TEST_CASE("the automation interfaces' tables give their members in the specified vtable order with the specified "
          "dispatch ids")
{
    for (const InterfaceRows& itf : specifiedInterfaces()) {
        CAPTURE(itf.name);
        CHECK(QString::fromLatin1(itf.info.name) == QLatin1String(itf.name));
        REQUIRE(itf.info.memberCount == itf.rows.size());
        for (std::size_t i = 0; i < itf.rows.size(); ++i) {
            const MemberRow& row = itf.rows[i];
            const KrComMemberInfo& member = itf.info.members[i];
            CAPTURE(row.member);
            CHECK(member.slotName().toStdString() == row.member);
            CHECK(row.slot == itf.firstSlot + int(i));
            if (row.dispid != kAnyDispid)
                CHECK(member.dispid == row.dispid);
        }
    }
}
