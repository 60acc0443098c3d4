#pragma once
// The plot configuration manager of the plot and export library: which
// plot device is current.
#include "KrString.h"

class CKrPlotterBase;

// The manager's current plot configuration is the current device: none
// while its name is empty.
class CKrPlotConfigManager
{
public:
    virtual ~CKrPlotConfigManager() = default;
    virtual CKrString GetCurrentDeviceName() const = 0;
    virtual void SetCurrentDevice(const CKrString& deviceName) = 0;
    bool HasCurrentPlotConfig() const { return !GetCurrentDeviceName().isEmpty(); }
    // The plotter of the device of that name; none here by default (no
    // plot device library is installed).
    virtual CKrPlotterBase* GetPlotDevice(const CKrString& /*deviceName*/) const { return nullptr; }
    // Re-reads the device lists that the flags name (1 devices, 2 plot
    // styles, 4 media, 8 plot style tables); a manager without device
    // files has nothing to re-read.
    virtual void Refresh(int /*flags*/) {}
};

// The process-wide manager (it starts with no current device).
CKrPlotConfigManager* GetPlotConfigManager();
// Test hook: another manager answers GetPlotConfigManager; null restores
// the process-wide one.
void SetPlotConfigManagerForTests(CKrPlotConfigManager* manager);
