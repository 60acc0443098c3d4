/*
 * Holds the current device name under a mutex and hands out one shared manager, unless a test
 * manager is set, which then answers instead.
 */
#include "KrPlotConfigManager.h"
#include "KrPlotter.h"
#include <atomic>
#include <mutex>

// A namespace-scope const has internal linkage by default; this declaration lets other source
// files link to the name.
extern const char* const kKrBuiltInPlotDevice;
const char* const kKrBuiltInPlotDevice = "Built-in PDF";

namespace {
class CKrPlotConfigManagerImpl : public CKrPlotConfigManager
{
public:
    CKrString GetCurrentDeviceName() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_device;
    }
    void SetCurrentDevice(const CKrString& deviceName) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_device = deviceName;
    }
    // The one device of this build: the plot library's PDF output.
    CKrPlotterBase* GetPlotDevice(const CKrString& deviceName) const override
    {
        // Callers share this one plotter, so export settings put on it stay until someone restores
        // them.
        static CKrPlotterBase builtIn;
        return deviceName == QLatin1String(kKrBuiltInPlotDevice) ? &builtIn : nullptr;
    }

private:
    mutable std::mutex m_mutex;
    CKrString m_device;
};

std::atomic<CKrPlotConfigManager*> g_testManager{nullptr};
} // namespace

CKrPlotConfigManager* GetPlotConfigManager()
{
    // Never deleted, so the pointer stays valid during static destruction.
    static auto* const manager = new CKrPlotConfigManagerImpl;
    CKrPlotConfigManager* test = g_testManager.load();
    return test ? test : manager;
}

void SetPlotConfigManagerForTests(CKrPlotConfigManager* manager)
{
    g_testManager = manager;
}
