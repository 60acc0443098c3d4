/*
 * Keeps a workspace in two forms: reference lists of group id and UID pairs, as the files hold
 * them, and lists of the live items that the loaded groups own. Load reads the base file into the
 * references, merges the overlay files over them and only then resolves them to items; Save
 * rebuilds the references from the items before it writes. References that resolve to nothing are
 * remembered with their positions, so a save puts them back. Difference files compare and change
 * the reference lists alone. The UI manager's workspace map is also wrapped here as a collection.
 */
#include "KrUIWorkspaceImpl.h"
#include "KrFileSystem.h"
#include "KrUI.h"
#include "KrUIModel.h"
#include "KrUIInterimSections.h"
#include "KrUIModelServices.h"
#include "KrUtils.h"
#include "KrXmlTree.h"
#include "KrXmlWarning.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <memory>

namespace {
Q_LOGGING_CATEGORY(lcWorkspace, "velmc.uimodel.workspace")

// The names of the shipped workspaces, for the translation catalogue.
const char* const kWsShippedNames[] = {
    QT_TRANSLATE_NOOP("CKrUIWorkspaceImpl", "Drafting and Annotation"),
    QT_TRANSLATE_NOOP("CKrUIWorkspaceImpl", "Mechanical"),
    QT_TRANSLATE_NOOP("CKrUIWorkspaceImpl", "CAD General"),
    QT_TRANSLATE_NOOP("CKrUIWorkspaceImpl", "Classic"),
    QT_TRANSLATE_NOOP("CKrUIWorkspaceImpl", "3D Modeling"),
};

// ReadXML and WriteXML share these names, so changing one changes what is written and also stops
// existing files from being read.
const QString kWsGroupId = QStringLiteral("group_id");
const QString kWsUid = QStringLiteral("uid");
const QString kWsRootRibbon = QStringLiteral("root_ribbon_items");
const QString kWsQuickAccessBar = QStringLiteral("ribbonquickaccessbar");
const QString kWsSystemMenu = QStringLiteral("ribbonsystemmenu");

// Makes two spellings of a path comparable as text: "/a/b/../c.xml" becomes "/a/c.xml". The file
// need not exist, and symbolic links are not followed, so two links to one file still differ.
QString wsSamePath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The file beside `path` named by its base name (up to the last dot) and
// the suffix.
QString wsCompanion(const QString& path, const QString& suffix)
{
    // With the suffix ".bak", "my.space.xml" gives "my.space.bak": only the last extension is
    // replaced, and the folder stays the same.
    const QFileInfo info(path);
    return QDir(info.absolutePath()).filePath(info.completeBaseName() + suffix);
}

// The element of the name and its following siblings of the same name.
std::vector<const CKrXmlElement*> wsSiblingsFrom(const CKrXmlElement* first)
{
    std::vector<const CKrXmlElement*> list;
    if (!first)
        return list;
    // An element without a parent has no siblings to walk, so it makes up the list alone.
    const CKrXmlElement* parent = first->parent();
    if (!parent) {
        list.push_back(first);
        return list;
    }
    // The walk starts at the parent's first child but collects only from the given element on.
    // Text and comments in between are passed over, and tag names are compared with their letter
    // case.
    bool started = false;
    for (int i = 0; i < parent->childCount(); ++i) {
        const CKrXmlElement* child = parent->childAt(i);
        started = started || child == first;
        if (started && child->isElement() && child->tagName() == first->tagName())
            list.push_back(child);
    }
    return list;
}

CKrUIItemReference wsItemReference(const CKrXmlElement& element)
{
    return CKrUIItemReference{CKrString(element.attribute(kWsGroupId)), CKrString(element.attribute(kWsUid))};
}

// Reads the items of a reference list (base mode: in place of the list,
// duplicates kept; merging: only references not there in any letter case).
void wsReadReferences(const CKrXmlElement& root, const QString& section, const QString& item,
                    OdArray<CKrUIItemReference>& list, bool merge)
{
    // Clearing comes before the section is looked up. A base file without the section therefore
    // leaves an empty list, while an overlay without it leaves the list untouched.
    if (!merge)
        list.clear();
    const CKrXmlElement* element = root.firstDescendant(section);
    if (!element)
        return;
    // The first item may lie at any depth below the section; the others are then taken from its
    // siblings alone. A section without items gives an empty walk.
    for (const CKrXmlElement* entry : wsSiblingsFrom(element->firstDescendant(item))) {
        const CKrUIItemReference reference = wsItemReference(*entry);
        // The check runs against the list as it grows, so when merging, a reference repeated
        // within the overlay itself is also added just once.
        if (merge && std::any_of(list.begin(), list.end(), [&](const CKrUIItemReference& r) {
                return r.SameIgnoringCase(reference.groupId, reference.uid);
            }))
            continue;
        list.append(reference);
    }
}

void wsWriteReference(CKrXmlElement& parent, const QString& name, const CKrUIItemReference& reference)
{
    CKrXmlElement& element = parent.appendElement(name);
    element.setAttribute(kWsGroupId, reference.groupId);
    element.setAttribute(kWsUid, reference.uid);
}

bool wsContainsIgnoringCase(const OdArray<CKrString>& list, const CKrString& text)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const CKrString& s) { return s.compare(text, Qt::CaseInsensitive) == 0; });
}

// The current pair's removal, shared by quick access bars and system menus;
// true when the current pair went.
bool wsRemoveReference(CKrString uid, CKrString groupId, CKrUIItemReference& current,
                       OdArray<CKrUIItemReference>& further)
{
    // Two empty arguments mean the pair now in use. The parameters are taken by value so that they
    // can be filled in here; the copy also keeps the wanted pair intact when current is
    // overwritten below.
    if (uid.isEmpty() && groupId.isEmpty()) {
        uid = current.uid;
        groupId = current.groupId;
    }
    // At most one further entry goes, the first that matches. The loop must stop there, since the
    // removal shifts the entries behind it.
    for (unsigned i = 0; i < further.length(); ++i)
        if (further[i].SameIgnoringCase(groupId, uid)) {
            further.removeAt(i);
            break;
        }
    // With current A and further B, C: removing B returns false and leaves A with C. Removing A
    // goes on below, makes B current, leaves C as the only further entry and returns true.
    if (!current.SameIgnoringCase(groupId, uid))
        return false;
    if (further.isEmpty()) {
        current = CKrUIItemReference();
        return true;
    }
    current = further.front();
    further.removeAt(0);
    return true;
}

CKrUIGroup* wsGroupById(const CKrString& id)
{
    CKrUI* ui = KrUIManager();
    return ui ? ui->GetGroupById(id) : nullptr;
}

// The item of the reference in the list of the loaded group of its id.
template <class List>
typename List::Item* wsFindInGroup(const CKrUIItemReference& reference, List* (CKrUIGroup::*list)())
{
    // An empty UID means that no item is referenced, so no group is asked. This is how an emptied
    // current pair turns into a null item.
    CKrUIGroup* group = reference.uid.isEmpty() ? nullptr : wsGroupById(reference.groupId);
    return group ? FindUIItemById((group->*list)(), reference.uid) : nullptr;
}

