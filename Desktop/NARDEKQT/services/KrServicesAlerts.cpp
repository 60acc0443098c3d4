// Alerts: Windows-style flags and answer codes over the kernel's message box.
#include "KrServicesAlerts.h"
#include "KrDocumentManager.h"
#include "KrKernelFeatures.h"
#include "KrMessageBox.h"
#include "KrProductStyle.h"
#include "KrSystemServicesImpl.h"
#include "KrUnattended.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QThread>
#include <QWidget>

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

// The second button is the default (a question whose Yes must be chosen on
// purpose).
constexpr unsigned kSecondButtonDefault = 0x100;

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

void CKrSystemServicesImpl::Beep()
{
    // Only a program with a screen has a bell to ring.
    if (IsGuiApplication())
        QApplication::beep();
}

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
    if ((flags & 0xF00) == kSecondButtonDefault) {
        switch (flags & 0x0F) {
        case kOkCancel: defaultButton = QMessageBox::Cancel; break;
        case kYesNoCancel:
        case kYesNo: defaultButton = QMessageBox::No; break;
        default: break;
        }
    }

    if (!IsGuiApplication()) {
        WriteMessage(CKrString(QStringLiteral("%1:\n%2").arg(title, text)), nullptr);
        return kIdOk;
    }
    // A call that nobody answers (an automation client's call, a script,
    // ...) waits for nobody: the alert goes to the command line and the
    // system log, an automation client hears it with its refusal, and a
    // question takes its default answer (KrUnattended.h; the message box
    // decides the same for the other callers' boxes).
    if (const KrUnattended who = KrUnattendedCall(CKrMessageBox::IsQuestion(buttons)); who == KrUnattended::Automation) {
        KrTellUnattended(who, title, text);
        return answerCode(CKrMessageBox::UnattendedAnswer(buttons, defaultButton));
    }
    const KrAlertIcon icon = KrAlertIconOf(flags, KrProductStyle::IsDarkStyleDialogUsed());
    // The drawing's cross-hairs give way to the arrow while the box is open.
    QPointer<QWidget> view;
    if (CKrDocument* active = m_documents ? m_documents->GetActiveDocument() : nullptr)
        view = active->FindViewWidget();
    const bool hadCursor = view && view->testAttribute(Qt::WA_SetCursor);
    const QCursor oldCursor = view ? view->cursor() : QCursor();
    if (view)
        view->setCursor(Qt::ArrowCursor);
    const QMessageBox::StandardButton pressed =
        CKrMessageBox::show(GetMainWidget(), icon.kind, icon.pixmap, title, text, buttons, defaultButton);
    if (view) {
        if (hadCursor)
            view->setCursor(oldCursor);
        else
            view->unsetCursor();
    }
    return answerCode(pressed);
}

int CKrSystemServicesImpl::AskQuestion(const CKrString& text, const CKrString& title, const QStringList& buttons,
                                       QWidget* parent)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!IsGuiApplication() || (app && QThread::currentThread() != app->thread()))
        return -1;
    // Nobody to choose: no button is chosen.
    if (const KrUnattended who = KrUnattendedCall(true); who != KrUnattended::None) {
        KrTellUnattended(who, title, text);
        return -1;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent ? parent : GetMainWidget());
    std::vector<QAbstractButton*> added;
    for (const QString& name : buttons)
        added.push_back(box.addButton(name, QMessageBox::ActionRole));
    if (auto* buttonBox = box.findChild<QDialogButtonBox*>()) {
        buttonBox->setOrientation(Qt::Vertical);
        buttonBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    box.exec();
    const auto it = std::find(added.begin(), added.end(), box.clickedButton());
    return it == added.end() ? -1 : int(it - added.begin());
}

KrAlertIcon KrAlertIconOf(unsigned flags, bool darkStyle)
{
    KrAlertIcon icon;
    const char* file = nullptr;
    switch (flags & 0xF0) {
    case kIconCritical:
        icon.kind = QMessageBox::Critical;
        file = ":/images/svg_icons/dark/messageBox/critical.svg";
        break;
    case kIconQuestion:
        icon.kind = QMessageBox::Question;
        file = ":/images/svg_icons/dark/messageBox/question.svg";
        break;
    case kIconWarning:
        icon.kind = QMessageBox::Warning;
        file = ":/images/svg_icons/dark/messageBox/warning.svg";
        break;
    case kIconInformation:
        icon.kind = QMessageBox::Information;
        file = ":/images/svg_icons/dark/messageBox/info.svg";
        break;
    default:
        break;
    }
    if (darkStyle && file)
        icon.pixmap = QPixmap(QString::fromLatin1(file));
    return icon;
}
