/*
 * Models toolbars and what is on them with a single item type: a toolbar owns a list of items that
 * may be buttons, separators or flyouts. Items are read from a group file, a CUI import or
 * override records, and written back whole or as differences from a base. The "full" flag selects
 * the toolbar's own part, such as its place, default visibility and matrix state, while the
 * children are written without it. Names and some states are passed on to the live toolbar or
 * action when there is one. Membership in the tool matrix is kept in the profile settings, not in
 * the XML.
 */
#include "KrUIToolbarItemImpl.h"
#include "KrMainFrame.h"
#include "KrSettings.h"
#include "KrUI.h"
#include "KrUIItemDefinitionImpl.h"
#include "KrUILiveSide.h"
#include "KrUIModel.h"
#include "KrUIModelServices.h"
#include "KrUIOverrides.h"
#include "KrXmlTree.h"
#include <QHash>
#include <QSet>

namespace {
const QString kToolbar = QStringLiteral("toolbar");
const QString kUid = QStringLiteral("UID");
const QString kName = QStringLiteral("name");
const QString kDefinitionRef = QStringLiteral("definition_ref");
const QString kType = QStringLiteral("type");
const QString kOnByDefault = QStringLiteral("on_by_default");
const QString kMovable = QStringLiteral("movable");
const QString kOrientation = QStringLiteral("orientation");
const QString kX = QStringLiteral("def_x_location");
const QString kY = QStringLiteral("def_y_location");
const QString kRows = QStringLiteral("rows");
const QString kDockRow = QStringLiteral("dock_row");
const QString kDockColumn = QStringLiteral("dock_column");
const QString kObsolete = QStringLiteral("obsolete");
const QString kUseIcon = QStringLiteral("use_icon");
const QString kDieselLabel = QStringLiteral("diesel_label");
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
const QString kExpanded = QStringLiteral("expanded");
const QString kIndex = QStringLiteral("index");
const QString kVisible = QStringLiteral("visible");

QString boolText(bool value)
{
    return value ? kTrue : kFalse;
}

// The id of the item's command, empty without one, so that two items without a definition compare
// as equal.
CKrString definitionId(const CKrUIToolbarItemImpl& item)
{
    const CKrUIItemDefinition* definition = item.GetDefinition();
    return definition ? definition->GetId() : CKrString();
}

// The element's name without a namespace prefix.
QString localName(const CKrXmlElement& element)
{
    const QString& tag = element.tagName();
    // Without a colon indexOf gives -1, so the whole name is taken; for "x:Alias" it gives 1 and
    // the text from position 2 on is "Alias".
    return tag.mid(tag.indexOf(QLatin1Char(':')) + 1);
}

// Reads an integer attribute into `field` when present (0 for text that is
// no number).
void readIfPresent(const CKrXmlElement& element, const QString& name, int& field)
{
    // An absent attribute leaves the field alone, which lets a change record name only what
    // differs.
    if (element.hasAttribute(name))
        field = KrUIDecimal(element.attribute(name));
}

// The record kind of the toolbar lists for the generic record algorithms.
struct ToolbarKind
{
    CKrUIToolbarItemCollectionImpl& list;
    // Handed on to ReadXML and ApplyChanges: whether layout, default visibility and child records
    // are taken over as well.
    bool full;

    QString RecordKey() const { return kUid; }
    bool Ordered() const { return true; }
    CKrString Key(const CKrUIToolbarItemImpl& item) const { return item.GetUID(); }
    const CKrUIItemDefinition* Definition(const CKrUIToolbarItemImpl& item) const { return item.GetDefinition(); }
    CKrUIToolbarItemImpl* Make(const CKrXmlElement* element, const CKrString& uid)
    {
        CKrUIToolbarItemImpl* item = KrUIToolbarItemImpl(KrUICreateToolbarItem(CKrUIToolbarItem::kButton, CKrString()));
        // A record without UID stands for a separator.
        if (uid.isEmpty()) {
            item->MakeSeparator();
        } else {
            // The group comes before the element, as in the list's own ReadXML, so that the item
            // and its child list know it while they read.
            item->SetGroup(list.GetGroup());
            if (element && element->tagName() == kToolbar)
                item->ReadXML(*element, list.GetGroup(), full, false);
        }
        item->SetParent(list.GetOwner());
        return item;
    }
    bool Add(CKrUIToolbarItemImpl* item) { return list.Add(item); }
    void Remove(CKrUIToolbarItemImpl* item) { list.Remove(item); }
    void Destroy(CKrUIToolbarItemImpl* item)
    {
        // Undoes the SetParent of Make, so the item no longer points at the list's owner when it
        // is deleted.
        item->SetParent(nullptr);
        KrUIDeleteToolbarItem(item);
    }
    void ApplyChanges(CKrUIToolbarItemImpl& item, const CKrXmlElement& record) { item.ApplyChanges(record, full); }
};
} // namespace

