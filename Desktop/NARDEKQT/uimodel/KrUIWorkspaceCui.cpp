// A workspace of a CUI file: references by CUI group name and UID to what
// the loaded groups hold.
#include "KrUI.h"
#include "KrUIWorkspaceImpl.h"
#include "KrXmlTree.h"
#include <algorithm>

namespace {
// The entries of the first container of that name below the workspace.
std::vector<CKrXmlElement*> wsCuiEntries(const CKrXmlElement& workspace, const char* container, const char* entry)
{
    // Only a direct child of the workspace counts as the container. A missing container gives an
    // empty list, so the loops in ImportCUI then simply do nothing.
    const CKrXmlElement* root = workspace.firstChildElement(QString::fromLatin1(container));
    return root ? root->childElements(QString::fromLatin1(entry)) : std::vector<CKrXmlElement*>();
}
} // namespace

// Adds to the lists as they stand, without clearing them first. An entry whose group is not
// loaded, or whose UID that group does not hold, is skipped without a message, and the result is
// true all the same.
bool CKrUIWorkspaceImpl::ImportCUI(const CKrXmlElement& workspace)
{
    CKrUI* ui = KrUIManager();
    const auto groupOf = [ui](const CKrXmlElement& entry) -> CKrUIGroup* {
        return ui ? ui->GetGroup(CKrString(entry.attribute(QStringLiteral("MenuGroup")))) : nullptr;
    };
    for (const CKrXmlElement* entry : wsCuiEntries(workspace, "WSPopRoot", "WSPop"))
        if (CKrUIGroup* group = groupOf(*entry))
            if (CKrUIMenuItem* menu = FindUIItemById(group->GetMenus(), CKrString(entry->attribute(QStringLiteral("pUID")))))
                if (!m_menus.Contains(menu))
                    m_menus.Add(menu);
    for (const CKrXmlElement* entry : wsCuiEntries(workspace, "WSToolbarRoot", "WSToolbar"))
        if (CKrUIGroup* group = groupOf(*entry))
            if (CKrUIToolbarItem* toolbar =
                    FindUIItemById(group->GetToolbars(), CKrString(entry->attribute(QStringLiteral("pUID")))))
                if (!m_toolbars.Contains(toolbar))
                    m_toolbars.Add(toolbar);

    const std::vector<CKrXmlElement*> bars =
        wsCuiEntries(workspace, "WSQuickAccessToolbarRoot", "WSQuickAccessToolbarReference");
    // Stands in when the workspace names no bar, so that front() is not called on an empty vector.
    // It is a named local because the reference below binds to it and is used until the end of the
    // block.
    const CKrXmlElement noReference;
    const CKrXmlElement& reference = bars.empty() ? noReference : *bars.front();
    // The main group's first bar is taken only when the named group is not found. If the group is
    // found but does not hold the ToolbarId, the bar becomes null and the stored pair keeps its
    // former value.
    if (CKrUIGroup* group = groupOf(reference)) {
        m_quickAccessBar = FindUIItemById(group->GetRibbonQuickAccessBars(),
                                          CKrString(reference.attribute(QStringLiteral("ToolbarId"))));
        if (m_quickAccessBar)
            m_quickAccessBarRef = CKrUIItemReference{group->GetId(), m_quickAccessBar->GetUID()};
    } else if (CKrUIGroup* main = ui ? ui->GetMainGroup() : nullptr;
               main && main->GetRibbonQuickAccessBars()->GetCount() > 0) {
        m_quickAccessBar = main->GetRibbonQuickAccessBars()->GetAt(0);
        m_quickAccessBarRef = CKrUIItemReference{main->GetId(), m_quickAccessBar->GetUID()};
    }

    // Tabs are compared by address, so a tab listed twice is added once, at the place of its first
    // entry.
    for (const CKrXmlElement* entry : wsCuiEntries(workspace, "WSRibbonRoot", "WSRibbonTabSourceReference"))
        if (CKrUIGroup* group = groupOf(*entry))
            if (CKrUIRibbonTab* tab =
                    FindUIItemById(group->GetRibbonTabs(), CKrString(entry->attribute(QStringLiteral("TabId")))))
                if (std::find(m_ribbonTabs.Items().begin(), m_ribbonTabs.Items().end(), tab) ==
                    m_ribbonTabs.Items().end())
                    m_ribbonTabs.Add(tab);
    return true;
}
