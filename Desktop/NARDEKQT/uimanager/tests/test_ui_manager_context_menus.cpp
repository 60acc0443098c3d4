// The context menus' contributions (hooks, object and command extensions),
// the object names that choose the edit menu's object menu, the
// viewport-state marks, the double click's special objects and the
// viewport toolbar's items.
#include "KrUIMouseTestWorld.h"
#include "KrARXEngine.h"
#include "KrAssocPatternUtils.h"
#include "KrConstraints.h"
#include "KrCustBlockUtils.h"
#include "KrDimBoundingBoxes.h"
#include "KrDoubleClickEdit.h"
#include "KrLogger.h"
#include "KrToolBars.h"
#include "KrUIActions.h"
#include "OdDbHatch.h"
#include "OdDbMLeader.h"
#include "OdDbSymbolTables.h"
#include "OdRxProtocolExtension.h"
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMainWindow>
#include <QToolBar>
#include <functional>

namespace {
// A contributor that hands out a fresh item (of the label, with children
// of the names) and counts its requests and ends.
class UICtxExtension : public CKrUIHook
{
public:
    UICtxExtension(CKrUIImpl& ui, const char* label, QStringList children)
        : m_ui(ui), m_label(label), m_children(std::move(children))
    {
    }
    // The item's UID is "EXT_" plus the label, so the label "LineTools" gives "EXT_LineTools",
    // which the log check looks for later. Every call builds a new item through the interface
    // object and keeps no pointer to it, so the caller can take it apart or delete it without
    // touching this contributor.
    CKrUIMenuItem* Contribute(const CKrString& menuName, const OdArray<OdDbObjectId>& ids) override
    {
        ++asked;
        names << QString(menuName);
        // Only the latest request's count is kept, while asked and names accumulate over all
        // requests.
        idCount = int(ids.length());
        CKrUIMenuItem* item = m_ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString(QStringLiteral("EXT_") + m_label));
        item->SetName(CKrString(m_label));
        for (const QString& child : m_children) {
            CKrUIMenuItem* entry = m_ui.CreateMenuItem(0, CKrString(), CKrString(), CKrString());
            entry->SetName(CKrString(child));
            // Children go straight into the new item's own list. With an empty label they are what
            // the menu takes over; with a label they stay below the item as a submenu.
            item->GetItems()->Add(entry);
        }
        return item;
    }
    void Finish() override { ++finished; }
    // idCount starts at -1 so that a contributor that was never asked can be told from one that
    // was asked with an empty selection.
    int asked = 0, finished = 0, idCount = -1;
    QStringList names;

private:
    CKrUIImpl& m_ui;
    QString m_label;
    QStringList m_children;
};

// An add-in engine that claims one extension, compared by address. It reports itself as not
// active, so a case that uses it depends on the claim alone.
class UICtxEngine : public CKrARXEngine
{
public:
    bool IsActive() const override { return false; }
    bool ClaimsContextMenuExtension(const CKrUIContextMenuExtension* extension) const override
    {
        return extension == claimed;
    }
    const CKrUIContextMenuExtension* claimed = nullptr;
};

// Constraint utilities that know the constrained dimensions by id.
class UICtxConstraints : public CKrConstraintUtils
{
public:
    OdUInt64 Call1(OdUInt64, OdUInt64, OdUInt64, bool) override { return 0; }
    OdUInt64 Call2(OdUInt64) override { return 0; }
    OdUInt64 Call3(OdUInt64, OdUInt64) override { return 0; }
    OdUInt64 Call4(OdUInt64, OdUInt64) override { return 0; }
    OdUInt64 Call5(OdUInt64) override { return 0; }
    CKrConstraintEvaluator* GetEvaluator() override { return nullptr; }
    bool IsConstrainedDimension(const OdDbObjectId& id, bool* derived) override
    {
        // The two lists are looked up independently: an id only in derivedIds is reported as
        // derived but not as constrained. A derived constrained dimension therefore has to be
        // entered in both, as d3 is below. The out parameter is optional.
        if (derived)
            *derived = std::find(derivedIds.begin(), derivedIds.end(), id) != derivedIds.end();
        return std::find(constrained.begin(), constrained.end(), id) != constrained.end();
    }
    std::vector<OdDbObjectId> constrained, derivedIds;
};

class UICtxPatterns : public CKrAssocPatternUtils
{
public:
    // Looks up by the handle's number and not by the object id, so entries must be stored under
    // quint64(OdUInt64(id.getHandle())). Using find keeps a question about an unknown object from
    // adding an entry to the map.
    PatternKind GetPatternKind(const OdDbObjectId& id) override
    {
        const auto found = kinds.find(quint64(OdUInt64(id.getHandle())));
        return found == kinds.end() ? kNoPattern : found->second;
    }
    std::map<quint64, PatternKind> kinds;
};

// Knows a single custom block, and compares the id of the block record, not that of a reference to
// it.
class UICtxCustomBlocks : public CKrCustBlockUtils
{
public:
    bool IsVetoChangeVariable(CKrDocument*, const OdString&) override { return false; }
    bool IsCustomBlock(const OdDbObjectId& block) override { return block == custom; }
    OdDbObjectId custom;
};

// Registers the services of a case and takes them out again.
struct UICtxServices
{
    UICtxConstraints constraints;
    UICtxPatterns patterns;
    UICtxCustomBlocks customBlocks;
    // Read by the member initialiser, which runs before the constructor's body. Moving this after
    // the Set call below would save this object's own service and leave a dangling pointer
    // registered at the end.
    CKrCustBlockUtils* previousBlocks = CKrCustBlockUtils::Get();
    // The registered pointers lead to this object's own members, so the services hold only while
    // it lives. Declare it after the world in a case, so that it is taken out before the world
    // goes.
    UICtxServices()
    {
        SetConstraintUtils(&constraints);
        CKrAssocPatternUtils::Set(&patterns);
        CKrCustBlockUtils::Set(&customBlocks);
        CKrUtils::SetDynBlockSupportEnabled(true);
    }
    // The body runs before the members are destroyed, so nothing registered outlives its object.
    // The custom-block service goes back to what was there before; the constraint and pattern
    // services are set to none and dynamic block support to off, whatever they were earlier.
    ~UICtxServices()
    {
        SetConstraintUtils(nullptr);
        CKrAssocPatternUtils::Set(nullptr);
        CKrCustBlockUtils::Set(previousBlocks);
        CKrUtils::SetDynBlockSupportEnabled(false);
    }
};

