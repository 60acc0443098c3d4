#include "KrHatchCommandSettings.h"

HatchCommandSettings* HatchCommandSettings::getHCS()
{
    static HatchCommandSettings settings;
    return &settings;
}
