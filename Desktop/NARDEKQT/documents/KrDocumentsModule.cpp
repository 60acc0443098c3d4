/*
 * Creates the document manager and its reactors, and links the subsystem's modal dialogs to the
 * code that needs their answers. The password dialog is called directly, while the proxy and
 * workspace dialogs are installed as callbacks that a call with false clears again. In each dialog
 * function a cancel leaves the caller's output argument untouched.
 */
#include "KrDocumentsModule.h"
#include "KrDlgNewWorkspace.h"
#include "KrDlgPassword.h"
#include "KrDocumentManagerImpl.h"
#include "KrNewWorkspaceName.h"
#include "KrProxyNotice.h"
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

bool KrAskDrawingPassword(const CKrString& fileName, CKrString& password)
{
    CKrDlgPassword dialog(fileName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = CKrString(dialog.GetPassword());
    return true;
}

int KrRunProxyInfoDialog(CKrDocument* document, int proxyShow, int& choice)
{
    CKrDlgProxyInfo dialog(document ? document->GetDocumentWidget() : nullptr, proxyShow);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // Preset so that the caller reads -1 if the dialog supplies no mode.
    choice = -1;
    dialog.GetProxyGraphicsMode(choice);
    return 1;
}

void KrRegisterProxyInfoDialog(bool on)
{
    CKrProxyNotice::SetDialogRunner(on ? CKrProxyNotice::DialogRunner(&KrRunProxyInfoDialog)
                                       : CKrProxyNotice::DialogRunner());
}

void KrRegisterNewWorkspaceDialog(bool on)
{
    if (!on) {
        // An empty function takes the asker's place.
        KrSetNewWorkspaceNameAsker({});
        return;
    }
    KrSetNewWorkspaceNameAsker([](QWidget* parent, CKrString& name) {
        CKrDlgNewWorkspace dialog(parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        name = dialog.GetWorkspaceName();
        // Accepting with an empty name counts as no answer, although name has already been
        // overwritten.
        return !name.isEmpty();
    });
}
