/*
 * Decides whether a message box is really shown and, if not, what is answered in its place. Every
 * shorthand ends in the show overload that takes a pixmap, which tries in order: an automation
 * call, the hook, another unattended call, a session that cannot show dialogs, and last a real box
 * run on the GUI thread. The hook is shared by all threads and is reached only under its mutex.
 */
#include "KrMessageBox.h"
#include "KrInternal.h"
#include "KrTestUtils.h"
#include "KrThreadUtils.h"
#include "KrUnattended.h"
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <mutex>

namespace {
// The mutex and the hook are function-local statics, built at first use, so code that runs during
// static initialization can already set or read the hook.
std::mutex& hookMutex()
{
    static std::mutex m;
    return m;
}

CKrMessageBox::Hook& hook()
{
    static CKrMessageBox::Hook h;
    return h;
}


// Differs from UnattendedAnswer when there is no default: the lowest button bit wins, not the
// refusing button. Yes | No therefore gives Yes here (0x4000 lies below No's 0x10000), but No
// there.
QMessageBox::StandardButton answerWithoutDialog(const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    KR_SYSTEM_LOG("CKrMessageBox::show", CKrString("MessageBox %1: %2").arg(title, text));
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    // Each standard button is one bit, so doubling the value walks through them from FirstButton
    // to LastButton.
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons & bit)
            return QMessageBox::StandardButton(bit);
    }
    return QMessageBox::Ok; // a box without buttons shows Ok
}
} // namespace

bool CKrMessageBox::IsQuestion(QMessageBox::StandardButtons buttons)
{
    int count = 0;
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons & bit)
            ++count;
    // Yes | No counts 2 and is a question; a lone Ok counts 1 and an empty set 0, and both are
    // mere notices.
    return count > 1;
}

QMessageBox::StandardButton CKrMessageBox::UnattendedAnswer(QMessageBox::StandardButtons buttons,
                                                            QMessageBox::StandardButton defaultButton)
{
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    // The order of this list is the preference: Yes | No | Cancel gives Cancel, Yes | No gives No.
    for (QMessageBox::StandardButton refusal : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort,
                                                QMessageBox::Close, QMessageBox::Ok})
        if (buttons & refusal)
            return refusal;
    // Reached when no button of the list is present: Save | Discard gives Save, the lower bit.
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons & bit)
            return QMessageBox::StandardButton(bit);
    return QMessageBox::Ok; // a box without buttons shows OK
}

void CKrMessageBox::SetHook(Hook h)
{
    std::lock_guard<std::mutex> lock(hookMutex());
    hook() = std::move(h);
}

CKrMessageBox::Hook CKrMessageBox::GetHook()
{
    std::lock_guard<std::mutex> lock(hookMutex());
    // The copy is made while the lock is held, so a SetHook on another thread cannot change the
    // function halfway through.
    return hook();
}

QMessageBox::StandardButton CKrMessageBox::show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                const QString& text, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return show(parent, icon, QPixmap(), title, text, buttons, defaultButton);
}

QMessageBox::StandardButton CKrMessageBox::show(QWidget* parent, QMessageBox::Icon icon, const QPixmap& iconPixmap,
                                                const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    // The hook is copied under the lock and called after its release. The mutex is not recursive,
    // so a hook that itself calls SetHook or show would deadlock if the lock were still held.
    Hook h;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        h = hook();
    }
    // A call that nobody answers gets no box (KrUnattended.h). An
    // automation client's call never waits, not even for a test's hook.
    const bool question = IsQuestion(buttons);
    const bool onGuiThread = KrThreadUtils::IsMainThread();
    // Off the GUI thread the question of who is calling stays open here (None) and is put again
    // inside the task below.
    const KrUnattended who = onGuiThread ? KrUnattendedCall(question) : KrUnattended::None;
    const auto unattended = [&](KrUnattended caller) {
        KrTellUnattended(caller, title, text);
        return UnattendedAnswer(buttons, defaultButton);
    };
    if (who == KrUnattended::Automation)
        return unattended(who);
    // Runs on the calling thread, whichever that is, and its answer is returned unchecked, even if
    // it is not among the buttons.
    if (h)
        return h(icon, title, text, buttons);
    if (who != KrUnattended::None)
        return unattended(who);
    // Comes before the switch of threads, so a session without dialogs never has to wait for the
    // GUI thread.
    if (!CKrTestUtils::CanShowDialogs())
        return answerWithoutDialog(title, text, buttons, defaultButton);

    // Widgets live on the GUI thread only.
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    // Becomes null if the parent is destroyed before the task runs; the box then opens without a
    // parent instead of using a dangling pointer.
    QPointer<QWidget> guardedParent(parent);
    // The lambda captures locals by reference and fills in the answer, so this relies on the call
    // returning only after the task has run.
    KrThreadUtils::Task::StaticExecuteInMainThread([&] {
        // Asked for on another thread: the GUI thread's call decides.
        if (!onGuiThread) {
            if (const KrUnattended caller = KrUnattendedCall(question); caller != KrUnattended::None) {
                answer = unattended(caller);
                return;
            }
        }
        // Built inside the task, so that the widget is created, run and destroyed on one thread.
        QMessageBox box(icon, title, text, buttons, guardedParent.data());
        if (!iconPixmap.isNull())
            box.setIconPixmap(iconPixmap);
        if (defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(defaultButton);
        // With standard buttons exec returns the clicked button's value as an int, hence the cast.
        answer = QMessageBox::StandardButton(box.exec());
    });
    return answer;
}

QMessageBox::StandardButton CKrMessageBox::warning(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    return show(parent, QMessageBox::Warning, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton CKrMessageBox::critical(QWidget* parent, const QString& title, const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return show(parent, QMessageBox::Critical, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton CKrMessageBox::information(QWidget* parent, const QString& title, const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton)
{
    return show(parent, QMessageBox::Information, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton CKrMessageBox::question(QWidget* parent, const QString& title, const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return show(parent, QMessageBox::Question, title, text, buttons, defaultButton);
}
