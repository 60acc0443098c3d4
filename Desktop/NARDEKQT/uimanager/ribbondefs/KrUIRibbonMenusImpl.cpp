/*
 * Reads, writes, compares and imports the quick access bars and the application menu, both of
 * which are lists of items that hold further lists. A list makes an item through the UI manager,
 * gives it the group, lets it read its element and then takes it in or deletes it, and the item
 * reads its own children the same way. Overlay records go through small view classes that tell
 * shared algorithms how to make, compare and release an item, except that the menu compares itself
 * in a loop of its own. Removing an item never deletes it: the caller owns it from then on.
 */
#include "KrUIRibbonMenusImpl.h"
#include "KrUI.h"
#include "KrUIInterimSections.h"
#include "KrUIModelServices.h"
#include "KrUIOverrides.h"
#include "KrUIRibbonFrameImpl.h"
#include "KrXmlTree.h"
#include <QVariant>

namespace {
// The spellings stand here once because reading, writing and the override records must agree on
// them.
const QString kMenusUid = QStringLiteral("UID");
const QString kMenusBarElement = QStringLiteral("ribbonquickaccessbar");
const QString kMenusEntryElement = QStringLiteral("ribbonquickaccessbaritem");
const QString kMenusSystemElement = QStringLiteral("systemmenuitem");
const QString kMenusVisible = QStringLiteral("visible");
const QString kMenusName = QStringLiteral("name");
const QString kMenusDefinitionRef = QStringLiteral("definition_ref");
const QString kMenusPosition = QStringLiteral("position");
const QString kMenusBottom = QStringLiteral("bottom");

CKrString menusDefinitionId(const CKrUIItemDefinition* definition)
{
    // An unbound item yields an empty id, so two unbound items compare as equal in the change
    // checks.
    return definition ? definition->GetId() : CKrString();
}

// A definition of any group (an overlay's "id" / "definition_ref").
CKrUIItemDefinition* menusAnyDefinition(const CKrString& id)
{
    // An empty id gives null, which lets a record unbind an item: WriteChanges writes an empty id
    // for a lost definition, and ApplyChanged then sets null.
    CKrUI* ui = KrUIManager();
    return ui && !id.isEmpty() ? ui->GetItemDefinition(CKrString(), id) : nullptr;
}

// Takes in an item just read from its element. With an item of its UID in
// the list already (a merge), that one reads the element again and the new
// one goes, the existing one too when the element makes it obsolete; else
// the new one joins the list unless it is obsolete or refused.
template <class List, class Item>
void menusTakeRead(List& list, Item* item, Item* existing, const CKrXmlElement& element, CKrUIGroup* group)
{
    // The new item was needed only to learn the UID. Reading the element again into the existing
    // one keeps that object, and with it the pointers others hold to it.
    if (existing) {
        KrUIDeleteItem(item);
        existing->ReadXML(element, group, true);
        // The item is deleted only once the list has really let go of it, or the list would keep a
        // dangling pointer.
        if (existing->IsObsolete() && list.Remove(existing))
            KrUIDeleteItem(existing);
        return;
    }
    // Being obsolete is tested first, so such an item never enters the list, not even for a
    // moment.
    if (item->IsObsolete() || !list.Add(item))
        KrUIDeleteItem(item);
}

// The record algorithms' view of an entry list.
class QuickAccessItemRecords : public CKrUIRibbonListRecords<CKrUIRibbonQuickAccessBarItemImpl, CKrUIRibbonQuickAccessBarItemCollectionImpl>
{
public:
    using CKrUIRibbonListRecords::CKrUIRibbonListRecords;
    // Hides the base view's version, which gives null, and does not override it: nothing here is
    // virtual, so the algorithms must receive the view by its own type.
    const CKrUIItemDefinition* Definition(const CKrUIRibbonQuickAccessBarItemImpl& item) const
    {
        return item.GetDefinition();
    }
    CKrUIRibbonQuickAccessBarItemImpl* MakeFromRecord(const CKrXmlElement& record)
    {
        // A record without an entry element passes null on, and MakeRead then reads an empty
        // element instead.
        return m_list.MakeRead(record.firstChildElement(kMenusEntryElement));
    }
    // Entries are released through their own manager call, unlike bars and menu items.
    void Destroy(CKrUIRibbonQuickAccessBarItemImpl* item) { KrUIRibbonDeleteQuickAccessBarItem(item); }
};

class QuickAccessBarRecords : public CKrUIRibbonListRecords<CKrUIRibbonQuickAccessBarImpl, CKrUIRibbonQuickAccessBarCollectionImpl>
{
public:
    using CKrUIRibbonListRecords::CKrUIRibbonListRecords;
    CKrUIRibbonQuickAccessBarImpl* MakeFromRecord(const CKrXmlElement& record)
    {
        return m_list.MakeRead(record.firstChildElement(kMenusBarElement));
    }
    void Destroy(CKrUIRibbonQuickAccessBarImpl* bar) { KrUIDeleteItem(bar); }
};

// Serves applying records only; the menu's WriteOverrides does its own matching because separators
// have no UID to go by.
class SystemMenuRecords : public CKrUIRibbonListRecords<CKrUIRibbonSystemMenuItemImpl, CKrUIRibbonSystemMenuItemCollectionImpl>
{
public:
    using CKrUIRibbonListRecords::CKrUIRibbonListRecords;
    const CKrUIItemDefinition* Definition(const CKrUIRibbonSystemMenuItemImpl& item) const
    {
        return item.GetDefinition();
    }
    // A record without element adds a separator.
    CKrUIRibbonSystemMenuItemImpl* MakeFromRecord(const CKrXmlElement& record)
    {
        return m_list.MakeRead(record.firstChildElement(kMenusSystemElement));
    }
    void Destroy(CKrUIRibbonSystemMenuItemImpl* item) { KrUIDeleteItem(item); }
};

// A CUI command id of the standard quick access items, as this system's.
CKrString menusCuiQuickAccessId(const QString& id)
{
    static const char* const table[][2] = {
        {"AcQATNew", "ID_NEW"},       {"AcQATOpen", "ID_OPEN"},   {"AcQATSave", "ID_SAVE"},
        {"AcQATSaveAs", "ID_SAVEAS"}, {"AcQATUndo", "ID_U"},      {"AcQATRedo", "ID_REDO"},
        {"AcQATPlot", "ID_PLOT"},     {"AcQATMatchProp", "ID_PROPERTYPAINTER"},
        {"AcQATProperties", "ID_PROPERTIES_TOGGLE"},
    };
    // Case is ignored, so "acqatundo" gives "ID_U". An id outside the table is returned unchanged
    // and can still name a definition directly.
    for (const auto& entry : table)
        if (id.compare(QLatin1String(entry[0]), Qt::CaseInsensitive) == 0)
            return CKrString(QLatin1String(entry[1]));
    return CKrString(id);
}
} // namespace

