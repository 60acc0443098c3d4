/*
 * Builds a ribbon customization in memory and registers the global objects that ribbon code looks
 * up. The tree runs from Tab through Panel and Row to the row items, and a CommandButton points on
 * to its Definition. The lists hold plain pointers and free nothing, so whoever makes an element
 * must keep it alive as long as the ribbon code may read it. Scope installs services, application
 * and ribbon builder for the length of a case and restores the earlier ones. ProgramResources does
 * the same for the Qt resource bundle where the icons are not yet registered.
 */
#pragma once
// Small ribbon definitions for the ribbon's cases (tabs, panels, rows and
// their items, command definitions), services with a UI manager and host
// variables, and a main window with the program's ribbon bar found through
// the application.
#include "KrApplicationStub.h"
#include "KrCIP.h"
#include "KrDocumentManagerStub.h"
#include "KrHostAppServicesImpl.h"
#include "KrRibbonModule.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrUIRibbonItems.h"
#include "KrUIStub.h"
#include "KrUtils.h"
#include "OdError.h"
#include "OdSmartPtr.h"
#include "QtnRibbonBar.h"
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QResource>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace KrRibbonTest {

// Common base of the elements: Face is the interface to implement, and this layer answers its
// identity calls. Only the UID is stored; an element never reports a group, and marking it
// obsolete has no effect.
template <class Face>
class Item : public Face
{
public:
    explicit Item(const QString& uid = QString()) : m_uid(uid) {}
    const CKrString& GetUID() const override { return m_uid; }
    void SetUID(const CKrString& uid) override { m_uid = uid; }
    bool IsObsolete() const override { return false; }
    void SetObsolete(bool) override {}
    bool IsRuntime() const override { return false; }
    void SetGroup(CKrUIGroup*) override {}
    CKrUIGroup* GetGroup() const override { return nullptr; }

private:
    CKrString m_uid;
};

// A list that shows items kept elsewhere.
template <class Face, class Base = CKrUICollection<Face>>
class List : public Base
{
public:
    // Stores the pointer without taking ownership and without looking for duplicates, so adding an
    // item twice lists it twice. Since Remove refuses, an item added here stays listed until the
    // vector is changed.
    bool Add(Face* item) override
    {
        items.push_back(item);
        return true;
    }
    bool Remove(Face*) override { return false; }
    unsigned GetCount() const override { return unsigned(items.size()); }
    // An index past the end gives null rather than reading outside the vector: with two items,
    // GetAt(2) is null.
    Face* GetAt(unsigned i) const override { return i < items.size() ? items[i] : nullptr; }
    void SetGroup(CKrUIGroup*) override {}
    CKrString GetUidPrefix() const override { return CKrString(); }
    std::vector<Face*> items;
};

// Adds the further calls of a ribbon item collection to List. Insertion is refused and the
// Contains queries answer false even for items that are present, so cases should look at items
// directly.
template <class Face>
class ItemList : public List<Face, CKrUIRibbonItemCollection<Face>>
{
public:
    bool InsertAfter(Face*, Face*) override { return false; }
    // Forgets the pointers whatever the flag says; the items themselves live on. The this-> is
    // required because items belongs to a base that depends on the template parameter.
    void Clear(bool) override { this->items.clear(); }
    bool Contains(const Face*) const override { return false; }
    bool ContainsUID(const CKrString&) const override { return false; }
};

// A command definition with its texts and one icon that serves the plain, dark and light variants
// alike. The context is a public field, null unless a case sets it.
class Definition : public Item<CKrUIItemDefinition>
{
public:
    Definition(const QString& id, const QString& name, const QString& command, const QIcon& icon = QIcon())
        : m_id(id), m_name(name), m_command(command), m_icon(icon)
    {
    }
    void SetId(const CKrString& id) override { m_id = id; }
    const CKrString& GetId() const override { return m_id; }
    CKrUIContext* GetContext() const override { return context; }
    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    const CKrString& GetCommand() const override { return m_command; }
    void SetCommand(const CKrString& command) override { m_command = command; }
    const QIcon& GetIcon(int size) const override
    {
        // Notes each size asked for, so a case can check which sizes a control requests. The icon
        // returned is the same for every size, and the dark and light getters leave no note.
        sizes.push_back(size);
        return m_icon;
    }
    const QIcon& GetDarkIcon(int) const override { return m_icon; }
    const QIcon& GetLightIcon(int) const override { return m_icon; }
    CKrString GetDarkIconName(CKrString&) const override { return CKrString(); }
    void SetDarkIcon(const CKrString&, const CKrString&) override {}
    CKrString GetLightIconName(CKrString&) const override { return CKrString(); }
    void SetLightIcon(const CKrString&, const CKrString&) override {}
    const CKrString& GetDescription() const override { return m_description; }
    void SetDescription(const CKrString& text) override { m_description = text; }
    int GetUseCount() const override { return 0; }
    bool RequiresDocument() const override { return false; }

    CKrUIContext* context = nullptr;
    // Mutable because the const GetIcon writes to it; the sizes stand in the order of the calls.
    mutable std::vector<int> sizes;

private:
    CKrString m_id, m_name, m_command, m_description;
    QIcon m_icon;
};

// Base of what stands in a row. Kind is fixed at compile time and is what GetType returns, so code
// that switches on the type and casts to the matching interface gets a consistent pair of Face and
// Kind.
template <class Face, int Kind>
class RowItem : public Item<Face>
{
public:
    // The UID is derived from the id: "Line" gives "UID_Line". Items made without an id all share
    // "UID_", so give ids where UIDs must differ. A later SetId leaves the UID as it was.
    explicit RowItem(const QString& id = QString(), const QString& text = QString())
        : Item<Face>(QStringLiteral("UID_") + id), m_id(id), m_text(text)
    {
    }
    int GetType() const override { return Kind; }
    const CKrString& GetText() const override { return m_text; }
    void SetText(const CKrString& text) override { m_text = text; }
    const CKrString& GetId() const override { return m_id; }
    void SetId(const CKrString& id) override { m_id = id; }
    CKrUIRibbonItem* GetOwner() const override { return nullptr; }
    bool IsVisible() const override { return visible; }
    void SetVisible(bool on) override { visible = on; }
    bool IsEnabled() const override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }
    // Public so that a case can flip the state directly; the setters write the same fields and
    // notify nobody.
    bool visible = true;
    bool enabled = true;

private:
    CKrString m_id, m_text;
};

