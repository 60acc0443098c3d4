#pragma once
// The kernel's TrueType font database: the font families the system offers
// and the styles (typeface, weight, slant and file) that text styles name.
#include "KrString.h"
#include "OdGiTextStyle.h"
#include <QStringList>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// One TrueType style: a face of a font file.
class CKrTTFStyle
{
public:
    CKrTTFStyle(const QString& typeface, const QString& fullPath, bool bold, bool italic, OdUInt8 pitchAndFamily = 0,
                int faceIndex = 0);
    const CKrString& typeface() const { return m_typeface; }
    // The file's name without its folder.
    const CKrString& fileName() const { return m_fileName; }
    const CKrString& fullPath() const { return m_fullPath; }
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }
    OdUInt8 pitchAndFamily() const { return m_pitchAndFamily; }
    // The face's index inside a collection file (0 in a single font file).
    int faceIndex() const { return m_faceIndex; }
    // Whether the style comes from that file: a file name compares with
    // the style's file name, a path with its full path (letter case
    // ignored in both, as the drawings' font names do).
    bool isFromFile(const QString& file) const;

private:
    CKrString m_typeface;
    CKrString m_fileName;
    CKrString m_fullPath;
    bool m_bold;
    bool m_italic;
    OdUInt8 m_pitchAndFamily;
    int m_faceIndex;
};
using CKrTTFStylePtr = std::shared_ptr<const CKrTTFStyle>;

class CKrTTFDatabase
{
public:
    virtual ~CKrTTFDatabase() = default;
    // The database; null while there is no Qt GUI application (fonts are
    // not known before).
    static CKrTTFDatabase* instance();
    // The families of scalable fonts, sorted.
    QStringList getFamilyNames() const;
    // Whether the font cache is rebuilt at start (switch /regenttfcache).
    static void setRegenTtfCache(bool regenerate);
    static bool regenTtfCache();

    // Makes the style known (a style of the same file and face replaces
    // the one before).
    void addStyle(const CKrTTFStyle& style);
    // Reads the faces of a TrueType or OpenType font file, or of each font
    // of a collection (".ttc"): family name, bold and italic from the
    // file's own tables. Answers how many styles it added; 0 for a file
    // that cannot be read or is no font.
    int addFontFile(const QString& path);
    // Reads the font files (.ttf, .ttc, .otf) below the folders.
    int addFontFolders(const QStringList& folders);
    // The system's font folders (the user's and the machine's).
    static QStringList systemFontFolders();
    // The style that the descriptor names. With a typeface: the styles of
    // that typeface (letter case ignored); exact asks for the descriptor's
    // bold and italic, otherwise the closest of them is taken. Without a
    // typeface: the style of the descriptor's file, preferring the
    // descriptor's bold and italic. Null when none matches.
    virtual CKrTTFStylePtr findByDescriptor(const OdTtfDescriptor& descriptor, bool exact) const;
    // Every style known, in the order they were added (the kernel's
    // instance reads the system's fonts first).
    std::vector<CKrTTFStylePtr> styles() const;
    // The characters of a face of a font file (its character map) as
    // sorted ranges of Unicode code points (first, last) that neither
    // overlap nor touch, so that a binary search by first code finds the
    // range of a character; empty for a file that cannot be read or has no
    // Unicode map. Read once per face.
    static std::vector<std::pair<OdUInt32, OdUInt32>> characterRanges(const QString& path, int faceIndex);

private:
    friend CKrTTFDatabase* makeKernelFontDatabase();
    mutable std::mutex m_mutex;
    std::vector<CKrTTFStylePtr> m_styles;
    // The kernel's instance reads the system's font folders at its first
    // look-up.
    bool m_scanSystemFonts = false;
    mutable std::once_flag m_scanned;
};
