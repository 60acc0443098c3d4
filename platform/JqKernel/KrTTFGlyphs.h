#pragma once
// The glyphs of a TrueType face ("glyf" outlines): the glyph of each
// character, its advance and its outline as closed contours in font units,
// read with bounds on every count and offset the file gives. Faces are
// loaded once per file and face index and kept for the process.
#include "OdGe.h"
#include "OdaCommon.h"
#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class CKrTTFGlyphFace
{
public:
    using Contour = std::vector<OdGePoint2d>;

    // The face of the file (loaded once); null when the file cannot be
    // read or has no TrueType outlines.
    static std::shared_ptr<const CKrTTFGlyphFace> load(const QString& path, int faceIndex);
    // A face of font data in memory (for fonts that are no files).
    static std::shared_ptr<const CKrTTFGlyphFace> fromData(const QByteArray& data, int faceIndex);

    double unitsPerEm() const { return m_unitsPerEm; }
    // The height of capital letters, the ascent above and the descent below
    // (negative) the base line, in font units.
    double capHeight() const { return m_capHeight; }
    double ascender() const { return m_ascender; }
    double descender() const { return m_descender; }

    // The glyph of the character; 0 (the missing glyph) when the face lacks it.
    quint32 glyphIndex(OdUInt32 codePoint) const;
    bool hasCharacter(OdUInt32 codePoint) const { return glyphIndex(codePoint) != 0; }
    // The advance of the glyph in font units.
    double advance(quint32 glyph) const;
    // The closed contours of the glyph (curves flattened), in font units;
    // empty for a glyph without outline or one that cannot be read.
    const std::vector<Contour>& outline(quint32 glyph) const;

    // Bounds of what one glyph may have.
    static constexpr int kMaxPoints = 20000;
    static constexpr int kMaxComponentDepth = 8;

private:
    CKrTTFGlyphFace() = default;
    bool read(int faceIndex);
    bool glyphRange(quint32 glyph, qint64& offset, qint64& length) const;
    bool readGlyph(quint32 glyph, int depth, std::vector<Contour>& out, int& points) const;

    QByteArray m_data;
    qint64 m_glyf = 0;
    qint64 m_loca = 0;
    qint64 m_hmtx = 0;
    qint64 m_map = -1;
    quint16 m_mapFormat = 0;
    bool m_longLoca = false;
    quint32 m_glyphCount = 0;
    quint32 m_metricCount = 0;
    double m_unitsPerEm = 1000.0;
    double m_capHeight = 700.0;
    double m_ascender = 800.0;
    double m_descender = -200.0;

    mutable std::mutex m_mutex;
    mutable std::unordered_map<quint32, std::vector<Contour>> m_outlines;
    mutable std::unordered_map<OdUInt32, quint32> m_glyphs;
};
