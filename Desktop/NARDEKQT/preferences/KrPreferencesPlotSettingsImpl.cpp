/*
 * Moves plot settings between the store and the two layout objects in layers. The base handles the
 * keys of the shared group, the middle class handles the common keys under a group its caller
 * names, and each final class runs both with its own group.
 */
#include "KrPreferencesPlotSettingsImpl.h"
#include "KrPreferencesTables.h"

using namespace KrPreferencesTables;

void CKrPreferencesPlotSettingsImpl::LoadPlotSettingsBase(CKrSettings& store)
{
    KR_PREF_LOAD_KEYS(KR_PREFERENCES_PLOT_SHARED_KEYS, store, kPlotSettingsGroup);
}

void CKrPreferencesPlotSettingsImpl::SavePlotSettingsBase(CKrSettings& store) const
{
    KR_PREF_SAVE_KEYS(KR_PREFERENCES_PLOT_SHARED_KEYS, store, kPlotSettingsGroup);
}

void CKrPlotSettingsKeys::LoadKeys(CKrSettings& store, const CKrString& group)
{
    KR_PREF_LOAD_KEYS(KR_PREFERENCES_PLOT_KEYS, store, group);
}

void CKrPlotSettingsKeys::SaveKeys(CKrSettings& store, const CKrString& group) const
{
    KR_PREF_SAVE_KEYS(KR_PREFERENCES_PLOT_KEYS, store, group);
}

void CKrModelSpacePreferencesPlotSettingsImpl::LoadModelSpacePlotSettings(CKrSettings& store)
{
    LoadPlotSettingsBase(store);
    LoadKeys(store, kPlotSettingsModelGroup);
}

void CKrModelSpacePreferencesPlotSettingsImpl::SaveModelSpacePlotSettings(CKrSettings& store) const
{
    SavePlotSettingsBase(store);
    SaveKeys(store, kPlotSettingsModelGroup);
}

void CKrPaperSpacePreferencesPlotSettingsImpl::LoadPaperSpacePlotSettings(CKrSettings& store)
{
    LoadPlotSettingsBase(store);
    LoadKeys(store, kPlotSettingsPaperGroup);
    // The keys only sheets have go into the same group as the common ones, so a key name must not
    // occur in both lists.
    KR_PREF_LOAD_KEYS(KR_PREFERENCES_PLOT_PAPER_KEYS, store, kPlotSettingsPaperGroup);
}

void CKrPaperSpacePreferencesPlotSettingsImpl::SavePaperSpacePlotSettings(CKrSettings& store) const
{
    // Writes this object's own copy of the shared keys, replacing what another object saved there
    // before.
    SavePlotSettingsBase(store);
    SaveKeys(store, kPlotSettingsPaperGroup);
    KR_PREF_SAVE_KEYS(KR_PREFERENCES_PLOT_PAPER_KEYS, store, kPlotSettingsPaperGroup);
}