// A row item that leads to a command. The definition is borrowed, so it has to outlive the button,
// and several buttons may share one.
class CommandButton : public RowItem<CKrUIRibbonCommandButton, CKrUIRibbonItem::kCommandButton>
{
public:
    // The text is the button's own and is not filled from the definition: left out, GetText
    // returns an empty string even if the definition has a name.
    CommandButton(const QString& id, Definition* definition, int style = 3, const QString& text = QString())
        : RowItem(id, text), m_definition(definition), m_style(style)
    {
    }
    int GetButtonStyle() const override { return m_style; }
    void SetButtonStyle(int style) override { m_style = style; }
    const CKrString& GetTip() const override { return m_tip; }
    void SetTip(const CKrString& tip) override { m_tip = tip; }
    CKrUIItemDefinition* GetDefinition() const override { return m_definition; }
    void SetDefinition(CKrUIItemDefinition* definition) override { m_definition = definition; }
    bool IsHidden() const override { return hidden; }
    void SetHidden(bool on) override { hidden = on; }
    // Separate from visible in the base: setting one does not change the other.
    bool hidden = false;

private:
    CKrUIItemDefinition* m_definition;
    int m_style;
    CKrString m_tip;
};

class Separator : public RowItem<CKrUIRibbonSeparator, CKrUIRibbonItem::kSeparator>
{
public:
    using RowItem::RowItem;
    // Any value is stored as given, without a range check.
    void SetSeparatorStyle(int style) override { m_style = style; }
    int GetSeparatorStyle() const override { return m_style; }

private:
    int m_style = 1;
};

