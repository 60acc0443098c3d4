#pragma once
// The plot configuration manager of the plot and export library: which
// plot device is current.
#include "KrString.h"

class CKrPlotConfigManager
{
public:
    virtual ~CKrPlotConfigManager() = default;
    virtual CKrString GetCurrentDeviceName() const = 0;
    virtual void SetCurrentDevice(const CKrString& deviceName) = 0;
};

// The process-wide manager (it starts with no current device).
CKrPlotConfigManager* GetPlotConfigManager();
// Test hook: another manager answers GetPlotConfigManager; null restores
// the process-wide one.
void SetPlotConfigManagerForTests(CKrPlotConfigManager* manager);
