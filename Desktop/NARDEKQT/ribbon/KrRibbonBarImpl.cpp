#include "KrRibbonBarImpl.h"
#include "KrSystemServicesImpl.h"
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
    CKrDocumentManagerImpl* documents = nullptr;
};

BEditRegistration& registration()
{
    static BEditRegistration r;
    return r;
}
} // namespace

void CreateBEditUIReactor()
{
    BEditRegistration& r = registration();
    if (r.reactor)
        return;
    r.reactor = new OdStaticRxObject<CKrBEditUIReactor>();
    r.editor = odedEditor();
    if (r.editor)
        r.editor->addReactor(r.reactor);
    if (CKrSystemServicesImpl* services = KrServices()) {
        r.documents = &services->GetDocumentManager();
        r.documents->AddReactor(r.reactor);
    }
}

void DestroyBEditUIReactor()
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
