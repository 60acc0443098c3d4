/*
 * Keeps the double-click actions, each of which ties an object class name to an item definition,
 * and moves them through full XML, difference records and CUI import. Loading makes an action with
 * newAction, fills it and offers it to Add, which gives it a group and UID if it has none; an
 * action that is not taken is deleted at once. Differences go through the generic
 * KrUIApplyOverrides and KrUIWriteOverrides, which reach the actions by way of DoubleClickKind.
 * The definition is set only through KrUISetDefinitionReference, so replacing, removing and
 * destroying an action all pass through the same call.
 */
#include "KrUIDoubleClickActionImpl.h"
#include "KrUIModel.h"
#include "KrUIModelServices.h"
#include "KrUIOverrides.h"
#include "KrXmlTree.h"
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcDoubleClick, "velmc.uimodel.doubleclick")

const QString kAction = QStringLiteral("action");
const QString kActionUid = QStringLiteral("uid");
const QString kActionName = QStringLiteral("name");
const QString kActionClass = QStringLiteral("class");
const QString kActionDefinitionRef = QStringLiteral("definition_ref");

// No definition reads as an empty id, so WriteXML and WriteChanges need no case of their own for
// it.
CKrString actionDefinitionId(const CKrUIDoubleClickActionImpl& action)
{
    const CKrUIItemDefinition* definition = action.GetDefinition();
    return definition ? definition->GetId() : CKrString();
}

// Goes through the UI manager's creation call and takes the implementation behind the returned
// face. The action belongs to the caller until a collection accepts it.
CKrUIDoubleClickActionImpl* newAction()
{
    return KrUIDoubleClickActionImpl(KrUICreateDoubleClickAction(CKrString()));
}

// The record kind of the double-click actions for the generic record
// algorithms.
struct DoubleClickKind
{
    CKrUIDoubleClickActionsCollectionImpl& list;

    QString RecordKey() const { return QStringLiteral("id"); }
    bool Ordered() const { return false; }
    CKrString Key(const CKrUIDoubleClickActionImpl& action) const { return action.GetUID(); }
    const CKrUIItemDefinition* Definition(const CKrUIDoubleClickActionImpl& action) const
    {
        return action.GetDefinition();
    }
    // Null for a missing element or another tag. The group is set before reading, because the
    // definition reference is resolved in it.
    CKrUIDoubleClickActionImpl* Make(const CKrXmlElement* element, const CKrString&)
    {
        if (!element || element->tagName() != kAction)
            return nullptr;
        CKrUIDoubleClickActionImpl* action = newAction();
        action->SetGroup(list.GetGroup());
        action->ReadXML(*element, list.GetGroup());
        return action;
    }
    bool Add(CKrUIDoubleClickActionImpl* action) { return list.Add(action); }
    void Remove(CKrUIDoubleClickActionImpl* action) { list.Remove(action); }
    void Destroy(CKrUIDoubleClickActionImpl* action) { KrUIDeleteItem(action); }
    void ApplyChanges(CKrUIDoubleClickActionImpl& action, const CKrXmlElement& record) { action.ApplyChanges(record); }
    bool WriteChanges(const CKrUIDoubleClickActionImpl& action, const CKrUIDoubleClickActionImpl& base,
                      CKrXmlElement& record) const
    {
        return action.WriteChanges(record, base);
    }
    void Write(const CKrUIDoubleClickActionImpl& action, CKrXmlElement& parent, const CKrString& uid) const
    {
        action.WriteXML(parent);
        // WriteXML has just written the action's own UID; the one passed in replaces it. The first
        // "action" child is the one changed, so the parent must not have held one before.
        parent.firstChildElement(kAction)->setAttribute(kActionUid, uid);
    }
};
} // namespace

// ---------------------------------------------------------------------------
// Action

CKrUIDoubleClickActionImpl::~CKrUIDoubleClickActionImpl()
{
    KrUISetDefinitionReference(m_definition, nullptr);
}

void CKrUIDoubleClickActionImpl::SetDefinition(CKrUIItemDefinition* definition)
{
    KrUISetDefinitionReference(m_definition, definition);
}

bool CKrUIDoubleClickActionImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group)
{
    // The definition reference can only be resolved in a group, so without one the action is left
    // untouched.
    if (!group)
        return false;
    // Nothing is tested for presence, so every field is overwritten, even by an absent attribute.
    // ApplyChanges, in contrast, keeps what its record does not mention.
    SetUID(CKrString(element.attribute(kActionUid)));
    m_name = element.attribute(kActionName);
    m_class = element.attribute(kActionClass);
    SetDefinition(KrUIResolveDefinitionRef(group, CKrString(element.attribute(kActionDefinitionRef))));
    SetObsolete(KrUIReadsObsolete(element));
    return true;
}

bool CKrUIDoubleClickActionImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(kAction);
    element.setAttribute(kActionUid, GetUID());
    element.setAttribute(kActionName, m_name);
    element.setAttribute(kActionClass, m_class);
    element.setAttribute(kActionDefinitionRef, actionDefinitionId(*this));
    if (IsObsolete())
        element.setAttribute(QStringLiteral("obsolete"), QStringLiteral("true"));
    return true;
}

void CKrUIDoubleClickActionImpl::ApplyChanges(const CKrXmlElement& record)
{
    if (record.hasAttribute(kActionName))
        m_name = record.attribute(kActionName);
    if (record.hasAttribute(kActionClass))
        m_class = record.attribute(kActionClass);
    if (record.hasAttribute(kActionDefinitionRef) && GetGroup())
        SetDefinition(GetGroup()->GetItemDefinitions()->Find(CKrString(record.attribute(kActionDefinitionRef))));
}

bool CKrUIDoubleClickActionImpl::WriteChanges(CKrXmlElement& record, const CKrUIDoubleClickActionImpl& base) const
{
    bool any = false;
    // Each entry holds an attribute name, the value here and the value in the base. Definitions
    // are compared by id, so two definition objects with one id count as equal. A class "Line"
    // against "Arc" in the base writes only class="Line".
    for (const auto& field : {std::make_pair(kActionName, std::make_pair(m_name, base.m_name)),
                              std::make_pair(kActionClass, std::make_pair(m_class, base.m_class)),
                              std::make_pair(kActionDefinitionRef,
                                             std::make_pair(actionDefinitionId(*this), actionDefinitionId(base)))})
        if (field.second.first != field.second.second) {
            record.setAttribute(field.first, field.second.first);
            any = true;
        }
    return any;
}

// Sets only the name and the definition. Class and UID stay empty for a new action; Add then
// supplies the UID, but the class has to be given later.
bool CKrUIDoubleClickActionImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    if (!group)
        return false;
    const CKrXmlElement* name = element.firstChildElement(QStringLiteral("Name"));
    m_name = name ? name->text() : QString();
    const CKrXmlElement* item = element.firstChildElement(QStringLiteral("MenuItem"));
    const CKrXmlElement* macro = item ? item->firstChildElement(QStringLiteral("MacroRef")) : nullptr;
    const CKrString id(macro ? macro->attribute(QStringLiteral("MenuMacroID")) : QString());
    // The macro id is looked up among the group's definitions, so these must be loaded before the
    // import. A missing MenuItem, MacroRef or id leaves the action without a definition, which
    // still counts as success.
    SetDefinition(id.isEmpty() ? nullptr : group->GetItemDefinitions()->Find(id));
    return true;
}

// ---------------------------------------------------------------------------
// Collection

CKrUIDoubleClickActionsCollectionImpl::CKrUIDoubleClickActionsCollectionImpl()
    : CKrUICollectionImpl(CKrString(QStringLiteral("DCA")), true)
{
}

// Replaces the base version in order to drop the definition reference as well. The action itself
// is not deleted: it passes to the caller, as ReadXML shows by deleting it afterwards.
bool CKrUIDoubleClickActionsCollectionImpl::Remove(CKrUIDoubleClickAction* face)
{
    CKrUIDoubleClickActionImpl* action = KrUIDoubleClickActionImpl(face);
    if (!action || !Items().remove(action))
        return false;
    action->SetDefinition(nullptr);
    return true;
}