// The settings group of one toolbar: for the UID "TB1" it is
// "preferences_matrixtoolbar/toolbars/TB1". ReadXML and WriteMatrixState both build it here and so
// meet at the same place.
CKrString KrUIMatrixToolbarGroup(const CKrString& uid)
{
    return CKrString(QStringLiteral("preferences_matrixtoolbar/toolbars/") + uid);
}

// ---------------------------------------------------------------------------
// Item

CKrUIToolbarItemImpl::CKrUIToolbarItemImpl() : CKrUIToolbarItemImpl(kButton, CKrString()) {}

CKrUIToolbarItemImpl::CKrUIToolbarItemImpl(int kind, const CKrString& uid) : CKrHasDefinition(uid), m_kind(kind) {}

CKrUIToolbarItemImpl::~CKrUIToolbarItemImpl()
{
    // No rename may reach the item once its members start to go. For an item that follows no
    // definition the connection is empty, and disconnecting it does nothing.
    QObject::disconnect(m_renamed);
}

void CKrUIToolbarItemImpl::SetName(const CKrString& name)
{
    m_name = name;
    // The stored name is changed first, since the live side gets the whole item and not the text.
    if (CKrUILiveSide* live = KrUILiveSide())
        live->UpdateActionText(*this);
}

QObject* CKrUIToolbarItemImpl::RefreshAction()
{
    CKrUILiveSide* side = KrUILiveSide();
    return side ? side->RefreshAction(*this) : nullptr;
}

void CKrUIToolbarItemImpl::SetAction(QObject* action)
{
    // Stored before the live side is called, so that the text update finds the new action in the
    // item.
    m_qtObject = action;
    if (CKrUILiveSide* live = KrUILiveSide())
        live->UpdateActionText(*this);
}

void CKrUIToolbarItemImpl::AddAlias(const CKrString& alias)
{
    if (!alias.isEmpty())
        m_aliases.append(alias);
}

void CKrUIToolbarItemImpl::SetDefinition(CKrUIItemDefinition* definition)
{
    CKrHasDefinition::SetDefinition(definition);
    // Each change of the definition has to be followed by this call, or the item would go on
    // listening to the old one's renames.
    FollowDefinition();
}

void CKrUIToolbarItemImpl::SetGroup(CKrUIGroup* group)
{
    CKrUIItemImpl::SetGroup(group);
    // The child list gets the same group, so items added to it later belong to the group as well.
    m_children.SetGroup(group);
    m_children.SetGroupOwned(true);
    EnsureDefinitionInGroup();
    // Called again because the step before may leave the item with another definition than it had.
    FollowDefinition();
}

void CKrUIToolbarItemImpl::FollowDefinition()
{
    auto* definition = KrUIDefinitionImpl(GetDefinition());
    // The address alone does not prove that the item still listens: Qt drops a connection when its
    // sender is destroyed, and the handle then tests as false. A new definition at the old address
    // is therefore connected afresh.
    if (m_followed == definition && (definition != nullptr) == bool(m_renamed))
        return;
    QObject::disconnect(m_renamed);
    m_renamed = QMetaObject::Connection();
    m_followed = definition;
    if (definition)
        m_renamed = connect(definition, &CKrUIItemDefinitionImpl::NameChanged, this,
                            &CKrUIToolbarItemImpl::OnDefinitionRenamed);
}

void CKrUIToolbarItemImpl::OnDefinitionRenamed(const QString& name)
{
    // Goes through SetName, so the live action's text follows the new name too.
    SetName(CKrString(name));
}

CKrUIToolbarItem* CKrUIToolbarItemImpl::GetParent() const
{
    return m_parent;
}

// There is no flag for a separator; it is recognised by what it lacks: a button without
// definition, without flyout target and with a blank name. A name of spaces and line feeds counts
// as blank, while any other character, even a tab, makes the item a button. Giving a separator a
// name or a command therefore ends its being one.
bool CKrUIToolbarItemImpl::IsSeparator() const
{
    if (m_kind != kButton || GetDefinition() || !m_flyoutTarget.isEmpty())
        return false;
    for (const QChar c : m_name)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\n'))
            return false;
    return true;
}