// The loaded group whose list holds that very item (looked up by its UID).
template <class Item, class List>
CKrUIGroup* wsGroupHolding(const Item* item, List* (CKrUIGroup::*list)())
{
    CKrUI* ui = KrUIManager();
    // The iterator is owned here and freed on every return. Without a UI manager or an item it
    // stays null, and the loop does not run.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui && item ? ui->GetGroups() : nullptr);
    for (; groups && !groups->IsDone(); groups->Next()) {
        CKrUIGroup* group = groups->Current();
        // The UID only narrows the search and the address decides: a group with a different item
        // under the same UID is not taken for the holder.
        if (group && FindUIItemById((group->*list)(), item->GetUID()) == item)
            return group;
    }
    return nullptr;
}

// Save's reference of the object in use: the group holding it names it;
// without an object, or with one that no loaded group holds, the pair
// stays as it is.
template <class Item, class List>
void wsRebuildCurrent(const Item* item, CKrUIItemReference& current, List* (CKrUIGroup::*list)())
{
    // The group search gives null for a null item, so the item is dereferenced only when there is
    // one.
    if (CKrUIGroup* group = wsGroupHolding(item, list))
        current = CKrUIItemReference{group->GetId(), item->GetUID()};
}
} // namespace

CKrUIWorkspaceImpl::CKrUIWorkspaceImpl(const CKrString& name, const CKrString& fileName)
    : m_name(name), m_fileName(fileName)
{
}

CKrUIWorkspaceImpl::CKrUIWorkspaceImpl() = default;

CKrUIWorkspaceImpl::~CKrUIWorkspaceImpl()
{
    // The items belong to their groups.
    m_menus.Clear(false);
    m_toolbars.Clear(false);
    m_secondaryToolbars.Clear(false);
    m_ribbonTabs.Clear();
}

// --- names and descriptions ------------------------------------------------------------

CKrString CKrUIWorkspaceImpl::GetLocalName() const
{
    // Translations are keyed by the numeric language id, the same number the files carry in each
    // translation item. Without an entry for the current language the plain name is shown.
    const auto found = m_nameTranslations.find(KrUICurrentLanguageId());
    return found != m_nameTranslations.end() ? found->second : m_name;
}

void CKrUIWorkspaceImpl::SetLocalName(const CKrString& name)
{
    // Only the current language's entry changes. The plain name stays, because Load matches it
    // against the overlay index and WriteXML stores it as workspace_name.
    m_nameTranslations[KrUICurrentLanguageId()] = name;
}

CKrString CKrUIWorkspaceImpl::GetDescription() const
{
    const auto found = m_descriptionTranslations.find(KrUICurrentLanguageId());
    return found != m_descriptionTranslations.end() ? found->second : m_description;
}

void CKrUIWorkspaceImpl::SetDescription(const CKrString& description)
{
    // Unlike SetLocalName, this replaces the plain text too, so a language without a translation
    // of its own shows the description that was set last.
    m_descriptionTranslations[KrUICurrentLanguageId()] = description;
    m_description = description;
}

// --- docks -----------------------------------------------------------------------------

CKrUIDockableWindowCollection* CKrUIWorkspaceImpl::GetDockableWindows()
{
    // The collection is matched with the dock widgets on each call, so a caller can see other
    // contents than on the call before.
    m_dockableWindows.SyncWithDockWidgets();
    return &m_dockableWindows;
}

// Goes through the getter rather than the member so that the collection is synchronised before the
// states are taken from the widgets.
void CKrUIWorkspaceImpl::UpdateAndStoreDockStates() { GetDockableWindows()->UpdateFromDockWidgets(); }

// --- quick access bar and system menu ---------------------------------------------------

bool CKrUIWorkspaceImpl::HasQuickAccessBar(const CKrUIItemReference& reference) const
{
    if (m_quickAccessBarRefs.isEmpty())
        return m_quickAccessBarRef.SameIgnoringCase(reference.groupId, reference.uid);
    return std::any_of(m_quickAccessBarRefs.begin(), m_quickAccessBarRefs.end(), [&](const CKrUIItemReference& r) {
        return r.SameIgnoringCase(reference.groupId, reference.uid);
    });
}

void CKrUIWorkspaceImpl::RemoveQuickAccessBar(CKrString uid, CKrString groupId)
{
    // The bar is looked up again only when the current pair went. The lookup then finds the bar
    // that moved up from the further ones, or gives null if none was left or its group is not
    // loaded.
    if (wsRemoveReference(uid, groupId, m_quickAccessBarRef, m_quickAccessBarRefs))
        m_quickAccessBar = wsFindInGroup(m_quickAccessBarRef, &CKrUIGroup::GetRibbonQuickAccessBars);
}

void CKrUIWorkspaceImpl::RemoveSystemMenu(CKrString uid, CKrString groupId)
{
    if (wsRemoveReference(uid, groupId, m_systemMenuRef, m_systemMenuRefs))
        m_systemMenu = wsFindInGroup(m_systemMenuRef, &CKrUIGroup::GetRibbonSystemMenuItems);
}

void CKrUIWorkspaceImpl::SetQuickAccessBar(CKrUIRibbonQuickAccessBar* bar, const CKrString& groupName)
{
    // Null drops the bar and its reference but leaves the further bars listed. That differs from
    // RemoveQuickAccessBar, which moves the next one up.
    if (!bar) {
        m_quickAccessBar = nullptr;
        m_quickAccessBarRef = CKrUIItemReference();
        return;
    }
    CKrUI* ui = KrUIManager();
    CKrUIGroup* group = ui ? ui->GetGroup(groupName) : nullptr;
    // The runtime group is tried by itself when the lookup by name finds nothing. If its name does
    // not match either, the workspace keeps the bar it had.
    if (!group && ui && ui->GetRuntimeGroup() &&
        ui->GetRuntimeGroup()->GetName().compare(groupName, Qt::CaseInsensitive) == 0)
        group = ui->GetRuntimeGroup();
    if (!group)
        return;
    // The bar is not checked against the group, and the one used so far is
    // dropped rather than kept as a further bar.
    m_quickAccessBar = bar;
    m_quickAccessBarRef = CKrUIItemReference{group->GetId(), bar->GetUID()};
}

void CKrUIWorkspaceImpl::SetSystemMenu(CKrUIRibbonSystemMenuItem* item, const CKrString& groupId)
{
    // Null is ignored here, whereas SetQuickAccessBar clears the bar on null. The group id is
    // stored as given, without a check that such a group is loaded.
    if (!item)
        return;
    m_systemMenu = item;
    m_systemMenuRef = CKrUIItemReference{groupId, item->GetUID()};
}

