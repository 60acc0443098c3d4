// What the UI manager asks of the model's objects beyond their faces.
#include "KrUIGroupImpl.h"
#include "KrUIImageItemImpl.h"
#include "KrUITabletMenuImpl.h"
#include "KrUIModel.h"
#include "KrUIWorkspaceImpl.h"

bool KrUILoadWorkspace(CKrUIWorkspace* workspace, const CKrString& overrideIndexPath)
{
    // The cast gives null both for a null pointer and for a workspace of another class. The &&
    // then skips the load, so the caller gets the same false as for a failed load.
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
    // A workspace that can't be examined counts as not empty, so false here doesn't prove that it
    // shows anything.
    if (!impl)
        return false;
    // All six conditions must hold: a workspace with no menus, toolbars or tabs but with one
    // unresolved reference is still not empty.
    return impl->GetMenus()->GetCount() == 0 && impl->GetToolbars()->GetCount() == 0 &&
           impl->GetRibbonTabs()->GetCount() == 0 && !impl->GetQuickAccessBar() && !impl->GetSystemMenu() &&
           !impl->HoldsUnresolvedReferences();
}

bool KrUIWorkspaceHasRibbonTabs(CKrUIWorkspace* workspace)
{
    auto* impl = dynamic_cast<CKrUIWorkspaceImpl*>(workspace);
    return impl && impl->GetRibbonTabs()->GetCount() != 0;
}

void KrUIWorkspaceRemoveQuickAccessBar(CKrUIWorkspace* workspace, const CKrString& uid, const CKrString& groupId)
{
    // The call is dropped only when both keys are empty. With a UID and an empty group id, or the
    // reverse, it still reaches the workspace, which decides what matches.
    if (auto* impl = dynamic_cast<CKrUIWorkspaceImpl*>(workspace); impl && !(uid.isEmpty() && groupId.isEmpty()))
        impl->RemoveQuickAccessBar(uid, groupId);
}

void KrUIWorkspaceRemoveSystemMenu(CKrUIWorkspace* workspace, const CKrString& uid, const CKrString& groupId)
{
    // Same guard as for the quick access bar: one filled key is enough to pass.
    if (auto* impl = dynamic_cast<CKrUIWorkspaceImpl*>(workspace); impl && !(uid.isEmpty() && groupId.isEmpty()))
        impl->RemoveSystemMenu(uid, groupId);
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

CKrUIImageItem* NewKrUIImageItem(const CKrString& name, const CKrString& uid)
{
    // Nothing here keeps the pointer, so the caller has to give the new object an owner.
    return new CKrUIImageItemImpl(name, uid);
}

CKrUITabletMenu* NewKrUITabletMenu()
{
    return new CKrUITabletMenuImpl();
}

bool KrUIImportCUIWorkspace(CKrUIWorkspace* workspace, const CKrXmlElement& element)
{
    auto* impl = dynamic_cast<CKrUIWorkspaceImpl*>(workspace);
    return impl && impl->ImportCUI(element);
}

bool KrUIImportCUIGroup(CKrUIGroup* group, const CKrXmlElement& menuGroup)
{
    auto* impl = dynamic_cast<CKrUIGroupImpl*>(group);
    return impl && impl->ImportCUIElement(menuGroup, QString());
}

CKrString KrUIGroupLoadProblem(CKrUIGroup* group)
{
    auto* impl = dynamic_cast<CKrUIGroupImpl*>(group);
    return impl ? impl->GetLoadProblem() : CKrString();
}

void KrUINoteGroupLoadProblem(CKrUIGroup* group, const QString& reason)
{
    // For a group of another class the reason is dropped silently, and KrUIGroupLoadProblem then
    // answers with an empty string for it.
    if (auto* impl = dynamic_cast<CKrUIGroupImpl*>(group))
        impl->NoteLoadProblem(reason);
}

bool KrUIGroupReadItsFile(CKrUIGroup* group)
{
    auto* impl = dynamic_cast<CKrUIGroupImpl*>(group);
    // False has two causes, a foreign group or a file that wasn't read, and the caller can't tell
    // them apart from the result.
    return impl && impl->ReadItsFile();
}
