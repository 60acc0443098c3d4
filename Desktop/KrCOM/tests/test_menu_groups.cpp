// The menu groups, popup menus and toolbars of automation over the UI
// manager's customization model (made here, with one main and one partial
// group and two workspaces), and in the running program the menus it shows
// and the toolbars of its main window.
#include "KrAcadMenuBar.h"
#include "KrAcadMenuGroups.h"
#include "KrComAtl.h"
#include "KrComVariant.h"
#include "KrDocumentManager.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrHostAppServices.h"
#include "KrProfileStubs.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include "KrUIManagerModule.h"
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <doctest/doctest.h>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace acad_menu_tests {

// Stands in for the application's services while a fixture case runs: once SetKrSystemServices has
// installed it, code that asks the global services for the UI manager, the documents or the
// profiles gets these objects. The documents stub holds no document until a case gives it one,
// which the caption checks make use of.
class MnServices : public CKrSystemServicesStub
{
public:
    // Borrowed, not owned: MnWorld keeps the manager in a unique_ptr and fills this pointer in
    // before it installs the services.
    CKrUI* ui = nullptr;
    CKrDocumentManagerStub documents;
    CKrProfileManagerStub profiles;
    CKrUI* GetUI() override { return ui; }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrProfileManager& GetProfileManager() override { return profiles; }
};

// Puts the services back however the case ends, its set-up included.
struct MnServicesScope
{
    // Read when the scope is constructed, so the scope has to exist before anything calls
    // SetKrSystemServices; otherwise it would save the replacement and put that back.
    CKrSystemServices* previous = GetKrSystemServices();
    ~MnServicesScope() { SetKrSystemServices(previous); }
};

const char* const kMnRunnerOnly = "it replaces the running program's services and customization";

// A UI manager with the main group "MAIN" (menus "&File" with the entries
// A, B and C, and "A&&B"; the context menu "Ctx"; toolbars "Draw" with the
// buttons A and B) and the partial group "PART1" (menu "Extra"), two
// workspaces whose menu bars show "&File" and "Extra", the first current.
struct MnWorld
{
    // First member on purpose. It records the old services before the constructor body swaps them,
    // and when a REQUIRE in that body throws, ~MnWorld does not run but the members already built
    // are still destroyed, this one last.
    MnServicesScope scope;
    QTemporaryDir folder;
    MnServices services;
    // Declared after services and so destroyed before them: while the manager goes down, the
    // installed services object still exists.
    std::unique_ptr<CKrUI> ui = CreateKrUI();
    CKrUIGroup* mainGroup = nullptr;
    CKrUIGroup* partial = nullptr;
    CKrUIWorkspace* first = nullptr;
    CKrUIWorkspace* second = nullptr;
    CKrUIMenuItem* file = nullptr;
    CKrUIToolbarItem* draw = nullptr;
    // The root of the automation side under test. The cases reach groups, menus and toolbars
    // through it, and some release it themselves to see what the model loses.
    CComPtr<CComObject<CKrAcadMenuGroups>> groups;

    MnWorld()
    {
        // Set before the services are installed, so that GetUI does not answer null from the
        // moment the object becomes global.
        services.ui = ui.get();
        SetKrSystemServices(&services);
        // The paths only place the groups in the temporary folder; the fixture writes neither of
        // the two files.
        mainGroup = ui->CreateGroup(CKrString("MAIN"), CKrString(folder.filePath("main.xml")));
        mainGroup->SetMainGroup(true);
        REQUIRE(ui->AddGroup(mainGroup));
        partial = ui->CreateGroup(CKrString("PART1"), CKrString(folder.filePath("part1.xml")));
        REQUIRE(ui->AddGroup(partial));
        first = ui->CreateWorkspace(CKrString("First"), CKrString());
        second = ui->CreateWorkspace(CKrString("Second"), CKrString());
        REQUIRE(ui->AddWorkspace(first));
        REQUIRE(ui->AddWorkspace(second));
        // The current workspace is the one whose menu bar the insert and remove calls change.
        // Second is there to show that the other one keeps its menus.
        ui->SetCurrentWorkspace(first);

        // The order fixes the positions the cases use in MAIN's collection of popup menus: "&File"
        // is 0, "A&&B" is 1, and the context menu "Ctx" follows at 2, which makes a count of 3.
        file = menu(mainGroup->GetMenus(), "MN_FILE", "&File");
        for (const char* name : {"A", "B", "C"})
            entry(file, name);
        menu(mainGroup->GetMenus(), "MN_AB", "A&&B");
        menu(mainGroup->GetContextMenus(), "MN_CTX", "Ctx");
        CKrUIMenuItem* extra = menu(partial->GetMenus(), "MN_EXTRA", "Extra");
        // The same two item objects go into both bars, besides the group that holds them. A group
        // that is unloaded therefore has to leave the bar of each workspace, not just that of the
        // current one.
        for (CKrUIWorkspace* workspace : {first, second}) {
            REQUIRE(workspace->GetMenus()->Add(file));
            REQUIRE(workspace->GetMenus()->Add(extra));
        }
        // Draw joins the group before its buttons are made. Its contents start as A at 0 and B at
        // 1, and the toolbar cases count from there.
        draw = ui->CreateToolbarItem(0, CKrString("TB_DRAW"));
        draw->SetName(CKrString("Draw"));
        REQUIRE(mainGroup->GetToolbars()->Add(draw));
        for (const char* name : {"A", "B"}) {
            CKrUIToolbarItem* button = ui->CreateToolbarItem(0, CKrString(QString("TB_") + name));
            button->SetDefinition(definition(QString("ID_") + name));
            button->SetName(CKrString(name));
            REQUIRE(draw->GetItems()->Add(button));
        }
        REQUIRE(KrComNewObject(groups) == S_OK);
    }
    ~MnWorld()
    {
        // Has to come before the model is cleared: letting the collections go takes their runtime
        // menus and toolbars out of the model, which must still be there for that. If a case has
        // already released the pointer, this does nothing.
        groups.Release();
        // The entries that automation added go with the groups that hold
        // them; the fixture's own runtime definitions are its to drop.
        ui->ClearInterface();
        // Comes after ClearInterface, when the entries and buttons that were given these
        // definitions have been cleared.
        for (CKrUIItemDefinition* definition : definitions)
            ui->DeleteItemDefinition(definition);
    }
    // Makes a runtime definition and records it, so that the destructor can drop it. A definition
    // made past this helper would not be in the list.
    CKrUIItemDefinition* definition(const QString& id)
    {
        definitions.push_back(ui->CreateRuntimeItemDefinition(CKrString(id)));
        return definitions.back();
    }
    // Written below the constructor but initialised before its body runs, so the entries built
    // there can already record their definitions.
    std::vector<CKrUIItemDefinition*> definitions; // the fixture's own
    // Takes the target collection, so one helper fills a group's menus and its context menus
    // alike. The item gets its name before it is added, and a refused Add ends the case.
    CKrUIMenuItem* menu(CKrUIMenuItemCollection* into, const char* uid, const char* name)
    {
        CKrUIMenuItem* made = ui->CreateMenuItem(0, CKrString(), CKrString(), CKrString(uid));
        made->SetName(CKrString(name));
        REQUIRE(into->Add(made));
        return made;
    }
    // Derives both identifiers from the name: "A" becomes the entry MN_A with the definition ID_A.
    // The definition is recorded for the destructor; the entry itself is left to the menu that
    // holds it.
    void entry(CKrUIMenuItem* into, const char* name)
    {
        CKrUIMenuItem* made = ui->CreateMenuItem(0, CKrString(), CKrString(), CKrString(QString("MN_") + name));
        made->SetName(CKrString(name));
        made->SetDefinition(definition(QString("ID_") + name));
        REQUIRE(into->GetItems()->Add(made));
    }
    // Looks the group up through Item on each call and keeps no copy, so two calls can be compared
    // for identity. A name that is not found ends the case, so expected failures have to call Item
    // directly.
    CComPtr<IAcadMenuGroup> group(const char* name)
    {
        CComPtr<IAcadMenuGroup> found;
        REQUIRE(groups->Item(CComVariant(name), &found) == S_OK);
        return found;
    }
    CComPtr<IAcadPopupMenus> menus(const char* groupName = "MAIN")
    {
        CComPtr<IAcadPopupMenus> found;
        REQUIRE(group(groupName)->get_Menus(&found) == S_OK);
        return found;
    }
    // The lookup uses the name with its ampersand, as the fixture set it, not the text without
    // mnemonic.
    CComPtr<IAcadPopupMenu> fileMenu()
    {
        CComPtr<IAcadPopupMenu> found;
        REQUIRE(menus()->Item(CComVariant("&File"), &found) == S_OK);
        return found;
    }
    CComPtr<IAcadToolbar> drawToolbar()
    {
        CComPtr<IAcadToolbars> toolbars;
        REQUIRE(group("MAIN")->get_Toolbars(&toolbars) == S_OK);
        CComPtr<IAcadToolbar> found;
        REQUIRE(toolbars->Item(CComVariant("Draw"), &found) == S_OK);
        return found;
    }
};

// The names of the children, a separator as "-".
QStringList mnNames(CKrUIMenuItem* menu)
{
    QStringList names;
    for (unsigned i = 0; i < menu->GetItems()->GetCount(); ++i) {
        CKrUIMenuItem* child = menu->GetItems()->GetAt(i);
        // A separator is recognised by IsSeparator, not by an empty name, so an entry that lost
        // its name would show up as an empty string and not pass for a separator.
        names << (child->IsSeparator() ? QStringLiteral("-") : QString(child->GetName()));
    }
    return names;
}

// Works as the menu overload does, so a toolbar holding new, A, a separator, B and last reads
// "new", "A", "-", "B", "last".
QStringList mnNames(CKrUIToolbarItem* toolbar)
{
    QStringList names;
    for (unsigned i = 0; i < toolbar->GetItems()->GetCount(); ++i) {
        CKrUIToolbarItem* child = toolbar->GetItems()->GetAt(i);
        names << (child->IsSeparator() ? QStringLiteral("-") : QString(child->GetName()));
    }
    return names;
}

// Takes the collection itself, as a workspace's menu bar or a group's menus, and lists plain names
// with no mark for separators.
QStringList mnNames(CKrUIMenuItemCollection* menus)
{
    QStringList names;
    for (unsigned i = 0; i < menus->GetCount(); ++i)
        names << QString(menus->GetAt(i)->GetName());
    return names;
}

// Reads a text property through a pointer to its getter and ends the case if the getter fails, so
// calls expected to fail cannot go through here. Callers pass the raw pointer (.p) because Itf
// cannot be deduced from a CComPtr.
template <class Itf>
QString mnText(Itf* object, HRESULT (Itf::*member)(BSTR*))
{
    CComBSTR text;
    REQUIRE((object->*member)(&text) == S_OK);
    return KrQStringFromBstr(text);
}

// COM identity: asking one object for IUnknown gives the same pointer whichever interface the
// question comes through, so comparing two results tells whether two references mean one object.
// The returned CComPtr holds a reference during the comparison. Null gives null, so two null
// pointers compare equal.
CComPtr<IUnknown> mnIdentity(IUnknown* object)
{
    CComPtr<IUnknown> unknown;
    if (object)
        object->QueryInterface(IUnknown::iid(), reinterpret_cast<void**>(&unknown));
    return unknown;
}

// What an enumerator yields, as the names of the menu groups.
QStringList mnEnumeratedGroups(IUnknown* enumerator)
{
    CComPtr<IEnumVARIANT> items;
    REQUIRE(enumerator->QueryInterface(IEnumVARIANT::iid(), reinterpret_cast<void**>(&items)) == S_OK);
    QStringList names;
    CComVariant item;
    ULONG fetched = 0;
    // Fetches one element at a time; past the last one Next no longer returns S_OK, which ends the
    // loop.
    while (items->Next(1, &item, &fetched) == S_OK && fetched == 1) {
        CComPtr<IAcadMenuGroup> group;
        REQUIRE(item.pdispVal->QueryInterface(IAcadMenuGroup::iid(), reinterpret_cast<void**>(&group)) == S_OK);
        names << mnText(group.p, &IAcadMenuGroup::get_Name);
        // Next overwrites the variant without releasing what it held, so the reference has to be
        // dropped before the next round.
        item.Clear();
    }
    // Sorted, so that the expected lists do not depend on the order in which the enumerator yields
    // the groups.
    names.sort();
    return names;
}

} // namespace acad_menu_tests