// Lets go of an item by address and leaves the reference lists alone. The effect on a later Save
// differs: a forgotten tab is missing from the rebuilt tab references, while the pair of a
// forgotten bar or system menu stays, since wsRebuildCurrent changes nothing without an item.
void CKrUIWorkspaceImpl::Forget(const CKrUIItem* item)
{
    if (!item)
        return;
    OdArray<CKrUIRibbonTab*>& tabs = m_ribbonTabs.Items();
    // Runs from the end so that a removal does not shift entries still to be visited. The test
    // comes before the decrement takes effect, which keeps the unsigned index from wrapping on an
    // empty list.
    for (unsigned i = tabs.length(); i-- > 0;)
        if (tabs[i] == item)
            tabs.removeAt(i);
    if (m_quickAccessBar == item)
        m_quickAccessBar = nullptr;
    if (m_systemMenu == item)
        m_systemMenu = nullptr;
}

void KrUIForgetRibbonItem(CKrUIGroup* /*group*/, CKrUIItem* item)
{
    // Goes through the workspaces the UI manager lists and reaches those of this implementation.
    // Without a manager or an item nothing is done.
    CKrUI* ui = KrUIManager();
    std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> workspaces(ui && item ? ui->GetAllWorkspaces(true) : nullptr);
    for (; workspaces && !workspaces->IsDone(); workspaces->Next())
        if (auto* workspace = dynamic_cast<CKrUIWorkspaceImpl*>(workspaces->Current()))
            workspace->Forget(item);
}

// --- reading -----------------------------------------------------------------------------

CKrUITranslations CKrUIWorkspaceImpl::ReadTranslations(const CKrXmlElement& element, const QString& key,
                                                       const QString& value)
{
    CKrUITranslations translations;
    // An item whose language is not a whole number is skipped. When a language appears twice the
    // first entry stays, because emplace does not overwrite.
    for (const CKrXmlElement* item : wsSiblingsFrom(element.firstDescendant(QStringLiteral("item")))) {
        bool ok = false;
        const int language = item->attribute(key).toInt(&ok);
        if (ok)
            translations.emplace(language, CKrString(item->attribute(value)));
    }
    return translations;
}

void CKrUIWorkspaceImpl::WriteTranslations(CKrXmlElement& parent, const CKrUITranslations& translations)
{
    // The element is written even when there are no translations. ReadDescription depends on its
    // place: it takes the first child of the description for the translations.
    CKrXmlElement& translation = parent.appendElement(QStringLiteral("translation"));
    for (const auto& entry : translations) {
        CKrXmlElement& item = translation.appendElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("name"), qlonglong(entry.first));
        item.setAttribute(QStringLiteral("value"), entry.second);
    }
}

void CKrUIWorkspaceImpl::ReadName(const CKrXmlElement& root)
{
    const CKrXmlElement* name = root.firstDescendant(QStringLiteral("name"));
    m_name = CKrString(name ? name->attribute(QStringLiteral("workspace_name")) : QString());
    // The description has a translation element too, so only one directly below a workspace
    // element counts for the name. If several qualify, the last replaces the map as a whole; if
    // none does, the map stays as it was.
    for (const CKrXmlElement* translation : root.descendants(QStringLiteral("translation")))
        if (translation->parent() &&
            translation->parent()->tagName().compare(QLatin1String("workspace"), Qt::CaseInsensitive) == 0)
            m_nameTranslations = ReadTranslations(*translation, QStringLiteral("name"), QStringLiteral("value"));
}

void CKrUIWorkspaceImpl::ReadDescription(const CKrXmlElement& root)
{
    const CKrXmlElement* description = root.firstDescendant(QStringLiteral("description"));
    m_description = CKrString(description ? description->attribute(QStringLiteral("description")) : QString());
    // The first child is used whatever its tag. If it is text or a comment the translations become
    // empty, and a description without children leaves them as they are.
    if (description && description->childCount() > 0) {
        const CKrXmlElement* first = description->childAt(0);
        m_descriptionTranslations = first->isElement()
                                        ? ReadTranslations(*first, QStringLiteral("name"), QStringLiteral("value"))
                                        : CKrUITranslations();
    }
}