void CKrUIToolbarItemImpl::MakeSeparator()
{
    // Dropping the definition also ends the rename connection; otherwise a later rename of the
    // command would give the separator a name again. The kind and the flyout target are left as
    // they are.
    SetDefinition(nullptr);
    m_name.clear();
}

void CKrUIToolbarItemImpl::SetFlyoutTarget(const CKrString& target)
{
    // A target turns the item into a flyout, but clearing the target does not turn it back into a
    // button.
    if (!target.isEmpty())
        m_kind = kFlyout;
    m_flyoutTarget = target;
}

void CKrUIToolbarItemImpl::SetMovable(bool movable)
{
    // Without a main window neither the field nor a toolbar is changed. ReadXML and ApplyChanges
    // set the field directly and so do not depend on the window.
    if (!KrUIMainFrame())
        return;
    m_movable = movable;
    CKrToolBars* toolBars = krToolBars();
    // The live toolbar is found by m_objectName, which is made from the group's id and the UID
    // when a toolbar is read or imported.
    if (CKrToolBar* live = toolBars ? toolBars->FindToolBar(m_objectName) : nullptr)
        live->SetMovable(movable);
}

void CKrUIToolbarItemImpl::SetInToolMatrix(bool in)
{
    m_inMatrix = in;
    // An item outside the matrix cannot be visible in it. Entering the matrix leaves the
    // visibility as it was.
    if (!in)
        m_visibleInMatrix = false;
    CKrToolBars* toolBars = krToolBars();
    CKrToolBar* live = toolBars ? toolBars->FindToolBar(m_objectName) : nullptr;
    if (!live)
        return;
    if (in) {
        // Inside the matrix the toolbar needs no widget of its own.
        live->DestroyWidget(false);
        return;
    }
    if (!KrUIMainFrame())
        return;
    if (CKrMatrixToolbar* matrix = krMatrixToolbar())
        matrix->RemoveToolBar(GetUID());
    // A toolbar that has left the matrix and has no widget is shown nowhere, so its toggle must
    // not stay checked.
    if (!live->HasWidget())
        live->SetToggleChecked(false);
}

// True tells that the item was in the matrix when the call began. If the matrix is not shown, the
// call also takes the item out of it, so the state may have changed when it returns.
bool CKrUIToolbarItemImpl::CheckToolMatrix()
{
    CKrMatrixToolbar* matrix = KrUIMainFrame() ? krMatrixToolbar() : nullptr;
    if (!matrix || !m_inMatrix)
        return false;
    if (!matrix->IsShown())
        SetInToolMatrix(false);
    return true;
}

void CKrUIToolbarItemImpl::ClearQtObjects()
{
    // One set serves the whole walk, so that toolbars reached through flyouts share it.
    std::set<const CKrUIToolbarItemImpl*> visited;
    ClearQtObjects(visited);
}

void CKrUIToolbarItemImpl::ClearQtObjects(std::set<const CKrUIToolbarItemImpl*>& visited)
{
    // Flyouts can lead back to a toolbar already seen. If A opens B and B opens A, the walk goes
    // A, B and stops when A cannot be inserted again; without this test it would not end.
    if (!visited.insert(this).second)
        return;
    m_qtObject = nullptr;
    for (CKrUIToolbarItemImpl* child : m_children.Items()) {
        child->m_qtObject = nullptr;
        // Only a flyout with a group leads on to another toolbar; for other children, clearing
        // their own pointer is enough.
        if (child->GetType() != kFlyout || !child->GetGroup())
            continue;
        // The toolbar the flyout opens: the first of the child's group with
        // the target as UID. Cast to the tree collection, not the derived
        // list: this also runs while the group's list is being destroyed.
        using ToolbarTree = CKrUITreeCollectionImpl<CKrUIToolbarItemCollection, CKrUIToolbarItemImpl,
                                                    KrUIDeleteToolbarItem, true>;
        for (CKrUIToolbarItemImpl* toolbar :
             static_cast<ToolbarTree*>(child->GetGroup()->GetToolbars())->Items())
            if (toolbar->GetUID() == child->GetFlyoutTarget()) {
                toolbar->ClearQtObjects(visited);
                break;
            }
    }
}