// Builds one linked chain, the application's name under code 1001 first and then the items in the
// order given, and attaches it to the object. An empty list leaves the name alone as the data.
void uiCtxXDataItems(const OdDbObjectId& id, const char* application, const std::vector<OdResBufPtr>& items)
{
    OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
    OdResBufPtr head = OdResBuf::newRb(1001, OdString(application));
    OdResBufPtr last = head;
    for (const OdResBufPtr& item : items) {
        // Each item is hooked to the one before it, which overwrites that one's next link. The
        // same item must therefore not appear twice in a list.
        last->setNext(item);
        last = item;
    }
    object->setXData(head.get());
}

// Shorthand for data made of strings only: {"a", "b"} becomes 1001 application, 1000 "a", 1000
// "b". Data with integers, handles or braces has to go through uiCtxXDataItems.
void uiCtxXData(const OdDbObjectId& id, const char* application, std::initializer_list<const char*> texts)
{
    std::vector<OdResBufPtr> items;
    for (const char* text : texts)
        items.push_back(OdResBuf::newRb(1000, OdString(text)));
    uiCtxXDataItems(id, application, items);
}

// A block of the name (with the record flags) and a reference to it, with
// an attribute when asked.
OdDbObjectId uiCtxInsert(UIMouseWorld& world, const char* name, OdInt16 flags, bool attribute,
                         OdDbObjectId* blockId = nullptr)
{
    OdSmartPtr<OdDbBlockTableRecord> block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    block->setName(OdString(name));
    block->setFlags(flags);
    // The table is opened for writing because the new record is added to it on the next line.
    OdSmartPtr<OdDbSymbolTable> table = OdDbSymbolTable::cast(world.db->getBlockTableId().openObject(OdDb::kForWrite).get());
    const OdDbObjectId made = table->add(block.get());
    if (blockId)
        *blockId = made;
    OdSmartPtr<OdDbBlockReference> insert = OdRxObjectImpl<OdDbBlockReference>::createObject();
    // The reference is tied to its block by name and not by id, which is why the record goes into
    // the table first. Names must differ between calls on one world, or two records would compete
    // for the same reference.
    insert->setBlockName(OdString(name));
    const OdDbObjectId id = world.append(insert.get());
    if (attribute)
        insert->appendAttribute(OdRxObjectImpl<OdDbAttribute>::createObject().get());
    // The result is the reference's id. The block record's id comes back only through blockId, and
    // the two must not be mixed up: some marks are read from the block and others from the
    // reference.
    return id;
}

using UICtxMenuPtr = std::unique_ptr<CKrUIMenuItem, std::function<void(CKrUIMenuItem*)>>;
// Hands the menu back to the interface that created it when the pointer goes. The deleter holds
// the world by reference, so the pointer has to be declared after the world. A null menu is fine,
// because unique_ptr does not call its deleter for null.
UICtxMenuPtr uiCtxMenu(UIMouseWorld& world, CKrUIMenuItem* item)
{
    return UICtxMenuPtr(item, [&world](CKrUIMenuItem* gone) { world.ui->DeleteMenuItem(gone); });
}
} // namespace