bool CKrUIWorkspaceImpl::ReadXML(const CKrXmlElement& root, bool merge)
{
    // A file read on top (an overlay) changes the name, the description and
    // the bars only where it says something of them.
    if (!merge || root.firstDescendant(QStringLiteral("name")))
        ReadName(root);
    if (!merge || root.firstDescendant(QStringLiteral("description")))
        ReadDescription(root);

    const CKrXmlElement* menuBar = root.firstDescendant(QStringLiteral("menubarstate"));
    // A base file without this element means off, and so does a value that is no number, since
    // toInt then gives 0.
    if (!merge || menuBar)
        m_menuBarState = menuBar && menuBar->attribute(QStringLiteral("state")).toInt() != 0;
    const CKrXmlElement* statusBar = root.firstDescendant(QStringLiteral("status_bar_visible"));
    const QString statusBarKey = QStringLiteral("status_bar_visible");
    // The defaults differ from the menu bar's: a missing element or attribute in a base file means
    // visible. An attribute that is no number still gives 0 and hides the bar, and an overlay
    // counts only if it has the attribute.
    if (!merge || (statusBar && statusBar->hasAttribute(statusBarKey)))
        SetStatusBarVisible(statusBar && statusBar->hasAttribute(statusBarKey)
                                ? statusBar->attribute(statusBarKey).toInt() != 0
                                : true);

    wsReadReferences(root, QStringLiteral("root_menu_items"), QStringLiteral("menu"), m_menuRefs, merge);
    // The toolbars are the section's child elements of their name.
    if (!merge)
        m_toolbarRefs.clear();
    if (const CKrXmlElement* toolbars = root.firstDescendant(QStringLiteral("root_toolbar_items")))
        for (const CKrXmlElement* entry : wsSiblingsFrom(toolbars->firstChildElement(QStringLiteral("toolbar")))) {
            const CKrUIItemReference reference = wsItemReference(*entry);
            if (merge && std::any_of(m_toolbarRefs.begin(), m_toolbarRefs.end(), [&](const CKrUIItemReference& r) {
                    return r.SameIgnoringCase(reference.groupId, reference.uid);
                }))
                continue;
            m_toolbarRefs.append(reference);
        }

    if (const CKrXmlElement* docks = root.firstDescendant(QStringLiteral("dockable_windows")))
        m_dockableWindows.ReadXML(*docks, merge);

    if (!merge)
        m_ribbonTabRefs.clear();
    if (const CKrXmlElement* ribbon = root.firstDescendant(kWsRootRibbon)) {
        for (const CKrXmlElement* tab : ribbon->childElements(QStringLiteral("ribbontab"))) {
            CKrUIRibbonTabReference reference{CKrString(tab->attribute(kWsGroupId)), CKrString(tab->attribute(kWsUid)),
                                              OdArray<CKrString>()};
            for (const CKrXmlElement* panel : tab->childElements(QStringLiteral("ribbonpanel")))
                reference.panels.append(CKrString(panel->attribute(kWsUid)));
            // In base mode the search is skipped and the end is taken, so every tab entry is
            // appended, duplicates included. When merging, a tab already listed is found in any
            // letter case and keeps its place.
            auto existing = merge ? std::find_if(m_ribbonTabRefs.begin(), m_ribbonTabRefs.end(),
                                                 [&](const CKrUIRibbonTabReference& r) {
                                                     return r.groupId.compare(reference.groupId,
                                                                              Qt::CaseInsensitive) == 0 &&
                                                            r.uid.compare(reference.uid, Qt::CaseInsensitive) == 0;
                                                 })
                                  : m_ribbonTabRefs.end();
            if (existing == m_ribbonTabRefs.end()) {
                m_ribbonTabRefs.append(reference);
                continue;
            }
            // Merging adds panels and removes none: a tab with P1 that meets an overlay naming p1
            // and P2 ends up with P1, P2.
            for (const CKrString& panel : reference.panels)
                if (!wsContainsIgnoringCase(existing->panels, panel))
                    existing->panels.append(panel);
        }
        // The container and its entries have the same name, so the entries must be read as
        // children of the container. The first entry with a UID becomes the current bar; the later
        // ones go to the further bars.
        if (const CKrXmlElement* bars = ribbon->firstChildElement(kWsQuickAccessBar))
            for (const CKrXmlElement* bar : bars->childElements(kWsQuickAccessBar)) {
                const CKrUIItemReference reference = wsItemReference(*bar);
                if (m_quickAccessBarRef.uid.isEmpty())
                    m_quickAccessBarRef = reference;
                else if (!HasQuickAccessBar(reference))
                    m_quickAccessBarRefs.append(reference);
            }
        // Built like the quick access bars, with a container of the same name as its entries. A
        // base file keeps repeated further menus, while an overlay adds only those not yet among
        // them.
        if (const CKrXmlElement* menus = ribbon->firstChildElement(kWsSystemMenu))
            for (const CKrXmlElement* menu : menus->childElements(kWsSystemMenu)) {
                const CKrUIItemReference reference = wsItemReference(*menu);
                if (m_systemMenuRef.uid.isEmpty())
                    m_systemMenuRef = reference;
                else if (!merge || std::none_of(m_systemMenuRefs.begin(), m_systemMenuRefs.end(),
                                                [&](const CKrUIItemReference& r) {
                                                    return r.SameIgnoringCase(reference.groupId, reference.uid);
                                                }))
                    m_systemMenuRefs.append(reference);
            }
    }

    // The reference copies beside the workspace's own file.
    if (!m_fileName.isEmpty())
        for (const char* suffix : {".bak", ".original"}) {
            // For "main.xml" these are "main.bak" and "main.original". This step comes last
            // because CreateReferenceCopy may write out this workspace itself, which needs the
            // values just read.
            const QString copy = wsCompanion(m_fileName, QString::fromLatin1(suffix));
            // exists() follows links and is false for a link whose target is gone. The second test
            // counts such a link as present, so nothing is written through it.
            if (!QFileInfo::exists(copy) && !QFileInfo(copy).isSymLink())
                CreateReferenceCopy(CKrString(copy));
        }
    return true;
}

bool CKrUIWorkspaceImpl::LoadXMLFile(const CKrString& path, bool merge)
{
    // Set before reading, because ReadXML places the reference copies beside this path. It stays
    // set when the read fails, and a later Save writes to it.
    m_fileName = path;
    CKrXmlDocument document;
    if (!KrReadXmlFile(path, document))
        return false;
    // Only the references are filled here. The live menus, toolbars and tabs stay as they were,
    // since resolving is done in Load.
    return ReadXML(*document.root, merge);
}

bool CKrUIWorkspaceImpl::Load(const CKrString& overrideIndexPath)
{
    const QString path = m_fileName;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    CKrXmlDocument document;
    CKrXmlError error;
    if (!KrReadXmlFile(path, document, &error)) {
        // The user's file is kept for the user, and no later save of this
        // workspace goes over bytes that are nowhere else.
        const QString aside = KrUIKeepFileAside(path);
        if (aside.isEmpty()) {
            // WriteFile compares its target with this path and refuses it. Both sides go through
            // wsSamePath, so another spelling of the same path is refused too.
            m_unsavedPath = wsSamePath(path);
            qCWarning(lcWorkspace).noquote() << "The broken workspace" << path << "could not be kept aside";
        } else {
            qCInfo(lcWorkspace).noquote() << "The broken workspace" << path << "is kept as" << aside;
        }
        KrUIShowWarning(KrUIXmlErrorText(error, path));
        return false;
    }
    ReadXML(*document.root, false);

    // The list of overlays is made once, with the name from the base file. An overlay that changes
    // the name therefore has no influence on which further overlays are applied.
    if (!overrideIndexPath.isEmpty())
        for (const CKrString& overlay : FindWorkspaceOverrideFiles(overrideIndexPath, KrUIProductVersion(), m_name)) {
            if (!QFileInfo::exists(overlay))
                continue;
            CKrXmlDocument overlayDocument;
            CKrXmlError overlayError;
            bool untrusted = false;
            // A file reported through the flag is passed over and the next one is tried. Any other
            // read error shows a warning and ends the load before anything is resolved, with the
            // earlier overlays already merged into the references.
            if (!KrUIReadMachineXml(overlay, overlayDocument, &overlayError, &untrusted)) {
                if (untrusted)
                    continue;
                KrUIShowWarning(KrUIXmlErrorText(overlayError, overlay));
                return false;
            }
            ReadXML(*overlayDocument.root, true);
            qCInfo(lcWorkspace).noquote() << "Overlay file" << overlay << "applied to" << m_fileName;
        }

    // Resolving waits until all overlays are merged, so that the items follow the final lists.
    Resolve(m_menuRefs, m_menus, &CKrUIGroup::GetMenus, m_unresolvedMenus, nullptr);
    // Without the macro IDE its toolbar stays unshown; its reference stays.
    Resolve(m_toolbarRefs, m_toolbars, &CKrUIGroup::GetToolbars, m_unresolvedToolbars, [](const CKrString& uid) {
        return uid.compare(QLatin1String("ID_TbVSTA"), Qt::CaseInsensitive) == 0 && !KrUIHasVstaIntegration();
    });
    ResolveRibbonTabs();
    // A bar that is already set is kept; the reference is looked up only to fill a gap. The same
    // holds for the system menu below.
    if (!m_quickAccessBar)
        m_quickAccessBar = wsFindInGroup(m_quickAccessBarRef, &CKrUIGroup::GetRibbonQuickAccessBars);
    if (!m_systemMenu)
        m_systemMenu = wsFindInGroup(m_systemMenuRef, &CKrUIGroup::GetRibbonSystemMenuItems);
    return true;
}