bool CKrUIToolbarItemImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool full, bool merge)
{
    if (!group)
        return false;
    SetUID(CKrString(element.attribute(kUid)));
    const CKrString reference(element.attribute(kDefinitionRef));
    CKrUIItemDefinition* definition = KrUIResolveDefinitionRef(group, reference);
    SetDefinition(definition);
    // Reset first, because a merge reads into an item that may have been a flyout. The target
    // below can make it one again, and an explicit "type" has the last word.
    m_kind = kButton;
    // A reference that names no command is the toolbar a flyout opens.
    if (!definition && !reference.isEmpty())
        SetFlyoutTarget(reference);
    SetName(CKrString(element.attribute(kName)));
    // For a group with the id "MAIN" and the UID "TB1" this gives "MAIN_TB1", the name by which
    // the live toolbar is looked up.
    if (full)
        m_objectName = CKrString(group->GetId() + QLatin1Char('_') + GetUID());
    m_children.ReadXML(&element, group, full, merge);
    if (element.hasAttribute(kType))
        m_kind = KrUIDecimal(element.attribute(kType));
    if (full) {
        // The two flags have opposite defaults: only "true" switches a toolbar on, while only
        // "false" makes it fixed. Any other text leaves it off and movable.
        m_onByDefault = element.attribute(kOnByDefault) == kTrue;
        m_movable = element.attribute(kMovable) != kFalse;
        if (CKrSettings* settings = KrUIProfileSettings()) {
            const CKrString settingsGroup = KrUIMatrixToolbarGroup(GetUID());
            // The existence of the settings group is itself the mark of membership. Visibility
            // starts out equal to it and is then replaced by the stored value, if there is one.
            m_inMatrix = m_visibleInMatrix = settings->ContainsGroup(settingsGroup);
            if (m_inMatrix) {
                m_expanded = settings->GetValue<int>(settingsGroup, CKrString(kExpanded)) != 0;
                m_matrixIndex = settings->GetValue<int>(settingsGroup, CKrString(kIndex));
                if (settings->ContainsKey(settingsGroup, CKrString(kVisible)))
                    m_visibleInMatrix = settings->GetValue<int>(settingsGroup, CKrString(kVisible)) != 0;
            } else {
                m_expanded = true;
            }
        }
        const int orientation = KrUIDecimal(element.attribute(kOrientation));
        // The number 0 stands for no orientation given, so the item keeps the one it has. The
        // positions below have no such rule and take 0 as it is.
        if (orientation != 0)
            m_orientation = orientation;
        m_x = KrUIDecimal(element.attribute(kX));
        m_y = KrUIDecimal(element.attribute(kY));
        m_rows = KrUIDecimal(element.attribute(kRows));
        m_dockRow = KrUIDecimal(element.attribute(kDockRow));
        m_dockColumn = KrUIDecimal(element.attribute(kDockColumn));
    }
    SetObsolete(KrUIReadsObsolete(element));
    // These two flags accept any letter case, so "True" counts here but not for on_by_default.
    m_useIcon = element.attribute(kUseIcon).compare(kTrue, Qt::CaseInsensitive) == 0;
    m_dieselLabel = element.attribute(kDieselLabel).compare(kTrue, Qt::CaseInsensitive) == 0;
    return true;
}

bool CKrUIToolbarItemImpl::WriteXML(CKrXmlElement& parent, bool full) const
{
    CKrXmlElement& element = parent.appendElement(kToolbar);
    if (!GetUID().isEmpty())
        element.setAttribute(kUid, GetUID());
    element.setAttribute(kName, m_name);
    // One attribute serves two purposes: the command's id, or the flyout's target when there is no
    // command. ReadXML tells them apart by whether the reference leads to a definition.
    element.setAttribute(kDefinitionRef, GetDefinition() ? GetDefinition()->GetId() : m_flyoutTarget);
    // Buttons write no type, as ReadXML starts from a button when the attribute is absent.
    if (m_kind != kButton)
        element.setAttribute(kType, qlonglong(m_kind));
    if (full) {
        element.setAttribute(kOnByDefault, boolText(m_onByDefault));
        element.setAttribute(kMovable, boolText(m_movable));
        element.setAttribute(kOrientation, qlonglong(m_orientation));
        element.setAttribute(kX, qlonglong(m_x));
        element.setAttribute(kY, qlonglong(m_y));
        element.setAttribute(kRows, qlonglong(m_rows));
        element.setAttribute(kDockRow, qlonglong(m_dockRow));
        element.setAttribute(kDockColumn, qlonglong(m_dockColumn));
    }
    if (IsObsolete())
        element.setAttribute(kObsolete, kTrue);
    if (m_useIcon)
        element.setAttribute(kUseIcon, kTrue);
    if (m_dieselLabel)
        element.setAttribute(kDieselLabel, kTrue);
    m_children.WriteXML(element, false);
    // Writing a whole toolbar also updates the profile settings, although the method leaves the
    // item itself unchanged.
    if (full)
        WriteMatrixState();
    return true;
}