CKrUIDoubleClickAction* CKrUIDoubleClickActionsCollectionImpl::FindByClass(const CKrString& className) const
{
    // Actions without a class are stored with an empty one; this test keeps an empty request from
    // matching them.
    if (className.isEmpty())
        return nullptr;
    for (CKrUIDoubleClickActionImpl* action : Items())
        if (action->GetClass() == className)
            return action;
    return nullptr;
}

bool CKrUIDoubleClickActionsCollectionImpl::ReadXML(const CKrXmlElement* section, CKrUIGroup* group, bool merge)
{
    // A missing section means there is nothing to read and is a success, even without a group. The
    // list is not cleared in either mode: without `merge`, elements are simply added to what is
    // there.
    if (!section)
        return true;
    if (!group)
        return false;
    for (const CKrXmlElement* element : section->childElements(kAction)) {
        CKrUIDoubleClickActionImpl* action = newAction();
        action->SetGroup(group);
        action->ReadXML(*element, group);
        if (merge && !action->GetUID().isEmpty()) {
            // The new action served only to learn the UID. It is deleted and the element is read
            // again into the present action, so pointers to that one stay valid. The cast relies
            // on Add admitting no other item class.
            if (auto* present = static_cast<CKrUIDoubleClickActionImpl*>(FindUIItemById(this, action->GetUID()))) {
                KrUIDeleteItem(action);
                present->ReadXML(*element, group);
                // An obsolete element thus works as a deletion: it removes the action of its UID.
                if (present->IsObsolete()) {
                    Remove(present);
                    KrUIDeleteItem(present);
                }
                continue;
            }
        }
        // An obsolete action is never offered to Add; a refused one has no owner, so both are
        // deleted here.
        if (action->IsObsolete() || !Add(action))
            KrUIDeleteItem(action);
    }
    return true;
}

bool CKrUIDoubleClickActionsCollectionImpl::WriteXML(CKrXmlElement& section) const
{
    for (const CKrUIDoubleClickActionImpl* action : Items())
        if (!action->IsRuntime())
            action->WriteXML(section);
    return true;
}

void CKrUIDoubleClickActionsCollectionImpl::ApplyOverrides(const CKrXmlElement& records)
{
    DoubleClickKind kind{*this};
    KrUIApplyOverrides(records, Items(), kind);
}

bool CKrUIDoubleClickActionsCollectionImpl::WriteOverrides(CKrXmlElement& records,
                                                           const CKrUIDoubleClickActionsCollectionImpl& base) const
{
    // Runtime actions are left out, as in WriteXML, so they do not appear as differences from the
    // base.
    OdArray<CKrUIDoubleClickActionImpl*> saved;
    for (CKrUIDoubleClickActionImpl* action : Items())
        if (!action->IsRuntime())
            saved.append(action);
    // The kind holds a mutable list because applying records adds and removes actions; the const
    // is cast away so that the same kind also serves for writing.
    DoubleClickKind kind{const_cast<CKrUIDoubleClickActionsCollectionImpl&>(*this)};
    KrUIWriteOverrides(records, saved, base.Items(), kind);
    return true;
}

bool CKrUIDoubleClickActionsCollectionImpl::ImportCUI(const CKrXmlElement& root, CKrUIGroup* group)
{
    bool result = true;
    int withoutClass = 0;
    for (const CKrXmlElement* element : root.childElements(QStringLiteral("DoubleClickAction"))) {
        CKrUIDoubleClickActionImpl* action = newAction();
        result = action->ImportCUI(*element, group);
        if (!result || !Add(action)) {
            KrUIDeleteItem(action);
            continue;
        }
        // Counted so that one message covers the whole import. FindByClass cannot find these
        // actions until they get a class.
        if (action->GetClass().isEmpty())
            ++withoutClass;
    }
    if (withoutClass > 0)
        qCInfo(lcDoubleClick).noquote() << withoutClass
                                        << "imported double-click actions have no object class and answer to no "
                                           "object until one is given";
    return result;
}

// ---------------------------------------------------------------------------
// Constructor offered to the UI manager

CKrUIDoubleClickAction* NewKrUIDoubleClickAction(const CKrString& className)
{
    // The new action has no owner yet; it must end up in a collection or go to KrUIDeleteItem.
    return new CKrUIDoubleClickActionImpl(className);
}
