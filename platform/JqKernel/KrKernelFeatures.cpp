/*
 * Decides GUI presence from the application object's type, then the test mode.
 */
#include "KrKernelFeatures.h"
#include "KrTestUtils.h"
#include <QApplication>

bool IsGuiApplication()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    return !(CKrTestUtils::IsATFMode() && !CKrTestUtils::IsGUIEnabled());
}