// Each contributor is registered for one occasion: the hook for any menu that asks hooks, the
// extensions by class name or by none, the last by command name. The cases then show which
// occasion brings which entries, and the counters show who was really asked.
TEST_CASE("context menus: hooks, object and command extensions add their entries after the groups'")
{
    UIMouseWorld world;
    CKrUIGroup* a = world.group("A");
    uiMouseContextMenu(*world.ui, a, CKrUIMenuItem::kContextDefault, "", {"Repeat"});
    uiMouseContextMenu(*world.ui, a, CKrUIMenuItem::kContextSelection, "", {"Erase"});
    UICtxExtension hook(*world.ui, "HookMenu", {"H1"});
    UICtxExtension lineEntries(*world.ui, "", {"L1", "L2"});
    UICtxExtension lineSubmenu(*world.ui, "LineTools", {"T1"});
    UICtxExtension editEntries(*world.ui, "", {"E1"});
    UICtxExtension command(*world.ui, "", {"C1"});
    world.ui->AddHook(&hook);
    world.ui->AddContextMenuExtension(CKrString("line"), &lineEntries);
    world.ui->AddContextMenuExtension(CKrString("LINE"), &lineEntries); // the same pair: once
    // A second extension for the same class does not replace the first. Both contribute, in the
    // order in which they were added.
    world.ui->AddContextMenuExtension(CKrString("Line"), &lineSubmenu);
    // The empty class name registers the extension for the edit menu, which is why E1 appears in
    // the selection case and not in an object menu.
    world.ui->AddContextMenuExtension(CKrString(), &editEntries);
    // Registered as "move" and asked for as "MOVE" below: the command's name is matched without
    // regard to case.
    world.ui->SetCommandContextMenuExtension(CKrString("move"), &command);

    OdArray<OdDbObjectId> ids;
    ids.append(world.line);
    struct Case
    {
        int kind;
        const char* name;
        const char* command;
        QStringList entries;
    } cases[] = {
        {CKrUIMenuItem::kContextDefault, "", "", {"Repeat", "-", "HookMenu", "-"}},
        {CKrUIMenuItem::kContextSelection, "", "", {"Erase", "-", "E1", "-"}},
        // Entries of an unlabelled item join the menu; a labelled item is a
        // submenu.
        {CKrUIMenuItem::kContextObject, "LINE", "", {"-", "L1", "L2", "-", "-", "LineTools", "-"}},
        {CKrUIMenuItem::kContextObject, "ARC", "", {}},
        {CKrUIMenuItem::kContextCommand, "", "MOVE", {"-", "C1", "-"}},
        {CKrUIMenuItem::kContextCommand, "", "COPY", {}},
    };
    // Every contribution arrives between its own pair of separators. The LINE case has two
    // contributors and no group menu, hence "-", L1, L2, "-" followed directly by "-", LineTools,
    // "-". ARC and COPY have neither a group menu nor a contributor and end up empty.
    for (const Case& c : cases) {
        CAPTURE(c.kind);
        CAPTURE(c.name);
        UICtxMenuPtr menu = uiCtxMenu(world, world.ui->CreateContextMenu(c.kind, CKrString(c.name),
                                                                         CKrString(c.command), ids));
        CHECK(uiMouseEntries(menu.get()) == c.entries);
    }
    // Of the six cases only LINE asks this extension, and it was added under "line" and "LINE". A
    // count of 1 therefore shows that the repeated registration was dropped and that no other case
    // reached it.
    CHECK(lineEntries.asked == 1);
    CHECK(lineEntries.finished == 1);
    CHECK(lineEntries.idCount == 1);
    // Compares the two counters with each other and not with a number: however often the hook is
    // asked, each request must be ended by one Finish.
    CHECK(hook.finished == hook.asked);

    // The three log lines name the menus by UID and label (no addresses).
    const QString log = QString(GetNewLogger().logFilePath(CKrString("vc_system_logfile.log")));
    QFile file(log);
    REQUIRE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The UID and the label both come from the contributor: "EXT_" + "LineTools", then
    // "LineTools". The third text is checked only up to its opening brace.
    CHECK(text.contains(QStringLiteral("CKrUIImpl::CreateContextMenu( pUserMenu->GetName() : EXT_LineTools : LineTools )")));
    CHECK(text.contains(QStringLiteral("CKrUIImpl::CreateContextMenu( pUserMenu->GetName() )")));
    CHECK(text.contains(QStringLiteral("CKrUIImpl::CreateContextMenu( pChildren->Add( pNewItem ) : {")));

    // The add-in engine's extensions are not asked for a nameless object
    // menu; removed extensions are not asked at all.
    UICtxEngine engine;
    engine.claimed = &editEntries;
    // The engine is a local object, so the earlier one is kept and put back below, before this
    // scope ends.
    CKrARXEngine* previous = GetKrARXEngine();
    SetKrARXEngine(&engine);
    const int before = editEntries.asked;
    UICtxMenuPtr nameless = uiCtxMenu(world, world.ui->CreateContextMenu(CKrUIMenuItem::kContextObject, CKrString(),
                                                                          CKrString(), ids));
    // The extension was registered under the empty name, so a nameless object menu would reach it
    // if the engine had not claimed it.
    CHECK(editEntries.asked == before);
    UICtxMenuPtr edit = uiCtxMenu(world, world.ui->CreateContextMenu(CKrUIMenuItem::kContextSelection, CKrString(),
                                                                      CKrString(), ids));
    // The claim counts for object menus only: the same extension is still asked, exactly once
    // more, for the edit menu.
    CHECK(editEntries.asked == before + 1);
    SetKrARXEngine(previous);
    // Removal ignores case like registration does: the pairs were added as "line" and "Line", the
    // command as "move". All three must be gone for the null checks below to hold.
    world.ui->RemoveContextMenuExtension(CKrString("LINE"), &lineEntries);
    world.ui->RemoveContextMenuExtension(CKrString("LINE"), &lineSubmenu);
    world.ui->RemoveCommandContextMenuExtension(CKrString("Move"));
    world.ui->RemoveHook(&hook);
    // With no group menu and no contributor left for the LINE object, the answer is a null pointer
    // and not an empty menu. Callers have to test for it.
    CHECK(world.ui->CreateContextMenu(CKrUIMenuItem::kContextObject, CKrString("LINE"), CKrString(), ids) == nullptr);
    CHECK(world.ui->CreateContextMenu(CKrUIMenuItem::kContextCommand, CKrString(), CKrString("MOVE"), ids) == nullptr);
}