using namespace acad_menu_tests;

// The part before the subcases runs again for each of them, each time in a new MnWorld, so
// unloading PART1 in one does not show in the other.
TEST_CASE_FIXTURE(MnWorld, "menu groups are found by name in any case and by position; unloading a partial group "
                           "drops it at once, the main group stays" *
                               KrRunnerOnly(kMnRunnerOnly))
{
    LONG count = 0;
    REQUIRE(groups->get_Count(&count) == S_OK);
    CHECK(count == 2);

    // One lookup and its outcome. A null name means that no group may come back.
    struct Lookup
    {
        CComVariant index;
        HRESULT result;
        const char* name;
    };
    // With two groups the valid positions are 0 and 1. Position 2 fails with E_FAIL like an
    // unknown name, while -1 gives DISP_E_OVERFLOW, so a negative position is reported differently
    // from one past the end.
    const std::vector<Lookup> lookups = {
        {CComVariant("main"), S_OK, "MAIN"},       {CComVariant("Part1"), S_OK, "PART1"},
        {CComVariant(0), S_OK, "MAIN"},            {CComVariant(1), S_OK, "PART1"},
        {CComVariant(2), E_FAIL, nullptr},         {CComVariant(-1), DISP_E_OVERFLOW, nullptr},
        {CComVariant("nothing"), E_FAIL, nullptr},
    };
    for (const Lookup& lookup : lookups) {
        // Pointer subtraction gives the row number, so a failed check tells which lookup it was.
        CAPTURE(&lookup - lookups.data());
        CComPtr<IAcadMenuGroup> found;
        CHECK(groups->Item(lookup.index, &found) == lookup.result);
        // The out pointer has to be set exactly when a name is expected; a lookup that fails must
        // leave it null.
        CHECK((found != nullptr) == (lookup.name != nullptr));
        if (found)
            CHECK(mnText(found.p, &IAcadMenuGroup::get_Name) == lookup.name);
    }
    CHECK(groups->Item(CComVariant(0), nullptr) == E_INVALIDARG);

    CComPtr<IAcadMenuGroup> part = group("PART1");
    // A different spelling of the name leads to the same wrapper object, not to a second one for
    // the group. The reference in part is also what the unload subcase goes on using after the
    // group has gone.
    CHECK(mnIdentity(part) == mnIdentity(group("part1")));
    LONG type = -1;
    REQUIRE(part->get_Type(&type) == S_OK);
    // A partial group reports type 1, the main group type 0.
    CHECK(type == 1);
    REQUIRE(group("MAIN")->get_Type(&type) == S_OK);
    CHECK(type == 0);
    CHECK(part->Save(0) == E_NOTIMPL);
    CHECK(part->SaveAs(CComBSTR(u"x.xml"), 0) == E_NOTIMPL);

    CComPtr<IUnknown> before;
    REQUIRE(groups->get__NewEnum(&before) == S_OK);
    CHECK(mnEnumeratedGroups(before) == QStringList({"MAIN", "PART1"}));

    SUBCASE("a partial group")
    {
        // part still holds its wrapper here, so the object outlives the group it stood for. The
        // calls below on it, a second Unload among them, must answer E_FAIL.
        REQUIRE(part->Unload() == S_OK);
        REQUIRE(groups->get_Count(&count) == S_OK);
        CHECK(count == 1);
        CComPtr<IUnknown> after;
        // A new enumerator is taken, since the question is what the collection yields after the
        // unload; the one in before was made with both groups present.
        REQUIRE(groups->get__NewEnum(&after) == S_OK);
        CHECK(mnEnumeratedGroups(after) == QStringList({"MAIN"}));
        // Its menu left every menu bar; its old wrapper knows it is gone.
        CHECK(mnNames(first->GetMenus()) == QStringList({"&File"}));
        CComBSTR name;
        CHECK(part->get_Name(&name) == E_FAIL);
        CHECK(part->Unload() == E_FAIL);
        CComPtr<IAcadPopupMenus> menus;
        CHECK(part->get_Menus(&menus) == E_FAIL);
    }
    SUBCASE("the main group")
    {
        // The refusal must leave everything as it was: the count stays 2 and the manager still
        // names the same main group.
        CHECK(group("MAIN")->Unload() == E_FAIL);
        REQUIRE(groups->get_Count(&count) == S_OK);
        CHECK(count == 2);
        CHECK(ui->GetMainGroup() == mainGroup);
    }
}

