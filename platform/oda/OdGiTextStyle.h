#pragma once
// TrueType font descriptors of the kit's text styles.
#include "OdString.h"
#include "OdaCommon.h"

// A TrueType font as a text style names it: the font file, the typeface
// and a flags word (bit 25 bold, bit 24 italic, low byte the pitch and
// family).
class OdTtfDescriptor
{
public:
    enum Flags : OdUInt32
    {
        kBold = 0x2000000,
        kItalic = 0x1000000,
        kPitchAndFamily = 0xFF,
    };
    OdTtfDescriptor() = default;
    OdTtfDescriptor(const OdString& typeface, bool bold, bool italic, OdUInt8 pitchAndFamily = 0)
        : m_typeface(typeface)
    {
        setBold(bold);
        setItalic(italic);
        setPitchAndFamily(pitchAndFamily);
    }
    const OdString& typeface() const { return m_typeface; }
    void setTypeFace(const OdString& typeface) { m_typeface = typeface; }
    const OdString& fileName() const { return m_fileName; }
    void setFileName(const OdString& fileName) { m_fileName = fileName; }
    OdUInt32 flags() const { return m_flags; }
    void setFlags(OdUInt32 flags) { m_flags = flags; }
    bool isBold() const { return (m_flags & kBold) != 0; }
    bool isItalic() const { return (m_flags & kItalic) != 0; }
    OdUInt8 pitchAndFamily() const { return OdUInt8(m_flags & kPitchAndFamily); }
    void setBold(bool on) { m_flags = on ? (m_flags | kBold) : (m_flags & ~OdUInt32(kBold)); }
    void setItalic(bool on) { m_flags = on ? (m_flags | kItalic) : (m_flags & ~OdUInt32(kItalic)); }
    void setPitchAndFamily(OdUInt8 value) { m_flags = (m_flags & ~OdUInt32(kPitchAndFamily)) | value; }
    bool operator==(const OdTtfDescriptor& o) const
    {
        return m_typeface == o.m_typeface && m_fileName == o.m_fileName && m_flags == o.m_flags;
    }

private:
    OdString m_typeface;
    OdString m_fileName;
    OdUInt32 m_flags = 0;
};
