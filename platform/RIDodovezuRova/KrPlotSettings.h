#pragma once
// The print configurations (named plot settings) of drawings, as the plot
// library keeps them: the storage mode of print settings, the
// configurations each drawing has, the one active on each layout, and the
// manager's switch that tells a layout copy to take the active
// configuration along.
#include "KrString.h"
#include "OdDbObject.h"
#include <map>
#include <vector>

class OdDbDatabase;

// One print configuration of a drawing.
class CKrPlotSettingsBase
{
public:
    CKrPlotSettingsBase(const CKrString& name, bool model) : m_name(name), m_model(model) {}
    const CKrString& getName() const { return m_name; }
    // A configuration for the model layout (else for sheets).
    bool isModel() const { return m_model; }

    // How print settings are kept by default: kPrintConfigurations (4)
    // keeps them as print configurations; any other value as page layouts.
    // Page layouts until set.
    static constexpr int kPrintConfigurations = 4;
    static int defaultStorageType();
    static void setDefaultStorageType(int type);

    // The configurations of the drawing, in the order they were added;
    // modelOnly keeps those for the model layout only.
    static std::vector<CKrPlotSettingsBase> availablePlotSettings(bool modelOnly, const OdDbDatabase* database);

private:
    CKrString m_name;
    bool m_model;
};

// The process's print-configuration manager. GUI thread only.
class CKrPlotSettingsManager
{
public:
    // The one manager of the process.
    static CKrPlotSettingsManager* GetManager();

    // Adds a configuration to the drawing (a name it has is replaced).
    void AddConfiguration(const OdDbDatabase* database, const CKrPlotSettingsBase& settings);
    // Makes the named configuration the one active on the layout; an empty
    // name clears it.
    void SetActiveConfiguration(const OdDbObjectId& layoutId, const CKrString& name);
    // The name of the configuration active on the layout; empty for none.
    CKrString GetActiveConfigurationName(const OdDbObjectId& layoutId) const;
    // Whether a copy of a layout takes its active configuration along
    // (true until set).
    bool GetCopyActiveConfiguration() const { return m_copyActive; }
    void SetCopyActiveConfiguration(bool copy) { m_copyActive = copy; }
    // Forgets everything of the drawing (it goes).
    void ReleaseDatabase(const OdDbDatabase* database);

private:
    friend class CKrPlotSettingsBase;
    std::map<const OdDbDatabase*, std::vector<CKrPlotSettingsBase>> m_configurations;
    std::map<OdDbObjectId, CKrString> m_active;
    bool m_copyActive = true;
};

// A layout of a drawing by name, as the plot library sees it.
class CKrLayout
{
public:
    CKrLayout(const CKrString& name, OdDbDatabase* database) : m_name(name), m_database(database) {}
    // The name of the print configuration active on the layout; empty when
    // none is, or the drawing has no layout of that name.
    CKrString GetPlotSettingsName() const;

private:
    CKrString m_name;
    OdDbDatabase* m_database;
};