TEST_CASE_FIXTURE(MnWorld, "loading a menu file: a missing one fails with no group; a partial file's menus join "
                           "every workspace's menu bar and its on-by-default toolbars every workspace" *
                               KrRunnerOnly(kMnRunnerOnly))
{
    CComPtr<IAcadMenuGroup> loaded;
    // The out pointer is checked as well as the result: a failed load must not hand back a group.
    CHECK(groups->Load(CComBSTR(folder.filePath("missing.xml")), CComVariant(), &loaded) == E_FAIL);
    CHECK(loaded == nullptr);
    CHECK(groups->Load(CComBSTR(u"x"), CComVariant(), nullptr) == E_INVALIDARG);

    const QString path = folder.filePath("krextra.xml");
    {
        // The braces around this end the QFile's life, which closes and flushes it before Load
        // opens the path.
        QFile out(path);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write("<?xml version='1.0' encoding='UTF-8'?><ui><group name='KREXTRA' id='GKREXTRA'>"
                  "<menus><menu UID='KX_M1' name='Tools2'/><menu UID='KX_M2' name='Tools3'/></menus>"
                  "<toolbars><toolbar UID='KX_T1' name='Shown' on_by_default='true'/>"
                  "<toolbar UID='KX_T2' name='Hidden' on_by_default='false'/></toolbars>"
                  "</group></ui>");
    }
    REQUIRE(groups->Load(CComBSTR(path), CComVariant(), &loaded) == S_OK);
    REQUIRE(loaded);
    CHECK(mnText(loaded.p, &IAcadMenuGroup::get_Name) == "KREXTRA");
    LONG type = -1;
    REQUIRE(loaded->get_Type(&type) == S_OK);
    CHECK(type == 1);
    for (CKrUIWorkspace* workspace : {first, second}) {
        // The loaded menus are appended in the order of the file, after the menus already there,
        // and in Second as well, which is not the current workspace.
        CHECK(mnNames(workspace->GetMenus()) == QStringList({"&File", "Extra", "Tools2", "Tools3"}));
        // The fixture puts no toolbar into a workspace, so the single one comes from the loaded
        // file. "Hidden", with on_by_default false, belongs to the group but must not appear here.
        REQUIRE(workspace->GetToolbars()->GetCount() == 1);
        CHECK(QString(workspace->GetToolbars()->GetAt(0)->GetName()) == "Shown");
    }
    LONG count = 0;
    REQUIRE(groups->get_Count(&count) == S_OK);
    CHECK(count == 3);
    // What Load returned is the very object that a later lookup finds, so the new group gets one
    // wrapper and not two.
    CHECK(mnIdentity(loaded) == mnIdentity(group("krextra")));
}

TEST_CASE_FIXTURE(MnWorld, "entries, sub-menus and separators go in at their position of a popup menu" *
                               KrRunnerOnly(kMnRunnerOnly))
{
    struct Row
    {
        int position;
        const char* expected;
    };
    // Position 0 goes in front and 2 between B and C. Position 9 lies past the three entries and
    // appends, so the new entry ends up at index 3; the checks below therefore use 3 in place of
    // 9.
    const std::vector<Row> rows = {{0, "new,A,B,C"}, {2, "A,B,new,C"}, {9, "A,B,C,new"}};
    CComPtr<IAcadPopupMenu> menu = fileMenu();
    // Each of the three positions is tried with each of the three kinds of entry, nine rounds on
    // the same menu, so each round has to undo its own change.
    for (const Row& row : rows)
        for (const char* member : {"AddMenuItem", "AddSubMenu", "AddSeparator"}) {
            CAPTURE(row.position);
            CAPTURE(member);
            const std::string kind(member);
            CComPtr<IAcadPopupMenuItem> item;
            if (kind == "AddMenuItem") {
                // The macro goes in with a trailing space, "_LINE ", and is expected back below as
                // "_LINE".
                REQUIRE(menu->AddMenuItem(CComVariant(row.position), CComBSTR(u"new"), CComBSTR(u"_LINE "), &item) ==
                        S_OK);
                CComPtr<IAcadPopupMenuItem> reread;
                REQUIRE(menu->Item(CComVariant(row.position > 3 ? 3 : row.position), &reread) == S_OK);
                CHECK(mnText(reread.p, &IAcadPopupMenuItem::get_Macro) == "_LINE");
                LONG index = -1;
                // The index is asked of the wrapper that AddMenuItem returned, so it tells the
                // real place, not the position that was requested.
                REQUIRE(item->get_Index(&index) == S_OK);
                CHECK(index == (row.position > 3 ? 3 : row.position));
            } else if (kind == "AddSubMenu") {
                // AddSubMenu returns the new menu, not the entry that opens it. The entry is
                // fetched by position, because Delete below is called on an entry.
                CComPtr<IDispatch> sub;
                REQUIRE(menu->AddSubMenu(CComVariant(row.position), CComBSTR(u"new"), &sub) == S_OK);
                REQUIRE(menu->Item(CComVariant(row.position > 3 ? 3 : row.position), &item) == S_OK);
            } else {
                REQUIRE(menu->AddSeparator(CComVariant(row.position), &item) == S_OK);
            }
            QString expected = QString(row.expected);
            // The rows name the new entry "new", but mnNames lists a separator as "-".
            if (kind == "AddSeparator")
                expected.replace("new", "-");
            CHECK(mnNames(file).join(',') == expected);
            // Back to A, B, C.
            REQUIRE(item->Delete() == S_OK);
            // A REQUIRE, not a CHECK: the next round's expected order holds only if the menu is
            // back to its three entries.
            REQUIRE(mnNames(file).join(',') == "A,B,C");
        }
}

