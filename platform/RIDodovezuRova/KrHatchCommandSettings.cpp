/*
 * Keeps one process-wide set of hatch settings and a record per document, keyed by the document's
 * pointer. A record takes the shared pattern type when first requested; later changes to that type
 * reach it through Fill. removeSettings must run when a document goes, or a new one at the same
 * address would inherit its record.
 */
#include "KrHatchCommandSettings.h"
#include "KrHostAppServices.h"
#include "KrSystemServices.h"
#include "OdHatchPatternManager.h"

HatchCommandSettings* HatchCommandSettings::getHCS()
{
    static HatchCommandSettings settings;
    return &settings;
}

QList<int> HatchCommandSettings::GetControlNumbers() const
{
    QList<int> numbers;
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it)
        if (!it.value().isNull())
            numbers.push_back(it.key());
    return numbers;
}

HATCH_COMMAND_DATA& HatchCommandSettings::initSettings(CKrDocument* document)
{
    const auto found = m_data.find(document);
    if (found != m_data.end())
        return found->second;
    // The map's references stay valid as other documents are added, until this entry is erased.
    HATCH_COMMAND_DATA& data = m_data[document];
    data.patternType = m_patternType;
    return data;
}

void HatchCommandSettings::Fill(CKrDocument* document)
{
    // A new record already has the type; the assignment matters for an existing one.
    initSettings(document).patternType = m_patternType;
}

bool HatchCommandSettings::hasPatternDefinition(int patternType, const CKrString& patternName)
{
    if (patternType == OdDbHatch::kUserDefined)
        return true;
    const QString name = QString(patternName).trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("SOLID"), Qt::CaseInsensitive) == 0)
        return false;
    if (patternType != OdDbHatch::kPreDefined && patternType != OdDbHatch::kCustomDefined)
        return false;
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    OdHatchPatternManager* manager = host ? host->patternManager() : nullptr;
    if (!manager)
        return true;
    OdHatchPattern lines;
    // The first measurement system that finds the name decides, even if its line list is empty.
    for (OdDb::MeasurementValue measurement : {OdDb::kEnglish, OdDb::kMetric})
        if (manager->retrievePattern(OdInt16(patternType), OdString(name), measurement, lines) == eOk)
            return !lines.empty();
    return false;
}

void HatchCommandSettings::removeSettings(CKrDocument* document)
{
    m_data.erase(document);
}
