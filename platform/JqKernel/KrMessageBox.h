#pragma once
// The kernel's modal message box. A hook, when set, answers in place of the
// dialog (tests, runs without a screen). Without a hook, the automated-test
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