TEST_CASE_FIXTURE(MnWorld, "a popup menu's entries: types, sub-menus, and calls that fail make nothing" *
                               KrRunnerOnly(kMnRunnerOnly))
{
    CComPtr<IAcadPopupMenu> menu = fileMenu();
    CComPtr<IAcadPopupMenuItem> separator, command;
    // Position 9 is past the end, so the separator lands at index 3 and the sub-menu added next at
    // index 4, where its entry is read below.
    REQUIRE(menu->AddSeparator(CComVariant(9), &separator) == S_OK);
    REQUIRE(menu->Item(CComVariant(0), &command) == S_OK);
    CComPtr<IDispatch> subDispatch;
    REQUIRE(menu->AddSubMenu(CComVariant(9), CComBSTR(u"More"), &subDispatch) == S_OK);
    CComPtr<IAcadPopupMenu> sub;
    REQUIRE(subDispatch->QueryInterface(IAcadPopupMenu::iid(), reinterpret_cast<void**>(&sub)) == S_OK);
    CComPtr<IAcadPopupMenuItem> subEntry;
    REQUIRE(menu->Item(CComVariant(4), &subEntry) == S_OK);

    LONG type = -1;
    REQUIRE(separator->get_Type(&type) == S_OK);
    CHECK(type == 1);
    // A separator has no text of its own, yet asking for its label succeeds and gives an empty
    // one.
    CHECK(mnText(separator.p, &IAcadPopupMenuItem::get_Label).isEmpty());
    CComPtr<IDispatch> parent;
    REQUIRE(separator->get_Parent(&parent) == S_OK);
    CHECK(mnIdentity(parent) == mnIdentity(menu));
    REQUIRE(command->get_Type(&type) == S_OK);
    CHECK(type == 0);

    // No sub-menu for a command, a separator, or a sub-menu still empty.
    for (IAcadPopupMenuItem* item : {command.p, separator.p, subEntry.p}) {
        CComPtr<IDispatch> none;
        CHECK(item->get_SubMenu(&none) == E_FAIL);
        CHECK(none == nullptr);
    }
    CComPtr<IAcadPopupMenuItem> inner;
    // With something inside, the same entry that refused get_SubMenu above now reports type 2 and
    // hands out its sub-menu. The types seen here are 0 for a command, 1 for a separator and 2 for
    // a sub-menu.
    REQUIRE(sub->AddMenuItem(CComVariant(0), CComBSTR(u"Inner"), CComBSTR(u"_CIRCLE"), &inner) == S_OK);
    REQUIRE(subEntry->get_Type(&type) == S_OK);
    CHECK(type == 2);
    CComPtr<IDispatch> viaEntry, again;
    REQUIRE(subEntry->get_SubMenu(&viaEntry) == S_OK);
    REQUIRE(subEntry->get_SubMenu(&again) == S_OK);
    // Two requests give one object, so a script can hold either reference and mean the same
    // sub-menu.
    CHECK(mnIdentity(viaEntry) == mnIdentity(again));

    // Taken before the failing calls, when File holds five entries: A, B, C, the separator and
    // More. The same count is expected after them, so a refused call must not leave an entry
    // behind.
    const LONG children = LONG(file->GetItems()->GetCount());
    CHECK(menu->AddMenuItem(CComVariant(0), CComBSTR(u"x"), CComBSTR(u"_X"), nullptr) == E_INVALIDARG);
    CComPtr<IAcadPopupMenuItem> none;
    // A text as position is a type mismatch in a popup menu. AddToolbarButton takes the same "x"
    // and appends.
    CHECK(menu->AddMenuItem(CComVariant("x"), CComBSTR(u"x"), CComBSTR(u"_X"), &none) == DISP_E_TYPEMISMATCH);
    // A position past the last entry names nothing: refused, with the reason.
    CComPtr<IAcadPopupMenuItem> past;
    CHECK(menu->Item(CComVariant(99), &past) == E_FAIL);
    CHECK_FALSE(past);
    CHECK(KrComPeekErrorDescription().startsWith(QStringLiteral("No entry at position 99")));
    CHECK(menu->AddSeparator(CComVariant("x"), &none) == DISP_E_TYPEMISMATCH);
    CHECK(LONG(file->GetItems()->GetCount()) == children);

    LONG level = 0;
    CHECK(command->get_EndSubMenuLevel(&level) == E_NOTIMPL);
    CHECK(command->put_EndSubMenuLevel(1) == E_NOTIMPL);

    // An entry the model deleted: its wrapper answers E_FAIL.
    ui->DeleteMenuItem(file->GetItems()->GetAt(0));
    CComBSTR label;
    // The wrapper in command is still referenced although its item is gone. It has to notice that,
    // in a getter and in a setter alike.
    CHECK(command->get_Label(&label) == E_FAIL);
    CHECK(command->put_Check(VARIANT_TRUE) == E_FAIL);
}

TEST_CASE_FIXTURE(MnWorld, "check and enable markers in labels, captions, names without mnemonic, context menus" *
                               KrRunnerOnly(kMnRunnerOnly))
{
    CComPtr<IAcadPopupMenu> menu = fileMenu();
    CComPtr<IAcadPopupMenuItem> line;
    REQUIRE(menu->AddMenuItem(CComVariant(0), CComBSTR(u"Line"), CComBSTR(u"_LINE"), &line) == S_OK);
    CComBSTR caption;
    // The stub has no document yet, and without one the caption cannot be had. The next step
    // supplies a document, after which the same getter succeeds.
    CHECK(line->get_Caption(&caption) == E_FAIL);
    services.documents.document = std::make_shared<CKrDocumentStub>();

    REQUIRE(line->put_Check(VARIANT_TRUE) == S_OK);
    // The check is kept as the marker "!." in front of the label, so the label shows it while the
    // caption leaves it out.
    CHECK(mnText(line.p, &IAcadPopupMenuItem::get_Label) == "!.Line");
    VARIANT_BOOL flag = VARIANT_FALSE;
    REQUIRE(line->get_Check(&flag) == S_OK);
    CHECK(flag == VARIANT_TRUE);
    CHECK(mnText(line.p, &IAcadPopupMenuItem::get_Caption) == "Line");

    REQUIRE(line->put_Enable(VARIANT_FALSE) == S_OK);
    // Disabling puts "~" in front of what is there, so "!.Line" becomes "~!.Line". The caption
    // drops just the leading marker and gives "!.Line".
    CHECK(mnText(line.p, &IAcadPopupMenuItem::get_Label) == "~!.Line");
    CHECK(mnText(line.p, &IAcadPopupMenuItem::get_Caption) == "!.Line");
    REQUIRE(line->get_Check(&flag) == S_OK);
    // With "~" in front the label no longer starts with "!.", and the entry answers as not checked
    // although that marker is still in the text.
    CHECK(flag == VARIANT_FALSE);
    REQUIRE(line->get_Enable(&flag) == S_OK);
    CHECK(flag == VARIANT_FALSE);
    // 1 is not VARIANT_TRUE: it disables.
    REQUIRE(line->put_Enable(1) == S_OK);
    // The label is unchanged from the first disabling: a second one does not put another "~" in
    // front.
    CHECK(mnText(line.p, &IAcadPopupMenuItem::get_Label) == "~!.Line");
    services.documents.document.reset();

    CHECK(mnText(menu.p, &IAcadPopupMenu::get_NameNoMnemonic) == "File");
    CComPtr<IAcadPopupMenu> ab;
    REQUIRE(menus()->Item(CComVariant(1), &ab) == S_OK);
    // A doubled ampersand stands for a literal one and keeps a single "&", where the lone
    // ampersand of "&File" disappears altogether.
    CHECK(mnText(ab.p, &IAcadPopupMenu::get_NameNoMnemonic) == "A&B");

    // Past the menus come the context menus.
    CComPtr<IAcadPopupMenu> context;
    REQUIRE(menus()->Item(CComVariant(2), &context) == S_OK);
    CHECK(mnText(context.p, &IAcadPopupMenu::get_Name) == "Ctx");
    VARIANT_BOOL shortcut = VARIANT_FALSE;
    REQUIRE(context->get_ShortcutMenu(&shortcut) == S_OK);
    CHECK(shortcut == VARIANT_TRUE);
    REQUIRE(menu->get_ShortcutMenu(&shortcut) == S_OK);
    CHECK(shortcut == VARIANT_FALSE);
    LONG count = 0;
    REQUIRE(menus()->get_Count(&count) == S_OK);
    CHECK(count == 3);
    CComPtr<IAcadPopupMenu> beyond;
    // The count of 3 covers both menus and the context menu, so position 3 is the first one that
    // names nothing.
    CHECK(menus()->Item(CComVariant(3), &beyond) == E_FAIL);
}

