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
#include <atomic>
#include <memory>
#include <vector>

class CKrTTFDatabase;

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

    // Draws the text from the position, the cell of character i spanning
    // position + (i .. i+1) * u and 0 .. 1 * v (u: advance, with the width
    // factor; v: up, the height), slanted by the style's oblique angle:
    // each character other than a space is the outline of its glyph box,
    // under- and overlines are lines along the cells. False, drawing
    // nothing, without geometry or text, or with a zero direction.
    bool drawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position, const OdGeVector3d& u,
                  const OdGeVector3d& v, const char16_t* text, int length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion);
    // The same through a draw context, along the world X axis with the
    // style's height and width factor (height 1 without a style); flags
    // kRawText as above. The position moves to the end of the text.
    bool drawText(OdGiCommonDraw* draw, OdGePoint3d& position, const char16_t* text, int length,
                  const OdGiTextStyle* style, OdUInt32 flags);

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
    CKrTTFDatabase* fonts() const;
    OdTtfFallbackFont findFace(const std::vector<OdUInt32>& missing, const OdString& skipPath, int skipFace,
                               bool bold, bool italic) const;

    std::atomic<CKrTTFDatabase*> m_fonts{nullptr};
    std::atomic<bool> m_fontsSet{false};
};