// --- making and releasing ----------------------------------------------------------------

CKrUIRibbonQuickAccessBar* NewKrUIRibbonQuickAccessBar(const CKrString& uid)
{
    return new CKrUIRibbonQuickAccessBarImpl(uid);
}

CKrUIRibbonQuickAccessBarItem* NewKrUIRibbonQuickAccessBarItem(const CKrString& uid)
{
    return new CKrUIRibbonQuickAccessBarItemImpl(uid);
}

CKrUIRibbonSystemMenuItem* NewKrUIRibbonSystemMenuItem(const CKrString& uid)
{
    return new CKrUIRibbonSystemMenuItemImpl(uid);
}

// Falls back to the plain constructor without a manager and also when the manager returns null,
// which KrUIRibbonCreateRow does not do. The result is null if the object made is of another
// class, so callers test it.
CKrUIRibbonQuickAccessBarImpl* KrUIRibbonMakeQuickAccessBar(const CKrString& uid)
{
    CKrUI* ui = KrUIManager();
    CKrUIRibbonQuickAccessBar* made = ui ? ui->CreateRibbonQuickAccessBar(uid) : nullptr;
    if (!made)
        made = NewKrUIRibbonQuickAccessBar(uid);
    return dynamic_cast<CKrUIRibbonQuickAccessBarImpl*>(made);
}

CKrUIRibbonQuickAccessBarItemImpl* KrUIRibbonMakeQuickAccessBarItem(const CKrString& uid)
{
    CKrUI* ui = KrUIManager();
    CKrUIRibbonQuickAccessBarItem* made = ui ? ui->CreateRibbonQuickAccessBarItem(uid) : nullptr;
    if (!made)
        made = NewKrUIRibbonQuickAccessBarItem(uid);
    return dynamic_cast<CKrUIRibbonQuickAccessBarItemImpl*>(made);
}

CKrUIRibbonSystemMenuItemImpl* KrUIRibbonMakeSystemMenuItem(const CKrString& uid)
{
    CKrUI* ui = KrUIManager();
    CKrUIRibbonSystemMenuItem* made = ui ? ui->CreateRibbonSystemMenuItem(uid) : nullptr;
    if (!made)
        made = NewKrUIRibbonSystemMenuItem(uid);
    return dynamic_cast<CKrUIRibbonSystemMenuItemImpl*>(made);
}

void KrUIRibbonDeleteQuickAccessBarItem(CKrUIRibbonQuickAccessBarItem* item)
{
    if (!item)
        return;
    // The manager that made the entry also releases it; plain delete is left for running without
    // one.
    if (CKrUI* ui = KrUIManager())
        ui->DeleteRibbonQuickAccessBarItem(item);
    else
        delete item;
}

// The group's own definitions win over those of "MAIN", so a group can have its own command under
// an id that "MAIN" uses too. When the group is "MAIN" the second search is skipped, as it would
// go through the same list again.
CKrUIItemDefinition* KrUIRibbonFindQuickAccessDefinition(CKrUIGroup* group, const CKrString& id)
{
    if (!group || id.isEmpty())
        return nullptr;
    if (CKrUIItemDefinition* found = group->GetItemDefinitions()->Find(id))
        return found;
    CKrUI* ui = KrUIManager();
    CKrUIGroup* main = ui ? ui->GetGroup(CKrString(QStringLiteral("MAIN"))) : nullptr;
    return main && main != group ? main->GetItemDefinitions()->Find(id) : nullptr;
}

// --- quick access bar entries ---------------------------------------------------------------

