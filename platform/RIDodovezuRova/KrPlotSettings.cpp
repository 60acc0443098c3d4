/*
 * Keeps two process-wide maps in one manager: configurations by drawing, and the active
 * configuration's name by layout. Active names are stored without a check against the drawing's
 * configurations, so one may name a configuration that was not added. CKrLayout resolves a layout
 * name to an id to read the second map. ReleaseDatabase clears a drawing from both; the first is
 * keyed by plain pointers, so a later drawing at the same address would otherwise inherit old
 * entries.
 */
#include "KrPlotSettings.h"
#include "OdDbDatabase.h"
#include <iterator>

namespace {
int& plotStorageType()
{
    static int type = 0;
    return type;
}
} // namespace

int CKrPlotSettingsBase::defaultStorageType() { return plotStorageType(); }
void CKrPlotSettingsBase::setDefaultStorageType(int type) { plotStorageType() = type; }

std::vector<CKrPlotSettingsBase> CKrPlotSettingsBase::availablePlotSettings(bool modelOnly,
                                                                           const OdDbDatabase* database)
{
    std::vector<CKrPlotSettingsBase> out;
    const auto& all = CKrPlotSettingsManager::GetManager()->m_configurations;
    const auto found = all.find(database);
    if (found == all.end())
        return out;
    // Copies are returned, so changing the result leaves the manager's list alone.
    for (const CKrPlotSettingsBase& settings : found->second)
        if (!modelOnly || settings.isModel())
            out.push_back(settings);
    return out;
}

CKrPlotSettingsManager* CKrPlotSettingsManager::GetManager()
{
    static CKrPlotSettingsManager manager;
    return &manager;
}

void CKrPlotSettingsManager::AddConfiguration(const OdDbDatabase* database, const CKrPlotSettingsBase& settings)
{
    auto& list = m_configurations[database];
    for (CKrPlotSettingsBase& existing : list)
        if (existing.getName() == settings.getName()) {
            // Replaced in place, so the configuration keeps its position in the order that
            // availablePlotSettings returns.
            existing = settings;
            return;
        }
    list.push_back(settings);
}

void CKrPlotSettingsManager::SetActiveConfiguration(const OdDbObjectId& layoutId, const CKrString& name)
{
    if (name.isEmpty())
        m_active.erase(layoutId);
    else
        m_active[layoutId] = name;
}

CKrString CKrPlotSettingsManager::GetActiveConfigurationName(const OdDbObjectId& layoutId) const
{
    const auto found = m_active.find(layoutId);
    return found == m_active.end() ? CKrString() : found->second;
}

void CKrPlotSettingsManager::ReleaseDatabase(const OdDbDatabase* database)
{
    m_configurations.erase(database);
    // Layouts of drawings already gone go too.
    for (auto it = m_active.begin(); it != m_active.end();) {
        const OdDbDatabase* owner = it->first.database();
        // Erasing invalidates the iterator, so the walk goes on from the one that erase returns.
        it = (owner == database || !owner) ? m_active.erase(it) : std::next(it);
    }
}

CKrString CKrLayout::GetPlotSettingsName() const
{
    if (!m_database)
        return CKrString();
    const OdDbObjectId id = m_database->findLayoutNamed(OdString(m_name));
    return id.isNull() ? CKrString() : CKrPlotSettingsManager::GetManager()->GetActiveConfigurationName(id);
}
