/*
 * Passes on the widget's screen; no widget gives null, which selects the primary screen.
 */
#include "KrHighDPIUtils.h"
#include <QWidget>

double KrHighDPIUtils::GetDPIFactor(const QWidget* widget)
{
    return GetScreenDPIFactor(widget ? widget->screen() : nullptr);
}
