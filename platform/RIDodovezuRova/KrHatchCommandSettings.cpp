#include "KrHatchCommandSettings.h"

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
    return m_data[document];
}

void HatchCommandSettings::removeSettings(CKrDocument* document)
{
    m_data.erase(document);
}