TEST_CASE_FIXTURE(MnWorld, "menus on the current workspace's menu bar, and the menu bar's own items" *
                               KrRunnerOnly(kMnRunnerOnly))
{
    CComPtr<IAcadPopupMenu> tools;
    // Add makes the menu in the group alone; it is on no menu bar until it is inserted, as the
    // next check shows.
    REQUIRE(menus()->Add(CComBSTR(u"Tools2"), &tools) == S_OK);
    VARIANT_BOOL on = VARIANT_TRUE;
    REQUIRE(tools->get_OnMenuBar(&on) == S_OK);
    CHECK(on == VARIANT_FALSE);
    REQUIRE(menus()->InsertMenuInMenuBar(CComBSTR(u"Tools2"), CComVariant(0)) == S_OK);
    CHECK(mnNames(first->GetMenus()) == QStringList({"Tools2", "&File", "Extra"}));
    REQUIRE(tools->get_OnMenuBar(&on) == S_OK);
    CHECK(on == VARIANT_TRUE);
    // The menu is on the bar already. Inserting it again, at another position, succeeds but
    // neither moves it nor shows it twice.
    REQUIRE(menus()->InsertMenuInMenuBar(CComBSTR(u"Tools2"), CComVariant(2)) == S_OK);
    CHECK(mnNames(first->GetMenus()) == QStringList({"Tools2", "&File", "Extra"}));
    // Only the current workspace changes; Second keeps the menus the fixture gave it.
    CHECK(mnNames(second->GetMenus()) == QStringList({"&File", "Extra"}));

    CComPtr<CComObject<CKrAcadMenuBar>> bar;
    // The menu bar object is created on its own, not taken from a group, and counts what the
    // current workspace shows: Tools2, "&File" and Extra.
    REQUIRE(KrComNewObject(bar) == S_OK);
    LONG count = 0;
    REQUIRE(bar->get_Count(&count) == S_OK);
    CHECK(count == 3);
    CHECK(bar->get_Count(nullptr) == E_INVALIDARG);
    CComPtr<IAcadPopupMenu> firstMenu, again, none;
    REQUIRE(bar->Item(CComVariant(0), &firstMenu) == S_OK);
    REQUIRE(bar->Item(CComVariant(0), &again) == S_OK);
    CHECK(mnIdentity(firstMenu) == mnIdentity(again));
    CHECK(mnText(firstMenu.p, &IAcadPopupMenu::get_Name) == "Tools2");
    CHECK(bar->Item(CComVariant(3), &none) == E_FAIL);
    CHECK(bar->Item(CComVariant("x"), &none) == DISP_E_TYPEMISMATCH);
    CHECK(bar->Item(CComVariant(0), nullptr) == E_INVALIDARG);

    REQUIRE(menus()->RemoveMenuFromMenuBar(CComVariant("Tools2")) == S_OK);
    CHECK(mnNames(first->GetMenus()) == QStringList({"&File", "Extra"}));
    // The same insertion, asked of the menu itself this time: position 1 puts it between "&File"
    // and Extra.
    REQUIRE(tools->InsertInMenuBar(CComVariant(1)) == S_OK);
    CHECK(mnNames(first->GetMenus()) == QStringList({"&File", "Tools2", "Extra"}));
    REQUIRE(tools->RemoveFromMenuBar() == S_OK);
    CHECK(mnNames(first->GetMenus()) == QStringList({"&File", "Extra"}));
}

TEST_CASE_FIXTURE(MnWorld, "toolbar buttons and separators at their position, images, types; releasing the "
                           "collection takes its runtime toolbars out of the model" *
                               KrRunnerOnly(kMnRunnerOnly))
{
    CComPtr<IAcadToolbar> toolbar = drawToolbar();
    CComPtr<IAcadToolbarItem> button, appended, separator, plain;
    REQUIRE(toolbar->AddToolbarButton(CComVariant(0), CComBSTR(u"new"), CComBSTR(u"Help"), CComBSTR(u"_LINE"),
                                      CComVariant(), &button) == S_OK);
    CHECK(mnNames(draw) == QStringList({"new", "A", "B"}));
    // A position that is no number appends the button and succeeds, unlike in a popup menu, where
    // "x" is refused.
    REQUIRE(toolbar->AddToolbarButton(CComVariant("x"), CComBSTR(u"last"), CComBSTR(u""), CComBSTR(u"_ARC"),
                                      CComVariant(), &appended) == S_OK);
    CHECK(mnNames(draw) == QStringList({"new", "A", "B", "last"}));
    // Position 2 counts the button already put in front: new is 0 and A is 1, so the separator
    // comes between A and B.
    REQUIRE(toolbar->AddSeparator(CComVariant(2), &separator) == S_OK);
    CHECK(mnNames(draw) == QStringList({"new", "A", "-", "B", "last"}));
    CHECK(toolbar->AddToolbarButton(CComVariant(0), CComBSTR(u"no"), CComBSTR(u""), CComBSTR(u""), CComVariant(),
                                    nullptr) == E_INVALIDARG);
    // The call with a null out pointer must not have added a button: new, A, the separator, B and
    // last make five.
    CHECK(draw->GetItems()->GetCount() == 5);

    REQUIRE(button->SetBitmaps(CComBSTR(u"s.png"), CComBSTR(u"l.png")) == S_OK);
    CComBSTR small, large;
    REQUIRE(button->GetBitmaps(&small, &large) == S_OK);
    CHECK(KrQStringFromBstr(small) == "s.png");
    CHECK(KrQStringFromBstr(large) == "l.png");
    // Both out pointers are needed; one that is null makes the whole call fail.
    CHECK(button->GetBitmaps(&small, nullptr) == E_INVALIDARG);
    CHECK(mnText(button.p, &IAcadToolbarItem::get_HelpString) == "Help");

    REQUIRE(toolbar->Item(CComVariant(1), &plain) == S_OK);
    LONG type = -1;
    REQUIRE(plain->get_Type(&type) == S_OK);
    CHECK(type == 0);
    REQUIRE(separator->get_Type(&type) == S_OK);
    CHECK(type == 1);
    CComPtr<IDispatch> flyout;
    REQUIRE(plain->get_Flyout(&flyout) == S_OK);
    // For a button that opens no toolbar of its own, get_Flyout succeeds and returns the toolbar
    // that holds the button.
    CHECK(mnIdentity(flyout) == mnIdentity(toolbar));

    CComPtr<IAcadToolbars> toolbars;
    REQUIRE(group("MAIN")->get_Toolbars(&toolbars) == S_OK);
    VARIANT_BOOL flag = VARIANT_FALSE;
    LONG number = 0;
    CComBSTR text;
    CHECK(toolbars->get_LargeButtons(&flag) == E_NOTIMPL);
    CHECK(toolbars->put_LargeButtons(VARIANT_TRUE) == E_NOTIMPL);
    CHECK(toolbar->get_LargeButtons(&flag) == E_NOTIMPL);
    CHECK(toolbar->get_FloatingRows(&number) == E_NOTIMPL);
    CHECK(toolbar->put_FloatingRows(2) == E_NOTIMPL);
    CHECK(toolbar->get_HelpString(&text) == E_NOTIMPL);
    CHECK(toolbar->put_HelpString(CComBSTR(u"x")) == E_NOTIMPL);
    CHECK(plain->AttachToolbarToFlyout(CComBSTR(u"MAIN"), CComBSTR(u"Draw")) == E_NOTIMPL);

    // Without a main window a toolbar has no live side.
    CComPtr<IAcadToolbar> made;
    REQUIRE(toolbars->Add(CComBSTR(u"Made"), &made) == S_OK);
    CHECK(made->get_DockStatus(&number) == E_FAIL);
    CHECK(made->get_left(&number) == E_FAIL);
    CHECK(made->get_Width(&number) == E_FAIL);
    CHECK(made->Dock(0) == E_FAIL);

    // Runtime toolbars of the partial group leave it with its collection.
    CComPtr<IAcadToolbars> partialToolbars;
    REQUIRE(group("PART1")->get_Toolbars(&partialToolbars) == S_OK);
    CComPtr<IAcadToolbar> runtime;
    REQUIRE(partialToolbars->Add(CComBSTR(u"Runtime"), &runtime) == S_OK);
    REQUIRE(partial->GetToolbars()->GetCount() == 1);
    // MAIN holds Draw from the fixture and Made from above, PART1 just Runtime. After the releases
    // the runtime ones must be gone, leaving 1 and 0.
    REQUIRE(mainGroup->GetToolbars()->GetCount() == 2);
    // The references to the runtime toolbars and their collections go before the groups, so that
    // none of them keeps a runtime toolbar in the model when the counts are read.
    runtime.Release();
    partialToolbars.Release();
    made.Release();
    toolbars.Release();
    toolbar.Release();
    groups.Release();
    CHECK(partial->GetToolbars()->GetCount() == 0);
    CHECK(mainGroup->GetToolbars()->GetCount() == 1);
}

