#include "KrLayout.h"
#include "OdDbDictionary.h"
#include "OdDxfGroups.h"
#include <QByteArray>
#include <cmath>
#include <optional>

namespace {
// The number of the first kept group of that code; nothing when there is
// none or it is no finite number.
std::optional<double> keptNumber(const OdDxfGroupList& groups, int code)
{
    const int at = groups.find(code);
    if (at < 0)
        return std::nullopt;
    const std::string_view text = groups.text(at);
    bool ok = false;
    const double value = QByteArray(text.data(), int(text.size())).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

CKrLayout::CKrLayout(const OdDbObjectId& layoutId)
{
    if (layoutId.isNull())
        return;
    OdDbObjectPtr object;
    if (layoutId.openObject(object) != eOk || !object)
        return;
    const auto* layout = OdDbLayout::cast(object.get());
    const OdDbDxfKept* kept = layout ? layout->dxfKept() : nullptr;
    if (!kept)
        return;
    const OdDxfGroupList& groups = kept->residue;
    const std::optional<double> width = keptNumber(groups, 44), height = keptNumber(groups, 45);
    if (!width || !height)
        return;
    OdDbPlotSettingsPtr settings = OdRxObjectImpl<OdDbPlotSettings>::createObject();
    OdSmartPtr<OdDbPlotSettingsValidator2> validator = OdRxObjectImpl<OdDbPlotSettingsValidator2>::createObject();
    if (validator->setPaperSize(settings.get(), *width, *height) != eOk)
        return; // no paper
    const auto margin = [&](int code) { return keptNumber(groups, code).value_or(0.0); };
    // Margins or a rotation that the paper cannot take are left out, as a
    // plot would leave them.
    validator->setPaperMargins(settings.get(), margin(40), margin(41), margin(42), margin(43));
    if (const std::optional<double> rotation = keptNumber(groups, 73); rotation && *rotation == std::trunc(*rotation))
        if (*rotation >= 0.0 && *rotation <= 3.0)
            validator->setPlotRotation(settings.get(), OdDbPlotSettings::PlotRotation(int(*rotation)));
    m_settings = settings;
}