// Builds one object for each rule that can name the menu, several of them matching more than one
// rule, so that the expected names also fix which rule wins.
TEST_CASE("context menus: the selection's kind names the object menu")
{
    UIMouseWorld world;
    UICtxServices services;
    OdDbObjectId dynamicBlock, plainBlock;
    const OdDbObjectId attDynamic = uiCtxInsert(world, "DOOR", 0, true, &dynamicBlock);
    // The mark of a dynamic block is put on the block record, not on the reference. The reference
    // also has an attribute, so the name has to reflect both facts: ATTDYNBLOCK.
    uiCtxXData(dynamicBlock, "AcDbDynamicBlockGUID", {"{guid}"});
    const OdDbObjectId dynamic = uiCtxInsert(world, "WINDOW", 0, false);
    {
        OdDbObjectPtr reference = dynamic.openObject(OdDb::kForRead);
        // Reaches the block through the reference, which also shows that the lookup by name in
        // uiCtxInsert found the record.
        OdDbObjectPtr block = dynamic_cast<OdDbBlockReference*>(reference.get())->blockTableRecord().openObject(OdDb::kForRead);
        uiCtxXData(block->objectId(), "AcDbDynamicBlockGUID", {"{guid2}"});
        // This block is now both dynamic and custom. The case expects CUSTBLOCK, so the custom
        // service's answer goes before the dynamic mark.
        services.customBlocks.custom = block->objectId();
    }
    // A changed reference shows an anonymous block that names the dynamic
    // block by its handle.
    OdDbObjectId anonymousBlock;
    const OdDbObjectId changed = uiCtxInsert(world, "*U7", 0, false, &anonymousBlock);
    // The handle is written as hexadecimal text: a handle of 31 becomes "1f". Written in decimal
    // it would name another object, and the changed reference would no longer lead to DOOR.
    uiCtxXDataItems(anonymousBlock, "AcDbBlockRepBTag",
                    {OdResBuf::newRb(1070, OdInt16(1)),
                     OdResBuf::newRb(1005, OdString(QString::number(quint64(OdUInt64(dynamicBlock.getHandle())), 16)))});
    // The record flag 4 is what makes SITE an external reference; the other blocks here pass 0.
    const OdDbObjectId xref = uiCtxInsert(world, "SITE", 4, false);
    // Has an attribute and the cloud's data on the reference itself. The note and the pattern
    // below are given an attribute too, so in all three cases the special kind must win over the
    // attributes.
    const OdDbObjectId cloud = uiCtxInsert(world, "CLOUDBLOCK", 0, true);
    uiCtxXData(cloud, "PE_CLOUD", {"x"});
    const OdDbObjectId note = uiCtxInsert(world, "VNOTE", 0, true);
    uiCtxXData(note, "FILE_ATTACHMENT", {"note.txt"});
    const OdDbObjectId pattern = uiCtxInsert(world, "BOLT", 0, true, &plainBlock);
    services.patterns.kinds[quint64(OdUInt64(pattern.getHandle()))] = CKrAssocPatternUtils::kCircularPattern;
    const OdDbObjectId plain = uiCtxInsert(world, "NUT", 0, false);
    const OdDbObjectId d1 = world.append(OdRxObjectImpl<OdDbDimension>::createObject().get());
    const OdDbObjectId d2 = world.append(OdRxObjectImpl<OdDbDimension>::createObject().get());
    const OdDbObjectId d3 = world.append(OdRxObjectImpl<OdDbDimension>::createObject().get());
    // d3 stands in both lists, since being derived only refines the answer for a dimension that is
    // constrained in the first place.
    services.constraints.constrained = {d1, d2, d3};
    services.constraints.derivedIds = {d3};
    const OdDbObjectId unconstrained = world.append(OdRxObjectImpl<OdDbDimension>::createObject().get());
    const OdDbObjectId hatch = world.append(OdRxObjectImpl<OdDbHatch>::createObject().get());

    struct Case
    {
        const char* what;
        std::vector<OdDbObjectId> ids;
        const char* name;
    } cases[] = {
        {"block with attributes, dynamic", {attDynamic}, "ATTDYNBLOCK"},
        {"dynamic custom block", {dynamic}, "CUSTBLOCK"},
        {"changed dynamic block", {changed}, "DYNBLOCK"},
        {"external reference", {xref}, "XREF"},
        {"cloud (before its attributes)", {cloud}, "CLOUD"},
        {"note with attachment", {note}, "VNOTE"},
        {"circular pattern", {pattern}, "CIRCULARPATTERN"},
        {"plain block", {plain}, "INSERT"},
        {"two plain blocks", {plain, xref}, "INSERT"},
        {"constrained dimensions", {d1, d2}, "DIMENSIONCONSTRAINEDMULTIPLE"},
        {"one of them unconstrained", {d1, unconstrained}, "DIMENSION"},
        {"one constrained", {d1}, "DIMENSIONCONSTRAINED"},
        {"one derived", {d3}, "DIMENSIONCONSTRAINEDDERIVED"},
        {"hatch", {hatch}, "HATCH"},
        {"line", {world.line}, "LINE"},
    };
    // A selection of several objects keeps a special name only if all of them share it: d1 with d2
    // gives the multiple name, d1 with an unconstrained one falls back to DIMENSION. In the same
    // way a plain block with an external reference is just INSERT.
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        world.document->selection.ids = c.ids;
        // Set to null anew for each case, so that no class found for an earlier selection is
        // carried over.
        const OdRxClass* cls = nullptr;
        CHECK(CKrUIImpl::GetContextObjectName(world.document.get(), world.document->selection, cls).toStdString() ==
              std::string(c.name));
    }
    // Dynamic blocks switched off: the block's own name.
    CKrUtils::SetDynBlockSupportEnabled(false);
    world.document->selection.ids = {attDynamic};
    const OdRxClass* cls = nullptr;
    CHECK(CKrUIImpl::GetContextObjectName(world.document.get(), world.document->selection, cls) == "ATTBLOCKREF");
}

