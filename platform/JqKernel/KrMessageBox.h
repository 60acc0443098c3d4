#pragma once
// The kernel's modal message box. A call that nobody answers (an automation
// client's call, a script, ...: KrUnattended.h) gets no box: the text goes
// to the command window and the system log, and the default answer (else
// the refusing button) is answered. A hook, when set, answers in place of
// the dialog (tests, runs without a screen), except in an automation call. Without a hook, the automated-test
// mode without GUI and the "offscreen" and "minimal" platforms show no
// dialog: the text goes to the system log and the default button (else the
// first of the buttons) is answered. A dialog asked for on another thread is
// shown on the GUI thread.
#include "KrString.h"
#include <QMessageBox>
#include <functional>

class QWidget;

class CKrMessageBox
{
public:
    using Hook = std::function<QMessageBox::StandardButton(QMessageBox::Icon icon, const QString& title,
                                                           const QString& text,
                                                           QMessageBox::StandardButtons buttons)>;
    static void SetHook(Hook hook);
    static Hook GetHook();
    // Whether buttons ask something (more than one button).
    static bool IsQuestion(QMessageBox::StandardButtons buttons);
    // The answer of a box that nobody sees: its default button, else the
    // button that refuses (Cancel, No, Abort, Close), else OK, else the
    // first.
    static QMessageBox::StandardButton UnattendedAnswer(QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton);

    static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    // As show, with a picture in place of the standard icon when the picture
    // is not null (the hook still gets the icon's kind).
    static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QPixmap& iconPixmap,
                                            const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};