CKrUIRibbonQuickAccessBarItemImpl::CKrUIRibbonQuickAccessBarItemImpl(const CKrString& uid) : CKrHasDefinition(uid)
{
}

CKrUIRibbonQuickAccessBarItemImpl::~CKrUIRibbonQuickAccessBarItemImpl()
{
    // An entry deleted directly takes itself out of its bar first, so the bar keeps no dangling
    // pointer. Remove also unbinds it, which hands its action to deleteLater; without an owner
    // this step is skipped.
    if (m_owner)
        m_owner->Items().Remove(this);
    // The connection's function holds this entry's pointer, so it must be cut before the entry is
    // gone.
    QObject::disconnect(m_nameConnection);
    // Deletes the action at once if the entry still has one; after the removal above it is null
    // already, and deleting null does nothing.
    delete m_action.data();
}

CKrUIRibbonItem* CKrUIRibbonQuickAccessBarItemImpl::GetOwner() const
{
    return m_owner;
}

// Binding the same definition again keeps the action and only renews the connection; another
// definition, or null, drops the action.
void CKrUIRibbonQuickAccessBarItemImpl::SetDefinition(CKrUIItemDefinition* definition)
{
    CKrUIItemDefinition* before = GetDefinition();
    // The old connection is cut first, or a rename of the former definition would still change the
    // text of this entry's action.
    QObject::disconnect(m_nameConnection);
    CKrHasDefinition::SetDefinition(definition);
    // An action shows one definition: another one gets a new action.
    if (GetDefinition() != before)
        DropAction();
    // The connection may exist long before GetAction makes an action, hence the test inside the
    // function.
    m_nameConnection = KrUIConnectDefinitionName(GetDefinition(), this, [this](const QString& name) {
        if (m_action)
            m_action->setProperty("text", name);
    });
}

// The state is kept in the field as well, because the action may not exist yet; GetAction applies
// it when it makes one.
void CKrUIRibbonQuickAccessBarItemImpl::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_action)
        m_action->setProperty("enabled", enabled);
}

// Makes the action on first demand and returns the same one until the definition changes. Null
// comes back for an unbound entry without an action, without a manager, or when the manager makes
// none; the next call then tries again.
QObject* CKrUIRibbonQuickAccessBarItemImpl::GetAction()
{
    CKrUIItemDefinition* definition = GetDefinition();
    if (!definition || m_action)
        return m_action.data();
    CKrUI* ui = KrUIManager();
    QObject* action = ui ? ui->CreateDefinitionAction(definition) : nullptr;
    if (!action)
        return nullptr;
    // Sets the starting text; later renames arrive through the connection made in SetDefinition.
    action->setProperty("text", QString(definition->GetName()));
    action->setProperty("enabled", m_enabled);
    m_action = action;
    return action;
}

void CKrUIRibbonQuickAccessBarItemImpl::DropAction()
{
    // A toolbar may still show it: it goes once the events are handled.
    if (m_action)
        m_action->deleteLater();
    // Cleared at once although the old action lives on until the event loop runs, so the next
    // GetAction makes a fresh one.
    m_action = nullptr;
}

// The "id" attribute is both the entry's UID and the name of its definition. If no definition is
// found, the entry keeps the binding it had, which matters when a merge reads into an existing
// entry.
bool CKrUIRibbonQuickAccessBarItemImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    if (!group)
        return false;
    const CKrString id(element.attribute(QStringLiteral("id")));
    SetUID(id);
    if (CKrUIItemDefinition* definition = KrUIRibbonFindQuickAccessDefinition(group, id))
        SetDefinition(definition);
    // Without the attribute the entry is visible; with it, any text but "true" hides the entry.
    m_visible = !element.hasAttribute(kMenusVisible) || KrUIRibbonIsTrue(element.attribute(kMenusVisible));
    m_items.SetGroup(group);
    m_items.ReadXML(element, group, merge);
    return true;
}

// The id written is the definition's and not the UID, so an unbound entry is written without one.
void CKrUIRibbonQuickAccessBarItemImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(kMenusEntryElement);
    if (GetDefinition())
        element.setAttribute(QStringLiteral("id"), GetDefinition()->GetId());
    element.setAttribute(kMenusVisible, KrUIRibbonBoolText(m_visible));
    m_items.WriteXML(element);
}

// An attribute that is not in the record leaves its value alone.
void CKrUIRibbonQuickAccessBarItemImpl::ApplyChanged(const CKrXmlElement& record)
{
    if (record.hasAttribute(QStringLiteral("id")))
        SetDefinition(menusAnyDefinition(CKrString(record.attribute(QStringLiteral("id")))));
    // The comparison is exact here, while ReadXML ignores case; WriteChanges writes the lower-case
    // form that this expects.
    if (record.hasAttribute(kMenusVisible))
        m_visible = record.attribute(kMenusVisible) == QLatin1String("true");
}

bool CKrUIRibbonQuickAccessBarItemImpl::WriteChanges(CKrXmlElement& record,
                                                      const CKrUIRibbonQuickAccessBarItemImpl& base) const
{
    bool written = false;
    // Definitions are compared by id and not by pointer, since the base entry may be bound to
    // another object of the same id.
    if (menusDefinitionId(GetDefinition()) != menusDefinitionId(base.GetDefinition())) {
        record.setAttribute(QStringLiteral("id"), menusDefinitionId(GetDefinition()));
        written = true;
    }
    if (m_visible != base.m_visible) {
        record.setAttribute(kMenusVisible, KrUIRibbonBoolText(m_visible));
        written = true;
    }
    return written;
}