// First checks when a selection counts as a viewport, then builds the menu for one and checks
// which entries get the "!." mark that shows the present state.
TEST_CASE("context menus: viewports in a paper layout get the viewport menu with their state marked")
{
    UIMouseWorld world;
    OdSmartPtr<OdDbViewport> made = OdRxObjectImpl<OdDbViewport>::createObject();
    const OdDbObjectId viewport = world.append(made.get());
    made->setLocked(true);
    // This value is the one that the HIDDEN entry stands for in the expected labels; the AS entry
    // must stay unmarked.
    made->setShadePlot(2);
    OdSmartPtr<OdDbViewport> clippedMade = OdRxObjectImpl<OdDbViewport>::createObject();
    const OdDbObjectId clipped = world.append(clippedMade.get());
    // The clip flag is the difference between the two selections of a viewport with a line below:
    // with it the pair is still VIEWPORT, without it the pair is an ordinary mixed selection and
    // becomes ENTITY.
    clippedMade->setNonRectClipOn(true);
    clippedMade->setOn(false);

    CKrUIGroup* a = world.group("A");
    CKrUIMenuItem* menu = world.ui->CreateMenuItem(CKrUIMenuItem::kContextObject, CKrString("VIEWPORT"), CKrString(), CKrString());
    const char* ids[] = {"ID_-VIEWTILES_ON_P", "ID_-VIEWTILES_OFF_P", "ID_-VIEWTILES_LOCK_ON_P",
                         "ID_-VIEWTILES_LOCK_OFF_P", "ID_-VIEWTILES_SHADEPLOT_HIDDEN_P",
                         "ID_-VIEWTILES_SHADEPLOT_AS_P"};
    // The shade plot entries sit one level down, so the marking has to go into submenus to reach
    // them.
    CKrUIMenuItem* submenu = world.ui->CreateMenuItem(0, CKrString(), CKrString(), CKrString());
    submenu->SetName(CKrString("Shade plot"));
    for (const char* id : ids) {
        CKrUIMenuItem* entry = world.ui->CreateMenuItem(0, CKrString(), CKrString(), CKrString());
        // Drops the 14 characters of "ID_-VIEWTILES_", so "ID_-VIEWTILES_LOCK_ON_P" is shown as
        // "LOCK_ON_P".
        entry->SetName(CKrString(QString(id).mid(14)));
        // The entry was created with an empty UID, so its id is carried by the definition alone.
        entry->SetDefinition(world.runtimeDefinition(id));
        (QString(id).contains(QLatin1String("SHADEPLOT")) ? submenu : menu)->GetItems()->Add(entry);
    }
    // Added after the loop, so the submenu comes behind the four on, off and lock entries. The
    // expected labels depend on this order.
    menu->GetItems()->Add(submenu);
    REQUIRE(a->GetContextMenus()->Add(menu));

    const OdRxClass* cls = nullptr;
    // Model layout: the class's own name.
    world.document->selection.ids = {viewport};
    CHECK(CKrUIImpl::GetContextObjectName(world.document.get(), world.document->selection, cls) == "VIEWPORT");
    // TILEMODE 0 makes a paper layout the current one. The checks that follow need it; the one
    // above needs the model layout.
    world.db->setHeaderVar(OdString("TILEMODE"), OdResBuf::newRb(70, OdInt16(0)).get());
    // A clipped viewport counts with its clip entity.
    world.document->selection.ids = {clipped, world.line};
    CHECK(CKrUIImpl::GetContextObjectName(world.document.get(), world.document->selection, cls) == "VIEWPORT");
    // The class handed back is the viewport's although a line is selected too.
    // MarkViewportStateItems decides by this class.
    CHECK(cls == OdDbViewport::desc());
    world.document->selection.ids = {viewport, world.line};
    CHECK(CKrUIImpl::GetContextObjectName(world.document.get(), world.document->selection, cls) == "ENTITY");

    UICtxMenuPtr shown = uiCtxMenu(world, world.ui->CreateContextMenu(CKrUIMenuItem::kContextObject,
                                                                       CKrString("VIEWPORT"), CKrString()));
    CKrUIImpl::MarkViewportStateItems(shown.get(), OdDbViewport::desc(), viewport);
    QStringList labels;
    // Lists an item before its children, so the submenu's label comes before its entries. It is a
    // std::function and not a plain lambda variable because the body calls itself by name.
    std::function<void(CKrUIMenuItem*)> walk = [&](CKrUIMenuItem* item) {
        for (unsigned i = 0; i < item->GetItems()->GetCount(); ++i) {
            labels << QString(item->GetItems()->GetAt(i)->GetName());
            walk(item->GetItems()->GetAt(i));
        }
    };
    walk(shown.get());
    // One entry of each pair is marked: on, locked and hidden. Their opposites and the submenu's
    // own label stay as they were.
    CHECK(labels == QStringList({"!.ON_P", "OFF_P", "!.LOCK_ON_P", "LOCK_OFF_P", "Shade plot", "!.SHADEPLOT_HIDDEN_P",
                                 "SHADEPLOT_AS_P"}));
    // Not a viewport class: nothing is marked.
    UICtxMenuPtr other = uiCtxMenu(world, world.ui->CreateContextMenu(CKrUIMenuItem::kContextObject,
                                                                       CKrString("VIEWPORT"), CKrString()));
    // The id is still that of the viewport, so it is the class that stops the marking. That the
    // first label is plain "ON_P" also shows that the marks on the earlier menu did not get into
    // the group's own menu.
    CKrUIImpl::MarkViewportStateItems(other.get(), OdDbLine::desc(), viewport);
    CHECK(QString(other->GetItems()->GetAt(0)->GetName()) == "ON_P");
}