// Rebuilds the tab list from the references. Showing a listed panel changes the panel in the
// group's own tab, so the effect is not confined to this workspace's list.
void CKrUIWorkspaceImpl::ResolveRibbonTabs()
{
    m_ribbonTabs.Clear();
    m_unresolvedRibbonTabs.clear();
    for (unsigned i = 0; i < m_ribbonTabRefs.length(); ++i) {
        const CKrUIRibbonTabReference& reference = m_ribbonTabRefs[i];
        CKrUIGroup* group = wsGroupById(reference.groupId);
        CKrUIRibbonTab* tab = group ? FindUIItemById(group->GetRibbonTabs(), reference.uid) : nullptr;
        if (!tab) {
            // The index in the reference list is kept with the entry, so that RebuildRibbonTabs
            // can put it back between the same neighbours.
            m_unresolvedRibbonTabs.push_back({i, reference});
            continue;
        }
        // The panels the workspace lists are shown; the others keep their
        // flag.
        for (const CKrString& uid : reference.panels)
            if (CKrUIRibbonPanel* panel = FindUIItemById(tab->GetPanels(), uid))
                panel->SetHidden(false);
        m_ribbonTabs.Add(tab);
    }
}

OdArray<CKrUIRibbonTabReference> CKrUIWorkspaceImpl::RebuildRibbonTabs() const
{
    OdArray<CKrUIRibbonTabReference> references;
    for (CKrUIRibbonTab* tab : m_ribbonTabs.Items()) {
        CKrUIGroup* group = wsGroupHolding(tab, &CKrUIGroup::GetRibbonTabs);
        // A tab that no loaded group holds cannot be named by a group id and is left out.
        if (!group)
            continue;
        CKrUIRibbonTabReference reference{group->GetId(), tab->GetUID(), OdArray<CKrString>()};
        const CKrUIRibbonPanelCollection* panels = tab->GetPanels();
        for (unsigned i = 0; i < panels->GetCount(); ++i)
            if (const CKrUIRibbonPanel* panel = panels->GetAt(i))
                reference.panels.append(panel->GetUID());
        references.append(reference);
    }
    // The entries are in ascending order and go back in that order, so each one counts on those
    // before it. From X, A, Y with only A resolved, X returns to 0 and Y to 2. If A has been
    // removed since, Y is clamped to 1 and the result is X, Y.
    for (const Unresolved<CKrUIRibbonTabReference>& entry : m_unresolvedRibbonTabs)
        references.insert(references.begin() + std::min(entry.position, references.length()), entry.reference);
    return references;
}

template <class View, class List>
void CKrUIWorkspaceImpl::Resolve(const OdArray<CKrUIItemReference>& references, View& view,
                                 List* (CKrUIGroup::*list)(), UnresolvedList<CKrUIItemReference>& unresolved,
                                 bool (*skip)(const CKrString& uid))
{
    // False leaves the items alive: they belong to the groups, and the view only lists them.
    view.Clear(false);
    unresolved.clear();
    for (unsigned i = 0; i < references.length(); ++i) {
        const CKrUIItemReference& reference = references[i];
        CKrUIGroup* group = wsGroupById(reference.groupId);
        List* items = group ? (group->*list)() : nullptr;
        typename List::Item* found = FindUIItemById(items, reference.uid);
        // An item held back by skip is treated like one that was not found: it is not shown, but
        // its reference is remembered and survives a save.
        if (found && !(skip && skip(reference.uid))) {
            // A repeated reference is shown once and is not counted as unresolved, so it is gone
            // after a save. It still counts for positions: in A, A, X the unresolved X is kept
            // with position 2 and lands at 1 behind the single A.
            if (!view.Contains(found))
                view.Add(found);
            continue;
        }
        unresolved.push_back({i, reference});
    }
}

template <class View, class List>
OdArray<CKrUIItemReference> CKrUIWorkspaceImpl::Rebuild(const View& view, List* (CKrUIGroup::*list)(),
                                                        UnresolvedList<CKrUIItemReference>& unresolved) const
{
    OdArray<CKrUIItemReference> references;
    CKrUI* ui = KrUIManager();
    // Each item is named by the first loaded group whose lookup gives that very address, and the
    // inner loop stops there so that it is written once. An item held by no loaded group yields no
    // reference.
    for (const auto* item : view.Items()) {
        std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui ? ui->GetGroups() : nullptr);
        for (; groups && !groups->IsDone(); groups->Next()) {
            CKrUIGroup* group = groups->Current();
            List* items = group ? (group->*list)() : nullptr;
            const typename List::Item* first = FindUIItemById(items, item->GetUID());
            if (first && first == item) {
                references.append(CKrUIItemReference{group->GetId(), item->GetUID()});
                break;
            }
        }
    }
    for (Unresolved<CKrUIItemReference>& entry : unresolved) {
        // The clamped place is written back, which is why the list is passed as a changeable
        // reference although the method is const. The next save starts from the new place;
        // RebuildRibbonTabs clamps without storing.
        entry.position = std::min(entry.position, references.length());
        references.insert(references.begin() + entry.position, entry.reference);
    }
    return references;
}

// --- writing -------------------------------------------------------------------------------

bool CKrUIWorkspaceImpl::WriteXML(CKrXmlElement& parent) const
{
    // Save and SaveXMLFile pass a root that is itself called workspace, so the file has one
    // workspace element inside another. ReadXML copes with this because it searches descendants.
    // The references are written as they stand, so changes to the live lists must be rebuilt into
    // them first.
    CKrXmlElement& workspace = parent.appendElement(QStringLiteral("workspace"));
    workspace.appendElement(QStringLiteral("name")).setAttribute(QStringLiteral("workspace_name"), m_name);
    WriteTranslations(workspace, m_nameTranslations);
    CKrXmlElement& description = workspace.appendElement(QStringLiteral("description"));
    description.setAttribute(QStringLiteral("description"), m_description);
    WriteTranslations(description, m_descriptionTranslations);
    workspace.appendElement(QStringLiteral("menubarstate"))
        .setAttribute(QStringLiteral("state"), qlonglong(m_menuBarState ? 1 : 0));
    workspace.appendElement(QStringLiteral("status_bar_visible"))
        .setAttribute(QStringLiteral("status_bar_visible"), qlonglong(m_statusBarVisible ? 1 : 0));
    // Written empty; ReadXML does not look at it.
    workspace.appendElement(QStringLiteral("groups"));
    CKrXmlElement& menus = workspace.appendElement(QStringLiteral("root_menu_items"));
    for (const CKrUIItemReference& reference : m_menuRefs)
        wsWriteReference(menus, QStringLiteral("menu"), reference);
    CKrXmlElement& toolbars = workspace.appendElement(QStringLiteral("root_toolbar_items"));
    for (const CKrUIItemReference& reference : m_toolbarRefs)
        wsWriteReference(toolbars, QStringLiteral("toolbar"), reference);
    m_dockableWindows.WriteXML(workspace.appendElement(QStringLiteral("dockable_windows")));
    CKrXmlElement& ribbon = workspace.appendElement(kWsRootRibbon);
    for (const CKrUIRibbonTabReference& reference : m_ribbonTabRefs) {
        CKrXmlElement& tab = ribbon.appendElement(QStringLiteral("ribbontab"));
        tab.setAttribute(kWsGroupId, reference.groupId);
        tab.setAttribute(kWsUid, reference.uid);
        for (const CKrString& panel : reference.panels)
            tab.appendElement(QStringLiteral("ribbonpanel")).setAttribute(kWsUid, panel);
    }
    // The current bar is written first, and this order is what marks it as current: ReadXML takes
    // the first entry with a UID. The system menus below follow the same rule.
    if (!m_quickAccessBarRef.uid.isEmpty()) {
        CKrXmlElement& bars = ribbon.appendElement(kWsQuickAccessBar);
        wsWriteReference(bars, kWsQuickAccessBar, m_quickAccessBarRef);
        for (const CKrUIItemReference& reference : m_quickAccessBarRefs)
            wsWriteReference(bars, kWsQuickAccessBar, reference);
    }
    if (!m_systemMenuRef.uid.isEmpty()) {
        CKrXmlElement& menus = ribbon.appendElement(kWsSystemMenu);
        wsWriteReference(menus, kWsSystemMenu, m_systemMenuRef);
        for (const CKrUIItemReference& reference : m_systemMenuRefs)
            wsWriteReference(menus, kWsSystemMenu, reference);
    }
    return true;
}