// A false result tells the calling list to delete the entry, so an unknown element or an id
// without definition leaves nothing behind.
bool CKrUIRibbonQuickAccessBarItemImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    if (!group)
        return false;
    const QString name = KrUIRibbonLocalName(element.tagName());
    QString id;
    if (name.compare(QLatin1String("QuickAccessToolbarStandardItem"), Qt::CaseInsensitive) == 0)
        id = element.attribute(QStringLiteral("Id"));
    else if (name.compare(QLatin1String("RibbonCommandButton"), Qt::CaseInsensitive) == 0)
        id = element.attribute(QStringLiteral("MenuMacroID"));
    else
        return false;
    // The workspace entry stands for a control and has no definition, so it must return before the
    // search, which would reject it.
    if (id.compare(QLatin1String("AcQATWorkspace"), Qt::CaseInsensitive) == 0) {
        m_workspaceControl = true;
        return true;
    }
    const CKrString command = menusCuiQuickAccessId(id);
    // "AcQATNew" becomes "ID_NEW", which is looked up in the group and then in "MAIN". The UID is
    // set only if the definition is found, and it is the translated id.
    if (CKrUIItemDefinition* definition = KrUIRibbonFindQuickAccessDefinition(group, command)) {
        SetUID(command);
        SetDefinition(definition);
    }
    m_visible = true;
    return GetDefinition() != nullptr;
}

// --- entry lists --------------------------------------------------------------------------

CKrUIRibbonQuickAccessBarItemCollectionImpl::~CKrUIRibbonQuickAccessBarItemCollectionImpl()
{
    // Each entry leaves the array and loses its owner before it is deleted; otherwise its
    // destructor would call Remove on this list while the list is being destroyed.
    auto& items = Items();
    while (!items.isEmpty()) {
        CKrUIRibbonQuickAccessBarItemImpl* item = items.back();
        items.pop_back();
        item->SetOwner(nullptr);
        KrUIRibbonDeleteQuickAccessBarItem(item);
    }
}

bool CKrUIRibbonQuickAccessBarItemCollectionImpl::InsertAt(CKrUIRibbonQuickAccessBarItem* face, unsigned index)
{
    auto* item = dynamic_cast<CKrUIRibbonQuickAccessBarItemImpl*>(face);
    // The workspace control is placed with the last argument false, as it carries no UID after an
    // import. On refusal the owner is not set and the entry stays with the caller.
    if (!item || !PlaceNew(item, index, !item->IsWorkspaceControl()))
        return false;
    item->SetOwner(m_owner);
    return true;
}

bool CKrUIRibbonQuickAccessBarItemCollectionImpl::Remove(CKrUIRibbonQuickAccessBarItem* face)
{
    auto* item = dynamic_cast<CKrUIRibbonQuickAccessBarItemImpl*>(face);
    if (!item || !Items().contains(item))
        return false;
    Items().remove(item);
    item->SetOwner(nullptr);
    // A removed entry loses its binding and its action, so whoever puts it into another list has
    // to set the definition again.
    item->SetDefinition(nullptr);
    return true;
}

// Without release the list only forgets its pointers: the entries keep their owner and binding,
// and the caller must hold them elsewhere. With release they are detached and deleted, starting
// from the last.
void CKrUIRibbonQuickAccessBarItemCollectionImpl::Clear(bool release)
{
    auto& items = Items();
    while (!items.isEmpty()) {
        CKrUIRibbonQuickAccessBarItemImpl* item = items.back();
        items.pop_back();
        if (!release)
            continue;
        item->SetOwner(nullptr);
        item->SetDefinition(nullptr);
        KrUIRibbonDeleteQuickAccessBarItem(item);
    }
}

// Makes an entry for an override record without adding it, since placing it is the record
// algorithm's work.
CKrUIRibbonQuickAccessBarItemImpl* CKrUIRibbonQuickAccessBarItemCollectionImpl::MakeRead(const CKrXmlElement* element)
{
    CKrUIRibbonQuickAccessBarItemImpl* item = KrUIRibbonMakeQuickAccessBarItem(CKrString());
    if (!item)
        return nullptr;
    item->SetGroup(GetGroup());
    // Reading an empty element sets the same defaults as a file's element without attributes: no
    // UID, no definition, visible.
    const CKrXmlElement empty(kMenusEntryElement);
    item->ReadXML(element ? *element : empty, GetGroup(), false);
    return item;
}

bool CKrUIRibbonQuickAccessBarItemCollectionImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    if (!group)
        return false;
    for (const CKrXmlElement* child : element.childElements(kMenusEntryElement)) {
        CKrUIRibbonQuickAccessBarItemImpl* item = KrUIRibbonMakeQuickAccessBarItem(CKrString());
        if (!item)
            continue;
        item->SetGroup(group);
        item->ReadXML(*child, group, merge);
        // Only a merge looks for an existing entry, and only by a non-empty UID, so that entries
        // without UID are not folded into one another.
        if (merge && !item->GetUID().isEmpty())
            if (auto* existing = static_cast<CKrUIRibbonQuickAccessBarItemImpl*>(FindUIItemById(this, item->GetUID()))) {
                // The new entry is no longer needed; the element is read again into the existing
                // one, which keeps its place in the list.
                KrUIRibbonDeleteQuickAccessBarItem(item);
                existing->ReadXML(*child, group, true);
                continue;
            }
        if (!Add(item))
            KrUIRibbonDeleteQuickAccessBarItem(item);
    }
    return true;
}