// The entries are recognised by their UIDs, and each selection decides whether an entry stays, is
// greyed with "~" or is left out. The separator in the results divides the edit menu's entries
// from the object menu's.
TEST_CASE("context menus: the edit menu's dimension, annotation-scaling and leader entries" * kKrRunnerOnly)
{
    UIMouseWorld world;
    UIMouseFrame frame;
    // The frame is a local object and goes before the world does, so the pointer is taken out
    // again at the end of the case.
    world.services.frame = &frame;
    world.host.setSHORTCUTMENU(2);
    CKrUIGroup* a = world.group("A");
    CKrUIMenuItem* edit = world.ui->CreateMenuItem(CKrUIMenuItem::kContextSelection, CKrString(), CKrString(), CKrString());
    for (const char* uid : {"ID_Erase", "ID_CtxMnu_UpdateExtLine"}) {
        CKrUIMenuItem* entry = world.ui->CreateMenuItem(0, CKrString(), CKrString(), CKrString(uid));
        // Cuts off "ID_" only: "ID_CtxMnu_UpdateExtLine" is listed as "CtxMnu_UpdateExtLine".
        entry->SetName(CKrString(QString(uid).mid(3)));
        REQUIRE(edit->GetItems()->Add(entry));
    }
    REQUIRE(a->GetContextMenus()->Add(edit));
    // The name is a pattern, so one menu serves the line and the dimension cases. The anchors make
    // it fit the whole name only, not longer ones such as DIMENSIONCONSTRAINED.
    CKrUIMenuItem* object = world.ui->CreateMenuItem(CKrUIMenuItem::kContextObject, CKrString("^(LINE|DIMENSION)$"),
                                                     CKrString(), CKrString());
    for (const char* uid : {"ID_CtxMn_AnnotationScaling", "ID_CtxMn_AddLeader", "ID_Lengthen"}) {
        CKrUIMenuItem* entry = world.ui->CreateMenuItem(0, CKrString(), CKrString(), CKrString(uid));
        // Takes what follows the last underscore: "ID_CtxMn_AddLeader" gives "AddLeader" and
        // "ID_Lengthen" gives "Lengthen".
        entry->SetName(CKrString(QString(uid).section(QLatin1Char('_'), -1)));
        REQUIRE(object->GetItems()->Add(entry));
    }
    REQUIRE(a->GetContextMenus()->Add(object));
    const OdDbObjectId line2 = world.append(OdRxObjectImpl<OdDbLine>::createObject().get());
    const OdDbObjectId dimension = world.append(OdRxObjectImpl<OdDbDimension>::createObject().get());
    const OdDbObjectId annotative = world.append(OdRxObjectImpl<OdDbLine>::createObject().get());
    // Braces and integers are mixed with the string here, so the items are built one by one
    // instead of with uiCtxXData.
    uiCtxXDataItems(annotative, "AcadAnnotative",
                    {OdResBuf::newRb(1000, OdString("AnnotativeData")), OdResBuf::newRb(1002, OdString("{")),
                     OdResBuf::newRb(1070, OdInt16(1)), OdResBuf::newRb(1070, OdInt16(1)),
                     OdResBuf::newRb(1002, OdString("}"))});

    const auto shownEntries = [&]() {
        // Menus of earlier cases may still be children of the frame. Qt lists children in the
        // order in which they were added, so the last one is the menu just opened. The check comes
        // first because last() must not be called on an empty list.
        QList<CKrMenuImpl*> menus = frame.findChildren<CKrMenuImpl*>();
        REQUIRE_FALSE(menus.isEmpty());
        return uiMouseEntries(menus.last()->GetItem());
    };
    struct Case
    {
        std::vector<OdDbObjectId> ids;
        QStringList entries;
    } cases[] = {
        // One line: the annotation-scaling entry stays, disabled (a line is
        // not annotative); no dimension: no extension-line entry.
        {{world.line}, {"Erase", "-", "~AnnotationScaling", "AddLeader", "Lengthen"}},
        // An annotative line: the scaling entry enabled.
        {{annotative}, {"Erase", "-", "AnnotationScaling", "AddLeader", "Lengthen"}},
        // Two lines: neither the scaling nor the leader entry.
        {{world.line, line2}, {"Erase", "-", "Lengthen"}},
        // A rotated dimension: its extension lines, disabled (no automatic
        // splitting).
        {{dimension}, {"Erase", "~CtxMnu_UpdateExtLine", "-", "~AnnotationScaling", "AddLeader", "Lengthen"}},
    };
    for (const Case& c : cases) {
        world.document->selection.ids = c.ids;
        REQUIRE(world.ui->CreateEntityContextMenu());
        CHECK(shownEntries() == c.entries);
    }
    world.services.frame = nullptr;
}