bool CKrUIWorkspaceImpl::WriteFile(const CKrXmlDocument& document, const QString& path) const
{
    // Protects a file that could not be read and could not be kept aside either. Other targets are
    // still allowed, so the workspace can be saved under a different path.
    if (!m_unsavedPath.isEmpty() && wsSamePath(path) == m_unsavedPath) {
        qCWarning(lcWorkspace).noquote() << "Not saved over" << path
                                         << ": the file did not load and is kept nowhere else";
        return false;
    }
    // The temporary file lies in the target's folder: "main.xml" uses "main.bak2". If the target
    // is itself "main.bak2" the two would coincide, so the suffix is appended and gives
    // "main.bak2.bak2".
    QString temporary = wsCompanion(path, QStringLiteral(".bak2"));
    if (wsSamePath(temporary) == wsSamePath(path))
        temporary = path + QLatin1String(".bak2");
    QString error;
    if (!KrWriteFileReplacing(KrWriteXml(document, 4), path, temporary, &error)) {
        qCWarning(lcWorkspace).noquote() << "The workspace" << m_name << "was not saved:" << error;
        return false;
    }
    return true;
}

bool CKrUIWorkspaceImpl::Save()
{
    // The menus, toolbars and ribbon tabs as the workspace shows them, each
    // named by the group that holds that very item; references that did not
    // resolve go back to their places, and so does the pair of a quick
    // access bar or system menu that no loaded group holds.
    m_menuRefs = Rebuild(m_menus, &CKrUIGroup::GetMenus, m_unresolvedMenus);
    m_toolbarRefs = Rebuild(m_toolbars, &CKrUIGroup::GetToolbars, m_unresolvedToolbars);
    m_ribbonTabRefs = RebuildRibbonTabs();
    wsRebuildCurrent(m_quickAccessBar, m_quickAccessBarRef, &CKrUIGroup::GetRibbonQuickAccessBars);
    wsRebuildCurrent(m_systemMenu, m_systemMenuRef, &CKrUIGroup::GetRibbonSystemMenuItems);

    CKrXmlDocument document;
    // Only Save puts the warning comment at the top; files from SaveXMLFile go without it.
    document.leadingComments = GetXMLWarningComment().toVector();
    WriteXML(document.setRoot(QStringLiteral("workspace")));
    return WriteFile(document, m_fileName);
}

// Writes the references as they are, without rebuilding them from the live lists, and leaves the
// workspace's own file name unchanged.
bool CKrUIWorkspaceImpl::SaveXMLFile(const CKrString& path)
{
    CKrXmlDocument document;
    WriteXML(document.setRoot(QStringLiteral("workspace")));
    return WriteFile(document, path);
}

void CKrUIWorkspaceImpl::CreateReferenceCopy(const CKrString& target)
{
    const QString fileName = QFileInfo(m_fileName).fileName();
    const QDir shipped(QDir::cleanPath(CKrUtils::applicationDirPath() + QLatin1String("/../Default Files/Workspace/")));
    // A shipped file of the same name, in any letter case, is preferred over the workspace's
    // present state, so the copy shows how the workspace was delivered. QFile::copy does not
    // overwrite, and when it fails the method still returns without writing a copy of its own.
    if (shipped.exists())
        for (const QString& candidate : shipped.entryList({QStringLiteral("*.xml")}, QDir::Files))
            if (candidate.compare(fileName, Qt::CaseInsensitive) == 0) {
                if (!QFile::copy(shipped.filePath(candidate), target))
                    qCWarning(lcWorkspace).noquote() << "No reference copy" << target;
                return;
            }
    // Reached when no shipped file has this name, as with a workspace the user made. The values
    // currently in the references then serve as the copy.
    if (!SaveXMLFile(target))
        qCWarning(lcWorkspace).noquote() << "No reference copy" << target;
}

void CKrUIWorkspaceImpl::RemoveFile()
{
    // Only the workspace's own file goes. The copies beside it and the object in memory stay.
    if (!m_fileName.isEmpty() && QFileInfo::exists(m_fileName))
        QFile::remove(m_fileName);
}

// --- difference files ----------------------------------------------------------------------