void CKrUIRibbonQuickAccessBarItemCollectionImpl::WriteXML(CKrXmlElement& element) const
{
    for (const CKrUIRibbonQuickAccessBarItemImpl* item : Items())
        if (item)
            item->WriteXML(element);
}

void CKrUIRibbonQuickAccessBarItemCollectionImpl::ApplyOverrides(const CKrXmlElement& records)
{
    QuickAccessItemRecords kind(*this);
    // The algorithm gets the raw array and not the list, so the owner that InsertAt would set has
    // to be set afterwards.
    KrUIApplyOverrides(records, Items(), kind);
    // Placed entries belong to the list's bar like the others.
    for (CKrUIRibbonQuickAccessBarItemImpl* item : Items())
        item->SetOwner(m_owner);
}

bool CKrUIRibbonQuickAccessBarItemCollectionImpl::WriteOverrides(
    CKrXmlElement& records, const CKrUIRibbonQuickAccessBarItemCollectionImpl& base) const
{
    // The view stores a non-const list, hence the cast.
    QuickAccessItemRecords kind(const_cast<CKrUIRibbonQuickAccessBarItemCollectionImpl&>(*this));
    return KrUIWriteOverrides(records, Items(), base.Items(), kind);
}

bool CKrUIRibbonQuickAccessBarItemCollectionImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    // Goes through all children, whatever their name. A "Name" element, for instance, makes
    // ImportCUI return false, and the entry made for it is deleted again.
    for (const CKrXmlElement* child : element.childElements()) {
        CKrUIRibbonQuickAccessBarItemImpl* item = KrUIRibbonMakeQuickAccessBarItem(CKrString());
        if (!item)
            continue;
        item->SetGroup(group);
        if (!item->ImportCUI(*child, group) || item->IsObsolete() || !Add(item))
            KrUIRibbonDeleteQuickAccessBarItem(item);
    }
    return true;
}

// --- bars ---------------------------------------------------------------------------------

void CKrUIRibbonQuickAccessBarImpl::SetGroup(CKrUIGroup* group)
{
    CKrUIItemImpl::SetGroup(group);
    // The list needs the group as well, because MakeRead takes it from the list when an override
    // record adds an entry.
    m_items.SetGroup(group);
}

// Replaces UID, name and obsolete mark even in a merge, so an element without a name empties the
// name; merge affects only how the entries are taken in.
bool CKrUIRibbonQuickAccessBarImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    SetUID(CKrString(element.attribute(kMenusUid)));
    m_name = CKrString(element.attribute(kMenusName));
    SetObsolete(KrUIReadsObsolete(element));
    m_items.ReadXML(element, group, merge);
    return true;
}

void CKrUIRibbonQuickAccessBarImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(kMenusBarElement);
    if (!GetUID().isEmpty())
        element.setAttribute(kMenusUid, GetUID());
    element.setAttribute(kMenusName, m_name);
    m_items.WriteXML(element);
}

void CKrUIRibbonQuickAccessBarImpl::ApplyChanged(const CKrXmlElement& record)
{
    if (record.hasAttribute(kMenusName))
        m_name = CKrString(record.attribute(kMenusName));
    // Without a group the entries made from records would stay unread, because their ReadXML
    // returns at once for a null group.
    if (!m_items.GetGroup())
        m_items.SetGroup(GetGroup());
    m_items.ApplyOverrides(record);
}

bool CKrUIRibbonQuickAccessBarImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonQuickAccessBarImpl& base) const
{
    // Further down the list's WriteOverrides stands before "|| written", so that a changed name
    // cannot short-circuit it and lose the entries' changes.
    bool written = false;
    if (m_name != base.m_name) {
        record.setAttribute(kMenusName, m_name);
        written = true;
    }
    // Also for a list that lost all its entries: its removals are recorded.
    if (m_items.GetCount() > 0 || base.m_items.GetCount() > 0)
        written = m_items.WriteOverrides(record, base.m_items) || written;
    return written;
}

bool CKrUIRibbonQuickAccessBarImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    SetUID(CKrString(element.attribute(kMenusUid)));
    // The name is the text of a child element here, not an attribute as in the group files;
    // without that element the name is empty.
    const CKrXmlElement* name = element.firstDescendant(QStringLiteral("Name"));
    m_name = CKrString(name ? name->text() : QString());
    // Entries that cannot be resolved are dropped inside, so a bar may end up with fewer entries
    // than the file lists, or with none.
    m_items.ImportCUI(element, group);
    return true;
}

bool CKrUIRibbonQuickAccessBarCollectionImpl::InsertAt(CKrUIRibbonQuickAccessBar* face, unsigned index)
{
    return PlaceNew(dynamic_cast<CKrUIRibbonQuickAccessBarImpl*>(face), index, true);
}

