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

class OdFont;
class OdDbDatabase;
class OdDbTextStyleTableRecord;

// The style that text is drawn with: its height, width factor, oblique
// angle (radians), the shape font file or TrueType descriptor it names, and
// the fonts loaded for it (the style does not own them; null when none).
class OdGiTextStyle
{
public:
    double textSize() const { return m_size; }
    void setTextSize(double size) { m_size = size; }
    double xScale() const { return m_xScale; }
    void setXScale(double scale) { m_xScale = scale; }
    double obliquingAngle() const { return m_oblique; }
    void setObliquingAngle(double angle) { m_oblique = angle; }
    const OdString& fileName() const { return m_fileName; }
    void setFileName(const OdString& fileName) { m_fileName = fileName; }
    const OdTtfDescriptor& ttfDescriptor() const { return m_descriptor; }
    void setTtfDescriptor(const OdTtfDescriptor& descriptor) { m_descriptor = descriptor; }
    bool isTtfFont() const { return !m_descriptor.typeface().isEmpty(); }
    // Names a TrueType typeface (character set and pitch-and-family as the
    // system's font tables give them; the set is only kept).
    void setFont(const OdString& typeface, bool bold, bool italic, int charset, int pitchAndFamily)
    {
        m_descriptor = OdTtfDescriptor(typeface, bold, italic, OdUInt8(pitchAndFamily));
        m_charset = charset;
    }
    int charset() const { return m_charset; }
    // Makes the style ready to draw in the drawing: the fonts are found by
    // the text engine when the text is drawn or measured, so only the
    // drawing is kept here.
    void loadStyleRec(OdDbDatabase* database) const { m_database = database; }
    OdDbDatabase* loadedFor() const { return m_database; }
    OdFont* getFont() const { return m_font; }
    OdFont* getBigFont() const { return m_bigFont; }
    void setFonts(OdFont* font, OdFont* bigFont)
    {
        m_font = font;
        m_bigFont = bigFont;
    }
    // Finds the style's font file through the database's host services
    // (as a font file, or as a TrueType file for a TrueType style) and
    // keeps the path found as its file name; a file not found leaves the
    // name as it was. Nothing without a database or host services.
    void loadStyleRec(OdDbDatabase* database);

private:
    double m_size = 1.0;
    double m_xScale = 1.0;
    double m_oblique = 0.0;
    OdString m_fileName;
    OdTtfDescriptor m_descriptor;
    OdFont* m_font = nullptr;
    OdFont* m_bigFont = nullptr;
    int m_charset = 0;
    mutable OdDbDatabase* m_database = nullptr;
};

// giFromDbTextStyle (OdDbSymbolTables.h) makes the style a text style record
// describes.
