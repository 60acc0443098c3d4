#include "KrRibbonBarImpl.h"
#include "KrRibbonModule.h"
#include "KrSystemServices.h"
#include <QMainWindow>

CKrRibbonBarImpl::CKrRibbonBarImpl(QMainWindow* window) : QWidget(window)
{
    setObjectName(QStringLiteral("RibbonBar"));
}

namespace {
struct BEditRegistration
{
    OdStaticRxObject<CKrBEditUIReactor>* reactor = nullptr;
    OdEditorPtr editor;
    CKrDocumentManager* documents = nullptr;
};

BEditRegistration& registration()
{
    static BEditRegistration r;
    return r;
}
} // namespace

void CKrRibbonUIImpl::CreateBEditUIReactor()
{
    BEditRegistration& r = registration();
    if (r.reactor)
        return;
    r.reactor = new OdStaticRxObject<CKrBEditUIReactor>();
    r.editor = odedEditor();
    if (r.editor)
        r.editor->addReactor(r.reactor);
    if (CKrSystemServices* services = GetKrSystemServices()) {
        r.documents = &services->GetDocumentManager();
        r.documents->AddReactor(r.reactor);
    }
}

void CKrRibbonUIImpl::DestroyBEditUIReactor()
{
    BEditRegistration& r = registration();
    if (!r.reactor)
        return;
    // Unregistered first, so that neither the editor nor the document
    // manager keeps a pointer to the deleted reactor.
    if (r.editor)
        r.editor->removeReactor(r.reactor);
    if (r.documents)
        r.documents->RemoveReactor(r.reactor);
    delete r.reactor;
    r = BEditRegistration();
}

CKrBEditUIReactor* GetBEditUIReactor()
{
    return registration().reactor;
}

CKrRibbonBar* CKrRibbonUIImpl::CreateRibbonBar(QMainWindow* window)
{
    return new CKrRibbonBarImpl(window);
}

CKrRibbonBar* CKrRibbonUIImpl::AsRibbonBar(QWidget* widget) const
{
    return dynamic_cast<CKrRibbonBarImpl*>(widget);
}

std::unique_ptr<CKrRibbonUI> CreateKrRibbonUI()
{
    return std::make_unique<CKrRibbonUIImpl>();
}