void CKrUIToolbarItemImpl::WriteMatrixState() const
{
    CKrSettings* settings = KrUIProfileSettings();
    if (!settings)
        return;
    const CKrString settingsGroup = KrUIMatrixToolbarGroup(GetUID());
    if (!m_inMatrix) {
        // The group has to go and not merely be emptied of values, because ReadXML takes its
        // existence as membership.
        settings->RemoveGroup(settingsGroup);
        return;
    }
    // In this state the stored expansion and index are left alone; the removal above has no such
    // condition.
    if (KrUIInNoDocumentState())
        return;
    CKrMatrixToolbar* matrix = KrUIMainFrame() ? krMatrixToolbar() : nullptr;
    settings->SetIntValue(settingsGroup, CKrString(kExpanded), m_expanded ? 1 : 0);
    // The position is asked of the live matrix at the time of writing; without a matrix, -1 is
    // stored.
    settings->SetIntValue(settingsGroup, CKrString(kIndex), matrix ? matrix->IndexOfToolBar(GetUID()) : -1);
}

void CKrUIToolbarItemImpl::ApplyChanges(const CKrXmlElement& record, bool full)
{
    if (record.hasAttribute(kName))
        SetName(CKrString(record.attribute(kName)));
    if (record.hasAttribute(kDefinitionRef)) {
        const CKrString id(record.attribute(kDefinitionRef));
        CKrUI* ui = KrUIManager();
        // An empty id, or no UI manager, takes the definition away. The item then keeps its name,
        // which may have been changed just above.
        SetDefinition(ui && !id.isEmpty() ? ui->GetItemDefinition(CKrString(), id) : nullptr);
    }
    if (!full)
        return;
    if (record.hasAttribute(kOnByDefault))
        m_onByDefault = record.attribute(kOnByDefault) == kTrue;
    if (record.hasAttribute(kMovable))
        m_movable = record.attribute(kMovable) != kFalse;
    readIfPresent(record, kOrientation, m_orientation);
    readIfPresent(record, kX, m_x);
    readIfPresent(record, kY, m_y);
    readIfPresent(record, kRows, m_rows);
    readIfPresent(record, kDockRow, m_dockRow);
    readIfPresent(record, kDockColumn, m_dockColumn);
    // The child records are in the same record element as the changed attributes. The children are
    // entries on the toolbar, so they get no layout values.
    m_children.ApplyOverrides(record, false);
}

bool CKrUIToolbarItemImpl::WriteChanges(CKrXmlElement& record, const CKrUIToolbarItemImpl& base, bool full) const
{
    bool any = false;
    // Each written attribute also marks the record as used. The caller appends the record
    // beforehand and takes it away again when the result is false.
    const auto write = [&](const QString& name, const QString& value) {
        record.setAttribute(name, value);
        any = true;
    };
    if (m_name != base.m_name)
        write(kName, m_name);
    const CKrString id = definitionId(*this);
    if (id != definitionId(base))
        write(kDefinitionRef, id);
    if (!full)
        return any;
    if (m_onByDefault != base.m_onByDefault)
        write(kOnByDefault, boolText(m_onByDefault));
    if (m_movable != base.m_movable)
        write(kMovable, boolText(m_movable));
    // Pairs each attribute name with the field it stands for, so one loop compares them all. If
    // rows goes from 1 to 2 and nothing else differs, the record gets only rows="2".
    const std::pair<const QString*, int CKrUIToolbarItemImpl::*> layout[] = {
        {&kOrientation, &CKrUIToolbarItemImpl::m_orientation}, {&kX, &CKrUIToolbarItemImpl::m_x},
        {&kY, &CKrUIToolbarItemImpl::m_y},                     {&kRows, &CKrUIToolbarItemImpl::m_rows},
        {&kDockRow, &CKrUIToolbarItemImpl::m_dockRow},         {&kDockColumn, &CKrUIToolbarItemImpl::m_dockColumn}};
    for (const auto& [name, field] : layout)
        if (this->*field != base.*field)
            write(*name, QString::number(this->*field));
    // Child differences go into this same record, so a toolbar whose own attributes are unchanged
    // is still recorded when its buttons differ.
    if (!m_children.Items().isEmpty() && m_children.WriteOverrides(record, base.m_children, false))
        any = true;
    return any;
}