class Control : public RowItem<CKrUIRibbonControl, CKrUIRibbonItem::kControl>
{
public:
    using RowItem::RowItem;
};

// One line of items in a panel. It has no link back to its panel, as GetOwner returns null, so
// ribbon code has to walk the tree from the top down.
class Row : public Item<CKrUIRibbonRow>
{
public:
    explicit Row(bool afterBreak = false) : m_afterBreak(afterBreak) {}
    int GetType() const override { return kRow; }
    // Hands out the row's own list, so what a case adds to items later is seen through pointers
    // taken earlier.
    CKrUIRibbonRowItemCollection* GetItems() override { return &items; }
    CKrUIRibbonItem* GetOwner() const override { return nullptr; }
    // Returns the flag given to the constructor; nothing is worked out from the row's position in
    // the panel.
    bool GetPanelBreak() const override { return m_afterBreak; }
    void SetPanelBreak(bool on) override { m_afterBreak = on; }
    ItemList<CKrUIRibbonRowItem> items;

private:
    bool m_afterBreak;
};

// Holds rows by pointer as a row holds its items. The name is set by the constructor only, while
// hidden can change at any time.
class Panel : public Item<CKrUIRibbonPanel>
{
public:
    explicit Panel(const QString& uid, const QString& name = QString()) : Item(uid), m_name(name) {}
    int GetType() const override { return kPanel; }
    bool IsHidden() const override { return hidden; }
    void SetHidden(bool on) override { hidden = on; }
    const CKrString& GetName() const override { return m_name; }
    CKrUIRibbonItemCollection<CKrUIRibbonRow>* GetRows() override { return &rows; }
    bool hidden = false;
    ItemList<CKrUIRibbonRow> rows;

private:
    CKrString m_name;
};

// Top of the tree: a case adds panels to a tab, rows to a panel and items to a row, in any order,
// since each list only stores pointers.
class Tab : public Item<CKrUIRibbonTab>
{
public:
    explicit Tab(const QString& uid, const QString& text = QString()) : Item(uid), m_text(text) {}
    int GetType() const override { return kTab; }
    CKrUIRibbonPanelCollection* GetPanels() override { return &panels; }
    bool JoinsExistingPages() const override { return joins; }
    void SetJoinsExistingPages(bool on) override { joins = on; }
    const CKrString& GetText() const override { return m_text; }
    List<CKrUIRibbonPanel> panels;
    bool joins = false;

private:
    CKrString m_text;
};

// A UI manager that makes ids.
class UI : public CKrUIStub
{
public:
    // Counts up before formatting, so the first id is {uid-1} and the second {uid-2}. Ids are
    // unique within one UI only, because each object starts its own count.
    CKrString CreateUID() override { return CKrString(QStringLiteral("{uid-%1}").arg(++made)); }
    int made = 0;
};

// Services with the UI manager, the host variables and an optional frame.
class Services : public CKrSystemServicesStub
{
public:
    // The getters return the public fields as they are at the time of the call, so a case can
    // exchange the UI, host, frame or theme while the services are installed. The pointers are
    // null until set and are not owned.
    CKrUI* GetUI() override { return ui; }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrHostAppServices* GetHostAppServices() const override { return host; }
    CKrMainFrame* GetMainFrame() const override { return frame; }
    int GetColorTheme() const override { return theme; }
    UI* ui = nullptr;
    CKrDocumentManagerStub documents;
    CKrHostAppServices* host = nullptr;
    CKrMainFrame* frame = nullptr;
    int theme = 0;
};

