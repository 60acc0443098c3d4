// Alerts: Windows-style flags and answer codes over the kernel's message box.
#include "KrKernelFeatures.h"
#include "KrMessageBox.h"
#include "KrSystemServicesImpl.h"
#include <QCoreApplication>
#include <QThread>

namespace {
// Answer codes.
enum : int
{
    kIdOk = 1,
    kIdCancel = 2,
    kIdRetry = 4,
    kIdYes = 6,
    kIdNo = 7,
};

// Button sets of the low four flag bits.
enum : unsigned
{
    kOk = 0,
    kOkCancel = 1,
    kAbortRetryIgnore = 2,
    kYesNoCancel = 3,
    kYesNo = 4,
    kSaveCancelDiscard = 9,
};

// Icons of the next four bits.
enum : unsigned
{
    kIconCritical = 0x10,
    kIconQuestion = 0x20,
    kIconWarning = 0x30,
    kIconInformation = 0x40,
};

int answerCode(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Cancel: return kIdCancel;
    case QMessageBox::Retry: return kIdRetry;
    case QMessageBox::Yes:
    case QMessageBox::Save: return kIdYes;
    case QMessageBox::No:
    case QMessageBox::Discard: return kIdNo;
    default: return kIdOk;
    }
}
} // namespace

int CKrSystemServicesImpl::ShowAlert(const CKrString& text, const CKrString& titleIn, unsigned flags)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return kIdOk;
    const QString title =
        titleIn.isEmpty() ? QCoreApplication::translate("CKrSystemServicesImpl", "Alert") : QString(titleIn);

    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    switch (flags & 0x0F) {
    case kOk: defaultButton = QMessageBox::Ok; break;
    case kOkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        defaultButton = QMessageBox::Ok;
        break;
    case kAbortRetryIgnore:
        buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        defaultButton = QMessageBox::Retry;
        break;
    case kYesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        defaultButton = QMessageBox::Yes;
        break;
    case kYesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        defaultButton = QMessageBox::Yes;
        break;
    case kSaveCancelDiscard:
        buttons = QMessageBox::Save | QMessageBox::Cancel | QMessageBox::Discard;
        defaultButton = QMessageBox::Save;
        break;
    default: break;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
    case kIconCritical: icon = QMessageBox::Critical; break;
    case kIconQuestion: icon = QMessageBox::Question; break;
    case kIconWarning: icon = QMessageBox::Warning; break;
    case kIconInformation: icon = QMessageBox::Information; break;
    default: break;
    }

    if (!IsGuiApplication()) {
        WriteMessage(CKrString(QStringLiteral("%1:\n%2").arg(title, text)), nullptr);
        return kIdOk;
    }
    return answerCode(CKrMessageBox::show(GetMainWidget(), icon, title, text, buttons, defaultButton));
}