bool CKrUIToolbarItemImpl::ImportCUI(const CKrXmlElement& toolbar, CKrUIGroup* group)
{
    SetUID(CKrString(toolbar.attribute(kUid)));
    readIfPresent(toolbar, QStringLiteral("xval"), m_x);
    readIfPresent(toolbar, QStringLiteral("yval"), m_y);
    readIfPresent(toolbar, QStringLiteral("rows"), m_rows);
    static const std::pair<const char*, int> orientations[] = {
        {"left", kLeft}, {"right", kRight}, {"top", kTop}, {"bottom", kBottom}, {"floating", kFloating}};
    const QString orient = toolbar.attribute(QStringLiteral("ToolbarOrient"));
    // Text that matches no entry, or a missing attribute, leaves the orientation as it was.
    for (const auto& [text, value] : orientations)
        if (orient == QLatin1String(text))
            m_orientation = value;

    for (const CKrXmlElement* child : toolbar.childElements()) {
        // The prefix is cut off so that elements such as "x:Name" are recognised like "Name".
        const QString name = localName(*child);
        if (name == QLatin1String("Alias")) {
            m_aliases.append(CKrString(child->text()));
        } else if (name == QLatin1String("Name")) {
            SetName(CKrString(child->text()));
        } else if (name == QLatin1String("ToolbarButton") || name == QLatin1String("ToolbarFlyout")) {
            auto* item = new CKrUIToolbarItemImpl();
            const QString target = QStringLiteral("pTargetAlias");
            // The target has to be set before the button is imported, because it makes the item a
            // flyout, and only a flyout is accepted without a known command.
            if (name == QLatin1String("ToolbarFlyout") && child->hasAttribute(target))
                item->SetFlyoutTarget(CKrString(child->attribute(target)));
            // The item belongs to this method until Add takes it, so a refused one is deleted
            // here.
            if (!item->ImportCUIButton(*child, group) || !m_children.Add(item))
                delete item;
        }
    }
    // Built last from the UID read above; without a group the name starts with the underscore.
    m_objectName = CKrString((group ? QString(group->GetId()) : QString()) + QLatin1Char('_') + GetUID());
    return false;
}

// Fills one entry and tells whether it is worth keeping: separators, flyouts and buttons whose
// macro the group defines are. A button with an unknown macro gives false, and the caller then
// deletes it.
bool CKrUIToolbarItemImpl::ImportCUIButton(const CKrXmlElement& button, CKrUIGroup* group)
{
    if (!group)
        return false;
    SetUID(CKrString(button.attribute(kUid)));
    if (button.attribute(QStringLiteral("IsSeparator")) == kTrue) {
        MakeSeparator();
        return true;
    }
    // Searched at any depth, not only among the direct children.
    const CKrXmlElement* name = button.firstDescendant(QStringLiteral("Name"));
    SetName(CKrString(name ? name->text() : QString()));
    const CKrXmlElement* macro = button.firstDescendant(QStringLiteral("MacroRef"));
    const CKrString id(macro ? macro->attribute(QStringLiteral("MenuMacroID")) : QString());
    CKrUIItemDefinition* definition = id.isEmpty() ? nullptr : group->GetItemDefinitions()->Find(id);
    if (!definition)
        return m_kind == kFlyout;
    SetDefinition(definition);
    return true;
}