// The registrations a case makes, given back at its end; the program's
// 96-dpi sizes.
struct Scope
{
    UI ui;
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    Services services;
    CKrApplicationStub application;
    std::unique_ptr<CKrRibbonUI> builder = CreateKrRibbonUI();
    // The three earlier registrations are read as the members are initialised, before the
    // constructor body replaces them.
    CKrSystemServices* previousServices = GetKrSystemServices();
    CKrApplication* previousApplication = GetKrApplication();
    CKrRibbonUI* previousBuilder = GetKrRibbonUI();
    Scope()
    {
        // The fields are filled before the services are registered, so nobody can reach them
        // through the global and find a null UI or host.
        services.ui = &ui;
        services.host = &host;
        SetKrSystemServices(&services);
        SetKrApplication(&application);
        SetKrRibbonUI(builder.get());
        CKrUtils::SetDpiScale(1.0);
    }
    // Undoes the registrations in reverse order. The body runs before the members are destroyed,
    // so the globals no longer point at the builder, the application or the services when these
    // go.
    ~Scope()
    {
        SetKrRibbonUI(previousBuilder);
        SetKrApplication(previousApplication);
        SetKrSystemServices(previousServices);
    }
    // A copy would restore the globals a second time, and its services would still point at the UI
    // and host of the first scope.
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// The program's resources: inside velmc they are registered; a test runner
// registers the bundle that the build puts beside velmc.
struct ProgramResources
{
    // Not empty only while this object has a bundle registered, which is what the destructor goes
    // by.
    QString file;
    explicit ProgramResources(const QString& probe)
    {
        // A probe that already exists means that the resources are in place; file stays empty and
        // the destructor leaves them registered.
        if (QFile::exists(probe))
            return;
        QDir dir(QCoreApplication::applicationDirPath());
        // Tries the program's directory and up to five levels above it. From /b/x/y it looks for
        // /b/x/y/bin/resource.rcc, then /b/x/bin/resource.rcc, then /b/bin/resource.rcc, and stops
        // at the first hit or when there is no parent.
        for (int up = 0; up < 6 && file.isEmpty(); ++up) {
            if (QFile::exists(dir.filePath(QStringLiteral("bin/resource.rcc"))))
                file = dir.filePath(QStringLiteral("bin/resource.rcc"));
            if (!dir.cdUp())
                break;
        }
        // A bundle that fails to register is forgotten, so the destructor does not unregister
        // something that was never registered.
        if (!file.isEmpty() && !QResource::registerResource(file))
            file.clear();
    }
    ~ProgramResources()
    {
        if (!file.isEmpty())
            QResource::unregisterResource(file);
    }
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;
};

// A plain square icon.
inline QIcon SquareIcon(QColor color = Qt::red)
{
    // QPixmap needs a running QGuiApplication, so this cannot be called while static objects are
    // initialised.
    QPixmap pixmap(32, 32);
    pixmap.fill(color);
    return QIcon(pixmap);
}
} // namespace KrRibbonTest