namespace {
// The unnamed pointer is never read. Its type picks the overload, so that the templates below can
// ask for the record of their R by passing a null pointer of that type.
CKrUIItemReference wsRecordReference(const CKrXmlElement& record, const CKrUIItemReference*)
{
    return CKrUIItemReference{CKrString(record.attribute(QStringLiteral("group_id"))),
                              CKrString(record.attribute(QStringLiteral("item_id")))};
}
CKrUIRibbonTabReference wsRecordReference(const CKrXmlElement& record, const CKrUIRibbonTabReference*)
{
    CKrUIRibbonTabReference reference;
    reference.groupId = record.attribute(QStringLiteral("group_id"));
    reference.uid = record.attribute(QStringLiteral("uid"));
    // Each child element counts as a panel, whatever its tag.
    for (const CKrXmlElement* panel : record.childElements())
        reference.panels.append(CKrString(panel->attribute(QStringLiteral("uid"))));
    return reference;
}
CKrXmlElement& wsAppendRecord(CKrXmlElement& section, const QString& name, const CKrUIItemReference& reference)
{
    CKrXmlElement& record = section.appendElement(name);
    record.setAttribute(QStringLiteral("group_id"), reference.groupId);
    record.setAttribute(QStringLiteral("item_id"), reference.uid);
    return record;
}
// Tabs store their UID under "uid" where the other references use "item_id"; the matching
// wsRecordReference overload reads the same names.
CKrXmlElement& wsAppendRecord(CKrXmlElement& section, const QString& name, const CKrUIRibbonTabReference& reference)
{
    CKrXmlElement& record = section.appendElement(name);
    record.setAttribute(QStringLiteral("group_id"), reference.groupId);
    record.setAttribute(QStringLiteral("uid"), reference.uid);
    for (const CKrString& panel : reference.panels)
        record.appendElement(QStringLiteral("panel")).setAttribute(QStringLiteral("uid"), panel);
    return record;
}

template <class R>
bool wsWriteReferenceOverrides(CKrXmlElement& section, const OdArray<R>& now, const OdArray<R>& base)
{
    // Holds the base entries not yet matched. Each entry found in both lists strikes out one
    // occurrence, and what is left at the end was removed.
    OdArray<R> pending = base;
    bool any = false;
    for (unsigned i = 0; i < now.length(); ++i) {
        const R& reference = now[i];
        const auto found = std::find(base.begin(), base.end(), reference);
        if (found == base.end()) {
            wsAppendRecord(section, QStringLiteral("added"), reference)
                .setAttribute(QStringLiteral("index"), QString::number(i));
            any = true;
            continue;
        }
        const auto left = std::find(pending.begin(), pending.end(), reference);
        if (left != pending.end())
            pending.erase(left);
        // Places are absolute, so a shift caused by a neighbour is recorded as a move too. From
        // base A, B, C to B, A, D the records are: B moved to 0, A moved to 1, D added at 2, C
        // removed.
        if (unsigned(found - base.begin()) != i) {
            wsAppendRecord(section, QStringLiteral("moved"), reference)
                .setAttribute(QStringLiteral("new_index"), QString::number(i));
            any = true;
        }
    }
    for (const R& reference : pending) {
        wsAppendRecord(section, QStringLiteral("removed"), reference);
        any = true;
    }
    return any;
}

// The place a record names, or -1 (skipped, logged) for a negative one.
int wsRecordPlace(const CKrXmlElement& record, const QString& attribute)
{
    const int place = KrUIDecimal(record.attribute(attribute));
    if (place < 0)
        qCWarning(lcWorkspace).noquote() << "A workspace record with the place" << place << "is skipped";
    return place;
}

template <class R>
void wsApplyReferenceOverrides(const CKrXmlElement& section, OdArray<R>& list)
{
    const auto removeFirst = [&list](const R& reference) {
        const auto it = std::find(list.begin(), list.end(), reference);
        if (it == list.end())
            return false;
        list.erase(it);
        return true;
    };
    // Removals come first because the places in the other records count in the finished list,
    // which no longer has these entries.
    for (const CKrXmlElement* record : section.childElements(QStringLiteral("removed")))
        removeFirst(wsRecordReference(*record, static_cast<const R*>(nullptr)));
    // The map sorts the records by place, so the list is settled from the front. If two records
    // name the same place the later one wins, and a move wins over an addition because the moves
    // are read second.
    std::map<int, R> placed;
    for (const CKrXmlElement* record : section.childElements(QStringLiteral("added"))) {
        const int place = wsRecordPlace(*record, QStringLiteral("index"));
        if (place >= 0)
            placed[place] = wsRecordReference(*record, static_cast<const R*>(nullptr));
    }
    for (const CKrXmlElement* record : section.childElements(QStringLiteral("moved"))) {
        const R reference = wsRecordReference(*record, static_cast<const R*>(nullptr));
        // A move only rearranges. If the list, which may differ from the one the record was made
        // against, lacks the reference, the move does not bring it in.
        if (std::find(list.begin(), list.end(), reference) == list.end())
            continue;
        const int place = wsRecordPlace(*record, QStringLiteral("new_index"));
        if (place >= 0)
            placed[place] = reference;
    }
    for (const auto& entry : placed) {
        // Taken out before it is put in, so that it does not appear twice. With A, B, C and the
        // records B to 0, A to 1, D to 2, C removed: A, B is left, B goes to the front, A is
        // appended behind it, then D, giving B, A, D.
        removeFirst(entry.second);
        if (unsigned(entry.first) >= list.length())
            list.append(entry.second);
        else
            list.insert(list.begin() + entry.first, entry.second);
    }
}
} // namespace

bool WriteItemReferenceOverrides(CKrXmlElement& section, const OdArray<CKrUIItemReference>& now,
                                 const OdArray<CKrUIItemReference>& base)
{
    return wsWriteReferenceOverrides(section, now, base);
}

bool WriteRibbonTabReferenceOverrides(CKrXmlElement& section, const OdArray<CKrUIRibbonTabReference>& now,
                                      const OdArray<CKrUIRibbonTabReference>& base)
{
    return wsWriteReferenceOverrides(section, now, base);
}

void ApplyItemReferenceOverrides(const CKrXmlElement& section, OdArray<CKrUIItemReference>& list)
{
    wsApplyReferenceOverrides(section, list);
}

// A tab placed past the end is appended like a menu: dropping it would lose
// the user's tab in the migration.
void ApplyRibbonTabReferenceOverrides(const CKrXmlElement& section, OdArray<CKrUIRibbonTabReference>& list)
{
    wsApplyReferenceOverrides(section, list);
}

// Records what differs from the base. The lists compared are the references, not the live items,
// so changes to the shown menus, toolbars or tabs count only once they have been rebuilt into the
// references.
bool CKrUIWorkspaceImpl::SaveOverrides(const CKrUIWorkspaceImpl& base, const CKrString& path)
{
    CKrXmlDocument document;
    CKrXmlElement& root = document.setRoot(QStringLiteral("ovverides"));
    if (m_name != base.m_name)
        root.setAttribute(QStringLiteral("name"), m_name);
    if (m_description != base.m_description)
        root.setAttribute(QStringLiteral("description"), m_description);
    if (m_statusBarVisible != base.m_statusBarVisible)
        root.setAttribute(QStringLiteral("status_bar"), m_statusBarVisible ? QStringLiteral("1") : QStringLiteral("0"));
    // The element is appended before it is known whether there is anything to write, because the
    // writer fills it in place. It is taken out again when the writer reports no difference, so an
    // absent section means unchanged.
    const auto section = [&root](const char* name, const auto& write) {
        CKrXmlElement& element = root.appendElement(QString::fromLatin1(name));
        if (!write(element))
            root.takeChild(&element);
    };
    section("windows", [&](CKrXmlElement& e) { return m_dockableWindows.WriteOverrides(e, base.m_dockableWindows); });
    section("menus", [&](CKrXmlElement& e) { return WriteItemReferenceOverrides(e, m_menuRefs, base.m_menuRefs); });
    section("toolbars",
            [&](CKrXmlElement& e) { return WriteItemReferenceOverrides(e, m_toolbarRefs, base.m_toolbarRefs); });
    section("ribbons", [&](CKrXmlElement& e) {
        return WriteRibbonTabReferenceOverrides(e, m_ribbonTabRefs, base.m_ribbonTabRefs);
    });
    return KrUIWriteDifferenceFile(document, path, lcWorkspace());
}