ToolBarData& GetToolBarWidgetState(const CKrUIToolbarItem& item, ToolBarData& record)
{
    record.valid = true;
    // Outside the matrix a toolbar counts as visible; inside it the item's own matrix visibility
    // decides.
    record.visible = item.IsInToolMatrix() ? item.IsVisibleInToolMatrix() : true;
    record.floating = false;
    switch (const int orientation = item.GetOrientation()) {
    case CKrUIToolbarItem::kLeft:
    case CKrUIToolbarItem::kRight:
    case CKrUIToolbarItem::kTop:
    // The orientation value serves directly as the dock area. The record's x and y are not touched
    // for a docked toolbar.
    case CKrUIToolbarItem::kBottom: record.dockArea = orientation; break;
    default:
        // Every orientation other than the four sides floats, but only the explicit floating one
        // brings a position; for the others x and y keep what the caller put in the record.
        record.floating = true;
        if (orientation == CKrUIToolbarItem::kFloating) {
            record.x = item.GetDefaultXLocation();
            record.y = item.GetDefaultYLocation();
        }
    }
    record.dockRow = item.GetDockRow();
    record.dockColumn = item.GetDockColumn();
    return record;
}

// ---------------------------------------------------------------------------
// Collection

CKrUIToolbarItemCollectionImpl::CKrUIToolbarItemCollectionImpl(CKrUIToolbarItemImpl* owner)
    : CKrUITreeCollectionImpl(CKrString(QStringLiteral("TTB")), owner)
{
}

CKrUIToolbarItemCollectionImpl::~CKrUIToolbarItemCollectionImpl() = default;

CKrUIToolbarItem* CKrUIToolbarItemCollectionImpl::FindByAlias(const CKrString& alias) const
{
    for (CKrUIToolbarItemImpl* item : Items())
        if (item->GetAliases().contains(alias))
            return item;
    return nullptr;
}

CKrUIToolbarItem* CKrUIToolbarItemCollectionImpl::FindById(const CKrString& uid) const
{
    // The first match counts when a UID occurs more than once. The map in ReadXML follows the same
    // rule.
    for (CKrUIToolbarItemImpl* item : Items())
        if (item->GetUID() == uid)
            return item;
    return nullptr;
}

bool CKrUIToolbarItemCollectionImpl::ReadXML(const CKrXmlElement* element, CKrUIGroup* group, bool full, bool merge)
{
    if (!element)
        return true;
    if (!group)
        return false;
    // The list's UIDs, and its first item of each, kept as items come: no
    // element walks the list.
    QSet<QString> uids;
    QHash<QString, CKrUIToolbarItemImpl*> firstOf;
    for (CKrUIToolbarItemImpl* held : Items()) {
        uids.insert(held->GetUID());
        // Inserting over an entry would leave the last item of a UID in the map, while FindById
        // gives the first.
        if (!firstOf.contains(held->GetUID()))
            firstOf.insert(held->GetUID(), held);
    }
    for (const CKrXmlElement* entry : element->childElements(kToolbar)) {
        CKrUIToolbarItemImpl* item = KrUIToolbarItemImpl(KrUICreateToolbarItem(CKrUIToolbarItem::kButton, CKrString()));
        item->SetGroup(group);
        // The element is always read into a new item first, as its UID decides whether a present
        // item takes it over.
        item->ReadXML(*entry, group, full, merge);
        if (merge) {
            if (CKrUIToolbarItemImpl* present = firstOf.value(item->GetUID(), nullptr)) {
                // The new item has served its purpose; the element is read a second time, now into
                // the item the list already holds.
                KrUIDeleteToolbarItem(item);
                present->ReadXML(*entry, group, full, true);
                if (present->IsObsolete()) {
                    // Copied before the item is destroyed, as the map is still to be corrected
                    // under this UID.
                    const QString uid = present->GetUID();
                    Remove(present);
                    KrUIDeleteToolbarItem(present);
                    firstOf.remove(uid);
                    // Another item with the same UID may still be in the list. It becomes the
                    // first, so later elements are merged into it and not into the destroyed one.
                    if (CKrUIToolbarItemImpl* next = KrUIToolbarItemImpl(FindById(CKrString(uid))))
                        firstOf.insert(uid, next);
                }
                continue;
            }
        }
        if (item->IsObsolete() || !AppendNew(item, uids)) {
            KrUIDeleteToolbarItem(item);
            continue;
        }
        // When merging, a later element of this section with the same UID is then read into this
        // item and not added beside it.
        if (!firstOf.contains(item->GetUID()))
            firstOf.insert(item->GetUID(), item);
    }
    return true;
}

bool CKrUIToolbarItemCollectionImpl::WriteXML(CKrXmlElement& parent, bool full) const
{
    for (const CKrUIToolbarItemImpl* item : Items())
        if (!item->IsRuntime())
            item->WriteXML(parent, full);
    return true;
}