// What the model deletes, as it tells its reactors.
struct MnDeletions : CKrUIReactor
{
    // Addresses only, typed as const void* since menu items and toolbar items share the set. They
    // can be compared after the objects are gone but must not be used to reach them.
    std::set<const void*> items;
    std::set<const void*> definitions;
    void OnMenuItemAboutToBeDeleted(CKrUIMenuItem* item) override { items.insert(item); }
    void OnToolbarAboutToBeDeleted(CKrUIToolbarItem* toolbar) override { items.insert(toolbar); }
    void OnItemDefinitionAboutToBeDeleted(CKrUIItemDefinition* definition) override
    {
        definitions.insert(definition);
    }
};

TEST_CASE_FIXTURE(MnWorld, "entries and buttons that automation added go with their definitions: once Delete took "
                           "them out and no wrapper stands for them, and with the menu or toolbar that holds them" *
                               KrRunnerOnly(kMnRunnerOnly))
{
    MnDeletions deleted;
    // The reactor is a local of the case, so it has to be taken off the manager before the case
    // ends: ~MnWorld clears the model after that and would notify an object that no longer exists.
    ui->AddUIReactor(&deleted);
    // An entry of the File menu, and a button of the Draw toolbar, taken
    // out by Delete: their wrappers still stand for them, and they go when
    // the wrappers do.
    CComPtr<IAcadPopupMenuItem> entry;
    REQUIRE(fileMenu()->AddMenuItem(CComVariant(0), CComBSTR(u"Line"), CComBSTR(u"_LINE"), &entry) == S_OK);
    // The raw pointers are fetched while the entry is still in the menu; after Delete no position
    // leads to it. They serve for comparison with what the reactor records.
    CKrUIMenuItem* entryItem = file->GetItems()->GetAt(0);
    CKrUIItemDefinition* entryDefinition = entryItem->GetDefinition();
    REQUIRE(entryDefinition);
    CComPtr<IAcadToolbarItem> button;
    REQUIRE(drawToolbar()->AddToolbarButton(CComVariant(0), CComBSTR(u"Arc"), CComBSTR(u""), CComBSTR(u"_ARC"),
                                            CComVariant(), &button) == S_OK);
    CKrUIToolbarItem* buttonItem = draw->GetItems()->GetAt(0);
    CKrUIItemDefinition* buttonDefinition = buttonItem->GetDefinition();
    REQUIRE(buttonDefinition);
    CHECK(entry->Delete() == S_OK);
    CHECK(button->Delete() == S_OK);
    CHECK(mnNames(file) == QStringList({"A", "B", "C"}));
    CHECK(mnNames(draw) == QStringList({"A", "B"}));
    // Delete took both out of their lists but deleted nothing yet. The wrappers still answer for
    // label, macro and name, unlike a wrapper whose item the model itself deleted.
    CHECK(deleted.items.empty());
    CHECK(deleted.definitions.empty());
    CHECK(mnText(entry.p, &IAcadPopupMenuItem::get_Label) == "Line");
    CHECK(mnText(entry.p, &IAcadPopupMenuItem::get_Macro) == "_LINE");
    CHECK(mnText(button.p, &IAcadToolbarItem::get_Name) == "Arc");
    entry.Release();
    button.Release();
    // Compared as whole sets: exactly these two items and their two definitions may go, nothing
    // else along with them.
    CHECK(deleted.items == std::set<const void*>{entryItem, buttonItem});
    CHECK(deleted.definitions == std::set<const void*>{entryDefinition, buttonDefinition});
    // The fixture's own entry is no entry of automation: Delete takes it
    // out and leaves it to its maker.
    CComPtr<IAcadPopupMenuItem> own;
    REQUIRE(fileMenu()->Item(CComVariant(0), &own) == S_OK);
    CKrUIMenuItem* ownItem = file->GetItems()->GetAt(0);
    CHECK(own->Delete() == S_OK);
    CHECK(deleted.items.count(ownItem) == 0);
    // Out of the menu and not deleted by automation, the entry is dropped here by its maker. Its
    // definition stays on the fixture's list for the destructor.
    ui->DeleteMenuItem(ownItem);

    // A runtime menu with an entry, a separator and a sub-menu holding an
    // entry; a runtime toolbar with a button: they go with the collections
    // that made them, and take what was added to them along.
    deleted.items.clear();
    // Both sets start empty for the second half. New objects may get the addresses of deleted
    // ones, and an old record would then pass for a new deletion.
    deleted.definitions.clear();
    // this-> is needed: the local variable of the same name already hides the fixture's method
    // inside its own initialiser.
    CComPtr<IAcadPopupMenus> menus = this->menus("PART1");
    CComPtr<IAcadPopupMenu> made;
    REQUIRE(menus->Add(CComBSTR(u"Made"), &made) == S_OK);
    CComPtr<IAcadPopupMenuItem> inMade, separator, inner;
    REQUIRE(made->AddMenuItem(CComVariant(0), CComBSTR(u"Circle"), CComBSTR(u"_CIRCLE"), &inMade) == S_OK);
    REQUIRE(made->AddSeparator(CComVariant(1), &separator) == S_OK);
    CComPtr<IDispatch> subDispatch;
    REQUIRE(made->AddSubMenu(CComVariant(2), CComBSTR(u"More"), &subDispatch) == S_OK);
    // CComQIPtr asks the returned IDispatch for the popup menu interface and is null if that
    // fails, which the next line rules out.
    CComQIPtr<IAcadPopupMenu> sub(subDispatch);
    REQUIRE(sub);
    REQUIRE(sub->AddMenuItem(CComVariant(0), CComBSTR(u"Inner"), CComBSTR(u"_POINT"), &inner) == S_OK);
    CComPtr<IAcadToolbars> toolbars;
    REQUIRE(group("PART1")->get_Toolbars(&toolbars) == S_OK);
    CComPtr<IAcadToolbar> runtime;
    REQUIRE(toolbars->Add(CComBSTR(u"Runtime"), &runtime) == S_OK);
    CComPtr<IAcadToolbarItem> runtimeButton;
    REQUIRE(runtime->AddToolbarButton(CComVariant(0), CComBSTR(u"Line"), CComBSTR(u""), CComBSTR(u"_LINE"),
                                      CComVariant(), &runtimeButton) == S_OK);
    CKrUIMenuItem* madeMenu = partial->GetMenus()->FindByName(CKrString("Made"));
    REQUIRE(madeMenu);
    REQUIRE(madeMenu->GetItems()->GetCount() == 3);
    CKrUIMenuItem* subItem = madeMenu->GetItems()->GetAt(2);
    // Four entries: Circle, the separator, More and, one level down, Inner. They are collected
    // before the release, since afterwards their addresses can only be compared.
    const std::set<const void*> entries{madeMenu->GetItems()->GetAt(0), madeMenu->GetItems()->GetAt(1), subItem,
                                        subItem->GetItems()->GetAt(0)};
    // Just the two commands, Circle and Inner, are asked for a definition; the separator and the
    // sub-menu are left out.
    const std::set<const void*> definitions{madeMenu->GetItems()->GetAt(0)->GetDefinition(),
                                            subItem->GetItems()->GetAt(0)->GetDefinition()};
    CKrUIToolbarItem* runtimeToolbar = partial->GetToolbars()->GetAt(0);
    CKrUIToolbarItem* runtimeButtonItem = runtimeToolbar->GetItems()->GetAt(0);
    CKrUIItemDefinition* runtimeButtonDefinition = runtimeButtonItem->GetDefinition();
    // Every reference of the case goes.
    inMade.Release();
    separator.Release();
    inner.Release();
    sub.Release();
    subDispatch.Release();
    made.Release();
    menus.Release();
    runtimeButton.Release();
    runtime.Release();
    toolbars.Release();
    // Goes last, after the wrappers of the entries, the menu, the toolbar and the collections.
    // With it the runtime menu and toolbar leave the model, together with what was added to them.
    groups.Release();
    for (const void* item : entries)
        CHECK(deleted.items.count(item) == 1);
    for (const void* definition : definitions)
        CHECK(deleted.definitions.count(definition) == 1);
    CHECK(deleted.items.count(madeMenu) == 1);
    CHECK(deleted.items.count(runtimeToolbar) == 1);
    CHECK(deleted.items.count(runtimeButtonItem) == 1);
    CHECK(deleted.definitions.count(runtimeButtonDefinition) == 1);
    ui->RemoveUIReactor(&deleted);
}