// Group A is created before B and is asked first. Most special kinds have their action in only one
// group, and the letter in front of the recorded name tells which group answered.
TEST_CASE("double click: special objects, the class's own edit and the component macro")
{
    UIMouseWorld world;
    UICtxServices services;
    // The title-block kinds count only while this is on; further down it is switched off to show
    // the difference.
    world.resources.mechanical = true;
    CKrUIGroup* a = world.group("A");
    CKrUIGroup* b = world.group("B");
    world.action(a, "CLOUD", "A_CLOUD");
    world.action(b, "CLOUD", "B_CLOUD");
    world.action(a, "TB_ENTITY", "A_TB_ENTITY");
    world.action(b, "TB_EDITFRAME", "B_TB_EDITFRAME");
    world.action(a, "ATTBLOCKREF", "A_ATTBLOCKREF");
    world.action(b, "EDITPATTERN_UI", "B_EDITPATTERN");
    world.action(b, "DIMENSIONCONSTRAINED", "B_DIMCONSTRAINED");
    world.action(b, "VNOTE", "B_VNOTE");

    const OdDbObjectId cloud = uiCtxInsert(world, "CLOUDBLOCK", 0, false);
    uiCtxXData(cloud, "PE_CLOUD", {"x"});
    const OdDbObjectId frameBlock = uiCtxInsert(world, "TITLE", 0, true);
    // The fifth string separates the two title-block objects: "TB_EDITFRAME" asks for the frame's
    // action, while "OTHER" below leads to TB_ENTITY. The strings before it are the same in both.
    // This block also has an attribute, which matters once the mechanical features are off.
    uiCtxXData(frameBlock, "TB_S_MPD", {"a", "b", "c", "d", "TB_EDITFRAME"});
    const OdDbObjectId titleEntity = uiCtxInsert(world, "TITLE2", 0, false);
    uiCtxXData(titleEntity, "TB_S_MPD", {"a", "b", "c", "d", "OTHER"});
    const OdDbObjectId pattern = uiCtxInsert(world, "BOLT", 0, true);
    // A linear pattern here and a circular one in the naming case: the double click uses the one
    // action EDITPATTERN_UI for it.
    services.patterns.kinds[quint64(OdUInt64(pattern.getHandle()))] = CKrAssocPatternUtils::kLinearPattern;
    const OdDbObjectId note = uiCtxInsert(world, "VNOTE", 0, false);
    uiCtxXData(note, "FILE_ATTACHMENT", {"note.txt"});
    const OdDbObjectId dimension = world.append(OdRxObjectImpl<OdDbDimension>::createObject().get());
    services.constraints.constrained = {dimension};
    // Multileaders with text in the plane z = 0; the click (no view: the
    // origin) lies in the first one's content only.
    world.action(b, "MULTIEADERCONTENTEDIT", "B_CONTENTEDIT");
    world.action(b, "MULTILEADER", "B_MULTILEADER");
    const auto leader = [&world](const OdGePoint3d& low, const OdGePoint3d& high) {
        OdSmartPtr<OdDbMLeader> made = OdRxObjectImpl<OdDbMLeader>::createObject();
        made->setContentType(OdDbMLeader::kMTextContent);
        made->setContentGeomExtents(OdGeExtents3d(low, high));
        return world.append(made.get());
    };
    // The origin is a corner of this box, which runs from 0 to 10 and from 0 to 5, so a click on
    // the very edge counts as inside. The second box starts at 20 and is missed.
    const OdDbObjectId clickedText = leader(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0));
    const OdDbObjectId otherText = leader(OdGePoint3d(20, 20, 0), OdGePoint3d(30, 30, 0));

    struct Case
    {
        const char* what;
        OdDbObjectId id;
        QStringList ran;
    } cases[] = {
        {"a multileader's content", clickedText, {"B_CONTENTEDIT"}},
        {"a multileader beside its content", otherText, {"B_MULTILEADER"}},
        {"a cloud runs the first group's CLOUD once", cloud, {"A_CLOUD"}},
        // A has TB_ENTITY but no TB_EDITFRAME: it yields nothing, B answers.
        {"a title-block frame", frameBlock, {"B_TB_EDITFRAME"}},
        {"a title-block entity", titleEntity, {"A_TB_ENTITY"}},
        // The pattern wins over the attributes in the group that has it;
        // A, asked first, has no pattern action and its ATTBLOCKREF is
        // replaced by none.
        {"a pattern with attributes", pattern, {"B_EDITPATTERN"}},
        {"a note with an attachment", note, {"B_VNOTE"}},
        {"a constraint dimension", dimension, {"B_DIMCONSTRAINED"}},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        // Cleared for each case, because the whole list is compared. An action that ran twice, or
        // in both groups, would make it longer and fail the check.
        world.context.executed.clear();
        world.select({c.id});
        CHECK(world.ui->RunDoubleClickAction(QPoint(), false));
        CHECK(world.context.executed == c.ran);
    }

    // Without the mechanical features the title-block data means nothing.
    world.resources.mechanical = false;
    world.context.executed.clear();
    world.select({frameBlock});
    CHECK(world.ui->RunDoubleClickAction(QPoint(), false));
    // The same reference is now an ordinary block with an attribute, so group A's ATTBLOCKREF
    // runs.
    CHECK(world.context.executed == QStringList({"A_ATTBLOCKREF"}));

    // The component macro of a block is posted with the drawing point, and
    // the selection is cleared.
    const OdDbObjectId component = uiCtxInsert(world, "PART", 0, false);
    // PART has no attribute and no special data, so the click looks for INSERT. No group had such
    // an action until this one is added to A.
    CKrUIDoubleClickAction* insertAction = world.ui->CreateDoubleClickAction(CKrString("INSERT"), CKrString());
    CKrUIItemDefinition* definition = world.runtimeDefinition("ID_EDITCOMPONENT");
    definition->SetCommand(CKrString("^c^c_EditComponent"));
    insertAction->SetDefinition(definition);
    REQUIRE(a->GetDoubleClickActions()->Add(insertAction));
    world.context.executed.clear();
    world.services.posted.clear();
    world.select({component});
    CHECK(world.ui->RunDoubleClickAction(QPoint(), false));
    // The component macro must not also run as an ordinary action: it goes to the posted list, and
    // nothing is executed directly.
    CHECK(world.context.executed.isEmpty());
    REQUIRE(world.services.posted.size() == 1);
    CHECK(world.services.posted[0].chain.contains(QStringLiteral("^c^c_EditComponent")));
    CHECK(world.services.posted[0].chain.contains(QStringLiteral("5009")));
    CHECK(world.document->selection.GetCount() == 0);

    // A class with its own double-click edit takes the click before any
    // action, and gets the entity.
    class Edit : public CKrDoubleClickEdit
    {
    public:
        // Remembers the entity's id and not its pointer, which may not be valid after the call. A
        // null entity leaves a null id, which would fail the comparison with the line.
        void startEdit(OdDbEntity* entity, const OdGePoint3d&) override { edited = entity ? entity->objectId() : OdDbObjectId(); }
        OdDbObjectId edited;
    };
    world.action(a, "LINE", "A_LINE");
    OdSmartPtr<Edit> edit = OdRxObjectImpl<Edit>::createObject();
    // The edit is attached to the class and not to one object, so it would answer for every line
    // in the program until it is removed.
    odrxAddX(OdDbLine::desc(), CKrDoubleClickEdit::desc(), edit.get());
    world.context.executed.clear();
    world.select({world.line});
    const bool handled = world.ui->RunDoubleClickAction(QPoint(), false);
    // Removed right after the click and before the checks, so the local edit object is not left
    // attached to the class whatever they find.
    odrxDelX(OdDbLine::desc(), CKrDoubleClickEdit::desc());
    CHECK(handled);
    CHECK(edit->edited == world.line);
    CHECK(world.context.executed.isEmpty());
    // The same click on the same selection now runs A_LINE, which shows that only the attached
    // edit had kept the action from running.
    CHECK(world.ui->RunDoubleClickAction(QPoint(), false));
    CHECK(world.context.executed == QStringList({"A_LINE"}));
}

namespace {
// The main window's toolbars as the registry hands them out.
class UICtxToolBars : public CKrToolBars
{
public:
    CKrToolBar* FindToolBar(const CKrString&) const override { return nullptr; }
    bool IsToolBarVisible(const CKrUIToolbarItem*) const override { return false; }
    void SetToolBarVisible(CKrUIToolbarItem*, bool) override {}
    void RemoveToolBar(CKrToolBar*) override {}
    QList<QToolBar*> GetToolBarWidgets() const override { return bars; }
    QList<QToolBar*> bars;
};

// A real main window that is also the frame the services expect. It hands out the registry by
// plain pointer and does not own it; until a case sets one, there is none.
class UICtxFrame : public QMainWindow, public CKrMainFrameStub
{
public:
    QWidget* GetWidget() override { return this; }
    CKrToolBars* GetToolBars() const override { return registry; }
    CKrToolBars* registry = nullptr;
};
} // namespace

