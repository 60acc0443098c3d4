/*
 * Holds one table that ties each save-format code to a file type, a version and a mask bit, and
 * answers lookups from it. An object of the class is a filtered copy of the table in table order,
 * and its indexes count within that copy. The static conversions search the whole table instead,
 * so they also know formats that the product does not offer.
 */
#include "KrSaveFormats.h"
#include "KrResources.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrSystemServices.h"
#include "OdError.h"

namespace {
// File versions of the drawing kit (OdDb::DwgVersion).
constexpr OdInt32 kR12 = 16, k2000 = 23, k2004 = 25, k2007 = 27, k2010 = 29, k2013 = 31, k2018 = 33;

// The code and the format are each unique in the table, so converting one way and back gives the
// same value.
struct SaveFormatRow
{
    KrAcSaveFormat code;
    CKrSaveFileFormat format;
    OdUInt32 mask;
};

// Every format the program knows, in list order.
const SaveFormatRow kSaveFormats[] = {
    {kKrSaveDxf2018, {CKrFileData::kDxf, k2018}, CKrSaveFormats::kDxf},
    {kKrSaveDxf2013, {CKrFileData::kDxf, k2013}, CKrSaveFormats::kDxf},
    {kKrSaveDxf2010, {CKrFileData::kDxf, k2010}, CKrSaveFormats::kDxf},
    {kKrSaveDxf2007, {CKrFileData::kDxf, k2007}, CKrSaveFormats::kDxf},
    {kKrSaveDxf2004, {CKrFileData::kDxf, k2004}, CKrSaveFormats::kDxf},
    {kKrSaveDxf2000, {CKrFileData::kDxf, k2000}, CKrSaveFormats::kDxf},
    {kKrSaveDxfR12, {CKrFileData::kDxf, kR12}, CKrSaveFormats::kDxf},
    {kKrSaveDwg2018, {CKrFileData::kDwg, k2018}, CKrSaveFormats::kDwg},
    {kKrSaveDwg2013, {CKrFileData::kDwg, k2013}, CKrSaveFormats::kDwg},
    {kKrSaveDwg2010, {CKrFileData::kDwg, k2010}, CKrSaveFormats::kDwg},
    {kKrSaveDwg2007, {CKrFileData::kDwg, k2007}, CKrSaveFormats::kDwg},
    {kKrSaveDwg2004, {CKrFileData::kDwg, k2004}, CKrSaveFormats::kDwg},
    {kKrSaveDwg2000, {CKrFileData::kDwg, k2000}, CKrSaveFormats::kDwg},
    {kKrSaveDws, {CKrFileData::kDws, k2018}, CKrSaveFormats::kStandards},
    {kKrSaveMechanicalDwg, {CKrFileData::kMechanicalDwg, k2018}, CKrSaveFormats::kMechanical},
    {kKrSaveQmz, {CKrFileData::kQmz, 0}, CKrSaveFormats::kLegacy},
};

// Whether the product offers the formats of the bit.
bool offered(OdUInt32 bit)
{
    // The bit is compared as a whole, so each table row must carry exactly one bit.
    const CKrResources& resources = KrResourcesOrDefault();
    if (bit == CKrSaveFormats::kMechanical)
        return resources.featureMechanical();
    if (bit == CKrSaveFormats::kLegacy)
        return resources.legacyFormatEnabled();
    return true;
}
} // namespace

CKrSaveFormats::CKrSaveFormats(OdUInt32 mask, std::optional<OdInt32> fileType)
{
    for (const SaveFormatRow& row : kSaveFormats) {
        // With kAll and neither the mechanical nor the legacy feature, 14 of the 16 rows remain.
        if ((row.mask & mask) == 0 || !offered(row.mask))
            continue;
        // Narrows the mask further and adds nothing: mask kDxf with file type kDwg gives an empty
        // list.
        if (fileType && row.format.fileType != *fileType)
            continue;
        m_formats.push_back(row.format);
    }
}

bool CKrSaveFormats::GetSaveFileFormat(int index, CKrSaveFileFormat& format) const
{
    // Also covers an empty list, where even index 0 is refused.
    if (index < 0 || index >= GetCount())
        return false;
    format = m_formats[size_t(index)];
    return true;
}

bool CKrSaveFormats::GetFileData(int index, CKrFileData& data) const
{
    // Read into a local first, so the file data is touched only once the index is known to be
    // good.
    CKrSaveFileFormat format;
    if (!GetSaveFileFormat(index, format))
        return false;
    data.SetFileType(format.fileType);
    data.SetFileVersion(format.version);
    return true;
}

bool CKrSaveFormats::GetIndexFromFormat(const CKrFileData& data, int& index) const
{
    // Type and version must both match. DWG 2018 has index 7 in an unfiltered list but 0 in one
    // made with kDwg, so an index is valid only for its own list.
    const CKrSaveFileFormat wanted{data.GetFileType(), data.GetFileVersion()};
    for (size_t i = 0; i < m_formats.size(); ++i) {
        if (m_formats[i] == wanted) {
            index = int(i);
            return true;
        }
    }
    return false;
}

KrAcSaveFormat CKrSaveFormats::Convert(const CKrSaveFileFormat& format)
{
    for (const SaveFormatRow& row : kSaveFormats)
        if (row.format == format)
            return row.code;
    // A known type with a version that is not in the table ends here too.
    return kKrSaveUnknown;
}

std::optional<CKrSaveFileFormat> CKrSaveFormats::Convert(KrAcSaveFormat code)
{
    // Any stored number may be cast to the enum and passed in; one without a row gives no value.
    for (const SaveFormatRow& row : kSaveFormats)
        if (row.code == code)
            return row.format;
    return std::nullopt;
}

bool CKrSaveFormats::IsMechanicalFileType(OdInt32 fileType)
{
    return fileType == CKrFileData::kMechanicalDwg;
}

std::optional<OdInt32> CKrSaveFormats::PreferredDxfVersion(CKrSystemServices* services)
{
    if (!services)
        return std::nullopt;
    try {
        CKrProfile* profile = services->GetProfileManager().GetActiveProfile();
        CKrPreferencesOpenSave* openSave = profile ? profile->GetPreferences().GetOpenSave() : nullptr;
        // Only the version counts, not the type: a preference for DWG 2010 gives 29. The QMZ row
        // has version 0 and so gives none, as does an unknown code.
        if (openSave)
            if (const auto known = Convert(KrAcSaveFormat(openSave->GetSaveAsType())))
                if (known->version >= OdDb::kDHL_1009)
                    return known->version;
    } catch (const OdError&) {
        // No preferences.
    }
    return std::nullopt;
}
