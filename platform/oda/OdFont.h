#pragma once
// Fonts of the kit's text: shape fonts and TrueType fonts, each knowing
// the characters it can draw (Unicode code points).
#include "OdGiTextStyle.h"
#include "OdString.h"
#include "OdaCommon.h"
#include <QByteArray>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class OdFont
{
public:
    virtual ~OdFont() = default;
    // The kind of the font: a shape font (true) or a TrueType font.
    virtual bool isShxFont() const = 0;
    virtual bool hasCharacter(OdUInt32 codePoint) const = 0;
};

// A shape font: its file and the character codes it defines; a file of
// shapes also lists its shapes' numbers (in the file's order) and names.
class OdShxFont : public OdFont
{
public:
    struct Shape
    {
        OdUInt16 number = 0;
        OdString name;
    };
    OdShxFont(const OdString& fileName, std::set<OdUInt32> characters, std::vector<Shape> shapes = {})
        : m_fileName(fileName), m_characters(std::move(characters)), m_shapes(std::move(shapes))
    {
    }
    bool isShxFont() const override { return true; }
    bool hasCharacter(OdUInt32 codePoint) const override { return m_characters.count(codePoint) != 0; }
    const OdString& fileName() const { return m_fileName; }
    // The shape numbers, in the file's order.
    void getAvailableShapes(std::vector<OdUInt16>& numbers) const;
    // The name of the shape of that number; empty when there is none.
    OdString getShapeName(OdUInt16 number) const;

private:
    OdString m_fileName;
    std::set<OdUInt32> m_characters;
    std::vector<Shape> m_shapes;
};

// Reads a compiled shape file (the "shapes" kind: its numbers, names and
// definitions); null for a file that cannot be read or is of another
// kind. Every count and length is checked against the file's size. The
// font is kept for the life of the process, one per path.
const OdShxFont* odShxFontFromFile(const OdString& path);
// The same from the file's bytes (not kept).
std::unique_ptr<OdShxFont> odShxFontFromData(const OdString& fileName, const QByteArray& data);

// A TrueType font: its descriptor, its file's full path and face index,
// and the characters of the face's character map as sorted ranges of code
// points (first, last).
class OdTrueTypeFont : public OdFont
{
public:
    using Ranges = std::vector<std::pair<OdUInt32, OdUInt32>>;
    OdTrueTypeFont(const OdTtfDescriptor& descriptor, const OdString& path, int faceIndex, Ranges characters)
        : m_descriptor(descriptor), m_path(path), m_faceIndex(faceIndex), m_characters(std::move(characters))
    {
    }
    bool isShxFont() const override { return false; }
    bool hasCharacter(OdUInt32 codePoint) const override
    {
        for (const auto& range : m_characters)
            if (codePoint >= range.first && codePoint <= range.second)
                return true;
        return false;
    }
    const OdTtfDescriptor& descriptor() const { return m_descriptor; }
    const OdString& path() const { return m_path; }
    int faceIndex() const { return m_faceIndex; }

private:
    OdTtfDescriptor m_descriptor;
    OdString m_path;
    int m_faceIndex;
    Ranges m_characters;
};

// The TrueType face chosen to draw characters that a font lacks; empty
// (no path) when none is needed or none has them.
struct OdTtfFallbackFont
{
    OdString typeface;
    OdString fileName;
    OdString path;
    int faceIndex = 0;
    bool bold = false;
    bool italic = false;
    bool isEmpty() const { return path.isEmpty(); }
};