void CKrUIToolbarItemCollectionImpl::ApplyOverrides(const CKrXmlElement& records, bool full)
{
    ToolbarKind kind{*this, full};
    KrUIApplyOverrides(records, Items(), kind);
}

// Describes the difference from the base list as "added", "changed", "moved" and "removed"
// records. Separators are matched by position and all other items by UID, each base entry found
// being ticked off in "matched"; what is left unticked at the end was removed.
bool CKrUIToolbarItemCollectionImpl::WriteOverrides(CKrXmlElement& records, const CKrUIToolbarItemCollectionImpl& base,
                                                    bool full) const
{
    // The element may already hold other content, so the result is whether the number of children
    // has grown.
    const int before = records.childCount();
    // Runtime items belong to no file: they are left out, and positions are
    // counted without them.
    std::vector<const CKrUIToolbarItemImpl*> items;
    for (const CKrUIToolbarItemImpl* item : Items())
        if (!item->IsRuntime())
            items.push_back(item);
    const OdArray<CKrUIToolbarItemImpl*>& old = base.Items();
    std::vector<bool> matched(old.size(), false);
    const auto added = [&](const CKrUIToolbarItemImpl& item, unsigned index, const CKrString& uid) {
        CKrXmlElement& record = records.appendElement(QStringLiteral("added"));
        record.setAttribute(kUid, uid);
        record.setAttribute(QStringLiteral("index"), qlonglong(index));
        item.WriteXML(record, full);
        // The element carries the record's UID (a new one for a button whose
        // base button also has a definition); the item keeps its own.
        if (CKrXmlElement* element = record.firstChildElement(kToolbar))
            element->setAttribute(kUid, uid);
    };
    for (unsigned i = 0; i < items.size(); ++i) {
        const CKrUIToolbarItemImpl& item = *items[i];
        if (item.IsSeparator()) {
            // Example for items without definitions: the base is A, separator, B and the list is
            // A, X, separator, B. X is added at 1; base position 2 is B, so the separator is added
            // at 2; B moves from 2 to 3, and the base separator at 1 is recorded as removed.
            if (i < old.length() && old[i]->IsSeparator() && !matched[i])
                matched[i] = true;
            else
                records.appendElement(QStringLiteral("added")).setAttribute(QStringLiteral("index"), qlonglong(i));
            continue;
        }
        int found = -1;
        // The walk stops at the first base item with this UID, in line with FindById.
        for (unsigned j = 0; j < old.length(); ++j)
            if (old[j]->GetUID() == item.GetUID()) {
                found = int(j);
                break;
            }
        if (found < 0) {
            added(item, i, item.GetUID());
            continue;
        }
        const CKrUIToolbarItemImpl& was = *old[unsigned(found)];
        if (item.GetDefinition() && was.GetDefinition()) {
            // The base entry stays unticked, so the last loop records it as removed: a button with
            // a command is replaced by a new element, not changed in place.
            added(item, i, KrUICreateUID());
            continue;
        }
        matched[size_t(found)] = true;
        CKrXmlElement& changed = records.appendElement(QStringLiteral("changed"));
        // The UID alone is no change, so a record that WriteChanges adds nothing to is taken out
        // again.
        changed.setAttribute(kUid, item.GetUID());
        if (!item.WriteChanges(changed, was, full))
            records.takeChild(&changed);
        // Positions are compared as they stand in the two lists, so an item that only shifted
        // because something was inserted before it also gets a "moved" record.
        if (unsigned(found) != i) {
            CKrXmlElement& moved = records.appendElement(QStringLiteral("moved"));
            moved.setAttribute(kUid, item.GetUID());
            moved.setAttribute(QStringLiteral("new_index"), qlonglong(i));
        }
    }
    // Left over are base items whose UID is gone, replaced buttons and separators that no longer
    // stand at their old position.
    for (unsigned j = 0; j < old.length(); ++j)
        if (!matched[j])
            records.appendElement(QStringLiteral("removed")).setAttribute(kUid, old[j]->GetUID());
    return records.childCount() > before;
}

// ---------------------------------------------------------------------------
// Constructor offered to the UI manager

CKrUIToolbarItem* NewKrUIToolbarItem(int kind, const CKrString& uid, bool runtime)
{
    auto* item = new CKrUIToolbarItemImpl(kind, uid);
    // The mark keeps the item out of the written file and out of the override records.
    if (runtime)
        item->MarkRuntime();
    return item;
}
