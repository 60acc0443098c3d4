/*
 * Keeps one workspace's list of dock records and carries their state between the live docks, the
 * full XML form and the difference records. A record points to a dock it does not own, while the
 * collection deletes its records. Reading binds a record to its dock first, because the title and
 * the allowed orientations come from there. SyncWithDockWidgets brings the bindings in line with
 * the main window, and UpdateFromDockWidgets copies the docks' present flags into the records.
 * WriteOverrides and ApplyOverrides are counterparts: one writes the differences from a base, the
 * other replays them.
 */
#include "KrUIDockableWindowImpl.h"
#include "KrToolBars.h"
#include "KrUIModelServices.h"
#include "KrXmlTree.h"
#include <memory>

namespace {
const QString kDockWindow = QStringLiteral("window");
const QString kDockObjectName = QStringLiteral("object_name");
// The key of the difference records (without underscore).
const QString kDockRecordKey = QStringLiteral("objectname");
const QString kDockName = QStringLiteral("name");
const QString kDockOrientation = QStringLiteral("orientation");
const QString kDockDockable = QStringLiteral("dockable");
const QString kDockVisible = QStringLiteral("visible");
const QString kDockTop = QStringLiteral("top");

// A decimal attribute; text that is no number reads as 0.
int dockInt(const CKrXmlElement& element, const QString& name)
{
    return element.attribute(name).toInt();
}

QString dockFlag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// An empty list can mean no main window or a window without docks; `exists` tells the two apart,
// so that callers do not take a missing window for one whose docks are all gone.
QList<CKrDockWidget*> dockMainWindowDocks(bool* exists = nullptr)
{
    CKrMainWindowState* window = GetKrMainWindowState();
    if (exists)
        *exists = window != nullptr;
    return window ? window->GetDockWidgets() : QList<CKrDockWidget*>();
}
} // namespace

// --- the record -------------------------------------------------------------------

CKrUIDockableWindowImpl::CKrUIDockableWindowImpl(const CKrString& objectName)
{
    BindDockWidget(objectName);
}

CKrUIDockableWindowImpl::CKrUIDockableWindowImpl(CKrDockWidget* dock)
{
    // Title and texts come from AttachDockWidget; the flags are copied here because attaching
    // leaves them alone.
    AttachDockWidget(dock);
    if (dock) {
        m_objectName = CKrString(QString(dock->GetName()).toLower());
        m_visible = dock->IsVisible();
        m_top = dock->IsOnTop();
    }
}

void CKrUIDockableWindowImpl::SetVisible(bool visible)
{
    // The flag is recorded even when no dock can follow it, so the wish survives until the record
    // is saved.
    m_visible = visible;
    if (m_dock && m_dock->IsQDockWidget())
        m_dock->SetVisible(visible);
}

int CKrUIDockableWindowImpl::GetAllowedAreas() const
{
    // 31 is 15 plus the bit 16, so an unbound record also accepts 16, the default orientation. A
    // bound one is cut to the low four bits: areas of 19 give 3, and a negative value counts as
    // all four.
    if (!m_dock)
        return 31;
    const int areas = m_dock->GetAllowedAreas();
    return areas < 0 ? 15 : (areas & 15);
}

bool CKrUIDockableWindowImpl::SetOrientation(int orientation)
{
    // One common bit is enough. With allowed areas 3, orientation 2 passes (2 & 3 = 2), 4 is
    // refused, and 0 is refused whatever the areas are. A refusal keeps the former orientation.
    if (!(orientation & GetAllowedAreas()))
        return false;
    m_orientation = orientation;
    return true;
}

void CKrUIDockableWindowImpl::BindDockWidget(const CKrString& objectName)
{
    m_objectName = CKrString(QString(objectName).toLower());
    for (CKrDockWidget* dock : dockMainWindowDocks())
        if (dock && dock->GetName().compare(objectName, Qt::CaseInsensitive) == 0) {
            AttachDockWidget(dock);
            return;
        }
}

void CKrUIDockableWindowImpl::AttachDockWidget(CKrDockWidget* dock)
{
    m_dock = dock;
    if (!dock)
        return;
    m_name = dock->GetWindowTitle();
    m_description = dock->GetDescription();
    m_iconPath = CKrString(dock->GetIconPath());
}

DockWidgetData CKrUIDockableWindowImpl::GetDockWidgetData() const
{
    // Works on a copy, so the record's flags replace the dock's own only in the answer.
    DockWidgetData data = m_dock ? m_dock->GetData() : DockWidgetData();
    data.visible = m_visible;
    data.ontop = m_top;
    return data;
}

void CKrUIDockableWindowImpl::ReadXML(const CKrXmlElement& element, const CKrString& objectName)
{
    // Must come before the rest: SetOrientation tests against the bound dock and SetVisible acts
    // on it. An orientation of 16 in the element, for example, is taken without a dock but dropped
    // with one.
    BindDockWidget(objectName);
    // A title taken from the dock, or a name the record already has, wins over the one in the
    // element.
    if (element.hasAttribute(kDockName) && m_name.isEmpty())
        m_name = CKrString(element.attribute(kDockName));
    if (element.hasAttribute(kDockOrientation))
        SetOrientation(dockInt(element, kDockOrientation));
    // Only the number 1 switches a flag on; a text such as "true" converts to 0 and reads as off.
    m_dockable = dockInt(element, kDockDockable) == 1;
    SetVisible(dockInt(element, kDockVisible) == 1);
    m_top = dockInt(element, kDockTop) == 1;
}

void CKrUIDockableWindowImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& window = parent.appendElement(kDockWindow);
    window.setAttribute(kDockObjectName, QString(m_objectName).toLower());
    window.setAttribute(kDockName, m_name);
    window.setAttribute(kDockOrientation, m_orientation);
    window.setAttribute(kDockDockable, dockFlag(m_dockable));
    window.setAttribute(kDockVisible, dockFlag(m_visible));
    window.setAttribute(kDockTop, dockFlag(m_top));
}

// An absent attribute means "unchanged" here, whereas ReadXML turns an absent flag off. The fields
// are set directly, so the dock does not move or hide while differences are replayed.
void CKrUIDockableWindowImpl::ApplyChanges(const CKrXmlElement& record)
{
    if (record.hasAttribute(kDockName))
        m_name = CKrString(record.attribute(kDockName));
    if (record.hasAttribute(kDockOrientation))
        m_orientation = dockInt(record, kDockOrientation);
    if (record.hasAttribute(kDockDockable))
        m_dockable = dockInt(record, kDockDockable) == 1;
    if (record.hasAttribute(kDockVisible))
        m_visible = dockInt(record, kDockVisible) == 1;
    if (record.hasAttribute(kDockTop))
        m_top = dockInt(record, kDockTop) == 1;
}

// The caller sets the key attribute itself and uses the result to drop a record that would hold
// nothing but that key.
bool CKrUIDockableWindowImpl::WriteChanges(CKrXmlElement& record, const CKrUIDockableWindowImpl& base) const
{
    bool changed = false;
    if (m_name != base.m_name) {
        record.setAttribute(kDockName, m_name);
        changed = true;
    }
    if (m_orientation != base.m_orientation) {
        record.setAttribute(kDockOrientation, m_orientation);
        changed = true;
    }
    if (m_dockable != base.m_dockable) {
        record.setAttribute(kDockDockable, dockFlag(m_dockable));
        changed = true;
    }
    if (m_visible != base.m_visible) {
        record.setAttribute(kDockVisible, dockFlag(m_visible));
        changed = true;
    }
    if (m_top != base.m_top) {
        record.setAttribute(kDockTop, dockFlag(m_top));
        changed = true;
    }
    return changed;
}

// --- the collection -----------------------------------------------------------------

CKrUIDockableWindowCollectionImpl::~CKrUIDockableWindowCollectionImpl() { Clear(); }

void CKrUIDockableWindowCollectionImpl::Clear()
{
    for (CKrUIDockableWindowImpl* record : m_records)
        delete record;
    m_records.clear();
}

CKrUIDockableWindow* CKrUIDockableWindowCollectionImpl::GetAt(unsigned index) const
{
    return index < m_records.length() ? m_records[index] : nullptr;
}

bool CKrUIDockableWindowCollectionImpl::Add(CKrUIDockableWindowImpl* record)
{
    if (!record)
        return false;
    m_records.append(record);
    return true;
}

CKrUIDockableWindowImpl* CKrUIDockableWindowCollectionImpl::FindByObjectName(const CKrString& objectName) const
{
    for (CKrUIDockableWindowImpl* record : m_records)
        if (record->GetObjectName().compare(objectName, Qt::CaseInsensitive) == 0)
            return record;
    return nullptr;
}

bool CKrUIDockableWindowCollectionImpl::ReadXML(const CKrXmlElement& section, bool merge)
{
    if (!merge)
        Clear();
    for (const CKrXmlElement* window : section.childElements(kDockWindow)) {
        const CKrString objectName(window->attribute(kDockObjectName));
        // Records are keyed by object name: a merged window of a known
        // object name updates its record, whatever the titles say.
        if (merge)
            if (CKrUIDockableWindowImpl* existing = FindByObjectName(objectName)) {
                // The record object stays the same, so pointers to it remain valid through a
                // merge.
                existing->ReadXML(*window, objectName);
                continue;
            }
        // Of the constructor's defaults, only the orientation can outlast the read: the three
        // flags are overwritten even when the element lacks them.
        auto* record = new CKrUIDockableWindowImpl(objectName);
        record->ReadXML(*window, objectName);
        m_records.append(record);
    }
    return true;
}

bool CKrUIDockableWindowCollectionImpl::WriteXML(CKrXmlElement& section) const
{
    for (const CKrUIDockableWindowImpl* record : m_records)
        record->WriteXML(section);
    return true;
}