TEST_CASE_FIXTURE(MnWorld, "the entries and buttons that automation added to menus and toolbars of files, and one "
                           "that Delete took out, go with the groups when no wrapper is left" *
                               KrRunnerOnly(kMnRunnerOnly))
{
    MnDeletions deleted;
    ui->AddUIReactor(&deleted);
    CComPtr<IAcadPopupMenu> menu = fileMenu();
    CComPtr<IAcadPopupMenuItem> line, separator, inner, kept;
    // Position 9 appends each time, so File ends as A, B, C, Line, separator, More, Kept, and the
    // new entries are those from index 3 on.
    REQUIRE(menu->AddMenuItem(CComVariant(9), CComBSTR(u"Line"), CComBSTR(u"_LINE"), &line) == S_OK);
    REQUIRE(menu->AddSeparator(CComVariant(9), &separator) == S_OK);
    CComPtr<IDispatch> subDispatch;
    REQUIRE(menu->AddSubMenu(CComVariant(9), CComBSTR(u"More"), &subDispatch) == S_OK);
    CComQIPtr<IAcadPopupMenu> sub(subDispatch);
    REQUIRE(sub);
    REQUIRE(sub->AddMenuItem(CComVariant(0), CComBSTR(u"Inner"), CComBSTR(u"_POINT"), &inner) == S_OK);
    REQUIRE(menu->AddMenuItem(CComVariant(9), CComBSTR(u"Kept"), CComBSTR(u"_ARC"), &kept) == S_OK);
    CComPtr<IAcadToolbar> toolbar = drawToolbar();
    CComPtr<IAcadToolbarItem> button, toolbarSeparator;
    // The button goes in front and the separator to the end: Circle, A, B, separator. That is why
    // positions 0 and 3 are read below.
    REQUIRE(toolbar->AddToolbarButton(CComVariant(0), CComBSTR(u"Circle"), CComBSTR(u""), CComBSTR(u"_CIRCLE"),
                                      CComVariant(), &button) == S_OK);
    REQUIRE(toolbar->AddSeparator(CComVariant(9), &toolbarSeparator) == S_OK);
    // What automation made: the four entries after A, B and C, the entry of
    // the sub-menu, the first and the last button; each command its
    // definition.
    std::vector<CKrUIMenuItem*> menuEntries;
    for (unsigned i = 3; i < file->GetItems()->GetCount(); ++i)
        menuEntries.push_back(file->GetItems()->GetAt(i));
    REQUIRE(menuEntries.size() == 4);
    // Index 2 among the collected entries is More, whose single entry Inner is added to the list
    // as well.
    REQUIRE(menuEntries[2]->GetItems()->GetCount() == 1);
    menuEntries.push_back(menuEntries[2]->GetItems()->GetAt(0));
    const std::vector<CKrUIToolbarItem*> buttons{draw->GetItems()->GetAt(0), draw->GetItems()->GetAt(3)};
    std::set<const void*> entries(buttons.begin(), buttons.end()), definitions;
    for (CKrUIMenuItem* item : menuEntries) {
        entries.insert(item);
        if (item->GetDefinition())
            definitions.insert(item->GetDefinition());
    }
    definitions.insert(buttons[0]->GetDefinition());
    // Five menu entries (Line, the separator, More, Kept, Inner) and two toolbar items make 7.
    // Definitions belong to the commands Line, Kept, Inner and Circle, so 4.
    REQUIRE(entries.size() == 7);
    REQUIRE(definitions.size() == 4);
    // One is taken out, and its wrapper kept until the end.
    REQUIRE(kept->Delete() == S_OK);
    menu.Release();
    line.Release();
    separator.Release();
    inner.Release();
    sub.Release();
    subDispatch.Release();
    toolbar.Release();
    button.Release();
    toolbarSeparator.Release();
    groups.Release();
    // The menu and toolbar holding these entries belong to the groups, not to automation, so
    // releasing the wrappers deletes none of what was added.
    CHECK(deleted.items.empty());
    // The customization goes: every one of them, and each definition, once.
    ui->ClearInterface();
    for (const void* item : entries)
        CHECK(deleted.items.count(item) == 1);
    for (const void* definition : definitions)
        CHECK(deleted.definitions.count(definition) == 1);
    CComBSTR label;
    // The wrapper outlived the item that was cleared away and has to answer with a failure, as for
    // any deleted entry.
    CHECK(kept->get_Label(&label) == E_FAIL);
    ui->RemoveUIReactor(&deleted);
}

// --- in the running program ------------------------------------------------------

namespace acad_menu_tests {

const char* const kMnProgramOnly = "it changes the running program's menu bar and main-window toolbars";

// The titles of the menu bar the main window shows.
QStringList mnShownMenus()
{
    // Prefers the classic menu bar that the UI manager names and falls back to the main window's
    // menu widget when there is none. With neither of them the list is empty.
    CKrUI* ui = KrAcadUI();
    auto* bar = ui ? qobject_cast<QMenuBar*>(ui->GetClassicMenuBar()) : nullptr;
    CKrSystemServices* services = GetKrSystemServices();
    if (auto* window = services ? qobject_cast<QMainWindow*>(services->GetMainWidget()) : nullptr; !bar && window)
        bar = qobject_cast<QMenuBar*>(window->menuWidget());
    QStringList titles;
    if (bar)
        for (QAction* action : bar->actions())
            titles << action->text();
    return titles;
}

// Works on the running program's own services and customization and installs nothing. It has no
// clean-up beyond letting its references go, so a case has to undo what it changes.
struct MnProgram
{
    CComPtr<CComObject<CKrAcadMenuGroups>> groups;
    CComPtr<IAcadMenuGroup> main;
    MnProgram()
    {
        CKrUI* ui = KrAcadUI();
        REQUIRE(ui);
        REQUIRE(ui->GetMainGroup());
        REQUIRE(KrComNewObject(groups) == S_OK);
        // The main group is looked up by the name it reports itself, so the cases do not depend on
        // which customization is loaded.
        REQUIRE(groups->Item(CComVariant(QString(ui->GetMainGroup()->GetName())), &main) == S_OK);
    }
};

} // namespace acad_menu_tests

