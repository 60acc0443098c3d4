#pragma once
// The two sets of plot settings: one for the model layout, one for sheets.
// Each keeps its keys in a group of its own; the PDF keys of the base are
// shared by both in "preferences_plotsettings". The model-space object is
// saved first, so a shared key changed only through it is lost at the next
// save and load.
#include "KrPreferencesIO.h"

class CKrPreferencesPlotSettingsImpl : public CKrPreferencesPlotSettings
{
public:
    KR_PREF_ACCESSORS(KR_PREFERENCES_PLOT_SHARED_KEYS)

protected:
    void LoadPlotSettingsBase(CKrSettings& store);
    void SavePlotSettingsBase(CKrSettings& store) const;

private:
    KR_PREF_MEMBERS(KR_PREFERENCES_PLOT_SHARED_KEYS)
};

// What both objects keep in their own group.
class CKrPlotSettingsKeys : public CKrPreferencesPlotSettingsImpl
{
public:
    KR_PREF_ACCESSORS(KR_PREFERENCES_PLOT_KEYS)
    OdInt32 GetSessionValue() const override { return m_sessionValue; }
    void SetSessionValue(const OdInt32& value) override { m_sessionValue = value; }
    OdGePoint2d GetPaperImageOrigin() const override { return OdGePoint2d(m_PaperImageOriginX, m_PaperImageOriginY); }
    void SetPaperImageOrigin(const OdGePoint2d& origin) override
    {
        m_PaperImageOriginX = origin.x;
        m_PaperImageOriginY = origin.y;
    }

protected:
    void LoadKeys(CKrSettings& store, const CKrString& group);
    void SaveKeys(CKrSettings& store, const CKrString& group) const;

private:
    KR_PREF_MEMBERS(KR_PREFERENCES_PLOT_KEYS)
    OdInt32 m_sessionValue = 0;
};

// Group "preferences_plotsettings_model"; it has no "ScaleLineWeight".
class CKrModelSpacePreferencesPlotSettingsImpl : public CKrPlotSettingsKeys
{
public:
    bool GetScaleLineWeight() const override { return false; }
    void SetScaleLineWeight(const bool&) override {}

    void LoadModelSpacePlotSettings(CKrSettings& store);
    void SaveModelSpacePlotSettings(CKrSettings& store) const;
};

// Group "preferences_plotsettings_paper".
class CKrPaperSpacePreferencesPlotSettingsImpl : public CKrPlotSettingsKeys
{
public:
    KR_PREF_ACCESSORS(KR_PREFERENCES_PLOT_PAPER_KEYS)

    void LoadPaperSpacePlotSettings(CKrSettings& store);
    void SavePaperSpacePlotSettings(CKrSettings& store) const;

private:
    KR_PREF_MEMBERS(KR_PREFERENCES_PLOT_PAPER_KEYS)
};
