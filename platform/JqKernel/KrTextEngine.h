#pragma once
// The kernel's text engine: lays text out in character cells and draws it
// through the kit's graphics conveyor or a drawable's draw context, and
// chooses a TrueType face for characters that a text's font lacks.
#include "OdFont.h"
#include "OdGe.h"
#include "OdGiExtents.h"
#include "OdGi.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiTextStyle.h"
#include <QString>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <memory>
#include <vector>

class CKrTTFDatabase;
class CKrTTFGlyphFace;

class CKrTextEngine
{
public:
    // Flags of the draw-context variant of drawText.
    enum DrawFlags : OdUInt32
    {
        // The text is drawn as it is, without its "%%" control codes.
        kRawText = 1,
    };

    // The engine of the process.
    static CKrTextEngine* Instance();

    // The characters of the text (length < 0: up to its first 0) as they
    // are drawn: surrogate pairs joined, and unless raw the control codes
    // "%%d" (degree), "%%p" (plus-minus), "%%c" (diameter), "%%%" (percent)
    // and "%%nnn" (the character of that decimal code) replaced; "%%u" and
    // "%%o" switch underline and overline. Each character comes with the
    // underline and overline state in which it is drawn.
    struct Character
    {
        OdUInt32 codePoint;
        bool underline;
        bool overline;
    };
    static std::vector<Character> layOut(const char16_t* text, int length, bool raw);

    // Draws the text from the position along u (the advance of a glyph as
    // wide as high, with the width factor) and v (up, the height of
    // capital letters), slanted by the style's oblique angle: each glyph's
    // outline, filled (polygonsProc), from the TrueType face of the style
    // (its typeface, or its font file), a face of the font database for
    // shape fonts and for characters the face lacks; under- and overlines
    // are lines. Without a face to draw with (no font database) each
    // character other than a space is the outline of its cell from i u to
    // (i + 1) u. False, drawing nothing, without geometry or text, or with
    // a zero direction.
    bool drawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position, const OdGeVector3d& u,
                  const OdGeVector3d& v, const char16_t* text, int length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion);
    // The same through a draw context, along the world X axis with the
    // style's height and width factor (height 1 without a style); flags
    // kRawText as above. The glyphs are shells. The position moves to the
    // end of the text.
    bool drawText(OdGiCommonDraw* draw, OdGePoint3d& position, const char16_t* text, int length,
                  const OdGiTextStyle* style, OdUInt32 flags);
    // The box of the text's glyphs and its advance as drawText draws it
    // with the style: x along the text from its position, y up from the
    // base line, in drawing units (the style's height and width factor
    // applied, its oblique angle not). The box is empty for text without
    // glyphs. False without text or style height.
    bool textExtents(const OdGiTextStyle* style, const char16_t* text, int length, bool raw, OdGeExtents3d& box,
                     double& advance);

    // A TrueType face for the characters of the text that the shape font
    // and its big font (may be null) both lack; empty when none lacks any,
    // when ttfAllowed is false, and when no face of the font database has
    // all of them.
    OdTtfFallbackFont getFallbackFont(OdFont* font, OdFont* bigFont, const char16_t* text, int length,
                                      bool ttfAllowed);
    // A TrueType face other than the font's own for the characters of the
    // text that the font lacks, a face of the font's weight and slant
    // first; empty when it lacks none or no face has them all.
    OdTtfFallbackFont getFallbackFont(OdTrueTypeFont* font, const char16_t* text, int length);

    // A TrueType font of a face of the font database, with its characters.
    static std::unique_ptr<OdTrueTypeFont> loadFont(const CKrTTFDatabase& database, const OdTtfDescriptor& descriptor);

    // The font database it chooses from (default the kernel's instance,
    // which exists in a GUI process only).
    void SetFontDatabase(CKrTTFDatabase* database);
    void ResetFontDatabase();

private:
    struct Glyphs;
    // The glyphs of the laid-out text in cell units (1 = the text's
    // height), their faces chosen; false when no face can draw them.
    bool shapeText(const std::vector<Character>& characters, const OdGiTextStyle* style, Glyphs& out);
    CKrTTFDatabase* fonts() const;
    OdTtfFallbackFont findFace(const std::vector<OdUInt32>& missing, const OdString& skipPath, int skipFace,
                               bool bold, bool italic) const;

    std::atomic<CKrTTFDatabase*> m_fonts{nullptr};
    std::atomic<bool> m_fontsSet{false};

    // The faces chosen so far, for the font database they were chosen from.
    std::mutex m_faceMutex;
    const CKrTTFDatabase* m_facesOf = nullptr;
    std::map<QString, std::shared_ptr<const CKrTTFGlyphFace>> m_styleFaces;
    std::unordered_map<OdUInt32, std::shared_ptr<const CKrTTFGlyphFace>> m_fallbackFaces;
};