bool CKrUIRibbonQuickAccessBarCollectionImpl::Remove(CKrUIRibbonQuickAccessBar* face)
{
    auto* bar = dynamic_cast<CKrUIRibbonQuickAccessBarImpl*>(face);
    if (!bar || !Items().remove(bar))
        return false;
    // Runs only after the bar has really left the list. The bar itself lives on, and the callers
    // ReadRibbon and menusTakeRead delete it afterwards.
    KrUIForgetRibbonItem(GetGroup(), static_cast<CKrUIItem*>(bar));
    return true;
}

CKrUIRibbonQuickAccessBarImpl* CKrUIRibbonQuickAccessBarCollectionImpl::MakeRead(const CKrXmlElement* element)
{
    CKrUIRibbonQuickAccessBarImpl* bar = KrUIRibbonMakeQuickAccessBar(CKrString());
    if (!bar)
        return nullptr;
    // The bar gets the list's group before it reads, since its entries look up their definitions
    // there.
    bar->SetGroup(GetGroup());
    const CKrXmlElement empty(kMenusBarElement);
    bar->ReadXML(element ? *element : empty, GetGroup(), false);
    return bar;
}

bool CKrUIRibbonQuickAccessBarCollectionImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    for (const CKrXmlElement* child : element.childElements(kMenusBarElement)) {
        CKrUIRibbonQuickAccessBarImpl* bar = KrUIRibbonMakeQuickAccessBar(CKrString());
        if (!bar)
            continue;
        bar->SetGroup(group);
        // The bar is read in full before the search, because its UID is known only then. A bar
        // with an empty UID is never merged and goes in as a new one.
        bar->ReadXML(*child, group, merge);
        CKrUIRibbonQuickAccessBarImpl* existing =
            merge && !bar->GetUID().isEmpty()
                ? static_cast<CKrUIRibbonQuickAccessBarImpl*>(FindUIItemById(this, bar->GetUID()))
                : nullptr;
        menusTakeRead(*this, bar, existing, *child, group);
    }
    return true;
}

void CKrUIRibbonQuickAccessBarCollectionImpl::WriteXML(CKrXmlElement& element) const
{
    for (const CKrUIRibbonQuickAccessBarImpl* bar : Items())
        if (bar)
            bar->WriteXML(element);
}

void CKrUIRibbonQuickAccessBarCollectionImpl::ApplyOverrides(const CKrXmlElement& records)
{
    QuickAccessBarRecords kind(*this);
    KrUIApplyOverrides(records, Items(), kind);
}

bool CKrUIRibbonQuickAccessBarCollectionImpl::WriteOverrides(CKrXmlElement& records,
                                                             const CKrUIRibbonQuickAccessBarCollectionImpl& base) const
{
    QuickAccessBarRecords kind(const_cast<CKrUIRibbonQuickAccessBarCollectionImpl&>(*this));
    return KrUIWriteOverrides(records, Items(), base.Items(), kind);
}

// --- application-menu items -------------------------------------------------------------------

CKrUIRibbonSystemMenuItem* CKrUIRibbonSystemMenuItemImpl::GetOwner() const
{
    return m_owner;
}

// Passes the group down the tree, as when a clone moves to another group. A child that already has
// the group is passed over together with everything below it.
void CKrUIRibbonSystemMenuItemImpl::SetGroup(CKrUIGroup* group)
{
    CKrHasDefinition::SetGroup(group);
    m_items.SetGroup(group);
    for (CKrUIRibbonSystemMenuItemImpl* item : m_items.Items())
        if (item && item->GetGroup() != group)
            item->SetGroup(group);
}

bool CKrUIRibbonSystemMenuItemImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    if (!group)
        return false;
    SetUID(CKrString(element.attribute(kMenusUid)));
    // The binding is replaced by whatever the lookup gives, whereas a quick access entry keeps its
    // old one when the id is not found.
    SetDefinition(KrUIResolveDefinitionRef(group, CKrString(element.attribute(kMenusDefinitionRef))));
    m_name = CKrString(element.attribute(kMenusName));
    SetObsolete(KrUIReadsObsolete(element));
    // Only "bottom" sets the flag; an absent attribute or any other text clears it.
    m_atBottom = element.attribute(kMenusPosition).compare(kMenusBottom, Qt::CaseInsensitive) == 0;
    m_items.SetGroup(group);
    m_items.ReadXML(element, group, merge);
    return true;
}

// Name and definition reference are written even when empty; UID, obsolete mark and position
// appear only when they say something.
void CKrUIRibbonSystemMenuItemImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(kMenusSystemElement);
    if (!GetUID().isEmpty())
        element.setAttribute(kMenusUid, GetUID());
    element.setAttribute(kMenusName, m_name);
    element.setAttribute(kMenusDefinitionRef, menusDefinitionId(GetDefinition()));
    if (IsObsolete())
        element.setAttribute(QStringLiteral("obsolete"), QStringLiteral("true"));
    if (m_atBottom)
        element.setAttribute(kMenusPosition, kMenusBottom);
    m_items.WriteXML(element);
}

