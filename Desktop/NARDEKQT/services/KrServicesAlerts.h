#pragma once
// The icon of an alert from the icon bits (0xF0) of its flags.
#include <QMessageBox>
#include <QPixmap>

struct KrAlertIcon
{
    QMessageBox::Icon kind = QMessageBox::NoIcon;
    // The dark style's picture of the kind; null in the light style and for
    // alerts without an icon.
    QPixmap pixmap;
};

KrAlertIcon KrAlertIconOf(unsigned flags, bool darkStyle);
