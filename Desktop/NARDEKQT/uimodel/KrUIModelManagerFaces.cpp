// What the UI manager asks of the model's objects beyond their faces.
#include "KrUIGroupImpl.h"
#include "KrUIModel.h"
#include "KrUIWorkspaceImpl.h"

bool KrUILoadWorkspace(CKrUIWorkspace* workspace, const CKrString& overrideIndexPath)
{
    auto* impl = dynamic_cast<CKrUIWorkspaceImpl*>(workspace);
    return impl && impl->Load(overrideIndexPath);
}

bool KrUISaveWorkspace(CKrUIWorkspace* workspace)
{
    auto* impl = dynamic_cast<CKrUIWorkspaceImpl*>(workspace);
    return impl && impl->Save();
}

bool KrUIWorkspaceIsEmpty(CKrUIWorkspace* workspace)
{
    auto* impl = dynamic_cast<CKrUIWorkspaceImpl*>(workspace);
    if (!impl)
        return false;
    return impl->GetMenus()->GetCount() == 0 && impl->GetToolbars()->GetCount() == 0 &&
           impl->GetRibbonTabs()->GetCount() == 0 && !impl->GetQuickAccessBar() && !impl->GetSystemMenu();
}

bool KrUIWorkspaceHasRibbonTabs(CKrUIWorkspace* workspace)
{
    auto* impl = dynamic_cast<CKrUIWorkspaceImpl*>(workspace);
    return impl && impl->GetRibbonTabs()->GetCount() != 0;
}

bool KrUIReadGroupDefinitions(CKrUIGroup* group, const CKrXmlElement& element)
{
    auto* impl = dynamic_cast<CKrUIGroupImpl*>(group);
    return impl && impl->Definitions().ReadXML(element, false);
}

CKrString KrUIGroupResourceLibrary(CKrUIGroup* group)
{
    auto* impl = dynamic_cast<CKrUIGroupImpl*>(group);
    return impl ? impl->Definitions().GetResourceLibrary() : CKrString();
}

CKrString KrUIGroupFindImageMenu(CKrUIGroup* group, const CKrString& name)
{
    auto* impl = dynamic_cast<CKrUIGroupImpl*>(group);
    if (!impl || name.isEmpty())
        return CKrString();
    for (const CKrXmlElement* menu : impl->ImageMenus().Items()) {
        const QString stored = menu->attribute(QStringLiteral("name"));
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            return CKrString(stored);
    }
    return CKrString();
}

bool KrUIImportCUIGroup(CKrUIGroup* group, const CKrXmlElement& menuGroup)
{
    auto* impl = dynamic_cast<CKrUIGroupImpl*>(group);
    return impl && impl->ImportCUIElement(menuGroup, QString());
}