void CKrUIRibbonSystemMenuItemImpl::ApplyChanged(const CKrXmlElement& record)
{
    if (record.hasAttribute(kMenusName))
        m_name = CKrString(record.attribute(kMenusName));
    if (record.hasAttribute(kMenusDefinitionRef))
        SetDefinition(menusAnyDefinition(CKrString(record.attribute(kMenusDefinitionRef))));
    // The attribute counts even when it is empty: WriteChanges writes an empty position for an
    // item that left the bottom, and reading it here clears the flag.
    if (record.hasAttribute(kMenusPosition))
        m_atBottom = record.attribute(kMenusPosition).compare(kMenusBottom, Qt::CaseInsensitive) == 0;
    // Items made from records read nothing without a group, so the list gets the item's group
    // before the records are applied.
    if (!m_items.GetGroup())
        m_items.SetGroup(GetGroup());
    m_items.ApplyOverrides(record);
}

bool CKrUIRibbonSystemMenuItemImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonSystemMenuItemImpl& base) const
{
    // The sub-items are compared even when something was written already, because their call
    // stands first in the "or" below.
    bool written = false;
    if (m_name != base.m_name) {
        record.setAttribute(kMenusName, m_name);
        written = true;
    }
    if (menusDefinitionId(GetDefinition()) != menusDefinitionId(base.GetDefinition())) {
        record.setAttribute(kMenusDefinitionRef, menusDefinitionId(GetDefinition()));
        written = true;
    }
    if (m_atBottom != base.m_atBottom) {
        record.setAttribute(kMenusPosition, m_atBottom ? kMenusBottom : QString());
        written = true;
    }
    // Also for a list that lost all its entries: its removals are recorded.
    if (m_items.GetCount() > 0 || base.m_items.GetCount() > 0)
        written = m_items.WriteOverrides(record, base.m_items) || written;
    return written;
}

// Copies the item with everything below it, children by the same call. The copies keep their UIDs,
// group and definitions, and the top one belongs to no list, so the caller must add it or delete
// it.
CKrUIRibbonSystemMenuItemImpl* CKrUIRibbonSystemMenuItemImpl::Clone() const
{
    CKrUIRibbonSystemMenuItemImpl* copy = KrUIRibbonMakeSystemMenuItem(GetUID());
    if (!copy)
        return nullptr;
    copy->SetName(m_name);
    copy->SetDefinition(GetDefinition());
    copy->SetGroup(GetGroup());
    copy->SetObsolete(IsObsolete());
    copy->m_atBottom = m_atBottom;
    for (const CKrUIRibbonSystemMenuItemImpl* item : m_items.Items())
        if (CKrUIRibbonSystemMenuItemImpl* child = item ? item->Clone() : nullptr)
            if (!copy->m_items.Add(child))
                KrUIDeleteItem(child);
    return copy;
}

bool CKrUIRibbonSystemMenuItemCollectionImpl::InsertAt(CKrUIRibbonSystemMenuItem* face, unsigned index)
{
    auto* item = dynamic_cast<CKrUIRibbonSystemMenuItemImpl*>(face);
    // A separator has no UID of its own, so it is placed with the last argument false. The owner
    // is set only after the list has accepted the item.
    if (!item || !PlaceNew(item, index, !item->IsSeparator()))
        return false;
    item->SetOwner(m_owner);
    return true;
}

bool CKrUIRibbonSystemMenuItemCollectionImpl::Remove(CKrUIRibbonSystemMenuItem* face)
{
    auto* item = dynamic_cast<CKrUIRibbonSystemMenuItemImpl*>(face);
    if (!item || !Items().remove(item))
        return false;
    item->SetOwner(nullptr);
    item->SetDefinition(nullptr);
    // Only the group's own list has no owner. Items of a submenu are not reported as gone from the
    // group.
    if (!m_owner)
        KrUIForgetRibbonItem(GetGroup(), static_cast<CKrUIItem*>(item));
    return true;
}

CKrUIRibbonSystemMenuItemImpl* CKrUIRibbonSystemMenuItemCollectionImpl::MakeRead(const CKrXmlElement* element)
{
    CKrUIRibbonSystemMenuItemImpl* item = KrUIRibbonMakeSystemMenuItem(CKrString());
    if (!item)
        return nullptr;
    item->SetGroup(GetGroup());
    // Without an element the item stays as constructed, unnamed and unbound, which makes it a
    // separator; nothing is read, unlike in the quick access lists.
    if (element)
        item->ReadXML(*element, GetGroup(), false);
    return item;
}

// The first match wins, so an empty UID finds the first item without one.
CKrUIRibbonSystemMenuItemImpl* CKrUIRibbonSystemMenuItemCollectionImpl::FindItem(const CKrString& uid) const
{
    for (CKrUIRibbonSystemMenuItemImpl* item : Items())
        if (item && item->GetUID() == uid)
            return item;
    return nullptr;
}

bool CKrUIRibbonSystemMenuItemCollectionImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    if (!group)
        return false;
    for (const CKrXmlElement* child : element.childElements(kMenusSystemElement)) {
        CKrUIRibbonSystemMenuItemImpl* item = KrUIRibbonMakeSystemMenuItem(CKrString());
        if (!item)
            continue;
        // The item is given the group before reading, and reading comes before the search because
        // it supplies the UID to look for.
        item->SetGroup(group);
        item->ReadXML(*child, group, merge);
        // A separator's element is read into the first item without UID.
        menusTakeRead(*this, item, merge ? FindItem(item->GetUID()) : nullptr, *child, group);
    }
    return true;
}

