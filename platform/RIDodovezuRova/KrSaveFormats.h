#pragma once
// The save formats of the program: which file type and version a drawing
// can be saved in, each with its save-format code.
#include "KrFileData.h"
#include "OdaCommon.h"
#include <optional>

class CKrSystemServices;
#include <vector>

// Save-format codes.
enum KrAcSaveFormat : OdInt32
{
    kKrSaveUnknown = -1,
    kKrSaveDxf2018 = 1,
    kKrSaveDxf2013 = 2,
    kKrSaveDxf2010 = 3,
    kKrSaveDxf2007 = 4,
    kKrSaveDxf2004 = 5,
    kKrSaveDxf2000 = 6,
    kKrSaveDxfR12 = 7,
    kKrSaveDwg2018 = 11,
    kKrSaveDwg2013 = 12,
    kKrSaveDwg2010 = 13,
    kKrSaveDwg2007 = 14,
    kKrSaveDwg2004 = 15,
    kKrSaveDwg2000 = 16,
    kKrSaveDws = 21,
    kKrSaveMechanicalDwg = 22,
    kKrSaveQmz = 23,
};

// A file type (CKrFileData::FileType) and a file version.
struct CKrSaveFileFormat
{
    OdInt32 fileType = CKrFileData::kDwg;
    OdInt32 version = 0;

    bool operator==(const CKrSaveFileFormat& other) const
    {
        return fileType == other.fileType && version == other.version;
    }
};

// The save formats that a mask selects, in the order of the file dialogs.
// The first one is the default: a DXF file of the current version, the
// format that the drawing kit writes on this platform.
class CKrSaveFormats
{
public:
    // Bits of the mask; kAll selects every format the program offers.
    enum Mask : OdUInt32
    {
        kDxf = 0x1,
        kDwg = 0x2,
        kStandards = 0x4,
        kMechanical = 0x8, // offered by the mechanical edition only
        kLegacy = 0x10,    // offered when the legacy format is enabled
        kAll = 0xFFF,
    };

    // With a file type, only the formats of that type.
    explicit CKrSaveFormats(OdUInt32 mask, std::optional<OdInt32> fileType = std::nullopt);

    int GetCount() const { return int(m_formats.size()); }
    // The format at the index; false (nothing changed) outside the list.
    bool GetSaveFileFormat(int index, CKrSaveFileFormat& format) const;
    // Sets the file type and version of the format at the index on the file
    // data; false (nothing changed) outside the list.
    bool GetFileData(int index, CKrFileData& data) const;
    // The index of the file data's format; false (index unchanged) when the
    // list does not hold it.
    bool GetIndexFromFormat(const CKrFileData& data, int& index) const;

    // Between formats and codes, over every format the program knows.
    static KrAcSaveFormat Convert(const CKrSaveFileFormat& format);
    static std::optional<CKrSaveFileFormat> Convert(KrAcSaveFormat code);
    static bool IsMechanicalFileType(OdInt32 fileType);
    // The version a save to a DXF name without a type writes: that of the
    // default save format of the services' current profile (the open-and-save
    // preference); none without preferences or for a format older than R12.
    static std::optional<OdInt32> PreferredDxfVersion(CKrSystemServices* services);

private:
    std::vector<CKrSaveFileFormat> m_formats;
};