TEST_CASE("viewport toolbar: tiled viewports in the model layout only, the scale list in paper layouts only" *
          kKrRunnerOnly)
{
    UIMouseWorld world;
    // Declared before the frame that points to it, so it is destroyed after the frame.
    UICtxToolBars registry;
    UICtxFrame frame;
    frame.registry = &registry;
    world.services.frame = &frame;
    CKrUIGroup* a = world.group("A");
    CKrUIToolbarItem* toolbar = world.ui->CreateToolbarItem(0, CKrString("TTB_47"));
    REQUIRE(a->GetToolbars()->Add(toolbar));
    QToolBar* bar = frame.addToolBar(QStringLiteral("Viewports"));
    registry.bars << bar;
    QList<QAction*> actions;
    QComboBox* combo = new QComboBox;
    // Two tiled-viewport ids, the scale list and one unrelated command. The mix of upper and lower
    // case is deliberate input: the ids have to be recognised in either.
    for (const char* id : {"ID_-VIEWTILES_P_II", "id_-viewport_ah", "control_scalelist_combo", "ID_ZOOM"}) {
        CKrUIToolbarItem* item = world.ui->CreateToolbarItem(0, CKrString(QStringLiteral("B_") + id));
        CKrUIItemDefinition* definition = world.ui->CreateItemDefinition(CKrString(id));
        REQUIRE(a->GetItemDefinitions()->Add(definition));
        item->SetDefinition(definition);
        REQUIRE(toolbar->GetItems()->Add(item));
        // The combo box is added as a widget, for which Qt returns a wrapping action. All four
        // therefore have an action, but the scale list's state is checked on the combo box itself.
        QAction* action = QString(id).startsWith(QLatin1String("control")) ? bar->addWidget(combo) : bar->addAction(QString(id));
        // The definition's address, stored as a number, is what links a toolbar action to its
        // item. The definition must outlive any use of this value.
        action->setData(QVariant::fromValue<quint64>(quint64(reinterpret_cast<quintptr>(definition))));
        actions << action;
    }
    frame.show();
    // Called once, after the list is filled. The later updates take no argument and work from this
    // remembered list.
    world.ui->SetViewportToolBarItems(toolbar->GetItems());

    struct Case
    {
        int tileMode;
        bool tiledEnabled, scaleListEnabled;
    } cases[] = {{1, false, false}, {0, true, true}, {1, false, false}};
    // The third case repeats the first, so the items must also change back and not just change
    // once.
    for (const Case& c : cases) {
        CAPTURE(c.tileMode);
        world.db->setHeaderVar(OdString("TILEMODE"), OdResBuf::newRb(70, OdInt16(c.tileMode)).get());
        world.ui->UpdateToolBarViewportItems();
        CHECK(actions[0]->isEnabled() == c.tiledEnabled);
        CHECK(actions[1]->isEnabled() == c.tiledEnabled);
        CHECK(combo->isEnabled() == c.scaleListEnabled);
        CHECK(actions[3]->isEnabled()); // not a viewport item
    }
    // After the groups went, the remembered list is not read again.
    world.ui->RemoveGroup(CKrString("A"));
    // TILEMODE 0 enabled this action in the second case above. That it now keeps the disabled
    // state of the last case shows that the update did not act on the removed group's items.
    world.db->setHeaderVar(OdString("TILEMODE"), OdResBuf::newRb(70, OdInt16(0)).get());
    world.ui->UpdateToolBarViewportItems();
    CHECK_FALSE(actions[0]->isEnabled());
    world.services.frame = nullptr;
}

namespace {
// A module's bounding-box service: the drawing holds boxes, and the given
// object is one of them.
class UICtxBoxes : public CKrDimBoundingBoxes
{
public:
    // Registers itself on construction and clears the registration on destruction, so declaring
    // one is all a case needs. It does not keep an earlier service, so only one should exist at a
    // time.
    explicit UICtxBoxes(OdDbObjectId box) : m_box(box) { SetKrDimBoundingBoxes(this); }
    ~UICtxBoxes() override { SetKrDimBoundingBoxes(nullptr); }
    bool HasBoundingBoxes(OdDbDatabase*) const override { return true; }
    bool IsBoundingBox(const OdDbObjectId& id) const override { return id == m_box; }

private:
    OdDbObjectId m_box;
};
} // namespace

// Fills the same menu object again and again while the service and the selection change, so each
// result must come from the present state and not from the previous filling.
TEST_CASE("run-time menus: the bounding-box entry shows only with its service, greyed until a box is selected")
{
    UIMouseWorld world;
    CKrUIGroup* group = world.group("A");
    CKrUIItemDefinition* boxes = world.ui->CreateItemDefinition(CKrString("ID_DIMBOUNDINGBOXESCM"));
    REQUIRE(group->GetItemDefinitions()->Add(boxes));
    uiMouseContextMenu(*world.ui, group, CKrUIMenuItem::kContextSelection, "", {"Boxes"});
    CKrUIMenuItem* item = group->GetContextMenus()->GetAt(0);
    CKrUIMenuItem* entry = item->GetItems()->GetAt(0);
    // The entry is recognised by its definition's id; its label "Boxes" is only what gets the
    // mark.
    entry->SetDefinition(boxes);
    CKrMenuImpl menu(item, nullptr, 0);
    const auto shown = [&menu]() {
        // Populate has to start afresh: if it only added to what was there, the second result
        // would already hold the entry twice.
        menu.Populate();
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        return texts.join(QLatin1Char('|')).toStdString();
    };

    // No module gives the service: the entry is left out.
    CHECK(shown().empty());

    // Declared here and not at the top, because the service is registered from this line on and
    // the check above needs it absent.
    UICtxBoxes service(world.line);
    struct Case
    {
        std::string what;
        std::vector<OdDbObjectId> selected;
        const char* label;
        std::string texts;
    } cases[] = {
        {"nothing selected", {}, "~Boxes", "Boxes (off)"},
        {"a box among the selection", {world.reference, world.line}, "Boxes", "Boxes"},
        {"no box selected", {world.reference}, "~Boxes", "Boxes (off)"},
    };
    // The order matters: greyed, plain, greyed again. The second case shows that an earlier "~" is
    // taken off the label, and that one box among several selected objects is enough.
    for (const Case& c : cases) {
        CAPTURE(c.what);
        world.document->selection.ids = c.selected;
        CHECK(shown() == c.texts);
        // The mark is written back to the item, where the menu commands read it.
        CHECK(QString(entry->GetName()) == QLatin1String(c.label));
    }
}