void CKrUIRibbonSystemMenuItemCollectionImpl::WriteXML(CKrXmlElement& element) const
{
    for (const CKrUIRibbonSystemMenuItemImpl* item : Items())
        if (item)
            item->WriteXML(element);
}

void CKrUIRibbonSystemMenuItemCollectionImpl::ApplyOverrides(const CKrXmlElement& records)
{
    SystemMenuRecords kind(*this);
    // Works on the raw array, past InsertAt, so the loop below sets the owner for the items that
    // were placed.
    KrUIApplyOverrides(records, Items(), kind);
    for (CKrUIRibbonSystemMenuItemImpl* item : Items())
        item->SetOwner(m_owner);
}

// Walks the live items in order and matches each with a base item, writing added, changed and
// moved records on the way; base items left over are written as removed. It expects no null
// pointers in either list.
bool CKrUIRibbonSystemMenuItemCollectionImpl::WriteOverrides(CKrXmlElement& records,
                                                             const CKrUIRibbonSystemMenuItemCollectionImpl& base) const
{
    // The caller's record may hold other children already, so the result depends on growth and not
    // on the count itself.
    const int before = records.childCount();
    const OdArray<CKrUIRibbonSystemMenuItemImpl*>& baseItems = base.Items();
    // One flag for each base item, so that none is matched twice and the leftovers are known at
    // the end.
    std::vector<bool> matched(baseItems.size(), false);
    const OdArray<CKrUIRibbonSystemMenuItemImpl*>& items = Items();
    // A separator has no UID and nothing below it: an unnamed, unbound item
    // that holds a menu (the root "RSM") is matched by its UID like others.
    const auto separator = [](const CKrUIRibbonSystemMenuItemImpl& item) {
        return item.IsSeparator() && item.GetUID().isEmpty() && item.Items().GetCount() == 0;
    };
    for (unsigned i = 0; i < items.length(); ++i) {
        const CKrUIRibbonSystemMenuItemImpl& item = *items[i];
        if (separator(item)) {
            // Separators match by position alone. With base A, separator, B and now A, B,
            // separator, B is moved to 1, the separator is added at 2 and the base one at 1 is
            // removed.
            if (i < baseItems.length() && separator(*baseItems[i]) && !matched[i]) {
                matched[i] = true;
                continue;
            }
            // The record has neither UID nor element, which is how MakeFromRecord recognizes a
            // separator.
            records.appendElement(QStringLiteral("added")).setAttribute(QStringLiteral("index"), qlonglong(i));
            continue;
        }
        int found = -1;
        for (unsigned j = 0; j < baseItems.length(); ++j)
            if (baseItems[j]->GetUID() == item.GetUID()) {
                found = int(j);
                break;
            }
        CKrString uid = item.GetUID();
        // Another command under the same UID is a removal and an addition;
        // the live item keeps its UID.
        if (found >= 0 && item.GetDefinition() && baseItems[unsigned(found)]->GetDefinition() &&
            item.GetDefinition()->GetId() != baseItems[unsigned(found)]->GetDefinition()->GetId()) {
            // Forgetting the match leaves the base item to be written as removed under the old
            // UID, while the addition gets a new one; with the same UID the two records could not
            // be told apart. A definition merely gained or lost stays a change.
            found = -1;
            uid = KrUICreateUID();
        }
        // Also true for a second live item with a UID matched before: it is written as an
        // addition.
        if (found < 0 || matched[size_t(found)]) {
            CKrXmlElement& added = records.appendElement(QStringLiteral("added"));
            added.setAttribute(kMenusUid, uid);
            added.setAttribute(QStringLiteral("index"), qlonglong(i));
            item.WriteXML(added);
            // WriteXML put the live item's UID into the element, so it is overwritten to agree
            // with the record's when a new one was made.
            if (CKrXmlElement* written = added.firstChildElement(kMenusSystemElement))
                written->setAttribute(kMenusUid, uid);
            continue;
        }
        matched[size_t(found)] = true;
        // The record must exist before WriteChanges can fill it, and it is taken out again if
        // nothing differs.
        CKrXmlElement& changed = records.appendElement(QStringLiteral("changed"));
        changed.setAttribute(kMenusUid, uid);
        if (!item.WriteChanges(changed, *baseItems[unsigned(found)]))
            records.takeChild(&changed);
        // Positions are compared as they stand in the full lists. With base A, B and now N, A, B,
        // N is added at 0, and A and B are moved to 1 and 2 although their order is the same.
        if (unsigned(found) != i) {
            CKrXmlElement& moved = records.appendElement(QStringLiteral("moved"));
            moved.setAttribute(kMenusUid, uid);
            moved.setAttribute(QStringLiteral("new_index"), qlonglong(i));
        }
    }
    // Written last, when all live items have had their chance to match.
    for (unsigned j = 0; j < baseItems.length(); ++j)
        if (!matched[j])
            records.appendElement(QStringLiteral("removed")).setAttribute(kMenusUid, baseItems[j]->GetUID());
    return records.childCount() > before;
}
