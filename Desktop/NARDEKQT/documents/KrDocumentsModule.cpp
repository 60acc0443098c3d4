#include "KrDocumentsModule.h"
#include "KrDlgPassword.h"
#include "KrDocumentManagerImpl.h"
#include "KrXrefSymbolsReactor.h"

std::unique_ptr<CKrDocumentManager> CreateKrDocumentManager()
{
    return std::make_unique<CKrDocumentManagerImpl>();
}

std::unique_ptr<CKrDocumentManagerReactor> CreateKrDocumentManagerReactor()
{
    return std::make_unique<CKrDocumentManagerReactorImpl>();
}

std::unique_ptr<CKrDocumentManagerReactor> CreateKrXrefSymbolsReactor()
{
    return std::make_unique<CKrXrefSymbolsReactor>();
}

void KrRegisterDocumentClass()
{
    CKrDocumentImpl::rxInit();
}

void KrUnregisterDocumentClass()
{
    CKrDocumentImpl::rxUninit();
}

bool KrAskDrawingPassword(const CKrString& fileName, QWidget* parent, CKrString& password)
{
    CKrDlgPassword dialog(fileName, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = dialog.GetPassword();
    return true;
}