namespace KrRibbonTest {
// The definitions a group holds, by id.
class DefinitionList : public CKrUIItemDefinitionCollection
{
public:
    // Borrows the definition and accepts a second one with the same id; Find then keeps returning
    // the one added first.
    bool Add(CKrUIItemDefinition* definition) override
    {
        items.push_back(definition);
        return true;
    }
    CKrUIIterator<CKrUIItemDefinition>* NewIterator() override { return nullptr; }
    CKrUIItemDefinition* Find(const CKrString& id) const override
    {
        for (CKrUIItemDefinition* d : items)
            if (d->GetId() == id)
                return d;
        return nullptr;
    }
    // Compares addresses, so another definition with an equal id does not count as contained.
    bool Contains(const CKrUIItemDefinition* d) const override
    {
        return std::find(items.begin(), items.end(), d) != items.end();
    }
    void SetGroup(CKrUIGroup*) override {}
    CKrString GetUidPrefix() const override { return CKrString(); }
    bool Remove(CKrUIItemDefinition*) override { return false; }
    unsigned GetCount() const override { return unsigned(items.size()); }
    // Compares the whole command text, prefix included: "_X" does not find a definition whose
    // command is "^C^C_X". Of several with the same command the first added wins, and no match
    // gives null.
    CKrUIItemDefinition* FindByCommand(const CKrString& command) const override
    {
        for (CKrUIItemDefinition* d : items)
            if (d->GetCommand() == command)
                return d;
        return nullptr;
    }
    std::vector<CKrUIItemDefinition*> items;
};

// A customization group with its definitions only.
class Group : public CKrUIGroup
{
public:
    // The one name also serves as id, file name and source path. SetName and Rename leave it
    // alone, so a case that needs another name passes it here or assigns the field.
    explicit Group(const QString& groupName = QStringLiteral("MAIN")) : name(groupName) {}
    const CKrString& GetName() const override { return name; }
    const CKrString& GetFileName() const override { return name; }
    bool IsMainGroup() const override { return true; }
    // The only collection a plain group offers; the other getters return null, and a derived group
    // overrides those it needs.
    CKrUIItemDefinitionCollection* GetItemDefinitions() override { return &definitions; }
    CKrUIMenuItemCollection* GetMenus() override { return nullptr; }
    CKrUIMenuItemCollection* GetContextMenus() override { return nullptr; }
    CKrUIToolbarItemCollection* GetToolbars() override { return nullptr; }
    CKrUIToolbarItemCollection* GetSecondaryToolbars() override { return nullptr; }
    CKrUIAcceleratorsCollection* GetAccelerators() override { return nullptr; }
    CKrUIButtonsCollection* GetButtons(ButtonSet) override { return nullptr; }
    CKrUIDoubleClickActionsCollection* GetDoubleClickActions() override { return nullptr; }
    CKrUITempOverrideKeysCollection* GetTempOverrideKeys() override { return nullptr; }
    CKrUITabletMenusCollection* GetTabletMenus() override { return nullptr; }
    CKrUIImageItemCollection* GetImageMenus() override { return nullptr; }
    CKrUIRibbonPanelCollection* GetRibbonPanels() override { return nullptr; }
    CKrUIRibbonTabCollection* GetRibbonTabs() override { return nullptr; }
    CKrUIRibbonQuickAccessBarCollection* GetRibbonQuickAccessBars() override { return nullptr; }
    CKrUIRibbonSystemMenuItemCollection* GetRibbonSystemMenuItems() override { return nullptr; }
    CKrUIRibbonHelpMenuItemCollection* GetRibbonHelpMenuItems() override { return nullptr; }
    CKrUIItemDefinition* GetMiddleButtonDoubleClickAction() const override { return nullptr; }
    void SetMiddleButtonDoubleClickAction(CKrUIItemDefinition*) override {}
    bool IsRuntime() const override { return false; }
    const CKrString& GetId() const override { return name; }
    void SetId(const CKrString&) override {}
    void SetName(const CKrString&) override {}
    bool Rename(const CKrString&) override { return false; }
    void SetMainGroup(bool) override {}
    void SetRuntime(bool) override {}
    const CKrString& GetSourcePath() const override { return name; }
    const OdArray<CKrString>& GetPartialFiles() const override { return partials; }
    void AddPartialFile(const CKrString&) override {}
    void RemovePartialFile(const CKrString&) override {}
    void SetMenuAlias(const CKrString&, CKrUIMenuItem*) override {}
    CKrUIMenuItem* FindMenuByAlias(const CKrString&) const override { return nullptr; }
    void FillDefaultHelpMenu() override {}
    bool LoadFile(const CKrString&, const CKrString&) override { return false; }
    bool LoadXMLFile(const CKrString&, bool) override { return false; }
    bool SaveXMLFile(const CKrString&) override { return false; }
    CKrString name;
    DefinitionList definitions;
    OdArray<CKrString> partials;
};
} // namespace KrRibbonTest