// The records are applied to the references the workspace holds now, so those must be read
// beforehand. Attributes and sections that are absent leave their values alone, and the live items
// are not resolved again here.
bool CKrUIWorkspaceImpl::LoadOverrides(const CKrString& path)
{
    CKrXmlDocument document;
    if (!KrUIReadDifferenceFile(path, document))
        return false;
    const CKrXmlElement& root = *document.root;
    if (root.hasAttribute(QStringLiteral("name")))
        m_name = root.attribute(QStringLiteral("name"));
    if (root.hasAttribute(QStringLiteral("description")))
        m_description = root.attribute(QStringLiteral("description"));
    if (root.hasAttribute(QStringLiteral("status_bar")))
        m_statusBarVisible = KrUIDecimal(root.attribute(QStringLiteral("status_bar"))) != 0;
    if (const CKrXmlElement* windows = root.firstDescendant(QStringLiteral("windows")))
        m_dockableWindows.ApplyOverrides(*windows);
    if (const CKrXmlElement* menus = root.firstDescendant(QStringLiteral("menus")))
        ApplyItemReferenceOverrides(*menus, m_menuRefs);
    if (const CKrXmlElement* toolbars = root.firstDescendant(QStringLiteral("toolbars")))
        ApplyItemReferenceOverrides(*toolbars, m_toolbarRefs);
    if (const CKrXmlElement* ribbons = root.firstDescendant(QStringLiteral("ribbons")))
        ApplyRibbonTabReferenceOverrides(*ribbons, m_ribbonTabRefs);
    return true;
}

// --- the overlay index ---------------------------------------------------------------------

OdArray<CKrString> FindWorkspaceOverrideFiles(const CKrString& indexPath, const CKrString& productVersion,
                                              const CKrString& workspaceName)
{
    OdArray<CKrString> files;
    if (indexPath.isEmpty() || !QFileInfo::exists(indexPath))
        return files;
    CKrXmlDocument document;
    if (!KrUIReadMachineXml(indexPath, document, nullptr, nullptr))
        return files;
    // The index may be the document's root or lie anywhere below it. Its tag is compared with
    // letter case, unlike the workspace and setting tags further down.
    const CKrXmlElement* index = document.root->tagName() == QLatin1String("workspaceoverrides")
                                     ? document.root.get()
                                     : document.root->firstDescendant(QStringLiteral("workspaceoverrides"));
    if (!index)
        return files;
    // A star matches everything only when it is the whole value; otherwise the texts must be equal
    // apart from letter case. "2*" matches just the text "2*".
    const auto matches = [](const QString& value, const QString& wanted) {
        return value.compare(QLatin1String("*"), Qt::CaseInsensitive) == 0 ||
               value.compare(wanted, Qt::CaseInsensitive) == 0;
    };
    // Every matching version and workspace contributes, in document order, and Load merges the
    // files in that order. A file listed twice is returned twice.
    for (const CKrXmlElement* version : index->descendants(QStringLiteral("version"))) {
        if (!matches(version->attribute(QStringLiteral("build")), productVersion))
            continue;
        for (const CKrXmlElement* workspace : version->childElements()) {
            const QString name = workspace->attribute(QStringLiteral("name"));
            // An entry without a name is skipped rather than applied to all workspaces; that takes
            // an explicit star.
            if (workspace->tagName().compare(QLatin1String("workspace"), Qt::CaseInsensitive) != 0 ||
                name.isEmpty() || !matches(name, workspaceName))
                continue;
            for (const CKrXmlElement* setting : workspace->childElements()) {
                if (setting->tagName().compare(QLatin1String("setting"), Qt::CaseInsensitive) != 0 ||
                    setting->attribute(QStringLiteral("type")).compare(QLatin1String("QString"),
                                                                       Qt::CaseInsensitive) != 0)
                    continue;
                const QString value = QDir::toNativeSeparators(setting->attribute(QStringLiteral("value")));
                // Folders and missing files are left out. A relative value is resolved against the
                // process's working directory, not the index file's folder.
                if (!value.isEmpty() && QFileInfo(value).isFile())
                    files.append(CKrString(value));
            }
        }
    }
    return files;
}

// --- the UI manager's workspaces -----------------------------------------------------------

namespace {
// A view of a map kept elsewhere. Reading goes to the map directly, while adding, removing and
// choosing the current workspace go through the UI manager and fail without one.
class CKrUIWorkspaceCollectionImpl : public CKrUIWorkspaceCollection
{
public:
    explicit CKrUIWorkspaceCollectionImpl(const KrUIWorkspaceMap* workspaces) : m_workspaces(workspaces) {}

    bool Add(CKrUIWorkspace* workspace) override
    {
        CKrUI* ui = KrUIManager();
        return ui && workspace && ui->AddWorkspace(workspace);
    }
    bool Remove(CKrUIWorkspace* workspace) override
    {
        CKrUI* ui = KrUIManager();
        return ui && workspace && ui->RemoveWorkspace(workspace);
    }
    unsigned GetCount() const override { return m_workspaces ? unsigned(m_workspaces->size()) : 0; }
    CKrUIWorkspace* GetAt(int index) const override
    {
        // The index counts in the map's own order, so adding or removing a workspace can change
        // which one an index gives. The sign is tested first because a negative index would turn
        // into a large unsigned number.
        if (!m_workspaces || index < 0 || unsigned(index) >= m_workspaces->size())
            return nullptr;
        return std::next(m_workspaces->begin(), index)->second;
    }
    bool SetCurrent(CKrUIWorkspace* workspace) override
    {
        CKrUI* ui = KrUIManager();
        if (!ui)
            return false;
        ui->SetCurrentWorkspace(workspace);
        // The setter's outcome is read back, so the result is true only if the manager really has
        // this workspace as current afterwards.
        return ui->GetCurrentWorkspace() == workspace;
    }
    bool Contains(const CKrUIWorkspace* workspace) const override
    {
        // Decided by name, not by address: a different workspace object with a name in the map
        // counts as contained.
        return m_workspaces && workspace && m_workspaces->count(workspace->GetName()) > 0;
    }
    void SetGroup(CKrUIGroup* group) override { m_group = group; }
    CKrString GetUidPrefix() const override { return CKrString(); }

private:
    // Borrowed, not copied: the map must outlive this collection, and changes to it show at once.
    // A null map acts as an empty one.
    const KrUIWorkspaceMap* m_workspaces;
    CKrUIGroup* m_group = nullptr;
};
} // namespace

CKrUIWorkspace* NewKrUIWorkspace(const CKrString& name, const CKrString& fileName)
{
    // Only stores the name and the path; the file is not read until Load is called. The caller
    // receives a newly allocated object.
    return new CKrUIWorkspaceImpl(name, fileName);
}

CKrUIWorkspaceCollection* NewKrUIWorkspaceCollection(const KrUIWorkspaceMap* workspaces)
{
    return new CKrUIWorkspaceCollectionImpl(workspaces);
}