TEST_CASE("fresh program: a menu added to the program's main group shows first on its menu bar and leaves it again" *
          KrProgramOnly(kMnProgramOnly))
{
    MnProgram program;
    REQUIRE(KrAcadMenuBarMenus());
    // The menu bar shows the current workspace's menus while a drawing is
    // open.
    CKrDocumentManager& documents = GetKrSystemServices()->GetDocumentManager();
    // A drawing is made just when none is active. Otherwise made stays null, and the end of the
    // case leaves the user's drawing open.
    CKrDocument* made = documents.GetActiveDocument() ? nullptr : documents.NewDocument(CKrString());
    REQUIRE(documents.GetActiveDocument());
    // The classic menu bar shown.
    CKrHostAppServices* host = GetKrSystemServices()->GetHostAppServices();
    REQUIRE(host);
    // Kept so that the setting can be put back at the end of the case.
    const OdInt16 menuBarBefore = host->getMENUBAR();
    host->setMENUBAR(1);
    CComPtr<IAcadPopupMenus> menus;
    REQUIRE(program.main->get_Menus(&menus) == S_OK);
    CComPtr<IAcadPopupMenu> tools;
    REQUIRE(menus->Add(CComBSTR(u"Tools2"), &tools) == S_OK);
    // Read after Add but before the insertion: the new menu exists in the group and must not be on
    // the bar yet. The same list is expected again after the removal.
    const QStringList before = mnShownMenus();
    CHECK_FALSE(before.contains("Tools2"));

    REQUIRE(menus->InsertMenuInMenuBar(CComBSTR(u"Tools2"), CComVariant(0)) == S_OK);
    QStringList shown = mnShownMenus();
    // The expected bar is the old one with Tools2 in front. Both lists are joined into plain
    // strings for the comparison.
    CHECK(shown.join('|').toStdString() == (QStringList({"Tools2"}) + before).join('|').toStdString());
    VARIANT_BOOL on = VARIANT_FALSE;
    REQUIRE(tools->get_OnMenuBar(&on) == S_OK);
    CHECK(on == VARIANT_TRUE);
    REQUIRE(menus->InsertMenuInMenuBar(CComBSTR(u"Tools2"), CComVariant(3)) == S_OK);
    // As with the made-up model, inserting a menu that is shown already succeeds and leaves the
    // bar as it was.
    CHECK(mnShownMenus() == shown);

    CComPtr<CComObject<CKrAcadMenuBar>> bar;
    REQUIRE(KrComNewObject(bar) == S_OK);
    CComPtr<IAcadPopupMenu> first, again;
    REQUIRE(bar->Item(CComVariant(0), &first) == S_OK);
    REQUIRE(bar->Item(CComVariant(0), &again) == S_OK);
    CHECK(mnIdentity(first) == mnIdentity(again));
    CHECK(bar->get_Count(nullptr) == E_INVALIDARG);

    REQUIRE(menus->RemoveMenuFromMenuBar(CComVariant("Tools2")) == S_OK);
    CHECK(mnShownMenus() == before);
    host->setMENUBAR(menuBarBefore);
    if (made)
        documents.CloseDocument(made);
}

TEST_CASE("fresh program: a toolbar added to the program's main group docks, floats, moves and hides in the main window" *
          KrProgramOnly(kMnProgramOnly))
{
    MnProgram program;
    REQUIRE(krToolBars());
    CComPtr<IAcadToolbars> toolbars;
    REQUIRE(program.main->get_Toolbars(&toolbars) == S_OK);
    CComPtr<IAcadToolbar> toolbar;
    REQUIRE(toolbars->Add(CComBSTR(u"KrCaseToolbar"), &toolbar) == S_OK);
    CComPtr<IAcadToolbarItem> button;
    REQUIRE(toolbar->AddToolbarButton(CComVariant(0), CComBSTR(u"Line"), CComBSTR(u""), CComBSTR(u"_LINE"),
                                      CComVariant(), &button) == S_OK);
    LONG status = -1, left = -1, width = -1;
    // Until it is shown for the first time the toolbar exists in the customization alone, so there
    // is no window to ask for a dock side, place or width.
    CHECK(toolbar->get_DockStatus(&status) == E_FAIL);
    CHECK(toolbar->get_left(&left) == E_FAIL);
    CHECK(toolbar->get_Width(&width) == E_FAIL);

    REQUIRE(toolbar->put_Visible(VARIANT_TRUE) == S_OK);
    VARIANT_BOOL visible = VARIANT_FALSE;
    REQUIRE(toolbar->get_Visible(&visible) == S_OK);
    CHECK(visible == VARIANT_TRUE);

    // The numbers 0 to 3 are the four sides of the main window, and the status read back is the
    // number that was passed in.
    for (LONG side : {0, 1, 2, 3}) {
        CAPTURE(side);
        REQUIRE(toolbar->Dock(side) == S_OK);
        REQUIRE(toolbar->get_DockStatus(&status) == S_OK);
        CHECK(status == side);
    }
    // 4 is no side: it makes the toolbar float. Dock takes no place, and the toolbar comes up at
    // 200, 200.
    REQUIRE(toolbar->Dock(4) == S_OK);
    REQUIRE(toolbar->get_DockStatus(&status) == S_OK);
    CHECK(status == 4);
    LONG top = -1;
    REQUIRE(toolbar->get_left(&left) == S_OK);
    REQUIRE(toolbar->get_top(&top) == S_OK);
    CHECK(left == 200);
    CHECK(top == 200);

    // Docked again first, because Float takes the place it is given only when the toolbar is not
    // floating already.
    REQUIRE(toolbar->Dock(0) == S_OK);
    // The first number is the top and the second the left, so 10, 20 reads back as left 20 and top
    // 10.
    REQUIRE(toolbar->Float(10, 20, 1) == S_OK);
    REQUIRE(toolbar->get_DockStatus(&status) == S_OK);
    CHECK(status == 4);
    REQUIRE(toolbar->get_left(&left) == S_OK);
    REQUIRE(toolbar->get_top(&top) == S_OK);
    CHECK(left == 20);
    CHECK(top == 10);
    // On a toolbar that floats already the call succeeds but does not move it: left and top stay
    // 20 and 10, not 60 and 50.
    REQUIRE(toolbar->Float(50, 60, 1) == S_OK);
    REQUIRE(toolbar->get_left(&left) == S_OK);
    REQUIRE(toolbar->get_top(&top) == S_OK);
    CHECK(left == 20);
    CHECK(top == 10);
    REQUIRE(toolbar->get_Width(&width) == S_OK);
    CHECK(width > 0);

    // 1 is not VARIANT_TRUE, yet the toolbar stays visible; put_Enable on a menu entry takes the
    // same value as false.
    REQUIRE(toolbar->put_Visible(1) == S_OK);
    REQUIRE(toolbar->get_Visible(&visible) == S_OK);
    CHECK(visible == VARIANT_TRUE);
    REQUIRE(toolbar->put_Visible(VARIANT_FALSE) == S_OK);
    REQUIRE(toolbar->get_Visible(&visible) == S_OK);
    CHECK(visible == VARIANT_FALSE);
}