void CKrUIDockableWindowCollectionImpl::ApplyOverrides(const CKrXmlElement& section)
{
    // Records are taken by tag, not by their order in the section: removals first, then changes,
    // then additions. A removal or change for an unknown object name is skipped.
    for (const CKrXmlElement* removed : section.childElements(QStringLiteral("removed")))
        if (CKrUIDockableWindowImpl* record = FindByObjectName(CKrString(removed->attribute(kDockRecordKey)))) {
            // Taken out of the list before the delete, so the list never holds a dead pointer.
            m_records.remove(record);
            delete record;
        }
    for (const CKrXmlElement* changed : section.childElements(QStringLiteral("changed")))
        if (CKrUIDockableWindowImpl* record = FindByObjectName(CKrString(changed->attribute(kDockRecordKey))))
            record->ApplyChanges(*changed);
    for (const CKrXmlElement* added : section.childElements(QStringLiteral("added"))) {
        const CKrString objectName(added->attribute(kDockRecordKey));
        auto* record = new CKrUIDockableWindowImpl(objectName);
        if (const CKrXmlElement* window = added->firstChildElement(kDockWindow))
            record->ReadXML(*window, objectName);
        else {
            // Without a "window" child the constructor's flags, all true, are turned off;
            // SetVisible also hides the dock if one is bound.
            record->SetDockable(false);
            record->SetVisible(false);
            record->SetOnTop(false);
        }
        // An added record of a known object name takes its record's place
        // (no second record of one dock).
        unsigned at = 0;
        CKrUIDockableWindowImpl* existing = FindByObjectName(objectName);
        // The find call stores the position in `at`, so the new record takes over the old one's
        // place in the order.
        if (existing && m_records.find(existing, at)) {
            m_records[at] = record;
            delete existing;
        } else {
            m_records.append(record);
        }
    }
}

bool CKrUIDockableWindowCollectionImpl::WriteOverrides(CKrXmlElement& section,
                                                       const CKrUIDockableWindowCollectionImpl& base) const
{
    // The section may already have children, so only growth from here on counts as a difference.
    const int before = section.childCount();
    // Starts with all base records and loses each one that is matched below; what is left was
    // removed. With base {a, b} and this list {b, c}, b is written as "changed" if it differs, c
    // as "added" and a as "removed".
    OdArray<const CKrUIDockableWindowImpl*> unmatched;
    for (const CKrUIDockableWindowImpl* record : base.m_records)
        unmatched.append(record);
    for (const CKrUIDockableWindowImpl* record : m_records) {
        const CKrUIDockableWindowImpl* old = base.FindByObjectName(record->GetObjectName());
        if (old) {
            unmatched.remove(old);
            // Built outside the section and appended only when an attribute differs, so an
            // unchanged record leaves no trace.
            auto changed = std::make_unique<CKrXmlElement>(QStringLiteral("changed"));
            changed->setAttribute(kDockRecordKey, QString(record->GetObjectName()));
            if (record->WriteChanges(*changed, *old))
                section.append(std::move(changed));
        } else {
            CKrXmlElement& added = section.appendElement(QStringLiteral("added"));
            added.setAttribute(kDockRecordKey, QString(record->GetObjectName()));
            record->WriteXML(added);
        }
    }
    for (const CKrUIDockableWindowImpl* old : unmatched)
        section.appendElement(QStringLiteral("removed")).setAttribute(kDockRecordKey, QString(old->GetObjectName()));
    return section.childCount() > before;
}

void CKrUIDockableWindowCollectionImpl::SyncWithDockWidgets()
{
    bool exists = false;
    const QList<CKrDockWidget*> docks = dockMainWindowDocks(&exists);
    // Without a main window the dock list is empty, and going on would unbind every record.
    if (!exists)
        return;
    // Dead bindings go first. Only addresses are compared, so a dock that no longer exists is not
    // dereferenced here.
    for (CKrUIDockableWindowImpl* record : m_records)
        if (record->HasDockWidget() && !docks.contains(record->GetDockWidget()))
            record->AttachDockWidget(nullptr);
    for (CKrDockWidget* dock : docks) {
        if (!dock)
            continue;
        if (CKrUIDockableWindowImpl* record = FindByObjectName(dock->GetName())) {
            // Refreshes title and texts; the recorded flags stay, as they belong to the workspace.
            record->AttachDockWidget(dock);
            continue;
        }
        auto* record = new CKrUIDockableWindowImpl(dock);
        // The constructor copied the dock's present visibility. This overrides it for a dock not
        // shown by default, and SetVisible passes that on to the dock.
        if (!dock->IsDefaultVisible())
            record->SetVisible(false);
        m_records.append(record);
    }
}

void CKrUIDockableWindowCollectionImpl::UpdateFromDockWidgets()
{
    bool exists = false;
    const QList<CKrDockWidget*> docks = dockMainWindowDocks(&exists);
    if (!exists || !KrUIAutoSaveWorkspaces())
        return;
    for (CKrDockWidget* dock : docks) {
        CKrUIDockableWindowImpl* record = dock ? FindByObjectName(dock->GetName()) : nullptr;
        // A dock without a record, or whose GetDockWidget is null, is passed over, and an existing
        // record keeps its flags.
        if (!record || !dock->GetDockWidget())
            continue;
        record->SetVisible(dock->IsVisible());
        record->SetOnTop(dock->IsOnTop());
    }
    if (CKrToolBars* toolBars = krToolBars())
        toolBars->SaveToolBarsToLayout(true);
}
